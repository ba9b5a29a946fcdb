#pragma once
// The weapon button and the weapon-change button, on the object tagged "controls" next to
// RoboTransformControler. While the fire button is held the selected launcher is put at the
// current form's "rocketnozzle" and asked to shoot every frame; its own fire rate decides
// which of those frames fire. The change button cycles weapons 0, 1, 2, 3, 0, ...

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

class WeaponController : public Behaviour {
public:
    std::vector<Ref<GameObject>> WeaponLists;     // the launchers, one per weapon (at least 4)
    std::vector<Ref<GameObject>> roboweaponlist;  // the weapon models on the robot, same order
    int CurrentWeapon = 0;                        // the selected weapon, 0..3
    std::vector<const Sprite*> images;            // the weapon button's picture per weapon
    Ref<GameObject> weaponsbuttons;               // the button whose image shows the weapon

    void start() override;
    void update() override;

    // The fire button: true while pressed, false once released.
    void onfireweapon(bool setcheckfire);
    // Aims the selected launcher from the current form's nozzle and makes it shoot.
    void fireweapon();
    // Selects the next weapon.
    void changeweaponsystem();
    // Selects weapon index and makes it shoot where it stands (computer-controlled shooters).
    void LaunchWeapon(int index);
    // Makes the selected weapon shoot where it stands.
    void LaunchWeapon();

    bool firing() const { return checkfire; }

private:
    void shoot(int index);

    bool checkfire = false;
};
