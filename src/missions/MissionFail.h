#pragma once
// A fail zone (water, the map's edge): a trigger volume that fails the mission when the
// player's collider, tagged "Player", enters it. Anything else passes unnoticed. The
// dialogs fail a level once, so entering again only writes the log lines.
//
// Water is seen before it is told: a zone that sinks throws the splash where the form went
// in and lets the form sink for sinkSeconds before the failure panel opens.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

class MissionFail : public Behaviour {
public:
    // What the failure panel says when this zone fails the level ("" : nothing).
    std::string reason;
    // Water: the splash and the sinking come first.
    bool sinks = false;
    const Prefab* splash = nullptr;  // copied where the form meets the water
    float sinkSeconds = 1.2f;        // scaled seconds from the splash to the panel
    // The map's edge: the edge warning watches the form's way towards this zone.
    bool warnsAhead = false;

    void on_trigger_enter(Collider& other) override;

    // True from the form's entry into a sinking zone until the panel opens.
    bool sinking() const { return sinking_; }

private:
    void fail();

    bool sinking_ = false;
};

// A form that went into the water: it stops, its controls let go of it and it goes down.
class Sinking : public Behaviour {
public:
    float speed = 3.5f;   // metres per second downwards: under before the panel opens
    float depth = 6.0f;   // metres below where it went in, where it stays
    float lean_degrees = 24.0f;  // how far it tips forward going down

    void start() override;
    void update() override;

private:
    float sunk_ = 0.0f;
    float elapsed_ = 0.0f;
    float leaned_ = 0.0f;
};
