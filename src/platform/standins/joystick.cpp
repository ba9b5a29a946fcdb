/*
 * Turns one stick reading per frame into target movement and events. Joystick::update takes the
 * first source that answers, stores the axes, moves the target, then raises on_move, or
 * on_move_end on the first untouched frame after a touch. JoystickEvent keeps its subscribers in a
 * vector that handlers may change while it is being walked, so removals during a raise only blank
 * entries.
 */
#include "platform/standins/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"

// ---- JoystickEvent -----------------------------------------------------------------------

void JoystickEvent::add_handler(Behaviour* owner, Handler handler) { entries_.push_back({owner, handler}); }

void JoystickEvent::remove_handler(Behaviour* owner, Handler handler) {
    for (Entry& entry : entries_) {
        // Entries blanked during a raise have a null owner and no longer match, so a second
        // removal of a pair added twice reaches its other entry.
        if (entry.owner != owner || entry.handler != handler) continue;
        if (raising_ > 0) {
            // Compacted once the raise is over, so indices stay put meanwhile.
            entry.owner = nullptr;
            removed_during_ = true;
        } else {
            // The entry's offset from data() is its index. Erasing invalidates the loop's
            // iterators, hence the return straight after.
            entries_.erase(entries_.begin() + (&entry - entries_.data()));
        }
        return;
    }
}

void JoystickEvent::raise(const JoystickMove& move) {
    ++raising_;
    // Fixed before the first call, so handlers added meanwhile wait. The vector cannot shrink
    // below it, because nothing is erased while raising_ is above 0.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since a handler that subscribes may reallocate the vector.
        const Entry entry = entries_[i];
        if (entry.owner) (entry.owner->*entry.handler)(move);
    }
    // Only the outermost raise compacts; doing it in a nested one would shift the indices the
    // outer loop still uses.
    if (--raising_ == 0 && removed_during_) {
        std::erase_if(entries_, [](const Entry& e) { return e.owner == nullptr; });
        removed_during_ = false;
    }
}

size_t JoystickEvent::subscriber_count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.owner; }));
}

// ---- Joystick ----------------------------------------------------------------------------

namespace {
Vector3 unit_axis(AxisTarget axis) {
    switch (axis) {
        case AxisTarget::X: return math::kRight;
        case AxisTarget::Y: return math::kUp;
        case AxisTarget::Z: return math::kForward;
    }
    return math::kForward;
}

// Keeps a deflection inside the unit circle.
void clamp_to_circle(float& h, float& v) {
    // (1, 1) has length 1.41 and becomes (0.71, 0.71); (0.3, 0.4) stays as it is. A centred stick
    // never reaches the division.
    const float length = std::sqrt(h * h + v * v);
    if (length > 1.0f) {
        h /= length;
        v /= length;
    }
}
}  // namespace

GameObject* Joystick::current_target() const {
    for (const Ref<GameObject>& target : targets)
        if (GameObject* object = target.get(); object && object->active_in_hierarchy()) return object;
    return nullptr;
}

bool Joystick::read_pointer(float& h, float& v) {
    const RectTransform* rect = get_component<RectTransform>();
    if (!rect) return false;
    const InputSystem& input = engine().service<InputSystem>();
    const Rect area = rect->screen_rect();
    const ScreenPointer* pointer = input.pointer(pointer_);
    // The rectangle is tested only when picking a new pointer, so a held one keeps the stick after
    // sliding outside.
    if (!pointer || !pointer->held) {
        pointer = nullptr;
        for (const ScreenPointer& p : input.pointers())
            if (p.down && area.contains(p.position)) {
                pointer = &p;
                break;
            }
        pointer_ = pointer ? pointer->id : kNoPointer;
    }
    if (!pointer) return false;
    drag_origin_ = {area.x + area.width * 0.5f, area.y + area.height * 0.5f};
    // A 200 by 120 rectangle gives 60 pixels; the floor of 1 keeps an empty rectangle from
    // dividing by zero.
    const float radius = pointer_radius > 0.0f ? pointer_radius : std::max(1.0f, std::min(area.width, area.height) * 0.5f);
    const Vector2 offset = pointer->position - drag_origin_;
    h = offset.x / radius;
    v = -offset.y / radius;  // screen y points down, the stick's up is up
    clamp_to_circle(h, v);
    return true;
}

bool Joystick::read_controls(float& h, float& v) const {
    if (!engine().service<ControlSystem>().steering(game_object(), h, v)) return false;
    clamp_to_circle(h, v);
    return true;
}

void Joystick::move_target(float dt) const {
    GameObject* target = current_target();
    if (!target || dt <= 0.0f) return;
    Transform* t = target->transform();
    if (v_ != 0.0f) {
        const Space space = vertical_influence == AxisInfluence::LocalTranslation ? Space::Self : Space::World;
        t->translate(unit_axis(vertical_axis) * (v_ * vertical_speed * dt), space);
    }
    // Turning comes after the translation, so a local move uses the heading from before this
    // frame's turn.
    if (h_ != 0.0f) t->rotate({0.0f, h_ * horizontal_speed * dt, 0.0f}, Space::World);
}

void Joystick::update() {
    float h = 0.0f, v = 0.0f;
    // Short-circuiting matters: read_pointer can claim a pointer, and it does not run while a
    // script holds the stick.
    const bool touched = engine().service<InputSystem>().stick_override(joystick_name, h, v) || read_pointer(h, v) ||
                         read_controls(h, v);
    const bool was_touched = touched_;
    touched_ = touched;
    h_ = touched ? std::clamp(h, -1.0f, 1.0f) : 0.0f;
    v_ = touched ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    if (touched) {
        move_target(engine().delta_time());
        JoystickEvents::of(engine()).on_move.raise({joystick_name, h_, v_});
    } else if (was_touched) {
        JoystickEvents::of(engine()).on_move_end.raise({joystick_name, 0.0f, 0.0f});
    }
}

void Joystick::on_disable() {
    // A hidden stick is not held: it comes back centred.
    h_ = v_ = 0.0f;
    // Cleared without raising anything, so no move-end event follows a disable.
    touched_ = false;
    pointer_ = kNoPointer;
}
