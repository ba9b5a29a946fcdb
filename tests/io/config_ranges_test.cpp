// Every configuration value with a range, at both of its ends and one step past each: the
// ends are taken, a value past either end keeps the default with one error line naming the
// key. A bound dropped or moved in the reader fails here.

#include "platform/io/config.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace {

struct Ranged {
    const char* table;  // [promotion]
    const char* key;    // timeout_seconds
    std::function<double(const GameConfig&)> read;
    const char* low;    // the smallest value taken, as the file writes it
    const char* high;   // the largest
    const char* below;  // just under low
    const char* above;  // just over high
};

const Ranged kRanged[] = {
    {"promotion", "timeout_seconds", [](const GameConfig& c) { return c.promotion.timeout_seconds; }, "0.1", "300",
     "0.099", "300.001"},
    {"promotion", "max_document_bytes", [](const GameConfig& c) { return double(c.promotion.max_document_bytes); }, "1",
     "67108864", "0", "67108865"},
    {"promotion", "max_picture_bytes", [](const GameConfig& c) { return double(c.promotion.max_picture_bytes); }, "1",
     "67108864", "0", "67108865"},
    {"ads", "interstitial_min_interval_seconds", [](const GameConfig& c) { return c.ads.interstitial_min_interval_seconds; },
     "0", "86400", "-0.001", "86400.5"},
    {"render", "scale", [](const GameConfig& c) { return c.render_scale; }, "0.5", "1", "0.499", "1.001"},
};

TEST(ConfigRanges, BothEndsAreTakenAndOneStepPastEitherKeepsTheDefault) {
    const GameConfig defaults;
    for (const Ranged& r : kRanged) {
        const std::string name = std::string(r.table) + "." + r.key;
        SCOPED_TRACE(name);
        for (const char* value : {r.low, r.high, r.below, r.above}) {
            SCOPED_TRACE(value);
            Engine engine(60);
            DeveloperLog log;
            Configuration& config = engine.service<Configuration>();
            const std::string text = "[" + std::string(r.table) + "]\n" + r.key + " = " + value + "\n";
            ASSERT_TRUE(config.load_text(text, "test.toml", &log));
            const bool inside = value == r.low || value == r.high;
            if (inside) {
                EXPECT_DOUBLE_EQ(r.read(config.get()), std::stod(value));
                EXPECT_EQ(log.written(), 0u);
            } else {
                EXPECT_DOUBLE_EQ(r.read(config.get()), r.read(defaults));
                ASSERT_EQ(log.written(), 1u);
                const std::string line = log.lines().back().text;
                EXPECT_EQ(line.rfind("config: test.toml: " + name + " must be ", 0), 0u) << line;
                EXPECT_NE(line.find(std::string(" to ") + r.high + ";"), std::string::npos) << line;
            }
        }
    }
}

// A banner view's size: width 0 (the whole screen) or more, height 1 or more, each within an
// integer; a view past either end is left out.
TEST(ConfigRanges, BannerViewSizesAtTheirEnds) {
    const struct {
        const char* width;
        const char* height;
        bool kept;
    } cases[] = {
        {"0", "1", true},
        {"2147483647", "2147483647", true},
        {"-1", "50", false},
        {"320", "0", false},
        {"2147483648", "50", false},
        {"320", "2147483648", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        Engine engine(60);
        DeveloperLog log;
        Configuration& config = engine.service<Configuration>();
        const std::string text = std::string("[[ads.banner_views]]\nname = \"v\"\nwidth = ") + c.width + "\nheight = " + c.height + "\n";
        ASSERT_TRUE(config.load_text(text, "test.toml", &log));
        ASSERT_EQ(config.get().ads.banner_views.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(log.written(), c.kept ? 0u : 1u);
        if (c.kept) {
            EXPECT_EQ(std::to_string(config.get().ads.banner_views[0].width), c.width);
            EXPECT_EQ(std::to_string(config.get().ads.banner_views[0].height), c.height);
        }
    }
}

// A placement's index: any integer.
TEST(ConfigRanges, PlacementIndexAtTheEndsOfAnInteger) {
    const struct {
        const char* index;
        bool kept;
    } cases[] = {{"-2147483648", true}, {"2147483647", true}, {"-2147483649", false}, {"2147483648", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Engine engine(60);
        DeveloperLog log;
        Configuration& config = engine.service<Configuration>();
        const std::string text =
            std::string("[[ads.placements]]\nindex = ") + c.index + "\nkinds = [\"banner\"]\nname = \"p\"\n";
        ASSERT_TRUE(config.load_text(text, "test.toml", &log));
        ASSERT_EQ(config.get().ads.placements.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(std::to_string(config.get().ads.placements[0].index), c.index);
        }
    }
}

}  // namespace
