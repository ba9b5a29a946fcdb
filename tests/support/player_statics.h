#pragma once
// Puts the run-wide state of the player code back to how a launch finds it: fly mode, the
// hit counter, every flight flag, the joystick event subscriptions and the level index.

#include "platform/standins/joystick.h"
#include "player/FlightControllers.h"
#include "player/RoboTransformControler.h"
#include "state/GlobalScripts.h"

inline void reset_player_statics() {
    RoboTransformControler::flymode = false;
    RoboTransformControler::carshitcount = 0;
    BikeflyContrloler::bike_trans_check = BikeflyContrloler::bike_trans_up_check = false;
    Carflycontroler::car_trans_check = Carflycontroler::car_trans_up_check = false;
    PlaneControler::plane_trans_check = PlaneControler::plane_trans_up_check = false;
    Roboflycontroler::car_trans_check = Roboflycontroler::car_trans_up_check = false;
    Helicoptercontroler::heli_trans_check = Helicoptercontroler::heli_trans_up_check = false;
    JoystickEvents::on_move.clear();
    JoystickEvents::on_move_end.clear();
    GlobalScripts::CurrLevelIndex = 0;
}

// Resets on entry and on exit; make it the first member of a fixture.
struct PlayerStaticsGuard {
    PlayerStaticsGuard() { reset_player_statics(); }
    ~PlayerStaticsGuard() { reset_player_statics(); }
    PlayerStaticsGuard(const PlayerStaticsGuard&) = delete;
    PlayerStaticsGuard& operator=(const PlayerStaticsGuard&) = delete;
};
