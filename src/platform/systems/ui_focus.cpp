#include "platform/systems/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/game_object.h"
#include "platform/systems/control_binding.h"

namespace {

bool usable(const Button* button) { return button && button->interactable && button->is_active_and_enabled(); }

// The controls the directions work: a screen showing one is being played.
bool steers(DeviceAction action) {
    return action == DeviceAction::Steer || action == DeviceAction::DriveForward || action == DeviceAction::DriveBack ||
           action == DeviceAction::DriveLeft || action == DeviceAction::DriveRight;
}

bool shown(const GameObject* object) { return object && object->active_in_hierarchy() && !object->removal_pending(); }

Vector2 centre(const Button* button) {
    const RectTransform* rt = button->get_component<RectTransform>();
    if (!rt) return {0.0f, 0.0f};
    const Rect r = rt->screen_rect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void collect(GameObject* object, std::vector<Button*>& out) {
    if (!shown(object)) return;
    if (Button* button = object->get_component<Button>(); usable(button)) {
        const RectTransform* rt = object->get_component<RectTransform>();
        if (rt && rt->screen_rect().width > 0.0f && rt->screen_rect().height > 0.0f) out.push_back(button);
    }
    for (GameObject* child : object->children()) collect(child, out);
}

// The keys of a menu row of the control table, slot by slot (keyboard, then controller).
const ControlRow* row_of(const std::vector<ControlRow>& table, DeviceAction action) {
    for (const ControlRow& row : table)
        if (row.action == action) return &row;
    return nullptr;
}

bool went_down(const InputSystem& input, const std::vector<KeyCode>& keys, const std::vector<KeyCode>& used,
               const std::vector<KeyCode>& claimed, KeyCode& which) {
    for (KeyCode key : keys)
        if (input.key_down(key) && std::find(used.begin(), used.end(), key) == used.end() &&
            std::find(claimed.begin(), claimed.end(), key) == claimed.end()) {
            which = key;
            return true;
        }
    return false;
}

// Whether a key of the table's row for action went down this frame: without one the menu
// has nothing to do, and its buttons need not be gathered.
bool row_went_down(const InputSystem& input, const std::vector<ControlRow>& table, DeviceAction action) {
    if (const ControlRow* row = row_of(table, action))
        for (const auto* list : {&row->keys, &row->buttons})
            for (KeyCode key : *list)
                if (input.key_down(key)) return true;
    return false;
}

// Reading order: rows top to bottom (centres within a third of a button apart share a row),
// left to right within a row.
void sort_reading(std::vector<Button*>& buttons) {
    std::stable_sort(buttons.begin(), buttons.end(), [](const Button* a, const Button* b) {
        const Vector2 ca = centre(a), cb = centre(b);
        const RectTransform* ra = a->get_component<RectTransform>();
        const float tolerance = ra ? ra->screen_rect().height / 3.0f : 1.0f;
        if (std::fabs(ca.y - cb.y) > tolerance) return ca.y < cb.y;
        return ca.x < cb.x;
    });
}

}  // namespace

void UiFocus::find_claimed_keys() {
    claimed_.clear();
    const std::vector<ControlRow>& table = engine()->service<ControlKeys>().table();
    // Under a panel that holds the focus only the panel's own controls keep their keys: the
    // stick left shown under the pause dialog takes no arrow from its menu.
    const GameObject* layer = layer_root();
    auto in_layer = [layer](const GameObject* object) {
        while (object && object != layer) object = object->parent();
        return object != nullptr;
    };
    for (const ControlBinding* binding : engine()->components<ControlBinding>()) {
        if (!binding->usable() || (layer && !in_layer(binding->game_object()))) continue;
        if (const ControlRow* row = row_of(table, steers(binding->action) ? DeviceAction::Steer : binding->action))
            for (const auto* list : {&row->keys, &row->buttons}) claimed_.insert(claimed_.end(), list->begin(), list->end());
    }
}

GameObject* UiFocus::layer_root() const { return engine()->service<UiSystem>().top_panel(); }

bool UiFocus::played() const {
    if (layer_root()) return false;
    for (const ControlBinding* binding : engine()->components<ControlBinding>())
        if (steers(binding->action) && binding->usable()) return true;
    return false;
}

std::vector<Button*> UiFocus::candidates() const {
    std::vector<Button*> out;
    collect_candidates(out);
    return out;
}

void UiFocus::collect_candidates(std::vector<Button*>& out) const {
    out.clear();
    if (!engine() || played()) return;
    if (GameObject* panel = layer_root()) {
        collect(panel, out);
        return;
    }
    const UiSystem& ui = engine()->service<UiSystem>();
    const std::vector<GameObject*>& roots = ui.roots_in_order();
    const size_t screen = ui.roots_before_panels();  // the panels come after
    for (size_t i = 0; i < screen; ++i) collect(roots[i], out);
}

Button* UiFocus::pick_default(const std::vector<Button*>& buttons) {
    for (Button* button : buttons)
        if (button->get_component<UiDefaultFocus>()) return button;
    for (Button* button : buttons)
        for (const auto& component : button->game_object()->components())
            if (const auto* binding = dynamic_cast<const ControlBinding*>(component.get());
                binding && binding->action == DeviceAction::Confirm)
                return button;
    reading_.assign(buttons.begin(), buttons.end());
    sort_reading(reading_);
    return reading_.empty() ? nullptr : reading_.front();
}

UiFocus::Remembered* UiFocus::memory_for(GameObject* layer) {
    std::erase_if(memory_, [](const Remembered& m) { return !m.screen && !m.layer; });
    for (Remembered& m : memory_)
        if (layer ? m.layer.get() == layer : m.screen) return &m;
    Remembered fresh;
    fresh.layer = layer;
    fresh.screen = layer == nullptr;
    memory_.push_back(fresh);
    return &memory_.back();
}

void UiFocus::refresh() {
    collect_candidates(buttons_);
    const std::vector<Button*>& buttons = buttons_;
    if (buttons.empty()) {
        current_ = nullptr;
        return;
    }
    Remembered* memory = memory_for(layer_root());
    Button* kept = memory->button.get();
    if (!memory->moved || !kept || std::find(buttons.begin(), buttons.end(), kept) == buttons.end()) {
        // Until the player moves it the choice follows the main action (a level unlocked in
        // the screen's first frame takes it); once gone (hidden, locked, another screen) it
        // starts again there.
        memory->button = pick_default(buttons);
        memory->moved = false;
    }
    current_ = memory->button;
    moved_ = memory->moved;
}

Button* UiFocus::focused() {
    if (!engine()) return nullptr;
    refresh();
    return current_.get();
}

void UiFocus::choose(Button* button) {
    if (!button) return;
    collect_candidates(buttons_);
    if (std::find(buttons_.begin(), buttons_.end(), button) == buttons_.end()) return;
    Remembered* memory = memory_for(layer_root());
    memory->button = button;
    memory->moved = true;
    current_ = button;
    moved_ = true;
}

void UiFocus::take_moves(const InputSystem& input, std::vector<KeyCode>& used) {
    if (suspended_) return;
    const std::vector<ControlRow>& keys = engine()->service<ControlKeys>().table();
    if (!row_went_down(input, keys, DeviceAction::MenuMove)) {
        // No move: a choice moved earlier still takes the press keys first.
        if (row_went_down(input, keys, DeviceAction::MenuPress) || row_went_down(input, keys, DeviceAction::MenuBack)) {
            refresh();
            if (current_.get() && moved_) take_presses(input, used);
        }
        return;
    }
    refresh();
    Button* from = current_.get();
    if (!from) return;
    const std::vector<ControlRow>& table = engine()->service<ControlKeys>().table();
    const ControlRow* move = row_of(table, DeviceAction::MenuMove);
    if (!move) return;
    const std::vector<Button*>& buttons = buttons_;  // as refresh found them
    // A key bound to a control shown here is the control's (the d-pad picks forms).
    find_claimed_keys();
    const std::vector<KeyCode>& claimed = claimed_;
    Button* to = nullptr;
    KeyCode key = KeyCode::None;
    // Slots 0..3: up, down, left, right; slot 4: the next in reading order.
    static const Vector2 kDirections[] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
    for (const auto* list : {&move->keys, &move->buttons}) {
        for (size_t slot = 0; slot < list->size() && !to; ++slot) {
            const KeyCode k = (*list)[slot];
            if (!input.key_down(k) || std::find(used.begin(), used.end(), k) != used.end() ||
                std::find(claimed.begin(), claimed.end(), k) != claimed.end())
                continue;
            key = k;
            if (slot < 4) {
                // The nearest button that way, favouring those in line with this one.
                const Vector2 d = kDirections[slot], c = centre(from);
                float best = std::numeric_limits<float>::max();
                for (Button* b : buttons) {
                    if (b == from) continue;
                    const Vector2 off = centre(b) - c;
                    const float along = off.x * d.x + off.y * d.y;
                    if (along <= 1.0f) continue;
                    const float across = std::fabs(off.x * d.y - off.y * d.x);
                    const float score = along + 2.5f * across;
                    if (score < best) {
                        best = score;
                        to = b;
                    }
                }
                if (!to) to = from;  // nothing that way: the key is still the menu's
            } else {
                std::vector<Button*>& reading = reading_;
                reading.assign(buttons.begin(), buttons.end());
                sort_reading(reading);
                const auto at = std::find(reading.begin(), reading.end(), from);
                const ptrdiff_t n = static_cast<ptrdiff_t>(reading.size());
                ptrdiff_t i = at == reading.end() ? 0 : at - reading.begin();
                const bool back = input.key(KeyCode::LeftShift) || input.key(KeyCode::RightShift);
                i = ((back ? i - 1 : i + 1) % n + n) % n;
                to = reading[static_cast<size_t>(i)];
            }
        }
    }
    if (to) {
        used.push_back(key);
        if (to != from) choose(to);
    }
    // A moved choice takes the press keys before any control does.
    if (moved_) take_presses(input, used);
}

void UiFocus::take_presses(const InputSystem& input, std::vector<KeyCode>& used) {
    if (suspended_) return;
    const std::vector<ControlRow>& keys = engine()->service<ControlKeys>().table();
    if (!row_went_down(input, keys, DeviceAction::MenuPress) && !row_went_down(input, keys, DeviceAction::MenuBack)) return;
    Button* chosen = focused();
    if (!chosen) return;
    const std::vector<ControlRow>& table = engine()->service<ControlKeys>().table();
    UiSystem& ui = engine()->service<UiSystem>();
    // Until the player moves the choice, a key bound to a control shown on this screen is
    // that control's, even where the control can't be pressed now (a greyed Confirm).
    static const std::vector<KeyCode> kNone;
    if (!moved_) find_claimed_keys();
    const std::vector<KeyCode>& claimed = moved_ ? kNone : claimed_;
    KeyCode key = KeyCode::None;
    if (const ControlRow* press = row_of(table, DeviceAction::MenuPress))
        for (const auto* list : {&press->keys, &press->buttons})
            if (went_down(input, *list, used, claimed, key)) {
                used.push_back(key);
                ui.queue_click(chosen);
                return;
            }
    if (const ControlRow* back = row_of(table, DeviceAction::MenuBack))
        for (const auto* list : {&back->keys, &back->buttons})
            if (went_down(input, *list, used, claimed, key)) {
                used.push_back(key);
                for (Button* b : buttons_)  // as focused() found them
                    if (b->get_component<UiCancel>()) {
                        ui.queue_click(b);
                        break;
                    }
                return;
            }
}
