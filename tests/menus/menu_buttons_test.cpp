// The small behaviours of menu panels and buttons.

#include <gtest/gtest.h>

#include "ads/AdPlacements.h"
#include "ads/WQN_Ads.h"
#include "menus/MenuButtons.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/standins/ad_service.h"
#include "platform/systems/ui.h"
#include "support/menu_world.h"

namespace {

// Tests menu components that mostly pass a signal on: a button swaps itself for a view, a covering
// panel switches a screen's banner component off and on, and two buttons forward their clicks to
// the ad facade. The banner and link tests share a scene that holds the facade and compare the
// exact list of recorded ad requests, so they clear the records just before they act. The last
// test builds a scene with no facade to show that a click then ends in a log line.
TEST(PrivacyView, OpensInPlaceOfItsButtonAndCloses) {
    MenuWorld world;
    privacypolicy* view = nullptr;
    GameObject *scroll = nullptr, *cross = nullptr, *button = nullptr;
    world.open(SceneList::MainMenuIndex, [&] {
        scroll = GameObject::create("scrollview");
        cross = GameObject::create("crossbt");
        button = GameObject::create("privacyButton");
        scroll->set_active(false);
        cross->set_active(false);
        view = GameObject::create("Logic")->add_component<privacypolicy>();
        view->scrollview = scroll;
        view->crossbt = cross;
        view->privacyButton = button;
    });
    view->OnPrivacyButtonClicked();
    EXPECT_TRUE(scroll->active_self() && cross->active_self() && !button->active_self());
    view->OnExitButtonClicked();
    EXPECT_TRUE(!scroll->active_self() && !cross->active_self() && button->active_self());
}

struct BannerSwitchTest : ::testing::Test {
    MenuWorld world;
    SelectionSceneAds* screen = nullptr;
    GameObject* panel = nullptr;
    Button* rate = nullptr;
    Button* more = nullptr;

    void SetUp() override {
        // Loaded before the scene is built, so the ad components find the configuration in place
        // when they start.
        Config::load(SHIFTBOT_SOURCE_DIR "/assets/shiftbot.toml", nullptr);
        world.open(SceneList::MainMenuIndex, [&] {
            GameObject* ads = GameObject::create("AdsManager");
            ads->add_component<AdService>();
            ads->add_component<WQN_Ads>();
            screen = GameObject::create("Banner")->add_component<SelectionSceneAds>();
            // Comes back in the recorded requests as placement=2.
            screen->sceneIndex = 2;
            panel = GameObject::create("Cover");
            // Hidden before the component is added, so that the first showing is the one a test
            // makes.
            panel->set_active(false);
            panel->add_component<OnEnableDisableBanner>()->OtherPanelBanner = screen;
            rate = GameObject::create("btn_rateus")->add_component<Button>();
            rate->game_object()->add_component<RateUS>();
            more = GameObject::create("btn_moregames")->add_component<Button>();
            more->game_object()->add_component<MoreGames>();
        });
        world.engine.step();
    }
};

TEST_F(BannerSwitchTest, ACoveringPanelWithdrawsTheScreensBannerWhileItIsShown) {
    EXPECT_TRUE(screen->enabled());
    // Drops whatever opening the scene has recorded; the lists below are compared whole.
    Records::reset();
    // Showing the panel disables the screen's banner component, and disabling that hides the
    // banner. Both happen at once, without a frame.
    panel->set_active(true);
    EXPECT_FALSE(screen->enabled());
    EXPECT_EQ(Records::ad_requests().lines(), (std::vector<std::string>{"banner.hide view=bottom"}));
    Records::reset();
    panel->set_active(false);
    EXPECT_TRUE(screen->enabled());
    // Enabling the component again clears the view first and then asks for its own placement, so
    // the order of the two lines matters.
    EXPECT_EQ(Records::ad_requests().lines(),
              (std::vector<std::string>{"banner.hide view=bottom", "banner.show placement=2 view=bottom"}));
}

TEST_F(BannerSwitchTest, RateAndMoreGamesButtonsGoToTheFacade) {
    Records::reset();
    // Clicks wait in a queue. Both are delivered in the next frame, in the order they were queued.
    world.engine.service<UiSystem>().queue_click(rate);
    world.engine.service<UiSystem>().queue_click(more);
    world.engine.step();
    EXPECT_EQ(Records::ad_requests().lines(), (std::vector<std::string>{"link.rate_us", "link.more_apps"}));
    EXPECT_TRUE(world.engine.log().contains("RateUs"));
    EXPECT_TRUE(world.engine.log().contains("MoreApps"));
}

TEST(RateButtons, WithoutAFacadeAClickIsAnErrorLine) {
    MenuWorld world;
    Button* rate = nullptr;
    world.open(SceneList::MainMenuIndex, [&] {
        rate = GameObject::create("btn_rateus")->add_component<Button>();
        rate->game_object()->add_component<RateUS>();
    });
    // Gives the button's component its first frame before it is clicked.
    world.engine.step();
    world.engine.service<UiSystem>().queue_click(rate);
    world.engine.step();
    EXPECT_TRUE(world.engine.log().contains("RateUS: no ad facade"));
    // The missing facade is noticed before anything is requested.
    EXPECT_TRUE(Records::ad_requests().lines().empty());
}

}  // namespace
