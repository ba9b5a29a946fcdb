// Take-off, climb end, landing and the fly tilt of RoboTransformControler, per form.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "player_world.h"
#include "state/RunState.h"

namespace {

// The flight flags (forward, climb) of a form's controller class.
std::pair<bool*, bool*> flagsOf(Engine& engine, const std::string& form) {
    // Car, truck and leopard share one pair of flags. A name not listed here ends up with the
    // helicopter's pair, so a misspelt form gives wrong flags rather than an error.
    if (form == "bike") return {&RunState::of(engine).bikefly.bike_trans_check, &RunState::of(engine).bikefly.bike_trans_up_check};
    if (form == "car" || form == "truck" || form == "leopard")
        return {&RunState::of(engine).carfly.car_trans_check, &RunState::of(engine).carfly.car_trans_up_check};
    if (form == "plane") return {&RunState::of(engine).planefly.plane_trans_check, &RunState::of(engine).planefly.plane_trans_up_check};
    if (form == "robot") return {&RunState::of(engine).robofly.car_trans_check, &RunState::of(engine).robofly.car_trans_up_check};
    return {&RunState::of(engine).helifly.heli_trans_check, &RunState::of(engine).helifly.heli_trans_up_check};
}

// Names one form for each pair of flags; adding truck or leopard would count the car's pair twice.
// A result of 2 after take-off therefore means one form's forward and climb, and 0 means that
// nothing flies.
int flagsSet(Engine& engine) {
    int n = 0;
    for (const char* form : {"bike", "car", "plane", "robot", "helicopter"}) {
        auto [forward, climb] = flagsOf(engine, form);
        n += *forward + *climb;
    }
    return n;
}

// What the follow camera should be aimed at: the same target as before, the rig's hourseCam
// object, or the bike form itself.
enum class Anchor { Unchanged, HourseCam, Bike };

struct FlyCase {
    const char* form;
    const char* slot1;  // the rig's index-1 form
    bool body;          // the form has a rigid body on this rig
    Anchor takeoffAnchor;
    // Ignored when the anchor is Unchanged, so the zeros in those rows are not expected values.
    float takeoffDistance, takeoffHeight;
    Anchor landingAnchor;
    float landingDistance, landingHeight;
    bool joystickOnGround;  // after landing; otherwise a driving panel
};

const FlyCase kFlyCases[] = {
    {"robot", "car", true, Anchor::Unchanged, 0, 0, Anchor::Unchanged, 0, 0, true},
    {"car", "car", true, Anchor::HourseCam, 27, 6, Anchor::HourseCam, 5.8f, 2.46f, false},
    {"truck", "truck", true, Anchor::HourseCam, 27, 6, Anchor::HourseCam, 5.8f, 2.46f, false},
    {"leopard", "leopard", true, Anchor::HourseCam, 27, 6, Anchor::HourseCam, 5.8f, 2.46f, false},
    {"bike", "car", true, Anchor::Bike, 27, 8, Anchor::Bike, 12.16f, 6.56f, false},
    {"helicopter", "car", false, Anchor::Unchanged, 0, 0, Anchor::Unchanged, 0, 0, true},
    {"plane", "car", false, Anchor::Unchanged, 0, 0, Anchor::Unchanged, 0, 0, true},
};

struct CameraState {
    GameObject* target;
    float distance, height;
};

CameraState cameraOf(PlayerWorld& w) { return {w.rig.follow->target.get(), w.rig.follow->distance, w.rig.follow->height}; }

// The earlier state matters only for Unchanged, where target, distance and height must all equal
// it. For the other anchors the target and the two numbers come from the table.
void expectCamera(PlayerWorld& w, Anchor anchor, float distance, float height, const CameraState& before,
                  const std::string& what) {
    const CameraState now = cameraOf(w);
    if (anchor == Anchor::Unchanged) {
        EXPECT_EQ(now.target, before.target) << what;
        EXPECT_EQ(now.distance, before.distance) << what;
        EXPECT_EQ(now.height, before.height) << what;
        return;
    }
    EXPECT_EQ(now.target, anchor == Anchor::HourseCam ? w.rig.hourseCam : w.rig.forms[2]) << what;
    EXPECT_FLOAT_EQ(now.distance, distance) << what;
    EXPECT_FLOAT_EQ(now.height, height) << what;
}

// Null for the forms that use the joystick on the ground, so callers test the result before using
// it.
GameObject* groundPanel(PlayerWorld& w, const std::string& form) {
    if (form == "bike") return w.rig.bikePanel;
    if (form == "car" || form == "truck" || form == "leopard") return w.rig.vehiclePanel;
    return nullptr;
}

// Takes each form through one whole flight and checks the state at three points: right after
// take-off, around the climb end, and after landing. The later checks rely on the state left by
// the earlier ones, so the order of the steps matters.
TEST(FlyMode, TakeOffClimbEndAndLandingPerForm) {
    for (const FlyCase& c : kFlyCases) {
        SCOPED_TRACE(c.form);
        PlayerWorld w({.slot1 = c.slot1});
        const std::string form = c.form;
        if (form != "robot") w.become(form);
        ASSERT_EQ(w.currentName(), form);
        GameObject* player = w.current();
        Rigidbody* body = player->get_component<Rigidbody>();
        ASSERT_EQ(body != nullptr, c.body);
        if (body) {
            // Both are set to the opposite of what take-off must leave, so the checks below cannot
            // pass on values that were there already. Landing turns gravity back on but leaves the
            // body non-kinematic.
            body->use_gravity = true;
            body->is_kinematic = true;
        }
        // Switched off first, so that finding it enabled later proves take-off enabled it.
        w.rig.follow->set_enabled(false);
        const CameraState before = cameraOf(w);
        auto [forward, climb] = flagsOf(w.engine, form);
        // The count before take-off is kept because the checks are about new entries: the bike
        // adds one and the other forms add none.
        const size_t abcBefore = w.engine.log().count("abc");

        // Take-off.
        w.takeOff();
        EXPECT_TRUE(RunState::of(w.engine).player.flymode);
        EXPECT_TRUE(*forward);
        EXPECT_TRUE(*climb);
        EXPECT_EQ(flagsSet(w.engine), 2) << "only this form's flags";
        EXPECT_TRUE(w.layerHidden());
        EXPECT_FALSE(w.shown(w.rig.vehiclePanel));
        EXPECT_TRUE(w.shown(w.rig.joystickObject));
        EXPECT_FALSE(w.shown(w.rig.takeoffButton));
        // Reads the button's own flag, since the control layer is hidden during the climb and the
        // button cannot be seen yet. It counts as shown only after the climb end.
        EXPECT_TRUE(w.rig.landingButton->active_self());
        EXPECT_TRUE(w.rig.follow->enabled());
        if (body) {
            EXPECT_FALSE(body->use_gravity);
            EXPECT_FALSE(body->is_kinematic);
        }
        if (GameObject* panel = groundPanel(w, form)) {
            EXPECT_FALSE(w.shown(panel));
        }
        if (form == "car" || form == "truck" || form == "leopard") {
            EXPECT_FALSE(w.rig.vehicle->enabled());
        }
        EXPECT_EQ(w.engine.log().count("abc"), abcBefore + (form == "bike" ? 1 : 0));
        expectCamera(w, c.takeoffAnchor, c.takeoffDistance, c.takeoffHeight, before, "after take-off");

        // Climb end, 2 s after the press.
        w.seconds(1.9);
        EXPECT_TRUE(*climb) << "still climbing just before 2 s";
        EXPECT_TRUE(w.layerHidden());
        w.seconds(0.2);
        EXPECT_FALSE(*climb);
        EXPECT_TRUE(*forward);
        EXPECT_TRUE(w.shown(w.rig.joystickObject));
        // In flight the stick's vertical axis moves the form along world Y. Landing as a joystick
        // form must turn this back to local Z, which is checked further down.
        EXPECT_EQ(w.rig.joystick->vertical_influence, AxisInfluence::WorldTranslation);
        EXPECT_EQ(w.rig.joystick->vertical_axis, AxisTarget::Y);
        EXPECT_TRUE(w.layerShown());
        EXPECT_TRUE(w.shown(w.rig.landingButton));

        // Landing.
        const CameraState flying = cameraOf(w);
        w.land();
        EXPECT_FALSE(RunState::of(w.engine).player.flymode);
        EXPECT_EQ(flagsSet(w.engine), 0);
        EXPECT_TRUE(w.shown(w.rig.takeoffButton));
        EXPECT_FALSE(w.rig.landingButton->active_self());
        EXPECT_TRUE(w.layerShown());
        if (body) {
            EXPECT_TRUE(body->use_gravity);
            EXPECT_FALSE(body->is_kinematic);
        }
        // Driving forms get their panel back instead of the joystick; the robot, helicopter and
        // plane keep the stick.
        EXPECT_EQ(w.shown(w.rig.joystickObject), c.joystickOnGround);
        if (GameObject* panel = groundPanel(w, form)) {
            EXPECT_TRUE(w.shown(panel));
        }
        if (form == "car" || form == "truck" || form == "leopard") {
            EXPECT_TRUE(w.rig.vehicle->enabled());
        }
        if (c.joystickOnGround) {
            EXPECT_EQ(w.rig.joystick->vertical_influence, AxisInfluence::LocalTranslation);
            EXPECT_EQ(w.rig.joystick->vertical_axis, AxisTarget::Z);
        }
        expectCamera(w, c.landingAnchor, c.landingDistance, c.landingHeight, flying, "after landing");
    }
}

// Landing does not cancel the climb end that take-off scheduled. It still runs at 2 s, finds the
// flags already clear, and sets up the joystick and the control layer as it would in flight.
TEST(FlyMode, LandingInsideTheClimbStillGetsTheClimbEnd) {
    for (const char* name : {"robot", "car", "bike", "plane"}) {
        SCOPED_TRACE(name);
        PlayerWorld w;
        const std::string form = name;
        if (form != "robot") w.become(form);
        w.takeOff();
        w.seconds(1.0);
        w.hub().onflymode(false);  // the layer is hidden while climbing: only code lands now
        EXPECT_EQ(flagsSet(w.engine), 0);
        const bool drivingForm = form == "car" || form == "bike";
        EXPECT_EQ(w.shown(w.rig.joystickObject), !drivingForm);
        // Landing has already shown the layer, so without this the final layerShown() check would
        // pass even if the climb end did nothing.
        w.rig.dialogs->ClearUI();  // so that the climb end's ShowUI shows
        // Brings the time since take-off to 2.1 s, just past the climb end.
        w.seconds(1.1);
        EXPECT_EQ(flagsSet(w.engine), 0) << "the climb end clears an already clear flag";
        EXPECT_FALSE(RunState::of(w.engine).player.flymode);
        EXPECT_TRUE(w.shown(w.rig.joystickObject)) << "shown even for a form that hid it";
        EXPECT_EQ(w.rig.joystick->vertical_influence, AxisInfluence::WorldTranslation);
        EXPECT_EQ(w.rig.joystick->vertical_axis, AxisTarget::Y);
        EXPECT_TRUE(w.layerShown());
    }
}

// Pitch is -30 degrees times the vertical stick value and roll is -45 times the horizontal one. A
// stick at 0.5 and -0.5 therefore gives a pitch of 15 and a roll of -22.5.
TEST(FlyMode, TiltFollowsTheStick) {
    struct Case {
        float h, v;
        float pitch, roll;  // signed degrees
    } cases[] = {
        {1.0f, 1.0f, -30.0f, -45.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {-1.0f, -1.0f, 30.0f, 45.0f},
        {0.5f, -0.5f, 15.0f, -22.5f},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        w.become("plane");
        GameObject* plane = w.current();
        // A heading other than zero, so that a tilt which reset the Y angle would be noticed.
        plane->transform()->set_euler_angles({0.0f, 30.0f, 0.0f});
        w.rig.joystick->horizontal_speed = 0.0f;  // keep the heading still: only the tilt is under test
        w.rig.joystick->vertical_speed = 0.0f;
        w.takeOff();
        w.engine.service<InputSystem>().hold_stick("playerjoystick", c.h, c.v);
        w.frames(3);
        const Vector3 e = plane->transform()->local_euler_angles();
        // An Euler angle of -30 may be read back as 330, so it is made signed before the
        // comparison with the table.
        EXPECT_NEAR(signedAngle(e.x), c.pitch, 1e-3f) << c.h << "," << c.v;
        EXPECT_NEAR(signedAngle(e.z), c.roll, 1e-3f) << c.h << "," << c.v;
        EXPECT_NEAR(e.y, 30.0f, 1e-3f) << "heading untouched";
    }
}

TEST(FlyMode, TiltOverwritesOtherTurnsOnlyWhileFlying) {
    PlayerWorld w;
    GameObject* robot = w.current();
    // These angles must survive on the ground. Once flying with the stick centred, the tilt is
    // written as zero and replaces both of them.
    robot->transform()->set_euler_angles({10.0f, 0.0f, 20.0f});
    w.frames(2);
    EXPECT_NEAR(robot->transform()->local_euler_angles().x, 10.0f, 1e-3f) << "on the ground nothing tilts";
    w.takeOff();
    EXPECT_NEAR(signedAngle(robot->transform()->local_euler_angles().x), 0.0f, 1e-3f);
    EXPECT_NEAR(signedAngle(robot->transform()->local_euler_angles().z), 0.0f, 1e-3f);
}

// Take-off disables the vehicle controller and changes the body, so driving again shows that
// landing restored enough of both.
TEST(FlyMode, ACarThatFlewDrivesAgain) {
    PlayerWorld w;
    w.become("car");
    GameObject* car = w.current();
    Button* accelerate = w.rig.vehiclePanel->transform()->find("btn_accelerate")->game_object()->get_component<Button>();
    // Holds the pedal for the given number of frames and returns the distance covered, including
    // the single frame that follows the release.
    auto drive = [&](int frames) {
        const Vector3 from = car->transform()->position();
        w.engine.service<UiSystem>().queue_press(accelerate);
        w.frames(frames);
        w.engine.service<UiSystem>().queue_release(accelerate);
        w.frames(1);
        return car->transform()->position() - from;
    };
    EXPECT_GT(drive(30).z, 1.0f) << "drives before flying";

    w.takeOff();
    w.seconds(2.5);
    w.land();
    const Vector3 moved = drive(60);
    EXPECT_GT(moved.z, 3.0f) << "drives after landing";
    // Height that still changed here would mean that a climb or a fall had carried over from the
    // flight.
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f) << "along the ground";
}

TEST(FlyMode, TheVehicleIgnoresItsPanelWhileFlying) {
    PlayerWorld w;
    w.become("car");
    w.takeOff();
    w.seconds(2.5);
    w.hub().off_playertranslate();  // hover: any motion now would be the vehicle's
    // Called on the vehicle directly instead of through the hidden panel, so the test shows that
    // the controller itself ignores the input while flying.
    w.rig.vehicle->set_accelerate(true);
    const Vector3 from = w.current()->transform()->position();
    w.frames(30);
    EXPECT_EQ(w.current()->transform()->position(), from);
}

TEST(FlyMode, AFormWithAnotherNameGetsOnlyTheCommonSteps) {
    PlayerWorld w;
    // The per-form steps are chosen by the object's name, so a renamed robot matches none of them
    // although it is otherwise unchanged.
    w.current()->set_name("mech");
    w.takeOff();
    EXPECT_TRUE(RunState::of(w.engine).player.flymode);
    EXPECT_EQ(flagsSet(w.engine), 0);
    EXPECT_TRUE(w.layerHidden());
    // Well past the 2 s at which a known form would have its layer shown again. Here the layer
    // stays hidden until the landing below brings it back.
    w.seconds(3.0);
    EXPECT_TRUE(w.layerHidden()) << "no climb end was scheduled";
    w.hub().onflymode(false);
    EXPECT_FALSE(RunState::of(w.engine).player.flymode);
    EXPECT_TRUE(w.layerShown());
}

// ---- The start sequence --------------------------------------------------------------------

TEST(LevelStart, TargetsAndTexts) {
    // The target rises by 5 a level to 25 at levels 4 and 5, then falls by 5 a level to 5 at level
    // 9. Levels outside 0 to 9 get a target of 0. The label is the level plus one, so -1 reads
    // "Level 0".
    struct Case {
        int level;
        const char* task;
        const char* levelLabel;
        const char* hits;
    } cases[] = {
        {0, "Shoot 5 cars", "Level 1", "0/5"},   {1, "Shoot 10 cars", "Level 2", "0/10"},
        {2, "Shoot 15 cars", "Level 3", "0/15"}, {3, "Shoot 20 cars", "Level 4", "0/20"},
        {4, "Shoot 25 cars", "Level 5", "0/25"}, {5, "Shoot 25 cars", "Level 6", "0/25"},
        {6, "Shoot 20 cars", "Level 7", "0/20"}, {7, "Shoot 15 cars", "Level 8", "0/15"},
        {8, "Shoot 10 cars", "Level 9", "0/10"}, {9, "Shoot 5 cars", "Level 10", "0/5"},
        {10, "Shoot 0 cars", "Level 11", "0/0"}, {-1, "Shoot 0 cars", "Level 0", "0/0"},
    };
    for (const Case& c : cases) {
        // Leaves a hit count of 7 and fly mode behind as if from an earlier run. The hit text must
        // still begin at 0.
        PlayerWorld w({}, c.level, 60, [](RunState& run) {
            run.player.carshitcount = 7;
            run.player.flymode = true;
        });
        EXPECT_EQ(w.rig.taskText->text, c.task) << c.level;
        EXPECT_EQ(w.rig.levelText->text, c.levelLabel) << c.level;
        EXPECT_EQ(w.rig.hitText->text, c.hits) << c.level;
    }
}

TEST(LevelStart, StartsAsTheRobotOnTheGround) {
    // Starts with leftovers in both fields, so the two checks below prove a reset and not just
    // default values.
    PlayerWorld w({}, 5, 60, [](RunState& run) {
        run.player.carshitcount = 3;
        run.player.flymode = true;
    });
    EXPECT_EQ(RunState::of(w.engine).player.carshitcount, 0);
    EXPECT_FALSE(RunState::of(w.engine).player.flymode);
    EXPECT_EQ(w.current(), w.form(0));
    EXPECT_EQ(w.hub().getcurrent_objplayer(), w.form(0));
    EXPECT_FALSE(w.shown(w.rig.landingButton));
    EXPECT_TRUE(w.shown(w.rig.takeoffButton));
    auto* map = w.rig.mapplayer->get_component<Minimap>();
    auto* compass = w.rig.mapplayer->get_component<MinimapCompass>();
    // The map and the compass hold separate references to the player, so both have to point at the
    // robot from the start.
    EXPECT_EQ(map->target.get(), w.form(0));
    EXPECT_EQ(compass->player.get(), w.form(0));
    // The vehicle panel goes 1 s after the start.
    EXPECT_TRUE(w.shown(w.rig.vehiclePanel));
    // Checks at 0.9 s and 1.1 s bracket the moment at which the panel disappears.
    w.seconds(0.9);
    EXPECT_TRUE(w.shown(w.rig.vehiclePanel));
    w.seconds(0.2);
    EXPECT_FALSE(w.shown(w.rig.vehiclePanel));
}

// These three calls must leave the form, its position and fly mode as they were. The two frames
// give a delayed effect the chance to show.
TEST(LevelStart, DoNothingOperations) {
    PlayerWorld w;
    const Vector3 at = w.current()->transform()->position();
    w.hub().curr_P_flysetting();
    w.hub().curr_P_nonflysetting();
    w.hub().start_transformto_Robo();
    w.frames(2);
    EXPECT_EQ(w.current(), w.form(0));
    EXPECT_EQ(w.current()->transform()->position(), at);
    EXPECT_FALSE(RunState::of(w.engine).player.flymode);
}

}  // namespace
