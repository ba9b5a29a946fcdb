/*
 * Drives SettingsStore against real files: a test opens a store on a path in a scratch folder,
 * then checks what it returns, what is left on disk and what was logged. Several tests open a
 * second store on the same path to stand for the next run, since values read through the first
 * could come from its memory. Raw SQLite connections act as another program: they build files to
 * be turned away, break a live store's table or hold its write lock. Two tests go through an
 * Engine and the static Settings calls, to show that these end in the same store.
 */
#include "platform/io/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::path(::testing::TempDir()) / "shiftbot-settings-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place and creates the folder, so it needs
        // a writable buffer, and pattern holds the real name afterwards. On failure path_ is left
        // empty, which the destructor takes as nothing to remove.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        // With an error_code, remove_all reports a file system failure through ec instead of
        // throwing, and an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

// A file that can't be opened reads as an empty string, just like an empty file, so a caller that
// relies on real content has to check for it.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream closes on return, so a store opened next finds the bytes on
// disk; binary mode keeps them unchanged.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a database file of our own making.
void make_database(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT macros return from the function they stand in, which is why this one returns void.
    // The calling test carries on with the failure recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs each statement of a semicolon-separated string, so one call can create a
    // table, its trigger and its rows.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Returns copies, so the result stays usable after the log is cleared or grows.
std::vector<LogLine> errors(const DeveloperLog& log) {
    std::vector<LogLine> out;
    for (const LogLine& line : log.lines())
        if (line.error) out.push_back(line);
    return out;
}

// GoogleTest builds a new fixture for each test, so folder and log start out empty. Both outlive
// the stores declared in a test body, which are handed the log's address.
class SettingsStoreTest : public ::testing::Test {
protected:
    std::string store_path() const { return folder.file("settings.db"); }

    ScratchFolder folder;
    DeveloperLog log;
};

TEST_F(SettingsStoreTest, AbsentKeysAndKeysOfTheOtherTypeReadAsTheDefault) {
    SettingsStore store(store_path(), &log);
    store.set_int("Tank1", 3);
    store.set_string("GameId", "krq");

    EXPECT_EQ(store.get_int("LevelOpen"), 0);
    EXPECT_EQ(store.get_int("LevelOpen", 7), 7);
    EXPECT_EQ(store.get_string("Nothing"), "");
    EXPECT_EQ(store.get_string("Nothing", "none"), "none");
    EXPECT_FALSE(store.has_key("LevelOpen"));

    EXPECT_EQ(store.get_int("Tank1", -1), 3);
    // The stored value isn't converted: Tank1 holds 3, yet the text read gives the caller's
    // default and not "3".
    EXPECT_EQ(store.get_string("Tank1", "default"), "default");  // holds an integer
    EXPECT_EQ(store.get_string("GameId", "x"), "krq");
    EXPECT_EQ(store.get_int("GameId", 9), 9);  // holds a text
    EXPECT_TRUE(store.has_key("Tank1"));
    EXPECT_TRUE(store.has_key("GameId"));

    // A write of the other type replaces the value and its type.
    store.set_string("Tank1", "three");
    // An integer kept beside the new text would show here as 3.
    EXPECT_EQ(store.get_int("Tank1", -1), -1);
    EXPECT_EQ(store.get_string("Tank1"), "three");
    // Reading a key as the wrong type is ordinary use and logs no error.
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(SettingsStoreTest, AWriteIsVisibleAtOnceAndInTheNextRun) {
    {
        SettingsStore first(store_path(), &log);
        EXPECT_TRUE(first.persistent());
        first.set_int("Tank1", 4);
        EXPECT_EQ(first.get_int("Tank1"), 4);
        first.set_int("Tank1", 5);
        EXPECT_EQ(first.get_int("Tank1"), 5);
        // The lowest 32-bit int is spelled as a subtraction because 2147483648 doesn't fit an int,
        // so the plain negated literal would have a wider type.
        first.set_int("Negative", -2147483647 - 1);
        first.set_string("GameId", "folder-17");
    }
    // The first store has been destroyed by now, so these values can come from nowhere but the
    // file.
    SettingsStore next(store_path(), &log);
    EXPECT_EQ(next.get_int("Tank1"), 5);
    EXPECT_EQ(next.get_int("Negative"), -2147483647 - 1);
    EXPECT_EQ(next.get_string("GameId"), "folder-17");
    EXPECT_TRUE(next.moved_aside_to().empty());
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(SettingsStoreTest, AWriteSurvivesAKillRightAfterIt) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page starts no process to kill";
#endif
    const std::string path = store_path();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A store also runs without a log; the child's lines would be lost with its memory anyway.
        SettingsStore store(path, nullptr);
        store.set_int("Tank2", 3);
        store.set_string("GameId", "killed");
        raise(SIGKILL);  // no destructor, no close: only what reached the file counts
        // Reached only if the signal failed to end the child. _exit then skips the destructors, so
        // the child can't delete the scratch folder the parent still uses, and the normal exit
        // fails the WIFSIGNALED check below.
        _exit(0);
    }
    int status = 0;
    // Waiting first means the child is gone, and its file locks with it, before the parent opens
    // the same store.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    SettingsStore store(path, &log);
    EXPECT_EQ(store.get_int("Tank2"), 3);
    EXPECT_EQ(store.get_string("GameId"), "killed");
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(SettingsStoreTest, KeysAndValuesAreStoredAsTheyAre) {
    // Keys that would break if they were pasted into SQL or handled as zero-terminated text. The
    // one with a zero byte gives its length, 10, because a string built from the bare literal
    // would stop after "nul".
    const std::vector<std::string> keys = {
        "x'); DROP TABLE settings; --",
        "quote\"d",
        "",
        "with space",
        std::string("nul\0inside", 10),
        "\xc3\xa9t\xc3\xa9",
    };
    {
        SettingsStore store(store_path(), &log);
        store.set_int("Tank1", 1);
        // The value repeats its key and adds the index, so "with space" stores "with space|3". A
        // key that is cut or mixed up with another then shows as a wrong value.
        for (size_t i = 0; i < keys.size(); ++i) store.set_string(keys[i], keys[i] + "|" + std::to_string(i));
    }
    SettingsStore store(store_path(), &log);
    EXPECT_EQ(store.get_int("Tank1"), 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.get_string(keys[i]), keys[i] + "|" + std::to_string(i));
    }
    EXPECT_FALSE(store.has_key("nul"));  // the key is not cut at its zero byte
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(SettingsStoreTest, MakesAMissingDataFolder) {
    // Two levels are missing here, data and data/shiftbot, so creating just the last folder would
    // not be enough.
    const std::string path = folder.file("data/shiftbot/settings.db");
    {
        SettingsStore store(path, &log);
        store.set_int("Horse1", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    SettingsStore store(path, &log);
    EXPECT_EQ(store.get_int("Horse1"), 1);
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(SettingsStoreTest, AnEmptyFileIsAFreshStore) {
    // SQLite opens a zero-length file as a new, empty database, so there is nothing to keep aside
    // and nothing to report.
    write_bytes(store_path(), "");
    SettingsStore store(store_path(), &log);
    store.set_int("Tank1", 2);
    EXPECT_EQ(store.get_int("Tank1"), 2);
    EXPECT_TRUE(store.moved_aside_to().empty());
    EXPECT_TRUE(errors(log).empty());
}

// ---- Files that are not a settings store -------------------------------------------------

struct BadStore {
    const char* name;
    // Has to leave a non-empty file at path; the test stops if it doesn't.
    std::function<void(const std::string& path)> make;
};

// The entries run from bytes that are no database, through databases of another shape, to a table
// with fitting columns that can't be relied on. A new kind of unusable file needs just a new
// entry, as the test loops over them.
const BadStore kBadStores[] = {
    {"garbage bytes", [](const std::string& path) { write_bytes(path, std::string(4096, '\x5a') + "not a database"); }},
    {"a database header over garbage",
     [](const std::string& path) { write_bytes(path, std::string("SQLite format 3\0", 16) + std::string(2000, '\x7f')); }},
    {"a database with another table",
     [](const std::string& path) { make_database(path, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
    {"a settings table with other columns",
     [](const std::string& path) { make_database(path, "CREATE TABLE settings (name TEXT, points INTEGER);"); }},
    // Found by fuzzing: a write transaction, even an empty one, would bring this header up
    // to date, and the file kept aside would no longer be the one found.
    {"another program's database with a stale header",
     [](const std::string& path) {
         // The page size has to be set before the first table is created, since it is fixed once
         // the database has content.
         make_database(path, "PRAGMA page_size = 512; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
         std::string bytes = read_bytes(path);
         for (size_t i = 24; i < 32; ++i) bytes[i] = '\0';  // change counter and page count
         write_bytes(path, bytes);
     }},
    {"a settings table with a trigger that undoes writes",
     [](const std::string& path) {
         // The columns match those of the cut-short store below, so checking columns alone would
         // let this file through. After each insert the trigger empties the table, and a write
         // would succeed yet leave nothing to read.
         make_database(path,
                       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                       "CREATE TRIGGER forget AFTER INSERT ON settings BEGIN DELETE FROM settings; END;");
     }},
    {"a store cut short",
     [](const std::string& path) {
         // 400 rows with 200-character values make about 80,000 bytes, enough to spread over many
         // pages.
         make_database(path,
                       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                       "  INSERT INTO settings SELECT 'key' || i, printf('%.200c', 'v') FROM n;");
         const std::string bytes = read_bytes(path);
         // The first half keeps the header and the table definition but loses pages they refer to,
         // so the file still looks like a store at its start.
         write_bytes(path, bytes.substr(0, bytes.size() / 2));
     }},
};

TEST_F(SettingsStoreTest, AnUnreadableStoreIsKeptAsideWithOneErrorAndDefaultsAreUsed) {
    for (const BadStore& bad : kBadStores) {
        SCOPED_TRACE(bad.name);
        // A folder and log per round keep the expectations the same for each entry: the copy gets
        // the suffix 1 and the log holds one line.
        ScratchFolder scratch;
        DeveloperLog bad_log;
        const std::string path = scratch.file("settings.db");
        bad.make(path);
        const std::string original = read_bytes(path);
        // An empty file would be accepted as a fresh store, and the round would then prove
        // nothing.
        ASSERT_FALSE(original.empty());

        {
            SettingsStore store(path, &bad_log);
            const std::string aside = path + ".corrupt-1";
            EXPECT_EQ(store.moved_aside_to(), aside);
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(read_bytes(aside), original);  // kept byte for byte

            const std::vector<LogLine> lines = errors(bad_log);
            // Has to be an ASSERT, as lines[0] is read below.
            ASSERT_EQ(lines.size(), 1u);
            // Counts lines of every kind, so the error doesn't come with extra notices.
            EXPECT_EQ(bad_log.lines().size(), 1u);
            EXPECT_NE(lines[0].text.find("stored settings at " + path + " are unreadable ("), std::string::npos)
                << lines[0].text;
            EXPECT_NE(lines[0].text.find("kept aside as " + aside + ", starting from defaults"), std::string::npos)
                << lines[0].text;

            // The cut-short store was filled with key1 as a text, and none of the others has it as
            // a number. The default shows that no such integer turned up in the fresh store.
            EXPECT_EQ(store.get_int("key1", 5), 5);
            EXPECT_EQ(store.get_int("Tank1"), 0);
            store.set_int("Tank1", 2);  // the fresh store works and keeps what is written
        }
        // Drops the first opening's error, so the empty log below speaks for the second opening
        // alone.
        bad_log.clear();
        SettingsStore next(path, &bad_log);
        EXPECT_EQ(next.get_int("Tank1"), 2);
        EXPECT_TRUE(next.moved_aside_to().empty());
        EXPECT_TRUE(bad_log.lines().empty());
    }
}

TEST_F(SettingsStoreTest, KeepingAsideNeverOverwritesAnEarlierCopy) {
    const std::string path = store_path();
    write_bytes(path + ".corrupt-1", "first bad store");
    // Suffix 2 is taken by a journal alone. A copy placed at that name would have this journal
    // beside it, and SQLite could take it for the copy's own. So 1 is taken by its file, 2 by its
    // journal, and 3 is the first free suffix.
    write_bytes(path + ".corrupt-2-journal", "journal of a second bad store");
    write_bytes(path, "third bad store, long enough to be read as a database header and more");
    write_bytes(path + "-journal", "a stale journal of the bad store");

    SettingsStore store(path, &log);

    EXPECT_EQ(store.moved_aside_to(), path + ".corrupt-3");
    EXPECT_EQ(read_bytes(path + ".corrupt-1"), "first bad store");
    EXPECT_EQ(read_bytes(path + ".corrupt-2-journal"), "journal of a second bad store");
    EXPECT_FALSE(fs::exists(path + ".corrupt-2"));
    EXPECT_EQ(read_bytes(path + ".corrupt-3"), "third bad store, long enough to be read as a database header and more");
    // The stale journal is not left beside the fresh store, where it could be played into it.
    EXPECT_NE(read_bytes(path + "-journal"), "a stale journal of the bad store");
    // The bad file and its journal together are reported as one error.
    EXPECT_EQ(errors(log).size(), 1u);
    store.set_string("GameId", "fresh");
    EXPECT_EQ(store.get_string("GameId"), "fresh");
}

TEST_F(SettingsStoreTest, AStoreThatCantBeKeptAtThePathRunsInMemory) {
    struct Case {
        const char* name;
        std::string path;
    };
    // A plain file where a folder is needed makes the path impossible for any user, whereas
    // permission bits would not stop a test run as root.
    write_bytes(folder.file("a-file"), "in the way");
    fs::create_directory(folder.file("a-folder"));
    const Case cases[] = {
        {"the folder is a file", folder.file("a-file/settings.db")},
        {"the folder's parent is a file", folder.file("a-file/deeper/settings.db")},
        {"the store is a folder", folder.file("a-folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeveloperLog case_log;
        SettingsStore store(c.path, &case_log);

        const std::vector<LogLine> lines = errors(case_log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.path), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find("running on defaults, nothing will be stored"), std::string::npos) << lines[0].text;
        EXPECT_FALSE(store.persistent());
        // An empty path goes with persistent() being false: no file stands behind this store.
        EXPECT_EQ(store.path(), "");
        EXPECT_TRUE(store.moved_aside_to().empty());

        EXPECT_EQ(store.get_int("Tank1", 1), 1);
        store.set_int("Tank1", 4);  // the run still works on its values
        EXPECT_EQ(store.get_int("Tank1"), 4);
        // The write to memory adds no second error; the one at opening already said that nothing
        // will be stored.
        EXPECT_EQ(errors(case_log).size(), 1u);
    }
    // Whatever blocked the path is left as it was: not renamed as an unreadable store, not written
    // to, and no file added to the folder.
    EXPECT_EQ(read_bytes(folder.file("a-file")), "in the way");
    EXPECT_TRUE(fs::is_directory(folder.file("a-folder")));
    EXPECT_TRUE(fs::is_empty(folder.file("a-folder")));
}

TEST_F(SettingsStoreTest, AWriteTheFileRefusesIsReportedAndStillSeenInThisRun) {
    SettingsStore store(store_path(), &log);
    store.set_int("Tank1", 1);
    // The store is still open here, and a second connection drops the table under it, so the two
    // writes below have nowhere to go.
    make_database(store_path(), "DROP TABLE settings;");  // someone else breaks the file meanwhile

    store.set_int("Tank1", 2);
    store.set_string("GameId", "g");

    const std::vector<LogLine> lines = errors(log);
    ASSERT_EQ(lines.size(), 1u);  // said once
    // The line names Tank1, the first refused key. The refusal of GameId adds no line of its own.
    EXPECT_NE(lines[0].text.find("stored setting \"Tank1\" could not be written to " + store_path()), std::string::npos)
        << lines[0].text;
    EXPECT_NE(lines[0].text.find("hold for this run only"), std::string::npos) << lines[0].text;
    EXPECT_EQ(store.get_int("Tank1"), 2);
    EXPECT_EQ(store.get_string("GameId"), "g");
    // Values held for the run keep their type: GameId is a text, so an integer read still gives
    // the default.
    EXPECT_EQ(store.get_int("GameId", 5), 5);
    EXPECT_TRUE(store.has_key("GameId"));
}

TEST_F(SettingsStoreTest, AWriteRefusedOnceLeavesNoShadowOnceWritesGoThroughAgain) {
    SettingsStore store(store_path(), &log);
    store.set_int("Tank1", 1);
    // Someone else makes the file refuse writes for a while.
    make_database(store_path(), "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The file still holds 1 while this run has to read 2, so the refused value is kept in memory
    // in front of the file.
    store.set_int("Tank1", 2);
    store.set_string("GameId", "kept for the run");
    EXPECT_EQ(store.get_int("Tank1"), 2);
    make_database(store_path(), "DROP TRIGGER refuse;");

    // An accepted write has to drop the held value for its key. If the 2 stayed in front, this
    // would read 2, and the 4 written by the other store below would stay hidden as well.
    store.set_int("Tank1", 3);
    store.set_string("GameId", "stored");
    EXPECT_EQ(store.get_int("Tank1"), 3);
    // Another copy's later writes are seen, not the value the file once refused.
    {
        SettingsStore other(store_path(), nullptr);
        other.set_int("Tank1", 4);
        other.set_string("GameId", "other");
    }
    // The store was open the whole time, so reading 4 shows that it doesn't answer from its own
    // last write, 3.
    EXPECT_EQ(store.get_int("Tank1"), 4);
    EXPECT_EQ(store.get_string("GameId"), "other");
    SettingsStore next_run(store_path(), nullptr);
    EXPECT_EQ(next_run.get_int("Tank1"), 4);
    EXPECT_EQ(next_run.get_string("GameId"), "other");
}

// Another copy of the game in the middle of a write: it holds the file's write lock.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the
        // first statement that needs it. If the lock can't be had, held_ stays false, and
        // release() then does nothing.
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        release();
        sqlite3_close(db_);
    }
    bool held() const { return held_; }
    void release() {
        // Nothing was written in the transaction, so the commit just gives the lock back. Clearing
        // held_ afterwards lets the destructor call release() again without a second COMMIT.
        if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

TEST_F(SettingsStoreTest, WhileAnotherCopyHoldsTheFileTheFramesGoOnAndTheWritesLandInOrderLater) {
    Engine engine(60);
    // Puts a store on the scratch file in the engine, so that the static Settings calls below
    // reach it. The reference is taken afterwards, so it refers to this store.
    engine.set_service<SettingsStore>(std::make_unique<SettingsStore>(store_path(), &log));
    SettingsStore& store = engine.service<SettingsStore>();
    store.set_deterministic(false);  // a window's frames
    // Written before the lock is taken, so the store has its file and table ready.
    store.set_int("Tank1", 1);
    LockHolder other(store_path());
    ASSERT_TRUE(other.held());

    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 10; ++frame) {
        Settings::set_int("Level" + std::to_string(frame), frame);
        Settings::set_int("Tank1", 10 + frame);
        engine.step();
    }
    // Each write used to wait 5 s for the lock; now none waits at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Ten frames with two writes each. The ten writes to Tank1 count separately and are not merged
    // into one.
    EXPECT_EQ(store.pending_writes(), 20u);
    EXPECT_EQ(Settings::get_int("Tank1"), 19);  // the run sees its writes at once
    EXPECT_EQ(Settings::get_int("Level3", -1), 3);
    EXPECT_TRUE(Settings::has_key("Level9"));

    other.release();
    // The step after the release is what moves the waiting writes into the file; the test makes no
    // commit call itself.
    engine.step();
    EXPECT_EQ(store.pending_writes(), 0u);
    SettingsStore next_run(store_path(), nullptr);
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(next_run.get_int("Level" + std::to_string(frame), -1), frame);
    EXPECT_EQ(next_run.get_int("Tank1"), 19);  // the last of them, as they were made
    // Waiting for a lock is not an error. The message is evaluated just when the list is not
    // empty, so front() has a line to return.
    EXPECT_TRUE(errors(log).empty()) << errors(log).front().text;
}

// What a page copies to the browser's storage when it moves: only writes in the file count.
TEST_F(SettingsStoreTest, OnlyWritesThatReachTheFileCountAsCommitted) {
    SettingsStore store(store_path(), &log);
    store.set_deterministic(false);
    EXPECT_EQ(store.committed_writes(), 0u);
    store.set_int("Tank1", 1);
    store.set_string("GameId", "g");
    EXPECT_EQ(store.committed_writes(), 2u);

    LockHolder other(store_path());
    ASSERT_TRUE(other.held());
    store.set_int("Tank1", 2);
    // Returns how many writes are still waiting: 1 while the lock is held, 0 once it could commit.
    EXPECT_EQ(store.commit_pending(0), 1u);
    EXPECT_EQ(store.committed_writes(), 2u);  // waiting, not yet in the file
    other.release();
    EXPECT_EQ(store.commit_pending(0), 0u);
    // The two writes made before the lock plus the one that waited.
    EXPECT_EQ(store.committed_writes(), 3u);

    make_database(store_path(), "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    store.set_int("Tank1", 3);
    EXPECT_EQ(store.committed_writes(), 3u);  // refused: held for the run only
    EXPECT_EQ(store.get_int("Tank1"), 3);
}

TEST_F(SettingsStoreTest, AtTheEndWritesStillLockedOutAreSaidInOneLine) {
    SettingsStore store(store_path(), &log);
    store.set_deterministic(false);
    LockHolder other(store_path());
    store.set_int("Tank1", 1);
    store.set_int("Tank2", 1);
    // False means that some writes did not reach the file. They are given up: the error counts
    // both and the queue is emptied, so a later finish() doesn't report them again.
    EXPECT_FALSE(store.finish(50));
    const std::vector<LogLine> lines = errors(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("2 stored settings could not be written to " + store_path()), std::string::npos)
        << lines[0].text;
    EXPECT_EQ(store.pending_writes(), 0u);

    // Released in time, they are committed.
    store.set_int("Tank3", 3);
    other.release();
    EXPECT_TRUE(store.finish(50));
    // A separate store reads the value, so it has to be in the file and not just in the first
    // store's memory.
    EXPECT_EQ(SettingsStore(store_path(), nullptr).get_int("Tank3"), 3);
}

TEST(SettingsFacadeTest, ReachesTheEnginesStore) {
    // No store is set here, so the static calls work on the one the engine provides, and service()
    // returns that same one.
    Engine engine(60);
    Settings::set_int("Tank3", 1);
    Settings::set_string("GameId", "g");
    EXPECT_EQ(engine.service<SettingsStore>().get_int("Tank3"), 1);
    EXPECT_EQ(Settings::get_int("Tank3"), 1);
    EXPECT_EQ(Settings::get_string("GameId"), "g");
    EXPECT_TRUE(Settings::has_key("GameId"));
    EXPECT_FALSE(Settings::has_key("Horse1"));
    EXPECT_EQ(Settings::get_int("Horse1", 1), 1);
}

}  // namespace
