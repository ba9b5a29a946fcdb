#pragma once
// What the picture-making tools share: an off-screen view of a scene built from the game's
// shapes, and the signed-distance helpers their hand-drawn parts are painted with.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/scene/engine.h"
#include "platform/sdl/window.h"
#include "platform/systems/visuals.h"

namespace art {

inline Color flat(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

// How much of a pixel a shape covers, from its distance (pixels, negative inside): smoothed
// over one pixel.
inline float cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// The distance to a box of half sizes half_w x half_h about (cx, cy), its corners rounded.
inline float rounded_box(float x, float y, float cx, float cy, float half_w, float half_h, float radius) {
    const float qx = std::fabs(x - cx) - half_w + radius, qy = std::fabs(y - cy) - half_h + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The city blocks' walls.
inline constexpr Color kWalls[] = {{0.78f, 0.72f, 0.62f, 1.0f}, {0.55f, 0.62f, 0.72f, 1.0f}, {0.75f, 0.5f, 0.42f, 1.0f},
                                   {0.86f, 0.86f, 0.82f, 1.0f}, {0.45f, 0.5f, 0.55f, 1.0f}};

// Low evening sun, a warm sky.
inline LightingSettings dusk() {
    LightingSettings l;
    l.sun_direction = {0.7f, -0.25f, 0.6f};
    l.sun_color = {1.0f, 0.62f, 0.35f, 1.0f};
    l.ambient_sky = {0.45f, 0.38f, 0.5f, 1.0f};
    l.sky_zenith = {0.28f, 0.22f, 0.45f, 1.0f};
    l.sky_horizon = {0.98f, 0.6f, 0.35f, 1.0f};
    l.fog_start = 60.0f;
    l.fog_end = 420.0f;
    return l;
}

struct View {
    Vector3 eye;
    Vector3 target;
    LightingSettings lighting;
};

// Opens window off-screen at width x height and builds the scene in it, seen from view.
inline bool render_view(Engine& engine, Window& window, int width, int height, const std::function<void()>& build,
                        const View& view, std::string& error) {
    WindowOptions options;
    options.offscreen = true;
    options.width = width;
    options.height = height;
    if (!window.open(engine, options, error)) return false;
    engine.build([&] {
        build();
        GameObject* cam = GameObject::create("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform()->set_position(view.eye);
        cam->transform()->look_at(view.target);
        cam->add_component<Camera>()->field_of_view = 55.0f;
        static_cast<LightingSettings&>(*GameObject::create("Sun")->add_component<SceneLighting>()) = view.lighting;
    });
    return true;
}

}  // namespace art
