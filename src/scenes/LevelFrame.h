#pragma once
// The level frame: what every level scene is built on, the city levels and the horse levels
// alike: the main camera with the dialogs, the clock and the follow camera, the armed player
// rig, the HUD and the level-end panels; and the pieces every level's world is made of.
//
// The level frame (build_level_frame), names as scripts click and check them:
//   "Main Camera" (tag "MainCamera")  Camera, AudioSource (the level music, looping),
//                                     GameDialogs_KRQ, TimeController (disabled: the mission
//                                     start or the end of the intro enables it), SmoothFollow,
//                                     BikeCamera (disabled)
//   "Sun"                             SceneLighting
//   the player rig of PlayerRig.h, armed by arm_player_rig, with a model on every form; the
//   robot also carries PlayerHealth and its bar "HealthBar" in the HUD
//   "timebg" / "timeTM"               the time panel and the clock label
//   "btn_Paused"                      the pause button (TimeController::Pasue)
//   "GameControls"                    the rig's form, fly and rocket buttons and the weapon
//                                     buttons; "btn_rocket" fires (RoboTransformControler::onfire)
//   the panels, hidden, each with its buttons; every button runs its dialog operation and
//   then its result report (ResultButtons.h):
//     "SuccessPanel"  "finalTime", "btn_success_home", "btn_success_restart", "btn_success_next"
//     "FailPanel"     "FailReason" (the dialogs' failReason), "btn_fail_home", "btn_fail_restart"
//     "TimesUpPanel"  "TimesUpReason", "btn_timesup_home", "btn_timesup_restart"
//     "GameOverPanel" "btn_gameover_home", "btn_gameover_restart"
//     "PausePanel"    "btn_pause_home", "btn_pause_restart", "btn_pause_resume"
//     "HealthPanel"   "btn_health_resume", "btn_health_decline"
//     "NitroPanel"    "btn_nitro_resume", "btn_nitro_decline"
//   "HitMark"                         where a shot landed, for a moment (HitFeedback)
//   "CarDestroyedNotice"              "Car destroyed", for two seconds after a car goes
//   "FlightReadout"                   height and heading while flying (FlightReadout)
//   "TurnBackWarning"                 "Turn back" before the map's edge (EdgeWarning)
//   the level-end and pause panels carry WQN_PanelAds; "AdsManager" (SceneAds.h) the ads
// The control layer (GameControls, btn_Paused, timebg) starts hidden: the briefing or the
// intro has the screen until the mission starts. The pause button and the pause dialog's
// resume button answer the pause key; Next and Retry on the end panels the confirm key;
// resume also gives back the current form's controls.
//

#include <string>

#include "platform/core/math.h"
#include "platform/systems/visuals.h"
#include "scenes/CombatTemplates.h"
#include "scenes/PlayerRig.h"
#include "scenes/SceneUi.h"

class AudioSource;
class GameDialogs_KRQ;
class SmoothFollow;
class Text;
class TimeController;

struct LevelFrameOptions {
    std::string slot1 = "car";       // the form at index 1: "car", "truck" or "leopard"
    Vector3 start{0.0f, 1.0f, 0.0f}; // the robot's centre (its box stands 1 m above the ground)
    std::string music;               // clip of the level music ("" : the game's music)
    LightingSettings lighting;
};

struct LevelFrame {
    PlayerRig rig;
    CombatRig combat;
    GameObject* camera = nullptr;
    AudioSource* music = nullptr;
    GameDialogs_KRQ* dialogs = nullptr;
    TimeController* clock = nullptr;
    SmoothFollow* follow = nullptr;
    GameObject* timePanel = nullptr;
    Text* clockLabel = nullptr;
    GameObject* pauseButton = nullptr;
    GameObject* successPanel = nullptr;
    GameObject* failPanel = nullptr;
    GameObject* timesUpPanel = nullptr;
    GameObject* gameOverPanel = nullptr;
    GameObject* pausePanel = nullptr;
    GameObject* healthPanel = nullptr;
    GameObject* nitroPanel = nullptr;
    // What tells the player (HitFeedback, EdgeWarning, FlightReadout on "controls").
    GameObject* hitMark = nullptr;        // "HitMark", moved to each hit
    GameObject* killNotice = nullptr;     // "CarDestroyedNotice"
    GameObject* flightReadout = nullptr;  // "FlightReadout", its text "FlightReadoutText"
    GameObject* edgeWarning = nullptr;    // "TurnBackWarning", its text "TurnBackText"
};

// The size of a panel's buttons.
inline constexpr Vector2 kPanelButton{180.0f, 64.0f};

// Builds the level frame into the scene being built.
LevelFrame build_level_frame(const LevelFrameOptions& options);

// A hidden full-screen panel with a box in the middle and a title in the box; returns the
// box, which holds the panel's texts and buttons.
GameObject* level_panel(const std::string& name, const std::string& title, GameObject** panel_out);

// Pieces of a level's world.
// A flat coloured sheet (a Plane mesh) of width x depth centred at a local point.
GameObject* level_sheet(GameObject* parent, const std::string& name, const Vector3& centre, float width,
                        float depth, const Color& colour);
// A static box collider of size standing on the object's origin.
void level_solid(GameObject* object, const Vector3& size);
// A fail zone: a trigger box of size centred at a world point, with MissionFail; reason is
// what the failure panel says when the player enters it.
void level_fail_zone(const std::string& name, const Vector3& centre, const Vector3& size, const std::string& reason);

// What the failure panel says for the world's fail zones.
inline constexpr const char* kFailWater = "You fell into the water.";
inline constexpr const char* kFailMapEdge = "You left the map.";
// The spawner's enemy: a small drone (the spawner scales copies 5 to 20 times) tagged
// "Enemy" that hovers where it appears and watches the form the player is in at that moment.
const Prefab& EnemyDrone();
