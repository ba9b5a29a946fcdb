// The main menu: its slideshow, the exit panel, its reports and its links.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "menus/MainMenu_KRQ.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/systems/audio.h"
#include "platform/systems/ui.h"
#include "support/menu_world.h"

namespace {

// Each test calls open() to build the menu scene, then presses buttons by calling the menu's
// methods directly and steps the engine where a result needs a frame. The raw pointers refer to
// objects of the scene built last, so they must be used only until the next open() or scene load.
struct MainMenuTest : ::testing::Test {
    MenuWorld world;
    MainMenu_KRQ* menu = nullptr;
    Image* bg = nullptr;
    GameObject* moreApps = nullptr;
    // The menu is given the addresses of these sprites, so the vector must not grow after open():
    // a reallocation would leave menuBg pointing at freed memory.
    std::vector<Sprite> pictures{3};

    // The menu with its six objects, the exit panel and a more-apps button of its own.
    void open(size_t picture_count = 3) {
        world.open(SceneList::MainMenuIndex, [&] {
            GameObject* holder = GameObject::create("MenuLogic");
            holder->add_component<AudioSource>();
            menu = holder->add_component<MainMenu_KRQ>();
            GameObject* dialog = GameObject::create("dialogexit");
            dialog->set_active(false);
            menu->dialogexit = dialog;
            menu->play = GameObject::create("play");
            menu->feedback = GameObject::create("feedback");
            menu->exitbt = GameObject::create("exitbt");
            menu->MAINPANEL = GameObject::create("MAINPANEL");
            menu->playerobj1 = GameObject::create("playerobj1");
            menu->playerobj2 = GameObject::create("playerobj2");
            // Unlike the six objects above, this one is not assigned to any field of the menu,
            // which lets the exit test check that the menu leaves foreign objects alone.
            moreApps = GameObject::create("moreapps");
            bg = GameObject::create("bg")->add_component<Image>();
            // picture_count may not exceed the three sprites of the fixture, because the index is
            // not checked.
            for (size_t i = 0; i < picture_count; ++i) menu->menuBg.push_back(&pictures[i]);
            menu->bg = bg;
            menu->buttonSound = world.click();
        });
    }
    // Answers in the order of the names asked for. A name that is not in the scene gives false,
    // just like an inactive object, so a check for false says little unless the same names are
    // also seen as true. If two objects share a name, the last one counts.
    std::vector<bool> shown(const std::vector<const char*>& names) {
        std::vector<bool> out;
        for (const char* name : names) {
            GameObject* o = nullptr;
            for (const auto& object : world.engine.objects())
                if (object->name() == name) o = object.get();
            out.push_back(o && o->active_self());
        }
        return out;
    }
};

TEST_F(MainMenuTest, TheSlideshowChangesPicturesEveryTwoAndAHalfSecondsAndWraps) {
    // The expected picture is the number of whole 2.5 second periods, modulo the number of
    // pictures: at 7.5 seconds that is 3 modulo 3, so picture 0, and at 10 seconds 4 modulo 3, so
    // picture 1. A single picture wraps onto itself.
    const struct {
        size_t pictures;
        double at;  // seconds after the first frame
        size_t shown;
    } cases[] = {{3, 0.0, 0}, {3, 2.5, 1}, {3, 5.0, 2}, {3, 7.5, 0}, {3, 10.0, 1},
                 {1, 0.0, 0}, {1, 2.5, 0}, {1, 5.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures at " + std::to_string(c.at));
        // A new scene for each case makes its time count from that scene's own first frame.
        open(c.pictures);
        EXPECT_EQ(bg->sprite, nullptr);  // until the first frame
        world.engine.step();
        EXPECT_EQ(bg->sprite, &pictures[0]);  // before the first frame is drawn
        world.run_seconds(c.at);
        EXPECT_EQ(bg->sprite, &pictures[c.shown]);
    }
}

TEST_F(MainMenuTest, TheSlideshowHaltsWhileTheGameIsFrozen) {
    open();
    world.engine.step();
    world.engine.set_time_scale(0.0f);
    // At full speed six seconds would bring two changes, at 2.5 and 5 seconds, and end on picture
    // 2.
    world.run_seconds(6.0);
    EXPECT_EQ(bg->sprite, &pictures[0]);
    // The counter is one ahead of the picture on display: picture 0 is shown and 1 is next.
    EXPECT_EQ(menu->counter, 1);
}

TEST_F(MainMenuTest, ExitThenNoRestoresExactlyTheSixObjectsExitHid) {
    open();
    world.engine.step();
    const std::vector<const char*> six = {"play", "feedback", "exitbt", "MAINPANEL", "playerobj1", "playerobj2"};
    // Switched off before Exit, so a ButtonNo that simply activated everything would be caught by
    // the last check.
    moreApps->set_active(false);  // something the menu does not own, in a state of its own
    menu->Exit();
    EXPECT_EQ(shown(six), std::vector<bool>(6, false));
    EXPECT_EQ(shown({"dialogexit", "moreapps", "bg"}), (std::vector<bool>{true, false, true}));
    menu->ButtonNo();
    EXPECT_EQ(shown(six), std::vector<bool>(6, true));
    EXPECT_EQ(shown({"dialogexit", "moreapps", "bg"}), (std::vector<bool>{false, false, true}));
}

TEST_F(MainMenuTest, EveryButtonReportsItsPrefixAndClicksOnce) {
    const struct {
        void (MainMenu_KRQ::*operation)();
        const char* event;  // prefix + "_" + the empty level text
        size_t clicks;
    } cases[] = {
        {&MainMenu_KRQ::Play, "MainMenu_Play _", 1},       {&MainMenu_KRQ::MoreApps, "MainMenu_More _", 1},
        {&MainMenu_KRQ::FeedBack, "MainMenu_Rate _", 1},   {&MainMenu_KRQ::Exit, "MainMenu_Exit _", 1},
        {&MainMenu_KRQ::ButtonYes, "MainMenu_Exit_Yes_", 1}, {&MainMenu_KRQ::ButtonNo, "MainMenu_Exit_No_", 1},
        {&MainMenu_KRQ::PrivacyPolicy, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event ? c.event : "PrivacyPolicy");
        // Reset before the scene opens, so a report sent while opening or in the first frame would
        // also break the count of exactly one.
        Records::reset();
        open();
        world.engine.step();
        // The click count is compared with its value just before the press, which keeps earlier
        // clicks out of the result.
        const size_t before = world.clicks();
        std::invoke(c.operation, menu);
        EXPECT_EQ(world.clicks() - before, c.clicks);
        if (c.event) {
            // An ASSERT, because the next line reads element 0 and must not run on an empty list.
            ASSERT_EQ(Records::events().lines().size(), 1u);
            EXPECT_EQ(Records::events().lines()[0], c.event);
        } else {
            EXPECT_TRUE(Records::events().lines().empty());
        }
    }
}

TEST_F(MainMenuTest, PlayLoadsTheNextBuildIndexAtTheFramesEndAndYesQuits) {
    open();
    world.engine.step();
    menu->Play();
    EXPECT_EQ(world.scene(), SceneList::MainMenu);  // the report went out first
    world.engine.step();
    EXPECT_EQ(world.engine.active_scene_index(), SceneList::MainMenuIndex + 1);

    // Play has left the menu scene by now, so a new menu is needed before ButtonYes can be
    // pressed.
    open();
    menu->ButtonYes();
    EXPECT_TRUE(device().quit_requested());
}

TEST_F(MainMenuTest, LinksComeFromTheConfigurationAndAnEmptyOneOpensNothing) {
    GameConfig config;
    config.store_page_link = "https://store.example/shiftbot";
    config.more_apps_link = "https://store.example/more";
    config.privacy_policy_link = "";
    Config::set(config);
    open();
    world.engine.step();
    menu->FeedBack();
    menu->MoreApps();
    menu->PrivacyPolicy();
    // The exact list is compared, so it checks the order of the presses too, and that the empty
    // privacy link added no entry.
    EXPECT_EQ(device().links(), (std::vector<std::string>{"https://store.example/shiftbot", "https://store.example/more"}));
    EXPECT_EQ(world.engine.log().count("no link to open: it is not configured"), 1u);
}

TEST_F(MainMenuTest, RateOpensTheConfiguredStorePageOrOnTheDesktopTheSoftwareCentres) {
    // The software centre is the fallback for an empty link on the desktop only. On Android an
    // empty link opens nothing, and a configured link is used as it stands on both.
    const struct {
        const char* configured;
        RuntimePlatform platform;
        const char* opened;  // "" : nothing
    } cases[] = {{"", RuntimePlatform::Desktop, "appstream://dev.shiftbot.shiftbot"},
                 {"https://store.example/shiftbot", RuntimePlatform::Desktop, "https://store.example/shiftbot"},
                 {"market://details?id=dev.shiftbot", RuntimePlatform::Android, "market://details?id=dev.shiftbot"},
                 {"", RuntimePlatform::Android, ""}};
    // The menu is opened once and the configuration and platform change between presses, so the
    // cases pass only if FeedBack looks both up at each press.
    open();
    world.engine.step();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.configured) + (c.platform == RuntimePlatform::Android ? " on Android" : " on the desktop"));
        GameConfig config;
        config.store_page_link = c.configured;
        Config::set(config);
        device().platform = c.platform;
        // Opened links pile up in the device over the cases, so each case looks only at what its
        // own press added.
        const size_t before = device().links().size();
        menu->FeedBack();
        if (*c.opened) {
            ASSERT_EQ(device().links().size(), before + 1);
            EXPECT_EQ(device().links().back(), c.opened);
        } else {
            EXPECT_EQ(device().links().size(), before);
        }
    }
}

}  // namespace
