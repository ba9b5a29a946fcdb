/*
 * Feeds TOML texts and files to Config and checks both the settings that come out and the error
 * lines left in the log. The tests pin down an order of precedence: a pass phrase from the
 * environment beats the files, the player's file beats the shipped one key by key, and built-in
 * defaults fill what is left. Bad input costs a log line and the affected values, not the whole
 * run. Config::get() and the environment are shared between tests, so the fixture clears both
 * before each one.
 */
#include "platform/io/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ads/AGameUtils.h"
#include "platform/core/log.h"
#include "support/mission_level.h"

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may no longer hold it
    // after setenv. The name is kept only as a pointer, so it has to outlive this object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed rather than set to an empty text; had_
        // tells the two cases apart.
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests decide the environment themselves.
        unsetenv(Config::kPrivacyPassphraseEnv);
        // A pass phrase set in the developer's own shell would win over the test files and change
        // the results.
        unsetenv(Config::kConfigPassphraseEnv);
        Config::reset();
    }
    size_t errors() const {
        size_t n = 0;
        // The error flag is a bool and adds 0 or 1, so lines that are not errors do not count.
        for (const LogLine& line : log.lines()) n += line.error;
        return n;
    }

    Engine engine{60};
    // Handed to each load explicitly, so the tests count the configuration's own lines and nothing
    // the engine logs elsewhere.
    DeveloperLog log;
};

// Analytics off and ads hidden are the opposite of the defaults, so a key that was not read cannot
// pass unnoticed. The last banner view gives only its name, to show what is filled in for the
// rest.
const char* kFullFile = R"(
[links]
store_page = "market://details?id=com.example.shiftbot"
more_apps = "https://example.com/more"
privacy_policy = "https://example.com/privacy"

[passphrases]
privacy = "abcdEFGH12345678"
remote_config = "abcdEFGH1234567"

[analytics]
available = false

[assets]
folder_id = "folder-7/"

[ads]
app_key = "key-1"
rate_us_link = "https://example.com/rate"
more_apps_link = "https://example.com/ads-more"
hide_ads = true

[[ads.placements]]
index = 0
kinds = ["banner"]
name = "Menu banner"

[[ads.placements]]
index = 3
kinds = ["interstitial", "banner"]
name = "Pause"

[[ads.banner_views]]
name = "top"
position = "top"
width = 320
height = 50

[[ads.banner_views]]
name = "bottom"
)";

TEST_F(ConfigTest, ReadsEverySetting) {
    ASSERT_TRUE(Config::load_text(kFullFile, "test.toml", &log));
    const GameConfig& c = Config::get();
    EXPECT_EQ(c.store_page_link, "market://details?id=com.example.shiftbot");
    EXPECT_EQ(c.more_apps_link, "https://example.com/more");
    EXPECT_EQ(c.privacy_policy_link, "https://example.com/privacy");
    EXPECT_EQ(c.privacy_passphrase, "abcdEFGH12345678");
    EXPECT_EQ(c.config_passphrase, "abcdEFGH1234567");
    EXPECT_FALSE(c.analytics_available);
    EXPECT_EQ(c.asset_folder_id, "folder-7/");
    EXPECT_EQ(c.ads.app_key, "key-1");
    EXPECT_EQ(c.ads.rate_us_link, "https://example.com/rate");
    EXPECT_EQ(c.ads.more_apps_link, "https://example.com/ads-more");
    EXPECT_TRUE(c.ads.hide_ads);
    ASSERT_EQ(c.ads.placements.size(), 2u);
    EXPECT_EQ(c.ads.placements[0].index, 0);
    EXPECT_EQ(c.ads.placements[0].kinds, std::vector<AdKind>{AdKind::Banner});
    EXPECT_EQ(c.ads.placements[0].name, "Menu banner");
    EXPECT_EQ(c.ads.placements[1].index, 3);
    // The kinds keep the order in which the file lists them.
    EXPECT_EQ(c.ads.placements[1].kinds, (std::vector<AdKind>{AdKind::Interstitial, AdKind::Banner}));
    // placement() searches by the index written in the file, not by position: 3 finds the second
    // entry, and 7, which no entry has, gives null.
    EXPECT_TRUE(c.ads.placement(3)->serves(AdKind::Banner));
    EXPECT_FALSE(c.ads.placement(3)->serves(AdKind::Native));
    EXPECT_EQ(c.ads.placement(7), nullptr);
    ASSERT_EQ(c.ads.banner_views.size(), 2u);
    EXPECT_EQ(c.ads.banner_views[0].name, "top");
    EXPECT_EQ(c.ads.banner_views[0].position, BannerPosition::Top);
    EXPECT_EQ(c.ads.banner_views[0].width, 320);
    EXPECT_EQ(c.ads.banner_views[0].height, 50);
    // Left out: the bottom, full width, 50 pixels high.
    EXPECT_EQ(c.ads.banner_views[1].position, BannerPosition::Bottom);
    EXPECT_EQ(c.ads.banner_views[1].width, 0);
    EXPECT_EQ(c.ads.banner_views[1].height, 50);
    EXPECT_EQ(AGameUtils::Cipher_Passwords(), "abcdEFGH12345678");
    EXPECT_EQ(errors(), 0u);
}

// Found by fuzzing: the parser quotes the characters it stopped at, line break included.
TEST_F(ConfigTest, EveryErrorLineIsOneLineWhateverTheFileHolds) {
    // In the second case the file holds the escape \n inside a quoted key, so the line break
    // appears only once the key is parsed. The third key is 5000 characters long, far above the
    // 303 allowed for a whole line, so the message has to shorten it.
    const struct {
        const char* name;
        std::string text;
        size_t lines;
    } cases[] = {
        {"a word cut at a line break", "[links]\nmore_apps = fal\n\n[ads]\n", 1},
        {"a quoted key with a line break", "[ads.placements]\n\"two\\nlines\" = \"x\"\n", 1},
        {"a very long key", "[ads.placements]\n" + std::string(5000, 'k') + " = \"x\"\n", 1},
        {"a tab and a carriage return", "[links]\nstore_page = \"a\tb\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The result is not checked, because the test is only about the shape of the log lines.
        Config::load_text(c.text, "test.toml", &log);
        EXPECT_EQ(log.lines().size(), c.lines);
        for (const LogLine& line : log.lines()) {
            EXPECT_EQ(line.text.find_first_of("\r\n"), std::string::npos) << line.text;
            EXPECT_LE(line.text.size(), 303u);
        }
    }
}

TEST_F(ConfigTest, TheShippedFileLoadsCleanly) {
    // Reads the real file from the source assets, so an edit there that brings in an error or
    // empties the store link fails this test.
    ASSERT_TRUE(Config::load(Config::default_path(SHIFTBOT_SOURCE_ASSETS), &log));
    EXPECT_EQ(errors(), 0u);
    EXPECT_TRUE(Config::get().analytics_available);
    EXPECT_FALSE(Config::get().store_page_link.empty());
}

TEST_F(ConfigTest, ThePlayersFileWinsKeyByKeyOverTheShippedOne) {
    TempDir dir;
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before it is loaded.
    std::ofstream(dir.file("shipped.toml")) << kFullFile;
    // A key the player sets wins; a list the player gives replaces the shipped list whole.
    std::ofstream(dir.file("player.toml")) << "[analytics]\navailable = true\n[ads]\nhide_ads = false\n"
                                              "[[ads.placements]]\nindex = 5\nkinds = [\"native\"]\n";
    std::ofstream(dir.file("broken.toml")) << "[ads\nhide_ads = false\n";
    std::ofstream(dir.file("wrong.toml")) << "[links]\nstore_page = 7\n";

    ASSERT_TRUE(engine.service<Configuration>().load(dir.file("shipped.toml"), dir.file("player.toml"), &log));
    EXPECT_EQ(errors(), 0u);
    const GameConfig& c = Config::get();
    EXPECT_TRUE(c.analytics_available);
    EXPECT_FALSE(c.ads.hide_ads);
    // One entry, not three: the player's list is not appended to the two shipped placements. The
    // banner views, which the player's file does not mention, stay as shipped.
    ASSERT_EQ(c.ads.placements.size(), 1u);
    EXPECT_EQ(c.ads.placements[0].index, 5);
    EXPECT_EQ(c.store_page_link, "market://details?id=com.example.shiftbot");  // the shipped value stays
    EXPECT_EQ(c.ads.banner_views.size(), 2u);

    struct Case {
        const char* name;
        std::string player;
        size_t errorLines;
    };
    const Case cases[] = {
        {"no player's file", "", 0},
        {"an absent player's file", dir.file("absent.toml"), 0},
        {"a malformed player's file", dir.file("broken.toml"), 1},
        {"a wrong type", dir.file("wrong.toml"), 1},
        {"a folder", dir.path(), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        // The load succeeds even when the player's file is unusable; the fault shows only in the
        // log. An absent file is normal and adds no line, while a folder in its place counts as an
        // error.
        ASSERT_TRUE(engine.service<Configuration>().load(dir.file("shipped.toml"), k.player, &log));
        EXPECT_EQ(errors(), k.errorLines);
        // What the player's file could not say, the shipped file does.
        EXPECT_FALSE(Config::get().analytics_available);
        // With the wrong type in the player's file, the value falls back to the shipped one and
        // not to the built-in default.
        EXPECT_EQ(Config::get().store_page_link, "market://details?id=com.example.shiftbot");
        EXPECT_EQ(Config::get().ads.placements.size(), 2u);
    }
}

TEST_F(ConfigTest, MissingOrMalformedFileGivesOneLineAndDefaults) {
    TempDir dir;
    std::ofstream(dir.file("broken.toml")) << "[links]\nstore_page = \"unterminated\n";
    struct Case {
        const char* name;
        std::string path;
        std::string lineStart;
    };
    const Case cases[] = {
        {"missing", dir.file("absent.toml"), "config: cannot read " + dir.file("absent.toml")},
        {"malformed", dir.file("broken.toml"), "config: " + dir.file("broken.toml") + ":2:"},
        {"a directory", dir.path(), "config: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills every setting first, so the empty values below prove that a failed load goes back
        // to the defaults instead of leaving the previous configuration in place.
        ASSERT_TRUE(Config::load_text(kFullFile, "test.toml", &log));
        log.clear();
        EXPECT_FALSE(Config::load(c.path, &log));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.lines()[0].error);
        // rfind with position 0 can match only at the very start, which makes this a test for a
        // prefix. For the malformed file the prefix includes ":2:", the line of the unterminated
        // text.
        EXPECT_EQ(log.lines()[0].text.rfind(c.lineStart, 0), 0u) << log.lines()[0].text;
        const GameConfig& got = Config::get();
        EXPECT_TRUE(got.store_page_link.empty());
        EXPECT_TRUE(got.privacy_passphrase.empty());
        EXPECT_TRUE(got.analytics_available);
        EXPECT_TRUE(got.ads.placements.empty());
    }
}

TEST_F(ConfigTest, AWrongTypeKeepsThatDefaultAndNamesTheKey) {
    const char* text = R"(
[links]
store_page = 42
more_apps = "https://example.com/more"
[analytics]
available = "yes"
[[ads.placements]]
index = "zero"
kinds = ["banner"]
name = "Menu"
[[ads.placements]]
index = 2
kinds = ["banner"]
name = "Pause"
)";
    // Wrong types do not fail the load: it returns true, and each of the three faults costs one
    // line.
    EXPECT_TRUE(Config::load_text(text, "typed.toml", &log));
    const GameConfig& c = Config::get();
    EXPECT_TRUE(c.store_page_link.empty());
    EXPECT_EQ(c.more_apps_link, "https://example.com/more");
    EXPECT_TRUE(c.analytics_available);
    // A placement without a usable index is left out whole, even though its kinds and name are
    // fine, so the entry with index 2 moves to position 0. The message still names the entry by
    // its place in the file, placements[0].
    ASSERT_EQ(c.ads.placements.size(), 1u);
    EXPECT_EQ(c.ads.placements[0].index, 2);
    EXPECT_EQ(errors(), 3u);
    EXPECT_TRUE(log.contains("config: typed.toml: links.store_page must be a text; keeping its default"));
    EXPECT_TRUE(log.contains("config: typed.toml: analytics.available must be true or false; keeping its default"));
    EXPECT_TRUE(log.contains("config: typed.toml: ads.placements[0].index must be an integer; leaving the entry out"));
}

TEST_F(ConfigTest, EnvironmentPassPhrasesWin) {
    ScopedEnv privacy(Config::kPrivacyPassphraseEnv, "fromEnvironment1");
    ScopedEnv remote(Config::kConfigPassphraseEnv, "fromEnvironment");
    struct Case {
        const char* name;
        bool fileRead;
    };
    // The variables stay set through both rounds. The second round loads a path that does not
    // exist, which shows that the environment is applied even when the load falls back to
    // defaults.
    for (const Case c : {Case{"with a file", true}, Case{"without a file", false}}) {
        SCOPED_TRACE(c.name);
        if (c.fileRead) Config::load_text(kFullFile, "test.toml", &log);
        else Config::load("/nonexistent/shiftbot.toml", &log);
        EXPECT_EQ(Config::get().privacy_passphrase, "fromEnvironment1");
        EXPECT_EQ(Config::get().config_passphrase, "fromEnvironment");
        EXPECT_EQ(AGameUtils::Cipher_Passwords(), "fromEnvironment1");
    }
}

TEST_F(ConfigTest, EmptyEnvironmentValueDoesNotOverrideTheFile) {
    // The variable exists but holds nothing, which counts as not set, so the pass phrase from the
    // file stays in force.
    ScopedEnv privacy(Config::kPrivacyPassphraseEnv, "");
    Config::load_text(kFullFile, "test.toml", &log);
    EXPECT_EQ(AGameUtils::Cipher_Passwords(), "abcdEFGH12345678");
}

}  // namespace
