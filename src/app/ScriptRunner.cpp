/*
 * Plays an input script against the engine, one command a line. The whole script is first parsed
 * into commands, so a malformed last line is reported before any frame runs; only then are the
 * commands executed in order, up to the first failure or a quit. Parsing and executing a command
 * both return an empty string for success and otherwise the reason, which is shown with the line
 * number. Input is queued first and takes effect in the frames that advance() steps after it, and
 * a recorder, if set, is told of commands and frames along the same path.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/InputRecorder.h"
#include "app/Options.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/systems/ui.h"
#include "platform/core/text_format.h"

// ---- Words --------------------------------------------------------------------------------

bool split_script_line(const std::string& line, std::vector<ScriptWord>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    const size_t n = line.size();
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && is_space(line[i])) ++i;
        // A # opens a comment only where a word could start, so a#b is one word.
        if (i >= n || line[i] == '#') break;
        ScriptWord word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    word.text += line[i++];
                    continue;
                }
                word.text += c;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // Refuses "a"b, but lets a comment follow the quote directly, as in "a"#b.
            if (i < n && !is_space(line[i]) && line[i] != '#') {
                error = "a space must follow a closing quote";
                return false;
            }
        } else {
            while (i < n && !is_space(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word; put the whole word in quotes";
                    return false;
                }
                word.text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Writes the words of a split line so that split_script_line reads the same ones back. The quoted
// mark is kept even where the text doesn't need it, because set KEY 5 and set KEY "5" store
// different types.
std::string join_script_words(const std::vector<ScriptWord>& words) {
    std::string out;
    for (const ScriptWord& word : words) {
        if (!out.empty()) out += ' ';
        const bool needs_quotes = word.quoted || word.text.empty() ||
                                  word.text.find_first_of(" \t\"#\\") != std::string::npos;
        if (!needs_quotes) {
            out += word.text;
            continue;
        }
        out += '"';
        for (char c : word.text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

// ---- Finding objects ----------------------------------------------------------------------

GameObject* find_scene_object(const Engine& engine, const std::string& path, bool active_only) {
    // For Canvas/Panel/Title, first is Canvas and rest is Panel/Title, searched for below each
    // object named Canvas. Without a slash, substr takes the whole path and rest stays empty.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    GameObject* inactive = nullptr;
    for (const auto& object : engine.objects()) {
        // The first name may match at any depth of the tree, not just at the roots, since objects
        // with a parent are not left out.
        if (object->removal_pending() || object->name() != first) continue;
        GameObject* target = object.get();
        if (!rest.empty()) {
            Transform* found = object->transform()->find(rest);
            target = found ? found->game_object() : nullptr;
        }
        if (!target || target->removal_pending()) continue;
        // An active match ends the search even if an inactive one came earlier; the first inactive
        // one is kept as the fallback.
        if (target->active_in_hierarchy()) return target;
        if (!inactive) inactive = target;
    }
    return active_only ? nullptr : inactive;
}

// ---- Parsing ------------------------------------------------------------------------------

enum class Verb {
    Frames, Seconds, Click, Hold, Release, Key, KeyDown, KeyUp, Pad, Stick, StickRelease, Drag, Pointer, Set, Screen,
    ExpectScene, ExpectActive, ExpectText, ExpectSetting, ExpectLog, ExpectEvent, ExpectUpright, Screenshot, Quit,
};

// One parsed line. Which fields count depends on verb: parse_command fills those its verb needs,
// execute reads the same ones, and the rest keep their defaults.
struct ScriptRunner::Command {
    int line = 0;
    std::string text;  // the command as written, without its comment
    Verb verb = Verb::Frames;
    std::string name;  // object, key, scene, setting key, text or file
    ScriptWord value;  // set / expect setting / expect text
    // Also the integer given to set and expect setting when the value is not quoted.
    int count = 0;     // frames, drag moves, screen width
    int numbers_int = 0;  // screen height
    double seconds = 0.0;
    KeyCode key = KeyCode::None;
    PointerPhase phase = PointerPhase::Down;
    // H and V for pad and stick, X and Y for pointer, and both end points for drag.
    float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool on = false;
};

namespace {
using Command = ScriptRunner::Command;

// The whole word must be a number: 12x stops at x and fails, as does +5, since from_chars takes a
// minus but no plus. A quoted word is text, never a number, and a value beyond int fails too.
bool parse_int(const ScriptWord& word, int& out) {
    if (word.quoted) return false;
    const char* begin = word.text.data();
    const char* end = begin + word.text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && !word.text.empty();
}

bool parse_number(const ScriptWord& word, double& out) {
    if (word.quoted || word.text.empty()) return false;
    const char* begin = word.text.data();
    const char* end = begin + word.text.size();
    // from_chars takes no plus sign, so one is stepped over.
    if (*begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars also reads inf and nan, which isfinite turns away.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parse_float(const ScriptWord& word, float& out) {
    double value = 0.0;
    // The bound lies far inside float's range, so the narrowing below only rounds.
    if (!parse_number(word, value) || std::fabs(value) > 1e9) return false;
    out = static_cast<float>(value);
    return true;
}

// Fills command from words; "" on success, else what is wrong with the line.
std::string parse_command(const std::vector<ScriptWord>& words, Command& c) {
    const std::string& verb = words[0].text;
    const size_t argc = words.size() - 1;
    // Returns "" when the count fits, so each branch can leave with the usage text before it
    // touches a missing argument.
    auto want = [&](size_t count, const char* usage) -> std::string {
        return argc == count ? "" : std::string("expected ") + usage;
    };
    auto arg = [&](size_t i) -> const ScriptWord& { return words[i + 1]; };
    if (words[0].quoted) return "a command is not written in quotes";

    if (verb == "frames") {
        c.verb = Verb::Frames;
        if (auto e = want(1, "frames N"); !e.empty()) return e;
        if (!parse_int(arg(0), c.count) || c.count < 0) return "frames: N must be a whole number, 0 or more";
    } else if (verb == "seconds") {
        c.verb = Verb::Seconds;
        if (auto e = want(1, "seconds S"); !e.empty()) return e;
        if (!parse_number(arg(0), c.seconds) || c.seconds < 0.0 || c.seconds > 1e6)
            return "seconds: S must be a number, 0 or more";
    } else if (verb == "click" || verb == "hold" || verb == "release") {
        c.verb = verb == "click" ? Verb::Click : verb == "hold" ? Verb::Hold : Verb::Release;
        if (auto e = want(1, (verb + " NAME").c_str()); !e.empty()) return e;
        c.name = arg(0).text;
    } else if (verb == "key") {
        c.verb = Verb::Key;
        if (argc != 1 && argc != 2) return "expected key KEY, or key KEY down|up";
        c.name = arg(0).text;
        // The name is looked up here, so an unknown key fails before the script starts to play.
        c.key = key_from_name(c.name);
        if (c.key == KeyCode::None) return "key: unknown key \"" + c.name + "\"";
        // The plain form stays Verb::Key, a press and a release; a second word narrows it to one
        // of them.
        if (argc == 2) {
            if (arg(1).text != "down" && arg(1).text != "up") return "key: expected down or up, not \"" + arg(1).text + "\"";
            c.verb = arg(1).text == "down" ? Verb::KeyDown : Verb::KeyUp;
        }
    } else if (verb == "pad") {
        c.verb = Verb::Pad;
        if (auto e = want(2, "pad H V"); !e.empty()) return e;
        if (!parse_float(arg(0), c.numbers[0]) || !parse_float(arg(1), c.numbers[1]) || std::fabs(c.numbers[0]) > 1.0f ||
            std::fabs(c.numbers[1]) > 1.0f)
            return "pad: H and V must be numbers from -1 to 1";
    } else if (verb == "screen") {
        c.verb = Verb::Screen;
        if (auto e = want(2, "screen W H"); !e.empty()) return e;
        // The command line's bound: a screenshot of the screen must not take gigabytes.
        if (!parse_int(arg(0), c.count) || !parse_int(arg(1), c.numbers_int) || c.count < 1 || c.numbers_int < 1 ||
            c.count > kMaxScreenSide || c.numbers_int > kMaxScreenSide ||
            static_cast<long long>(c.count) * c.numbers_int > kMaxScreenPixels)
            return "screen: W and H must be whole numbers from 1 to 7680, and W x H at most 7680 x 4320";
    } else if (verb == "stick") {
        // The word release must be bare and the second of two arguments. Quoted, it falls to the
        // branch below, which wants three and answers with the usage.
        if (argc == 2 && !arg(1).quoted && arg(1).text == "release") {
            c.verb = Verb::StickRelease;
            c.name = arg(0).text;
        } else {
            c.verb = Verb::Stick;
            if (argc != 3) return "expected stick NAME H V, or stick NAME release";
            c.name = arg(0).text;
            if (!parse_float(arg(1), c.numbers[0]) || !parse_float(arg(2), c.numbers[1]))
                return "stick: H and V must be numbers";
        }
    } else if (verb == "drag") {
        c.verb = Verb::Drag;
        if (auto e = want(5, "drag X0 Y0 X1 Y1 N"); !e.empty()) return e;
        for (int i = 0; i < 4; ++i)
            if (!parse_float(arg(i), c.numbers[i])) return "drag: X0 Y0 X1 Y1 must be numbers";
        // At least one move is needed, as execute divides by N.
        if (!parse_int(arg(4), c.count) || c.count < 1) return "drag: N must be a whole number, 1 or more";
    } else if (verb == "pointer") {
        c.verb = Verb::Pointer;
        if (auto e = want(3, "pointer down|move|up X Y"); !e.empty()) return e;
        const std::string& phase = arg(0).text;
        if (phase == "down") c.phase = PointerPhase::Down;
        else if (phase == "move") c.phase = PointerPhase::Move;
        else if (phase == "up") c.phase = PointerPhase::Up;
        else return "pointer: expected down, move or up, not \"" + phase + "\"";
        if (!parse_float(arg(1), c.numbers[0]) || !parse_float(arg(2), c.numbers[1]))
            return "pointer: X and Y must be numbers";
    } else if (verb == "set") {
        c.verb = Verb::Set;
        if (auto e = want(2, "set KEY VALUE"); !e.empty()) return e;
        c.name = arg(0).text;
        c.value = arg(1);
        // A bare value is checked and stored in count in one go; value keeps the quoted mark, by
        // which execute later picks the text or the integer setter.
        if (!c.value.quoted && !parse_int(c.value, c.count))
            return "set: VALUE must be an integer, or a text in quotes";
    } else if (verb == "expect") {
        if (argc < 1) return "expected expect scene|active|text|setting|log|event|upright ...";
        const std::string& what = arg(0).text;
        if (what == "scene") {
            c.verb = Verb::ExpectScene;
            if (auto e = want(2, "expect scene NAME"); !e.empty()) return e;
            c.name = arg(1).text;
        } else if (what == "active") {
            c.verb = Verb::ExpectActive;
            if (auto e = want(3, "expect active NAME on|off"); !e.empty()) return e;
            c.name = arg(1).text;
            if (arg(2).text != "on" && arg(2).text != "off") return "expect active: expected on or off";
            c.on = arg(2).text == "on";
        } else if (what == "text") {
            c.verb = Verb::ExpectText;
            if (auto e = want(3, "expect text NAME \"TEXT\""); !e.empty()) return e;
            c.name = arg(1).text;
            c.value = arg(2);
        } else if (what == "setting") {
            c.verb = Verb::ExpectSetting;
            if (auto e = want(3, "expect setting KEY VALUE"); !e.empty()) return e;
            c.name = arg(1).text;
            c.value = arg(2);
            if (!c.value.quoted && !parse_int(c.value, c.count))
                return "expect setting: VALUE must be an integer, or a text in quotes";
        } else if (what == "upright") {
            c.verb = Verb::ExpectUpright;
            if (auto e = want(2, "expect upright NAME"); !e.empty()) return e;
            c.name = arg(1).text;
        } else if (what == "log" || what == "event") {
            c.verb = what == "log" ? Verb::ExpectLog : Verb::ExpectEvent;
            if (auto e = want(2, ("expect " + what + " \"TEXT\"").c_str()); !e.empty()) return e;
            c.name = arg(1).text;
        } else {
            return "expect: unknown check \"" + what + "\" (scene, active, text, setting, log, event, upright)";
        }
    } else if (verb == "screenshot") {
        c.verb = Verb::Screenshot;
        if (auto e = want(1, "screenshot FILE"); !e.empty()) return e;
        c.name = arg(0).text;
    } else if (verb == "quit") {
        c.verb = Verb::Quit;
        if (auto e = want(0, "quit"); !e.empty()) return e;
    } else {
        return "unknown command \"" + verb + "\"";
    }
    return "";
}

std::string quoted(const std::string& text) { return join_script_words({{text, true}}); }

// Some on-screen joystick of the scene, shown or not, carries this name.
bool has_joystick(const Engine& engine, const std::string& name) {
    for (const auto& object : engine.objects())
        if (const Joystick* stick = object->get_component<Joystick>(); stick && !object->removal_pending() && stick->joystick_name == name)
            return true;
    return false;
}

// Tells which verbs execute queues as input and records through input(). A new input verb must be
// listed here, or it would miss that block and end as "not a command".
bool is_input(Verb verb) {
    switch (verb) {
    case Verb::Click: case Verb::Hold: case Verb::Release: case Verb::Key: case Verb::KeyDown: case Verb::KeyUp:
    case Verb::Pad: case Verb::Stick: case Verb::StickRelease: case Verb::Drag: case Verb::Pointer:
        return true;
    default:
        return false;
    }
}
}  // namespace

// ---- Running ------------------------------------------------------------------------------

ScriptResult ScriptRunner::run_file(const std::string& path) {
    // Opened as binary so the bytes arrive unchanged; a carriage return before a line end counts
    // as a space when the line is split.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScriptResult result;
        result.ok = false;
        result.message = "cannot read script " + path;
        return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    return run(text.str());
}

namespace {
// Checks every line of script into commands; a failed result names the first bad line.
ScriptResult parse_script(const std::string& script, std::vector<Command>& commands) {
    ScriptResult result;
    auto fail = [&](int line, const std::string& text, const std::string& reason) {
        result.ok = false;
        result.line = line;
        result.message = "script line " + std::to_string(line) + ": " + (text.empty() ? "" : text + ": ") + reason;
        return result;
    };
    // A byte-order mark, as some editors write one at the start of a UTF-8 file, is no word.
    std::string_view text = script;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    commands.clear();
    int number = 0;
    while (!text.empty()) {
        // The last line needs no newline: end is then npos, substr takes what is left, and the
        // text is used up.
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        std::vector<ScriptWord> words;
        std::string error;
        if (!split_script_line(line, words, error)) return fail(number, "", error);
        // Blank and comment lines still count in number, so messages match what an editor shows.
        if (words.empty()) continue;
        Command command;
        command.line = number;
        // The words joined again, without the comment and with single spaces; messages, the
        // recorder and the callback use this form.
        command.text = join_script_words(words);
        if (std::string e = parse_command(words, command); !e.empty())
            return fail(number, message_text(command.text), message_text(e, 160));
        commands.push_back(std::move(command));
    }
    return result;
}
}  // namespace

// Sees only faults of form; whether an object or joystick exists is known only once run() executes
// the command.
ScriptResult ScriptRunner::check(const std::string& script) {
    std::vector<Command> commands;
    return parse_script(script, commands);
}

ScriptResult ScriptRunner::run(const std::string& script) {
    std::vector<Command> commands;
    ScriptResult result = parse_script(script, commands);
    if (!result.ok) return result;

    // The log and the event record keep a bounded tally of what they saw; what this script
    // will expect is tallied exactly, however long it plays.
    for (const Command& command : commands) {
        if (command.verb == Verb::ExpectLog) engine_.log().watch(command.name);
        if (command.verb == Verb::ExpectEvent) engine_.service<RunRecords>().events.watch(command.name);
    }

    // Cleared so that a quit from an earlier script doesn't stop this one; a quit the device
    // reports still does.
    quit_ = false;
    for (const Command& command : commands) {
        // Tested before each command, so what follows a quit is neither executed nor reported as
        // failed.
        if (stopped()) break;
        if (std::string reason = execute(command); !reason.empty()) {
            result.ok = false;
            result.line = command.line;
            result.message = "script line " + std::to_string(command.line) + ": " + message_text(command.text) + ": " +
                             message_text(reason, 160);
            return result;
        }
        // Called after the command has succeeded, so a failing one is not announced.
        if (on_command_) on_command_(command.line, command.text);
    }
    result.quit = stopped();
    return result;
}

// Two sources: the script's own quit command, and a quit that the device reports, which can come
// in the middle of a command.
bool ScriptRunner::stopped() const { return quit_ || engine_.service<Device>().quit_requested(); }

void ScriptRunner::advance(int frames) {
    int ran = 0;
    // Tested before each frame, as a frame may itself lead to a quit. ran can then be below
    // frames, and it is the frames truly run that are counted and recorded.
    while (ran < frames && !engine_.service<Device>().quit_requested()) {
        engine_.step();
        ++ran;
        ++frames_run_;
    }
    // An input command's own frames are part of its recorded line.
    if (recorder_ && !in_input_) recorder_->frames(ran);
}

// Runs one command and returns "" or why it failed. The checks of an input command come before it
// is queued or recorded, so one that fails leaves no trace in either and runs no frame.
std::string ScriptRunner::execute(const Command& c) {
    // Input commands: queue, then run the frame that delivers it.
    if (is_input(c.verb)) {
        InputSystem& input = engine_.service<InputSystem>();
        if (c.verb == Verb::Click || c.verb == Verb::Hold || c.verb == Verb::Release) {
            GameObject* object = find_scene_object(engine_, c.name, true);
            if (!object) {
                // The second lookup only picks the message: switched off, or not there at all.
                return find_scene_object(engine_, c.name, false) ? quoted(c.name) + " is not active"
                                                                 : "no object " + quoted(c.name);
            }
            auto* button = object->get_component<Button>();
            if (!button) return "no button on " + quoted(c.name);
            if (!button->enabled()) return "the button on " + quoted(c.name) + " is disabled";
            if (!button->interactable) return "the button on " + quoted(c.name) + " is not interactable";
            // The click, hold or release waits in the UI system; the switch below has no case for
            // it, and the shared advance(1) runs its frame.
            if (c.verb == Verb::Click) engine_.service<UiSystem>().queue_click(button);
            else if (c.verb == Verb::Hold) engine_.service<UiSystem>().queue_press(button);
            else engine_.service<UiSystem>().queue_release(button);
        }
        // A stick by a name no joystick of the scene has would move nothing: a typo.
        if ((c.verb == Verb::Stick || c.verb == Verb::StickRelease) && !has_joystick(engine_, c.name))
            return "no joystick " + quoted(c.name) + " in the scene";
        // Written before the frames run, so the command has gone to the recorder even if one of
        // them crashes.
        if (recorder_) recorder_->input(c.text);
        in_input_ = true;
        // Clears the flag on every way out, the early return of key included; left set, it would
        // keep later plain frames out of the recording.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{in_input_};
        switch (c.verb) {
        case Verb::Key:
            // One frame sees the key down; the release stays queued, and this returns past the
            // shared advance(1), so key runs one frame, not two.
            input.queue_key_down(c.key);
            advance(1);
            input.queue_key_up(c.key);  // seen by the next frame, whatever runs it
            return "";
        case Verb::KeyDown:
            input.queue_key_down(c.key);
            break;
        case Verb::KeyUp:
            input.queue_key_up(c.key);
            break;
        case Verb::Pad:
            input.queue_pad_stick(c.numbers[0], c.numbers[1]);
            break;
        case Verb::Stick:
            input.hold_stick(c.name, c.numbers[0], c.numbers[1]);
            break;
        case Verb::StickRelease:
            input.release_stick(c.name);
            break;
        case Verb::Pointer:
            input.queue_pointer(c.phase, {c.numbers[0], c.numbers[1]});
            break;
        case Verb::Drag: {
            const Vector2 from{c.numbers[0], c.numbers[1]};
            const Vector2 to{c.numbers[2], c.numbers[3]};
            // The press gets a frame of its own, then come N moves, and the shared advance(1)
            // below delivers the lift: N + 2 frames in all.
            input.queue_pointer(PointerPhase::Down, from);
            advance(1);
            for (int i = 1; i <= c.count && !stopped(); ++i) {
                // For drag 0 0 100 0 4, t is 0.25, 0.5, 0.75 and 1, so the pointer visits x = 25,
                // 50, 75 and 100.
                const float t = static_cast<float>(i) / static_cast<float>(c.count);
                input.queue_pointer(PointerPhase::Move, from + (to - from) * t);
                advance(1);
            }
            if (!stopped()) input.queue_pointer(PointerPhase::Up, to);
            break;
        }
        default:
            break;
        }
        // The frame that delivers what was queued above; none is run once a quit has come.
        if (!stopped()) advance(1);
        return "";
    }

    switch (c.verb) {
    case Verb::Frames:
        // Not recorded as a line here: advance() reports the frames run, and seconds is recorded
        // the same way, as frames.
        advance(c.count);
        return "";
    case Verb::Seconds: {
        // 0.1 s at 60 fps is 6 frames, though 0.1 * 60 comes out a hair above 6.
        const double frames = std::ceil(c.seconds * engine_.fps() - 1e-9);
        // The count was rounded up, so 0.5 s at 25 fps plays 13 frames. The cap keeps the cast
        // inside int, whose largest value is 2147483647.
        advance(static_cast<int>(std::fmin(frames, 2e9)));
        return "";
    }
    case Verb::Set:
        if (c.value.quoted) engine_.service<SettingsStore>().set_string(c.name, c.value.text);
        else engine_.service<SettingsStore>().set_int(c.name, c.count);
        if (recorder_) recorder_->line(c.text);
        return "";
    case Verb::ExpectScene:
        if (engine_.active_scene_name() == c.name) return "";
        return "found " + quoted(engine_.active_scene_name());
    case Verb::ExpectActive: {
        // off: no object of that name is active, which holds too when there is none at all.
        if (!c.on) return find_scene_object(engine_, c.name, true) ? "found on" : "";
        if (find_scene_object(engine_, c.name, true)) return "";
        return find_scene_object(engine_, c.name, false) ? "found off" : "no object " + quoted(c.name);
    }
    case Verb::ExpectText: {
        // Text can be read off an inactive object too, though an active one of that name is
        // preferred.
        GameObject* object = find_scene_object(engine_, c.name, false);
        if (!object) return "no object " + quoted(c.name);
        auto* text = object->get_component<Text>();
        if (!text) return "no Text on " + quoted(c.name);
        if (text->text == c.value.text) return "";
        return "found " + quoted(text->text);
    }
    case Verb::ExpectSetting:
        // The quotes choose the getter, as they choose the setter in set.
        if (c.value.quoted) {
            const std::string value = engine_.service<SettingsStore>().get_string(c.name);
            return value == c.value.text ? "" : "found " + quoted(value);
        } else {
            const int value = engine_.service<SettingsStore>().get_int(c.name);
            return value == c.count ? "" : "found " + std::to_string(value);
        }
    case Verb::ExpectUpright: {
        GameObject* object = find_scene_object(engine_, c.name, true);
        if (!object) return find_scene_object(engine_, c.name, false) ? quoted(c.name) + " is not active" : "no object " + quoted(c.name);
        // The angle between the object's up and the world's: its pitch and roll together.
        const Vector3 up = object->transform()->up();
        // Rounding can push up.y slightly past 1, where acos gives NaN, hence the clamp. An up.y
        // of 1 is 0 degrees, 0.5 is 60 and fails as "tilted by 60.0 degrees", and -1 is upside
        // down at 180.
        const double tilt = std::acos(std::clamp(static_cast<double>(up.y), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
        if (tilt <= 1.0) return "";
        char text[48];
        std::snprintf(text, sizeof text, "tilted by %.1f degrees", tilt);
        return text;
    }
    // Watched from the script's start; before it, the tally knew every text unless the run
    // had already written more different texts than it holds, which the answer then says.
    case Verb::ExpectLog:
        if (engine_.log().contains(c.name)) return "";
        return engine_.log().tally_complete() ? "no such log line" : "no such log line since the script began";
    case Verb::ExpectEvent:
        if (engine_.service<RunRecords>().events.contains(c.name)) return "";
        return engine_.service<RunRecords>().events.tally_complete() ? "no such event" : "no such event since the script began";
    case Verb::Screenshot: {
        // The callback may be unset, and calling an empty one would throw.
        if (!screenshot_) return "needs rendering (this build has no renderer)";
        std::string error;
        return screenshot_(c.name, error) ? "" : error;
    }
    case Verb::Screen:
        // A window resize: the UI is laid out on the new size from the next frame on.
        engine_.service<UiSystem>().set_screen_size(c.count, c.numbers_int);
        if (recorder_) recorder_->line(c.text);
        return "";
    case Verb::Quit:
        // Ends nothing at once: run() sees the flag before the next command, and this one still
        // counts as done.
        quit_ = true;
        if (recorder_) recorder_->line(c.text);
        return "";
    default:
        return "not a command";
    }
}
