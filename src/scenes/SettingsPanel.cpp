#include "scenes/SettingsPanel.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/audio.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/ui.h"
#include "platform/systems/ui_focus.h"
#include "scenes/SceneUi.h"
#include "state/StoredKeys.h"

namespace {

constexpr int kVolumeSteps = 10;
constexpr int kBindTimeoutFrames = 600;  // ten seconds at 60 frames a second: then it gives up

// The frames drawn in the last second of wall time, in a corner; kept through scene loads.
class FrameCounter : public Behaviour {
public:
    Text* label = nullptr;
    void update() override {
        using Clock = std::chrono::steady_clock;
        ++frames_;
        const Clock::time_point now = Clock::now();
        if (since_ == Clock::time_point{}) since_ = now;
        if (now - since_ >= std::chrono::seconds(1)) {
            if (label) label->text = std::to_string(frames_) + " fps";
            frames_ = 0;
            since_ = now;
        }
    }

private:
    int frames_ = 0;
    std::chrono::steady_clock::time_point since_{};
};

void show_frame_counter(bool shown) {
    GameObject* counter = GameObject::find("FrameCounter");
    if (!shown) {
        if (counter) destroy(counter);
        return;
    }
    if (counter) return;
    counter = ui_element("FrameCounter", nullptr, {0.0f, 0.5f}, {8.0f, 0.0f}, {120.0f, 30.0f});
    Text* label = counter->add_component<Text>();
    label->text = "- fps";
    label->font_size = 22;
    label->color = {1.0f, 1.0f, 0.6f, 1.0f};
    counter->add_component<FrameCounter>()->label = label;
    Engine::current().dont_destroy_on_load(counter);
}

bool flag(const char* key, bool fallback) { return Settings::get_int(key, fallback ? 1 : 0) != 0; }

// What each row of the key table is called on the screen.
const char* short_name(DeviceAction action) {
    switch (action) {
        case DeviceAction::Steer: return "Steer forward";
        case DeviceAction::Fire: return "Fire a rocket";
        case DeviceAction::Weapon: return "Fire the weapon";
        case DeviceAction::ChangeWeapon: return "Change the weapon";
        case DeviceAction::Form: return "Robot (form 1)";
        case DeviceAction::TakeOff: return "Take off / land";
        case DeviceAction::Hover: return "Hover";
        case DeviceAction::Pause: return "Pause / resume";
        case DeviceAction::Confirm: return "Start, Next, Retry";
        case DeviceAction::Back: return "Back";
        case DeviceAction::FullScreen: return "Full screen";
        case DeviceAction::MenuMove: return "Menu: up";
        case DeviceAction::MenuPress: return "Menu: press";
        case DeviceAction::MenuBack: return "Menu: back";
        default: return "";
    }
}

std::string slot_label(const ControlRow& row, bool controller) {
    const std::vector<KeyCode>& list = controller ? row.buttons : row.keys;
    if (list.empty()) return "-";
    return Engine::current().service<ControlKeys>().label_of(list.front());
}

}  // namespace

const std::vector<WindowSizeChoice>& window_size_choices() {
    static const std::vector<WindowSizeChoice> sizes = {{1280, 720}, {1600, 900}, {1920, 1080}, {960, 540}};
    return sizes;
}

StoredWindow stored_window() {
    StoredWindow window;
    window.fullscreen = flag(StoredKeys::SettingsFullScreen, false);
    window.vsync = flag(StoredKeys::SettingsVsync, true);
    const int index = Settings::get_int(StoredKeys::SettingsWindowSize, 0);
    const auto& sizes = window_size_choices();
    const WindowSizeChoice size = index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)] : sizes.front();
    window.width = size.width;
    window.height = size.height;
    return window;
}

void apply_player_settings(Engine& engine) {
    const int volume = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps), 0, kVolumeSteps);
    engine.service<AudioSystem>().set_effects_volume(static_cast<float>(volume) / kVolumeSteps,
                                                     flag(StoredKeys::SettingsMute, false));
    std::string error;
    if (!engine.service<ControlKeys>().load(Settings::get_string(StoredKeys::SettingsKeys, ""), error))
        engine.log().error("settings: keys not understood, kept as they come: " + error);
}

void SettingsPanel::Open() {
    if (GameObject* p = panel.get()) p->set_active(true);
    refresh();
}

void SettingsPanel::Close() {
    binding_ = false;
    engine().service<UiFocus>().set_suspended(false);
    if (GameObject* p = panel.get()) p->set_active(false);
}

void SettingsPanel::start_binding(size_t row, bool controller) {
    binding_ = true;
    row_ = row;
    controller_ = controller;
    frames_waiting_ = 0;
    engine().service<UiFocus>().set_suspended(true);
    refresh();
}

void SettingsPanel::update() {
    const bool shown = panel && panel->active_in_hierarchy();
    if (!binding_ || !shown) return;
    const InputSystem& input = engine().service<InputSystem>();
    // The first frame is the press that asked for the binding.
    if (++frames_waiting_ == 1) return;
    ControlKeys& keys = engine().service<ControlKeys>();
    KeyCode pressed = KeyCode::None;
    for (int k = static_cast<int>(KeyCode::None) + 1; k <= static_cast<int>(KeyCode::PadRightStick); ++k)
        if (input.key_down(static_cast<KeyCode>(k))) {
            pressed = static_cast<KeyCode>(k);
            break;
        }
    const bool give_up = pressed == KeyCode::Escape || frames_waiting_ > kBindTimeoutFrames;
    if (pressed == KeyCode::None && !give_up) return;
    if (!give_up && row_ < keys.table().size() && keys.rebind(keys.table()[row_].action, controller_, 0, pressed)) {
        Settings::set_string(StoredKeys::SettingsKeys, keys.saved());
    }
    // A key of the wrong kind, or Escape: nothing changes.
    binding_ = false;
    engine().service<UiFocus>().set_suspended(false);
    refresh();
}

void SettingsPanel::refresh() {
    auto set = [this](size_t i, const std::string& text) {
        if (i < labels.size())
            if (Text* t = labels[i].get()) t->text = text;
    };
    const int volume = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps), 0, kVolumeSteps);
    set(0, "Effects volume: " + std::to_string(volume * 10) + "%");
    set(1, flag(StoredKeys::SettingsMute, false) ? "Sound: muted" : "Sound: on");
    set(2, flag(StoredKeys::SettingsFullScreen, false) ? "Full screen" : "In a window");
    const StoredWindow window = stored_window();
    set(3, "Window: " + std::to_string(window.width) + " x " + std::to_string(window.height));
    set(4, window.vsync ? "Vertical sync: on" : "Vertical sync: off");
    set(5, flag(StoredKeys::SettingsFrameCounter, false) ? "Frame counter: on" : "Frame counter: off");
    const std::vector<ControlRow>& table = engine().service<ControlKeys>().table();
    for (size_t r = 0; r < table.size(); ++r) {
        const bool waiting = binding_ && r == row_;
        set(6 + 2 * r, waiting && !controller_ ? "Press a key" : slot_label(table[r], false));
        set(7 + 2 * r, waiting && controller_ ? "Press a button" : slot_label(table[r], true));
    }
}

SettingsPanel* build_settings_panel() {
    GameObject* panel = ui_full_screen("SettingsPanel");
    panel->add_component<UiPanel>();
    panel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.72f};
    GameObject* box = ui_element("SettingsBox", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 650.0f});
    box->add_component<Image>()->color = {0.1f, 0.13f, 0.2f, 1.0f};
    ui_label("SettingsTitle", box, {0.5f, 0.0f}, {0.0f, 10.0f}, {600.0f, 50.0f}, "Settings", 38)->color = {1.0f, 0.78f, 0.25f, 1.0f};
    auto* settings = panel->add_component<SettingsPanel>();
    settings->panel = panel;
    Ref<SettingsPanel> ref = settings;
    auto label_of = [](Button* b) { return b->game_object()->find_child("Label")->get_component<Text>(); };
    auto toggle = [ref](const char* key, bool fallback, std::function<void(bool)> now = {}) {
        return [ref, key, fallback, now] {
            const bool value = !flag(key, fallback);
            Settings::set_int(key, value ? 1 : 0);
            if (now) now(value);
            if (SettingsPanel* s = ref.get()) s->refresh();
        };
    };

    // The general settings down the left.
    const float left = -360.0f, top = 80.0f, step = 62.0f;
    auto row_button = [&](const char* name, float y, float x, float width, const std::string& caption) {
        return ui_button(name, box, {0.5f, 0.0f}, {x, y}, {width, 52.0f}, caption, 22);
    };
    Button* down = row_button("btn_settings_volume_down", top, left - 170.0f, 60.0f, "-");
    Button* volume = row_button("btn_settings_volume", top, left, 260.0f, "");
    volume->interactable = false;
    Button* up = row_button("btn_settings_volume_up", top, left + 170.0f, 60.0f, "+");
    auto step_volume = [ref](int by) {
        return [ref, by] {
            const int v = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps) + by, 0, kVolumeSteps);
            Settings::set_int(StoredKeys::SettingsVolume, v);
            apply_player_settings(Engine::current());
            if (SettingsPanel* s = ref.get()) s->refresh();
        };
    };
    down->add_listener(step_volume(-1));
    up->add_listener(step_volume(1));
    settings->labels.push_back(label_of(volume));
    const struct {
        const char* name;
        const char* key;
        bool fallback;
    } toggles[] = {{"btn_settings_mute", StoredKeys::SettingsMute, false},
                   {"btn_settings_fullscreen", StoredKeys::SettingsFullScreen, false},
                   {"btn_settings_window_size", StoredKeys::SettingsWindowSize, false},
                   {"btn_settings_vsync", StoredKeys::SettingsVsync, true},
                   {"btn_settings_frame_counter", StoredKeys::SettingsFrameCounter, false}};
    float y = top + step;
    for (const auto& t : toggles) {
        Button* b = row_button(t.name, y, left, 400.0f, "");
        settings->labels.push_back(label_of(b));
        if (t.key == StoredKeys::SettingsWindowSize) {
            b->add_listener([ref] {
                const int n = static_cast<int>(window_size_choices().size());
                Settings::set_int(StoredKeys::SettingsWindowSize, (Settings::get_int(StoredKeys::SettingsWindowSize, 0) + 1) % n);
                if (SettingsPanel* s = ref.get()) s->refresh();
            });
        } else if (t.key == StoredKeys::SettingsMute) {
            b->add_listener(toggle(t.key, t.fallback, [](bool) { apply_player_settings(Engine::current()); }));
        } else if (t.key == StoredKeys::SettingsFrameCounter) {
            b->add_listener(toggle(t.key, t.fallback, [](bool on) { show_frame_counter(on); }));
        } else {
            b->add_listener(toggle(t.key, t.fallback));
        }
        y += step;
    }
    Text* note = ui_label("SettingsNote", box, {0.5f, 0.0f}, {left, y}, {420.0f, 60.0f},
                          "The window's settings take effect at the next launch.", 22);
    note->color = {0.8f, 0.82f, 0.88f, 1.0f};

    // The controls down the right: each row's key and controller button; press one, then the
    // key or button to bind.
    const std::vector<ControlRow>& table = Engine::current().service<ControlKeys>().table();
    const float row_top = 70.0f, row_step = 29.0f, name_x = 110.0f, key_x = 340.0f, pad_x = 480.0f;
    for (size_t r = 0; r < table.size(); ++r) {
        const float ry = row_top + row_step * static_cast<float>(r);
        ui_label("BindName" + std::to_string(r), box, {0.5f, 0.0f}, {name_x, ry}, {260.0f, 27.0f}, short_name(table[r].action), 22)
            ->color = {0.92f, 0.93f, 0.96f, 1.0f};
        for (int kind = 0; kind < 2; ++kind) {
            const bool pad = kind == 1;
            Button* b = ui_button(std::string(pad ? "btn_bind_pad_" : "btn_bind_key_") + std::to_string(r), box, {0.5f, 0.0f},
                                  {pad ? pad_x : key_x, ry}, {130.0f, 27.0f}, "", 22);
            settings->labels.push_back(label_of(b));
            const bool bindable = pad ? !table[r].buttons.empty() : !table[r].keys.empty();
            b->interactable = bindable;
            b->add_listener([ref, r, pad] {
                if (SettingsPanel* s = ref.get()) s->start_binding(r, pad);
            });
        }
    }

    Button* reset = ui_button("btn_settings_reset", box, {0.5f, 1.0f}, {-150.0f, -30.0f}, {260.0f, 52.0f}, "Default keys", 22);
    reset->add_listener([ref] {
        Engine::current().service<ControlKeys>().reset();
        Settings::set_string(StoredKeys::SettingsKeys, "");
        if (SettingsPanel* s = ref.get()) s->refresh();
    });
    Button* close = ui_button("btn_settings_close", box, {0.5f, 1.0f}, {150.0f, -30.0f}, {260.0f, 52.0f}, "Close", 22);
    close->game_object()->add_component<UiCancel>();
    close->game_object()->add_component<UiDefaultFocus>();
    close->add_listener([ref] {
        if (SettingsPanel* s = ref.get()) s->Close();
    });
    panel->set_active(false);
    show_frame_counter(flag(StoredKeys::SettingsFrameCounter, false));
    return settings;
}
