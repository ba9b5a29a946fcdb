#include "app/Options.h"

#include "platform/core/text_format.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <ostream>

namespace {
// Whole numbers as a person writes them on a command line: decimal digits only, no sign, no
// space, no base prefix, and no value past max (never wrapped round).
bool parse_whole(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out <= max;
}

// A value quoted back in a message: on one line and cut to a readable length.
std::string shown(const std::string& value) {
    std::string text = "\"";
    for (char c : message_text(value, 60)) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}
}  // namespace

bool parse_screen_size(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!parse_whole(text.substr(0, x), kMaxScreenSide, w) || !parse_whole(text.substr(x + 1), kMaxScreenSide, h))
        return false;
    if (w < 1 || h < 1 || w * h > kMaxScreenPixels) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int parse_options(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app{"Shiftbot: a transforming robot in a city, in missions against the clock.", "shiftbot"};
    // Every value is read as text and checked below, so that a message says in plain words
    // what the option takes.
    std::string fps, seed, level, platform, screen, packages;
    // An option given twice takes the later value, as in most programs.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--headless", options.headless, "Run without a window (scripts, tests, CI)");
    auto* fps_option = app.add_option("--fps", fps, "Frames per second (1 to 1000); headless frames last exactly 1/N s")
        ->type_name("N");
    auto* seed_option = app.add_option("--seed", seed, "Seed of the random numbers (0 to 18446744073709551615)")
        ->type_name("N");
    auto* data_option = app.add_option("--data-dir", options.data_dir, "Folder of the stored settings and the picture cache")
        ->type_name("DIR");
    auto* assets_option = app.add_option("--assets", options.assets_dir, "The shipped-files folder")->type_name("DIR");
    auto* config_option = app.add_option("--config", options.config_file, "The configuration file")->type_name("FILE");
    auto* level_option = app.add_option("--level", level, "Level index to start with (0 to 2147483647)")
        ->type_name("N");
    auto* platform_option = app.add_option("--platform", platform, "The platform the game believes it runs on: desktop or android")
        ->type_name("desktop|android");
    app.add_flag("--offline", options.offline, "The network is unreachable");
    app.add_option("--installed-packages", packages, "Apps that count as installed: a,b,...")->type_name("a,b,...");
    auto* screen_option = app.add_option("--screen", screen, "Screen size, WIDTHxHEIGHT (such as 1280x720)")
        ->type_name("WxH");
    auto* start_option = app.add_option("--start-scene", options.start_scene, "Start at this scene (name or build index)")
        ->type_name("NAME|INDEX");
    auto* script_option = app.add_option("--script", options.script_file, "Run this input script headless")
        ->type_name("FILE");
    auto* log_option = app.add_option("--log", options.log_file, "Write every developer log line to FILE")
        ->type_name("FILE");
    auto* events_option = app.add_option("--events", options.events_file, "Write every analytics event name to FILE")
        ->type_name("FILE");
    auto* ads_option = app.add_option("--ads", options.ads_file, "Write every ad request to FILE")->type_name("FILE");
    auto* links_option = app.add_option("--links", options.links_file, "Write every link to FILE instead of opening it")
        ->type_name("FILE");
    auto* record_option = app.add_option("--record", options.record_file, "Write the session's input to FILE as an input script")
        ->type_name("FILE");
    app.add_flag("--dump-scene", options.dump_scene, "Print the scene's object tree after the script or first frame");

    auto fail = [&](const std::string& message) {
        err << "shiftbot: " << message_text(message, 200) << "\n";
        return 2;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extra = app.remaining();
        const std::string first = extra.empty() ? std::string() : extra.front();
        if (first.rfind("--", 0) == 0 || (first.size() > 1 && first[0] == '-'))
            return fail("unknown option " + shown(first) + " (shiftbot --help lists them)");
        return fail("unexpected argument " + shown(first) + " (an option's value with spaces goes in quotes)");
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            out << app.help();
            return 0;
        }
        return fail(e.what());
    }

    // An option whose value is missing took the next option for it.
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_type_size() == 0 || option->count() == 0) continue;
        const std::string value = option->as<std::string>();
        if (value.rfind("--", 0) == 0)
            return fail(option->get_name() + " needs a value; it was followed by " + shown(value));
    }

    // Whole numbers, in range.
    uint64_t number = 0;
    if (*fps_option) {
        if (!parse_whole(fps, 1000, number) || number < 1)
            return fail("--fps must be a whole number from 1 to 1000, not " + shown(fps));
        options.fps = static_cast<int>(number);
    }
    if (*seed_option) {
        if (!parse_whole(seed, UINT64_MAX, number))
            return fail("--seed must be a whole number from 0 to 18446744073709551615, not " + shown(seed));
        options.seed = number;
    }
    if (*level_option) {
        if (!parse_whole(level, INT32_MAX, number))
            return fail("--level must be a whole number from 0 to 2147483647, not " + shown(level));
        options.level = static_cast<int>(number);
    }
    if (*platform_option) {
        if (platform != "desktop" && platform != "android")
            return fail("--platform must be desktop or android, not " + shown(platform));
        options.platform = platform == "android" ? RuntimePlatform::Android : RuntimePlatform::Desktop;
    }
    if (*screen_option) {
        int w = 0, h = 0;
        if (!parse_screen_size(screen, w, h))
            return fail("--screen must be WIDTHxHEIGHT such as 1280x720, no side over " + std::to_string(kMaxScreenSide) +
                        " and no more pixels than 7680x4320, not " + shown(screen));
        options.screen_width = w;
        options.screen_height = h;
    }

    // Names of files and folders: given means not empty, and what is read must be there.
    const std::pair<CLI::Option*, const std::string*> named[] = {
        {data_option, &options.data_dir},     {assets_option, &options.assets_dir}, {config_option, &options.config_file},
        {start_option, &options.start_scene}, {script_option, &options.script_file}, {log_option, &options.log_file},
        {events_option, &options.events_file}, {ads_option, &options.ads_file},    {links_option, &options.links_file},
        {record_option, &options.record_file},
    };
    for (const auto& [option, value] : named)
        if (*option && value->empty()) return fail(option->get_name() + " needs a name; it was given \"\"");
    std::error_code ec;
    if (*assets_option && !std::filesystem::is_directory(options.assets_dir, ec))
        return fail("--assets: no folder " + shown(options.assets_dir));
    for (const auto& [option, value] : {std::pair{config_option, &options.config_file}, std::pair{script_option, &options.script_file}})
        if (*option && (!std::filesystem::exists(*value, ec) || std::filesystem::is_directory(*value, ec)))
            return fail(option->get_name() + ": no file " + shown(*value));

    for (size_t start = 0; start < packages.size();) {
        size_t comma = packages.find(',', start);
        if (comma == std::string::npos) comma = packages.size();
        if (comma > start) options.installed_packages.push_back(packages.substr(start, comma - start));
        start = comma + 1;
    }
    return -1;
}
