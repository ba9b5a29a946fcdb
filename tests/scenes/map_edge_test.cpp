// The map has edges for every form: flying out over any side of a city fails the level the
// way the water does, whichever form flies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/ScriptRunner.h"
#include "missions/MissionFail.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/io/analytics.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/standins/minimap.h"
#include "platform/systems/physics.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

// Loads real levels with Bullet physics and checks that their edge zones and ceiling shut every
// form in. Each test loads a scene and steps once, then finds the zones by name and reads their
// transforms and box colliders, so the expected positions come from the level itself and no
// coordinates are written here. One test flies the air forms out by script and watches the fail
// panel and the analytics count. The others compare the zones' geometry, the flyers' hulls and the
// pixels of the minimap. They share the kEdges table, whose heading is both the way out and the
// key that tells the four sides apart.
struct MapEdgeTest : ::testing::Test {
    void SetUp() override {
        register_build_list(engine);
    }

    // A failed ASSERT leaves only this function: the failure is recorded, but the calling test
    // goes on with its next line.
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    GameObject* object(const std::string& name) { return find_scene_object(engine, name, false); }

    Engine engine{60};
    // The comma expression installs the physics while the fixture is being constructed, before
    // SetUp or any scene load; the bool itself is just true. Members are initialised in the order
    // they are declared, so this line and the runner must stay below the engine they use.
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
};

// Where the inner face of an edge zone is, and which way is out through it.
struct Edge {
    const char* zone;
    float heading;  // degrees, 0 = north (+Z), clockwise
};
// The minimap test compares these headings with ==, which holds because both sides are the same
// whole-number literals. A computed heading would need a tolerance there.
const Edge kEdges[] = {{"MapEdge_North", 0.0f}, {"MapEdge_East", 90.0f}, {"MapEdge_South", 180.0f}, {"MapEdge_West", 270.0f}};

// A point 40 m inside the edge, level with the city's middle along the edge, 30 m up.
Vector3 inside(GameObject* zone, float heading) {
    const Vector3 centre = zone->transform()->position();
    const Vector3 size = zone->get_component<BoxCollider>()->size;
    const float rad = glm::radians(heading);
    // Heading 0 gives (0, 0, 1), north, and heading 90 gives (1, 0, 0), east.
    const Vector3 out{std::sin(rad), 0.0f, std::cos(rad)};
    // Half the zone's thickness along the way out: size.z counts for north and south, size.x for
    // east and west. The other term is multiplied by a sine or cosine that is zero but for
    // rounding.
    const float half = std::abs(out.x) * size.x / 2.0f + std::abs(out.z) * size.z / 2.0f;
    // Steps back from the zone's centre past its inner face. A north zone centred at z = 500 and
    // 20 m thick has its inner face at 490, and the point lands at 500 - (10 + 40) = 450.
    Vector3 at = centre - out * (half + 40.0f);
    // Along the edge: the city's middle, which the zone's centre already is.
    at.y = 30.0f;
    return at;
}

TEST_F(MapEdgeTest, TheAirFormsFlyingOutOverAnySideOfACityFailTheLevel) {
    for (const char* city : {SceneList::CityLevel, SceneList::CityLevel3}) {
        for (const char* form : {"helicopter", "plane"}) {
            for (const Edge& edge : kEdges) {
                SCOPED_TRACE(std::string(city) + " " + form + " " + edge.zone);
                // The analytics service is one instance for the whole run and its count grows with
                // each pass of these loops, so only the difference from this value means anything.
                const size_t failures = AnalyticsService::instance().count("Fail_Level_5");
                RunState::of(engine).level.CurrLevelIndex = 5;  // the air forms are unlocked
                engine.load_scene_now(city);
                engine.step();
                run(std::string("seconds 3\nclick btn_StartMission\nframes 2\nclick btn_") + form + "\nseconds 4");
                GameObject* flyer = object(form);
                ASSERT_TRUE(flyer && flyer->active_in_hierarchy());
                GameObject* zone = object(edge.zone);
                ASSERT_NE(zone, nullptr);
                flyer->transform()->set_position(inside(zone, edge.heading));
                // Turned to the edge's heading, the flyer has the zone straight ahead, so the
                // script needs no steering.
                flyer->transform()->set_euler_angles({0.0f, edge.heading, 0.0f});
                // The first expect shows that being put 40 m inside does not fail the level by
                // itself; only the flight after takeoff may do that, and it has 3 s to get there.
                run("frames 2\nexpect active FailPanel off\nclick btn_takeoff\nseconds 3");
                EXPECT_TRUE(object("FailPanel")->active_self());
                // Exactly one more: a zone that reported the same failure again on a later frame
                // would fail here.
                EXPECT_EQ(AnalyticsService::instance().count("Fail_Level_5"), failures + 1);
            }
            // And climbing into the ceiling over the middle of the map.
            SCOPED_TRACE(std::string(city) + " " + form + " MapEdge_Top");
            // The last pass of the loop above ended with the level failed, so the climb needs a
            // fresh load.
            engine.load_scene_now(city);
            engine.step();
            run(std::string("seconds 3\nclick btn_StartMission\nframes 2\nclick btn_") + form + "\nseconds 4");
            GameObject* flyer = object(form);
            GameObject* ceiling = object("MapEdge_Top");
            ASSERT_TRUE(flyer && ceiling);
            const Vector3 middle = ceiling->transform()->position();
            const float underside = middle.y - ceiling->get_component<BoxCollider>()->size.y / 2.0f;
            // Starts 5 m under the ceiling's lower face, near enough for the climb after takeoff
            // to reach it within the script's one second.
            flyer->transform()->set_position({middle.x, underside - 5.0f, middle.z});
            flyer->transform()->set_euler_angles({0.0f, 0.0f, 0.0f});
            run("frames 2\nexpect active FailPanel off\nclick btn_takeoff\nseconds 1\nexpect active FailPanel on");
        }
    }
}

TEST_F(MapEdgeTest, EveryLevelIsClosedByItsEdgesAndACeilingOverThem) {
    for (const char* level : {SceneList::CityLevel, SceneList::CityLevel3, SceneList::HorseLevel1, SceneList::HorseLevel2,
                              SceneList::HorseLevel3, SceneList::HorseLevel4}) {
        SCOPED_TRACE(level);
        engine.load_scene_now(level);
        engine.step();
        GameObject* top = object("MapEdge_Top");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(top->get_component<MissionFail>(), nullptr);
        const Vector3 c = top->transform()->position(), size = top->get_component<BoxCollider>()->size;
        const float underside = c.y - size.y / 2.0f;
        EXPECT_GE(underside, 900.0f);  // far above anything a form climbs to
        for (const Edge& edge : kEdges) {
            GameObject* wall = object(edge.zone);
            ASSERT_NE(wall, nullptr) << edge.zone;
            const Vector3 wc = wall->transform()->position(), ws = wall->get_component<BoxCollider>()->size;
            // The wall's top must meet the ceiling's underside or pass it, or a gap would be left
            // to fly through. A wall centred at y = 400 and 1000 m tall spans -100 to 900, which
            // just closes under a ceiling whose underside is at 900.
            EXPECT_GE(wc.y + ws.y / 2.0f, underside) << edge.zone << " reaches the ceiling";
            EXPECT_LE(wc.y - ws.y / 2.0f, 0.0f) << edge.zone << " stands on the ground";
            // The ceiling covers the wall.
            EXPECT_LE(c.x - size.x / 2.0f, wc.x - ws.x / 2.0f + 0.01f) << edge.zone;
            // The 0.01 m absorbs float rounding where wall and ceiling end at the same coordinate.
            EXPECT_GE(c.x + size.x / 2.0f, wc.x + ws.x / 2.0f - 0.01f) << edge.zone;
            EXPECT_LE(c.z - size.z / 2.0f, wc.z - ws.z / 2.0f + 0.01f) << edge.zone;
            EXPECT_GE(c.z + size.z / 2.0f, wc.z + ws.z / 2.0f - 0.01f) << edge.zone;
        }
    }
}

TEST_F(MapEdgeTest, TheAirFormsHullIsThePlayersColliderOnAKinematicBody) {
    RunState::of(engine).level.CurrLevelIndex = 5;
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();
    for (const char* form : {"helicopter", "plane"}) {
        SCOPED_TRACE(form);
        GameObject* flyer = object(form);
        ASSERT_NE(flyer, nullptr);
        // The form itself keeps no body, so taking off and landing move it by code alone.
        EXPECT_EQ(flyer->get_component<Rigidbody>(), nullptr);
        GameObject* hull = flyer->find_child("hull");
        ASSERT_NE(hull, nullptr);
        EXPECT_EQ(hull->tag(), "Player");
        Rigidbody* body = hull->get_component<Rigidbody>();
        ASSERT_NE(body, nullptr);
        // A kinematic body is moved by code and does not answer to forces, so the hull can follow
        // the form without physics pushing it about.
        EXPECT_TRUE(body->is_kinematic);
        EXPECT_FALSE(body->use_gravity);
        Collider* collider = hull->get_component<Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_FALSE(collider->is_trigger);
    }
}

// The pixel of the minimap's picture under a world point.
const unsigned char* pixel_at(const Minimap& map, const Texture2D& picture, float x, float z) {
    // The lookup goes through Minimap's own picture_uv. The probe copies the picture's bounds but
    // not the map's world_span, since the points passed in are plain metres.
    Minimap probe;
    probe.world_span = 2.0f;  // map points are metres from the centre
    probe.picture_min = map.picture_min;
    probe.picture_max = map.picture_max;
    const Vector2 uv = probe.picture_uv({x, z});
    // A uv of exactly 1 on a picture 512 wide gives 512, one past the last column, and is clamped
    // to 511. A point off the picture reads the nearest border pixel.
    const int px = std::clamp(static_cast<int>(uv.x * float(picture.width)), 0, picture.width - 1);
    const int py = std::clamp(static_cast<int>(uv.y * float(picture.height)), 0, picture.height - 1);
    // Four bytes a pixel, row after row: column 3 of row 2 in a picture 512 wide starts at byte (2
    // * 512 + 3) * 4 = 4108. The pointer looks into the picture's own buffer and is good only
    // while that stays in place.
    return &picture.rgba[(static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)) * 4];
}

TEST_F(MapEdgeTest, TheMinimapShowsTheGroundEverywhereInsideTheMapAndTheEdgesInRed) {
    for (const char* city : {SceneList::CityLevel, SceneList::CityLevel3}) {
        SCOPED_TRACE(city);
        engine.load_scene_now(city);
        engine.step();
        GameObject* mapObject = object("Mapplayer");
        ASSERT_NE(mapObject, nullptr);
        const Minimap* map = mapObject->get_component<Minimap>();
        ASSERT_TRUE(map && map->picture);
        const Texture2D& picture = *map->picture;
        ASSERT_GT(picture.width, 100);
        // The inside of the map: between the inner faces of the edge zones.
        float west = 0, east = 0, south = 0, north = 0;
        for (const Edge& edge : kEdges) {
            GameObject* zone = object(edge.zone);
            ASSERT_NE(zone, nullptr);
            const Vector3 c = zone->transform()->position();
            const Vector3 size = zone->get_component<BoxCollider>()->size;
            // The inner face is the one towards the city, so north and east subtract half the
            // thickness while south and west add it.
            if (edge.heading == 0.0f) north = c.z - size.z / 2;
            if (edge.heading == 180.0f) south = c.z + size.z / 2;
            if (edge.heading == 90.0f) east = c.x - size.x / 2;
            if (edge.heading == 270.0f) west = c.x + size.x / 2;
        }
        // A point diagonally off the north-west corner gives the colour of the blank picture,
        // which no point inside the map may have.
        const unsigned char* outside = pixel_at(*map, picture, west - 200.0f, north + 200.0f);
        int checked = 0;
        for (float x = west + 1.0f; x < east; x += 7.0f)
            for (float z = south + 1.0f; z < north; z += 7.0f, ++checked) {
                const unsigned char* p = pixel_at(*map, picture, x, z);
                const bool red = p[0] > 150 && p[1] < 60 && p[2] < 60;
                // Compares red, green and blue and leaves alpha out. Being an ASSERT, it stops at
                // the first bad point instead of reporting thousands.
                ASSERT_FALSE(std::equal(p, p + 3, outside) || red) << "blank or edge at " << x << ", " << z;
            }
        // Guards against a loop that passes by checking nothing, as it would if the faces were
        // read the wrong way round. At one sample per 7 x 7 m, 1000 samples cover about 49000
        // square metres.
        EXPECT_GT(checked, 1000);
        // Just beyond each inner face, the edge.
        for (const unsigned char* p : {pixel_at(*map, picture, west - 4.0f, (south + north) / 2),
                                       pixel_at(*map, picture, east + 4.0f, (south + north) / 2),
                                       pixel_at(*map, picture, (west + east) / 2, south - 4.0f),
                                       pixel_at(*map, picture, (west + east) / 2, north + 4.0f)})
            EXPECT_TRUE(p[0] > 150 && p[1] < 60 && p[2] < 60);
        // Up is north: the sea is at the bottom of the picture, the last street near the top.
        const unsigned char* sea = pixel_at(*map, picture, (west + east) / 2, south + 5.0f);
        // The bytes are promoted to int before the sum, so a red of 230 asks for more than 290 and
        // cannot wrap round to a small number.
        EXPECT_GT(sea[2], sea[0] + 60);
    }
}

}  // namespace
