/*
 * Keeps settings by key in a one-table SQLite database, where a value is stored as an integer or
 * as text. Both constructors open the handle that the reads and writes share until the destructor
 * closes it. Each accessor prepares, binds, steps and finalizes its own statement, so no statement
 * outlives a call. The free functions in Settings pass their call on to the store of the current
 * engine.
 */
#include "platform/settings.h"

#include <sqlite3.h>

#include "platform/engine.h"
#include "platform/log.h"

SettingsStore::SettingsStore() { open(":memory:"); }

SettingsStore::SettingsStore(const std::string& path, DeveloperLog* log) : log_(log), path_(path) { open(path); }

SettingsStore::~SettingsStore() { close(); }

bool SettingsStore::open(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return false;
    // The value column has no declared type, so SQLite keeps what it is given: the text "5" stays
    // text and does not become a number. IF NOT EXISTS leaves the rows of an existing file alone.
    sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value)", nullptr, nullptr, nullptr);
    return true;
}

// sqlite3_close needs the statements finalized first, which each accessor sees to. With db_
// cleared, a second call does nothing.
void SettingsStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int SettingsStore::get_int(const std::string& key, int default_value) const {
    sqlite3_stmt* stmt = nullptr;
    int value = default_value;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // A value of the other type counts as missing here: after set_string("a", "5"),
        // get_int("a", 1) returns 1, although has_key("a") is true.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
            value = sqlite3_column_int(stmt, 0);
    }
    // This also runs when the prepare failed; stmt is then null, which SQLite accepts as a no-op.
    sqlite3_finalize(stmt);
    return value;
}

void SettingsStore::set_int(const std::string& key, int value) {
    sqlite3_stmt* stmt = nullptr;
    // The key is the primary key, so a second write replaces the whole row, including the type of
    // the old value.
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, value);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
}

std::string SettingsStore::get_string(const std::string& key, const std::string& default_value) const {
    sqlite3_stmt* stmt = nullptr;
    std::string value = default_value;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // The text belongs to the statement, so it is copied into value before the finalize below
        // frees it.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return value;
}

void SettingsStore::set_string(const std::string& key, const std::string& value) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
}

bool SettingsStore::has_key(const std::string& key) const {
    sqlite3_stmt* stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM settings WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(stmt) == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
    return found;
}

namespace Settings {
int get_int(const std::string& key, int default_value) { return Engine::current().settings().get_int(key, default_value); }
void set_int(const std::string& key, int value) { Engine::current().settings().set_int(key, value); }
std::string get_string(const std::string& key, const std::string& default_value) {
    return Engine::current().settings().get_string(key, default_value);
}
void set_string(const std::string& key, const std::string& value) { Engine::current().settings().set_string(key, value); }
bool has_key(const std::string& key) { return Engine::current().settings().has_key(key); }
}  // namespace Settings
