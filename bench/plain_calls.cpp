/*
 * Supplies heap-allocated counters that callers reach only through PlainStep pointers, the counter
 * class being local here.
 */
#include "plain_calls.h"

namespace {
class PlainCounter : public PlainStep {
public:
    void update() override { ++updates_; }
    void late_update() override { ++late_updates_; }

private:
    long updates_ = 0;
    long late_updates_ = 0;
};
}  // namespace

std::vector<std::unique_ptr<PlainStep>> make_plain_steps(int count) {
    std::vector<std::unique_ptr<PlainStep>> steps;
    // count must not be negative: the cast would make it huge and reserve would throw.
    steps.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) steps.push_back(std::make_unique<PlainCounter>());
    return steps;
}
