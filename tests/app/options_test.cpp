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

// What one run of the parser left behind. A code of -1 means the command line was accepted and the
// program should carry on; 0 and 2 are exit codes, for help or version output and for a refused
// argument.
struct Parsed {
    int code = -1;
    Options options;
    std::string out, err;
};

// Runs parse_options as main would, with string streams in place of the real output. The list is
// taken by value so that the program name can go in front as argv[0]; callers pass only what
// follows it.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "shiftbot");
    // The pointers refer to the strings in args, so they are gathered only after the insert, which
    // may move those strings. No null pointer follows the last entry, so the count passed along is
    // the only bound on this array.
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
    // ASSERT rather than EXPECT: after a refusal the options would say nothing about the defaults,
    // and the error text explains why.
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
    // Opening for writing and closing again leaves an empty file. It has to exist because --config
    // and --script refuse a path with no file behind it; this one serves for both.
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The values are chosen to show mistakes in reading: the seed is larger than 32 bits can hold,
    // the data folder and the scene name contain spaces, and the package list must be split at its
    // comma. The --assets folder must exist, hence the test's temporary directory.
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
    // The single argument 800x600 ends up in two separate fields, width first.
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
    // Each entry is a full command line with one mistake. In the last one --installed-packages
    // takes only "a", so "b" is left over as an argument that belongs to no option.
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
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // prefix test; text found further on would give npos.
        EXPECT_EQ(p.err.rfind("shiftbot: ", 0), 0u) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

// What a person reads for each mistake: one line that says what the option takes, with the
// value given quoted back and cut to a readable length.
TEST(Options, MessagesSayWhatTheOptionTakes) {
    // A million digits, to show that a quoted value is cut to 60 characters followed by "...". For
    // the unknown option the two dashes count towards those 60, which leaves room for 58 sevens.
    const std::string long_value(1000000, '7');
    // Several entries sit one step past a limit, such as 2147483648 for --level and
    // 18446744073709551616 for --seed. A value like -1 is quoted back as a bad number, while
    // --headless after --fps counts as a missing value. The line break inside "con\nsole" comes
    // back as "; ", which keeps the message on one line.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--level", "-1"}, "--level must be a whole number from 0 to 2147483647, not \"-1\""},
        {{"--level", "2147483648"}, "--level must be a whole number from 0 to 2147483647, not \"2147483648\""},
        {{"--level", "three"}, "--level must be a whole number from 0 to 2147483647, not \"three\""},
        {{"--seed", "-1"}, "--seed must be a whole number from 0 to 18446744073709551615, not \"-1\""},
        {{"--seed", "99999999999999999999999"},
         "--seed must be a whole number from 0 to 18446744073709551615, not \"99999999999999999999999\""},
        {{"--seed", "18446744073709551616"},
         "--seed must be a whole number from 0 to 18446744073709551615, not \"18446744073709551616\""},
        {{"--fps", "0"}, "--fps must be a whole number from 1 to 1000, not \"0\""},
        {{"--fps", "0x10"}, "--fps must be a whole number from 1 to 1000, not \"0x10\""},
        {{"--fps", " 60"}, "--fps must be a whole number from 1 to 1000, not \" 60\""},
        {{"--fps", "60 "}, "--fps must be a whole number from 1 to 1000, not \"60 \""},
        {{"--fps", "+60"}, "--fps must be a whole number from 1 to 1000, not \"+60\""},
        {{"--fps", "1e2"}, "--fps must be a whole number from 1 to 1000, not \"1e2\""},
        {{"--fps", "--headless"}, "--fps needs a value; it was followed by \"--headless\""},
        {{"--render-scale", "0.4"}, "--render-scale must be a number from 0.5 to 1, not \"0.4\""},
        {{"--render-scale", "1.01"}, "--render-scale must be a number from 0.5 to 1, not \"1.01\""},
        {{"--render-scale", "-0.7"}, "--render-scale must be a number from 0.5 to 1, not \"-0.7\""},
        {{"--render-scale", "7e-1"}, "--render-scale must be a number from 0.5 to 1, not \"7e-1\""},
        {{"--render-scale", "nan"}, "--render-scale must be a number from 0.5 to 1, not \"nan\""},
        {{"--render-scale", "0.7.5"}, "--render-scale must be a number from 0.5 to 1, not \"0.7.5\""},
        {{"--fps"}, "--fps needs a value: a whole number from 1 to 1000"},
        {{"--headless", "--data-dir"}, "--data-dir needs a value: a folder"},
        {{"--script"}, "--script needs a value: a file"},
        {{"--level", long_value},
         "--level must be a whole number from 0 to 2147483647, not \"" + std::string(60, '7') + "...\""},
        {{"--platform", "con\nsole"}, "--platform must be desktop or android, not \"con; sole\""},
        {{"--screen", "16384x16384"},
         "--screen must be WIDTHxHEIGHT such as 1280x720, no side over 7680 and no more pixels than 7680x4320, not "
         "\"16384x16384\""},
        {{"--data-dir", ""}, "--data-dir needs a name; it was given \"\""},
        {{"--log", ""}, "--log needs a name; it was given \"\""},
        {{"--start-scene", ""}, "--start-scene needs a name; it was given \"\""},
        {{"--config", "/nonexistent/shiftbot.toml"}, "--config: no file \"/nonexistent/shiftbot.toml\""},
        {{"--script", "/"}, "--script: no file \"/\""},
        {{"--assets", "/nonexistent/assets"}, "--assets: no folder \"/nonexistent/assets\""},
        {{"--bogus"}, "unknown option \"--bogus\" (shiftbot --help lists them)"},
        {{"-q"}, "unknown option \"-q\" (shiftbot --help lists them)"},
        {{"The City KRQ"}, "unexpected argument \"The City KRQ\" (an option's value with spaces goes in quotes)"},
        {{"--" + long_value}, "unknown option \"--" + std::string(58, '7') + "...\" (shiftbot --help lists them)"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because one of the arguments is itself over a million characters
        // long.
        SCOPED_TRACE(c.args[0].substr(0, 40));
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.code, 2);
        // The whole error text is compared, so a changed word, a second line or a missing line end
        // fails the case.
        EXPECT_EQ(p.err, "shiftbot: " + c.message + "\n");
    }
}

TEST(Options, NumbersAtTheEdgesOfTheirRangesAreTaken) {
    const Parsed p = parse({"--fps", "1000", "--seed", "18446744073709551615", "--level", "2147483647"});
    ASSERT_EQ(p.code, -1) << p.err;
    EXPECT_EQ(p.options.fps, 1000);
    EXPECT_EQ(p.options.seed, 18446744073709551615u);
    EXPECT_EQ(p.options.level, 2147483647);
    // Leading zeros do not make a number octal: 007 is read as 7. The --fps 1 before it shows that
    // the lower limit is accepted, although its value is then replaced.
    const Parsed low = parse({"--fps", "1", "--seed", "0", "--level", "0", "--fps", "007"});
    ASSERT_EQ(low.code, -1) << low.err;
    EXPECT_EQ(low.options.fps, 7);  // given twice, the later one counts
    EXPECT_EQ(low.options.seed, 0u);
    EXPECT_EQ(low.options.level, 0);
    // Only the first entry spells out its type; the braced ones after it are converted to the same
    // pair. The text ".6" shows that the digit before the point may be left out.
    for (const auto& [text, scale] : {std::pair{"0.5", 0.5f}, {"1", 1.0f}, {"0.75", 0.75f}, {".6", 0.6f}}) {
        const Parsed scaled = parse({"--render-scale", text});
        ASSERT_EQ(scaled.code, -1) << scaled.err;
        // If the option was not stored, value_or gives 0, which matches none of the expected
        // scales, so the check fails instead of reading an empty optional.
        EXPECT_FLOAT_EQ(scaled.options.render_scale.value_or(0.0f), scale) << text;
    }
    // Without the option the scale stays empty rather than holding a default, which lets the
    // stored setting or the configuration decide later.
    EXPECT_FALSE(p.options.render_scale.has_value());
}

TEST(Options, VersionIsOneLineAndEndsWithZero) {
    const Parsed p = parse({"--version"});
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.out, std::string("shiftbot ") + SHIFTBOT_VERSION + "\n");
    EXPECT_EQ(p.err, "");
}

TEST(Options, HelpPutsThePlayersOptionsApartFromTheTestingOnes) {
    const Parsed p = parse({"--help"});
    ASSERT_EQ(p.code, 0);
    const size_t playing = p.out.find("Playing:"), testing = p.out.find("Testing and automation:");
    ASSERT_NE(playing, std::string::npos) << p.out;
    ASSERT_NE(testing, std::string::npos) << p.out;
    ASSERT_LT(playing, testing);
    // Looks for the option as an indented entry, with two spaces before it and one after, and asks
    // whether the first such place lies between the two headings. An option that is not found
    // gives npos, which is beyond the second heading, so the answer is false.
    auto in_playing = [&](const char* option) {
        const size_t at = p.out.find(std::string("  ") + option + " ");
        return at > playing && at < testing;
    };
    for (const char* option : {"--screen", "--fps", "--data-dir", "--version"}) EXPECT_TRUE(in_playing(option)) << option;
    // A false answer alone would also fit an option missing from the help; the next test checks
    // that each of these is listed.
    for (const char* option : {"--platform", "--installed-packages", "--ads", "--events", "--links", "--dump-scene",
                               "--script", "--headless"})
        EXPECT_FALSE(in_playing(option)) << option;
    EXPECT_NE(p.out.find("(default: 60)"), std::string::npos) << p.out;
    // --script plays in the window when there is one: the help must not call it headless.
    const size_t script = p.out.find("--script FILE");
    // The search starts at the --script entry, so the same words earlier in the help do not count.
    // If that entry is missing, the start is npos and nothing is found.
    EXPECT_NE(p.out.find("in a window on a display", script), std::string::npos) << p.out;
}

TEST(Options, HelpListsEveryOptionAndEndsWithZero) {
    const Parsed p = parse({"--help"});
    EXPECT_EQ(p.code, 0);
    for (const char* option : {"--headless", "--fps", "--seed", "--data-dir", "--assets", "--config", "--level",
                               "--platform", "--offline", "--installed-packages", "--screen", "--start-scene",
                               "--script", "--log", "--events", "--ads", "--links", "--record", "--dump-scene",
                               "--render-scale"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
}

// The stored setting is a percentage that counts only from 50 to 100: 80 gives 0.8, while 0, 49
// and 101 are passed over. A configured 0.0 counts as not set, which leaves the last argument,
// 0.7. So stored 49 with configured 0.9 gives 0.9, and stored 101 with configured 0.0 gives 0.7.
TEST(Options, RenderScaleCommandLineWinsThenTheStoredSettingThenTheConfiguration) {
    const struct {
        std::optional<float> command_line;
        int stored;
        double configured;
        float chosen;
    } cases[] = {
        {0.6f, 80, 0.9, 0.6f},       {std::nullopt, 80, 0.9, 0.8f}, {std::nullopt, 0, 0.9, 0.9f},
        {std::nullopt, 0, 0.0, 0.7f}, {std::nullopt, 49, 0.9, 0.9f}, {std::nullopt, 101, 0.0, 0.7f},
        {std::nullopt, 50, 1.0, 0.5f}, {std::nullopt, 100, 0.5, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(chosen_render_scale(c.command_line, c.stored, c.configured, 0.7f), c.chosen)
            << c.stored << " " << c.configured;
}

// Two limits apply together: no side over 7680, and no more pixels than 7680x4320, which is
// 33,177,600. Both orientations of that size pass, but 7680x7680 has 58,982,400 pixels and is
// refused although each side fits. The separator must be a small x, and signs, spaces and a third
// number are refused.
TEST(Options, ScreenSizes) {
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720}, {"1x1", true, 1, 1},     {"7680x4320", true, 7680, 4320},
        {"4320x7680", true, 4320, 7680}, {"1080x7680", true, 1080, 7680},
        {"7681x10", false, 0, 0},      {"7680x7680", false, 0, 0}, {"16384x16384", false, 0, 0},
        {"x720", false, 0, 0},         {"1280X720", false, 0, 0},  {"-5x10", false, 0, 0},
        {" 10x10", false, 0, 0},       {"0x10x10", false, 0, 0},   {"+10x10", false, 0, 0},
        {"99999999999999999999x1", false, 0, 0}, {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        EXPECT_EQ(parse_screen_size(c.text, w, h), c.ok);
        // The sizes are compared only for accepted text; the zeros in the refused rows are
        // fillers, not a promise about what w and h hold afterwards.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

}  // namespace
