// The city level drawn as it is played, in combat: ten rockets in flight and the weapon held
// (SDL's offscreen driver; on these machines Mesa's llvmpipe renders in software), every frame
// counted by the wall clock once it is drawn, at the game's automatic render scale (on this
// software renderer the 3D scene 640 x 360, a half of 720p and a third of 1080p, stretched;
// the UI at full size).
// Each figure comes from a fresh child process, since Mesa reads LP_NUM_THREADS once; the
// one-thread rates are the median of three children, as the machine may be shared.
//
// render_combat_fps_720p_one_thread, render_combat_fps_1080p_one_thread: frames per second
//   with the rasteriser on one thread (LP_NUM_THREADS=1), at 1280 x 720 and 1920 x 1080.
// city_render_fps: the same at 1280 x 720 with llvmpipe on every core.
// combat_triangles_per_frame: triangles the 720p combat view asks the rasteriser for, on
//   average over the frames (the largest is printed).
// ui_upload_bytes_per_frame: bytes of vertices and pictures the UI sends to the GPU per
//   frame in that combat, on average.
// window_paced_fps: frames per second of the program's window on a display (scripts/bench
//   starts Xvfb when there is none) paced at 60, playing the city with llvmpipe on every core,
//   which leaves most of each frame's budget unused.
// first_frame_sound_wait_ms: how much later the window's first frame of the city comes when
//   the sound device is searched for (as on a machine without a sound card) than with SDL's
//   dummy driver; each in a fresh child process, from its start to the frame drawn.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScriptRunner.h"
#include "child_process.h"
#include "city_play.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/gl/scene_renderer.h"
#include "platform/scene/engine.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_session.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "scenes/CombatTemplates.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "targets.h"

namespace {

// The size a child draws at: SHIFTBOT_BENCH_SIZE=WIDTHxHEIGHT, 1280 x 720 when unset.
void bench_size(int& width, int& height) {
    width = 1280;
    height = 720;
    if (const char* size = std::getenv("SHIFTBOT_BENCH_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
}

// The city in combat in an off-screen window.
struct DrawnCombat {
    std::unique_ptr<Window> window;
    bool ok = false;  // set while city loads
    CityInPlay city;

    DrawnCombat(int width, int height) : city(load(width, height)) {
        city.set_rockets_in_flight(10);
        city.hold_weapon(true);
        for (int i = 0; i < int(CombatTemplates::kRocketLifetime) * CityInPlay::kFps; ++i) frame();
    }
    ~DrawnCombat() { window.reset(); }  // before the engine

    CityLoad load(int width, int height) {
        CityLoad load;
        load.before_load = [this, width, height](Engine& engine) {
            window = std::make_unique<Window>();
            WindowOptions options;
            options.offscreen = true;
            options.width = width;
            options.height = height;
            std::string error;
            ok = window->open(engine, options, error);
            if (!ok) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        };
        return load;
    }
    void frame() {
        city.frame();
        if (!ok) return;
        window->present();
        gl.Finish();  // the frame counts once it is drawn, not when it is queued
    }
};

int render_frames() { return smoke_mode() ? 10 : 300; }

void BM_CityCombatRender(benchmark::State& state) {
    DrawnCombat combat(1280, 720);
    if (!combat.ok) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    for (auto _ : state) combat.frame();
    state.counters["shapes"] = static_cast<double>(combat.window->renderer().last_instances());
    state.counters["draws"] = static_cast<double>(combat.window->renderer().last_draw_calls());
}
BENCHMARK(BM_CityCombatRender)->UseRealTime()->Unit(benchmark::kMillisecond);

// The child's side: draws the combat and prints "fps triangles-mean triangles-max
// ui-bytes-mean draw-calls-mean scene-height" for the parent.
int render_combat_child() {
    int width, height;
    bench_size(width, height);
    DrawnCombat combat(width, height);
    if (!combat.ok) return 1;
    const int frames = render_frames();
    double triangles = 0.0, most = 0.0, ui_bytes = 0.0, draws = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        combat.frame();
        const Renderer& renderer = combat.window->renderer();
        triangles += double(renderer.last_triangles());
        most = std::max(most, double(renderer.last_triangles()));
        ui_bytes += double(renderer.last_ui_upload_bytes());
        draws += double(renderer.last_draw_calls());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %f %f %f %f %d\n", frames / seconds, triangles / frames, most, ui_bytes / frames, draws / frames,
                combat.window->renderer().last_scene_height());
    return 0;
}
[[maybe_unused]] const bool g_child = register_child_mode("--render-combat-child", &render_combat_child);

// The child's side of the paced window: the city played in a window on the display, as the
// program plays it (SHIFTBOT_BENCH_SIZE, the program's 1280 x 720 unless set); prints frames a
// second.
int paced_window_child() {
    Engine engine(60);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    WindowSession session;
    WindowOptions options;  // the program's own window size
    bench_size(options.width, options.height);
    std::string error;
    if (!session.open(engine, options, 60, error)) {
        std::fprintf(stderr, "paced window: %s\n", error.c_str());
        return 1;
    }
    RunState::of(engine).level.CurrLevelIndex = 0;
    register_build_list(engine);
    engine.load_scene_now(SceneList::CityLevel);
    for (int i = 0; i < 30 && session.begin_frame(); ++i) engine.step();
    const int frames = smoke_mode() ? 30 : 600;
    const auto start = std::chrono::steady_clock::now();
    int shown = 0;
    for (; shown < frames && session.begin_frame(); ++shown) engine.step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f\n", shown / seconds);
    return 0;
}
[[maybe_unused]] const bool g_paced_child = register_child_mode("--paced-window-child", &paced_window_child);

// The child's side of the first-frame time: a window session as the program opens it (sound
// included, though the window is off-screen), the city level loaded, its first frame drawn.
int first_frame_child() {
    const auto start = std::chrono::steady_clock::now();
    Engine engine(60);
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    WindowSession session;
    WindowOptions options;
    options.offscreen = true;
    options.sound_off_screen = true;
    std::string error;
    if (!session.open(engine, options, 60, error)) return 1;
    RunState::of(engine).level.CurrLevelIndex = 0;
    register_build_list(engine);
    engine.load_scene_now(SceneList::CityLevel);
    engine.step();  // presents
    gl.Finish();
    std::printf("%f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
[[maybe_unused]] const bool g_first_frame_child = register_child_mode("--first-frame-child", &first_frame_child);

struct CombatFigures {
    double fps = 0.0, triangles = 0.0, most_triangles = 0.0, ui_bytes = 0.0, draw_calls = 0.0;
    int scene_height = 0;
    bool ok = false;
};

CombatFigures combat_child(const char* size, const char* threads) {
    const std::string out =
        child_output("--render-combat-child", {{"SHIFTBOT_BENCH_SIZE", size}, {"LP_NUM_THREADS", threads}});
    CombatFigures f;
    f.ok = std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %d", &f.fps, &f.triangles, &f.most_triangles, &f.ui_bytes,
                       &f.draw_calls, &f.scene_height) == 6;
    return f;
}

// The run of median frame rate among a few (one in smoke mode).
CombatFigures median_combat(const char* size, const char* threads) {
    std::vector<CombatFigures> runs;
    for (int i = 0; i < (smoke_mode() ? 1 : 3); ++i) runs.push_back(combat_child(size, threads));
    std::sort(runs.begin(), runs.end(), [](const CombatFigures& a, const CombatFigures& b) { return a.fps < b.fps; });
    return runs[runs.size() / 2];
}

SHIFTBOT_TARGET_CHECK(render_combat) {
    const CombatFigures hd = median_combat("1280x720", "1");
    const CombatFigures full_hd = median_combat("1920x1080", "1");
    const CombatFigures every_core = combat_child("1280x720", nullptr);
    std::printf("render combat at 720p on one thread: %.1f fps, the scene %d pixels high, %.0f triangles a frame (%.0f "
                "at most), %.1f draw calls, %.0f UI bytes sent a frame; at 1080p %.1f fps (scene %d high); at 720p on "
                "%u cores %.1f fps\n",
                hd.fps, hd.scene_height, hd.triangles, hd.most_triangles, hd.draw_calls, hd.ui_bytes, full_hd.fps,
                full_hd.scene_height, std::thread::hardware_concurrency(), every_core.fps);
    report_target("render_combat_fps_720p_one_thread", hd.fps, 90.0, false);
    report_target("render_combat_fps_1080p_one_thread", full_hd.fps, 60.0, false);
    report_target("city_render_fps", every_core.fps, 60.0, false);
    report_target("combat_triangles_per_frame", hd.ok ? hd.triangles : 1e9, 12000.0, true);
    report_target("ui_upload_bytes_per_frame", hd.ok ? hd.ui_bytes : 1e9, 4096.0, true);

    // A paced window needs a display.
    if (!Window::display_available()) std::printf("window_paced_fps: no display to open a window on\n");
    const double paced = Window::display_available() ? run_child("--paced-window-child", "LP_NUM_THREADS", nullptr) : 0.0;
    report_target("window_paced_fps", paced, 59.5, false);
}

SHIFTBOT_TARGET_CHECK(first_frame) {
    // The median of a few runs of each: a process start is noisy.
    std::vector<double> searched, dummy;
    for (int i = 0; i < (smoke_mode() ? 1 : 5); ++i) {
        searched.push_back(run_child("--first-frame-child", "SDL_AUDIODRIVER", nullptr));
        dummy.push_back(run_child("--first-frame-child", "SDL_AUDIODRIVER", "dummy"));
    }
    std::sort(searched.begin(), searched.end());
    std::sort(dummy.begin(), dummy.end());
    const double with_search = searched[searched.size() / 2], with_dummy = dummy[dummy.size() / 2];
    std::printf("first frame of the city in a window: %.1f ms searching for a sound device, %.1f ms with "
                "SDL_AUDIODRIVER=dummy\n",
                with_search, with_dummy);
    if (with_search > 0.0 && with_dummy > 0.0)
        report_target("first_frame_sound_wait_ms", std::max(0.0, with_search - with_dummy), 30.0, true);
}

}  // namespace
