/*
 * Picks a wanted field of view in each late step and moves the camera's own towards it.
 * SmoothFollow supplies the target; the first CameraFraming on it or up its parents supplies
 * framing and size. The wider of the two static results wins, within the minimum and maximum.
 */
#include "camera/FollowZoom.h"

#include <algorithm>
#include <cmath>

#include "camera/SmoothFollow.h"
#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"

float FollowZoom::field_of_view_for(float framing, float distance, float min_fov, float max_fov) {
    if (distance <= 0.0f || framing <= 0.0f) return max_fov;
    // Half the framing over the distance is the tangent of half the angle: 10 m seen from 10 m
    // gives about 53 degrees, from 40 m about 14, which min_fov then raises.
    const float fov = 2.0f * glm::degrees(std::atan(framing * 0.5f / distance));
    return std::clamp(fov, min_fov, max_fov);
}

float FollowZoom::field_of_view_holding(float size, float distance, float off_axis, float margin) {
    // At distance zero the half angle is 90, so the result reaches 180 or more and late_update's
    // clamp brings it down.
    const float half = distance > 0.0f ? glm::degrees(std::atan(size * 0.5f / distance)) : 90.0f;
    return 2.0f * (off_axis + half + margin);
}

void FollowZoom::late_update() {
    Camera* camera = get_component<Camera>();
    if (!camera) return;
    // The form the follow camera watches: its target or the target's nearest framed ancestor
    // (the camera anchors are children of their forms).
    float wanted = max_field_of_view;
    const SmoothFollow* follow = get_component<SmoothFollow>();
    if (follow && follow->is_active_and_enabled()) {
        for (GameObject* o = follow->target.get(); o; o = o->parent()) {
            if (const CameraFraming* framing = o->get_component<CameraFraming>()) {
                const Vector3 to_form = o->transform()->position() - transform()->position();
                const float distance = glm::length(to_form);
                const float framed = field_of_view_for(framing->framing, distance, min_field_of_view, max_field_of_view);
                // Rounding can push the dot product just past 1, where acos gives NaN.
                const float off_axis = distance > 0.0f ? glm::degrees(std::acos(std::clamp(
                                                             glm::dot(to_form / distance, transform()->forward()), -1.0f, 1.0f)))
                                                       : 0.0f;
                const float holding = field_of_view_holding(framing->size, distance, off_axis, margin);
                wanted = std::clamp(std::max(framed, holding), min_field_of_view, max_field_of_view);
                break;
            }
        }
    }
    // Capped at 1, so at damping 4 a frame over 0.25 s lands on the wanted view instead of
    // overshooting.
    const float share = placed_ ? std::clamp(damping * Time::delta_time(), 0.0f, 1.0f) : 1.0f;
    camera->field_of_view += (wanted - camera->field_of_view) * share;
    placed_ = true;
}
