#include "scenes/CityLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/CharterScript.h"
#include "combat/DamageManager.h"
#include "combat/PlayerHealth.h"
#include "combat/Rocketbombing.h"
#include "combat/Spawner.h"
#include "missions/AmbientScripts.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/MissionFail.h"
#include "missions/ResultButtons.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/systems/animator.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "content/shapes.h"
#include "platform/systems/ui.h"
#include "content/sounds.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "scenes/SceneAds.h"
#include "scenes/SceneUi.h"
#include "ads/AdPlacements.h"
#include "missions/TrafficSystem.h"

// ---- UI pieces ------------------------------------------------------------------------------


GameObject* level_panel(const std::string& name, const std::string& title, GameObject** panel_out) {
    GameObject* panel = ui_full_screen(name);
    panel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.55f};
    GameObject* box = ui_element(name + "Box", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 380.0f});
    box->add_component<Image>()->color = {0.12f, 0.16f, 0.24f, 0.95f};
    Text* heading = ui_label(name + "Title", box, {0.5f, 0.0f}, {0.0f, 30.0f}, {600.0f, 60.0f}, title, 40);
    heading->color = {1.0f, 0.85f, 0.3f, 1.0f};
    panel->set_active(false);
    if (panel_out) *panel_out = panel;
    return box;
}

namespace {

// ---- Level frame ------------------------------------------------------------------------------

constexpr float kRocketSpeed = 40.0f;
constexpr Vector2 kPanelButton{180.0f, 64.0f};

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
        x += kPanelButton.x + gap;
    }
}

// Models of the forms, the effects and the animation robot; the rig's objects carry the
// colliders, the models only the meshes. Form origins are the centres of their 2 m boxes.
void dress_forms(const PlayerRig& rig, const std::string& slot1) {
    const Vector3 feet{0.0f, -1.0f, 0.0f};
    shapes::robot(rig.forms[0], "robotmodel", feet, 2.4f, {0.75f, 0.78f, 0.85f, 1.0f});
    if (slot1 == "truck")
        shapes::vehicle(rig.forms[1], "truckmodel", feet, 6.5f, 2.3f, 2.8f, {0.2f, 0.35f, 0.7f, 1.0f});
    else if (slot1 == "leopard")
        shapes::quadruped(rig.leopardModel, "leopardbody", feet, 2.2f, {0.85f, 0.65f, 0.3f, 1.0f});
    else
        shapes::vehicle(rig.forms[1], "carmodel", feet, 4.2f, 1.9f, 1.5f, {0.8f, 0.15f, 0.1f, 1.0f});
    GameObject* bike = shapes::bike(rig.forms[2], "bikemodel", feet, {0.1f, 0.1f, 0.12f, 1.0f});
    for (const char* wheel : {"wheel_front", "wheel_back"})
        if (GameObject* w = bike->find_child(wheel)) w->add_component<Transformback_Tire>()->bikeScript = rig.bike;
    shapes::helicopter(rig.forms[3], "helicoptermodel", feet, {0.25f, 0.45f, 0.25f, 1.0f});
    shapes::plane(rig.forms[4], "planemodel", feet, {0.85f, 0.85f, 0.9f, 1.0f});
    shapes::robot(rig.animrobot, "animrobotmodel", feet, 2.4f, {0.75f, 0.78f, 0.85f, 1.0f});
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
        rockets->speed = kRocketSpeed;
        rockets->rocketsound = sounds.clip(clip_names::kRocket);
        rockets->player = nozzle->add_component<AudioSource>();
    }
    Ref<RoboTransformControler> controller = rig.controller;
    rig.rocketButton->add_listener([controller] {
        if (RoboTransformControler* c = controller.get()) c->onfire();
    });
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
    camera->set_tag("MainCamera");
    camera->add_component<Camera>();
    frame.music = camera->add_component<AudioSource>();
    frame.music->clip = sounds.clip(options.music.empty() ? clip_names::kMusic : options.music);
    frame.music->loop = true;
    frame.music->play_on_awake = true;
    GameDialogs_KRQ* dialogs = frame.dialogs = camera->add_component<GameDialogs_KRQ>();
    frame.clock = camera->add_component<TimeController>();
    frame.clock->set_enabled(false);
    frame.follow = camera->add_component<SmoothFollow>();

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
                                 {"btn_success_next", "Next", &D::Btn_Next, reporting<Success_Next>()}});
    box = level_panel("FailPanel", "Mission failed", &frame.failPanel);
    panel_buttons(box, dialogs, {{"btn_fail_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_fail_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>()}});
    // Time up and game over end the level unwon, as a failure does, and report as one.
    box = level_panel("TimesUpPanel", "Time up", &frame.timesUpPanel);
    panel_buttons(box, dialogs, {{"btn_timesup_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_timesup_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>()}});
    box = level_panel("GameOverPanel", "Game over", &frame.gameOverPanel);
    panel_buttons(box, dialogs, {{"btn_gameover_home", "Menu", &D::Btn_Main, reporting<Fail_Home>()},
                                 {"btn_gameover_restart", "Retry", &D::Btn_Restart, reporting<Fail_Restart>()}});
    box = level_panel("PausePanel", "Paused", &frame.pausePanel);
    panel_buttons(box, dialogs, {{"btn_pause_home", "Menu", &D::Btn_Main, reporting<pause_Home>()},
                                 {"btn_pause_restart", "Restart", &D::Btn_Restart, reporting<pause_restart>()},
                                 {"btn_pause_resume", "Resume", &D::Btn_Resume, reporting<pause_resume>()}});
    box = level_panel("HealthPanel", "More health?", &frame.healthPanel);
    panel_buttons(box, dialogs, {{"btn_health_resume", "Yes", &D::GameResume, nullptr},
                                 {"btn_health_decline", "No", &D::cross, nullptr}});
    box = level_panel("NitroPanel", "More nitro?", &frame.nitroPanel);
    panel_buttons(box, dialogs, {{"btn_nitro_resume", "Yes", &D::GameResume, nullptr},
                                 {"btn_nitro_decline", "No", &D::Nitrocross, nullptr}});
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

void level_fail_zone(const std::string& name, const Vector3& centre, const Vector3& size) {
    GameObject* zone = GameObject::create(name);
    zone->transform()->set_position(centre);
    auto* box = zone->add_component<BoxCollider>();
    box->is_trigger = true;
    box->size = size;
    zone->add_component<MissionFail>();
}

const Prefab& EnemyDrone() {
    static const Prefab prefab{"Enemy", [] {
                                   GameObject* drone = GameObject::create("Enemy");
                                   drone->set_tag("Enemy");
                                   shapes::part(drone, "hull", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(0.12f),
                                                {0.35f, 0.1f, 0.1f, 1.0f});
                                   MeshRenderer* eye = shapes::part(drone, "eye", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.06f},
                                                                    Vector3(0.04f), {1.0f, 0.2f, 0.1f, 1.0f});
                                   eye->emission = 1.0f;
                                   shapes::part(drone, "rotor", PrimitiveMesh::Cylinder, {0.0f, 0.07f, 0.0f},
                                                {0.25f, 0.01f, 0.25f}, {0.1f, 0.1f, 0.1f, 1.0f});
                                   drone->add_component<SphereCollider>()->radius = 0.07f;
                                   // It watches whichever form the player is in when it appears.
                                   drone->add_component<Lookat>()->player = GameObject::find_with_tag("Player");
                                   return drone;
                               }};
    return prefab;
}

namespace {

uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// ---- The city ---------------------------------------------------------------------------------

constexpr float kStreetHalfWidth = 6.0f;   // kerb to street centre
constexpr float kLaneOffset = 3.0f;        // a lane's centre from its kerb
constexpr float kQuayEdge = -10.0f;        // z where the quay drops into the sea
constexpr float kSeaWidth = 60.0f;
constexpr float kTrafficSpeed = 8.0f;      // metres per second
// Cars on a lane keep about this far apart: four round an ordinary block.
constexpr float kCarSpacing = 46.0f;

enum class BlockKind { Buildings, Park, Yard };

struct Block {
    float x0, x1, z0, z1;  // kerb rectangle
    BlockKind kind = BlockKind::Buildings;
    int cars = -1;         // cars on its lane; -1: as many as the spacing allows; 0: no lane
};

// The city is a grid of blocks between the avenues (north-south) and the streets (east-west),
// the first street running along the quay. One row holds a park that spans several columns
// and closes the avenues between them (a T-junction at each end); the park has no traffic
// round it and a hedge along its south side.
struct CityPlan {
    std::vector<float> avenues;  // x of the avenue centres, west to east
    std::vector<float> streets;  // z of the street centres, south (the quay) to north
    bool eastSea = false;        // the sea also runs along the east of the city
    std::array<Color, 4> walls;  // building colours
    std::array<Color, 5> carColours;
    int parkRow = 1, parkFrom = 0, parkTo = 1;  // the park's row and columns
    int yardColumn = 0, yardRow = 0;            // the tank yard
    // The block the player faces from the quay, in row 0. Its lane runs straight away from
    // the player for a block's length and ends at the park's hedge; its two cars keep so far
    // apart that a rocket along that lane meets at most one of them.
    int aheadColumn = 1;
    LightingSettings lighting;
};

float column_x0(const CityPlan& plan, int c) { return plan.avenues[static_cast<size_t>(c)] + kStreetHalfWidth; }
float column_x1(const CityPlan& plan, int c) { return plan.avenues[static_cast<size_t>(c) + 1] - kStreetHalfWidth; }
float row_z0(const CityPlan& plan, int r) { return plan.streets[static_cast<size_t>(r)] + kStreetHalfWidth; }
float row_z1(const CityPlan& plan, int r) { return plan.streets[static_cast<size_t>(r) + 1] - kStreetHalfWidth; }

std::vector<Block> blocks_of(const CityPlan& plan) {
    std::vector<Block> blocks;
    const int columns = static_cast<int>(plan.avenues.size()) - 1;
    const int rows = static_cast<int>(plan.streets.size()) - 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (r == plan.parkRow && c >= plan.parkFrom && c <= plan.parkTo) {
                if (c == plan.parkFrom)
                    blocks.push_back({column_x0(plan, plan.parkFrom), column_x1(plan, plan.parkTo), row_z0(plan, r),
                                      row_z1(plan, r), BlockKind::Park, 0});
                continue;
            }
            Block b{column_x0(plan, c), column_x1(plan, c), row_z0(plan, r), row_z1(plan, r)};
            if (c == plan.yardColumn && r == plan.yardRow) b.kind = BlockKind::Yard;
            if (c == plan.aheadColumn && r == 0) b.cars = 2;
            blocks.push_back(b);
        }
    return blocks;
}

// Two or three buildings along a block's north-south length.
void build_block_buildings(GameObject* city, const CityPlan& plan, const Block& b, int index) {
    const float inset = 4.0f;
    const float width = b.x1 - b.x0 - 2.0f * inset;
    const float depth = b.z1 - b.z0 - 2.0f * inset;
    const int count = 2 + static_cast<int>(mix(static_cast<uint32_t>(index), 7u) % 2u);
    const float gap = 4.0f;
    const float each = (depth - gap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const uint32_t h = mix(static_cast<uint32_t>(index), static_cast<uint32_t>(i));
        const float height = 12.0f + static_cast<float>(h % 9u) * 4.5f;
        const float z = b.z0 + inset + each * (static_cast<float>(i) + 0.5f) + gap * static_cast<float>(i);
        GameObject* building = shapes::building(city, "Building_" + std::to_string(index) + "_" + std::to_string(i),
                                                {(b.x0 + b.x1) / 2.0f, 0.0f, z}, width, each, height,
                                                plan.walls[h % plan.walls.size()]);
        level_solid(building, {width, height, each});
    }
}

void build_park(GameObject* city, const Block& park) {
    const float cx = (park.x0 + park.x1) / 2.0f, cz = (park.z0 + park.z1) / 2.0f;
    level_sheet(city, "ParkLawn", {cx, 0.05f, cz}, park.x1 - park.x0 - 4.0f, park.z1 - park.z0 - 4.0f,
                {0.3f, 0.55f, 0.28f, 1.0f});
    GameObject* hedge = GameObject::create("ParkHedge", city);
    hedge->transform()->set_position({cx, 0.0f, park.z0 + 1.5f});
    shapes::part(hedge, "leaves", PrimitiveMesh::Box, {0.0f, 0.8f, 0.0f}, {park.x1 - park.x0 - 3.0f, 1.6f, 0.8f},
                 {0.18f, 0.4f, 0.16f, 1.0f});
    level_solid(hedge, {park.x1 - park.x0 - 3.0f, 1.6f, 0.8f});
    for (int t = 0; t < 8; ++t)
        shapes::tree(city, "ParkTree_" + std::to_string(t + 1),
                     {park.x0 + 8.0f + static_cast<float>(t % 4) * (park.x1 - park.x0 - 16.0f) / 3.0f, 0.0f,
                      park.z0 + 10.0f + static_cast<float>(t / 4) * (park.z1 - park.z0 - 20.0f)},
                     7.0f + static_cast<float>(t % 2) * 2.0f);

    // The enemy spawner, and two walkers on paths round the lawn.
    GameObject* spawner = GameObject::create("EnemySpawner");
    spawner->transform()->set_position({cx, 0.0f, cz});
    auto* spawn = spawner->add_component<Spawner>();
    spawn->ObjectSpawn = &EnemyDrone();
    spawn->TimeSpawn = 20.0f;
    spawn->ObjectCount = 3.0f;
    spawn->Radiun = 8;
    for (int w = 0; w < 2; ++w) {
        const std::string n = std::to_string(w + 1);
        GameObject* path = GameObject::create("PedestrianPath" + n);
        const float in = 5.0f + 3.0f * static_cast<float>(w);
        const Vector3 corners[] = {{park.x0 + in, 0.0f, park.z0 + in}, {park.x0 + in, 0.0f, park.z1 - in},
                                   {park.x1 - in, 0.0f, park.z1 - in}, {park.x1 - in, 0.0f, park.z0 + in}};
        for (int k = 0; k < 4; ++k)
            GameObject::create("Waypoint" + std::to_string(k + 1), path)->transform()->set_position(corners[(k + 2 * w) % 4]);
        GameObject* walker = GameObject::create("Pedestrian" + n);
        walker->transform()->set_position(corners[(2 * w) % 4]);
        shapes::robot(walker, "body", {0.0f, 0.0f, 0.0f}, 1.8f,
                      w == 0 ? Color{0.2f, 0.3f, 0.6f, 1.0f} : Color{0.6f, 0.3f, 0.2f, 1.0f});
        auto* walk = walker->add_component<CharterScript>();
        walk->pathsGiven = path;
        walk->speed = 1.4f;
        walk->frontoffSets = {0.0f, 1.0f, 0.0f};
        walker->add_component<Animator>();
        walker->add_component<animationchecker>()->speed = 1;
    }
}

void build_yard(GameObject* city, const Block& yard) {
    level_sheet(city, "YardFloor", {(yard.x0 + yard.x1) / 2.0f, 0.05f, (yard.z0 + yard.z1) / 2.0f},
                yard.x1 - yard.x0 - 4.0f, yard.z1 - yard.z0 - 4.0f, {0.42f, 0.4f, 0.34f, 1.0f});
    const Color olive{0.33f, 0.38f, 0.22f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        const Vector3 at{yard.x0 + 10.0f + 14.0f * static_cast<float>(i), 0.0f, (yard.z0 + yard.z1) / 2.0f};
        GameObject* tank =
            instantiate(CombatTemplates::Target(), at, math::euler({0.0f, 30.0f * static_cast<float>(i), 0.0f}));
        tank->set_name("Tank" + std::to_string(i + 1));
        shapes::part(tank, "hull", PrimitiveMesh::Box, {0.0f, 0.6f, 0.0f}, {2.6f, 1.0f, 4.2f}, olive);
        shapes::part(tank, "turret", PrimitiveMesh::Cylinder, {0.0f, 1.4f, -0.2f}, {1.6f, 0.6f, 1.6f}, olive);
        shapes::part(tank, "barrel", PrimitiveMesh::Cylinder, {0.0f, 1.45f, 1.5f}, {0.2f, 2.4f, 0.2f}, olive)
            ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    }
}

// Road strips of an avenue, leaving out the stretch the park closes.
void build_roads(GameObject* city, const CityPlan& plan) {
    const float south = plan.streets.front() - kStreetHalfWidth;
    const float north = plan.streets.back() + kStreetHalfWidth;
    for (size_t i = 0; i < plan.avenues.size(); ++i) {
        const int avenue = static_cast<int>(i);
        const bool closed = avenue > plan.parkFrom && avenue <= plan.parkTo;
        const std::string name = "Avenue_" + std::to_string(i);
        if (!closed) {
            shapes::road(city, name, {plan.avenues[i], 0.0f, south}, north - south, 2.0f * kStreetHalfWidth);
            continue;
        }
        const float gapSouth = row_z0(plan, plan.parkRow), gapNorth = row_z1(plan, plan.parkRow);
        shapes::road(city, name + "_south", {plan.avenues[i], 0.0f, south}, gapSouth - south, 2.0f * kStreetHalfWidth);
        if (north > gapNorth)
            shapes::road(city, name + "_north", {plan.avenues[i], 0.0f, gapNorth}, north - gapNorth, 2.0f * kStreetHalfWidth);
    }
    for (size_t i = 0; i < plan.streets.size(); ++i) {
        const float from = plan.avenues.front() - kStreetHalfWidth;
        GameObject* street = shapes::road(city, "Street_" + std::to_string(i), {from, 0.005f, plan.streets[i]},
                                          plan.avenues.back() + kStreetHalfWidth - from, 2.0f * kStreetHalfWidth);
        street->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
    }
}

void build_traffic(const CityPlan& plan, const std::vector<Block>& blocks) {
    GameObject* holder = GameObject::create("Traffic");
    auto* traffic = holder->add_component<TrafficSystem>();
    AudioSystem& sounds = Engine::current().service<AudioSystem>();
    int n = 0;
    for (const Block& b : blocks) {
        if (b.cars == 0) continue;
        const int route = traffic->addRoute(lane_round(b.x0, b.z0, b.x1, b.z1, kLaneOffset), kTrafficSpeed);
        const float length = traffic->routeLength(route);
        const int cars = b.cars > 0 ? b.cars : std::max(1, static_cast<int>(length / kCarSpacing));
        for (int i = 0; i < cars; ++i) {
            const float along = length * static_cast<float>(i) / static_cast<float>(cars);
            GameObject* car = instantiate(CombatTemplates::TrafficCar(), traffic->positionAt(route, along), math::identity());
            shapes::vehicle(car, "model", {0.0f, 0.0f, 0.0f}, 4.0f, 1.8f, 1.45f, plan.carColours[mix(static_cast<uint32_t>(n), 3u) % 5u]);
            car->get_component<DamageManager>()->HitSound.push_back(sounds.clip(clip_names::kExplosion));
            traffic->addCar(route, car, along);
            ++n;
        }
    }
}

// The fountain the plaza copies into place when the level starts.
const Prefab& fountain() {
    static const Prefab prefab{"Fountain", [] {
                                   GameObject* root = GameObject::create("Fountain");
                                   shapes::part(root, "basin", PrimitiveMesh::Cylinder, {0.0f, 0.3f, 0.0f}, {5.0f, 0.6f, 5.0f},
                                                {0.7f, 0.7f, 0.72f, 1.0f});
                                   shapes::part(root, "pool", PrimitiveMesh::Cylinder, {0.0f, 0.62f, 0.0f}, {4.4f, 0.05f, 4.4f},
                                                {0.2f, 0.45f, 0.75f, 0.8f});
                                   shapes::part(root, "spout", PrimitiveMesh::Cylinder, {0.0f, 1.2f, 0.0f}, {0.5f, 1.2f, 0.5f},
                                                {0.7f, 0.7f, 0.72f, 1.0f});
                                   level_solid(root, {5.0f, 0.6f, 5.0f});
                                   return root;
                               }};
    return prefab;
}

void build_city(const CityPlan& plan) {
    const std::vector<Block> blocks = blocks_of(plan);
    const float west = plan.avenues.front() - kStreetHalfWidth - 14.0f;
    const float east = plan.avenues.back() + kStreetHalfWidth + 14.0f;
    const float north = plan.streets.back() + kStreetHalfWidth + 14.0f;
    const float south = kQuayEdge;
    const float centreX = (west + east) / 2.0f;
    const float quayNorth = plan.streets.front() - kStreetHalfWidth;

    GameObject* city = GameObject::create("City");
    // Ground: one static box under the land, its top at y = 0.
    GameObject* ground = GameObject::create("Ground", city);
    ground->transform()->set_position({centreX, -2.0f, (south + north) / 2.0f});
    level_solid(ground, {east - west, 2.0f, north - south});
    level_sheet(city, "Grass", {centreX, 0.0f, (south + north) / 2.0f}, east - west, north - south,
                {0.33f, 0.42f, 0.3f, 1.0f});
    level_sheet(city, "Quay", {centreX, 0.01f, (south + quayNorth) / 2.0f}, east - west, quayNorth - south,
                {0.62f, 0.6f, 0.56f, 1.0f});
    build_roads(city, plan);

    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        level_sheet(city, "Pavement_" + std::to_string(i), {(b.x0 + b.x1) / 2.0f, 0.03f, (b.z0 + b.z1) / 2.0f},
                    b.x1 - b.x0, b.z1 - b.z0, {0.55f, 0.55f, 0.56f, 1.0f});
        switch (b.kind) {
            case BlockKind::Park: build_park(city, b); break;
            case BlockKind::Yard: build_yard(city, b); break;
            case BlockKind::Buildings: build_block_buildings(city, plan, b, static_cast<int>(i)); break;
        }
    }
    build_traffic(plan, blocks);

    // The sea south of the quay (and east of the city where the plan says), its bed, and
    // the fail zones: the water, and tall walls round the map beyond it.
    const float seaSouth = south - kSeaWidth;
    const float seaEast = plan.eastSea ? east + kSeaWidth : east;
    shapes::water(city, "Water", {(west + seaEast) / 2.0f, -0.6f, (south + seaSouth) / 2.0f}, seaEast - west, kSeaWidth);
    level_fail_zone("WaterZone", {(west + seaEast) / 2.0f, -1.5f, (south + seaSouth) / 2.0f},
                    {seaEast - west, 5.0f, kSeaWidth});
    if (plan.eastSea) {
        shapes::water(city, "WaterEast", {(east + seaEast) / 2.0f, -0.6f, (south + north) / 2.0f}, kSeaWidth, north - south);
        level_fail_zone("WaterZoneEast", {(east + seaEast) / 2.0f, -1.5f, (south + north) / 2.0f},
                        {kSeaWidth, 5.0f, north - south});
    }
    GameObject* seabed = GameObject::create("Seabed", city);
    seabed->transform()->set_position({(west + seaEast) / 2.0f, -6.0f, (seaSouth + north) / 2.0f});
    level_solid(seabed, {seaEast - west + 40.0f, 2.0f, north - seaSouth + 40.0f});
    const float wall = 10.0f, high = 400.0f, midY = high / 2.0f - 20.0f;
    const float spanX = seaEast - west + 2.0f * wall, spanZ = north - seaSouth + 2.0f * wall;
    const float midX = (west + seaEast) / 2.0f, midZ = (seaSouth + north) / 2.0f;
    level_fail_zone("MapEdge_West", {west - wall / 2.0f, midY, midZ}, {wall, high, spanZ});
    level_fail_zone("MapEdge_East", {seaEast + wall / 2.0f, midY, midZ}, {wall, high, spanZ});
    level_fail_zone("MapEdge_North", {midX, midY, north + wall / 2.0f}, {spanX, high, wall});
    level_fail_zone("MapEdge_South", {midX, midY, seaSouth - wall / 2.0f}, {spanX, high, wall});

    // The quay: a fountain the plaza copies in when the level starts, trees, a boat passing.
    GameObject* plaza = GameObject::create("Plaza");
    plaza->transform()->set_position({-20.0f, 0.0f, -2.0f});
    plaza->add_component<env>()->enver = &fountain();
    for (int t = 0; t < 8; ++t)
        shapes::tree(city, "QuayTree_" + std::to_string(t + 1),
                     {west + 20.0f + static_cast<float>(t) * (east - west - 40.0f) / 7.0f, 0.0f, -7.0f}, 6.0f);
    GameObject* sky = GameObject::create("Sky");
    sky->add_component<skyboxrotation>()->speed = 1.0f;
    GameObject* boat = shapes::vehicle(nullptr, "Boat", {west - 10.0f, -0.4f, south - 25.0f}, 9.0f, 3.0f, 2.5f,
                                       {0.9f, 0.9f, 0.95f, 1.0f});
    boat->add_component<Movement>()->movementVector = {1.5f, 0.0f, 0.0f};
    boat->add_component<Takingvalues>();
}

// Starts the briefing when the level starts, as the level's opening cue.
class BriefingCue : public Behaviour {
public:
    Ref<startmission_KRQ> briefing;
    void start() override {
        if (startmission_KRQ* b = briefing.get()) b->BeginBriefing();
    }
};

// The briefing dialog and its behaviour; its routine starts with the level.
void build_briefing(const LevelFrame& frame) {
    GameObject* dialog = nullptr;
    GameObject* box = level_panel("BriefingDialog", "Mission", &dialog);
    Text* text = ui_label("BriefingText", box, {0.5f, 0.5f}, {0.0f, -20.0f}, {580.0f, 120.0f},
                             "Destroy the traffic cars before the time runs out", 30);
    Button* start = ui_button("btn_StartMission", box, {0.5f, 1.0f}, {0.0f, -60.0f}, kPanelButton, "Start");

    GameObject* holder = GameObject::create("MissionStart");
    holder->add_component<AudioSource>();
    auto* briefing = holder->add_component<startmission_KRQ>();
    briefing->maincam = frame.rig.robotCam;
    briefing->missionDialoge = dialog;
    briefing->statementtxt = text;
    briefing->btnsound = Engine::current().service<AudioSystem>().clip(clip_names::kClick);
    Ref<startmission_KRQ> b = briefing;
    // The mission routine after the start: the back key may pause from then on.
    start->add_listener([b] { if (b.get()) b->StartMission(); });
    start->add_listener([b] { if (b.get()) b->BeginMission(); });
    holder->add_component<BriefingCue>()->briefing = briefing;
    frame.dialogs->DialogMission = dialog;
}

void build_city_scene(const CityPlan& plan) {
    LevelFrameOptions options;
    options.start = kCityStart;
    options.lighting = plan.lighting;
    const LevelFrame frame = build_level_frame(options);
    build_city(plan);
    build_briefing(frame);
}

}  // namespace

void build_city_level() {
    CityPlan plan;
    plan.avenues = {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f};
    plan.streets = {14.0f, 74.0f, 134.0f, 194.0f};
    plan.walls = {Color{0.72f, 0.66f, 0.58f, 1.0f}, Color{0.58f, 0.6f, 0.66f, 1.0f}, Color{0.8f, 0.76f, 0.7f, 1.0f},
                  Color{0.5f, 0.42f, 0.38f, 1.0f}};
    plan.carColours = {Color{0.8f, 0.1f, 0.1f, 1.0f}, Color{0.1f, 0.3f, 0.75f, 1.0f}, Color{0.95f, 0.8f, 0.1f, 1.0f},
                       Color{0.9f, 0.9f, 0.92f, 1.0f}, Color{0.15f, 0.15f, 0.17f, 1.0f}};
    plan.parkRow = 1;
    plan.parkFrom = 1;
    plan.parkTo = 2;
    plan.yardColumn = 3;
    plan.yardRow = 2;
    plan.aheadColumn = 2;
    build_city_scene(plan);
}

void build_city_level3() {
    CityPlan plan;
    plan.avenues = {-50.0f, 0.0f, 50.0f, 100.0f};
    plan.streets = {14.0f, 74.0f, 134.0f};
    plan.eastSea = true;
    plan.walls = {Color{0.45f, 0.5f, 0.6f, 1.0f}, Color{0.62f, 0.55f, 0.5f, 1.0f}, Color{0.38f, 0.4f, 0.45f, 1.0f},
                  Color{0.7f, 0.68f, 0.72f, 1.0f}};
    plan.carColours = {Color{0.1f, 0.6f, 0.4f, 1.0f}, Color{0.7f, 0.2f, 0.6f, 1.0f}, Color{0.95f, 0.5f, 0.1f, 1.0f},
                       Color{0.85f, 0.85f, 0.9f, 1.0f}, Color{0.1f, 0.1f, 0.12f, 1.0f}};
    plan.parkRow = 1;
    plan.parkFrom = 0;
    plan.parkTo = 1;
    plan.yardColumn = 2;
    plan.yardRow = 1;
    plan.aheadColumn = 1;
    // Dusk: a low warm sun and a darker sky.
    plan.lighting.sun_direction = {-0.8f, -0.35f, 0.3f};
    plan.lighting.sun_color = {1.0f, 0.7f, 0.45f, 1.0f};
    plan.lighting.sky_zenith = {0.15f, 0.2f, 0.42f, 1.0f};
    plan.lighting.sky_horizon = {0.85f, 0.55f, 0.4f, 1.0f};
    build_city_scene(plan);
}
