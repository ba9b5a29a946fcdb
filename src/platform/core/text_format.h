#pragma once
// Numbers as the game writes them into labels and log lines.

#include <string>

// The shortest decimal text that reads back as the same float ("6", "2.5", "0.1"); zero
// is "0" whatever its sign, and NaN and the infinities read "NaN", "Infinity", "-Infinity".
std::string format_float(float value);
