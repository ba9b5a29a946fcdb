#pragma once
// Figures measured in a fresh process: this program run again in one of its child modes
// (register_child_mode), so that what the parent already holds or has set up (memory, Mesa's
// thread count, the sound device) is not in the figure.

#include <string>
#include <vector>

struct Setting {
    const char* variable;
    const char* value;  // nullptr: unset
};

// Runs this program again in child mode flag (with --smoke in smoke mode) under the
// environment settings and returns what it prints; empty if it fails.
std::string child_output(const char* flag, const std::vector<Setting>& settings = {});
// The same for a child that prints one number; 0 if it fails.
double run_child(const char* flag, const char* variable, const char* value);
