/*
 * Turns the frame's key states into presses, releases and clicks of on-screen buttons, plus one
 * direction for a joystick. ControlKeys holds a copy of the default table that can be changed slot
 * by slot, and bindings on scene objects say which action a control serves. A pending key capture
 * takes the whole frame; otherwise menu moves, table clicks and menu presses run in that order
 * over one list of used keys, then the held weapon and the directions are worked out. Held buttons
 * go through hold, which queues only changes.
 */
#include "platform/systems/control_binding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/ui_focus.h"

namespace {

// The steering row's keys come in fours: up, down, left, right (the arrows, then WASD).
enum Direction { kUp, kDown, kLeft, kRight };

// A stick pushed past half way counts as holding that direction's driving button.
constexpr float kDriveThreshold = 0.5f;

// Steps through the row four slots at a time, starting at the direction itself: kLeft is 2, so it
// tests slots 2 and 6, Left and A in the default table. The Steer row's keys must therefore stay
// in up, down, left, right order.
bool held(const InputSystem& input, const ControlRow& steer, Direction d) {
    for (size_t slot = static_cast<size_t>(d); slot < steer.keys.size(); slot += 4)
        if (input.key(steer.keys[slot])) return true;
    return false;
}

bool is_drive(DeviceAction action) {
    return action == DeviceAction::DriveForward || action == DeviceAction::DriveBack ||
           action == DeviceAction::DriveLeft || action == DeviceAction::DriveRight;
}

// The form number a key of a Form row picks: its place in its list, from 1; 0 for none.
int form_number(const std::vector<KeyCode>& keys, KeyCode key) {
    // PadRight is at index 1 of the default Form buttons, so it gives 2, the same form as Alpha2.
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? 0 : static_cast<int>(it - keys.begin()) + 1;
}

}  // namespace

const std::vector<ControlRow>& control_table() {
    using K = KeyCode;
    using A = DeviceAction;
    // Built on the first call and shared afterwards, so the reference stays good for later
    // callers. The order of rows decides which action is offered a shared key first, and the order
    // of slots carries meaning in the Steer and Form rows.
    static const std::vector<ControlRow> table = {
        {A::Steer, "Steer: the on-screen stick, or the car's and the bike's pedals and steering",
         {K::Up, K::Down, K::Left, K::Right, K::W, K::S, K::A, K::D}, {}, true},
        {A::Fire, "Fire a rocket", {K::Space}, {K::PadA}},
        {A::Weapon, "Fire the weapon (hold)", {K::F, K::LeftControl}, {K::PadX}},
        {A::ChangeWeapon, "Change the weapon", {K::Q}, {K::PadLeftShoulder}},
        {A::Form, "Forms 1 to 5 (robot, car or leopard, bike, helicopter, plane)",
         {K::Alpha1, K::Alpha2, K::Alpha3, K::Alpha4, K::Alpha5},
         {K::PadUp, K::PadRight, K::PadDown, K::PadLeft, K::PadRightShoulder}},
        {A::TakeOff, "Take off / land", {K::T}, {K::PadY}},
        {A::Hover, "Hover (stop flying forward)", {K::H}, {K::PadLeftStick}},
        {A::Pause, "Pause / resume", {K::P}, {K::PadStart}},
        {A::Confirm, "Start the mission; Next or Retry when it ends", {K::Return}, {K::PadA}},
        {A::Back, "Back (pauses a level)", {K::Escape}, {K::PadBack}},
        {A::FullScreen, "Full screen", {K::F11}, {}},
        {A::MenuMove, "Choose a button in a menu (up, down, left, right, next)",
         {K::Up, K::Down, K::Left, K::Right, K::Tab}, {K::PadUp, K::PadDown, K::PadLeft, K::PadRight}},
        {A::MenuPress, "Press the chosen button", {K::Return, K::Space}, {K::PadA}},
        {A::MenuBack, "Back in a menu (the screen's Back, Close or No)", {K::Backspace}, {K::PadB}},
    };
    return table;
}

// These words end up in the text that saved writes and load matches, so changing one makes
// settings stored under the old word unreadable. An action without a case gives an empty string,
// not null.
const char* action_id(DeviceAction action) {
    switch (action) {
        case DeviceAction::Steer: return "steer";
        case DeviceAction::DriveForward: return "drive_forward";
        case DeviceAction::DriveBack: return "drive_back";
        case DeviceAction::DriveLeft: return "drive_left";
        case DeviceAction::DriveRight: return "drive_right";
        case DeviceAction::Fire: return "fire";
        case DeviceAction::Weapon: return "weapon";
        case DeviceAction::ChangeWeapon: return "change_weapon";
        case DeviceAction::Form: return "form";
        case DeviceAction::TakeOff: return "take_off";
        case DeviceAction::Hover: return "hover";
        case DeviceAction::Pause: return "pause";
        case DeviceAction::Confirm: return "confirm";
        case DeviceAction::Back: return "back";
        case DeviceAction::FullScreen: return "full_screen";
        case DeviceAction::MenuMove: return "menu_move";
        case DeviceAction::MenuPress: return "menu_press";
        case DeviceAction::MenuBack: return "menu_back";
    }
    return "";
}

KeyCode key_standing_for(const std::vector<ControlRow>& table, KeyCode key) {
    for (const ControlRow& row : table) {
        if (row.action != DeviceAction::Back) continue;
        // Escape is itself in the default Back row, so it has to be answered before the search, or
        // it would be reported as standing for itself. With the defaults PadBack gives Escape,
        // while Escape gives None.
        if (key == KeyCode::Escape) return KeyCode::None;
        for (const auto* list : {&row.keys, &row.buttons})
            if (std::find(list->begin(), list->end(), key) != list->end()) return KeyCode::Escape;
    }
    return KeyCode::None;
}

bool key_does(KeyCode key, DeviceAction action) {
    // The table is taken by reference, not copied. Outside an engine the defaults answer, so the
    // call also works before one exists.
    const std::vector<ControlRow>& table = Engine::exists() ? Engine::current().service<ControlKeys>().table() : control_table();
    for (const ControlRow& row : table) {
        if (row.action != action) continue;
        if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return true;
        if (std::find(row.buttons.begin(), row.buttons.end(), key) != row.buttons.end()) return true;
    }
    return false;
}

bool is_controller_key(KeyCode key) { return key >= KeyCode::PadA && key <= KeyCode::PadRightStick; }

bool ControlKeys::rebind(DeviceAction action, bool controller, size_t slot, KeyCode key) {
    // The kind check keeps keyboard keys and controller buttons in their own lists, and None is
    // refused, so a slot can be changed but not emptied.
    if (key == KeyCode::None || is_controller_key(key) != controller) return false;
    for (ControlRow& row : table_) {
        if (row.action != action) continue;
        std::vector<KeyCode>& list = controller ? row.buttons : row.keys;
        // Rebinding replaces a slot and doesn't add one: a list keeps its default length, which
        // saved relies on when it compares slot by slot. An empty list, such as the controller's
        // for FullScreen, has nothing to rebind.
        if (slot >= list.size()) return false;
        // Read before the loop, which may overwrite slots. With Weapon's keys F and LeftControl,
        // putting LeftControl in slot 0 first turns slot 1 into F, then slot 0 into LeftControl.
        // Binding a slot to the key it already has changes nothing and still returns true.
        const KeyCode old = list[slot];
        // The key's other slot in this row takes the old key: a row never holds one key twice.
        for (KeyCode& other : list)
            if (other == key) other = old;
        list[slot] = key;
        return true;
    }
    return false;
}

std::string ControlKeys::label_of(KeyCode key) const {
    static const std::pair<KeyCode, const char*> kPad[] = {
        {KeyCode::PadA, "A"}, {KeyCode::PadB, "B"}, {KeyCode::PadX, "X"}, {KeyCode::PadY, "Y"},
        {KeyCode::PadBack, "Back"}, {KeyCode::PadStart, "Start"}, {KeyCode::PadUp, "D-pad up"},
        {KeyCode::PadDown, "D-pad down"}, {KeyCode::PadLeft, "D-pad left"}, {KeyCode::PadRight, "D-pad right"},
        {KeyCode::PadLeftShoulder, "LB"}, {KeyCode::PadRightShoulder, "RB"}, {KeyCode::PadLeftStick, "L3"},
        {KeyCode::PadRightStick, "R3"}};
    // Controller buttons are answered first, so key_label, which speaks for the keyboard layout,
    // isn't asked about them.
    for (const auto& [pad, name] : kPad)
        if (pad == key) return name;
    if (key_label) {
        const std::string label = key_label(key);
        if (!label.empty()) return label;
    }
    std::string name = key_name(key);
    // The cast to unsigned char matters: toupper is undefined for a negative char other than EOF.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string ControlKeys::saved() const {
    const std::vector<ControlRow>& defaults = control_table();
    std::string out;
    // Rows are matched by index, which works because rebinding changes keys inside a row and
    // doesn't move rows.
    for (size_t r = 0; r < table_.size() && r < defaults.size(); ++r)
        for (int kind = 0; kind < 2; ++kind) {
            const auto& now = kind ? table_[r].buttons : table_[r].keys;
            const auto& was = kind ? defaults[r].buttons : defaults[r].keys;
            for (size_t slot = 0; slot < now.size() && slot < was.size(); ++slot)
                if (now[slot] != was[slot]) {
                    if (!out.empty()) out += ' ';
                    // load splits the text at whitespace, so a key's name must not contain any.
                    // Swapping Weapon's two keys changes both slots and so writes two words,
                    // weapon.key.0 and weapon.key.1.
                    out += std::string(action_id(table_[r].action)) + (kind ? ".pad." : ".key.") + std::to_string(slot) + "=" +
                           key_name(now[slot]);
                }
        }
    return out;
}

bool ControlKeys::load(const std::string& text, std::string& error) {
    // Starts from the defaults because the text holds only differences. The usable words are
    // applied even when others fail, so a false result still leaves a changed table.
    reset();
    error.clear();
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // row.kind.slot=name: the row by its name or its place in the table.
        const size_t dot = word.find('.'), dot2 = dot == std::string::npos ? dot : word.find('.', dot + 1);
        // A missing separator passes npos on to the next search, so one test of equals covers all
        // three. For "fire.key.0=g" the positions are 4, 8 and 10, which cut out "fire", "key",
        // "0" and "g".
        const size_t equals = dot2 == std::string::npos ? dot2 : word.find('=', dot2 + 1);
        bool read = equals != std::string::npos;
        size_t row = table_.size(), slot = 0;
        std::string kind, name;
        if (read) {
            const std::string id = word.substr(0, dot), at = word.substr(dot2 + 1, equals - dot2 - 1);
            kind = word.substr(dot + 1, dot2 - dot - 1);
            name = word.substr(equals + 1);
            for (size_t r = 0; r < table_.size(); ++r)
                if (id == action_id(table_[r].action) || id == std::to_string(r)) row = r;
            // Only one to three digits pass, so stoul can neither throw nor overflow; whether the
            // slot exists is left to rebind.
            read = !at.empty() && at.size() < 4 && at.find_first_not_of("0123456789") == std::string::npos;
            if (read) slot = std::stoul(at);
        }
        const KeyCode key = read ? key_from_name(name) : KeyCode::None;
        const bool pad = kind == "pad";
        // The order of the tests matters: rebind comes last because table_[row] may be read only
        // once row is known to be in range. An unknown row keeps the value table_.size() and stops
        // here.
        if (!read || row >= table_.size() || (!pad && kind != "key") || !rebind(table_[row].action, pad, slot, key)) {
            if (!error.empty()) error += ", ";
            error += word;
        }
    }
    return error.empty();
}

// ---- Bindings -------------------------------------------------------------------------------

bool ControlBinding::usable() const {
    // live is asked last, only for an object that is active and staying, so its function needn't
    // handle a hidden or departing one.
    const GameObject* object = game_object();
    if (!object || !object->active_in_hierarchy() || object->removal_pending()) return false;
    return !live || live();
}

namespace {
Button* usable_button(const ControlBinding* binding) {
    // Stricter than usable: the object must also carry a Button that is interactable and enabled.
    // A joystick's binding has no such need and is tested with usable alone.
    if (!binding->usable()) return nullptr;
    Button* button = binding->game_object()->get_component<Button>();
    return button && button->interactable && button->is_active_and_enabled() ? button : nullptr;
}
}  // namespace

Button* ControlBinding::find(const Engine& engine, DeviceAction action, int number) {
    // The first match that can be pressed wins, so several buttons may share an action, such as
    // pause and resume, as long as the one to press is the first usable. The number counts only
    // for Form.
    for (ControlBinding* binding : engine.components<ControlBinding>()) {
        if (binding->action != action || (action == DeviceAction::Form && binding->number != number)) continue;
        if (Button* button = usable_button(binding)) return button;
    }
    return nullptr;
}

ControlBinding* bind_control(GameObject* object, DeviceAction action, int number, std::function<bool()> live) {
    // Adds a new binding on each call and doesn't look for an earlier one, so binding an object
    // twice leaves it with two.
    auto* binding = object->add_component<ControlBinding>();
    binding->action = action;
    binding->number = number;
    binding->live = std::move(live);
    return binding;
}

// ---- The frame's controls ------------------------------------------------------------------

void ControlSystem::capture(bool controller) {
    capturing_ = true;
    capture_controller_ = controller;
    // Clears an answer nobody collected, so captured can't return a key from an earlier wait.
    captured_ = KeyCode::None;
}

bool ControlSystem::take_capture(const InputSystem& input) {
    if (!capturing_) return false;
    // Nothing stays held while the keys are being listened to.
    for (size_t slot = 0; slot < held_.size(); ++slot) hold(static_cast<Held>(slot), nullptr);
    steered_ = nullptr;
    direction_ = Vector2{0.0f};
    // If several fitting keys go down in the same frame, the one with the lowest KeyCode is taken.
    // Escape passes whichever kind is awaited, so a wait for a controller button can be ended from
    // the keyboard.
    for (int k = static_cast<int>(KeyCode::None) + 1; k <= static_cast<int>(KeyCode::PadRightStick); ++k) {
        const KeyCode key = static_cast<KeyCode>(k);
        if (!input.key_down(key) || (key != KeyCode::Escape && is_controller_key(key) != capture_controller_)) continue;
        captured_ = key;
        capturing_ = false;
        break;
    }
    // Also true in the frame the key arrives, so take_frame stops there and the captured key does
    // nothing else in that frame.
    return true;
}

void ControlSystem::take_frame(const InputSystem& input) {
    if (take_capture(input)) return;
    // The chosen button of a menu first: a key moving it is the menu's; then the control
    // table's clicks; then the press keys no control took press the chosen button.
    UiFocus& focus = engine()->service<UiFocus>();
    // A member cleared each frame rather than a local, so its storage is reused.
    std::vector<KeyCode>& used = used_keys_;
    used.clear();
    focus.take_moves(input, used);
    click_actions(input, used);
    focus.take_presses(input, used);

    const std::vector<ControlRow>& table = engine()->service<ControlKeys>().table();
    // The weapon fires while any of its keys is held.
    bool weapon = false;
    for (const ControlRow& row : table) {
        if (row.action != DeviceAction::Weapon) continue;
        for (const auto* list : {&row.keys, &row.buttons})
            for (KeyCode key : *list) weapon = weapon || input.key(key);
    }
    // Looked up again every frame while a key is held: if the weapon's button stops being usable,
    // find gives null and hold releases it although the key is still down.
    hold(HeldWeapon, weapon ? ControlBinding::find(*engine(), DeviceAction::Weapon) : nullptr);

    // The directions: the keys while one is held, else the controller's stick.
    Vector2 d{0.0f};
    static const ControlRow kNoSteer{DeviceAction::Steer, "", {}, {}};
    const ControlRow* steer = &kNoSteer;
    for (const ControlRow& row : table)
        if (row.action == DeviceAction::Steer) steer = &row;
    const bool up = held(input, *steer, kUp), down = held(input, *steer, kDown);
    const bool left = held(input, *steer, kLeft), right = held(input, *steer, kRight);
    if (up || down || left || right) {
        // Opposite keys cancel out, and because keys are held the stick isn't read: left and right
        // together steer nowhere.
        d = {static_cast<float>(right) - static_cast<float>(left), static_cast<float>(up) - static_cast<float>(down)};
        // Up and right give 1 and 1, scaled to about 0.71 each. That is still above
        // kDriveThreshold, so a diagonal holds two driving buttons.
        if (d.x != 0.0f && d.y != 0.0f) d /= std::sqrt(2.0f);  // a diagonal is still a full push
    } else {
        d = input.pad_stick();
    }
    direction_ = d;

    // The first shown steering control, in binding order, is the one the directions work.
    const ControlBinding* steering = nullptr;
    for (const ControlBinding* binding : engine()->components<ControlBinding>()) {
        if (binding->action != DeviceAction::Steer && !is_drive(binding->action)) continue;
        // A driving binding counts only if its button can be pressed now, so a disabled one lets a
        // later steering control take over.
        if (binding->action == DeviceAction::Steer ? binding->usable() : usable_button(binding) != nullptr) {
            steering = binding;
            break;
        }
    }
    const bool drive = steering && is_drive(steering->action);
    steered_ = steering && !drive ? steering->game_object() : nullptr;
    // Gives null for a direction not pushed, and for all four when a joystick or nothing steers,
    // so the hold calls below also release buttons left from an earlier frame.
    auto drive_button = [&](DeviceAction action, bool wanted) {
        return drive && wanted ? ControlBinding::find(*engine(), action) : nullptr;
    };
    hold(HeldForward, drive_button(DeviceAction::DriveForward, d.y > kDriveThreshold));
    hold(HeldBack, drive_button(DeviceAction::DriveBack, d.y < -kDriveThreshold));
    hold(HeldLeft, drive_button(DeviceAction::DriveLeft, d.x < -kDriveThreshold));
    hold(HeldRight, drive_button(DeviceAction::DriveRight, d.x > kDriveThreshold));
}

void ControlSystem::click_actions(const InputSystem& input, std::vector<KeyCode>& used) {
    static constexpr DeviceAction kClicks[] = {DeviceAction::Fire,  DeviceAction::ChangeWeapon, DeviceAction::Form,
                                               DeviceAction::TakeOff, DeviceAction::Hover,      DeviceAction::Pause,
                                               DeviceAction::Confirm};
    UiSystem& ui = engine()->service<UiSystem>();
    // A key clicks one button a frame, that of its first row with one (or the menu's).
    for (const ControlRow& row : engine()->service<ControlKeys>().table()) {
        // Steer and Weapon aren't in kClicks because take_frame handles them as held controls.
        if (std::find(std::begin(kClicks), std::end(kClicks), row.action) == std::end(kClicks)) continue;
        for (const auto* list : {&row.keys, &row.buttons}) {
            for (KeyCode key : *list) {
                if (!input.key_down(key) || std::find(used.begin(), used.end(), key) != used.end()) continue;
                const int number = row.action == DeviceAction::Form ? form_number(*list, key) : 0;
                // The key is marked used only when a button was found; otherwise it stays free for
                // later rows. With no usable Fire button, PadA goes on to Confirm, and if that has
                // none either, take_presses still gets it.
                if (Button* button = ControlBinding::find(*engine(), row.action, number)) {
                    ui.queue_click(button);
                    used.push_back(key);
                }
            }
        }
    }
}

// Called every frame for each slot, so an unchanged button must queue nothing, or a held key would
// press it again and again. On a change the old button's release is queued before the new one's
// press.
void ControlSystem::hold(Held slot, Button* wanted) {
    Button* now = held_[slot].get();
    if (now == wanted) return;
    UiSystem& ui = engine()->service<UiSystem>();
    if (now) ui.queue_release(now);
    if (wanted) ui.queue_press(wanted);
    held_[slot] = wanted;
}

bool ControlSystem::steering(const GameObject* stick, float& h, float& v) const {
    // On false, h and v are left as they were. Directions that cancel to zero count as no
    // steering, the same as no key held.
    if (!stick || steered_.get() != stick || (direction_.x == 0.0f && direction_.y == 0.0f)) return false;
    h = direction_.x;
    v = direction_.y;
    return true;
}
