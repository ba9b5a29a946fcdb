/*
 * Drives the level screens from one shared base: start and update are written once and read a
 * Rules record that each concrete screen supplies. A mission button goes through press, which
 * turns its slot into a level index with the level table, and on to the screen's own select. Sets
 * 1 and 2 only leave that index in RunState, where the loading slider picks it up to find the
 * scene; set 3 and the horse screen load their scene themselves.
 */
#include "menus/LevelScreens.h"

#include <algorithm>
#include <string>

#include "ads/CustomAnalytics.h"
#include "menus/MenuSound.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

// Each step reads the setting again, so the second test sees what the first one wrote. With
// upper_bound 5 and cap 4, a stored 0 becomes 1, 3 stays 3, and 5 or 9 becomes 4.
int read_open_count(const char* key, const char* log_text, int upper_bound, int cap) {
    Debug::log(log_text + std::to_string(Settings::get_int(key, 0)));
    if (Settings::get_int(key, 0) < 1) Settings::set_int(key, 1);
    if (Settings::get_int(key, 0) >= upper_bound) Settings::set_int(key, cap);
    return Settings::get_int(key, 0);
}

void unlock_buttons(const std::vector<Ref<GameObject>>& buttons, int open, UnlockBy how) {
    // A negative open is raised to 0 before the cast, because as a size_t it would turn into a
    // huge count and open the whole list. The smaller of the two counts wins: 5 open with 4
    // buttons gives 4.
    const size_t count = std::min(buttons.size(), static_cast<size_t>(std::max(open, 0)));
    for (size_t i = 0; i < count; ++i) {
        GameObject* object = buttons[i].get();
        if (!object) continue;
        // An object without a Button is no error: its lock marker is still hidden below.
        if (Button* button = object->get_component<Button>()) {
            if (how == UnlockBy::Interactable) button->interactable = true;
            else button->set_enabled(true);
        }
        // front() on an empty list is undefined, so a button without children has to be passed
        // over.
        if (!object->children().empty()) object->children().front()->set_active(false);
    }
}

// ---- What the screens share ---------------------------------------------------------------

void LevelScreen::start() {
    const Rules& r = rules();
    // The count is taken once here; a stored value that changes while the screen is up does not
    // reach levelOpen.
    levelOpen = read_open_count(r.key, r.log_text, r.upper_bound, r.cap);
}

void LevelScreen::update() {
    const Rules& r = rules();
    // Repeating this each frame is harmless, since it only opens buttons and never locks one
    // again.
    unlock_buttons(levelsContent, levelOpen, r.unlock);
    if (Input::get_key_up(KeyCode::Escape)) {
        play_click(*this, buttonSound);
        // The click sounds on every platform, but only Android leaves the screen.
        if (Application::platform() == RuntimePlatform::Android) SceneManager::load_scene(r.back_key_index);
    }
}

void LevelScreen::begin_level_button() {
    play_click(*this, buttonSound);
    if (GameObject* panel = loading.get()) panel->set_active(true);
}

// The slot is not range-checked, so callers must stay within the set's buttons; the six handlers
// below pass 0 to 5. With no such set there is not even a click, because the click is played
// inside select.
void MissionSetScreen::press(size_t slot) {
    if (const MissionSetInfo* set = LevelTable::of(engine()).set(missionSet())) select(set->buttons[slot]);
}

void MissionSetScreen::OnBtnLevel1() { press(0); }
void MissionSetScreen::OnBtnLevel2() { press(1); }
void MissionSetScreen::OnBtnLevel3() { press(2); }
void MissionSetScreen::OnBtnLevel4() { press(3); }
void MissionSetScreen::OnBtnLevel5() { press(4); }
void MissionSetScreen::OnBtnLevel6() { press(5); }

// ---- Mission set 1 --------------------------------------------------------------------------

const LevelScreen::Rules& MissionOneSelection_KRQ::rules() const {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Bound and cap are both 5 here: a stored 7 becomes 5 and a 5 stays as it is.
    static const Rules r{StoredKeys::Tank1, "Open Tanks1 Level: ", 5, 5, UnlockBy::Interactable, SceneList::ModeScreenIndex};
    return r;
}

void MissionOneSelection_KRQ::select(int level) {
    // The panel may be shown before the index is stored: enabling the slider only sets its flag,
    // and it reads CurrLevelIndex later, in an update that finds the bar full.
    begin_level_button();
    RunState::of(engine()).level.CurrLevelIndex = level;
    // The first button's report has its own spelling, with a space before the index.
    CustomAnalytics::logLevelStarted(level == 0 ? "Mission1_Selected " : "Mission1_Selected", std::to_string(level));
}

int MissionOneSelection_KRQ::missionSet() const { return 1; }

void MissionOneSelection_KRQ::OnBtnBack() {
    CustomAnalytics::logLevelStarted("Level_Back_mission1", "");
    play_click(*this, buttonSound);
    // Relative to this scene, while the back key uses the fixed ModeScreenIndex; the two agree
    // only as long as this screen directly follows the mode screen in the build list.
    SceneManager::load_scene(SceneManager::active_scene_build_index() - 1);
}

// ---- Mission set 2 --------------------------------------------------------------------------

const LevelScreen::Rules& MissionTwoSelection_KRQ::rules() const {
    static const Rules r{StoredKeys::Tank2, "Open Truck2 Level: ", 5, 5, UnlockBy::Interactable, SceneList::MainMenuIndex};
    return r;
}

void MissionTwoSelection_KRQ::select(int level) {
    begin_level_button();
    RunState::of(engine()).level.CurrLevelIndex = level;
    CustomAnalytics::logLevelStarted("Mission2_Selected", std::to_string(level));
}

int MissionTwoSelection_KRQ::missionSet() const { return 2; }

void MissionTwoSelection_KRQ::OnBtnBack() {
    CustomAnalytics::logLevelStarted("Level_Back_mission2", "");
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneList::MainMenuIndex);
}

// ---- Mission set 3 --------------------------------------------------------------------------

const LevelScreen::Rules& MissionThreeSelection::rules() const {
    static const Rules r{StoredKeys::Tank3, "Open Truck1 Level: ", 5, 5, UnlockBy::Interactable, SceneList::MainMenuIndex};
    return r;
}

// Does the work of begin_level_button itself, then loads without waiting for a slider and sends no
// report. An index without a row in the level table falls back to CityLevel3.
void MissionThreeSelection::select(int level) {
    play_click(*this, buttonSound);
    OnLoading();
    RunState::of(engine()).level.CurrLevelIndex = level;
    const LevelInfo* row = LevelTable::of(engine()).find(level);
    SceneManager::load_scene(row ? row->scene : SceneList::CityLevel3);
}

int MissionThreeSelection::missionSet() const { return 3; }

void MissionThreeSelection::OnBtnBack() {
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneList::MainMenuIndex);
}

void MissionThreeSelection::OnLoading() {
    if (GameObject* panel = loading.get()) panel->set_active(true);
}

// ---- Horse levels ---------------------------------------------------------------------------

const LevelScreen::Rules& HorselevelSelection::rules() const {
    // The cap is one below the bound, so a stored 5 comes down to 4, the number of level buttons
    // this screen has.
    static const Rules r{StoredKeys::Horse1, "Open Dog Level: ", 5, 4, UnlockBy::EnablingButton, SceneList::MainMenuIndex};
    return r;
}

// Takes a scene name directly, so the horse buttons need neither the level table nor a mission
// set.
void HorselevelSelection::select(const char* scene) {
    play_click(*this, buttonSound);
    OnLoading();
    SceneManager::load_scene(scene);
}

void HorselevelSelection::OnBtnLevel1() { select(SceneList::HorseLevel1); }
void HorselevelSelection::OnBtnLevel2() { select(SceneList::HorseLevel2); }
void HorselevelSelection::OnBtnLevel3() { select(SceneList::HorseLevel3); }
void HorselevelSelection::OnBtnLevel4() { select(SceneList::HorseLevel4); }

void HorselevelSelection::OnBtnBack() {
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneList::MainMenuIndex);
}

void HorselevelSelection::OnLoading() {
    if (GameObject* panel = loading.get()) panel->set_active(true);
}
