#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <ostream>

bool parse_screen_size(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](const char* begin, const char* end, int& out) {
        const auto [ptr, ec] = std::from_chars(begin, end, out);
        return begin != end && ec == std::errc() && ptr == end && out >= 1 && out <= 16384;
    };
    const char* s = text.data();
    return whole(s, s + x, width) && whole(s + x + 1, s + text.size(), height);
}

int parse_options(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app{"Shiftbot: a transforming robot in a city, in missions against the clock.", "shiftbot"};
    std::string platform = "desktop";
    std::string screen;
    uint64_t seed = 0;
    int level = 0;

    app.add_flag("--headless", options.headless, "Run without a window (scripts, tests, CI)");
    app.add_option("--fps", options.fps, "Frames per second; headless frames last exactly 1/N s")
        ->check(CLI::Range(1, 1000));
    auto* seed_option = app.add_option("--seed", seed, "Seed of the random numbers")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", options.data_dir, "Folder of the stored settings and the picture cache");
    app.add_option("--assets", options.assets_dir, "The shipped-files folder")->check(CLI::ExistingDirectory);
    app.add_option("--config", options.config_file, "The configuration file")->check(CLI::ExistingFile);
    auto* level_option = app.add_option("--level", level, "Level index to start with")->check(CLI::NonNegativeNumber);
    app.add_option("--platform", platform, "The platform the game believes it runs on")
        ->check(CLI::IsMember({"desktop", "android"}));
    app.add_flag("--offline", options.offline, "The network is unreachable");
    std::string packages;
    app.add_option("--installed-packages", packages, "Apps that count as installed: a,b,...");
    app.add_option("--screen", screen, "Screen size, WIDTHxHEIGHT")->check([](const std::string& value) {
        int w = 0, h = 0;
        return parse_screen_size(value, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, such as 1280x720");
    });
    app.add_option("--start-scene", options.start_scene, "Start at this scene (name or build index)");
    app.add_option("--script", options.script_file, "Run this input script headless")->check(CLI::ExistingFile);
    app.add_option("--log", options.log_file, "Write every developer log line to FILE");
    app.add_option("--events", options.events_file, "Write every analytics event name to FILE");
    app.add_option("--ads", options.ads_file, "Write every ad request to FILE");
    app.add_option("--links", options.links_file, "Write every link to FILE instead of opening it");
    app.add_option("--record", options.record_file, "Write the session's input to FILE as an input script");
    app.add_flag("--dump-scene", options.dump_scene, "Print the scene's object tree after the script or first frame");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {  // --help
            out << app.help();
            return 0;
        }
        std::string message = e.what();
        for (char& c : message)
            if (c == '\n') c = ' ';
        err << "shiftbot: " << message << "\n";
        return 2;
    }
    if (*seed_option) options.seed = seed;
    for (size_t start = 0; start < packages.size();) {
        size_t comma = packages.find(',', start);
        if (comma == std::string::npos) comma = packages.size();
        if (comma > start) options.installed_packages.push_back(packages.substr(start, comma - start));
        start = comma + 1;
    }
    if (*level_option) options.level = level;
    options.platform = platform == "android" ? RuntimePlatform::Android : RuntimePlatform::Desktop;
    if (!screen.empty()) {
        int w = 0, h = 0;
        parse_screen_size(screen, w, h);
        options.screen_width = w;
        options.screen_height = h;
    }
    return -1;
}
