#pragma once
// The settings screen, a panel over the main menu (btn_settings) or the pause dialog
// (btn_pause_settings): effects volume and mute, full screen or window and the window's size,
// vertical sync, a frame counter, and the controls, every row of the key table bound to a
// keyboard key and a controller button by pressing it (Escape gives up), with a reset to the
// defaults. Everything goes to the stored settings at once: the sound, the frame counter and
// the keys change now, the window at the next launch.
//
//   "SettingsPanel"            the panel; "btn_settings_close" closes it (Backspace, B)
//   "btn_settings_volume_down" / "btn_settings_volume_up"   "SettingsVolume" 0 to 10
//   "btn_settings_mute", "btn_settings_fullscreen", "btn_settings_window_size",
//   "btn_settings_vsync", "btn_settings_frame_counter"       each shows its state
//   "btn_bind_key_N" / "btn_bind_pad_N"  row N of the key table, keyboard / controller
//   "btn_settings_reset"       the default keys

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/input.h"

class Engine;
class Text;
class Button;

// The window sizes the screen offers, the first the default.
struct WindowSizeChoice {
    int width, height;
};
const std::vector<WindowSizeChoice>& window_size_choices();

// The stored settings' window: full screen, size, vertical sync.
struct StoredWindow {
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool vsync = true;
};
StoredWindow stored_window();

// Puts the stored settings that live in the engine in force: sound, frame counter, keys (a
// stored key text it can't read is an error line in the log, and the defaults stay).
void apply_player_settings(Engine& engine);

class SettingsPanel : public Behaviour {
public:
    // Shows the panel.
    void Open();
    void Close();

    void update() override;

    // ---- Wired by the builder ------------------------------------------------------------
    Ref<GameObject> panel;
    std::vector<Ref<Text>> labels;  // kept in step with the settings, see refresh()
    void refresh();

    // Waits for the key or button of row (controller: a button) to bind.
    void start_binding(size_t row, bool controller);

private:
    bool binding_ = false;
    size_t row_ = 0;
    bool controller_ = false;
    int frames_waiting_ = 0;
};

// Builds the hidden panel into the scene being built; returns its behaviour.
SettingsPanel* build_settings_panel();
