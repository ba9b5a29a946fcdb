#include "camera/SmoothFollow.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

void SmoothFollow::CameraSwitch(GameObject* setcam, float setdistance, float setheight) {
    target = setcam;
    distance = setdistance;
    height = setheight;
    switched_ = true;
}

void SmoothFollow::player_cams() { CameraSwitch(playercam.get(), 0.0f, 0.0f); }
void SmoothFollow::player_cams1() { CameraSwitch(playercam1.get(), 9.0f, 3.0f); }
void SmoothFollow::Truck_Cam_rotation() { CameraSwitch(truck_camrotation.get(), 4.52f, 1.79f); }

GameObject* SmoothFollow::form_of(GameObject* target) {
    GameObject* form = target;
    while (form && form->parent()) form = form->parent();
    return form;
}

namespace {
float smoothstep(float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}
}  // namespace

void SmoothFollow::late_update() {
    GameObject* followed = target.get();
    if (!followed) return;
    const Transform* t = followed->transform();
    Transform* camera = transform();
    const float dt = Time::delta_time();

    // Heading and height glide from the wanted place of the last step, unless something else
    // moved the camera since: then from where it stands.
    const bool mine = placed_ && camera->position() == placed_at_;
    const Vector3 target_position = t->position();
    const float wantedRotationAngle = t->euler_angles().y + X;
    const float wantedHeight = target_position.y + height;
    float currentRotationAngle = mine ? heading_ : camera->euler_angles().y;
    float currentHeight = mine ? wanted_height_ : camera->position().y;

    currentRotationAngle = math::lerp_angle(currentRotationAngle, wantedRotationAngle, rotationDamping * dt);
    currentHeight = math::lerp(currentHeight, wantedHeight, heightDamping * dt);
    heading_ = currentRotationAngle;
    wanted_height_ = currentHeight;

    const Quaternion currentRotation = math::euler({0.0f, currentRotationAngle, 0.0f});
    Vector3 position = target_position - (currentRotation * math::kForward) * distance;
    position.y = currentHeight;
    Vector3 look = target_position;

    // From here on the view, not the wanted place: where the camera can stand to see it.
    GameObject* form = form_of(followed);
    const Vector3 pivot = form->transform()->position() + Vector3(0.0f, pivot_rise, 0.0f);
    const Engine& engine = this->engine();
    RaycastHit hit;
    const bool airborne =
        !Physics::raycast(engine, pivot, {0.0f, -1.0f, 0.0f}, hit, airborne_height + pivot_rise, form) &&
        engine.physics() != nullptr;
    if (airborne) {
        Vector3 flat = position - target_position;
        flat.y = 0.0f;
        const float lowest = target_position.y + glm::length(flat) * std::tan(glm::radians(airborne_slant));
        position.y = std::max(position.y, lowest);
    }

    const Vector3 out = position - pivot;
    const float full = glm::length(out);
    float allowed = full;
    if (full > 1e-3f && Physics::sphere_cast(engine, pivot, clearance, out, hit, full, form, true))
        allowed = std::max(0.0f, hit.distance);
    const float needed = full - allowed;
    if (needed >= pulled_in_) pulled_in_ = needed;  // at once: no wall ever crosses the view
    else pulled_in_ += (needed - pulled_in_) * std::clamp(return_rate * dt, 0.0f, 1.0f);
    if (pulled_in_ < 0.01f) pulled_in_ = 0.0f;  // a centimetre is not seen: the wanted place exactly
    if (pulled_in_ > 0.0f && full > 1e-3f) {
        const float share = std::clamp(pulled_in_ / full, 0.0f, 1.0f);
        position = pivot + out * (1.0f - share);
        // Pulled in close, the anchor ahead would leave the form below the view.
        look = glm::mix(look, pivot, share);
    }

    if (switched_ && placed_ && glide_seconds > 0.0f) {
        glide_left_ = glide_seconds;
        glide_from_ = placed_at_;
        glide_look_from_ = looked_at_;
    }
    switched_ = false;
    if (glide_left_ > 0.0f) {
        glide_left_ = std::max(0.0f, glide_left_ - dt);
        const float s = smoothstep(1.0f - glide_left_ / glide_seconds);
        // The glide sweeps through the open air: the clear ends keep it out of walls.
        position = glm::mix(glide_from_, position, s);
        look = glm::mix(glide_look_from_, look, s);
    }

    camera->set_position(position);
    camera->look_at(look);
    placed_ = true;
    placed_at_ = camera->position();
    looked_at_ = look;
}
