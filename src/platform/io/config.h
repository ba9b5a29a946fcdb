#pragma once
// The game's configuration file (assets/shiftbot.toml, or --config): links, pass phrases, the
// analytics switch and the ad service's settings. Not the stored settings: the player never
// writes here.
//
// Pass phrases are taken from the environment first (SHIFTBOT_PRIVACY_PASSPHRASE,
// SHIFTBOT_CONFIG_PASSPHRASE), then from the file. A missing or malformed file gives one
// error line and the defaults below; the game never stops over it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

class DeveloperLog;

// What an ad placement serves.
enum class AdKind { Banner, Interstitial, RewardedVideo, Native, Icon };
// Where a banner view sits on the screen.
enum class BannerPosition { Top, Bottom };

// Kind names as the file writes them: "banner", "interstitial", "rewarded", "native", "icon".
const char* ad_kind_name(AdKind kind);

// One placement of the ad service: the index the game asks for it by, the kinds of ad it
// serves (a panel's placement may give both an interstitial and a banner) and its name.
struct AdPlacementConfig {
    int index = 0;
    std::vector<AdKind> kinds;
    std::string name;
    bool serves(AdKind kind) const;
};

// A banner view: a banner's place (top or bottom) and size in pixels; width 0 spans the
// whole screen.
struct BannerViewConfig {
    std::string name;
    BannerPosition position = BannerPosition::Bottom;
    int width = 0;
    int height = 50;
};

// The ad service's settings; read by the ad service stand-in.
struct AdServiceConfig {
    std::string app_key;          // the mediation account's application key
    std::string rate_us_link;     // opened by the ad facade's rate-us
    std::string more_apps_link;   // opened by the ad facade's more-apps
    bool hide_ads = false;        // requests are taken and nothing is shown while true
    // At most one interstitial in this many real seconds; one asked for sooner is skipped.
    double interstitial_min_interval_seconds = 90.0;
    std::vector<AdPlacementConfig> placements;
    std::vector<BannerViewConfig> banner_views;  // the first is the placements' default view

    // The placement of this index, or nullptr.
    const AdPlacementConfig* placement(int index) const;
    // The view of this name, or nullptr.
    const BannerViewConfig* banner_view(const std::string& name) const;
};

// Cross-promotion: where the first of its documents is, and the limits of its downloads (the
// documents' links and pictures come from outside, so every fetch is bounded).
struct PromotionConfig {
    std::string document;                           // "" : Data.xml in the shipped-files folder
    double timeout_seconds = 10.0;                  // one document or picture, connecting included
    size_t max_document_bytes = 256u * 1024u;       // a longer document is a failed fetch
    size_t max_picture_bytes = 4u * 1024u * 1024u;  // a larger picture is a failed download
    size_t cache_bytes = 32u * 1024u * 1024u;       // the picture cache's bound
    bool allow_local_addresses = false;             // links from documents may reach this network
};

struct GameConfig {
    std::string store_page_link;      // the store's page of the game itself
    std::string more_apps_link;       // the main menu's more-apps link; empty by default
    std::string privacy_policy_link;  // empty by default
    std::string privacy_passphrase;   // deciphers the shipped privacy text (16 characters)
    std::string config_passphrase;    // deciphers the remote ad configuration (15 characters)
    bool analytics_available = true;  // what the analytics dependency check answers
    std::string asset_folder_id;      // the game's folder in the shipped files, with its own "/"
    double render_scale = 0.0;        // the 3D scene's share of the resolution, 0.5 to 1; 0: the renderer's default
    PromotionConfig promotion;
    AdServiceConfig ads;
};

// An engine's configuration in force (engine.service<Configuration>()): the defaults, pass
// phrases from the environment included, until it loads a file or is given one.
class Configuration : public EngineService {
public:
    Configuration();
    const GameConfig& get() const { return config_; }
    // Reads path; on a missing or malformed file writes one error line to log (if given) and
    // keeps the defaults, pass phrases from the environment included. True if the file was read.
    bool load(const std::string& path, DeveloperLog* log);
    // Reads path, then the player's own file player_path over it: each key the player's file
    // sets wins, every other keeps the shipped value. No player's file is no line; a
    // malformed one is one error line and the shipped settings alone. True if path was read.
    bool load(const std::string& path, const std::string& player_path, DeveloperLog* log);
    // Parses TOML text as the file would be; source names it in the error line.
    bool load_text(const std::string& text, const std::string& source, DeveloperLog* log);
    // Replaces the configuration (tests).
    void set(const GameConfig& config) { config_ = config; }
    // Back to the defaults, pass phrases from the environment included.
    void reset();

private:
    GameConfig config_;
};

// The current engine's configuration, for the game.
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
