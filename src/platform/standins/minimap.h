#pragma once
// The minimap and its compass, on the level's map object. The minimap centres on its target;
// the compass points the way its player object faces. Both only read their objects when
// asked, so a target that is switched often costs nothing.

#include <memory>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"
#include "platform/systems/ui.h"

class Minimap : public Behaviour {
public:
    Ref<GameObject> target;  // the object at the map's centre
    float world_span = 200.0f;  // world units across the map
    std::string marker_tag;     // objects with this tag show as dots ("": none)
    // A picture of the level seen from above (north up, rows from the north), drawn under
    // the dots, and the world X, Z of its corners; its edge pixels fill everything beyond.
    // Without one the map is a plain disc.
    std::shared_ptr<Texture2D> picture;
    Vector2 picture_min{0.0f}, picture_max{0.0f};  // west-south and east-north corners

    // The target's place on the ground plane (world X, Z), or (0, 0) without a target.
    Vector2 centre() const;
    // Where a world point lies on the map: -1..1 across, relative to the centre.
    Vector2 map_point(const Vector3& world) const;
    // The picture's coordinates (0..1 from the top-left) of a point -1..1 on the map
    // (map +Y is north).
    Vector2 picture_uv(const Vector2& map) const;
};

class MinimapCompass : public Behaviour {
public:
    Ref<GameObject> player;  // whose facing the needle shows

    // The player's heading in degrees (0: world +Z, clockwise seen from above), 0 without one.
    float heading() const;
};
