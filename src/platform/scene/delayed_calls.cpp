/*
 * Calls are kept sorted as they are inserted, so those due form a prefix that a run can cut off
 * and execute.
 */
#include "platform/scene/delayed_calls.h"

#include <algorithm>

#include "platform/scene/behaviour.h"

void DelayedCalls::schedule(Behaviour* owner, Operation operation, double due) {
    Call call{Ref<Behaviour>(owner), operation, due, next_order_++};
    auto later = std::upper_bound(calls_.begin(), calls_.end(), call, [](const Call& a, const Call& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    // A new call goes behind equal due times: with 1, 2, 3 waiting, another 2 lands at index 2.
    calls_.insert(later, call);
}

void DelayedCalls::run_due(double now) {
    // Take the due calls out first: a call may schedule new ones.
    size_t due = 0;
    while (due < calls_.size() && calls_[due].due <= now) ++due;
    if (due == 0) return;
    due_calls_.assign(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(due));
    calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(due));
    for (const Call& call : due_calls_) {
        // Looked up just before each call, since an earlier one in the batch may have removed this
        // owner.
        Behaviour* owner = call.owner.get();
        if (owner && owner->state() != BehaviourState::Destroyed) (owner->*call.operation)();
    }
    due_calls_.clear();
}
