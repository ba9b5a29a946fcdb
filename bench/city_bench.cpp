// "The City KRQ" in play, headless: the briefing accepted, the player standing at the quay,
// every traffic car driving its lane, the walkers on their paths, the spawner's drones
// hovering and the clock counting. One iteration is one engine frame at 60 fps, on the one
// thread the engine runs on.
//
// city_headless_fps: frames per CPU second of that level (a minimum). The check also runs
// the level in a fresh child process and prints its peak memory: what the process held when
// the child began, and its high-water mark after loading and playing the level.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "city_play.h"
#include "missions/TrafficSystem.h"
#include "targets.h"

namespace {

// A kibibyte figure from /proc/self/status ("VmRSS", "VmHWM"); 0 if it can't be read.
long status_kib(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

void BM_CityFrame(benchmark::State& state) {
    CityInPlay city;
    if (!city.in_play()) {
        state.SkipWithError("the level did not get into play");
        return;
    }
    for (auto _ : state) city.frame();
    if (!city.in_play()) state.SkipWithError("the level left play");
    state.counters["cars"] = city.traffic ? static_cast<double>(city.traffic->carCount()) : 0.0;
    state.counters["objects"] = static_cast<double>(city.engine.objects().size());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond);

struct ChildFigures {
    long rss_at_start_kib = 0;
    long peak_kib = 0;
};

// Loads and plays the level in a child process; its figures come back through a pipe.
bool measure_child(int frames, ChildFigures& figures) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        ChildFigures f;
        f.rss_at_start_kib = status_kib("VmRSS");
        {
            CityInPlay city;
            for (int i = 0; i < frames; ++i) city.frame();
        }
        f.peak_kib = status_kib("VmHWM");
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &figures, sizeof figures);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == static_cast<ssize_t>(sizeof figures) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SHIFTBOT_TARGET_CHECK(city) {
    // The benchmark's own timing when it ran; otherwise a measurement of its own.
    double seconds = seconds_per_iteration("BM_CityFrame");
    if (seconds <= 0.0) {
        CityInPlay city;
        const int frames = smoke_mode() ? 200 : 5000;
        const double from = thread_seconds();
        for (int i = 0; i < frames; ++i) city.frame();
        seconds = city.in_play() ? (thread_seconds() - from) / frames : 0.0;
    }
    report_target("city_headless_fps", seconds > 0.0 ? 1.0 / seconds : 0.0, 2000.0, false);

    ChildFigures figures;
    if (measure_child(smoke_mode() ? 120 : 3600, figures))
        std::printf("city_headless peak memory: %.1f MiB (%.1f MiB held when the child began)\n",
                    static_cast<double>(figures.peak_kib) / 1024.0, static_cast<double>(figures.rss_at_start_kib) / 1024.0);
    else
        std::printf("city_headless peak memory: not measured (the child process failed)\n");
    std::fflush(stdout);
}

}  // namespace
