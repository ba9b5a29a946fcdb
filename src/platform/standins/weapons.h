#pragma once
// The weapon-system stand-in: launchers that limit themselves by their fire rate, projectiles
// that damage what they hit, explosions that damage everything in range, muzzle flashes.
//
// It knows no game: a launcher tells its shot listeners of every shot, once for its muzzle
// flash (after the log line "firebuttonin") and once for each projectile (after
// "firebuttonin2"), and asks its shooter_of hook whose colliders its projectiles pass
// through. Damage goes to the WeaponTarget of what is hit, found on the collider's object or
// the nearest ancestor that has one. The scene builder connects both to the game.

#include <functional>
#include <string>
#include <vector>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/core/math.h"

// Something weapons can damage: a behaviour of the game implements it.
class WeaponTarget {
public:
    virtual ~WeaponTarget() = default;
    // Takes damage hit points away.
    virtual void ApplyDamage(int damage) = 0;
};

enum class WeaponKind { MachineGun, Cannon, MissilePod, AreaBlast };

// One weapon, on its own scene object; it fires from its own position along its forward axis.
class WeaponLauncher : public Behaviour {
public:
    std::string weapon_name;
    float fire_interval = 0.1f;      // scaled seconds from one shot to the next
    int projectiles_per_shot = 1;
    float spread = 0.0f;             // degrees: each projectile turns by up to this, at random
    float projectile_speed = 100.0f; // world units per second
    float projectile_range = 200.0f; // a projectile that hits nothing vanishes this far away
    int damage = 10;                 // per projectile, or per target in a blast
    float blast_radius = 0.0f;       // > 0: projectiles explode where they hit
    float blast_force = 0.0f;        // impulse given to bodies at the centre of a blast
    const Prefab* projectile = nullptr;    // nullptr: the launcher creates no projectiles
    const Prefab* muzzle_flash = nullptr;  // nullptr: no flash
    const Prefab* blast_effect = nullptr;  // shown where a projectile explodes
    const Prefab* impact_effect = nullptr; // shown where a projectile that does not explode strikes
    float impact_lifetime = 0.4f;
    float flash_lifetime = 0.05f;
    const AudioClip* sound = nullptr;
    Ref<AudioSource> audio;          // plays sound at each shot

    // Sets the fire rate, projectile count, spread, speed, range and damage of a kind.
    void preset(WeaponKind kind);

    // Runs listener at every muzzle flash and every projectile a shot sends off.
    void add_shot_listener(std::function<void()> listener) { shot_listeners_.push_back(std::move(listener)); }
    // Answers whose colliders the projectiles pass through (the shooter's current body);
    // none when unset.
    std::function<GameObject*()> shooter_of;

    // Fires one shot if the fire rate allows it now; call it as often as you like.
    void shoot();
    // Shots fired so far.
    int shots() const { return shots_; }

private:
    void tell_listeners();

    std::vector<std::function<void()>> shot_listeners_;
    double next_shot_ = -1e30;
    int shots_ = 0;
};

// A projectile in flight: moves by its velocity every frame and sweeps a ray over the way,
// so fast ones cannot pass through thin targets.
class Projectile : public Behaviour {
public:
    Vector3 velocity{0.0f};
    int damage = 10;
    float range = 200.0f;
    float blast_radius = 0.0f;
    float blast_force = 0.0f;
    const Prefab* blast_effect = nullptr;
    const Prefab* impact_effect = nullptr;
    float impact_lifetime = 0.4f;
    Ref<GameObject> shooter;  // it passes through the shooter's own colliders

    void update() override;

private:
    float travelled_ = 0.0f;
};

namespace Weapons {
// The WeaponTarget of a hit object: its own or its nearest ancestor's; nullptr if none.
WeaponTarget* target_of(GameObject* hit);
// Damages every target with a collider of engine's world within radius of center once, and
// pushes the bodies there away from it.
void area_damage(Engine& engine, const Vector3& center, float radius, int damage, float force = 0.0f);
// The same in the current engine, for the game.
void area_damage(const Vector3& center, float radius, int damage, float force = 0.0f);

// Default templates: a projectile (bare, or with the look of a kind: a machine gun's tracer,
// a cannon's glowing shell, a pod's small missile with its flame, a ball of energy), a
// muzzle flash and a blast that swell and fade; the launcher removes each.
const Prefab& projectile_template();
const Prefab& projectile_template(WeaponKind kind);
const Prefab& muzzle_flash_template();
const Prefab& blast_template();
// A launcher object of a kind with the default templates (its kind's projectile), in engine
// (or the parent's engine, or the current one).
GameObject* make_launcher(Engine& engine, WeaponKind kind, const std::string& name, GameObject* parent = nullptr);
GameObject* make_launcher(WeaponKind kind, const std::string& name, GameObject* parent = nullptr);
}  // namespace Weapons
