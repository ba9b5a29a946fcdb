// Copies of the real program on one data folder at once: every write of every copy is in
// the store at the end, nothing is moved aside, and a copy killed in the middle of its
// writes takes none of the others' (nor its own earlier ones) with it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/child_program.h"
#include "platform/core/log.h"
#include "platform/io/settings.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own.
class CopiesFolder : public TempFolder {
public:
    CopiesFolder() : TempFolder("shiftbot-copies") {}
};

// A script that writes keys PREFIX0..PREFIX(count-1), each holding its number.
std::string write_script(const std::string& path, const std::string& prefix, int count) {
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) out << "set " << prefix << i << " " << i << "\n";
    return path;
}

std::vector<std::string> moved_aside(const std::string& data) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// The store of data, opened as the next run would open it: no error line, nothing moved.
struct StoreAfter {
    explicit StoreAfter(const std::string& data) : store(data + "/settings.db", &log) {}
    bool clean() const { return log.written() == 0 && store.moved_aside_to().empty() && store.persistent(); }
    DeveloperLog log;
    SettingsStore store;
};

TEST(SettingsCopies, TwoCopiesStartedTogetherOnAnEmptyFolderKeepEveryKey) {
    CopiesFolder tmp;
    constexpr int kRounds = 25;
    constexpr int kKeys = 200;
    const std::string script_a = write_script(tmp.file("a.script"), "a", kKeys);
    const std::string script_b = write_script(tmp.file("b.script"), "b", kKeys);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Half the rounds the folder is not there yet, so both copies make it too.
        const std::string data = tmp.file("data" + std::to_string(round));
        if (round % 2 == 0) fs::create_directory(data);
        ChildProgram a, b;
        ASSERT_TRUE(a.start({"--headless", "--data-dir", data, "--script", script_a}, tmp.file("a")));
        ASSERT_TRUE(b.start({"--headless", "--data-dir", data, "--script", script_b}, tmp.file("b")));
        EXPECT_EQ(a.wait(), 0) << a.err();
        EXPECT_EQ(b.wait(), 0) << b.err();
        EXPECT_EQ(a.err(), "");
        EXPECT_EQ(b.err(), "");

        EXPECT_EQ(moved_aside(data), std::vector<std::string>{});
        StoreAfter after(data);
        EXPECT_TRUE(after.clean()) << (after.log.lines().empty() ? "" : after.log.lines().back().text);
        int missing = 0;
        for (int i = 0; i < kKeys; ++i) {
            missing += after.store.get_int("a" + std::to_string(i), -1) != i;
            missing += after.store.get_int("b" + std::to_string(i), -1) != i;
        }
        EXPECT_EQ(missing, 0);
        if (HasFailure()) break;
    }
}

// The lines a running copy writes to its --record file, read as they come: the copy writes
// a `set` line there only once the store has taken the write.
class RecordPipe {
public:
    explicit RecordPipe(const std::string& path) : path_(path) {
        if (mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
        // Open before the copy does, without waiting for it.
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~RecordPipe() {
        if (fd_ >= 0) close(fd_);
    }
    // Reads until a whole line equal to line came; false if the copy closed the file first
    // (or nothing came for a minute, which only a broken copy does).
    bool wait_for(const std::string& line) {
        std::string pending;
        char buffer[4096];
        for (int idle = 0; idle < 600;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got == 0 && (p.revents & POLLHUP)) return false;
            if (got <= 0) continue;
            idle = 0;
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                if (pending.compare(0, end, line) == 0 && end == line.size()) return true;
                pending.erase(0, end + 1);
            }
        }
        return false;
    }

private:
    std::string path_;
    int fd_ = -1;
};

TEST(SettingsCopies, ACopyKilledWhileWritingLosesNoEarlierWriteOfEitherCopy) {
    CopiesFolder tmp;
    constexpr int kRounds = 3;
    constexpr int kBefore = 100;  // the killed copy's writes known to be done
    const std::string script_a = write_script(tmp.file("a.script"), "a", 100000);
    const std::string script_b = write_script(tmp.file("b.script"), "b", 1500);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string data = tmp.file("data" + std::to_string(round));
        RecordPipe record(tmp.file("a-record" + std::to_string(round)));
        ChildProgram a, b;
        ASSERT_TRUE(a.start({"--headless", "--data-dir", data, "--script", script_a, "--record",
                             tmp.file("a-record" + std::to_string(round))},
                            tmp.file("a")));
        ASSERT_TRUE(b.start({"--headless", "--data-dir", data, "--script", script_b}, tmp.file("b")));
        const std::string last = "set a" + std::to_string(kBefore - 1) + " " + std::to_string(kBefore - 1);
        ASSERT_TRUE(record.wait_for(last)) << a.err();
        EXPECT_EQ(a.kill_now(), 128 + SIGKILL);  // in the middle of its next writes
        EXPECT_EQ(b.wait(), 0) << b.err();
        EXPECT_EQ(b.err(), "");

        EXPECT_EQ(moved_aside(data), std::vector<std::string>{});
        StoreAfter after(data);
        EXPECT_TRUE(after.clean()) << (after.log.lines().empty() ? "" : after.log.lines().back().text);
        int missing = 0;
        for (int i = 0; i < 1500; ++i) missing += after.store.get_int("b" + std::to_string(i), -1) != i;
        EXPECT_EQ(missing, 0) << "of the copy that went on";
        // The killed copy's writes are there in order, up to where it died: none is torn or
        // missing in between, and none known done is lost.
        int kept = 0;
        while (after.store.get_int("a" + std::to_string(kept), -1) == kept) ++kept;
        EXPECT_GE(kept, kBefore);
        EXPECT_FALSE(after.store.has_key("a" + std::to_string(kept + 1)));
        if (HasFailure()) break;
    }
}

}  // namespace
