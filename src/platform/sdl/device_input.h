#pragma once
// Turns SDL's mouse, touch, keyboard and game-controller events into input commands:
//
//   mouse (left button)                 the mouse pointer ("pointer down X Y", ...)
//   each finger                         a pointer of its own ("touch down ID X Y", ...),
//                                       ID the lowest free of 0..9 while it is down
//   a key of the control table          "key NAME down" / "key NAME up" (a tap: "key NAME")
//   a controller button of the table    the same, named pad_a, pad_start, ...
//   the controller's left stick         "pad H V"
//
// What a key or button does is the control table's (control_binding.h), in the engine, so a
// recording holds what the player pressed and its replay does with it what the window did.
//
// While a modal panel is open (UiSystem::modal(): a full-screen ad in a window the player
// drives), the player's click or touch on its close button, Escape and the controller's B
// or Back close it, by a click queued on the UI directly; nothing else of the device reaches
// the game except the ends of what was held before (key, button and pointer releases, the
// stick coming to rest), so nothing stays held. None of the rest is an input command, so none
// of it is recorded.
//
// The mouse and the fingers are separate pointers and never stand in for each other: the
// mouse events SDL makes of touches, and the touches it makes of the mouse, are dropped.

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/systems/input_command.h"
#include "platform/systems/ui.h"

class DeviceInput {
public:
    // Reads one event; window_size is the window in SDL's event coordinates, ui_size the UI's
    // screen in pixels (pointer positions are given in the latter). With ui, an open modal
    // panel of it takes the player's input first.
    void handle(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, CommandPacer& out, UiSystem* ui = nullptr);

    // The game's key for a pressed key: by its place on the keyboard (WASD are the same keys
    // on any layout), by its symbol only when the event gives no place; None for one the
    // game has no name for.
    static KeyCode key_of(const SDL_Keysym& keysym);
    static KeyCode key_at(SDL_Scancode place);
    static KeyCode key_of(SDL_Keycode key);
    // The place of a game key, and the name the player's keyboard layout gives the key there
    // ("Z" for the key in W's place on a French keyboard); "" for none.
    static SDL_Scancode place_of(KeyCode key);
    static std::string label_of(KeyCode key);
    static KeyCode button_of(int controller_button);

private:
    void handle_modal(const SDL_Event& event, Vector2 window_size, Vector2 ui_size, UiSystem& ui, Button& close,
                      CommandPacer& out);
    void pointer(PointerPhase phase, Vector2 position, CommandPacer& out);
    void touch(const SDL_TouchFingerEvent& event, Vector2 ui_size, CommandPacer& out);
    // The slot of a finger down, or -1.
    int finger_slot(SDL_FingerID id) const;
    void key(KeyCode key, bool down, CommandPacer& out);
    void update_pad(CommandPacer& out);

    bool pointer_held_ = false;
    bool modal_press_ = false;  // the mouse went down on an open modal panel
    struct Finger {
        SDL_FingerID id = 0;
        bool held = false;
    };
    Finger fingers_[InputSystem::kMaxFingers];  // by the id the game knows the finger by
    float pad_h_ = 0.0f, pad_v_ = 0.0f;   // the controller's left stick now
    float sent_h_ = 0.0f, sent_v_ = 0.0f; // ... as last sent
    std::vector<KeyCode> held_;           // keys and buttons sent down and not yet up
};
