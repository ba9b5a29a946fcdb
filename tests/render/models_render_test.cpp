// The models on the screen at 1280 x 720: the transformation's middle frames are pictures of
// their own, neither the robot's nor the car's, and a soft shadow lies under the robot, found
// by its colour: the ground's, darkened. SHIFTBOT_KEEP_SHOTS=DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "content/shapes.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/draw/ui_draw.h"
#include "player/Tranformationplayer.h"
#include "render_fixture.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

void keep(const Picture& p, const std::string& name) {
    if (const char* dir = std::getenv("SHIFTBOT_KEEP_SHOTS")) {
        std::string error;
        EXPECT_TRUE(write_png(std::string(dir) + "/" + name + ".png", p.width, p.height, p.rgba, error)) << error;
    }
}

// Where two pictures of one view differ: pixels that one shape darkens while keeping their
// hue (a shadow), and the others.
struct Darkened {
    int darker = 0, other = 0;
    Rect box;
};

Darkened darkened(const Picture& with, const Picture& without) {
    Darkened d;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1.0f, y1 = -1.0f;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const unsigned char *a = with.at(x, y), *b = without.at(x, y);
            const int sum_a = a[0] + a[1] + a[2], sum_b = b[0] + b[1] + b[2];
            if (std::abs(sum_a - sum_b) < 24) continue;
            const float share = float(sum_a) / float(sum_b + 1);
            bool same_hue = share < 0.9f;
            for (int c = 0; c < 3; ++c) same_hue = same_hue && std::abs(a[c] - share * b[c]) < 12.0f;
            if (!same_hue) {
                ++d.other;
                continue;
            }
            ++d.darker;
            x0 = std::min(x0, float(x)), y0 = std::min(y0, float(y)), x1 = std::max(x1, float(x)), y1 = std::max(y1, float(y));
        }
    if (d.darker) d.box = {x0, y0, x1 - x0 + 1.0f, y1 - y0 + 1.0f};
    return d;
}

class ModelsOnScreen : public OffscreenTest {
protected:
    // A street-grey ground, the transformation robot as the level dresses it (the robot and
    // the car it becomes), seen from ahead and above.
    void build() {
        engine.build([&] {
            shape("ground", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {200.0f, 1.0f, 200.0f}, {0.55f, 0.56f, 0.58f, 1.0f});
            GameObject* rig = GameObject::create("Animrobot");
            player = rig->add_component<Tranformationplayer>();
            player->robotModel = shapes::robot(rig, "animrobotmodel", Vector3(0.0f), 3.2f);
            GameObject* car = shapes::car(rig, "into_car", Vector3(0.0f));
            car->set_active(false);
            player->formModels["car"] = car;
            camera_at({4.0f, 5.0f, 9.0f}, {0.0f, 1.0f, 0.0f});
        });
        engine.step();
    }
    Picture after_seconds(float seconds) {
        for (int frame = 0; frame < int(seconds * 60.0f + 0.5f); ++frame) engine.step();
        return picture();
    }
    Tranformationplayer* player = nullptr;
};

TEST_F(ModelsOnScreen, TheTransformationsMiddleFramesAreNeitherTheRobotNorTheCar) {
    build();
    const Picture robot = picture();
    player->play_transformation("car");
    const Picture folding = after_seconds(0.7f);   // the robot's parts turning in
    const Picture building = after_seconds(0.8f);  // the car's coming out (1.5 s)
    const Picture car = after_seconds(1.2f);       // built (2.7 s)
    keep(robot, "transform_robot");
    keep(folding, "transform_folding");
    keep(building, "transform_building");
    keep(car, "transform_car");
    EXPECT_GT(car.difference(robot), 0.01) << "the robot became something else";
    for (const Picture* middle : {&folding, &building}) {
        EXPECT_GT(middle->difference(robot), 0.004);
        EXPECT_GT(middle->difference(car), 0.004);
    }
    EXPECT_GT(folding.difference(building), 0.004);
    // Hidden at the sequence's end and shown again, the transformation robot is the robot.
    player->game_object()->set_active(false);
    player->game_object()->set_active(true);
    EXPECT_LT(after_seconds(0.1f).difference(robot), 0.001);
}

TEST_F(ModelsOnScreen, ASoftShadowLiesUnderTheRobot) {
    build();
    const Picture with = picture();
    GameObject* blob = player->robotModel->find_child("shadow");
    ASSERT_NE(blob, nullptr);
    blob->get_component<MeshRenderer>()->set_enabled(false);
    const Picture without = picture();
    keep(with, "shadow");
    // The shadow only darkens the ground, keeping its colour, about the robot's feet: the
    // middle of the picture's width, low in it.
    const Darkened shadow = darkened(with, without);
    EXPECT_GT(shadow.darker, 1500);
    // The soles' lowest centimetres stand under the shadow's sheet: they darken too.
    EXPECT_LT(shadow.other, shadow.darker / 4);
    EXPECT_LT(std::abs(shadow.box.x + shadow.box.width / 2.0f - with.width / 2.0f), with.width * 0.1f);
    EXPECT_GT(shadow.box.y, with.height * 0.5f);
    // Soft: darkest in its middle, fading out to its rim.
    const unsigned char* middle = with.at(int(shadow.box.x + shadow.box.width / 2.0f), int(shadow.box.y + shadow.box.height * 0.75f));
    const unsigned char* rim = with.at(int(shadow.box.x + 2.0f), int(shadow.box.y + shadow.box.height / 2.0f));
    EXPECT_LT(middle[0] + middle[1] + middle[2] + 30, rim[0] + rim[1] + rim[2]);
}

// In the city as the level starts, the shadow under the player's robot.
TEST(ModelsInTheCity, TheRobotStandsOnItsShadow) {
    Engine engine{60};
    register_build_list(engine);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    Window window;
    WindowOptions options;
    options.offscreen = true;
    std::string error;
    ASSERT_TRUE(window.open(engine, options, error)) << error;
    RunState::of(engine).level.CurrLevelIndex = 5;
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();
    ScriptRunner runner{engine};
    const ScriptResult started = runner.run("seconds 3\nclick btn_StartMission\nseconds 2");
    ASSERT_TRUE(started.ok) << started.message;
    GameObject* blob = find_scene_object(engine, "robot/robotmodel/shadow", true);
    ASSERT_NE(blob, nullptr);
    Picture with, without;
    with.rgba = window.capture(with.width, with.height);
    blob->get_component<MeshRenderer>()->set_enabled(false);
    without.rgba = window.capture(without.width, without.height);
    keep(with, "city_shadow");
    const Darkened shadow = darkened(with, without);
    EXPECT_GT(shadow.darker, 400);
    EXPECT_LT(shadow.other, shadow.darker / 4) << "nothing but the ground under it (and the soles) changed";
    window.close();
}

}  // namespace
