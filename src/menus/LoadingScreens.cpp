#include "menus/LoadingScreens.h"

#include <cmath>
#include <string>

#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "state/Levels.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

void sliderloading::on_enable() { loadcheck = true; }

void sliderloading::update() {
    Slider* slider = loadingslider.get();
    if (!slider) return;
    if (loadcheck) {
        float value = slider->value() + Time::delta_time() * 0.1f;
        // A float sum of 600 steps of a sixtieth falls a hair short of 1: within a millionth
        // the bar counts as full, so it is full after ten seconds, not a frame or two later.
        if (value > 1.0f - 1e-6f && value < 1.0f) value = 1.0f;
        slider->set_value(value);
        // Rounded to the nearest integer, an exact half to the even one (12.5 shows 12).
        const long percent = std::lrint(slider->value() * 100.0f);
        if (Text* label = loadingtext.get()) label->text = std::to_string(percent) + "%";
    }
    if (slider->value() >= 1.0f) {
        loadcheck = false;
        // The scene of the level its button chose (mission sets 1 and 2 play the city).
        const LevelInfo* level = LevelTable::of(engine()).find(RunState::of(engine()).level.CurrLevelIndex);
        SceneManager::load_scene(level ? level->scene : SceneList::CityLevel);
    }
}

void loadingscript::start() {
    if (GameObject* panel = INAPP_PANEL.get(); panel && panel->active_self()) invoke(&loadingscript::Exitbutton1, 6.0f);
}

void loadingscript::update() {
    if (Settings::get_int(StoredKeys::PrivacyPolicy, 0) == 1)
        if (GameObject* panel = INAPP_PANEL.get()) panel->set_active(false);
}

void loadingscript::Exitbutton1() {
    if (GameObject* button = Exitbutton.get()) button->set_active(true);
}

void loadingscript::WaitforLoad() {
    if (Settings::get_int(StoredKeys::PrivacyPolicy, 0) != 0) return;
    Settings::set_int(StoredKeys::PrivacyPolicy, 1);
    if (GameObject* panel = INAPP_PANEL.get()) panel->set_active(false);
}
