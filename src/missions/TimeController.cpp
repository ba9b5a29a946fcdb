/*
 * Runs the mission countdown. start copies the level's limit into timeToCompleteLevel and resets
 * the run's clock flags; update then subtracts the frame time, raises those flags and refreshes
 * the label. Pasue sets isGamePaused, which update reads before it counts.
 */
#include "missions/TimeController.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

namespace {
GameDialogs_KRQ* dialogsOn(GameObject* object) { return object ? object->get_component<GameDialogs_KRQ>() : nullptr; }
}  // namespace

bool TimeController::hasLimit(int levelIndex) {
    const LevelInfo* level = LevelTable::of(engine()).find(levelIndex);
    return level && level->timeLimit > 0;
}

// A missing row and a limit of zero or less both fall back to kTimeLimitWithoutEntry, so the
// countdown has a length either way.
int TimeController::limitOf(int levelIndex) {
    const LevelInfo* level = LevelTable::of(engine()).find(levelIndex);
    return level && level->timeLimit > 0 ? level->timeLimit : kTimeLimitWithoutEntry;
}

void TimeController::start() {
    RunState::of(engine()).clock.isAttackMode = false;
    if (AudioSource* music = get_component<AudioSource>()) music->loop = true;
    const int index = RunState::of(engine()).level.CurrLevelIndex;
    if (!hasLimit(index))
        Debug::log("TimeController: level index " + std::to_string(index) + " has no time limit, using " +
                   std::to_string(kTimeLimitWithoutEntry) + " s");
    timeToCompleteLevel = static_cast<float>(limitOf(index));
    // The flags live in RunState, not here, so they can still be set from an earlier level. A
    // leftover isTimeOver would keep update from opening the time-up dialog.
    RunState::of(engine()).clock.isTimeOver = false;
    RunState::of(engine()).clock.isGamePaused = false;
}

void TimeController::update() {
    // The label shows the time at the start of the frame, so it lags the clock by one frame.
    const float t = timeToCompleteLevel;
    // With t at 125.7 this gives 2 minutes and 5 seconds, shown as 02:05.
    const int minutes = static_cast<int>(std::fabs(t) / 60.0f);
    const int seconds = static_cast<int>(t) % 60;

    // Counting stops once t is below zero: from 0.01 a frame of 0.02 s leaves -0.01, and later
    // frames subtract nothing.
    if (t >= 0.0f && !RunState::of(engine()).clock.isGamePaused) timeToCompleteLevel = t - Time::delta_time();
    // Attack mode begins ten seconds into the level: with a limit of 120 it is set at 110 or less.
    // Only start clears it.
    if (timeToCompleteLevel <= static_cast<float>(limitOf(RunState::of(engine()).level.CurrLevelIndex) - 10)) RunState::of(engine()).clock.isAttackMode = true;
    // isTimeOver lets the dialog open on one frame only, though the time stays below zero.
    if (timeToCompleteLevel < 0.0f && !RunState::of(engine()).clock.isTimeOver) {
        if (GameDialogs_KRQ* dialogs = dialogsOn(GameObject::find_with_tag(Tags::MainCamera))) dialogs->Dia_TimesUp();
        RunState::of(engine()).clock.isTimeOver = true;
    }

    if (Text* label = timeTM.get()) {
        // "0" + minutes + ":" + two-digit seconds; formatted in place, so no allocation.
        if (minutes != shownMinutes_ || seconds != shownSeconds_) {
            std::snprintf(shownText_, sizeof shownText_, "0%d:%s%d", minutes, seconds < 10 ? "0" : "", seconds);
            shownMinutes_ = minutes;
            shownSeconds_ = seconds;
        }
        // Compared with the label itself, so text written there by other code is replaced even
        // when the shown second has not changed.
        if (label->text != shownText_) label->text.assign(shownText_);
    }
}

void TimeController::Pasue() {
    // The pause dialog is opened through this object's own dialogs, while ClearUI goes to those of
    // the object named "Main Camera".
    if (GameDialogs_KRQ* dialogs = get_component<GameDialogs_KRQ>()) dialogs->Dia_Paused(true);
    RunState::of(engine()).clock.isGamePaused = true;
    if (GameObject* button = buttonPaused.get()) button->set_active(false);
    if (GameObject* controls = GameControls.get()) controls->set_active(false);
    if (GameDialogs_KRQ* dialogs = dialogsOn(GameObject::find("Main Camera"))) dialogs->ClearUI();
    if (GameObject* zoom = zoomSprite.get()) zoom->set_active(false);
    Time::set_time_scale(0.0f);
}

// Separate from the countdown: it neither reads nor sets isTimeOver. Its wait stands still while
// Pasue holds the time scale at 0.
Routine TimeController::Delay(float t) {
    co_await wait_seconds(t);
    if (GameDialogs_KRQ* dialogs = dialogsOn(GameObject::find_with_tag(Tags::MainCamera))) dialogs->Dia_TimesUp();
}
