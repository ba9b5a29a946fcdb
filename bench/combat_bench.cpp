// The city in combat, measured as it is played: the player fires the level's rocket button at
// a steady rate (rockets at the game's speed, hitting the cars that come up the lane, wrecks
// and explosions included) and holds the weapon's fire button; every frame is counted.
//
// combat_vs_idle: a frame with 10 rockets in flight and the weapon held over an idle frame of
//   the same level before its first shot.
// frame_vs_stock_bullet: the game's whole frame in that combat over stock Bullet stepping
//   copies of the same bodies and making the same queries: rays, sphere sweeps, overlaps
//   (stock_bullet.h).
// ray_vs_stock_bullet: the game's ray cast over stock Bullet's, the rays of that combat.
// combat_allocs_first_20s: heap allocations (operator new and Bullet's) in the first 20 s of
//   combat of a freshly loaded level.
// held_weapon_allocs_per_frame: the same per frame with only the weapon held.
// city_allocs_per_frame: the same per frame of steady play without firing.
// rocket_scaling_growth: frame cost against rockets in flight, 5 to 160, each doubled; the
//   largest growth of the added cost per doubling (2 is linear). The rows (and the idle city
//   they are measured against) are measured in rounds, a window of each in turn, so that the
//   machine's load drifting over the run falls on every row alike. The table also doubles
//   extra traffic cars.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "city_play.h"
#include "platform/bullet/physics_bullet.h"
#include "stock_bullet.h"
#include "scenes/CombatTemplates.h"
#include "targets.h"

namespace {

constexpr int kFps = CityInPlay::kFps;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// CPU seconds per frame over windows of frames (a whole number of shots each), the median
// of the windows; the frames' allocations (not this function's) are added to *allocations.
double frame_cost(CityInPlay& city, int windows, int frames_per_window, uint64_t* allocations = nullptr) {
    std::vector<double> costs;
    for (int w = 0; w < windows; ++w) {
        const uint64_t before = all_allocations();
        const double from = thread_seconds();
        city.run(frames_per_window);
        const double seconds = thread_seconds() - from;
        if (allocations) *allocations += all_allocations() - before;
        costs.push_back(seconds / frames_per_window);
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

// The level as a player meets it: idle first, then combat (ten rockets in flight, the weapon
// held). The game's frames are measured against stock Bullet stepping copies of the same
// bodies and casting the same rays, and every allocation from the first shot is counted.
SHIFTBOT_TARGET_CHECK(combat) {
    const Rounds r = rounds();
    const double missed = 1e9;  // a level that left play measured something else

    CityInPlay city;
    city.run(kFps);
    const double idle = frame_cost(city, r.windows, r.frames);

    // The first 20 s of combat in the freshly loaded level: nothing was fired before.
    const int first_frames = smoke_mode() ? 2 * kFps : 20 * kFps;
    const bool tracing = alloc_tracing_asked();
    if (tracing) alloc_trace_begin();
    const uint64_t first_before = all_allocations();
    city.set_rockets_in_flight(10);
    city.hold_weapon(true);
    city.run(first_frames);
    const uint64_t first_allocations = all_allocations() - first_before;
    if (tracing) alloc_trace_end("the first 20 s of combat");

    // Steady combat: frame cost and allocations.
    const uint64_t shots_before = city.shots(), hits_before = city.cars_destroyed();
    const size_t weapon_shots_before = city.weapon_shots();
    if (tracing) alloc_trace_begin();
    uint64_t combat_allocations = 0;
    const double combat = frame_cost(city, r.windows, r.frames, &combat_allocations);
    const double combat_allocations_per_frame = double(combat_allocations) / (r.windows * r.frames);
    if (tracing) alloc_trace_end("steady combat");
    const int rockets = city.rockets_alive();
    const size_t weapon_shots = city.weapon_shots() - weapon_shots_before;

    // The same combat, frame by frame beside stock Bullet.
    StockBullet stock(*city.physics);
    double game_seconds = 0.0, stock_seconds = 0.0;
    size_t steps = 0, rays = 0, sweeps = 0, overlaps = 0;
    std::vector<CastRay> all_rays;
    city.physics->recording = true;
    const int side_frames = smoke_mode() ? 60 : r.windows * r.frames / 2;
    for (int i = 0; i < side_frames; ++i) {
        city.physics->clear_record();
        double from = thread_seconds();
        city.frame();
        game_seconds += thread_seconds() - from;
        stock.sync();
        from = thread_seconds();
        for (float dt : city.physics->steps) stock.step(dt);
        for (const CastRay& ray : city.physics->rays) stock.cast(ray);
        for (const CastSphere& sweep : city.physics->sweeps) stock.cast(sweep);
        for (const OverlapSphere& overlap : city.physics->overlaps) stock.overlap(overlap);
        stock_seconds += thread_seconds() - from;
        steps += city.physics->steps.size();
        rays += city.physics->rays.size();
        sweeps += city.physics->sweeps.size();
        overlaps += city.physics->overlaps.size();
        if (all_rays.size() < 20000) all_rays.insert(all_rays.end(), city.physics->rays.begin(), city.physics->rays.end());
    }
    city.physics->recording = false;

    // The rays again, over the world as it stands: the game's cast, then stock Bullet's.
    stock.sync();
    std::vector<double> game_rays, stock_rays;
    int game_hits = 0, stock_hits = 0;
    for (int round = 0; round < (smoke_mode() ? 1 : 7) && !all_rays.empty(); ++round) {
        double from = thread_seconds();
        for (const CastRay& ray : all_rays) {
            RaycastHit hit;
            game_hits += city.physics->BulletPhysics::raycast(ray.origin, ray.direction, hit, ray.max_distance, ray.ignore);
        }
        game_rays.push_back((thread_seconds() - from) / double(all_rays.size()));
        from = thread_seconds();
        for (const CastRay& ray : all_rays) stock_hits += stock.cast(ray);
        stock_rays.push_back((thread_seconds() - from) / double(all_rays.size()));
    }

    // The weapon alone, held: every frame, its shots, flashes, tracers and hits.
    city.set_rockets_in_flight(0);
    city.run(int(CombatTemplates::kRocketLifetime * kFps) + kFps);
    const int held_frames = smoke_mode() ? 120 : 20 * kFps;
    if (tracing) alloc_trace_begin();
    const uint64_t held_before = all_allocations();
    city.run(held_frames);
    const double held_allocations = double(all_allocations() - held_before) / held_frames;
    if (tracing) alloc_trace_end("the weapon held alone");
    city.hold_weapon(false);
    const bool played = city.in_play();

    std::printf("city combat: idle frame %.2f us before combat; %d rockets in flight and the weapon held %.2f us; "
                "%llu rockets and %zu weapon shots fired, %llu cars destroyed; %.2f allocations a frame\n",
                idle * 1e6, rockets, combat * 1e6, (unsigned long long)(city.shots() - shots_before), weapon_shots,
                (unsigned long long)(city.cars_destroyed() - hits_before), combat_allocations_per_frame);
    std::printf("city combat beside stock Bullet (%d frames, %zu fixed steps, %zu rays, %zu sphere sweeps, %zu "
                "overlaps, %d objects): the game's frame %.2f us, stock Bullet's steps and queries %.2f us\n",
                side_frames, steps, rays, sweeps, overlaps, stock.objects(), game_seconds / side_frames * 1e6,
                stock_seconds / side_frames * 1e6);
    std::printf("ray cast over the city in combat (%zu rays, %d and %d hits): the game's %.3f us, stock Bullet's %.3f us\n",
                all_rays.size(), game_hits, stock_hits, median(game_rays) * 1e6, median(stock_rays) * 1e6);
    report_target("combat_vs_idle", played && idle > 0.0 ? combat / idle : missed, 1.6, true);
    report_target("frame_vs_stock_bullet", played && stock_seconds > 0.0 ? game_seconds / stock_seconds : missed, 1.2, true);
    report_target("ray_vs_stock_bullet",
                  played && median(stock_rays) > 0.0 ? median(game_rays) / median(stock_rays) : missed, 1.0, true);
    report_target("combat_allocs_first_20s", played ? double(first_allocations) : missed, 0.0, true);
    report_target("held_weapon_allocs_per_frame", played ? held_allocations : missed, 0.0, true);

    // Steady play without firing: the spawner's drones are out, traffic drives, every frame.
    {
        city.run(int(CombatTemplates::kRocketLifetime * kFps));
        const int frames = r.windows * r.frames;
        const uint64_t before = all_allocations();
        city.run(frames);
        report_target("city_allocs_per_frame", played ? double(all_allocations() - before) / frames : missed, 0.0, true);
    }
    std::fflush(stdout);
}

// One row of the scaling table: the frame cost of a city with this load, and the rockets in
// flight on average while it was measured.
struct Loaded {
    double cost = 0.0;
    double rockets = 0.0;
};
struct Row {
    CityLoad load;
    int rockets = 0;
};

// The rows' cities are loaded and played in first, each with its load, then measured in
// rounds: a round runs one window of every row in turn, and a row's cost is the median of its
// windows. The machine's load drifts over a run; measured so, a busy stretch falls on every
// row alike instead of on the rows that happened to be measured in it. Every frame of every
// window is counted, in the real level, by the same rule for every row.
std::vector<Loaded> loaded_costs(const std::vector<Row>& rows, const Rounds& r) {
    std::vector<std::unique_ptr<CityInPlay>> cities;
    for (const Row& row : rows) {
        cities.push_back(std::make_unique<CityInPlay>(row.load));
        CityInPlay& city = *cities.back();
        city.set_rockets_in_flight(row.rockets);
        city.run(r.warm_up + (row.rockets ? int(CombatTemplates::kRocketLifetime * kFps) : 0));
    }
    std::vector<std::vector<double>> costs(rows.size());
    std::vector<double> in_flight(rows.size(), 0.0);
    for (int w = 0; w < r.windows; ++w)
        for (size_t i = 0; i < rows.size(); ++i) {
            costs[i].push_back(frame_cost(*cities[i], 1, r.frames));
            in_flight[i] += cities[i]->rockets_alive();
        }
    std::vector<Loaded> out;
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back(cities[i]->in_play() ? Loaded{median(costs[i]), in_flight[i] / r.windows} : Loaded{});
    return out;
}

// The growth of the added cost when the count doubles (2 is linear), from two rows whose
// counts need not be exactly twice apart; 0 when the added cost is within the noise (2 % of
// the base frame).
double growth_per_doubling(double count0, double cost0, double count1, double cost1, double base) {
    const double noise = 0.02 * base;
    if (cost0 - base < noise || count0 <= 0.0 || count1 <= count0) return 0.0;
    const double added = std::max(cost1 - base, 0.0) / (cost0 - base);
    return std::pow(added, 1.0 / std::log2(count1 / count0));
}

// Prints a series; returns its largest growth per doubling.
double print_series(const char* what, const std::vector<double>& counts, const std::vector<Loaded>& rows, double base) {
    std::printf("  %-24s %8s %12s %18s\n", what, "count", "frame (us)", "added growth x2");
    double largest = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        char growth[32] = "-";
        if (i > 0) {
            const double g = growth_per_doubling(counts[i - 1], rows[i - 1].cost, counts[i], rows[i].cost, base);
            std::snprintf(growth, sizeof growth, g > 0.0 ? "%.2f" : "flat", g);
            largest = std::max(largest, g);
        }
        std::printf("  %-24s %8.1f %12.2f %18s\n", "", counts[i], rows[i].cost * 1e6, growth);
    }
    return largest;
}

SHIFTBOT_TARGET_CHECK(scaling) {
    const Rounds r = rounds();
    const std::vector<int> rockets = smoke_mode() ? std::vector<int>{5, 10} : std::vector<int>{5, 10, 20, 40, 80, 160};
    const std::vector<int> cars = smoke_mode() ? std::vector<int>{40, 80} : std::vector<int>{40, 80, 160, 320};

    // The idle city first in each series, measured in the same rounds as its rows.
    std::vector<Row> rocket_rows{Row{}};
    for (int n : rockets) rocket_rows.push_back(Row{{}, n});
    std::vector<Loaded> rows = loaded_costs(rocket_rows, r);
    const double base = rows.front().cost;
    std::printf("scaling (idle city %.2f us a frame; added growth x2: the added cost when the count doubles, "
                "2 is linear):\n",
                base * 1e6);
    bool played = true;
    for (const Loaded& row : rows) played = played && row.cost > 0.0;
    rows.erase(rows.begin());
    std::vector<double> counts;
    for (const Loaded& row : rows) counts.push_back(row.rockets);  // in flight, as measured
    const double rocket_growth = print_series("rockets in flight", counts, rows, base);

    std::vector<Row> car_rows{Row{}};
    for (int n : cars) {
        Row row;
        row.load.extra_traffic_cars = n;
        car_rows.push_back(row);
    }
    rows = loaded_costs(car_rows, r);
    const double car_base = rows.front().cost;
    rows.erase(rows.begin());
    counts.assign(cars.begin(), cars.end());
    print_series("extra traffic cars", counts, rows, car_base);
    report_target("rocket_scaling_growth", played && base > 0.0 ? rocket_growth : 1e9, 2.05, true);
    std::fflush(stdout);
}

}  // namespace
