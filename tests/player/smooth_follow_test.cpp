/*
 * Steps a SmoothFollow camera through a small scene and checks its heading, height and horizontal
 * distance after single frames and after settling. Heading and height close a share of their gap
 * each frame, while the horizontal distance is met at once, so the checks treat them differently.
 * The fixture leaves the follower without a target, and a test has to assign one before the camera
 * moves.
 */
#include "camera/SmoothFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/scene/engine.h"

namespace {

// A camera following a target, both free in an otherwise empty scene.
class SmoothFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Components are added inside build so that they belong to this engine's scene; target and
        // far start at the same default place until a test moves them.
        engine.build([&] {
            camera = GameObject::create("Main Camera");
            camera->set_tag("MainCamera");
            follow = camera->add_component<SmoothFollow>();
            target = GameObject::create("target");
            far = GameObject::create("far");
        });
    }
    Transform* cam() { return camera->transform(); }
    float heading() { return cam()->euler_angles().y; }
    // Horizontal distance from the camera to a point.
    float flatDistance(const Vector3& p) {
        Vector3 d = p - cam()->position();
        d.y = 0.0f;
        return glm::length(d);
    }

    Engine engine{60};
    GameObject* camera = nullptr;
    SmoothFollow* follow = nullptr;
    GameObject* target = nullptr;
    GameObject* far = nullptr;
};

TEST_F(SmoothFollowTest, DefaultsAndTheFirstStep) {
    EXPECT_EQ(follow->distance, 5.0f);
    EXPECT_EQ(follow->height, 2.0f);
    EXPECT_EQ(follow->heightDamping, 3.0f);
    EXPECT_EQ(follow->rotationDamping, 50.0f);
    EXPECT_EQ(follow->X, 0.0f);

    target->transform()->set_euler_angles({0.0f, 60.0f, 0.0f});
    follow->target = target;
    engine.step();
    // Heading closes 50/60 of its gap in one frame, height 3/60 of its gap.
    EXPECT_NEAR(heading(), 50.0f, 0.01f);
    EXPECT_NEAR(cam()->position().y, 2.0f * 3.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(flatDistance(target->transform()->position()), 5.0f, 1e-4f);
}

// From 0 to 350 degrees the short way is 10 degrees back. Going the long way, the first frame
// would reach about 292, which is 68 from zero, and break the bound of 10 checked each frame.
TEST_F(SmoothFollowTest, TurnsTheShortWayRound) {
    follow->target = target;
    engine.run_frames(30);
    ASSERT_NEAR(heading(), 0.0f, 1e-3f);
    target->transform()->set_euler_angles({0.0f, 350.0f, 0.0f});
    for (int i = 0; i < 30; ++i) {
        engine.step();
        EXPECT_LE(std::abs(math::delta_angle(0.0f, heading())), 10.0f + 1e-3f) << "frame " << i;
    }
    EXPECT_NEAR(math::delta_angle(0.0f, heading()), -10.0f, 1e-2f);
}

TEST_F(SmoothFollowTest, HeadingOffsetX) {
    follow->target = target;
    follow->X = 90.0f;
    engine.run_frames(30);
    EXPECT_NEAR(heading(), 90.0f, 1e-2f);
    // Behind, in the turned frame: the camera sits at -X of the target, looking along +X.
    EXPECT_NEAR(cam()->position().x, -5.0f, 1e-3f);
}

TEST_F(SmoothFollowTest, TimeScaleZeroKeepsHeadingAndHeightButFollowsAcross) {
    follow->target = target;
    engine.run_frames(30);
    const float headingBefore = heading();
    const float heightBefore = cam()->position().y;
    // With no scaled time passing, the damped parts get a step of zero and stay put. The
    // horizontal position is not damped, so it still jumps: heading 0 puts the camera 5 behind z =
    // 10, at z = 5.
    engine.set_time_scale(0.0f);
    target->transform()->set_position({30.0f, 40.0f, 10.0f});
    target->transform()->set_euler_angles({0.0f, 120.0f, 0.0f});
    engine.run_frames(5);
    EXPECT_NEAR(heading(), headingBefore, 1e-3f);
    EXPECT_NEAR(cam()->position().y, heightBefore, 1e-4f);
    EXPECT_NEAR(cam()->position().x, 30.0f, 1e-3f);
    EXPECT_NEAR(cam()->position().z, 10.0f - 5.0f, 1e-3f);
    // Still looking at the target.
    const Vector3 toTarget = glm::normalize(target->transform()->position() - cam()->position());
    EXPECT_NEAR(glm::dot(cam()->forward(), toTarget), 1.0f, 1e-4f);
}

TEST_F(SmoothFollowTest, CameraSwitchJumpsAcrossAndGlidesUp) {
    follow->target = target;
    // Long enough to settle: the height gap shrinks to 0.95 of itself each frame, so after 120
    // frames about 0.004 of the 2 remains.
    engine.run_frames(120);
    far->transform()->set_position({100.0f, 0.0f, 0.0f});
    follow->CameraSwitch(far, 27.0f, 8.0f);
    EXPECT_EQ(follow->target.get(), far);
    EXPECT_EQ(follow->distance, 27.0f);
    EXPECT_EQ(follow->height, 8.0f);
    const float heightBefore = cam()->position().y;
    engine.step();
    EXPECT_NEAR(flatDistance(far->transform()->position()), 27.0f, 1e-3f);
    const float oneStep = cam()->position().y;
    // From about 2.0 the step is 6 * 3 / 60 = 0.3, giving about 2.3, well under the bound of 3
    // below.
    EXPECT_NEAR(oneStep, heightBefore + (8.0f - heightBefore) * 3.0f / 60.0f, 1e-3f);
    EXPECT_LT(oneStep, 3.0f) << "height glides";
    engine.run_frames(300);
    EXPECT_NEAR(cam()->position().y, 8.0f, 1e-2f);
}

TEST_F(SmoothFollowTest, NoTargetNoMovement) {
    cam()->set_position({1.0f, 2.0f, 3.0f});
    cam()->set_euler_angles({10.0f, 20.0f, 0.0f});
    const Quaternion rotation = cam()->rotation();
    engine.run_frames(10);
    EXPECT_EQ(cam()->position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(cam()->rotation(), rotation);
    // A target that is destroyed reads as absent.
    follow->target = target;
    engine.step();
    destroy(target);
    engine.step();
    // Read one step after the destroy, so the test does not depend on whether that step still
    // moves the camera.
    const Vector3 stay = cam()->position();
    engine.run_frames(5);
    EXPECT_EQ(cam()->position(), stay);
}

TEST_F(SmoothFollowTest, DisabledStaysWhereItIs) {
    follow->target = target;
    engine.run_frames(10);
    follow->set_enabled(false);
    const Vector3 stay = cam()->position();
    target->transform()->set_position({50.0f, 0.0f, 0.0f});
    engine.run_frames(10);
    EXPECT_EQ(cam()->position(), stay);
}


TEST_F(SmoothFollowTest, NamedAnchors) {
    GameObject* truck = GameObject::create("truckcam");
    GameObject* p = GameObject::create("playercam");
    GameObject* p1 = GameObject::create("playercam1");
    follow->truck_camrotation = truck;
    follow->playercam = p;
    follow->playercam1 = p1;
    struct Case {
        void (SmoothFollow::*op)();
        GameObject* anchor;
        float distance, height;
    } cases[] = {
        {&SmoothFollow::player_cams, p, 0.0f, 0.0f},
        {&SmoothFollow::player_cams1, p1, 9.0f, 3.0f},
        {&SmoothFollow::Truck_Cam_rotation, truck, 4.52f, 1.79f},
    };
    for (const Case& c : cases) {
        // The operations are stored as member pointers, so one loop can call each on the same
        // follower.
        std::invoke(c.op, *follow);
        EXPECT_EQ(follow->target.get(), c.anchor);
        EXPECT_EQ(follow->distance, c.distance);
        EXPECT_EQ(follow->height, c.height);
        // In the first case distance and height are 0 and the anchor is where the camera already
        // stands, so the direction to look in has no length.
        engine.step();  // distance 0 included: no NaN, no crash
        EXPECT_FALSE(std::isnan(cam()->position().x));
    }
}

}  // namespace
