/*
 * Collects device and script events in queues and turns them, once a frame, into a fixed picture
 * of keys, pointers and sticks. The queue calls only append; begin_frame drains the queues and
 * then hands the result to the ControlSystem. The take_ methods share one scheme: clear last
 * frame's edges, replay the queue in order, and hold back what would change the same key, pointer
 * or stick a second time. The queries and the Input functions read that state and change nothing.
 */
#include "platform/systems/input.h"

#include <algorithm>
#include <cctype>

#include "platform/scene/engine.h"
#include "platform/systems/control_binding.h"

namespace {

struct KeyNameEntry {
    const char* name;
    KeyCode key;
};

// The first name of a key is the one key_name gives back; later ones are accepted aliases.
constexpr KeyNameEntry kKeyNames[] = {
    {"escape", KeyCode::Escape},       {"esc", KeyCode::Escape},
    {"left", KeyCode::Left},           {"right", KeyCode::Right},
    {"up", KeyCode::Up},               {"down", KeyCode::Down},
    {"space", KeyCode::Space},         {"return", KeyCode::Return},
    {"enter", KeyCode::Return},        {"tab", KeyCode::Tab},
    {"backspace", KeyCode::Backspace}, {"shift", KeyCode::LeftShift},
    {"leftshift", KeyCode::LeftShift}, {"rightshift", KeyCode::RightShift},
    {"ctrl", KeyCode::LeftControl},    {"control", KeyCode::LeftControl},
    {"leftctrl", KeyCode::LeftControl}, {"rightctrl", KeyCode::RightControl},
    {"f11", KeyCode::F11},
    {"pad_a", KeyCode::PadA},          {"pad_b", KeyCode::PadB},
    {"pad_x", KeyCode::PadX},          {"pad_y", KeyCode::PadY},
    {"pad_back", KeyCode::PadBack},    {"pad_start", KeyCode::PadStart},
    {"pad_up", KeyCode::PadUp},        {"pad_down", KeyCode::PadDown},
    {"pad_left", KeyCode::PadLeft},    {"pad_right", KeyCode::PadRight},
    {"pad_leftshoulder", KeyCode::PadLeftShoulder}, {"pad_rightshoulder", KeyCode::PadRightShoulder},
    {"pad_leftstick", KeyCode::PadLeftStick},       {"pad_rightstick", KeyCode::PadRightStick},
};

const char* const kLetterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
const char* const kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

bool contains(const std::vector<KeyCode>& keys, KeyCode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void erase(std::vector<KeyCode>& keys, KeyCode key) { keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end()); }

}  // namespace

// Ignores case and tries single letters and digits before the table. For "C" the lowered character
// is two past 'a', so the result is A + 2, which is KeyCode::C. This needs the enum to keep its
// letters and its digits as unbroken runs.
KeyCode key_from_name(const std::string& name) {
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, so each char goes in as unsigned.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() == 1) {
        const char c = lower[0];
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    for (const KeyNameEntry& entry : kKeyNames)
        if (lower == entry.name) return entry.key;
    return KeyCode::None;
}

// The text has static storage and is not freed by the caller. The table is searched from the top,
// so Return gives "return" although "enter" reads as the same key. "none" is no entry itself, so
// key_from_name turns it back into None.
const char* key_name(KeyCode key) {
    const int k = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z) return kLetterNames[k - static_cast<int>(KeyCode::A)];
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) return kDigitNames[k - static_cast<int>(KeyCode::Alpha0)];
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.key == key) return entry.name;
    return "none";
}

void InputSystem::queue_key_down(KeyCode key) {
    if (key != KeyCode::None) queued_keys_.push_back({key, true});
}

void InputSystem::queue_key_up(KeyCode key) {
    if (key != KeyCode::None) queued_keys_.push_back({key, false});
}

void InputSystem::queue_pointer(PointerPhase phase, const Vector2& screen_position) {
    queued_pointer_.push_back({ScreenPointer::kMouse, phase, screen_position});
}

// The range check also keeps out -1, which is the mouse's id, and limits the ids to those
// take_pointers has room for.
void InputSystem::queue_touch(int finger, PointerPhase phase, const Vector2& screen_position) {
    if (finger >= 0 && finger < kMaxFingers) queued_pointer_.push_back({finger, phase, screen_position});
}

void InputSystem::queue_touch_up(int finger) {
    // keep_position is set, so the zero vector is never copied into the pointer.
    if (finger >= 0 && finger < kMaxFingers) queued_pointer_.push_back({finger, PointerPhase::Up, Vector2(0.0f), true});
}

void InputSystem::queue_pad_stick(float h, float v) { queued_pad_.push_back({h, v}); }

void InputSystem::hold_stick(const std::string& name, float h, float v) { queued_sticks_.push_back({name, h, v, true}); }

void InputSystem::release_stick(const std::string& name) { queued_sticks_.push_back({name, 0.0f, 0.0f, false}); }

void InputSystem::begin_frame() {
    take_keys();
    take_pointers();
    take_sticks();
    // The analog stick has no press to lose: the latest place counts.
    if (!queued_pad_.empty()) {
        // Each axis is clamped on its own: (1.5, -0.2) becomes (1, -0.2). Without a new event the
        // stick keeps its last place, so letting go has to be queued as 0, 0.
        pad_stick_ = glm::clamp(queued_pad_.back(), Vector2(-1.0f), Vector2(1.0f));
        queued_pad_.clear();
    }
    // The keys are this frame's now: the controls they are bound to are pressed in phase 4.
    if (engine()) engine()->service<ControlSystem>().take_frame(*this);
}

// Replays the queued key events against held_. With A down and A up queued together, the first
// frame puts A in down_ and held_ and moves the up to later; the next frame takes it from the
// queue and puts A in up_.
void InputSystem::take_keys() {
    down_.clear();
    up_.clear();
    std::vector<KeyCode>& changed = changed_keys_;  // keys that already changed this frame
    std::vector<KeyEvent>& later = later_keys_;
    changed.clear();
    later.clear();
    for (const KeyEvent& event : queued_keys_) {
        if (contains(changed, event.key)) {
            later.push_back(event);
            continue;
        }
        const bool held = contains(held_, event.key);
        if (event.down == held) continue;  // a repeat of the state it is in: nothing happens
        // A key that stands in for another (the controller's Back for the back key) moves it too.
        const KeyCode same = engine() ? key_standing_for(engine()->service<ControlKeys>().table(), event.key) : KeyCode::None;
        for (KeyCode key : {event.key, same}) {
            // The second key is skipped when it is already in the wanted state, so a press
            // arriving by both routes does not add it to held_ twice.
            if (key == KeyCode::None || (key != event.key && event.down == contains(held_, key))) continue;
            if (event.down) {
                held_.push_back(key);
                down_.push_back(key);
            } else {
                erase(held_, key);
                up_.push_back(key);
            }
            // Recording the second key as well makes its own later events wait a frame too.
            changed.push_back(key);
        }
    }
    queued_keys_.swap(later);  // both keep their room
    later.clear();
}

ScreenPointer* InputSystem::find_pointer(int id) {
    for (ScreenPointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

const ScreenPointer* InputSystem::pointer(int id) const {
    for (const ScreenPointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// Advances the pointers by one frame. A released primary is given up at the top of the following
// frame, not when its up arrives, so pointer_up can still find it during the frame it was let go.
void InputSystem::take_pointers() {
    // A pointer let go last frame is no longer primary, and a finger let go is gone.
    if (const ScreenPointer* primary = pointer(primary_); !primary || !primary->held) primary_ = kNoPointer;
    // A released finger stayed listed for one frame so that readers could see its up flag. The
    // mouse is exempt and therefore stays at the front.
    std::erase_if(pointers_, [](const ScreenPointer& p) { return p.finger() && !p.held; });
    for (ScreenPointer& p : pointers_) p.down = p.up = false;

    // Pointers pressed or released this frame (each at most once); what waits for later frames
    // stays in the queue, in order, so a busy frame allocates nothing.
    int changed[kMaxFingers + 1];
    size_t changes = 0;
    auto change = [&](int id) {
        // The slots cover the ten fingers and the mouse, since an id already in the list is not
        // added again.
        if (changes < std::size(changed)) changed[changes++] = id;
    };
    size_t kept = 0;
    for (size_t i = 0; i < queued_pointer_.size(); ++i) {
        // Taken by value because keep writes into the vector being read; kept never passes i, so
        // no unread event is overwritten.
        const PointerEvent event = queued_pointer_[i];
        auto keep = [&] { queued_pointer_[kept++] = event; };
        if (std::find(changed, changed + changes, event.id) != changed + changes) {
            // The press or release is this frame's; what follows it belongs to later frames,
            // so the UI sees the press at the point where it happened.
            keep();
            continue;
        }
        ScreenPointer* p = find_pointer(event.id);
        if (!p) {
            if (event.phase != PointerPhase::Down) continue;  // a finger that is not down
            pointers_.push_back({event.id});
            p = &pointers_.back();
        }
        if (event.phase == PointerPhase::Down && p->held) {
            // Went down again without an up (a lost release): the old press ends first.
            p->held = false;
            // The event stays queued, and next frame it finds the pointer not held and counts as a
            // fresh press: one frame of up, then one of down.
            p->up = true;
            change(event.id);
            keep();
            continue;
        }
        // A move gets no further than this and is not recorded as a change, so several in one
        // frame collapse to the last place.
        if (!event.keep_position) p->position = event.position;
        if (event.phase == PointerPhase::Down) {
            p->held = true;
            p->down = true;
        } else if (event.phase == PointerPhase::Up) {
            if (!p->held) continue;
            p->held = false;
            p->up = true;
        } else {
            continue;
        }
        change(event.id);
    }
    queued_pointer_.resize(kept);

    // No pointer is primary: the first to go down becomes it, the mouse before a finger.
    if (primary_ == kNoPointer)
        for (const ScreenPointer& p : pointers_)
            if (p.down) {
                primary_ = p.id;
                break;
            }
}

bool InputSystem::pointer_down() const {
    const ScreenPointer* p = pointer(primary_);
    return p && p->down;
}

bool InputSystem::pointer_held() const {
    const ScreenPointer* p = pointer(primary_);
    return p && p->held;
}

bool InputSystem::pointer_up() const {
    const ScreenPointer* p = pointer(primary_);
    return p && p->up;
}

Vector2 InputSystem::pointer_position() const {
    const ScreenPointer* p = pointer(primary_);
    // With no primary, the mouse's place is given. front() is valid because the mouse is put in at
    // construction and never erased.
    return p ? p->position : pointers_.front().position;
}

// Differs from take_keys in that a held stick may move several times in a frame, the last axes
// winning; only taking hold and letting go are recorded as changes.
void InputSystem::take_sticks() {
    for (auto it = sticks_.begin(); it != sticks_.end();) {
        it->second.released_now = false;
        // Not held at this point means it was released last frame; the entry lived on that long so
        // that stick_released could report it.
        if (!it->second.held)
            it = sticks_.erase(it);
        else
            ++it;
    }
    std::vector<std::string> changed;
    std::vector<StickEvent> later;
    for (const StickEvent& event : queued_sticks_) {
        if (std::find(changed.begin(), changed.end(), event.name) != changed.end()) {
            // Moving a stick that was just taken is fine; letting go of it waits a frame.
            auto it = sticks_.find(event.name);
            if (event.hold && it != sticks_.end() && it->second.held) {
                it->second.h = event.h;
                it->second.v = event.v;
            } else {
                later.push_back(event);
            }
            continue;
        }
        auto it = sticks_.find(event.name);
        const bool held = it != sticks_.end() && it->second.held;
        if (event.hold) {
            Stick& stick = sticks_[event.name];
            stick.h = event.h;
            stick.v = event.v;
            stick.released_now = false;
            if (!held) {
                stick.held = true;
                changed.push_back(event.name);
            }
        } else if (held) {
            // Axes at zero, held off, released_now on. A release for a stick that is not held
            // reaches neither branch and is dropped.
            it->second = Stick{0.0f, 0.0f, false, true};
            changed.push_back(event.name);
        }
    }
    queued_sticks_ = std::move(later);
}

bool InputSystem::key_down(KeyCode key) const { return contains(down_, key); }
bool InputSystem::key(KeyCode key) const { return contains(held_, key); }
bool InputSystem::key_up(KeyCode key) const { return contains(up_, key); }

bool InputSystem::stick_override(const std::string& name, float& h, float& v) const {
    auto it = sticks_.find(name);
    // h and v are left untouched when the answer is false, so the caller's own values stand.
    if (it == sticks_.end() || !it->second.held) return false;
    h = it->second.h;
    v = it->second.v;
    return true;
}

bool InputSystem::stick_released(const std::string& name) const {
    auto it = sticks_.find(name);
    return it != sticks_.end() && it->second.released_now;
}

namespace Input {
bool get_key_down(KeyCode key) { return Engine::current().service<InputSystem>().key_down(key); }
bool get_key(KeyCode key) { return Engine::current().service<InputSystem>().key(key); }
bool get_key_up(KeyCode key) { return Engine::current().service<InputSystem>().key_up(key); }
// Button 0 is the primary pointer, so a finger's press answers here too; other numbers give false.
bool get_mouse_button_down(int button) { return button == 0 && Engine::current().service<InputSystem>().pointer_down(); }
bool get_mouse_button(int button) { return button == 0 && Engine::current().service<InputSystem>().pointer_held(); }
bool get_mouse_button_up(int button) { return button == 0 && Engine::current().service<InputSystem>().pointer_up(); }
Vector2 mouse_position() { return Engine::current().service<InputSystem>().pointer_position(); }
}  // namespace Input
