#pragma once
// The engine's clock: frames, scaled and real time, the time scale and the fixed steps due.
//
// Times are counted in frames and divided, never summed from 1/fps steps, so they do not
// drift: after 150 frames at 60 fps the clock reads 2.5 exactly. A window's frame that ran
// late lasts longer by its lateness, in whole microseconds (so a recording replays it
// exactly); only those microseconds are summed, on top of the whole frames.

#include <cstdint>

class FrameClock {
public:
    // Fixed physics steps per second of scaled time.
    static constexpr double kFixedStepsPerSecond = 50.0;

    // No frame lasts longer than this: a stall or a hidden page does not make time jump.
    static constexpr uint32_t kMaxFrameMicroseconds = 100000;

    // fps fixes the real duration of a frame on schedule: 1/fps seconds.
    explicit FrameClock(int fps) : fps_(fps > 0 ? fps : 60), unscaled_delta_time_(1.0f / static_cast<float>(fps_)) {}

    // Moves on by one frame, late_us microseconds longer than 1/fps (cut to max_late_us()).
    void advance(uint32_t late_us = 0);

    // The most a frame may run late: what a frame of 1/fps leaves of kMaxFrameMicroseconds.
    uint32_t max_late_us() const;

    int fps() const { return fps_; }
    uint64_t frame_count() const { return frame_count_; }
    double time() const { return scaled_time_; }        // scaled seconds since start
    double real_time() const { return real_time_; }     // real seconds since start
    float delta_time() const { return delta_time_; }    // scaled duration of this frame
    float unscaled_delta_time() const { return unscaled_delta_time_; }  // real duration of this frame
    uint32_t late_us() const { return late_us_; }  // how much longer than 1/fps this frame lasts
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

    // Fixed steps due since start: step n is due once scaled time reaches n steps.
    uint64_t fixed_steps_due() const;

    // The time from which a wait of seconds that began at start is over.
    static double wait_end(double start, double seconds);

private:
    int fps_;
    uint64_t frame_count_ = 0;
    double scaled_frames_ = 0.0;  // scaled time in frames of 1/fps: exact while the scale is 1
    double scaled_time_ = 0.0;
    double real_time_ = 0.0;
    uint64_t late_real_us_ = 0;     // the late frames' extra real time
    double late_scaled_us_ = 0.0;   // and its scaled share: whole microseconds while the scale is 1
    uint32_t late_us_ = 0;
    float delta_time_ = 0.0f;
    float unscaled_delta_time_ = 0.0f;
    float time_scale_ = 1.0f;
};
