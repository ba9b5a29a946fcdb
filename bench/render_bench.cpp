// The city level drawn off-screen at 1280 x 720 (SDL's offscreen driver; on these machines
// Mesa's llvmpipe renders in software), in play: the briefing accepted, the camera behind the
// player at the quay.
//
// city_render_fps: frames per second of wall-clock time with llvmpipe on every core.
// render_one_thread_fps: the same with the rasteriser on one thread (LP_NUM_THREADS=1, in a
//   child process, since Mesa reads it once), for machines with few cores.
// city_triangles_per_frame: triangles the city view asks the rasteriser for (a count).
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
#include <string>
#include <thread>
#include <vector>

#include "app/ScriptRunner.h"
#include "city_play.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/gl/scene_renderer.h"
#include "platform/scene/engine.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_session.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "targets.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct OffscreenCity {
    Engine engine{60};
    Window window;
    bool ok = false;
    OffscreenCity() {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        WindowOptions options;
        options.offscreen = true;
        options.width = kWidth;
        options.height = kHeight;
        std::string error;
        ok = window.open(engine, options, error);
        if (!ok) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        RunState::of(engine).level.CurrLevelIndex = 0;
        register_build_list(engine);
        engine.load_scene_now(SceneList::CityLevel);
        ScriptRunner runner(engine);
        const ScriptResult started = runner.run("seconds 3\nclick btn_StartMission\nseconds 2\n");
        if (!started.ok) std::fprintf(stderr, "render bench: %s\n", started.message.c_str());
    }
    void frame() {
        engine.step();
        window.present();
        gl.Finish();  // the frame counts once it is drawn, not when it is queued
    }
    // Wall-clock frames: llvmpipe draws on worker threads, which CPU time of this thread misses.
    double fps(int frames) {
        for (int i = 0; i < 5; ++i) frame();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame();
        return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

int render_frames() { return smoke_mode() ? 10 : 240; }

void BM_CityRender(benchmark::State& state) {
    OffscreenCity city;
    if (!city.ok) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    for (auto _ : state) city.frame();
    state.counters["shapes"] = static_cast<double>(city.window.renderer().last_instances());
    state.counters["draws"] = static_cast<double>(city.window.renderer().last_draw_calls());
}
BENCHMARK(BM_CityRender)->UseRealTime()->Unit(benchmark::kMillisecond);

// The child's side: prints the figure for the parent and ends.
int render_fps_child() {
    OffscreenCity city;
    if (!city.ok) return 1;
    std::printf("%f\n", city.fps(render_frames()));
    return 0;
}
[[maybe_unused]] const bool g_child = register_child_mode("--render-fps-child", &render_fps_child);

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

// Runs this program again in child mode flag with one environment variable set (value
// nullptr: unset) and reads the number it prints; 0 if it fails.
double run_child(const char* flag, const char* variable, const char* value) {
    int fds[2];
    if (pipe(fds) != 0) return 0.0;
    const pid_t pid = fork();
    if (pid < 0) return 0.0;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The game's own lines (no sound, and so on) are not the figure.
        if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
        const char* smoke = smoke_mode() ? "--smoke" : nullptr;
        execl("/proc/self/exe", "shiftbot_bench", flag, smoke, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(out.c_str()) : 0.0;
}

SHIFTBOT_TARGET_CHECK(city_render_fps) {
    {
        OffscreenCity city;
        if (!city.ok) return;
        const double fps = city.fps(render_frames());
        std::printf("city_render_fps: %zu shapes drawn, %zu draw calls, %zu triangles, %s\n",
                    city.window.renderer().last_instances(), city.window.renderer().last_draw_calls(),
                    city.window.renderer().last_triangles(), city.window.renderer().gl_description().c_str());
        report_target("city_render_fps", fps, 60.0, false);
    }
    const double one = run_child("--render-fps-child", "LP_NUM_THREADS", "1");
    std::printf("render_one_thread_fps: llvmpipe on 1 thread (this machine has %u cores)\n",
                std::thread::hardware_concurrency());
    report_target("render_one_thread_fps", one, 60.0, false);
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

// Headless: the shapes the renderer would gather for the city view, as a count.
SHIFTBOT_TARGET_CHECK(city_triangles) {
    CityInPlay city;
    city.run(60);
    const ViewSetup view = view_for_scene(float(kWidth) / float(kHeight));
    SceneBatches batches;
    batches.gather(view.projection * view.view, view.eye, 0);
    const size_t full_detail = batches.triangles();
    batches.gather(view.projection * view.view, view.eye, kHeight);
    std::printf("city_triangles_per_frame: %zu with every shape in full detail; %zu shapes outside the view, "
                "%zu under a pixel\n",
                full_detail, batches.culled, batches.too_small);
    report_target("city_triangles_per_frame", double(batches.triangles()), 12000.0, true);
}

}  // namespace
