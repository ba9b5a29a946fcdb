#pragma once
// Destroys traffic cars. On a rocket it reacts to the rocket's own contacts; on the object
// tagged "controls" it is the destruction routine that DamageManager calls for a target that
// lost its last hit points. Either way the car is counted in
// the run's carshitcount (RunState::player), hidden, and replaced by an explosion and a wreck
// whose pieces burst apart and are removed 2 s later.

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

class RocketColisionChecker : public Behaviour {
public:
    const Prefab* bulletCarExplosion = nullptr;  // explosion placed where a car is destroyed
    const Prefab* dummyCar = nullptr;            // the wreck: a root with the car's pieces

    // The rocket touched something: only objects tagged "TrafficCar" are destroyed. The
    // rocket itself flies on.
    void on_collision_enter(const Collision& collision) override;

    // Destroys colinfo whatever its tag (DamageManager's way in).
    void show_damgaecar(GameObject* colinfo);

    // How long a wreck piece lasts, and the impulse ranges each piece is given.
    static constexpr float kPieceLifetime = 2.0f;
    static constexpr float kImpulseSide = 10.0f;  // x and z in -10..10
    static constexpr float kImpulseUp = 10.0f;    // y in 0..10

private:
    void destroycar(GameObject* car);
};
