// End-to-end: the real shiftbot program, started as a child process with a fresh data folder.
//
// Every tests/e2e/*.script runs headless. A script says how to start it in comment lines at
// its top (before its first command):
//   # args: --start-scene "The City KRQ" --level 3   options, quoted as in scripts; $TMP is
//                                                    the run's own temporary folder
//   # exit: 1                                        the expected exit code (default 0)
//   # stderr: script line 4: expect scene ...        text the error output must contain
//   # stdout: ...                                    text the standard output must contain
// Each key may appear more than once; args lines add up. The runner always passes
// --headless --data-dir $TMP/data --script FILE.
//
// A line "# restart" ends one launch of the program and begins the next, on the same data
// folder and with the same options: a script can play a first launch and then a later one.
// Every launch but the last must end with 0; the exit code, stderr and stdout checks are of
// the last (the outputs of all of them are searched).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "support/child_program.h"

// Starts the built program again and again as a child process and judges it from outside, by exit
// code, output text and the files it leaves behind. The script tests turn each file of the scripts
// folder into one test: its header gives options and expectations, split_launches cuts it into
// launches, and run_shiftbot runs them in turn on one data folder. The tests after them write
// short scripts of their own to try arguments, stored settings, damaged stores, full disks and
// recordings. Each test works in a TempDir, removed when the test ends.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The stream closes on return, so the text is on disk before a child started afterwards opens the
// file. Binary mode writes the line ends exactly as given, which matters for the database bytes
// too.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A temporary folder that is removed with everything in it.
class RunDir {
public:
    RunDir() {
        std::string pattern = (fs::path(::testing::TempDir()) / "shiftbot-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~RunDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the program with args (no shell), stdin from /dev/null, output into dir.
ProgramRun run_shiftbot(const std::vector<std::string>& args, const fs::path& dir, const std::vector<std::string>& env_extra = {}) {
    // The program's own path comes first, as argv[0]; the options follow it.
    std::vector<std::string> argv_strings{SHIFTBOT_BINARY};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());

    std::vector<std::string> env_strings;
    // environ ends with a null pointer. A variable that env_extra sets again is left out here, so
    // the child sees one value for it. The comparison includes the equals sign: "DISPLAY=" drops
    // DISPLAY=:0 but leaves WAYLAND_DISPLAY alone, since the match must begin at the first
    // character.
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& extra : env_extra)
            if (std::string(*e).rfind(extra.substr(0, extra.find('=') + 1), 0) == 0) replaced = true;
        if (!replaced) env_strings.emplace_back(*e);
    }
    env_strings.insert(env_strings.end(), env_extra.begin(), env_extra.end());

    return run_program(std::move(argv_strings), std::move(env_strings), "/dev/null", (dir / "stdout.txt").string(),
                       (dir / "stderr.txt").string());
}

// Compares whole lines, so text that merely contains the wanted line doesn't pass.
bool has_line(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line) return true;
    return false;
}

// ---- The scripts ------------------------------------------------------------------------

struct ScriptHeader {
    std::vector<std::string> args;
    int exit_code = 0;
    std::vector<std::string> stderr_has, stdout_has;
    std::string error;  // the header itself is malformed
};

// Reads the comment lines at the top of a script into options and expectations. Blank lines are
// passed over, and reading stops at the first line that is not a comment, so a later comment can't
// change how the program is started.
ScriptHeader read_header(const fs::path& script, const fs::path& tmp) {
    ScriptHeader header;
    std::istringstream in(read_file(script));
    std::string line;
    while (std::getline(in, line)) {
        // A script saved with Windows line ends would otherwise carry a carriage return into the
        // last option or the expected text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (line[start] != '#') break;  // the first command ends the header
        const std::string comment = line.substr(start + 1);
        const size_t colon = comment.find(':');
        // A comment without a colon is plain prose for the reader.
        if (colon == std::string::npos) continue;
        // Drops the spaces between the # and the key. For "# exit: 1" the comment is " exit: 1",
        // with its colon at 5 and its first letter at 1, so four characters are taken: "exit".
        const std::string key = comment.substr(comment.find_first_not_of(' '), colon - comment.find_first_not_of(' '));
        std::string value = comment.substr(colon + 1);
        // Takes off one space only; further ones belong to the value, so an expected text may
        // begin with spaces.
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // A key that matches none of the four is ignored, so prose that happens to contain a colon
        // does no harm.
        if (key == "args") {
            std::vector<ScriptWord> words;
            std::string error;
            // The error is stored and not raised here; the test that asked for the header fails on
            // it before it starts the program.
            if (!split_script_line(value, words, error)) header.error = "args: " + error;
            for (ScriptWord& w : words) {
                // Replaced after the line is split into words, so a temporary path with a space in
                // it stays one argument. It also works inside a word, as in $TMP/log.txt.
                for (size_t at; (at = w.text.find("$TMP")) != std::string::npos;) w.text.replace(at, 4, tmp.string());
                header.args.push_back(w.text);
            }
        } else if (key == "exit") {
            header.exit_code = std::atoi(value.c_str());
        } else if (key == "stderr") {
            header.stderr_has.push_back(value);
        } else if (key == "stdout") {
            header.stdout_has.push_back(value);
        }
    }
    return header;
}

std::vector<std::string> e2e_scripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SHIFTBOT_E2E_DIR))
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    // A folder is listed in no particular order; sorting gives the tests the same order on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// The launches of a script, split at its "# restart" lines. Each keeps the script's line
// numbers: the lines of the other launches are left blank.
std::vector<std::string> split_launches(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The first launch begins at line index 0, so a text without any "# restart" line gives
    // exactly one launch.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string trimmed = lines[i];
        if (!trimmed.empty() && trimmed.back() == '\r') trimmed.pop_back();
        // The marker has to be the whole line, apart from a carriage return. The next launch
        // begins on the line after it.
        if (trimmed == "# restart") starts.push_back(i + 1);
    }
    std::vector<std::string> launches;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : lines.size();
        std::string launch;
        for (size_t i = 0; i < lines.size(); ++i) launch += (i >= starts[k] && i < end ? lines[i] : "") + "\n";
        launches.push_back(launch);
    }
    return launches;
}

// The parameter is the script's file name without its folder and extension.
class E2eScript : public ::testing::TestWithParam<std::string> {};

TEST_P(E2eScript, RunsHeadlessToItsExpectedEnd) {
    const fs::path script = fs::path(SHIFTBOT_E2E_DIR) / (GetParam() + ".script");
    RunDir tmp;
    const ScriptHeader header = read_header(script, tmp.path());
    ASSERT_TRUE(header.error.empty()) << header.error;
    const std::vector<std::string> launches = split_launches(read_file(script));
    std::string out, err;
    for (size_t k = 0; k < launches.size(); ++k) {
        SCOPED_TRACE("launch " + std::to_string(k + 1) + " of " + std::to_string(launches.size()));
        fs::path file = script;
        if (launches.size() > 1) {
            file = tmp.path() / ("launch" + std::to_string(k + 1) + ".script");
            write_file(file, launches[k]);
        }
        std::vector<std::string> args{"--headless", "--data-dir", (tmp.path() / "data").string(), "--script", file.string()};
        args.insert(args.end(), header.args.begin(), header.args.end());
        const ProgramRun run = run_shiftbot(args, tmp.path());
        out += run.out;
        err += run.err;
        const bool last = k + 1 == launches.size();
        EXPECT_EQ(run.exit_code, last ? header.exit_code : 0) << "stderr:\n" << run.err << "stdout:\n" << run.out;
        if (!last && run.exit_code != 0) return;
    }
    for (const std::string& text : header.stderr_has) EXPECT_NE(err.find(text), std::string::npos) << err;
    for (const std::string& text : header.stdout_has) EXPECT_NE(out.find(text), std::string::npos) << out;
}

TEST(E2eLaunches, RestartLinesSplitAScriptKeepingItsLineNumbers) {
    // Without a marker the text comes back whole, as one launch.
    EXPECT_EQ(split_launches("a\nb\n"), std::vector<std::string>{"a\nb\n"});
    EXPECT_EQ(split_launches("# args: x\na\n# restart\nb\nc\n# restart\nd\n"),
              (std::vector<std::string>{"# args: x\na\n\n\n\n\n\n", "\n\n\nb\nc\n\n\n", "\n\n\n\n\n\nd\n"}));
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores, so "menu-walk" becomes
    // "menu_walk". The cast is needed because isalnum is undefined for a negative char.
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The folder is listed when the tests are registered at run time, so a script added to it becomes
// a test without a change here.
INSTANTIATE_TEST_SUITE_P(Scripts, E2eScript, ::testing::ValuesIn(e2e_scripts()), test_name);

// ---- The program around the scripts -------------------------------------------------------

struct E2eProgram : ::testing::Test {
    RunDir tmp;
    // Names the folder but doesn't create it. Most tests leave that to the program; those that
    // plant a damaged store make it themselves.
    std::string data() const { return (tmp.path() / "data").string(); }
    std::string file(const char* name) const { return (tmp.path() / name).string(); }
    std::string script(const char* name, const std::string& text) const {
        // Written at once and returned as a path, so a test can put the call directly into its
        // argument list.
        write_file(tmp.path() / name, text);
        return file(name);
    }
};

// Both display variables are set to empty and --headless is left out, so the program has to find
// out by itself that there is no window to open.
TEST_F(E2eProgram, WithoutAWindowItSaysSoOnceAndRunsHeadless) {
    const ProgramRun run = run_shiftbot({"--data-dir", data(), "--script", script("a.script", "expect scene Consent\n")},
                                        tmp.path(), {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(has_line(run.err, "shiftbot: no display, running headless")) << run.err;
    // Counting line breaks shows that the notice is the only thing on standard error.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(E2eProgram, WithoutAScriptTheDemoPlaysTheFirstLevelToSuccessAndEndsWithZero) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data()}, tmp.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("demo: click btn_consent_ok  -> scene Consent"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("demo: seconds 5  -> scene MainKRQ"), std::string::npos) << run.out;
    EXPECT_TRUE(has_line(run.out, "demo: done: scene \"The City KRQ\", cars 5/5, level won")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;

    const ProgramRun elsewhere = run_shiftbot({"--headless", "--data-dir", data(), "--start-scene", "Horse2"}, tmp.path());
    EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.err;
    // The line break in front makes sure that the closing message begins a line of its own.
    EXPECT_NE(elsewhere.out.find("\ndemo: done: scene Horse2"), std::string::npos) << elsewhere.out;
}

TEST_F(E2eProgram, BadArgumentsEndWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--fps", "-3"},
        {"--start-scene", "Nowhere"},
        {"--start-scene", "99"},
        {"--platform", "ios"},
        {"--log", "/nonexistent/dir/log.txt"},
        {"--events", "/nonexistent/dir/events.txt"},
        {"--ads", "/nonexistent/dir/ads.txt"},
        {"--links", "/nonexistent/dir/links.txt"},
        {"--record", "/nonexistent/dir/rec.script"},
        {"--data-dir", "/proc/shiftbot-cannot-be-made"},
    };
    // Taken by copy, because the options added below would otherwise change the table, which is
    // const.
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // The case that tries a bad data folder must keep its own; the others get a usable one, so
        // that the option on trial is the only thing wrong.
        if (args[0] != "--data-dir") args.insert(args.end(), {"--data-dir", data()});
        args.push_back("--headless");
        const ProgramRun run = run_shiftbot(args, tmp.path());
        EXPECT_EQ(run.exit_code, 2);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning of the text.
        EXPECT_EQ(run.err.rfind("shiftbot: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const ProgramRun run = run_shiftbot({"--headless", "--start-scene", "Nowhere", "--data-dir", data()}, tmp.path());
    EXPECT_EQ(run.err, "shiftbot: --start-scene: no scene Nowhere in the build list\n");
    // A name of 100000 letters is cut to its first 80 and three dots, so the message stays one
    // short line however long the argument.
    const ProgramRun long_name =
        run_shiftbot({"--headless", "--start-scene", std::string(100000, 'N'), "--data-dir", data()}, tmp.path());
    EXPECT_EQ(long_name.err, "shiftbot: --start-scene: no scene " + std::string(80, 'N') + "... in the build list\n");
}

TEST_F(E2eProgram, StoredSettingsSurviveToTheNextRun) {
    ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--script", script("set.script", "set Tank1 4\nset Name \"Robo\"\n")},
                           tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::exists(tmp.path() / "data" / "settings.db"));
    // A second process on the same folder: the values can only come from what the first one left
    // on disk.
    run = run_shiftbot({"--headless", "--data-dir", data(), "--script",
                        script("check.script", "expect setting Tank1 4\nexpect setting Name \"Robo\"\n")},
                       tmp.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST_F(E2eProgram, RunsWithoutAPlayerLeaveThePlayersFoldersAlone) {
    // A script, the demo with no display, --headless: each keeps its data in a temporary
    // folder of its own, which goes at the end; the player's folders are never made.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + file("xdg-data"), "XDG_CACHE_HOME=" + file("xdg-cache"),
                                          "XDG_STATE_HOME=" + file("xdg-state"),
                                          "XDG_CONFIG_HOME=" + file("xdg-config"), "HOME=" + file("home"),
                                          "TMPDIR=" + file("tmp"), "DISPLAY=", "WAYLAND_DISPLAY="};
    fs::create_directories(file("tmp"));
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--script", script("set.script", "set Cash 7\nexpect setting Cash 7\n")},
        {"--script", script("set.script", "set Cash 7\n")},
        {},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.empty() ? "the demo" : args[0]);
        const ProgramRun run = run_shiftbot(args, tmp.path(), env);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        for (const char* folder : {"xdg-data", "xdg-cache", "xdg-state", "xdg-config", "home"})
            EXPECT_FALSE(fs::exists(file(folder))) << folder;
        EXPECT_TRUE(fs::is_empty(file("tmp"))) << "the temporary folder goes at the end";
    }
    // Every run starts afresh: the cash set by the first run is not there in the next.
    const ProgramRun again =
        run_shiftbot({"--headless", "--script", script("check.script", "expect setting Cash 0\n")}, tmp.path(), env);
    EXPECT_EQ(again.exit_code, 0) << again.err;
}

TEST_F(E2eProgram, ARestartLineInAScriptIsANewLaunchOnTheSameFolders) {
    // The README's example of later launches, as one --script.
    const ProgramRun later = run_shiftbot(
        {"--headless", "--data-dir", data(), "--script", std::string(SHIFTBOT_E2E_DIR) + "/consent_later_launches.script"},
        tmp.path());
    EXPECT_EQ(later.exit_code, 0) << later.err;

    // Without --data-dir the launches share one temporary folder: what the first stores, the
    // second finds; a failing line is named by its place in the whole script.
    const std::string text = "set Cash 7\n# restart\nexpect setting Cash 7\n# restart\nexpect setting Cash 8\n";
    const ProgramRun run = run_shiftbot({"--headless", "--script", script("launches.script", text)}, tmp.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("shiftbot: script line 5: ", 0), 0u) << run.err;

    // A launch that fails starts no later one.
    const ProgramRun stops = run_shiftbot(
        {"--headless", "--script", script("stops.script", "expect setting Cash 1\n# restart\nexpect setting Cash 2\n")},
        tmp.path());
    EXPECT_EQ(stops.exit_code, 1);
    EXPECT_EQ(stops.err.rfind("shiftbot: script line 1: ", 0), 0u) << stops.err;
    EXPECT_EQ(std::count(stops.err.begin(), stops.err.end(), '\n'), 1) << stops.err;

    const ProgramRun recorded = run_shiftbot(
        {"--headless", "--record", file("rec.script"), "--script", script("launches.script", text)}, tmp.path());
    EXPECT_EQ(recorded.exit_code, 2);
    EXPECT_EQ(recorded.err.rfind("shiftbot: --record: ", 0), 0u) << recorded.err;
}

TEST_F(E2eProgram, AWindowThatCannotOpenOnADisplayIsAnError) {
    // A display that is named but not there: the launch fails in one line rather than run
    // the demo unseen; --headless still runs.
    // SDL's failed start of the video leaves libdbus's allocations behind: not the program's
    // leak, so the sanitizer build's leak check is off for these runs alone.
    const std::vector<std::string> env = {"DISPLAY=:987654", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const ProgramRun run = run_shiftbot({"--data-dir", data()}, tmp.path(), env);
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_EQ(run.err.rfind("shiftbot: cannot open the window: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.find("demo"), std::string::npos) << run.out;

    const ProgramRun headless =
        run_shiftbot({"--headless", "--data-dir", data(), "--script", script("a.script", "expect scene Consent\n")},
                     tmp.path(), env);
    EXPECT_EQ(headless.exit_code, 0) << headless.err;
}

TEST_F(E2eProgram, ACorruptStoreIsOneErrorLineAndTheRunGoesOn) {
    fs::create_directories(data());
    // Plain text under the store's name, so it can't be opened as a database. The script then
    // expects the default 0, and a new value that holds for the rest of the run.
    write_file(fs::path(data()) / "settings.db", "this is not a database, just some bytes that fill a page........");
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--script",
                                  script("a.script", "expect setting Tank1 0\nset Tank1 2\nexpect setting Tank1 2\n")},
                                 tmp.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
}

TEST_F(E2eProgram, ADamagedPageIsOneErrorLineWithoutABreakInIt) {
    fs::create_directories(data());
    const std::string store = (fs::path(data()) / "settings.db").string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        // Builds a real store with 400 rows of 200 characters, about 80000 bytes of values, so
        // that the table spreads over many pages and one in the middle can be damaged.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                               "  INSERT INTO settings SELECT 'key' || i, printf('%.200c', 'v') FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the file is read back, so that the bytes read are the complete database.
        sqlite3_close(db);
    }
    // Scribble over the cell pointers of a page in the middle: the integrity check reports
    // several lines for it.
    std::string bytes = read_file(store);
    // Fatal, because the loop below writes into the fifth page and would run past the end of a
    // shorter file.
    ASSERT_GT(bytes.size(), 5u * 4096u);
    // With pages of 4096 bytes, the fifth begins at 4 * 4096. A leaf page has a header of 8 bytes,
    // then its two-byte cell pointers: bytes 8 to 59 are the first 26 of them. The header stays
    // whole, and so does the first page, so the file still opens as a database and the damage
    // shows only on a check of its contents.
    for (size_t i = 4 * 4096 + 8; i < 4 * 4096 + 60; ++i) bytes[i] = '\xab';
    write_file(store, bytes);

    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--script",
                                         script("a.script", "expect setting key1 0\nset Tank1 2\n")},
                                        tmp.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // One line break in all, and the next check finds it at the very end: the several lines of the
    // integrity report have been joined into one.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_NE(run.err.find("are unreadable (integrity check: "), std::string::npos) << run.err;
    // The damaged file is kept under a new name beside the old one, and the run starts with an
    // empty store.
    EXPECT_NE(run.err.find("kept aside as " + store + ".corrupt-1, starting from defaults"), std::string::npos) << run.err;
    // Bounds the message, so a report about many damaged cells can't flood the error output.
    EXPECT_LT(run.err.size(), 600u);
}

TEST_F(E2eProgram, ADataFolderThatCantBeWrittenIsSaidOnce) {
    // Nothing can be made in /proc/self, not even by root.
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", "/proc/self", "--script",
                                         script("a.script", "set Tank1 2\nexpect setting Tank1 2\nexpect scene Consent\n")},
                                        tmp.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The reason in brackets comes from the system, so only the text before and after it is
    // compared.
    EXPECT_EQ(run.err.rfind("error: the data folder /proc/self can't be written (", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("); stored settings and analytics events are kept in memory only\n"), std::string::npos)
        << run.err;
    // The script stores a value and reads it back, yet the complaint is not repeated for the later
    // write.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(E2eProgram, AnOutputFileOnAFullDiskEndsTheRunWithThreeAndOneLine) {
    // The main menu's rate button and the mode screen: log lines, analytics events, ad
    // requests, a link and recorded input, each file on a disk that takes nothing.
    const std::string steps = "frames 1\nclick btn_accept\nclick btn_rate\nframes 1\nclick btn_play\nframes 1\n";
    const std::string walk = script("walk.script", steps);
    const std::string failing = script("failing.script", steps + "expect scene Nowhere\n");
    int round = 0;
    // /dev/full opens like an ordinary file and refuses each write for lack of space, so the
    // failure appears while writing and not at launch.
    for (const char* option : {"--log", "--events", "--ads", "--links", "--record"}) {
        SCOPED_TRACE(option);
        for (const std::string& s : {walk, failing}) {
            // A fresh folder each time (the menu's privacy panel shows only until accepted);
            // links go to a file of their own unless they are the option on trial (the later
            // of two --links counts).
            const std::string folder = file(("data" + std::to_string(++round)).c_str());
            const ProgramRun run = run_shiftbot({"--headless", "--data-dir", folder, "--start-scene", "MainKRQ", "--links",
                                                 file("links.txt"), option, "/dev/full", "--script", s},
                                                tmp.path());
            EXPECT_EQ(run.exit_code, 3) << run.err;  // also when the script failed: the record is short
            const std::string line = std::string("shiftbot: ") + option +
                                     ": writing /dev/full failed (No space left on device); the file is incomplete\n";
            const std::string script_line = "shiftbot: script line 7: expect scene Nowhere: found \"ModeSelection\"\n";
            // When the script fails as well, its own message comes first and the one about the
            // file follows; the exit code is 3 and not the 1 of a failed script.
            EXPECT_EQ(run.err, s == walk ? line : script_line + line);
        }
    }
}

// The scene's end still writes (the menu takes its banner down): those lines reach the files.
TEST_F(E2eProgram, TheLinesOfTheScenesEndAreInTheFiles) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--start-scene", "MainKRQ", "--ads",
                                         file("ads.txt"), "--script", script("a.script", "frames 1\nclick btn_accept\n")},
                                        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string ads = read_file(file("ads.txt"));
    EXPECT_GE(ads.size(), std::string("banner.hide view=bottom\n").size());
    // Compares the tail of the file, since the banner has to be taken down as the very last thing.
    EXPECT_EQ(ads.substr(ads.size() - std::string("banner.hide view=bottom\n").size()), "banner.hide view=bottom\n");
}

TEST_F(E2eProgram, LogFileHasEveryDeveloperLogLine) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--log", file("log.txt"), "--script",
                                  script("a.script", "frames 1\nclick btn_tick\nclick btn_consent_ok\nseconds 5\nframes 1\n"
                                                     "click btn_accept\nclick btn_play\nframes 1\n")},
                                 tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string log = read_file(file("log.txt"));
    EXPECT_TRUE(has_line(log, "Enabling data collection.")) << log;
    EXPECT_TRUE(has_line(log, "Levlssss0")) << log;  // the mode screen reads its open count
    // The consent scene comes before the mode screen, so its line must stand earlier in the file:
    // lines are kept in the order they were logged.
    EXPECT_LT(log.find("Enabling data collection."), log.find("Levlssss0"));
}

TEST_F(E2eProgram, RecordFilesAreOpenedAtLaunch) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--events", file("events.txt"), "--ads",
                                  file("ads.txt"), "--links", file("links.txt"), "--script",
                                  script("a.script", "frames 1\n")},
                                 tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Each file has to exist even if the run had nothing to put in it, so a reader can tell an
    // empty record from a missing one.
    for (const char* name : {"events.txt", "ads.txt", "links.txt"}) EXPECT_TRUE(fs::exists(file(name))) << name;
}

TEST_F(E2eProgram, DumpSceneAfterTheFirstFrameOrTheScript) {
    ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--dump-scene"}, tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Position 0 again: the dump must begin with the scene's index and name, followed by its first
    // object.
    EXPECT_EQ(run.out.rfind("scene 0 \"Consent\"\n\"ConsentController\" tag=Untagged self=on scene=on [GameId "
                            "AdsConsentFirstController Privacy_PolicyUIText WQN_AnalyticsHandler]\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("  \"btn_tick\" tag=Untagged self=on scene=on [RectTransform Image Button ControlBinding]\n"), std::string::npos)
        << run.out;

    // The same option with a script: the dump is taken after the last command, so it shows the
    // main menu and not the consent scene.
    run = run_shiftbot({"--headless", "--data-dir", data(), "--dump-scene", "--script",
                        script("a.script", "click btn_tick\nclick btn_consent_ok\nseconds 5\n")},
                       tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("scene 1 \"MainKRQ\"\n", 0), 0u) << run.out;
}

TEST_F(E2eProgram, ARecordingReplaysToTheSameEnd) {
    // Mixes clicks by name, a key, a drag, bare pointer events and waits, so that the recording
    // has to carry each kind of input with its timing.
    const std::string walk = script("walk.script",
                                    "click btn_tick\nclick btn_consent_ok\nseconds 5\nframes 3\nclick btn_accept\nclick btn_play\n"
                                    "frames 1\nclick MissionOne\nseconds 0.5\nclick Level1\nseconds 10\nkey escape\n"
                                    "drag 10 10 200 300 5\npointer down 5 5\npointer up 5 5\nseconds 3\nclick btn_StartMission\n");
    const ProgramRun first = run_shiftbot({"--headless", "--data-dir", data(), "--level", "2", "--record", file("rec.script"),
                                    "--dump-scene", "--script", walk},
                                   tmp.path());
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const ScriptHeader header = read_header(file("rec.script"), tmp.path());
    ASSERT_TRUE(header.error.empty());
    // The recording holds the options that affect the replay in its header. The frame rate is
    // written even though this run didn't pass it, because the same input at another rate would
    // fall on other moments.
    EXPECT_EQ(header.args, (std::vector<std::string>{"--fps", "60", "--level", "2"}));

    // A second, empty data folder: the recorded clicks on the consent and privacy panels need
    // those panels to appear again, as in the first run.
    std::vector<std::string> args{"--headless", "--data-dir", file("data2"), "--dump-scene", "--script", file("rec.script")};
    args.insert(args.end(), header.args.begin(), header.args.end());
    const ProgramRun replay = run_shiftbot(args, tmp.path());
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    // Both outputs are full scene dumps, so equality covers the objects of the scene and not only
    // its name.
    EXPECT_EQ(replay.out, first.out);
    EXPECT_EQ(first.out.rfind("scene 8 \"The City KRQ\"\n", 0), 0u) << first.out;
}

TEST_F(E2eProgram, AFailingCommandNamesItsLineAndEndsWithOne) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--script",
                                  script("a.script", "# walk\nclick btn_tick\n\nexpect active consentad_untickpanel on\n")},
                                 tmp.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "shiftbot: script line 4: expect active consentad_untickpanel on: found off\n");
}

// ---- The menus' links and ads, as the files of --links and --ads hold them ------------------

std::vector<std::string> file_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    // A line break at the end of the file doesn't produce an extra empty entry, so the lists
    // compared below hold only real lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(E2eProgram, TheMenusLinksComeFromTheConfigurationAndAnEmptyOneGreysItsButton) {
    std::string config = read_file(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml");
    const struct {
        const char* from;
        const char* to;
    } links[] = {{"store_page = \"appstream://dev.shiftbot.shiftbot\"", "store_page = \"https://store.example/shiftbot\""},
                 {"more_apps = \"\"", "more_apps = \"https://store.example/more\""},
                 {"privacy_policy = \"\"", "privacy_policy = \"https://example.com/privacy\""},
                 {"rate_us_link = \"\"", "rate_us_link = \"https://ads.example/rate\""},
                 {"more_apps_link = \"\"", "more_apps_link = \"https://ads.example/more\""}};
    for (const auto& l : links) {
        const size_t at = config.find(l.from);
        ASSERT_NE(at, std::string::npos) << l.from;
        config.replace(at, std::string(l.from).size(), l.to);
    }
    write_file(tmp.path() / "links.toml", config);
    // Rate and more apps on the menu, the privacy policy, then the exit dialog's rate-us and
    // more-games buttons, which open the ad service's links.
    const std::string walk = "frames 1\nclick btn_accept\nclick btn_rate\nclick btn_moreapps\n"
                             "click btn_privacy\nclick btn_privacy_link\nclick btn_privacy_close\n"
                             "click btn_exit\nframes 1\nclick btn_rateus\nclick btn_moregames\nclick btn_no\n";
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--start-scene", "MainKRQ", "--config",
                                         file("links.toml"), "--links", file("links.txt"), "--script",
                                         script("a.script", walk + "expect event \"MainMenu_Rate _\"\n"
                                                                   "expect event \"MainMenu_More _\"\n")},
                                        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(file_lines(file("links.txt")),
              (std::vector<std::string>{"https://store.example/shiftbot", "https://store.example/more",
                                        "https://example.com/privacy", "https://ads.example/rate", "https://ads.example/more"}));

    // As shipped: Rate opens the game's page in the software centre, and every button whose
    // link is empty says so and takes no click.
    const ProgramRun shipped = run_shiftbot({"--headless", "--data-dir", file("shipped"), "--start-scene", "MainKRQ",
                                             "--links", file("shipped.txt"), "--script",
                                             script("b.script", "frames 1\nclick btn_accept\nclick btn_rate\n"
                                                                "expect text btn_moreapps/Label \"Not available\"\n"
                                                                "click btn_privacy\n"
                                                                "expect text btn_privacy_link/Label \"Not available\"\n"
                                                                "click btn_privacy_close\nclick btn_exit\nframes 1\n"
                                                                "expect text btn_rateus/Label \"Not available\"\n"
                                                                "expect text btn_moregames/Label \"Not available\"\n"
                                                                "click btn_moregames\n")},
                                            tmp.path());
    EXPECT_NE(shipped.exit_code, 0);
    EXPECT_EQ(shipped.err, "shiftbot: script line 12: click btn_moregames: the button on \"btn_moregames\" is not interactable\n");
    EXPECT_EQ(file_lines(file("shipped.txt")), std::vector<std::string>{"appstream://dev.shiftbot.shiftbot"});
}

TEST_F(E2eProgram, TheMenusAdsOnAVisitAndOnEveryReturnToTheMainMenu) {
    // The main menu (its privacy panel first), the mode screen, back, and once more: coming
    // back to the menu shows an interstitial from the second visit on.
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--start-scene", "MainKRQ", "--ads",
                                         file("ads.txt"), "--script",
                                         script("a.script", "frames 1\nclick btn_accept\nclick btn_play\nframes 1\n"
                                                            "click btn_back\nframes 1\nclick btn_play\nframes 1\n"
                                                            "click btn_back\nframes 1\n")},
                                        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(file_lines(file("ads.txt")),
              (std::vector<std::string>{
                  "init consent=0",
                  // the menu's banner once the privacy panel is accepted
                  "banner.hide view=bottom", "banner.show placement=2 view=bottom",
                  // on to the mode screen: the menu's banner goes, the screen's comes
                  "banner.hide view=bottom", "banner.hide view=bottom", "banner.show placement=3 view=bottom",
                  // back to the menu, the second visit: an interstitial, then its banner
                  "banner.hide view=bottom", "interstitial.show placement=2", "banner.hide view=bottom",
                  "banner.show placement=2 view=bottom",
                  "banner.hide view=bottom", "banner.hide view=bottom", "banner.show placement=3 view=bottom",
                  // the third visit, seconds after the second: the service's cap skips it
                  "banner.hide view=bottom", "interstitial.show placement=2 skipped", "banner.hide view=bottom",
                  "banner.show placement=2 view=bottom",
                  // the program's end takes the menu's banner down
                  "banner.hide view=bottom"}));
}

TEST_F(E2eProgram, PressesUnderTheFirstVisitsPrivacyPanelSendNoEvent) {
    // Where PLAY and Exit lie under the panel: nothing is pressed, so nothing is counted
    // (the script checks that nothing opened); then the panel's own Accept, by Return.
    const ProgramRun run = run_shiftbot(
        {"--headless", "--data-dir", data(), "--start-scene", "MainKRQ", "--events", file("events.txt"), "--script",
         std::string(SHIFTBOT_E2E_DIR) + "/menus_privacy_panel_holds_pointer.script"},
        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(file_lines(file("events.txt")), std::vector<std::string>{});
}

TEST_F(E2eProgram, ADeclinedConsentStartsTheAdsWithoutIt) {
    const ProgramRun run = run_shiftbot({"--headless", "--data-dir", data(), "--ads", file("ads.txt"), "--script",
                                         script("a.script", "frames 1\nclick btn_consent_decline\nseconds 5\n"
                                                            "expect scene MainKRQ\n")},
                                        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = file_lines(file("ads.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "init consent=0");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "init consent=0"), 1);
}

TEST_F(E2eProgram, TwoPausesWithinTheIntervalShowOneInterstitialAndSkipTheOther) {
    // The pause dialog asks for an interstitial each time it opens; the second, 20 s after
    // the first (less than [ads] interstitial_min_interval_seconds), is skipped.
    const ProgramRun run = run_shiftbot(
        {"--headless", "--data-dir", data(), "--start-scene", "The City KRQ", "--level", "0", "--ads", file("ads.txt"),
         "--script",
         script("a.script", "seconds 3\nclick btn_StartMission\nseconds 1\nclick btn_Paused\nframes 1\n"
                            "expect active PausePanel on\nclick btn_pause_resume\nseconds 20\nkey p\nframes 1\n"
                            "expect active PausePanel on\nkey p\nframes 1\nexpect active PausePanel off\n")},
        tmp.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> interstitials;
    for (const std::string& line : file_lines(file("ads.txt")))
        if (line.rfind("interstitial.", 0) == 0) interstitials.push_back(line);
    ASSERT_EQ(interstitials.size(), 2u) << read_file(file("ads.txt"));
    EXPECT_EQ(interstitials[0].find("skipped"), std::string::npos) << interstitials[0];
    EXPECT_EQ(interstitials[1], interstitials[0] + " skipped");
}

}  // namespace
