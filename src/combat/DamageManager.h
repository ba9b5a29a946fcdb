#pragma once
// Hit points of a target the weapon system can destroy (a traffic car). Projectiles call
// ApplyDamage on what they hit, explosions on everything in range. At zero the target is
// counted and replaced by its wreck through the RocketColisionChecker on the object tagged
// "controls", then hidden. Enabling the object again revives it with full hit points, so a
// pooled car can be destroyed and counted again.

#include <vector>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/standins/weapons.h"

class DamageManager : public Behaviour, public WeaponTarget {
public:
    std::vector<const AudioClip*> HitSound;  // one of them plays at each hit; may be empty
    int HP = 100;

    void on_enable() override;
    void start() override;

    // Takes damage hit points away; ignored once HP is negative.
    void ApplyDamage(int damage) override;

    bool alive() const { return checkonetime; }

private:
    void Dead();

    bool checkonetime = true;  // true until the target has died
};
