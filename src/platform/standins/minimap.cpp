/*
 * Converts between world positions, map coordinates and picture coordinates, and reads a compass
 * heading. Nothing is cached: each call asks the target or player for its current transform.
 */
#include "platform/standins/minimap.h"

Vector2 Minimap::centre() const {
    const GameObject* object = target.get();
    if (!object) return {0.0f, 0.0f};
    const Vector3 p = object->transform()->position();
    return {p.x, p.z};
}

Vector2 Minimap::map_point(const Vector3& world) const {
    // A span of 200 gives a half of 100, so a point 50 units east of the centre maps to x 0.5. A
    // span of zero or less falls back to 1 to avoid dividing by zero.
    const float half = world_span > 0.0f ? world_span * 0.5f : 1.0f;
    const Vector2 c = centre();
    return {(world.x - c.x) / half, (world.z - c.y) / half};
}

Vector2 Minimap::picture_uv(const Vector2& map) const {
    const float half = world_span > 0.0f ? world_span * 0.5f : 1.0f;
    const Vector2 world = centre() + map * half;
    const Vector2 span = picture_max - picture_min;
    // The vertical coordinate is measured from the north edge: with corners at -100 and 100, world
    // Z 50 gives 0.25. A picture without extent yields its middle, 0.5.
    return {span.x != 0.0f ? (world.x - picture_min.x) / span.x : 0.5f,
            span.y != 0.0f ? (picture_max.y - world.y) / span.y : 0.5f};
}

float MinimapCompass::heading() const {
    const GameObject* object = player.get();
    return object ? object->transform()->euler_angles().y : 0.0f;
}
