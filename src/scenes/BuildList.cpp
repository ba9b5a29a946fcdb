#include "scenes/BuildList.h"

#include "platform/scene/engine.h"
#include "platform/systems/ui.h"
#include "scenes/CityLevel.h"
#include "scenes/ConsentScene.h"
#include "scenes/HorseLevels.h"
#include "scenes/MenuScenes.h"
#include "state/SceneList.h"

// The build list: the consent scene, the menus and the levels.
//
//   0 Consent              4 Horse1      8 The City KRQ            12 HorseSelection
//   1 MainKRQ              5 Horse2      9 The City 3              13 HorseLevelSelection
//   2 ModeSelection        6 Horse3     10 MissionTwoSelection
//   3 MissionOneSelection  7 level2     11 MissionThreeSelection
//
// 0 to 3 are fixed, and the horse level screen follows the picker. The intro's objective and
// the typewriter's message go by build index: the level table (state/Levels.h, kSceneTexts)
// names the scene each of those texts is for, and its test holds this list to it.

void register_build_list(Engine& engine) {
    using namespace SceneList;
    // Every scene is laid out for a 1280 x 720 screen and scales with the real one.
    engine.service<UiSystem>().set_reference_resolution(kReferenceWidth, kReferenceHeight);
    // On a small phone held upright the layouts shrink no further than the game's smallest
    // text (22 units) stays readable at 12 pixels; they go narrow instead.
    engine.service<UiSystem>().set_minimum_scale(kMinimumUiScale);
    // Fixed places first: 0 consent, 1 main menu, 2 mode screen, 3 mission set 1.
    engine.add_scene(Consent, build_consent_scene);
    engine.add_scene(MainMenu, build_main_menu);
    engine.add_scene(ModeScreen, build_mode_screen);
    engine.add_scene(MissionOneScreen, [] { build_mission_screen(1); });

    engine.add_scene(HorseLevel1, [] { build_horse_level(HorseLevel::Gangsters); });
    engine.add_scene(HorseLevel2, [] { build_horse_level(HorseLevel::ArmyJeep); });
    engine.add_scene(HorseLevel3, [] { build_horse_level(HorseLevel::Bridge); });
    engine.add_scene(HorseLevel4, [] { build_horse_level(HorseLevel::EnemyBase); });
    engine.add_scene(CityLevel, build_city_level);
    engine.add_scene(CityLevel3, build_city_level3);

    engine.add_scene(MissionTwoScreen, [] { build_mission_screen(2); });
    engine.add_scene(MissionThreeScreen, [] { build_mission_screen(3); });
    // The horse level screen must directly follow the picker: the picker loads its own
    // index + 1.
    engine.add_scene(HorsePicker, build_horse_picker);
    engine.add_scene(HorseLevelScreen, build_horse_level_screen);
}
