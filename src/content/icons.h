#pragma once
// Pictures drawn in code for the buttons: no picture files ship for them. Each is a small
// RGBA picture on a clear background, light on dark so it reads on a button's face.

#include <memory>

#include "platform/systems/ui.h"

namespace icons {

// The weapon the change button shows: 0 machine gun, 1 cannon, 2 missile pod, 3 area blast
// (the WeaponController's order); nullptr for another index.
std::shared_ptr<Texture2D> weapon(int index);
// A padlock, gold on a dark rim: a control the player has not opened yet.
std::shared_ptr<Texture2D> padlock();

}  // namespace icons
