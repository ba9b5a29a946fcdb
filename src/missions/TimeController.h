#pragma once
// The mission clock, on the main camera: counts the level's time limit down while the level
// is not paused, shows it, and opens the time-up dialog at zero. It counts only while
// enabled: the mission start or the end of the intro enables it. Also owns the pause button.

#include <array>

#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class TimeController : public Behaviour {
public:
    Ref<Text> timeTM;              // remaining time as minutes and seconds
    // Time limit in seconds per level index; fixed, not set from the scene.
    const std::array<int, 13> timeToCompleteLevels{200, 250, 300, 300, 300, 300, 300, 300, 300, 300, 200, 200, 20};
    float timeToCompleteLevel = 0.0f;  // remaining seconds; set at start, counted down
    Ref<GameObject> buttonPaused;  // the on-screen pause button, hidden on pause
    Ref<GameObject> zoomSprite;    // zoom control, may be absent
    Ref<GameObject> GameControls;  // the on-screen game controls, hidden on pause

    // Its flags (isTimeOver, isGamePaused, isAttackMode) are the run's: RunState::clock.

    // The limit of a level index. Indices without an entry (mission set 3 goes up to 15)
    // get kLimitWithoutEntry, the limit of that set's ordinary levels.
    static constexpr int kLimitWithoutEntry = 200;
    // True if the table has an entry for levelIndex.
    bool hasLimit(int levelIndex) const;
    // The time limit in seconds of levelIndex.
    int limitOf(int levelIndex) const;

    void start() override;
    void update() override;

    // The pause button: opens the pause dialog and freezes the game.
    void Pasue();
    // Waits t scaled seconds, then opens the time-up dialog.
    Routine Delay(float t);
};
