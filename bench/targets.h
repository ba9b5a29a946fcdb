#pragma once
// Targets: the figures a benchmark promises, printed by shiftbot_bench as its last lines
//   target NAME: MEASURED (limit LIMIT) ok|missed
//
// A benchmark file registers a check with SHIFTBOT_TARGET_CHECK; the checks run after every
// benchmark has run, read the timings they need and call report_target.
//
//   SHIFTBOT_TARGET_CHECK(flight_ratio) {
//       report_target("flight_vs_plain", seconds_per_iteration("BM_Flight") /
//                                        seconds_per_iteration("BM_Plain"), 2.0, true);
//   }

#include <string>

// Records one target line. is_maximum: the measured figure must not exceed limit; otherwise
// it must reach at least limit.
void report_target(const std::string& name, double measured, double limit, bool is_maximum);
// The same for a figure with a unit, printed after both numbers ("12 KiB (limit 64 KiB)").
void report_target(const std::string& name, double measured, double limit, bool is_maximum, const std::string& unit);

// CPU seconds per iteration of a benchmark that ran in this program, by its full name
// ("BM_Frame", "BM_Level/8"); 0 if it did not run (filtered out, or failed).
double seconds_per_iteration(const std::string& benchmark_name);

// True when the program runs in smoke mode (--smoke): every benchmark runs briefly, so
// timings are rough; checks may use fewer rounds for their own measurements.
bool smoke_mode();

// A mode the program runs instead of the benchmarks when its first argument is flag (for a
// measurement made in a child process); returns the exit code.
using ChildMode = int (*)();
bool register_child_mode(const char* flag, ChildMode mode);

using TargetCheck = void (*)();
// Adds a check to run after the benchmarks; returns true so it can initialise a static.
bool register_target_check(const char* name, TargetCheck check);

#define SHIFTBOT_TARGET_CHECK(name)                                                 \
    static void name##_target_check();                                              \
    [[maybe_unused]] static const bool name##_target_registered =                  \
        register_target_check(#name, &name##_target_check);                         \
    static void name##_target_check()
