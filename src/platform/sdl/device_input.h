#pragma once
// Turns SDL's mouse, touch, keyboard and game-controller events into input commands.
//
//   mouse (left button), first finger   the primary pointer (touch)
//   arrows / WASD, left stick           the on-screen joystick "playerjoystick"
//   space, controller A                 fire (the button bound to DeviceAction::Fire)
//   F or left Ctrl held, controller X   the weapon, held
//   1..9, d-pad / right shoulder        pick a form (DeviceAction::Form with that number)
//   T, controller Y                     take off / land
//   P, controller Start                 pause
//   Escape, controller Back             the device back key
//
// While a modal panel is open (UiSystem::modal(): a full-screen ad in a window the player
// drives), the player's click or touch on its close button, Escape and the controller's B
// or Back close it, by a click queued on the UI directly; nothing else of the device reaches
// the game except the ends of what was held before (key, button and pointer releases), so
// nothing stays held. None of it is an input command, so none of it is recorded.

#include <SDL2/SDL.h>

#include <string>

#include "platform/systems/input_command.h"
#include "platform/systems/ui.h"

class DeviceInput {
public:
    static constexpr const char* kJoystickName = "playerjoystick";

    // Reads one event; window_size is the window in SDL's event coordinates, ui_size the UI's
    // screen in pixels (pointer positions are given in the latter). With ui, an open modal
    // panel of it takes the player's input first.
    void handle(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, CommandPacer& out, UiSystem* ui = nullptr);

private:
    void handle_modal(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, UiSystem& ui, Button& close,
                      CommandPacer& out);
    void pointer(PointerPhase phase, Vector2 position, CommandPacer& out);
    void key(SDL_Keycode key, bool down, CommandPacer& out);
    void controller_button(int button, bool down, CommandPacer& out);
    void update_stick(CommandPacer& out);
    void click(int action, int number, CommandPacer& out);
    void weapon(bool down, CommandPacer& out);

    bool pointer_held_ = false;
    bool modal_press_ = false;  // the mouse went down on an open modal panel
    SDL_FingerID finger_ = 0;
    bool finger_held_ = false;
    // Keyboard directions held, and the controller's left stick.
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    float pad_h_ = 0.0f, pad_v_ = 0.0f;
    float sent_h_ = 0.0f, sent_v_ = 0.0f;
    bool stick_sent_ = false;
    int weapon_sources_ = 0;   // keys and buttons holding the weapon now
    std::string weapon_path_;  // the button being held, released on the last let-go
};
