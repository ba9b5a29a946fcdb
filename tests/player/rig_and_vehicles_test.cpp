// The player rig's layout, the vehicle and bike controllers, the bike camera and the minimap.

#include <gtest/gtest.h>

#include <string>

#include "player/Tranformationplayer.h"
#include "player_world.h"

namespace {

// Runs once for each form that can fill the second slot, with a fresh world each time. It pins
// down the tags, names, order and components that lookups elsewhere go by.
TEST(PlayerRig, LaidOutAsThePlayerCodeExpects) {
    for (const char* slot1 : {"car", "truck", "leopard"}) {
        SCOPED_TRACE(slot1);
        PlayerWorld w({.slot1 = slot1});
        GameObject* controls = GameObject::find_with_tag("controls");
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(controls->get_component<RoboTransformControler>(), w.rig.controller);
        GameObject* camera = GameObject::find_with_tag("MainCamera");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->name(), "Main Camera");
        EXPECT_NE(camera->get_component<SmoothFollow>(), nullptr);
        EXPECT_NE(camera->get_component<GameDialogs_KRQ>(), nullptr);
        EXPECT_EQ(GameObject::find("Main Camera"), camera);

        // The position in this list is the form's index: the robot is 0, the chosen slot form is
        // 1, and the other three keep their places whatever the slot holds.
        const std::string names[] = {"robot", slot1, "bike", "helicopter", "plane"};
        for (int i = 0; i < 5; ++i) {
            GameObject* form = w.hub().players[static_cast<size_t>(i)].get();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->name(), names[i]);
            EXPECT_NE(form->find_child("rocketnozzle"), nullptr) << names[i];
            EXPECT_EQ(form->active_self(), i == 0) << "only the robot is shown at first";
        }
        EXPECT_NE(w.form(0)->get_component<Roboflycontroler>(), nullptr);
        EXPECT_NE(w.form(1)->get_component<Carflycontroler>(), nullptr);
        EXPECT_NE(w.form(1)->get_component<VehicleController>(), nullptr);
        EXPECT_NE(w.form(2)->get_component<BikeflyContrloler>(), nullptr);
        EXPECT_NE(w.form(2)->get_component<VehicleController>(), nullptr) << "the bike's controller is one too";
        EXPECT_NE(w.form(3)->get_component<Helicoptercontroler>(), nullptr);
        EXPECT_NE(w.form(4)->get_component<PlaneControler>(), nullptr);
        EXPECT_NE(w.form(0)->get_component<JoyStickHandler>(), nullptr);
        // The leopard's joystick behaviour must be there for the leopard and absent for the car
        // and the truck, so both sides of the comparison are checked.
        EXPECT_EQ(w.form(1)->get_component<LeopardJoyStick>() != nullptr, std::string(slot1) == "leopard");
        EXPECT_NE(w.rig.animrobot->get_component<Tranformationplayer>(), nullptr);
        EXPECT_FALSE(w.rig.animrobot->active_self());
        EXPECT_EQ(w.rig.joystick->joystick_name, "playerjoystick");
        // The controller and the rig must refer to the same objects, not to look-alikes, or hiding
        // something through one would not show in the other.
        EXPECT_EQ(w.hub().p_joystick.get(), w.rig.joystickObject);
        EXPECT_EQ(w.rig.dialogs->vehiclecanvas.get(), w.hub().playercanvas[0].get());
        EXPECT_EQ(w.hub().flyuibtns[0].get(), w.rig.takeoffButton);
        EXPECT_EQ(w.hub().flyuibtns[1].get(), w.rig.landingButton);
        // As a child of the controls layer, the button disappears whenever that layer is hidden,
        // without being switched off itself.
        EXPECT_EQ(w.rig.takeoffButton->parent(), w.rig.dialogs->GameControls.get());
        EXPECT_NE(w.rig.rocketButton, nullptr);
        if (std::string(slot1) == "leopard") {
            EXPECT_EQ(w.rig.leopardJoystick->joystick_name, "player2joystick");
        }
    }
}

// Goes through take-off, landing and a change of form with no rigid body on any form, so none of
// these steps may depend on having one. The clicks also fail the test if their button is hidden.
TEST(PlayerRig, WithoutRigidBodies) {
    PlayerWorld w({.rigidbodies = false});
    for (GameObject* form : w.rig.forms) EXPECT_EQ(form->get_component<Rigidbody>(), nullptr) << form->name();
    w.takeOff();
    w.seconds(2.5);
    w.land();
    w.become("bike");
    EXPECT_EQ(w.currentName(), "bike");
}

// PlayerWorld is not used because the level's objects must exist before the rig is built. The
// camera needs its tag and dialogs first, so that the rig can join them instead of making its own.
TEST(PlayerRig, JoinsALevelsOwnCameraAndDialogs) {
    Engine engine(60);
    PlayerRig rig;
    GameObject* camera = nullptr;
    GameObject* controlsLayer = nullptr;
    engine.build([&] {
        camera = GameObject::create("Main Camera");
        camera->set_tag("MainCamera");
        auto* dialogs = camera->add_component<GameDialogs_KRQ>();
        controlsLayer = GameObject::create("GameControls");
        dialogs->GameControls = controlsLayer;
        dialogs->btn_Paused = GameObject::create("btn_Paused");
        dialogs->timebg = GameObject::create("timebg");
        rig = build_player_rig({.main_camera = camera});
    });
    engine.step();
    EXPECT_EQ(rig.camera, camera);
    EXPECT_EQ(rig.dialogs, camera->get_component<GameDialogs_KRQ>());
    EXPECT_EQ(rig.takeoffButton->parent(), controlsLayer);
    EXPECT_EQ(rig.pauseButton, nullptr) << "the level's own";
    // A second object with this tag would make a lookup by tag ambiguous, so the rig must not add
    // a camera when it was given one.
    EXPECT_EQ(GameObject::find_objects_with_tag("MainCamera").size(), 1u);
}

TEST(PlayerRig, AnUnknownSlotFormFallsBackToTheCar) {
    Engine engine(60);
    PlayerRig rig;
    engine.build([&] { rig = build_player_rig({.slot1 = "tank"}); });
    EXPECT_EQ(rig.forms[1]->name(), "car");
    // No frame has run, so the newest log line comes from the build itself and must be the error
    // about the unknown form.
    EXPECT_TRUE(engine.log().lines().back().error);
}

// ---- Vehicle controller --------------------------------------------------------------------

Button* rigButton(GameObject* panel, const char* name) {
    // The panel must have a child of this name, since the result of the search is used unchecked.
    return panel->transform()->find(name)->game_object()->get_component<Button>();
}

// One continuous drive: the speed and heading left by one phase are the start of the next, so the
// order of the steps matters.
TEST(Vehicle, ThePanelDrivesSteersAndBrakes) {
    PlayerWorld w;
    w.become("car");
    GameObject* car = w.current();
    VehicleController* v = w.rig.vehicle;
    Button* go = rigButton(w.rig.vehiclePanel, "btn_accelerate");
    Button* brake = rigButton(w.rig.vehiclePanel, "btn_brake");
    Button* right = rigButton(w.rig.vehiclePanel, "btn_right");

    // A press holds the button down until queue_release, while a click is over at once. Driving
    // needs the hold.
    w.engine.service<UiSystem>().queue_press(go);
    w.seconds(1.0);
    EXPECT_NEAR(v->speed(), 12.0f, 0.3f);
    // A steady climb from 0 to 12 in one second averages 6 and covers about 6 units, so the limit
    // of 4 leaves room.
    EXPECT_GT(car->transform()->position().z, 4.0f);
    // The accelerator is still held, so the car is rolling while it steers.
    w.engine.service<UiSystem>().queue_press(right);
    w.seconds(0.5);
    EXPECT_GT(car->transform()->euler_angles().y, 10.0f) << "turns right while rolling";
    w.engine.service<UiSystem>().queue_release(right);
    w.engine.service<UiSystem>().queue_release(go);
    w.engine.service<UiSystem>().queue_press(brake);
    w.seconds(1.0);
    EXPECT_LT(v->speed(), 0.0f) << "brakes to a stop, then reverses";
    w.engine.service<UiSystem>().queue_release(brake);
    w.seconds(3.0);
    // Compared exactly: with no button held the speed must settle at zero, not creep or swing
    // around it.
    EXPECT_EQ(v->speed(), 0.0f) << "rolls to a stop";
}

// The first row is the control that moves. Each of the others switches off one condition, so every
// condition is shown to stop the car by itself.
TEST(Vehicle, NoControlWithoutCanControlOrWithItsPanelHidden) {
    struct Case {
        bool canControl, panelShown, enabled;
        bool moves;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        w.become("car");
        VehicleController* v = w.rig.vehicle;
        v->can_control = c.canControl;
        w.rig.vehiclePanel->set_active(c.panelShown);
        v->set_enabled(c.enabled);
        // Called on the controller directly, so the request arrives even with the panel hidden. It
        // is the controller that has to ignore it.
        v->set_accelerate(true);
        const Vector3 from = w.current()->transform()->position();
        w.frames(30);
        EXPECT_EQ(w.current()->transform()->position() != from, c.moves)
            << c.canControl << c.panelShown << c.enabled;
    }
}

// The forward direction is flattened onto the ground before moving. Following a nose raised by 30
// degrees would lift the car by about 1.7 units over 3 units of travel, far beyond the tolerance.
TEST(Vehicle, DrivesAlongTheGroundEvenWhenTilted) {
    PlayerWorld w;
    w.become("car");
    GameObject* car = w.current();
    car->transform()->set_euler_angles({-30.0f, 0.0f, 20.0f});  // nose up, rolled
    w.rig.vehicle->set_accelerate(true);
    w.frames(60);
    EXPECT_NEAR(car->transform()->position().y, 0.0f, 1e-4f);
    EXPECT_GT(car->transform()->position().z, 3.0f);
}

TEST(Vehicle, TheKeysDriveToo) {
    PlayerWorld w;
    w.become("car");
    w.engine.service<InputSystem>().queue_key_down(KeyCode::W);
    w.frames(30);
    EXPECT_GT(w.rig.vehicle->speed(), 0.0f);
    w.engine.service<InputSystem>().queue_key_up(KeyCode::W);
    w.frames(1);
}

// Same drive as the car's, but the speed after one second is about 16 instead of 12, and the
// bike's panel must not reach the car's controller.
TEST(Vehicle, TheBikeHasItsOwnPanelAndSpeed) {
    PlayerWorld w;
    w.become("bike");
    Button* go = rigButton(w.rig.bikePanel, "btn_bike_accelerate");
    w.engine.service<UiSystem>().queue_press(go);
    w.seconds(1.0);
    EXPECT_NEAR(w.rig.bike->speed(), 16.0f, 0.5f);
    EXPECT_GT(w.current()->transform()->position().z, 5.0f);
    EXPECT_EQ(w.rig.vehicle->speed(), 0.0f) << "the car's controller is another";
}

TEST(Vehicle, TheBikeCameraFollowsTheBikeWhileEnabled) {
    PlayerWorld w;
    w.become("bike");
    // Both behaviours place the same camera, so the ordinary one is switched off before the bike's
    // is switched on; otherwise they would compete for its position.
    w.rig.follow->set_enabled(false);
    w.rig.bikeCamera->set_enabled(true);
    w.current()->transform()->set_position({0.0f, 0.0f, 50.0f});
    // The bike has jumped 50 units, and the camera gets three seconds to catch up before its place
    // is measured.
    w.seconds(3.0);
    const Vector3 cam = w.rig.camera->transform()->position();
    // The bike faces along Z, so behind it means a smaller z: 50 minus the follow distance.
    EXPECT_NEAR(cam.z, 50.0f - w.rig.bikeCamera->distance, 0.1f);
    EXPECT_NEAR(cam.y, w.rig.bikeCamera->height, 0.1f);
}

// ---- Minimap ---------------------------------------------------------------------------------

TEST(Minimap, FollowsTheCurrentForm) {
    PlayerWorld w;
    auto* map = w.rig.mapplayer->get_component<Minimap>();
    auto* compass = w.rig.mapplayer->get_component<MinimapCompass>();
    w.current()->transform()->set_position({10.0f, 0.0f, 20.0f});
    w.current()->transform()->set_euler_angles({0.0f, 135.0f, 0.0f});
    // Map coordinates are the world x and z; height is left out. No frame has run since the move,
    // so the centre is worked out when asked for.
    EXPECT_EQ(map->centre(), Vector2(10.0f, 20.0f));
    // The point lies 110 - 10 = 100 units to the right of the centre and maps to 1.0 across, with
    // 0 for the other axis.
    const Vector2 p = map->map_point({110.0f, 0.0f, 20.0f});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(compass->heading(), 135.0f, 1e-3f);
    w.become("bike");
    EXPECT_EQ(map->target.get(), w.form(2));
    // Without a target or player, both fall back to zero instead of keeping the last values they
    // showed.
    map->target = nullptr;
    compass->player = nullptr;
    EXPECT_EQ(map->centre(), Vector2(0.0f));
    EXPECT_EQ(compass->heading(), 0.0f);
}

}  // namespace
