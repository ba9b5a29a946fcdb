/*
 * Builds each ad placement behaviour on a hidden panel, then shows, hides or destroys the panel
 * and compares the exact request lines that reach the ad service. One table of cases feeds two
 * tests, one with the facade in the scene and one with only the service. The other tests follow a
 * single behaviour through its timing, its remembered state or a missing service. Request records
 * and the log accumulate, so a test clears them just before the action it measures. The last test
 * presses the bench's buttons and follows its reload into the next scene.
 */
#include "ads/AdPlacements.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/TestAdsScript.h"
#include "ads/ads_fixture.h"
#include "state/RunState.h"

namespace {

using Lines = std::vector<std::string>;

// A panel carrying one placement behaviour, made inactive so the test decides when it opens.
template <class T>
T* add_panel(Engine& engine, const char* name, std::function<void(T&)> set_up = {}) {
    // Filled in by the lambda below. Callers dereference the returned pointer straight away, so
    // this relies on build running the lambda before it returns.
    T* placement = nullptr;
    engine.build([&] {
        GameObject* panel = GameObject::create(name);
        panel->add_component<RectTransform>();
        // Goes before add_component: the behaviour is then added to an inactive object, and set_up
        // can write its indices before it is first enabled.
        panel->set_active(false);
        placement = panel->add_component<T>();
        // The default set_up is an empty std::function, and calling that would throw. Without one,
        // the behaviour keeps its own defaults, which the test of a privacy placement left at zero
        // relies on.
        if (set_up) set_up(*placement);
    });
    return placement;
}

// One placement and what it must request. The lines are compared whole and in order, so an empty
// list is a check too: nothing at all may be requested at that moment.
struct LifecycleCase {
    const char* name;
    // Takes the engine as an argument so that one row can be built afresh in any test's engine.
    // The common base type lets rows return different behaviours.
    std::function<Behaviour*(Engine&)> make;
    Lines onEnable, onDisable, onDestroy;  // requests that reach the service at each moment
};

// The onDestroy lists apply to a panel that has already been hidden. An empty one means destroying
// adds nothing to what hiding did, while WQN_LoadingAd and WQN_IconAd withdraw their ad a second
// time.
std::vector<LifecycleCase> lifecycle_cases() {
    return {
        {"WQN_LoadingAd",
         [](Engine& e) { return add_panel<WQN_LoadingAd>(e, "Loading", [](WQN_LoadingAd& a) { a.sceneIndex = 1; }); },
         {"banner.hide view=bottom", "banner.show placement=1 view=bottom"},
         {"banner.hide view=bottom"},
         {"banner.hide view=bottom"}},
        {"WQN_PanelAds",
         [](Engine& e) {
             // The two indices differ so that the lines tell them apart: 1 is used for both the
             // interstitial and the banner on opening, 6 for the banner shown on closing.
             return add_panel<WQN_PanelAds>(e, "Success", [](WQN_PanelAds& a) {
                 a.PanelAdsIndex = 1;
                 a.SmartBannerIndex = 6;
             });
         },
         {"interstitial.show placement=1", "banner.hide view=bottom", "banner.show placement=1 view=bottom"},
         {"banner.hide view=bottom", "banner.show placement=6 view=bottom"},
         {}},
        {"WQN_NativeAd",
         [](Engine& e) { return add_panel<WQN_NativeAd>(e, "NativePanel", [](WQN_NativeAd& a) { a.sceneIndex = 3; }); },
         {"native.show placement=3 panel=NativePanel"},
         {"native.hide placement=3"},
         {}},
        {"WQN_IconAd",
         [](Engine& e) { return add_panel<WQN_IconAd>(e, "IconPanel", [](WQN_IconAd& a) { a.sceneIndex = 4; }); },
         {},
         {"icon.destroy placement=4 object=IconPanel"},
         {"icon.destroy placement=4 object=IconPanel"}},
        {"ShowSmartBanner",
         [](Engine& e) {
             // The only row with a view other than bottom, which shows that the placement's own
             // view reaches both the hide and the show request. Its empty onDisable list means the
             // banner outlives the panel's hiding.
             return add_panel<ShowSmartBanner>(e, "Menu", [](ShowSmartBanner& a) {
                 a.sceneIndex = 1;
                 a.bannerView = BannerView::named("top");
             });
         },
         {"banner.hide view=top", "banner.show placement=1 view=top"},
         {},
         {}},
        {"SelectionSceneAds",
         [](Engine& e) {
             // The next row leaves IsInterstitial at its default and expects the same banner lines
             // without the interstitial.
             return add_panel<SelectionSceneAds>(e, "Selection", [](SelectionSceneAds& a) {
                 a.sceneIndex = 1;
                 a.IsInterstitial = true;
             });
         },
         {"interstitial.show placement=1", "banner.hide view=bottom", "banner.show placement=1 view=bottom"},
         {"banner.hide view=bottom"},
         {}},
        {"SelectionSceneAds without its interstitial",
         [](Engine& e) { return add_panel<SelectionSceneAds>(e, "Selection", [](SelectionSceneAds& a) { a.sceneIndex = 1; }); },
         {"banner.hide view=bottom", "banner.show placement=1 view=bottom"},
         {"banner.hide view=bottom"},
         {}},
        {"PrivacyPolicyAd",
         [](Engine& e) { return add_panel<PrivacyPolicyAd>(e, "Privacy", [](PrivacyPolicyAd& a) { a.sceneIndex = 2; }); },
         {},
         {},
         {}},
    };
}

// Each row gets an engine of its own, hiding the fixture's, so no scene object or log line carries
// over from the row before. The log must also stay free of errors throughout.
TEST_F(AdsTest, EachPlacementAsksForItsAdWhenShownAndWithdrawsItWhenHiddenOrDestroyed) {
    for (const LifecycleCase& c : lifecycle_cases()) {
        SCOPED_TRACE(c.name);
        Engine engine(60);
        Config::set(ads_test_config());
        engine.build([] {
            GameObject* ads = GameObject::create("Ads");
            ads->add_component<AdService>();
            ads->add_component<WQN_Ads>();
        });
        // Lets the service and the facade start before a placement exists. Whatever they request
        // while starting is dropped by the reset below.
        engine.step();
        Behaviour* placement = c.make(engine);
        GameObject* panel = placement->game_object();
        Records::reset();
        panel->set_active(true);
        EXPECT_EQ(Records::ad_requests().lines(), c.onEnable);
        Records::reset();
        panel->set_active(false);
        EXPECT_EQ(Records::ad_requests().lines(), c.onDisable);
        Records::reset();
        destroy(panel);
        // The destroy lines are read only after a step, which gives the removal time to complete.
        // The panel pointer must not be used from here on.
        engine.step();
        EXPECT_EQ(Records::ad_requests().lines(), c.onDestroy);
        for (const LogLine& line : engine.log().lines()) EXPECT_FALSE(line.error) << line.text;
    }
}

// The service is present and only the facade is missing, so empty records show that placements go
// through the facade and never straight to the service. They must not log anything either.
TEST_F(AdsTest, WithoutAFacadeNoPlacementDoesAnything) {
    for (const LifecycleCase& c : lifecycle_cases()) {
        SCOPED_TRACE(c.name);
        Engine engine(60);
        Config::set(ads_test_config());
        engine.build([] { GameObject::create("Ads")->add_component<AdService>(); });
        engine.step();
        GameObject* panel = c.make(engine)->game_object();
        panel->set_active(true);
        // 600 frames at 60 a second are 10 s, past the icon's withdrawal at 8.0 s and its next
        // request at 8.5 s.
        engine.run_frames(600);  // the icon's refresh comes round too
        panel->set_active(false);
        destroy(panel);
        engine.step();
        EXPECT_EQ(Records::ad_requests().lines(), Lines{});
        EXPECT_EQ(engine.log().lines().size(), 0u);
    }
}

TEST_F(AdsTest, AShownBannerIsHiddenBeforeTheNextOneTakesItsView) {
    build_ads();
    ShowSmartBanner* first = add_panel<ShowSmartBanner>(engine, "First", [](ShowSmartBanner& a) { a.sceneIndex = 1; });
    ShowSmartBanner* second = add_panel<ShowSmartBanner>(engine, "Second", [](ShowSmartBanner& a) { a.sceneIndex = 6; });
    clear_lines();
    first->game_object()->set_active(true);
    GameObject* firstStrip = service->banner("bottom");
    ASSERT_NE(firstStrip, nullptr);
    second->game_object()->set_active(true);
    // A hide goes out before each show, even the first, when no placement has shown a banner yet.
    EXPECT_EQ(ad_lines(), (Lines{"banner.hide view=bottom", "banner.show placement=1 view=bottom", "banner.hide view=bottom",
                                 "banner.show placement=6 view=bottom"}));
    EXPECT_EQ(info_lines(), (Lines{"ShowSmartBanner", "ShowSmartBanner"}));
    engine.step();
    // One strip in the view, the second placement's.
    int strips = 0;
    // Counts objects by name instead of asking the service, which would return one strip even if
    // an old one were left in the scene.
    for (const auto& object : engine.objects())
        if (object->name() == "AdBanner_bottom" && !object->removal_pending()) ++strips;
    EXPECT_EQ(strips, 1);
    ASSERT_NE(service->banner("bottom"), nullptr);
    // The label tells the placements apart: 6 reads "Ad: Large" here, while 1 reads "Ad: Menu" in
    // the next test.
    EXPECT_EQ(service->banner("bottom")->get_component<Text>()->text, "Ad: Large");
    // The banner stays when its placement's object goes away.
    second->game_object()->set_active(false);
    EXPECT_NE(service->banner("bottom"), nullptr);
}

TEST_F(AdsTest, APanelsAdsOpenWithItAndClosingItBringsTheScenesBannerBack) {
    build_ads();
    // Uses the same index as the dialog's SmartBannerIndex. That is how the scene's banner
    // returns: the dialog requests placement 6 itself on closing, and this behaviour is not
    // enabled again.
    ShowSmartBanner* scene = add_panel<ShowSmartBanner>(engine, "Menu", [](ShowSmartBanner& a) { a.sceneIndex = 6; });
    WQN_PanelAds* dialog = add_panel<WQN_PanelAds>(engine, "Dialog", [](WQN_PanelAds& a) {
        a.PanelAdsIndex = 1;
        a.SmartBannerIndex = 6;
    });
    scene->game_object()->set_active(true);
    EXPECT_EQ(service->banner("bottom")->get_component<Text>()->text, "Ad: Large");
    clear_lines();
    dialog->game_object()->set_active(true);
    EXPECT_EQ(ad_lines(), (Lines{"interstitial.show placement=1", "banner.hide view=bottom",
                                 "banner.show placement=1 view=bottom"}));
    // One log line stands for one facade call, so the single ShowSmartBanner here covers both the
    // hide and the show request above.
    EXPECT_EQ(info_lines(), (Lines{"ShowInterstitial", "ShowSmartBanner"}));
    EXPECT_EQ(service->banner("bottom")->get_component<Text>()->text, "Ad: Menu");
    clear_lines();
    dialog->game_object()->set_active(false);
    // Not hidden: the scene's own banner is shown again in the same view.
    EXPECT_EQ(ad_lines(), (Lines{"banner.hide view=bottom", "banner.show placement=6 view=bottom"}));
    ASSERT_NE(service->banner("bottom"), nullptr);
    EXPECT_EQ(service->banner("bottom")->get_component<Text>()->text, "Ad: Large");
}

// Every round builds a new panel, so the memory of the first visit cannot sit in the behaviour. It
// is RunState's isBack, which belongs to the engine and is already true after the first round.
TEST_F(AdsTest, BackToTheMainMenuShowsNoInterstitialTheFirstTimeAndOneEveryLaterTime) {
    build_ads();
    const Lines expected[] = {{}, {"interstitial.show placement=2"}, {"interstitial.show placement=2"}};
    for (const Lines& lines : expected) {
        clear_lines();
        add_panel<BackToMainMenuAd>(engine, "MainMenu", [](BackToMainMenuAd& a) { a.sceneIndex = 2; })
            ->game_object()->set_active(true);
        EXPECT_EQ(ad_lines(), lines);
        EXPECT_TRUE(RunState::of(engine).ads.isBack);
    }
}

// The cycle is 8 s shown and 0.5 s withdrawn, so requests fall at 0, 8.5 and 17 s and withdrawals
// at 8 and 16.5 s.
TEST_F(AdsTest, AnIconAdIsWithdrawnAndAskedForEveryEightAndAHalfSecondsUntilDisabled) {
    build_ads();
    WQN_IconAd* icon = add_panel<WQN_IconAd>(engine, "Icon", [](WQN_IconAd& a) { a.sceneIndex = 4; });
    struct Event {
        double time;
        std::string line;
    };
    std::vector<Event> events;
    const double enabledAt = engine.time();
    size_t seen = 0;  // log lines looked at
    // Stamps new lines with the time at which they are noticed, so it has to run after every
    // single step. Keeping seen between calls records each line once.
    auto collect = [&] {
        const RecentRing<LogLine>& lines = engine.log().lines();
        for (; seen < lines.size(); ++seen)
            if (lines[seen].text == "ShowAdIcon" || lines[seen].text == "HideAdIcon")
                events.push_back({engine.time() - enabledAt, lines[seen].text});
    };
    icon->game_object()->set_active(true);
    // The first request is made during activation itself, so it is collected before any step to be
    // stamped 0.0.
    collect();
    // 1200 frames are 20 s, which ends between the request at 17 s and the withdrawal due at 25 s.
    // That gives exactly five events and leaves the icon showing for the disabling below.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        engine.step();
        collect();
    }
    // Stops the test on a wrong count, since the loop below indexes five events.
    ASSERT_EQ(events.size(), 5u);
    const Event expected[] = {{0.0, "ShowAdIcon"}, {8.0, "HideAdIcon"}, {8.5, "ShowAdIcon"}, {16.5, "HideAdIcon"},
                              {17.0, "ShowAdIcon"}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].line, expected[i].line);
        // Seen at the end of the frame in which the wait ran out.
        EXPECT_NEAR(events[i].time, expected[i].time, 1.0 / 60.0 + 1e-9);
    }
    EXPECT_EQ(Records::ad_requests().count("icon.destroy placement=4 object=Icon"), 2u);

    // Disabling withdraws the icon and ends the cycle.
    clear_lines();
    icon->set_enabled(false);
    EXPECT_EQ(ad_lines(), Lines{"icon.destroy placement=4 object=Icon"});
    EXPECT_EQ(info_lines(), Lines{"HideAdIcon"});
    // 30 s would hold three more full cycles of 8.5 s, so an unchanged log shows that the cycle
    // has ended. The check on waiting routines also rules out one left suspended.
    engine.run_frames(30 * 60);
    EXPECT_EQ(info_lines(), Lines{"HideAdIcon"});
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(AdsTest, ASelectionScreensAdsGoWhenItIsSwitchedOffAndComeBackWhenSwitchedOn) {
    build_ads();
    SelectionSceneAds* ads = add_panel<SelectionSceneAds>(engine, "Selection", [](SelectionSceneAds& a) {
        a.sceneIndex = 1;
        a.IsInterstitial = true;
    });
    ads->game_object()->set_active(true);
    clear_lines();
    // Switches off the behaviour alone and leaves its object active, unlike the lifecycle table,
    // which hides the whole panel.
    ads->set_enabled(false);  // another panel covers the screen
    EXPECT_EQ(ad_lines(), Lines{"banner.hide view=bottom"});
    EXPECT_EQ(service->banner("bottom"), nullptr);
    clear_lines();
    ads->set_enabled(true);
    // The interstitial is requested again as well: it belongs to every enabling, not just the
    // first.
    EXPECT_EQ(ad_lines(), (Lines{"interstitial.show placement=1", "banner.hide view=bottom",
                                 "banner.show placement=1 view=bottom"}));
    EXPECT_NE(service->banner("bottom"), nullptr);
}

TEST_F(AdsTest, APrivacyPolicyPlacementLeftAtZeroSaysSoAndAsksForNothing) {
    build_ads();
    clear_lines();
    // No set_up is passed, so sceneIndex keeps its default. The lifecycle table's row with index 2
    // also requests nothing, but logs no error.
    add_panel<PrivacyPolicyAd>(engine, "Privacy")->game_object()->set_active(true);
    EXPECT_EQ(error_lines(), Lines{"Add Scene Index in PrivacyPolicyAd"});
    EXPECT_EQ(ad_lines(), Lines{});
}

// The reverse of the test without a facade: here the facade exists and the service does not. Each
// of the panel's two calls is still logged and adds one error, and the panel opens all the same.
TEST_F(AdsTest, AMissingServiceLeavesTheShowingOfAPanelUnaffected) {
    engine.build([&] { facade = GameObject::create("Ads")->add_component<WQN_Ads>(); });
    engine.step();
    clear_lines();
    WQN_PanelAds* dialog = add_panel<WQN_PanelAds>(engine, "Dialog", [](WQN_PanelAds& a) { a.PanelAdsIndex = 1; });
    GameObject* label = nullptr;
    engine.build([&] {
        // A child of the dialog, so it is active in the hierarchy only if the dialog really
        // opened.
        label = GameObject::create("Label", dialog->game_object());
        label->add_component<Text>()->text = "Level complete";
    });
    dialog->game_object()->set_active(true);
    EXPECT_TRUE(label->active_in_hierarchy());
    EXPECT_EQ(info_lines(), (Lines{"ShowInterstitial", "ShowSmartBanner"}));
    EXPECT_EQ(error_lines(), (Lines{"ad service: there is none in this scene", "ad service: there is none in this scene"}));
    engine.run_frames(3);
    EXPECT_TRUE(dialog->game_object()->active_in_hierarchy());
}

TEST_F(AdsTest, TheTestBenchShowsItsBannerLoadsItsVideoAndItsButtonsReachTheFacade) {
    Engine engine(60);
    Config::set(ads_test_config());  // this engine's own configuration
    // Bench is added first and Menu second, which puts Menu at build index 1, the scene that
    // Reload loads.
    engine.add_scene("Bench", [] {
        GameObject* ads = GameObject::create("Ads");
        ads->add_component<AdService>();
        ads->add_component<WQN_Ads>();
        GameObject* loading = GameObject::create("LoadingAd");
        // Kept inactive so that its banner request does not mix with those the bench makes on
        // starting.
        loading->set_active(false);
        loading->add_component<WQN_LoadingAd>()->sceneIndex = 6;
        TestAdsScript* bench = GameObject::create("Bench")->add_component<TestAdsScript>();
        bench->SceneIndex = 7;
        bench->BigSceneIndex = 6;
        bench->WQN_LoadingAd = loading;
    });
    engine.add_scene("Menu", [] {});
    engine.load_scene_now("Bench");
    engine.step();
    EXPECT_EQ(Records::ad_requests().lines(), (Lines{"init consent=0", "banner.hide view=bottom",
                                                     "banner.show placement=7 view=bottom", "rewarded.load placement=7"}));
    TestAdsScript* bench = engine.find_object_of_type<TestAdsScript>();
    struct BenchButton {
        const char* name;
        void (TestAdsScript::*press)();
        Lines lines;
    };
    // Reload has to stay last, because it starts the wait that leaves this scene. The checks after
    // the loop count their frames from that press.
    const BenchButton buttons[] = {
        {"Banner", &TestAdsScript::Banner, {"banner.hide view=bottom", "banner.show placement=7 view=bottom"}},
        {"BigBanner", &TestAdsScript::BigBanner, {"banner.hide view=bottom", "banner.show placement=6 view=bottom"}},
        {"HideBanner", &TestAdsScript::HideBanner, {"banner.hide view=bottom"}},
        {"ShowInterstitial", &TestAdsScript::ShowInterstitial, {"interstitial.show placement=7"}},
        {"RewardedVideo", &TestAdsScript::RewardedVideo, {"rewarded.show placement=7"}},
        {"Reload", &TestAdsScript::Reload, {"banner.hide view=bottom", "banner.show placement=6 view=bottom"}},
    };
    for (const BenchButton& b : buttons) {
        SCOPED_TRACE(b.name);
        Records::reset();
        (bench->*b.press)();
        EXPECT_EQ(Records::ad_requests().lines(), b.lines);
    }
    // Reload goes back to build index 1 after five seconds of game time.
    engine.run_frames(5 * 60 - 1);
    EXPECT_EQ(engine.active_scene_name(), "Bench");
    engine.run_frames(2);
    EXPECT_EQ(engine.active_scene_name(), "Menu");
    for (const LogLine& line : engine.log().lines()) EXPECT_FALSE(line.error) << line.text;
}

}  // namespace
