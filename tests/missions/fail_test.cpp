// The fail zone (MissionFail): only the player's collider fails the level, once per level, and
// the failure panel says why.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "missions/MissionFail.h"
#include "missions/MissionFailWarning.h"
#include "platform/io/analytics.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/bullet/physics_bullet.h"
#include "support/mission_level.h"
#include "state/RunState.h"

namespace {

// A level with a fail zone at the origin and a body waiting well outside it.
class FailZoneTest : public ::testing::Test {
protected:
    // The builder passed to add_scene fills the fixture's pointers again at each load, so level,
    // reason, visitor and body belong to the scene loaded last. Before the first load they are
    // null or empty. SetUp only registers the scene; a test has to call loadLevel() itself.
    void SetUp() override {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.add_scene("The City KRQ", [&] {
            level = make_mission_level(engine);
            // With the clock off, its countdown takes no part, so what happens to the level comes
            // from the zones or from a test's own calls.
            level.clock->set_enabled(false);
            GameObject* zone = GameObject::create("WaterZone");
            auto* box = zone->add_component<BoxCollider>();
            box->is_trigger = true;
            box->size = Vector3(10.0f);
            zone->add_component<MissionFail>()->reason = "You fell into the water.";
            GameObject* edge = GameObject::create("MapEdge");
            edge->transform()->set_position(kEdge);
            auto* wall = edge->add_component<BoxCollider>();
            wall->is_trigger = true;
            wall->size = Vector3(10.0f);
            edge->add_component<MissionFail>()->reason = "You left the map.";
            // The text is a child of the failure panel, and the dialogs need the pointer to it to
            // write the zone's reason there.
            reason = GameObject::create("FailReason", level.failed)->add_component<Text>();
            level.dialogs->failReason = reason;

            visitor = GameObject::create("visitor");
            visitor->transform()->set_position(kOutside);
            visitor->add_component<BoxCollider>()->size = Vector3(2.0f);
            body = visitor->add_component<Rigidbody>();
            // Without gravity the visitor stays where a test puts it, so the drop measured in the
            // sinking test comes from the zone.
            body->use_gravity = false;
        });
    }
    void loadLevel() {
        engine.load_scene_now("The City KRQ");
        engine.step();
    }
    // Moves the visitor into the zone and lets physics find it. A failure freezes the level;
    // the test moves the visitor on anyway, so it runs physics at full speed for each move.
    void enterZone() {
        Time::set_time_scale(1.0f);
        visitor->transform()->set_position(Vector3(0.0f));
        engine.run_frames(3);
    }
    void leaveZone() {
        Time::set_time_scale(1.0f);
        visitor->transform()->set_position(kOutside);
        engine.run_frames(3);
    }
    // The count carries on over a reload of the level, so a test that loads several times either
    // compares with an earlier count or expects the sum.
    size_t failures() const { return AnalyticsService::instance().count("Fail_Level_0"); }

    void enterEdge() {
        Time::set_time_scale(1.0f);
        visitor->transform()->set_position(kEdge);
        engine.run_frames(3);
    }

    // Both places are clear of the water. The zone reaches 5 from its centre and the visitor 1, so
    // at x = 40 the gap is 40 - 5 - 1 = 34.
    static inline const Vector3 kOutside{40.0f, 0.0f, 0.0f};
    static inline const Vector3 kEdge{0.0f, 0.0f, -40.0f};
    Text* reason = nullptr;
    // Sixty frames make one second here, which the frame counts in the tests rely on. As level is
    // declared after the engine, it is destroyed before it.
    Engine engine{60};
    MissionLevel level;
    GameObject* visitor = nullptr;
    Rigidbody* body = nullptr;
};

// The tag must match exactly: "player" in lower case and "Player " with a trailing space both
// leave the level running. A wrong tag writes no log line either, so the tag is checked before
// anything else shows.
TEST_F(FailZoneTest, OnlyAColliderTaggedPlayerFailsTheLevel) {
    struct Case {
        const char* tag;
        bool kinematic;
        bool fails;
    };
    const Case cases[] = {
        {"TrafficCar", true, false}, {"Enemy", false, false}, {"Untagged", false, false},
        {"player", false, false},    {"Player ", false, false}, {"Player", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tag \"") + c.tag + "\"");
        loadLevel();
        // Lines from loading or from the case before must not satisfy the contains() checks below.
        engine.log().clear();
        visitor->set_tag(c.tag);
        body->is_kinematic = c.kinematic;
        const size_t before = failures();
        enterZone();
        EXPECT_EQ(level.failed->active_self(), c.fails);
        EXPECT_EQ(failures() - before, c.fails ? 1u : 0u);
        EXPECT_EQ(engine.log().contains("col"), c.fails);
        EXPECT_EQ(engine.log().contains("misionfail"), c.fails);
    }
}

// A second entry still writes both log lines, but sends no second report and plays no second
// sound. The once-only rule therefore covers the failure itself and not the logging.
TEST_F(FailZoneTest, EnteringTwiceFailsOnceAndEveryLevelOnce) {
    loadLevel();
    visitor->set_tag("Player");
    enterZone();
    ASSERT_TRUE(level.failed->active_self());
    EXPECT_EQ(Time::time_scale(), 0.0f);
    EXPECT_TRUE(RunState::of(engine).clock.isGamePaused);
    leaveZone();
    enterZone();
    EXPECT_EQ(failures(), 1u);
    EXPECT_EQ(engine.log().count("col"), 2u);
    EXPECT_EQ(engine.log().count("misionfail"), 2u);
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::OneShot, "lvlfail"), 1u);

    // A fresh load of the level can fail again, once.
    loadLevel();
    // The load built a new visitor, so the tag from the first half is gone and has to be set
    // again.
    visitor->set_tag("Player");
    enterZone();
    leaveZone();
    enterZone();
    EXPECT_EQ(failures(), 2u);
    EXPECT_TRUE(level.failed->active_self());
}

// Success closes the level to a later failure: the zone still notices the player, yet the success
// panel stays and no report is sent.
TEST_F(FailZoneTest, AfterSuccessTheZoneOnlyWritesItsLogLines) {
    loadLevel();
    visitor->set_tag("Player");
    level.dialogs->Dia_Success();
    enterZone();
    EXPECT_FALSE(level.failed->active_self());
    EXPECT_TRUE(level.success->active_self());
    EXPECT_EQ(failures(), 0u);
    EXPECT_EQ(engine.log().count("col"), 1u);
}

TEST_F(FailZoneTest, TheFailurePanelSaysWhyTheLevelFailed) {
    struct Case {
        const char* name;
        std::function<void()> play;
        const char* says;
    };
    // The plays are stored as functions because each has to run on a freshly loaded level, after
    // the tag is set.
    const Case cases[] = {
        {"water", [this] { enterZone(); }, "You fell into the water."},
        {"the map's edge", [this] { enterEdge(); }, "You left the map."},
        {"the first zone's reason stays", [this] {
             // The edge fails the level first, so the water entered afterwards must not overwrite
             // its reason.
             enterEdge();
             leaveZone();
             enterZone();
         }, "You left the map."},
        {"won first: no reason", [this] {
             level.dialogs->Dia_Success();
             enterZone();
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel();
        visitor->set_tag("Player");
        c.play();
        EXPECT_EQ(reason->text, c.says);
    }
}

TEST_F(FailZoneTest, WaterSplashesAndSinksTheFormBeforeThePanelOpens) {
    // The zone keeps only a pointer to the prefab. Being static, it outlives the test body and the
    // engine, which is torn down after the body ends.
    static const Prefab splash{"Splash", [] { return GameObject::create("Splash"); }};
    loadLevel();
    MissionFail* water = GameObject::find("WaterZone")->get_component<MissionFail>();
    water->sinks = true;
    water->splash = &splash;
    visitor->set_tag("Player");
    enterZone();
    EXPECT_NE(GameObject::find("Splash"), nullptr) << "the splash at once";
    EXPECT_TRUE(water->sinking());
    EXPECT_FALSE(level.failed->active_self()) << "no panel yet";
    EXPECT_TRUE(engine.log().contains("col"));
    // Taken a few frames after the entry, so the drop checked below is counted from here and not
    // from the zone's centre.
    const float entered = visitor->transform()->position().y;
    // Stops just short of the end of the sinking. With a sinkSeconds of 2 this runs 120 - 5 = 115
    // frames, and the 3 from enterZone() bring it to at most 118 of 120. The 3 + 10 frames further
    // down then carry it past the end.
    engine.run_frames(static_cast<int>(water->sinkSeconds * 60.0f) - 5);
    EXPECT_FALSE(level.failed->active_self());
    EXPECT_LT(visitor->transform()->position().y, entered - 2.0f) << "it went down";
    // The y part of the turned up vector is the cosine of the tilt: 1 when upright, and below 0.96
    // once the form leans more than about 16 degrees.
    const Vector3 up = visitor->transform()->rotation() * Vector3(0.0f, 1.0f, 0.0f);
    EXPECT_LT(up.y, 0.96f) << "it tipped over going down";
    // Going in again while it sinks neither splashes nor fails twice.
    enterZone();
    engine.run_frames(10);
    EXPECT_TRUE(level.failed->active_self());
    EXPECT_EQ(reason->text, "You fell into the water.");
    EXPECT_EQ(failures(), 1u);
}

TEST_F(FailZoneTest, TheEdgeWarnsAFormHeadingIntoItInTimeAndOnlyThat) {
    loadLevel();
    engine.find_object("MapEdge")->get_component<MissionFail>()->warnsAhead = true;
    GameObject* shown = nullptr;
    EdgeWarning* warning = nullptr;
    // These objects join the level already loaded, so the warning can watch the visitor that this
    // load created.
    engine.build([&] {
        shown = GameObject::create("TurnBackWarning");
        GameObject* holder = GameObject::create("Warner");
        warning = holder->add_component<EdgeWarning>();
        warning->warning = shown;
        Ref<GameObject> form = visitor;
        warning->form = [form] { return form.get(); };
    });
    // The edge's near face is at z = -35; each case puts the visitor somewhere and moves it
    // along a way for a second.
    const struct {
        const char* name;
        Vector3 from;
        Vector3 velocity;  // metres per second
        // At the end of their second, both forms heading in are at z = 190, 225 m from the face.
        // At 60 m/s that is 3.75 s away and warns; at 10 m/s it is 22.5 s and does not. The form
        // passing by moves along x at z = 100, so its path never meets the edge.
        bool warned;
    } cases[] = {
        {"far off and still", {0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, 0.0f}, false},
        {"heading in fast, under 4 s off", {0.0f, 0.0f, 250.0f}, {0.0f, 0.0f, -60.0f}, true},
        {"heading in slowly, far off", {0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, -10.0f}, false},
        {"close by, standing", {0.0f, 0.0f, -25.0f}, {0.0f, 0.0f, 0.0f}, true},
        {"going away from it fast", {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 60.0f}, false},
        {"passing by, far off to its side", {-100.0f, 0.0f, 100.0f}, {60.0f, 0.0f, 0.0f}, false},
    };
    // The cases share one level, so a warning has to go out again as well: the slow approach and
    // the flight away each follow a case that warned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        visitor->transform()->set_position(c.from);
        engine.step();  // a jump to a new place is no flight
        for (int i = 0; i < 60; ++i) {
            // One frame's share of the velocity, so 60 m/s moves the visitor 1 m a frame and the
            // loop covers one second.
            visitor->transform()->set_position(visitor->transform()->position() + c.velocity / 60.0f);
            engine.step();
        }
        EXPECT_EQ(warning->warning_shown(), c.warned);
        EXPECT_EQ(shown->active_self(), c.warned);
    }
}

// Height is rounded and never shown below 0. Heading is rounded and wrapped into 0 to 359, so
// 359.7 becomes 360 and reads 0, -45 reads 315 and 900 reads 180. Each compass name covers 45
// degrees around its direction: E ends at 112.5, which puts 112 in E and 113 in SE.
TEST(FlightReadout, HeightAndHeadingReadAsAPlayerWantsThem) {
    const struct {
        float height, heading;
        const char* text;
    } cases[] = {
        {42.4f, 270.0f, "Height 42 m   Heading 270\u00b0 W"},
        {0.0f, 0.0f, "Height 0 m   Heading 0\u00b0 N"},
        {-3.0f, 359.7f, "Height 0 m   Heading 0\u00b0 N"},  // under the water line, a hair short of north
        {120.0f, -45.0f, "Height 120 m   Heading 315\u00b0 NW"},
        {8.0f, 112.0f, "Height 8 m   Heading 112\u00b0 E"},
        {8.0f, 113.0f, "Height 8 m   Heading 113\u00b0 SE"},
        {8.0f, 720.0f + 180.0f, "Height 8 m   Heading 180\u00b0 S"},
    };
    for (const auto& c : cases) EXPECT_EQ(FlightReadout::readout(c.height, c.heading), c.text) << c.heading;
}

}  // namespace
