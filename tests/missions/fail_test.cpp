// The fail zone (MissionFail): only the player's collider fails the level, once per level, and
// the failure panel says why.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "missions/MissionFail.h"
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
    void SetUp() override {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.add_scene("The City KRQ", [&] {
            level = make_mission_level(engine);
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
            reason = GameObject::create("FailReason", level.failed)->add_component<Text>();
            level.dialogs->failReason = reason;

            visitor = GameObject::create("visitor");
            visitor->transform()->set_position(kOutside);
            visitor->add_component<BoxCollider>()->size = Vector3(2.0f);
            body = visitor->add_component<Rigidbody>();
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
    size_t failures() const { return AnalyticsService::instance().count("Fail_Level_0"); }

    void enterEdge() {
        Time::set_time_scale(1.0f);
        visitor->transform()->set_position(kEdge);
        engine.run_frames(3);
    }

    static inline const Vector3 kOutside{40.0f, 0.0f, 0.0f};
    static inline const Vector3 kEdge{0.0f, 0.0f, -40.0f};
    Text* reason = nullptr;
    Engine engine{60};
    MissionLevel level;
    GameObject* visitor = nullptr;
    Rigidbody* body = nullptr;
};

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
    visitor->set_tag("Player");
    enterZone();
    leaveZone();
    enterZone();
    EXPECT_EQ(failures(), 2u);
    EXPECT_TRUE(level.failed->active_self());
}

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
    const Case cases[] = {
        {"water", [this] { enterZone(); }, "You fell into the water."},
        {"the map's edge", [this] { enterEdge(); }, "You left the map."},
        {"the first zone's reason stays", [this] {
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

}  // namespace
