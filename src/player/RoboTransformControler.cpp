// The player hub: level start, take-off, climb end, landing and the fly tilt.
// The transformation sequences are in RoboTransformControler_transform.cpp; firing lives
// with the weapons.

#include "player/RoboTransformControler.h"

#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "platform/scene/engine.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/standins/minimap.h"
#include "platform/systems/physics.h"
#include "platform/standins/vehicle.h"
#include "player/FlightControllers.h"
#include "player/PlayerForms.h"
#include "camera/SmoothFollow.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "platform/scene/facades.h"

namespace {
}  // namespace

// Makes the robot the current form and prepares the level's labels. The order matters:
// levelselection writes totalcarhit only when the level table has a row, so the zero set first is
// what remains without one, and settext has to come after both because it prints the target and
// the hit count.
void RoboTransformControler::start() {
    totalcarhit = 0;
    RunState::of(engine()).player.carshitcount = 0;
    RunState::of(engine()).player.flymode = false;
    current_obj = players[0].get();
    player_forms::set_shown(flyuibtns[1], false);
    player_forms::point_minimap(Mapplayer.get(), current_obj.get());
    levelselection();
    settext();
    invoke(&RoboTransformControler::offplayervehiclecanvas, 1.0f);
}

// Tilts the flying form by the stick. Pitch and roll are written afresh from the axes each frame
// and only the heading is read back, so the tilt cannot build up and a centred stick levels the
// form. With axis_y 1 and axis_x 0.5 the pitch is -30 degrees and the roll -22.5. Without a form
// or a joystick the last pose stays.
void RoboTransformControler::update() {
    if (!RunState::of(engine()).player.flymode) return;
    GameObject* form = current_obj.get();
    const Joystick* stick = player_forms::joystick_of(p_joystick.get());
    if (!form || !stick) return;
    Transform* t = form->transform();
    const float heading = t->local_euler_angles().y;
    t->set_local_euler_angles({stick->axis_y() * -30.0f, heading, stick->axis_x() * -45.0f});
}

GameObject* RoboTransformControler::getcurrent_objplayer() { return current_obj.get(); }

// An index without a table row leaves totalcarhit as it was; it is not cleared here.
void RoboTransformControler::levelselection() {
    if (const LevelInfo* level = LevelTable::of(engine()).find(RunState::of(engine()).level.CurrLevelIndex))
        totalcarhit = level->carTarget;
}

// Each label is optional and skipped when absent. The level index counts from 0, so index 0 reads
// "Level 1"; 3 hits against a target of 10 read "3/10".
void RoboTransformControler::settext() {
    if (Text* task = totalstatementtext.get()) task->text = "Shoot " + std::to_string(totalcarhit) + " cars";
    // Counted from 1 in a wider type: the highest index the command line takes still shows.
    if (Text* level = leveltext.get())
        level->text = "Level " + std::to_string(static_cast<long long>(RunState::of(engine()).level.CurrLevelIndex) + 1);
    if (Text* hits = TotalCarstext.get()) hits->text = std::to_string(RunState::of(engine()).player.carshitcount) + "/" + std::to_string(totalcarhit);
}

// Both directions do the shared work first (flags, buttons, body) and then the part that depends
// on the form's name. A name that matches no branch gets the shared work only. Landing is also the
// first step of a change of form, so it has to work when the form is already on the ground.
void RoboTransformControler::onflymode(bool flybool) {
    using namespace player_forms;
    GameObject* form = current_obj.get();
    const std::string formName = form ? form->name() : std::string();
    SmoothFollow* follow = main_camera_follow();

    if (flybool) {
        RunState::of(engine()).player.flymode = true;
        // Clears the flags of all five forms before the current one's are set below, so no earlier
        // form's controller stays switched on.
        off_alltranslate();
        if (GameDialogs_KRQ* dialogs = main_camera_dialogs()) dialogs->ClearUI();
        set_shown(p_joystick, true);
        set_shown(flyuibtns[0], false);
        set_shown(flyuibtns[1], true);
        // In flight gravity must not pull the form down, while the body stays non-kinematic and so
        // still under the physics simulation.
        if (Rigidbody* body = form ? form->get_component<Rigidbody>() : nullptr) {
            body->use_gravity = false;
            body->is_kinematic = false;
        }
        if (follow) follow->set_enabled(true);

        if (formName == "bike") {
            set_shown(at(playercanvas, 1), false);
            Debug::log("abc");
            RunState::of(engine()).bikefly.bike_trans_check = true;
            RunState::of(engine()).bikefly.bike_trans_up_check = true;
            // Two flags were raised: the climb flag falls after these 2 seconds, the forward flag
            // stays up until off_playertranslate or off_alltranslate clears it. The other forms'
            // branches work the same way.
            invoke(&RoboTransformControler::off_playeruptranslate, 2.0f);
            if (follow) follow->CameraSwitch(players[2].get(), 27.0f, 8.0f);
        } else if (is_car_type(formName)) {
            set_shown(at(playercanvas, 0), false);
            // The ground driving controller is off for the whole flight; the landing branch below
            // switches it on again.
            if (VehicleController* vehicle = form->get_component<VehicleController>()) vehicle->set_enabled(false);
            RunState::of(engine()).carfly.car_trans_check = true;
            RunState::of(engine()).carfly.car_trans_up_check = true;
            invoke(&RoboTransformControler::off_playeruptranslate, 2.0f);
            if (follow) follow->CameraSwitch(HourseCamPosition.get(), 27.0f, 6.0f);
        } else if (formName == "plane") {
            RunState::of(engine()).planefly.plane_trans_check = true;
            RunState::of(engine()).planefly.plane_trans_up_check = true;
            invoke(&RoboTransformControler::off_playeruptranslate, 2.0f);
        } else if (formName == "robot") {
            RunState::of(engine()).robofly.car_trans_check = true;
            RunState::of(engine()).robofly.car_trans_up_check = true;
            invoke(&RoboTransformControler::off_playeruptranslate, 2.0f);
        } else if (formName == "helicopter") {
            RunState::of(engine()).helifly.heli_trans_check = true;
            RunState::of(engine()).helifly.heli_trans_up_check = true;
            invoke(&RoboTransformControler::off_playeruptranslate, 2.0f);
        }
        return;
    }

    // With the flag down update no longer tilts the form, so the upright pose set next is not
    // overwritten.
    RunState::of(engine()).player.flymode = false;
    // The fly tilt ends with the flight: the form stands level on its heading.
    if (form) stand_upright(form);
    set_shown(flyuibtns[0], true);
    set_shown(flyuibtns[1], false);
    // Also ends a climb that is still under way, since landing may come before the 2 seconds are
    // over.
    off_alltranslate();
    if (GameDialogs_KRQ* dialogs = main_camera_dialogs()) dialogs->ShowUI();
    set_shown(p_joystick, true);
    if (Rigidbody* body = form ? form->get_component<Rigidbody>() : nullptr) {
        body->use_gravity = true;
        body->is_kinematic = false;
    }

    if (formName == "bike") {
        set_shown(at(playercanvas, 1), true);
        // The bike and the car types are driven from their own panel on the ground, so the
        // joystick shown by the shared part above is hidden again.
        set_shown(p_joystick, false);
        if (follow) follow->CameraSwitch(players[2].get(), 12.16f, 6.56f);
    } else if (is_car_type(formName)) {
        set_shown(at(playercanvas, 0), true);
        if (VehicleController* vehicle = form->get_component<VehicleController>()) vehicle->set_enabled(true);
        set_shown(p_joystick, false);
        if (follow) follow->CameraSwitch(HourseCamPosition.get(), 5.8f, 2.46f);
    } else if (formName == "plane" || formName == "robot" || formName == "helicopter") {
        // These forms keep the joystick on the ground. Its vertical axis was switched to world
        // height at the end of the climb and has to go back to moving the form along its own
        // forward axis.
        steer_along_own_forward(p_joystick.get());
    }
}

// Covers every form and not just the current one, so callers need not know which form raised its
// flags. The robot's flags bear the same names as the car's but live in robofly.
void RoboTransformControler::off_alltranslate() {
    RunState::of(engine()).bikefly.bike_trans_check = false;
    RunState::of(engine()).bikefly.bike_trans_up_check = false;
    RunState::of(engine()).carfly.car_trans_check = false;
    RunState::of(engine()).carfly.car_trans_up_check = false;
    RunState::of(engine()).planefly.plane_trans_check = false;
    RunState::of(engine()).planefly.plane_trans_up_check = false;
    RunState::of(engine()).robofly.car_trans_check = false;
    RunState::of(engine()).robofly.car_trans_up_check = false;
    RunState::of(engine()).helifly.heli_trans_check = false;
    RunState::of(engine()).helifly.heli_trans_up_check = false;
}

void RoboTransformControler::offplayervehiclecanvas() { player_forms::set_shown(player_forms::at(playercanvas, 0), false); }

// The form is looked up when the delay ends, not at take-off. If the player changed form in
// between, start_transformationto_Obj has already landed the old one through onflymode(false),
// which cleared its flags.
void RoboTransformControler::off_playeruptranslate() {
    using namespace player_forms;
    const std::string formName = current_obj.get() ? current_obj->name() : std::string();
    if (formName == "bike") {
        RunState::of(engine()).bikefly.bike_trans_up_check = false;
    } else if (is_car_type(formName)) {
        RunState::of(engine()).carfly.car_trans_up_check = false;
    } else if (formName == "plane") {
        RunState::of(engine()).planefly.plane_trans_up_check = false;
    } else if (formName == "robot") {
        RunState::of(engine()).robofly.car_trans_up_check = false;
    } else if (formName == "helicopter") {
        RunState::of(engine()).helifly.heli_trans_up_check = false;
    }
    // Whatever the form, even one that landed meanwhile: the joystick now sets the height.
    set_shown(p_joystick, true);
    if (Joystick* stick = joystick_of(p_joystick.get())) {
        // From here the stick's vertical axis moves the form along world Y, whatever way the form
        // is tilted or facing.
        stick->vertical_influence = AxisInfluence::WorldTranslation;
        stick->vertical_axis = AxisTarget::Y;
    }
    if (GameDialogs_KRQ* dialogs = main_camera_dialogs()) dialogs->ShowUI();
}

// Lowers only the forward flag. flymode stays set, so the form remains in the air and hovering()
// turns true.
void RoboTransformControler::off_playertranslate() {
    const std::string formName = current_obj.get() ? current_obj->name() : std::string();
    if (formName == "bike") {
        RunState::of(engine()).bikefly.bike_trans_check = false;
    } else if (player_forms::is_car_type(formName)) {
        RunState::of(engine()).carfly.car_trans_check = false;
    } else if (formName == "plane") {
        RunState::of(engine()).planefly.plane_trans_check = false;
    } else if (formName == "robot") {
        RunState::of(engine()).robofly.car_trans_check = false;
    } else if (formName == "helicopter") {
        RunState::of(engine()).helifly.heli_trans_check = false;
    }
}

// A lowered forward flag means the form has stopped. For a bike the result is false just after
// take-off, when bike_trans_check is true, and true once off_playertranslate has cleared it. No
// current form, or an unknown name, gives false.
bool RoboTransformControler::hovering() const {
    const RunState& run = RunState::of(engine());
    // Needed because landing lowers the forward flags too: without this test a form standing on
    // the ground would count as hovering.
    if (!run.player.flymode) return false;
    const std::string formName = current_obj.get() ? current_obj->name() : std::string();
    if (formName == "bike") return !run.bikefly.bike_trans_check;
    if (player_forms::is_car_type(formName)) return !run.carfly.car_trans_check;
    if (formName == "plane") return !run.planefly.plane_trans_check;
    if (formName == "robot") return !run.robofly.car_trans_check;
    if (formName == "helicopter") return !run.helifly.heli_trans_check;
    return false;
}

void RoboTransformControler::RestoreFormControls() {
    using namespace player_forms;
    GameObject* form = current_obj.get();
    // A running transformation shows the right controls itself when it ends, and the ground panels
    // chosen below do not belong to a flight.
    if (!form || transformations_ > 0 || RunState::of(engine()).player.flymode) return;
    const std::string& name = form->name();
    if (is_car_type(name)) set_shown(at(playercanvas, 0), true);
    else if (name == "bike") set_shown(at(playercanvas, 1), true);
    else set_shown(p_joystick, true);
}

// Kept for the buttons and animation events that name them; they do nothing.
void RoboTransformControler::curr_P_flysetting() {}
void RoboTransformControler::curr_P_nonflysetting() {}
void RoboTransformControler::start_transformto_Robo() {}
