/*
 * Turns lists of points into closed polylines indexed by distance, and moves cars along them by
 * advancing one number per car. addRoute precomputes each segment's start, direction and heading;
 * locate maps a distance to a segment, and place turns that into a pose. Routes must be added
 * before their cars, which refer to them by index. update advances hidden cars as well, so they
 * return further along the route.
 */
#include "missions/TrafficSystem.h"

#include <cmath>
#include <string>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/scene/facades.h"

std::vector<Vector3> lane_round(float x0, float z0, float x1, float z1, float offset) {
    struct Corner {
        float x, z;      // the corner the lane turns about
        float from, to;  // angles (degrees, from +X towards +Z) of the arc's ends
    };
    // Each arc yields five points, 22.5 degrees apart. With x0 = z0 = 0 and offset 2, the first
    // arc runs from (0, -2) through about (-1.41, -1.41) to (-2, 0). The straight sides need no
    // points of their own: they join the end of one arc to the start of the next.
    const Corner corners[] = {
        {x0, z0, 270.0f, 180.0f},  // south-west: from the south side onto the west side
        {x0, z1, 180.0f, 90.0f},   // north-west
        {x1, z1, 90.0f, 0.0f},     // north-east
        {x1, z0, 0.0f, -90.0f},    // south-east
    };
    std::vector<Vector3> points;
    for (const Corner& c : corners)
        for (int i = 0; i <= 4; ++i) {
            const float a = glm::radians(c.from + (c.to - c.from) * static_cast<float>(i) / 4.0f);
            points.push_back({c.x + offset * std::cos(a), 0.0f, c.z + offset * std::sin(a)});
        }
    return points;
}

int TrafficSystem::addRoute(const std::vector<Vector3>& points, float speed) {
    Route route;
    route.speed = speed;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& from = points[i];
        // The modulo leads the last point back to the first, which closes the loop.
        const Vector3& to = points[(i + 1) % points.size()];
        const Vector3 step = to - from;
        const float length = glm::length(step);
        // Skipping it also keeps the division by length below away from zero.
        if (length <= 1e-4f) continue;  // a repeated point adds no segment
        route.points.push_back(from);
        // Stored before length grows, so segments of 10, 5 and 8 m begin at 0, 10 and 15 on a
        // route of 23 m.
        route.start.push_back(route.length);
        route.direction.push_back(step / length);
        // The height difference is dropped, so a car stays level even where its route climbs.
        route.heading.push_back(math::look_rotation(Vector3(step.x, 0.0f, step.z)));
        route.length += length;
    }
    // Written as a negated comparison so that a NaN speed is rejected too.
    if (route.points.size() < 2 || !(speed >= 0.0f)) {
        Debug::log_error("TrafficSystem: a route needs two distinct points and a speed of at least 0");
        return -1;
    }
    routes_.push_back(std::move(route));
    return static_cast<int>(routes_.size()) - 1;
}

bool TrafficSystem::addCar(int route, GameObject* object, float distance) {
    if (route < 0 || static_cast<size_t>(route) >= routes_.size() || !object) {
        Debug::log_error("TrafficSystem: no route " + std::to_string(route) + " for a car");
        return false;
    }
    if (Rigidbody* body = object->get_component<Rigidbody>()) {
        body->is_kinematic = true;
        body->use_gravity = false;
    }
    Car car;
    car.object = object;
    car.route = route;
    car.distance = distance;
    // locate also wraps car.distance in place: on a 100 m route, 250 becomes 50 and -30 becomes
    // 70.
    car.segment = locate(routes_[static_cast<size_t>(route)], car.distance, 0);
    place(car, true);
    cars_.push_back(car);
    return true;
}

size_t TrafficSystem::locate(const Route& route, float& distance, size_t segment) const {
    if (distance >= route.length || distance < 0.0f) {
        distance = std::fmod(distance, route.length);
        if (distance < 0.0f) distance += route.length;
        segment = 0;
    }
    // The segment passed in is only a hint. A car moves forward, so the search normally resumes
    // where it last stood; it restarts from 0 when the hint is out of range or begins beyond the
    // distance.
    if (segment >= route.start.size() || route.start[segment] > distance) segment = 0;
    while (segment + 1 < route.start.size() && route.start[segment + 1] <= distance) ++segment;
    return segment;
}

// The route index is not checked, so it must be one that addRoute returned.
Vector3 TrafficSystem::positionAt(int routeIndex, float distance) const {
    const Route& route = routes_[static_cast<size_t>(routeIndex)];
    const size_t segment = locate(route, distance, 0);
    return route.points[segment] + route.direction[segment] * (distance - route.start[segment]);
}

// Heading is constant along a segment, so the rotation needs writing only when the segment
// changes. The car's object must still exist; update checks that before calling.
void TrafficSystem::place(Car& car, bool turn) {
    const Route& route = routes_[static_cast<size_t>(car.route)];
    Transform* t = car.object->transform();
    t->set_position(route.points[car.segment] + route.direction[car.segment] * (car.distance - route.start[car.segment]));
    if (turn) t->set_rotation(route.heading[car.segment]);
}

void TrafficSystem::update() {
    const float dt = Time::delta_time();
    for (Car& car : cars_) {
        GameObject* object = car.object.get();
        if (!object) continue;  // removed by something else: its place stays empty
        const Route& route = routes_[static_cast<size_t>(car.route)];
        car.distance += route.speed * dt;
        const size_t segment = locate(route, car.distance, car.segment);
        const bool turned = segment != car.segment;
        car.segment = segment;
        if (object->active_self()) {
            car.hiddenFor = 0.0f;
            place(car, turned);
            continue;
        }
        car.hiddenFor += dt;
        if (car.hiddenFor < respawnDelay) continue;
        car.hiddenFor = 0.0f;
        // Turns made while hidden were not applied, so the rotation is written whatever the
        // segment. The pose is set before enabling, so the car does not reappear where it was
        // destroyed.
        place(car, true);
        object->set_active(true);
    }
}
