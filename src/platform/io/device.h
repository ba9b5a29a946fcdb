#pragma once
// The device the game runs on: which platform it claims to be, whether the network is
// reachable, which other apps are installed, where its folders are, the link opener and
// the quit request.
//
// Each engine has its Device (engine.service<Device>()). The program fills it in from the
// command line at launch; tests set its fields directly. The game reaches the current
// engine's through the Application and Paths facades at the bottom of this file.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/io/records.h"
#include "platform/scene/engine.h"

enum class RuntimePlatform { Desktop, Android };

// "desktop" / "android".
const char* platform_name(RuntimePlatform platform);

class Device : public EngineService {
public:
    // ---- Set by the program at launch, and by tests -------------------------------------
    RuntimePlatform platform = RuntimePlatform::Desktop;
    bool offline = false;                         // --offline: the network is unreachable
    std::vector<std::string> installed_packages;  // --installed-packages
    std::string assets_dir;                       // the shipped files, read-only
    std::string data_dir;                         // stored settings and analytics events
    // Downloaded pictures, which can be deleted at any time, and the logs of the last runs;
    // "" : in the data folder (tests that set only data_dir get one folder for all).
    std::string cache_dir;
    std::string state_dir;
    std::string config_file;                      // the configuration file ("" if none)
    // Hand links to the desktop's opener. Off by default so that no test ever starts a
    // browser; the program turns it on unless it was given a --links file.
    bool open_links = false;
    // The program and arguments that open a link; the link is appended as one argument.
    std::vector<std::string> opener{"xdg-open"};
    // The platform's own way to open a link, which the program sets (SDL's); when set it
    // is used instead of opener. False with a reason when the link could not be handed on.
    std::function<bool(const std::string& url, std::string& error)> system_opener;
    // Puts the player's window settings in force at once; the program sets it where a window
    // shows the game (empty: they count from the next launch).
    std::function<void(bool fullscreen, int width, int height, bool vsync)> apply_window;
    // Likewise the 3D scene's share of the resolution (0: the renderer's own choice).
    std::function<void(float render_scale)> apply_render_scale;

    Device() = default;
    ~Device() override;

    // Records every later link in path instead of opening it; false if it can't open.
    bool set_links_file(const std::string& path);
    // Records every later link in file, which the caller keeps (the program keeps its output
    // files past the engine's end), instead of opening it.
    void write_links_to(OutputFile* file) {
        open_links = false;
        links_.write_to(file);
    }
    // Closes the links file; false if a link could not be written to it (links_file() says why).
    bool close_links_file() { return links_.close_file(); }
    const OutputFile& links_file() const { return links_.file(); }

    // ---- What the game calls -------------------------------------------------------------
    bool internet_reachable() const { return !offline; }
    // True if an app with this package name is installed (from --installed-packages).
    bool package_installed(const std::string& package) const;
    // Records url and, when open_links is on, starts the opener with url as its single
    // argument (never through a shell). Only http and https links are opened; anything
    // else gets an error line. An empty url is neither recorded nor opened: one log line.
    void open_link(const std::string& url);
    // The most recent links handed to open_link in this run.
    const RecentRing<std::string>& links() const { return links_.lines(); }
    // Asks the program to end after the current frame.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Back to a fresh desktop device.
    void reset();

private:
    void reap_openers();  // collects openers that have finished, so none stays a zombie
    void error_line(const std::string& text);

    LineSink links_;
    std::vector<pid_t> openers_;
    bool quit_requested_ = false;
};

// The current engine's device.
Device& device();

// The game's way to the device.
namespace Application {
RuntimePlatform platform();
bool internet_reachable();
void open_url(const std::string& url);
void quit();
bool is_package_installed(const std::string& package);
}  // namespace Application

// Where the game's folders are.
namespace Paths {
const std::string& assets_dir();   // the shipped-files folder
const std::string& data_dir();     // the persistent data folder
const std::string& cache_dir();    // downloaded pictures: the cache folder, else the data folder
const std::string& state_dir();    // the runs' logs and records: the state folder, else the data folder
const std::string& config_file();  // the configuration file ("" if none)
}  // namespace Paths
