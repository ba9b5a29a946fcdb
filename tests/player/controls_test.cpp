// The keys on the player rig: the directions work the controls of the form the player is in,
// and the form and fly keys press the rig's own buttons.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/systems/control_binding.h"
#include "player_world.h"
#include "state/RunState.h"

namespace {

// Neither the child lookup nor its result is checked for null, so the name must belong to a child
// of the panel.
Button* buttonIn(GameObject* panel, const char* name) {
    return panel->transform()->find(name)->game_object()->get_component<Button>();
}

// Holds Up in one form after another and compares each control with the one expected to respond.
// Since a case names a single control, the same comparisons also prove that the others stay idle.
TEST(PlayerControls, TheDirectionsWorkTheControlsOfTheCurrentForm) {
    enum class Works { RobotStick, CarPedals, BikePedals, LeopardStick };
    const struct {
        const char* name;
        const char* slot1;
        std::function<void(PlayerWorld&)> become;
        Works works;
    } cases[] = {
        {"robot, with the car's panel still up", "car", [](PlayerWorld&) {}, Works::RobotStick},
        {"car", "car", [](PlayerWorld& w) { w.become("car"); }, Works::CarPedals},
        {"truck", "truck", [](PlayerWorld& w) { w.become("truck"); }, Works::CarPedals},
        {"bike", "car", [](PlayerWorld& w) { w.become("bike"); }, Works::BikePedals},
        {"leopard", "leopard", [](PlayerWorld& w) { w.become("leopard"); }, Works::LeopardStick},
        {"helicopter", "car", [](PlayerWorld& w) { w.become("helicopter"); }, Works::RobotStick},
        {"plane", "car", [](PlayerWorld& w) { w.become("plane"); }, Works::RobotStick},
        {"flying car", "car",
         [](PlayerWorld& w) {
             w.become("car");
             // Take-off starts a 2 s climb, so 2.5 s puts the key press into level flight.
             w.takeOff();
             w.seconds(2.5);
         },
         Works::RobotStick},
        {"landed bike", "car",
         [](PlayerWorld& w) {
             w.become("bike");
             w.takeOff();
             w.seconds(2.5);
             // The flight in between makes this differ from the plain bike case: landing has to
             // give the pedals back to the keys.
             w.land();
         },
         Works::BikePedals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRigOptions options;
        options.slot1 = c.slot1;
        // A new world per case keeps the form, speeds and held keys of one case out of the next.
        PlayerWorld w(options);
        c.become(w);
        w.engine.service<InputSystem>().queue_key_down(KeyCode::Up);
        w.frames(30);
        const bool carPressed = buttonIn(w.rig.vehiclePanel, "btn_accelerate")->pressed();
        const bool bikePressed = buttonIn(w.rig.bikePanel, "btn_bike_accelerate")->pressed();
        EXPECT_EQ(w.rig.joystick->touched(), c.works == Works::RobotStick);
        EXPECT_EQ(carPressed, c.works == Works::CarPedals);
        // A pressed pedal alone is not enough: the vehicle has to gain speed from it. In the other
        // cases the speed must still be zero after the 30 frames.
        EXPECT_EQ(w.rig.vehicle->speed() > 0.0f, c.works == Works::CarPedals);
        EXPECT_EQ(bikePressed, c.works == Works::BikePedals);
        EXPECT_EQ(w.rig.bike->speed() > 0.0f, c.works == Works::BikePedals);
        // The pointer can be null, so this stick is checked only on a rig that has one.
        if (w.rig.leopardJoystick) {
            EXPECT_EQ(w.rig.leopardJoystick->touched(), c.works == Works::LeopardStick);
        }
        // Let go: nothing stays held.
        w.engine.service<InputSystem>().queue_key_up(KeyCode::Up);
        w.frames(2);
        EXPECT_FALSE(buttonIn(w.rig.vehiclePanel, "btn_accelerate")->pressed());
        EXPECT_FALSE(buttonIn(w.rig.bikePanel, "btn_bike_accelerate")->pressed());
        EXPECT_FALSE(w.rig.joystick->touched());
    }
}

TEST(PlayerControls, ALandingPedalHeldThroughTakeOffDrivesAgainOnceLanded) {
    PlayerWorld w;
    w.become("car");
    w.engine.service<InputSystem>().queue_key_down(KeyCode::W);
    w.frames(10);
    ASSERT_GT(w.rig.vehicle->speed(), 0.0f);
    w.takeOff();  // the panel goes, the controller stops the car
    // Waits past the 2 s climb, because the landing button is hidden until the climb ends.
    w.seconds(2.5);
    EXPECT_EQ(w.rig.vehicle->speed(), 0.0f);
    w.land();
    // No new key press is queued here, so the speed can only come from the W that went down before
    // take-off.
    w.frames(10);
    EXPECT_GT(w.rig.vehicle->speed(), 0.0f) << "W is still held";
    w.engine.service<InputSystem>().queue_key_up(KeyCode::W);
    w.frames(1);
}

TEST(PlayerControls, TheFormAndFlyKeysPressTheRigsButtons) {
    PlayerWorld w;
    // Press and release are separated by a frame, so the key is seen as down before it goes up.
    // The last frame lets the release take effect before the caller checks anything.
    auto tap = [&](KeyCode key) {
        w.engine.service<InputSystem>().queue_key_down(key);
        w.frames(1);
        w.engine.service<InputSystem>().queue_key_up(key);
        w.frames(1);
    };
    tap(KeyCode::Alpha2);
    // Changing form takes time, so the name is read only after a generous wait.
    w.seconds(4.0);
    EXPECT_EQ(w.currentName(), "car");
    tap(KeyCode::PadY);
    EXPECT_TRUE(RunState::of(w.engine).player.flymode);
    w.seconds(1.0);
    tap(KeyCode::T);  // during the climb the landing button is hidden: nothing
    EXPECT_TRUE(RunState::of(w.engine).player.flymode);
    // Together with the second above this passes the 2 s climb, so the landing button is available
    // again for the next T.
    w.seconds(1.5);
    // H clears the forward flag but leaves fly mode on, which is why the following T still has
    // something to land.
    tap(KeyCode::H);
    EXPECT_FALSE(RunState::of(w.engine).carfly.car_trans_check) << "hovering";
    tap(KeyCode::T);
    EXPECT_FALSE(RunState::of(w.engine).player.flymode);
    tap(KeyCode::PadRightShoulder);
    w.seconds(4.0);
    EXPECT_EQ(w.currentName(), "plane");
}

}  // namespace
