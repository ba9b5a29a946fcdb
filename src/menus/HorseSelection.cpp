/*
 * Steps through a list of models and mirrors the index on show in the settings. Buttons and arrow
 * keys both go through ShowNext or ShowPrevious into ShowID, which wraps the index, swaps the
 * models and stores the result.
 */
#include "menus/HorseSelection.h"

#include <string>

#include "menus/MenuSound.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/input.h"
#include "state/StoredKeys.h"

namespace {
void set_shown(GameObject* object, bool shown) {
    if (object) object->set_active(shown);
}
}  // namespace

void HorseSelection::start() {
    Settings::set_int(StoredKeys::SelectedHorse, 0);
    Time::set_time_scale(1.0f);
    // ShowID hides just the horse at _currentID, so any others the scene left active are hidden
    // here.
    for (const Ref<GameObject>& horse : GOList) set_shown(horse.get(), false);
    ShowID(0);
}

void HorseSelection::update() {
    Debug::log(std::to_string(Settings::get_int(StoredKeys::SelectedHorse, 0)) + " Selected");
    // An arrow key clicks twice: once here and once in ShowNext or ShowPrevious.
    if (Input::get_key_down(KeyCode::Right)) {
        ShowNext();
        play_click(*this, buttonSound);
    }
    if (Input::get_key_down(KeyCode::Left)) {
        play_click(*this, buttonSound);
        ShowPrevious();
    }
}

void HorseSelection::ShowNext() {
    play_click(*this, buttonSound);
    ShowID(_currentID + 1);
}

void HorseSelection::ShowPrevious() {
    play_click(*this, buttonSound);
    ShowID(_currentID - 1);
}

void HorseSelection::ShowID(int ID) {
    const int n = static_cast<int>(GOList.size());
    // With 3 horses, next from 2 asks for 3 and gets 0, and previous from 0 asks for -1 and gets
    // 2. An empty list fails the range check below either way.
    int shown = ID;
    if (ID == n) shown = 0;
    else if (ID <= -1) shown = n - 1;
    if (shown < 0 || shown >= n) {
        // No horses, or an index past the wrap-round: nothing to show.
        Debug::log_error("HorseSelection: no horse at " + std::to_string(ID));
        return;
    }
    // Hiding comes before showing: with a single horse both act on the same object, which must end
    // up active.
    if (_currentID >= 0 && _currentID < n) set_shown(GOList[static_cast<size_t>(_currentID)].get(), false);
    _currentID = shown;
    set_shown(GOList[static_cast<size_t>(_currentID)].get(), true);
    Settings::set_int(StoredKeys::SelectedHorse, _currentID);
}

void HorseSelection::ButtonNexLevel() {
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneManager::active_scene_build_index() + 1);
}

void HorseSelection::ButtonBack() {
    play_click(*this, buttonSound);
    SceneManager::load_scene(SceneManager::active_scene_build_index() - 1);
}
