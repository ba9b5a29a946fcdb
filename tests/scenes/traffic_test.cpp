// The traffic: cars kept on closed routes by distance, and destroyed cars that come back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "player/RoboTransformControler.h"
#include "scenes/CombatTemplates.h"
#include "missions/MissionFail.h"
#include "missions/TrafficSystem.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

void expectNear(const Vector3& got, const Vector3& want, float within = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, within);
    EXPECT_NEAR(got.y, want.y, within);
    EXPECT_NEAR(got.z, want.z, within);
}

// A square route, 20 m a side, north first from the origin (80 m a lap at 10 m/s), with the
// "controls" object that destroys what DamageManager gives up, and one car on the route.
struct TrafficTest : ::testing::Test {
    void SetUp() override {
        engine.build([&] {
            GameObject* controls = GameObject::create("controls");
            controls->set_tag("controls");
            controls->add_component<RocketColisionChecker>();
            traffic = GameObject::create("Traffic")->add_component<TrafficSystem>();
            route = traffic->addRoute({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, 10.0f);
            car = instantiate(CombatTemplates::TrafficCar(), Vector3(0.0f), math::identity());
            traffic->addCar(route, car, 5.0f);
        });
        engine.step();  // starts everything; the car has driven one frame
    }
    // Runs seconds of game time in frames of 1/50 s.
    void run(float seconds) { engine.run_frames(static_cast<int>(std::lround(seconds * 50.0f))); }

    Engine engine{50};
    TrafficSystem* traffic = nullptr;
    int route = -1;
    GameObject* car = nullptr;
};

TEST_F(TrafficTest, ACarDrivesItsRouteAtItsSpeedAndFacesWhereItGoes) {
    EXPECT_FLOAT_EQ(traffic->routeLength(route), 80.0f);
    const struct {
        float after;     // seconds since the first frame
        Vector3 at;
        float heading;   // degrees about world up
    } cases[] = {
        {0.0f, {0.0f, 0.0f, 5.2f}, 0.0f},
        {1.0f, {0.0f, 0.0f, 15.2f}, 0.0f},
        {1.0f, {5.2f, 0.0f, 20.0f}, 90.0f},     // round the first corner
        {2.0f, {20.0f, 0.0f, 14.8f}, 180.0f},
        {2.0f, {14.8f, 0.0f, 0.0f}, 270.0f},
        {1.6f, {0.0f, 0.0f, 1.2f}, 0.0f},       // a lap: back on the first side
    };
    for (const auto& c : cases) {
        run(c.after);
        SCOPED_TRACE(engine.frame_count());
        expectNear(car->transform()->position(), c.at);
        EXPECT_NEAR(std::fmod(car->transform()->euler_angles().y + 360.0f, 360.0f), c.heading, 1e-2f);
    }
    EXPECT_NEAR(traffic->distanceOf(0), 1.2f, 1e-3f);
}

TEST_F(TrafficTest, CarsAreKinematicAndStandStillWhileTimeStands) {
    const Rigidbody* body = car->get_component<Rigidbody>();
    EXPECT_TRUE(body->is_kinematic);
    EXPECT_FALSE(body->use_gravity);
    const Vector3 before = car->transform()->position();
    Time::set_time_scale(0.0f);
    run(5.0f);
    expectNear(car->transform()->position(), before);
    Time::set_time_scale(1.0f);
    run(1.0f);
    expectNear(car->transform()->position(), before + Vector3(0.0f, 0.0f, 10.0f));
}

TEST_F(TrafficTest, ADestroyedCarComesBackInItsPlaceWithFullHitPointsAndCountsAgain) {
    auto* damage = car->get_component<DamageManager>();
    damage->ApplyDamage(100);
    EXPECT_FALSE(car->active_self());
    EXPECT_EQ(RunState::of(engine).player.carshitcount, 1);

    // Away for the respawn delay; its place drives on meanwhile, frozen while time stands.
    Time::set_time_scale(0.0f);
    run(10.0f);
    EXPECT_FALSE(car->active_self());
    Time::set_time_scale(1.0f);
    run(traffic->respawnDelay - 0.1f);
    EXPECT_FALSE(car->active_self());
    run(0.2f);
    ASSERT_TRUE(car->active_self());
    EXPECT_EQ(damage->HP, 100);
    expectNear(car->transform()->position(), traffic->positionAt(route, traffic->distanceOf(0)));
    EXPECT_NEAR(traffic->distanceOf(0), 5.2f + 10.0f * (traffic->respawnDelay + 0.1f), 0.25f);

    damage->ApplyDamage(60);
    damage->ApplyDamage(60);
    EXPECT_FALSE(car->active_self());
    EXPECT_EQ(RunState::of(engine).player.carshitcount, 2);
}

TEST_F(TrafficTest, ACarRemovedFromTheSceneLeavesItsPlaceEmpty) {
    destroy(car);
    run(10.0f);
    EXPECT_EQ(traffic->car(0), nullptr);
    EXPECT_EQ(traffic->carCount(), 1u);
}

TEST(TrafficRoutes, BadRoutesAndCarsAreErrorLines) {
    Engine engine(50);
    engine.build([&] {
        auto* traffic = GameObject::create("Traffic")->add_component<TrafficSystem>();
        EXPECT_EQ(traffic->addRoute({{1, 0, 1}}, 5.0f), -1);
        EXPECT_EQ(traffic->addRoute({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, 5.0f), -1);  // no length
        EXPECT_EQ(traffic->addRoute({{0, 0, 0}, {0, 0, 9}}, -1.0f), -1);
        EXPECT_EQ(traffic->addRoute({{0, 0, 0}, {0, 0, 9}}, 0.0f), 0);  // there and back, parked
        EXPECT_FALSE(traffic->addCar(3, GameObject::create("car"), 0.0f));
        EXPECT_EQ(traffic->carCount(), 0u);
    });
    EXPECT_EQ(engine.log().count("TrafficSystem: a route needs two distinct points and a speed of at least 0"), 3u);
    EXPECT_TRUE(engine.log().contains("TrafficSystem: no route 3 for a car"));
}

TEST(TrafficRoutes, ALaneRoundARectangleKeepsItOnTheRight) {
    const std::vector<Vector3> lane = lane_round(10.0f, 20.0f, 30.0f, 60.0f, 3.0f);
    ASSERT_EQ(lane.size(), 20u);
    // Up the west side, along the north, down the east, back along the south.
    expectNear(lane.front(), {10.0f, 0.0f, 17.0f});
    expectNear(lane[4], {7.0f, 0.0f, 20.0f});
    expectNear(lane[5], {7.0f, 0.0f, 60.0f});
    expectNear(lane[10], {30.0f, 0.0f, 63.0f});
    expectNear(lane[15], {33.0f, 0.0f, 20.0f});
    expectNear(lane.back(), {30.0f, 0.0f, 17.0f});
    // Every point is the offset away from the rectangle, and the arcs hug its corners.
    for (const Vector3& p : lane) {
        const Vector3 nearest{std::clamp(p.x, 10.0f, 30.0f), 0.0f, std::clamp(p.z, 20.0f, 60.0f)};
        EXPECT_NEAR(glm::length(p - nearest), 3.0f, 1e-4f) << p.x << " " << p.z;
    }
}

// Every level's traffic keeps to its roads: every point of every route, and a car's width
// either side of it, is on the asphalt of some strip of road, in no fail zone (the sea, the
// river) and in no building.
TEST(TrafficRoutes, EveryLevelsTrafficDrivesOnItsRoadsAndNowhereElse) {
    struct Rect {
        float x0, x1, z0, z1;
        bool holds(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    };
    constexpr float kHalfCar = 0.9f;
    for (const char* level : {SceneList::CityLevel, SceneList::CityLevel3, SceneList::HorseLevel1}) {
        SCOPED_TRACE(level);
        Engine engine(50);
        register_build_list(engine);
        engine.load_scene_now(level);
        engine.step();
        // The asphalt: the road model spans x -6..6 and z 0..1 in its own axes.
        std::vector<Rect> roads, blocked;
        for (const auto& object : engine.objects()) {
            if (object->name() == "asphalt") {
                const glm::mat4 m = object->transform()->local_to_world();
                Rect r{1e9f, -1e9f, 1e9f, -1e9f};
                for (float x : {-6.0f, 6.0f})
                    for (float z : {0.0f, 1.0f}) {
                        const Vector3 p = Vector3(m * glm::vec4(x, 0.0f, z, 1.0f));
                        r = {std::min(r.x0, p.x), std::max(r.x1, p.x), std::min(r.z0, p.z), std::max(r.z1, p.z)};
                    }
                roads.push_back(r);
            }
            const BoxCollider* box = object->get_component<BoxCollider>();
            const bool fail = object->get_component<MissionFail>() != nullptr;
            const bool solid = box && !box->is_trigger && !box->attached_rigidbody() && object->name() != "Ground";
            if (box && (fail || solid) && object->name().rfind("MapEdge_", 0) != 0) {
                const Vector3 c = object->transform()->position() + box->center, h = box->size / 2.0f;
                if (c.y + h.y > 0.0f) blocked.push_back({c.x - h.x, c.x + h.x, c.z - h.z, c.z + h.z});
            }
        }
        ASSERT_FALSE(roads.empty());
        TrafficSystem* traffic = engine.find_object_of_type<TrafficSystem>();
        ASSERT_NE(traffic, nullptr);
        ASSERT_GT(traffic->routeCount(), 0u);
        for (int route = 0; route < static_cast<int>(traffic->routeCount()); ++route) {
            const float length = traffic->routeLength(route);
            for (float d = 0.0f; d < length; d += 0.5f) {
                const Vector3 p = traffic->positionAt(route, d);
                for (float dx : {-kHalfCar, kHalfCar})
                    for (float dz : {-kHalfCar, kHalfCar}) {
                        const float x = p.x + dx, z = p.z + dz;
                        const bool onRoad = std::any_of(roads.begin(), roads.end(), [&](const Rect& r) { return r.holds(x, z); });
                        ASSERT_TRUE(onRoad) << "route " << route << " leaves the road at " << x << " " << z;
                        for (const Rect& r : blocked)
                            ASSERT_FALSE(r.holds(x, z)) << "route " << route << " runs into something at " << x << " " << z;
                    }
            }
        }
    }
}

}  // namespace
