/*
 * Takes a level from its briefing to the running mission. The briefing routine fills the label and
 * later shows the dialog; StartMission cancels what is pending, hides the dialog and switches on
 * the clock, camera and controls found on the main camera. The mission flags are kept in RunState,
 * where other code can read them.
 */
#include "missions/startmission_KRQ.h"

#include "missions/GameDialogs_KRQ.h"
#include "missions/TimeController.h"
#include "platform/scene/engine.h"
#include "camera/SmoothFollow.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "state/Tags.h"

namespace {
constexpr float kDialogDelay = 2.5f;     // scaled seconds from the briefing text to the dialog
constexpr float kMissionDistance = 35.0f;
constexpr float kMissionHeight = 14.0f;

template <class T>
T* onMainCamera() {
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    return camera ? camera->get_component<T>() : nullptr;
}
}  // namespace

void startmission_KRQ::start() { RunState::of(engine()).mission.isMissionStarted = false; }

void startmission_KRQ::StartMission() {
    // A briefing still waiting for its dialog would bring the dialog back over the running
    // mission; pressing start settles it.
    stop_all_routines();
    if (AudioSource* source = get_component<AudioSource>()) source->play_one_shot(btnsound);
    RunState::of(engine()).mission.isMissionStarted = true;
    if (GameObject* dialog = missionDialoge.get()) dialog->set_active(false);

    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    // Without a main camera the mission still counts as started and the dialog is gone; only the
    // clock, follow camera and controls are left out.
    if (!camera) return;
    if (TimeController* clock = camera->get_component<TimeController>()) clock->set_enabled(true);
    if (SmoothFollow* follow = camera->get_component<SmoothFollow>()) {
        follow->set_enabled(true);
        follow->player_cams();
        follow->CameraSwitch(maincam.get(), kMissionDistance, kMissionHeight);
    }
    if (GameDialogs_KRQ* dialogs = camera->get_component<GameDialogs_KRQ>()) dialogs->ShowUI();
}

void startmission_KRQ::BeginBriefing() { start_routine(missionstart()); }

void startmission_KRQ::BeginMission() { start_routine(mission()); }

Routine startmission_KRQ::missionstart() {
    // An unknown level index or a null briefing skips the text, but the wait and the dialog still
    // follow.
    if (const LevelInfo* level = LevelTable::of(engine()).find(RunState::of(engine()).level.CurrLevelIndex);
        level && level->briefing)
        if (Text* label = statementtxt.get()) label->text = level->briefing;
    // The text is set before the wait, so the dialog already carries it when it appears.
    co_await wait_seconds(kDialogDelay);
    if (GameObject* dialog = missionDialoge.get()) dialog->set_active(true);
}

Routine startmission_KRQ::mission() {
    // Even a wait of zero suspends the routine, so the clock and the again flag change a frame
    // later, not within BeginMission.
    co_await wait_seconds(0.0);
    if (TimeController* clock = onMainCamera<TimeController>()) clock->set_enabled(true);
    RunState::of(engine()).mission.again = false;
}
