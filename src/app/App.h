#pragma once
// The shiftbot program: sets up the device, the engine and the build list from the command
// line, then runs the input script, the built-in demo, or the window.

#include <iosfwd>
#include <string>

#include "app/Options.h"

class Engine;

// The data folder to use when none is given: $XDG_DATA_HOME/shiftbot, else
// ~/.local/share/shiftbot; "" if neither variable is set.
std::string default_data_dir();

// The shipped-files folder to use when none is given: PREFIX/share/shiftbot/assets next to
// an installed program, else the source tree's assets/.
std::string default_assets_dir();

// The build index named by --start-scene (a scene name or a build index); -1 if none.
int resolve_start_scene(const Engine& engine, const std::string& name_or_index);

// The exit code of a run whose --log, --events, --ads, --links or --record file could not
// be written in full (a full disk): it wins over every other outcome.
constexpr int kExitOutputFailed = 3;

// Runs the program with parsed options and returns its exit code: 0 when the run ends
// normally, 1 when a script command fails, 2 when an option can't be used, 3
// (kExitOutputFailed) when an output file could not be written in full.
int run_app(const Options& options, std::ostream& out, std::ostream& err);

// The program's main: parses the command line, then runs.
int shiftbot_main(int argc, const char* const* argv);
