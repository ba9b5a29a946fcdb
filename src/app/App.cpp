#include "app/App.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <memory>
#include <optional>
#include <variant>

#include "app/CrashReplay.h"
#include "app/InputRecorder.h"
#include "app/SceneDump.h"
#include "app/ScriptRunner.h"
#include "platform/io/analytics.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/text_format.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/systems/ui.h"
#include "platform/sdl/url_opener.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_session.h"
#include "platform/bullet/physics_bullet.h"
#include "content/models.h"
#include "content/sounds.h"
#include "menus/AdsConsentFirstController.h"
#include "scenes/BuildList.h"
#include "scenes/SettingsPanel.h"
#include "platform/systems/control_binding.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

namespace fs = std::filesystem;

namespace {
// The built-in demo for a run without a script: gives consent on a first launch (or waits
// out the splash of a later one), walks the menus to the first level (accepting the privacy
// policy on a first visit and waiting out the loading bar), accepts the briefing, and fires
// rockets up the lane of traffic ahead until the car target is reached and the success
// dialog opens.
constexpr const char* kDemoConsent = R"(expect scene Consent
frames 2
click btn_tick
click btn_consent_ok
)";
constexpr const char* kDemoSplash = R"(expect scene Consent
frames 1
)";
constexpr const char* kDemoToMainMenu = R"(seconds 5
expect scene MainKRQ
frames 1
)";
constexpr const char* kDemoAcceptPolicy = "click btn_accept\n";
constexpr const char* kDemoFromMainMenu = R"(click btn_play
expect scene ModeSelection
frames 1
click MissionOne
expect scene MissionOneSelection
frames 1
click Level1
seconds 10
expect scene "The City KRQ"
seconds 3
click btn_StartMission
seconds 9.95
click btn_rocket
seconds 6.2
expect text TotalCarstext "1/5"
seconds 5.78
click btn_rocket
seconds 6.2
expect text TotalCarstext "2/5"
seconds 5.78
click btn_rocket
seconds 6.2
expect text TotalCarstext "3/5"
seconds 5.78
click btn_rocket
seconds 6.2
expect text TotalCarstext "4/5"
seconds 5.78
click btn_rocket
seconds 6.2
expect text TotalCarstext "5/5"
expect active SuccessPanel on
)";
std::string quote_arg(const std::string& text) { return join_script_words({{text, false}}); }

// text as one word of a shell's command line.
std::string shell_word(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_./-+=:,@%") == std::string::npos;
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One line on where the demo ended: scene, hit count and the success dialog.
std::string demo_summary(Engine& engine) {
    std::string line = "scene " + quote_arg(engine.active_scene_name());
    if (GameObject* hits = find_scene_object(engine, "TotalCarstext", true))
        if (Text* text = hits->get_component<Text>()) line += ", cars " + text->text;
    GameObject* success = find_scene_object(engine, "SuccessPanel", false);
    line += success && success->active_in_hierarchy() ? ", level won" : ", level not won";
    return line;
}

// Started elsewhere, the demo only lets a second pass.
constexpr const char* kDemoElsewhere = "seconds 1\n";


// The options a replay of a recording needs to reach the same end.
std::string replay_args(const Options& o) {
    std::string args = "--fps " + std::to_string(o.fps);
    if (o.seed) args += " --seed " + std::to_string(*o.seed);
    if (o.level) args += " --level " + std::to_string(*o.level);
    if (!o.start_scene.empty()) args += " --start-scene " + quote_arg(o.start_scene);
    if (o.platform == RuntimePlatform::Android) args += " --platform android";
    if (o.offline) args += " --offline";
    if (!o.installed_packages.empty()) {
        std::string packages;
        for (const std::string& p : o.installed_packages) packages += (packages.empty() ? "" : ",") + p;
        args += " --installed-packages " + quote_arg(packages);
    }
    if (o.screen_width) args += " --screen " + std::to_string(*o.screen_width) + "x" + std::to_string(*o.screen_height);
    return args;
}

// A session that begins on saves (a later launch) is replayed on a fresh folder: its
// recording first sets them, then begins the session as a new launch.
void record_saves(InputRecorder& recorder, const SettingsStore& store) {
    const auto entries = store.entries();
    if (entries.empty()) return;
    for (const auto& [key, value] : entries) {
        const int* number = std::get_if<int>(&value);
        const std::string text = number ? std::to_string(*number) : std::get<std::string>(value);
        if (key.find_first_of("\r\n") != std::string::npos || text.find_first_of("\r\n") != std::string::npos) {
            recorder.line("# not set: a stored setting whose key or text holds a line break");
            continue;
        }
        recorder.line(join_script_words({{"set", false}, {key, false}, {text, number == nullptr}}));
    }
    recorder.line("# restart");
}

// Why nothing can be written in folder ("" if something can): a file is made and removed.
std::string unwritable(const std::string& folder) {
    const std::string probe = (fs::path(folder) / (".shiftbot-write-check-" + std::to_string(getpid()))).string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

// Opens the engine's stored settings and the analytics events file in the data folder; false
// (with err written) if a folder given on the command line can't be made. A folder that
// can't be used is said once, and the run keeps its settings in memory.
bool open_data_folder(Engine& engine, const Options& options, const RunFolders& folders, std::ostream& err) {
    const std::string& data_dir = folders.data;
    if (data_dir.empty()) {
        engine.log().error("no data folder: HOME and XDG_DATA_HOME are unset; settings are kept in memory only");
        return true;
    }
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec || !fs::is_directory(data_dir)) {
        const std::string reason = "cannot make data folder " + data_dir + ": " + (ec ? ec.message() : "not a folder");
        if (!options.data_dir.empty()) {
            err << "shiftbot: --data-dir: " << message_text(reason, 200) << "\n";
            return false;
        }
        engine.log().error(reason + "; settings are kept in memory only");
        return true;
    }
    if (const std::string why = unwritable(data_dir); !why.empty()) {
        // Stored progress is still shown: the store opens for reading and says itself, once,
        // that nothing new will be saved.
        const fs::path store = fs::path(data_dir) / "settings.db";
        if (fs::is_regular_file(store, ec)) {
            engine.set_service<SettingsStore>(std::make_unique<SettingsStore>(store.string(), &engine.log()));
            if (engine.service<SettingsStore>().read_only()) return true;
        }
        engine.log().error("the data folder " + data_dir + " can't be written (" + why +
                           "); stored settings and analytics events are kept in memory only");
        return true;
    }
    Device& dev = engine.service<Device>();
    dev.data_dir = data_dir;
    dev.cache_dir = folders.cache;
    dev.state_dir = folders.state;
    // The cache and state folders are made when first written to; the old picture cache
    // moves out of the data folder once.
    if (!folders.temporary && !folders.cache.empty() && folders.cache != data_dir) {
        std::string error;
        const int moved = move_old_picture_cache(data_dir, folders.cache, error);
        if (moved > 0)
            err << "shiftbot: moved " << moved << " downloaded picture" << (moved == 1 ? "" : "s") << " from "
                << data_dir << " to the cache folder " << folders.cache << "\n";
        if (!error.empty()) engine.log().error(error);
    }
    engine.set_service<SettingsStore>(std::make_unique<SettingsStore>((fs::path(data_dir) / "settings.db").string(), &engine.log()));
    // Analytics events are also kept in the data folder, as the service would queue them; a
    // file that can't be opened is the service's one error line.
    engine.service<AnalyticsService>().open_events_file_in(data_dir);
    return true;
}

// A folder of the system's temporary files that goes with the run.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // Makes the folder; false (error says why) if it can't.
    bool make(std::string& error) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp")) + "/shiftbot-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a temporary folder in " + fs::path(pattern).parent_path().string() + ": " +
                    std::strerror(errno);
            return false;
        }
        path_ = pattern;
        return true;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool open_sink(bool opened, const char* option, const OutputFile& file, std::ostream& err) {
    if (!opened)
        err << "shiftbot: " << option << ": cannot write " << message_text(file.path()) << " (" << file.error() << ")\n";
    return opened;
}

// The run's output files: the program keeps them past the engine's end, which takes the
// scene down, so the lines written then (an ad banner taken away, a last log line) reach them.
struct OutputFiles {
    OutputFile log, events, ads, links;
};

// Closes the output files and says, one line each, which of them a write failed on; false
// if any did. An events file or a recording that stopped short must not pass for complete.
bool close_outputs(const Options& options, OutputFiles& files, InputRecorder& recorder, std::ostream& err) {
    bool ok = true;
    auto check = [&](const std::string& path, const char* option, const OutputFile& file) {
        if (path.empty() || !file.failed()) return;
        ok = false;
        err << "shiftbot: " << option << ": writing " << message_text(path) << " failed (" << file.error()
            << "); the file is incomplete\n";
    };
    crash_replay::disarm();
    recorder.close();
    for (OutputFile* file : {&files.log, &files.events, &files.ads, &files.links}) file->close();
    check(options.log_file, "--log", files.log);
    check(options.events_file, "--events", files.events);
    check(options.ads_file, "--ads", files.ads);
    check(options.links_file, "--links", files.links);
    check(options.record_file, "--record", recorder.file());
    return ok;
}
}  // namespace

RunFolders plan_run_folders(const Options& options, bool display, const UserDirs& user) {
    RunFolders folders;
    if (!options.data_dir.empty()) {
        folders.data = folders.cache = folders.state = options.data_dir;
        return folders;
    }
    const bool player_at_window = !options.headless && display && options.script_file.empty() && !options.dump_scene;
    if (!player_at_window) {
        folders.temporary = true;
        return folders;
    }
    folders.data = user.data;
    folders.cache = user.cache.empty() ? user.data : user.cache;
    folders.state = user.state.empty() ? user.data : user.state;
    folders.player_config = user_config_file(user);
    return folders;
}

int move_old_picture_cache(const std::string& data_dir, const std::string& cache_dir, std::string& error) {
    // Older versions named a downloaded picture PACKAGE + marker + ".png" in the data folder,
    // beside the store; nothing else there ends in ".png".
    std::error_code ec;
    std::vector<fs::path> pictures;
    for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".png" && it->is_regular_file(ec)) pictures.push_back(path);
    }
    if (pictures.empty()) return 0;
    fs::create_directories(cache_dir, ec);
    if (ec) {
        error = "cannot make the cache folder " + cache_dir + ": " + ec.message() + "; the old pictures stay in " +
                data_dir;
        return 0;
    }
    int moved = 0;
    for (const fs::path& picture : pictures) {
        const fs::path to = fs::path(cache_dir) / picture.filename();
        // A picture the cache has already is the newer one.
        if (fs::exists(to, ec)) fs::remove(picture, ec);
        else fs::rename(picture, to, ec);
        if (ec) {
            error = "cannot move " + picture.string() + " to " + cache_dir + ": " + ec.message();
            break;
        }
        ++moved;
    }
    return moved;
}

std::string rotate_run_logs(const std::string& state_dir) {
    const fs::path log = fs::path(state_dir) / "shiftbot.log";
    auto numbered = [&](int n) { return fs::path(log.string() + "." + std::to_string(n)); };
    std::error_code ec;
    fs::create_directories(state_dir, ec);
    fs::remove(numbered(kRunLogs - 1), ec);
    for (int n = kRunLogs - 2; n >= 1; --n) fs::rename(numbered(n), numbered(n + 1), ec);
    fs::rename(log, numbered(1), ec);
    return log.string();
}

std::string new_session_recording(const std::string& state_dir, std::string& error) {
    const fs::path folder = fs::path(state_dir) / "sessions";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : ": not a folder");
        return "";
    }
    // The names start with the time, so they sort oldest first; nothing but recordings is
    // touched, and a link is removed itself, never what it points to.
    std::vector<fs::path> recordings;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("session-", 0) == 0 && it->path().extension() == ".script") recordings.push_back(it->path());
    }
    std::sort(recordings.begin(), recordings.end());
    for (size_t i = 0; i + kSessionRecordings <= recordings.size(); ++i) fs::remove(recordings[i], ec);

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return (folder / ("session-" + std::string(stamp) + "-" + std::to_string(getpid()) + ".script")).string();
}

std::string default_assets_dir() {
#ifdef __EMSCRIPTEN__
    return "/assets";  // where the page's package puts the shipped files
#endif
    // An installed program lives in PREFIX/games (or PREFIX/bin) with its shipped files in
    // PREFIX/share/games/shiftbot, apart from the player's files whatever the prefix; a
    // program built in the source tree uses the tree's.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "games" / "shiftbot";
        if (fs::is_regular_file(installed / "shiftbot.toml", ec)) return installed.string();
    }
    return SHIFTBOT_SOURCE_ASSETS;
}

int resolve_start_scene(const Engine& engine, const std::string& name_or_index) {
    if (name_or_index.empty()) return engine.scene_count() > 0 ? 0 : -1;
    int index = -1;
    const char* begin = name_or_index.data();
    const char* end = begin + name_or_index.size();
    if (const auto [ptr, ec] = std::from_chars(begin, end, index); ec == std::errc() && ptr == end)
        return index >= 0 && index < engine.scene_count() ? index : -1;
    return engine.scene_index(name_or_index);
}

namespace {
// The run itself, from the engine's making to its end, which takes the scene down: the
// lines written then (an ad banner taken away, a last log line) still reach the files.
// A launch's input script, or none (the player, the demo).
struct Launch {
    const std::string* script = nullptr;
};
class EngineRun;
int run_engine(const Options& options, const RunFolders& folders, const Launch& launch, OutputFiles& files,
               InputRecorder& recorder, std::ostream& out, std::ostream& err);
}  // namespace

std::vector<std::string> script_launches(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string trimmed = lines[i];
        if (!trimmed.empty() && trimmed.back() == '\r') trimmed.pop_back();
        if (trimmed == "# restart") starts.push_back(i + 1);
    }
    std::vector<std::string> launches;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : lines.size();
        std::string launch;
        for (size_t i = 0; i < lines.size(); ++i) launch += (i >= starts[k] && i < end ? lines[i] : "") + "\n";
        launches.push_back(launch);
    }
    return launches;
}

namespace {
// The program's run: its output files and folders, and its launches: a script's, one by one,
// or the one launch of the player, the demo or a scene dump. A player's launch is played
// frame by frame by whoever drives the frames (a loop on the desktop, the browser in a page).
class AppRun {
public:
    AppRun(const Options& options, std::ostream& out, std::ostream& err) : options_(options), out_(out), err_(err) {}
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;
    ~AppRun();
    // Runs every launch but a player's, which it starts: -1 then for its frames to be played,
    // else the run's exit code.
    int start();
    // The player's launch, between start() and finish().
    EngineRun& player() { return *player_; }
    // Ends the player's launch and the run: the exit code.
    int finish();

private:
    // Closes the output files: the run's exit code.
    int end(int code);

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    OutputFiles files_;
    RunFolders folders_;
    TemporaryFolder temporary_;  // removed after the engine's end
    InputRecorder recorder_;
    std::unique_ptr<EngineRun> player_;
};
}  // namespace

namespace {
// One launch's engine, from its making to its end, which takes the scene down: the lines
// written then (an ad banner taken away, a last log line) still reach the files. It lives
// apart from any call's frame, so a page can play it one frame per call of the browser's.
class EngineRun {
public:
    EngineRun(const Options& options, const RunFolders& folders, const Launch& launch, OutputFiles& files,
              InputRecorder& recorder, std::ostream& out, std::ostream& err)
        : options_(options), folders_(folders), launch_(launch), files_(files), recorder_(recorder), out_(out),
          err_(err), engine_(options.fps), running_(&engine_) {}
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    // Everything up to the first frame: -1 to go on, else the launch's exit code.
    int start();
    // Whether the player drives the frames (play_frame) rather than a script or the demo.
    bool player_drives() const { return player_drives_; }
    // One frame the player drives; false once the player closed the window or the game quit.
    bool play_frame() {
        if (engine_.service<Device>().quit_requested() || !window_.begin_frame()) return false;
        engine_.step();
        return true;
    }
    WindowSession& window() { return window_; }
    // The script, the demo or the scene dump, after the player's frames if any: the exit code.
    int finish();

private:
    const Options& options_;
    const RunFolders& folders_;
    Launch launch_;
    OutputFiles& files_;
    InputRecorder& recorder_;
    std::ostream& out_;
    std::ostream& err_;
    Engine engine_;
    Engine::Running running_;  // the engine the program runs: what the facades reach
    WindowSession window_;
    bool windowed_ = false;
    Options recorded_;
    bool player_drives_ = false;
    int start_ = 0;
    std::optional<ScriptRunner> runner_;
    // Screenshots come from the window, or headless from an off-screen one opened on first use
    // at the UI's screen size (SDL's offscreen driver: no display needed).
    Window offscreen_;
    bool picture_unwritten_ = false;  // a screenshot that could not be written fails the run as an output file
};

int EngineRun::start() {
    const Options& options = options_;
    const RunFolders& folders = folders_;
    OutputFiles& files = files_;
    InputRecorder& recorder = recorder_;
    std::ostream& err = err_;
    Engine& engine = engine_;
    WindowSession& window = window_;
    engine.log().echo_to_stderr(true, false);  // errors only; --log has every line
    if (files.log.is_open()) engine.log().write_to(files.log);

    // The device, as the command line describes it, and the run's records.
    Device& dev = engine.service<Device>();
    dev.platform = options.platform;
    dev.offline = options.offline;
    dev.installed_packages = options.installed_packages;
    dev.assets_dir = options.assets_dir.empty() ? default_assets_dir() : options.assets_dir;
    dev.config_file = options.config_file.empty() ? Config::default_path(dev.assets_dir) : options.config_file;
    models::set_folder(dev.assets_dir + "/models");
    dev.open_links = options.links_file.empty();
    dev.system_opener = sdl_open_url;
    if (files.links.is_open()) dev.write_links_to(&files.links);
    RunRecords& records = engine.service<RunRecords>();
    if (files.events.is_open()) records.events.write_to(&files.events);
    if (files.ads.is_open()) records.ad_requests.write_to(&files.ads);

    // The levels' bodies live in Bullet; the menus have none, so an idle world costs nothing.
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    if (options.seed) engine.random().set_seed(*options.seed);
    if (options.screen_width) engine.service<UiSystem>().set_screen_size(*options.screen_width, *options.screen_height);
    if (!open_data_folder(engine, options, folders, err)) return 2;
    // A missing or malformed file is one error line; the game runs on the defaults. The
    // player's own file (only on the player's runs) wins key by key.
    engine.service<Configuration>().load(dev.config_file, options.config_file.empty() ? folders.player_config : "",
                                         &engine.log());
    if (options.level) RunState::of(engine).level.CurrLevelIndex = *options.level;
    apply_player_settings(engine);

    // The window, unless headless was asked for or there is no display to show it on.
    bool& windowed = windowed_;
    if (!options.headless) {
        WindowOptions window_options;
        const StoredWindow stored = stored_window();
        window_options.width = stored.width;
        window_options.height = stored.height;
        window_options.fullscreen = stored.fullscreen;
        window_options.vsync = stored.vsync;
        window_options.render_scale =
            chosen_render_scale(options.render_scale, Settings::get_int(StoredKeys::SettingsRenderScale, 0),
                                engine.service<Configuration>().get().render_scale, kAutoRenderScale);
        window_options.icon_file = (fs::path(dev.assets_dir) / "icon.png").string();
        if (options.screen_width) {
            window_options.width = *options.screen_width;
            window_options.height = *options.screen_height;
        }
        std::string error;
        if (!Window::display_available()) {
            err << "shiftbot: no display, running headless\n";
        } else if (!(windowed = window.open(engine, window_options, options.fps, error))) {
            // On a display the player expects a window: a launch that can't show one fails
            // rather than play on unseen.
            if (error.rfind("cannot open the window", 0) != 0) error = "cannot open the window: " + error;
            err << "shiftbot: " << message_text(error, 200) << " (--headless runs without one)\n";
            return 1;
        }
        // The game's sounds are made for a window only: headless, what plays is just recorded.
        if (windowed) synthesize_game_clips(engine.service<AudioSystem>());
        // Keys are shown by the names the player's keyboard layout gives them.
        if (windowed) engine.service<ControlKeys>().key_label = [](KeyCode key) { return DeviceInput::label_of(key); };
        // The settings screen's window rows count at once; --screen keeps its size for the run.
        if (windowed)
            dev.apply_window = [this, keep_size = options.screen_width.has_value()](bool fullscreen, int width, int height,
                                                                                     bool vsync) {
                Window& shown = window_.window();
                if (shown.fullscreen() != fullscreen) shown.toggle_fullscreen();
#ifndef __EMSCRIPTEN__  // a page's canvas takes the page's size
                if (!fullscreen && !keep_size)
                    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(w, width, height);
#else
                (void)keep_size, (void)width, (void)height;
#endif
                window_.set_vsync(vsync);
            };
        // The settings screen's 3D detail counts at once too, unless --render-scale set it for the run.
        if (windowed && !options.render_scale)
            dev.apply_render_scale = [this](float scale) { window_.window().renderer().set_render_scale(scale); };
    }

    // A replay lays out the UI on the same screen the session had.
    Options& recorded = recorded_;
    recorded = options;
    if (windowed) {
        recorded.screen_width = engine.service<UiSystem>().screen_width();
        recorded.screen_height = engine.service<UiSystem>().screen_height();
    }
    if (!options.record_file.empty() &&
        !open_sink(recorder.open(options.record_file, replay_args(recorded)), "--record", recorder.file(), err))
        return 2;

    // Full-screen ads wait for the player to close them only when a player drives the window;
    // a script or a headless run never meets one, so it stays frame-exact.
    const bool player_drives = player_drives_ = windowed && options.script_file.empty() && !options.dump_scene;
    // The player's session is recorded in the state folder (unless --record names a file),
    // so that a crash leaves its replay.
    if (player_drives && options.record_file.empty() && !folders.state.empty()) {
        std::string error;
        const std::string path = new_session_recording(folders.state, error);
        // "x": a name that exists (a link planted there) is not written through.
        if (!path.empty() && !recorder.open(path, replay_args(recorded), "wx", kSessionRecordingBytes))
            error = "cannot write " + path + ": " + recorder.file().error();
        if (!error.empty()) engine.log().error("the session is not recorded: " + error);
    }
    if (player_drives && recorder.file().is_open()) record_saves(recorder, engine.service<SettingsStore>());
    if (player_drives && recorder.file().is_open())
        crash_replay::arm(recorder,
                          "shiftbot --script " + shell_word(recorder.file().path()) + " --headless " + replay_args(recorded),
                          files.log.descriptor());

    register_build_list(engine);
    start_ = resolve_start_scene(engine, options.start_scene);
    if (start_ < 0) {
        err << "shiftbot: --start-scene: no scene " << quote_arg(message_text(options.start_scene)) << " in the build list\n";
        return 2;
    }

    engine.service<UiSystem>().set_modal_panels_allowed(player_drives);

    engine.load_scene_now(start_);

    ScriptRunner& runner = runner_.emplace(engine);
    runner.set_recorder(&recorder);
    runner.set_screenshot([this](const std::string& path, std::string& error) {
        if (windowed_) {
            const bool written = window_.window().screenshot(path, error);
            picture_unwritten_ = picture_unwritten_ || (!written && error.rfind("cannot write", 0) == 0);
            return written;
        }
        const UiSystem& ui = engine_.service<UiSystem>();
        // After a `screen` line the picture takes the new size.
        if (offscreen_.is_open() && (offscreen_.width() != ui.screen_width() || offscreen_.height() != ui.screen_height()))
            offscreen_.close();
        if (!offscreen_.is_open()) {
            WindowOptions off;
            off.offscreen = true;
            off.width = engine_.service<UiSystem>().screen_width();
            off.height = engine_.service<UiSystem>().screen_height();
            if (!offscreen_.open(engine_, off, error)) {
                error = "screenshot needs rendering: " + error;
                return false;
            }
        }
        const bool written = offscreen_.screenshot(path, error);
        picture_unwritten_ = picture_unwritten_ || (!written && error.rfind("cannot write", 0) == 0);
        return written;
    });
    if (player_drives) {
        // The player plays: device input becomes script commands, one per frame, recorded
        // with --record exactly as a script would deliver them.
        // A resize lays the UI out anew, so the recording says so before the frame it
        // happened in: the replay then lays it out the same way and the pointer meets the
        // same buttons.
        recorder.screen(engine.service<UiSystem>().screen_width(), engine.service<UiSystem>().screen_height());
        window.set_frame_input([this](const InputCommand* command) {
            recorder_.screen(engine_.service<UiSystem>().screen_width(), engine_.service<UiSystem>().screen_height());
            if (const uint32_t late = engine_.next_frame_late()) recorder_.late(late);
            if (command) recorder_.input(command->script_line());
            else recorder_.frames(1);
        });
    }
    return -1;
}

int EngineRun::finish() {
    const Options& options = options_;
    const RunFolders& folders = folders_;
    std::ostream& out = out_;
    std::ostream& err = err_;
    Engine& engine = engine_;
    ScriptRunner& runner = *runner_;
    ScriptResult result;
    if (player_drives_) {
        // The player's frames are over.
    } else if (!options.script_file.empty()) {
        result = runner.run(*launch_.script);
    } else if (options.dump_scene) {
        result = runner.run("frames 1\n");
    } else {
        const bool from_consent = start_ == SceneList::ConsentIndex;
        out << "shiftbot: no script given, running the built-in demo"
            << (folders.temporary ? " (its data in a temporary folder)" : "") << "\n";
        out << "demo: scene " << quote_arg(engine.active_scene_name()) << "\n";
        runner.set_on_command([&](int, const std::string& command) {
            out << "demo: " << command << "  -> scene " << quote_arg(engine.active_scene_name()) << ", frame "
                << engine.frame_count() << "\n";
        });
        // A first launch asks for consent; a later one only shows the splash.
        const bool asks_consent = !AdsConsentFirstController::consent_answered();
        const bool shows_policy = Settings::get_int(StoredKeys::PrivacyPolicy, 0) == 0;
        const std::string demo = std::string(asks_consent ? kDemoConsent : kDemoSplash) + kDemoToMainMenu +
                                 (shows_policy ? kDemoAcceptPolicy : "") + kDemoFromMainMenu;
        result = runner.run(from_consent ? demo : kDemoElsewhere);
        if (result.ok) out << "demo: done: " << demo_summary(engine) << "\n";
    }
    bool dump_unwritten = false;
    if (options.dump_scene) {
        out << dump_scene(engine) << std::flush;
        dump_unwritten = !out;
    }
    if (!result.ok) err << "shiftbot: " << result.message << "\n";
    if (dump_unwritten && result.ok)
        err << "shiftbot: --dump-scene: writing the scene to standard output failed; it is incomplete\n";
    if (picture_unwritten_ || dump_unwritten) return kExitOutputFailed;
    return result.ok ? 0 : 1;
}

int run_engine(const Options& options, const RunFolders& folders, const Launch& launch, OutputFiles& files,
               InputRecorder& recorder, std::ostream& out, std::ostream& err) {
    EngineRun run(options, folders, launch, files, recorder, out, err);
    if (const int code = run.start(); code >= 0) return code;
    if (run.player_drives())
        while (run.play_frame()) {
        }
    return run.finish();
}

AppRun::~AppRun() = default;

int AppRun::start() {
    const Options& options = options_;
    std::ostream& out = out_;
    std::ostream& err = err_;
    OutputFiles& files = files_;
    RunFolders& folders = folders_;
    auto open = [&](const std::string& path, const char* option, OutputFile& file) {
        return path.empty() || open_sink(file.open(path), option, file, err);
    };
    if (!open(options.links_file, "--links", files.links) || !open(options.events_file, "--events", files.events) ||
        !open(options.ads_file, "--ads", files.ads) || !open(options.log_file, "--log", files.log))
        return 2;

    folders = plan_run_folders(options, Window::display_available(), xdg_user_dirs("shiftbot"));
    if (folders.temporary) {
        std::string error;
        if (!temporary_.make(error)) {
            err << "shiftbot: " << message_text(error, 200) << "\n";
            return 1;
        }
        folders.data = folders.cache = folders.state = temporary_.path();
    }
    // A player's run keeps its log among the last few runs' in the state folder, unless --log
    // names a file; a log that can't be written there only goes unwritten.
    if (options.log_file.empty() && !folders.temporary && options.data_dir.empty() && !folders.state.empty())
        files.log.open(rotate_run_logs(folders.state));

    int code = 0;
    if (options.script_file.empty()) {
        player_ = std::make_unique<EngineRun>(options, folders, Launch{}, files, recorder_, out, err);
        code = player_->start();
        if (code < 0 && player_->player_drives()) return -1;
        if (code < 0) code = player_->finish();
        player_.reset();
    } else {
        // A "# restart" line ends one launch and starts the next on the same folders; every
        // launch but the last must end well for the next to start.
        std::ifstream in(options.script_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            err << "shiftbot: --script: cannot read " << message_text(options.script_file) << "\n";
            code = 2;
        }
        const std::vector<std::string> launches = code == 0 ? script_launches(text.str()) : std::vector<std::string>{};
        // A recording replays one launch: the launches would run together in it.
        if (launches.size() > 1 && !options.record_file.empty()) {
            err << "shiftbot: --record: a script with \"# restart\" lines is several launches; record them one by one\n";
            code = 2;
        }
        for (size_t k = 0; k < launches.size() && code == 0; ++k)
            code = run_engine(options, folders, Launch{&launches[k]}, files, recorder_, out, err);
    }
    return end(code);
}

int AppRun::finish() {
    const int code = player_->finish();
    player_.reset();
    return end(code);
}

int AppRun::end(int code) {
    // A run whose record is incomplete fails whatever else happened (but a bad argument).
    if (!close_outputs(options_, files_, recorder_, err_) && code != 2) return kExitOutputFailed;
    return code;
}
}  // namespace

int run_app(const Options& options, std::ostream& out, std::ostream& err) {
    AppRun app(options, out, err);
    if (const int code = app.start(); code >= 0) return code;
    while (app.player().play_frame()) {
    }
    return app.finish();
}

#ifdef __EMSCRIPTEN__
namespace {
// A page's run: the browser calls page_frame once per display refresh, so nothing waits;
// the run lives on the heap from main's return until the player's session ends.
struct PageRun {
    Options options;
    std::unique_ptr<AppRun> app;
};

void page_frame(void* data) {
    auto* page = static_cast<PageRun*>(data);
    if (!page->app->player().window().frame_due()) return;
    if (page->app->player().play_frame()) {
        // The frames played so far, for the page's tests and its frame rate.
        EM_ASM({ Module.gameFrames = (Module.gameFrames || 0) + 1; });
        return;
    }
    emscripten_cancel_main_loop();
    const int code = page->app->finish();
    delete page;
    // What the run's end wrote goes to the browser's storage too.
    EM_ASM({
        if (Module.saveFiles) Module.saveFiles();
        if (Module.gameEnded) Module.gameEnded($0);
    }, code);
}
}  // namespace
#endif

int shiftbot_main(int argc, const char* const* argv) {
    crash_replay::install();
    Options options;
    const int code = parse_options(argc, argv, options, std::cout, std::cerr);
    if (code >= 0) return code;
#ifdef __EMSCRIPTEN__
    auto* page = new PageRun{options, nullptr};
    page->app = std::make_unique<AppRun>(page->options, std::cout, std::cerr);
    if (const int started = page->app->start(); started >= 0) {
        delete page;
        EM_ASM({ if (Module.gameEnded) Module.gameEnded($0); }, started);
        return started;
    }
    emscripten_set_main_loop_arg(&page_frame, page, 0, 0);
    return 0;
#else
    return run_app(options, std::cout, std::cerr);
#endif
}
