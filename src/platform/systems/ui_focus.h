#pragma once
// The keyboard's and controller's chosen button: on every screen that is not being played
// (a menu, a dialog, a level's pause or end), one button is chosen and drawn with a focus
// frame. The control table's menu rows move and press it: the directions move it to the
// nearest button that way, Tab to the next in reading order (Shift+Tab back), Return, Space
// or the controller's A press it, Backspace or B press the screen's Back (UiCancel).
//
// The chosen button lives in the topmost shown panel that holds the focus (UiPanel), else
// among the buttons of the screen outside panels. A screen with a shown steering control is
// being played: there is no chosen button and the keys keep their game meaning. The choice
// is on UiDefaultFocus, else the first button bound to Confirm, else the first button in
// reading order, until the player moves it; a panel that closes gives back the choice the
// screen under it had.
//
// A key of the control table that a shown control takes (Space ticks the consent box,
// Return leads on in a dialog) keeps doing that while the choice is where it started; once
// the player has moved the choice, the press keys press the chosen button.

#include <vector>

#include "platform/core/ref.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"

class UiFocus : public EngineService {
public:
    // Phase 1, before the control table's clicks: moves the choice with this frame's keys,
    // and presses with the keys the player's moved choice takes. Adds the keys it used to used.
    void take_moves(const InputSystem& input, std::vector<KeyCode>& used);
    // Phase 1, after the control table's clicks: presses with the press and back keys that no
    // control took.
    void take_presses(const InputSystem& input, std::vector<KeyCode>& used);

    // The chosen button shown now, or nullptr (no buttons, or a screen being played).
    Button* focused();
    // Chooses button (a click of the mouse chooses what it clicked, too).
    void choose(Button* button);
    // While suspended (a settings screen waits for the key to bind) the keys move and press
    // nothing.
    void set_suspended(bool suspended) { suspended_ = suspended; }
    // The buttons the choice moves among now, in drawing order.
    std::vector<Button*> candidates() const;

private:
    GameObject* layer_root() const;  // the panel the choice lives in; nullptr: the screen
    bool played() const;
    // The candidates into out (cleared first).
    void collect_candidates(std::vector<Button*>& out) const;
    // The keys of the rows whose controls are shown on this screen now, into claimed_.
    void find_claimed_keys();
    Button* pick_default(const std::vector<Button*>& buttons);
    // Updates the choice; buttons_ holds the candidates after it.
    void refresh();

    struct Remembered {
        Ref<GameObject> layer;  // empty Ref with screen = true: the screen outside panels
        bool screen = false;
        Ref<Button> button;
        bool moved = false;     // the player moved it from where it started
    };
    Remembered* memory_for(GameObject* layer);
    std::vector<Remembered> memory_;
    Ref<Button> current_;
    bool moved_ = false;
    bool suspended_ = false;
    // Kept between frames, so a frame allocates nothing.
    std::vector<Button*> buttons_, reading_;
    std::vector<KeyCode> claimed_;
};
