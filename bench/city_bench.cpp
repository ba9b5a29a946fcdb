// "The City KRQ" in play, headless: the briefing accepted, the player standing at the quay,
// every traffic car driving its lane, the walkers on their paths, the spawner's drones
// hovering and the clock counting. One iteration is one engine frame at 60 fps, on the one
// thread the engine runs on.
//
// city_headless_fps: frames per CPU second of that level (a minimum). The check also runs
// the level in a fresh process (this program run again) and prints its peak memory: what the
// process held when it began, and its high-water mark after loading and playing the level.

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

#include "child_process.h"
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

// The child's side: loads and plays the level in a fresh process, then prints what the
// process held when it began and its high-water mark, in KiB.
int city_memory_child() {
    const long at_start = status_kib("VmRSS");
    {
        CityInPlay city;
        city.run(smoke_mode() ? 120 : 3600);
    }
    std::printf("%ld %ld\n", at_start, status_kib("VmHWM"));
    return 0;
}
[[maybe_unused]] const bool g_memory_child = register_child_mode("--city-memory-child", &city_memory_child);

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

    long at_start = 0, peak = 0;
    if (std::sscanf(child_output("--city-memory-child").c_str(), "%ld %ld", &at_start, &peak) == 2)
        std::printf("city_headless peak memory: %.1f MiB (%.1f MiB held when the fresh process began)\n",
                    static_cast<double>(peak) / 1024.0, static_cast<double>(at_start) / 1024.0);
    else
        std::printf("city_headless peak memory: not measured (the child process failed)\n");
    std::fflush(stdout);
}

}  // namespace
