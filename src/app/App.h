#pragma once
// The shiftbot program: sets up the device, the engine and the build list from the command
// line, then runs the input script, the built-in demo, or the window.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

class Engine;

#include "platform/io/user_dirs.h"

// Where a run keeps its files. Only a player at the window uses the player's own folders
// (and configuration); a script, the demo or any run without a window keeps everything in a
// fresh temporary folder that goes at the end, so no run plays in the player's profile.
// --data-dir names the one folder a run keeps everything in.
struct RunFolders {
    std::string data, cache, state;
    std::string player_config;  // the player's own configuration file, "" if none is read
    bool temporary = false;     // data, cache and state are a temporary folder
};
// The folders of a run with options on a desktop that has a display (or not); user are the
// player's folders. A temporary run gets data "" here: the program makes the folder.
RunFolders plan_run_folders(const Options& options, bool display, const UserDirs& user);

// Moves the downloaded pictures that older versions kept in the data folder to the cache
// folder, once; returns how many moved (a line says so) and leaves the rest where it is.
int move_old_picture_cache(const std::string& data_dir, const std::string& cache_dir, std::string& error);

// The run log in the state folder, shiftbot.log, after the logs of the last runs move one
// number up (shiftbot.log.1 is the run before; kRunLogs in all). Returns the new log's path.
constexpr int kRunLogs = 5;
std::string rotate_run_logs(const std::string& state_dir);

// A window session's input is recorded in the state folder's sessions/ folder, a script
// that replays it headless (what a crash says to run). The last kSessionRecordings are kept,
// each at most kSessionRecordingBytes. Makes the folder, removes the oldest recordings so
// that a new one keeps that count, and returns the new one's path ("" with error set).
constexpr int kSessionRecordings = 5;
constexpr unsigned long long kSessionRecordingBytes = 8ull << 20;
std::string new_session_recording(const std::string& state_dir, std::string& error);

// The launches of an input script, split at its "# restart" lines: each a new launch of the
// program on the same folders. Each keeps the script's line numbers (the other launches'
// lines are left blank), so an error names the line in the whole script.
std::vector<std::string> script_launches(const std::string& text);

// The shipped-files folder to use when none is given: PREFIX/share/games/shiftbot next to an
// installed program (in PREFIX/games or PREFIX/bin), else the source tree's assets/.
std::string default_assets_dir();

// The build index named by --start-scene (a scene name or a build index); -1 if none.
int resolve_start_scene(const Engine& engine, const std::string& name_or_index);

// The exit code of a run whose --log, --events, --ads, --links or --record file could not
// be written in full (a full disk): it wins over every other outcome.
constexpr int kExitOutputFailed = 3;

// Runs the program with parsed options and returns its exit code: 0 when the run ends
// normally, 1 when a script command fails or the window cannot be opened on a display, 2 when an option can't be used, 3
// (kExitOutputFailed) when an output file could not be written in full.
int run_app(const Options& options, std::ostream& out, std::ostream& err);

// The program's main: parses the command line, then runs.
int shiftbot_main(int argc, const char* const* argv);
