// The helicopter and the plane meet the buildings: flying at a wall stops them at its face
// (they slide up it as they climb), and over the streets they fly as far as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "scenes/BuildList.h"
#include "scenes/PlayerRig.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

struct AirCollisionTest : ::testing::Test {
    void SetUp() override { register_build_list(engine); }
    // A fresh city at a level where the air forms are open, played in form.
    GameObject* start(const std::string& form) {
        RunState::of(engine).level.CurrLevelIndex = 5;
        engine.load_scene_now(SceneList::CityLevel);
        engine.step();
        run("seconds 3\nclick btn_StartMission\nframes 2\nclick btn_" + form + "\nseconds 4");
        GameObject* flyer = object(form);
        return flyer && flyer->active_in_hierarchy() ? flyer : nullptr;
    }
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    GameObject* object(const std::string& name) { return find_scene_object(engine, name, false); }

    // The tallest building of the city, with its collider's box.
    GameObject* tallest(Vector3& size) {
        GameObject* best = nullptr;
        for (const auto& o : engine.objects()) {
            if (o->name().rfind("Building_", 0) != 0) continue;
            const BoxCollider* box = o->get_component<BoxCollider>();
            if (box && (!best || box->size.y > size.y)) {
                best = o.get();
                size = box->size;
            }
        }
        return best;
    }

    Engine engine{60};
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
};

TEST_F(AirCollisionTest, AnAirFormFlyingAtAWallStopsAtItsFaceAndClimbsUpIt) {
    for (const char* form : {"helicopter", "plane"}) {
        SCOPED_TRACE(form);
        GameObject* flyer = start(form);
        ASSERT_NE(flyer, nullptr);
        Vector3 size{0.0f};
        GameObject* building = tallest(size);
        ASSERT_NE(building, nullptr);
        ASSERT_GT(size.y, 30.0f);
        const Vector3 centre = building->transform()->position();
        const float face = centre.z - size.z / 2.0f;  // its south wall
        const float radius = flyer->get_component<AirCollision>()->radius;
        // 15 m south of the wall, low, heading north at it.
        flyer->transform()->set_position({centre.x, 4.0f, face - 15.0f});
        flyer->transform()->set_euler_angles({0.0f, 0.0f, 0.0f});
        run("frames 2\nclick btn_takeoff");
        float highest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            run("frames 1");
            const Vector3 at = flyer->transform()->position();
            ASSERT_LE(at.z, face - radius + 0.1f) << "through the wall at frame " << frame;
            highest = std::max(highest, at.y);
        }
        const Vector3 at = flyer->transform()->position();
        EXPECT_GT(at.z, face - radius - 1.0f) << "it reached the wall";
        EXPECT_GT(highest, 10.0f) << "it went on climbing along the wall";
        EXPECT_LT(highest, size.y) << "not over the roof yet";
    }
}

TEST_F(AirCollisionTest, OverTheStreetsAndOnTheGroundFormsMoveAsBefore) {
    for (const char* form : {"helicopter", "plane"}) {
        SCOPED_TRACE(form);
        GameObject* flyer = start(form);
        ASSERT_NE(flyer, nullptr);
        // Up the avenue ahead of the quay, clear of every building, high over the park.
        flyer->transform()->set_position({0.0f, 60.0f, 20.0f});
        flyer->transform()->set_euler_angles({0.0f, 0.0f, 0.0f});
        run("frames 2\nclick btn_takeoff\nframes 1");
        const Vector3 before = flyer->transform()->position();
        run("frames 30");
        // Every frame's forward step was taken in full (the controllers fly by frames).
        const float step = std::string(form) == "plane" ? 1.0f : 0.7f;
        EXPECT_NEAR(flyer->transform()->position().z - before.z, 30.0f * step, 0.5f);
    }
    for (const char* form : {"robot", "car", "bike"})
        EXPECT_EQ(object(form)->get_component<AirCollision>(), nullptr) << form;
}

}  // namespace
