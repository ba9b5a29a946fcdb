/*
 * Builds a horse level by setting up the shared level frame for the leopard form, laying out one
 * fixed countryside and then adding the targets that differ from level to level. The constants at
 * the top and the farm table are the single source for both the 3D world and the minimap picture,
 * so the two agree when a value there changes. The level frame has to come first: the minimap, the
 * HUD labels, the mission dialog and the intro all attach to objects it returns. Callbacks hold
 * Ref handles and check them when pressed, because the objects they point at may have gone by
 * then.
 */
#include "scenes/HorseLevels.h"

#include <string>
#include <vector>

#include "combat/CharterScript.h"
#include "combat/DamageManager.h"
#include "combat/Spawner.h"
#include "missions/AmbientScripts.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/Missions.h"
#include "missions/Start_game.h"
#include "platform/systems/audio.h"
#include "platform/systems/control_binding.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "content/models.h"
#include "content/shapes.h"
#include "platform/systems/ui.h"
#include "content/sounds.h"
#include "platform/standins/minimap.h"
#include "scenes/CityPlan.h"
#include "scenes/LevelFrame.h"
#include "scenes/CombatTemplates.h"
#include "missions/TrafficSystem.h"

namespace {

// The map: a square of land with a field in the middle, a ring road round the field and a
// river along the north. The player starts south of the road, facing north across it.
constexpr float kLandHalf = 120.0f;
// Land runs from z -120 to 90 and the river from 90 to 120, so together they fill a square 240 m
// on a side, centred on the origin.
constexpr float kRiverSouth = 90.0f;   // z where the land meets the river
constexpr float kRiverWidth = 30.0f;
constexpr float kRingX = 50.0f;        // the field: -kRingX..kRingX
constexpr float kRingSouth = -30.0f;   // and kRingSouth..kRingNorth
constexpr float kRingNorth = 60.0f;
// With the 7 m road width this puts the inner kerb 4 - 3.5 = 0.5 m outside the field, so road and
// field sheets don't overlap.
constexpr float kRoadOffset = 4.0f;    // the road's centre from the field's edge
// Two literals depend on this width and must change with it: the 1.75 lane shift of the traffic
// route and the 3.5 half width in countryside_map.
constexpr float kRoadWidth = 7.0f;
constexpr float kTrafficSpeed = 9.0f;
constexpr int kRingCars = 6;
// A form's origin is the centre of its 2 m box, so y 1 stands its feet on the ground at y 0. The
// road's southern edge is at z -37.5, 17.5 m ahead.
const Vector3 kStart{0.0f, 1.0f, -55.0f};

// The farms, clear of the road and of the line north from the start.
const struct Farm {
    // x and z are the centre of the barn, w its extent along x, d along z and h its height.
    float x, z, w, d, h;
} kFarms[] = {{-90.0f, -80.0f, 14.0f, 10.0f, 7.0f}, {85.0f, -70.0f, 12.0f, 16.0f, 8.0f}, {-95.0f, 40.0f, 10.0f, 18.0f, 6.0f}};


// A target of the weapons: the combat template's box with DamageManager, resized to its
// model and named.
GameObject* target(const std::string& name, const Vector3& at, float yaw, const Vector3& size) {
    // The instance stands on its foot: at is the point on the ground, and yaw is in degrees.
    GameObject* t = instantiate(CombatTemplates::Target(), at, math::euler({0.0f, yaw, 0.0f}));
    t->set_name(name);
    // The template must carry a BoxCollider, since the result is used without a check.
    auto* box = t->get_component<BoxCollider>();
    box->size = size;
    // Raising the centre by half the height rests the box on the origin. A tower 14 m high gets
    // its centre at 7 and spans y 0 to 14.
    box->center = {0.0f, size.y / 2.0f, 0.0f};
    return t;
}

void tank(const std::string& name, const Vector3& at, float yaw) {
    GameObject* t = target(name, at, yaw, {2.6f, 2.0f, 4.2f});
    models::place(t, "tank", "model", {0.0f, 0.1f, 0.0f});
}

void truck(const std::string& name, const Vector3& at, float yaw) {
    GameObject* t = target(name, at, yaw, {2.4f, 3.0f, 7.0f});
    models::place(t, "army_truck", "model", Vector3(0.0f));
}

void tower(const std::string& name, const Vector3& at) {
    GameObject* t = target(name, at, 0.0f, {3.0f, 14.0f, 3.0f});
    models::place(t, "watchtower", "model", Vector3(0.0f));
}

void build_countryside() {
    GameObject* land = GameObject::create("Countryside");
    GameObject* ground = GameObject::create("Ground", land);
    // level_solid builds its box upwards from the object's origin, so a 2 m slab placed at y -2
    // has its top at 0, level with the meadow. In z it is centred on (90 - 120) / 2 = -15 and is
    // 210 long, ending exactly at the river bank.
    ground->transform()->set_position({0.0f, -2.0f, (kRiverSouth - kLandHalf) / 2.0f});
    level_solid(ground, {2.0f * kLandHalf, 2.0f, kRiverSouth + kLandHalf});
    level_sheet(land, "Meadow", {0.0f, 0.0f, (kRiverSouth - kLandHalf) / 2.0f}, 2.0f * kLandHalf, kRiverSouth + kLandHalf,
                {0.38f, 0.55f, 0.3f, 1.0f});
    // Lifted 2 cm above the meadow, because two sheets at the same height would flicker through
    // each other.
    level_sheet(land, "Field", {0.0f, 0.02f, (kRingSouth + kRingNorth) / 2.0f}, 2.0f * kRingX, kRingNorth - kRingSouth,
                {0.7f, 0.62f, 0.32f, 1.0f});

    // The ring road, one strip per side, and its paint between the corners.
    const float o = kRoadOffset, half = kRoadWidth / 2.0f;
    // The strips run between the centre lines of the crossing roads: 60 + 30 + 2 * 4 = 98 m, from
    // z -34 to 64.
    const float sideLength = kRingNorth - kRingSouth + 2.0f * o;
    for (float x : {-kRingX - o, kRingX + o}) {
        const std::string side = x < 0.0f ? "RoadWest" : "RoadEast";
        shapes::road(land, side, {x, 0.01f, kRingSouth - o}, sideLength, kRoadWidth);
        // The paint starts and stops half a road width short of each end, so no line is drawn
        // across a corner: 98 - 7 = 91 m.
        shapes::road_lines(land, side + "Lines", {x, 0.01f, kRingSouth - o + half}, sideLength - 2.0f * half, kRoadWidth, false);
    }
    for (float z : {kRingSouth - o, kRingNorth + o}) {
        // The sign test names the sides correctly only while the ring's south edge is at negative
        // z and its north edge at positive z.
        const std::string side = z < 0.0f ? "RoadSouth" : "RoadNorth";
        // A road strip extends from its origin along its own z axis, so the 90 degree turn makes
        // it run east from the western corner. It lies 5 mm higher than the west and east strips,
        // which keeps the overlap at the corners from flickering.
        shapes::road(land, side, {-kRingX - o, 0.015f, z}, 2.0f * (kRingX + o), kRoadWidth)
            ->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
        shapes::road_lines(land, side + "Lines", {-kRingX - o + half, 0.015f, z}, 2.0f * (kRingX + o) - 2.0f * half,
                           kRoadWidth, false)
            ->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
    }

    // Farms and trees, clear of the road and of the line north from the start.
    int n = 0;
    for (const auto& f : kFarms) {
        GameObject* farm = shapes::barn(land, "Farm" + std::to_string(++n), {f.x, 0.0f, f.z}, f.w, f.d, f.h,
                                        {0.7f, 0.3f, 0.25f, 1.0f});
        // The collider takes its size as x, height, z, while barn takes width, depth, height;
        // hence d and h change places.
        level_solid(farm, {f.w, f.h, f.d});
    }
    for (int t = 0; t < 10; ++t) {
        // Even trees go west and odd ones east, in three columns 70, 82 and 94 m out, all beyond
        // the road's outer edge at 57.5. Tree 3 (t = 2) stands at x -94, z -64.
        const float x = (t % 2 ? 1.0f : -1.0f) * (70.0f + static_cast<float>(t % 3) * 12.0f);
        shapes::tree(land, "Tree" + std::to_string(t + 1), {x, 0.0f, -100.0f + static_cast<float>(t) * 18.0f}, 8.0f);
    }

    // The river and the map's edge.
    shapes::water(land, "River", {0.0f, -0.5f, kRiverSouth + kRiverWidth / 2.0f}, 2.0f * kLandHalf + 60.0f, kRiverWidth);
    // The trigger is centred on its position, so it spans y -4 to 1: from the top of the river bed
    // to a metre above the land. The reason text also selects behaviour, as level_fail_zone turns
    // on sinking and the splash for kFailWater.
    level_fail_zone("RiverZone", {0.0f, -1.5f, kRiverSouth + kRiverWidth / 2.0f}, {2.0f * kLandHalf + 60.0f, 5.0f, kRiverWidth}, kFailWater);
    GameObject* bed = GameObject::create("RiverBed", land);
    // The bed's top is at -4. It reaches 10 m past the river on both sides, so it continues under
    // the land and leaves no gap at the bank.
    bed->transform()->set_position({0.0f, -6.0f, kRiverSouth + kRiverWidth / 2.0f});
    level_solid(bed, {2.0f * kLandHalf + 60.0f, 2.0f, kRiverWidth + 20.0f});
    // A kilometre up, under a ceiling: no form flies round the edge.
    const float north = kRiverSouth + kRiverWidth, wall = 10.0f, high = 1020.0f;
    // The west and east walls are longer by a wall thickness at each end, 240 + 20 = 260 m, which
    // closes the corners beside the 240 m north and south walls.
    const float spanZ = north + kLandHalf + 2.0f * wall, midZ = (north - kLandHalf) / 2.0f;
    // Centred at 1020 / 2 - 20 = 490, each wall spans y -20 to 1000, and the ceiling zone begins
    // exactly at 1000.
    level_fail_zone("MapEdge_West", {-kLandHalf - wall / 2.0f, high / 2.0f - 20.0f, midZ}, {wall, high, spanZ}, kFailMapEdge);
    level_fail_zone("MapEdge_East", {kLandHalf + wall / 2.0f, high / 2.0f - 20.0f, midZ}, {wall, high, spanZ}, kFailMapEdge);
    level_fail_zone("MapEdge_North", {0.0f, high / 2.0f - 20.0f, north + wall / 2.0f}, {2.0f * kLandHalf, high, wall}, kFailMapEdge);
    level_fail_zone("MapEdge_South", {0.0f, high / 2.0f - 20.0f, -kLandHalf - wall / 2.0f}, {2.0f * kLandHalf, high, wall}, kFailMapEdge);
    level_fail_zone("MapEdge_Top", {0.0f, high - 20.0f + wall / 2.0f, midZ}, {2.0f * kLandHalf + 2.0f * wall, wall, spanZ}, kFailMapEdge);

    // Traffic round the field.
    GameObject* holder = GameObject::create("Traffic");
    auto* traffic = holder->add_component<TrafficSystem>();
    // 1.75 is half of one 3.5 m lane, so the cars keep to the inner lane, 2.25 m out from the
    // field's edge.
    const int route = traffic->addRoute(lane_round(-kRingX, kRingSouth, kRingX, kRingNorth, kRoadOffset - 1.75f), kTrafficSpeed);
    const Color colours[] = {{0.8f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.3f, 0.75f, 1.0f}, {0.9f, 0.9f, 0.92f, 1.0f}};
    for (int i = 0; i < kRingCars; ++i) {
        // Dividing by the number of cars spaces them evenly round the loop: car 0 at the start,
        // car 5 at five sixths. The end of the route stays free, since on a closed loop it is
        // where car 0 stands.
        const float along = traffic->routeLength(route) * static_cast<float>(i) / static_cast<float>(kRingCars);
        GameObject* car = instantiate(CombatTemplates::TrafficCar(), traffic->positionAt(route, along), math::identity());
        shapes::traffic_car(car, "model", {0.0f, 0.0f, 0.0f}, colours[i % 3]);
        // Takes the same distance the car was placed at, so it drives on from where it stands.
        traffic->addCar(route, car, along);
    }

    // Beyond the map the fields go on to the horizon, under the map's own ground.
    level_sheet(land, "FieldsBeyond", {0.0f, -0.05f, 0.0f}, 4000.0f, 4000.0f, {0.36f, 0.5f, 0.3f, 1.0f});
    GameObject* sky = GameObject::create("Sky");
    sky->add_component<skyboxrotation>()->speed = 0.5f;
}

// Places what sets one level apart from another. Positions are literals chosen around the road and
// kFarms, so moving either means checking them again.
void build_targets(HorseLevel level) {
    switch (level) {
        case HorseLevel::Gangsters: {
            GameObject* spawner = GameObject::create("EnemySpawner");
            spawner->transform()->set_position({-80.0f, 0.0f, -20.0f});
            auto* spawn = spawner->add_component<Spawner>();
            // EnemyDrone returns a function-local static, so this address stays valid for as long
            // as the spawner may use it. Each drone looks up the player by tag when it is made.
            spawn->ObjectSpawn = &EnemyDrone();
            spawn->ObjectCount = 4.0f;
            spawn->Radiun = 10;
            GameObject* path = GameObject::create("GangsterPath");
            const Vector3 points[] = {{-75.0f, 0.0f, -60.0f}, {-75.0f, 0.0f, 20.0f}, {-100.0f, 0.0f, 20.0f}, {-100.0f, 0.0f, -60.0f}};
            for (int k = 0; k < 4; ++k)
                GameObject::create("Waypoint" + std::to_string(k + 1), path)->transform()->set_position(points[k]);
            for (int g = 0; g < 2; ++g) {
                GameObject* gangster = GameObject::create("Gangster" + std::to_string(g + 1));
                // Picks points 0 and 2, opposite corners of the rectangular path, so the two
                // walkers start well apart.
                gangster->transform()->set_position(points[2 * g]);
                shapes::robot(gangster, "body", {0.0f, 0.0f, 0.0f}, 1.9f, {0.15f, 0.15f, 0.15f, 1.0f});
                auto* walk = gangster->add_component<CharterScript>();
                walk->pathsGiven = path;
                walk->speed = 2.0f;
                walk->frontoffSets = {0.0f, 1.0f, 0.0f};
                gangster->add_component<Animator>();
                gangster->add_component<animationchecker>()->speed = 1;
            }
            break;
        }
        case HorseLevel::ArmyJeep: {
            GameObject* jeep = target("ArmyJeep", {70.0f, 0.0f, -50.0f}, -30.0f, {2.0f, 2.0f, 4.0f});
            models::place(jeep, "jeep", "model", Vector3(0.0f));
            break;
        }
        case HorseLevel::Bridge: {
            // The collider is 36 m long, from z 87 to 123, so it overlaps each bank of the river
            // by 3 m.
            GameObject* bridge = target("Bridge", {-60.0f, 0.0f, kRiverSouth + kRiverWidth / 2.0f}, 0.0f,
                                        {8.0f, 2.0f, kRiverWidth + 6.0f});
            GameObject* look = models::place(bridge, "bridge", "model", Vector3(0.0f));
            // Stretches the model with the river so that it keeps matching the collider. At the
            // present width the factor is 36 / 36 = 1; a 40 m river would give 46 / 36, about
            // 1.28.
            look->transform()->set_local_scale({1.0f, 1.0f, (kRiverWidth + 6.0f) / 36.0f});
            break;
        }
        case HorseLevel::EnemyBase: {
            for (int i = 0; i < 3; ++i) tower("EnemyTower" + std::to_string(i + 1), {70.0f + 15.0f * static_cast<float>(i % 2), 0.0f, -80.0f + 30.0f * static_cast<float>(i)});
            // Turned by 90 degrees, a truck lies along x from 91.5 to 98.5, only half a metre from
            // the east wall of the second farm, which ends at x 91.
            for (int i = 0; i < 2; ++i) truck("EnemyTruck" + std::to_string(i + 1), {95.0f, 0.0f, -70.0f + 20.0f * static_cast<float>(i)}, 90.0f);
            for (int i = 0; i < 2; ++i) tank("EnemyTank" + std::to_string(i + 1), {80.0f, 0.0f, -40.0f + 15.0f * static_cast<float>(i)}, -90.0f);
            break;
        }
    }
}

// The countryside seen from above for the minimap, as city_map draws the city: the land,
// the field, the ring road, the farms, the river and the map's edge in red.
MapPicture countryside_map() {
    const float north = kRiverSouth + kRiverWidth, wall = 10.0f, margin = 40.0f;
    MapPicture map;
    map.min = {-kLandHalf - margin, -kLandHalf - margin};
    map.max = {kLandHalf + margin, north + margin};
    GroundPicture picture(map.min, map.max, 2.0f);
    // Later fills paint over earlier ones, so the order matters: backdrop, red edge, land and
    // river, field, road, farms. The picture's y is the world's z.
    picture.fill(map.min.x, map.min.y, map.max.x, map.max.y, {0.07f, 0.08f, 0.11f, 1.0f});
    // Filled as one whole rectangle; the land and river drawn next leave only a 10 m red band
    // showing, the thickness of the MapEdge walls.
    picture.fill(-kLandHalf - wall, -kLandHalf - wall, kLandHalf + wall, north + wall, {0.75f, 0.12f, 0.1f, 1.0f});
    picture.fill(-kLandHalf, -kLandHalf, kLandHalf, kRiverSouth, {0.32f, 0.47f, 0.26f, 1.0f});
    picture.fill(-kLandHalf, kRiverSouth, kLandHalf, north, {0.13f, 0.36f, 0.62f, 1.0f});
    picture.fill(-kRingX, kRingSouth, kRingX, kRingNorth, {0.62f, 0.55f, 0.3f, 1.0f});
    const Color road{0.3f, 0.3f, 0.32f, 1.0f};
    const float o = kRoadOffset, half = 3.5f;
    // Each strip is extended by half a road width at both ends, so the crossing strips fill the
    // corners squarely.
    for (float x : {-kRingX - o, kRingX + o}) picture.fill(x - half, kRingSouth - o - half, x + half, kRingNorth + o + half, road);
    for (float z : {kRingSouth - o, kRingNorth + o}) picture.fill(-kRingX - o - half, z - half, kRingX + o + half, z + half, road);
    for (const auto& f : kFarms) picture.fill(f.x - f.w / 2.0f, f.z - f.d / 2.0f, f.x + f.w / 2.0f, f.z + f.d / 2.0f, {0.6f, 0.3f, 0.25f, 1.0f});
    map.picture = picture.texture();
    return map;
}

}  // namespace

// The scene must be loading and the AudioSystem service registered. Targets and land don't depend
// on each other, but the minimap, HUD and intro steps use the returned frame.
void build_horse_level(HorseLevel level) {
    AudioSystem& sounds = Engine::current().service<AudioSystem>();
    LevelFrameOptions options;
    // dress_forms compares this string: "truck" and "leopard" select their models, and anything
    // else falls back to the car.
    options.slot1 = "leopard";
    options.start = kStart;
    options.lighting.sky_zenith = {0.3f, 0.55f, 0.85f, 1.0f};
    const LevelFrame frame = build_level_frame(options);
    build_countryside();
    build_targets(level);
    if (Minimap* minimap = frame.rig.mapplayer->get_component<Minimap>()) {
        const MapPicture picture = countryside_map();
        // The picture and its two corners belong together, as the corners say which stretch of the
        // world the picture covers.
        minimap->picture = picture.picture;
        minimap->picture_min = picture.min;
        minimap->picture_max = picture.max;
    }

    // The objective in the HUD, and the mission dialog the intro flashes.
    GameObject* hud = frame.rig.hitText->game_object()->parent();
    Text* objective = ui_label("ObjectiveText", hud, {0.5f, 0.0f}, {0.0f, 170.0f}, {640.0f, 36.0f}, "Ride out and clear the country", 28);
    // On a narrow screen: under the minimap, between the forms and the screen's edge, in two lines.
    objective->get_component<RectTransform>()->narrow =
        RectTransform::Placement{{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {70.0f, 250.0f}, {300.0f, 76.0f}};
    GameObject* dialog = nullptr;
    // level_panel returns the inner box for the contents and hands back the full-screen panel
    // through dialog. The panel starts hidden, and it is the panel, not the box, that gets shown
    // and closed.
    GameObject* box = level_panel("MissionDialog", "Mission", &dialog);
    Button* ok = ui_button("btn_mission_ok", box, {0.5f, 1.0f}, {0.0f, -60.0f}, {180.0f, 64.0f}, "Ride");
    Ref<GameObject> shown = dialog;
    ok->add_listener([shown] { if (GameObject* d = shown.get()) d->set_active(false); });
    bind_control(ok->game_object(), DeviceAction::Confirm);
    frame.dialogs->DialogMission = dialog;

    // The intro: four anchors round the field, the skip button, and the tour itself.
    GameObject* intro = GameObject::create("Intro");
    auto* tour = intro->add_component<Start_game>();
    const Vector3 anchors[] = {{-40.0f, 2.0f, -20.0f}, {40.0f, 2.0f, 50.0f}, {0.0f, 3.0f, 80.0f}, {-60.0f, 2.0f, 0.0f}};
    // Pointers to the four camera fields let the loop fill them in order; anchors and shots must
    // keep the same length.
    Ref<GameObject>* shots[] = {&tour->cam, &tour->cam1, &tour->cam2, &tour->cam3};
    for (int i = 0; i < 4; ++i) {
        GameObject* anchor = GameObject::create("IntroCam" + std::to_string(i + 1));
        anchor->transform()->set_position(anchors[i]);
        *shots[i] = anchor;
    }
    Button* skip = ui_button("btn_SkipIntro", nullptr, {1.0f, 0.0f}, {-20.0f, 260.0f}, {140.0f, 56.0f}, "Skip");
    Ref<Start_game> t = tour;
    skip->add_listener([t] { if (Start_game* s = t.get()) s->stopstartanim(); });
    bind_control(skip->game_object(), DeviceAction::Confirm);
    // The same panel that DialogMission holds, so the intro and the level's dialogs act on one
    // object.
    tour->dialogmission = dialog;
    tour->animationstopbt = skip->game_object();
    // The level opens on the robot, so the intro gets the robot's camera, the one the follow
    // camera is also given at the start.
    tour->maincam = frame.rig.robotCam;
    tour->metalsound = sounds.clip(clip_names::kTransformation);
    tour->audio = intro->add_component<AudioSource>();
    tour->statementtxt = objective;

    if (level == HorseLevel::EnemyBase) {
        // The briefing typewriter: the enemy base's message, typed under the objective.
        Text* typed = ui_label("MissionText", hud, {0.5f, 0.0f}, {0.0f, 210.0f}, {900.0f, 32.0f}, "", 22);
        // Hidden until needed; the label is handed over by pointer below, so it doesn't have to be
        // found while inactive.
        typed->game_object()->set_active(false);
        GameObject* typer = GameObject::create("MissionTyper");
        auto* missions = typer->add_component<Missions>();
        missions->clip = sounds.clip(clip_names::kClick);
        missions->missionTextMesh = typed;
        missions->audioSource = typer->add_component<AudioSource>();
    }
}
