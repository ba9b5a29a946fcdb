/*
 * Moves the follow camera between anchors with timed routines, then hands the level over to play.
 * Shots run as two chains: the first pair ends in stopstartanim, the second pair ends by showing
 * the mission dialog with the camera's follow switched off. Camera, components and label are
 * looked up when needed, and a missing one skips just its own step.
 */
#include "missions/Start_game.h"

#include "missions/GameDialogs_KRQ.h"
#include "missions/TimeController.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "camera/SmoothFollow.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"
#include "state/Levels.h"

namespace {
template <class T>
T* onMainCamera() {
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    return camera ? camera->get_component<T>() : nullptr;
}

void setShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}

// Writes only the follow camera's target and offsets. It does not enable a disabled SmoothFollow,
// so callers do that separately.
void followFrom(const Ref<GameObject>& anchor, float distance, float height) {
    if (SmoothFollow* follow = onMainCamera<SmoothFollow>()) {
        follow->target = anchor;
        follow->distance = distance;
        follow->height = height;
    }
}

void setFollowEnabled(bool enabled) {
    if (SmoothFollow* follow = onMainCamera<SmoothFollow>()) follow->set_enabled(enabled);
}
}  // namespace

const char* Start_game::objectiveFor(Engine& engine, int buildIndex) {
    // A build index without a row and a row with a null objective both come out as nullptr.
    const SceneTexts* texts = LevelTable::of(engine).texts(buildIndex);
    return texts ? texts->objective : nullptr;
}

void Start_game::start() {
    setFollowEnabled(true);
    start_routine(displayfirstcam());
    // Must follow start_routine: stopstartanim stops the shot just begun, and its followFrom on
    // maincam is the last to set the camera.
    stopstartanim();
}

void Start_game::stopstartanim() {
    // First, because a shot still waiting would later pull the camera back to its anchor or run
    // this ending again.
    stop_all_routines();
    if (const char* objective = objectiveFor(engine(), SceneManager::active_scene_build_index()))
        if (Text* label = statementtxt.get()) label->text = objective;
    setShown(dialogmission, true);
    setFollowEnabled(false);
    setShown(animationstopbt, false);
    setShown(dialogmission, false);
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    if (camera) {
        if (TimeController* clock = camera->get_component<TimeController>()) clock->set_enabled(true);
        if (SmoothFollow* follow = camera->get_component<SmoothFollow>()) follow->set_enabled(true);
    }
    followFrom(maincam, kMainDistance, kMainHeight);
    if (camera)
        if (GameDialogs_KRQ* dialogs = camera->get_component<GameDialogs_KRQ>()) dialogs->ShowUI();
    // Last, since it switches off the object this behaviour itself sits on.
    game_object()->set_active(false);
}

// The match is exact, including case. Shots already waiting are not stopped, so a new chain runs
// beside them.
bool Start_game::StartShot(const std::string& routineName) {
    if (routineName == "displayfirstcam") start_routine(displayfirstcam());
    else if (routineName == "displaysecondcam") start_routine(displaysecondcam());
    else if (routineName == "displaythirdcam") start_routine(displaythirdcam());
    else if (routineName == "displayfourthcam") start_routine(displayfourthcam());
    else {
        Debug::log_error("Start_game: no shot named \"" + routineName + "\"");
        return false;
    }
    return true;
}

void Start_game::playMetal() {
    if (AudioSource* source = audio.get()) source->play_one_shot(metalsound);
}

// Left to run, this chain takes 23 s: 13 s on cam, 10 s on cam1, then stopstartanim.
Routine Start_game::displayfirstcam() {
    followFrom(cam, 10.0f, 5.0f);
    co_await wait_seconds(13.0);
    start_routine(displaysecondcam());
}

Routine Start_game::displaysecondcam() {
    followFrom(cam1, 10.0f, 5.0f);
    co_await wait_seconds(10.0);
    stopstartanim();
}

// This chain takes 4 s and plays the sound at 0, 2 and 4 s, the last time as the dialog appears.
Routine Start_game::displaythirdcam() {
    playMetal();
    followFrom(cam2, 9.51f, 2.87f);
    co_await wait_seconds(2.0);
    start_routine(displayfourthcam());
}

Routine Start_game::displayfourthcam() {
    playMetal();
    followFrom(cam3, 9.51f, 2.87f);
    co_await wait_seconds(2.0);
    setShown(dialogmission, true);
    setShown(animationstopbt, false);
    setFollowEnabled(false);
    playMetal();
}
