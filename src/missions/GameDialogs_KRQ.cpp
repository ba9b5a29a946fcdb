// The level-end dialogs, the pause dialog, the dialog buttons and the progress rule.
// The in-level control layer (ClearUI, ShowUI) is in GameDialogs_KRQ_controls.cpp.

#include "missions/GameDialogs_KRQ.h"

#include <string>

#include "ads/CustomAnalytics.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/core/log.h"
#include "platform/systems/visuals.h"
#include "platform/io/settings.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

namespace {
// An unset reference is passed over, so a scene that lacks one of the panels still runs the rest
// of the dialog code.
void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}

std::string levelNumber(Engine& engine) { return std::to_string(RunState::of(engine).level.CurrLevelIndex); }

// Winning a level opens what its row in the level table says: the next level of its set, or
// after the set's last level all of the set and the next mode button. Keys are only ever
// raised from the value that proves the level just won was the newest open one, so replaying
// an old level changes nothing. The log lines keep their places: set 1 opens before the
// "levelopenafter" line, set 2 after it.
void openKey(const LevelUnlock& u) {
    using R = LevelUnlock::Rule;
    // A row may name no key or carry no rule; either way nothing is read or written.
    if (!u.key || u.rule == R::None) return;
    const int value = Settings::get_int(u.key, 0);
    // NextIfAt wants an exact match: with at 3 and to 4, a stored 3 becomes 4, while a stored 5
    // from later play stays 5. The other rule also accepts values above at.
    if (u.rule == R::NextIfAt ? value == u.at : value >= u.at) Settings::set_int(u.key, u.to);
}

void openMode(const LevelUnlock& u) {
    // A modeOpens of 0 opens nothing. A missing key reads as 0, so modeOpens 2 stores 2 on a first
    // win, while a stored 3 is kept.
    if (u.modeOpens > 0 && Settings::get_int(StoredKeys::LevelOpen, 0) <= u.modeOpens)
        Settings::set_int(StoredKeys::LevelOpen, u.modeOpens);
}

// Without a level row neither branch runs, and just the "levelopen" and "levelopenafter" lines are
// logged.
void advanceProgress(const LevelInfo* level) {
    using namespace StoredKeys;
    const LevelUnlock u = level ? level->opens : LevelUnlock{};
    const bool first_set = level && level->missionSet == 1;
    if (first_set) openKey(u);
    Debug::log("levelopen" + std::to_string(Settings::get_int(LevelOpen, 0)));
    if (first_set && u.modeOpens > 0) {
        Debug::log("levelopenbefore" + std::to_string(Settings::get_int(LevelOpen, 0)));
        openMode(u);
    }
    Debug::log("levelopenafter" + std::to_string(Settings::get_int(LevelOpen, 0)));
    if (level && !first_set) {
        if (u.rule == LevelUnlock::Rule::NextIfAt) Debug::log("inCurrLevelIndex" + std::to_string(level->index));
        openKey(u);
        openMode(u);
    }
}
}  // namespace

void GameDialogs_KRQ::playsound(const AudioClip* clip) {
    if (AudioSource* source = get_component<AudioSource>()) source->play_one_shot(clip);
}

void GameDialogs_KRQ::start() {
    // A level can end with time frozen, and Btn_Next reloads the scene without restoring it, so
    // the fresh dialog manager has to.
    Time::set_time_scale(1.0f);
    diaCalled = false;
}

void GameDialogs_KRQ::update() {
    // The clock stands still while time is frozen. The cast drops the fraction, so 59.9 seconds
    // reads "Time recorded: 59 Sec".
    if (Time::time_scale() != 0.0f) {
        mtime += Time::delta_time();
        timeGame = static_cast<int>(mtime);
        if (Text* label = finalTime.get()) {
            // Written in place every frame: the label keeps its buffer, so no allocation.
            std::string& text = label->text;
            text.assign("Time recorded: ");
            text += std::to_string(timeGame);
            text += " Sec";
        }
    }
    if (Input::get_key_down(KeyCode::Escape)) {
        playsound(buttonSound);
        // The level ends and the pause dialog set again, so the back key then gives just a click
        // and can't open the pause panel over another one.
        if (!RunState::of(engine()).mission.again) {
            RunState::of(engine()).clock.isGamePaused = true;
            set_shown(btn_Paused, false);
            Dia_Paused(true);
            Time::set_time_scale(0.0f);
            RunState::of(engine()).mission.again = true;
            set_shown(GameControls, false);
        }
    }
}

void GameDialogs_KRQ::Dia_Success() {
    Debug::log("misionsucess");
    Debug::log("Tank2" + std::to_string(Settings::get_int(StoredKeys::Tank2, 0)));
    Debug::log("CurrLevelIndex" + levelNumber(engine()));
    // Shared with Dia_Failed: whichever end comes first wins, and the later one leaves its log
    // lines but no panel, report or progress. start clears it.
    if (diaCalled) return;
    RunState::of(engine()).mission.again = true;
    diaCalled = true;
    CustomAnalytics::logLevelStarted("Success_Level_", levelNumber(engine()));
    ClearUI();
    RunState::of(engine()).clock.isGamePaused = true;
    playsound(lvlComplete);
    set_shown(success, true);
    // Must run while CurrLevelIndex still names the level just won, since Btn_Next moves it on.
    // The result may be null, which advanceProgress accepts.
    advanceProgress(LevelTable::of(engine()).find(RunState::of(engine()).level.CurrLevelIndex));
    set_shown(timebg, false);
    set_shown(btn_Paused, false);
    set_shown(GameControls, false);
    Debug::log(Settings::get_int(StoredKeys::Cash, 0));
    Time::set_time_scale(0.0f);
}

void GameDialogs_KRQ::Dia_Failed() {
    Debug::log("misionfail");
    if (diaCalled) return;
    diaCalled = true;
    CustomAnalytics::logLevelStarted("Fail_Level", levelNumber(engine()));
    RunState::of(engine()).clock.isGamePaused = true;
    playsound(lvlfail);
    set_shown(timebg, false);
    set_shown(GameControls, false);
    set_shown(failed, true);
    RunState::of(engine()).mission.again = true;
    set_shown(btn_Paused, false);
    set_shown(timebg, false);
    Time::set_time_scale(0.0f);
}

void GameDialogs_KRQ::Dia_FailedBecause(const std::string& reason) {
    // The label is written before Dia_Failed because that call sets diaCalled, after which the
    // reason would be refused.
    if (Text* label = failReason.get(); label && !diaCalled) label->text = reason;
    Dia_Failed();
}

void GameDialogs_KRQ::Dia_TimesUp() {
    // Drops this component's routines, including a TimeNormilization waiting here, whose remaining
    // steps would restore full speed and show the controls.
    stop_all_routines();
    RunState::of(engine()).mission.again = true;
    playsound(lvlfail);
    RunState::of(engine()).clock.isGamePaused = true;
    Time::set_time_scale(0.0f);
    set_shown(timesup, true);
    set_shown(GameControls, false);
    set_shown(timebg, false);
    set_shown(btn_Paused, false);
    ClearUI();
}

// As the time scale is not touched, update goes on counting play time behind this panel if time
// was running.
void GameDialogs_KRQ::Dia_GameOver() {
    RunState::of(engine()).mission.again = true;
    RunState::of(engine()).clock.isGamePaused = true;
    set_shown(gameover, true);
    ClearUI();
}

// Hiding the panel also sets again and freezes time, so a caller that passes false has to undo
// both, as Btn_Resume does.
void GameDialogs_KRQ::Dia_Paused(bool a) {
    playsound(buttonSound);
    CustomAnalytics::logLevelStarted("Pause_Level_", levelNumber(engine()));
    RunState::of(engine()).mission.again = true;
    set_shown(timebg, false);
    Time::set_time_scale(0.0f);
    set_shown(paused, a);
    set_shown(vehiclecanvas, a);
    if (a) ClearUI();
}

void GameDialogs_KRQ::Btn_Resume() {
    playsound(buttonSound);
    // Comes before the lines that restore time, again and the pause button, because it freezes the
    // level and would overwrite them if it ran later.
    Dia_Paused(false);
    set_shown(btn_Paused, true);
    RunState::of(engine()).clock.isGamePaused = false;
    Time::set_time_scale(1.0f);
    RunState::of(engine()).mission.again = false;
    ShowUI();
    if (GameObject* camera = GameObject::find_with_tag(Tags::MainCamera))
        if (AudioSource* music = camera->get_component<AudioSource>()) music->play();
}

void GameDialogs_KRQ::Btn_Main() {
    playsound(buttonSound);
    SceneManager::load_scene(SceneList::MainMenu);
    // The dialogs leave time at 0; it is set back here so that the menu doesn't depend on a dialog
    // manager's start to get moving.
    Time::set_time_scale(1.0f);
}

void GameDialogs_KRQ::Btn_Restart() {
    playsound(buttonSound);
    Time::set_time_scale(1.0f);
    SceneManager::load_scene(SceneManager::active_scene_build_index());
}

void GameDialogs_KRQ::Btn_Next() {
    playsound(buttonSound);
    // One more, and 9 or more wraps to 0; decided before adding, so the highest index
    // wraps as well instead of overflowing.
    if (RunState::of(engine()).level.CurrLevelIndex >= 8) RunState::of(engine()).level.CurrLevelIndex = 0;
    else RunState::of(engine()).level.CurrLevelIndex += 1;
    // The same scene serves the next level: the new index is kept in RunState, outside the scene,
    // and so outlasts the reload.
    SceneManager::load_scene(SceneManager::active_scene_build_index());
}

// Restores just the panels and controls. Time scale, isGamePaused and again stay as they are,
// unlike in Btn_Resume.
void GameDialogs_KRQ::GameResume() {
    playsound(buttonSound);
    set_shown(GetMoreNitros, false);
    set_shown(btn_Paused, true);
    set_shown(DiagetHealth, false);
    set_shown(timebg, true);
    ShowUI();
    set_shown(GameControls, true);
    set_shown(zoomSprite, true);
}

void GameDialogs_KRQ::cross() {
    playsound(buttonSound);
    // The offer is closed first so that it doesn't stay up beside the failure panel.
    set_shown(DiagetHealth, false);
    Dia_Failed();
}

void GameDialogs_KRQ::Nitrocross() {
    playsound(buttonSound);
    set_shown(GetMoreNitros, false);
    GameResume();
}

void GameDialogs_KRQ::PlayGame() {
    set_shown(DirectionPanal, false);
    set_shown(DialogMission, true);
}

void GameDialogs_KRQ::ShowAdd() { set_shown(btn_Paused, false); }

Routine GameDialogs_KRQ::TimeNormilization(float delay) {
    Debug::log("Corotuine called");
    // The wait below counts scaled seconds, so time has to run before it starts; at scale 0 it
    // would not elapse.
    Time::set_time_scale(1.0f);
    co_await wait_seconds(delay);
    Debug::log("Corotuine Ended");
    // Set once more because a dialog may have changed the scale during the wait.
    Time::set_time_scale(1.0f);
    if (Camera* camera = get_component<Camera>()) camera->set_enabled(true);
    ShowUI();
}
