// The menus in steady state, headless: the main menu with its slideshow turning pictures and
// its two models turning, and the first mission set's level screen with its locks, each
// loaded through the build list as the program loads them, with the shipped configuration
// and pictures and the ad service's banner up. One iteration is one engine frame at 60 fps.
//
// menu_allocs_per_frame: heap allocations through operator new per frame once the screen is
// past its start-up, every frame of ten seconds counted (four slideshow changes on the main
// menu), the larger figure of the two screens.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "scenes/BuildList.h"
#include "state/SceneList.h"
#include "targets.h"

namespace {

constexpr int kFps = 60;

struct MenuOnShow {
    Engine engine{kFps};

    // script: what brings the screen into its steady state after it loads.
    MenuOnShow(const char* scene, const char* script) {
        device().assets_dir = SHIFTBOT_SOURCE_ASSETS;
        Config::load(Config::default_path(SHIFTBOT_SOURCE_ASSETS), nullptr);
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        register_build_list(engine);
        engine.load_scene_now(scene);
        ScriptRunner runner(engine);
        const ScriptResult ready = runner.run(script);
        if (!ready.ok) std::fprintf(stderr, "menu bench: %s\n", ready.message.c_str());
    }
};

// Past the menu's start-up: the privacy panel accepted, and its close button's delayed call
// (6 s after the start) done.
const char* const kMainMenuReady = "frames 1\nclick btn_accept\nseconds 7\n";
const char* const kLevelScreenReady = "seconds 3\n";

void BM_MainMenuFrame(benchmark::State& state) {
    MenuOnShow menu(SceneList::MainMenu, kMainMenuReady);
    for (auto _ : state) menu.engine.step();
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelScreenFrame(benchmark::State& state) {
    MenuOnShow screen(SceneList::MissionOneScreen, kLevelScreenReady);
    for (auto _ : state) screen.engine.step();
}
BENCHMARK(BM_LevelScreenFrame)->Unit(benchmark::kMicrosecond);

double allocations_per_frame(const char* scene, const char* ready, int frames) {
    MenuOnShow menu(scene, ready);
    const uint64_t before = heap_allocations();
    for (int i = 0; i < frames; ++i) menu.engine.step();
    const double per_frame = static_cast<double>(heap_allocations() - before) / frames;
    std::printf("%s heap allocations per frame: %.3f over %d frames\n", scene, per_frame, frames);
    return per_frame;
}

}  // namespace

SHIFTBOT_TARGET_CHECK(menus) {
    // Ten seconds of frames: four slideshow changes on the main menu.
    const int frames = smoke_mode() ? 160 : 600;
    const double main_menu = allocations_per_frame(SceneList::MainMenu, kMainMenuReady, frames);
    const double level_screen = allocations_per_frame(SceneList::MissionOneScreen, kLevelScreenReady, frames);
    report_target("menu_allocs_per_frame", std::max(main_menu, level_screen), 0.0, true);
    std::fflush(stdout);
}
