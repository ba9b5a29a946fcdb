// The level table walked as a player walks it: each button of each level screen selects its
// row's level index and ends in its row's scene, whose labels, briefing, clock and air forms
// are the row's; winning it opens what the row says. A level added to the table alone is
// played the same way.

#include "state/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "menus/LevelScreens.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/TimeController.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/ui.h"
#include "player/RoboTransformControler.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

// Button slot 0..5 of a level screen, as its listener calls it.
void pressButton(MissionSetScreen& screen, size_t slot) {
    switch (slot) {
        case 0: return screen.OnBtnLevel1();
        case 1: return screen.OnBtnLevel2();
        case 2: return screen.OnBtnLevel3();
        case 3: return screen.OnBtnLevel4();
        case 4: return screen.OnBtnLevel5();
        default: return screen.OnBtnLevel6();
    }
}

struct LevelWalk {
    LevelWalk() { register_build_list(engine); }

    GameObject* object(const std::string& name) {
        for (const auto& o : engine.objects())
            if (o->name() == name && !o->removal_pending()) return o.get();
        return nullptr;
    }
    std::string text(const std::string& name) {
        GameObject* o = object(name);
        Text* t = o ? o->get_component<Text>() : nullptr;
        return t ? t->text : "<no label " + name + ">";
    }
    int stored(const char* key) { return engine.service<SettingsStore>().get_int(key, 0); }
    void seconds(double s) { engine.run_frames(static_cast<int>(std::ceil(s * engine.fps()))); }

    // Presses button slot of the screen of set, then runs until a scene loads (the first two
    // sets' loading bar takes ten seconds).
    void press(const MissionSetInfo& set, size_t slot) {
        SCOPED_TRACE(std::string(set.screen) + " button " + std::to_string(slot + 1));
        ASSERT_TRUE(engine.load_scene_now(set.screen));
        engine.step();
        MissionSetScreen* screen = engine.find_object_of_type<MissionSetScreen>();
        ASSERT_NE(screen, nullptr);
        pressButton(*screen, slot);
        for (int frame = 0; frame < 12 * engine.fps() && engine.active_scene_name() == set.screen; ++frame) engine.step();
        engine.step();  // the level's first frame
    }

    // What the loaded level shows and does for row, then its win.
    void expect_level(const LevelInfo& row) {
        SCOPED_TRACE("level index " + std::to_string(row.index));
        EXPECT_EQ(RunState::of(engine).level.CurrLevelIndex, row.index);
        EXPECT_EQ(engine.active_scene_name(), row.scene);
        EXPECT_EQ(text("totalstatementtext"), "Shoot " + std::to_string(row.carTarget) + " cars");
        EXPECT_EQ(text("leveltext"), "Level " + std::to_string(row.index + 1));
        EXPECT_EQ(text("TotalCarstext"), "0/" + std::to_string(row.carTarget));
        const std::string before = text("BriefingText");
        seconds(2.6);  // the briefing's dialog is up
        EXPECT_EQ(text("BriefingText"), row.briefing ? row.briefing : before);

        auto* hub = GameObject::find_with_tag("controls")->get_component<RoboTransformControler>();
        hub->start_transformationto_Obj("plane");
        EXPECT_EQ(object("UnlockHeliplane_text")->active_self(), !row.airFormsOpen);
        seconds(2.5);  // the notice goes; the plane, where open, has taken over

        auto* clock = GameObject::find_with_tag("MainCamera")->get_component<TimeController>();
        clock->set_enabled(true);  // as the start button does
        engine.step();
        const int limit = row.timeLimit > 0 ? row.timeLimit : kTimeLimitWithoutEntry;
        EXPECT_NEAR(clock->timeToCompleteLevel, static_cast<float>(limit), 0.1f);

        // The win: the newest open level of its set opens what its row says.
        SettingsStore& settings = engine.service<SettingsStore>();
        if (row.opens.key) settings.set_int(row.opens.key, row.opens.at);
        settings.set_int(StoredKeys::LevelOpen, 1);
        GameObject::find_with_tag("MainCamera")->get_component<GameDialogs_KRQ>()->Dia_Success();
        if (row.opens.key) {
            EXPECT_EQ(stored(row.opens.key), row.opens.to);
        }
        EXPECT_EQ(stored(StoredKeys::LevelOpen), row.opens.modeOpens > 0 ? row.opens.modeOpens : 1);
        Time::set_time_scale(1.0f);
    }

    Engine engine{60};
};

TEST(LevelTable, EveryButtonOfEveryLevelScreenPlaysItsRow) {
    LevelWalk walk;
    const LevelTable& table = LevelTable::of(walk.engine);
    for (const MissionSetInfo& set : table.sets)
        for (size_t slot = 0; slot < set.buttons.size(); ++slot) {
            const LevelInfo* row = table.find(set.buttons[slot]);
            ASSERT_NE(row, nullptr) << set.screen << " button " << slot + 1;
            walk.press(set, slot);
            walk.expect_level(*row);
        }
}

TEST(LevelTable, EveryRowIsOnAScreenAndTheTextsStandWhereTheBuildListPutsTheirScenes) {
    Engine engine(60);
    register_build_list(engine);
    const LevelTable& table = LevelTable::of(engine);
    for (const LevelInfo& row : table.levels) {
        const MissionSetInfo* set = table.set(row.missionSet);
        ASSERT_NE(set, nullptr) << row.index;
        EXPECT_NE(std::find(set->buttons.begin(), set->buttons.end(), row.index), set->buttons.end())
            << "level " << row.index << " has no button on its screen";
        EXPECT_GE(engine.scene_index(row.scene), 0) << row.scene;
    }
    for (const SceneTexts& texts : table.sceneTexts)
        EXPECT_EQ(engine.scene_index(texts.scene), texts.buildIndex) << texts.scene;
}

// A new level is a row and a button in the table: nothing else knows of it.
TEST(LevelTable, ALevelAddedToTheTableAloneIsPlayedAsItsRowSays) {
    std::vector<LevelInfo> levels(std::begin(Levels::kLevels), std::end(Levels::kLevels));
    const LevelInfo added{16, 2, SceneList::CityLevel, 123, 7, "Tow the bus out of the square", false,
                          {StoredKeys::Tank2, LevelUnlock::Rule::NextIfAt, 6, 7}};
    levels.push_back(added);
    std::vector<MissionSetInfo> sets(std::begin(Levels::kMissionSets), std::end(Levels::kMissionSets));
    sets[1].buttons[5] = 16;  // set 2's sixth button, which replayed its first level

    LevelWalk walk;
    LevelTable::of(walk.engine).levels = levels;
    LevelTable::of(walk.engine).sets = sets;
    walk.press(sets[1], 5);
    walk.expect_level(added);
    EXPECT_EQ(walk.text("totalstatementtext"), "Shoot 7 cars");
    EXPECT_EQ(walk.text("leveltext"), "Level 17");
    EXPECT_EQ(walk.stored(StoredKeys::Tank2), 7);
}

}  // namespace
