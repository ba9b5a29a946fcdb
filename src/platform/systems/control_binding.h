#pragma once
// The game's controls: one table of which key and which controller button does what, and the
// on-screen controls each action presses. The window's keys and a script's `key` lines both
// arrive as keys in the input system, and this table turns them into presses of the bound
// on-screen controls in the same frame, so a key does the same wherever it comes from and a
// recording holds the keys the player pressed.
//
// A scene puts a ControlBinding next to a Button (fire, a form, take-off, pause, ...) or an
// on-screen joystick. A key of a clicking action clicks the first bound button that is shown,
// interactable and live, exactly as a click on it would; a held action presses it while the
// key is held and releases it when the key goes up (or when it stops being the one to press).
// The directions (arrows, WASD, the controller's left stick) work the first shown, live
// control bound to steering, in the order the bindings were made: a joystick gets the
// direction as its axes; driving buttons (accelerate, brake, left, right) are held while
// their direction is.

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"

enum class DeviceAction {
    Steer,         // a joystick: the directions are its axes
    DriveForward,  // a held driving button: while the direction up is held
    DriveBack,     // ... down
    DriveLeft,     // ... left
    DriveRight,    // ... right
    Fire,          // click
    Weapon,        // held
    ChangeWeapon,  // click
    Form,          // click the button of that form number
    TakeOff,       // click (bind both the take-off and the landing button)
    Hover,         // click
    Pause,         // click (bind the pause button and the pause dialog's resume button)
    Confirm,       // click: a dialog's button that leads on (start, next, retry)
    Back,          // the device back key, Escape, which the game reads itself
    FullScreen,    // the window's own
    MenuMove,      // the chosen button of a menu (ui_focus.h): up, down, left, right, next
    MenuPress,     // press the chosen button
    MenuBack,      // press the screen's Back
};

// One row of the control table.
struct ControlRow {
    DeviceAction action;
    const char* what;              // the action, as the README's key table names it
    std::vector<KeyCode> keys;     // the keyboard's keys; for Form the n-th picks form n
    std::vector<KeyCode> buttons;  // the controller's buttons; for Form likewise
    bool left_stick = false;       // the controller's left stick does it too
};

// The name a row is stored by ("fire", "menu_press"): kept when rows are added or moved.
const char* action_id(DeviceAction action);

// The default table. Every row, in the order a key is offered to them: a key that appears in two rows (the
// controller's A fires, and leads on in a dialog) does the first row's action when one of its
// controls is shown, else the next one's.
const std::vector<ControlRow>& control_table();

// The table in force in an engine: the defaults with the player's own keys in their places.
// A key is one slot of a row's keyboard or controller list; rebinding a slot to a key another
// slot of the same kind already has swaps the two, so no action loses its last key to another
// and no key does two things it didn't before.
class ControlKeys : public EngineService {
public:
    const std::vector<ControlRow>& table() const { return table_; }
    // Puts key in slot of the action's keyboard (controller false) or controller list; false
    // if there is no such slot or the key is of the other kind.
    bool rebind(DeviceAction action, bool controller, size_t slot, KeyCode key);
    void reset() { table_ = control_table(); }
    // The slots that differ from the defaults, as "row.kind.slot=name" words separated by
    // spaces ("fire.key.0=g"), for the stored settings; load reads them back (a row also by
    // its place in the table), skipping words it can't use (and saying which in error). An
    // empty text is the defaults.
    std::string saved() const;
    bool load(const std::string& text, std::string& error);

    // The name a key is shown by: the window gives the player's keyboard layout's ("Z" for the
    // key in W's place on a French keyboard); without one, the key's own name in capitals.
    std::function<std::string(KeyCode)> key_label;
    std::string label_of(KeyCode key) const;

private:
    std::vector<ControlRow> table_ = control_table();
};

// Whether key is one of the controller's buttons.
bool is_controller_key(KeyCode key);

// The key that key also counts as in table: every key of the Back row is the back key, Escape,
// which the game reads itself (and which stays the back key, as a device's is); None if it
// counts only as itself.
KeyCode key_standing_for(const std::vector<ControlRow>& table, KeyCode key);

// Whether key is bound to action in the table in force (that of the current engine, else the
// defaults).
bool key_does(KeyCode key, DeviceAction action);

class ControlBinding : public Component {
public:
    DeviceAction action = DeviceAction::Fire;
    int number = 0;               // for DeviceAction::Form: the form number the keys pick
    std::function<bool()> live;   // the binding counts only while this is true; empty: always

    // The engine lists the bindings in the order they were made.
    using ListedAs = ControlBinding;

    // Shown (its object active), not being removed, and live.
    bool usable() const;
    // The button the action presses now in engine: bound, usable, interactable; nullptr if
    // none.
    static Button* find(const Engine& engine, DeviceAction action, int number = 0);
};

// Binds object (a button or a joystick) to action (and form number); returns the binding.
ControlBinding* bind_control(GameObject* object, DeviceAction action, int number = 0,
                             std::function<bool()> live = {});

// Turns this frame's keys into presses of the bound controls; the input system runs it at the
// end of phase 1, and the presses and clicks it queues run in phase 4 of the same frame.
class ControlSystem : public EngineService {
public:
    void take_frame(const InputSystem& input);

    // The directions' axes when stick is the control they work this frame and one is held;
    // false otherwise.
    bool steering(const GameObject* stick, float& h, float& v) const;

    // Waits for the key to bind (controller: a controller button) from the next frame on:
    // until one goes down, the keys press, move and hold nothing, so the key to bind does
    // nothing else. Escape ends the wait as well; captured() gives the key once.
    void capture(bool controller);
    void cancel_capture() { capturing_ = false; }
    bool capturing() const { return capturing_; }
    KeyCode captured() { return std::exchange(captured_, KeyCode::None); }

private:
    enum Held { HeldWeapon, HeldForward, HeldBack, HeldLeft, HeldRight, HeldCount };
    void click_actions(const InputSystem& input, std::vector<KeyCode>& used);
    // take_frame's keys a control or menu took this frame, with room kept.
    std::vector<KeyCode> used_keys_ = [] {
        std::vector<KeyCode> room;
        room.reserve(16);
        return room;
    }();
    void hold(Held slot, Button* wanted);

    bool take_capture(const InputSystem& input);

    bool capturing_ = false, capture_controller_ = false;
    KeyCode captured_ = KeyCode::None;
    Ref<GameObject> steered_;   // the joystick the directions work this frame
    Vector2 direction_{0.0f};
    std::array<Ref<Button>, HeldCount> held_;  // the buttons held down by keys now
};
