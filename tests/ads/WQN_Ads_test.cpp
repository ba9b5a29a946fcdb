/*
 * Drives the ads facade inside small engine scenes and compares what it leaves behind: the request
 * lines recorded for the ad service, the log lines and the links opened on the device. Building a
 * scene creates the facade and the next frame starts it, so tests set consent or clear the
 * registration around that point. One table of operations feeds two tests, the first with a
 * service in the scene and the second without. Recorded lines pile up, so the table tests clear
 * them before each call.
 */
#include "ads/WQN_Ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ads_fixture.h"
#include "state/RunState.h"

namespace {

using Lines = std::vector<std::string>;

// ---- Registration -------------------------------------------------------------------------

struct RegistrationCase {
    const char* name;
    bool secondInSameScene;   // both facades in scene A; otherwise the second is in scene B
    bool firstOutlivesLoads;  // the first facade's object is kept through loads
    Lines adLines;            // every request that reached a service
    bool secondWins;          // Instance() is the second facade at the end
};

// The consent flag doubles as a signature: the first facade has it off and the second on, so the
// init lines tell which facade initialised and in what order. In the first two cases the second
// facade meets a live one and must leave no init line. In the third the first has gone with scene
// A, so the second registers and adds "init consent=1".
TEST_F(AdsTest, OneFacadeIsLiveAtATimeAndOnlyARegisteredOneInitialises) {
    const RegistrationCase cases[] = {
        {"a second facade in the same scene", true, false, {"init consent=0"}, false},
        {"a later scene's facade while the first lives on", false, true, {"init consent=0"}, false},
        {"a later scene's facade after the first went with its scene", false, false,
         {"init consent=0", "init consent=1"}, true},
    };
    for (const RegistrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(60);
        Config::set(ads_test_config());
        // Held as Ref and not as raw pointers, because a facade can be destroyed during the run
        // and the checks below rely on get() giving null for it.
        Ref<WQN_Ads> first, second;
        // Consent is set straight after the component is added, before a frame has started the
        // facade, so it is in place when the service is initialised.
        auto add_facade = [](const char* name, bool consent) {
            GameObject* object = GameObject::create(name);
            object->add_component<AdService>();
            WQN_Ads* facade = object->add_component<WQN_Ads>();
            facade->userConsent = consent;
            return facade;
        };
        engine.add_scene("A", [&] {
            first = add_facade("FirstAds", false);
            if (c.firstOutlivesLoads) Engine::current().dont_destroy_on_load(first->game_object());
            if (c.secondInSameScene) second = add_facade("SecondAds", true);
        });
        engine.add_scene("B", [&] { second = add_facade("SecondAds", true); });
        engine.load_scene_now("A");
        // These frames let the first facade register and initialise before scene B is loaded; the
        // expected order of the init lines depends on it.
        engine.run_frames(2);
        if (!c.secondInSameScene) {
            engine.load_scene("B");
            engine.run_frames(3);
        }
        EXPECT_EQ(Records::ad_requests().lines(), c.adLines);
        EXPECT_EQ(WQN_Ads::Instance(), c.secondWins ? second.get() : first.get());
        // Without this check the comparison above would also pass if the second facade and
        // Instance() were both null.
        EXPECT_NE(WQN_Ads::Instance(), nullptr);
        if (!c.secondWins) {
            EXPECT_EQ(second.get(), nullptr) << "the newcomer destroys its own object";
        }
        // One log line goes with each init request, so the count is 1 in the first two cases and 2
        // in the third.
        EXPECT_EQ(engine.log().count("Initializing ads service"), c.adLines.size());
    }
}

TEST_F(AdsTest, ConsentGivenBeforeTheFirstFrameReachesTheServiceAndLaterConsentDoesNot) {
    engine.build([&] {
        GameObject* ads = GameObject::create("Ads");
        service = ads->add_component<AdService>();
        facade = ads->add_component<WQN_Ads>();
    });
    facade->userConsent = true;  // the consent screen, before the facade starts
    engine.step();
    // Withdrawn after the start: the following frames bring no second init line, and the service
    // keeps the consent it was given.
    facade->userConsent = false;
    engine.run_frames(3);
    EXPECT_EQ(ad_lines(), Lines{"init consent=1"});
    EXPECT_TRUE(service->initialized());
    EXPECT_TRUE(service->consent());
    EXPECT_EQ(info_lines(), Lines{"Initializing ads service"});
}

TEST_F(AdsTest, InstanceFindsAnUnregisteredFacadeInTheSceneOrNone) {
    EXPECT_EQ(WQN_Ads::Instance(), nullptr);
    build_ads();
    RunState::of(engine).ads._instance = nullptr;  // as if nothing had registered it yet
    // With nothing registered the lookup searches the scene, and it stores what it finds, as the
    // next check shows.
    EXPECT_EQ(WQN_Ads::Instance(), facade);
    EXPECT_EQ(RunState::of(engine).ads._instance.get(), facade);
    destroy(facade->game_object());
    // A frame passes before the lookup is repeated, so that it finds the facade neither registered
    // nor in the scene.
    engine.step();
    EXPECT_EQ(WQN_Ads::Instance(), nullptr);
}

// ---- Operations -----------------------------------------------------------------------------

struct OperationCase {
    const char* name;
    // One signature serves the whole table: operations that need no panel or icon ignore those
    // arguments.
    std::function<void(WQN_Ads&, GameObject* panel, GameObject* icon)> call;
    Lines logLines;  // info lines written
    Lines adLines;   // requests that reached the service
};

// ShowSmartBanner expects two requests, a hide and then a show of the same view. The two icon
// shows expect a log line but no request, while LoadRewardedVideo and the two queries expect a
// request but no log line.
std::vector<OperationCase> operation_cases() {
    // The banner lambdas capture this by value, since they are called after the function has
    // returned.
    const BannerView bottom = BannerView::named("bottom");
    return {
        {"ShowSmartBanner", [=](WQN_Ads& a, GameObject*, GameObject*) { a.ShowSmartBanner(1, bottom); },
         {"ShowSmartBanner"}, {"banner.hide view=bottom", "banner.show placement=1 view=bottom"}},
        {"HideBanner", [=](WQN_Ads& a, GameObject*, GameObject*) { a.HideBanner(bottom); }, {"HideBanner"},
         {"banner.hide view=bottom"}},
        {"ShowInterstitial", [](WQN_Ads& a, GameObject*, GameObject*) { a.ShowInterstitial(2); }, {"ShowInterstitial"},
         {"interstitial.show placement=2"}},
        {"ShowNativeAd", [](WQN_Ads& a, GameObject* panel, GameObject*) { a.ShowNativeAd(panel, 3); }, {"ShowNativeAd"},
         {"native.show placement=3 panel=\"Native Panel\""}},
        {"HideNativeAd", [](WQN_Ads& a, GameObject*, GameObject*) { a.HideNativeAd(3); }, {"HideNativeAd"},
         {"native.hide placement=3"}},
        {"ShowAdIcon", [](WQN_Ads& a, GameObject*, GameObject* icon) { a.ShowAdIcon(icon, 4); }, {"ShowAdIcon"}, {}},
        {"HideAdIcon", [](WQN_Ads& a, GameObject*, GameObject* icon) { a.HideAdIcon(icon, 4); }, {"HideAdIcon"},
         {"icon.destroy placement=4 object=Icon"}},
        {"MoreAppsShowAdIcon", [](WQN_Ads& a, GameObject*, GameObject* icon) { a.MoreAppsShowAdIcon(icon, 4); },
         {"MoreAppsShowAdIcon"}, {}},
        {"MoreAppsHideAdIcon", [](WQN_Ads& a, GameObject*, GameObject* icon) { a.MoreAppsHideAdIcon(icon, 4); },
         {"MoreAppsHideAdIcon"}, {"icon.destroy placement=4 object=Icon"}},
        {"ShowRewardedVideo", [](WQN_Ads& a, GameObject*, GameObject*) { a.ShowRewardedVideo(5); }, {"ShowRewardedVideo"},
         {"rewarded.show placement=5"}},
        {"LoadRewardedVideo", [](WQN_Ads& a, GameObject*, GameObject*) { a.LoadRewardedVideo(5); }, {},
         {"rewarded.load placement=5"}},
        {"RateUs", [](WQN_Ads& a, GameObject*, GameObject*) { a.RateUs(); }, {"RateUs"}, {"link.rate_us"}},
        {"MoreApps", [](WQN_Ads& a, GameObject*, GameObject*) { a.MoreApps(); }, {"MoreApps"}, {"link.more_apps"}},
        {"IsRewardedVideoAvailable", [](WQN_Ads& a, GameObject*, GameObject*) { a.IsRewardedVideoAvailable(5); }, {},
         {"rewarded.ready placement=5"}},
        {"IsHideAds", [](WQN_Ads& a, GameObject*, GameObject*) { a.IsHideAds(); }, {}, {"hide_ads"}},
    };
}

TEST_F(AdsTest, EachOperationWritesItsLogLineAndMakesItsRequest) {
    build_ads();
    GameObject* panel = nullptr;
    GameObject* icon = nullptr;
    engine.build([&] {
        panel = GameObject::create("Native Panel");
        panel->add_component<RectTransform>();
        icon = GameObject::create("Icon");
    });
    for (const OperationCase& c : operation_cases()) {
        SCOPED_TRACE(c.name);
        // Drops the init lines left by build_ads() and, from the second case on, the lines of the
        // previous operation, so each comparison covers a single call.
        clear_lines();
        c.call(*facade, panel, icon);
        EXPECT_EQ(info_lines(), c.logLines);
        EXPECT_EQ(ad_lines(), c.adLines);
        EXPECT_EQ(error_lines(), Lines{});
    }
}

TEST_F(AdsTest, WithoutAServiceEveryOperationLogsTheFailureAndTheCallerGoesOn) {
    // A facade on its own, in a scene that has no ad service.
    engine.build([&] { facade = GameObject::create("Ads")->add_component<WQN_Ads>(); });
    engine.step();
    EXPECT_EQ(info_lines(), Lines{"Initializing ads service"});
    EXPECT_EQ(error_lines(), Lines{"ad service: there is none in this scene"});
    GameObject* icon = nullptr;
    engine.build([&] { icon = GameObject::create("Icon"); });
    const Lines noLogLine{};
    for (const OperationCase& c : operation_cases()) {
        SCOPED_TRACE(c.name);
        clear_lines();
        c.call(*facade, icon, icon);  // returns: nothing escapes to the caller
        const std::string name = c.name;
        // A query that finds no service answers false and logs no error, as the two checks after
        // the loop confirm.
        const bool query = name == "IsRewardedVideoAvailable" || name == "IsHideAds";
        // The icon shows make no request even when a service is present, so its absence gives them
        // nothing to report.
        const bool iconShow = name == "ShowAdIcon" || name == "MoreAppsShowAdIcon";
        // RateUs logs only once its link was opened, which it never gets to.
        EXPECT_EQ(info_lines(), name == "RateUs" ? noLogLine : c.logLines);
        // ShowSmartBanner makes two requests when there is a service but logs one error here, so
        // the failing hide ends the operation before the show is tried.
        EXPECT_EQ(error_lines(), query || iconShow ? Lines{} : Lines{"ad service: there is none in this scene"});
        EXPECT_EQ(ad_lines(), Lines{});
    }
    EXPECT_FALSE(facade->IsRewardedVideoAvailable(5));
    EXPECT_FALSE(facade->IsHideAds());
    EXPECT_TRUE(device().links().empty());
}

struct RefusalCase {
    const char* name;
    std::function<void(WQN_Ads&)> call;
    // The complete error line; it is compared for equality, so the placement's number and
    // configured name have to match too.
    std::string error;
};

TEST_F(AdsTest, ARequestTheServiceRefusesIsRecordedAndLoggedAsAnError) {
    build_ads();
    const RefusalCase cases[] = {
        {"a placement that is not configured",
         [](WQN_Ads& a) { a.ShowSmartBanner(99, BannerView::defaults()); }, "ad service: placement 99 is not configured"},
        {"a placement of another kind", [](WQN_Ads& a) { a.ShowInterstitial(3); },
         "ad service: placement 3 \"Native panel\" serves no interstitial"},
        {"a banner of an interstitial placement", [](WQN_Ads& a) { a.ShowSmartBanner(2, BannerView::defaults()); },
         "ad service: placement 2 \"Break\" serves no banner"},
        {"a native ad without a panel", [](WQN_Ads& a) { a.ShowNativeAd(nullptr, 3); },
         "ad service: no panel for the native ad of placement 3"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_lines();
        c.call(*facade);
        EXPECT_EQ(error_lines(), Lines{c.error});
        // A request is recorded even when it is refused, so the request lines show what was asked
        // for and not what succeeded.
        EXPECT_FALSE(ad_lines().empty());
        EXPECT_EQ(service->banner("bottom"), nullptr);
    }
}

TEST_F(AdsTest, RateUsAndMoreAppsOpenTheServiceLinksWhetherOrNotItWasInitialised) {
    for (bool initialised : {false, true}) {
        SCOPED_TRACE(initialised ? "initialised" : "not initialised");
        Engine engine(60);  // a fresh engine, with a device and configuration of its own
        Config::set(ads_test_config());
        WQN_Ads* ads = nullptr;
        engine.build([&] {
            GameObject* object = GameObject::create("Ads");
            object->add_component<AdService>();
            ads = object->add_component<WQN_Ads>();
        });
        // The facade starts in this frame. Skipping it leaves the service without its init
        // request, and both links must open all the same.
        if (initialised) engine.step();
        ads->RateUs();
        ads->MoreApps();
        EXPECT_EQ(device().links(), (Lines{"https://example.com/rate", "https://example.com/more"}));
        EXPECT_EQ(engine.log().count("RateUs"), 1u);
        EXPECT_EQ(engine.log().count("MoreApps"), 1u);
    }
}

}  // namespace
