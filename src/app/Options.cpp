/*
 * Turns the command line into an Options value in two stages. CLI11 first sorts the arguments:
 * flags and names land straight in options, while numbers, the screen size, the platform and the
 * package list wait in local strings. After the parse those strings are checked and converted, and
 * only values that pass are stored. A problem leaves through the fail lambda with exit code 2, so
 * options may be half filled then and is meant for use only after -1. The render scale is settled
 * separately, by chosen_render_scale.
 */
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
    // The largest 64-bit number has 20 digits, so longer text is refused at once, leading zeros
    // included.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const char* end = text.data() + text.size();
    // The digit check above is still needed: for an unsigned type from_chars refuses a sign
    // itself, but it would stop quietly at the first other character, as in "60x".
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Twenty digits can still overflow, which ec reports. A number that fits 64 bits but passes
    // max has already been written: "1001" with max 1000 leaves 1001 in out and returns false, so
    // callers use out only on true.
    return ec == std::errc() && ptr == end && out <= max;
}

// A value quoted back in a message: on one line and cut to a readable length.
std::string shown(const std::string& value) {
    std::string text = "\"";
    for (char c : message_text(value, 60)) {
        // Quotes and backslashes get a backslash, so the closing quote of the message can't be
        // mistaken for part of the value.
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}
}  // namespace

bool parse_screen_size(const std::string& text, int& width, int& height) {
    // The split is at the first x; in "1280x720x2" the second part is "720x2", which parse_whole
    // refuses for its letter. An empty side, as in "x720", fails there too.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!parse_whole(text.substr(0, x), kMaxScreenSide, w) || !parse_whole(text.substr(x + 1), kMaxScreenSide, h))
        return false;
    // Both sides are at most 7680 by now, so the 64-bit product can't overflow. The area is a rule
    // of its own: 7680x7680 passes the side check but has 58,982,400 pixels, over the 33,177,600
    // allowed.
    if (w < 1 || h < 1 || w * h > kMaxScreenPixels) return false;
    // The outputs are written only here, so a refused size leaves the caller's numbers as they
    // were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int parse_options(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app{"Shiftbot: a robot that turns into a car, a leopard, a bike, a helicopter or a plane, on timed "
                 "missions in a city.",
                 "shiftbot"};
    app.footer("A player at the window keeps the saves in $XDG_DATA_HOME/shiftbot, downloaded pictures in "
               "$XDG_CACHE_HOME/shiftbot and the last runs' logs in $XDG_STATE_HOME/shiftbot, and may set any key "
               "of the shipped configuration in $XDG_CONFIG_HOME/shiftbot/shiftbot.toml. Any other run (a "
               "script, --headless, no display) keeps its data in a temporary folder that goes at its end, "
               "unless --data-dir names one.");
    app.get_formatter()->column_width(34);
    // Every value is read as text and checked below, so that a message says in plain words
    // what the option takes.
    std::string fps, seed, level, platform, screen, packages, render_scale;
    // An option given twice takes the later value, as in most programs.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // What each option's value is, in the words of a message about it.
    std::vector<std::pair<std::string, std::string>> takes;
    // The lambda below holds this variable by reference, so giving it a new value further down
    // moves the options added after that to another help heading.
    const char* group = "Playing";
    // Adds one option that takes a value and remembers its name with the words in what, which the
    // parse error branch below looks up. The string behind value must outlive the parse, since
    // CLI11 writes into it then.
    auto text = [&](const char* name, std::string& value, const char* type, const char* what, const std::string& help) {
        takes.emplace_back(name, what);
        return app.add_option(name, value, help)->type_name(type)->group(group);
    };
    bool version = false;
    app.set_help_flag("--help,-h", "Print this help and exit")->group(group);
    app.add_flag("--version", version, "Print the version and exit")->group(group);
    auto* screen_option = text("--screen", screen, "WxH", "a size such as 1280x720",
                               "Window size, such as 1280x720 (default: 1280x720; no side over 7680)");
    auto* render_scale_option =
        text("--render-scale", render_scale, "S", "a number from 0.5 to 1",
             "Draw the 3D scene at S times the window's resolution, 0.5 to 1, the menus and HUD at full "
             "resolution (default: the settings screen's, else [render] scale of the configuration)");
    auto* fps_option = text("--fps", fps, "N", "a whole number from 1 to 1000",
                            "Frames per second, 1 to 1000 (default: 60); headless frames last exactly 1/N s");
    auto* data_option = text("--data-dir", options.data_dir, "DIR", "a folder",
                             "Keep the saves, downloaded pictures and logs in DIR, made if missing (default: "
                             "the XDG folders at the window, else a temporary folder)");
    auto* assets_option = text("--assets", options.assets_dir, "DIR", "a folder",
                               "The shipped files (default: PREFIX/share/games/shiftbot beside the installed "
                               "program, else the source tree's assets/)");
    auto* config_option = text("--config", options.config_file, "FILE", "a file",
                               "The configuration, alone (default: ASSETS/shiftbot.toml with the player's "
                               "$XDG_CONFIG_HOME/shiftbot/shiftbot.toml over it)");

    group = "Testing and automation";
    app.add_flag("--headless", options.headless, "Run without a window, even on a display")->group(group);
    auto* script_option = text("--script", options.script_file, "FILE", "a file",
                               "Play the input script FILE instead of a player: in a window on a display, "
                               "headless with --headless or without a display (default: the player plays; "
                               "headless, the built-in demo)");
    auto* record_option = text("--record", options.record_file, "FILE", "a file",
                               "Write the session's input as a script to FILE");
    auto* log_option = text("--log", options.log_file, "FILE", "a file",
                            "Write every developer log line to FILE (default: errors on stderr; at the window "
                            "also $XDG_STATE_HOME/shiftbot/shiftbot.log)");
    auto* events_option = text("--events", options.events_file, "FILE", "a file",
                               "Write every analytics event name to FILE");
    auto* ads_option = text("--ads", options.ads_file, "FILE", "a file", "Write every ad request to FILE");
    auto* links_option = text("--links", options.links_file, "FILE", "a file",
                              "Write every link to FILE instead of opening it");
    // Kept as text, since a scene's name needs the build list to look it up; here only an empty
    // name is refused.
    auto* start_option = text("--start-scene", options.start_scene, "NAME|INDEX", "a scene's name or build index",
                              "Start at this scene (default: 0, the consent screen)");
    auto* level_option = text("--level", level, "N", "a whole number from 0 to 2147483647",
                              "Level index a scene started with --start-scene plays, 0 to 2147483647 (default: 0)");
    auto* seed_option = text("--seed", seed, "N", "a whole number from 0 to 18446744073709551615",
                             "Seed of the random numbers, 0 to 18446744073709551615 (default: 1)");
    auto* platform_option = text("--platform", platform, "desktop|android", "desktop or android",
                                 "The platform the game believes it runs on (default: desktop)");
    app.add_flag("--offline", options.offline, "Behave as if the network were unreachable")->group(group);
    text("--installed-packages", packages, "a,b,...", "a list of package names",
         "Apps that count as installed (default: none)");
    app.add_flag("--dump-scene", options.dump_scene, "Print the scene's object tree after the script or first frame")
        ->group(group);

    // Writes the one error line and yields 2, so a check can end the whole parse with "return
    // fail(...)".
    auto fail = [&](const std::string& message) {
        err << "shiftbot: " << message_text(message, 200) << "\n";
        return 2;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The order of the handlers matters: CallForHelp and ExtrasError both derive from
        // ParseError, so the general handler has to come last or it would take them.
        out << app.help();
        return 0;
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extra = app.remaining();
        const std::string first = extra.empty() ? std::string() : extra.front();
        // A lone "-" counts as a plain argument, not as an unknown option.
        if (first.rfind("--", 0) == 0 || (first.size() > 1 && first[0] == '-'))
            return fail("unknown option " + shown(first) + " (shiftbot --help lists them)");
        return fail("unexpected argument " + shown(first) + " (an option's value with spaces goes in quotes)");
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for outcomes that are no error; exit code 0 marks those, and they end
        // like a call for help.
        if (e.get_exit_code() == 0) {
            out << app.help();
            return 0;
        }
        // The parser's own words name the option first: say what it takes instead.
        const std::string what = e.what();
        // The name must be followed by a colon or a space, or be the whole message, so an option
        // can't match a longer one that starts with the same letters.
        for (const auto& [name, value] : takes)
            if (what.rfind(name + ":", 0) == 0 || what.rfind(name + " ", 0) == 0 || what == name)
                return fail(name + " needs a value: " + value);
        for (const char* flag : {"--headless", "--offline", "--dump-scene", "--version", "--help"})
            if (what.find(flag) != std::string::npos) return fail(std::string(flag) + " takes no value");
        return fail(what + " (shiftbot --help lists the options)");
    }
    // The version is answered once the arguments have parsed but before their values are checked:
    // "--version --fps 0" prints the version, while an unknown option beside it is still an error.
    if (version) {
        out << "shiftbot " << SHIFTBOT_VERSION << "\n";
        return 0;
    }

    // An option whose value is missing took the next option for it.
    for (const CLI::Option* option : app.get_options()) {
        // Flags have a type size of 0 and take no value, and options that weren't given have
        // nothing to look at.
        if (option->get_type_size() == 0 || option->count() == 0) continue;
        const std::string value = option->as<std::string>();
        // Only two leading dashes count, so a file can't be named "--x" here, but "./--x" works. A
        // value with a single dash goes on to its option's own check.
        if (value.rfind("--", 0) == 0)
            return fail(option->get_name() + " needs a value; it was followed by " + shown(value));
    }

    // Whole numbers, in range.
    uint64_t number = 0;
    // An option converts to true when it was given. Without this test the empty string of an
    // absent --fps would be refused instead of leaving the default of 60.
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
        // The limit is the largest int, which keeps the cast below from changing the value.
        if (!parse_whole(level, INT32_MAX, number))
            return fail("--level must be a whole number from 0 to 2147483647, not " + shown(level));
        options.level = static_cast<int>(number);
    }
    if (*platform_option) {
        if (platform != "desktop" && platform != "android")
            return fail("--platform must be desktop or android, not " + shown(platform));
        options.platform = platform == "android" ? RuntimePlatform::Android : RuntimePlatform::Desktop;
    }
    if (*render_scale_option) {
        // Plain decimals only ("0.75", "1"): no sign, exponent or spaces.
        double value = 0.0;
        const char* end = render_scale.data() + render_scale.size();
        // The character check keeps out what from_chars would accept by itself, such as "1e0",
        // "-1", "inf" or "nan".
        const bool plain = !render_scale.empty() && render_scale.find_first_not_of("0123456789.") == std::string::npos;
#ifdef __EMSCRIPTEN__
        bool out_of_range = false;
        const char* ptr = plain ? read_decimal(render_scale.data(), end, value, out_of_range) : nullptr;
        const bool read = ptr && !out_of_range;
#else
        const auto [ptr, ec] = std::from_chars(render_scale.data(), end, value);
        const bool read = ec == std::errc();
#endif
        // Having read a number isn't enough: for "0.7.5" reading stops at the second point with
        // 0.7, and ptr short of end is what refuses it. Both 0.5 and 1 are allowed.
        if (!plain || !read || ptr != end || value < 0.5 || value > 1.0)
            return fail("--render-scale must be a number from 0.5 to 1, not " + shown(render_scale));
        options.render_scale = static_cast<float>(value);
    }
    if (*screen_option) {
        int w = 0, h = 0;
        if (!parse_screen_size(screen, w, h))
            return fail("--screen must be WIDTHxHEIGHT such as 1280x720, no side over 7680 and no more pixels than "
                        "7680x4320, not " + shown(screen));
        // Width and height are set together or not at all, so a caller never sees one without the
        // other from this option.
        options.screen_width = w;
        options.screen_height = h;
    }

    // Names of files and folders: given means not empty, and what is read must be there.
    const std::pair<CLI::Option*, const std::string*> named[] = {
        {data_option, &options.data_dir},       {assets_option, &options.assets_dir},
        {config_option, &options.config_file},  {start_option, &options.start_scene},
        {script_option, &options.script_file},  {log_option, &options.log_file},
        {events_option, &options.events_file},  {ads_option, &options.ads_file},
        {links_option, &options.links_file},    {record_option, &options.record_file},
    };
    // The test on the option tells "given as empty" from "not given": both leave an empty string,
    // but the second is fine and means the default.
    for (const auto& [option, value] : named)
        if (*option && value->empty()) return fail(option->get_name() + " needs a name; it was given \"\"");
    // With an error code the file system calls don't throw; a path that can't be examined simply
    // counts as not there.
    std::error_code ec;
    // Only the shipped files' folder has to exist already. The data folder isn't checked, as its
    // help text promises to make it when missing.
    if (*assets_option && !std::filesystem::is_directory(options.assets_dir, ec))
        return fail("--assets: no folder " + shown(options.assets_dir));
    const std::pair<CLI::Option*, const std::string*> read_files[] = {
        {config_option, &options.config_file},
        {script_option, &options.script_file},
    };
    // Anything that exists and isn't a folder passes, so a script may also come from a pipe or a
    // device. Output files aren't looked at here.
    for (const auto& [option, value] : read_files)
        if (*option && (!std::filesystem::exists(*value, ec) || std::filesystem::is_directory(*value, ec)))
            return fail(option->get_name() + ": no file " + shown(*value));

    // Empty entries are dropped and spaces are kept. For "a,,b," start goes 0, 2, 3, 5: "a" is
    // added, nothing lies between the two commas, "b" is added, and 5 is the length, which ends
    // the loop. Without a last comma, start ends one past the length.
    for (size_t start = 0; start < packages.size();) {
        size_t comma = packages.find(',', start);
        if (comma == std::string::npos) comma = packages.size();
        if (comma > start) options.installed_packages.push_back(packages.substr(start, comma - start));
        start = comma + 1;
    }
    return -1;
}

float chosen_render_scale(const std::optional<float>& command_line, int stored_percent, double configured,
                          float fallback) {
    // Taken without a range check, since parse_options stores only values from 0.5 to 1.
    if (command_line) return *command_line;
    // A percent of 75 gives 0.75; 0 or 49 counts as no setting and leaves the choice to the
    // configuration.
    if (stored_percent >= 50 && stored_percent <= 100) return static_cast<float>(stored_percent) / 100.0f;
    // Zero, a negative number or NaN falls through to fallback; a positive value is returned as it
    // stands.
    if (configured > 0.0) return static_cast<float>(configured);
    return fallback;
}
