/*
 * Keeps one process-wide configuration that set overwrites whole and reset returns to defaults;
 * get hands out a reference, so callers holding it see later changes.
 */
#include "platform/config.h"

namespace {
GameConfig g_config;
}

namespace Config {
const GameConfig& get() { return g_config; }
bool load(const std::string&, DeveloperLog*) { return false; }
bool load_text(const std::string&, const std::string&, DeveloperLog*) { return false; }
std::string default_path(const std::string& assets_dir) { return assets_dir + "/shiftbot.toml"; }
void set(const GameConfig& config) { g_config = config; }
void reset() { g_config = GameConfig{}; }
}  // namespace Config
