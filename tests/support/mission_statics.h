#pragma once
// Puts the run-wide state that the clock, the dialogs and analytics touch back to how a
// launch finds it, so each test starts clean and leaves nothing behind.

#include "ads/AdPlacements.h"
#include "ads/WQN_Ads.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/io/analytics.h"
#include "platform/io/config.h"
#include "platform/io/records.h"
#include "state/GlobalScripts.h"

inline void reset_mission_statics() {
    TimeController::isGamePaused = false;
    TimeController::isTimeOver = false;
    TimeController::isAttackMode = false;
    startmission_KRQ::again = true;
    GlobalScripts::CurrLevelIndex = 0;
    WQN_Ads::_instance = nullptr;
    BackToMainMenuAd::isBack = false;
    AnalyticsService::instance().reset();
    Records::reset();
    Config::reset();
}

// Resets on entry and on exit; hold one in a test fixture.
struct MissionStaticsGuard {
    MissionStaticsGuard() { reset_mission_statics(); }
    ~MissionStaticsGuard() { reset_mission_statics(); }
    MissionStaticsGuard(const MissionStaticsGuard&) = delete;
    MissionStaticsGuard& operator=(const MissionStaticsGuard&) = delete;
};
