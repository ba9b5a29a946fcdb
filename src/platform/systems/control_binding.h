#pragma once
// Which on-screen button a key or a controller button presses. A scene puts a ControlBinding
// next to a Button (fire, weapon, a form, take-off or landing, pause); the window then presses
// the first active, interactable button bound to the action, exactly as a click on it would.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

enum class DeviceAction {
    Fire,     // space, controller A: click
    Weapon,   // F or left Ctrl held, controller X held: hold, then release
    TakeOff,  // T, controller Y: click (bind both the take-off and the landing button)
    Form,     // number keys 1..9, controller d-pad and shoulder: click the button of that number
    Pause,    // P, controller Start: click
};

class ControlBinding : public Component {
public:
    DeviceAction action = DeviceAction::Fire;
    int number = 0;  // for DeviceAction::Form: the number key that picks this form

    ControlBinding();
    ~ControlBinding() override;
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;

    // The button the action presses now: bound, active and interactable; nullptr if none.
    static Button* find(DeviceAction action, int number = 0);
};

// Binds button's object to action (and form number); returns the binding.
ControlBinding* bind_control(GameObject* button_object, DeviceAction action, int number = 0);
