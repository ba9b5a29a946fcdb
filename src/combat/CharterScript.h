#pragma once
// A character that walks a loop of waypoints (the children of pathsGiven, in child order),
// facing where it goes, and halts while the police car's body is right in front of it.

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/physics.h"

class CharterScript : public Behaviour {
public:
    static constexpr float kProbeLength = 6.0f;    // how far ahead the obstacle probe looks
    static constexpr float kArrivedWithin = 0.1f;  // a waypoint closer than this is reached
    // The collider name of the obstacle the character waits for.
    static constexpr const char* kObstacleName = "pasted__polySurface1";

    float speed = 1.0f;                   // units per second
    std::vector<Ref<GameObject>> Targets; // the waypoints, collected at start
    Ref<GameObject> pathsGiven;           // parent of the waypoints
    Vector3 frontoffSets{0.0f};           // from the position to the probe's origin, world axes
    bool isCollideWithPoliceCar = false;  // while true the character stands; set by the scene

    void start() override;
    void update() override;
    // Contacts change nothing: only the probe and the scene's flag stop the character.
    void on_collision_enter(const Collision&) override {}

    // One step towards the current waypoint; the next one once it is reached.
    void Move();

    // For tests.
    int currentWaypoint() const { return counter; }
    bool pathComplete() const { return isComplete; }

private:
    RaycastHit hit;            // result of the last obstacle probe
    bool isComplete = false;   // the last waypoint was reached; the walk restarts next
    int counter = 0;           // index of the waypoint being walked to
    bool pathMissing = false;  // reported once at start; the character then stands
};
