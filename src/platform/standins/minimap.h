#pragma once
// The minimap and its compass, on the level's map object. The minimap centres on its target;
// the compass points the way its player object faces. Both only read their objects when
// asked, so a target that is switched often costs nothing.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"

class Minimap : public Behaviour {
public:
    Ref<GameObject> target;  // the object at the map's centre
    float world_span = 200.0f;  // world units across the map
    std::string marker_tag;     // objects with this tag show as dots ("": none)

    // The target's place on the ground plane (world X, Z), or (0, 0) without a target.
    Vector2 centre() const;
    // Where a world point lies on the map: -1..1 across, relative to the centre.
    Vector2 map_point(const Vector3& world) const;
};

class MinimapCompass : public Behaviour {
public:
    Ref<GameObject> player;  // whose facing the needle shows

    // The player's heading in degrees (0: world +Z, clockwise seen from above), 0 without one.
    float heading() const;
};
