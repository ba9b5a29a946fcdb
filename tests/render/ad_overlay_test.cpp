// The ad service in the window: banners drawn where their views say, the full-screen ad a
// player closes with a click, a touch, Escape or the controller's B, and a session with one
// that replays headless, where none is shown, to the same end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "ads/AdPlacements.h"
#include "ads/WQN_Ads.h"
#include "ads/ads_fixture.h"
#include "app/InputRecorder.h"
#include "app/ScriptRunner.h"
#include "platform/io/settings.h"
#include "platform/sdl/device_input.h"
#include "platform/sdl/window_session.h"
#include "render/render_fixture.h"
#include "render/window_input.h"

namespace {

using Lines = std::vector<std::string>;

class AdWindowTest : public OffscreenTest {
protected:
    // The configuration is set in the constructor, before a test can build the ad service.
    AdWindowTest() { Config::set(ads_test_config()); }
    AdService* build_ads() {
        AdService* service = nullptr;
        engine.build([&] {
            GameObject* ads = GameObject::create("Ads");
            service = ads->add_component<AdService>();
            ads->add_component<WQN_Ads>();
        });
        // One frame passes before the service is handed out, so the new components have run once
        // when the tests start asking for ads.
        engine.step();
        return service;
    }
};

TEST_F(AdWindowTest, BannersAreDrawnInTheirViewsPlaceAndTheFullScreenAdOverEverything) {
    // A full-screen ad opens only where modal panels are allowed, so a test that expects one has
    // to switch this on first.
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    AdService* service = build_ads();
    WQN_Ads* ads = WQN_Ads::Instance();
    ads->ShowSmartBanner(1, BannerView::named("bottom"));
    ads->ShowSmartBanner(6, BannerView::named("top"));
    engine.step();
    window.render();
    const Picture banners = picture();
    // The strip colour spans the screen from the top strip to the bottom one...
    const Rect strips = banners.find(245, 204, 46, 8);
    ASSERT_GT(strips.width, 0.0f);
    EXPECT_NEAR(strips.x, 0.0f, 1.0f);
    EXPECT_NEAR(strips.y, 0.0f, 1.0f);
    EXPECT_NEAR(strips.y + strips.height, 720.0f, 1.0f);
    // ...the bottom one full width, the top one 320 pixels wide in the middle.
    auto is_strip = [&](int x, int y) {
        const unsigned char* p = banners.at(x, y);
        return std::abs(p[0] - 245) <= 8 && std::abs(p[1] - 204) <= 8 && std::abs(p[2] - 46) <= 8;
    };
    EXPECT_TRUE(is_strip(5, 715));
    EXPECT_TRUE(is_strip(1275, 715));
    // On a 1280 pixel screen a centred strip of 320 runs from 480 to 800. The samples at 485 and
    // 795 lie just inside it, those at 470 and 810 just outside.
    EXPECT_TRUE(is_strip(485, 5));
    EXPECT_TRUE(is_strip(795, 5));
    EXPECT_FALSE(is_strip(470, 5));
    EXPECT_FALSE(is_strip(810, 5));
    EXPECT_FALSE(is_strip(640, 360));

    ads->ShowInterstitial(2);
    ASSERT_NE(service->overlay(), nullptr);
    engine.step();
    window.render();
    const Picture overlay = picture();
    // Sampled away from the strips, at a point that belongs to the ad's card.
    const unsigned char* card = overlay.at(640, 250);
    EXPECT_NEAR(card[0], 51, 8);
    EXPECT_NEAR(card[1], 61, 8);
    EXPECT_NEAR(card[2], 87, 8);
    const Rect close = overlay.find(217, 64, 56, 8);  // the red close button, top right
    ASSERT_GT(close.width, 0.0f);
    EXPECT_GT(close.x, 1000.0f);
    EXPECT_LT(close.y, 100.0f);
    EXPECT_EQ(overlay.find(245, 204, 46, 8).width, 0.0f) << "no banner shows through";
}

// ---- The window's input while a full-screen ad is open -------------------------------------

struct ModalCase {
    const char* what;
    // Fed in order to one device, so a press and its release count as a pair.
    std::vector<SDL_Event> events;
    bool closes;
};

TEST_F(AdWindowTest, TheOpenAdTakesThePlayersInputAndClosesOnItsButtonEscapeOrB) {
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    AdService* service = build_ads();
    // Passed for both sizes, so mouse positions need no scaling. Touches come as fractions: 0.92
    // and 0.07 become about 1178 and 50, inside Close, which spans 1116 to 1256 across and 24 to
    // 80 down.
    const Vector2 size{1280.0f, 720.0f};
    // Close sits at the top right: 140 x 56, 24 pixels in from the corner.
    const ModalCase cases[] = {
        {"a click on Close", {mouse_button(1180, 50, true), mouse_button(1180, 50, false)}, true},
        {"a touch on Close", {finger(SDL_FINGERDOWN, 3, 0.92f, 0.07f), finger(SDL_FINGERUP, 3, 0.92f, 0.07f)}, true},
        {"Escape", {key_event(SDLK_ESCAPE, true)}, true},
        {"the device back key", {key_event(SDLK_AC_BACK, true)}, true},
        {"controller B", {pad_button(SDL_CONTROLLER_BUTTON_B, true)}, true},
        {"controller Back", {pad_button(SDL_CONTROLLER_BUTTON_BACK, true)}, true},
        {"a click elsewhere", {mouse_button(640, 360, true), mouse_button(640, 360, false)}, false},
        {"pressed on Close, let go elsewhere", {mouse_button(1180, 50, true), mouse_button(640, 360, false)}, false},
        {"space, a form key, a direction", {key_event(SDLK_SPACE, true), key_event(SDLK_3, true), key_event(SDLK_w, true)}, false},
        {"controller A", {pad_button(SDL_CONTROLLER_BUTTON_A, true)}, false},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.what);
        service->show_interstitial(2);
        engine.step();
        // A new device and pacer for each case, since several cases leave a key or button pressed.
        DeviceInput device;
        CommandPacer pacer;
        for (const SDL_Event& e : c.events) device.handle(e, size, size, pacer, &engine.service<UiSystem>());
        // Checked for closing inputs too: the press that shuts the ad must not also act in the
        // game.
        EXPECT_EQ(pacer.waiting(), 0u) << "nothing reaches the game";
        engine.step();
        EXPECT_EQ(service->overlay() == nullptr, c.closes);
        // Removes the ad that the non-closing cases leave open, so that the next case starts from
        // a fresh one.
        service->close_overlay();
        engine.step();
    }
}

// Presses the game has already seen must get their releases, or it would go on holding them.
// Anything that begins after the ad opened belongs to the ad.
TEST_F(AdWindowTest, WhatWasHeldBeforeTheAdOpenedIsStillLetGo) {
    engine.service<UiSystem>().set_modal_panels_allowed(true);
    AdService* service = build_ads();
    const Vector2 size{1280.0f, 720.0f};
    DeviceInput device;
    CommandPacer pacer;
    UiSystem* ui = &engine.service<UiSystem>();
    device.handle(key_event(SDLK_w, true), size, size, pacer, ui);
    device.handle(mouse_button(100, 100, true), size, size, pacer, ui);
    device.handle(finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), size, size, pacer, ui);
    device.handle(finger(SDL_FINGERDOWN, 6, 0.75f, 0.5f), size, size, pacer, ui);
    service->show_interstitial(2);
    device.handle(key_event(SDLK_w, false), size, size, pacer, ui);
    // The button was pressed at 100, 100 before the ad, so letting go over Close is not a click on
    // it, though the game still gets the release.
    device.handle(mouse_button(1180, 50, false), size, size, pacer, ui);
    device.handle(finger(SDL_FINGERMOTION, 5, 0.3f, 0.5f), size, size, pacer, ui);  // steers nothing
    device.handle(finger(SDL_FINGERUP, 5, 0.92f, 0.07f), size, size, pacer, ui);    // on Close
    device.handle(finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f), size, size, pacer, ui);    // a new finger: the ad's
    device.handle(finger(SDL_FINGERUP, 6, 0.75f, 0.5f), size, size, pacer, ui);
    Lines delivered;
    // The pacer hands out at most one command a frame, so the eight expected lines take eight
    // frames. Fingers 5 and 6 appear as touches 0 and 1; the motion of 5 and all of finger 7 leave
    // no line.
    for (int frame = 0; frame < 8; ++frame) {
        if (auto command = pacer.begin_frame(engine)) delivered.push_back(command->script_line());
        engine.step();
    }
    EXPECT_EQ(delivered, (Lines{"key w down", "pointer down 100 100", "touch down 0 320 360", "touch down 1 960 360",
                                "key w up", "pointer up 1180 50", "touch up 0 1178 50", "touch up 1 960 360"}));
    EXPECT_NE(service->overlay(), nullptr) << "a press from before the ad does not close it";
}

// A menu whose screen-filling play button lies under the full-screen ad, and whose selection
// placement opens an interstitial when the scene starts.
void build_menu() {
    GameObject* ads = GameObject::create("Ads");
    ads->add_component<AdService>();
    ads->add_component<WQN_Ads>();
    GameObject* play = GameObject::create("Play");
    auto* rect = play->add_component<RectTransform>();
    // Covers the whole screen, Close's place included, so a click that leaked through the ad would
    // count as a play.
    rect->size_delta = {1280.0f, 720.0f};
    play->add_component<Image>();
    play->add_component<Button>()->add_listener([] {
        Engine::current().log().info("click Play");
        // Kept in the settings as well as in the log, so two sessions can be compared by their
        // stored state too.
        Settings::set_int("plays", Settings::get_int("plays") + 1);
    });
    auto* selection = GameObject::create("Selection")->add_component<SelectionSceneAds>();
    selection->sceneIndex = 1;
    selection->IsInterstitial = true;
}

TEST(AdSession, ASessionThatClosedAnAdInTheWindowReplaysHeadlessToTheSameEnd) {
    // The process id keeps test processes running at the same time from writing to the same
    // script.
    const std::string script =
        (std::filesystem::temp_directory_path() / ("shiftbot_ad_session_" + std::to_string(::getpid()) + ".script")).string();
    Lines live_log, live_ads;
    int live_plays = -1;
    {
        Engine engine(60);
        Config::set(ads_test_config());
        // Set only for the live engine. The replay engine below does without it and therefore
        // shows no ad.
        engine.service<UiSystem>().set_modal_panels_allowed(true);
        engine.add_scene("Menu", build_menu);
        engine.load_scene_now("Menu");
        RecordedSession recorded;
        ASSERT_TRUE(recorded.open(engine, script));
        // The click on Close lands on Play's place too; only the later one reaches Play.
        const std::map<int, std::vector<SDL_Event>> input = {
            {3, {mouse_button(1180, 50, true)}},
            {4, {mouse_button(1180, 50, false)}},
            {8, {mouse_button(1180, 50, true)}},
            {9, {mouse_button(1180, 50, false)}},
            {12, {key_event(SDLK_ESCAPE, true)}},
        };
        bool overlay_seen = false;
        // Looks for the ad during the run, because it is gone by the end; otherwise a session
        // without any ad would pass as well.
        ASSERT_TRUE(recorded.run(engine, 20, input, [&] { overlay_seen = overlay_seen || GameObject::find("AdOverlay"); }));
        EXPECT_TRUE(overlay_seen);
        EXPECT_EQ(GameObject::find("AdOverlay"), nullptr);
        // Closed before the replay reads the script, so that the file is complete.
        recorded.recorder.close();
        // Copied out while this engine still exists, since the replay runs on another one after
        // this block.
        live_log = log_texts(engine);
        live_ads = Records::ad_requests().lines().to_vector();
        live_plays = engine.service<SettingsStore>().get_int("plays", -1);
        recorded.session.close();
    }
    // Two would mean that the click on Close also reached Play, and zero or -1 that the later
    // click was lost.
    EXPECT_EQ(live_plays, 1);

    Engine replay(60);
    Config::set(ads_test_config());
    replay.add_scene("Menu", build_menu);
    replay.load_scene_now("Menu");
    ScriptRunner runner(replay);
    // With no ad here to absorb it, a recorded click on Close would press Play a second time.
    // Equal logs and play counts thus show that the script holds only what reached the game.
    const ScriptResult result = runner.run_file(script);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(log_texts(replay), live_log);
    EXPECT_EQ(Records::ad_requests().lines(), live_ads);
    EXPECT_EQ(replay.service<SettingsStore>().get_int("plays", -1), live_plays);
    // The script must also reproduce the length of the session, including the idle frames after
    // the last input.
    EXPECT_EQ(runner.frames_run(), 20u);
    std::filesystem::remove(script);
}

}  // namespace
