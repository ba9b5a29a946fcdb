// One engine frame against the same number of plain virtual calls, and the heap allocations
// of a steady-state frame.
//
// The scene: 1,000 behaviours with update and late_update that each bump a counter, and 100
// timed routines that wait far into the future. A frame makes 2,000 per-frame calls, so its
// baseline is a loop of 2,000 virtual calls on heap objects.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "plain_calls.h"
#include "platform/scene/engine.h"
#include "targets.h"

namespace {

constexpr int kBehaviours = 1000;
constexpr int kWaitingRoutines = 100;

class CountingBehaviour : public Behaviour {
public:
    void update() override { ++updates; }
    void late_update() override { ++late_updates; }
    long updates = 0;
    long late_updates = 0;
};

Routine wait_forever() { co_await wait_seconds(1e9); }

// Builds the scene and runs a few frames, so every list the engine keeps has its size.
void build_frame_scene(Engine& engine) {
    engine.build([] {
        for (int i = 0; i < kBehaviours; ++i)
            GameObject::create("Counter " + std::to_string(i))->add_component<CountingBehaviour>();
    });
    engine.step();
    int started = 0;
    for (const auto& object : engine.objects()) {
        if (started == kWaitingRoutines) break;
        object->get_component<CountingBehaviour>()->start_routine(wait_forever());
        ++started;
    }
    engine.run_frames(10);
}

void BM_Frame(benchmark::State& state) {
    Engine engine(60);
    build_frame_scene(engine);
    const uint64_t allocations_before = heap_allocations();
    for (auto _ : state) engine.step();
    const uint64_t allocations = heap_allocations() - allocations_before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (engine.waiting_routines() != kWaitingRoutines) state.SkipWithError("routines stopped waiting");
}
BENCHMARK(BM_Frame);

void BM_PlainLoop(benchmark::State& state) {
    auto steps = make_plain_steps(kBehaviours);
    for (auto _ : state) {
        for (auto& step : steps) step->update();
        for (auto& step : steps) step->late_update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop);

SHIFTBOT_TARGET_CHECK(frame) {
    const double frame = seconds_per_iteration("BM_Frame");
    const double plain = seconds_per_iteration("BM_PlainLoop");
    if (frame > 0.0 && plain > 0.0) report_target("frame_vs_plain_loop", frame / plain, 3.0, true);

    // Counted apart from the timing runs: a steady-state frame must not touch the heap.
    Engine engine(60);
    build_frame_scene(engine);
    const int frames = smoke_mode() ? 100 : 2000;
    const uint64_t before = heap_allocations();
    engine.run_frames(frames);
    const double per_frame = static_cast<double>(heap_allocations() - before) / frames;
    report_target("engine_allocs_per_frame", per_frame, 0.0, true);
}

}  // namespace
