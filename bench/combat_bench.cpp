// The city in combat, measured as it is played: the player fires the level's rocket button at
// a steady rate (rockets at the game's speed, hitting the cars that come up the lane, wrecks
// and explosions included), and every frame is counted.
//
// city_combat_vs_idle: a frame with 10 rockets in flight over an idle frame, same run.
// static_collider_scaling: an idle frame with 4,000 extra static colliders over an idle frame.
// physics_bridge_vs_bullet: the time of the project's own part of a fixed step (taking new
//   components, sync, write-back, contact collection) over Bullet's own step, in combat.
// allocs_per_rocket: heap allocations (operator new and Bullet's) per rocket fired, over every
//   frame of steady combat after a warm-up; hits, wrecks and explosions included.
// city_allocs_per_frame: the same per frame of steady play without firing.
// Then a table: frame cost against rockets in flight, extra static colliders and extra traffic
// cars, each doubled, with the growth of the added cost per doubling (2 is linear).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "city_play.h"
#include "platform/bullet/physics_bullet.h"
#include "scenes/CombatTemplates.h"
#include "targets.h"

namespace {

constexpr int kFps = CityInPlay::kFps;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// CPU seconds per frame over windows of frames (a whole number of shots each), the median
// of the windows.
double frame_cost(CityInPlay& city, int windows, int frames_per_window) {
    std::vector<double> costs;
    for (int w = 0; w < windows; ++w) {
        const double from = thread_seconds();
        city.run(frames_per_window);
        costs.push_back((thread_seconds() - from) / frames_per_window);
    }
    return median(costs);
}

struct Rounds {
    int windows;
    int frames;  // per window: 10 s of play, twenty shots at 10 rockets in flight
    int warm_up;
};
Rounds rounds() { return smoke_mode() ? Rounds{1, 60, 60} : Rounds{7, 10 * kFps, 12 * kFps}; }

void BM_CityCombatFrame(benchmark::State& state) {
    CityInPlay city;
    city.set_rockets_in_flight(int(state.range(0)));
    city.run(int(CombatTemplates::kRocketLifetime * kFps) + kFps);
    for (auto _ : state) city.frame();
    if (!city.in_play()) state.SkipWithError("the level left play");
    state.counters["rockets"] = city.rockets_alive();
    state.counters["cars hit"] = double(city.cars_destroyed());
}
BENCHMARK(BM_CityCombatFrame)->Arg(10)->Unit(benchmark::kMicrosecond);

// The idle city with extra static colliders.
void BM_CityPostsFrame(benchmark::State& state) {
    CityLoad load;
    load.extra_static_colliders = int(state.range(0));
    CityInPlay city(load);
    city.run(kFps);
    for (auto _ : state) city.frame();
    if (!city.in_play()) state.SkipWithError("the level left play");
}
BENCHMARK(BM_CityPostsFrame)->Arg(4000)->Unit(benchmark::kMicrosecond);

SHIFTBOT_TARGET_CHECK(combat) {
    const Rounds r = rounds();

    // Idle, then 10 rockets in flight, then idle again once the last wreck has gone.
    CityInPlay city;
    city.run(r.warm_up);
    const double idle_before = frame_cost(city, r.windows, r.frames);
    city.set_rockets_in_flight(10);
    city.run(int(CombatTemplates::kRocketLifetime * kFps) + r.warm_up);
    city.physics->set_step_timing(true);
    const uint64_t shots_before = city.shots();
    const uint64_t hits_before = city.cars_destroyed();
    const uint64_t allocations_before = all_allocations();
    const double combat = frame_cost(city, r.windows, r.frames);
    const uint64_t combat_allocations = all_allocations() - allocations_before;
    const uint64_t shots = city.shots() - shots_before;
    const uint64_t hits = city.cars_destroyed() - hits_before;
    const BulletPhysics::StepTimes times = city.physics->step_times();
    city.physics->set_step_timing(false);
    city.set_rockets_in_flight(0);
    city.run(8 * kFps);
    const double idle_after = frame_cost(city, r.windows, r.frames);
    const double idle = (idle_before + idle_after) / 2.0;
    const bool played = city.in_play();

    std::printf("city combat: idle frame %.2f us (%.2f before, %.2f after), 10 rockets in flight %.2f us; "
                "%llu shots, %llu cars destroyed\n",
                idle * 1e6, idle_before * 1e6, idle_after * 1e6, combat * 1e6, (unsigned long long)shots,
                (unsigned long long)hits);
    std::printf("city combat physics: %llu steps, own part %.2f us, Bullet's step %.2f us per step\n",
                (unsigned long long)times.steps, times.steps ? times.bridge / double(times.steps) * 1e6 : 0.0,
                times.steps ? times.bullet / double(times.steps) * 1e6 : 0.0);
    const double missed = 1e9;  // a level that left play measured something else
    report_target("city_combat_vs_idle", played && idle > 0.0 ? combat / idle : missed, 2.0, true);
    report_target("physics_bridge_vs_bullet", played && times.bullet > 0.0 ? times.bridge / times.bullet : missed, 0.3,
                  true);
    report_target("allocs_per_rocket", played && shots ? double(combat_allocations) / double(shots) : missed, 0.5, true);

    // Steady play without firing: the spawner's drones are out, traffic drives, every frame.
    {
        const int frames = r.windows * r.frames;
        const uint64_t before = all_allocations();
        city.run(frames);
        report_target("city_allocs_per_frame", played ? double(all_allocations() - before) / frames : missed, 0.0, true);
    }

    std::fflush(stdout);
}

// The idle city alone, then with 4,000 extra static colliders, each in a fresh level, by turns.
SHIFTBOT_TARGET_CHECK(static_colliders) {
    const Rounds r = rounds();
    std::vector<double> plain_costs, crowded_costs;
    bool played = true;
    for (int round = 0; round < (smoke_mode() ? 1 : 3); ++round) {
        for (int posts : {0, 4000}) {
            CityLoad load;
            load.extra_static_colliders = posts;
            CityInPlay city(load);
            city.run(r.warm_up);
            (posts ? crowded_costs : plain_costs).push_back(frame_cost(city, r.windows, r.frames));
            played = played && city.in_play();
        }
    }
    const double plain = median(plain_costs), crowded = median(crowded_costs);
    std::printf("city idle frame %.2f us, with 4000 extra static colliders %.2f us\n", plain * 1e6, crowded * 1e6);
    report_target("static_collider_scaling", played && plain > 0.0 ? crowded / plain : 1e9, 1.25, true);
    std::fflush(stdout);
}

// One row of the scaling table: the frame cost of a city with this load.
double loaded_cost(const CityLoad& load, int rockets, const Rounds& r) {
    CityInPlay city(load);
    city.set_rockets_in_flight(rockets);
    city.run(r.warm_up + (rockets ? int(CombatTemplates::kRocketLifetime * kFps) : 0));
    const double cost = frame_cost(city, std::max(1, r.windows / 2), r.frames);
    return city.in_play() ? cost : 0.0;
}

void print_series(const char* what, const std::vector<int>& values, const std::vector<double>& costs, double base) {
    std::printf("  %-24s %8s %12s %18s\n", what, "count", "frame (us)", "added growth x2");
    for (size_t i = 0; i < values.size(); ++i) {
        // An added cost within the noise (2 % of the idle frame) says nothing of growth.
        char growth[32] = "-";
        const double noise = 0.02 * base;
        if (i > 0 && values[i] == 2 * values[i - 1]) {
            if (costs[i] - base < noise && costs[i - 1] - base < noise)
                std::snprintf(growth, sizeof growth, "flat");
            else if (costs[i - 1] - base > noise)
                std::snprintf(growth, sizeof growth, "%.2f", (costs[i] - base) / (costs[i - 1] - base));
        }
        std::printf("  %-24s %8d %12.2f %18s\n", "", values[i], costs[i] * 1e6, growth);
    }
}

SHIFTBOT_TARGET_CHECK(scaling) {
    const Rounds r = rounds();
    const double base = loaded_cost({}, 0, r);
    std::printf("scaling (idle city %.2f us a frame; added growth x2: the added cost when the count doubles, "
                "2 is linear):\n",
                base * 1e6);
    const std::vector<int> rockets = smoke_mode() ? std::vector<int>{5, 10} : std::vector<int>{5, 10, 20, 40};
    const std::vector<int> posts = smoke_mode() ? std::vector<int>{1000, 2000} : std::vector<int>{1000, 2000, 4000, 8000};
    const std::vector<int> cars = smoke_mode() ? std::vector<int>{40, 80} : std::vector<int>{40, 80, 160, 320};
    std::vector<double> costs;
    for (int n : rockets) costs.push_back(loaded_cost({}, n, r));
    print_series("rockets in flight", rockets, costs, base);
    costs.clear();
    for (int n : posts) {
        CityLoad load;
        load.extra_static_colliders = n;
        costs.push_back(loaded_cost(load, 0, r));
    }
    print_series("extra static colliders", posts, costs, base);
    costs.clear();
    for (int n : cars) {
        CityLoad load;
        load.extra_traffic_cars = n;
        costs.push_back(loaded_cost(load, 0, r));
    }
    print_series("extra traffic cars", cars, costs, base);
    std::fflush(stdout);
}

}  // namespace
