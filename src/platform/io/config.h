#pragma once
// The game's configuration file (assets/shiftbot.toml, or --config): links, pass phrases, the
// analytics switch and the ad service's settings. Not the stored settings: the player never
// writes here.
//
// Pass phrases are taken from the environment first (SHIFTBOT_PRIVACY_PASSPHRASE,
// SHIFTBOT_CONFIG_PASSPHRASE), then from the file. A missing or malformed file gives one
// error line and the defaults below; the game never stops over it.

#include <map>
#include <string>

class DeveloperLog;

// The ad service's settings; read by the ad facade and its placements.
struct AdServiceConfig {
    std::string app_key;          // the mediation account's application key
    std::string rate_us_link;     // opened by the rate-us button
    std::string more_apps_link;   // opened by the ad facade's more-apps button
    bool hide_ads = false;        // no ad is requested while true
    std::map<std::string, int> placements;          // placement name -> placement index
    std::map<std::string, std::string> banner_views; // banner view name -> "size position"
};

struct GameConfig {
    std::string store_page_link;      // the store's page of the game itself
    std::string more_apps_link;       // the main menu's more-apps link; empty by default
    std::string privacy_policy_link;  // empty by default
    std::string privacy_passphrase;   // deciphers the shipped privacy text (16 characters)
    std::string config_passphrase;    // deciphers the remote ad configuration (15 characters)
    bool analytics_available = true;  // what the analytics dependency check answers
    std::string asset_folder_id;      // the cross-promotion cache's folder id
    AdServiceConfig ads;
};

namespace Config {
// Environment variables that win over the file's pass phrases.
inline constexpr const char* kPrivacyPassphraseEnv = "SHIFTBOT_PRIVACY_PASSPHRASE";
inline constexpr const char* kConfigPassphraseEnv = "SHIFTBOT_CONFIG_PASSPHRASE";

// The configuration in force: the defaults until load() or set().
const GameConfig& get();

// Reads path; on a missing or malformed file writes one error line to log (if given) and
// keeps the defaults, pass phrases from the environment included. True if the file was read.
bool load(const std::string& path, DeveloperLog* log);
// Parses TOML text as the file would be; source names it in the error line.
bool load_text(const std::string& text, const std::string& source, DeveloperLog* log);
// The path of assets/shiftbot.toml in the shipped-files folder.
std::string default_path(const std::string& assets_dir);

// Replaces the configuration (tests).
void set(const GameConfig& config);
// Back to the defaults, pass phrases from the environment included.
void reset();
}  // namespace Config
