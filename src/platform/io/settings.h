#pragma once
// The stored settings: the player's integer and text values by key, kept in SQLite.
//
// Every write that can commit at once reaches the database file before the call returns, so
// a value survives a crash of the game right after it. A store that can't be read is moved aside, with one error line,
// and the game goes on with an empty store; nothing is dropped silently.
//
// Any number of copies of the game may have one store open at once without losing a write:
// - The file is in WAL mode: readers never wait for the writer, and a copy that finds the
//   file locked waits for it (up to a few seconds) instead of failing.
// - The table is made with IF NOT EXISTS inside a write transaction, so copies that start
//   together on an empty folder all find the one table.
// - A store is judged damaged only by what is in the file (SQLite's integrity check, or a
//   settings table of another shape), never because opening or locking it failed.
// - Every copy holds "PATH.lock" shared (flock) while it has the store open. A damaged store
//   is moved aside only by a copy that gets that lock alone, and only after judging the file
//   again under it; a copy that can't, waits for the one that moves it and opens the fresh
//   store, or, if another copy keeps the damaged one open, runs on defaults and leaves it.
// When two copies write the same key, the last write wins: each write is a transaction of
// its own, and every read goes to the file, so a copy sees the other's writes at once.
//
// A write never waits in the frame: one that finds the file held by another copy waits in
// order with those after it, is seen by this run at once, and is tried again at the end of
// each frame; the end of the run waits a few seconds for them or says how many are lost. A
// store that can only be read (a read-only or full data folder) shows what it holds and
// says once that nothing new will be saved.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>

class DeveloperLog;
#include "platform/scene/engine.h"

struct sqlite3;

class SettingsStore : public EngineService {
public:
    // An in-memory store (for tests and for runs without a data folder).
    SettingsStore();
    // Opens or creates the store file at path, creating its folder if needed. A file that is
    // not a settings store is renamed to a free "PATH.corrupt-N" and a fresh store is made in
    // its place; if no file can be used at all the store runs in memory. Either way log gets
    // one error line (stderr when log is null).
    SettingsStore(const std::string& path, DeveloperLog* log);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The value of key, or default_value if it is absent or holds the other type.
    int get_int(const std::string& key, int default_value = 0) const;
    void set_int(const std::string& key, int value);
    std::string get_string(const std::string& key, const std::string& default_value = "") const;
    void set_string(const std::string& key, const std::string& value);
    bool has_key(const std::string& key) const;
    // Every stored key with its value, as this run sees them: what a session's recording
    // starts from, so that its replay begins on the same saves.
    std::map<std::string, std::variant<int, std::string>> entries() const;

    // Where the store lives ("" in memory), and where a bad file was moved ("" if none).
    const std::string& path() const { return path_; }
    const std::string& moved_aside_to() const { return moved_aside_to_; }
    // False when the store runs in memory because no file could be used.
    bool persistent() const { return !path_.empty(); }
    // True when the file could only be opened for reading (a read-only or full data folder):
    // its values are shown, writes hold for the run only.
    bool read_only() const { return read_only_; }
    // Writes waiting for another copy that holds the file.
    size_t pending_writes() const { return pending_.size(); }
    // How many writes have reached the file so far: a page copies its files to the
    // browser's storage when this moves.
    uint64_t committed_writes() const { return committed_writes_; }

    // Tries the waiting writes again, in order, waiting up to wait_ms for the file; the end
    // of every frame does so without waiting. Returns how many still wait.
    size_t commit_pending(int wait_ms);
    // The end of a frame tries the waiting writes again: in a window without waiting; in the
    // deterministic mode of headless runs (the default) waiting up to a few seconds, so a
    // scripted run's writes are in the file by the end of their frame.
    void end_frame() override;
    bool deterministic() const { return deterministic_; }
    void set_deterministic(bool deterministic) { deterministic_ = deterministic; }
    // The end of a run: commits the waiting writes (waiting up to wait_ms) or says in one
    // line how many are lost. False if any are.
    bool finish(int wait_ms);

private:
    using Value = std::variant<int, std::string>;

    bool open(const std::string& path);
    void open_in_memory();
    void close();
    // Opens path and readies it (WAL, the table); "" if it is a usable settings store, else
    // why not, with code the SQLite result that says whether the file itself is at fault.
    std::string open_store(const std::string& path, int& code);
    // An empty text if the open database is a usable settings store, else why not.
    std::string check_store(int& code);
    bool move_aside(std::string& moved_to, std::string& why);
    void report(const std::string& text) const;
    enum class Commit { Done, Busy, Refused };
    struct Pending {
        std::string key;
        Value value;
    };
    bool open_read_only(const std::string& path);
    void write(const std::string& key, const Value& value);
    // One write, without retrying; why is set when refused.
    Commit commit(const std::string& key, const Value& value, std::string& why);
    void refused(const std::string& key, const Value& value, const std::string& why);
    // The stored value of key, looking at writes the file refused first.
    bool read(const std::string& key, Value& value) const;

    // The lock every copy holds shared while it has the store open (see the top of the file).
    class CopiesLock {
    public:
        ~CopiesLock();
        bool open(const std::string& path);  // false if the lock file can't be made
        bool is_open() const { return fd_ >= 0; }
        // Waits up to a few seconds for a shared hold; false if none came.
        bool hold_shared();
        // A hold by this copy alone, if no other copy holds the lock; false at once if one does.
        bool try_hold_alone();
        void release();

    private:
        int fd_ = -1;
    };

    CopiesLock lock_;
    sqlite3* db_ = nullptr;
    DeveloperLog* log_ = nullptr;
    std::string path_;
    std::string moved_aside_to_;
    // Writes the database refused (disk full, file locked): kept so the run still sees them.
    std::map<std::string, Value> unsaved_;
    // Writes that found the file held by another copy, in the order they were made.
    std::deque<Pending> pending_;
    bool read_only_ = false;
    bool deterministic_ = true;
    bool said_unsaved_ = false;  // the line about writes that hold for the run only
    uint64_t committed_writes_ = 0;
};

// The game's way to the stored settings.
namespace Settings {
int get_int(const std::string& key, int default_value = 0);
void set_int(const std::string& key, int value);
std::string get_string(const std::string& key, const std::string& default_value = "");
void set_string(const std::string& key, const std::string& value);
bool has_key(const std::string& key);
}  // namespace Settings
