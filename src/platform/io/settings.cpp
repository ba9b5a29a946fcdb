#include "platform/io/settings.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/core/text_format.h"

namespace fs = std::filesystem;

namespace {

// The files SQLite may keep beside a database; a store moved aside takes them along, or a
// stale journal would be played back into the fresh store.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// Results that say nothing against the file itself: it is locked, the disk or memory is
// short, or we may not open it. Such a file is left where it is.
bool environmental(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db) code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && code_ == SQLITE_OK; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
    int step() { return sqlite3_step(stmt_); }
    int type(int column) { return sqlite3_column_type(stmt_, column); }
    sqlite3_int64 int64(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_MISUSE;
};

// path with the characters a URI can't hold as they are escaped.
std::string file_uri_path(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string error_text(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// What SQLite or the integrity check says, fit for the one error line.
std::string one_line(const std::string& text) { return message_text(text, 240); }

// How long a copy waits for another that holds the file or its lock, at launch.
constexpr int kBusyWaitMs = 5000;
// How long a read may wait (readers of a WAL file wait only while one is being recovered).
constexpr int kReadWaitMs = 100;
// How long the end of a run waits for writes another copy keeps waiting.
constexpr int kFinishWaitMs = 3000;
// How often a copy judges a damaged store again after another copy held it.
constexpr int kDamagedStoreAttempts = 3;

}  // namespace

SettingsStore::SettingsStore() { open_in_memory(); }

SettingsStore::SettingsStore(const std::string& path, DeveloperLog* log) : log_(log) {
    // SQLite's own name for a store without a file: no folder, no lock file beside it.
    if (path == ":memory:") {
        open_in_memory();
        return;
    }
    const std::string in_memory = "running on defaults, nothing will be stored";
    std::error_code ec;
    const fs::path file(path);
    const fs::path folder = file.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec)) {
            report("stored settings can't be kept at " + path + " (can't create the folder " + folder.string() + ": " +
                   (ec ? ec.message() : std::string("a file is in the way")) + "); " + in_memory);
            open_in_memory();
            return;
        }
    }
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        report("stored settings can't be kept at " + path + " (it is not a file); " + in_memory);
        open_in_memory();
        return;
    }

    // Without its lock file the store is still used, but never moved: another copy might
    // have it open.
    const bool locked = lock_.open(path + ".lock");
    std::string why;
    // The store can't be opened for a reason outside the file (a full disk, no permission):
    // let go of it and run on defaults.
    auto run_on_defaults_unopened = [&](const std::string& reason) {
        lock_.release();
        report("stored settings at " + path + " can't be opened (" + reason + "); " + in_memory);
        open_in_memory();
    };
    for (int attempt = 0; attempt < kDamagedStoreAttempts; ++attempt) {
        if (locked && !lock_.hold_shared()) {
            report("stored settings at " + path + " can't be opened (another copy of the game keeps them locked); " +
                   in_memory);
            open_in_memory();
            return;
        }
        int code = SQLITE_OK;
        why = open_store(path, code);
        if (why.empty()) {
            path_ = path;
            sqlite3_busy_timeout(db_, kReadWaitMs);
            return;
        }
        close();
        if (environmental(code)) {
            // Nothing says the file is bad, so it stays untouched for the next run; what it
            // holds is still shown if it can be read.
            if (open_read_only(path)) {
                report("stored settings at " + path + " can't be written (" + why +
                       "); the stored progress is shown, but nothing new will be saved");
                return;
            }
            run_on_defaults_unopened(why);
            return;
        }
        // Damaged, by what the file holds. Only a copy that has it alone may move it; the
        // others wait for that copy at the shared hold above and then judge the new file.
        if (!locked || !lock_.try_hold_alone()) {
            lock_.release();
            continue;
        }
        // Alone now, but another copy may have made a fresh store since the check above.
        why = open_store(path, code);
        if (why.empty()) {
            lock_.hold_shared();
            path_ = path;
            return;
        }
        close();
        if (environmental(code)) {
            run_on_defaults_unopened(why);
            return;
        }
        path_ = path;  // move_aside works on it
        std::string moved_to, move_error;
        if (!move_aside(moved_to, move_error)) {
            path_.clear();
            lock_.release();
            report("stored settings at " + path + " are unreadable (" + why + ") and can't be kept aside (" +
                   move_error + "); " + in_memory);
            open_in_memory();
            return;
        }
        moved_aside_to_ = moved_to;
        int fresh_code = SQLITE_OK;
        const std::string fresh_why = open_store(path, fresh_code);
        lock_.hold_shared();
        if (!fresh_why.empty()) {
            close();
            path_.clear();
            lock_.release();
            report("stored settings at " + path + " are unreadable (" + why + "); kept aside as " + moved_to +
                   ", but a fresh store can't be made (" + fresh_why + "); " + in_memory);
            open_in_memory();
            return;
        }
        report("stored settings at " + path + " are unreadable (" + why + "); kept aside as " + moved_to +
               ", starting from defaults");
        return;
    }
    lock_.release();
    report("stored settings at " + path + " are unreadable (" + why + ")" +
           (locked ? " and another copy of the game has them open, so they stay where they are; "
                   : " and can't be kept aside safely (no lock file beside them); ") +
           in_memory);
    open_in_memory();
}

SettingsStore::~SettingsStore() {
    // A run that did not say goodbye (a test, an early return): its waiting writes still get
    // their bounded chance.
    if (!pending_.empty()) {
        log_ = nullptr;  // the engine's log may be gone by now
        finish(kFinishWaitMs);
    }
    close();
}

bool SettingsStore::open(const std::string& path) {
    close();
    const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    return code == SQLITE_OK;
}

std::string SettingsStore::open_store(const std::string& path, int& code) {
    if (!open(path)) {
        code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
        return one_line(error_text(db_));
    }
    return check_store(code);
}

bool SettingsStore::open_read_only(const std::string& path) {
    close();
    // A WAL file in a folder that can't be written has no shared-memory file to read with;
    // then it is read as it stands (what the last copy to close it left checkpointed).
    const std::string uri = "file:" + file_uri_path(path);
    for (const std::string& name : {uri + "?mode=ro", uri + "?immutable=1"}) {
        const int code = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (code == SQLITE_OK && db_) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, kReadWaitMs);
            Statement probe(db_, "SELECT value FROM settings LIMIT 1");
            const int step = probe.ok() ? probe.step() : SQLITE_ERROR;
            if (step == SQLITE_ROW || step == SQLITE_DONE) {
                path_ = path;
                read_only_ = true;
                return true;
            }
        }
        close();
    }
    return false;
}

void SettingsStore::open_in_memory() {
    path_.clear();
    if (!open(":memory:")) {
        close();
        return;
    }
    int code = SQLITE_OK;
    check_store(code);
}

void SettingsStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::string SettingsStore::check_store(int& code) {
    // Another copy of the game may hold the file for a moment; that is not damage.
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    auto failed = [&]() {
        code = sqlite3_errcode(db_);
        return one_line(error_text(db_));
    };
    {
        Statement check(db_, "PRAGMA integrity_check(3)");
        if (!check.ok()) return failed();
        std::string verdict;
        int step = SQLITE_ROW;
        while ((step = check.step()) == SQLITE_ROW) verdict += (verdict.empty() ? "" : "; ") + check.text(0);
        // A check that stops half way (damage can make it run out of memory) has still said
        // what it found by then: damage it named is damage.
        if (step != SQLITE_DONE && (verdict.empty() || verdict == "ok")) return failed();
        if (verdict != "ok") {
            code = SQLITE_CORRUPT;
            return "integrity check: " + one_line(verdict);
        }
    }

    // What tables the file holds, read without writing: a file that is not ours must leave
    // the check byte for byte as it came (even an empty write transaction rewrites parts of
    // the header).
    std::vector<std::string> tables;
    auto list_tables = [&]() {
        tables.clear();
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        if (!list.ok()) return false;
        int step = SQLITE_ROW;
        while ((step = list.step()) == SQLITE_ROW) tables.push_back(list.text(0));
        return step == SQLITE_DONE;
    };
    if (!list_tables()) return failed();
    if (tables.empty()) {
        // A new store. The table is made in a write transaction that looks again: of two
        // copies starting together, one makes it and the other finds it.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
        const char* create = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)";
        const bool made = list_tables() &&
                          (!tables.empty() || sqlite3_exec(db_, create, nullptr, nullptr, nullptr) == SQLITE_OK) &&
                          sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!made) {
            const std::string why = failed();
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return why;
        }
    }
    if (!tables.empty()) {
        bool found = false;
        for (const std::string& name : tables) found = found || name == "settings";
        if (!found) {
            code = SQLITE_CORRUPT;
            return "a database without a settings table";
        }
        // Writes replace by key, so the key must be the primary key.
        bool key = false, value = false;
        Statement columns(db_, "PRAGMA table_info(settings)");
        while (columns.ok() && columns.step() == SQLITE_ROW) {
            const std::string name = columns.text(1);
            if (name == "key") key = columns.int64(5) == 1;
            if (name == "value") value = true;
        }
        if (!key || !value) {
            code = SQLITE_CORRUPT;
            return "its settings table has other columns";
        }
        // A trigger would change what a write does; the game never makes one.
        Statement triggers(db_, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'settings'");
        if (!triggers.ok()) return failed();
        if (triggers.step() == SQLITE_ROW) {
            code = SQLITE_CORRUPT;
            return "its settings table has triggers";
        }
    }
    // Only now, with the file known to be ours: WAL lets the copies read while one writes,
    // and stays set in the file. Should another copy's transaction keep it from switching,
    // the store works as well in its old mode, with the busy wait; a database in memory
    // answers "memory".
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    // Each write is its own transaction, synced to the disk before it returns.
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    code = SQLITE_OK;
    return "";
}

bool SettingsStore::move_aside(std::string& moved_to, std::string& why) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = path_ + ".corrupt-" + std::to_string(n);
        bool taken = fs::exists(candidate, ec) || ec;
        for (const char* suffix : kCompanions) taken = taken || fs::exists(candidate + suffix, ec) || ec;
        if (taken) continue;
        fs::rename(path_, candidate, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        for (const char* suffix : kCompanions) {
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, candidate + suffix, ec);
            if (ec) {
                why = "moved the store but not its " + std::string(suffix + 1) + " file: " + ec.message();
                return false;
            }
        }
        moved_to = candidate;
        return true;
    }
    why = "no free name beside it";
    return false;
}

void SettingsStore::report(const std::string& text) const {
    if (log_)
        log_->error(text);
    else
        std::fprintf(stderr, "error: %s\n", text.c_str());
}

SettingsStore::Commit SettingsStore::commit(const std::string& key, const Value& value, std::string& why) {
    why = "no database";
    if (!db_) return Commit::Refused;
    Statement insert(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    if (insert.ok()) {
        insert.bind(1, key);
        if (const int* number = std::get_if<int>(&value))
            insert.bind(2, *number);
        else
            insert.bind(2, std::get<std::string>(value));
        const int code = insert.step();
        if (code == SQLITE_DONE) return Commit::Done;
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return Commit::Busy;
    } else if ((sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY || (sqlite3_errcode(db_) & 0xff) == SQLITE_LOCKED) {
        return Commit::Busy;
    }
    why = error_text(db_);
    return Commit::Refused;
}

void SettingsStore::refused(const std::string& key, const Value& value, const std::string& why) {
    // The run still sees the value; the player is told, once, that it won't last.
    unsaved_[key] = value;
    if (read_only_ || said_unsaved_) return;
    said_unsaved_ = true;
    report("stored setting \"" + key + "\" could not be written to " + (path_.empty() ? "memory" : path_) + " (" + why +
           "); it and later settings that can't be written hold for this run only");
}

void SettingsStore::write(const std::string& key, const Value& value) {
    if (read_only_) {
        unsaved_[key] = value;
        return;
    }
    // Behind a write still waiting, a write waits too: the file gets them in their order.
    if (!pending_.empty()) {
        pending_.push_back({key, value});
        return;
    }
    std::string why;
    // Never wait in the frame for another copy that holds the file: try again later.
    sqlite3_busy_timeout(db_, 0);
    const Commit result = commit(key, value, why);
    sqlite3_busy_timeout(db_, kReadWaitMs);
    switch (result) {
        case Commit::Done:
            unsaved_.erase(key);
            ++committed_writes_;
            return;
        case Commit::Busy: pending_.push_back({key, value}); return;
        case Commit::Refused: refused(key, value, why); return;
    }
}

size_t SettingsStore::commit_pending(int wait_ms) {
    if (pending_.empty()) return 0;
    sqlite3_busy_timeout(db_, wait_ms);
    while (!pending_.empty()) {
        std::string why;
        const Pending& next = pending_.front();
        const Commit result = commit(next.key, next.value, why);
        if (result == Commit::Busy) break;
        if (result == Commit::Done) {
            unsaved_.erase(next.key);
            ++committed_writes_;
        } else
            refused(next.key, next.value, why);
        pending_.pop_front();
    }
    sqlite3_busy_timeout(db_, kReadWaitMs);
    return pending_.size();
}

void SettingsStore::end_frame() {
#ifdef __EMSCRIPTEN__
    // A page's frame never waits: the browser would stand still, and no other copy shares its file.
    commit_pending(0);
#else
    commit_pending(deterministic_ ? kBusyWaitMs : 0);
#endif
}

bool SettingsStore::finish(int wait_ms) {
    if (commit_pending(wait_ms) == 0) return true;
    report(std::to_string(pending_.size()) + " stored setting" + (pending_.size() == 1 ? "" : "s") +
           " could not be written to " + path_ + " (another copy of the game kept it locked); lost with this run");
    pending_.clear();
    return false;
}

bool SettingsStore::read(const std::string& key, Value& value) const {
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (it->key == key) {
            value = it->value;
            return true;
        }
    if (auto it = unsaved_.find(key); it != unsaved_.end()) {
        value = it->second;
        return true;
    }
    Statement select(db_, "SELECT value FROM settings WHERE key = ?");
    if (!select.ok()) return false;
    select.bind(1, key);
    if (select.step() != SQLITE_ROW) return false;
    switch (select.type(0)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 number = select.int64(0);
            if (number < INT_MIN || number > INT_MAX) return false;
            value = static_cast<int>(number);
            return true;
        }
        case SQLITE_TEXT:
            value = select.text(0);
            return true;
        default:
            return false;
    }
}

int SettingsStore::get_int(const std::string& key, int default_value) const {
    Value value;
    if (read(key, value))
        if (const int* number = std::get_if<int>(&value)) return *number;
    return default_value;
}

void SettingsStore::set_int(const std::string& key, int value) { write(key, Value(value)); }

std::string SettingsStore::get_string(const std::string& key, const std::string& default_value) const {
    Value value;
    if (read(key, value))
        if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    return default_value;
}

void SettingsStore::set_string(const std::string& key, const std::string& value) { write(key, Value(value)); }

bool SettingsStore::has_key(const std::string& key) const {
    if (unsaved_.count(key)) return true;
    for (const Pending& p : pending_)
        if (p.key == key) return true;
    Statement select(db_, "SELECT 1 FROM settings WHERE key = ?");
    if (!select.ok()) return false;
    select.bind(1, key);
    return select.step() == SQLITE_ROW;
}

std::map<std::string, SettingsStore::Value> SettingsStore::entries() const {
    std::map<std::string, Value> all;
    Statement select(db_, "SELECT key, value FROM settings");
    while (select.ok() && select.step() == SQLITE_ROW) {
        const std::string key = select.text(0);
        if (select.type(1) == SQLITE_TEXT) {
            all[key] = select.text(1);
        } else if (select.type(1) == SQLITE_INTEGER) {
            const sqlite3_int64 number = select.int64(1);
            if (number >= INT_MIN && number <= INT_MAX) all[key] = static_cast<int>(number);
        }
    }
    for (const auto& [key, value] : unsaved_) all[key] = value;
    for (const Pending& p : pending_) all[p.key] = p.value;
    return all;
}

// ---- The copies' lock ---------------------------------------------------------------------

SettingsStore::CopiesLock::~CopiesLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the hold
}

bool SettingsStore::CopiesLock::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool SettingsStore::CopiesLock::hold_shared() {
    if (fd_ < 0) return false;
    // A copy holds it alone only while it moves a damaged store aside, which is quick;
    // polling keeps a stuck copy from hanging this one for good.
    const timespec pause{0, 10 * 1000 * 1000};
    for (int waited_ms = 0;; waited_ms += 10) {
        if (flock(fd_, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (waited_ms >= kBusyWaitMs) return false;
        nanosleep(&pause, nullptr);
    }
}

bool SettingsStore::CopiesLock::try_hold_alone() {
    return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

void SettingsStore::CopiesLock::release() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
}

namespace Settings {
int get_int(const std::string& key, int default_value) { return Engine::current().service<SettingsStore>().get_int(key, default_value); }
void set_int(const std::string& key, int value) { Engine::current().service<SettingsStore>().set_int(key, value); }
std::string get_string(const std::string& key, const std::string& default_value) {
    return Engine::current().service<SettingsStore>().get_string(key, default_value);
}
void set_string(const std::string& key, const std::string& value) { Engine::current().service<SettingsStore>().set_string(key, value); }
bool has_key(const std::string& key) { return Engine::current().service<SettingsStore>().has_key(key); }
}  // namespace Settings
