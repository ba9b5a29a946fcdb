#include "scenes/BuildList.h"

#include <string>
#include <vector>

#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "scenes/CityLevel.h"
#include "scenes/ConsentScene.h"
#include "scenes/HorseLevels.h"
#include "scenes/PlaceholderScene.h"
#include "scenes/PromotionScenes.h"
#include "state/GlobalScripts.h"
#include "state/SceneList.h"

// The build list. The consent scene and the levels are the real scenes; the other menus are
// placeholders for now: a panel with buttons that walk the same paths as the real menus will
// (main menu, mode screen, level screens), so scripts and the demo can reach every level.
//
//   0 Consent              4 Horse1      8 The City KRQ            12 HorseSelection
//   1 MainKRQ              5 Horse2      9 The City 3              13 HorseLevelSelection
//   2 ModeSelection        6 Horse3     10 MissionTwoSelection
//   3 MissionOneSelection  7 level2     11 MissionThreeSelection
//
// 0 to 3 are fixed, and the horse level screen follows the picker. The horse levels stand at
// 4 to 7 because their intro writes its objective by build index (4 "Go Fight with
// Gangster", 5 the army jeep, 6 the bridge) and level2 types the enemy-base briefing of 7.

namespace {
PlaceholderButton go_to(std::string name, std::string label, std::string scene) {
    return {std::move(name), std::move(label), [scene] { SceneManager::load_scene(scene); }};
}

PlaceholderButton go_to_index(std::string name, std::string label, int index) {
    return {std::move(name), std::move(label), [index] { SceneManager::load_scene(index); }};
}

// A level screen: one button per level, each storing its level index and loading the level.
std::vector<PlaceholderButton> level_buttons(const std::vector<int>& level_indices, const char* level_scene) {
    std::vector<PlaceholderButton> buttons;
    for (size_t i = 0; i < level_indices.size(); ++i) {
        const int level = level_indices[i];
        const std::string scene = level_scene;
        buttons.push_back({"Level" + std::to_string(i + 1), "Level " + std::to_string(i + 1), [level, scene] {
                               GlobalScripts::CurrLevelIndex = level;
                               SceneManager::load_scene(scene);
                           }});
    }
    buttons.push_back(go_to_index("Back", "Back", SceneList::ModeScreenIndex));
    return buttons;
}

void add_placeholder(Engine& engine, const char* name, std::vector<PlaceholderButton> buttons) {
    const std::string scene = name;
    engine.add_scene(scene, [scene, buttons = std::move(buttons)] { build_placeholder_scene(scene, buttons); });
}
}  // namespace

void register_build_list(Engine& engine) {
    using namespace SceneList;
    // Fixed places first: 0 consent, 1 main menu, 2 mode screen, 3 mission set 1.
    engine.add_scene(Consent, build_consent_scene);
    engine.add_scene(MainMenu, [] {
        build_placeholder_scene(MainMenu, {
            go_to_index("Play", "Play", MainMenuIndex + 1),
            {"Quit", "Quit", [] { Application::quit(); }},
        });
        add_consent_withdrawal(nullptr, {1.0f, 1.0f}, {-24.0f, -24.0f});
        build_promotion_icon(GameObject::find("Canvas"));
    });
    add_placeholder(engine, ModeScreen, {
        go_to("MissionOne", "Mission set 1", MissionOneScreen),
        go_to("MissionTwo", "Mission set 2", MissionTwoScreen),
        go_to("MissionThree", "Mission set 3", MissionThreeScreen),
        go_to("Horses", "Horses", HorsePicker),
        go_to("Back", "Back", MainMenu),
    });
    add_placeholder(engine, MissionOneScreen, level_buttons({0, 1, 2, 3, 4, 5}, CityLevel));

    engine.add_scene(HorseLevel1, [] { build_horse_level(HorseLevel::Gangsters); });
    engine.add_scene(HorseLevel2, [] { build_horse_level(HorseLevel::ArmyJeep); });
    engine.add_scene(HorseLevel3, [] { build_horse_level(HorseLevel::Bridge); });
    engine.add_scene(HorseLevel4, [] { build_horse_level(HorseLevel::EnemyBase); });
    engine.add_scene(CityLevel, build_city_level);
    engine.add_scene(CityLevel3, build_city_level3);

    add_placeholder(engine, MissionTwoScreen, level_buttons({5, 6, 7, 8, 9, 5}, CityLevel));
    add_placeholder(engine, MissionThreeScreen, level_buttons({10, 11, 12, 13, 14, 15}, CityLevel3));
    // The horse level screen must directly follow the picker: the picker loads its own
    // index + 1.
    add_placeholder(engine, HorsePicker, {
        {"Next", "Choose", [] { SceneManager::load_scene(SceneManager::active_scene_build_index() + 1); }},
        go_to_index("Back", "Back", ModeScreenIndex),
    });
    add_placeholder(engine, HorseLevelScreen, {
        go_to("Horse1", "Horse level 1", HorseLevel1),
        go_to("Horse2", "Horse level 2", HorseLevel2),
        go_to("Horse3", "Horse level 3", HorseLevel3),
        go_to("Horse4", "Horse level 4", HorseLevel4),
        go_to("Back", "Back", HorsePicker),
    });
}
