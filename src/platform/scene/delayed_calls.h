#pragma once
// Delayed calls (Behaviour::invoke): one of a behaviour's operations, due after some scaled
// seconds. Due calls run by due time, then in the order they were made; a call whose
// behaviour was removed is dropped.

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"

class Behaviour;

class DelayedCalls {
public:
    using Operation = void (Behaviour::*)();

    // Room for as many calls waiting at once as a busy level has, so scheduling allocates
    // nothing in play.
    static constexpr size_t kRoom = 256;
    DelayedCalls() {
        calls_.reserve(kRoom);
        due_calls_.reserve(kRoom);
    }

    // Calls operation on owner once scaled time reaches due.
    void schedule(Behaviour* owner, Operation operation, double due);
    // Runs every call due at now. Calls they make wait for a later run.
    void run_due(double now);
    void clear() {
        calls_.clear();
        first_ = 0;
    }
    size_t size() const { return calls_.size() - first_; }

private:
    struct Call {
        Ref<Behaviour> owner;
        Operation operation;
        double due = 0.0;
        uint64_t order = 0;
    };
    void drop_run();  // takes the places of the calls run off the front of calls_

    std::vector<Call> calls_;  // from first_ on: sorted by due time, then order; before it: run
    size_t first_ = 0;
    std::vector<Call> due_calls_;
    uint64_t next_order_ = 1;
};
