#pragma once
// A file name in the test temporary folder that no other test process uses at the same time
// (ctest runs tests in parallel, and two checkouts may test at once).

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

inline std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "shiftbot-" + std::to_string(getpid()) + "-" + name;
}
