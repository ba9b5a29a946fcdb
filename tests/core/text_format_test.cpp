// The number text of standard libraries without floating-point to_chars and from_chars (the
// web build's), held to what those give where they exist.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/text_format.h"

namespace {

// The shorter of plain and exponent form wins, and plain wins a tie: 1e10 takes 5 characters
// against 11, while 0.001 and 1e-03 both take 5 and stay plain. Plain whole numbers show the
// float's exact value, so 123456790, which no float holds, reads 123456792.
TEST(ShortestFloatText, FormsAsToChars) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {6.0f, "6"},          {2.5f, "2.5"},           {90282311680.0f, "90282311680"},           {0.1f, "0.1"},         {-0.75f, "-0.75"},
        {100.0f, "100"},      {1e10f, "1e+10"},        {123456790.0f, "123456792"},
        {1.5e-7f, "1.5e-07"}, {0.001f, "0.001"},       {1e-5f, "1e-05"},      {16777216.0f, "16777216"},
        {3.4028235e38f, "3.4028235e+38"},              {1.17549435e-38f, "1.1754944e-38"},
        {1e-45f, "1e-45"},    {0.3f, "0.3"},           {1.0f / 3.0f, "0.33333334"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortest_float_text(c.value), c.text) << c.text;
}

#ifndef __EMSCRIPTEN__
// Every kind of float (normal, subnormal, both signs, every exponent) against the standard.
TEST(ShortestFloatText, MatchesToCharsOnRandomFloats) {
    // A fixed seed gives the same floats on every run, so a failure can be repeated.
    std::mt19937 random(7);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = random();
        float value;
        // Copying the bits makes every exponent equally likely, which drawing from a range of
        // values would not.
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaNs hold 1 of the 256 exponent patterns, about 780 of the 200000 draws,
        // so the floor of 190000 below leaves ample room.
        if (!std::isfinite(value)) continue;
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        // to_chars writes no terminating zero, so the text is cut at result.ptr.
        ASSERT_EQ(shortest_float_text(value), std::string(buffer, result.ptr)) << "bits " << bits;
        ++checked;
    }
    EXPECT_GT(checked, 190000);
}
#endif

// Reading stops at the last character that still completes a number: "1e+" gives back its
// unfinished exponent and reads 1, and "0x10" reads just the 0.
TEST(ReadDecimal, ReadsWhatFromCharsReads) {
    const struct {
        const char* text;
        size_t read;  // 0: no number
        double value;
    } cases[] = {
        {"2.5", 3, 2.5},    {"-0.125", 6, -0.125}, {"7", 1, 7.0},       {".5", 2, 0.5},
        {"5.", 2, 5.0},     {"1e3", 3, 1000.0},    {"1E-2", 4, 0.01},   {"1e", 1, 1.0},
        {"1e+", 1, 1.0},    {"3x", 1, 3.0},        {"12.5.1", 4, 12.5}, {"", 0, 0},
        {"+1", 0, 0},       {" 1", 0, 0},          {".", 0, 0},         {"-", 0, 0},
        {"e5", 0, 0},       {"0x10", 1, 0.0},      {"-.", 0, 0},
    };
    for (const auto& c : cases) {
        const char* begin = c.text;
        const char* end = begin + std::strlen(begin);
        double value = -99.0;
        // Both results start out wrong, so a reader that forgets to write either one fails.
        bool out_of_range = true;
        const char* ptr = read_decimal(begin, end, value, out_of_range);
        if (c.read == 0) {
            EXPECT_EQ(ptr, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(ptr, nullptr) << c.text;
        EXPECT_EQ(ptr - begin, static_cast<ptrdiff_t>(c.read)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_FALSE(out_of_range) << c.text;
#ifndef __EMSCRIPTEN__
        // Rows with no number have already left the loop: there from_chars returns begin, not
        // null, and the pointers would differ.
        double standard = -99.0;
        const auto result = std::from_chars(begin, end, standard);
        EXPECT_EQ(result.ptr, ptr) << c.text;
        EXPECT_EQ(standard, value) << c.text;
#endif
    }
}

// 1e400 is past the largest double, about 1.8e308. The text is still consumed to its end, and the
// flag starts false here so that setting it is what gets tested.
TEST(ReadDecimal, TooLargeIsOutOfRangeAndLeavesTheValue) {
    const std::string text = "1e400";
    double value = 4.0;
    bool out_of_range = false;
    const char* ptr = read_decimal(text.data(), text.data() + text.size(), value, out_of_range);
    EXPECT_EQ(ptr, text.data() + text.size());
    EXPECT_TRUE(out_of_range);
    EXPECT_EQ(value, 4.0);
}

}  // namespace
