#pragma once
// Puts the game's run-wide flags that the clock and the dialogs touch back to how a launch
// finds them, so each test starts clean and leaves nothing behind. (Analytics, the records
// and the configuration are the engine's: each test's engine starts with fresh ones.)

#include "ads/AdPlacements.h"
#include "ads/WQN_Ads.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "state/GlobalScripts.h"

inline void reset_mission_statics() {
    TimeController::isGamePaused = false;
    TimeController::isTimeOver = false;
    TimeController::isAttackMode = false;
    startmission_KRQ::again = true;
    GlobalScripts::CurrLevelIndex = 0;
    WQN_Ads::_instance = nullptr;
    BackToMainMenuAd::isBack = false;
}

// Resets on entry and on exit; hold one in a test fixture.
struct MissionStaticsGuard {
    MissionStaticsGuard() { reset_mission_statics(); }
    ~MissionStaticsGuard() { reset_mission_statics(); }
    MissionStaticsGuard(const MissionStaticsGuard&) = delete;
    MissionStaticsGuard& operator=(const MissionStaticsGuard&) = delete;
};
