/*
 * Runs the level clock inside a real engine at 60 frames a second and checks its start limit,
 * label, attack mode, time-up and pause. The level index goes into RunState before the scene
 * loads, because the clock picks its limit by it in the first frame. In a frame the label is
 * written from the remaining time first, then the frame's share is subtracted, and attack mode is
 * judged by the new value. The flags isGamePaused and isTimeOver stop the counting even at full
 * time scale, so some tests put the scale back to 1 to see the flags alone.
 */
#include "missions/TimeController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "missions/startmission_KRQ.h"
#include "platform/io/analytics.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "state/RunState.h"
#include "support/mission_level.h"
#include "platform/io/records.h"

namespace {

// The level with its clock running from the first frame.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // withZoom is captured by reference and read at each load, so a test sets it before
        // startLevel.
        engine.add_scene("The City KRQ", [&] { level = make_mission_level(engine, withZoom); });
    }
    // Loads the level at a level index and runs its first frame.
    void startLevel(int index) {
        RunState::of(engine).level.CurrLevelIndex = index;
        engine.load_scene_now("The City KRQ");
        engine.step();
    }
    // Sets the remaining time, then runs one frame.
    std::string labelWith(float remaining) {
        // The label is written before the frame is subtracted, so the text returned belongs to
        // exactly this value and not to one a sixtieth of a second lower.
        level.clock->timeToCompleteLevel = remaining;
        engine.step();
        return level.clockLabel->text;
    }
    size_t timeUps() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, "lvlfail"); }

    Engine engine{60};
    MissionLevel level;
    bool withZoom = true;
};

TEST_F(ClockTest, StartsFromTheLevelsLimit) {
    struct Case {
        int index;
        const char* label;
    };
    // The limits behind the labels are 200, 250, 300 and 20 seconds: 200 is 3 minutes with 20
    // seconds left over, hence 03:20.
    const Case cases[] = {{0, "03:20"}, {1, "04:10"}, {2, "05:00"}, {9, "05:00"}, {10, "03:20"}, {12, "00:20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        // Stand for flags left over from an earlier level. The clock's start has to clear them, as
        // a true isGamePaused would keep it from counting.
        RunState::of(engine).clock.isAttackMode = true;
        RunState::of(engine).clock.isTimeOver = true;
        RunState::of(engine).clock.isGamePaused = true;
        startLevel(c.index);
        EXPECT_EQ(level.clockLabel->text, c.label);
        EXPECT_FALSE(RunState::of(engine).clock.isAttackMode);
        EXPECT_FALSE(RunState::of(engine).clock.isTimeOver);
        EXPECT_FALSE(RunState::of(engine).clock.isGamePaused);
        EXPECT_TRUE(level.music->loop);
    }
}

TEST_F(ClockTest, IndexWithoutATableEntryGetsTheSetsOrdinaryLimit) {
    for (int index : {13, 14, 15, -1}) {
        SCOPED_TRACE("index " + std::to_string(index));
        engine.log().clear();
        startLevel(index);
        EXPECT_EQ(level.clockLabel->text, "03:20");
        EXPECT_TRUE(engine.log().contains("TimeController: level index " + std::to_string(index) +
                                          " has no time limit, using 200 s"));
        // Eleven seconds take 200 below 190, ten under the limit, so the fallback limit drives
        // attack mode as well.
        engine.run_frames(60 * 11);
        EXPECT_TRUE(RunState::of(engine).clock.isAttackMode);
    }
}

TEST_F(ClockTest, LabelShowsMinutesAndSeconds) {
    struct Case {
        float remaining;
        const char* label;
    };
    // The minutes get a fixed 0 in front rather than padding, hence 010:00 for 600 s. Fractions
    // are cut, so 59.99 stays 00:59, and time below zero shows as 00:00.
    const Case cases[] = {
        {9.5f, "00:09"}, {65.0f, "01:05"}, {600.0f, "010:00"}, {59.99f, "00:59"},
        {60.0f, "01:00"}, {0.5f, "00:00"}, {-0.01f, "00:00"}, {300.0f, "05:00"},
    };
    startLevel(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        RunState::of(engine).clock.isTimeOver = true;  // keep the time-up dialog out of the way
        EXPECT_EQ(labelWith(c.remaining), c.label);
    }
}

TEST_F(ClockTest, LabelLagsTheClockByOneFrame) {
    startLevel(0);
    // A frame is about 0.0167 s: the first step writes 01:00 from 60.01 and then leaves 59.993,
    // which the second step shows as 00:59.
    level.clock->timeToCompleteLevel = 60.01f;  // crosses 60 in the next frame
    engine.step();
    EXPECT_EQ(level.clockLabel->text, "01:00");
    EXPECT_LT(level.clock->timeToCompleteLevel, 60.0f);
    engine.step();
    EXPECT_EQ(level.clockLabel->text, "00:59");
}

TEST_F(ClockTest, TimeUpOpensOnceAndTheClockStops) {
    startLevel(12);
    // The limit is 20 s, or 1200 frames, and startLevel has already run one of them. The clock now
    // stands at about zero, and the two frames that follow take it below.
    engine.run_frames(20 * 60 - 1);
    EXPECT_FALSE(RunState::of(engine).clock.isTimeOver);
    EXPECT_FALSE(level.timesup->active_self());

    engine.run_frames(2);
    EXPECT_TRUE(RunState::of(engine).clock.isTimeOver);
    EXPECT_TRUE(level.timesup->active_self());
    EXPECT_EQ(timeUps(), 1u);
    EXPECT_EQ(Time::time_scale(), 0.0f);
    const float stoppedAt = level.clock->timeToCompleteLevel;
    EXPECT_LT(stoppedAt, 0.0f);

    // Even at full speed and unpaused, a clock that has run out neither counts nor reopens.
    Time::set_time_scale(1.0f);
    RunState::of(engine).clock.isGamePaused = false;
    engine.run_frames(120);
    EXPECT_EQ(level.clock->timeToCompleteLevel, stoppedAt);
    EXPECT_EQ(level.clockLabel->text, "00:00");
    EXPECT_EQ(timeUps(), 1u);
}

// The scale stays at 1, so the flag alone must hold the clock over 300 frames, five seconds of
// play. The 60 frames after it is lowered then cost just one second.
TEST_F(ClockTest, NoCountingWhilePausedEvenAtFullSpeed) {
    startLevel(0);
    const float before = level.clock->timeToCompleteLevel;
    RunState::of(engine).clock.isGamePaused = true;
    ASSERT_EQ(Time::time_scale(), 1.0f);
    engine.run_frames(300);
    EXPECT_EQ(level.clock->timeToCompleteLevel, before);
    RunState::of(engine).clock.isGamePaused = false;
    engine.run_frames(60);
    EXPECT_NEAR(level.clock->timeToCompleteLevel, before - 1.0f, 1e-3f);
}

TEST_F(ClockTest, DialogsStopTheClock) {
    struct Case {
        const char* name;
        std::function<void(GameDialogs_KRQ&)> open;
    };
    const Case cases[] = {{"success", [](GameDialogs_KRQ& d) { d.Dia_Success(); }},
                          {"failed", [](GameDialogs_KRQ& d) { d.Dia_Failed(); }},
                          {"game over", [](GameDialogs_KRQ& d) { d.Dia_GameOver(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLevel(12);
        c.open(*level.dialogs);
        const size_t sounds = timeUps();  // the failure dialog plays the same clip
        Time::set_time_scale(1.0f);
        // Thirty seconds at full scale would outlast the 20 s limit; the time left stays above 19
        // because the dialogs raised isGamePaused.
        engine.run_frames(30 * 60);
        EXPECT_EQ(timeUps(), sounds);
        EXPECT_GT(level.clock->timeToCompleteLevel, 19.0f);
        EXPECT_FALSE(RunState::of(engine).clock.isTimeOver);
    }
}

TEST_F(ClockTest, AttackModeFromTheFirstFrameAtTheLimitMinusTen) {
    struct Case {
        int index;
        float limit;
    };
    for (const Case c : {Case{0, 200.0f}, Case{12, 20.0f}}) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        startLevel(c.index);
        bool seen = false;
        // Fifteen seconds pass the ten-second mark and end before the 20 s limit of index 12 runs
        // out, so no time-up dialog interferes.
        for (int frame = 0; frame < 15 * 60; ++frame) {
            const bool due = level.clock->timeToCompleteLevel <= c.limit - 10.0f;
            ASSERT_EQ(RunState::of(engine).clock.isAttackMode, due || seen) << "frame " << frame;
            seen = seen || due;
            engine.step();
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(RunState::of(engine).clock.isAttackMode);
    }
}

TEST_F(ClockTest, AttackModeTurnsOnExactlyAtTheBoundary) {
    struct Case {
        float remaining;
        bool attack;
    };
    // The frame's 0.0167 s is subtracted before the test against 190: 190.02 leaves 190.003 and
    // stays off, 190.01 leaves 189.993 and turns it on.
    const Case cases[] = {{190.02f, false}, {190.01f, true}, {190.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        startLevel(0);
        RunState::of(engine).clock.isAttackMode = false;
        labelWith(c.remaining);
        EXPECT_EQ(RunState::of(engine).clock.isAttackMode, c.attack);
    }
}

TEST_F(ClockTest, DisabledClockDoesNotCount) {
    startLevel(0);
    level.clock->set_enabled(false);
    const float before = level.clock->timeToCompleteLevel;
    engine.run_frames(120);
    EXPECT_EQ(level.clock->timeToCompleteLevel, before);
}

TEST_F(ClockTest, PauseButtonFreezesTheLevel) {
    // Pausing has to work in a level built without the zoom object too, and level.zoom is then not
    // looked at.
    for (bool zoom : {true, false}) {
        SCOPED_TRACE(zoom ? "with zoom" : "without zoom");
        withZoom = zoom;
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        startLevel(5);
        level.clock->Pasue();
        EXPECT_TRUE(RunState::of(engine).clock.isGamePaused);
        EXPECT_EQ(Time::time_scale(), 0.0f);
        EXPECT_TRUE(level.paused->active_self());
        EXPECT_FALSE(level.pauseButton->active_self());
        EXPECT_FALSE(level.controls->active_self());
        EXPECT_FALSE(level.timebg->active_self());
        EXPECT_FALSE(level.vehiclecanvas->active_self());
        if (zoom) {
            EXPECT_FALSE(level.zoom->active_self());
        }
        EXPECT_EQ(AnalyticsService::instance().events(), std::vector<std::string>{"Pause_Level__5"});
        EXPECT_TRUE(RunState::of(engine).mission.again);
    }
}

TEST_F(ClockTest, DelayOpensTimeUpAfterScaledSeconds) {
    startLevel(0);
    // One second is 60 frames, so nothing shows after 59. The clock itself has about 200 s left
    // and cannot be the one that opens the dialog.
    level.clock->start_routine(level.clock->Delay(1.0f));
    engine.run_frames(59);
    EXPECT_FALSE(level.timesup->active_self());
    engine.run_frames(2);
    EXPECT_TRUE(level.timesup->active_self());
    EXPECT_EQ(timeUps(), 1u);
}

}  // namespace
