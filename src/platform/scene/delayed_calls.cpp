#include "platform/scene/delayed_calls.h"

#include <algorithm>

#include "platform/scene/behaviour.h"

void DelayedCalls::schedule(Behaviour* owner, Operation operation, double due) {
    // Full with calls already run in front: those places are taken back before the list
    // would grow.
    if (first_ > 0 && calls_.size() == calls_.capacity()) drop_run();
    Call call{Ref<Behaviour>(owner), operation, due, next_order_++};
    auto later = std::upper_bound(calls_.begin() + static_cast<std::ptrdiff_t>(first_), calls_.end(), call,
                                  [](const Call& a, const Call& b) { return a.due < b.due || (a.due == b.due && a.order < b.order); });
    calls_.insert(later, call);
}

void DelayedCalls::run_due(double now) {
    // Take the due calls out first: a call may schedule new ones.
    size_t due = first_;
    while (due < calls_.size() && calls_[due].due <= now) ++due;
    if (due == first_) return;
    due_calls_.assign(calls_.begin() + static_cast<std::ptrdiff_t>(first_), calls_.begin() + static_cast<std::ptrdiff_t>(due));
    // The due calls are the first ones: the list starts later instead of moving every call
    // still waiting (as many as the shots of the last seconds) each time one comes due. The
    // places run are taken back once they are as many as the calls waiting.
    first_ = due;
    if (2 * first_ >= calls_.size()) drop_run();
    for (const Call& call : due_calls_) {
        Behaviour* owner = call.owner.get();
        if (owner && owner->state() != BehaviourState::Destroyed) (owner->*call.operation)();
    }
    due_calls_.clear();
}

void DelayedCalls::drop_run() {
    calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
}
