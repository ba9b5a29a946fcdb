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
