// Where a run keeps its files: the player's XDG folders only for a player at the window, a
// temporary folder for every other run, and the one --data-dir folder when given.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/App.h"
#include "platform/io/user_dirs.h"
#include "support/mission_level.h"

namespace fs = std::filesystem;

namespace {

// Checks how a run's folders are chosen and looked after, from environment variables down to files
// on disk. A map stands in for the environment: a name it lacks gives null, while an empty value
// stays an empty string. The folders worked out that way are then fed to the choice between a
// player's run, a temporary run and a given folder. The later tests work on real files in a
// temporary folder, through small helpers that report no failure themselves: a file that cannot be
// opened simply reads as empty text.
UserDirs dirs_from(const std::map<std::string, std::string>& env) {
    return xdg_user_dirs("shiftbot", [&](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

TEST(UserDirs, FollowTheXdgVariablesElseHome) {
    const UserDirs home = dirs_from({{"HOME", "/home/p"}});
    EXPECT_EQ(home.data, "/home/p/.local/share/shiftbot");
    EXPECT_EQ(home.cache, "/home/p/.cache/shiftbot");
    EXPECT_EQ(home.state, "/home/p/.local/state/shiftbot");
    EXPECT_EQ(home.config, "/home/p/.config/shiftbot");
    EXPECT_EQ(user_config_file(home), "/home/p/.config/shiftbot/shiftbot.toml");

    // Each variable replaces the whole base folder, so /d gives /d/shiftbot with no .local/share
    // in between. HOME is set as well, to show that the variable wins over it.
    const UserDirs xdg = dirs_from({{"HOME", "/home/p"},
                                    {"XDG_DATA_HOME", "/d"},
                                    {"XDG_CACHE_HOME", "/c"},
                                    {"XDG_STATE_HOME", "/s"},
                                    {"XDG_CONFIG_HOME", "/k"}});
    EXPECT_EQ(xdg.data, "/d/shiftbot");
    EXPECT_EQ(xdg.cache, "/c/shiftbot");
    EXPECT_EQ(xdg.state, "/s/shiftbot");
    EXPECT_EQ(xdg.config, "/k/shiftbot");

    // A relative or empty value is ignored, as the XDG rules say; with no HOME either there
    // is no folder at all.
    const UserDirs relative = dirs_from({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", ""}});
    EXPECT_EQ(relative.data, "/home/p/.local/share/shiftbot");
    EXPECT_EQ(relative.cache, "/home/p/.cache/shiftbot");
    // A HOME that is not absolute counts as none, and the empty folder must carry through to the
    // config file as an empty path, not as a bare /shiftbot.toml.
    const UserDirs none = dirs_from({{"HOME", "relative"}});
    EXPECT_EQ(none.data, "");
    EXPECT_EQ(user_config_file(none), "");
}

TEST(RunFolders, OnlyAPlayerAtTheWindowUsesThePlayersFolders) {
    const UserDirs user = dirs_from({{"HOME", "/home/p"}});
    struct Case {
        const char* name;
        Options options;
        bool display;
        bool player;
    };
    // window keeps the default options, so its two cases differ only in the display. The table
    // below holds copies, so the flags must be set before it is built.
    Options headless, script, dump, window;
    headless.headless = true;
    script.script_file = "a.script";
    dump.dump_scene = true;
    const Case cases[] = {
        {"a window on a display", window, true, true},
        {"no display (the demo)", window, false, false},
        {"--headless on a display", headless, true, false},
        {"a script in a window", script, true, false},
        {"--dump-scene", dump, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFolders folders = plan_run_folders(c.options, c.display, user);
        EXPECT_EQ(folders.temporary, !c.player);
        if (c.player) {
            EXPECT_EQ(folders.data, user.data);
            EXPECT_EQ(folders.cache, user.cache);
            EXPECT_EQ(folders.state, user.state);
            EXPECT_EQ(folders.player_config, "/home/p/.config/shiftbot/shiftbot.toml");
        } else {
            // The plan only marks such a run as temporary and leaves the path empty.
            EXPECT_EQ(folders.data, "");
            EXPECT_EQ(folders.player_config, "") << "a run not the player's reads no player's configuration";
        }
    }

    // A given folder takes the place of all three, with or without a display, and counts neither
    // as temporary nor as the player's: user is passed in, but none of its paths come out.
    Options given;
    given.data_dir = "/tmp/run";
    for (bool display : {false, true}) {
        const RunFolders folders = plan_run_folders(given, display, user);
        EXPECT_FALSE(folders.temporary);
        EXPECT_EQ(folders.data, "/tmp/run");
        EXPECT_EQ(folders.cache, "/tmp/run");
        EXPECT_EQ(folders.state, "/tmp/run");
        EXPECT_EQ(folders.player_config, "");
    }
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RunFolders, OldDownloadedPicturesMoveToTheCacheOnceAndTheSavesStay) {
    TempDir dir;
    const std::string data = dir.file("data"), cache = dir.file("cache/shiftbot");
    fs::create_directories(data);
    write(data + "/settings.db", "store");
    write(data + "/analytics-events.log", "events");
    write(data + "/com.example.a#icon.png", "icon a");
    write(data + "/com.example.a%fulladd.png", "full a");
    write(data + "/com.example.b#icon.png", "old icon b");
    fs::create_directories(cache);
    write(cache + "/com.example.b#icon.png", "new icon b");

    std::string error;
    // Three, not two: the picture of b counts as well, although the cache keeps its own copy of
    // it.
    EXPECT_EQ(move_old_picture_cache(data, cache, error), 3);
    EXPECT_EQ(error, "");
    EXPECT_EQ(read(cache + "/com.example.a#icon.png"), "icon a");
    EXPECT_EQ(read(cache + "/com.example.a%fulladd.png"), "full a");
    EXPECT_EQ(read(cache + "/com.example.b#icon.png"), "new icon b") << "the cache's own copy is the newer";
    EXPECT_EQ(read(data + "/settings.db"), "store");
    EXPECT_EQ(read(data + "/analytics-events.log"), "events");
    EXPECT_FALSE(fs::exists(data + "/com.example.a#icon.png"));
    // Once moved, a later launch has nothing to say.
    EXPECT_EQ(move_old_picture_cache(data, cache, error), 0);

    // A cache folder that can't be made leaves the pictures where they were, with a reason.
    write(data + "/com.example.c#icon.png", "icon c");
    // A plain file where a folder is needed makes file/cache impossible to create, whatever the
    // user's permissions are.
    write(dir.file("file"), "");
    EXPECT_EQ(move_old_picture_cache(data, dir.file("file/cache"), error), 0);
    EXPECT_NE(error.find("cannot make the cache folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(data + "/com.example.c#icon.png"));
}

TEST(RunFolders, TheStateFolderKeepsTheLogsOfTheLastRuns) {
    TempDir dir;
    const std::string state = dir.file("state/shiftbot");
    // Two runs more than are kept, so the two oldest must drop out. Nothing in this test makes the
    // state folder, and write() makes none either, so the path returned must already be writable.
    for (int run = 1; run <= kRunLogs + 2; ++run) write(rotate_run_logs(state), "run " + std::to_string(run));
    EXPECT_EQ(read(state + "/shiftbot.log"), "run " + std::to_string(kRunLogs + 2));
    // With a kRunLogs of 5, say, seven runs leave run 7 in shiftbot.log and runs 6, 5, 4 and 3 in
    // .1 to .4. There must be no .5, since the current log is one of the five.
    for (int n = 1; n < kRunLogs; ++n)
        EXPECT_EQ(read(state + "/shiftbot.log." + std::to_string(n)), "run " + std::to_string(kRunLogs + 2 - n));
    EXPECT_FALSE(fs::exists(state + "/shiftbot.log." + std::to_string(kRunLogs)));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(state)) ++files;
    EXPECT_EQ(files, static_cast<size_t>(kRunLogs));
}

}  // namespace
