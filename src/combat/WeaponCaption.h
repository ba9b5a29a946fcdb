#pragma once
// Shows the selected weapon's name on a label (the weapon change button's caption): the
// button's picture changes with the weapon, and its name says what the picture is.

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

class WeaponController;

class WeaponCaption : public Behaviour {
public:
    Ref<WeaponController> weapons;
    Ref<Text> label;
    std::vector<std::string> names;  // by weapon index; an index without one shows ""

    // Late, after the frame's button clicks changed the weapon.
    void late_update() override;
};
