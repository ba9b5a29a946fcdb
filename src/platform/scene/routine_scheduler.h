#pragma once
// The timed routines of an engine's behaviours: started at once up to their first wait,
// resumed in the frame's routine phase once their wait is over, in the order they started.

#include <cstdint>
#include <exception>
#include <vector>

#include "platform/scene/routine.h"

class Behaviour;
class DeveloperLog;
class FrameClock;

class RoutineScheduler {
public:
    RoutineScheduler(const FrameClock& clock, DeveloperLog& log) : clock_(clock), log_(log) {}
    ~RoutineScheduler() { clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs routine up to its first wait and keeps it while it waits.
    void start(Behaviour* owner, Routine routine);
    // Resumes every routine whose wait is over. Routines started meanwhile wait at least
    // until the next frame.
    void resume_due();
    // Stops every routine of owner; one that is running ends as soon as it suspends.
    void stop(const Behaviour* owner);
    // Ends every routine.
    void clear();
    // Lets go of the slots of routines that ended.
    void compact();
    // Routines waiting at the moment.
    size_t waiting() const;

private:
    struct Slot {
        Routine::Handle handle;
        const Behaviour* owner = nullptr;
        WaitKind kind = WaitKind::None;     // what it waits for, copied from its promise
        double resume_at = 0.0;             // scaled or real time from which a time wait is over
        const Awaitable* until = nullptr;   // for WaitKind::Until
        uint64_t wait_frame = 0;            // the frame in which the wait began
        bool running = false;               // inside resume(): destroy only once it suspends
        bool cancelled = false;
    };

    void resume(size_t slot_index);
    bool due(const Slot& slot) const;
    void report_failure(const Behaviour* owner, const std::exception_ptr& failure);

    const FrameClock& clock_;
    DeveloperLog& log_;
    std::vector<Slot> slots_;
    bool slots_freed_ = false;  // some slot lost its routine: compact the list
};
