// The follow camera keeps clear of the world: a wall between the form and the place the
// camera wants pulls it in at once, it eases back out once the way is clear, bodies (the
// traffic) never move it, an airborne form is looked down at, and a switch glides.

#include "camera/SmoothFollow.h"

#include <gtest/gtest.h>

#include <memory>

#include "camera/CameraSight.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"

namespace {

// Runs a follow camera in a Bullet world at 60 frames a second and checks where it stands and
// looks after a wall appears or goes, after the form rises and after a switch of form. SetUp aims
// the camera at the form before the first frame; each test then changes the world or the follow
// settings, steps the engine and reads the camera's transform. The form stands at x 0 and z 0 and
// faces +Z, so the distance behind it is simply the camera's negated z.
class FollowClearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.build([&] {
            camera = GameObject::create("Main Camera");
            camera->add_component<Camera>();
            follow = camera->add_component<SmoothFollow>();
            form = GameObject::create("form");
            form->transform()->set_position({0.0f, 1.0f, 0.0f});
            form->add_component<BoxCollider>()->size = Vector3(1.0f, 2.0f, 1.0f);
            GameObject* ground = GameObject::create("Ground");
            ground->transform()->set_position({0.0f, -1.0f, 0.0f});
            // The box is 2 m thick and centred at y -1, so its top is at y 0, where the 2 m tall
            // form centred at y 1 has its feet.
            ground->add_component<BoxCollider>()->size = Vector3(400.0f, 2.0f, 400.0f);
        });
        follow->CameraSwitch(form, 20.0f, 6.0f);
        follow->heightDamping = 100.0f;  // the height settles in a frame
    }
    float behind() { return -camera->transform()->position().z; }
    GameObject* wall_at(float z, bool with_body = false) {
        GameObject* wall = nullptr;
        engine.build([&] {
            wall = GameObject::create("Wall");
            wall->transform()->set_position({0.0f, 10.0f, z});
            wall->add_component<BoxCollider>()->size = Vector3(40.0f, 20.0f, 1.0f);
            // Kinematic, so gravity does not drop it: the wall stands in the same place as the one
            // without a body, and the body is the only difference between the two tests.
            if (with_body) wall->add_component<Rigidbody>()->is_kinematic = true;
        });
        engine.step();  // queries see it after a step
        return wall;
    }

    Engine engine{60};
    GameObject *camera = nullptr, *form = nullptr;
    SmoothFollow* follow = nullptr;
};

TEST_F(FollowClearanceTest, AWallPullsTheCameraInAtOnceAndItEasesBackOut) {
    engine.run_frames(30);
    EXPECT_NEAR(behind(), 20.0f, 1e-3f) << "the way is clear: the wanted place";
    GameObject* wall = wall_at(-8.0f);
    // wall_at has already stepped once to bring the wall into the queries; in this step the camera
    // must react. The wall's near face is at z -7.5, hence the limit 8 - 0.5.
    engine.step();
    EXPECT_LT(behind(), 8.0f - 0.5f) << "in front of the wall, in the first frame";
    EXPECT_FALSE(CameraSight::inside_solid(engine, camera->transform()->position(), 0.3f));
    EXPECT_TRUE(CameraSight::sees(engine, *form));
    for (int i = 0; i < 60; ++i) {
        const float before = behind();
        engine.step();
        EXPECT_NEAR(behind(), before, 1e-3f) << "it stays put while the wall stands: no jitter";
    }
    destroy(wall);
    engine.step();
    engine.step();
    const float first = behind();
    EXPECT_LT(first, 12.0f) << "out again by easing, not a jump";
    engine.run_frames(180);
    EXPECT_NEAR(behind(), 20.0f, 0.05f);
    EXPECT_EQ(follow->pulled_in(), 0.0f);
}

TEST_F(FollowClearanceTest, BodiesInTheWayLeaveTheCameraWhereItWants) {
    wall_at(-8.0f, true);
    engine.run_frames(10);
    EXPECT_NEAR(behind(), 20.0f, 1e-3f);
}

TEST_F(FollowClearanceTest, AnAirborneFormIsLookedDownAtWhereverTheHeightLags) {
    follow->height = 0.0f;  // level with the form: only the sky would show behind it
    engine.run_frames(10);
    EXPECT_NEAR(camera->transform()->position().y, 1.0f, 0.05f) << "on the ground the wanted height holds";
    form->transform()->set_position({0.0f, 60.0f, 0.0f});
    engine.run_frames(10);
    // A forward y of -0.2 is a slant of about 11.5 degrees below the horizon.
    EXPECT_LT(camera->transform()->forward().y, -0.2f) << "the view slants down to the ground";
}

TEST_F(FollowClearanceTest, WithAGlideTimeASwitchMovesTheViewAcrossInsteadOfCutting) {
    GameObject* other = nullptr;
    engine.build([&] {
        other = GameObject::create("other");
        other->transform()->set_position({30.0f, 1.0f, 0.0f});
    });
    engine.run_frames(30);
    follow->glide_seconds = 0.5f;
    const Vector3 from = camera->transform()->position();
    follow->CameraSwitch(other, 10.0f, 3.0f);
    engine.step();
    const float moved = glm::length(camera->transform()->position() - from);
    // The old and new places are about 31.6 m apart (30 across, 10 along), so a cut would fail
    // this by far.
    EXPECT_LT(moved, 2.0f) << "the first frame of the glide stays near the old place";
    // With the step above this makes 31 frames, just past the 30 that a glide of 0.5 s takes.
    engine.run_frames(30);
    EXPECT_NEAR(camera->transform()->position().x, 30.0f, 0.05f);
    EXPECT_NEAR(camera->transform()->position().z, -10.0f, 0.05f);
}

}  // namespace
