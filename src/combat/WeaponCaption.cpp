/*
 * Rereads CurrentWeapon every frame, so code that changes the selection need not notify the label;
 * an index outside names clears it.
 */
#include "combat/WeaponCaption.h"

#include "combat/WeaponController.h"

void WeaponCaption::late_update() {
    const WeaponController* w = weapons.get();
    Text* text = label.get();
    if (!w || !text) return;
    const int index = w->CurrentWeapon;
    text->text = index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : std::string();
}
