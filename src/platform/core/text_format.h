#pragma once
// Numbers as the game writes them into labels and log lines.

#include <cstddef>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as the same float ("6", "2.5", "0.1"); zero
// is "0" whatever its sign, and NaN and the infinities read "NaN", "Infinity", "-Infinity".
std::string format_float(float value);

// text made fit for one line of a message: line breaks become "; ", other control
// characters a space, and past max_bytes it is cut (never inside a UTF-8 character) and
// ends in "...". For values quoted back to the player, which may be anything.
std::string message_text(std::string_view text, size_t max_bytes = 80);
