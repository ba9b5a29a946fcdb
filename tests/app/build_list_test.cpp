// The build list: scenes at the fixed build indices; the consent placeholder leading to the
// main menu; menu scenes whose buttons walk the menu paths and set the level index; the levels.

#include <gtest/gtest.h>

#include <functional>

#include "app/ScriptRunner.h"
#include "menus/HorseSelection.h"
#include "menus/LevelScreens.h"
#include "menus/LevelSelection_KRQ.h"
#include "menus/MainMenu_KRQ.h"
#include "platform/io/config.h"
#include "platform/io/settings.h"
#include "missions/GameDialogs_KRQ.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/device.h"
#include "platform/systems/ui.h"
#include "scenes/BuildList.h"
#include "scenes/PlaceholderScene.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

// Each test gets its own engine with the whole build list registered, which has to happen before a
// scene can be looked up or loaded by name. The level index is put back to 0 on both sides of a
// test, because the tests leave other values in it.
struct BuildListTest : ::testing::Test {
    void SetUp() override {
        device().assets_dir = SHIFTBOT_SOURCE_DIR "/assets";
        RunState::of(engine).level.CurrLevelIndex = 0;
        register_build_list(engine);
    }
    void TearDown() override {
        RunState::of(engine).level.CurrLevelIndex = 0;
    }
    // A failed ASSERT returns only from this helper, not from the test that called it, so the
    // test's remaining lines still run after a script has failed.
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    // The engine is declared before the runner because the runner is constructed from it; members
    // are built in this order and destroyed in reverse.
    Engine engine{60};
    ScriptRunner runner{engine};
};

TEST_F(BuildListTest, FixedScenesStandAtTheirBuildIndices) {
    EXPECT_EQ(engine.scene_index(SceneList::Consent), SceneList::ConsentIndex);
    EXPECT_EQ(engine.scene_index(SceneList::MainMenu), SceneList::MainMenuIndex);
    EXPECT_EQ(engine.scene_index(SceneList::ModeScreen), SceneList::ModeScreenIndex);
    EXPECT_EQ(engine.scene_index(SceneList::MissionOneScreen), SceneList::MissionOneScreenIndex);
    // The picker and its level screen are tied to each other, not to a fixed number: the level
    // screen has to come directly after the picker.
    EXPECT_EQ(engine.scene_index(SceneList::HorseLevelScreen), engine.scene_index(SceneList::HorsePicker) + 1);
    // For these scenes the position is free; being registered, with an index that isn't negative,
    // is enough.
    for (const char* name : {SceneList::MissionTwoScreen, SceneList::MissionThreeScreen, SceneList::CityLevel,
                             SceneList::CityLevel3, SceneList::HorseLevel1, SceneList::HorseLevel2,
                             SceneList::HorseLevel3, SceneList::HorseLevel4})
        EXPECT_GE(engine.scene_index(name), 0) << name;
}

// Each instantiation is a plain function taking an Engine, so the table of menus below can hold
// one check per row although the component types differ.
template <class T>
bool has(Engine& engine) {
    return engine.find_object_of_type<T>() != nullptr;
}

TEST_F(BuildListTest, EveryMenuIsItsRealScreen) {
    Config::load(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml", nullptr);
    engine.load_scene_now(SceneList::ConsentIndex);
    // Consent is given through the dialog first, and the main menu is reached from it, before the
    // screens are loaded one by one.
    run("frames 1\nexpect active consentad_untickpanel on\nclick btn_tick\nclick btn_consent_ok\nseconds 5\n"
        "expect scene MainKRQ");
    const struct {
        const char* scene;
        std::function<bool(Engine&)> holds;
    } menus[] = {
        {SceneList::MainMenu, has<MainMenu_KRQ>},
        {SceneList::ModeScreen, has<LevelSelection_KRQ>},
        {SceneList::MissionOneScreen, has<MissionOneSelection_KRQ>},
        {SceneList::MissionTwoScreen, has<MissionTwoSelection_KRQ>},
        {SceneList::MissionThreeScreen, has<MissionThreeSelection>},
        {SceneList::HorsePicker, has<HorseSelection>},
        {SceneList::HorseLevelScreen, has<HorselevelSelection>},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.scene);
        // Cleared before the load, so that an error line found at the end of the pass comes from
        // this screen and not from the one before.
        engine.log().clear();
        engine.load_scene_now(menu.scene);
        run("frames 2\nexpect active bg on\nexpect active Title on");
        EXPECT_TRUE(menu.holds(engine));
        EXPECT_FALSE(find_scene_object(engine, "Note", false));
        for (const LogLine& line : engine.log().lines()) EXPECT_FALSE(line.error) << line.text;
    }
}

TEST_F(BuildListTest, MenusLeadFromConsentToALevelAndBack) {
    Config::load(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml", nullptr);
    engine.load_scene_now(SceneList::ConsentIndex);
    // btn_accept is clicked only on the first visit to the main menu. After the pause dialog's
    // home button leads back there, btn_play is clicked straight away, and the second walk goes
    // through MissionOne and back.
    run("frames 1\nclick btn_tick\nclick btn_consent_ok\nseconds 5\nexpect scene MainKRQ\nframes 1\nclick btn_accept\n"
        "click btn_play\nexpect scene ModeSelection\nframes 1\n"
        "click Horses\nexpect scene HorseSelection\nframes 1\nclick btn_select\nexpect scene HorseLevelSelection\n"
        "frames 1\nclick Level1\nexpect scene Horse1\nframes 1\nclick btn_Paused\nclick btn_pause_home\nexpect scene MainKRQ\n"
        "click btn_play\nframes 1\nclick MissionOne\nframes 1\nclick btn_back\nexpect scene ModeSelection\n");
}

TEST_F(BuildListTest, LevelButtonsStoreTheirLevelIndexAndLeadToTheirLevel) {
    Config::load(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml", nullptr);
    const struct {
        const char* screen;
        const char* key;
        // The three sets share one run of indices, five to a screen: Level3 on the third screen,
        // for example, has to store 10 + 2 = 12.
        int indices[5];
        bool loading_slider;  // else straight to its level
    } sets[] = {
        {SceneList::MissionOneScreen, "Tank1", {0, 1, 2, 3, 4}, true},
        {SceneList::MissionTwoScreen, "Tank2", {5, 6, 7, 8, 9}, true},
        {SceneList::MissionThreeScreen, "Tank3", {10, 11, 12, 13, 14}, false},
    };
    for (const auto& set : sets) {
        for (int button = 0; button < 5; ++button) {
            SCOPED_TRACE(std::string(set.screen) + " Level" + std::to_string(button + 1));
            // The set's stored value is written before its screen loads, here 5 for a loop that
            // clicks all five buttons.
            Settings::set_int(set.key, 5);
            // No button stores -1, so one that stored nothing is caught. With the 0 from SetUp,
            // Level1 of the first screen would pass without doing anything.
            RunState::of(engine).level.CurrLevelIndex = -1;
            engine.load_scene_now(set.screen);
            // Sets with a loading slider are followed only until the panel shows, since the index
            // is already stored by then; the third set has reached its level at this point.
            run("frames 1\nclick Level" + std::to_string(button + 1) +
                (set.loading_slider ? "\nexpect active LoadingPanel on" : "\nexpect scene \"The City 3\""));
            EXPECT_EQ(RunState::of(engine).level.CurrLevelIndex, set.indices[button]);
        }
    }
    // The loading slider takes the first set to its city level, at the chosen index.
    Settings::set_int("Tank1", 2);
    engine.load_scene_now(SceneList::MissionOneScreen);
    // Level2 stores index 1 and the level's text shows the index plus one, hence "Level 2". The
    // ten seconds give the slider time to finish.
    run("frames 1\nclick Level2\nseconds 10\nexpect scene \"The City KRQ\"\nframes 1\nexpect text leveltext \"Level 2\"");
}

TEST_F(BuildListTest, NextLevelAddsOneAndWrapsFromNine) {
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {7, 8}, {8, 0}, {9, 0}, {12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        RunState::of(engine).level.CurrLevelIndex = c.from;
        engine.load_scene_now(SceneList::CityLevel);
        engine.step();
        // The success dialog is opened directly, without playing the mission, so that its next
        // button can be clicked.
        GameObject::find("Main Camera")->get_component<GameDialogs_KRQ>()->Dia_Success();
        // The same city scene loads again, so the text is what shows the change: from 8 the index
        // becomes 0 and the text "Level 1".
        run("click btn_success_next\nexpect scene \"The City KRQ\"\nframes 1\nexpect text leveltext \"Level " +
            std::to_string(c.to + 1) + "\"");
        EXPECT_EQ(RunState::of(engine).level.CurrLevelIndex, c.to);
    }
}

TEST_F(BuildListTest, MainMenusExitYesAsksTheProgramToQuit) {
    Config::load(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml", nullptr);
    engine.load_scene_now(SceneList::MainMenu);
    // The runner is called directly because the test needs the result's quit flag, which the run
    // helper doesn't pass on.
    const ScriptResult result = runner.run("click btn_exit\nclick btn_yes\nframes 5");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.quit);
    // Only two frames have passed, so the script ended at the quit request and its "frames 5" was
    // not played out.
    EXPECT_EQ(engine.frame_count(), 2u);
}

}  // namespace
