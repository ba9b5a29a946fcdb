#pragma once
// The settings screen, a panel over the main menu (btn_settings) or the pause dialog
// (btn_pause_settings): effects volume and mute, full screen or window and the window's size,
// vertical sync, a frame counter, and the controls: every slot of every row of the key table,
// bound to another key or controller button by pressing it (Escape gives up), with a reset to
// the defaults. Everything goes to the stored settings at once and is in force from then on,
// in this run (where a window shows it; --screen keeps its size) and at the next launch.
//
//   "SettingsPanel"            the panel; "btn_settings_close" closes it (Backspace, B)
//   "btn_settings_volume_down" / "btn_settings_volume_up"   "SettingsVolume" 0 to 10
//   "btn_settings_mute", "btn_settings_fullscreen", "btn_settings_window_size",
//   "btn_settings_vsync", "btn_settings_frame_counter"       each shows its state
//   "btn_settings_page"        the controls' two pages: in play, and menus and dialogs
//   "btn_bind_key_ID_S" / "btn_bind_pad_ID_S"  slot S of the key table's row ID (action_id:
//                              "fire", "steer", ...), keyboard / controller
//   "SettingsBindNote"         what the screen waits for, or what else a new key does
//   "btn_settings_reset"       the default keys

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/control_binding.h"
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

// Puts the stored settings that live in the engine in force: sound, keys (a stored key text
// it can't read is an error line in the log, and the defaults stay).
void apply_player_settings(Engine& engine);

// One line of the controls on the screen: a row of the key table and which of its slots the
// line shows (-1: none), two keyboard keys and a controller button.
struct ControlLine {
    DeviceAction action;
    const char* name;
    int key_slot, second_key_slot, pad_slot;
    int page;  // 0: in play, 1: menus and dialogs
};
const std::vector<ControlLine>& control_lines();

class SettingsPanel : public Behaviour {
public:
    // Shows the panel.
    void Open();
    void Close();

    void update() override;
    void on_disable() override;

    // ---- Wired by the builder ------------------------------------------------------------
    Ref<GameObject> panel;
    std::vector<Ref<Text>> labels;  // the general rows' captions, see refresh()
    struct SlotLabel {
        Ref<Text> text;
        size_t line;
        int column;  // 0, 1: the keyboard's slots; 2: the controller's
    };
    std::vector<SlotLabel> slots;
    std::vector<std::vector<Ref<GameObject>>> pages;  // the objects of each page of controls
    Ref<Text> page_label, note;
    void refresh();
    void show_page(int page);
    int page() const { return page_; }

    // Waits for the key (column 2: the controller button) to bind to a line's slot.
    void start_binding(size_t line, int column);

private:
    void stop_binding();

    bool binding_ = false;
    size_t line_ = 0;
    int column_ = 0;
    int page_ = 0;
    int frames_waiting_ = 0;
    std::string note_;
};

// Builds the hidden panel into the scene being built; returns its behaviour.
SettingsPanel* build_settings_panel();
