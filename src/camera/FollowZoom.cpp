#include "camera/FollowZoom.h"

#include <algorithm>
#include <cmath>

#include "camera/SmoothFollow.h"
#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"

float FollowZoom::field_of_view_for(float framing, float distance, float min_fov, float max_fov) {
    if (distance <= 0.0f || framing <= 0.0f) return max_fov;
    const float fov = 2.0f * glm::degrees(std::atan(framing * 0.5f / distance));
    return std::clamp(fov, min_fov, max_fov);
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
                const float distance = glm::length(o->transform()->position() - transform()->position());
                wanted = field_of_view_for(framing->framing, distance, min_field_of_view, max_field_of_view);
                break;
            }
        }
    }
    const float share = placed_ ? std::clamp(damping * Time::delta_time(), 0.0f, 1.0f) : 1.0f;
    camera->field_of_view += (wanted - camera->field_of_view) * share;
    placed_ = true;
}
