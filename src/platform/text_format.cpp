/*
 * Turns a float into the shortest decimal text that reads back as the same value.
 */
#include "platform/text_format.h"

#include <charconv>

std::string format_float(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
