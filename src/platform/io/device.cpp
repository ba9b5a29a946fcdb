/*
 * Carries out what the game asks of its device, above all opening links. A link is recorded first;
 * then, if opening is on, its scheme is checked and it goes to system_opener if set, else to the
 * browser page or a spawned program, depending on the build. Spawned process ids wait in openers_
 * until reap_openers collects them. The Application and Paths functions look up the current
 * engine's device on each call.
 */
#include "platform/io/device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/core/text_format.h"

extern "C" char** environ;  // C linkage, as <unistd.h> declares it where it does

namespace {
bool openable(const std::string& url) {
    // Only web links and the software centre's pages: a file:// or other scheme handed to the
    // desktop opener could start arbitrary programs, and a link that starts with '-' would
    // read as an option.
    // Schemes are the same in any case.
    auto starts = [&](const char* prefix) {
        for (size_t i = 0; prefix[i]; ++i)
            if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("https://") && !starts("http://") && !starts("appstream://")) return false;
    // Refuses control characters, line breaks among them. Bytes from 0x80 up pass, so UTF-8 text
    // in a link is accepted.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}
}  // namespace

const char* platform_name(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android ? "android" : "desktop";
}

// Does not wait: an opener still running is left to run on.
Device::~Device() { reap_openers(); }

void Device::error_line(const std::string& text) {
    if (engine())
        engine()->log().error(text);
    else
        std::fprintf(stderr, "error: %s\n", text.c_str());
}

// Opening is switched off before the file is tried, so links stay unopened even if this returns
// false.
bool Device::set_links_file(const std::string& path) {
    open_links = false;
    return links_.open_file(path);
}

bool Device::package_installed(const std::string& package) const {
    return std::find(installed_packages.begin(), installed_packages.end(), package) != installed_packages.end();
}

void Device::open_link(const std::string& url) {
    if (url.empty()) {
        // An unset link (the more-apps and privacy links are empty by default) opens nothing.
        if (Engine::exists()) Engine::current().log().info("no link to open: it is not configured");
        return;
    }
    // Recorded ahead of the checks, so a link that is refused or fails to open is in the record
    // too.
    links_.write(url);
    if (!open_links) return;
    // Collecting here keeps openers_ from growing with every link opened in a long run.
    reap_openers();
    if (!openable(url) || opener.empty()) {
        error_line("not opening link \"" + message_text(url, 240) + "\": only http, https and appstream links are opened");
        return;
    }
    if (system_opener) {
        std::string error;
        if (!system_opener(url, error))
            error_line("could not open link \"" + message_text(url, 240) + "\": " + error);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page starts no programs: the browser opens the link in a tab of its own.
    const int opened = EM_ASM_INT({
        if (typeof window === 'undefined' || !window.open) return 0;
        window.open(UTF8ToString($0), '_blank', 'noopener');
        return 1;
    }, url.c_str());
    if (!opened) error_line("could not open link \"" + message_text(url, 240) + "\": no browser window");
#else
    // The pointers lead into opener and url, which both outlive the call. By default the list is
    // "xdg-open", the url and the closing null.
    std::vector<char*> argv;
    for (const std::string& arg : opener) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(const_cast<char*>(url.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, hence strerror(rc). Zero means the
    // program was started, not that it opened the link.
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error_line("could not open link \"" + message_text(url, 240) + "\": " + opener.front() + ": " + std::strerror(rc));
        return;
    }
    openers_.push_back(pid);
#endif
}

void Device::reap_openers() {
    // WNOHANG gives 0 for a child still running, which stays listed. ECHILD means there is no such
    // child left to wait for, so keeping its id would be pointless.
    std::erase_if(openers_, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

// openers_ is left as it is, since processes already started still have to be collected.
void Device::reset() {
    platform = RuntimePlatform::Desktop;
    offline = false;
    installed_packages.clear();
    assets_dir.clear();
    data_dir.clear();
    cache_dir.clear();
    state_dir.clear();
    config_file.clear();
    open_links = false;
    opener = {"xdg-open"};
    system_opener = nullptr;
    links_.clear();
    links_.close_file();
    quit_requested_ = false;
}

Device& device() { return Engine::current().service<Device>(); }

namespace Application {
RuntimePlatform platform() { return device().platform; }
bool internet_reachable() { return device().internet_reachable(); }
void open_url(const std::string& url) { device().open_link(url); }
void quit() { device().request_quit(); }
bool is_package_installed(const std::string& package) { return device().package_installed(package); }
}  // namespace Application

namespace Paths {
const std::string& assets_dir() { return device().assets_dir; }
const std::string& data_dir() { return device().data_dir; }
// The fallback is chosen on each call, so a folder set later takes effect at once.
const std::string& cache_dir() {
    const Device& dev = device();
    return dev.cache_dir.empty() ? dev.data_dir : dev.cache_dir;
}
const std::string& state_dir() {
    const Device& dev = device();
    return dev.state_dir.empty() ? dev.data_dir : dev.state_dir;
}
const std::string& config_file() { return device().config_file; }
}  // namespace Paths
