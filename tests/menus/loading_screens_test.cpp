// The loading slider and the privacy-policy panel.

#include <gtest/gtest.h>

#include "menus/LoadingScreens.h"
#include "platform/io/settings.h"
#include "platform/systems/ui.h"
#include "support/menu_world.h"

namespace {

// Checks two panels that work by game time. The loading panel fills its slider while it is shown
// and loads the city when the bar is full; its progress lives in the slider's value, so hiding the
// panel merely pauses it. The privacy panel shows its close button after six seconds, and a stored
// setting decides whether it is hidden in the first frame instead. Each fixture's open() builds
// the scene, and the tests then show or hide objects and let time run.
struct SliderTest : ::testing::Test {
    MenuWorld world;
    sliderloading* loader = nullptr;
    Slider* slider = nullptr;
    Text* label = nullptr;
    GameObject* panel = nullptr;

    // A level screen with its loading panel hidden, as the scene sets it up.
    void open(float start_value) {
        world.open(SceneList::MissionOneScreenIndex, [&] {
            panel = GameObject::create("LoadingPanel");
            slider = GameObject::create("LoadingSlider", panel)->add_component<Slider>();
            slider->set_value(start_value);
            label = GameObject::create("LoadingText", panel)->add_component<Text>();
            loader = panel->add_component<sliderloading>();
            loader->loadingslider = slider;
            loader->loadingtext = label;
            // Hidden last, once the fields are wired. The loader sits on the panel itself, so it
            // gets no updates until a test shows the panel.
            panel->set_active(false);
        });
        world.engine.step();
    }
};

TEST_F(SliderTest, TheBarFillsForTenSecondsOfGameTimeThenLoadsTheCity) {
    // The bar gains a tenth per second: 5 seconds give 0.5, shown as 50%. At 0 seconds the label
    // is still empty because no frame has run since the panel was shown.
    const struct {
        double seconds;   // after the panel is shown
        const char* text;
        const char* scene;
    } cases[] = {{0.0, "", SceneList::MissionOneScreen},   {5.0, "50%", SceneList::MissionOneScreen},
                 {9.5, "95%", SceneList::MissionOneScreen}, {10.0, "100%", SceneList::CityLevel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        open(0.0f);
        EXPECT_FALSE(loader->loadcheck);
        world.run_seconds(1.0);  // hidden, nothing moves
        EXPECT_EQ(slider->value(), 0.0f);
        panel->set_active(true);
        // Set by showing the panel, without waiting for a frame.
        EXPECT_TRUE(loader->loadcheck);
        if (c.seconds > 0.0) world.run_seconds(c.seconds);
        EXPECT_EQ(world.scene(), c.scene);
        // Once the city is loaded the label belongs to a closed scene, so its text is read only
        // while the level screen stands.
        if (world.scene() == SceneList::MissionOneScreen) {
            EXPECT_EQ(label->text, c.text);
        }
    }
}

TEST_F(SliderTest, PercentagesRoundHalvesToEvenAndTheBarGoesOnWhereItWas) {
    // A frozen frame adds nothing, so the label shows the value as it is.
    const struct {
        // 12.5 goes down to 12 and 13.5 up to 14, the even neighbours; 99.5 shows as 100% although
        // the bar is not full.
        float value;
        const char* text;
    } cases[] = {{0.125f, "12%"}, {0.135f, "14%"}, {0.4f, "40%"}, {0.995f, "100%"}, {0.0f, "0%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        open(c.value);
        // Frozen before the panel is shown, or the first frame would already add to the value
        // under test.
        world.engine.set_time_scale(0.0f);
        panel->set_active(true);
        world.engine.step();
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(slider->value(), c.value);
        world.engine.set_time_scale(1.0f);
    }

    // Hidden at 40% and shown again, it goes on from 40%.
    open(0.0f);
    panel->set_active(true);
    world.run_seconds(4.0);
    EXPECT_EQ(label->text, "40%");
    panel->set_active(false);
    world.run_seconds(3.0);
    // The value is a sum of frame steps, hence the tolerance. The three hidden seconds add nothing
    // to it.
    EXPECT_NEAR(slider->value(), 0.4f, 0.002f);
    panel->set_active(true);
    world.run_seconds(1.0);
    EXPECT_EQ(label->text, "50%");
}

struct PrivacyPanelTest : ::testing::Test {
    MenuWorld world;
    loadingscript* keeper = nullptr;
    GameObject* panel = nullptr;
    GameObject* close = nullptr;

    // No frame is run here, so a test can still store the setting or hide the panel before the
    // keeper's first frame.
    void open() {
        world.open(SceneList::MainMenuIndex, [&] {
            panel = GameObject::create("PrivacyPanel");
            close = GameObject::create("btn_close", panel);
            close->set_active(false);
            keeper = GameObject::create("MenuLogic")->add_component<loadingscript>();
            keeper->INAPP_PANEL = panel;
            keeper->Exitbutton = close;
        });
    }
};

TEST_F(PrivacyPanelTest, OnAFirstVisitTheCloseButtonComesAfterSixSecondsAndAcceptingIsStored) {
    open();
    // The first frame starts the wait; the 5.9 and 0.1 seconds that follow make up the six.
    world.engine.step();
    world.run_seconds(5.9);
    EXPECT_FALSE(close->active_self());
    world.run_seconds(0.1);
    EXPECT_TRUE(close->active_self());
    EXPECT_TRUE(panel->active_self());

    keeper->WaitforLoad();
    EXPECT_EQ(Settings::get_int("PrivacyPolicy", 0), 1);
    EXPECT_FALSE(panel->active_self());
    // Accepting again changes nothing, even with the panel shown.
    panel->set_active(true);
    keeper->WaitforLoad();
    EXPECT_TRUE(panel->active_self());
    world.engine.step();
    EXPECT_FALSE(panel->active_self());  // hidden in the next frame, as on every later visit
}

TEST_F(PrivacyPanelTest, OnALaterVisitThePanelIsHiddenInTheFirstFrame) {
    open();
    // Stored after the scene is built and still in time, because the setting is read when the
    // frame runs.
    world.engine.service<SettingsStore>().set_int("PrivacyPolicy", 1);
    world.engine.step();
    EXPECT_FALSE(panel->active_self());
    world.run_seconds(7.0);
    // Asks about the parent too: the button's own flag may well be set by now, but it cannot be
    // seen inside a hidden panel.
    EXPECT_FALSE(close->active_in_hierarchy());  // whatever comes, comes inside the hidden panel
}

TEST_F(PrivacyPanelTest, APanelHiddenByTheSceneGetsNoCloseButton) {
    open();
    panel->set_active(false);
    world.engine.step();
    // Well past the six seconds. Even the button's own flag stays off, so the panel's state
    // decides whether it is shown at all.
    world.run_seconds(7.0);
    EXPECT_FALSE(close->active_self());
}

}  // namespace
