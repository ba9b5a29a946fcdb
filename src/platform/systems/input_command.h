#pragma once
// Device input as input-script commands. The window turns mouse, touch, keys and controller
// into these and delivers at most one per frame, as a script does; written down as script
// lines (--record), a session played in the window replays headless to the same end. Keys
// and controller buttons stay keys ("key space down", "key pad_a"): what they do is the
// control table's business (control_binding.h), the same for the window and for a script.

#include <cstdint>
#include <vector>
#include <optional>
#include <string>

#include "platform/systems/input.h"
#include "platform/systems/script_grammar.h"

class Engine;
class GameObject;

struct InputCommand {
    enum class Kind {
        Pointer,
        Key,      // down this frame, up the next ("key space")
        KeyDown,  // goes down and stays down ("key space down")
        KeyUp,    // goes up ("key space up")
        Pad,      // the controller's left stick ("pad 0.5 -1"; "pad 0 0" lets go)
        Stick, StickRelease, Click, Hold, Release,
        Touch,    // a finger goes down, moves or is let go ("touch down 0 200 600")
    };
    Kind kind = Kind::Pointer;
    PointerPhase phase = PointerPhase::Down;  // Pointer, Touch
    Vector2 position{0.0f};                   // Pointer, Touch: whole screen pixels
    int finger = 0;                           // Touch: 0 .. InputSystem::kMaxFingers - 1
    bool keep_position = false;               // Touch up: where the finger last was ("touch up 0")
    KeyCode key = KeyCode::None;              // Key, KeyDown, KeyUp
    std::string name;                         // Stick: joystick name; Click/Hold/Release: object path
    float h = 0.0f, v = 0.0f;                 // Stick and Pad, rounded to hundredths

    // The command as an input-script line ("pointer down 640 360", "key p", ...).
    std::string script_line() const;
    // Reads an input command's line, in the script grammar; nothing for any other line
    // (frames, expect, ...) or a malformed one, whose reason goes to error if given.
    static std::optional<InputCommand> parse(const std::string& line, std::string* error = nullptr);
    // The input command a line read against the table below is; nothing for other commands.
    static std::optional<InputCommand> from(const ScriptCommand& command);
};

// The input commands' rows of the script grammar: the device-side commands a script line
// can be. A new input command is a row here (and, if the window makes it, a Kind).
struct InputSyntax {
    ScriptSyntax syntax;
    InputCommand (*make)(const ScriptCommand& command);
};
const std::vector<InputSyntax>& input_syntaxes();

// A scene object by name or "Parent/Child/..." path: any object named like the first step
// whose path leads to an object, so equal names elsewhere in the scene do not hide it.
// Prefers an active object; with active_only false it falls back to an inactive one.
GameObject* find_scene_object(const Engine& engine, const std::string& path, bool active_only);
// The path of an object from its root, "Root/Child/Leaf", as find_scene_object reads it.
std::string object_path(const GameObject* object);

// The button that a click, hold or release at path reaches: on an active object, enabled and
// interactable. Else nullptr, with the reason ("no object \"Go\"", "the button on \"Go\" is
// disabled", ...) in error.
class Button;
Button* find_usable_button(const Engine& engine, const std::string& path, std::string& error);

// Hands a command to the engine for the next frame, as the script command of the same line
// does. A Key (a tap) goes down now; the caller lets it up before the following frame. False
// with a reason when the target is gone (no such active button, not interactable).
bool apply_input_command(Engine& engine, const InputCommand& command, std::string& error);

// Delivers device commands one per frame, as the script language does, so that the live
// session and its replay see the same input in the same frames.
class CommandPacer {
public:
    // Queues a command; a pointer move or stick change replaces one still waiting behind it,
    // a finger's move replaces that finger's move still waiting with no press or release of
    // it behind (so fingers moving together never pile up), and a key let go while its press
    // still waits becomes one tap ("key space").
    void push(InputCommand command);
    // Before a frame: lets up last frame's key, then applies the next command that still has a
    // target. Returns the applied command (for the recorder), or nothing.
    std::optional<InputCommand> begin_frame(Engine& engine);
    size_t waiting() const { return queue_.size() - head_; }

private:
    // The waiting commands are queue_[head_ ..]: a list with room kept, so that keys pressed
    // in play allocate nothing (a deque makes and frees a block every few commands).
    std::vector<InputCommand> queue_ = [] {
        std::vector<InputCommand> room;
        room.reserve(64);
        return room;
    }();
    size_t head_ = 0;
    KeyCode key_to_release_ = KeyCode::None;
};
