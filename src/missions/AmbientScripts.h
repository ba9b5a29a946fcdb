#pragma once
// Small behaviours that scenes attach to props, characters and cameras to bring a level or
// menu to life. None is called by other game code; each reacts to the engine's calls, and
// AnimationController also to the buttons or animation events the scene binds to it.

#include "platform/systems/animator.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/standins/vehicle.h"

// Copies an environment piece into place once, at its own position and rotation.
class env : public Behaviour {
public:
    const Prefab* enver = nullptr;

    void start() override;
};

// Keeps its object turned towards the player.
class Lookat : public Behaviour {
public:
    Ref<GameObject> player;

    void update() override;
};

// Spins its object about the world vertical axis while the primary pointer drags: one degree
// per pixel of horizontal drag.
class RotateController : public Behaviour {
public:
    void update() override;

private:
    Vector2 startPos{0.0f};  // pointer position at the last frame of the drag
};

// Fires the animator triggers "go" and "back" of its own object.
class AnimationController : public Behaviour {
public:
    void start() override;
    // Bound to buttons or animation events in the scene.
    void go();
    void back();

private:
    Ref<Animator> animator;
};

// Drives the animator float "runspeed" from a mode number: 0 stands, 1 runs, 2 runs backwards;
// any other value leaves the animator alone.
class animationchecker : public Behaviour {
public:
    int speed = 0;

    void start() override;
    void update() override;

private:
    Ref<Animator> anim;
};

// Spins a bike wheel with the bike's speed. The turn is per rendered frame, not per second,
// so the wheel spins faster at higher frame rates, as it always has.
class Transformback_Tire : public Behaviour {
public:
    static constexpr float kDegreesPerSpeedStep = 10.0f;  // times the fixed step and the speed

    Ref<BikeController> bikeScript;  // the bike form's controller

    void update() override;
};

// Moves its object at a constant velocity in world axes, in game time.
class Movement : public Behaviour {
public:
    Vector3 movementVector{0.0f};  // units per second

    void update() override;
};

// Carried by scene objects; does nothing.
class skyboxrotation : public Behaviour {
public:
    float speed = 0.0f;
};

// Carried by scene objects; does nothing.
class Takingvalues : public Behaviour {};
