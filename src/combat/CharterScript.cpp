/*
 * Each frame update casts a ray from the offset position along the character's forward axis and
 * gives up the frame if the named obstacle is hit; otherwise Move takes one step. start has to
 * fill Targets first, since Move picks its goal from that list by counter. counter and isComplete
 * carry the progress of the walk from frame to frame.
 */
#include "combat/CharterScript.h"

#include <glm/geometric.hpp>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/scene/facades.h"

void CharterScript::start() {
    Targets.clear();
    if (GameObject* path = pathsGiven.get())
        for (GameObject* waypoint : path->children()) Targets.emplace_back(waypoint);
    counter = 0;
    pathMissing = Targets.empty();
    if (pathMissing) Debug::log_error("CharterScript on " + name() + ": no waypoints under pathsGiven; standing still");
}

void CharterScript::update() {
    const Vector3 origin = transform()->position() + frontoffSets;
    // The character's own colliders are passed through: the probe starts inside them.
    const bool blocked = Physics::raycast(origin, transform()->forward(), hit, kProbeLength, game_object()) &&
                         hit.game_object && hit.game_object->name() == kObstacleName;
    if (blocked) return;
    Move();
}

void CharterScript::Move() {
    if (isCollideWithPoliceCar) return;
    // Targets is public and may shrink after start, so the index is checked again at each step.
    if (pathMissing || counter < 0 || counter >= static_cast<int>(Targets.size())) return;
    GameObject* waypoint = Targets[static_cast<size_t>(counter)].get();
    if (!waypoint) return;  // removed from the scene: wait where we are

    const Vector3 target = waypoint->transform()->position();
    const Vector3 from = transform()->position();
    const Vector3 to_target = target - from;
    const float distance_left = glm::length(to_target);
    const float step = speed * Time::delta_time();
    // A step that would reach or pass the waypoint lands on it exactly: with 0.03 left and a step
    // of 0.05 there is no overshoot.
    const Vector3 now = (distance_left <= step || distance_left == 0.0f) ? target : from + to_target / distance_left * step;
    transform()->set_position(now);
    // Look along the ground only, so the character stays upright.
    transform()->look_at(Vector3(target.x, now.y, target.z));

    const bool arrived = glm::length(target - now) < kArrivedWithin;
    if (!arrived) return;
    if (!isComplete) {
        if (counter < static_cast<int>(Targets.size()) - 1)
            ++counter;
        else
            isComplete = true;
    } else {
        // The index stays on the last waypoint for one more arriving step before it wraps: 0, 1,
        // 2, 2, 0 for three waypoints.
        counter = 0;
        isComplete = false;
    }
}
