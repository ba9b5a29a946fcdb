#pragma once
// The player's hub in a level, on the object tagged "controls": which of the five form
// objects is current, take-off and landing, the fly tilt, the level's car target and hit
// texts, and the transformation sequences between forms.
//
// A form is recognised by its object's name: "robot", "car", "truck", "leopard", "bike",
// "plane" or "helicopter". players[1] holds one of "car", "truck" or "leopard".

#include <array>
#include <string>
#include <vector>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/core/math.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class RoboTransformControler : public Behaviour {
public:
    // ---- Set in the scene (current_obj, the reset pose and totalcarhit by the code) -----
    Ref<GameObject> Animrobot;             // transformation animation robot (Tranformationplayer)
    Ref<GameObject> Mapplayer;             // carries the minimap and its compass
    Ref<GameObject> UnlockHeliplane_text;  // notice for a locked plane or helicopter
    Ref<GameObject> HourseCamPosition;     // camera anchor of the form at index 1
    std::array<Ref<GameObject>, 5> players;       // robot, car/truck/leopard, bike, helicopter, plane
    std::vector<Ref<GameObject>> playercams;      // [0] robot's anchor, [1] transformation anchor
    std::vector<Ref<GameObject>> playercanvas;    // [0] vehicle panel of players[1], [1] bike panel
    std::vector<Ref<GameObject>> transformeffects;  // flashed during transformations
    std::array<Ref<GameObject>, 2> flyuibtns;     // [0] take-off button, [1] landing button
    Ref<GameObject> p_joystick;            // the on-screen joystick ("playerjoystick")
    Ref<GameObject> current_obj;           // the current form
    Vector3 resetpositon{0.0f};            // world position captured when a sequence begins
    Vector3 resetrotation{0.0f};           // world Euler angles (degrees), same moment
    Ref<Text> TotalCarstext;               // "count/target"
    Ref<Text> leveltext;                   // "Level N"
    Ref<Text> totalstatementtext;          // "Shoot N cars"
    int totalcarhit = 0;                   // the level's car target
    Ref<AudioSource> audio;                // plays the transformation sound
    const AudioClip* transformsound = nullptr;

    // flymode and carshitcount are the run's (RunState::player): reset when a level starts.

    // ---- Lifecycle ------------------------------------------------------------------------
    void start() override;   // the level's start sequence
    void update() override;  // the fly tilt

    // ---- Forms and flight -----------------------------------------------------------------
    GameObject* getcurrent_objplayer();
    // Sets totalcarhit to the level table's car target of the level index (0 without a row).
    void levelselection();
    // Writes the task, level and hit labels.
    void settext();
    // Take-off (true) or landing (false).
    void onflymode(bool flybool);
    // Clears the forward and climb flags of every flight controller.
    void off_alltranslate();
    // Hides the vehicle controller's panel (playercanvas[0]).
    void offplayervehiclecanvas();
    // The climb end, 2 s after each take-off: the joystick takes over the height.
    void off_playeruptranslate();
    // Stops the current form's forward motion (a control of the flying interface).
    void off_playertranslate();
    // Whether the current form is in the air with its forward motion stopped.
    bool hovering() const;
    void curr_P_flysetting();
    void curr_P_nonflysetting();
    void start_transformto_Robo();
    // Shows the controls of the current form again (the car's or the bike's panel on the
    // ground), after the pause dialog took them away; nothing while a transformation runs.
    void RestoreFormControls();

    // ---- Transformations ------------------------------------------------------------------
    // Whether the level keeps the form setobj shut (the plane and the helicopter before the
    // sixth level): its button then only shows the notice.
    bool form_locked(const std::string& setobj);
    // Entry point of the form buttons; setobj is the wanted form's name.
    void start_transformationto_Obj(std::string setobj);
    // Immediate part of the robot-to-form sequence.
    void transform_robotoobj(std::string setobj);
    // Immediate part of the form-to-form sequence.
    void transform_objto_obj(std::string setobj);
    // Plays transformsound once on audio.
    void playtransformsound();
    // Hides UnlockHeliplane_text.
    void off_heliplanetext();

    // ---- Firing (implemented with the weapons) --------------------------------------------
    // Fires one rocket from the current form's "rocketnozzle"; bound to the rocket button.
    void onfire();
    // Called by the weapon launchers on every shot.
    void onfirewithweaponsystem();
    // Refreshes the hit text and opens the success dialog once the target is reached.
    void updatecarhittext();

private:
    Routine starttransformation(std::string setobj);   // robot to form
    Routine starttransformation2(std::string setobj);  // form to form

    int transformations_ = 0;  // sequences running now
};
