#include "camera/CameraSight.h"

#include <cmath>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"

namespace CameraSight {

bool sees(const Engine& engine, const Camera& camera, const GameObject& object, float aspect) {
    const Transform* eye = camera.transform();
    const Vector3 at = object.transform()->position();
    const glm::mat4 to_camera =
        glm::inverse(glm::translate(glm::mat4(1.0f), eye->position()) * glm::mat4_cast(eye->rotation()));
    // In the camera's axes: x right, y up, z ahead.
    const glm::vec4 p = to_camera * glm::vec4(at, 1.0f);
    if (camera.orthographic) {
        if (std::abs(p.y) > camera.orthographic_size || std::abs(p.x) > camera.orthographic_size * aspect) return false;
    } else {
        if (p.z < camera.near_clip || p.z > camera.far_clip) return false;
        const float tan_half = std::tan(glm::radians(camera.field_of_view) / 2.0f);
        if (std::abs(p.y) > p.z * tan_half || std::abs(p.x) > p.z * tan_half * aspect) return false;
    }
    const Vector3 from = eye->position();
    const Vector3 way = at - from;
    const float length = glm::length(way);
    if (length < 1e-4f) return true;
    // The line may pass through the thing's own colliders: they are what is looked at.
    RaycastHit hit;
    return !Physics::raycast(engine, from, way, hit, length, &object);
}

bool sees(Engine& engine, const GameObject& object) {
    const Camera* camera = Camera::main(engine);
    if (!camera) return false;
    const UiSystem& ui = engine.service<UiSystem>();
    const float aspect = static_cast<float>(ui.screen_width()) / static_cast<float>(ui.screen_height());
    return sees(engine, *camera, object, aspect);
}

bool inside_solid(const Engine& engine, const Vector3& point, float radius) {
    std::vector<Collider*> touching;
    Physics::overlap_sphere(engine, point, radius, touching);
    return !touching.empty();
}

}  // namespace CameraSight
