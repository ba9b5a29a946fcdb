#pragma once
// The city levels' opening cue: when the level starts, so does its briefing.

#include "missions/startmission_KRQ.h"
#include "platform/scene/behaviour.h"

class BriefingCue : public Behaviour {
public:
    Ref<startmission_KRQ> briefing;
    void start() override {
        if (startmission_KRQ* b = briefing.get()) b->BeginBriefing();
    }
};
