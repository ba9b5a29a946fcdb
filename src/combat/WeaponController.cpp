/*
 * Turns the fire button's state into shots. onfireweapon only stores a flag; update calls
 * fireweapon on each frame the flag is set, which aims the selected launcher and passes on to
 * shoot. Both LaunchWeapon overloads go straight to shoot without aiming. changeweaponsystem
 * advances CurrentWeapon and then updates the robot's models and the button image, whereas
 * LaunchWeapon(int) changes the selection and leaves both as they are.
 */
#include "combat/WeaponController.h"

#include "platform/core/log.h"
#include "platform/standins/weapons.h"
#include "player/RoboTransformControler.h"
#include "platform/scene/facades.h"

namespace {
// The length of the change button's cycle, independent of WeaponLists: the button does not reach a
// fifth launcher, and with a shorter list some selections fire nothing.
constexpr int kWeapons = 4;
}

void WeaponController::start() { checkfire = false; }

void WeaponController::update() {
    if (checkfire) fireweapon();
}

void WeaponController::onfireweapon(bool setcheckfire) { checkfire = setcheckfire; }

void WeaponController::fireweapon() {
    Debug::log("firebutton");
    // Every weapon fires from the current form's nozzle, in the nozzle's direction. Without
    // a nozzle (a scene error) nothing fires.
    RoboTransformControler* controler = get_component<RoboTransformControler>();
    // Read again at each shot, so a change of form moves the firing point with it.
    GameObject* form = controler ? controler->current_obj.get() : nullptr;
    GameObject* nozzle = form ? form->find_child("rocketnozzle") : nullptr;
    if (!nozzle || CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return;
    GameObject* launcher = WeaponLists[static_cast<size_t>(CurrentWeapon)].get();
    if (!launcher) return;
    launcher->transform()->set_position(nozzle->transform()->position());
    launcher->transform()->set_euler_angles(nozzle->transform()->euler_angles());
    shoot(CurrentWeapon);
}

void WeaponController::changeweaponsystem() {
    CurrentWeapon = CurrentWeapon + 1;
    // A selection outside 0..3 (a scene error) comes back to the first weapon too.
    if (CurrentWeapon >= kWeapons || CurrentWeapon < 0) CurrentWeapon = 0;
    const size_t current = static_cast<size_t>(CurrentWeapon);

    RoboTransformControler* controler = get_component<RoboTransformControler>();
    GameObject* form = controler ? controler->current_obj.get() : nullptr;
    if (form && (form->name() == "robo" || form->name() == "robot")) {
        // All models go off before one goes on, so no earlier selection stays visible, whichever
        // way it was made.
        for (const Ref<GameObject>& model : roboweaponlist)
            if (GameObject* m = model.get()) m->set_active(false);
        if (current < roboweaponlist.size())
            if (GameObject* m = roboweaponlist[current].get()) m->set_active(true);
    }
    if (GameObject* button = weaponsbuttons.get())
        if (Image* image = button->get_component<Image>(); image && current < images.size()) image->sprite = images[current];
}

void WeaponController::LaunchWeapon(int index) {
    CurrentWeapon = index;
    shoot(index);
}

void WeaponController::LaunchWeapon() { shoot(CurrentWeapon); }

void WeaponController::shoot(int index) {
    // LaunchWeapon passes its index on unchecked, so the range is tested here for all callers.
    if (index < 0 || index >= static_cast<int>(WeaponLists.size())) return;
    GameObject* entry = WeaponLists[static_cast<size_t>(index)].get();
    if (!entry) return;
    if (WeaponLauncher* launcher = entry->get_component<WeaponLauncher>()) launcher->shoot();
}
