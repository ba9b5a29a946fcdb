// What a crash leaves: the window session's recording in the state folder and one line on
// how to replay it. The real program plays in a display of the test's own (Xvfb), takes
// keys from xdotool, is killed with a crash signal, and its recording replays headless to
// where the session was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CrashReplay.h"
#include "app/InputRecorder.h"
#include "support/child_program.h"
#include "support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A folder of the test's own.
class Folder : public TempFolder {
public:
    Folder() : TempFolder("shiftbot-crash") {}
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The test's environment with the variables of own set (NAME=VALUE), in place of the test's.
std::vector<std::string> environment_with(const std::vector<std::string>& own) {
    std::vector<std::string> env(own.begin(), own.end());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const std::string& mine : own) overridden |= entry.rfind(mine.substr(0, mine.find('=') + 1), 0) == 0;
        if (!overridden) env.push_back(entry);
    }
    return env;
}

// A started process, ended (and waited for) with the object.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (pidfd_ >= 0) close(pidfd_);
    }
    // argv[0] is a path; env sets variables in the test's environment; fd_for_child, if not
    // -1, is passed on as descriptor 3. Output goes to OUTPUT_PREFIX.out and .err.
    bool start(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& output_prefix,
               int fd_for_child = -1) {
        std::vector<std::string> ordered = environment_with(env);
        std::vector<char*> args, envp;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : ordered) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (output_prefix + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (output_prefix + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_for_child >= 0) posix_spawn_file_actions_adddup2(&actions, fd_for_child, 3);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        err_path_ = output_prefix + ".err";
        return true;
    }
    void signal(int sig) const { kill(pid_, sig); }
    // Waits up to seconds for the end: the exit code, 128 + the signal, or -1 (then killed).
    int wait_for_end(int seconds) {
        if (pid_ <= 0) return -1;
        pollfd p{pidfd_, POLLIN, 0};
        const bool ended = pidfd_ < 0 || poll(&p, 1, seconds * 1000) == 1;
        if (!ended) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string err() const { return read_file(err_path_); }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::string err_path_;
};

// Text a running program writes to a file that is a pipe (--log FIFO), read as it comes.
class LinePipe {
public:
    explicit LinePipe(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // before the writer, without waiting
    }
    ~LinePipe() {
        if (fd_ >= 0) close(fd_);
    }
    // Reads until a line equal to line came; false if the writer closed first or nothing came
    // for twenty seconds (only a broken program is that quiet).
    bool wait_for(const std::string& line) {
        for (;;) {
            if (("\n" + text_).find("\n" + line + "\n") != std::string::npos) return true;
            if (!read_some(20000)) return false;
        }
    }
    // Everything written until the writer closed it (or a quiet twenty seconds).
    const std::string& rest() {
        while (read_some(20000)) {
        }
        return text_;
    }

private:
    bool read_some(int timeout_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) return false;
        text_.append(buffer, static_cast<size_t>(got));
        return true;
    }
    int fd_ = -1;
    std::string text_;
};

// A display of the test's own: Xvfb on the first free number, ready once it says its number.
class OwnDisplay {
public:
    OwnDisplay(const Folder& folder, int width, int height) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why_not_ = "no Xvfb (/usr/bin/Xvfb) to make a display of the test's own";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why_not_ = "no pipe";
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        if (!server_.start({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {},
                           folder.file("xvfb"), fds[1]))
            why_not_ = "Xvfb did not start";
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (why_not_.empty() && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (why_not_.empty() && number.empty()) why_not_ = "Xvfb gave no display: " + server_.err();
        if (why_not_.empty()) display_ = ":" + number;
    }
    // "" if there is a display; else why not.
    const std::string& why_not() const { return why_not_; }
    const std::string& name() const { return display_; }

private:
    Process server_;
    std::string display_, why_not_;
};

// The program's crash line, and the recording and options it names.
struct ReplayLine {
    std::string script;
    std::vector<std::string> args;  // after the script
};
bool parse_replay_line(const std::string& line, ReplayLine& replay) {
    const std::string head = "replay it with: shiftbot --script ";
    const size_t at = line.find(head);
    if (line.rfind("shiftbot: crashed (", 0) != 0 || at == std::string::npos) return false;
    std::istringstream words(line.substr(at + head.size()));
    words >> replay.script;
    for (std::string w; words >> w;) replay.args.push_back(w);
    return !replay.script.empty();
}

// The log without the lines of the game's downloads, which a worker thread answers at its
// own pace.
std::vector<std::string> paced_lines(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(log))
        if (line.rfind("cannot fetch ", 0) != 0 && line.rfind("shiftbot: crashed (", 0) != 0) lines.push_back(line);
    return lines;
}

// True if lines holds run, in order, one after the other.
bool holds_run(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

TEST(CrashReplay, AWindowSessionKilledByACrashSignalSaysHowToReplayItAndTheReplayReachesTheSameState) {
    Folder tmp;
    OwnDisplay display(tmp, 1280, 720);
    if (!display.why_not().empty()) GTEST_SKIP() << display.why_not();
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool (/usr/bin/xdotool) to press keys with";

    // A first launch, where the player gives consent with the keyboard, ends in a segmentation
    // fault; the next launch on the same folder (the splash only, on the stored consent) aborts.
    struct Round {
        int sig;
        const char* name;
        bool press_keys;
        const char* replay_ends;  // what the replay must show at its end
    };
    const Round rounds[] = {
        {SIGSEGV, "segv", true, "expect setting ConsentAd 1\nexpect active UserSplash on\n"},
        {SIGABRT, "abrt", false, "expect setting ConsentAd 1\nexpect active UserSplash on\n"},
    };
    const std::string data = tmp.file("data");
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        const int sig = round.sig;
        const std::string name = round.name;
        LinePipe log(tmp.file(name + "-log"));
        Process game;
        ASSERT_TRUE(game.start({SHIFTBOT_BINARY, "--data-dir", data, "--screen", "1280x720", "--seed", "5", "--log",
                                tmp.file(name + "-log")},
                               {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"},
                               tmp.file(name)));
        // The consent dialog is up: the player ticks the box and confirms with the keyboard.
        ASSERT_TRUE(log.wait_for("localcomplete")) << game.err();
        if (round.press_keys) {
            const ProgramRun keys = run_program({"/usr/bin/xdotool", "key", "space", "Return"},
                                                environment_with({"DISPLAY=" + display.name()}), "/dev/null",
                                                tmp.file("keys.out"), tmp.file("keys.err"));
            ASSERT_EQ(keys.exit_code, 0) << keys.err;
        }
        ASSERT_TRUE(log.wait_for("Initializing ads service")) << game.err();
        game.signal(sig);
        // Ended by the signal (a sanitizer's build reports it and aborts).
        const int code = game.wait_for_end(30);
        EXPECT_TRUE(code == 128 + sig || code == 128 + SIGABRT) << code << "\n" << game.err();

        // One line on standard error and the same in the log.
        const std::string err = game.err();
        std::string crash_line;
        for (const std::string& line : lines_of(err))
            if (line.rfind("shiftbot: crashed", 0) == 0) {
                EXPECT_TRUE(crash_line.empty()) << err;
                crash_line = line;
            }
        ReplayLine replay;
        ASSERT_TRUE(parse_replay_line(crash_line, replay)) << err;
        const std::string crash_log = log.rest();
        EXPECT_NE(crash_log.find(crash_line + "\n"), std::string::npos) << crash_log;
        EXPECT_EQ(fs::path(replay.script).parent_path(), fs::path(data) / "sessions");
        EXPECT_NE(std::find(replay.args.begin(), replay.args.end(), "--headless"), replay.args.end()) << crash_line;

        // The recording replays headless, on a fresh folder: the same log as up to the crash,
        // and at its end what the session showed.
        const std::string script = tmp.file(name + "-replay.script");
        std::ofstream(script) << read_file(replay.script) << round.replay_ends;
        std::vector<std::string> argv{SHIFTBOT_BINARY, "--script", script, "--log", tmp.file(name + "-replay-log")};
        argv.insert(argv.end(), replay.args.begin(), replay.args.end());
        const ProgramRun replayed =
            run_program(argv, environment_with({"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + tmp.file("home"),
                                                "XDG_DATA_HOME=", "XDG_STATE_HOME=", "XDG_CACHE_HOME="}),
                        "/dev/null",
                        tmp.file(name + "-replay.out"), tmp.file(name + "-replay.err"));
        EXPECT_EQ(replayed.exit_code, 0) << replayed.err << read_file(replay.script);
        const std::vector<std::string> before = paced_lines(crash_log);
        const std::vector<std::string> after = paced_lines(read_file(tmp.file(name + "-replay-log")));
        EXPECT_TRUE(holds_run(after, before)) << crash_log << "\n---- the replay's:\n"
                                              << read_file(tmp.file(name + "-replay-log"));
        // The replay, a headless script, leaves no recording of its own.
        EXPECT_FALSE(fs::exists(tmp.file("home"))) << "the replay made the player's folders";
    }
}

TEST(CrashReplay, ARunWithoutAPlayerAtTheWindowRecordsNothing) {
    Folder tmp;
    const std::string data = tmp.file("data");
    const std::string script = tmp.file("a.script");
    std::ofstream(script) << "key space\nframes 3\n";
    const ProgramRun run = run_program({SHIFTBOT_BINARY, "--headless", "--data-dir", data, "--script", script},
                                       environment_with({}), "/dev/null", tmp.file("out"), tmp.file("err"));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_FALSE(fs::exists(fs::path(data) / "sessions"));
}

TEST(CrashReplay, TheSessionsFolderKeepsTheLastFewRecordingsAndTouchesNothingElse) {
    Folder tmp;
    const fs::path sessions = fs::path(tmp.file("state")) / "sessions";
    fs::create_directories(sessions);
    const std::string outside = tmp.file("outside.script");
    std::ofstream(outside) << "keep me\n";
    std::vector<std::string> old;
    for (int i = 0; i < kSessionRecordings + 2; ++i) {
        old.push_back((sessions / ("session-2026010" + std::to_string(i) + "-120000-1.script")).string());
        std::ofstream(old.back()) << "frames 1\n";
    }
    // The oldest name is a link to a file outside: the link goes, the file stays.
    fs::remove(old[0]);
    fs::create_symlink(outside, old[0]);
    std::ofstream(sessions / "notes.txt") << "not a recording\n";

    std::string error;
    const std::string next = new_session_recording(tmp.file("state"), error);
    ASSERT_FALSE(next.empty()) << error;
    EXPECT_EQ(fs::path(next).parent_path(), sessions);
    EXPECT_FALSE(fs::exists(next));
    int left = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        const bool kept = fs::exists(fs::symlink_status(old[i]));
        EXPECT_EQ(kept, i >= old.size() - (kSessionRecordings - 1)) << old[i];
        left += kept;
    }
    EXPECT_EQ(left, kSessionRecordings - 1);  // with the new one, the count is kept
    EXPECT_EQ(read_file(outside), "keep me\n");
    EXPECT_TRUE(fs::exists(sessions / "notes.txt"));

    // A state folder that is a file: no recording, and why.
    std::ofstream(tmp.file("plain")) << "x";
    EXPECT_TRUE(new_session_recording(tmp.file("plain"), error).empty());
    EXPECT_NE(error.find(tmp.file("plain")), std::string::npos) << error;
}

TEST(CrashReplay, ARecordingStopsAtItsBoundAndTheCrashLineThenSaysItDoesNotReplay) {
    Folder tmp;
    const std::string path = tmp.file("rec.script");
    InputRecorder recorder;
    ASSERT_TRUE(recorder.open(path, "--fps 60", "wx", 400));
    crash_replay::arm(recorder, "shiftbot --script " + path + " --headless --fps 60", -1);
    recorder.frames(3);
    EXPECT_EQ(recorder.pending_frames(), 3);
    EXPECT_EQ(crash_replay::line_for(SIGSEGV),
              "shiftbot: crashed (SIGSEGV); replay it with: shiftbot --script " + path + " --headless --fps 60\n");
    for (int i = 0; i < 100; ++i) recorder.input("pointer move 100 " + std::to_string(i));
    EXPECT_TRUE(recorder.stopped_short());
    EXPECT_EQ(recorder.descriptor(), -1);
    EXPECT_LE(fs::file_size(path), 400u);
    const std::vector<std::string> lines = lines_of(read_file(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "# The recording stops here: it reached its size bound.");
    EXPECT_EQ(crash_replay::line_for(SIGABRT),
              "shiftbot: crashed (SIGABRT); the session's recording stopped short of the crash and does not replay it\n");
    EXPECT_TRUE(recorder.close());  // reaching the bound is no failed write
    crash_replay::disarm();
    EXPECT_EQ(crash_replay::line_for(SIGSEGV), "");

    // "wx": a name that is there already (a planted link) is not written through.
    const std::string target = tmp.file("target");
    std::ofstream(target) << "mine\n";
    fs::create_symlink(target, tmp.file("planted.script"));
    InputRecorder planted;
    EXPECT_FALSE(planted.open(tmp.file("planted.script"), "--fps 60", "wx"));
    EXPECT_EQ(read_file(target), "mine\n");
}

}  // namespace
