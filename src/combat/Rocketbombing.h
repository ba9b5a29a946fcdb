#pragma once
// The rocket launcher of one form, on its "rocketnozzle" child: copies the rocket template at
// the muzzle and sends it off along the muzzle's forward axis. The rocket then flies under
// physics; its RocketColisionChecker handles what it touches.

#include <cstdint>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

class Rocketbombing : public Behaviour {
public:
    const Prefab* bullet = nullptr;   // the rocket template; its root carries a Rigidbody
    Ref<GameObject> muzzlePoint;      // where rockets leave, and in which direction
    float speed = 10.0f;              // world units per second
    const AudioClip* rocketsound = nullptr;
    Ref<AudioSource> player;          // plays the launch sound

    // Launches one rocket.
    void onfirerocket();

private:
    // Its rockets fly one behind the other and never touch each other: one family of bodies.
    uint32_t family_ = 0;
};
