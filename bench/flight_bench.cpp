// The player rig in flight: the plane cruises with the stick held a little off centre (so
// the fly tilt, the joystick's motion and its events all run) and the follow camera tracks
// it. A cruising frame must not touch the heap.

#include <benchmark/benchmark.h>

#include <limits>

#include "alloc_counter.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/standins/joystick.h"
#include "player/FlightControllers.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "scenes/PlayerRig.h"
#include "state/RunState.h"
#include "targets.h"

namespace {

// Builds the rig, turns the robot into the plane, takes off and runs past the climb end and
// every delayed call, so the frames that follow are plain cruising.
PlayerRig cruising_plane(Engine& engine) {
    RunState::of(engine).level.CurrLevelIndex = 5;  // the plane is open from here
    RunState::of(engine).player.flymode = false;
    PlayerRig rig;
    engine.build([&] { rig = build_player_rig(); });
    engine.step();
    rig.controller->start_transformationto_Obj("plane");
    engine.run_frames(engine.fps() * 7);
    rig.controller->onflymode(true);
    engine.service<InputSystem>().hold_stick("playerjoystick", 0.3f, 0.2f);
    engine.run_frames(engine.fps() * 3);
    return rig;
}

bool still_cruising(Engine& engine, const PlayerRig& rig) {
    return RunState::of(engine).player.flymode && RunState::of(engine).planefly.plane_trans_check &&
           rig.controller->current_obj.get() == rig.forms[4] && rig.follow->target.get() == rig.forms[4];
}

void BM_FlightCruise(benchmark::State& state) {
    Engine engine(60);
    PlayerRig rig = cruising_plane(engine);
    const uint64_t allocations_before = heap_allocations();
    for (auto _ : state) engine.step();
    state.counters["allocs/frame"] =
        static_cast<double>(heap_allocations() - allocations_before) / static_cast<double>(state.iterations());
    if (!still_cruising(engine, rig)) state.SkipWithError("the plane stopped cruising");
}
BENCHMARK(BM_FlightCruise);

SHIFTBOT_TARGET_CHECK(flight) {
    Engine engine(60);
    PlayerRig rig = cruising_plane(engine);
    constexpr int kFrames = 1000;
    const uint64_t before = heap_allocations();
    engine.run_frames(kFrames);
    const double per_frame = static_cast<double>(heap_allocations() - before) / kFrames;
    // A plane that stopped cruising measured something else: that misses the target.
    report_target("flight_allocs_per_frame", still_cruising(engine, rig) ? per_frame : std::numeric_limits<double>::infinity(),
                  0.0, true);
}

}  // namespace
