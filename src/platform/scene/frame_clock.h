#pragma once
// The engine's clock: frames, scaled and real time, the time scale and the fixed steps due.
//
// Times are counted in frames and divided, never summed from 1/fps steps, so they do not
// drift: after 150 frames at 60 fps the clock reads 2.5 exactly.

#include <cstdint>

class FrameClock {
public:
    // Fixed physics steps per second of scaled time.
    static constexpr double kFixedStepsPerSecond = 50.0;

    // fps fixes the real duration of every frame: 1/fps seconds.
    explicit FrameClock(int fps) : fps_(fps > 0 ? fps : 60) {}

    // Moves on by one frame.
    void advance() {
        ++frame_count_;
        scaled_frames_ += time_scale_;
        real_time_ = static_cast<double>(frame_count_) / fps_;
        scaled_time_ = scaled_frames_ / fps_;
        delta_time_ = time_scale_ / static_cast<float>(fps_);
    }

    int fps() const { return fps_; }
    uint64_t frame_count() const { return frame_count_; }
    double time() const { return scaled_time_; }        // scaled seconds since start
    double real_time() const { return real_time_; }     // real seconds since start
    float delta_time() const { return delta_time_; }    // scaled duration of this frame
    float unscaled_delta_time() const { return 1.0f / static_cast<float>(fps_); }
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
    float delta_time_ = 0.0f;
    float time_scale_ = 1.0f;
};
