#include "platform/standins/ad_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ads/AdPlacements.h"
#include "ads/ads_fixture.h"
#include "platform/draw/ui_draw.h"
#include "platform/systems/input.h"

namespace {

using Lines = std::vector<std::string>;

// Compares field by field so that a failure names the side that is off; EXPECT_FLOAT_EQ tolerates
// rounding in the last few bits.
void expect_rect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

struct BannerCase {
    const char* name;
    BannerView view;
    Rect rect;  // on a 1280 x 720 screen
};

TEST_F(AdsTest, ABannerIsAStripInItsViewsPlaceShowingThePlacementsName) {
    build_ads();
    // A width of 0 spans the screen and any other width is centred: the top view starts at x =
    // (1280 - 320) / 2 = 480, the third at x = (1280 - 728) / 2 = 276 and y = 720 - 90 = 630. The
    // third view is in no configuration, so the service has to work from the view it is handed and
    // not look it up by name.
    const BannerCase cases[] = {
        {"bottom, full width", BannerView::named("bottom"), {0.0f, 670.0f, 1280.0f, 50.0f}},
        {"top, fixed width", BannerView::named("top"), {480.0f, 0.0f, 320.0f, 50.0f}},
        {"a scene's own view", BannerView{"tall", BannerPosition::Bottom, 728, 90}, {276.0f, 630.0f, 728.0f, 90.0f}},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        service->show_banner(1, c.view);
        GameObject* strip = service->banner(c.view.name);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->name(), "AdBanner_" + c.view.name);
        // The strip is a root object, not a child of the object that holds the service.
        EXPECT_EQ(strip->parent(), nullptr);
        expect_rect(strip->get_component<RectTransform>()->screen_rect(), c.rect);
        // The label comes from the placement (1 is configured as "Menu"), while the object's name
        // and rectangle come from the view.
        EXPECT_EQ(strip->get_component<Text>()->text, "Ad: Menu");
        EXPECT_NE(strip->get_component<Image>(), nullptr);
    }
    // Each view holds its own banner; hiding one leaves the others.
    service->hide_banner(BannerView::named("top"));
    EXPECT_EQ(service->banner("top"), nullptr);
    EXPECT_NE(service->banner("bottom"), nullptr);
    EXPECT_NE(service->banner("tall"), nullptr);
}

TEST_F(AdsTest, TheUnnamedDefaultsAreAFullWidthBottomStrip) {
    // With no views configured there is nothing to pick from, so defaults() has to supply a
    // built-in view.
    Config::set(GameConfig{});
    const BannerView view = BannerView::defaults();
    EXPECT_EQ(view.name, "bottom");
    EXPECT_EQ(view.position, BannerPosition::Bottom);
    EXPECT_EQ(view.width, 0);
    // With views configured, the first is the default and an unknown name falls back to it.
    Config::set(ads_test_config());
    EXPECT_EQ(BannerView::defaults().name, "bottom");
    EXPECT_EQ(BannerView::named("top").width, 320);
    EXPECT_EQ(BannerView::named("nowhere").name, "bottom");
}

TEST_F(AdsTest, EveryRequestIsOneLineOfTheAdsFile) {
    // The process id keeps test processes that run at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("shiftbot_ads_" + std::to_string(::getpid()) + ".txt")).string();
    // Opened before build_ads(), because the init line is written during that call and would
    // otherwise be missing from the file.
    ASSERT_TRUE(Records::open_ads_file(path));
    build_ads(true);
    GameObject* panel = nullptr;
    engine.build([&] {
        // The quotes in the name exercise the escaping: in the file each inner quote must carry a
        // backslash, so that the name still reads as one quoted text.
        panel = GameObject::create("Panel \"B\"");
        panel->add_component<RectTransform>();
    });
    service->show_banner(1, BannerView::named("top"));
    service->hide_banner(BannerView::named("top"));
    service->show_interstitial(2);
    service->load_rewarded_video(5);
    // Asking is a request too: each call adds a rewarded.ready line, whatever the answer.
    service->is_rewarded_video_available(5);
    service->show_rewarded_video(5);
    service->show_native_ad(3, panel);
    service->hide_native_ad(3);
    // No icon ad was shown for placement 4, yet the request is recorded all the same.
    service->destroy_icon_ad(4, panel);
    service->rate_us_link();
    service->more_apps_link();
    service->hide_ads();
    Records::reset();  // closes the file
    std::ifstream in(path);
    Lines file;
    for (std::string line; std::getline(in, line);) file.push_back(line);
    // Comparing the whole file catches missing, extra and reordered lines alike.
    EXPECT_EQ(file, (Lines{
                        "init consent=1",
                        "banner.show placement=1 view=top",
                        "banner.hide view=top",
                        "interstitial.show placement=2",
                        "rewarded.load placement=5",
                        "rewarded.ready placement=5",
                        "rewarded.show placement=5",
                        "native.show placement=3 panel=\"Panel \\\"B\\\"\"",
                        "native.hide placement=3",
                        "icon.destroy placement=4 object=\"Panel \\\"B\\\"\"",
                        "link.rate_us",
                        "link.more_apps",
                        "hide_ads",
                    }));
    // Reached even when the comparison fails, since EXPECT_EQ does not leave the test, so the file
    // does not stay behind.
    std::filesystem::remove(path);
}

TEST_F(AdsTest, ARewardedVideoIsReadyOnceLoadedUntilItIsShown) {
    build_ads();
    EXPECT_FALSE(service->is_rewarded_video_available(5));
    service->load_rewarded_video(5);
    // A second load does not stock a second video: the single show below uses up the readiness.
    service->load_rewarded_video(5);
    EXPECT_TRUE(service->is_rewarded_video_available(5));
    EXPECT_TRUE(facade->IsRewardedVideoAvailable(5));
    service->show_rewarded_video(5);
    EXPECT_FALSE(service->is_rewarded_video_available(5));
}

TEST_F(AdsTest, WithHideAdsRequestsAreTakenAndNothingIsShown) {
    GameConfig config = ads_test_config();
    config.ads.hide_ads = true;
    Config::set(config);
    // Overlays are permitted here on purpose. Without this call overlay() would be null in any
    // case, and the check below would say nothing about hide_ads.
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    build_ads();
    GameObject* panel = nullptr;
    engine.build([&] { panel = GameObject::create("Panel"); });
    facade->ShowSmartBanner(1, BannerView::defaults());
    facade->ShowInterstitial(2);
    facade->ShowNativeAd(panel, 3);
    EXPECT_TRUE(facade->IsHideAds());
    EXPECT_EQ(service->banner("bottom"), nullptr);
    EXPECT_EQ(service->overlay(), nullptr);
    EXPECT_EQ(service->native_ad(3), nullptr);
    // Requests still reach the record although nothing is drawn. ShowSmartBanner alone accounts
    // for two of the lines, a hide followed by a show.
    EXPECT_EQ(ad_lines().size(), 6u);  // init, hide + show, interstitial, native, hide_ads
    EXPECT_EQ(error_lines(), Lines{});
}

TEST_F(AdsTest, ANativeAdIsDrawnInsideItsPanelAndGoesWithIt) {
    build_ads();
    GameObject* panel = nullptr;
    engine.build([&] {
        panel = GameObject::create("NativePanel");
        auto* rect = panel->add_component<RectTransform>();
        rect->anchored_position = {0.0f, 0.0f};
        rect->size_delta = {400.0f, 300.0f};
    });
    facade->ShowNativeAd(panel, 3);
    GameObject* ad = service->native_ad(3);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->parent(), panel);
    EXPECT_EQ(ad->name(), "NativeAd_3");
    EXPECT_EQ(ad->get_component<Text>()->text, "Ad: Native panel");
    // The 400 x 300 panel is centred, so its corner is at (440, 210). The ad keeps 8 pixels clear
    // on each side: it starts at (448, 218) and measures 400 - 16 = 384 by 300 - 16 = 284.
    expect_rect(ad->get_component<RectTransform>()->screen_rect(), {448.0f, 218.0f, 384.0f, 284.0f});
    // Shown again: still one.
    facade->ShowNativeAd(panel, 3);
    engine.step();
    EXPECT_EQ(panel->children().size(), 1u);
    facade->HideNativeAd(3);
    // The service must forget the ad at once; the panel's children are checked only after a step,
    // which gives the destruction of the object a frame to complete.
    EXPECT_EQ(service->native_ad(3), nullptr);
    engine.step();
    EXPECT_TRUE(panel->children().empty());
    // A panel that goes away takes its ad with it; the service forgets it.
    facade->ShowNativeAd(panel, 3);
    destroy(panel);
    // The panel goes without a HideNativeAd call, so the service has to notice by itself that its
    // ad no longer exists.
    engine.run_frames(2);
    EXPECT_EQ(service->native_ad(3), nullptr);
}

// ---- Full-screen ads ------------------------------------------------------------------------

// A button the player could press under a full-screen ad.
Button* add_button_under(Engine& engine, int& clicks) {
    Button* button = nullptr;
    // build() runs the lambda before it returns, which is why the lambda may fill a local captured
    // by reference.
    engine.build([&] {
        GameObject* object = GameObject::create("Play");
        auto* rect = object->add_component<RectTransform>();
        // With both anchors at the centre, size_delta is the actual size, so the button fills the
        // screen and counts a click anywhere that nothing above it stops.
        rect->anchor_min = rect->anchor_max = {0.5f, 0.5f};
        rect->size_delta = {1280.0f, 720.0f};
        object->add_component<Image>();
        button = object->add_component<Button>();
        // The caller's counter is held by reference and has to outlive every click on this button.
        button->add_listener([&clicks] { ++clicks; });
    });
    return button;
}

// A click takes two frames, the press handled in the first and the release in the second, so
// callers see its effect as soon as this returns.
void click_at(Engine& engine, Vector2 at) {
    InputSystem& input = engine.service<InputSystem>();
    input.queue_pointer(PointerPhase::Down, at);
    engine.step();
    input.queue_pointer(PointerPhase::Up, at);
    engine.step();
}

TEST_F(AdsTest, AScriptedOrHeadlessRunRecordsFullScreenAdsAndNothingBlocksItsInput) {
    build_ads();
    int clicks = 0;
    add_button_under(engine, clicks);
    facade->ShowInterstitial(2);
    facade->ShowRewardedVideo(5);
    // This test leaves modal panels at the engine's default, under which a full-screen ad is only
    // recorded. An overlay here would wait for a close click that a scripted run does not make.
    EXPECT_EQ(service->overlay(), nullptr);
    EXPECT_EQ(engine.service<UiSystem>().modal(), nullptr);
    click_at(engine, {1180.0f, 40.0f});  // where a close button would be
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ad_lines(), (Lines{"init consent=0", "interstitial.show placement=2", "rewarded.show placement=5"}));
}

TEST_F(AdsTest, InAWindowAFullScreenAdCoversTheScreenUntilItsCloseButtonIsClicked) {
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    build_ads();
    int clicks = 0;
    add_button_under(engine, clicks);
    struct Case {
        const char* name;
        bool rewarded;
        int placement;
        const char* title;
        const char* label;
    };
    const Case cases[] = {{"interstitial", false, 2, "Interstitial", "Ad: Break"},
                          {"rewarded video", true, 5, "Rewarded video", "Ad: Reward"}};
    // Both ads run in the same scene, so the second pass also shows that the first overlay was put
    // away completely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rewarded) facade->ShowRewardedVideo(c.placement);
        else facade->ShowInterstitial(c.placement);
        GameObject* overlay = service->overlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->name(), "AdOverlay");
        expect_rect(overlay->get_component<RectTransform>()->screen_rect(), {0.0f, 0.0f, 1280.0f, 720.0f});
        EXPECT_EQ(overlay->transform()->find("Card/Title")->game_object()->get_component<Text>()->text, c.title);
        EXPECT_EQ(overlay->transform()->find("Card/Name")->game_object()->get_component<Text>()->text, c.label);
        Button* close = overlay->transform()->find("Close")->game_object()->get_component<Button>();
        // The modal is the close button itself, not the overlay, so the rest of the ad does not
        // take clicks either.
        EXPECT_EQ(engine.service<UiSystem>().modal(), close);

        // Drawn over everything, its close button the topmost.
        UiPainter painter(nullptr);
        UiDrawList list;
        painter.paint(list);
        ASSERT_FALSE(list.buttons.empty());
        // The list is in paint order, so the last button is the topmost. The hit test has to agree
        // with it, at a point that also lies on the Play button underneath.
        EXPECT_EQ(list.buttons.back().button, close);
        EXPECT_EQ(engine.service<UiSystem>().button_at({1180.0f, 40.0f}), close);

        const Rect at = close->get_component<RectTransform>()->screen_rect();
        click_at(engine, {at.x + at.width / 2.0f, at.y + at.height / 2.0f});
        EXPECT_EQ(service->overlay(), nullptr);
        EXPECT_EQ(engine.service<UiSystem>().modal(), nullptr);
        // overlay() is null right after the click, but the object is looked up by name only after
        // one more frame, once its destruction has gone through.
        engine.step();
        EXPECT_EQ(GameObject::find("AdOverlay"), nullptr);
    }
    // Both close clicks also fell within the full-screen Play button, so a count of zero shows
    // that neither passed through the overlay.
    EXPECT_EQ(clicks, 0);
    // A request closes nothing: no line is written for the player's close.
    EXPECT_EQ(ad_lines(), (Lines{"init consent=0", "interstitial.show placement=2", "rewarded.show placement=5"}));
}

TEST_F(AdsTest, OneInterstitialInTheConfiguredIntervalOfRealTimeTheRestAreSkipped) {
    GameConfig config = ads_test_config();
    config.ads.interstitial_min_interval_seconds = 90.0;
    Config::set(config);
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    build_ads();
    // Paused (time scale 0) the real clock still runs: a pause does not stretch the interval.
    engine.set_time_scale(0.0f);
    struct Step {
        double seconds_later;  // of real time, since the previous request
        bool shown;
    };
    // Counted from the first ad, the requests come at 0, 30, 89 and 90.5 seconds, and only the
    // last of these is past 90 again. It comes 1.5 seconds after a skipped request, so it would
    // fail if skipped requests restarted the interval. The final step is 89 seconds after the
    // second ad and is skipped.
    const Step steps[] = {{0.0, true}, {30.0, false}, {59.0, false}, {1.5, true}, {89.0, false}};
    Lines expected{"init consent=0"};
    for (const Step& step : steps) {
        // Time passes only by running frames: at 60 frames a second, 1.5 seconds are 90 frames and
        // 0 seconds are none.
        engine.run_frames(static_cast<int>(step.seconds_later * engine.fps()));
        facade->ShowInterstitial(2);
        EXPECT_EQ(service->overlay() != nullptr, step.shown) << "after " << step.seconds_later << " s";
        // Also called after a skipped request, when there is no overlay. It clears the screen so
        // that the next check sees only its own request.
        service->close_overlay();
        expected.push_back(step.shown ? "interstitial.show placement=2" : "interstitial.show placement=2 skipped");
    }
    // Rewarded videos are the player's choice: never capped.
    facade->ShowRewardedVideo(5);
    // This request falls inside the interval that has just held back an interstitial, which shows
    // that the cap does not reach rewarded videos.
    EXPECT_NE(service->overlay(), nullptr);
    expected.push_back("rewarded.show placement=5");
    EXPECT_EQ(ad_lines(), expected);
}

// ---- Scene loads ------------------------------------------------------------------------------

TEST_F(AdsTest, AServiceThatOutlivesLoadsShowsItsBannerOnTopOfTheNextScene) {
    // Hides the fixture's engine of the same name; the scenes, the steps and Engine::current()
    // below all concern this one.
    Engine engine(60);
    Config::set(ads_test_config());  // this engine's own configuration
    engine.add_scene("A", [] {
        GameObject* ads = GameObject::create("Ads");
        // Keeps the object with the service alive through the load; otherwise it would go down
        // with scene A.
        Engine::current().dont_destroy_on_load(ads);
        ads->add_component<AdService>();
        ads->add_component<WQN_Ads>();
        GameObject::create("Menu")->add_component<ShowSmartBanner>()->sceneIndex = 1;
    });
    engine.add_scene("B", [] {
        GameObject* background = GameObject::create("Background");
        background->add_component<RectTransform>()->size_delta = {1280.0f, 720.0f};
        background->add_component<Image>();
    });
    engine.load_scene_now("A");
    engine.step();
    AdService* service = AdService::find();
    ASSERT_NE(service->banner("bottom"), nullptr);
    // Unlike load_scene_now, this load is carried out by the frames that follow, hence the steps
    // before the strip is looked up again.
    engine.load_scene("B");
    engine.step();
    engine.step();
    GameObject* strip = service->banner("bottom");
    ASSERT_NE(strip, nullptr);
    // Drawn after (over) the new scene's background.
    const auto& objects = engine.objects();
    // The order of objects() decides what is drawn on top. A strip that is not in the list leaves
    // its index at 0 and fails the comparison.
    size_t background = 0, banner = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->name() == "Background") background = i;
        if (objects[i].get() == strip) banner = i;
    }
    EXPECT_GT(banner, background);
    // Carrying the banner over to the new scene is not a new request, so the record still holds
    // the one line from scene A.
    EXPECT_EQ(Records::ad_requests().count("banner.show placement=1 view=bottom"), 1u);
}

TEST_F(AdsTest, PlacementsOfASceneBeingTornDownWithdrawTheirAdsFromItsService) {
    Engine engine(60);
    Config::set(ads_test_config());  // this engine's own configuration
    engine.add_scene("Loading", [] {
        GameObject* ads = GameObject::create("Ads");
        // Without dont_destroy_on_load the service belongs to the scene and goes down together
        // with the placement that still has to withdraw its ad from it.
        ads->add_component<AdService>();
        ads->add_component<WQN_Ads>();
        GameObject::create("LoadingPanel")->add_component<WQN_LoadingAd>()->sceneIndex = 1;
    });
    engine.add_scene("Level", [] {});
    engine.load_scene_now("Loading");
    engine.step();
    // Drops the lines written while the scene started, so that the record holds only what the
    // teardown adds.
    Records::reset();
    engine.load_scene("Level");
    engine.step();
    // Disabled, then destroyed: two withdrawals, and no error line.
    EXPECT_EQ(Records::ad_requests().lines(), (Lines{"banner.hide view=bottom", "banner.hide view=bottom"}));
    for (const LogLine& line : engine.log().lines()) EXPECT_FALSE(line.error) << line.text;
    EXPECT_EQ(GameObject::find("AdBanner_bottom"), nullptr);
    EXPECT_EQ(AdService::find(), nullptr);
}

}  // namespace
