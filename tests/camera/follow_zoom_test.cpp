// The follow camera's zoom: the view is as tall as the followed form's framing at the form,
// whatever the follow distance; it glides to a new framing and widens without a framed form.

#include "camera/FollowZoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera/SmoothFollow.h"
#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"

namespace {

TEST(FollowZoom, TheFieldOfViewFramesTheWantedHeightAtTheDistance) {
    const struct {
        float framing, distance, fov;
    } cases[] = {
        {10.0f, 10.0f, 2.0f * 26.565051f},  // 5 m either side at 10 m: atan(0.5)
        {10.0f, 40.0f, 2.0f * 7.125016f},   // below the tightest zoom: clamped below
        {20.0f, 10.0f, 60.0f},               // wider than the widest: clamped above
        {10.0f, 0.0f, 60.0f},                // on top of the form: the widest
        {0.0f, 10.0f, 60.0f},                // nothing to frame
    };
    for (const auto& c : cases) {
        const float want = std::clamp(c.fov, 26.0f, 60.0f);
        EXPECT_NEAR(FollowZoom::field_of_view_for(c.framing, c.distance, 26.0f, 60.0f), want, 1e-3f)
            << c.framing << " at " << c.distance;
    }
}

class FollowZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.build([&] {
            camera = GameObject::create("Main Camera");
            view = camera->add_component<Camera>();
            follow = camera->add_component<SmoothFollow>();
            zoom = camera->add_component<FollowZoom>();
            form = GameObject::create("form");
            form->add_component<CameraFraming>()->framing = 8.0f;
            anchor = GameObject::create("anchor", form);
            anchor->transform()->set_local_position({0.0f, 1.5f, 0.0f});
            loose = GameObject::create("loose");
        });
    }
    float distance_to_form() { return glm::length(form->transform()->position() - camera->transform()->position()); }

    Engine engine{60};
    GameObject *camera = nullptr, *form = nullptr, *anchor = nullptr, *loose = nullptr;
    Camera* view = nullptr;
    SmoothFollow* follow = nullptr;
    FollowZoom* zoom = nullptr;
};

TEST_F(FollowZoomTest, AFormFollowedThroughItsAnchorIsFramedFromNearAndFar) {
    // A small form near the view's centre: its framing decides.
    form->get_component<CameraFraming>()->size = 0.5f;
    zoom->margin = 0.0f;
    for (float distance : {10.0f, 14.0f}) {
        SCOPED_TRACE(distance);
        follow->CameraSwitch(anchor, distance, 3.0f);
        for (int i = 0; i < 240; ++i) engine.step();  // the height and the zoom settle
        const float want = FollowZoom::field_of_view_for(8.0f, distance_to_form(), 26.0f, 60.0f);
        EXPECT_NEAR(view->field_of_view, want, 0.05f);
        // The view at the form is the framing tall.
        EXPECT_NEAR(2.0f * distance_to_form() * std::tan(glm::radians(view->field_of_view) / 2.0f), 8.0f, 0.1f);
    }
}

TEST_F(FollowZoomTest, AFormTheCameraLooksPastStaysWhollyInTheView) {
    // The anchor 12 m ahead of the form: the camera looks past the form, which must still
    // fit, with the margin, however tight its framing.
    anchor->transform()->set_local_position({0.0f, 0.5f, 12.0f});
    form->get_component<CameraFraming>()->size = 3.0f;
    follow->CameraSwitch(anchor, 35.0f, 14.0f);
    for (int i = 0; i < 300; ++i) engine.step();
    const Vector3 to_form = form->transform()->position() - camera->transform()->position();
    const float distance = glm::length(to_form);
    const float off_axis = glm::degrees(std::acos(glm::dot(to_form / distance, camera->transform()->forward())));
    const float half_form = glm::degrees(std::atan(1.5f / distance));
    EXPECT_GT(off_axis, 5.0f);
    EXPECT_NEAR(view->field_of_view / 2.0f, off_axis + half_form + zoom->margin, 0.1f);
    EXPECT_NEAR(FollowZoom::field_of_view_holding(3.0f, distance, off_axis, 4.0f), view->field_of_view, 0.1f);
}

TEST_F(FollowZoomTest, ItGlidesToANewFramingAndWidensWithoutAFramedForm) {
    follow->CameraSwitch(anchor, 10.0f, 3.0f);
    engine.step();  // the first step takes the view at once
    const float near_fov = view->field_of_view;
    EXPECT_LT(near_fov, 60.0f);
    follow->CameraSwitch(anchor, 20.0f, 3.0f);
    engine.step();
    const float after_one = view->field_of_view;
    EXPECT_LT(after_one, near_fov);  // zooming in on the form that moved away ...
    for (int i = 0; i < 240; ++i) engine.step();
    EXPECT_LT(view->field_of_view, after_one - 1.0f);  // ... step by step
    follow->CameraSwitch(loose, 10.0f, 3.0f);
    for (int i = 0; i < 240; ++i) engine.step();
    EXPECT_NEAR(view->field_of_view, 60.0f, 0.05f);
    // A disabled follow camera frames nothing either.
    follow->CameraSwitch(anchor, 10.0f, 3.0f);
    follow->set_enabled(false);
    for (int i = 0; i < 240; ++i) engine.step();
    EXPECT_NEAR(view->field_of_view, 60.0f, 0.05f);
}

}  // namespace
