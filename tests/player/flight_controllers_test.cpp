/*
 * Checks how far the flight controllers move a form when the forward and climb flags in RunState
 * are set. The early tests attach a controller to a lone object in a bare engine, step once so
 * that its start clears the flags, and then set them by hand. The later ones use a full
 * PlayerWorld, where take-off sets the flags and a timed climb end clears the climb. Movement is a
 * fixed distance per frame along the form's own axes, so the expected numbers depend on the frame
 * rate.
 */
#include "player/FlightControllers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player_world.h"
#include "state/RunState.h"

namespace {

// One form's flight controller and the flags that drive it.
struct FlightCase {
    const char* form;
    std::function<void(Engine&, GameObject*)> attach;
    // Returns pointers into the RunState it is given, so they are valid only while that state
    // lives. A function is used because each test engine is built anew.
    std::pair<bool*, bool*> (*flags)(RunState&);  // its class's forward and climb flags
    // Distance over 60 frames: 48 for the car is 0.8 a frame, and 0.06 for the robot is 0.001 a
    // frame.
    float cruisePerSecondAt60;
};

const FlightCase kFlightCases[] = {
    {"plane", [](Engine&, GameObject* o) { o->add_component<PlaneControler>(); },
     [](RunState& r) { return std::pair{&r.planefly.plane_trans_check, &r.planefly.plane_trans_up_check}; }, 60.0f},
    {"car", [](Engine&, GameObject* o) { o->add_component<Carflycontroler>(); },
     [](RunState& r) { return std::pair{&r.carfly.car_trans_check, &r.carfly.car_trans_up_check}; }, 48.0f},
    {"bike", [](Engine&, GameObject* o) { o->add_component<BikeflyContrloler>(); },
     [](RunState& r) { return std::pair{&r.bikefly.bike_trans_check, &r.bikefly.bike_trans_up_check}; }, 42.0f},
    {"helicopter", [](Engine&, GameObject* o) { o->add_component<Helicoptercontroler>(); },
     [](RunState& r) { return std::pair{&r.helifly.heli_trans_check, &r.helifly.heli_trans_up_check}; }, 42.0f},
    {"robot", [](Engine&, GameObject* o) { o->add_component<Roboflycontroler>(); },
     [](RunState& r) { return std::pair{&r.robofly.car_trans_check, &r.robofly.car_trans_up_check}; }, 0.06f},
};

// A lone form object with its controller, started, with the forward flag set for one second
// of frames. Returns how far it went along its own forward axis.
float cruiseOneSecond(const FlightCase& c, int fps) {
    Engine engine(fps);
    GameObject* form = nullptr;
    engine.build([&] {
        form = GameObject::create(c.form);
        // Turned, so "forward" is its own axis and not the world's.
        form->transform()->set_euler_angles({0.0f, 90.0f, 0.0f});
        c.attach(engine, form);
    });
    engine.step();  // starts: the flags are cleared
    *c.flags(RunState::of(engine)).first = true;
    const Vector3 before = form->transform()->position();
    // As many frames as the rate, which makes one second at either rate.
    engine.run_frames(fps);
    const Vector3 moved = form->transform()->position() - before;
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f) << c.form;
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f) << c.form << ": it moves along its own Z, here world X";
    // The 90 degree turn about Y points the form's own Z along world X, so x holds the whole
    // distance.
    return moved.x;
}

TEST(FlightControllers, CruiseSpeedFollowsTheFrameRate) {
    for (const FlightCase& c : kFlightCases) {
        const float at60 = cruiseOneSecond(c, 60);
        const float at30 = cruiseOneSecond(c, 30);
        // The tolerance scales with the speed: 0.06 for the plane but 0.00006 for the robot. A
        // fixed 0.06 would accept a robot that did not move.
        EXPECT_NEAR(at60, c.cruisePerSecondAt60, c.cruisePerSecondAt60 * 1e-3f) << c.form;
        // Half the frames with the same step give half the distance, 30 instead of 60 for the
        // plane.
        EXPECT_NEAR(at30, c.cruisePerSecondAt60 / 2.0f, c.cruisePerSecondAt60 * 1e-3f) << c.form;
    }
}

TEST(FlightControllers, StartClearsTheFlagsOfItsClass) {
    for (const FlightCase& c : kFlightCases) {
        Engine engine(60);
        auto [forward, climb] = c.flags(RunState::of(engine));
        *forward = true;
        *climb = true;
        // The controller is attached after the flags were set, so the flags can only be cleared by
        // its own start in the step below.
        engine.build([&] { c.attach(engine, GameObject::create(c.form)); });
        engine.step();
        EXPECT_FALSE(*forward) << c.form;
        EXPECT_FALSE(*climb) << c.form;
    }
}

TEST(FlightControllers, TheClimbFollowsTheTiltedUpAxis) {
    Engine engine(60);
    GameObject* plane = nullptr;
    engine.build([&] {
        plane = GameObject::create("plane");
        plane->add_component<PlaneControler>();
        plane->transform()->set_euler_angles({0.0f, 0.0f, -45.0f});  // rolled right
    });
    engine.step();
    RunState::of(engine).planefly.plane_trans_up_check = true;
    engine.run_frames(10);
    const Vector3 p = plane->transform()->position();
    // The object starts at the origin, so its position is the distance travelled: 10 frames of 0.2
    // make 2. Rolled by 45 degrees, that splits into about 1.41 up and 1.41 sideways.
    EXPECT_NEAR(glm::length(p), 2.0f, 1e-3f);
    EXPECT_NEAR(p.y, 2.0f * std::cos(45.0f * math::kDegToRad), 1e-3f);
    EXPECT_GT(std::abs(p.x), 1.0f) << "a rolled form climbs sideways too";
}

// Both objects have the same controller class and so obey the same flag. Being active is the one
// thing that tells them apart.
TEST(FlightControllers, OnlyActiveCopiesMove) {
    Engine engine(60);
    GameObject* shown = nullptr;
    GameObject* hidden = nullptr;
    engine.build([&] {
        shown = GameObject::create("car");
        shown->add_component<Carflycontroler>();
        hidden = GameObject::create("truck");
        hidden->add_component<Carflycontroler>();
        hidden->set_active(false);
    });
    engine.step();
    RunState::of(engine).carfly.car_trans_check = true;
    engine.run_frames(5);
    // Five frames at the car's 0.8 a frame.
    EXPECT_NEAR(shown->transform()->position().z, 4.0f, 1e-4f);
    EXPECT_EQ(hidden->transform()->position().z, 0.0f);
}

// ---- Through take-off: the 2 s climb ------------------------------------------------------

struct ClimbCase {
    const char* form;
    // At 60 frames a second the climb lasts 120 frames, so 24 means 0.2 a frame and the bike's 36
    // means 0.3.
    float climb;  // height gained by the climb end
};

const ClimbCase kClimbCases[] = {
    {"robot", 24.0f}, {"car", 24.0f}, {"bike", 36.0f}, {"helicopter", 24.0f}, {"plane", 24.0f},
};

TEST(FlightControllers, TheTwoSecondClimbAfterTakeOff) {
    for (const ClimbCase& c : kClimbCases) {
        PlayerWorld world;
        if (std::string(c.form) != "robot") world.become(c.form);
        GameObject* form = world.current();
        ASSERT_EQ(world.currentName(), c.form);
        const float y0 = form->transform()->position().y;
        world.takeOff();
        world.seconds(2.5);  // the climb ends at 2 s; after it the form only cruises
        // The margin of 0.5 lets the climb end a frame early or late, which shifts the height by
        // 0.2 or 0.3.
        EXPECT_NEAR(form->transform()->position().y - y0, c.climb, 0.5f) << c.form;
        world.seconds(1.0);
        EXPECT_NEAR(form->transform()->position().y - y0, c.climb, 0.5f) << c.form << ": no climb after its end";
    }
}

TEST(FlightControllers, StoppingForwardDuringTheClimbRisesStraightUp) {
    PlayerWorld world;
    world.become("plane");
    GameObject* plane = world.current();
    world.takeOff();
    world.frames(10);
    world.hub().off_playertranslate();
    // Measured from after the stop, so the ten frames that still moved forward do not count.
    const Vector3 from = plane->transform()->position();
    world.frames(60);
    const Vector3 moved = plane->transform()->position() - from;
    EXPECT_NEAR(moved.y, 12.0f, 1e-3f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    EXPECT_TRUE(RunState::of(world.engine).planefly.plane_trans_up_check);
    EXPECT_FALSE(RunState::of(world.engine).planefly.plane_trans_check);
    // About 2.2 s have now passed since take-off. With both flags clear nothing may move the form,
    // hence the exact comparison below.
    world.seconds(1.0);  // past the climb end: hovering
    const Vector3 hover = plane->transform()->position();
    world.frames(30);
    EXPECT_EQ(plane->transform()->position(), hover);
}

}  // namespace
