/*
 * Builds a city scene from a CityPlan and paints the minimap picture that matches it. blocks_of
 * turns the avenue and street centre lines into kerb-to-kerb rectangles with a kind and a car
 * count; build_city lays ground and roads, fills the blocks, sends cars round them and closes the
 * map with sea and fail zones. city_map draws the same rectangles flat, repeating some of
 * build_city's sums, so a change to sea, edge or inset sizes belongs in both. Avenues and streets
 * must be non-empty and ascending, since their first and last entries are taken as the city's
 * outer lines.
 */
#include "scenes/CityPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/CharterScript.h"
#include "combat/DamageManager.h"
#include "combat/Spawner.h"
#include "missions/AmbientScripts.h"
#include "content/models.h"
#include "content/shapes.h"
#include "content/sounds.h"
#include "missions/TrafficSystem.h"
#include "scenes/LevelFrame.h"

namespace {

// A fixed hash instead of a random generator: the same plan gives the same buildings and car
// colours on each load. Unsigned overflow wraps by definition, so the large products are well
// defined.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// ---- The city ---------------------------------------------------------------------------------

constexpr float kStreetHalfWidth = 6.0f;   // kerb to street centre
// With a kerb 6 from the street's centre, a lane 3 from the kerb is also 3 from the centre, which
// leaves room for the opposite lane of the block across the street.
constexpr float kLaneOffset = 3.0f;        // a lane's centre from its kerb
constexpr float kQuayEdge = -10.0f;        // z where the quay drops into the sea
// Width of the sea strip south of the quay, and of the eastern one where the plan has it.
constexpr float kSeaWidth = 60.0f;
constexpr float kTrafficSpeed = 8.0f;      // metres per second
// Cars on a lane keep about this far apart: four round an ordinary block.
constexpr float kCarSpacing = 46.0f;
constexpr float kLandMargin = 14.0f;       // grass beyond the outer avenues and the last street
constexpr float kEdgeWall = 10.0f;         // thickness of the map's edge zones
constexpr float kEdgeHigh = 1000.0f;       // the edge zones' top, where the ceiling zone is
constexpr float kOceanSize = 4000.0f;      // the sea round the map, to beyond the fog

// The land's rectangle: west and east of the outer avenues, the quay's edge to north of the
// last street.
struct Land {
    float west, east, south, north;
};
// An outer avenue at x = -50 puts the land's west edge at -50 - 6 - 14 = -70. The south edge is
// the fixed quay line and does not move with the streets.
Land land_of(const CityPlan& plan) {
    return {plan.avenues.front() - kStreetHalfWidth - kLandMargin, plan.avenues.back() + kStreetHalfWidth + kLandMargin,
            kQuayEdge, plan.streets.back() + kStreetHalfWidth + kLandMargin};
}

// Column c lies between avenues c and c + 1, so c may go up to the avenue count minus 2. Avenues
// at 0 and 50 give a block from x = 6 to x = 44. Rows work the same way on the streets.
float column_x0(const CityPlan& plan, int c) { return plan.avenues[static_cast<size_t>(c)] + kStreetHalfWidth; }
float column_x1(const CityPlan& plan, int c) { return plan.avenues[static_cast<size_t>(c) + 1] - kStreetHalfWidth; }
float row_z0(const CityPlan& plan, int r) { return plan.streets[static_cast<size_t>(r)] + kStreetHalfWidth; }
float row_z1(const CityPlan& plan, int r) { return plan.streets[static_cast<size_t>(r) + 1] - kStreetHalfWidth; }

// Blocks come out row by row from the south, west to east within a row. A block's position in this
// list becomes its index in object names and the seed of its buildings, so reordering the list
// changes how the city looks.
std::vector<Block> blocks_of(const CityPlan& plan) {
    std::vector<Block> blocks;
    // The size is cast before the subtraction: an empty list gives -1 and no blocks, where
    // unsigned arithmetic would wrap to a huge count.
    const int columns = static_cast<int>(plan.avenues.size()) - 1;
    const int rows = static_cast<int>(plan.streets.size()) - 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The park's cells merge into one block, added at the westernmost cell and skipped at
            // the rest. With parkFrom 1 and parkTo 2 it runs from the east kerb of avenue 1 to the
            // west kerb of avenue 3, over avenue 2. Its car count of 0 keeps traffic off it.
            if (r == plan.parkRow && c >= plan.parkFrom && c <= plan.parkTo) {
                if (c == plan.parkFrom)
                    blocks.push_back({column_x0(plan, plan.parkFrom), column_x1(plan, plan.parkTo), row_z0(plan, r),
                                      row_z1(plan, r), BlockKind::Park, 0});
                continue;
            }
            Block b{column_x0(plan, c), column_x1(plan, c), row_z0(plan, r), row_z1(plan, r)};
            if (c == plan.yardColumn && r == plan.yardRow) b.kind = BlockKind::Yard;
            // A positive count overrides the one build_traffic would work out from the lane's
            // length, which thins the traffic on the lane the player faces.
            if (c == plan.aheadColumn && r == 0) b.cars = 2;
            blocks.push_back(b);
        }
    return blocks;
}

// Two or three buildings along a block's north-south length.
void build_block_buildings(GameObject* city, const CityPlan& plan, const Block& b, int index) {
    // Clear strip between the kerb and the walls; city_map draws the same 4 units as a rim round
    // the roofs.
    const float inset = 4.0f;
    const float width = b.x1 - b.x0 - 2.0f * inset;
    const float depth = b.z1 - b.z0 - 2.0f * inset;
    const int count = 2 + static_cast<int>(mix(static_cast<uint32_t>(index), 7u) % 2u);
    const float gap = 4.0f;
    // The buildings share what the gaps leave. A block 60 deep has a depth of 52 here: two
    // buildings get 24 each, three get about 14.7.
    const float each = (depth - gap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const uint32_t h = mix(static_cast<uint32_t>(index), static_cast<uint32_t>(i));
        // Nine possible heights, from 12 to 48 in steps of 4.5.
        const float height = 12.0f + static_cast<float>(h % 9u) * 4.5f;
        // Centre of building i. For that 60 deep block starting at z = 0 with two buildings, the
        // centres are 16 and 44, so the walls cover 4 to 28 and 32 to 56.
        const float z = b.z0 + inset + each * (static_cast<float>(i) + 0.5f) + gap * static_cast<float>(i);
        // The wall colour is picked by a modulo on the list's size, so plan.walls must not be
        // empty.
        GameObject* building = shapes::building(city, "Building_" + std::to_string(index) + "_" + std::to_string(i),
                                                {(b.x0 + b.x1) / 2.0f, 0.0f, z}, width, each, height,
                                                plan.walls[h % plan.walls.size()]);
        level_solid(building, {width, height, each});
    }
}

void build_park(GameObject* city, const Block& park) {
    const float cx = (park.x0 + park.x1) / 2.0f, cz = (park.z0 + park.z1) / 2.0f;
    // Over the pavement's slab.
    level_sheet(city, "ParkLawn", {cx, 0.11f, cz}, park.x1 - park.x0 - 4.0f, park.z1 - park.z0 - 4.0f,
                {0.3f, 0.55f, 0.28f, 1.0f});
    // The hedge stops 1.5 short of the kerb line at either end. Its scale divides by 10, treating
    // the model as ten units long.
    const float hedgeLength = park.x1 - park.x0 - 3.0f;
    GameObject* hedge = shapes::prop(city, "hedge", "ParkHedge", {cx, 0.0f, park.z0 + 1.5f}, {hedgeLength / 10.0f, 1.0f, 1.0f});
    level_solid(hedge, {hedgeLength, 1.6f, 0.8f});
    // Two rows of four: t % 4 picks the column and t / 4, an integer division, the row. The rows
    // stand 10 in from the south and north kerbs, and heights alternate between 7 and 9.
    for (int t = 0; t < 8; ++t)
        shapes::tree(city, "ParkTree_" + std::to_string(t + 1),
                     {park.x0 + 8.0f + static_cast<float>(t % 4) * (park.x1 - park.x0 - 16.0f) / 3.0f, 0.0f,
                      park.z0 + 10.0f + static_cast<float>(t / 4) * (park.z1 - park.z0 - 20.0f)},
                     7.0f + static_cast<float>(t % 2) * 2.0f);

    // The enemy spawner, and two walkers on paths round the lawn.
    GameObject* spawner = GameObject::create("EnemySpawner");
    spawner->transform()->set_position({cx, 0.0f, cz});
    auto* spawn = spawner->add_component<Spawner>();
    // The spawner keeps the template's address, so the template has to outlive it.
    spawn->ObjectSpawn = &EnemyDrone();
    spawn->TimeSpawn = 20.0f;
    spawn->ObjectCount = 3.0f;
    spawn->Radiun = 8;
    for (int w = 0; w < 2; ++w) {
        const std::string n = std::to_string(w + 1);
        GameObject* path = GameObject::create("PedestrianPath" + n);
        // The first walker's path runs 5 inside the park's kerbs and the second's 8, so the two
        // rectangles never touch.
        const float in = 5.0f + 3.0f * static_cast<float>(w);
        const Vector3 corners[] = {{park.x0 + in, 0.0f, park.z0 + in}, {park.x0 + in, 0.0f, park.z1 - in},
                                   {park.x1 - in, 0.0f, park.z1 - in}, {park.x1 - in, 0.0f, park.z0 + in}};
        // The second path starts two corners on, at the opposite corner: its waypoints take
        // corners 2, 3, 0, 1. The walker is placed with the same offset, so it starts on its own
        // Waypoint1.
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
    level_sheet(city, "YardFloor", {(yard.x0 + yard.x1) / 2.0f, 0.11f, (yard.z0 + yard.z1) / 2.0f},
                yard.x1 - yard.x0 - 4.0f, yard.z1 - yard.z0 - 4.0f, {0.42f, 0.4f, 0.34f, 1.0f});
    for (int i = 0; i < 2; ++i) {
        // The tanks stand 10 and 24 in from the west kerb, halfway along the yard, the second
        // turned by 30 degrees. A narrow yard would leave the second one outside.
        const Vector3 at{yard.x0 + 10.0f + 14.0f * static_cast<float>(i), 0.0f, (yard.z0 + yard.z1) / 2.0f};
        GameObject* tank =
            instantiate(CombatTemplates::Target(), at, math::euler({0.0f, 30.0f * static_cast<float>(i), 0.0f}));
        tank->set_name("Tank" + std::to_string(i + 1));
        models::place(tank, "tank", "model", {0.0f, 0.1f, 0.0f});
    }
}

// Road strips of an avenue, leaving out the stretch the park closes; and the paint of every
// stretch between two junctions, with a crossing at each end.
void build_roads(GameObject* city, const CityPlan& plan) {
    const float south = plan.streets.front() - kStreetHalfWidth;
    const float north = plan.streets.back() + kStreetHalfWidth;
    const float width = 2.0f * kStreetHalfWidth;
    const int rows = static_cast<int>(plan.streets.size()) - 1;
    const int columns = static_cast<int>(plan.avenues.size()) - 1;
    for (size_t i = 0; i < plan.avenues.size(); ++i) {
        const int avenue = static_cast<int>(i);
        // Avenues strictly inside the park are closed; those along its sides stay open. A park
        // over columns 1 to 2 closes avenue 2 only, while 1 and 3 run past it.
        const bool closed = avenue > plan.parkFrom && avenue <= plan.parkTo;
        const std::string name = "Avenue_" + std::to_string(i);
        const float x = plan.avenues[i];
        if (!closed) {
            shapes::road(city, name, {x, 0.0f, south}, north - south, width);
        } else {
            // The gap runs from kerb to kerb of the park's row, so the streets south and north of
            // the park keep whole junctions with the avenue.
            const float gapSouth = row_z0(plan, plan.parkRow), gapNorth = row_z1(plan, plan.parkRow);
            shapes::road(city, name + "_south", {x, 0.0f, south}, gapSouth - south, width);
            if (north > gapNorth) shapes::road(city, name + "_north", {x, 0.0f, gapNorth}, north - gapNorth, width);
        }
        for (int r = 0; r < rows; ++r) {
            if (closed && r == plan.parkRow) continue;
            // Paint runs from one junction's kerb line to the next, which keeps the lines out of
            // the junctions themselves.
            const float z0 = plan.streets[static_cast<size_t>(r)] + kStreetHalfWidth;
            const float z1 = plan.streets[static_cast<size_t>(r) + 1] - kStreetHalfWidth;
            shapes::road_lines(city, "Lines" + name + "_" + std::to_string(r), {x, 0.0f, z0}, z1 - z0, width, true);
        }
    }
    for (size_t i = 0; i < plan.streets.size(); ++i) {
        const float from = plan.avenues.front() - kStreetHalfWidth;
        const std::string name = "Street_" + std::to_string(i);
        const float z = plan.streets[i];
        // Streets lie 0.005 above the avenues. At the same height the two surfaces would share a
        // plane at the junctions and flicker.
        GameObject* street = shapes::road(city, name, {from, 0.005f, z}, plan.avenues.back() + kStreetHalfWidth - from, width);
        // A strip is made along +Z from its start point; the quarter turn lays it along +X, which
        // is why streets start at their west end.
        street->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
        for (int c = 0; c < columns; ++c) {
            const float x0 = plan.avenues[static_cast<size_t>(c)] + kStreetHalfWidth;
            const float x1 = plan.avenues[static_cast<size_t>(c) + 1] - kStreetHalfWidth;
            shapes::road_lines(city, "Lines" + name + "_" + std::to_string(c), {x0, 0.005f, z}, x1 - x0, width, true)
                ->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
        }
    }
}

// A block's car count has three cases: 0 means no route at all, a positive number is used as it
// is, and a negative one is worked out from the route's length.
void build_traffic(const CityPlan& plan, const std::vector<Block>& blocks) {
    GameObject* holder = GameObject::create("Traffic");
    auto* traffic = holder->add_component<TrafficSystem>();
    AudioSystem& sounds = Engine::current().service<AudioSystem>();
    int n = 0;
    for (const Block& b : blocks) {
        if (b.cars == 0) continue;
        const int route = traffic->addRoute(lane_round(b.x0, b.z0, b.x1, b.z1, kLaneOffset), kTrafficSpeed);
        const float length = traffic->routeLength(route);
        // A route of 200 gives 200 / 46, cut down to 4 cars. One shorter than 46 would give 0, so
        // the count is raised to at least 1.
        const int cars = b.cars > 0 ? b.cars : std::max(1, static_cast<int>(length / kCarSpacing));
        for (int i = 0; i < cars; ++i) {
            // Even spacing round the loop: 4 cars on a route of 200 start at 0, 50, 100 and 150.
            // Dividing by the count, not the count minus one, keeps the last car from landing on
            // the first.
            const float along = length * static_cast<float>(i) / static_cast<float>(cars);
            GameObject* car = instantiate(CombatTemplates::TrafficCar(), traffic->positionAt(route, along), math::identity());
            // n counts cars across the blocks, so colours don't start over at each one. The index
            // goes up to 4, so the plan must give at least five colours.
            shapes::traffic_car(car, "model", {0.0f, 0.0f, 0.0f}, plan.carColours[mix(static_cast<uint32_t>(n), 3u) % 5u]);
            // The component is used without a null check: the TrafficCar template must carry a
            // DamageManager.
            car->get_component<DamageManager>()->HitSound.push_back(sounds.clip(clip_names::kHit));
            traffic->addCar(route, car, along);
            ++n;
        }
    }
}

// The fountain the plaza copies into place when the level starts.
const Prefab& fountain() {
    // Built on the first call and kept for the rest of the program, so the pointer the plaza
    // stores stays valid after build_city returns.
    static const Prefab prefab{"Fountain", [] {
                                   GameObject* root = shapes::prop(nullptr, "fountain", "Fountain", Vector3(0.0f));
                                   level_solid(root, {5.0f, 0.6f, 5.0f});
                                   return root;
                               }};
    return prefab;
}

}  // namespace

void build_city(const CityPlan& plan) {
    const std::vector<Block> blocks = blocks_of(plan);
    const Land land = land_of(plan);
    const float west = land.west, east = land.east, north = land.north, south = land.south;
    const float centreX = (west + east) / 2.0f;
    const float quayNorth = plan.streets.front() - kStreetHalfWidth;

    GameObject* city = GameObject::create("City");
    // Ground: one static box under the land, its top at y = 0.
    GameObject* ground = GameObject::create("Ground", city);
    ground->transform()->set_position({centreX, -2.0f, (south + north) / 2.0f});
    level_solid(ground, {east - west, 2.0f, north - south});
    level_sheet(city, "Grass", {centreX, 0.0f, (south + north) / 2.0f}, east - west, north - south,
                {0.33f, 0.42f, 0.3f, 1.0f});
    // Raised 0.01 above the grass, which also covers this strip, so the two sheets don't flicker.
    level_sheet(city, "Quay", {centreX, 0.01f, (south + quayNorth) / 2.0f}, east - west, quayNorth - south,
                {0.62f, 0.6f, 0.56f, 1.0f});
    build_roads(city, plan);

    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // The object's scale is the kerb rectangle's size.
        GameObject* pavement = models::place(city, "pavement", "Pavement_" + std::to_string(i),
                                             {(b.x0 + b.x1) / 2.0f, 0.0f, (b.z0 + b.z1) / 2.0f});
        pavement->transform()->set_local_scale({b.x1 - b.x0, 1.0f, b.z1 - b.z0});
        // Park and yard get the pavement slab too, which is why their floor sheets lie at 0.11.
        // The list index names the buildings and seeds their hash.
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
    // Without an eastern sea this is simply the land's east edge, and the sums below still hold.
    const float seaEast = plan.eastSea ? east + kSeaWidth : east;
    // This strip runs on to seaEast and so fills the south-east corner as well. The eastern strip
    // below starts at the quay's edge, so the two meet without overlapping.
    shapes::water(city, "Water", {(west + seaEast) / 2.0f, -0.6f, (south + seaSouth) / 2.0f}, seaEast - west, kSeaWidth);
    level_fail_zone("WaterZone", {(west + seaEast) / 2.0f, -1.5f, (south + seaSouth) / 2.0f},
                    {seaEast - west, 5.0f, kSeaWidth}, kFailWater);
    if (plan.eastSea) {
        shapes::water(city, "WaterEast", {(east + seaEast) / 2.0f, -0.6f, (south + north) / 2.0f}, kSeaWidth, north - south);
        level_fail_zone("WaterZoneEast", {(east + seaEast) / 2.0f, -1.5f, (south + north) / 2.0f},
                        {kSeaWidth, 5.0f, north - south}, kFailWater);
    }
    GameObject* seabed = GameObject::create("Seabed", city);
    seabed->transform()->set_position({(west + seaEast) / 2.0f, -6.0f, (seaSouth + north) / 2.0f});
    // The 40 extra units carry the bed 20 past the sea and the land on each side, beneath the edge
    // zones and beyond.
    level_solid(seabed, {seaEast - west + 40.0f, 2.0f, north - seaSouth + 40.0f});
    // They reach a kilometre up, far above anything a form climbs to, and a ceiling closes
    // them: no form flies round the edge.
    const float wall = kEdgeWall, high = kEdgeHigh + 20.0f, midY = high / 2.0f - 20.0f;
    // Both wall thicknesses are added to the spans so that the walls overlap at the corners;
    // without them, each corner would have an open square.
    const float spanX = seaEast - west + 2.0f * wall, spanZ = north - seaSouth + 2.0f * wall;
    const float midX = (west + seaEast) / 2.0f, midZ = (seaSouth + north) / 2.0f;
    // Moving the centre out by half the thickness puts the inner face on the map's edge: the zone
    // takes up no land or sea.
    level_fail_zone("MapEdge_West", {west - wall / 2.0f, midY, midZ}, {wall, high, spanZ}, kFailMapEdge);
    level_fail_zone("MapEdge_East", {seaEast + wall / 2.0f, midY, midZ}, {wall, high, spanZ}, kFailMapEdge);
    level_fail_zone("MapEdge_North", {midX, midY, north + wall / 2.0f}, {spanX, high, wall}, kFailMapEdge);
    level_fail_zone("MapEdge_South", {midX, midY, seaSouth - wall / 2.0f}, {spanX, high, wall}, kFailMapEdge);
    level_fail_zone("MapEdge_Top", {midX, kEdgeHigh + wall / 2.0f, midZ}, {spanX, wall, spanZ}, kFailMapEdge);

    // The quay: a fountain the plaza copies in when the level starts, trees, a boat passing.
    GameObject* plaza = GameObject::create("Plaza");
    plaza->transform()->set_position({-20.0f, 0.0f, -2.0f});
    plaza->add_component<env>()->enver = &fountain();
    // Eight trees make seven equal gaps, the outer trees 20 in from the land's ends. On land 320
    // wide they stand 40 apart, and the half step used for the seven lamps below puts each lamp
    // midway between two trees.
    for (int t = 0; t < 8; ++t)
        shapes::tree(city, "QuayTree_" + std::to_string(t + 1),
                     {west + 20.0f + static_cast<float>(t) * (east - west - 40.0f) / 7.0f, 0.0f, -7.0f}, 6.0f);
    shapes::prop(city, "quay_edge", "QuayEdge", {centreX, 0.0f, south + 0.3f}, {(east - west) / 10.0f, 1.0f, 1.0f});
    for (int t = 0; t < 7; ++t)
        shapes::prop(city, "lamp", "QuayLamp_" + std::to_string(t + 1),
                     {west + 20.0f + (static_cast<float>(t) + 0.5f) * (east - west - 40.0f) / 7.0f, 0.0f, -8.8f})
            ->transform()->set_local_euler_angles({0.0f, 180.0f, 0.0f});
    GameObject* sky = GameObject::create("Sky");
    sky->add_component<skyboxrotation>()->speed = 1.0f;
    // A boat, not a car on the water: it sails along +X, its bow (the model's +Z) ahead.
    GameObject* boat = GameObject::create("Boat");
    // 25 out from the quay, well inside the 60 wide sea, and a little above the water's surface at
    // -0.6.
    boat->transform()->set_position({west - 10.0f, -0.4f, south - 25.0f});
    models::place(boat, "boat", "model", Vector3(0.0f))->transform()->set_local_euler_angles({0.0f, 90.0f, 0.0f});
    boat->add_component<Movement>()->movementVector = {1.5f, 0.0f, 0.0f};
    boat->add_component<Takingvalues>();

    // Beyond the map the sea goes on to the horizon, under the city's own sea: the city is an
    // island, not the edge of the world.
    level_sheet(city, "Ocean", {midX, -0.9f, midZ}, kOceanSize, kOceanSize, {0.1f, 0.3f, 0.5f, 1.0f});
}

// ---- The minimap's picture ----------------------------------------------------------------------

MapPicture city_map(const CityPlan& plan) {
    // Creates no scene objects. Fills are painted over one another, so their order is the
    // layering: a later rectangle hides what lies under it.
    const Land land = land_of(plan);
    const float seaSouth = land.south - kSeaWidth;
    const float seaEast = plan.eastSea ? land.east + kSeaWidth : land.east;
    // The map, its edge zones, and a band beyond them the same colour as the picture's rim.
    const float beyond = kEdgeWall + 20.0f;
    MapPicture map;
    // The picture reaches 30 past the sea and land on each side: 10 of edge zone and 20 of plain
    // rim.
    map.min = {land.west - beyond, seaSouth - beyond};
    map.max = {seaEast + beyond, land.north + beyond};
    GroundPicture picture(map.min, map.max, 2.0f);

    picture.fill(map.min.x, map.min.y, map.max.x, map.max.y, {0.07f, 0.08f, 0.11f, 1.0f});  // nothing
    // The edge zones in red, the sea inside them, the land on the sea.
    picture.fill(land.west - kEdgeWall, seaSouth - kEdgeWall, seaEast + kEdgeWall, land.north + kEdgeWall,
                 {0.72f, 0.14f, 0.1f, 1.0f});
    // Painted under the land as well; the next fill covers that part, leaving sea in the south
    // and, if the plan has it, in the east.
    picture.fill(land.west, seaSouth, seaEast, land.north, {0.13f, 0.36f, 0.62f, 1.0f});
    picture.fill(land.west, land.south, land.east, land.north, {0.3f, 0.42f, 0.27f, 1.0f});
    const float quayNorth = plan.streets.front() - kStreetHalfWidth;
    picture.fill(land.west, land.south, land.east, quayNorth, {0.66f, 0.64f, 0.6f, 1.0f});

    const Color road{0.2f, 0.2f, 0.23f, 1.0f};
    const float roadSouth = plan.streets.front() - kStreetHalfWidth, roadNorth = plan.streets.back() + kStreetHalfWidth;
    for (float z : plan.streets)
        picture.fill(plan.avenues.front() - kStreetHalfWidth, z - kStreetHalfWidth, plan.avenues.back() + kStreetHalfWidth,
                     z + kStreetHalfWidth, road);
    // Avenues are drawn at full length, even those the park closes. The park's fill hides the
    // closed stretch, so the blocks must be painted after the roads.
    for (float x : plan.avenues) picture.fill(x - kStreetHalfWidth, roadSouth, x + kStreetHalfWidth, roadNorth, road);

    for (const Block& b : blocks_of(plan)) {
        switch (b.kind) {
            case BlockKind::Park: picture.fill(b.x0, b.z0, b.x1, b.z1, {0.32f, 0.6f, 0.3f, 1.0f}); break;
            case BlockKind::Yard: picture.fill(b.x0, b.z0, b.x1, b.z1, {0.46f, 0.44f, 0.34f, 1.0f}); break;
            case BlockKind::Buildings:
                picture.fill(b.x0, b.z0, b.x1, b.z1, {0.52f, 0.52f, 0.54f, 1.0f});
                picture.fill(b.x0 + 4.0f, b.z0 + 4.0f, b.x1 - 4.0f, b.z1 - 4.0f, {0.78f, 0.74f, 0.68f, 1.0f});
                break;
        }
    }
    // Taken last, once all the fills are in.
    map.picture = picture.texture();
    return map;
}
