#include "platform/standins/minimap.h"

Vector2 Minimap::centre() const {
    const GameObject* object = target.get();
    if (!object) return {0.0f, 0.0f};
    const Vector3 p = object->transform()->position();
    return {p.x, p.z};
}

Vector2 Minimap::map_point(const Vector3& world) const {
    const float half = world_span > 0.0f ? world_span * 0.5f : 1.0f;
    const Vector2 c = centre();
    return {(world.x - c.x) / half, (world.z - c.y) / half};
}

float MinimapCompass::heading() const {
    const GameObject* object = player.get();
    return object ? object->transform()->euler_angles().y : 0.0f;
}
