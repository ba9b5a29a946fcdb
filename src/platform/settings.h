#pragma once
// The stored settings: the player's integer and text values by key, kept in SQLite.
//
// Every write reaches the database file before the call returns, so a value survives a crash
// of the game right after it. A store that can't be read is moved aside, with one error line,
// and the game goes on with an empty store; nothing is dropped silently.

#include <memory>
#include <string>

class DeveloperLog;
struct sqlite3;

class SettingsStore {
public:
    // An in-memory store (for tests and for runs without a data folder).
    SettingsStore();
    // Opens or creates the store file at path; see the top of this file for a bad file.
    SettingsStore(const std::string& path, DeveloperLog* log);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int get_int(const std::string& key, int default_value = 0) const;
    void set_int(const std::string& key, int value);
    std::string get_string(const std::string& key, const std::string& default_value = "") const;
    void set_string(const std::string& key, const std::string& value);
    bool has_key(const std::string& key) const;

    // Where the store lives ("" in memory), and where a bad file was moved ("" if none).
    const std::string& path() const { return path_; }
    const std::string& moved_aside_to() const { return moved_aside_to_; }

private:
    bool open(const std::string& path);
    void close();

    sqlite3* db_ = nullptr;
    DeveloperLog* log_ = nullptr;
    std::string path_;
    std::string moved_aside_to_;
};

// The game's way to the stored settings.
namespace Settings {
int get_int(const std::string& key, int default_value = 0);
void set_int(const std::string& key, int value);
std::string get_string(const std::string& key, const std::string& default_value = "");
void set_string(const std::string& key, const std::string& value);
bool has_key(const std::string& key);
}  // namespace Settings
