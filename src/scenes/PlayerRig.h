#pragma once
// The player's part of a level scene, laid out the way the player code expects it:
//
//   "controls" (tag "controls")     RoboTransformControler, AudioSource (transformation sound)
//   "robot"                         Roboflycontroler, Animator, JoyStickHandler, AudioSource,
//                                   [Rigidbody], children "rocketnozzle", "robotcam"
//                                   (playercams[0]) and "transformcam" (playercams[1])
//   "car" | "truck" | "leopard"     Carflycontroler, VehicleController, [Rigidbody], children
//                                   "rocketnozzle" and "HourseCamPosition"; the leopard also
//                                   has LeopardJoyStick and its model "leopardmodel" (Animation)
//   "bike"                          BikeflyContrloler, BikeController, [Rigidbody], "rocketnozzle"
//   "helicopter"                    Helicoptercontroler, "rocketnozzle", "hull" (tag "Player",
//                                   a kinematic Rigidbody and the form's box: what fail zones meet)
//   "plane"                         PlaneControler, "rocketnozzle", "hull" (as the helicopter's)
//                                   both also AirCollision (walls and roofs stop them)
//   "Animrobot" (inactive)          Animator, Tranformationplayer
//   "transformeffect1", "transformeffect2" (inactive)
//   "Main Camera" (tag "MainCamera") SmoothFollow, GameDialogs_KRQ, BikeCamera (disabled)
//   "Mapplayer"                     Minimap, MinimapCompass
//   "UnlockHeliplane_text" (inactive) Text
//   "HUD"                           "TotalCarstext", "leveltext", "totalstatementtext"
//   "playerjoystick"                Joystick named "playerjoystick" (moves the current form)
//   "VehiclePanel" (playercanvas[0], the dialogs' vehiclecanvas)
//                                   "btn_accelerate", "btn_brake", "btn_left", "btn_right";
//                                   with a leopard also the joystick "player2joystick"
//   "BikePanel" (playercanvas[1], inactive) "btn_bike_accelerate", ... "btn_bike_right"
//   GameControls (the dialogs' layer) "btn_takeoff" (flyuibtns[0]), "btn_landing"
//                                   (flyuibtns[1]) with its child "btn_hover"
//                                   (off_playertranslate; HoverLamp: "Hover on" / "Hover off"),
//                                   "btn_robot", "btn_<slot 1 form>",
//                                   "btn_bike", "btn_helicopter", "btn_plane", "btn_rocket"
//
// Of the forms only the robot is shown at first; the vehicle panel starts shown and the
// controller hides it 1 s into the level. The rocket button has no listener: the level binds
// it to RoboTransformControler::onfire.
//
// The keys (control_binding.h): the form buttons answer the number keys, Fly and Land the
// take-off key, Hover its key, the rocket button the fire key. The directions work, in this
// order, the first of: the leopard's stick (while the leopard is the form), the vehicle
// panel's pedals (while its form is), the bike panel's (likewise), "playerjoystick".

#include <array>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

class Animator;
class AudioSource;
class BikeCamera;
class BikeController;
class Button;
class GameDialogs_KRQ;
class GameObject;
class Joystick;
class JoyStickHandler;
class LeopardJoyStick;
class RoboTransformControler;
class SmoothFollow;
class Text;
class VehicleController;

struct PlayerRigOptions {
    std::string slot1 = "car";          // "car", "truck" or "leopard"
    bool rigidbodies = true;            // robot, slot-1 form and bike get a Rigidbody
    Vector3 start_position{0.0f};       // where the robot stands
    // An existing main camera with a GameDialogs_KRQ (the level's dialogs); nullptr: the rig
    // makes "Main Camera" with its own dialog manager and a bare control layer
    // (GameControls, btn_Paused, timebg).
    GameObject* main_camera = nullptr;
};

// What the rig made, for the level builder and the tests.
struct PlayerRig {
    GameObject* controls = nullptr;
    RoboTransformControler* controller = nullptr;
    std::array<GameObject*, 5> forms{};  // by index of RoboTransformControler::players
    Animator* robotAnimator = nullptr;
    JoyStickHandler* robotJoystickHandler = nullptr;
    AudioSource* robotAudio = nullptr;
    LeopardJoyStick* leopardJoystickHandler = nullptr;  // with a leopard only
    GameObject* leopardModel = nullptr;
    AudioSource* leopardAudio = nullptr;
    VehicleController* vehicle = nullptr;  // on forms[1]
    BikeController* bike = nullptr;        // on forms[2]
    GameObject* animrobot = nullptr;
    Animator* animrobotAnimator = nullptr;
    std::vector<GameObject*> effects;
    GameObject* camera = nullptr;
    SmoothFollow* follow = nullptr;
    GameDialogs_KRQ* dialogs = nullptr;
    BikeCamera* bikeCamera = nullptr;
    GameObject* mapplayer = nullptr;
    GameObject* unlockText = nullptr;
    GameObject* hourseCam = nullptr;
    GameObject* robotCam = nullptr;      // playercams[0]
    GameObject* transformCam = nullptr;  // playercams[1]
    Text* hitText = nullptr;
    Text* levelText = nullptr;
    Text* taskText = nullptr;
    GameObject* joystickObject = nullptr;
    Joystick* joystick = nullptr;
    GameObject* leopardJoystickObject = nullptr;
    Joystick* leopardJoystick = nullptr;
    GameObject* vehiclePanel = nullptr;  // playercanvas[0]
    GameObject* bikePanel = nullptr;     // playercanvas[1]
    GameObject* gameControls = nullptr;
    GameObject* pauseButton = nullptr;   // when the rig made the camera
    GameObject* timePanel = nullptr;     // when the rig made the camera
    GameObject* takeoffButton = nullptr;  // flyuibtns[0]
    GameObject* landingButton = nullptr;  // flyuibtns[1]
    Button* hoverButton = nullptr;
    std::array<Button*, 5> formButtons{};  // by form index
    Button* rocketButton = nullptr;
};

// The helicopter and the plane move by code, not by a body, so nothing in the physics stops
// them: each frame, after everything that moves them, this sweeps the form from where it was
// to where it got, stops it at the first building, roof or solid prop in the way and lets it
// slide along that face. The ground does not stop it (landing and the low flight over the
// streets stay as they were); a jump further than any frame's flight (a change of form, a
// form put somewhere) is taken as it is.
class AirCollision : public Behaviour {
public:
    float radius = 1.2f;              // of the sphere swept, round the form's middle
    Vector3 middle{0.0f, 1.0f, 0.0f};  // in the form's axes, from its origin on its wheels
    float jump = 8.0f;                 // metres in one frame beyond which a move is a jump

    void on_enable() override;
    void update() override;

private:
    bool has_last_ = false;
    Vector3 last_{0.0f};
};

// Builds the rig into the scene being built (inside Engine::build or a scene builder).
PlayerRig build_player_rig(const PlayerRigOptions& options = {});
