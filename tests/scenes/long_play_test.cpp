// Hours of play in seconds: "The City KRQ" with the fire button held, headless, frame after
// frame. What the run keeps (the log, the sounds, the events) must not grow with play time:
// the heap in use after the first hour and after the third differ by less than a bound.
// The sanitizer build, many times slower, plays ten minutes and then twenty under the same
// bound: enough to fill every bounded record many times over.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "app/ScriptRunner.h"
#include "missions/TimeController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "support/heap_in_use.h"

namespace {

// Ten frames a second keeps an hour of game time to 36000 frames; the physics still steps
// every 0.02 s of it.
constexpr int kLongPlayFps = 10;
#ifdef SHIFTBOT_HEAP_FROM_ASAN
constexpr int kWarmUpFrames = 600 * kLongPlayFps;
constexpr int kMeasuredFrames = 1200 * kLongPlayFps;
#else
constexpr int kWarmUpFrames = 3600 * kLongPlayFps;
constexpr int kMeasuredFrames = 2 * 3600 * kLongPlayFps;
#endif
// What the heap may grow by over the hours after the first: far below what a record of
// every line, sound and event would take (the log alone gets a line a frame).
constexpr size_t kGrowthBound = 256 * 1024;

TEST(LongPlay, HoursOfHeldFireKeepTheHeapFlat) {
    Engine engine(kLongPlayFps);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    register_build_list(engine);
    RunState::of(engine).level.CurrLevelIndex = 3;
    engine.load_scene_now(SceneList::CityLevel);
    ScriptRunner runner(engine);
    const ScriptResult started = runner.run("seconds 3\nclick btn_StartMission\nseconds 5\nhold btn_weaponfire\n");
    ASSERT_TRUE(started.ok) << started.message;
    TimeController* clock = engine.find_object_of_type<TimeController>();
    ASSERT_NE(clock, nullptr);

    // The level stays in play: the clock is wound back before it runs out and the hit count
    // before it reaches the target.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            if (clock->timeToCompleteLevel < 30.0f) clock->timeToCompleteLevel = 200.0f;
            RunState::of(engine).player.carshitcount = 0;
            engine.step();
        }
    };
    play(kWarmUpFrames);
    const size_t after_warm_up = heap_in_use();
    const uint64_t lines_then = engine.log().written();
    const size_t shots_then = engine.log().count("firebuttonin2");  // one a projectile
    play(kMeasuredFrames);
    const size_t at_end = heap_in_use();
    AudioSystem& audio = engine.service<AudioSystem>();

    EXPECT_EQ(engine.active_scene_name(), SceneList::CityLevel);
    EXPECT_FALSE(RunState::of(engine).clock.isTimeOver);
    // Fire was held: a line every frame, and a shot every 0.1 s.
    EXPECT_GT(engine.log().count("firebutton"), static_cast<size_t>(kWarmUpFrames + kMeasuredFrames) - 100);
    EXPECT_GT(engine.log().written() - lines_then, static_cast<uint64_t>(kMeasuredFrames));
    const size_t shots = engine.log().count("firebuttonin2") - shots_then;
    EXPECT_GT(shots, static_cast<size_t>(kMeasuredFrames) / 2);
    std::printf("heap: %zu KiB after %d minutes, %zu KiB %d minutes later; %zu shots, %zu explosions\n",
                after_warm_up / 1024, kWarmUpFrames / kLongPlayFps / 60, at_end / 1024, kMeasuredFrames / kLongPlayFps / 60, shots,
                audio.count(AudioEventKind::OneShot, "explosion"));
    const long long growth = static_cast<long long>(at_end) - static_cast<long long>(after_warm_up);
    EXPECT_LT(growth, static_cast<long long>(kGrowthBound)) << "bytes over the measured play";
}

}  // namespace
