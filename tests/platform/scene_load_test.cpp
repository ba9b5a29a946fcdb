// Scene loads: requested during a frame, carried out once at its end, tearing down the old
// scene (disable, then destroy) except what outlives loads, then creating the new one whole.

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/lifecycle_probe.h"

namespace {

// Two scenes of two probes each, and a count of how often each builder ran.
struct TwoScenes {
    Journal journal;  // before the engine: its teardown still writes here
    Engine engine{60};
    int builds_a = 0, builds_b = 0, builds_c = 0;

    // The engine keeps these builders and they capture this, so the fixture must stay at the
    // address where it was built. The order of the add_scene calls sets the build indices: A is 0,
    // B is 1 and C is 2.
    TwoScenes() {
        engine.add_scene("A", [this] {
            ++builds_a;
            add_probe(journal, "A1");
            add_probe(journal, "A2");
        });
        engine.add_scene("B", [this] {
            ++builds_b;
            add_probe(journal, "B1");
            add_probe(journal, "B2", GameObject::find("B1"));
        });
        engine.add_scene("C", [this] {
            ++builds_c;
            add_probe(journal, "C1");
        });
        // The step gets A's first frame, with its start calls, over with before the journal is
        // emptied, so a test's own first step journals plain updates and late updates.
        engine.load_scene_now("A");
        engine.step();
        journal.clear();
    }
    Probe* probe(const std::string& name) { return GameObject::find(name)->get_component<Probe>(); }
};

TEST(SceneLoad, ARequestLetsTheOperationAndTheFrameFinishThenLoadsOnce) {
    TwoScenes s;
    s.probe("A1")->on_update_hook = [&](Probe&) {
        EXPECT_TRUE(SceneManager::load_scene("B"));
        s.journal.push_back("requested once");
        EXPECT_TRUE(SceneManager::load_scene(1));
        s.journal.push_back("requested twice");
        EXPECT_EQ(SceneManager::active_scene_name(), "A") << "nothing changes yet";
    };
    s.engine.step();
    // A1 asks in the middle of its update, yet A2.update and both late updates still follow. B's
    // objects then get awake and on_enable one object at a time, but no start: that waits for the
    // next step, where both starts come before the first update.
    EXPECT_EQ(s.journal,
              (Journal{"A1.update", "requested once", "requested twice", "A2.update", "A1.late_update", "A2.late_update",
                       "A1.on_disable", "A2.on_disable", "A1.on_destroy", "A2.on_destroy",  //
                       "B1.awake", "B1.on_enable", "B2.awake", "B2.on_enable"}));
    EXPECT_EQ(s.builds_b, 1);
    EXPECT_EQ(s.engine.active_scene_name(), "B");
    EXPECT_EQ(s.engine.active_scene_index(), 1);

    s.journal.clear();
    s.engine.step();
    EXPECT_EQ(s.journal, (Journal{"B1.start", "B2.start", "B1.update", "B2.update", "B1.late_update", "B2.late_update"}));
    EXPECT_EQ(s.builds_b, 1);
}

// B is asked for in the update pass and C in the late-update pass that follows, so C replaces B.
// Requests do not queue: B's builder never runs.
TEST(SceneLoad, TheLastRequestOfAFrameWins) {
    TwoScenes s;
    s.probe("A1")->on_update_hook = [](Probe&) { SceneManager::load_scene("B"); };
    s.probe("A2")->on_late_hook = [](Probe&) { SceneManager::load_scene("C"); };
    s.engine.step();
    EXPECT_EQ(s.builds_b, 0);
    EXPECT_EQ(s.builds_c, 1);
    EXPECT_EQ(s.engine.active_scene_name(), "C");
    EXPECT_NE(GameObject::find("C1"), nullptr);
    EXPECT_EQ(GameObject::find("A1"), nullptr);
}

TEST(SceneLoad, TheOldSceneIsDisabledWholeBeforeAnyOfItIsDestroyed) {
    TwoScenes s;
    SceneManager::load_scene("B");
    s.engine.step();
    s.journal.clear();
    // The step before only loaded B, so its starts are still to come. Turning B2 off journals its
    // on_disable at once, and it then gets no start and no update. At the load B1 alone is
    // disabled, but on_destroy reaches both.
    s.probe("B2")->game_object()->set_active(false);  // an inactive object gets no on_disable
    SceneManager::load_scene("A");
    s.engine.step();
    EXPECT_EQ(s.journal, (Journal{"B2.on_disable",                           //
                                  "B1.start", "B1.update", "B1.late_update",  //
                                  "B1.on_disable", "B1.on_destroy", "B2.on_destroy",  //
                                  "A1.awake", "A1.on_enable", "A2.awake", "A2.on_enable"}));
}

// Waits before it writes, so the first beat comes in the frame after the start. The coroutine
// holds the journal by reference across frames, so the journal has to outlive the engine that
// resumes it.
Routine keeper_beat(Journal& journal) {
    while (true) {
        co_await wait_next_frame();
        journal.push_back("beat");
    }
}

TEST(SceneLoad, ObjectsMarkedToOutliveLoadsSurviveWithTheirChildren) {
    TwoScenes s;
    Probe* keeper = nullptr;
    s.engine.build([&] {
        keeper = add_probe(s.journal, "Keeper");
        add_probe(s.journal, "KeeperChild", keeper->game_object());
    });
    s.engine.dont_destroy_on_load(keeper->game_object()->find_child("KeeperChild"));  // marks the root
    EXPECT_TRUE(keeper->game_object()->outlives_loads());
    Ref<Probe> kept = keeper;
    s.engine.step();
    keeper->start_routine(keeper_beat(s.journal));
    // At 60 frames a second 0.05 s is about three frames. Six are run in all, enough for the call
    // to come and for an unwanted second one to show.
    keeper->invoke(&Probe::ping, 0.05f);
    s.journal.clear();

    for (const char* scene : {"B", "C", "A"}) {
        SceneManager::load_scene(scene);
        s.engine.step();
    }
    ASSERT_EQ(kept.get(), keeper);
    for (const char* line : {"Keeper.on_disable", "Keeper.on_destroy", "Keeper.awake", "Keeper.start",
                             "KeeperChild.on_destroy", "KeeperChild.awake"})
        EXPECT_EQ(index_of(s.journal, line), -1) << line;
    // One update for each of the three frames with a load. The three frames run below bring the
    // beats to 3 + 3 = 6.
    EXPECT_EQ(count_of(s.journal, "Keeper.update"), 3u);
    s.engine.run_frames(3);
    EXPECT_EQ(count_of(s.journal, "beat"), 6u) << "its routine goes on through the loads";
    EXPECT_EQ(count_of(s.journal, "Keeper.ping"), 1u) << "and so do its delayed calls";
    EXPECT_NE(GameObject::find("KeeperChild"), nullptr);
    EXPECT_NE(GameObject::find("A1"), nullptr);
}

TEST(SceneLoad, ANewSceneMayReactivateAnObjectThatOutlivesLoads) {
    // The new scene's builder shows a panel that outlives loads: it must be enabled again.
    Journal journal;
    Engine engine(60);
    Probe* panel = nullptr;
    engine.add_scene("Menu", [&] {
        if (!panel) {
            panel = add_probe(journal, "Panel");
            engine.dont_destroy_on_load(panel->game_object());
        }
        add_probe(journal, "Button");
    });
    engine.add_scene("Level", [&] {
        panel->game_object()->set_active(true);
        add_probe(journal, "Player");
    });
    engine.load_scene_now("Menu");
    engine.step();
    // Done before the journal is cleared, so the panel's on_disable is not in the expected list
    // and its on_enable can only come from the Level builder.
    panel->game_object()->set_active(false);
    journal.clear();
    SceneManager::load_scene("Level");
    engine.step();
    EXPECT_EQ(journal, (Journal{"Button.update", "Button.late_update", "Button.on_disable", "Button.on_destroy",
                                "Panel.on_enable", "Player.awake", "Player.on_enable"}));
    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"Player.start", "Panel.update", "Player.update", "Panel.late_update",
                                "Player.late_update"}));
}

TEST(SceneLoad, TimeGoesOnThroughALoad) {
    TwoScenes s;
    // The fixture has already run one frame, so 59 more make 60, or 1 s. The frame with the load
    // is then number 61, and real time must equal 61.0 / 60 exactly; adding 1.0 / 60 over and over
    // could drift in the last digits.
    s.engine.run_frames(59);
    const double scaled = s.engine.time();
    const double real = s.engine.real_time();
    SceneManager::load_scene("B");
    s.engine.step();
    EXPECT_DOUBLE_EQ(s.engine.time(), scaled + 1.0 / 60);
    EXPECT_DOUBLE_EQ(s.engine.real_time(), real + 1.0 / 60);
    EXPECT_EQ(s.engine.real_time(), 61.0 / 60) << "counted, not summed";
    EXPECT_EQ(s.engine.frame_count(), 61u);
}

TEST(SceneLoad, RoutinesAndDelayedCallsOfTheOldSceneEndWithIt) {
    TwoScenes s;
    bool routine_went_on = false;
    // A lambda that is a coroutine reaches its captures through the closure object, so the closure
    // needs a name and must live as long as the routine may resume.
    auto waiting = [&]() -> Routine {
        co_await wait_seconds(0.5);
        routine_went_on = true;
    };
    Probe* a1 = s.probe("A1");
    a1->start_routine(waiting());
    a1->invoke(&Probe::ping, 0.5f);
    // The load comes at the end of the first of the 60 frames, while the routine and the ping are
    // due after about 30. The frames left would show either one if it survived A1.
    SceneManager::load_scene("B");
    s.engine.run_frames(60);
    EXPECT_FALSE(routine_went_on);
    EXPECT_EQ(index_of(s.journal, "A1.ping"), -1);
    EXPECT_EQ(s.engine.waiting_routines(), 0u);
}

TEST(SceneLoad, RemovalsRequestedWhileTheOldSceneGoesAreCarriedOut) {
    // A behaviour of the old scene removes an object that outlives loads as it goes.
    TwoScenes s;
    GameObject* keeper = nullptr;
    s.engine.build([&] { keeper = GameObject::create("Keeper"); });
    s.engine.dont_destroy_on_load(keeper);
    Ref<GameObject> kept = keeper;
    // The hook runs while A is being torn down, so the removal is requested in the middle of the
    // load. One step has to finish both.
    s.probe("A1")->on_destroy_hook = [keeper](Probe&) { destroy(keeper); };
    SceneManager::load_scene("B");
    s.engine.step();
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_NE(GameObject::find("B1"), nullptr);
}

TEST(SceneLoad, AtTheEngineEndTheSceneGoesBeforeWhatOutlivesLoads) {
    // A scene's behaviour saying goodbye to a long-lived service still finds it.
    Journal journal;
    bool found_keeper = false;
    {
        Engine engine(60);
        engine.add_scene("A", [&] {
            add_probe(journal, "Scene");
            engine.dont_destroy_on_load(add_probe(journal, "Keeper")->game_object());
        });
        engine.load_scene_now("A");
        engine.step();
        GameObject::find("Scene")->get_component<Probe>()->on_destroy_hook = [&](Probe&) {
            found_keeper = engine.find_object_of_type<Probe>() != nullptr;
        };
        journal.clear();
    }
    EXPECT_TRUE(found_keeper);
    EXPECT_EQ(journal, (Journal{"Scene.on_disable", "Scene.on_destroy", "Keeper.on_disable", "Keeper.on_destroy"}));
}

TEST(SceneLoad, AComponentRemovedWhileTheOldSceneGoesIsNotTouchedLater) {
    TwoScenes s;
    Probe* a2 = s.probe("A2");
    // A1 goes first, and its hook destroys a component that the same teardown has still to reach.
    // A2 must not get on_destroy again, from the teardown or in a later frame.
    s.probe("A1")->on_destroy_hook = [a2](Probe&) { Engine::current().destroy(a2); };
    SceneManager::load_scene("B");
    s.engine.run_frames(3);
    EXPECT_EQ(count_of(s.journal, "A2.on_destroy"), 1u);
}

TEST(SceneLoad, ALoadAtOnceAskedForDuringAFrameWaitsForItsEnd) {
    // Loading at once from inside an update would free the caller under its feet.
    TwoScenes s;
    s.probe("A1")->on_update_hook = [&](Probe& self) {
        EXPECT_TRUE(s.engine.load_scene_now("B"));
        // Reads the caller's own label after the request has returned, which works only if the
        // load has not freed it. The line lands at index 1, right behind A1.update.
        s.journal.push_back(self.label + " still here");
    };
    s.engine.step();
    EXPECT_EQ(index_of(s.journal, "A1 still here"), 1);
    EXPECT_LT(index_of(s.journal, "A2.late_update"), index_of(s.journal, "A1.on_destroy"));
    EXPECT_EQ(s.engine.active_scene_name(), "B");
    EXPECT_EQ(s.builds_b, 1);
    EXPECT_TRUE(s.engine.log().contains("Scene 'B' was asked to load at once during a frame; it loads at the frame's end"));
}

TEST(SceneLoad, UnknownScenesAreRefusedWithAnErrorLine) {
    TwoScenes s;
    EXPECT_FALSE(SceneManager::load_scene("Nowhere"));
    EXPECT_TRUE(s.engine.log().contains("Scene 'Nowhere' is not in the build list"));
    // With three scenes the valid indices are 0 to 2, so 7 lies above and -1 below. The step
    // afterwards shows that no refused call left a request behind.
    EXPECT_FALSE(SceneManager::load_scene(7));
    EXPECT_FALSE(SceneManager::load_scene(-1));
    EXPECT_FALSE(s.engine.load_scene_now("Nowhere"));
    s.engine.step();
    EXPECT_EQ(s.engine.active_scene_name(), "A");
    EXPECT_EQ(s.builds_a, 1);
}

TEST(SceneLoad, ReloadingTheSameSceneBuildsItAfresh) {
    TwoScenes s;
    // Held as a Ref because the name can't tell the old A1 from the new one: after the load the
    // Ref is null, while find gives an object again.
    Ref<GameObject> old_a1 = GameObject::find("A1");
    SceneManager::load_scene(SceneManager::active_scene_build_index());
    s.engine.step();
    EXPECT_EQ(s.builds_a, 2);
    EXPECT_EQ(old_a1.get(), nullptr);
    EXPECT_NE(GameObject::find("A1"), nullptr);
    EXPECT_EQ(s.engine.objects().size(), 2u);
}

}  // namespace
