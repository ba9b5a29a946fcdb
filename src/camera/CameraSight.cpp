/*
 * Answers visibility questions by moving world points into the camera's own axes and comparing
 * them with the view's half height and half width at that depth. The sight test runs this cheap
 * check first and casts a physics ray only for a point that passes it. The overloads taking just
 * an engine look up the main camera and the screen size on each call, so nothing is cached between
 * calls.
 */
#include "camera/CameraSight.h"

#include <cmath>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"

namespace CameraSight {

namespace {

float aspect_of(Engine& engine) {
    const UiSystem& ui = engine.service<UiSystem>();
    return static_cast<float>(ui.screen_width()) / static_cast<float>(ui.screen_height());
}

// Half the view's height grows with depth: at 60 degrees and z = 10 it is 10 * tan(30°), about
// 5.77, and an aspect of 2 makes the half width 11.55. Points exactly on an edge count as inside.
bool inside_view(const Camera& camera, const Vector3& at, float aspect) {
    const Transform* eye = camera.transform();
    const glm::mat4 to_camera =
        glm::inverse(glm::translate(glm::mat4(1.0f), eye->position()) * glm::mat4_cast(eye->rotation()));
    // In the camera's axes: x right, y up, z ahead.
    const glm::vec4 p = to_camera * glm::vec4(at, 1.0f);
    if (camera.orthographic)
        return std::abs(p.y) <= camera.orthographic_size && std::abs(p.x) <= camera.orthographic_size * aspect;
    if (p.z < camera.near_clip || p.z > camera.far_clip) return false;
    const float tan_half = std::tan(glm::radians(camera.field_of_view) / 2.0f);
    return std::abs(p.y) <= p.z * tan_half && std::abs(p.x) <= p.z * tan_half * aspect;
}

}  // namespace

bool in_view(Engine& engine, const GameObject& object) {
    const Camera* camera = Camera::main(engine);
    return camera && inside_view(*camera, object.transform()->position(), aspect_of(engine));
}

bool sees(const Engine& engine, const Camera& camera, const GameObject& object, float aspect) {
    const Transform* eye = camera.transform();
    const Vector3 at = object.transform()->position();
    if (!inside_view(camera, at, aspect)) return false;
    const Vector3 from = eye->position();
    const Vector3 way = at - from;
    const float length = glm::length(way);
    // So short a line gives no usable direction to cast along.
    if (length < 1e-4f) return true;
    // The line may pass through the thing's own colliders: they are what is looked at.
    RaycastHit hit;
    return !Physics::raycast(engine, from, way, hit, length, &object);
}

bool sees(Engine& engine, const GameObject& object) {
    const Camera* camera = Camera::main(engine);
    if (!camera) return false;
    return sees(engine, *camera, object, aspect_of(engine));
}

bool to_screen(Engine& engine, const Vector3& point, Vector2& pixels) {
    const Camera* camera = Camera::main(engine);
    if (!camera) return false;
    const Transform* eye = camera->transform();
    const glm::mat4 to_camera =
        glm::inverse(glm::translate(glm::mat4(1.0f), eye->position()) * glm::mat4_cast(eye->rotation()));
    const glm::vec4 p = to_camera * glm::vec4(point, 1.0f);
    const UiSystem& ui = engine.service<UiSystem>();
    const float width = static_cast<float>(ui.screen_width()), height = static_cast<float>(ui.screen_height());
    float x = 0.0f, y = 0.0f;  // -1 .. 1 across the view, y up
    if (camera->orthographic) {
        x = p.x / (camera->orthographic_size * width / height);
        y = p.y / camera->orthographic_size;
    } else {
        // This also keeps p.z from flipping the signs in the divisions below. Points past the
        // sides still succeed, with pixels off the screen.
        if (p.z < camera->near_clip) return false;
        const float tan_half = std::tan(glm::radians(camera->field_of_view) / 2.0f);
        x = p.x / (p.z * tan_half * width / height);
        y = p.y / (p.z * tan_half);
    }
    // Pixel rows count downwards, so y is flipped: on 1920 x 1080, (0, 0) gives (960, 540) and y =
    // 1 gives row 0.
    pixels = {(x + 1.0f) * 0.5f * width, (1.0f - y) * 0.5f * height};
    return true;
}

// A point just outside a surface counts too, once the sphere touches it.
bool inside_solid(const Engine& engine, const Vector3& point, float radius) {
    std::vector<Collider*> touching;
    Physics::overlap_sphere(engine, point, radius, touching);
    return !touching.empty();
}

}  // namespace CameraSight
