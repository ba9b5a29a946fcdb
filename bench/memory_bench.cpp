// Memory over play time: "The City KRQ" in play at 60 fps with the fire button held (the
// developer log gets a line every frame, the weapon one for each shot), kept in play by
// winding the clock and the hit count back as city_bench does.
//
// memory_growth_per_hour: how much the heap in use grows per hour of such play, measured
// over half an hour after ten minutes of warming up (a maximum; smoke runs measure two
// minutes). What the run keeps of its
// log, sounds and events is bounded, so only the allocator's own noise should remain.
// The half hour is three spans, and the growth is the middle one of theirs: a leak grows in
// every span, while a list that reaches a new high-water mark (the most sparks ever in
// flight at once, which a rare moment of play brings) grows in one only.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/ScriptRunner.h"
#include "missions/TimeController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "platform/scene/engine.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "targets.h"

namespace {

constexpr int kFps = 60;

// Bytes allocated and not yet freed, in glibc's arenas and in blocks of their own.
double heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

struct CityWithFireHeld {
    Engine engine{kFps};
    TimeController* clock = nullptr;

    CityWithFireHeld() {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        RunState::of(engine).level.CurrLevelIndex = 3;
        register_build_list(engine);
        engine.load_scene_now(SceneList::CityLevel);
        ScriptRunner runner(engine);
        const ScriptResult started = runner.run("seconds 3\nclick btn_StartMission\nseconds 5\nhold btn_weaponfire\n");
        if (!started.ok) std::fprintf(stderr, "memory bench: %s\n", started.message.c_str());
        clock = engine.find_object_of_type<TimeController>();
    }

    void play(long frames) {
        for (long i = 0; i < frames; ++i) {
            if (clock && clock->timeToCompleteLevel < 30.0f) clock->timeToCompleteLevel = 200.0f;
            RunState::of(engine).player.carshitcount = 0;
            engine.step();
        }
    }
};

SHIFTBOT_TARGET_CHECK(memory) {
    // The first minutes raise the high-water marks of the engine's lists (the number of
    // objects in flight varies a little); the warm-up lets them settle.
    const double warm_minutes = smoke_mode() ? 8.0 : 10.0;
    const double measured_minutes = smoke_mode() ? 2.0 : 30.0;
    CityWithFireHeld city;
    city.play(static_cast<long>(warm_minutes * 60 * kFps));
    const double before = heap_in_use();
    const uint64_t lines_before = city.engine.log().written();
    double spans[3];
    for (double& span : spans) {
        const double start = heap_in_use();
        city.play(static_cast<long>(measured_minutes / 3 * 60 * kFps));
        span = heap_in_use() - start;
    }
    std::sort(std::begin(spans), std::end(spans));
    const double growth = spans[1] * 3;
    const double per_hour_kib = std::max(0.0, growth) * (60.0 / measured_minutes) / 1024.0;
    const double lines = static_cast<double>(city.engine.log().written() - lines_before);
    std::printf("memory: %.0f log lines in %.0f minutes of held fire; heap %.1f MiB, %+.1f KiB over them (%+.1f, %+.1f "
                "and %+.1f KiB in thirds of them, in order of size)\n",
                lines, measured_minutes, heap_in_use() / 1048576.0, (heap_in_use() - before) / 1024.0,
                spans[0] / 1024.0, spans[1] / 1024.0, spans[2] / 1024.0);
    std::fflush(stdout);
    report_target("memory_growth_per_hour", per_hour_kib, 64.0, true, "KiB");
}

}  // namespace
