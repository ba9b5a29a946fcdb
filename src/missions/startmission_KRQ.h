#pragma once
// The level's briefing dialog: shows the mission text and starts the mission.

#include "platform/behaviour.h"

class startmission_KRQ : public Behaviour {
public:
    // While true the device back key does not pause the level. Run-wide; unlike the other
    // run-wide flags it starts true.
    static inline bool again = true;
};
