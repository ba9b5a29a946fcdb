#include "platform/scene/frame_clock.h"

#include <cmath>

uint64_t FrameClock::fixed_steps_due() const {
    return static_cast<uint64_t>(std::floor(scaled_time_ * kFixedStepsPerSecond + 1e-6));
}

// Durations arrive as floats (6.3f is 6.3000002), so the end is brought forward by a margin
// far below a frame: a wait ends on the frame its duration names, every time (2.5 s = 150
// frames at 60 fps).
double FrameClock::wait_end(double start, double seconds) {
    return start + seconds - 1e-6 * (1.0 + std::abs(seconds));
}
