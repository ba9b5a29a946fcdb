// The phases of one frame and the clock: input before starts, physics between starts and
// updates with fixed steps of scaled time, removals before a requested load, the services'
// end of frame last.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/lifecycle_probe.h"

namespace {

// Stands in for the physics: counts fixed steps and writes them into the journal.
class JournalPhysics : public PhysicsSystem {
public:
    // The journal is held by reference and the engine owns this object, so the journal must
    // outlive the engine. The tests declare it first for that reason.
    explicit JournalPhysics(Journal& journal) : journal_(journal) {}
    void fixed_step(float dt) override {
        ++steps;
        // Checked in each step, whatever the time scale of the test: scaling changes how many
        // steps are taken, not how long one is.
        EXPECT_FLOAT_EQ(dt, Engine::kFixedStep);
        journal_.push_back("physics.step");
    }
    void deliver_events() override { journal_.push_back("physics.events"); }
    // Reads the object's name, so the engine has to call this while the object still exists, even
    // though its on_destroy has already run.
    void forget(GameObject* object) override { journal_.push_back("physics.forget " + object->name()); }
    int steps = 0;

private:
    Journal& journal_;
};

// One frame is made to pass through all its phases: a key is waiting before it, the probe starts
// in it, and the probe's update asks for its own removal.
TEST(FramePipeline, InputStartsPhysicsUpdatesLateUpdatesThenRemovals) {
    Journal journal;
    Engine engine(50);  // one fixed step per frame
    engine.set_physics(std::make_unique<JournalPhysics>(journal));
    Probe* probe = nullptr;
    engine.build([&] { probe = add_probe(journal, "P"); });
    // The hook can still be set after the build, because start waits for the step; an awake hook
    // would come too late here.
    probe->on_start_hook = [&](Probe&) {
        journal.push_back(Input::get_key_down(KeyCode::Space) ? "space seen in start" : "no space in start");
    };
    probe->on_update_hook = [&](Probe& p) { destroy(p.game_object()); };
    // Queued before the step. The start hook sees the key as pressed in this same frame, which
    // shows that input is taken in ahead of the starts.
    engine.service<InputSystem>().queue_key_down(KeyCode::Space);
    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"P.start", "space seen in start", "physics.step", "physics.events", "P.update",
                                "P.late_update", "P.on_disable", "P.on_destroy", "physics.forget P"}));
}

// The number of steps follows the scaled time: 6 frames at 60 a second are 0.1 s, which is 5 steps
// of 0.02 s. The 6000 frames must give exactly 5000, so the part left over from each frame has to
// be carried without losing a step to rounding.
TEST(FramePipeline, PhysicsTakesFixedStepsOfScaledTime) {
    struct Case {
        int fps;
        float time_scale;
        int frames;
        int steps;
    };
    const Case cases[] = {
        {60, 1.0f, 6, 5},     {60, 1.0f, 60, 50},   {60, 1.0f, 6000, 5000}, {30, 1.0f, 30, 50},
        {60, 0.5f, 60, 25},   {60, 2.0f, 60, 100},  {60, 0.0f, 600, 0},     {50, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, scale " << c.time_scale << ", " << c.frames << " frames");
        Journal journal;
        Engine engine(c.fps);
        auto physics = std::make_unique<JournalPhysics>(journal);
        // Taken before the move, which leaves the unique_ptr empty. The engine then owns the
        // object, so this pointer is good as long as the engine lives.
        JournalPhysics* counted = physics.get();
        engine.set_physics(std::move(physics));
        engine.set_time_scale(c.time_scale);
        engine.run_frames(c.frames);
        EXPECT_EQ(counted->steps, c.steps);
    }
}

// Both steps fall in one frame, yet the events of the first are delivered before the second is
// taken. Handlers thus see the state of the step that raised them.
TEST(FramePipeline, EventsOfAPhysicsStepAreDeliveredRightAfterIt) {
    Journal journal;
    Engine engine(25);  // two fixed steps per frame
    engine.set_physics(std::make_unique<JournalPhysics>(journal));
    engine.step();
    EXPECT_EQ(journal, (Journal{"physics.step", "physics.events", "physics.step", "physics.events"}));
}

TEST(FramePipeline, TheClockCountsScaledAndRealTime) {
    Engine engine(60);
    engine.run_frames(60);
    // Compared exactly, not nearly: the clock must not gather the rounding error that adding 1.0 /
    // 60 again and again may bring.
    EXPECT_EQ(engine.time(), 1.0);
    EXPECT_EQ(engine.real_time(), 1.0);
    EXPECT_FLOAT_EQ(Time::delta_time(), 1.0f / 60);
    engine.set_time_scale(0.0f);
    engine.run_frames(60);
    EXPECT_EQ(Time::time(), 1.0) << "frozen at time scale 0";
    EXPECT_EQ(Time::real_time_since_startup(), 2.0);
    EXPECT_EQ(Time::delta_time(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaled_delta_time(), 1.0f / 60);
    // Set through the facade this time, it reaches the same engine. Sixty frames at half speed add
    // 0.5 s to the 1.0 s at which the scaled clock stood.
    Time::set_time_scale(0.5f);
    engine.run_frames(60);
    EXPECT_EQ(Time::time(), 1.5);
    EXPECT_FLOAT_EQ(Time::delta_time(), 1.0f / 120);
    Time::set_time_scale(-1.0f);
    EXPECT_EQ(Time::time_scale(), 0.0f) << "no running backwards";
    // Three runs of 60 frames: frames are counted at time scale 0 too.
    EXPECT_EQ(Time::frame_count(), 180u);
}

// The lateness is added to the frame's usual length and the sum is cut. A stall of 900000
// microseconds would make about 0.917 s; cut to a tenth, it leaves 0.083333 s on top of 1/60.
TEST(FramePipeline, ALateFrameLastsItsLengthCutToATenthOfASecond) {
    struct Case {
        const char* what;
        float time_scale;
        uint32_t late_us;
        double real;  // the frame's real length
    };
    const Case cases[] = {
        {"on schedule", 1.0f, 0, 1.0 / 60},
        {"late", 1.0f, 5000, 1.0 / 60 + 0.005},
        {"late at half speed", 0.5f, 5000, 1.0 / 60 + 0.005},
        {"a stall, cut", 1.0f, 900000, 1.0 / 60 + 0.083333},
        {"late at time scale 0", 0.0f, 20000, 1.0 / 60 + 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        Engine engine(60);
        auto physics = std::make_unique<JournalPhysics>(journal);
        JournalPhysics* counted = physics.get();
        engine.set_physics(std::move(physics));
        // Brings both clocks to 1.0 and the physics to 50 steps with nothing left over, the base
        // from which the sums below are reckoned.
        engine.run_frames(60);
        engine.set_time_scale(c.time_scale);
        engine.set_next_frame_late(c.late_us);
        engine.step();
        EXPECT_FLOAT_EQ(Time::unscaled_delta_time(), static_cast<float>(c.real));
        EXPECT_FLOAT_EQ(Time::delta_time(), static_cast<float>(c.real * c.time_scale));
        EXPECT_DOUBLE_EQ(engine.real_time(), 1.0 + c.real);
        EXPECT_DOUBLE_EQ(engine.time(), 1.0 + c.real * c.time_scale);
        // Physics takes the steps the frame's scaled time is due, however many.
        EXPECT_EQ(counted->steps, 50 + static_cast<int>(std::floor(c.real * c.time_scale * 50 + 1e-9)));
        // A lateness of zero must leave no trace, so here the values are compared exactly instead
        // of nearly.
        if (c.late_us == 0) {
            EXPECT_EQ(engine.real_time(), 61.0 / 60) << "exactly as a headless frame";
            EXPECT_EQ(Time::delta_time(), 1.0f / 60);
        }
        engine.step();
        EXPECT_FLOAT_EQ(Time::unscaled_delta_time(), 1.0f / 60) << "only the one frame is late";
    }
}

TEST(FramePipeline, LateFramesAddOnlyTheirExtraToWholeFrames) {
    // 500 frames of 0.02 s and 20 that ran 30 ms late: 11 s, with the fixed steps of 11 s.
    Journal journal;
    Engine engine(50);
    auto physics = std::make_unique<JournalPhysics>(journal);
    JournalPhysics* counted = physics.get();
    engine.set_physics(std::move(physics));
    for (int i = 0; i < 520; ++i) {
        // True for 20 of the 520 frames: 0, 26 and so on up to 494. Each then lasts 0.05 s, under
        // the cut, so the sum is 520 * 0.02 + 20 * 0.03 = 11 s, or 550 fixed steps.
        if (i % 26 == 0) engine.set_next_frame_late(30000);
        engine.step();
    }
    EXPECT_DOUBLE_EQ(engine.real_time(), 11.0);
    EXPECT_DOUBLE_EQ(engine.time(), 11.0);
    EXPECT_EQ(counted->steps, 550);
    engine.run_frames(50000);
    EXPECT_DOUBLE_EQ(engine.real_time(), 1011.0) << "whole frames after them do not drift";
}

TEST(FramePipeline, TheFramesRemovalsComeBeforeItsSceneLoad) {
    Journal journal;
    Engine engine(60);
    engine.add_scene("Level", [&] {
        add_probe(journal, "Stays");
        add_probe(journal, "Shot");
    });
    engine.load_scene_now("Level");
    engine.step();
    journal.clear();
    // Both requests are made before the step and carried out at its end. Shot, though newer than
    // Stays, leaves first because of its own removal; the load then clears what remains and builds
    // the scene afresh, whose starts wait for the next frame.
    destroy(GameObject::find("Shot"));
    SceneManager::load_scene("Level");
    engine.step();
    EXPECT_EQ(journal, (Journal{"Stays.update", "Shot.update", "Stays.late_update", "Shot.late_update",
                                "Shot.on_disable", "Shot.on_destroy",  // removal first
                                "Stays.on_disable", "Stays.on_destroy",  // then the load
                                "Stays.awake", "Stays.on_enable", "Shot.awake", "Shot.on_enable"}));
}

// Stands in for a service with work at the end of the frame (the web requests settle there).
class JournalService : public EngineService {
public:
    // Must be set before the first step, as end_frame uses it without a check.
    Journal* journal = nullptr;
    // The name of the active scene goes into the line, so the journal shows which scene was in
    // place when the service ran: Level, not the Menu that the frame began with.
    void end_frame() override { journal->push_back("service.end_frame " + SceneManager::active_scene_name()); }
};

TEST(FramePipeline, ServicesEndTheFrameAfterItsSceneLoad) {
    Journal journal;
    Engine engine(60);
    engine.add_scene("Menu", [&] { add_probe(journal, "Menu"); });
    engine.add_scene("Level", [&] { add_probe(journal, "Level"); });
    auto service = std::make_unique<JournalService>();
    service->journal = &journal;
    engine.set_service(std::move(service));
    engine.load_scene_now("Menu");
    engine.step();
    journal.clear();
    SceneManager::load_scene("Level");
    engine.step();
    EXPECT_EQ(journal, (Journal{"Menu.update", "Menu.late_update", "Menu.on_disable", "Menu.on_destroy",
                                "Level.awake", "Level.on_enable", "service.end_frame Level"}));
}

// Outside a frame the facades reach the engine held running, else the only one there is;
// with two and none running neither is guessed (the newer one, say).
TEST(FramePipeline, TheCurrentEngineIsTheRunningOneOrTheOnlyOne) {
    Engine outer(60);
    EXPECT_EQ(&Engine::current(), &outer);
    {
        Engine inner(30);
        EXPECT_FALSE(Engine::exists());
        const Engine* in_build = nullptr;
        // A build holds its own engine as the running one while it lasts, so the facades work
        // inside it even when there are two engines.
        outer.build([&] { in_build = &Engine::current(); });
        EXPECT_EQ(in_build, &outer);
        {
            // Running works by scope: it makes its engine the current one and, when it goes, puts
            // back the one before. After the nested one ends the current engine is inner again,
            // not none.
            Engine::Running running(&inner);
            EXPECT_EQ(Engine::current().fps(), 30);
            {
                Engine::Running nested(&outer);
                EXPECT_EQ(&Engine::current(), &outer);
            }
            EXPECT_EQ(&Engine::current(), &inner);
        }
        // Both engines are alive and neither is held, so there is no current one again. Once inner
        // is destroyed, outer is the only one and needs no holding.
        EXPECT_FALSE(Engine::exists());
    }
    EXPECT_EQ(&Engine::current(), &outer);
    EXPECT_TRUE(Engine::exists());
}

}  // namespace
