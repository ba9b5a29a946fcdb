/*
 * Shows the stored settings and changes them: a listener writes the new value to Settings, puts it
 * in force through the audio, device or control service, and calls refresh(), which writes the
 * captions anew from what is stored. Binding a key takes several frames: start_binding() asks
 * ControlSystem for a capture, update() polls it, and stop_binding() ends the wait.
 * build_settings_panel() wires all of it and must fill labels in the order refresh() numbers them.
 * The listeners hold a Ref to the behaviour and test it before use.
 */
#include "scenes/SettingsPanel.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/io/device.h"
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

// The volume is stored as whole steps, 0 to 10: step 7 plays at 0.7 and is shown as 70%.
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
        // A default time point means that counting has not begun. Without this the first frame
        // could take the clock's whole reading as time passed and show a count at once.
        if (since_ == Clock::time_point{}) since_ = now;
        if (now - since_ >= std::chrono::seconds(1)) {
            // The text changes only when a second is over, so it can be read between changes.
            if (label) label->text = std::to_string(frames_) + " fps";
            frames_ = 0;
            since_ = now;
        }
    }

private:
    int frames_ = 0;
    std::chrono::steady_clock::time_point since_{};
};

// Looks the counter up by name, because it outlives the scene that made it. Asking for it twice
// keeps the one there is, and hiding it when there is none does nothing.
void show_frame_counter(bool shown) {
    GameObject* counter = GameObject::find("FrameCounter");
    if (!shown) {
        if (counter) destroy(counter);
        return;
    }
    if (counter) return;
    counter = ui_element("FrameCounter", nullptr, {0.0f, 1.0f}, {8.0f, -6.0f}, {120.0f, 30.0f});
    Text* label = counter->add_component<Text>();
    label->text = "- fps";
    label->font_size = 22;
    label->color = {1.0f, 1.0f, 0.6f, 1.0f};
    counter->add_component<FrameCounter>()->label = label;
    Engine::current().dont_destroy_on_load(counter);
}

// Flags are stored as integers, and any value but 0 is on. The fallback counts until the key is
// first stored, so each caller must give the same one for a key, as with true for vertical sync.
bool flag(const char* key, bool fallback) { return Settings::get_int(key, fallback ? 1 : 0) != 0; }

// Gives null for an action the table has no row for, which key_in() turns into KeyCode::None.
const ControlRow* row_of(DeviceAction action) {
    for (const ControlRow& row : Engine::current().service<ControlKeys>().table())
        if (row.action == action) return &row;
    return nullptr;
}

// The slot a line's column shows: its list and the place in it; -1 for none.
int slot_of(const ControlLine& line, int column) {
    return column == 0 ? line.key_slot : column == 1 ? line.second_key_slot : line.pad_slot;
}

// A slot past the end of the row's list counts as unbound: with only four steering keys in the
// table, slot 4, the second key for Forward, gives None.
KeyCode key_in(const ControlLine& line, int column) {
    const ControlRow* row = row_of(line.action);
    const int slot = slot_of(line, column);
    if (!row || slot < 0) return KeyCode::None;
    const std::vector<KeyCode>& list = column == 2 ? row->buttons : row->keys;
    return static_cast<size_t>(slot) < list.size() ? list[static_cast<size_t>(slot)] : KeyCode::None;
}

// A bound button comes before the stick's caption, so "Left stick" shows only while the place has
// no button of its own.
std::string slot_caption(const ControlLine& line, int column) {
    const KeyCode key = key_in(line, column);
    if (key != KeyCode::None) return Engine::current().service<ControlKeys>().label_of(key);
    // The directions also come from the controller's left stick, which is not a button.
    if (column == 2 && line.action == DeviceAction::Steer) return "Left stick";
    return "-";
}

// What else key does, as the screen's lines name it: "" if nothing but line.
std::string other_uses(KeyCode key, size_t line) {
    const std::vector<ControlLine>& lines = control_lines();
    std::string uses;
    // Compares lines and not actions, so a key shared by Forward and Reverse is reported too. A
    // name already in the text is not added again, so no line's name may be part of another's.
    for (size_t l = 0; l < lines.size(); ++l)
        for (int column = 0; column < 3; ++column)
            if (l != line && key_in(lines[l], column) == key && uses.find(lines[l].name) == std::string::npos)
                uses += std::string(uses.empty() ? "" : ", ") + lines[l].name;
    return uses;
}

void change_window() {
    Device& device = Engine::current().service<Device>();
    // With no apply_window set, the choice is stored and nothing more happens here.
    if (!device.apply_window) return;
    const StoredWindow window = stored_window();
    device.apply_window(window.fullscreen, window.width, window.height, window.vsync);
}

// The 3D detail row goes round automatic (the renderer's choice: a half or less on a software renderer,
// full on a graphics card), half, three quarters and full resolution.
void step_render_scale() {
    static constexpr int kPercents[] = {0, 50, 75, 100};
    const int now = Settings::get_int(StoredKeys::SettingsRenderScale, 0);
    // A stored value that is not in the list goes to the first entry, automatic.
    size_t next = 0;
    // Steps to the entry after the stored one and wraps at the end: 75 is at index 2 and gives
    // 100, while 100 at index 3 gives (3 + 1) % 4 = 0, automatic.
    for (size_t i = 0; i < std::size(kPercents); ++i)
        if (kPercents[i] == now) next = (i + 1) % std::size(kPercents);
    Settings::set_int(StoredKeys::SettingsRenderScale, kPercents[next]);
    Device& device = Engine::current().service<Device>();
    // The device takes a fraction, so 75 goes out as 0.75 and automatic as 0.
    if (device.apply_render_scale) device.apply_render_scale(static_cast<float>(kPercents[next]) / 100.0f);
}

}  // namespace

// A line is known elsewhere by its place in this list: SlotLabel, line_ and the names of the
// "BindName_" objects all hold that index. One row of the key table may take several lines, one
// for each slot.
const std::vector<ControlLine>& control_lines() {
    using A = DeviceAction;
    // The numbers are the key slot, the second key slot, the controller slot and the page.
    // Steering keeps two sets of four keys in the same order, so a direction's second key lies
    // four places after its first: Right has slots 3 and 7.
    static const std::vector<ControlLine> lines = {
        {A::Steer, "Forward", 0, 4, -1, 0},
        {A::Steer, "Reverse", 1, 5, -1, 0},
        {A::Steer, "Left", 2, 6, -1, 0},
        {A::Steer, "Right", 3, 7, -1, 0},
        {A::Fire, "Fire a rocket", 0, -1, 0, 0},
        {A::Weapon, "Fire the weapon", 0, 1, 0, 0},
        {A::ChangeWeapon, "Change the weapon", 0, -1, 0, 0},
        {A::Form, "Robot", 0, -1, 0, 0},
        {A::Form, "Car or leopard", 1, -1, 1, 0},
        {A::Form, "Bike", 2, -1, 2, 0},
        {A::Form, "Helicopter", 3, -1, 3, 0},
        {A::Form, "Plane", 4, -1, 4, 0},
        {A::TakeOff, "Take off / land", 0, -1, 0, 0},
        {A::Hover, "Hover", 0, -1, 0, 0},
        {A::Pause, "Pause / resume", 0, -1, 0, 1},
        {A::Confirm, "Start, Next, Retry", 0, -1, 0, 1},
        {A::Back, "Back (Escape too)", 0, -1, 0, 1},
        {A::FullScreen, "Full screen", 0, -1, -1, 1},
        {A::MenuMove, "Menu: up", 0, -1, 0, 1},
        {A::MenuMove, "Menu: down", 1, -1, 1, 1},
        {A::MenuMove, "Menu: left", 2, -1, 2, 1},
        {A::MenuMove, "Menu: right", 3, -1, 3, 1},
        {A::MenuMove, "Menu: next", 4, -1, -1, 1},
        {A::MenuPress, "Menu: press", 0, 1, 0, 1},
        {A::MenuBack, "Menu: back", 0, -1, 0, 1},
    };
    return lines;
}

const std::vector<WindowSizeChoice>& window_size_choices() {
    // The stored setting is an index into this list, so a new order would change the size that
    // players have already chosen.
    static const std::vector<WindowSizeChoice> sizes = {{1280, 720}, {1600, 900}, {1920, 1080}, {960, 540}};
    return sizes;
}

StoredWindow stored_window() {
    StoredWindow window;
    window.fullscreen = flag(StoredKeys::SettingsFullScreen, false);
    window.vsync = flag(StoredKeys::SettingsVsync, true);
    const int index = Settings::get_int(StoredKeys::SettingsWindowSize, 0);
    const auto& sizes = window_size_choices();
    // An index outside the list, such as -1 or 4, gives the first size, 1280 x 720.
    const WindowSizeChoice size = index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)] : sizes.front();
    window.width = size.width;
    window.height = size.height;
    return window;
}

// The volume and mute buttons come here too, so the keys are loaded again from the store on each
// press. A change to the keys therefore has to be stored at once, as update() and the reset button
// do.
void apply_player_settings(Engine& engine) {
    const int volume = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps), 0, kVolumeSteps);
    // The mute is passed beside the volume and not as volume 0, so the chosen step is still there
    // when the sound comes back.
    engine.service<AudioSystem>().set_effects_volume(static_cast<float>(volume) / kVolumeSteps,
                                                     flag(StoredKeys::SettingsMute, false));
    std::string error;
    if (!engine.service<ControlKeys>().load(Settings::get_string(StoredKeys::SettingsKeys, ""), error))
        engine.log().error("settings: keys not understood, kept as they come: " + error);
}

// Starts on the first page without an old note; show_page() ends in refresh(), which brings the
// captions up to date.
void SettingsPanel::Open() {
    if (GameObject* p = panel.get()) p->set_active(true);
    note_.clear();
    show_page(0);
}

void SettingsPanel::Close() {
    // Ends a wait before the panel goes. A second call through on_disable() does no harm, since
    // binding_ is false by then.
    stop_binding();
    if (GameObject* p = panel.get()) p->set_active(false);
}

// Covers the ways the panel can be disabled without Close(), so that no capture is left waiting
// for a key.
void SettingsPanel::on_disable() { stop_binding(); }

void SettingsPanel::stop_binding() {
    // Only a capture this panel began is cancelled, and only while there is an engine to ask, as
    // on_disable() may come when it is going down.
    if (binding_ && Engine::exists()) engine().service<ControlSystem>().cancel_capture();
    binding_ = false;
}

void SettingsPanel::show_page(int page) {
    // Wraps round, so the page button can simply ask for page() + 1: from page 1 that is 2 % 2 =
    // 0. The test for no pages avoids a division by zero.
    page_ = pages.empty() ? 0 : page % static_cast<int>(pages.size());
    // Only the objects listed in pages are switched; the general settings, the column heads and
    // the foot stay on both pages.
    for (size_t p = 0; p < pages.size(); ++p)
        for (const Ref<GameObject>& object : pages[p])
            if (GameObject* o = object.get()) o->set_active(static_cast<int>(p) == page_);
    refresh();
}

void SettingsPanel::start_binding(size_t line, int column) {
    const std::vector<ControlLine>& lines = control_lines();
    // The listener is also on places without a slot, so slot -1 is turned away here as well as by
    // the disabled button.
    if (line >= lines.size() || slot_of(lines[line], column) < 0) return;
    binding_ = true;
    line_ = line;
    column_ = column;
    // Choosing another place during a wait moves the wait there, with the full time again.
    frames_waiting_ = 0;
    note_ = std::string(column == 2 ? "Press a controller button for " : "Press a key for ") + lines[line].name +
            " (Escape gives up)";
    // The argument chooses the device: true waits for a controller button, false for a key.
    engine().service<ControlSystem>().capture(column == 2);
    refresh();
}

void SettingsPanel::update() {
    if (!binding_) return;
    ControlSystem& controls = engine().service<ControlSystem>();
    const KeyCode pressed = controls.captured();
    // Goes on waiting only while nothing is pressed, the capture still runs and the time is not
    // up. The count goes up once a frame, so frames 1 to 600 return here and frame 601 gives up.
    if (pressed == KeyCode::None && controls.capturing() && ++frames_waiting_ <= kBindTimeoutFrames) return;
    // Comes before refresh(), which would otherwise still show "Press..." in the slot. line_ and
    // column_ keep their values and are needed below.
    stop_binding();
    note_.clear();
    const ControlLine& line = control_lines()[line_];
    // Escape, or no key in time: nothing changes.
    ControlKeys& keys = engine().service<ControlKeys>();
    // rebind() stands last in the condition, so it is not called for Escape or after a timeout. If
    // it returns false, the stored keys stay as they were.
    if (pressed != KeyCode::None && pressed != KeyCode::Escape &&
        keys.rebind(line.action, column_ == 2, static_cast<size_t>(slot_of(line, column_)), pressed)) {
        Settings::set_string(StoredKeys::SettingsKeys, keys.saved());
        // Asked after the rebind, so it names the uses that stand with the new key in place.
        // Sharing a key is allowed and only noted.
        const std::string also = other_uses(pressed, line_);
        if (!also.empty()) note_ = keys.label_of(pressed) + " also does: " + also;
    }
    refresh();
}

void SettingsPanel::refresh() {
    // The index is the place in labels: 0 is the volume, and 1 to 6 follow the toggles table in
    // build_settings_panel(). Rows must be added in both places, in the same order.
    auto set = [this](size_t i, const std::string& text) {
        if (i < labels.size())
            if (Text* t = labels[i].get()) t->text = text;
    };
    const int volume = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps), 0, kVolumeSteps);
    set(0, "Effects volume: " + std::to_string(volume * 10) + "%");
    set(1, flag(StoredKeys::SettingsMute, false) ? "Sound: muted" : "Sound: on");
    set(2, flag(StoredKeys::SettingsFullScreen, false) ? "Full screen" : "In a window");
    // Read through stored_window() and not from the index, so the caption names the size that
    // change_window() applies, also when the index is out of range.
    const StoredWindow window = stored_window();
    set(3, "Window: " + std::to_string(window.width) + " x " + std::to_string(window.height));
    set(4, window.vsync ? "Vertical sync: on" : "Vertical sync: off");
    set(5, flag(StoredKeys::SettingsFrameCounter, false) ? "Frame counter: on" : "Frame counter: off");
    // Both 0 and a number outside 50 to 100 are shown as automatic.
    const int detail = Settings::get_int(StoredKeys::SettingsRenderScale, 0);
    set(6, detail >= 50 && detail <= 100 ? "3D detail: " + std::to_string(detail) + "%" : std::string("3D detail: automatic"));
    const std::vector<ControlLine>& lines = control_lines();
    for (const SlotLabel& slot : slots) {
        Text* text = slot.text.get();
        if (!text || slot.line >= lines.size()) continue;
        // Only the one slot being bound asks for a press; the others keep showing their keys.
        const bool waiting = binding_ && slot.line == line_ && slot.column == column_;
        text->text = waiting ? "Press..." : slot_caption(lines[slot.line], slot.column);
    }
    if (Text* t = page_label.get()) t->text = page_ == 0 ? "< Controls in play (1/2) >" : "< Menus and dialogs (2/2) >";
    if (Text* t = note.get()) t->text = note_;
}

// Builds the panel with its box, wires the buttons to the behaviour, and hides it at the end.
// Captions are left empty here, because Open() fills them through refresh().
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
    // Tests nothing on the way, so it may be used only on buttons from ui_button(), which have a
    // "Label" child with a Text.
    auto label_of = [](Button* b) { return b->game_object()->find_child("Label")->get_component<Text>(); };
    // Makes the listener of an on/off row. It keeps the key as a pointer, so the key must be a
    // constant that lives as long as the button.
    auto toggle = [ref](const char* key, bool fallback, std::function<void(bool)> now = {}) {
        return [ref, key, fallback, now] {
            // With vertical sync never stored, the fallback true is what the player sees, so the
            // first press stores 0.
            const bool value = !flag(key, fallback);
            Settings::set_int(key, value ? 1 : 0);
            // Runs after the value is stored, because change_window() and apply_player_settings()
            // read the store and not the argument.
            if (now) now(value);
            if (SettingsPanel* s = ref.get()) s->refresh();
        };
    };

    // The general settings down the left.
    const float left = -360.0f, top = 80.0f, step = 62.0f;
    // SettingsLayout.cpp works out the narrow screen's places from the same left, top and step
    // (-360, 80 and 62) and finds the rows by the prefix "btn_settings_", so changes here have to
    // be made there too.
    auto row_button = [&](const char* name, float y, float x, float width, const std::string& caption) {
        return ui_button(name, box, {0.5f, 0.0f}, {x, y}, {width, 52.0f}, caption, 22);
    };
    Button* down = row_button("btn_settings_volume_down", top, left - 170.0f, 60.0f, "-");
    Button* volume = row_button("btn_settings_volume", top, left, 260.0f, "");
    // This button only shows the volume; the two beside it change it.
    volume->interactable = false;
    Button* up = row_button("btn_settings_volume_up", top, left + 170.0f, 60.0f, "+");
    auto step_volume = [ref](int by) {
        return [ref, by] {
            // Clamped after the step, so "+" at 10 stays at 10 and "-" at 0 stays at 0.
            const int v = std::clamp(Settings::get_int(StoredKeys::SettingsVolume, kVolumeSteps) + by, 0, kVolumeSteps);
            Settings::set_int(StoredKeys::SettingsVolume, v);
            apply_player_settings(Engine::current());
            if (SettingsPanel* s = ref.get()) s->refresh();
        };
    };
    down->add_listener(step_volume(-1));
    up->add_listener(step_volume(1));
    // Has to be the first label pushed, since refresh() writes the volume to index 0.
    settings->labels.push_back(label_of(volume));
    // The order sets the label indices 1 to 6 that refresh() uses. Window size and 3D detail hold
    // numbers and not flags, so their listeners below leave the fallback unused.
    const struct {
        const char* name;
        const char* key;
        bool fallback;
    } toggles[] = {{"btn_settings_mute", StoredKeys::SettingsMute, false},
                   {"btn_settings_fullscreen", StoredKeys::SettingsFullScreen, false},
                   {"btn_settings_window_size", StoredKeys::SettingsWindowSize, false},
                   {"btn_settings_vsync", StoredKeys::SettingsVsync, true},
                   {"btn_settings_frame_counter", StoredKeys::SettingsFrameCounter, false},
                   {"btn_settings_render_scale", StoredKeys::SettingsRenderScale, false}};
    // The rows start one step below the volume: mute at 80 + 62 = 142, and the sixth, 3D detail,
    // at 142 + 5 * 62 = 452.
    float y = top + step;
    for (const auto& t : toggles) {
        Button* b = row_button(t.name, y, left, 400.0f, "");
        settings->labels.push_back(label_of(b));
        // Compares pointers and not text, which works because the table holds these same
        // constants.
        if (t.key == StoredKeys::SettingsWindowSize) {
            b->add_listener([ref] {
                const int n = static_cast<int>(window_size_choices().size());
                // Goes round the sizes: from the last, index 3, (3 + 1) % 4 leads back to the
                // first.
                Settings::set_int(StoredKeys::SettingsWindowSize, (Settings::get_int(StoredKeys::SettingsWindowSize, 0) + 1) % n);
                change_window();
                if (SettingsPanel* s = ref.get()) s->refresh();
            });
        } else if (t.key == StoredKeys::SettingsMute) {
            b->add_listener(toggle(t.key, t.fallback, [](bool) { apply_player_settings(Engine::current()); }));
        } else if (t.key == StoredKeys::SettingsRenderScale) {
            // step_render_scale() both stores and applies the value, so only the captions are left
            // to do.
            b->add_listener([ref] { step_render_scale(); if (SettingsPanel* s = ref.get()) s->refresh(); });
        } else if (t.key == StoredKeys::SettingsFrameCounter) {
            b->add_listener(toggle(t.key, t.fallback, [](bool on) { show_frame_counter(on); }));
        } else {
            // Full screen and vertical sync end up here; both are part of the one call that sets
            // the window.
            b->add_listener(toggle(t.key, t.fallback, [](bool) { change_window(); }));
        }
        y += step;
    }

    // The controls down the right, on two pages: a line's keyboard keys and controller
    // button; press one, then the key or button to bind.
    settings->pages.resize(2);
    Button* page = ui_button("btn_settings_page", box, {0.5f, 0.0f}, {300.0f, 66.0f}, {420.0f, 34.0f}, "", 22);
    settings->page_label = label_of(page);
    page->add_listener([ref] {
        if (SettingsPanel* s = ref.get()) s->show_page(s->page() + 1);
    });
    // SettingsLayout.cpp matches the columns by these x values, 280, 400 and 520, to place them on
    // a narrow screen.
    const float row_top = 106.0f, row_step = 29.0f, name_x = 70.0f, pad_x = 520.0f;
    const float key_x[] = {280.0f, 400.0f};
    for (const float x : {key_x[0], key_x[1], pad_x}) {
        const char* head = x == pad_x ? "Controller" : x == key_x[0] ? "Key" : "Other key";
        ui_label(std::string("BindHead") + head, box, {0.5f, 0.0f}, {x, row_top - 4.0f}, {120.0f, 27.0f}, head, 22)->color = {0.7f, 0.74f, 0.82f, 1.0f};
    }
    const std::vector<ControlLine>& lines = control_lines();
    int on_page[2] = {0, 0};
    for (size_t l = 0; l < lines.size(); ++l) {
        const ControlLine& line = lines[l];
        // Each page counts its own lines from the top, as only one page shows at a time. The first
        // line is at 106 + 22 = 128, and the fourteenth in play at 128 + 13 * 29 = 505 ends at
        // 532, just above the note, which starts at 534.
        const float ry = row_top + 22.0f + row_step * static_cast<float>(on_page[line.page]++);
        std::vector<Ref<GameObject>>& objects = settings->pages[static_cast<size_t>(line.page)];
        Text* name = ui_label("BindName_" + std::to_string(l), box, {0.5f, 0.0f}, {name_x, ry}, {290.0f, 27.0f}, line.name, 22);
        name->color = {0.92f, 0.93f, 0.96f, 1.0f};
        objects.push_back(name->game_object());
        for (int column = 0; column < 3; ++column) {
            const int slot = slot_of(line, column);
            // A line with no second key leaves its place empty.
            if (column == 1 && slot < 0) continue;
            // A place with no slot (the stick's directions, keys without a button) is named by its line.
            const std::string id = slot < 0 ? "BindNone_" + std::to_string(l) + "_" + std::to_string(column)
                                            : std::string(column == 2 ? "btn_bind_pad_" : "btn_bind_key_") +
                                                  action_id(line.action) + "_" + std::to_string(slot);
            // A place without a slot still gets a button, disabled below, to carry its "Left
            // stick" or "-". The name prefixes matter, as SettingsLayout.cpp picks the objects to
            // move by them.
            Button* b = ui_button(id, box, {0.5f, 0.0f}, {column == 2 ? pad_x : key_x[column], ry}, {column == 2 ? 130.0f : 110.0f, 27.0f}, "", 21);
            settings->slots.push_back({label_of(b), l, column});
            objects.push_back(b->game_object());
            b->interactable = slot >= 0;
            // Takes the line's index and column by value, since the press comes long after this
            // loop has ended.
            b->add_listener([ref, l, column] {
                if (SettingsPanel* s = ref.get()) s->start_binding(l, column);
            });
        }
    }
    // Anchored to the box's bottom edge like the two buttons below it, so the foot stays in place
    // when the box gets another height.
    settings->note = ui_label("SettingsBindNote", box, {0.5f, 1.0f}, {300.0f, -88.0f}, {600.0f, 28.0f}, "", 22);
    settings->note->color = {1.0f, 0.85f, 0.45f, 1.0f};

    Button* reset = ui_button("btn_settings_reset", box, {0.5f, 1.0f}, {-150.0f, -30.0f}, {260.0f, 52.0f}, "Default keys", 22);
    reset->add_listener([ref] {
        // Both the keys in force and the stored text are reset; with only the first, the old
        // bindings would return at the next load.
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
    // Puts the stored choice in force as soon as the panel is built, without the screen having to
    // be opened.
    show_frame_counter(flag(StoredKeys::SettingsFrameCounter, false));
    return settings;
}
