#include "scenes/LevelFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdPlacements.h"
#include "combat/HitFeedback.h"
#include "combat/PlayerHealth.h"
#include "combat/Rocketbombing.h"
#include "missions/AmbientScripts.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/MissionFail.h"
#include "missions/MissionFailWarning.h"
#include "missions/ResultButtons.h"
#include "missions/TimeController.h"
#include "platform/systems/control_binding.h"
#include "content/shapes.h"
#include "content/sounds.h"
#include "player/RoboTransformControler.h"
#include "player/Tranformationplayer.h"
#include "camera/FollowZoom.h"
#include "camera/SmoothFollow.h"
#include "scenes/LevelLayout.h"
#include "scenes/SceneAds.h"
#include "scenes/SettingsLayout.h"
#include "scenes/SettingsPanel.h"
#include "state/RunState.h"
#include "state/Tags.h"

// ---- UI pieces ------------------------------------------------------------------------------


GameObject* level_panel(const std::string& name, const std::string& title, GameObject** panel_out) {
    GameObject* panel = ui_full_screen(name);
    panel->add_component<UiPanel>();
    panel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.65f};
    GameObject* box = ui_element(name + "Box", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 380.0f});
    box->add_component<Image>()->color = {0.12f, 0.16f, 0.24f, 1.0f};
    Text* heading = ui_label(name + "Title", box, {0.5f, 0.0f}, {0.0f, 30.0f}, {600.0f, 60.0f}, title, 40);
    heading->color = {1.0f, 0.85f, 0.3f, 1.0f};
    panel->set_active(false);
    if (panel_out) *panel_out = panel;
    return box;
}

namespace {

// ---- Level frame ------------------------------------------------------------------------------

constexpr float kRocketSpeed = 40.0f;
constexpr float kRocketHeadStart[] = {0.0f, 0.0f, 0.0f, 42.0f, 60.0f};  // by form: the flight speed
constexpr float kRobotHeight = 3.2f;
// Metres the view shows top to bottom at each form (FollowZoom).
constexpr float kFramingRobot = 9.0f;
constexpr float kFramingCar = 9.0f;
constexpr float kFramingTruck = 12.0f;
constexpr float kFramingBike = 7.0f;
constexpr float kFramingHelicopter = 14.0f;
constexpr float kFramingPlane = 16.0f;

// Binds a dialog operation to a button (the scene's binding: it runs before the reports).
void bind(Button* button, GameDialogs_KRQ* dialogs, void (GameDialogs_KRQ::*operation)()) {
    Ref<GameDialogs_KRQ> d = dialogs;
    button->add_listener([d, operation] {
        if (GameDialogs_KRQ* target = d.get()) std::invoke(operation, target);
    });
}

// A row of panel buttons along the bottom of a panel's box, left to right.
struct PanelButton {
    const char* name;
    const char* caption;
    void (GameDialogs_KRQ::*operation)();
    std::function<void(GameObject*)> report;  // adds the result behaviour, if any
    std::optional<DeviceAction> key = {};     // the control that presses it, if any
    bool cancel = false;                      // Backspace and the controller's B press it
    bool first = false;                       // the chosen button starts on it
};

template <class T>
std::function<void(GameObject*)> reporting() {
    return [](GameObject* o) { o->add_component<T>(); };
}

void panel_buttons(GameObject* box, GameDialogs_KRQ* dialogs, const std::vector<PanelButton>& buttons) {
    const float gap = 20.0f;
    const float row = static_cast<float>(buttons.size()) * (kPanelButton.x + gap) - gap;
    float x = -row / 2.0f + kPanelButton.x / 2.0f;
    for (const PanelButton& spec : buttons) {
        Button* button = ui_button(spec.name, box, {0.5f, 1.0f}, {x, -60.0f}, kPanelButton, spec.caption);
        bind(button, dialogs, spec.operation);
        if (spec.report) spec.report(button->game_object());
        if (spec.key) bind_control(button->game_object(), *spec.key);
        if (spec.cancel) button->game_object()->add_component<UiCancel>();
        if (spec.first) button->game_object()->add_component<UiDefaultFocus>();
        x += kPanelButton.x + gap;
    }
}

// Models of the forms, the effects and the animation robot; the rig's objects carry the
// colliders, the models only the meshes. Form origins are the centres of their 2 m boxes.
void dress_forms(const PlayerRig& rig, const std::string& slot1) {
    const Vector3 feet{0.0f, -1.0f, 0.0f};
    // The robot stands taller than the car it turns into is long is wide: a giant of the street.
    shapes::robot(rig.forms[0], "robotmodel", feet, kRobotHeight);
    if (slot1 == "truck")
        shapes::truck(rig.forms[1], "truckmodel", feet);
    else if (slot1 == "leopard")
        shapes::leopard(rig.leopardModel, "leopardbody", feet);
    else
        shapes::car(rig.forms[1], "carmodel", feet);
    GameObject* bike = shapes::bike(rig.forms[2], "bikemodel", feet);
    for (const char* wheel : {"wheel_front", "wheel_back"})
        if (GameObject* w = bike->find_child(wheel)) w->add_component<Transformback_Tire>()->bikeScript = rig.bike;
    shapes::helicopter(rig.forms[3], "helicoptermodel", feet);
    shapes::plane(rig.forms[4], "planemodel", feet);
    // The transformation robot: the robot, and each form it can become, hidden until its turn.
    auto* transformation = rig.animrobot->get_component<Tranformationplayer>();
    GameObject* folding = shapes::robot(rig.animrobot, "animrobotmodel", feet, kRobotHeight);
    if (transformation) transformation->robotModel = folding;
    const std::pair<std::string, GameObject* (*)(GameObject*, const std::string&, const Vector3&)> into[] = {
        {slot1, slot1 == "truck" ? &shapes::truck : slot1 == "leopard" ? &shapes::leopard : &shapes::car},
        {"bike", &shapes::bike}, {"helicopter", &shapes::helicopter}, {"plane", &shapes::plane}};
    for (const auto& [form, build] : into) {
        GameObject* model = build(rig.animrobot, "into_" + form, feet);
        model->set_active(false);
        if (transformation) transformation->formModels[form] = model;
    }
    // How much of the world the view shows at each form (FollowZoom): a form fills about a
    // quarter to a third of the screen's height whatever the follow distance.
    struct Framing {
        float framing, size;  // the view's height at the form, the form's own size
    };
    const Framing framings[] = {{kFramingRobot, kRobotHeight},
                                slot1 == "truck" ? Framing{kFramingTruck, 6.5f} : Framing{kFramingCar, 4.2f},
                                {kFramingBike, 2.2f}, {kFramingHelicopter, 6.0f}, {kFramingPlane, 10.0f}};
    for (size_t i = 0; i < rig.forms.size(); ++i) {
        auto* framing = rig.forms[i]->add_component<CameraFraming>();
        framing->framing = framings[i].framing;
        framing->size = framings[i].size;
    }
    // The robot's weapons on its right shoulder, the chosen one shown.
    const Color gunmetal{0.3f, 0.32f, 0.36f, 1.0f};
    if (GameObject* gun = rig.forms[0]->find_child("robotgun")) {
        shapes::part(gun, "gunbody", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.7f}, gunmetal);
        shapes::part(gun, "gunbarrel", PrimitiveMesh::Cylinder, {0.0f, 0.0f, 0.6f}, {0.1f, 0.5f, 0.1f}, gunmetal)
            ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    }
    if (GameObject* cannon = rig.forms[0]->find_child("robotcannon"))
        shapes::part(cannon, "cannonbarrel", PrimitiveMesh::Cylinder, {0.0f, 0.0f, 0.3f}, {0.32f, 0.6f, 0.32f}, gunmetal)
            ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    if (GameObject* pod = rig.forms[0]->find_child("robotmissilepod")) {
        shapes::part(pod, "podbox", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {0.5f, 0.35f, 0.6f}, gunmetal);
        for (float x : {-0.14f, 0.0f, 0.14f})
            shapes::part(pod, "podtip", PrimitiveMesh::Sphere, {x, 0.05f, 0.32f}, Vector3(0.1f), {0.85f, 0.15f, 0.1f, 1.0f});
    }
    if (GameObject* blaster = rig.forms[0]->find_child("robotblaster"))
        shapes::part(blaster, "blasterorb", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.2f}, Vector3(0.4f), {0.5f, 0.9f, 1.0f, 1.0f})
            ->emission = 1.0f;
    for (GameObject* effect : rig.effects) {
        MeshRenderer* glow = shapes::part(effect, "glow", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(3.0f),
                                          {0.4f, 0.8f, 1.0f, 0.6f});
        glow->emission = 1.0f;
    }
}

// Rockets leave from the forms' hips, at the height of a car's middle, so a rocket fired on
// the ground meets the car ahead instead of passing over its roof.
void arm_rockets(const PlayerRig& rig, const CombatRig& combat, AudioSystem& sounds) {
    for (size_t i = 0; i < rig.forms.size(); ++i) {
        Rocketbombing* rockets = combat.rockets[i];
        if (!rockets) continue;
        GameObject* nozzle = rockets->game_object();
        nozzle->transform()->set_local_position({0.0f, -0.3f, 2.5f});
        // The air forms cruise at 40 to 60 m/s: their rockets leave faster, or a plane would
        // overtake its own rocket.
        rockets->speed = kRocketSpeed + kRocketHeadStart[i];
        rockets->rocketsound = sounds.clip(clip_names::kRocket);
        rockets->player = nozzle->add_component<AudioSource>();
    }
    Ref<RoboTransformControler> controller = rig.controller;
    rig.rocketButton->add_listener([controller] {
        if (RoboTransformControler* c = controller.get()) c->onfire();
    });
}

// A notice: a dark plate with a line of text on it, hidden.
GameObject* notice(const std::string& name, const std::string& text_name, const std::string& text, int size,
                   const Color& colour) {
    GameObject* plate = ui_element(name, nullptr, {0.5f, 0.0f}, {0.0f, 0.0f}, {400.0f, 50.0f});
    plate->add_component<Image>()->color = {0.05f, 0.06f, 0.08f, 0.6f};
    Text* label = ui_label(text_name, plate, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 50.0f}, text, size);
    RectTransform* rect = label->game_object()->get_component<RectTransform>();
    rect->anchor_min = {0.0f, 0.0f};
    rect->anchor_max = {1.0f, 1.0f};
    rect->size_delta = {0.0f, 0.0f};
    label->color = colour;
    plate->set_active(false);
    return plate;
}

// The hit mark: four short bars round a gap, each on a dark rim, hung from the screen's
// top-left corner so its position is the hit's place on the screen.
GameObject* hit_mark() {
    GameObject* mark = ui_element("HitMark", nullptr, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    const struct {
        Vector2 at, size;
    } bars[] = {{{-14.0f, 0.0f}, {14.0f, 4.0f}}, {{14.0f, 0.0f}, {14.0f, 4.0f}},
                {{0.0f, -14.0f}, {4.0f, 14.0f}}, {{0.0f, 14.0f}, {4.0f, 14.0f}}};
    for (const auto& bar : bars) {
        GameObject* rim = ui_element("HitMarkRim", mark, {0.5f, 0.5f}, bar.at, bar.size + Vector2(4.0f));
        rim->add_component<Image>()->color = {0.05f, 0.05f, 0.05f, 0.8f};
        GameObject* face = ui_element("HitMarkBar", rim, {0.5f, 0.5f}, {0.0f, 0.0f}, bar.size);
        face->add_component<Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    mark->set_active(false);
    return mark;
}

// Hit marks, the destroyed car's notice, the flight readout and the edge warning.
void build_player_feedback(LevelFrame& frame, AudioSystem& sounds) {
    GameObject* controls = frame.rig.controls;
    auto* voice = controls->add_component<AudioSource>();

    frame.hitMark = hit_mark();
    frame.killNotice = notice("CarDestroyedNotice", "CarDestroyedText", HitFeedback::kKillNotice, 34,
                              {1.0f, 0.62f, 0.2f, 1.0f});
    auto* feedback = controls->add_component<HitFeedback>();
    feedback->hitMark = frame.hitMark;
    feedback->killNotice = frame.killNotice;
    feedback->audio = voice;
    feedback->hitSound = sounds.clip(clip_names::kHitMark);

    frame.flightReadout = notice("FlightReadout", "FlightReadoutText", "", 26, {0.85f, 0.95f, 1.0f, 1.0f});
    Ref<RoboTransformControler> hub = frame.rig.controller;
    auto current_form = [hub]() -> GameObject* { return hub.get() ? hub->current_obj.get() : nullptr; };
    auto* readout = controls->add_component<FlightReadout>();
    readout->form = current_form;
    Engine* engine = &Engine::current();
    readout->flying = [engine] { return RunState::of(*engine).player.flymode; };
    readout->panel = frame.flightReadout;
    readout->label = frame.flightReadout->find_child("FlightReadoutText")->get_component<Text>();

    frame.edgeWarning = notice("TurnBackWarning", "TurnBackText", EdgeWarning::kWarning, 48, {1.0f, 0.25f, 0.2f, 1.0f});
    auto* edge = controls->add_component<EdgeWarning>();
    edge->form = current_form;
    edge->warning = frame.edgeWarning;
    edge->audio = voice;
    edge->beep = sounds.clip(clip_names::kWarning);
}

}  // namespace

LevelFrame build_level_frame(const LevelFrameOptions& options) {
    Engine& engine = Engine::current();
    AudioSystem& sounds = engine.service<AudioSystem>();
    LevelFrame frame;
    build_scene_ads();

    GameObject* sun = GameObject::create("Sun");
    static_cast<LightingSettings&>(*sun->add_component<SceneLighting>()) = options.lighting;

    // ---- Main camera: music, dialogs, clock, follow camera --------------------------------
    GameObject* camera = frame.camera = GameObject::create("Main Camera");
    camera->set_tag(Tags::MainCamera);
    camera->add_component<Camera>();
    frame.music = camera->add_component<AudioSource>();
    frame.music->clip = sounds.clip(options.music.empty() ? clip_names::kMusic : options.music);
    frame.music->loop = true;
    frame.music->play_on_awake = true;
    GameDialogs_KRQ* dialogs = frame.dialogs = camera->add_component<GameDialogs_KRQ>();
    frame.clock = camera->add_component<TimeController>();
    frame.clock->set_enabled(false);
    frame.follow = camera->add_component<SmoothFollow>();
    // A new form's view is reached, not cut to: the transformation and take-off glide.
    frame.follow->glide_seconds = 0.8f;
    camera->add_component<FollowZoom>();  // after the follow camera: it zooms on where that put it

    // ---- The control layer, hidden until the mission starts -------------------------------
    GameObject* controls = ui_full_screen("GameControls");
    frame.timePanel = ui_element("timebg", nullptr, {0.0f, 0.0f}, {20.0f, 20.0f}, {180.0f, 56.0f});
    frame.timePanel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
    frame.clockLabel = ui_label("timeTM", frame.timePanel, {0.5f, 0.5f}, {0.0f, 0.0f}, {170.0f, 50.0f}, "", 36);
    Button* pause = ui_button("btn_Paused", nullptr, {0.5f, 0.0f}, {0.0f, 20.0f}, {90.0f, 64.0f}, "II");
    frame.pauseButton = pause->game_object();
    Ref<TimeController> clock = frame.clock;
    pause->add_listener([clock] {
        if (TimeController* c = clock.get()) c->Pasue();
    });
    bind_control(frame.pauseButton, DeviceAction::Pause);
    for (GameObject* layer : {controls, frame.timePanel, frame.pauseButton}) layer->set_active(false);
    dialogs->GameControls = controls;
    dialogs->btn_Paused = frame.pauseButton;
    dialogs->timebg = frame.timePanel;
    frame.clock->timeTM = frame.clockLabel;
    frame.clock->buttonPaused = frame.pauseButton;
    frame.clock->GameControls = controls;

    // ---- The player -----------------------------------------------------------------------
    PlayerRigOptions rigOptions;
    rigOptions.slot1 = options.slot1;
    rigOptions.start_position = options.start;
    rigOptions.main_camera = camera;
    frame.rig = build_player_rig(rigOptions);
    frame.combat = arm_player_rig(frame.rig);
    dress_forms(frame.rig, options.slot1);
    arm_rockets(frame.rig, frame.combat, sounds);
    frame.follow->playercam = frame.rig.robotCam;
    // A level opens on the robot: the car's pedals wait until the player is in the car.
    frame.rig.vehiclePanel->set_active(false);

    // The robot's health, shown in the HUD.
    GameObject* hud = frame.rig.hitText->game_object()->parent();
    GameObject* barBack = ui_element("HealthBarBack", hud, {0.0f, 0.0f}, {220.0f, 28.0f}, {204.0f, 22.0f});
    barBack->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
    Image* bar = ui_element("HealthBar", barBack, {0.0f, 0.5f}, {2.0f, 0.0f}, {200.0f, 18.0f})->add_component<Image>();
    bar->color = {0.2f, 0.85f, 0.3f, 1.0f};
    auto* health = frame.rig.forms[0]->add_component<PlayerHealth>();
    health->healthProgress = bar;
    health->deathSound = sounds.clip(clip_names::kExplosion);
    health->particles = &CombatTemplates::CarExplosion();

    // ---- Panels -----------------------------------------------------------------------------
    dialogs->lvlComplete = sounds.clip(clip_names::kSuccess);
    dialogs->lvlfail = sounds.clip(clip_names::kFailure);
    dialogs->buttonSound = sounds.clip(clip_names::kClick);
    using D = GameDialogs_KRQ;

    GameObject* box = level_panel("SuccessPanel", "Mission complete", &frame.successPanel);
    Text* finalTime = ui_label("finalTime", box, {0.5f, 0.5f}, {0.0f, -10.0f}, {560.0f, 48.0f}, "", 30);
    dialogs->finalTime = finalTime;
    panel_buttons(box, dialogs, {{"btn_success_home", "Menu", &D::Btn_Main, reporting<Success_Home>()},
                                 {"btn_success_restart", "Again", &D::Btn_Restart, reporting<Success_Restart>()},
                                 {"btn_success_next", "Next", &D::Btn_Next, reporting<Success_Next>(), DeviceAction::Confirm}});
    box = level_panel("FailPanel", "Mission failed", &frame.failPanel);
    // Why it failed: the fail zone that was entered writes it.
    dialogs->failReason = ui_label("FailReason", box, {0.5f, 0.5f}, {0.0f, -10.0f}, {560.0f, 48.0f}, "", 30);
    panel_buttons(box, dialogs, {{"btn_fail_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_fail_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>(), DeviceAction::Confirm}});
    // Time up and game over end the level unwon, as a failure does, and report as one.
    box = level_panel("TimesUpPanel", "Time up", &frame.timesUpPanel);
    ui_label("TimesUpReason", box, {0.5f, 0.5f}, {0.0f, -10.0f}, {560.0f, 48.0f}, "The clock ran out.", 30);
    panel_buttons(box, dialogs, {{"btn_timesup_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_timesup_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>(), DeviceAction::Confirm}});
    box = level_panel("GameOverPanel", "Game over", &frame.gameOverPanel);
    panel_buttons(box, dialogs, {{"btn_gameover_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_gameover_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>(), DeviceAction::Confirm}});
    box = level_panel("PausePanel", "Paused", &frame.pausePanel);
    // The pause key resumes on the pause dialog.
    panel_buttons(box, dialogs, {{"btn_pause_home", "Menu", &D::Btn_Main, reporting<pause_Home>()},
                                 {"btn_pause_restart", "Restart", &D::Btn_Restart, reporting<pause_restart>()},
                                 {"btn_pause_resume", "Resume", &D::Btn_Resume, reporting<pause_resume>(), DeviceAction::Pause, true, true}});
    // Resuming gives back the controls of the form the player is in (the car's pedals, the
    // leopard's stick), which the pause took away with the vehicle panel.
    if (GameObject* resume = box->find_child("btn_pause_resume")) {
        Ref<RoboTransformControler> controller = frame.rig.controller;
        resume->get_component<Button>()->add_listener([controller] {
            if (RoboTransformControler* c = controller.get()) c->RestoreFormControls();
        });
    }
    // The settings screen from the pause dialog, over it.
    Button* pauseSettings = ui_button("btn_pause_settings", box, {1.0f, 0.0f}, {-16.0f, 16.0f}, {150.0f, 48.0f}, "Settings");
    SettingsPanel* settingsPanel = build_settings_panel();
    fit_settings_to_narrow_screens(settingsPanel);
    Ref<SettingsPanel> settingsRef = settingsPanel;
    pauseSettings->add_listener([settingsRef] {
        if (SettingsPanel* s = settingsRef.get()) s->Open();
    });
    box = level_panel("HealthPanel", "More health?", &frame.healthPanel);
    panel_buttons(box, dialogs, {{"btn_health_resume", "Yes", &D::GameResume, nullptr},
                                 {"btn_health_decline", "No", &D::cross, nullptr, {}, true}});
    box = level_panel("NitroPanel", "More nitro?", &frame.nitroPanel);
    panel_buttons(box, dialogs, {{"btn_nitro_resume", "Yes", &D::GameResume, nullptr},
                                 {"btn_nitro_decline", "No", &D::Nitrocross, nullptr, {}, true}});
    dialogs->success = frame.successPanel;
    dialogs->failed = frame.failPanel;
    dialogs->timesup = frame.timesUpPanel;
    dialogs->gameover = frame.gameOverPanel;
    dialogs->paused = frame.pausePanel;
    dialogs->DiagetHealth = frame.healthPanel;
    dialogs->GetMoreNitros = frame.nitroPanel;
    // A level end or the pause brings its interstitial and banner; closing it leaves the
    // level's banner.
    for (GameObject* panel : {frame.successPanel, frame.failPanel, frame.timesUpPanel, frame.gameOverPanel, frame.pausePanel}) {
        auto* ads = panel->add_component<WQN_PanelAds>();
        ads->PanelAdsIndex = panel == frame.pausePanel ? ScenePlacements::Pause : ScenePlacements::LevelEnd;
        ads->SmartBannerIndex = ScenePlacements::Level;
    }
    build_player_feedback(frame, sounds);
    lay_out_level(frame, sounds);
    return frame;
}

// ---- Pieces of the world ----------------------------------------------------------------------

GameObject* level_sheet(GameObject* parent, const std::string& name, const Vector3& centre, float width,
                        float depth, const Color& colour) {
    GameObject* object = GameObject::create(name, parent);
    object->transform()->set_local_position(centre);
    object->transform()->set_local_scale({width, 1.0f, depth});
    auto* mesh = object->add_component<MeshRenderer>();
    mesh->mesh = PrimitiveMesh::Plane;
    mesh->color = colour;
    return object;
}

void level_solid(GameObject* object, const Vector3& size) {
    auto* box = object->add_component<BoxCollider>();
    box->size = size;
    box->center = {0.0f, size.y / 2.0f, 0.0f};
}

void level_fail_zone(const std::string& name, const Vector3& centre, const Vector3& size, const std::string& reason) {
    GameObject* zone = GameObject::create(name);
    zone->transform()->set_position(centre);
    auto* box = zone->add_component<BoxCollider>();
    box->is_trigger = true;
    box->size = size;
    auto* fail = zone->add_component<MissionFail>();
    fail->reason = reason;
    // Water shows the fall before the panel; the map's edge warns before it is reached.
    fail->sinks = reason == kFailWater;
    if (fail->sinks) fail->splash = &CombatTemplates::Splash();
    fail->warnsAhead = reason == kFailMapEdge;
}

const Prefab& EnemyDrone() {
    static const Prefab prefab{"Enemy", [] {
                                   GameObject* drone = GameObject::create("Enemy");
                                   drone->set_tag(Tags::Enemy);
                                   shapes::part(drone, "hull", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(0.12f),
                                                {0.35f, 0.1f, 0.1f, 1.0f});
                                   MeshRenderer* eye = shapes::part(drone, "eye", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.06f},
                                                                    Vector3(0.04f), {1.0f, 0.2f, 0.1f, 1.0f});
                                   eye->emission = 1.0f;
                                   shapes::part(drone, "rotor", PrimitiveMesh::Cylinder, {0.0f, 0.07f, 0.0f},
                                                {0.25f, 0.01f, 0.25f}, {0.1f, 0.1f, 0.1f, 1.0f});
                                   drone->add_component<SphereCollider>()->radius = 0.07f;
                                   // It watches whichever form the player is in when it appears.
                                   drone->add_component<Lookat>()->player = GameObject::find_with_tag(Tags::Player);
                                   return drone;
                               }};
    return prefab;
}
