#pragma once
// Numbers as the game writes them into labels and log lines.

#include <cstddef>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as the same float ("6", "2.5", "0.1"); zero
// is "0" whatever its sign, and NaN and the infinities read "NaN", "Infinity", "-Infinity".
std::string format_float(float value);

// The shortest decimal text that reads back as the finite value, in std::to_chars's form:
// fixed or scientific, whichever is shorter, fixed on a tie ("100", "1e+10", "1.5e-07").
// format_float's own way where the standard library has no floating-point to_chars.
std::string shortest_float_text(float value);

// Reads a number in std::from_chars's general form (an optional '-', digits with an optional
// point, an optional exponent; no '+', no spaces, no hexadecimal) from the start of
// [begin, end). Returns the end of what was read, or nullptr when no number starts there;
// out_of_range is set when the number is too large for a double. For standard libraries
// without floating-point from_chars.
const char* read_decimal(const char* begin, const char* end, double& out, bool& out_of_range);

// text made fit for one line of a message: line breaks become "; ", other control
// characters a space, and past max_bytes it is cut (never inside a UTF-8 character) and
// ends in "...". For values quoted back to the player, which may be anything.
std::string message_text(std::string_view text, size_t max_bytes = 80);
