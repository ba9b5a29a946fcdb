/*
 * Connects keys to on-screen controls through a static table and a list of the bindings that
 * exist. Each binding enters the list when constructed and leaves it when destroyed; lookups walk
 * that list and take the first one that can be used now. Once a frame take_frame reads the input
 * system, queues clicks for keys that just went down, then works out which buttons should be held
 * and queues presses and releases for the differences. It also stores the direction and the
 * joystick it works, which steering hands out until the next frame's call replaces them.
 */
#include "platform/systems/control_binding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Raw pointers in order of construction, not owned here. The constructor and destructor of
// ControlBinding keep the list in step with the objects, and its order decides which of several
// usable bindings wins.
std::vector<ControlBinding*>& bindings() {
    static std::vector<ControlBinding*> list;
    return list;
}

// The directions, each with its arrow and its WASD key.
struct Direction {
    KeyCode arrow, letter;
};
constexpr Direction kUp{KeyCode::Up, KeyCode::W};
constexpr Direction kDown{KeyCode::Down, KeyCode::S};
constexpr Direction kLeft{KeyCode::Left, KeyCode::A};
constexpr Direction kRight{KeyCode::Right, KeyCode::D};

// A stick pushed past half way counts as holding that direction's driving button.
constexpr float kDriveThreshold = 0.5f;

bool held(const InputSystem& input, Direction d) { return input.key(d.arrow) || input.key(d.letter); }

bool is_drive(DeviceAction action) {
    return action == DeviceAction::DriveForward || action == DeviceAction::DriveBack ||
           action == DeviceAction::DriveLeft || action == DeviceAction::DriveRight;
}

// The form number a key of a Form row picks: its place in its list, from 1; 0 for none.
int form_number(const std::vector<KeyCode>& keys, KeyCode key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    // Alpha3 is at index 2 of the Form row's keys, so it gives 3.
    return it == keys.end() ? 0 : static_cast<int>(it - keys.begin()) + 1;
}

}  // namespace

const std::vector<ControlRow>& control_table() {
    using K = KeyCode;
    using A = DeviceAction;
    static const std::vector<ControlRow> table = {
        {A::Steer, "Steer: the on-screen stick, or the car's and the bike's pedals and steering",
         {kUp.arrow, kDown.arrow, kLeft.arrow, kRight.arrow, kUp.letter, kLeft.letter, kDown.letter, kRight.letter}, {}, true},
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
    };
    return table;
}

KeyCode key_standing_for(KeyCode key) {
    // The back row's other keys are the back key itself, which the game reads as Escape.
    for (const ControlRow& row : control_table()) {
        if (row.action != DeviceAction::Back || row.keys.empty()) continue;
        // The first keyboard key of the Back row is the one the others count as: PadBack, in the
        // buttons list, gives Escape. Escape itself gives None, so that its own press isn't
        // applied twice.
        const KeyCode back = row.keys.front();
        if (key == back) return KeyCode::None;
        for (const auto* list : {&row.keys, &row.buttons})
            if (std::find(list->begin(), list->end(), key) != list->end()) return back;
    }
    return KeyCode::None;
}

bool key_does(KeyCode key, DeviceAction action) {
    for (const ControlRow& row : control_table()) {
        if (row.action != action) continue;
        if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return true;
        if (std::find(row.buttons.begin(), row.buttons.end(), key) != row.buttons.end()) return true;
    }
    return false;
}

// ---- Bindings -------------------------------------------------------------------------------

ControlBinding::ControlBinding() { bindings().push_back(this); }
ControlBinding::~ControlBinding() { std::erase(bindings(), this); }

bool ControlBinding::usable() const {
    const GameObject* object = game_object();
    // The live callback is asked last, so it doesn't run for an object that is hidden or about to
    // be removed.
    if (!object || !object->active_in_hierarchy() || object->removal_pending()) return false;
    return !live || live();
}

namespace {
Button* usable_button(const ControlBinding* binding) {
    if (!binding->usable()) return nullptr;
    Button* button = binding->game_object()->get_component<Button>();
    return button && button->interactable && button->is_active_and_enabled() ? button : nullptr;
}
}  // namespace

Button* ControlBinding::find(DeviceAction action, int number) {
    for (ControlBinding* binding : bindings()) {
        // The number matters for Form alone. Several bindings may share an action, such as the
        // take-off and landing buttons, and the one that can be pressed now answers.
        if (binding->action != action || (action == DeviceAction::Form && binding->number != number)) continue;
        if (Button* button = usable_button(binding)) return button;
    }
    return nullptr;
}

ControlBinding* bind_control(GameObject* object, DeviceAction action, int number, std::function<bool()> live) {
    auto* binding = object->add_component<ControlBinding>();
    binding->action = action;
    binding->number = number;
    binding->live = std::move(live);
    return binding;
}

// ---- The frame's controls ------------------------------------------------------------------

void ControlSystem::take_frame(const InputSystem& input) {
    click_actions(input);

    // The weapon fires while any of its keys is held.
    bool weapon = false;
    for (const ControlRow& row : control_table()) {
        if (row.action != DeviceAction::Weapon) continue;
        for (const auto* list : {&row.keys, &row.buttons})
            for (KeyCode key : *list) weapon = weapon || input.key(key);
    }
    // Called even when no weapon key is held: the null is what releases a button pressed in an
    // earlier frame. It also lets the press move to another button if the bound one is hidden
    // while the key stays down.
    hold(HeldWeapon, weapon ? ControlBinding::find(DeviceAction::Weapon) : nullptr);

    // The directions: the keys while one is held, else the controller's stick.
    Vector2 d{0.0f};
    if (held(input, kUp) || held(input, kDown) || held(input, kLeft) || held(input, kRight)) {
        // Opposite keys cancel to 0. Up with Right gives (1, 1), scaled to about (0.71, 0.71);
        // both parts are still above kDriveThreshold, so a diagonal holds two driving buttons.
        // While a direction key is held the stick is ignored, even if the keys cancel out.
        d = {static_cast<float>(held(input, kRight)) - static_cast<float>(held(input, kLeft)),
             static_cast<float>(held(input, kUp)) - static_cast<float>(held(input, kDown))};
        if (d.x != 0.0f && d.y != 0.0f) d /= std::sqrt(2.0f);  // a diagonal is still a full push
    } else {
        d = input.pad_stick();
    }
    direction_ = d;

    // The first shown steering control, in binding order, is the one the directions work.
    const ControlBinding* steering = nullptr;
    for (const ControlBinding* binding : bindings()) {
        if (binding->action != DeviceAction::Steer && !is_drive(binding->action)) continue;
        // A joystick only has to be usable, but a driving binding also needs a button that can be
        // pressed, so a pedal that isn't interactable is passed over in the search.
        if (binding->action == DeviceAction::Steer ? binding->usable() : usable_button(binding) != nullptr) {
            steering = binding;
            break;
        }
    }
    // The directions work either a joystick or the driving buttons, not both. With a joystick
    // chosen, or nothing, drive is false and the four calls below get null, which releases any
    // driving button still held from the frame before.
    const bool drive = steering && is_drive(steering->action);
    steered_ = steering && !drive ? steering->game_object() : nullptr;
    auto drive_button = [&](DeviceAction action, bool wanted) {
        return drive && wanted ? ControlBinding::find(action) : nullptr;
    };
    hold(HeldForward, drive_button(DeviceAction::DriveForward, d.y > kDriveThreshold));
    hold(HeldBack, drive_button(DeviceAction::DriveBack, d.y < -kDriveThreshold));
    hold(HeldLeft, drive_button(DeviceAction::DriveLeft, d.x < -kDriveThreshold));
    hold(HeldRight, drive_button(DeviceAction::DriveRight, d.x > kDriveThreshold));
}

void ControlSystem::click_actions(const InputSystem& input) {
    static constexpr DeviceAction kClicks[] = {DeviceAction::Fire,  DeviceAction::ChangeWeapon, DeviceAction::Form,
                                               DeviceAction::TakeOff, DeviceAction::Hover,      DeviceAction::Pause,
                                               DeviceAction::Confirm};
    UiSystem& ui = Engine::current().service<UiSystem>();
    // Keys are marked only once a button was found for them, so a key whose earlier row has
    // nothing to press is still offered to the later rows.
    std::vector<KeyCode> used;  // a key clicks one button a frame, that of its first row with one
    for (const ControlRow& row : control_table()) {
        if (std::find(std::begin(kClicks), std::end(kClicks), row.action) == std::end(kClicks)) continue;
        for (const auto* list : {&row.keys, &row.buttons}) {
            for (KeyCode key : *list) {
                if (!input.key_down(key) || std::find(used.begin(), used.end(), key) != used.end()) continue;
                // The number comes from the key's own list, keyboard or controller, so PadDown,
                // third among the buttons, picks form 3 just as Alpha3 does.
                const int number = row.action == DeviceAction::Form ? form_number(*list, key) : 0;
                if (Button* button = ControlBinding::find(row.action, number)) {
                    ui.queue_click(button);
                    used.push_back(key);
                }
            }
        }
    }
}

// Brings one slot to the wanted button and queues something only when that differs from what it
// holds, so a key held for many frames gives one press. On a change the old button's release is
// queued before the new one's press.
void ControlSystem::hold(Held slot, Button* wanted) {
    Button* now = held_[slot].get();
    if (now == wanted) return;
    UiSystem& ui = Engine::current().service<UiSystem>();
    if (now) ui.queue_release(now);
    if (wanted) ui.queue_press(wanted);
    held_[slot] = wanted;
}

bool ControlSystem::steering(const GameObject* stick, float& h, float& v) const {
    // False also when the directions are centred, and then h and v are left as the caller set
    // them.
    if (!stick || steered_.get() != stick || (direction_.x == 0.0f && direction_.y == 0.0f)) return false;
    h = direction_.x;
    v = direction_.y;
    return true;
}
