#include "scenes/BuildList.h"

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "scenes/PlaceholderScene.h"
#include "state/GlobalScripts.h"
#include "state/SceneList.h"

// Every scene is a placeholder for now: a panel with buttons that walk the same paths as the
// real menus (consent, main menu, mode screen, level screens, levels), so scripts and the
// demo can click through the whole build list.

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

std::vector<PlaceholderButton> level_scene_buttons(bool next_level) {
    std::vector<PlaceholderButton> buttons{
        go_to("MainMenu", "Main menu", SceneList::MainMenu),
        {"Restart", "Restart", [] { SceneManager::load_scene(SceneManager::active_scene_build_index()); }},
    };
    if (next_level)
        buttons.push_back({"Next", "Next level", [] {
                               int next = GlobalScripts::CurrLevelIndex + 1;
                               if (next >= 9) next = 0;
                               GlobalScripts::CurrLevelIndex = next;
                               SceneManager::load_scene(SceneManager::active_scene_build_index());
                           }});
    return buttons;
}

void add_placeholder(Engine& engine, const char* name, std::vector<PlaceholderButton> buttons, bool show_level = false) {
    const std::string scene = name;
    engine.add_scene(scene, [scene, buttons = std::move(buttons), show_level] {
        build_placeholder_scene(scene, buttons, show_level);
    });
}
}  // namespace

void register_build_list(Engine& engine) {
    using namespace SceneList;
    // Fixed places first: 0 consent, 1 main menu, 2 mode screen, 3 mission set 1.
    add_placeholder(engine, Consent, {go_to("Agree", "Agree", MainMenu)});
    add_placeholder(engine, MainMenu, {
        go_to_index("Play", "Play", MainMenuIndex + 1),
        {"Quit", "Quit", [] { Application::quit(); }},
    });
    add_placeholder(engine, ModeScreen, {
        go_to("MissionOne", "Mission set 1", MissionOneScreen),
        go_to("MissionTwo", "Mission set 2", MissionTwoScreen),
        go_to("MissionThree", "Mission set 3", MissionThreeScreen),
        go_to("Horses", "Horses", HorsePicker),
        go_to("Back", "Back", MainMenu),
    });
    add_placeholder(engine, MissionOneScreen, level_buttons({0, 1, 2, 3, 4, 5}, CityLevel));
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
    add_placeholder(engine, CityLevel, level_scene_buttons(true), true);
    add_placeholder(engine, CityLevel3, level_scene_buttons(false), true);
    for (const char* horse_level : {HorseLevel1, HorseLevel2, HorseLevel3, HorseLevel4})
        add_placeholder(engine, horse_level, level_scene_buttons(false));
}
