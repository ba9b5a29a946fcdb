// Pictures and scene dumps on a disk that fills up: one line, exit code 3, and nothing left
// under the picture's name (not even a piece of it beside it). The disk is a small tmpfs
// mounted in a mount namespace of the run's own, so nothing outside the test sees it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_program.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

class FullDiskTest : public ::testing::Test {
protected:
    FullDiskTest() {
        std::string pattern = (fs::path(::testing::TempDir()) / "shiftbot-full-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        dir_ = pattern;
        fs::create_directories(dir_ / "disk");
    }
    ~FullDiskTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static bool namespaces_available() {
        return getuid() == 0 && std::system("unshare -m --propagation private true 2>/dev/null") == 0;
    }
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        return env;
    }
    // Runs the program with args on a tmpfs of size bytes at disk(), its stdout at out_path;
    // listing() then holds what was left on that disk.
    ProgramRun run_on_small_disk(const std::vector<std::string>& args, size_t size, const std::string& out_path) {
        std::string command = "mount -t tmpfs -o size=" + std::to_string(size) + " none \"$0\" || exit 99; \"$@\" >\"" +
                              out_path + "\"; code=$?; ls -A \"$0\" >\"" + (dir_ / "listing").string() + "\"; exit $code";
        std::vector<std::string> argv = {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", command,
                                         disk(), SHIFTBOT_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, environment(), "/dev/null", (dir_ / "unused.out").string(), (dir_ / "err").string());
    }
    std::string script(const std::string& text) const {
        const fs::path path = dir_ / "run.script";
        std::ofstream(path) << text;
        return path.string();
    }
    std::string disk() const { return (dir_ / "disk").string(); }
    std::string listing() const { return read_file(dir_ / "listing"); }
    std::vector<std::string> headless() const {
        return {"--headless", "--screen", "640x360", "--data-dir", (dir_ / "data").string()};
    }

    fs::path dir_;
};

TEST_F(FullDiskTest, AScreenshotThatDoesNotFitEndsTheRunWithCode3AndLeavesNoFile) {
    if (!namespaces_available()) GTEST_SKIP() << "needs root to mount a small disk in a namespace of its own";
    std::vector<std::string> args = headless();
    args.insert(args.end(), {"--script", script("frames 2\nscreenshot " + disk() + "/shot.png\n")});

    ProgramRun run = run_on_small_disk(args, 4096, (dir_ / "out").string());
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write " + disk() + "/shot.png: No space left on device"), std::string::npos)
        << run.err;
    EXPECT_EQ(listing(), "");

    // The same picture on a disk with room is written whole.
    run = run_on_small_disk(args, 16 << 20, (dir_ / "out").string());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(listing(), "shot.png\n");
}

TEST_F(FullDiskTest, ASceneDumpThatCantBeWrittenEndsTheRunWithCode3) {
    std::vector<std::string> args = headless();
    args.push_back("--dump-scene");
    // Standard output on a device that is always full.
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh", SHIFTBOT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = run_program(argv, environment(), "/dev/null", (dir_ / "out").string(), (dir_ / "err").string());
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_EQ(run.err, "shiftbot: --dump-scene: writing the scene to standard output failed; it is incomplete\n");
}

TEST_F(FullDiskTest, AReadOnlyDataFolderStillShowsTheStoredProgressAndSaysOnceItCantSave) {
    if (!namespaces_available()) GTEST_SKIP() << "needs root to make a folder read-only in a namespace of its own";
    const std::string data = (dir_ / "data").string();
    const std::vector<std::string> save = {SHIFTBOT_BINARY, "--headless", "--data-dir", data, "--script",
                                           script("set Tank1 4\nset Name \"Robo\"\n")};
    ProgramRun run = run_program(save, environment(), "/dev/null", (dir_ / "out").string(), (dir_ / "err").string());
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const std::string command = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" || exit 99; exec \"$@\"";
    const std::vector<std::string> read_only = {
        "/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", command, data, SHIFTBOT_BINARY,
        "--headless", "--data-dir", data, "--script",
        script("expect setting Tank1 4\nexpect setting Name \"Robo\"\nset Tank1 5\nset Tank2 1\nexpect setting Tank1 5\n")};
    run = run_program(read_only, environment(), "/dev/null", (dir_ / "out").string(), (dir_ / "err").string());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("the stored progress is shown, but nothing new will be saved"), std::string::npos) << run.err;
}

TEST_F(FullDiskTest, AFullDiskAtLaunchStillShowsTheStoredProgressAndSaysOnceItCantSave) {
    if (!namespaces_available()) GTEST_SKIP() << "needs root to mount a small disk in a namespace of its own";
    // Progress saved on a small disk, the disk then filled to the last byte, and a launch on it.
    const std::string save = script("set Tank1 4\nset Name \"Robo\"\n");
    const std::string check = (dir_ / "check.script").string();
    std::ofstream(check) << "expect setting Tank1 4\nexpect setting Name \"Robo\"\nset Tank1 5\nframes 2\n"
                            "expect setting Tank1 5\n";
    const std::string command =
        "mount -t tmpfs -o size=1m none \"$0\" || exit 99; \"$1\" --headless --data-dir \"$0/data\" --script \"$2\" "
        "2>/dev/null || exit 98; dd if=/dev/zero of=\"$0/fill\" bs=4096 2>/dev/null; "
        "\"$1\" --headless --data-dir \"$0/data\" --script \"$3\"; code=$?; ls -A \"$0/data\" >\"" +
        (dir_ / "listing").string() + "\"; exit $code";
    const ProgramRun run = run_program({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", command,
                                        disk(), SHIFTBOT_BINARY, save, check},
                                       environment(), "/dev/null", (dir_ / "out").string(), (dir_ / "err").string());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("the stored progress is shown, but nothing new will be saved"), std::string::npos) << run.err;
    // The store is not taken for a damaged one: it stays where it was, not moved aside.
    EXPECT_NE(listing().find("settings.db\n"), std::string::npos) << listing();
    EXPECT_EQ(listing().find("corrupt"), std::string::npos) << listing();
}

}  // namespace
