// Hours of play in seconds: "The City KRQ" with the fire button held, headless, frame after
// frame. What the run keeps (the log, the sounds, the events) must not grow with play time:
// the heap in use after the first hour and after the last differ by less than a bound.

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
#include "state/GlobalScripts.h"
#include "state/SceneList.h"
#include "support/heap_in_use.h"
#include "support/mission_statics.h"
#include "support/player_statics.h"

namespace {

// Ten frames a second keeps an hour of game time to 36000 frames; the physics still steps
// every 0.02 s of it.
constexpr int kFps = 10;
constexpr int kFramesPerHour = 3600 * kFps;
// What the heap may grow by over the hours after the first: far below what a record of
// every line, sound and event would take (the log alone gets a line a frame).
constexpr size_t kGrowthBound = 256 * 1024;

TEST(LongPlay, HoursOfHeldFireKeepTheHeapFlat) {
    MissionStaticsGuard missionStatics;
    PlayerStaticsGuard playerStatics;
    device().reset();
    Engine engine(kFps);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    register_build_list(engine);
    GlobalScripts::CurrLevelIndex = 3;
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
            RoboTransformControler::carshitcount = 0;
            engine.step();
        }
    };
    play(kFramesPerHour);
    const size_t after_first_hour = heap_in_use();
    const uint64_t lines_then = engine.log().written();
    const size_t shots_then = engine.log().count("firebuttonin2");  // one a projectile
    play(2 * kFramesPerHour);
    const size_t after_three_hours = heap_in_use();
    AudioSystem& audio = engine.service<AudioSystem>();

    EXPECT_EQ(engine.active_scene_name(), SceneList::CityLevel);
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_GT(engine.log().count("firebutton"), static_cast<size_t>(3 * kFramesPerHour) - 100);  // fire was held
    EXPECT_GT(engine.log().written() - lines_then, static_cast<uint64_t>(2 * kFramesPerHour));
    const size_t shots = engine.log().count("firebuttonin2") - shots_then;
    EXPECT_GT(shots, 1000u);
    std::printf("heap: %zu KiB after the first hour, %zu KiB after the third; %zu shots and %zu explosions in all\n",
                after_first_hour / 1024, after_three_hours / 1024, shots,
                audio.count(AudioEventKind::OneShot, "explosion"));
    const long long growth = static_cast<long long>(after_three_hours) - static_cast<long long>(after_first_hour);
    EXPECT_LT(growth, static_cast<long long>(kGrowthBound)) << "bytes over two hours of held fire";
    device().reset();
}

}  // namespace
