#pragma once
// The mission clock, on the main camera: counts the level's time limit down while the level
// is not paused, shows it, and opens the time-up dialog at zero.

#include "platform/behaviour.h"

class TimeController : public Behaviour {
public:
    // The level is paused or finished: the clock does not count. Run-wide, false at launch.
    static inline bool isGamePaused = false;
};
