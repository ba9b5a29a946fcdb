#include "platform/core/text_format.h"

#include <charconv>
#include <cmath>

std::string format_float(float value) {
    // Labels show no sign on a zero that came from a negative product or a count-down.
    if (value == 0.0f) return "0";
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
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
