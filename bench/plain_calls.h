#pragma once
// The baseline of the frame benchmark: plain virtual calls on heap objects, made in a file of
// their own so the compiler cannot see through the calls.

#include <memory>
#include <vector>

class PlainStep {
public:
    virtual ~PlainStep() = default;
    virtual void update() = 0;
    virtual void late_update() = 0;
};

// count heap objects whose two steps each bump a counter of their own.
std::vector<std::unique_ptr<PlainStep>> make_plain_steps(int count);
