#include "platform/io/settings.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/core/log.h"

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

std::string error_text(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

SettingsStore::SettingsStore() { open_in_memory(); }

SettingsStore::SettingsStore(const std::string& path, DeveloperLog* log) : log_(log) {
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
    const bool existed = fs::exists(file, ec);
    if (existed && !fs::is_regular_file(file, ec)) {
        report("stored settings can't be kept at " + path + " (it is not a file); " + in_memory);
        open_in_memory();
        return;
    }

    int code = SQLITE_OK;
    std::string why;
    if (!open(path)) {
        code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
        why = error_text(db_);
    } else {
        why = check_store(code);
    }
    if (why.empty()) {
        path_ = path;
        return;
    }
    close();
    if (!existed || environmental(code)) {
        // Nothing says the file is bad, so it stays untouched for the next run.
        report("stored settings at " + path + " can't be opened (" + why + "); " + in_memory);
        open_in_memory();
        return;
    }

    path_ = path;  // move_aside works on it
    std::string moved_to, move_error;
    if (!move_aside(moved_to, move_error)) {
        path_.clear();
        report("stored settings at " + path + " are unreadable (" + why + ") and can't be kept aside (" + move_error +
               "); " + in_memory);
        open_in_memory();
        return;
    }
    moved_aside_to_ = moved_to;
    int fresh_code = SQLITE_OK;
    std::string fresh_why = open(path) ? check_store(fresh_code) : error_text(db_);
    if (!fresh_why.empty()) {
        close();
        path_.clear();
        report("stored settings at " + path + " are unreadable (" + why + "); kept aside as " + moved_to +
               ", but a fresh store can't be made (" + fresh_why + "); " + in_memory);
        open_in_memory();
        return;
    }
    report("stored settings at " + path + " are unreadable (" + why + "); kept aside as " + moved_to +
           ", starting from defaults");
}

SettingsStore::~SettingsStore() { close(); }

bool SettingsStore::open(const std::string& path) {
    close();
    const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    return code == SQLITE_OK;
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
    sqlite3_busy_timeout(db_, 2000);
    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check.ok()) {
            code = sqlite3_errcode(db_);
            return error_text(db_);
        }
        const int step = check.step();
        if (step == SQLITE_ROW) {
            const std::string verdict = check.text(0);
            if (verdict != "ok") {
                code = SQLITE_CORRUPT;
                return "integrity check: " + verdict;
            }
        } else {
            code = sqlite3_errcode(db_);
            return error_text(db_);
        }
    }

    std::vector<std::string> tables;
    {
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        if (!list.ok()) {
            code = sqlite3_errcode(db_);
            return error_text(db_);
        }
        while (list.step() == SQLITE_ROW) tables.push_back(list.text(0));
    }
    if (tables.empty()) {
        if (sqlite3_exec(db_, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)", nullptr, nullptr,
                         nullptr) != SQLITE_OK) {
            code = sqlite3_errcode(db_);
            return error_text(db_);
        }
    } else {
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
    }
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

void SettingsStore::write(const std::string& key, const Value& value) {
    std::string why = "no database";
    if (db_) {
        Statement insert(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
        if (insert.ok()) {
            insert.bind(1, key);
            if (const int* number = std::get_if<int>(&value))
                insert.bind(2, *number);
            else
                insert.bind(2, std::get<std::string>(value));
            if (insert.step() == SQLITE_DONE) {
                unsaved_.erase(key);
                return;
            }
        }
        why = error_text(db_);
    }
    // The run still sees the value; the player is told it won't last.
    unsaved_[key] = value;
    report("stored setting \"" + key + "\" could not be written to " + (path_.empty() ? "memory" : path_) + " (" + why +
           "); it holds for this run only");
}

bool SettingsStore::read(const std::string& key, Value& value) const {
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
    Statement select(db_, "SELECT 1 FROM settings WHERE key = ?");
    if (!select.ok()) return false;
    select.bind(1, key);
    return select.step() == SQLITE_ROW;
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
