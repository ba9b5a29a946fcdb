// A level under fire: 200 traffic cars with bodies drive in 20 lanes over a ground box, and a
// battery keeps 20 rockets in flight against the traffic. A rocket that reaches a car
// destroys it (explosion, wreck of six pieces); the traffic brings destroyed cars back 3 s
// later. The engine runs at 50 frames a second, so every frame holds one fixed step.
//
// level_vs_bare_physics: one whole engine frame against the bare Bullet step of the same
// world, the two interleaved frame by frame and compared by their medians.
// level_allocs_per_frame: heap allocations, through operator new or Bullet's own allocator,
// per frame in which no rocket or wreck was created (rockets, wrecks and explosions are
// still removed in those frames, and cars come back), once the level has warmed up.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "combat/DamageManager.h"
#include "combat/Rocketbombing.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/bullet/physics_bullet.h"
#include "player/RoboTransformControler.h"
#include "scenes/CombatTemplates.h"
#include "targets.h"

namespace {

// Bullet allocates through its own functions; count those too.
std::atomic<uint64_t> g_bullet_allocations{0};
void* bullet_alloc(size_t size) {
    g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void bullet_free(void* p) { std::free(p); }
[[maybe_unused]] const bool g_bullet_counted = [] {
    btAlignedAllocSetCustom(bullet_alloc, bullet_free);
    return true;
}();

uint64_t all_allocations() { return heap_allocations() + g_bullet_allocations.load(std::memory_order_relaxed); }

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kFps = 50;
constexpr int kLanes = 20;
constexpr int kCarsPerLane = 10;
constexpr float kLaneEnd = 110.0f;  // lanes run from -110 to +110 along Z
constexpr float kCarSpeed = 8.0f;
constexpr float kRespawnDelay = 3.0f;
constexpr int kRocketsInFlight = 20;
constexpr float kRocketSpeed = 10.0f;

float lane_x(int lane) { return -95.0f + 10.0f * float(lane); }

// Keeps one car driving up its lane, and back to the start past the end.
class TrafficDriver : public Behaviour {
public:
    Rigidbody* body = nullptr;
    void update() override {
        const Vector3 v = body->velocity();
        body->set_velocity(Vector3(0.0f, v.y, kCarSpeed));
        Transform* t = transform();
        const Vector3 at = t->position();
        if (at.z > kLaneEnd) t->set_position(Vector3(at.x, at.y, at.z - 2.0f * kLaneEnd));
    }
};

// Brings destroyed (hidden) cars back at the start of their lane.
class TrafficPool : public Behaviour {
public:
    std::vector<GameObject*> cars;
    std::vector<double> hidden_since;
    void update() override {
        const double now = Time::time();
        for (size_t i = 0; i < cars.size(); ++i) {
            GameObject* car = cars[i];
            if (car->active_self()) {
                hidden_since[i] = -1.0;
            } else if (hidden_since[i] < 0.0) {
                hidden_since[i] = now;
            } else if (now - hidden_since[i] >= kRespawnDelay) {
                const Vector3 at = car->transform()->position();
                car->transform()->set_position(Vector3(at.x, 0.0f, -kLaneEnd));
                car->get_component<Rigidbody>()->set_velocity(Vector3(0.0f));
                car->set_active(true);
            }
        }
    }
};

// Fires one rocket every lifetime / 20 seconds, lane after lane, against the traffic; every
// other rocket flies over the cars.
class RocketBattery : public Behaviour {
public:
    std::vector<Rocketbombing*> launchers;
    uint64_t fired_in_frame = 0;
    int rush = 1;  // rockets in flight, as a multiple of kRocketsInFlight
    void update() override {
        const double interval = CombatTemplates::kRocketLifetime / (kRocketsInFlight * rush);
        while (next_ <= Time::time() + 1e-9) {
            launchers[index_ % launchers.size()]->onfirerocket();
            ++index_;
            next_ += interval;
            fired_in_frame = Time::frame_count();
        }
    }

private:
    double next_ = 0.0;
    size_t index_ = 0;
};

struct LevelFixture {
    Engine engine{kFps};
    BulletPhysics* physics = nullptr;
    RocketBattery* battery = nullptr;

    LevelFixture() {
        auto system = std::make_unique<BulletPhysics>(engine);
        physics = system.get();
        engine.set_physics(std::move(system));
        RoboTransformControler::carshitcount = 0;
        engine.build([&] {
            GameObject* ground = GameObject::create("Ground");
            ground->transform()->set_position(Vector3(0.0f, -0.5f, 0.0f));
            ground->add_component<BoxCollider>()->size = Vector3(400.0f, 1.0f, 400.0f);

            GameObject* controls = GameObject::create("controls");
            controls->set_tag("controls");
            TrafficPool* pool = controls->add_component<TrafficPool>();
            battery = controls->add_component<RocketBattery>();
            for (int lane = 0; lane < kLanes; ++lane) {
                for (int i = 0; i < kCarsPerLane; ++i) {
                    const Vector3 at(lane_x(lane), 0.0f, -kLaneEnd + 22.0f * float(i) + 2.0f * float(lane % 3));
                    GameObject* car = instantiate(CombatTemplates::TrafficCar(), at, math::identity());
                    car->add_component<TrafficDriver>()->body = car->get_component<Rigidbody>();
                    pool->cars.push_back(car);
                }
                GameObject* muzzle = GameObject::create("rocketnozzle");
                muzzle->transform()->set_position(Vector3(lane_x(lane), lane % 2 ? 3.0f : 0.7f, kLaneEnd + 2.0f));
                muzzle->transform()->set_euler_angles(Vector3(0.0f, 180.0f, 0.0f));  // against the traffic
                Rocketbombing* launcher = muzzle->add_component<Rocketbombing>();
                launcher->bullet = &CombatTemplates::Rocket();
                launcher->muzzlePoint = muzzle;
                launcher->speed = kRocketSpeed;
                battery->launchers.push_back(launcher);
            }
            pool->hidden_since.assign(pool->cars.size(), -1.0);
        });
        // Every list, pool and cache (the engine's, the physics records', Bullet's island and
        // solver arrays) grows to its size first: 30 s of a rush with twice the rockets, so
        // that normal play stays below those high-water marks, then 30 s of normal play.
        const int seconds = smoke_mode() ? 3 : 30;
        battery->rush = 2;
        engine.run_frames(seconds * kFps);
        battery->rush = 1;
        engine.run_frames(seconds * kFps);
    }

    // True if the frame just run created a rocket or a wreck.
    bool created(int hits_before) const {
        return battery->fired_in_frame == engine.frame_count() || RoboTransformControler::carshitcount != hits_before;
    }
};

int count_named(const Engine& engine, const char* name) {
    int n = 0;
    for (const auto& o : engine.objects()) n += o->name() == name && !o->removal_pending();
    return n;
}

void BM_LevelFrame(benchmark::State& state) {
    LevelFixture level;
    for (auto _ : state) level.engine.step();
    state.counters["rockets"] = count_named(level.engine, "Rocket");
    state.counters["bodies"] = level.physics->objects_in_world();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelBareStep(benchmark::State& state) {
    LevelFixture level;
    btDiscreteDynamicsWorld& world = level.physics->world();
    // The frames keep the level going (drivers, rockets, pool); only the bare step is timed.
    for (auto _ : state) {
        state.PauseTiming();
        level.engine.step();
        state.ResumeTiming();
        world.stepSimulation(Engine::kFixedStep, 0, Engine::kFixedStep);
    }
}
BENCHMARK(BM_LevelBareStep)->Unit(benchmark::kMicrosecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

SHIFTBOT_TARGET_CHECK(level) {
    LevelFixture level;
    btDiscreteDynamicsWorld& world = level.physics->world();
    const int rounds = smoke_mode() ? 100 : 3000;

    std::vector<double> frame_seconds, bare_seconds;
    frame_seconds.reserve(size_t(rounds));
    bare_seconds.reserve(size_t(rounds));
    uint64_t counted_frames = 0, counted_allocations = 0;
    int rockets_min = 1 << 30, rockets_max = 0;
    const int hits_at_start = RoboTransformControler::carshitcount;
    for (int i = 0; i < rounds; ++i) {
        const int hits = RoboTransformControler::carshitcount;
        const uint64_t allocations = all_allocations();
        const double t0 = thread_seconds();
        level.engine.step();
        const double t1 = thread_seconds();
        const uint64_t made = all_allocations() - allocations;
        if (!level.created(hits)) {
            ++counted_frames;
            counted_allocations += made;
        }
        world.stepSimulation(Engine::kFixedStep, 0, Engine::kFixedStep);
        const double t2 = thread_seconds();
        frame_seconds.push_back(t1 - t0);
        bare_seconds.push_back(t2 - t1);
        const int rockets = count_named(level.engine, "Rocket");
        rockets_min = std::min(rockets_min, rockets);
        rockets_max = std::max(rockets_max, rockets);
    }
    const double frame = median(frame_seconds), bare = median(bare_seconds);
    std::printf("level: frame %.1f us, bare Bullet step %.1f us (medians of %d); %d..%d rockets in flight; "
                "%d cars destroyed; %llu frames without creations\n",
                frame * 1e6, bare * 1e6, rounds, rockets_min, rockets_max,
                RoboTransformControler::carshitcount - hits_at_start, (unsigned long long)counted_frames);
    if (bare > 0.0) report_target("level_vs_bare_physics", frame / bare, 1.25, true);
    report_target("level_allocs_per_frame",
                  counted_frames ? double(counted_allocations) / double(counted_frames) : 0.0, 0.0, true);
}

}  // namespace
