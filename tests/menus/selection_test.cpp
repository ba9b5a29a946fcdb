// The mode screen, the level screens and the horse picker: their clamps, locks, level
// indices, reports, loads and back keys.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/HorseSelection.h"
#include "menus/LevelScreens.h"
#include "menus/LevelSelection_KRQ.h"
#include "platform/core/log.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/io/settings.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"
#include "state/RunState.h"
#include "support/menu_world.h"

namespace {

// count lockable buttons as a scene sets them up: not clickable, lock marker shown.
std::vector<Ref<GameObject>> locked_buttons(int count, bool by_disabling) {
    std::vector<Ref<GameObject>> buttons;
    for (int i = 0; i < count; ++i) {
        GameObject* object = GameObject::create("Level" + std::to_string(i + 1));
        // The order of creation matters: the lock must be the first child, because locked() reads
        // children().front(), and the label the second, because the unlock test reads
        // children()[1].
        GameObject::create("Lock", object);
        GameObject::create("Label", object);
        Button* button = object->add_component<Button>();
        // Only one of the two flags is turned off, the one the screen under test is expected to
        // turn back on. The horse levels work by enabling the component, the other screens by
        // interactable.
        if (by_disabling) button->set_enabled(false);
        else button->interactable = false;
        buttons.push_back(object);
    }
    return buttons;
}

bool clickable(const Ref<GameObject>& object) {
    // A button counts as clickable only if both flags are set, so one helper serves both kinds of
    // screen made by locked_buttons().
    const Button* button = object->get_component<Button>();
    return button->enabled() && button->interactable;
}

// Needs an object with at least one child, as front() on an empty list is undefined.
bool locked(const Ref<GameObject>& object) { return object->children().front()->active_self(); }

// One row describes a screen for all the tables below. The index does double duty: open() passes
// it to the world as the scene to stand at and also picks the component class from it.
struct Screen {
    const char* what;
    int index;        // build index the screen stands at
    const char* key;  // its open count
    int buttons;
    bool by_disabling;
};
const Screen kMode{"mode screen", SceneList::ModeScreenIndex, "LevelOpen", 3, false};
const Screen kSet1{"mission set 1", SceneList::MissionOneScreenIndex, "Tank1", 6, false};
const Screen kSet2{"mission set 2", 10, "Tank2", 6, false};
const Screen kSet3{"mission set 3", 11, "Tank3", 6, false};
// The only screen here whose buttons are locked by disabling the component.
const Screen kHorses{"horse levels", 13, "Horse1", 4, true};

// open() fills mode for the mode screen and level for the other four. It does not clear the other
// pointer, so a test that goes through several screens must use the one that fits the screen
// opened last, or reset both itself.
struct SelectionTest : ::testing::Test {
    MenuWorld world;
    LevelSelection_KRQ* mode = nullptr;
    LevelScreen* level = nullptr;
    GameObject* loading = nullptr;
    std::vector<Ref<GameObject>> buttons;

    // The screen, with a stored open count (or none), after its first frame.
    void open(const Screen& screen, const int* stored) {
        // Stored before the scene is built, because the screens read their count on entry. A null
        // pointer writes nothing, so a count left by an earlier open() stays in the store.
        if (stored) world.engine.service<SettingsStore>().set_int(screen.key, *stored);
        world.open(screen.index, [&] {
            GameObject* logic = GameObject::create("Logic");
            logic->add_component<AudioSource>();
            buttons = locked_buttons(screen.buttons, screen.by_disabling);
            loading = GameObject::create("LoadingPanel");
            loading->set_active(false);
            // The mode screen has its own class and pointer and gets no loading panel, so it is
            // finished here, before the setup shared by the level screens.
            if (screen.index == SceneList::ModeScreenIndex) {
                mode = logic->add_component<LevelSelection_KRQ>();
                mode->levelsContent = buttons;
                mode->buttonSound = world.click();
                return;
            }
            // The concrete class is chosen by build index, and an index that matches none of the
            // three sets gives the horse levels. Tests that call a method of a concrete class cast
            // level back to the type chosen here.
            if (screen.index == kSet1.index) level = logic->add_component<MissionOneSelection_KRQ>();
            else if (screen.index == kSet2.index) level = logic->add_component<MissionTwoSelection_KRQ>();
            else if (screen.index == kSet3.index) level = logic->add_component<MissionThreeSelection>();
            else level = logic->add_component<HorselevelSelection>();
            level->levelsContent = buttons;
            level->loading = loading;
            level->buttonSound = world.click();
        });
        world.engine.step();
    }
    // The default of -1 tells a missing key from a clamped count, which is at least 1.
    int stored(const char* key) { return Settings::get_int(key, -1); }
};

TEST_F(SelectionTest, EveryScreenClampsItsOpenCountOnEntryAndUnlocksThatManyButtons) {
    // Doubles as the mark for a missing key, so a stored count of -1 cannot be a case of its own;
    // -4 stands in the table for negative values.
    const int none = -1;
    // The upper limit is 2 on the mode screen, 5 on the mission sets and 4 on the horse levels,
    // and the lower limit is 1 throughout. A stored 6 in set 1 is logged as 6 and becomes 5, so
    // buttons 0 to 4 open and button 5 stays locked. A missing key is logged as 0 and becomes 1.
    const struct {
        Screen screen;
        int stored;  // none: a first launch
        int after;
        const char* log;  // the line with the stored value before the clamp
    } cases[] = {
        {kMode, none, 1, "Levlssss0"},   {kMode, 3, 2, "Levlssss3"},   {kMode, 2, 2, "Levlssss2"},
        {kSet1, none, 1, "Open Tanks1 Level: 0"}, {kSet1, 6, 5, "Open Tanks1 Level: 6"}, {kSet1, 3, 3, "Open Tanks1 Level: 3"},
        {kSet2, none, 1, "Open Truck2 Level: 0"}, {kSet2, -4, 1, "Open Truck2 Level: -4"}, {kSet2, 5, 5, "Open Truck2 Level: 5"},
        {kSet3, none, 1, "Open Truck1 Level: 0"}, {kSet3, 9, 5, "Open Truck1 Level: 9"},
        {kHorses, none, 1, "Open Dog Level: 0"},  {kHorses, 5, 4, "Open Dog Level: 5"}, {kHorses, 4, 4, "Open Dog Level: 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen.what) + " from " + std::to_string(c.stored));
        // A fresh store for each case. Without it, the first launch cases would find the count an
        // earlier case had saved under the same key.
        world.engine.set_service(std::make_unique<SettingsStore>());
        open(c.screen, c.stored == none ? nullptr : &c.stored);
        EXPECT_EQ(stored(c.screen.key), c.after);
        // Relies on mode being null unless this case opened the mode screen, which the resets at
        // the end of the loop ensure.
        EXPECT_EQ(mode ? mode->levelOpen : level->levelOpen, c.after);
        EXPECT_TRUE(world.engine.log().contains(c.log));
        if (mode) {
            EXPECT_TRUE(world.engine.log().contains(std::to_string(c.after)));  // the clamped count alone
        }
        for (int i = 0; i < c.screen.buttons; ++i) {
            SCOPED_TRACE(i);
            // Button i opens when i is below the clamped count, and its lock marker must show the
            // exact opposite.
            EXPECT_EQ(clickable(buttons[i]), i < c.after);
            EXPECT_EQ(locked(buttons[i]), i >= c.after);
            EXPECT_TRUE(buttons[i]->children()[1]->active_self());  // only the first child is the lock
        }
        // Without this, mode would still be set from the first three cases and the mission cases
        // would read a screen that is gone.
        mode = nullptr;
        level = nullptr;
        // Cleared so that a line logged by an earlier case cannot satisfy the check of a later
        // one.
        world.engine.log().clear();
    }
}

TEST_F(SelectionTest, TheUnlockDisplayIsAppliedEveryFrameAndNeverLocks) {
    const int two = 2;
    open(kSet1, &two);
    // The first two buttons are within the open count, so what is undone here by hand must be
    // repaired by the next frame.
    buttons[0]->children().front()->set_active(true);
    buttons[1]->get_component<Button>()->interactable = false;
    buttons[3]->get_component<Button>()->interactable = true;  // something else opened it
    // The count in the store drops to 1 while the screen stands at 2. If it were read again each
    // frame, button 1 would stay unclickable and the check on levelOpen would fail.
    Settings::set_int("Tank1", 1);  // read only on entry
    world.engine.step();
    EXPECT_FALSE(locked(buttons[0]));
    EXPECT_TRUE(clickable(buttons[1]));
    // Button 3 lies beyond the count of 2 and still stays clickable: the display opens buttons
    // below the count and does not touch the rest.
    EXPECT_TRUE(clickable(buttons[3]));
    EXPECT_EQ(level->levelOpen, 2);
}

TEST_F(SelectionTest, LevelButtonsStoreTheirIndexShowLoadingAndReportOrLoad) {
    struct Case {
        Screen screen;
        // Takes the base class, so the methods of four different screen classes fit into one
        // table.
        std::function<void(LevelScreen&)> press;
        int level;           // -1: left alone
        const char* event;   // nullptr: none
        const char* scene;   // where the screen is after the frame's end
    };
    // Each helper wraps a method of one class. The static_cast is not checked at run time, so a
    // row must pair the helper with the screen for which open() creates that class. The method
    // pointer is captured by value because the lambda outlives the call that makes it.
    auto one = [](void (MissionOneSelection_KRQ::*op)()) {
        return [op](LevelScreen& s) { std::invoke(op, static_cast<MissionOneSelection_KRQ&>(s)); };
    };
    auto two = [](void (MissionTwoSelection_KRQ::*op)()) {
        return [op](LevelScreen& s) { std::invoke(op, static_cast<MissionTwoSelection_KRQ&>(s)); };
    };
    auto three = [](void (MissionThreeSelection::*op)()) {
        return [op](LevelScreen& s) { std::invoke(op, static_cast<MissionThreeSelection&>(s)); };
    };
    auto horse = [](void (HorselevelSelection::*op)()) {
        return [op](LevelScreen& s) { std::invoke(op, static_cast<HorselevelSelection&>(s)); };
    };
    // Set 1 stores indices from 0, set 2 from 5 and set 3 from 10, while the horse buttons leave
    // the index alone. Sets 1 and 2 send a report ending in the index and stay on their screen;
    // set 3 and the horse levels send none and load a scene.
    const Case cases[] = {
        // The first button's prefix has its trailing space; the others' not.
        {kSet1, one(&MissionOneSelection_KRQ::OnBtnLevel1), 0, "Mission1_Selected _0", SceneList::MissionOneScreen},
        {kSet1, one(&MissionOneSelection_KRQ::OnBtnLevel2), 1, "Mission1_Selected_1", SceneList::MissionOneScreen},
        {kSet1, one(&MissionOneSelection_KRQ::OnBtnLevel6), 5, "Mission1_Selected_5", SceneList::MissionOneScreen},
        {kSet2, two(&MissionTwoSelection_KRQ::OnBtnLevel1), 5, "Mission2_Selected_5", SceneList::MissionTwoScreen},
        {kSet2, two(&MissionTwoSelection_KRQ::OnBtnLevel5), 9, "Mission2_Selected_9", SceneList::MissionTwoScreen},
        {kSet2, two(&MissionTwoSelection_KRQ::OnBtnLevel6), 5, "Mission2_Selected_5", SceneList::MissionTwoScreen},
        {kSet3, three(&MissionThreeSelection::OnBtnLevel1), 10, nullptr, SceneList::CityLevel3},
        {kSet3, three(&MissionThreeSelection::OnBtnLevel6), 15, nullptr, SceneList::CityLevel3},
        {kHorses, horse(&HorselevelSelection::OnBtnLevel1), -1, nullptr, SceneList::HorseLevel1},
        {kHorses, horse(&HorselevelSelection::OnBtnLevel2), -1, nullptr, SceneList::HorseLevel2},
        {kHorses, horse(&HorselevelSelection::OnBtnLevel3), -1, nullptr, SceneList::HorseLevel3},
        {kHorses, horse(&HorselevelSelection::OnBtnLevel4), -1, nullptr, SceneList::HorseLevel4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen.what) + " level " + std::to_string(c.level) + " " + c.scene);
        Records::reset();
        open(c.screen, nullptr);
        // Set after the screen has opened, so a -1 at the end proves that the press itself wrote
        // nothing.
        RunState::of(world.engine).level.CurrLevelIndex = -1;
        const size_t clicks = world.clicks();
        c.press(*level);
        EXPECT_EQ(world.clicks() - clicks, 1u);
        EXPECT_TRUE(loading->active_self());
        EXPECT_EQ(RunState::of(world.engine).level.CurrLevelIndex, c.level);
        if (c.event) {
            ASSERT_EQ(Records::events().lines().size(), 1u);
            EXPECT_EQ(Records::events().lines()[0], c.event);
        } else {
            EXPECT_TRUE(Records::events().lines().empty());
        }
        // A requested load happens at the end of the frame, so the scene can only be checked after
        // a step. For sets 1 and 2 the same step shows that the press loaded nothing.
        world.engine.step();
        EXPECT_EQ(world.scene(), c.scene);
    }
}

TEST_F(SelectionTest, BackButtonsReportAndLoadTheirScreens) {
    struct Case {
        Screen screen;
        // Takes no argument: the lambdas capture the fixture and read mode or level at the moment
        // of the press, so they reach the screen that the loop has just opened and not the one
        // standing when the table was built.
        std::function<void()> press;
        const char* event;
        int loads;
    };
    open(kMode, nullptr);
    world.engine.step();
    // Set 1 goes back to the mode screen, the others to the main menu. Only the mode screen and
    // sets 1 and 2 report it.
    const Case cases[] = {
        {kMode, [&] { mode->OnBtnBack(); }, "mission_Back_", SceneList::MainMenuIndex},
        {kSet1, [&] { static_cast<MissionOneSelection_KRQ*>(level)->OnBtnBack(); }, "Level_Back_mission1_", SceneList::ModeScreenIndex},
        {kSet2, [&] { static_cast<MissionTwoSelection_KRQ*>(level)->OnBtnBack(); }, "Level_Back_mission2_", SceneList::MainMenuIndex},
        {kSet3, [&] { static_cast<MissionThreeSelection*>(level)->OnBtnBack(); }, nullptr, SceneList::MainMenuIndex},
        {kHorses, [&] { static_cast<HorselevelSelection*>(level)->OnBtnBack(); }, nullptr, SceneList::MainMenuIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.what);
        Records::reset();
        open(c.screen, nullptr);
        const size_t clicks = world.clicks();
        c.press();
        EXPECT_EQ(world.clicks() - clicks, 1u);
        // Compares the whole list, so a null event means that nothing at all was reported.
        EXPECT_EQ(Records::events().lines(), c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        world.engine.step();
        EXPECT_EQ(world.engine.active_scene_index(), c.loads);
    }
}

TEST_F(SelectionTest, TheBackKeyLoadsOnlyOnAndroidAndAlwaysClicks) {
    // On the desktop the expected index is that of the screen itself, so those rows fail if the
    // key loads anything.
    const struct {
        Screen screen;
        RuntimePlatform platform;
        int loads;  // the screen's own index: nothing loaded
    } cases[] = {
        {kMode, RuntimePlatform::Android, SceneList::MainMenuIndex}, {kMode, RuntimePlatform::Desktop, kMode.index},
        {kSet1, RuntimePlatform::Android, SceneList::ModeScreenIndex}, {kSet1, RuntimePlatform::Desktop, kSet1.index},
        {kSet2, RuntimePlatform::Android, SceneList::MainMenuIndex}, {kSet2, RuntimePlatform::Desktop, kSet2.index},
        {kSet3, RuntimePlatform::Android, SceneList::MainMenuIndex}, {kSet3, RuntimePlatform::Desktop, kSet3.index},
        {kHorses, RuntimePlatform::Android, SceneList::MainMenuIndex}, {kHorses, RuntimePlatform::Desktop, kHorses.index},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen.what) + (c.platform == RuntimePlatform::Android ? " on android" : " on desktop"));
        // Set before the screen opens, so it holds from the first frame on.
        device().platform = c.platform;
        open(c.screen, nullptr);
        InputSystem& input = world.engine.service<InputSystem>();
        input.queue_key_down(KeyCode::Escape);
        world.engine.step();
        // Counted after the frame with the key down, so the one click found below must come from
        // the release.
        const size_t clicks = world.clicks();
        input.queue_key_up(KeyCode::Escape);  // the back key counts when it is let go
        world.engine.step();
        EXPECT_EQ(world.clicks() - clicks, 1u);
        // One more frame passes before the index is read, so a load that came late on the desktop
        // would show as well.
        world.engine.step();
        EXPECT_EQ(world.engine.active_scene_index(), c.loads);
    }
}

TEST_F(SelectionTest, ChangeSceneRemembersReportsLogsAndLoadsTheMode) {
    open(kMode, nullptr);
    mode->ChangeScene(SceneList::HorsePicker);
    // Checked before the step, which shows that the mode is remembered at once and not only when
    // the new scene loads.
    EXPECT_EQ(RunState::of(world.engine).level.levelLoaded, SceneList::HorsePicker);
    EXPECT_TRUE(Records::has_event("Mode _HorseSelection"));
    EXPECT_TRUE(world.engine.log().contains("selectmode HorseSelection"));
    world.engine.step();
    EXPECT_EQ(world.scene(), SceneList::HorsePicker);
    // Read through the engine's run state and not through mode, whose scene has been replaced by
    // now.
    EXPECT_EQ(RunState::of(world.engine).level.levelLoaded, SceneList::HorsePicker);  // it outlives the screen
}

TEST_F(SelectionTest, OnLoadingClearsTheModeScreen) {
    GameObject *bg = nullptr, *scroll = nullptr, *btns = nullptr;
    open(kMode, nullptr);
    // open() does not set these three fields, so the objects are added to the running scene and
    // attached by hand before OnLoading is called.
    world.engine.build([&] {
        bg = GameObject::create("bg");
        scroll = GameObject::create("scroll");
        btns = GameObject::create("btns");
    });
    mode->bg = bg;
    mode->scroll = scroll;
    mode->btns = btns;
    mode->OnLoading();
    for (GameObject* o : {bg, scroll, btns}) EXPECT_FALSE(o->active_self()) << o->name();
}

// ---- The horse picker -------------------------------------------------------------------------

struct HorsePickerTest : ::testing::Test {
    MenuWorld world;
    HorseSelection* picker = nullptr;
    std::vector<GameObject*> horses;

    void open(int count) {
        // A stored 2 that the picker is not meant to resume: it starts at horse 0 and overwrites
        // the setting, which the first test checks.
        world.engine.service<SettingsStore>().set_int("SelectedHorse", 2);
        world.open(SceneList::HorsePicker, [&] {
            // A second open() in the same test would otherwise keep pointers to the horses of the
            // earlier scene and make shown() read them.
            horses.clear();
            GameObject* logic = GameObject::create("HorseLogic");
            logic->add_component<AudioSource>();
            picker = logic->add_component<HorseSelection>();
            picker->buttonSound = world.click();
            for (int i = 0; i < count; ++i) {
                horses.push_back(GameObject::create("Horse" + std::to_string(i)));
                picker->GOList.push_back(horses.back());
            }
        });
        world.engine.set_time_scale(0.0f);  // the picker sets full speed on its first frame
        world.engine.step();
    }
    // Gives the index of the visible horse only if exactly one is active, and -2 for none or
    // several. Comparing it with an index therefore also proves that all the other horses are
    // hidden.
    int shown() {
        int which = -1, count = 0;
        for (size_t i = 0; i < horses.size(); ++i)
            if (horses[i]->active_self()) which = static_cast<int>(i), ++count;
        return count == 1 ? which : -2;
    }
};

TEST_F(HorsePickerTest, NextAndPreviousWrapRoundAndTheStoredHorseFollows) {
    open(3);
    EXPECT_EQ(world.engine.time_scale(), 1.0f);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(Settings::get_int("SelectedHorse", -1), 0);
    // Starting from horse 0 of three, the steps go back to 2 by wrapping, back to 1, on to 2, on
    // to 0 by wrapping and on to 1. Both ends are crossed once.
    const struct {
        void (HorseSelection::*step)();
        int shown;
    } steps[] = {{&HorseSelection::ShowPrevious, 2}, {&HorseSelection::ShowPrevious, 1}, {&HorseSelection::ShowNext, 2},
                 {&HorseSelection::ShowNext, 0},     {&HorseSelection::ShowNext, 1}};
    // The visible horse, the picker's own index and the stored setting must agree after each step.
    for (const auto& s : steps) {
        const size_t clicks = world.clicks();
        std::invoke(s.step, picker);
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(picker->_currentID, s.shown);
        EXPECT_EQ(Settings::get_int("SelectedHorse", -1), s.shown);
        EXPECT_EQ(world.clicks() - clicks, 1u);
    }
}

TEST_F(HorsePickerTest, ArrowKeysStepTheHorsesAndClickTwiceAndEveryFrameLogsTheStoredHorse) {
    open(3);
    InputSystem& input = world.engine.service<InputSystem>();
    // Also starts from horse 0: Left wraps to 2, Right wraps to 0, and Right again goes to 1.
    const struct {
        KeyCode key;
        int shown;
    } keys[] = {{KeyCode::Left, 2}, {KeyCode::Right, 0}, {KeyCode::Right, 1}};
    for (const auto& k : keys) {
        // The count spans both the press and the release frame. The horse moves only one place
        // over the two: a second step on release would take the first Left to 1 instead of 2.
        const size_t clicks = world.clicks();
        input.queue_key_down(k.key);
        world.engine.step();
        input.queue_key_up(k.key);
        world.engine.step();
        EXPECT_EQ(shown(), k.shown);
        EXPECT_EQ(world.clicks() - clicks, 2u);
    }
    // Cleared so that the count covers just the three frames without input that follow. Horse 1
    // was chosen last, so its line is expected once per frame.
    world.engine.log().clear();
    world.engine.run_frames(3);
    EXPECT_EQ(world.engine.log().count("1 Selected"), 3u);
}

TEST_F(HorsePickerTest, OnToTheLevelScreenRightAfterItAndBackOneIndex) {
    open(3);
    picker->ButtonNexLevel();
    world.engine.step();
    EXPECT_EQ(world.scene(), SceneList::HorseLevelScreen);
    // The first button has already left the picker, so the back button needs a new one.
    open(3);
    picker->ButtonBack();
    world.engine.step();
    // The target is worked out from the picker's own build index, so the check follows if the
    // scene list is reordered.
    EXPECT_EQ(world.engine.active_scene_index(), world.engine.scene_index(SceneList::HorsePicker) - 1);
}

TEST_F(HorsePickerTest, OneHorseWrapsOntoItselfAndAnIndexPastTheWrapIsRefused) {
    open(1);
    // With a single horse, both the step past the end and the step before the start come back to
    // index 0, and the horse must stay visible.
    picker->ShowNext();
    EXPECT_EQ(shown(), 0);
    picker->ShowPrevious();
    EXPECT_EQ(shown(), 0);
    // ShowID does not wrap as the two step methods do. With one horse the only valid index is 0,
    // so 5 is refused with a log line and the horse on display remains.
    picker->ShowID(5);
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(world.engine.log().contains("HorseSelection: no horse at 5"));
}

}  // namespace
