#include "platform/core/text_format.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string format_float(float value) {
    // Labels show no sign on a zero that came from a negative product or a count-down.
    if (value == 0.0f) return "0";
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
#ifdef __EMSCRIPTEN__
    return shortest_float_text(value);
#else
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#endif
}

std::string shortest_float_text(float value) {
    // The fewest significant digits that read back as the same float: the correctly rounded
    // ones at that count are the nearest, so they are the ones to show.
    char sci[32];
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(sci, nullptr) == value) break;
    }
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    // sci is "[-]d[.ddd]e(+|-)XX": its digits and its exponent.
    std::string text(sci);
    const bool negative = text[0] == '-';
    const size_t e = text.find('e');
    std::string mantissa;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') mantissa += text[i];
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string fixed = negative ? "-" : "";
    const int count = static_cast<int>(mantissa.size());
    if (exponent < 0) {
        fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    } else if (exponent + 1 >= count) {
        // A whole number is written out exactly, as the float holds it ("90282311680").
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
        fixed += whole;
    } else {
        fixed += mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." + mantissa.substr(static_cast<size_t>(exponent + 1));
    }
    return fixed.size() <= text.size() ? fixed : text;
}

const char* read_decimal(const char* begin, const char* end, double& out, bool& out_of_range) {
    out_of_range = false;
    const char* p = begin;
    if (p != end && *p == '-') ++p;
    const char* digits = p;
    while (p != end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    bool any = p != digits;
    if (p != end && *p == '.') {
        const char* fraction = ++p;
        while (p != end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
        any = any || p != fraction;
        if (!any) return nullptr;  // a point alone
    }
    if (!any) return nullptr;
    // An exponent counts only when it has digits ("1e" reads as 1, up to the "e").
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != end && std::isdigit(static_cast<unsigned char>(*q))) ++q;
        if (q != exponent) p = q;
    }
    // What was read is copied out whole: strtod would read on past end, and would take what
    // from_chars refuses.
    const std::string number(begin, p);
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) {
        out_of_range = true;
        return p;
    }
    out = value;
    return p;
}

std::string message_text(std::string_view text, size_t max_bytes) {
    std::string out;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool continuation = (c & 0xC0) == 0x80;
        // Cut only before a character starts, so none is left half; a run of stray
        // continuation bytes is cut all the same.
        if (out.size() >= max_bytes && (!continuation || out.size() >= max_bytes + 3)) break;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') out += "; ";
        else if (c < 0x20 || c == 0x7f) out += ' ';
        else out += static_cast<char>(c);
    }
    if (i < text.size()) out += "...";
    return out;
}
