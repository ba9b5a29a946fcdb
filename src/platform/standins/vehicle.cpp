/*
 * Drives an object over the ground from held controls, and trails a camera behind a target. Each
 * vehicle update first settles the signed speed from the pedals, then turns the object, then moves
 * it along its new heading, so steering takes effect in the same frame. Pedal and steer values
 * persist between frames until a setter or a disable changes them.
 */
#include "platform/standins/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"

void VehicleController::set_steer(float amount) { steer_ = std::clamp(amount, -1.0f, 1.0f); }

bool VehicleController::controls_live() const {
    if (!can_control) return false;
    const GameObject* shown = panel.get();
    return !shown || shown->active_in_hierarchy();
}

void VehicleController::update() {
    const float dt = Time::delta_time();
    if (dt <= 0.0f) return;

    // Controls that are not live count as released for this frame only; the stored values are kept
    // and apply again once the controls are live.
    bool accelerate = false, brake = false;
    float steer = 0.0f;
    if (controls_live()) {
        accelerate = accelerate_;
        brake = brake_;
        steer = steer_;
    }

    if (accelerate) {
        speed_ = std::min(max_speed, speed_ + acceleration * dt);
    } else if (brake) {
        // Braking stops at exactly 0 and reversing begins on a later frame: at speed 1 with
        // braking 30 and a 0.1 s frame the result is 0, not -2.
        speed_ = speed_ > 0.0f ? std::max(0.0f, speed_ - braking * dt)
                               : std::max(-max_reverse_speed, speed_ - acceleration * dt);
    } else if (speed_ > 0.0f) {
        speed_ = std::max(0.0f, speed_ - rolling_drag * dt);
    } else {
        speed_ = std::min(0.0f, speed_ + rolling_drag * dt);
    }
    if (speed_ == 0.0f) return;

    Transform* t = transform();
    // Steering bites in proportion to speed, up to full lock at a quarter of top speed, and
    // turns the other way when reversing, as a car does.
    const float grip = std::clamp(speed_ / std::max(0.01f, max_speed * 0.25f), -1.0f, 1.0f);
    if (steer != 0.0f) t->rotate({0.0f, steer * steer_rate * grip * dt, 0.0f}, Space::World);
    Vector3 heading = t->forward();
    heading.y = 0.0f;
    const float length = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    if (length < 1e-4f) return;  // pointing straight up or down: no ground heading
    // Dividing by the flattened length keeps the ground speed the same however far the object is
    // pitched.
    t->translate(heading * (speed_ * dt / length), Space::World);
}

void VehicleController::on_disable() {
    // Switched off (taking off, a transformation): the pedals are let go and it stops.
    accelerate_ = brake_ = false;
    steer_ = 0.0f;
    speed_ = 0.0f;
}

// Braking, rolling drag and the control flags keep the base class's defaults.
BikeController::BikeController() {
    max_speed = 32.0f;
    max_reverse_speed = 5.0f;
    acceleration = 16.0f;
    steer_rate = 85.0f;
}

void BikeCamera::late_update() {
    const GameObject* followed = target.get();
    if (!followed) return;
    const Transform* t = followed->transform();
    // Holds the target's forward direction, flattened and normalised below; subtracting it is what
    // places the camera behind.
    Vector3 back = t->forward();
    back.y = 0.0f;
    const float length = std::sqrt(back.x * back.x + back.z * back.z);
    back = length > 1e-4f ? back / length : math::kForward;
    const Vector3 wanted = t->position() - back * distance + math::kUp * height;
    // The share of the remaining way covered this frame: damping 5 over 0.02 s gives 0.1. The
    // clamp stops a long frame from carrying the camera past the wanted point.
    const float f = math::clamp01(damping * Time::delta_time());
    Transform* camera = transform();
    camera->set_position(camera->position() + (wanted - camera->position()) * f);
    camera->look_at(t->position());
}
