// Allocations of the city played in a window, by a player at the keyboard: not a target, a
// tool. `shiftbot_bench --window-allocs-child` opens the program's window on the display,
// loads the city and plays it for SHIFTBOT_PLAY_SECONDS (90 unless set) while the keys come
// from outside (xdotool: Return starts the mission, F held fires the weapon, Space a
// rocket). It prints, each second, the frames shown and the allocations they made (operator
// new and Bullet's), and with SHIFTBOT_ALLOC_TRACE=1 the call sites of those after the first
// 20 s.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "missions/TimeController.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/sdl/window_session.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "targets.h"

namespace {

int window_allocs_child() {
    const char* asked = std::getenv("SHIFTBOT_PLAY_SECONDS");
    const int seconds = asked ? std::atoi(asked) : 90;
    constexpr int kFps = 60;
    Engine engine(kFps);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    WindowSession session;
    WindowOptions options;
    std::string error;
    if (!session.open(engine, options, kFps, error)) {
        std::fprintf(stderr, "window allocations: %s\n", error.c_str());
        return 1;
    }
    RunState::of(engine).level.CurrLevelIndex = 0;
    register_build_list(engine);
    engine.load_scene_now(SceneList::CityLevel);
    const bool tracing = alloc_tracing_asked();
    bool traced = false;
    uint64_t late = 0;
    int late_frames = 0;
    for (int second = 0; second < seconds; ++second) {
        if (tracing && second == 20) {
            alloc_trace_begin();
            traced = true;
        }
        const uint64_t before = all_allocations();
        int shown = 0;
        for (; shown < kFps && session.begin_frame(); ++shown) engine.step();
        const uint64_t made = all_allocations() - before;
        const TimeController* clock = engine.find_object_of_type<TimeController>();
        std::printf("second %d: %d frames, %llu allocations, %s\n", second, shown, (unsigned long long)made,
                    clock && clock->enabled() ? "in play" : "not in play");
        std::fflush(stdout);
        if (second >= 20) {
            late += made;
            late_frames += shown;
        }
        if (shown < kFps) break;  // the window closed
    }
    std::printf("after the first 20 s: %llu allocations in %d frames\n", (unsigned long long)late, late_frames);
    if (traced) alloc_trace_end("the window's play after the first 20 s");
    return 0;
}

[[maybe_unused]] const bool g_window_allocs = register_child_mode("--window-allocs-child", &window_allocs_child);

}  // namespace
