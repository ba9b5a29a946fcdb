/*
 * Builds the player's four folder paths as text from environment variables, without creating or
 * checking any folder.
 */
#include "platform/io/user_dirs.h"

#include <cstdlib>

UserDirs xdg_user_dirs(const std::string& name, const std::function<const char*(const char*)>& getenv) {
    const char* home_value = getenv("HOME");
    const std::string home = home_value && *home_value == '/' ? home_value : "";
    auto folder = [&](const char* variable, const char* under_home) -> std::string {
        const char* value = getenv(variable);
        if (value && *value == '/') return std::string(value) + "/" + name;
        // Without this test an empty home would give "/.cache/NAME", at the root of the file
        // system.
        return home.empty() ? std::string() : home + "/" + under_home + "/" + name;
    };
    // Filled by position: the order must match UserDirs' fields, and a swap would still compile
    // since all are strings.
    return {folder("XDG_DATA_HOME", ".local/share"), folder("XDG_CACHE_HOME", ".cache"),
            folder("XDG_STATE_HOME", ".local/state"), folder("XDG_CONFIG_HOME", ".config")};
}

UserDirs xdg_user_dirs(const std::string& name) {
    return xdg_user_dirs(name, [](const char* variable) { return std::getenv(variable); });
}

std::string user_config_file(const UserDirs& dirs) {
    return dirs.config.empty() ? std::string() : dirs.config + "/shiftbot.toml";
}
