// The follow camera among the buildings: the robot walks and turns at every street corner of
// both cities and along the shore, and the helicopter flies, hovers and turns over every
// corner; in none of those frames does the camera stand inside a solid, and in nearly all of
// them the form is seen (in the view, nothing solid in between).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "camera/CameraSight.h"
#include "camera/SmoothFollow.h"
#include "missions/TimeController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

constexpr int kFps = 30;

struct Tally {
    int frames = 0, seen = 0, inside = 0;
    std::string firstInside, firstUnseen;
};

class CameraWalkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        register_build_list(engine);
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.service<UiSystem>().set_screen_size(1280, 720);
        RunState::of(engine).level.CurrLevelIndex = 5;  // every form open
        engine.load_scene_now(GetParam());
        engine.step();
        run("seconds 3\nclick btn_StartMission\nseconds 2");
        // The corners: where each avenue's road crosses each street.
        for (const auto& object : engine.objects()) {
            const std::string& name = object->name();
            if (name.rfind("Avenue_", 0) == 0 && name.find('_', 7) == std::string::npos)
                avenues.push_back(object->transform()->position().x);
            if (name.rfind("Avenue_", 0) == 0 && name.size() > 7 && name.compare(name.size() - 6, 6, "_south") == 0)
                avenues.push_back(object->transform()->position().x);
            if (name.rfind("Street_", 0) == 0) streets.push_back(object->transform()->position().z);
        }
        clock = engine.find_object_of_type<TimeController>();
        ASSERT_NE(clock, nullptr);
        ASSERT_GE(avenues.size(), 4u);
        ASSERT_GE(streets.size(), 3u);
    }

    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }

    GameObject* form() { return RoboTransformControler_current(); }
    GameObject* RoboTransformControler_current() {
        GameObject* controls = GameObject::find_with_tag("controls");
        RoboTransformControler* c = controls ? controls->get_component<RoboTransformControler>() : nullptr;
        return c ? c->current_obj.get() : nullptr;
    }

    // Puts the current form at a place facing a heading, at rest.
    void place(const Vector3& at, float heading) {
        GameObject* f = form();
        ASSERT_NE(f, nullptr);
        f->transform()->set_position(at);
        f->transform()->set_euler_angles({0.0f, heading, 0.0f});
        if (Rigidbody* body = f->get_component<Rigidbody>()) {
            body->set_velocity(Vector3(0.0f));
            body->set_angular_velocity(Vector3(0.0f));
        }
    }

    // Frames with the joystick at h, v, each judged.
    void drive(float h, float v, float seconds, const std::string& where) {
        InputSystem& input = engine.service<InputSystem>();
        input.hold_stick("playerjoystick", h, v);
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            // The level stays in play: the clock is wound back before it runs out.
            if (clock && clock->timeToCompleteLevel < 30.0f) clock->timeToCompleteLevel = 200.0f;
            engine.step();
            judge(where);
        }
        input.release_stick("playerjoystick");
        if (engine.time_scale() == 0.0f && ended.empty()) ended = where;
    }

    void judge(const std::string& where) {
        const Camera* camera = Camera::main(engine);
        ASSERT_NE(camera, nullptr);
        GameObject* f = form();
        ASSERT_NE(f, nullptr);
        ++tally.frames;
        if (CameraSight::inside_solid(engine, camera->transform()->position())) {
            if (tally.inside++ == 0) tally.firstInside = where;
        }
        if (CameraSight::sees(engine, *f)) ++tally.seen;
        else if (tally.firstUnseen.empty()) tally.firstUnseen = where;
    }

    void expect_clear_and_seen() {
        EXPECT_FALSE(RunState::of(engine).clock.isTimeOver);
        EXPECT_EQ(engine.time_scale(), 1.0f) << "the level ended at " << ended;
        ASSERT_GT(tally.frames, 1000);
        std::printf("%d frames: form seen in %d, camera inside a solid in %d\n", tally.frames, tally.seen, tally.inside);
        EXPECT_EQ(tally.inside, 0) << "first inside a solid at " << tally.firstInside;
        EXPECT_GE(tally.seen, tally.frames * 99 / 100)
            << tally.seen << " of " << tally.frames << " frames; first unseen at " << tally.firstUnseen;
    }

    Engine engine{kFps};
    ScriptRunner runner{engine};
    std::vector<float> avenues, streets;
    Tally tally;
    std::string ended;
    TimeController* clock = nullptr;
};

std::string corner(float x, float z, float heading) {
    return "(" + std::to_string(int(x)) + ", " + std::to_string(int(z)) + ") heading " + std::to_string(int(heading));
}

TEST_P(CameraWalkTest, TheRobotAtEveryCornerAndAlongTheShore) {
    // At each corner, from each way in: up to it, then round to the left or the right and on.
    for (float x : avenues)
        for (float z : streets)
            for (float heading : {0.0f, 90.0f, 180.0f, 270.0f})
                for (float turn : {-1.0f, 1.0f}) {
                    // Only round into a street: past the outer ones lies the map's edge.
                    const Vector3 out = Vector3(x, 0.0f, z) + math::euler({0.0f, heading - 90.0f * turn, 0.0f}) * math::kForward * 20.0f;
                    if (out.x < avenues.front() || out.x > avenues.back() || out.z < streets.front() || out.z > streets.back())
                        continue;
                    const std::string where = corner(x, z, heading) + (turn < 0 ? " left" : " right");
                    const Vector3 back = math::euler({0.0f, heading, 0.0f}) * math::kForward * -12.0f;
                    place(Vector3(x, 1.0f, z) + back, heading);
                    drive(0.0f, 1.0f, 1.2f, where);
                    drive(turn, 1.0f, 1.0f, where);
                    drive(0.0f, 1.0f, 1.0f, where);
                    drive(turn, 0.0f, 1.0f, where);  // turning on the spot
                }
    // The shore: along the quay's edge, looking out to sea and back.
    const float west = avenues.front(), east = avenues.back();
    for (float x = west; x <= east; x += 25.0f) {
        const std::string where = "the quay at x " + std::to_string(int(x));
        place({x, 1.0f, -5.0f}, 90.0f);
        drive(0.0f, 1.0f, 1.0f, where);
        drive(1.0f, 0.0f, 1.0f, where);   // to face the sea
        drive(0.0f, 0.25f, 0.5f, where);  // up to the edge
        drive(-1.0f, 0.0f, 2.0f, where);  // and round to the city
    }
    expect_clear_and_seen();
}

TEST_P(CameraWalkTest, TheHelicopterOverEveryCorner) {
    run("click btn_helicopter\nseconds 6\nexpect active helicopter on\nclick btn_takeoff\nseconds 2.5\nclick btn_hover\nframes 2");
    for (float x : avenues)
        for (float z : streets)
            for (float heading : {0.0f, 90.0f}) {
                const std::string where = "over " + corner(x, z, heading);
                place({x, 16.0f, z}, heading);
                drive(1.0f, 0.0f, 2.0f, where);   // round on the spot
                drive(-1.0f, 0.3f, 1.0f, where);  // the other way, climbing
                drive(0.0f, -0.3f, 1.0f, where);  // and down again
            }
    expect_clear_and_seen();
}

INSTANTIATE_TEST_SUITE_P(BothCities, CameraWalkTest, ::testing::Values(SceneList::CityLevel, SceneList::CityLevel3));

}  // namespace
