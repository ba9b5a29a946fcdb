// The settings screen on its own: the general rows reach the sound and the window at once,
// and stored keys the game can't read are one error line, the defaults staying.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/log.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"
#include "platform/systems/control_binding.h"
#include "scenes/SettingsPanel.h"
#include "state/StoredKeys.h"

namespace {

// Builds the settings panel alone in a one-scene engine and checks what its rows and the stored
// values do to the sound, the window and the control keys. The window hook is replaced by one that
// writes each call down as text, so a test can compare the whole sequence of calls. One test
// presses the rows by script; the other writes stored values first and then applies them as a
// whole.
struct SettingsPanelTest : ::testing::Test {
    void SetUp() override {
        // The builder runs when the scene is loaded, so panel is null until the load at the end of
        // SetUp.
        engine.add_scene("Menu", [this] { panel = build_settings_panel(); });
        engine.service<Device>().apply_window = [this](bool fullscreen, int width, int height, bool vsync) {
            windows.push_back(std::to_string(fullscreen) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                              std::to_string(vsync));
        };
        engine.load_scene_now(0);
    }
    void run(const std::string& script) {
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }

    Engine engine{60};
    ScriptRunner runner{engine};
    SettingsPanel* panel = nullptr;
    std::vector<std::string> windows;
};

TEST_F(SettingsPanelTest, TheSoundAndTheWindowChangeAsTheRowsArePressed) {
    Engine::Running running(&engine);
    panel->Open();
    AudioSystem& audio = engine.service<AudioSystem>();
    run("click btn_settings_volume_down\nclick btn_settings_volume_down\nclick btn_settings_mute\n");
    // Two presses down from full, a tenth each: 1.0 to 0.8.
    EXPECT_FLOAT_EQ(audio.effects_volume(), 0.8f);
    EXPECT_TRUE(audio.muted());
    run("click btn_settings_mute\nclick btn_settings_fullscreen\nclick btn_settings_fullscreen\n"
        "click btn_settings_window_size\nclick btn_settings_vsync\n");
    EXPECT_FALSE(audio.muted());
    // One call a press, each carrying the full state and not just the part that changed:
    // fullscreen, size, vsync.
    EXPECT_EQ(windows, (std::vector<std::string>{"1 1280x720 1", "0 1280x720 1", "0 1600x900 1", "0 1600x900 0"}));
    // Down past nothing and up past full.
    for (int i = 0; i < 12; ++i) run("click btn_settings_volume_down\n");
    EXPECT_FLOAT_EQ(audio.effects_volume(), 0.0f);
    // Twelve presses are more than the ten steps of the scale. A count that had run on below zero
    // would still be short of 10 after them.
    for (int i = 0; i < 12; ++i) run("click btn_settings_volume_up\n");
    // The -1 is what would come back if nothing had been stored.
    EXPECT_EQ(Settings::get_int(StoredKeys::SettingsVolume, -1), 10);
}

TEST_F(SettingsPanelTest, StoredKeysItCantReadAreOneErrorLineAndTheRestStillCount) {
    Engine::Running running(&engine);
    // The same key twice, first with a value that is understood and then with one that is not: the
    // good entry must survive the bad one.
    Settings::set_string(StoredKeys::SettingsKeys, "fire.key.0=g fire.key.0=nokey");
    Settings::set_int(StoredKeys::SettingsVolume, 99);
    apply_player_settings(engine);
    EXPECT_TRUE(engine.log().contains("settings: keys not understood, kept as they come: fire.key.0=nokey"));
    EXPECT_EQ(engine.service<ControlKeys>().saved(), "fire.key.0=g");
    EXPECT_FLOAT_EQ(engine.service<AudioSystem>().effects_volume(), 1.0f) << "a stored volume out of range is clamped";
}

}  // namespace
