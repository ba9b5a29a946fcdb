#include "platform/scene/frame_clock.h"

#include <algorithm>
#include <cmath>

void FrameClock::advance(uint32_t late_us) {
    late_us_ = std::min(late_us, max_late_us());
    ++frame_count_;
    scaled_frames_ += time_scale_;
    late_real_us_ += late_us_;
    late_scaled_us_ += static_cast<double>(time_scale_) * late_us_;
    real_time_ = static_cast<double>(frame_count_) / fps_;
    scaled_time_ = scaled_frames_ / fps_;
    if (late_us_ == 0) {  // on schedule: exactly as a headless frame
        delta_time_ = time_scale_ / static_cast<float>(fps_);
        unscaled_delta_time_ = 1.0f / static_cast<float>(fps_);
    } else {
        const double real = 1.0 / fps_ + late_us_ * 1e-6;
        delta_time_ = static_cast<float>(time_scale_ * real);
        unscaled_delta_time_ = static_cast<float>(real);
    }
    if (late_real_us_ != 0) real_time_ += static_cast<double>(late_real_us_) / 1e6;
    if (late_scaled_us_ != 0.0) scaled_time_ += late_scaled_us_ / 1e6;
}

uint32_t FrameClock::max_late_us() const {
    const uint32_t frame = static_cast<uint32_t>(std::ceil(1e6 / fps_));
    return frame >= kMaxFrameMicroseconds ? 0 : kMaxFrameMicroseconds - frame;
}

uint64_t FrameClock::fixed_steps_due() const {
    return static_cast<uint64_t>(std::floor(scaled_time_ * kFixedStepsPerSecond + 1e-6));
}

// Durations arrive as floats (6.3f is 6.3000002), so the end is brought forward by a margin
// far below a frame: a wait ends on the frame its duration names, every time (2.5 s = 150
// frames at 60 fps).
double FrameClock::wait_end(double start, double seconds) {
    return start + seconds - 1e-6 * (1.0 + std::abs(seconds));
}
