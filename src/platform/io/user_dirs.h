#pragma once
// Where a desktop program keeps the player's files, after the XDG base directories: saves in
// the data folder, downloaded pictures in the cache folder (safe to delete), the log of the
// last few runs in the state folder and the player's own configuration in the config folder.
// The shipped files are never among them.

#include <functional>
#include <string>

struct UserDirs {
    std::string data;    // $XDG_DATA_HOME/NAME    or ~/.local/share/NAME
    std::string cache;   // $XDG_CACHE_HOME/NAME   or ~/.cache/NAME
    std::string state;   // $XDG_STATE_HOME/NAME   or ~/.local/state/NAME
    std::string config;  // $XDG_CONFIG_HOME/NAME  or ~/.config/NAME
};

// The folders of the program NAME from the environment that getenv reads. A variable that is
// unset, empty or not an absolute path counts as unset, as the XDG rules say; a folder is ""
// when neither its variable nor HOME gives one.
UserDirs xdg_user_dirs(const std::string& name, const std::function<const char*(const char*)>& getenv);
// The same from the process's environment.
UserDirs xdg_user_dirs(const std::string& name);

// The player's own configuration file inside the config folder ("" when there is none).
std::string user_config_file(const UserDirs& dirs);
