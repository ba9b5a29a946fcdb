/*
 * Carries input commands between script text, the InputCommand value and the running engine. parse
 * checks a line against the rows of input_syntaxes, and from lets the matching row build the
 * command; script_line writes the words back. apply_input_command queues a command in the
 * InputSystem, or in the UiSystem once the named button has been found usable. CommandPacer keeps
 * commands waiting, merges those that would only pile up, and applies at most one per call of its
 * begin_frame.
 */
#include "platform/systems/input_command.h"

#include <cstdio>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

namespace {

std::string number(float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

InputCommand with_kind(InputCommand::Kind kind) {
    InputCommand c;
    c.kind = kind;
    return c;
}

InputCommand button_command(InputCommand::Kind kind, const ScriptCommand& s) {
    InputCommand c = with_kind(kind);
    c.name = s.word(0);
    return c;
}

PointerPhase phase_named(const std::string& name) {
    // Every word but down and move gives Up, so the word has to be checked first; the rows below
    // offer these three and no others.
    return name == "down" ? PointerPhase::Down : name == "move" ? PointerPhase::Move : PointerPhase::Up;
}

const char* phase_name(PointerPhase phase) {
    return phase == PointerPhase::Down ? "down" : phase == PointerPhase::Move ? "move" : "up";
}

constexpr const char* kFingerRule = "ID must be a whole number from 0 to 9";
// The message spells out the range by hand, so changing kMaxFingers stops the build until the text
// is brought into line.
static_assert(InputSystem::kMaxFingers == 10, "the finger rule names the fingers' ids");

// Serves both touch rows. Words 2 and 3 are read only if at is true, because the short form does
// not have them.
InputCommand touch_command(const ScriptCommand& s, bool at) {
    InputCommand c = with_kind(InputCommand::Kind::Touch);
    c.phase = phase_named(s.word(0));
    c.finger = s.whole(1);
    if (at) c.position = {s.number(2), s.number(3)};
    c.keep_position = !at;
    return c;
}

// Only a finger let go may leave out where: a press or a move needs its place.
std::string only_up_without_place(const ScriptCommand& s) {
    // An empty result means no objection. For "touch down 3" it gives "down needs X and Y (touch
    // down ID X Y)".
    return s.word(0) == "up" ? "" : s.word(0) + " needs X and Y (touch " + s.word(0) + " ID X Y)";
}

}  // namespace

const std::vector<InputSyntax>& input_syntaxes() {
    using Kind = InputCommand::Kind;
    // Built once and then left alone: from compares the addresses of these syntaxes and parse
    // keeps pointers to them, so the rows must not be copied or moved afterwards. A keyword may
    // have several rows, which differ in their arguments.
    static const std::vector<InputSyntax> rows = {
        {{"click", {word_arg("NAME")}}, [](const ScriptCommand& s) { return button_command(Kind::Click, s); }},
        {{"hold", {word_arg("NAME")}}, [](const ScriptCommand& s) { return button_command(Kind::Hold, s); }},
        {{"release", {word_arg("NAME")}}, [](const ScriptCommand& s) { return button_command(Kind::Release, s); }},
        {{"key", {key_arg("KEY")}},
         [](const ScriptCommand& s) {
             // A tap: apply_input_command only presses the key, and CommandPacer::begin_frame
             // queues the release on its next call.
             InputCommand c = with_kind(Kind::Key);
             c.key = s.key(0);
             return c;
         }},
        {{"key", {key_arg("KEY"), choice_arg("down|up")}},
         [](const ScriptCommand& s) {
             InputCommand c = with_kind(s.word(1) == "down" ? Kind::KeyDown : Kind::KeyUp);
             c.key = s.key(0);
             return c;
         }},
        {{"pad",
          {number_arg("H", -1, 1, "H and V must be numbers from -1 to 1"),
           number_arg("V", -1, 1, "H and V must be numbers from -1 to 1")}},
         [](const ScriptCommand& s) {
             InputCommand c = with_kind(Kind::Pad);
             c.h = s.number(0);
             c.v = s.number(1);
             return c;
         }},
        {{"stick", {word_arg("NAME"), number_arg("H", "H and V must be numbers"), number_arg("V", "H and V must be numbers")}},
         [](const ScriptCommand& s) {
             InputCommand c = with_kind(Kind::Stick);
             c.name = s.word(0);
             c.h = s.number(1);
             c.v = s.number(2);
             return c;
         }},
        {{"stick", {word_arg("NAME"), choice_arg("release")}},
         [](const ScriptCommand& s) { return button_command(Kind::StickRelease, s); }},
        {{"pointer", {choice_arg("down|move|up"), number_arg("X", "X and Y must be numbers"), number_arg("Y", "X and Y must be numbers")}},
         [](const ScriptCommand& s) {
             InputCommand c = with_kind(Kind::Pointer);
             c.phase = phase_named(s.word(0));
             c.position = {s.number(1), s.number(2)};
             return c;
         }},
        {{"touch",
          {choice_arg("down|move|up"), whole_arg("ID", 0, InputSystem::kMaxFingers - 1, kFingerRule),
           number_arg("X", "X and Y must be numbers"), number_arg("Y", "X and Y must be numbers")}},
         [](const ScriptCommand& s) { return touch_command(s, true); }},
        // Named "up" in the usage, but reads every phase, so a press without a place is told so.
        {{"touch",
          {ScriptArg{"up", ScriptArg::Kind::Choice, 0, 0, "down|move|up", ""},
           whole_arg("ID", 0, InputSystem::kMaxFingers - 1, kFingerRule)},
          only_up_without_place},
         [](const ScriptCommand& s) { return touch_command(s, false); }},
    };
    return rows;
}

// Each case writes its keyword and arguments in the order of the row in input_syntaxes, so a
// change to a row needs the same change here.
std::string InputCommand::script_line() const {
    std::vector<ScriptWord> w;
    auto add = [&](std::string text) { w.push_back({std::move(text), false}); };
    switch (kind) {
        case Kind::Pointer:
            add("pointer");
            add(phase_name(phase));
            add(number(position.x));
            add(number(position.y));
            break;
        case Kind::Touch:
            add("touch");
            add(phase_name(phase));
            add(std::to_string(finger));
            // The place is left out only for a release; a press or move gets its coordinates even
            // with keep_position set, since the short form accepts just "up". Letting go of finger
            // 2 this way gives the words touch, up and 2.
            if (keep_position && phase == PointerPhase::Up) break;
            add(number(position.x));
            add(number(position.y));
            break;
        case Kind::Key: add("key"); add(key_name(key)); break;
        case Kind::KeyDown: add("key"); add(key_name(key)); add("down"); break;
        case Kind::KeyUp: add("key"); add(key_name(key)); add("up"); break;
        case Kind::Pad: add("pad"); add(number(h)); add(number(v)); break;
        case Kind::Stick: add("stick"); add(name); add(number(h)); add(number(v)); break;
        case Kind::StickRelease: add("stick"); add(name); add("release"); break;
        case Kind::Click: add("click"); add(name); break;
        case Kind::Hold: add("hold"); add(name); break;
        case Kind::Release: add("release"); add(name); break;
    }
    return join_script_words(w);
}

std::optional<InputCommand> InputCommand::from(const ScriptCommand& command) {
    for (const InputSyntax& row : input_syntaxes())
        if (command.syntax == &row.syntax) return row.make(command);
    return std::nullopt;
}

// On failure the reason goes to error, which may be null; on success error is left as it was.
std::optional<InputCommand> InputCommand::parse(const std::string& line, std::string* error) {
    static const std::vector<const ScriptSyntax*> syntaxes = [] {
        std::vector<const ScriptSyntax*> all;
        for (const InputSyntax& row : input_syntaxes()) all.push_back(&row.syntax);
        return all;
    }();
    std::vector<ScriptWord> words;
    std::string wrong;
    ScriptCommand command;
    // A failed split does nothing more here and leaves wrong as the split filled it, so the later
    // steps never see half-split words.
    if (!split_script_line(line, words, wrong)) {
    } else if (words.empty()) {
        wrong = "no command";
    } else {
        wrong = parse_script_command(words, syntaxes, command);
    }
    if (!wrong.empty()) {
        if (error) *error = wrong;
        return std::nullopt;
    }
    return from(command);
}

// Splits at the first slash: "ship/gun/tip" looks for an object named "ship" and asks its
// transform for "gun/tip". Names may repeat, so the search goes on past a match that lacks the
// child or is inactive. The first active target wins; the first inactive one is given only if
// active_only is false.
GameObject* find_scene_object(const Engine& engine, const std::string& path, bool active_only) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    GameObject* inactive = nullptr;
    for (const auto& object : engine.objects()) {
        if (object->removal_pending() || object->name() != first) continue;
        GameObject* target = object.get();
        if (!rest.empty()) {
            Transform* found = object->transform()->find(rest);
            target = found ? found->game_object() : nullptr;
        }
        if (!target || target->removal_pending()) continue;
        if (target->active_in_hierarchy()) return target;
        if (!inactive) inactive = target;
    }
    return active_only ? nullptr : inactive;
}

// Works upwards, putting each parent's name in front. find_scene_object can read the result, but
// may return a different object where names repeat.
std::string object_path(const GameObject* object) {
    std::string path = object->name();
    for (const GameObject* up = object->parent(); up; up = up->parent()) path = up->name() + "/" + path;
    return path;
}

Button* find_usable_button(const Engine& engine, const std::string& path, std::string& error) {
    GameObject* object = find_scene_object(engine, path, true);
    if (!object) {
        // The second search accepts inactive objects, only to tell an object that is switched off
        // from a path that leads nowhere.
        error = find_scene_object(engine, path, false) ? quoted_script_word(path) + " is not active"
                                                       : "no object " + quoted_script_word(path);
        return nullptr;
    }
    auto* button = object->get_component<Button>();
    if (!button) error = "no button on " + quoted_script_word(path);
    else if (!button->enabled()) error = "the button on " + quoted_script_word(path) + " is disabled";
    else if (!button->interactable) error = "the button on " + quoted_script_word(path) + " is not interactable";
    else return button;
    return nullptr;
}

// True means the event was queued, not that it had an effect: a touch move for a finger that is
// not down is queued and later dropped by the InputSystem. The button kinds fail when
// find_usable_button does, with its reason in error.
bool apply_input_command(Engine& engine, const InputCommand& command, std::string& error) {
    switch (command.kind) {
        case InputCommand::Kind::Pointer: engine.service<InputSystem>().queue_pointer(command.phase, command.position); return true;
        case InputCommand::Kind::Key:
        // Key and KeyDown do the same here; whoever applies a Key owes the matching queue_key_up.
        case InputCommand::Kind::KeyDown: engine.service<InputSystem>().queue_key_down(command.key); return true;
        case InputCommand::Kind::KeyUp: engine.service<InputSystem>().queue_key_up(command.key); return true;
        case InputCommand::Kind::Pad: engine.service<InputSystem>().queue_pad_stick(command.h, command.v); return true;
        case InputCommand::Kind::Stick: engine.service<InputSystem>().hold_stick(command.name, command.h, command.v); return true;
        case InputCommand::Kind::StickRelease: engine.service<InputSystem>().release_stick(command.name); return true;
        case InputCommand::Kind::Touch:
            if (command.keep_position && command.phase == PointerPhase::Up)
                engine.service<InputSystem>().queue_touch_up(command.finger);
            else
                engine.service<InputSystem>().queue_touch(command.finger, command.phase, command.position);
            return true;
        case InputCommand::Kind::Click:
        case InputCommand::Kind::Hold:
        case InputCommand::Kind::Release: {
            Button* button = find_usable_button(engine, command.name, error);
            if (!button) return false;
            if (command.kind == InputCommand::Kind::Click) engine.service<UiSystem>().queue_click(button);
            if (command.kind == InputCommand::Kind::Hold) engine.service<UiSystem>().queue_press(button);
            if (command.kind == InputCommand::Kind::Release) engine.service<UiSystem>().queue_release(button);
            return true;
        }
    }
    return false;
}

// Entries of queue_ before head_ have been taken already; those from head_ on are waiting. Merging
// may touch only the waiting ones, as a command already applied can no longer be changed.
void CommandPacer::push(InputCommand command) {
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ >= 32 && 2 * head_ >= queue_.size()) {
        // Erasing from the front shifts the rest, so it waits until the taken part is at least 32
        // entries and half the queue: with head_ at 40, a queue of 70 is cut to 30, while one of
        // 100 is left.
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(head_));  // what was applied goes
        head_ = 0;
    }
    if (head_ < queue_.size()) {
        InputCommand& last = queue_.back();
        const bool both_moves = command.kind == InputCommand::Kind::Pointer && command.phase == PointerPhase::Move &&
                                last.kind == InputCommand::Kind::Pointer && last.phase == PointerPhase::Move;
        const bool same_stick = command.kind == InputCommand::Kind::Stick && last.kind == InputCommand::Kind::Stick &&
                                command.name == last.name;
        const bool both_pad = command.kind == InputCommand::Kind::Pad && last.kind == InputCommand::Kind::Pad;
        if (both_moves || same_stick || both_pad) {
            // With one command applied a frame, a fast drag would otherwise lag behind through old
            // positions. Only the directly preceding command is replaced, so the order against
            // presses and other commands is kept.
            last = std::move(command);
            return;
        }
        if (command.kind == InputCommand::Kind::Touch && command.phase == PointerPhase::Move) {
            // Looks back past other commands for this finger's latest entry, so two fingers
            // dragging in turn leave one waiting move each. It stops at a press or release,
            // because a move must not jump ahead of it. Comparing i before lowering it keeps the
            // unsigned index in range when head_ is 0.
            for (size_t i = queue_.size(); i-- > head_;) {
                InputCommand& waiting = queue_[i];
                if (waiting.kind != InputCommand::Kind::Touch || waiting.finger != command.finger) continue;
                if (waiting.phase != PointerPhase::Move) break;
                waiting = std::move(command);
                return;
            }
        }
        if (command.kind == InputCommand::Kind::KeyUp && last.kind == InputCommand::Kind::KeyDown && command.key == last.key) {
            // A press and release waiting side by side become one tap, which uses one turn instead
            // of two; key_to_release_ supplies the release.
            last.kind = InputCommand::Kind::Key;
            return;
        }
    }
    queue_.push_back(std::move(command));
}

// The key owed by the last tap goes up first, so tapping the same key again queues its release
// before its new press.
std::optional<InputCommand> CommandPacer::begin_frame(Engine& engine) {
    if (key_to_release_ != KeyCode::None) {
        engine.service<InputSystem>().queue_key_up(key_to_release_);
        key_to_release_ = KeyCode::None;
    }
    while (head_ < queue_.size()) {
        // head_ moves on before the command is tried, so one that fails is dropped rather than
        // retried, and the next gets its turn in the same frame.
        InputCommand command = std::move(queue_[head_++]);
        std::string error;
        if (!apply_input_command(engine, command, error)) continue;  // its button went away
        if (command.kind == InputCommand::Kind::Key) key_to_release_ = command.key;
        return command;
    }
    return std::nullopt;
}
