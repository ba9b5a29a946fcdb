/*
 * Runs the mode screen with the same clamp and unlock helpers as the level screens, though it does
 * not derive from their base. The count is fixed in awake, and update applies it to the buttons on
 * each frame.
 */
#include "menus/LevelSelection_KRQ.h"

#include "ads/CustomAnalytics.h"
#include "menus/LevelScreens.h"
#include "menus/MenuSound.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/scene/facades.h"
#include "platform/systems/input.h"
#include "state/StoredKeys.h"
#include "state/RunState.h"

void LevelSelection_KRQ::awake() {
    // With bound and cap both 2, a stored 0 becomes 1 and a 7 becomes 2.
    levelOpen = read_open_count(StoredKeys::LevelOpen, "Levlssss", 2, 2);
    Debug::log(std::to_string(levelOpen));
}

void LevelSelection_KRQ::update() {
    if (Input::get_key_up(KeyCode::Escape)) {
        play_click(*this, buttonSound);
        if (Application::platform() == RuntimePlatform::Android)
            SceneManager::load_scene(SceneManager::active_scene_build_index() - 1);
    }
    unlock_buttons(levelsContent, levelOpen, UnlockBy::Interactable);
}

void LevelSelection_KRQ::ChangeScene(const std::string& sceneName) {
    play_click(*this, buttonSound);
    // Kept in the run's state, so the chosen name is still known after this screen has gone.
    RunState::of(engine()).level.levelLoaded = sceneName;
    CustomAnalytics::logLevelStarted("Mode ", sceneName);
    Debug::log("selectmode " + sceneName);
    SceneManager::load_scene(sceneName);
}

void LevelSelection_KRQ::OnBtnBack() {
    CustomAnalytics::logLevelStarted("mission_Back", "");
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneManager::active_scene_build_index() - 1);
}

void LevelSelection_KRQ::OnLoading() {
    for (const Ref<GameObject>* object : {&bg, &scroll, &btns})
        if (GameObject* o = object->get()) o->set_active(false);
}
