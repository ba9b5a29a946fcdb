// A paced window's frame times: a little late is made up; later, the next frame counts the
// lateness (cut so no frame lasts over a tenth of a second) and the schedule starts afresh.

#include <gtest/gtest.h>

#include "platform/sdl/window_session.h"

namespace {

constexpr uint64_t kSecond = 600, kFrame = 10;  // ticks: 60 frames a second

TEST(FrameSchedule, WaitsForAnEarlyFrameMakesUpALittleLateAndCountsLaterAsTime) {
    const struct {
        const char* what;
        uint64_t now, due, show_at, next_due, late;
    } cases[] = {
        {"the first frame", 1000, 0, 1000, 1010, 0},
        {"early: waits until due", 1003, 1010, 1010, 1020, 0},
        {"on time", 1010, 1010, 1010, 1020, 0},
        {"a quarter frame late: made up on the old schedule", 1012, 1010, 1012, 1020, 0},
        {"later: the next frame is as much longer, afresh from now", 1025, 1010, 1025, 1035, 15},
        {"a stall: no frame over a tenth of a second", 1010 + kSecond, 1010, 1010 + kSecond, 1020 + kSecond,
         kSecond / 10 - kFrame},
    };
    for (const auto& c : cases) {
        const FrameSchedule s = schedule_frame(c.now, c.due, kFrame, kSecond);
        EXPECT_EQ(s.show_at, c.show_at) << c.what;
        EXPECT_EQ(s.next_due, c.next_due) << c.what;
        EXPECT_EQ(s.late, c.late) << c.what;
    }
}

TEST(FrameSchedule, FramesThatAllOverrunKeepTheWallClocksPace) {
    // Frames of 16 ticks' work against a frame of 10, then of 13, then fast ones. A frame's
    // lateness lengthens the next frame, so the frames shown so far plus the lateness still to
    // count add up to the time that passed, within the quarter frame that is made up.
    const int work[] = {16, 16, 16, 16, 16, 16, 13, 13, 13, 13, 13, 13, 13, 4, 4, 4, 4, 4, 4, 16, 4, 4};
    uint64_t now = 1000, due = 0, late = 0, first = 0, counted = 0;
    for (size_t i = 0; i < std::size(work); ++i) {
        now += work[i];
        const FrameSchedule s = schedule_frame(now, due, kFrame, kSecond);
        now = s.show_at;
        due = s.next_due;
        if (i == 0) first = now;
        else counted += kFrame + late;  // the frame that ran up to now
        late = s.late;
        const uint64_t passed = now - first;
        ASSERT_GE(passed, counted + late) << "frame " << i;
        EXPECT_LE(passed - (counted + late), kFrame / 4) << "frame " << i;
    }
}

}  // namespace
