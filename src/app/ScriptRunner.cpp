#include "app/ScriptRunner.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/InputRecorder.h"
#include "app/Options.h"
#include "camera/CameraSight.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/systems/input_command.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/systems/ui.h"
#include "platform/systems/ui_focus.h"
#include "platform/systems/visuals.h"
#include "platform/core/text_format.h"

// ---- The commands ---------------------------------------------------------------------------

namespace {

std::string quoted(const std::string& text) { return quoted_script_word(text); }

// Some on-screen joystick of the scene, shown or not, carries this name.
bool has_joystick(const Engine& engine, const std::string& name) {
    for (const auto& object : engine.objects())
        if (const Joystick* stick = object->get_component<Joystick>(); stick && !object->removal_pending() && stick->joystick_name == name)
            return true;
    return false;
}

// The command line's bound: a screenshot of the screen must not take gigabytes.
constexpr const char* kScreenRule = "W and H must be whole numbers from 1 to 7680, and W x H at most 7680 x 4320";

std::string screen_area(const ScriptCommand& c) {
    return static_cast<long long>(c.whole(0)) * c.whole(1) > kMaxScreenPixels ? kScreenRule : "";
}

std::string active_object_missing(const Engine& engine, const std::string& name) {
    return find_scene_object(engine, name, false) ? quoted(name) + " is not active" : "no object " + quoted(name);
}

}  // namespace

const std::vector<ScriptRunner::Row>& ScriptRunner::rows() {
    // The input commands (click, key, pad, stick, pointer, ...) come from the engine's table
    // and run as run_input says; these are the program's own. A new command is one row.
    static const std::vector<Row> rows = {
        {{"frames", {whole_arg("N", 0, INT_MAX, "N must be a whole number, 0 or more")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             r.advance(c.whole(0));
             return std::string();
         }},
        {{"seconds", {number_arg("S", 0, 1e6, "S must be a number, 0 or more")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             // 0.1 s at 60 fps is 6 frames, though 0.1 * 60 comes out a hair above 6.
             const double frames = std::ceil(c.real(0) * r.engine_.fps() - 1e-9);
             r.advance(static_cast<int>(std::fmin(frames, 2e9)));
             return std::string();
         }},
        // Pointer down, N moves, up: an input of N + 2 frames.
        {{"drag",
          {number_arg("X0", "X0 Y0 X1 Y1 must be numbers"), number_arg("Y0", "X0 Y0 X1 Y1 must be numbers"),
           number_arg("X1", "X0 Y0 X1 Y1 must be numbers"), number_arg("Y1", "X0 Y0 X1 Y1 must be numbers"),
           whole_arg("N", 1, INT_MAX, "N must be a whole number, 1 or more")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             InputSystem& input = r.engine_.service<InputSystem>();
             if (r.recorder_) r.recorder_->input(c.text);
             InputFrames frames(r);
             const Vector2 from{c.number(0), c.number(1)};
             const Vector2 to{c.number(2), c.number(3)};
             const int moves = c.whole(4);
             input.queue_pointer(PointerPhase::Down, from);
             r.advance(1);
             for (int i = 1; i <= moves && !r.stopped(); ++i) {
                 const float t = static_cast<float>(i) / static_cast<float>(moves);
                 input.queue_pointer(PointerPhase::Move, from + (to - from) * t);
                 r.advance(1);
             }
             if (!r.stopped()) input.queue_pointer(PointerPhase::Up, to);
             if (!r.stopped()) r.advance(1);
             return std::string();
         }},
        // A window's frame that ran late, as its recording says: the next frame, whatever runs
        // it, lasts 1/fps + MS milliseconds (to the microsecond) of real time.
        {{"late", {number_arg("MS", 0, 100, "MS must be a number from 0 to 100")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             r.engine_.set_next_frame_late(static_cast<uint32_t>(std::llround(c.real(0) * 1000.0)));
             if (r.recorder_) r.recorder_->line(c.text);
             return std::string();
         }},
        {{"set", {word_arg("KEY"), integer_or_text_arg("VALUE", "VALUE must be an integer, or a text in quotes")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             if (c.quoted(1)) r.engine_.service<SettingsStore>().set_string(c.word(0), c.word(1));
             else r.engine_.service<SettingsStore>().set_int(c.word(0), c.whole(1));
             // A script's write is in the file (or said to be lost) before its next line.
             SettingsStore& store = r.engine_.service<SettingsStore>();
             if (store.deterministic()) store.commit_pending(5000);
             if (r.recorder_) r.recorder_->line(c.text);
             return std::string();
         }},
        {{"screen", {whole_arg("W", 1, kMaxScreenSide, kScreenRule), whole_arg("H", 1, kMaxScreenSide, kScreenRule)}, screen_area},
         [](ScriptRunner& r, const ScriptCommand& c) {
             // A window resize: the UI is laid out on the new size from the next frame on.
             r.engine_.service<UiSystem>().set_screen_size(c.whole(0), c.whole(1));
             if (r.recorder_) r.recorder_->line(c.text);
             return std::string();
         }},
        {{"expect scene", {word_arg("NAME")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             if (r.engine_.active_scene_name() == c.word(0)) return std::string();
             return "found " + quoted(r.engine_.active_scene_name());
         }},
        {{"expect active", {word_arg("NAME"), choice_arg("on|off")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             // off: no object of that name is active, which holds too when there is none at all.
             const bool active = find_scene_object(r.engine_, c.word(0), true);
             if (c.word(1) == "off") return active ? std::string("found on") : std::string();
             if (active) return std::string();
             return find_scene_object(r.engine_, c.word(0), false) ? std::string("found off") : "no object " + quoted(c.word(0));
         }},
        {{"expect chosen", {word_arg("NAME")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             // The keyboard's and controller's chosen button, by name.
             const Button* chosen = r.engine_.service<UiFocus>().focused();
             const std::string name = chosen ? chosen->game_object()->name() : "";
             if (name == c.word(0)) return std::string();
             return chosen ? "found " + quoted(name) : std::string("no button is chosen");
         }},
        {{"expect text", {word_arg("NAME"), word_arg("\"TEXT\"")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             GameObject* object = find_scene_object(r.engine_, c.word(0), false);
             if (!object) return "no object " + quoted(c.word(0));
             auto* text = object->get_component<Text>();
             if (!text) return "no Text on " + quoted(c.word(0));
             if (text->text == c.word(1)) return std::string();
             return "found " + ::quoted(text->text);
         }},
        {{"expect setting", {word_arg("KEY"), integer_or_text_arg("VALUE", "VALUE must be an integer, or a text in quotes")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             if (c.quoted(1)) {
                 const std::string value = r.engine_.service<SettingsStore>().get_string(c.word(0));
                 return value == c.word(1) ? std::string() : "found " + quoted(value);
             }
             const int value = r.engine_.service<SettingsStore>().get_int(c.word(0));
             return value == c.whole(1) ? std::string() : "found " + std::to_string(value);
         }},
        // Watched from the script's start; before it, the tally knew every text unless the run
        // had already written more different texts than it holds, which the answer then says.
        {{"expect log", {word_arg("\"TEXT\"")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             if (r.engine_.log().contains(c.word(0))) return std::string();
             return std::string(r.engine_.log().tally_complete() ? "no such log line" : "no such log line since the script began");
         },
         [](ScriptRunner& r, const ScriptCommand& c) { r.engine_.log().watch(c.word(0)); }},
        {{"expect event", {word_arg("\"NAME\"")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             const auto& events = r.engine_.service<RunRecords>().events;
             if (events.contains(c.word(0))) return std::string();
             return std::string(events.tally_complete() ? "no such event" : "no such event since the script began");
         },
         [](ScriptRunner& r, const ScriptCommand& c) { r.engine_.service<RunRecords>().events.watch(c.word(0)); }},
        {{"expect upright", {word_arg("NAME")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             GameObject* object = find_scene_object(r.engine_, c.word(0), true);
             if (!object) return active_object_missing(r.engine_, c.word(0));
             // The angle between the object's up and the world's: its pitch and roll together.
             const Vector3 up = object->transform()->up();
             const double tilt = std::acos(std::clamp(static_cast<double>(up.y), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
             if (tilt <= 1.0) return std::string();
             char text[48];
             std::snprintf(text, sizeof text, "tilted by %.1f degrees", tilt);
             return std::string(text);
         }},
        {{"expect visible", {word_arg("NAME")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             GameObject* object = find_scene_object(r.engine_, c.word(0), true);
             if (!object) return active_object_missing(r.engine_, c.word(0));
             if (!Camera::main(r.engine_)) return std::string("no main camera");
             if (CameraSight::sees(r.engine_, *object)) return std::string();
             return std::string(CameraSight::in_view(r.engine_, *object) ? "hidden behind a solid" : "outside the view");
         }},
        {{"screenshot", {word_arg("FILE")}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             if (!r.screenshot_) return std::string("needs rendering (this build has no renderer)");
             std::string error;
             return r.screenshot_(c.word(0), error) ? std::string() : error;
         }},
        {{"quit", {}},
         [](ScriptRunner& r, const ScriptCommand& c) {
             r.quit_ = true;
             if (r.recorder_) r.recorder_->line(c.text);
             return std::string();
         }},
    };
    return rows;
}

const std::vector<const ScriptSyntax*>& ScriptRunner::syntaxes() {
    static const std::vector<const ScriptSyntax*> all = [] {
        std::vector<const ScriptSyntax*> out;
        for (const InputSyntax& row : input_syntaxes()) out.push_back(&row.syntax);
        for (const Row& row : rows()) out.push_back(&row.syntax);
        return out;
    }();
    return all;
}

const ScriptRunner::Row* ScriptRunner::row_of(const ScriptCommand& command) {
    for (const Row& row : rows())
        if (command.syntax == &row.syntax) return &row;
    return nullptr;
}

std::string ScriptRunner::run_input(const InputCommand& command, const ScriptCommand& line) {
    // A stick by a name no joystick of the scene has would move nothing: a typo.
    if ((command.kind == InputCommand::Kind::Stick || command.kind == InputCommand::Kind::StickRelease) &&
        !has_joystick(engine_, command.name))
        return "no joystick " + quoted(command.name) + " in the scene";
    std::string error;
    if (!apply_input_command(engine_, command, error)) return error;
    if (recorder_) recorder_->input(line.text);
    InputFrames frames(*this);
    if (command.kind == InputCommand::Kind::Key) {
        advance(1);
        engine_.service<InputSystem>().queue_key_up(command.key);  // seen by the next frame, whatever runs it
        return "";
    }
    if (!stopped()) advance(1);
    return "";
}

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

// Checks every line of script into commands; a failed result names the first bad line.
ScriptResult ScriptRunner::parse_script(const std::string& script, std::vector<ScriptCommand>& commands) {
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
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        std::vector<ScriptWord> words;
        std::string error;
        if (!split_script_line(line, words, error)) return fail(number, "", error);
        if (words.empty()) continue;
        ScriptCommand command;
        command.line = number;
        command.text = join_script_words(words);
        if (std::string e = parse_script_command(words, syntaxes(), command); !e.empty())
            return fail(number, message_text(command.text), message_text(e, 160));
        commands.push_back(std::move(command));
    }
    return result;
}

ScriptResult ScriptRunner::check(const std::string& script) {
    std::vector<ScriptCommand> commands;
    return parse_script(script, commands);
}

ScriptResult ScriptRunner::run(const std::string& script) {
    std::vector<ScriptCommand> commands;
    ScriptResult result = parse_script(script, commands);
    if (!result.ok) return result;

    // The log and the event record keep a bounded tally of what they saw; what this script
    // will expect is tallied exactly, however long it plays.
    for (const ScriptCommand& command : commands)
        if (const Row* row = row_of(command); row && row->before_run) row->before_run(*this, command);

    quit_ = false;
    for (const ScriptCommand& command : commands) {
        if (stopped()) break;
        if (std::string reason = execute(command); !reason.empty()) {
            result.ok = false;
            result.line = command.line;
            result.message = "script line " + std::to_string(command.line) + ": " + message_text(command.text) + ": " +
                             message_text(reason, 160);
            return result;
        }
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

std::string ScriptRunner::execute(const ScriptCommand& command) {
    if (const std::optional<InputCommand> input = InputCommand::from(command)) return run_input(*input, command);
    if (const Row* row = row_of(command)) return row->run(*this, command);
    return "not a command";
}
