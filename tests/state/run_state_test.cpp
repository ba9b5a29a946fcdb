/*
 * Checks that run state, the ad facade and joystick events belong to one Engine and do not leak
 * into another in the same process. Each test builds two engines, changes something through the
 * first or raises an event on one, and looks at both sides. The field test is driven by a table of
 * mark and fresh functions, while the other two run their code inside an engine's build call or
 * raise events directly.
 */
#include "state/RunState.h"

#include <gtest/gtest.h>

#include "ads/WQN_Ads.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/standins/joystick.h"

namespace {

// One field of each group: marked as a run in progress leaves it, read back as a launch
// finds it.
struct FieldCase {
    const char* name;
    void (*mark)(RunState&);
    // True while the field still holds its launch value, so it must turn false once mark has run
    // on the same state.
    bool (*fresh)(RunState&);
};

// Each mark has to write a value its fresh rejects, or the check that the first engine kept its
// marks fails. The back key row is inverted because that flag launches as true: its mark writes
// false.
const FieldCase kFields[] = {
    {"level index", [](RunState& r) { r.level.CurrLevelIndex = 7; }, [](RunState& r) { return r.level.CurrLevelIndex == 0; }},
    {"mode chosen", [](RunState& r) { r.level.levelLoaded = "The City 3"; }, [](RunState& r) { return r.level.levelLoaded.empty(); }},
    {"paused", [](RunState& r) { r.clock.isGamePaused = true; }, [](RunState& r) { return !r.clock.isGamePaused; }},
    {"time over", [](RunState& r) { r.clock.isTimeOver = true; }, [](RunState& r) { return !r.clock.isTimeOver; }},
    {"attack mode", [](RunState& r) { r.clock.isAttackMode = true; }, [](RunState& r) { return !r.clock.isAttackMode; }},
    {"back key held (starts true)", [](RunState& r) { r.mission.again = false; }, [](RunState& r) { return r.mission.again; }},
    {"mission started", [](RunState& r) { r.mission.isMissionStarted = true; }, [](RunState& r) { return !r.mission.isMissionStarted; }},
    {"fly mode", [](RunState& r) { r.player.flymode = true; }, [](RunState& r) { return !r.player.flymode; }},
    {"cars hit", [](RunState& r) { r.player.carshitcount = 12; }, [](RunState& r) { return r.player.carshitcount == 0; }},
    {"plane climbing", [](RunState& r) { r.planefly.plane_trans_up_check = true; }, [](RunState& r) { return !r.planefly.plane_trans_up_check; }},
    {"robot forward", [](RunState& r) { r.robofly.car_trans_check = true; }, [](RunState& r) { return !r.robofly.car_trans_check; }},
    {"main menu ad seen", [](RunState& r) { r.ads.isBack = true; }, [](RunState& r) { return !r.ads.isBack; }},
    {"icon links", [](RunState& r) { r.adIDs.Iconlist = {"a", "b"}; }, [](RunState& r) { return r.adIDs.Iconlist.empty(); }},
    {"documents read", [](RunState& r) { r.adIDs.is_ParsingDone = true; }, [](RunState& r) { return !r.adIDs.is_ParsingDone; }},
    {"privacy cache", [](RunState& r) { r.privacy.result = "text"; }, [](RunState& r) { return r.privacy.result.empty(); }},
    {"privacy load started", [](RunState& r) { r.privacy.check = true; }, [](RunState& r) { return !r.privacy.check; }},
};

TEST(RunState, ASecondEngineStartsAsALaunchWhetherTheFirstLivesOnOrNot) {
    // Held by pointer so that the test can end this engine midway and then start another.
    auto first = std::make_unique<Engine>(60);
    for (const FieldCase& c : kFields) c.mark(RunState::of(*first));
    {
        Engine beside(60);
        for (const FieldCase& c : kFields) EXPECT_TRUE(c.fresh(RunState::of(beside))) << c.name << ", beside a running one";
    }
    // Shows that the marks really took and that starting and ending the second engine did not
    // reset them; without this, the fresh checks could pass on marks that did nothing.
    for (const FieldCase& c : kFields) EXPECT_FALSE(c.fresh(RunState::of(*first))) << c.name << " kept by its own engine";
    first.reset();
    Engine after(60);
    for (const FieldCase& c : kFields) EXPECT_TRUE(c.fresh(RunState::of(after))) << c.name << ", after one ended";
}

// The facade one engine registered is never another engine's: a second engine without one
// asks no ads of the first's service.
TEST(RunState, AnAdFacadeBelongsToTheEngineThatMadeIt) {
    Engine first(60);
    WQN_Ads* facade = nullptr;
    first.build([&] {
        GameObject* object = GameObject::create("Ads");
        object->add_component<AdService>();
        facade = object->add_component<WQN_Ads>();
    });
    first.step();
    ASSERT_EQ(RunState::of(first).ads._instance.get(), facade);

    Engine second(60);
    // Starts as the first engine's facade, so the null check below passes only if the lambda ran
    // and Instance() returned null.
    WQN_Ads* seen = facade;
    second.build([&] { seen = WQN_Ads::Instance(); });
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(RunState::of(second).ads._instance.get(), nullptr);
    // The same argument-free call now finds the facade again, so the second engine's lookup did
    // not disturb the first's registration.
    first.build([&] { seen = WQN_Ads::Instance(); });
    EXPECT_EQ(seen, facade);
}

// A joystick's events reach the behaviours of its own engine only.
TEST(RunState, JoystickEventsStayInTheirEngine) {
    struct Listener : Behaviour {
        int heard = 0;
        // Subscribes with the engine that owns this behaviour; on_disable removes the same object
        // and method pair from the same place.
        void on_enable() override { JoystickEvents::of(engine()).on_move.add(this, &Listener::moved); }
        void on_disable() override { JoystickEvents::of(engine()).on_move.remove(this, &Listener::moved); }
        void moved(const JoystickMove&) { ++heard; }
    };
    Engine first(60), second(60);
    Listener* listener = nullptr;
    first.build([&] { listener = GameObject::create("Listener")->add_component<Listener>(); });
    first.step();
    JoystickEvents::of(second).on_move.raise({"playerjoystick", 1.0f, 0.0f});
    EXPECT_EQ(listener->heard, 0);
    // The same event on the listener's own engine counts once, which proves it was subscribed when
    // the earlier raise left it at 0.
    JoystickEvents::of(first).on_move.raise({"playerjoystick", 1.0f, 0.0f});
    EXPECT_EQ(listener->heard, 1);
    EXPECT_EQ(JoystickEvents::of(second).on_move.subscriber_count(), 0u);
}

}  // namespace
