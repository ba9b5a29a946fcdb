#include "platform/systems/ui.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/systems/input.h"

namespace {

// The screen in layout units.
Rect layout_bounds(Engine& engine) {
    const UiSystem& ui = engine.service<UiSystem>();
    return {0.0f, 0.0f, ui.layout_width(), ui.layout_height()};
}

float ui_scale(Engine& engine) { return engine.service<UiSystem>().scale_factor(); }

// A button that takes clicks: enabled on an active object and interactable.
bool usable(const Button* button) { return button && button->interactable && button->is_active_and_enabled(); }

template <class Listener, class... Args>
void run_listeners(const std::vector<Listener>& listeners, Args... args) {
    // A copy: a listener may add or remove listeners, or destroy the button, while we run.
    const std::vector<Listener> copy = listeners;
    for (const Listener& listener : copy)
        if (listener) listener(args...);
}

}  // namespace

Rect RectTransform::screen_rect() const {
    const Rect r = layout_rect();
    const float s = ui_scale(engine());
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Rect RectTransform::layout_rect() const {
    // The nearest ancestor with a RectTransform lays out this one; without one, the screen,
    // or for the UI of the screen (not a backdrop, not a panel) the part banners leave.
    Rect parent;
    bool found = false;
    GameObject* root = game_object();
    for (GameObject* up = game_object()->parent(); up; up = up->parent()) {
        if (const RectTransform* rt = up->get_component<RectTransform>()) {
            parent = rt->layout_rect();
            found = true;
            break;
        }
        root = up;
    }
    const UiSystem& ui = engine().service<UiSystem>();
    if (!found)
        parent = root->get_component<UiPanel>() || root->get_component<UiBackdrop>() ? layout_bounds(engine()) : ui.safe_area();
    const bool other = narrow && ui.narrow();
    const Vector2 anchor_min = other ? narrow->anchor_min : this->anchor_min;
    const Vector2 anchor_max = other ? narrow->anchor_max : this->anchor_max;
    const Vector2 pivot = other ? narrow->pivot : this->pivot;
    const Vector2 anchored_position = other ? narrow->anchored_position : this->anchored_position;
    const Vector2 size_delta = other ? narrow->size_delta : this->size_delta;
    const float min_x = parent.x + anchor_min.x * parent.width;
    const float min_y = parent.y + anchor_min.y * parent.height;
    const float max_x = parent.x + anchor_max.x * parent.width;
    const float max_y = parent.y + anchor_max.y * parent.height;
    const float width = (max_x - min_x) + size_delta.x;
    const float height = (max_y - min_y) + size_delta.y;
    // The anchored position moves the pivot away from the point of the anchor span that
    // corresponds to the pivot (the span's centre for a centred pivot).
    const float pivot_x = min_x + pivot.x * (max_x - min_x) + anchored_position.x;
    const float pivot_y = min_y + pivot.y * (max_y - min_y) + anchored_position.y;
    return {pivot_x - pivot.x * width, pivot_y - pivot.y * height, width, height};
}

void Button::remove_all_listeners() {
    on_click_.clear();
    on_press_.clear();
    on_release_.clear();
}

void Button::click() { run(on_click_); }

void Button::press() {
    pressed_ = true;
    run(on_press_);
}

void Button::release() {
    pressed_ = false;
    run(on_release_);
}

void Button::run(const std::vector<std::function<void()>>& listeners) {
    // A copy: a listener may add or remove listeners while we run. The kept copy serves the
    // outermost call, so a click allocates nothing; one from inside a listener gets its own.
    std::vector<std::function<void()>> own;
    std::vector<std::function<void()>>& copy = running_ ? own : running_copy_;
    const bool outer = !running_;
    running_ = true;
    copy = listeners;
    for (const auto& listener : copy)
        if (listener) listener();
    copy.clear();
    if (outer) running_ = false;
}

void Slider::set_value(float value) {
    const float low = std::min(min_value, max_value);
    const float high = std::max(min_value, max_value);
    const float clamped = std::clamp(value, low, high);
    if (clamped == value_) return;
    value_ = clamped;
    run_listeners(on_value_changed_, value_);
}

void UiSystem::queue_click(Button* button) { queued_.push_back({button, Action::Click}); }
void UiSystem::queue_press(Button* button) { queued_.push_back({button, Action::Press}); }
void UiSystem::queue_release(Button* button) { queued_.push_back({button, Action::Release}); }

void Button::awake() { engine().service<UiSystem>(); }

void UiSystem::set_screen_size(int width, int height) {
    screen_width_ = std::max(width, 1);
    screen_height_ = std::max(height, 1);
}

void UiSystem::set_reference_resolution(int width, int height) {
    const bool none = width <= 0 || height <= 0;
    reference_width_ = none ? 0 : width;
    reference_height_ = none ? 0 : height;
}

float UiSystem::scale_factor() const {
    if (reference_width_ <= 0 || reference_height_ <= 0) return 1.0f;
    const float fit = std::min(static_cast<float>(screen_width_) / static_cast<float>(reference_width_),
                               static_cast<float>(screen_height_) / static_cast<float>(reference_height_));
    return std::max(fit, minimum_scale_);
}

void UiSystem::set_reserved_edges(float top, float bottom) {
    reserved_top_ = std::max(top, 0.0f);
    reserved_bottom_ = std::max(bottom, 0.0f);
}

Rect UiSystem::safe_area() const {
    const float height = layout_height();
    const float top = std::min(reserved_top_, height * 0.25f), bottom = std::min(reserved_bottom_, height * 0.25f);
    return {0.0f, top, layout_width(), height - top - bottom};
}

void UiSystem::set_hover_point(const Vector2& screen_point) {
    hover_point_ = screen_point;
    hovering_ = true;
}

Button* UiSystem::hovered_button() const { return hovering_ ? button_at(hover_point_) : nullptr; }

void UiSystem::open_modal(Button* close) {
    std::erase_if(modals_, [](const Ref<Button>& b) { return !b; });
    if (close) modals_.push_back(close);
}

Button* UiSystem::modal() const {
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it)
        if (Button* close = it->get(); close && close->is_active_and_enabled()) return close;
    return nullptr;
}

bool UiSystem::let_go(Button* button) {
    for (const PointerHold& hold : pointer_buttons_)
        if (hold.button.get() == button) return false;
    if (button->pressed() && button->is_active_and_enabled()) button->release();
    return true;
}

void UiSystem::dispatch_clicks() {
    if (Engine* owner = engine()) {
        const InputSystem& input = owner->service<InputSystem>();
        // Releases before presses: a pointer that went down again after a lost release
        // ends its old press first.
        for (const ScreenPointer& pointer : input.pointers()) {
            auto hold = std::find_if(pointer_buttons_.begin(), pointer_buttons_.end(),
                                     [&](const PointerHold& h) { return h.pointer == pointer.id; });
            if (hold == pointer_buttons_.end()) continue;
            Button* button = hold->button.get();
            if (pointer.up) {
                // The press ends with a release even if the button has stopped being
                // interactable meanwhile, so a held button (fire) never stays down; a hidden
                // or disabled one hears nothing. The click only counts if the pointer is let
                // go over the same, still usable, button.
                pointer_buttons_.erase(hold);
                if (!button) continue;
                if (let_go(button) && usable(button) && button_at(pointer.position) == button) button->click();
            } else if (pointer.finger() && button && button->is_active_and_enabled()) {
                // A thumb sliding off fire stops firing, whatever the other fingers hold.
                const RectTransform* rect = button->get_component<RectTransform>();
                if (rect && rect->screen_rect().contains(pointer.position)) continue;
                pointer_buttons_.erase(hold);
                let_go(button);
            }
        }
        // A finger's hold outlives it only if a frame went by without this dispatch.
        std::erase_if(pointer_buttons_, [&](const PointerHold& h) { return !input.pointer(h.pointer); });
        for (const ScreenPointer& pointer : input.pointers()) {
            if (!pointer.down) continue;
            Button* button = button_at(pointer.position);
            if (!button) continue;
            const bool held = std::any_of(pointer_buttons_.begin(), pointer_buttons_.end(),
                                          [&](const PointerHold& h) { return h.button.get() == button; });
            pointer_buttons_.push_back({pointer.id, button});
            if (!held) button->press();
        }
    }

    // Clicks queued while these run wait for the next frame.
    dispatching_.clear();
    dispatching_.swap(queued_);
    for (const Queued& queued : dispatching_) {
        Button* button = queued.button.get();
        // A held button always hears its release, even once hidden (a key let go during a
        // dialog): it never stays down. Everything else needs a usable button.
        const bool release = queued.action == Action::Release && button && button->pressed();
        if (!release && !usable(button)) continue;
        switch (queued.action) {
            case Action::Click: button->click(); break;
            case Action::Press: button->press(); break;
            case Action::Release: button->release(); break;
        }
    }
    dispatching_.clear();
}

namespace {

// Depth first, parents before children, earlier siblings before later ones: the order the
// interface is drawn in, so the last hit is the one on top.
void find_topmost(GameObject* object, const Vector2& point, Button*& hit) {
    if (!object->active_in_hierarchy() || object->removal_pending()) return;
    if (Button* button = object->get_component<Button>(); usable(button)) {
        if (const RectTransform* rt = object->get_component<RectTransform>(); rt && rt->screen_rect().contains(point))
            hit = button;
    }
    for (GameObject* child : object->children()) find_topmost(child, point, hit);
}

bool shown_root(const GameObject* object) { return object->active_in_hierarchy() && !object->removal_pending(); }

}  // namespace

void UiSystem::refresh_order() const {
    Engine& owner = *engine();
    const uint64_t roots_revision = owner.roots_revision();
    const uint64_t panels_revision = owner.component_registry().revision<UiPanel>();
    bool same = roots_revision == roots_revision_ && panels_revision == panels_revision_;
    for (size_t i = 0; same && i < panels_.size(); ++i) same = panels_[i].panel->layer == panels_[i].layer;
    if (same) return;
    roots_revision_ = roots_revision;
    panels_revision_ = panels_revision;

    // The panel roots, each with its first panel, in creation order: a few, sorted in place.
    panels_.clear();
    for (const UiPanel* panel : owner.components<UiPanel>()) {
        GameObject* root = panel->game_object();
        if (root->parent()) continue;
        bool listed = false;
        for (const PanelRoot& p : panels_) listed = listed || p.root == root;
        if (!listed) panels_.push_back({root, panel, panel->layer});
    }
    auto insertion_sort = [](std::vector<PanelRoot>& list, auto before) {
        for (size_t i = 1; i < list.size(); ++i)
            for (size_t j = i; j > 0 && before(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
    };
    insertion_sort(panels_, [](const PanelRoot& a, const PanelRoot& b) {
        return a.root->creation_order() < b.root->creation_order();
    });

    // The other roots in creation order: both lists are in it, so one walk skips the panels.
    roots_.clear();
    roots_.reserve(owner.roots().capacity());  // the scene's list has room for its pooled copies
    size_t next_panel = 0;
    for (GameObject* root : owner.roots()) {
        while (next_panel < panels_.size() && panels_[next_panel].root->creation_order() < root->creation_order())
            ++next_panel;
        if (next_panel < panels_.size() && panels_[next_panel].root == root) continue;
        roots_.push_back(root);
    }
    // Then the panels by layer, each layer in creation order (an insertion sort is stable).
    insertion_sort(panels_, [](const PanelRoot& a, const PanelRoot& b) { return a.layer < b.layer; });
    for (const PanelRoot& panel : panels_) roots_.push_back(panel.root);
}

const std::vector<GameObject*>& UiSystem::roots_in_order() const {
    if (!engine()) {
        static const std::vector<GameObject*> none;
        return none;
    }
    refresh_order();
    return roots_;
}

size_t UiSystem::roots_before_panels() const {
    if (!engine()) return 0;
    refresh_order();
    return roots_.size() - panels_.size();
}

GameObject* UiSystem::top_panel() const {
    if (!engine()) return nullptr;
    refresh_order();
    GameObject* top = nullptr;
    for (const PanelRoot& p : panels_)
        if (p.panel->holds_focus && shown_root(p.root)) top = p.root;
    return top;
}

Button* UiSystem::button_at(const Vector2& screen_point) const {
    if (!engine()) return nullptr;
    Button* hit = nullptr;
    const std::vector<GameObject*>& roots = roots_in_order();
    const size_t first_panel = roots.size() - panels_.size();
    for (size_t i = 0; i < roots.size(); ++i) {
        GameObject* root = roots[i];
        // A shown panel takes the pointer where it lies: what is under it is out of reach.
        if (i >= first_panel && shown_root(root))
            if (const RectTransform* rt = root->get_component<RectTransform>(); rt && rt->screen_rect().contains(screen_point))
                hit = nullptr;
        find_topmost(root, screen_point, hit);
    }
    return hit;
}

namespace Screen {
int width() { return Engine::current().service<UiSystem>().screen_width(); }
int height() { return Engine::current().service<UiSystem>().screen_height(); }
}  // namespace Screen
