#pragma once
// The combat templates a level copies, and the combat part of the player rig.
//
//   "Rocket"        Rigidbody (1 kg, no gravity), capsule along its forward axis,
//                   RocketColisionChecker (explosion and wreck below); removed after 5 s
//   "CarExplosion"  the effect where a car was destroyed; removed after 2 s
//   "DummyCar"      the wreck: a root with five pieces ("Body", "Hood", "Door_L", "Door_R",
//                   "Trunk"); the pieces have no colliders, so debris never deflects a
//                   rocket still in flight
// Rockets, explosions, wrecks, sparks and puffs are built in the objects of removed ones
// (Prefab::keep_removed); arm_player_rig fills those pools as the level loads.
//   "TrafficCar"    tag "TrafficCar", Rigidbody (5 kg), box collider, DamageManager
//   "Target"        a static box with a DamageManager
//   "Sparks", "Puff", "Splash"  looks only: a shot's strike (the launchers make one where a
//                   shot that does not explode hits), a rocket glancing off (ImpactPuff on
//                   the rocket), a form falling into the water (the water's fail zones)
//
// A rocket touching a car slows to a sixth of its speed (the car's momentum share) and flies
// on once the car is gone, so one rocket can destroy a row of cars.

#include <array>
#include <vector>

#include "platform/scene/engine.h"

class GameObject;
class RocketColisionChecker;
class Rocketbombing;
class WeaponController;
class WeaponLauncher;
struct PlayerRig;
struct Sprite;

namespace CombatTemplates {
const Prefab& Rocket();
const Prefab& CarExplosion();
const Prefab& Wreck();
const Prefab& TrafficCar();
const Prefab& Target();
// Where a shot strikes, where a rocket glances off, where a form falls into the water.
const Prefab& Sparks();
const Prefab& Puff();
const Prefab& Splash();

inline constexpr float kRocketLifetime = 5.0f;
// The objects a copy is made of, its looks included.
inline constexpr size_t kRocketObjects = 7;
inline constexpr size_t kExplosionObjects = 9;
inline constexpr size_t kWreckObjects = 6;
// Removed objects of the rockets, explosions and wrecks kept for the next copies, so that
// firing and destroying allocate nothing once a level has warmed up.
inline constexpr size_t kKeptRockets = 48 * kRocketObjects;
inline constexpr size_t kKeptExplosions = 16 * kExplosionObjects;
inline constexpr size_t kKeptWreckObjects = 16 * kWreckObjects;
inline constexpr float kExplosionLifetime = 2.0f;
inline constexpr float kTrafficCarMass = 5.0f;
}  // namespace CombatTemplates

// What arm_player_rig made.
struct CombatRig {
    RocketColisionChecker* checker = nullptr;       // on "controls"
    WeaponController* weapons = nullptr;            // on "controls"
    std::array<Rocketbombing*, 5> rockets{};        // on each form's "rocketnozzle"
    std::array<WeaponLauncher*, 4> launchers{};     // machine gun, cannon, missile pod, blast
    std::array<GameObject*, 4> robotWeapons{};      // the models on the robot; the first shown
    std::array<const Sprite*, 4> weaponSprites{};
    GameObject* weaponButton = nullptr;             // "btn_changeweapon": cycles the weapons
    GameObject* fireButton = nullptr;               // "btn_weaponfire": held to fire
};

// Gives the rig its weapons: a Rocketbombing on every nozzle (firing Rocket), the
// RocketColisionChecker and WeaponController on "controls", the four launchers, the robot's
// weapon models and the two weapon buttons under the game controls. Inside a build.
// The rocket button stays for the level to bind to RoboTransformControler::onfire.
CombatRig arm_player_rig(const PlayerRig& rig);
