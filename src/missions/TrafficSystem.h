#pragma once
// The level's traffic: cars that drive closed routes (the lanes around the city's blocks) at
// a steady speed, and come back a few seconds after being destroyed.
//
// One behaviour drives every car, so a frame costs one short loop and no per-car behaviour.
// A car is kept on its route by distance: each frame its distance grows by speed x scaled
// time and its pose is read off the route's polyline. Cars are kinematic bodies: physics
// follows them, they push the player, and they never fall or meet the buildings.
//
// A car that is hidden (destroyed: DamageManager hides it) keeps its place in the stream.
// After respawnDelay scaled seconds it is put where its place has got to and enabled again,
// which gives its DamageManager full hit points: it can be destroyed and counted again.

#include <cstddef>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"

// The lane round a rectangle (x0..x1, z0..z1 on the ground), offset metres outside it and
// driven with the rectangle on the right (north along its west side); the corners are
// arcs about the rectangle's corners.
std::vector<Vector3> lane_round(float x0, float z0, float x1, float z1, float offset);

class TrafficSystem : public Behaviour {
public:
    float respawnDelay = 3.0f;  // scaled seconds a destroyed car stays away

    // Adds a closed route through points, in driving order (the last point leads back to the
    // first), driven at speed metres per second; returns its index, or -1 (with an error
    // line) for fewer than two distinct points or a speed below 0.
    int addRoute(const std::vector<Vector3>& points, float speed);
    // Puts car on route at distance metres from the route's first point (any value: it wraps)
    // and makes its body kinematic. Returns false, with an error line, for an unknown route.
    bool addCar(int route, GameObject* car, float distance);

    void update() override;

    // ---- For the level builder, tests and benchmarks ----------------------------------------
    size_t carCount() const { return cars_.size(); }
    size_t routeCount() const { return routes_.size(); }
    GameObject* car(size_t index) const { return cars_[index].object.get(); }
    float routeLength(int route) const { return routes_[static_cast<size_t>(route)].length; }
    // Where car index drives: its distance along its route, and the pose there.
    float distanceOf(size_t index) const { return cars_[index].distance; }
    Vector3 positionAt(int route, float distance) const;

private:
    struct Route {
        std::vector<Vector3> points;
        std::vector<float> start;            // distance at which each segment begins
        std::vector<Vector3> direction;      // unit direction of each segment
        std::vector<Quaternion> heading;     // facing along each segment
        float length = 0.0f;
        float speed = 0.0f;
    };
    struct Car {
        Ref<GameObject> object;
        int route = 0;
        float distance = 0.0f;
        size_t segment = 0;
        float hiddenFor = 0.0f;  // scaled seconds since it was found hidden
    };

    // Wraps distance into the route and finds its segment, starting the search at segment.
    size_t locate(const Route& route, float& distance, size_t segment) const;
    void place(Car& car, bool turn);

    std::vector<Route> routes_;
    std::vector<Car> cars_;
};
