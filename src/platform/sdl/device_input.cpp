/*
 * Turns SDL's mouse, touch, keyboard and controller events into InputCommands for the game and
 * pushes them to a CommandPacer. Events enter through handle, which scales positions to UI units
 * and passes them to pointer, touch, key or update_pad. These remember what the game was told is
 * down, so repeated downs and unmatched ups are dropped. While the UI has a modal panel,
 * handle_modal takes the events instead: it can click the panel's close button, and passes on to
 * the game just what ends a press, touch, key or stick tilt begun earlier.
 */
#include "platform/sdl/device_input.h"

#include <algorithm>
#include <cmath>

#include "platform/systems/control_binding.h"

namespace {

// Maps a raw stick value to -1 to 1 with a dead zone around the centre: 8000 gives 0.244 and so 0,
// while 10000 gives 0.305, rounded to 0.3. The range isn't stretched after the dead zone, so the
// smallest tilt reported is 0.25.
float controller_axis(Sint16 raw) {
    const float value = static_cast<float>(raw) / 32767.0f;
    if (std::fabs(value) < 0.25f) return 0.0f;
    return std::clamp(std::round(value * 20.0f) / 20.0f, -1.0f, 1.0f);  // steps of 0.05: a resting thumb sends nothing
}

// Keys the game may do something with: any it has a name for (the player can bind any of
// them), but the window's own (full screen), which it keeps to itself.
bool game_key(KeyCode key) { return key != KeyCode::None && !key_does(key, DeviceAction::FullScreen); }

}  // namespace

// The key's place on the keyboard decides, so bindings stay put when the layout changes. The
// symbol counts when SDL reports no place; a known place that key_at has no name for gives None
// without trying the symbol.
KeyCode DeviceInput::key_of(const SDL_Keysym& keysym) {
    if (keysym.scancode != SDL_SCANCODE_UNKNOWN) return key_at(keysym.scancode);
    return key_of(keysym.sym);
}

KeyCode DeviceInput::key_at(SDL_Scancode place) {
    // Relies on KeyCode listing A to Z in a row, as SDL does: the place of C is 2 after A, so it
    // becomes KeyCode::A + 2. The digits below need the same.
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (place - SDL_SCANCODE_A));
    // SDL's places run 1 to 9 and then 0, so 0 has its own case in the switch; its key symbols
    // start at 0 and need none.
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (place - SDL_SCANCODE_1));
    switch (place) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
        case SDL_SCANCODE_LEFT: return KeyCode::Left;
        case SDL_SCANCODE_RIGHT: return KeyCode::Right;
        case SDL_SCANCODE_UP: return KeyCode::Up;
        case SDL_SCANCODE_DOWN: return KeyCode::Down;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_F11: return KeyCode::F11;
        default: return KeyCode::None;
    }
}

// The inverse of key_at, by trying the places in order. Where two places share a key the lower one
// wins: Return gives the main Return key, not the keypad's Enter. Controller buttons have no place
// and give SDL_SCANCODE_UNKNOWN.
SDL_Scancode DeviceInput::place_of(KeyCode key) {
    for (int place = SDL_SCANCODE_A; place < SDL_NUM_SCANCODES; ++place)
        if (key_at(static_cast<SDL_Scancode>(place)) == key) return static_cast<SDL_Scancode>(place);
    return SDL_SCANCODE_UNKNOWN;
}

// Names the key as the current layout prints it: on a French layout KeyCode::A is labelled Q.
// Empty for a key with no place on the keyboard, such as a controller button.
std::string DeviceInput::label_of(KeyCode key) {
    const SDL_Scancode place = place_of(key);
    if (place == SDL_SCANCODE_UNKNOWN) return "";
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(place));
    return name ? name : "";
}

// Used by symbol when the event carries no place; the letter and digit ranges again rely on
// KeyCode's order.
KeyCode DeviceInput::key_of(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::Escape;  // the device's back key
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_F11: return KeyCode::F11;
        default: return KeyCode::None;
    }
}

// Buttons not listed give None, which key then ignores.
KeyCode DeviceInput::button_of(int controller_button) {
    switch (controller_button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::PadBack;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::PadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::PadLeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::PadRightStick;
        default: return KeyCode::None;
    }
}

void DeviceInput::handle(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, CommandPacer& out, UiSystem* ui) {
    // handle_modal calls back here without ui, which skips this check and lets the release reach
    // the game.
    if (ui)
        if (Button* close = ui->modal()) return handle_modal(event, window_size, ui_size, *ui, *close, out);
    // From window to UI units: a window 1600 wide over a UI 800 wide gives 0.5, so a click at x
    // 300 lands at 150. The floor of 1 avoids dividing by zero.
    const Vector2 scale{ui_size.x / std::max(window_size.x, 1.0f), ui_size.y / std::max(window_size.y, 1.0f)};
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches; those arrive as finger events too and
            // would count twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            modal_press_ = false;  // a press on a panel that has closed since ends here
            // Drops a second down while held and an up without a down, so the game sees them in
            // pairs.
            if ((event.type == SDL_MOUSEBUTTONDOWN) == pointer_held_) break;
            pointer_held_ = event.type == SDL_MOUSEBUTTONDOWN;
            pointer(pointer_held_ ? PointerPhase::Down : PointerPhase::Up,
                    {static_cast<float>(event.button.x) * scale.x, static_cast<float>(event.button.y) * scale.y}, out);
            break;
        case SDL_MOUSEMOTION:
            // Only drags matter to the game; hovering sends nothing (and records nothing).
            if (event.motion.which == SDL_TOUCH_MOUSEID || !pointer_held_) break;
            pointer(PointerPhase::Move,
                    {static_cast<float>(event.motion.x) * scale.x, static_cast<float>(event.motion.y) * scale.y}, out);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger positions are fractions of the window, so touch needs the UI's size rather
            // than scale.
            touch(event.tfinger, ui_size, out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat) break;
            key(key_of(event.key.keysym), event.type == SDL_KEYDOWN, out);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // An event carries one axis, so both are kept and sent together. SDL counts down as
            // positive; the minus makes up positive.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad_h_ = controller_axis(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad_v_ = -controller_axis(event.caxis.value);
            else break;
            update_pad(out);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            key(button_of(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN, out);
            break;
        default: break;
    }
}

// Presses begun before the panel opened are told apart by pointer_held_, the finger slots and
// held_: their release still goes to the game, which would otherwise think them down for good. New
// presses are not recorded there, so their release isn't sent.
void DeviceInput::handle_modal(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, UiSystem& ui, Button& close,
                               CommandPacer& out) {
    const Vector2 scale{ui_size.x / std::max(window_size.x, 1.0f), ui_size.y / std::max(window_size.y, 1.0f)};
    // Tests where the press ends, not where it began; a button without a RectTransform isn't
    // clicked this way.
    auto click_if_on_close = [&](Vector2 at) {
        if (const RectTransform* rect = close.get_component<RectTransform>(); rect && rect->screen_rect().contains(at))
            ui.queue_click(&close);
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Not set while an older press is held, so letting go of that one over the close
            // button doesn't click it.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !pointer_held_)
                modal_press_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_held_) {
                handle(event, window_size, ui_size, out);  // a press from before the panel ends
            } else if (modal_press_) {
                modal_press_ = false;
                click_if_on_close({static_cast<float>(event.button.x) * scale.x, static_cast<float>(event.button.y) * scale.y});
            }
            break;
        case SDL_FINGERUP:
            // A finger down from before the panel ends; one that went down on it may close it.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (finger_slot(event.tfinger.fingerId) >= 0) touch(event.tfinger, ui_size, out);
            else click_if_on_close({event.tfinger.x * ui_size.x, event.tfinger.y * ui_size.y});
            break;
        case SDL_KEYDOWN:
            // The key isn't added to held_, so its release later finds nothing to end and the game
            // never sees this Escape.
            if (!event.key.repeat && key_of(event.key.keysym) == KeyCode::Escape) ui.queue_click(&close);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B || event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                ui.queue_click(&close);
            break;
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONUP:
            // key passes on just the releases of keys in held_.
            handle(event, window_size, ui_size, out);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Kept up to date even though tilting isn't sent, so the first axis event after the
            // panel closes sends where both axes are now.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad_h_ = controller_axis(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad_v_ = -controller_axis(event.caxis.value);
            else break;
            // The stick coming to rest lets go; moving it steers nothing.
            if (pad_h_ == 0.0f && pad_v_ == 0.0f) update_pad(out);
            break;
        default: break;
    }
}

void DeviceInput::pointer(PointerPhase phase, Vector2 position, CommandPacer& out) {
    InputCommand command;
    command.kind = InputCommand::Kind::Pointer;
    command.phase = phase;
    // Whole UI units: 150.4 becomes 150.
    command.position = {std::round(position.x), std::round(position.y)};
    out.push(std::move(command));
}

// A released slot keeps its old id, so held must be checked as well. -1 means the game knows no
// such finger.
int DeviceInput::finger_slot(SDL_FingerID id) const {
    for (int slot = 0; slot < InputSystem::kMaxFingers; ++slot)
        if (fingers_[slot].held && fingers_[slot].id == id) return slot;
    return -1;
}

void DeviceInput::touch(const SDL_TouchFingerEvent& event, Vector2 ui_size, CommandPacer& out) {
    // The reverse of the mouse case: a touch SDL made out of the mouse is already handled as a
    // mouse event.
    if (event.touchId == SDL_MOUSE_TOUCHID) return;
    int slot = finger_slot(event.fingerId);
    PointerPhase phase = PointerPhase::Move;
    if (event.type == SDL_FINGERDOWN) {
        if (slot >= 0) return;  // down twice: the finger is down already
        // The lowest free id, so a recording names fingers 0, 1, 2 whatever the device calls them;
        // a finger beyond the last id plays no part.
        for (slot = 0; slot < InputSystem::kMaxFingers && fingers_[slot].held; ++slot) {}
        if (slot == InputSystem::kMaxFingers) return;
        fingers_[slot] = {event.fingerId, true};
        phase = PointerPhase::Down;
    } else if (slot < 0) {
        return;  // a finger that went down before the window had it, or beyond the last id
    } else if (event.type == SDL_FINGERUP) {
        // The slot is free for the next finger from here on, but its number still goes out with
        // this Up.
        fingers_[slot].held = false;
        phase = PointerPhase::Up;
    }
    InputCommand command;
    command.kind = InputCommand::Kind::Touch;
    command.phase = phase;
    command.finger = slot;
    command.position = {std::round(event.x * ui_size.x), std::round(event.y * ui_size.y)};
    out.push(std::move(command));
}

// Keyboard and controller share this path and held_. Two places with one KeyCode act as one key:
// with Return held, keypad Enter sends nothing, the first of them released sends KeyUp, and the
// second release is dropped.
void DeviceInput::key(KeyCode key, bool down, CommandPacer& out) {
    if (!game_key(key)) return;
    // Only a key sent down is sent up: one pressed while a modal panel had the input, or
    // before the window had the focus, was never the game's.
    const auto held = std::find(held_.begin(), held_.end(), key);
    // Equal means nothing changes: down and already held, or up and not held. Past this line, an
    // up has a valid held to erase.
    if (down == (held != held_.end())) return;
    if (down) held_.push_back(key);
    else held_.erase(held);
    InputCommand command;
    command.kind = down ? InputCommand::Kind::KeyDown : InputCommand::Kind::KeyUp;
    command.key = key;
    out.push(std::move(command));
}

void DeviceInput::update_pad(CommandPacer& out) {
    // Exact comparison works because controller_axis rounds to steps: raw 10000 and 10100 both
    // give 0.3, so a small wobble sends no command.
    if (pad_h_ == sent_h_ && pad_v_ == sent_v_) return;
    sent_h_ = pad_h_;
    sent_v_ = pad_v_;
    InputCommand command;
    command.kind = InputCommand::Kind::Pad;
    command.h = pad_h_;
    command.v = pad_v_;
    out.push(std::move(command));
}
