// The transformation sequences of the player hub: robot to another form (the animation
// robot plays in the robot's place), and form to form (the old form freezes, effects flash,
// the new form replaces it). Each hides the control layer, runs a timed routine, and shows
// the layer again at its end.

#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "platform/scene/engine.h"
#include "platform/standins/joystick.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/standins/vehicle.h"
#include "player/PlayerForms.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "player/Tranformationplayer.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

using namespace player_forms;

namespace {
void place(const Ref<GameObject>& object, const Vector3& position) {
    if (GameObject* o = object.get()) o->transform()->set_position(position);
}

// A form without a Rigidbody, or no form at all, is passed over.
void set_kinematic(GameObject* form, bool kinematic) {
    if (Rigidbody* body = form ? form->get_component<Rigidbody>() : nullptr) body->is_kinematic = kinematic;
}

void allow_driving(GameObject* form) {
    if (VehicleController* vehicle = form ? form->get_component<VehicleController>() : nullptr) vehicle->can_control = true;
}

void switch_camera(GameObject* anchor, float distance, float height) {
    if (SmoothFollow* follow = main_camera_follow()) follow->CameraSwitch(anchor, distance, height);
}

void clear_ui() {
    if (GameDialogs_KRQ* dialogs = main_camera_dialogs()) dialogs->ClearUI();
}

void show_ui() {
    if (GameDialogs_KRQ* dialogs = main_camera_dialogs()) dialogs->ShowUI();
}

const Vector3 kUp{0.0f, 1.0f, 0.0f};
}  // namespace

// Only the plane and the helicopter can be locked, and only by a table row that says so: a level
// index without a row locks nothing.
bool RoboTransformControler::form_locked(const std::string& setobj) {
    const LevelInfo* level = LevelTable::of(engine()).find(RunState::of(engine()).level.CurrLevelIndex);
    return (setobj == "plane" || setobj == "helicopter") && level && !level->airFormsOpen;
}

// Checks the name, then the lock, and only then starts a sequence, so a refused request leaves the
// current form and any flight as they are. Asking for the form already current does nothing.
void RoboTransformControler::start_transformationto_Obj(std::string setobj) {
    // A name that is no form would leave the player with no form shown at the end.
    if (!is_form_name(setobj)) {
        Debug::log_error("start_transformationto_Obj: \"" + setobj + "\" is not a form name");
        return;
    }
    if (form_locked(setobj)) {
        set_shown(UnlockHeliplane_text, true);
        invoke(&RoboTransformControler::off_heliplanetext, 2.0f);
        return;
    }
    const std::string current = current_obj.get() ? current_obj->name() : std::string();
    if (current == "robot" && current != setobj) {
        // Landing comes first: it stops the flight and stands the form upright before the sequence
        // captures its pose. It also shows ground controls, which the sequence then hides, so the
        // two calls must not be swapped.
        onflymode(false);
        Debug::log("next" + setobj + "curr" + current);
        invoke(&RoboTransformControler::playtransformsound, 2.0f);
        invoke(&RoboTransformControler::playtransformsound, 5.0f);
        invoke(&RoboTransformControler::playtransformsound, 6.0f);
        transform_robotoobj(setobj);
        return;
    }
    const bool otherForm = is_car_type(current) || current == "bike" || current == "plane" || current == "helicopter";
    if (otherForm && current != setobj) {
        onflymode(false);
        Debug::log("next" + setobj + "curr" + current);
        // Timed to the 2 second wait in starttransformation2, so the sound falls together with the
        // effects.
        invoke(&RoboTransformControler::playtransformsound, 2.0f);
        transform_objto_obj(setobj);
    }
}

// Swaps the robot for the animation robot at once and leaves the rest to the timed routine.
// current_obj already names the new form when this returns, although a car, bike, helicopter or
// plane is shown only at the end of starttransformation; code that reads current_obj in the
// meantime gets the new form.
void RoboTransformControler::transform_robotoobj(std::string setobj) {
    ++transformations_;
    clear_ui();
    // The pose has to be read before current_obj is reassigned below, since the effects and the
    // new form are all placed from it.
    if (GameObject* form = current_obj.get()) {
        resetpositon = form->transform()->position();
        resetrotation = form->transform()->euler_angles();
    }
    set_shown(p_joystick, false);
    set_shown(current_obj, false);
    set_shown(Animrobot, true);
    place(Animrobot, resetpositon);

    if (is_car_type(setobj)) {
        current_obj = players[1].get();
        place(current_obj, resetpositon);
        Debug::log("hello");
    } else if (setobj == "bike") {
        current_obj = players[2].get();
        place(current_obj, resetpositon);
        set_shown(at(playercanvas, 1), true);
    } else if (setobj == "helicopter") {
        current_obj = players[3].get();
        place(current_obj, resetpositon);
    } else if (setobj == "plane") {
        current_obj = players[4].get();
        place(current_obj, resetpositon);
    }
    // The new form takes the old one's heading but stands upright: a tilt from flying is not
    // passed on to a form on the ground.
    turn_upright(current_obj.get(), resetrotation);
    switch_camera(at(playercams, 1).get(), 13.0f, 4.0f);
    // The name goes in by value, so the routine owns its copy across the waits, after this method
    // has returned.
    start_routine(starttransformation(setobj));
}

// Runs for one frame plus 2.5 seconds: the animation robot plays alone for the first second, the
// effects are shown for the next 1.5, then the new form appears. If Animrobot or its component is
// missing the waits and the change of form still take place.
Routine RoboTransformControler::starttransformation(std::string setobj) {
    co_await wait_next_frame();
    Tranformationplayer* player = Animrobot.get() ? Animrobot->get_component<Tranformationplayer>() : nullptr;
    if (player) player->play_transformation(setobj);
    co_await wait_seconds(1.0);

    for (const Ref<GameObject>& effect : transformeffects) {
        place(effect, resetpositon);
        // The effects end up 8 units above the captured position: with the robot at height 3 they
        // flash at height 11.
        place(effect, resetpositon + kUp * 8.0f);
        set_shown(effect, true);
    }
    co_await wait_seconds(1.5);

    if (player) player->off_transformation();
    set_shown(Animrobot, false);
    for (const Ref<GameObject>& effect : transformeffects) set_shown(effect, false);

    if (is_car_type(setobj)) {
        switch_camera(HourseCamPosition.get(), 9.7f, 3.9f);
        set_shown(current_obj, true);
        set_shown(at(playercanvas, 0), true);
    } else if (setobj == "bike") {
        switch_camera(players[2].get(), 7.51f, 2.8f);
        set_shown(current_obj, true);
        allow_driving(current_obj.get());
    } else if (setobj == "helicopter") {
        set_shown(current_obj, true);
        // The helicopter starts 24 units above the spot where the robot stood and the plane 34, so
        // from ground height 2 they appear at 26 and 36. The cars and the bike stay at the
        // captured position.
        place(current_obj, resetpositon + kUp * 24.0f);
        set_shown(p_joystick, true);
        switch_camera(players[3].get(), 38.23f, 7.28f);
        // No speed is passed here, so the stick keeps the vertical speed it had;
        // starttransformation2 passes one for each joystick form.
        steer_along_own_forward(p_joystick.get());
    } else if (setobj == "plane") {
        set_shown(current_obj, true);
        set_shown(p_joystick, true);
        place(current_obj, resetpositon + kUp * 34.0f);
        switch_camera(players[4].get(), 15.0f, 5.0f);
        steer_along_own_forward(p_joystick.get());
    }
    point_minimap(Mapplayer.get(), current_obj.get());
    // A form left through transform_objto_obj was made kinematic, so it must be released when it
    // becomes current again or physics would not move it.
    set_kinematic(current_obj.get(), false);
    // Pairs with the increment in transform_robotoobj. It drops before the control layer returns,
    // so RestoreFormControls is no longer held back from then on.
    --transformations_;
    show_ui();
}

// Unlike the robot's sequence, this one keeps the old form current and visible while it folds;
// current_obj changes only in the routine, after the effects.
void RoboTransformControler::transform_objto_obj(std::string setobj) {
    ++transformations_;
    clear_ui();
    if (GameObject* form = current_obj.get()) {
        resetpositon = form->transform()->position();
        resetrotation = form->transform()->euler_angles();
    }
    // The robot is moved along even when it is not the wanted form.
    place(players[0], resetpositon);
    set_shown(p_joystick, false);
    set_shown(current_obj, true);
    // Freezes the old form where it stands, so it does not roll or fall away from the captured
    // position during the fold.
    set_kinematic(current_obj.get(), true);
    fold_form_model(current_obj.get(), 2.0f);  // folded away by the time the effects flash
    for (const Ref<GameObject>& panel : playercanvas) set_shown(panel, false);
    if (GameObject* camera = GameObject::find_with_tag(Tags::MainCamera)) {
        // Gives the view back to the follow camera and takes it from the bike's, so the switch to
        // the transformation anchor below is the one that shows.
        if (SmoothFollow* follow = camera->get_component<SmoothFollow>()) follow->set_enabled(true);
        if (BikeCamera* bikeCamera = camera->get_component<BikeCamera>()) bikeCamera->set_enabled(false);
    }
    switch_camera(at(playercams, 1).get(), 13.0f, 4.0f);
    start_routine(starttransformation2(setobj));
}

Routine RoboTransformControler::starttransformation2(std::string setobj) {
    Debug::log(setobj);
    co_await wait_seconds(2.0);

    for (const Ref<GameObject>& effect : transformeffects) {
        place(effect, resetpositon);
        place(effect, resetpositon + kUp * 2.0f);
        set_shown(effect, true);
    }
    co_await wait_seconds(1.5);

    for (const Ref<GameObject>& effect : transformeffects) set_shown(effect, false);
    // Must come before the branches below: they overwrite current_obj, and the old form could no
    // longer be reached through it.
    set_shown(current_obj, false);

    if (is_car_type(setobj)) {
        current_obj = players[1].get();
        place(current_obj, resetpositon);
        set_shown(current_obj, true);
        set_shown(at(playercanvas, 0), true);
        switch_camera(HourseCamPosition.get(), 9.5f, 4.0f);
    } else if (setobj == "bike") {
        current_obj = players[2].get();
        Debug::log(current_obj.get());
        place(current_obj, resetpositon);
        set_shown(current_obj, true);
        set_shown(at(playercanvas, 1), true);
        switch_camera(players[2].get(), 12.16f, 6.56f);
        allow_driving(current_obj.get());
    } else if (setobj == "helicopter") {
        current_obj = players[3].get();
        place(current_obj, resetpositon);
        set_shown(current_obj, true);
        place(current_obj, resetpositon + kUp * 24.0f);
        set_shown(p_joystick, true);
        switch_camera(players[3].get(), 41.12f, 8.0f);
        // A speed above zero also sets the stick's vertical speed: 30 for the helicopter, 50 for
        // the plane and 10 for the robot.
        steer_along_own_forward(p_joystick.get(), 30.0f);
    } else if (setobj == "plane") {
        current_obj = players[4].get();
        place(current_obj, resetpositon);
        set_shown(current_obj, true);
        set_shown(p_joystick, true);
        place(current_obj, resetpositon + kUp * 34.0f);
        switch_camera(players[4].get(), 15.0f, 5.0f);
        steer_along_own_forward(p_joystick.get(), 50.0f);
    } else if (setobj == "robot") {
        current_obj = players[0].get();
        place(current_obj, resetpositon);
        set_shown(current_obj, true);
        // Sets the robot 2 units above the captured position, so it does not start level with the
        // old form's origin.
        place(current_obj, resetpositon + kUp * 2.0f);
        set_shown(p_joystick, true);
        switch_camera(at(playercams, 0).get(), 41.12f, 7.0f);
        steer_along_own_forward(p_joystick.get(), 10.0f);
    }
    // Done once for whichever branch ran: the new form takes over the old one's heading without
    // any tilt.
    turn_upright(current_obj.get(), resetrotation);
    unfold_form_model(current_obj.get(), Tranformationplayer::kFormSeconds);
    // The new form may still be frozen from the last time it was left, when this same sequence
    // made it kinematic.
    set_kinematic(current_obj.get(), false);
    point_minimap(Mapplayer.get(), current_obj.get());
    --transformations_;
    show_ui();
}

// Runs from the delayed calls set up in start_transformationto_Obj; without an audio source it
// does nothing.
void RoboTransformControler::playtransformsound() {
    if (AudioSource* source = audio.get()) source->play_one_shot(transformsound);
}

void RoboTransformControler::off_heliplanetext() { set_shown(UnlockHeliplane_text, false); }
