#pragma once
// The mission clock, on the main camera: counts the level's time limit down while the level
// is not paused, shows it, and opens the time-up dialog at zero. It counts only while
// enabled: the mission start or the end of the intro enables it. Also owns the pause button.


#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class TimeController : public Behaviour {
public:
    Ref<Text> timeTM;              // remaining time as minutes and seconds
    float timeToCompleteLevel = 0.0f;  // remaining seconds; set at start, counted down
    Ref<GameObject> buttonPaused;  // the on-screen pause button, hidden on pause
    Ref<GameObject> zoomSprite;    // zoom control, may be absent
    Ref<GameObject> GameControls;  // the on-screen game controls, hidden on pause

    // Its flags (isTimeOver, isGamePaused, isAttackMode) are the run's: RunState::clock.

    // Whether the level table gives levelIndex a time limit of its own.
    bool hasLimit(int levelIndex);
    // The time limit in seconds of levelIndex: the table's, or kTimeLimitWithoutEntry.
    int limitOf(int levelIndex);

    void start() override;
    void update() override;

    // The pause button: opens the pause dialog and freezes the game.
    void Pasue();
    // Waits t scaled seconds, then opens the time-up dialog.
    Routine Delay(float t);

private:
    // The clock's text, formatted again only when the shown minute or second changes.
    char shownText_[32] = "";
    int shownMinutes_ = -1, shownSeconds_ = -1;
};
