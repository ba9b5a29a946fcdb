#pragma once
// The program's command line.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/device.h"

struct Options {
    bool headless = false;
    int fps = 60;
    std::optional<uint64_t> seed;
    std::string data_dir;     // "" : $XDG_DATA_HOME/shiftbot
    std::string assets_dir;   // "" : the in-tree assets folder
    std::string config_file;  // "" : assets/shiftbot.toml
    std::optional<int> level;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    bool offline = false;
    std::vector<std::string> installed_packages;
    std::optional<int> screen_width, screen_height;
    std::optional<float> render_scale;  // the 3D scene's share of the resolution, 0.5 to 1
    std::string start_scene;  // a name or a build index; "" : build index 0
    std::string script_file;
    std::string log_file;
    std::string events_file;
    std::string ads_file;
    std::string links_file;
    std::string record_file;
    bool dump_scene = false;
};

// The largest screen the game lays out and renders: a screenshot holds the whole frame in
// memory a few times over, so an 8K screen (7680x4320) is the most it takes.
constexpr int kMaxScreenSide = 7680;
constexpr long long kMaxScreenPixels = 7680LL * 4320LL;

// Parses "1280x720"; false unless both numbers are whole, no side is over kMaxScreenSide
// and the area is at most kMaxScreenPixels.
bool parse_screen_size(const std::string& text, int& width, int& height);

// Reads the command line into options. Returns -1 to go on; otherwise the exit code to end
// with, having written the help (0) or a one-line error (2) to out / err. The error says in
// plain words what the option takes, with the value given cut to a readable length.
int parse_options(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err);

// The 3D scene's render scale for the window: the command line's, else the stored setting's
// (a percent, 50 to 100; anything else is no setting), else the configuration's (0: none),
// else fallback.
float chosen_render_scale(const std::optional<float>& command_line, int stored_percent, double configured,
                          float fallback);
