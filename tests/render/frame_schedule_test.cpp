// A paced window's frame times: late frames are made up, long stalls start afresh.

#include <gtest/gtest.h>

#include "platform/sdl/window_session.h"

namespace {

constexpr uint64_t kSecond = 600, kFrame = 10;  // ticks: 60 frames a second

TEST(FrameSchedule, WaitsForAnEarlyFrameAndMakesUpLateOnesUntilAStallStartsAfresh) {
    const struct {
        const char* what;
        uint64_t now, due, show_at, next_due;
    } cases[] = {
        {"the first frame", 1000, 0, 1000, 1010},
        {"early: waits until due", 1003, 1010, 1010, 1020},
        {"on time", 1010, 1010, 1010, 1020},
        {"late: at once, the next still on the old schedule", 1025, 1010, 1025, 1020},
        {"a quarter second late: still made up", 1010 + kSecond / 4, 1010, 1010 + kSecond / 4, 1020},
        {"longer: counted afresh", 1011 + kSecond / 4, 1010, 1011 + kSecond / 4, 1021 + kSecond / 4},
    };
    for (const auto& c : cases) {
        const FrameSchedule s = schedule_frame(c.now, c.due, kFrame, kSecond);
        EXPECT_EQ(s.show_at, c.show_at) << c.what;
        EXPECT_EQ(s.next_due, c.next_due) << c.what;
    }
}

TEST(FrameSchedule, FramesSlowedByAStallCatchUpToTheWallClock) {
    // Frames of 4 ticks' work after one that took 80 (eight frames' time, well under a quarter
    // second): the schedule the first frame set is met again.
    uint64_t now = 1000, due = 0;
    for (int i = 0; i < 20; ++i) {
        now += i == 1 ? 80 : 4;
        const FrameSchedule s = schedule_frame(now, due, kFrame, kSecond);
        now = s.show_at;
        due = s.next_due;
    }
    EXPECT_EQ(due, 1000 + 4 + kFrame * 20) << "on the schedule the first frame set";
    EXPECT_LE(now, due);
}

}  // namespace
