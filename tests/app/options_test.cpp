// The command line: every option read into Options, and bad arguments refused with one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/temp_path.h"

namespace {

struct Parsed {
    int code = -1;
    Options options;
    std::string out, err;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "shiftbot");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.code = parse_options(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(Options, DefaultsWithoutArguments) {
    const Parsed p = parse({});
    ASSERT_EQ(p.code, -1) << p.err;
    const Options& o = p.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.fps, 60);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.level.has_value());
    EXPECT_EQ(o.platform, RuntimePlatform::Desktop);
    EXPECT_FALSE(o.offline);
    EXPECT_TRUE(o.installed_packages.empty());
    EXPECT_FALSE(o.screen_width.has_value());
    EXPECT_TRUE(o.start_scene.empty());
    EXPECT_TRUE(o.script_file.empty());
    EXPECT_FALSE(o.dump_scene);
}

TEST(Options, EveryOptionIsRead) {
    const std::string dir = ::testing::TempDir();
    const std::string script = temp_path("options_test.script");
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const Parsed p = parse({"--headless", "--fps", "30", "--seed", "12345678901", "--data-dir", "/tmp/sb data",
                            "--assets", dir, "--config", script, "--level", "7", "--platform", "android", "--offline",
                            "--installed-packages", "com.a.one,com.b.two", "--screen", "800x600", "--start-scene",
                            "The City KRQ", "--script", script, "--log", "log.txt", "--events", "events.txt", "--ads",
                            "ads.txt", "--links", "links.txt", "--record", "rec.script", "--dump-scene"});
    ASSERT_EQ(p.code, -1) << p.err;
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.seed, 12345678901u);
    EXPECT_EQ(o.data_dir, "/tmp/sb data");
    EXPECT_EQ(o.assets_dir, dir);
    EXPECT_EQ(o.config_file, script);
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.platform, RuntimePlatform::Android);
    EXPECT_TRUE(o.offline);
    EXPECT_EQ(o.installed_packages, (std::vector<std::string>{"com.a.one", "com.b.two"}));
    EXPECT_EQ(o.screen_width, 800);
    EXPECT_EQ(o.screen_height, 600);
    EXPECT_EQ(o.start_scene, "The City KRQ");
    EXPECT_EQ(o.script_file, script);
    EXPECT_EQ(o.log_file, "log.txt");
    EXPECT_EQ(o.events_file, "events.txt");
    EXPECT_EQ(o.ads_file, "ads.txt");
    EXPECT_EQ(o.links_file, "links.txt");
    EXPECT_EQ(o.record_file, "rec.script");
    EXPECT_TRUE(o.dump_scene);
    std::remove(script.c_str());
}

TEST(Options, BadArgumentsEndWithCodeTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--fps", "0"},
        {"--fps", "fast"},
        {"--fps"},
        {"--seed", "-1"},
        {"--level", "-1"},
        {"--level", "three"},
        {"--platform", "console"},
        {"--screen", "800"},
        {"--screen", "800x"},
        {"--screen", "0x600"},
        {"--screen", "800x600x2"},
        {"--config", "/nonexistent/shiftbot.toml"},
        {"--script", "/nonexistent/test.script"},
        {"--assets", "/nonexistent/assets"},
        {"--bogus"},
        {"stray-positional"},
        {"--installed-packages", "a", "b"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Parsed p = parse(args);
        EXPECT_EQ(p.code, 2);
        EXPECT_EQ(p.err.rfind("shiftbot: ", 0), 0u) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(Options, HelpListsEveryOptionAndEndsWithZero) {
    const Parsed p = parse({"--help"});
    EXPECT_EQ(p.code, 0);
    for (const char* option : {"--headless", "--fps", "--seed", "--data-dir", "--assets", "--config", "--level",
                               "--platform", "--offline", "--installed-packages", "--screen", "--start-scene",
                               "--script", "--log", "--events", "--ads", "--links", "--record", "--dump-scene"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
}

TEST(Options, ScreenSizes) {
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720}, {"1x1", true, 1, 1},     {"16384x16384", true, 16384, 16384},
        {"16385x10", false, 0, 0},     {"x720", false, 0, 0},   {"1280X720", false, 0, 0},
        {"-5x10", false, 0, 0},        {" 10x10", false, 0, 0}, {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        EXPECT_EQ(parse_screen_size(c.text, w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

}  // namespace
