// Timed routines and delayed calls, frame by frame.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/lifecycle_probe.h"

namespace {

// One probe in a one-object scene, started and stepped once.
struct OneProbe {
    Journal journal;  // before the engine: its teardown still writes here
    // Sixty frames to the second: the frame counts expected below rest on this, for example 1 s =
    // 60 frames and 0.1 s = 6.
    Engine engine{60};
    Probe* probe = nullptr;
    OneProbe() {
        engine.build([this] { probe = add_probe(journal, "P"); });
        // Frame 1 passes here, so the probe's start and first update are over. With the journal
        // cleared afterwards, a test can compare the whole journal with just the lines it caused.
        engine.step();
        journal.clear();
    }
    // The frame in which mark was written, counted from the frame after the call, or 0.
    int frames_until(const std::string& mark, int limit) {
        // Steps first and looks afterwards, so a mark written by the very next step gives 1. That
        // leaves 0 free to mean that limit frames went by without it. The whole journal is
        // searched, so a mark already there before the call would also give 1.
        const uint64_t begin = engine.frame_count();
        for (int i = 0; i < limit; ++i) {
            engine.step();
            if (index_of(journal, mark) >= 0) return static_cast<int>(engine.frame_count() - begin);
        }
        return 0;
    }
};

// The waiter and the mark are taken by value, so the routine's frame keeps its own copies across
// the wait. The journal is only referred to and must outlive the routine.
Routine mark_after(Journal& journal, RoutineWaiter wait, std::string mark) {
    // Written before the wait, so a journal without this line shows that the body never ran at
    // all.
    journal.push_back("began");
    co_await wait;
    journal.push_back(mark);
}

// Writes through the pointer when it resumes, possibly frames after the call, so the target must
// still exist then.
Routine note_frame_after(RoutineWaiter wait, uint64_t* frame) {
    co_await wait;
    *frame = Engine::current().frame_count();
}

TEST(Routine, StartingRunsItAtOnceUpToItsFirstWait) {
    OneProbe t;
    t.probe->start_routine(mark_after(t.journal, wait_seconds(1.0), "done"));
    // No step lies between the start and this check, so start_routine itself must have run the
    // body as far as its co_await.
    EXPECT_EQ(t.journal, (Journal{"began"}));
    EXPECT_EQ(t.engine.waiting_routines(), 1u);
}

TEST(Routine, ARoutineWithoutWaitsEndsInsideStart) {
    OneProbe t;
    auto straight = [&]() -> Routine {
        t.journal.push_back("ran");
        // The co_return is what makes this lambda a coroutine, as it has no co_await. The routine
        // therefore finishes during start_routine and must not be left in the waiting list.
        co_return;
    };
    t.probe->start_routine(straight());
    EXPECT_EQ(t.journal, (Journal{"ran"}));
    EXPECT_EQ(t.engine.waiting_routines(), 0u);
}

TEST(Routine, WaitsEndOnTheirExactFrame) {
    struct Case {
        const char* name;
        RoutineWaiter wait;
        int frames;
    };
    // A wait takes the fewest whole frames that cover it, and at least one: 0.02 s is 1.2 frames,
    // so 2. The float cases need some tolerance in that rounding: 6.3f is slightly above 6.3 and
    // comes to about 378.00001 frames, which must count as 378 and not 379.
    const Case cases[] = {
        {"wait of 0", wait_seconds(0.0), 1},
        {"next frame", wait_next_frame(), 1},
        {"one frame's time", wait_seconds(1.0 / 60), 1},
        {"just over a frame", wait_seconds(0.02), 2},
        {"0.1 s as a float", wait_seconds(0.1f), 6},
        {"1 s", wait_seconds(1.0), 60},
        {"2.5 s", wait_seconds(2.5), 150},
        {"6.3 s as a float", wait_seconds(6.3f), 378},
        {"real 0", wait_real_seconds(0.0), 1},
        {"real 1 s", wait_real_seconds(1.0), 60},
        {"real 0.7 s as a float", wait_real_seconds(0.7f), 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so neither the clock nor a "done" from the case before can
        // affect the count.
        OneProbe t;
        t.probe->start_routine(mark_after(t.journal, c.wait, "done"));
        EXPECT_EQ(t.frames_until("done", 1000), c.frames);
    }
}

TEST(Routine, AWaitOfZeroStartedInAnyPhaseResumesInTheNextFrame) {
    enum class Phase { Start, Update, LateUpdate };
    for (Phase phase : {Phase::Start, Phase::Update, Phase::LateUpdate}) {
        SCOPED_TRACE(static_cast<int>(phase));
        Journal journal;
        Engine engine(60);
        uint64_t resumed_in = 0;
        engine.build([&] {
            Probe* p = add_probe(journal, "P");
            auto begin = [&](Probe& self) {
                // The update hooks run again in later frames; this lets the routine start in frame
                // 1 only, so resumed_in holds the result of a single wait.
                if (engine.frame_count() != 1) return;
                self.start_routine(note_frame_after(wait_seconds(0), &resumed_in));
            };
            if (phase == Phase::Start) p->on_start_hook = begin;
            if (phase == Phase::Update) p->on_update_hook = begin;
            if (phase == Phase::LateUpdate) p->on_late_hook = begin;
        });
        engine.run_frames(3);
        // Start and Update come before the frame's routine step, so a zero wait begun there must
        // be passed over by that step; otherwise this would be 1. From LateUpdate that step is
        // already past. All three must give frame 2.
        EXPECT_EQ(resumed_in, 2u);
    }
}

TEST(Routine, RoutinesResumeAfterEveryUpdateAndBeforeAnyLateUpdate) {
    OneProbe t;
    t.probe->start_routine(mark_after(t.journal, wait_next_frame(), "resumed"));
    // Drops the "began" that start_routine has just written, leaving one frame's order to compare.
    t.journal.clear();
    t.engine.step();
    EXPECT_EQ(t.journal, (Journal{"P.update", "resumed", "P.late_update"}));
}

TEST(Routine, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    struct Case {
        float time_scale;
        int scaled_frames;  // 0: not within 600 frames
        int real_frames;
    };
    // Scaled time gains time_scale / 60 s a frame, so 1 s takes 60 / time_scale frames: 120 at 0.5
    // and 30 at 2. At 0 it never gets there, which frames_until reports as 0. Real waits stay at
    // 60 throughout.
    const Case cases[] = {{1.0f, 60, 60}, {0.5f, 120, 60}, {2.0f, 30, 60}, {0.0f, 0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time_scale);
        for (bool real : {false, true}) {
            OneProbe t;
            t.engine.set_time_scale(c.time_scale);
            t.probe->start_routine(mark_after(t.journal, real ? wait_real_seconds(1.0) : wait_seconds(1.0), "done"));
            EXPECT_EQ(t.frames_until("done", 600), real ? c.real_frames : c.scaled_frames) << (real ? "real" : "scaled");
        }
    }
}

// At scale 0 the scaled clock stands still, so a zero wait has to end by the passing of a frame,
// not by the clock moving on.
TEST(Routine, AWaitOfZeroResumesInTheNextFrameEvenWhilePaused) {
    for (RoutineWaiter wait : {wait_next_frame(), wait_seconds(0.0)}) {
        OneProbe t;
        t.engine.set_time_scale(0.0f);
        t.probe->start_routine(mark_after(t.journal, wait, "done"));
        EXPECT_EQ(t.frames_until("done", 10), 1);
    }
}

TEST(Routine, APausedScaledWaitGoesOnWhereItStoppedWhenTimeResumes) {
    OneProbe t;
    t.probe->start_routine(mark_after(t.journal, wait_seconds(1.0), "done"));
    t.engine.run_frames(30);
    t.engine.set_time_scale(0.0f);
    t.engine.run_frames(500);
    EXPECT_EQ(index_of(t.journal, "done"), -1);
    t.engine.set_time_scale(1.0f);
    // 30 of the 60 frames were used up before the pause and the 500 paused ones count for nothing,
    // so 30 remain.
    EXPECT_EQ(t.frames_until("done", 100), 30);
}

TEST(Routine, WaitUntilPollsOncePerFrame) {
    // The waiter has to look at this very object, as ready is set only after the wait has begun.
    // Being declared before t, it also outlives the engine that polls it.
    struct Flag : Awaitable {
        bool ready = false;
        bool is_ready() const override { return ready; }
    } flag;
    OneProbe t;
    t.probe->start_routine(mark_after(t.journal, wait_until(flag), "done"));
    t.engine.set_time_scale(0.0f);  // not a time wait: a pause does not hold it
    t.engine.run_frames(10);
    EXPECT_EQ(index_of(t.journal, "done"), -1);
    flag.ready = true;
    EXPECT_EQ(t.frames_until("done", 10), 1);
}

TEST(Routine, RoutinesStopWhenTheirBehaviourStopsBeingActiveAndEnabled) {
    enum class Stop { Disable, Deactivate, DeactivateParent, Destroy, StopAll };
    const std::pair<const char*, Stop> cases[] = {
        {"set_enabled(false)", Stop::Disable},
        {"set_active(false)", Stop::Deactivate},
        {"parent set_active(false)", Stop::DeactivateParent},
        {"destroy", Stop::Destroy},
        {"stop_all_routines", Stop::StopAll},
    };
    for (const auto& [name, stop] : cases) {
        SCOPED_TRACE(name);
        Journal journal;
        Engine engine(60);
        Probe* probe = nullptr;
        GameObject* parent = nullptr;
        engine.build([&] {
            parent = GameObject::create("Parent");
            probe = add_probe(journal, "P", parent);
        });
        engine.step();
        // One scaled and one real wait, as both kinds must be stopped. Each would end 30 frames
        // on, so after the 10 frames run below both are still waiting.
        probe->start_routine(mark_after(journal, wait_seconds(0.5), "went on"));
        probe->start_routine(mark_after(journal, wait_real_seconds(0.5), "went on"));
        engine.run_frames(10);
        if (stop == Stop::Disable) probe->set_enabled(false);
        if (stop == Stop::Deactivate) probe->game_object()->set_active(false);
        if (stop == Stop::DeactivateParent) parent->set_active(false);
        if (stop == Stop::Destroy) destroy(probe->game_object());
        if (stop == Stop::StopAll) probe->stop_all_routines();
        engine.run_frames(60);
        EXPECT_EQ(index_of(journal, "went on"), -1);
        // The stopped routines must have left the engine's list, not merely be held back in it.
        EXPECT_EQ(engine.waiting_routines(), 0u);
        // Enabling again does not bring them back.
        if (stop == Stop::Disable) probe->set_enabled(true);
        // Only the three cases that switched something off are undone. StopAll left the behaviour
        // on, and after Destroy the probe pointer is not used again.
        if (stop == Stop::Deactivate) probe->game_object()->set_active(true);
        if (stop == Stop::DeactivateParent) parent->set_active(true);
        engine.run_frames(60);
        EXPECT_EQ(index_of(journal, "went on"), -1);
    }
}

TEST(Routine, ARoutineThatSwitchesItsOwnObjectOffMidStepEndsThere) {
    enum class Off { DeactivateObject, DisableBehaviour, StopAll, DestroyObject };
    const std::pair<const char*, Off> cases[] = {
        {"set_active(false)", Off::DeactivateObject},
        {"set_enabled(false)", Off::DisableBehaviour},
        {"stop_all_routines", Off::StopAll},
        {"destroy", Off::DestroyObject},
    };
    for (const auto& [name, off] : cases) {
        SCOPED_TRACE(name);
        OneProbe t;
        Probe* p = t.probe;
        // The captures live in this lambda object, not in the routine's frame, so it has to stay
        // in scope for as long as the routine may resume.
        auto self_stopping = [&t, p, off = off]() -> Routine {
            // Read again after the object is switched off or destroyed, so the routine's frame
            // must not be freed while its step is still running.
            std::string held = "a text the routine's frame owns";
            co_await wait_seconds(0.1);
            if (off == Off::DeactivateObject) p->game_object()->set_active(false);
            if (off == Off::DisableBehaviour) p->set_enabled(false);
            if (off == Off::StopAll) p->stop_all_routines();
            if (off == Off::DestroyObject) destroy(p->game_object());
            t.journal.push_back("rest of the step: " + held);
            // The step that did the stopping runs on to this wait, and the routine ends here: 30
            // frames are far more than the 6 + 6 it would need to reach "next step".
            co_await wait_seconds(0.1);
            t.journal.push_back("next step");
        };
        p->start_routine(self_stopping());
        t.engine.run_frames(30);
        EXPECT_EQ(count_of(t.journal, "rest of the step: a text the routine's frame owns"), 1u);
        // In the destroy case the object must really be gone by now, and in the others it must
        // still exist; the check comes before the engine's teardown can add its own lines.
        EXPECT_EQ(off == Off::DestroyObject ? 1u : 0u, count_of(t.journal, "P.on_destroy"));
        EXPECT_EQ(index_of(t.journal, "next step"), -1);
        EXPECT_EQ(t.engine.waiting_routines(), 0u);
    }
}

TEST(Routine, ARoutineThatStopsItselfAndStartsAnotherKeepsTheNewOne) {
    OneProbe t;
    Probe* p = t.probe;
    auto second = [&t]() -> Routine {
        co_await wait_seconds(0.5);
        t.journal.push_back("second done");
    };
    auto first = [&t, p, &second]() -> Routine {
        co_await wait_seconds(0.1);
        // The stop covers what is running at this moment, including this routine, but not the one
        // started on the next line. First resumes at frame 6 and would go on at 12; second is due
        // 30 frames after its start, at 36, so the 60 frames run below cover both.
        p->stop_all_routines();
        p->start_routine(second());
        co_await wait_seconds(0.1);
        t.journal.push_back("first went on");
    };
    p->start_routine(first());
    t.engine.run_frames(60);
    EXPECT_EQ(index_of(t.journal, "first went on"), -1);
    EXPECT_EQ(count_of(t.journal, "second done"), 1u);
}

TEST(Routine, StartingIsRefusedWhileTheBehaviourIsInactive) {
    OneProbe t;
    t.probe->game_object()->set_active(false);
    t.probe->start_routine(mark_after(t.journal, wait_seconds(0.0), "done"));
    // Calling mark_after only creates the routine; its body runs when start_routine lets it. A
    // refused routine therefore leaves no "began".
    EXPECT_EQ(index_of(t.journal, "began"), -1);
    EXPECT_TRUE(t.engine.log().contains("Routine couldn't be started because 'P' is inactive or disabled"));
    // The refusal is final: the routine is not kept back to be started once the object is active
    // again.
    t.probe->game_object()->set_active(true);
    t.engine.run_frames(3);
    EXPECT_EQ(index_of(t.journal, "done"), -1);
}

// With waits = 0 the exception is thrown while start_routine is still running the body; with more,
// it comes from a later resume inside the engine's step. Both paths must contain it.
Routine fail_after(Journal& journal, int waits) {
    for (int i = 0; i < waits; ++i) co_await wait_next_frame();
    journal.push_back("failing");
    throw std::runtime_error("no picture to show");
}

TEST(Routine, AnExceptionEndsOnlyThatRoutineWithAnErrorLine) {
    for (int waits : {0, 2}) {
        SCOPED_TRACE(testing::Message() << waits << " waits before the exception");
        OneProbe t;
        t.probe->start_routine(mark_after(t.journal, wait_seconds(0.1), "other routine done"));
        t.probe->start_routine(fail_after(t.journal, waits));
        t.engine.run_frames(10);
        EXPECT_EQ(count_of(t.journal, "failing"), 1u);
        EXPECT_TRUE(t.engine.log().contains("Routine of 'P' stopped by an exception: no picture to show"));
        EXPECT_EQ(count_of(t.journal, "other routine done"), 1u);
        EXPECT_EQ(t.engine.waiting_routines(), 0u);
        // One update for each of the 10 frames run, so the exception did not cut short the frame
        // it happened in.
        EXPECT_EQ(count_of(t.journal, "P.update"), 10u) << "the game goes on";
    }
}

// A picture show: each step waits 2.5 s, starts a fresh copy of itself and ends.
struct Slideshow : Behaviour {
    std::vector<uint64_t> frames;
    // A member coroutine keeps the this pointer and not a copy of the behaviour, so the component
    // must outlive its waiting routine.
    Routine next_slide() {
        co_await wait_seconds(2.5f);
        frames.push_back(Engine::current().frame_count());
        // This does not nest deeper with each slide: the new copy runs only to its own wait, then
        // control returns here and the old one ends.
        start_routine(next_slide());
    }
    void start() override { start_routine(next_slide()); }
};

TEST(Routine, ARoutineThatRestartsItselfKeepsExactStepsWithoutDrift) {
    Engine engine(60);
    Slideshow* show = nullptr;
    engine.build([&] { show = GameObject::create("Show")->add_component<Slideshow>(); });
    // One frame for start, then 100 slides of 2.5 s x 60 = 150 frames. The slides fall on frames
    // 151, 301 and so on up to 15001, so one frame of rounding error in a single step would shift
    // all that follow.
    engine.run_frames(1 + 150 * 100);
    ASSERT_EQ(show->frames.size(), 100u);
    for (size_t i = 0; i < show->frames.size(); ++i) ASSERT_EQ(show->frames[i], 1 + 150 * (i + 1)) << "step " << i;
    // The copy started by the hundredth slide is still waiting.
    EXPECT_EQ(engine.waiting_routines(), 1u);
}

TEST(Routine, ManyRoutinesStartingOthersWhileTheyRunStayConsistent) {
    // Starting routines from inside a resume grows the engine's list while it is walked.
    OneProbe t;
    int finished = 0;
    // Held in a named std::function so that the body can call itself by reference; it must stay in
    // scope until the last routine has run. The depth is a parameter and so is kept in each
    // routine's own frame.
    std::function<Routine(int)> spawn = [&](int depth) -> Routine {
        co_await wait_next_frame();
        if (depth > 0)
            for (int i = 0; i < 3; ++i) t.probe->start_routine(spawn(depth - 1));
        ++finished;
    };
    t.probe->start_routine(spawn(4));
    t.engine.run_frames(10);
    // Each depth starts three of the next and resumes one frame later, so the five levels are done
    // after 5 of the 10 frames, with 121 routines each counted once.
    EXPECT_EQ(finished, 1 + 3 + 9 + 27 + 81);
    EXPECT_EQ(t.engine.waiting_routines(), 0u);
}

// ---- Delayed calls ------------------------------------------------------------------------

TEST(DelayedCall, FiresAfterItsScaledSecondsOnItsExactFrame) {
    struct Case {
        float time_scale;
        float seconds;
        int frames;  // 0: not within 1000 frames
    };
    // The same rounding as for routine waits: 6.3f s is still 378 frames, and half speed doubles
    // 60 to 120.
    const Case cases[] = {{1.0f, 1.0f, 60}, {1.0f, 6.0f, 360}, {1.0f, 6.3f, 378}, {1.0f, 0.1f, 6},
                          {0.5f, 1.0f, 120}, {0.0f, 1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.time_scale << " seconds " << c.seconds);
        OneProbe t;
        t.engine.set_time_scale(c.time_scale);
        t.probe->invoke(&Probe::ping, c.seconds);
        EXPECT_EQ(t.frames_until("P.ping", 1000), c.frames);
        EXPECT_EQ(count_of(t.journal, "P.ping"), c.frames ? 1u : 0u);
    }
}

// This differs from a routine's zero wait, which resumes only in the next frame: a zero delay
// asked for during an update is served in that same frame, before the late updates.
TEST(DelayedCall, AZeroDelayFiresAfterTheUpdatesOfTheSameFrame) {
    OneProbe t;
    bool scheduled = false;
    t.probe->on_update_hook = [&](Probe& p) {
        if (scheduled) return;
        scheduled = true;
        p.invoke(&Probe::ping, 0.0f);
    };
    t.engine.step();
    EXPECT_EQ(t.journal, (Journal{"P.update", "P.ping", "P.late_update"}));
}

TEST(DelayedCall, FiresWhileInactiveOrDisabled) {
    enum class Off { DeactivateObject, DeactivateParent, DisableBehaviour };
    for (Off off : {Off::DeactivateObject, Off::DeactivateParent, Off::DisableBehaviour}) {
        SCOPED_TRACE(static_cast<int>(off));
        Journal journal;
        Engine engine(60);
        Probe* probe = nullptr;
        GameObject* parent = nullptr;
        engine.build([&] {
            parent = GameObject::create("Parent");
            probe = add_probe(journal, "P", parent);
        });
        // Made before the first step, so 1 s falls on frame 60, the last one run below. The pong
        // made later is due at frame 30 and so comes first in the journal.
        probe->invoke(&Probe::ping, 1.0f);
        if (off == Off::DeactivateObject) probe->game_object()->set_active(false);
        if (off == Off::DeactivateParent) parent->set_active(false);
        if (off == Off::DisableBehaviour) probe->set_enabled(false);
        probe->invoke(&Probe::pong, 0.5f);  // scheduling while off works too
        engine.run_frames(60);
        EXPECT_EQ(lines_ending(journal, "ng"), (Journal{"P.pong", "P.ping"}));
    }
}

TEST(DelayedCall, IsDroppedWhenItsBehaviourIsRemoved) {
    enum class Removal { Object, Component, SceneLoad };
    for (Removal removal : {Removal::Object, Removal::Component, Removal::SceneLoad}) {
        SCOPED_TRACE(static_cast<int>(removal));
        Journal journal;
        Engine engine(60);
        engine.add_scene("Level", [&] { add_probe(journal, "P"); });
        engine.load_scene_now("Level");
        Probe* probe = GameObject::find("P")->get_component<Probe>();
        // Due at frame 30, long after the removal at the end of frame 1, so this is the call that
        // must be dropped.
        probe->invoke(&Probe::ping, 0.5f);
        probe->invoke(&Probe::pong, 0.0f);  // due now: runs before the frame's end removes it
        if (removal == Removal::Object) destroy(probe->game_object());
        if (removal == Removal::Component) engine.destroy(probe);
        // Loading the scene again builds a new probe with the same name and journal. The zero
        // count for "P.ping" thus also shows that the old call does not pass to the new probe.
        if (removal == Removal::SceneLoad) SceneManager::load_scene("Level");
        engine.run_frames(60);
        EXPECT_EQ(count_of(journal, "P.pong"), 1u);
        EXPECT_EQ(count_of(journal, "P.ping"), 0u);
    }
}

TEST(DelayedCall, CallsDueInOneFrameRunByDueTimeThenInTheOrderTheyWereMade) {
    Journal journal;
    Engine engine(60);
    Probe* a = nullptr;
    Probe* b = nullptr;
    engine.build([&] {
        a = add_probe(journal, "A");
        b = add_probe(journal, "B");
    });
    b->invoke(&Probe::ping, 1.0f);
    a->invoke(&Probe::ping, 1.0f);
    // 0.995 s is 59.7 frames, rounded up to 60, so it shares a frame with the calls due at 1 s and
    // must still run ahead of them.
    a->invoke(&Probe::pong, 0.995f);  // earlier, in the same frame (frame 60)
    b->invoke(&Probe::pong, 1.0f);
    engine.run_frames(59);
    EXPECT_TRUE(lines_ending(journal, "ng").empty());
    engine.step();
    // The three calls due at exactly 1 s keep the order in which they were made, B, A, B, although
    // A was created first.
    EXPECT_EQ(lines_ending(journal, "ng"), (Journal{"A.pong", "B.ping", "A.ping", "B.pong"}));
}

// Notes the frame each of its calls ran on.
struct Stamper : Behaviour {
    std::vector<uint64_t> frames;
    void stamp() { frames.push_back(Engine::current().frame_count()); }
};

TEST(DelayedCall, CallsMadeEveryFrameWhileOthersComeDueEachRunOnceOnTheirOwnFrame) {
    // As shots do: a call a frame, each due 6 s on, so hundreds wait (more than the list's
    // room) while the oldest come due one a frame; now and then a short one lands before
    // all of them.
    Engine engine(60);
    Stamper* slow = nullptr;
    Stamper* quick = nullptr;
    engine.build([&] {
        slow = GameObject::create("Slow")->add_component<Stamper>();
        quick = GameObject::create("Quick")->add_component<Stamper>();
    });
    std::vector<uint64_t> slow_made, quick_made;
    for (int f = 0; f < 900; ++f) {
        slow_made.push_back(engine.frame_count());
        slow->invoke(&Stamper::stamp, 6.0f);
        // Early on, a short call is due before all the waiting slow ones: made at frame 7 it is
        // due at 37, against 360 for the first slow call. Later it falls among them, so the list
        // must take new calls at its front and in its middle as well as at its end.
        if (f % 50 == 7) {
            quick_made.push_back(engine.frame_count());
            quick->invoke(&Stamper::stamp, 0.5f);
        }
        engine.step();
    }
    // Longer than the 360 frames of the last slow call, so nothing is left waiting when the counts
    // are compared.
    engine.run_frames(400);
    // The sizes are asserted first because the loops below index both lists by the number of calls
    // made.
    ASSERT_EQ(slow->frames.size(), slow_made.size());
    ASSERT_EQ(quick->frames.size(), quick_made.size());
    // Compares each delay with that of the first call: a call run late, early or in another's
    // place would break the equality.
    for (size_t i = 0; i < slow_made.size(); ++i) ASSERT_EQ(slow->frames[i] - slow_made[i], slow->frames[0] - slow_made[0]) << i;
    for (size_t i = 0; i < quick_made.size(); ++i) ASSERT_EQ(quick->frames[i] - quick_made[i], 30u) << i;
}

// Calls itself again every 0.5 s with invoke, as a blinking light does.
struct Blinker : Behaviour {
    std::vector<uint64_t> frames;
    void start() override { invoke(&Blinker::blink, 0.5f); }
    void blink() {
        frames.push_back(Engine::current().frame_count());
        // Asked for from inside a call that is itself being run, so the engine's list must cope
        // with a new entry at that point. The new delay counts from this frame.
        invoke(&Blinker::blink, 0.5f);
    }
};

TEST(DelayedCall, ACallThatSchedulesItselfKeepsItsPeriod) {
    Engine engine(60);
    Blinker* blinker = nullptr;
    engine.build([&] { blinker = GameObject::create("Light")->add_component<Blinker>(); });
    // Start runs in frame 1 and each blink comes 30 frames after the last: 31, 61 and so on up to
    // 6001, the last frame run.
    engine.run_frames(1 + 30 * 200);
    ASSERT_EQ(blinker->frames.size(), 200u);
    for (size_t i = 0; i < blinker->frames.size(); ++i) ASSERT_EQ(blinker->frames[i], 1 + 30 * (i + 1)) << i;
}

}  // namespace
