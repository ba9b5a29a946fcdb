#include "platform/io/config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <toml++/toml.h>

#include "platform/core/log.h"

namespace {
GameConfig g_config;

void report(DeveloperLog* log, const std::string& text) {
    if (log) log->error(text);
}

// Pass phrases from the environment win over whatever the file said.
void apply_environment(GameConfig& config) {
    if (const char* v = std::getenv(Config::kPrivacyPassphraseEnv); v && *v) config.privacy_passphrase = v;
    if (const char* v = std::getenv(Config::kConfigPassphraseEnv); v && *v) config.config_passphrase = v;
}

// Reads the fields of a parsed file; a key of the wrong type keeps its default and is named
// in an error line.
class Reader {
public:
    Reader(const toml::table& root, const std::string& source, DeveloperLog* log) : root_(root), source_(source), log_(log) {}

    void text(const char* path, std::string& out) { read<std::string>(path, out, "a text"); }
    void flag(const char* path, bool& out) { read<bool>(path, out, "true or false"); }

    void int_table(const char* path, std::map<std::string, int>& out) { table<int64_t>(path, out, "an integer"); }
    void text_table(const char* path, std::map<std::string, std::string>& out) {
        table<std::string>(path, out, "a text");
    }

private:
    // A table of name = value lines; a value of the wrong type is named and left out.
    template <class Raw, class T>
    void table(const char* path, std::map<std::string, T>& out, const char* expected) {
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;
        const toml::table* entries = node->as_table();
        if (!entries) return wrong(path, "a table");
        for (const auto& [key, value] : *entries) {
            const std::string name(key.str());
            if (auto v = value.template value_exact<Raw>()) out[name] = static_cast<T>(*v);
            else wrong((std::string(path) + "." + name).c_str(), expected);
        }
    }

    template <class T>
    void read(const char* path, T& out, const char* expected) {
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;  // absent keys keep their defaults silently
        if (auto v = node->value_exact<T>()) out = *v;
        else wrong(path, expected);
    }

    void wrong(const char* path, const char* expected) {
        report(log_, "config: " + source_ + ": " + path + " must be " + expected + "; keeping its default");
    }

    const toml::table& root_;
    const std::string& source_;
    DeveloperLog* log_;
};

GameConfig parse(const toml::table& root, const std::string& source, DeveloperLog* log) {
    GameConfig config;
    Reader r(root, source, log);
    r.text("links.store_page", config.store_page_link);
    r.text("links.more_apps", config.more_apps_link);
    r.text("links.privacy_policy", config.privacy_policy_link);
    r.text("passphrases.privacy", config.privacy_passphrase);
    r.text("passphrases.remote_config", config.config_passphrase);
    r.flag("analytics.available", config.analytics_available);
    r.text("promotion.asset_folder_id", config.asset_folder_id);
    r.text("ads.app_key", config.ads.app_key);
    r.text("ads.rate_us_link", config.ads.rate_us_link);
    r.text("ads.more_apps_link", config.ads.more_apps_link);
    r.flag("ads.hide_ads", config.ads.hide_ads);
    r.int_table("ads.placements", config.ads.placements);
    r.text_table("ads.banner_views", config.ads.banner_views);
    return config;
}
}  // namespace

namespace Config {
const GameConfig& get() { return g_config; }

bool load_text(const std::string& text, const std::string& source, DeveloperLog* log) {
    GameConfig config;
    bool ok = false;
    try {
        const toml::table root = toml::parse(text, source);
        config = parse(root, source, log);
        ok = true;
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        std::ostringstream line;
        line << "config: " << source << ":" << where.line << ":" << where.column << ": " << e.description()
             << "; using the defaults";
        report(log, line.str());
    }
    apply_environment(config);
    g_config = config;
    return ok;
}

bool load(const std::string& path, DeveloperLog* log) {
    std::error_code ignored;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ignored)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        report(log, "config: cannot read " + path + "; using the defaults");
        reset();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return load_text(text.str(), path, log);
}

std::string default_path(const std::string& assets_dir) { return assets_dir + "/shiftbot.toml"; }

void set(const GameConfig& config) { g_config = config; }

void reset() {
    g_config = GameConfig{};
    apply_environment(g_config);
}
}  // namespace Config
