/*
 * Turns input commands into script lines and back, and feeds them to the engine. Text goes through
 * a word splitter and a strict parser into a command; a command then goes straight to the input or
 * UI system, which queues it. The pacer sits in front of that last step: it merges commands while
 * they wait and hands over at most one per frame, remembering a tapped key so that the next frame
 * can let it up. Its begin_frame must therefore run once before each engine frame.
 */
#include "platform/systems/input_command.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

namespace {

// Script arguments with spaces (or nothing at all) are written in double quotes.
std::string quoted(const std::string& word) {
    // The quotes keep an empty name as a word of its own; without them split_words would see one
    // word fewer and parse would reject the line.
    if (!word.empty() && word.find(' ') == std::string::npos && word.find('"') == std::string::npos) return word;
    return "\"" + word + "\"";
}

std::string number(float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

Button* usable_button(const std::string& path) {
    GameObject* object = find_active_path(path);
    Button* button = object ? object->get_component<Button>() : nullptr;
    return button && button->interactable && button->is_active_and_enabled() ? button : nullptr;
}

}  // namespace

// Keep the word order and count in step with parse, which tells the forms apart by them: a stick
// "Move" at 0.5, -1 gives "stick Move 0.5 -1", four words, while its release gives three.
std::string InputCommand::script_line() const {
    switch (kind) {
        case Kind::Pointer: {
            const char* phase_name = phase == PointerPhase::Down ? "down" : phase == PointerPhase::Move ? "move" : "up";
            return std::string("pointer ") + phase_name + " " + number(position.x) + " " + number(position.y);
        }
        case Kind::Key: return std::string("key ") + key_name(key);
        case Kind::KeyDown: return std::string("key ") + key_name(key) + " down";
        case Kind::KeyUp: return std::string("key ") + key_name(key) + " up";
        case Kind::Pad: return "pad " + number(h) + " " + number(v);
        case Kind::Stick: return "stick " + quoted(name) + " " + number(h) + " " + number(v);
        case Kind::StickRelease: return "stick " + quoted(name) + " release";
        case Kind::Click: return "click " + quoted(name);
        case Kind::Hold: return "hold " + quoted(name);
        case Kind::Release: return "release " + quoted(name);
    }
    return "";
}

namespace {

// Splits a script line into words; "double quoted" words may hold spaces.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // A # starts a comment only where a word would begin; inside a word, as in "a#b", it is an
        // ordinary character.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            // A missing closing quote makes the rest of the line one word. An empty pair of quotes
            // still yields an empty word, which is pushed like any other.
            const size_t end = line.find('"', i + 1);
            word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

// The whole word must be a finite number: "1x", "inf" and an empty word fail. The value is
// overwritten even then, so callers drop the command on false.
bool read_float(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && std::isfinite(value);
}

}  // namespace

// The word count is part of each match, so a line with a word too many or too few falls through to
// the final nullopt instead of being half read.
std::optional<InputCommand> InputCommand::parse(const std::string& line) {
    const std::vector<std::string> w = split_words(line);
    if (w.empty()) return std::nullopt;
    InputCommand c;
    if (w[0] == "pointer" && w.size() == 4) {
        c.kind = Kind::Pointer;
        if (w[1] == "down") c.phase = PointerPhase::Down;
        else if (w[1] == "move") c.phase = PointerPhase::Move;
        else if (w[1] == "up") c.phase = PointerPhase::Up;
        else return std::nullopt;
        if (!read_float(w[2], c.position.x) || !read_float(w[3], c.position.y)) return std::nullopt;
        return c;
    }
    if (w[0] == "key" && (w.size() == 2 || (w.size() == 3 && (w[2] == "down" || w[2] == "up")))) {
        c.kind = w.size() == 2 ? Kind::Key : w[2] == "down" ? Kind::KeyDown : Kind::KeyUp;
        c.key = key_from_name(w[1]);
        if (c.key == KeyCode::None) return std::nullopt;
        return c;
    }
    if (w[0] == "pad" && w.size() == 3) {
        c.kind = Kind::Pad;
        if (!read_float(w[1], c.h) || !read_float(w[2], c.v)) return std::nullopt;
        return c;
    }
    if (w[0] == "stick" && w.size() == 3 && w[2] == "release") {
        c.kind = Kind::StickRelease;
        c.name = w[1];
        return c;
    }
    if (w[0] == "stick" && w.size() == 4) {
        c.kind = Kind::Stick;
        c.name = w[1];
        if (!read_float(w[2], c.h) || !read_float(w[3], c.v)) return std::nullopt;
        return c;
    }
    if (w.size() == 2 && (w[0] == "click" || w[0] == "hold" || w[0] == "release")) {
        c.kind = w[0] == "click" ? Kind::Click : w[0] == "hold" ? Kind::Hold : Kind::Release;
        c.name = w[1];
        return c;
    }
    return std::nullopt;
}

GameObject* find_active_path(const std::string& path) {
    // The same search as the script's: any object named like the first step whose path leads
    // to an active object (so equal names elsewhere in the scene do not hide it).
    if (!Engine::exists()) return nullptr;
    // "HUD/Menu/Play" splits into "HUD" and "Menu/Play". With no slash, substr takes the whole
    // path as the first step and the object itself is the target.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (const auto& object : Engine::current().objects()) {
        if (object->removal_pending() || object->name() != first) continue;
        GameObject* target = object.get();
        if (!rest.empty()) {
            Transform* found = object->transform()->find(rest);
            target = found ? found->game_object() : nullptr;
        }
        if (target && !target->removal_pending() && target->active_in_hierarchy()) return target;
    }
    return nullptr;
}

// Builds the path from the leaf upwards: "Play", then "Menu/Play", then "HUD/Menu/Play". The
// object must not be null.
std::string object_path(const GameObject* object) {
    std::string path = object->name();
    for (const GameObject* up = object->parent(); up; up = up->parent()) path = up->name() + "/" + path;
    return path;
}

bool apply_input_command(Engine& engine, const InputCommand& command, std::string& error) {
    switch (command.kind) {
        case InputCommand::Kind::Pointer: engine.service<InputSystem>().queue_pointer(command.phase, command.position); return true;
        // A tap and a lasting press look the same here; only CommandPacer, or another caller,
        // makes the tap end.
        case InputCommand::Kind::Key:
        case InputCommand::Kind::KeyDown: engine.service<InputSystem>().queue_key_down(command.key); return true;
        case InputCommand::Kind::KeyUp: engine.service<InputSystem>().queue_key_up(command.key); return true;
        case InputCommand::Kind::Pad: engine.service<InputSystem>().queue_pad_stick(command.h, command.v); return true;
        case InputCommand::Kind::Stick: engine.service<InputSystem>().hold_stick(command.name, command.h, command.v); return true;
        case InputCommand::Kind::StickRelease: engine.service<InputSystem>().release_stick(command.name); return true;
        case InputCommand::Kind::Click:
        case InputCommand::Kind::Hold:
        case InputCommand::Kind::Release: {
            // The path is resolved when the command is applied, not when it was queued, so a
            // button hidden or disabled in between is refused here.
            Button* button = usable_button(command.name);
            if (!button) {
                error = "no active, interactable button at " + command.name;
                return false;
            }
            if (command.kind == InputCommand::Kind::Click) engine.service<UiSystem>().queue_click(button);
            if (command.kind == InputCommand::Kind::Hold) engine.service<UiSystem>().queue_press(button);
            if (command.kind == InputCommand::Kind::Release) engine.service<UiSystem>().queue_release(button);
            return true;
        }
    }
    return false;
}

// Only the last waiting command is compared, so merging never reorders input: down, move A, move
// B, up becomes down, move B, up, and a move after the up stays separate.
void CommandPacer::push(InputCommand command) {
    if (!queue_.empty()) {
        InputCommand& last = queue_.back();
        const bool both_moves = command.kind == InputCommand::Kind::Pointer && command.phase == PointerPhase::Move &&
                                last.kind == InputCommand::Kind::Pointer && last.phase == PointerPhase::Move;
        const bool same_stick = command.kind == InputCommand::Kind::Stick && last.kind == InputCommand::Kind::Stick &&
                                command.name == last.name;
        const bool both_pad = command.kind == InputCommand::Kind::Pad && last.kind == InputCommand::Kind::Pad;
        if (both_moves || same_stick || both_pad) {
            last = std::move(command);
            return;
        }
        // The press and release must be neighbours in the queue. With another command between them
        // both stay, and the key is held until the release has its turn.
        if (command.kind == InputCommand::Kind::KeyUp && last.kind == InputCommand::Kind::KeyDown && command.key == last.key) {
            last.kind = InputCommand::Kind::Key;
            return;
        }
    }
    queue_.push_back(std::move(command));
}

// The release goes in before the next command and does not use up the frame's turn: after "key
// space" and "key a", the second call queues space up and a down together. If the same key is
// tapped twice, this order puts its up ahead of its new down.
std::optional<InputCommand> CommandPacer::begin_frame(Engine& engine) {
    if (key_to_release_ != KeyCode::None) {
        engine.service<InputSystem>().queue_key_up(key_to_release_);
        key_to_release_ = KeyCode::None;
    }
    while (!queue_.empty()) {
        InputCommand command = std::move(queue_.front());
        queue_.pop_front();
        std::string error;
        // A refused command costs no frame; the loop tries the next one at once, and the refused
        // one is never returned to the recorder.
        if (!apply_input_command(engine, command, error)) continue;  // its button went away
        if (command.kind == InputCommand::Kind::Key) key_to_release_ = command.key;
        return command;
    }
    // Also reached when this call only let a key up; the recorder needs no line for that, since
    // "key space" already implies the release.
    return std::nullopt;
}
