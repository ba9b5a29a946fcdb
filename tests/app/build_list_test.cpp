// The build list: scenes at the fixed build indices; placeholder menus whose buttons walk the
// menu paths and set the level index as the real level screens will; the real levels.

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "missions/GameDialogs_KRQ.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/ui.h"
#include "scenes/BuildList.h"
#include "scenes/PlaceholderScene.h"
#include "state/GlobalScripts.h"
#include "state/SceneList.h"

namespace {

struct BuildListTest : ::testing::Test {
    void SetUp() override {
        device().reset();
        GlobalScripts::CurrLevelIndex = 0;
        register_build_list(engine);
    }
    void TearDown() override {
        device().reset();
        GlobalScripts::CurrLevelIndex = 0;
    }
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    Engine engine{60};
    ScriptRunner runner{engine};
};

TEST_F(BuildListTest, FixedScenesStandAtTheirBuildIndices) {
    EXPECT_EQ(engine.scene_index(SceneList::Consent), SceneList::ConsentIndex);
    EXPECT_EQ(engine.scene_index(SceneList::MainMenu), SceneList::MainMenuIndex);
    EXPECT_EQ(engine.scene_index(SceneList::ModeScreen), SceneList::ModeScreenIndex);
    EXPECT_EQ(engine.scene_index(SceneList::MissionOneScreen), SceneList::MissionOneScreenIndex);
    EXPECT_EQ(engine.scene_index(SceneList::HorseLevelScreen), engine.scene_index(SceneList::HorsePicker) + 1);
    for (const char* name : {SceneList::MissionTwoScreen, SceneList::MissionThreeScreen, SceneList::CityLevel,
                             SceneList::CityLevel3, SceneList::HorseLevel1, SceneList::HorseLevel2,
                             SceneList::HorseLevel3, SceneList::HorseLevel4})
        EXPECT_GE(engine.scene_index(name), 0) << name;
}

bool is_level(const std::string& scene) {
    for (const char* level : {SceneList::CityLevel, SceneList::CityLevel3, SceneList::HorseLevel1, SceneList::HorseLevel2,
                              SceneList::HorseLevel3, SceneList::HorseLevel4})
        if (scene == level) return true;
    return false;
}

TEST_F(BuildListTest, EveryMenuScenePlainlySaysItIsAPlaceholder) {
    for (int i = 0; i < engine.scene_count(); ++i) {
        if (is_level(engine.scene_name(i)) || i == SceneList::ConsentIndex) continue;
        SCOPED_TRACE(engine.scene_name(i));
        engine.load_scene_now(i);
        run("frames 1\nexpect text Title \"" + engine.scene_name(i) + "\"\nexpect text Note \"" + kPlaceholderNote +
            "\"\nexpect log \"Placeholder scene " + engine.scene_name(i) + " started\"");
    }
}

TEST_F(BuildListTest, MenusLeadFromConsentToALevelAndBack) {
    engine.load_scene_now(SceneList::ConsentIndex);
    run("frames 1\nclick btn_tick\nclick btn_consent_ok\nseconds 5\nexpect scene MainKRQ\n"
        "click Play\nexpect scene ModeSelection\n"
        "click Horses\nexpect scene HorseSelection\nclick Next\nexpect scene HorseLevelSelection\n"
        "click Horse4\nexpect scene level2\nframes 1\nclick btn_Paused\nclick btn_pause_home\nexpect scene MainKRQ\n"
        "click Play\nclick MissionOne\nclick Back\nexpect scene ModeSelection\n");
}

TEST_F(BuildListTest, LevelButtonsStoreTheirLevelIndex) {
    const struct {
        const char* screen;
        const char* level_scene;
        int indices[6];
    } sets[] = {
        {SceneList::MissionOneScreen, SceneList::CityLevel, {0, 1, 2, 3, 4, 5}},
        {SceneList::MissionTwoScreen, SceneList::CityLevel, {5, 6, 7, 8, 9, 5}},
        {SceneList::MissionThreeScreen, SceneList::CityLevel3, {10, 11, 12, 13, 14, 15}},
    };
    for (const auto& set : sets) {
        for (int button = 0; button < 6; ++button) {
            SCOPED_TRACE(std::string(set.screen) + " Level" + std::to_string(button + 1));
            GlobalScripts::CurrLevelIndex = -1;
            engine.load_scene_now(set.screen);
            run("click Level" + std::to_string(button + 1) + "\nexpect scene \"" + set.level_scene + "\"");
            EXPECT_EQ(GlobalScripts::CurrLevelIndex, set.indices[button]);
            run("frames 1\nexpect text leveltext \"Level " + std::to_string(set.indices[button] + 1) + "\"");
        }
    }
}

TEST_F(BuildListTest, NextLevelAddsOneAndWrapsFromNine) {
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {7, 8}, {8, 0}, {9, 0}, {12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        GlobalScripts::CurrLevelIndex = c.from;
        engine.load_scene_now(SceneList::CityLevel);
        engine.step();
        GameObject::find("Main Camera")->get_component<GameDialogs_KRQ>()->Dia_Success();
        run("click btn_success_next\nexpect scene \"The City KRQ\"\nframes 1\nexpect text leveltext \"Level " +
            std::to_string(c.to + 1) + "\"");
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.to);
    }
}

TEST_F(BuildListTest, MainMenuQuitAsksTheProgramToQuit) {
    engine.load_scene_now(SceneList::MainMenu);
    const ScriptResult result = runner.run("click Quit\nframes 5");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(engine.frame_count(), 1u);
}

}  // namespace
