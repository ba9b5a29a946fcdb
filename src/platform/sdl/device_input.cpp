#include "platform/sdl/device_input.h"

#include <algorithm>
#include <cmath>

#include "platform/systems/control_binding.h"

namespace {

// Sticks report hundredths, as scripts write them; the controller also gets a dead zone.
float round_axis(float value) { return std::round(std::clamp(value, -1.0f, 1.0f) * 100.0f) / 100.0f; }

float controller_axis(Sint16 raw) {
    const float value = static_cast<float>(raw) / 32767.0f;
    if (std::fabs(value) < 0.25f) return 0.0f;
    return std::round(value * 20.0f) / 20.0f;  // steps of 0.05: a resting thumb sends nothing
}

InputCommand button_command(InputCommand::Kind kind, const Button* button) {
    InputCommand command;
    command.kind = kind;
    command.name = object_path(button->game_object());
    return command;
}

InputCommand key_command(KeyCode key) {
    InputCommand command;
    command.kind = InputCommand::Kind::Key;
    command.key = key;
    return command;
}

// The device's back key is Escape, wherever it comes from.
InputCommand back_key() { return key_command(KeyCode::Escape); }

}  // namespace

void DeviceInput::handle(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, CommandPacer& out, UiSystem* ui) {
    if (ui)
        if (Button* close = ui->modal()) return handle_modal(event, window_size, ui_size, *ui, *close, out);
    const Vector2 scale{ui_size.x / std::max(window_size.x, 1.0f), ui_size.y / std::max(window_size.y, 1.0f)};
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            modal_press_ = false;  // a press on a panel that has closed since ends here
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
        case SDL_FINGERUP: {
            // The first finger down is the primary pointer until it lifts.
            const Vector2 at{event.tfinger.x * ui_size.x, event.tfinger.y * ui_size.y};
            if (event.type == SDL_FINGERDOWN && !finger_held_ && !pointer_held_) {
                finger_held_ = true;
                finger_ = event.tfinger.fingerId;
                pointer(PointerPhase::Down, at, out);
            } else if (finger_held_ && event.tfinger.fingerId == finger_) {
                if (event.type == SDL_FINGERUP) finger_held_ = false;
                pointer(event.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, at, out);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat) break;
            key(event.key.keysym.sym, event.type == SDL_KEYDOWN, out);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad_h_ = controller_axis(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad_v_ = -controller_axis(event.caxis.value);
            else break;
            update_stick(out);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controller_button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, out);
            break;
        default: break;
    }
}

void DeviceInput::handle_modal(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, UiSystem& ui, Button& close,
                               CommandPacer& out) {
    const Vector2 scale{ui_size.x / std::max(window_size.x, 1.0f), ui_size.y / std::max(window_size.y, 1.0f)};
    auto click_if_on_close = [&](Vector2 at) {
        if (const RectTransform* rect = close.get_component<RectTransform>(); rect && rect->screen_rect().contains(at))
            ui.queue_click(&close);
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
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
            if (finger_held_ && event.tfinger.fingerId == finger_) handle(event, window_size, ui_size, out);
            else if (!finger_held_ && !pointer_held_) click_if_on_close({event.tfinger.x * ui_size.x, event.tfinger.y * ui_size.y});
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                ui.queue_click(&close);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B || event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                ui.queue_click(&close);
            break;
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONUP:
            handle(event, window_size, ui_size, out);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad_h_ = controller_axis(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad_v_ = -controller_axis(event.caxis.value);
            else break;
            // The stick coming to rest lets go of the joystick; moving it steers nothing.
            if (pad_h_ == 0.0f && pad_v_ == 0.0f) update_stick(out);
            break;
        default: break;
    }
}

void DeviceInput::pointer(PointerPhase phase, Vector2 position, CommandPacer& out) {
    InputCommand command;
    command.kind = InputCommand::Kind::Pointer;
    command.phase = phase;
    command.position = {std::round(position.x), std::round(position.y)};
    out.push(std::move(command));
}

void DeviceInput::click(int action, int number, CommandPacer& out) {
    if (Button* button = ControlBinding::find(static_cast<DeviceAction>(action), number))
        out.push(button_command(InputCommand::Kind::Click, button));
}

void DeviceInput::weapon(bool down, CommandPacer& out) {
    if (down) {
        if (weapon_sources_++ > 0) return;
        if (Button* button = ControlBinding::find(DeviceAction::Weapon)) {
            weapon_path_ = object_path(button->game_object());
            out.push(button_command(InputCommand::Kind::Hold, button));
        }
        return;
    }
    if (weapon_sources_ == 0 || --weapon_sources_ > 0 || weapon_path_.empty()) return;
    InputCommand command;
    command.kind = InputCommand::Kind::Release;
    command.name = weapon_path_;
    weapon_path_.clear();
    out.push(std::move(command));
}

void DeviceInput::key(SDL_Keycode key, bool down, CommandPacer& out) {
    // The left and right arrows also go to the game as keys (the horse picker steps with
    // them), besides steering the on-screen stick as A and D do.
    if (down && (key == SDLK_LEFT || key == SDLK_RIGHT)) out.push(key_command(key == SDLK_LEFT ? KeyCode::Left : KeyCode::Right));
    switch (key) {
        case SDLK_LEFT: case SDLK_a: left_ = down; update_stick(out); return;
        case SDLK_RIGHT: case SDLK_d: right_ = down; update_stick(out); return;
        case SDLK_UP: case SDLK_w: up_ = down; update_stick(out); return;
        case SDLK_DOWN: case SDLK_s: down_ = down; update_stick(out); return;
        case SDLK_f: case SDLK_LCTRL: weapon(down, out); return;
        default: break;
    }
    if (!down) return;
    if (key >= SDLK_1 && key <= SDLK_9) {
        click(static_cast<int>(DeviceAction::Form), static_cast<int>(key - SDLK_0), out);
        return;
    }
    switch (key) {
        case SDLK_SPACE: click(static_cast<int>(DeviceAction::Fire), 0, out); break;
        case SDLK_t: click(static_cast<int>(DeviceAction::TakeOff), 0, out); break;
        case SDLK_p: click(static_cast<int>(DeviceAction::Pause), 0, out); break;
        case SDLK_ESCAPE: case SDLK_AC_BACK: out.push(back_key()); break;
        default: break;
    }
}

void DeviceInput::controller_button(int button, bool down, CommandPacer& out) {
    if (button == SDL_CONTROLLER_BUTTON_X) {
        weapon(down, out);
        return;
    }
    if (!down) return;
    // The d-pad and the right shoulder pick the forms in the order of the number keys.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: click(static_cast<int>(DeviceAction::Fire), 0, out); break;
        case SDL_CONTROLLER_BUTTON_Y: click(static_cast<int>(DeviceAction::TakeOff), 0, out); break;
        case SDL_CONTROLLER_BUTTON_START: click(static_cast<int>(DeviceAction::Pause), 0, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: click(static_cast<int>(DeviceAction::Form), 1, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            if (!ControlBinding::find(DeviceAction::Form, 2)) out.push(key_command(KeyCode::Right));
            else click(static_cast<int>(DeviceAction::Form), 2, out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: click(static_cast<int>(DeviceAction::Form), 3, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            // Where no form button takes it (a menu), the d-pad's sides are the arrow keys.
            if (!ControlBinding::find(DeviceAction::Form, 4)) out.push(key_command(KeyCode::Left));
            else click(static_cast<int>(DeviceAction::Form), 4, out);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: click(static_cast<int>(DeviceAction::Form), 5, out); break;
        case SDL_CONTROLLER_BUTTON_BACK: out.push(back_key()); break;
        default: break;
    }
}

void DeviceInput::update_stick(CommandPacer& out) {
    // The keyboard wins while a direction key is held; otherwise the controller's stick.
    float h = static_cast<float>(right_) - static_cast<float>(left_);
    float v = static_cast<float>(up_) - static_cast<float>(down_);
    if (!left_ && !right_ && !up_ && !down_) {
        h = pad_h_;
        v = pad_v_;
    }
    h = round_axis(h);
    v = round_axis(v);
    const bool centred = h == 0.0f && v == 0.0f;
    if (stick_sent_ && h == sent_h_ && v == sent_v_) return;
    if (!stick_sent_ && centred) return;
    InputCommand command;
    command.name = kJoystickName;
    if (centred) {
        command.kind = InputCommand::Kind::StickRelease;
        stick_sent_ = false;
    } else {
        command.kind = InputCommand::Kind::Stick;
        command.h = h;
        command.v = v;
        stick_sent_ = true;
    }
    sent_h_ = h;
    sent_v_ = v;
    out.push(std::move(command));
}
