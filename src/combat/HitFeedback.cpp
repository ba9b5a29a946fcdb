/*
 * Marks where a shot landed, shows a notice when a car is lost, and counts both. Each confirmation
 * restarts its own countdown, which update runs down in scaled time, hiding the element when it
 * reaches zero. A kill goes through confirm_hit first, so it counts as a hit too.
 */
#include "combat/HitFeedback.h"

#include "camera/CameraSight.h"
#include "platform/scene/engine.h"
#include "platform/systems/ui.h"
#include "state/Tags.h"

namespace {
void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get(); o && o->active_self() != shown) o->set_active(shown);
}
}  // namespace

HitFeedback* HitFeedback::of_level() {
    GameObject* controls = GameObject::find_with_tag(Tags::controls);
    return controls ? controls->get_component<HitFeedback>() : nullptr;
}

void HitFeedback::start() {
    // A hit confirmed before start has already set its countdown, so its mark stays up.
    if (mark_left_ <= 0.0f) show(hitMark, false);
    if (notice_left_ <= 0.0f) show(killNotice, false);
}

void HitFeedback::confirm_hit(const Vector3& where) {
    ++hits_;
    mark_left_ = markSeconds;
    if (GameObject* mark = hitMark.get()) {
        // Where the hit shows; one off the screen is marked at the middle, still seen.
        Engine& engine = this->engine();
        UiSystem& ui = engine.service<UiSystem>();
        Vector2 pixels{static_cast<float>(ui.screen_width()) / 2.0f, static_cast<float>(ui.screen_height()) / 2.0f};
        Vector2 seen;
        if (CameraSight::to_screen(engine, where, seen) && seen.x >= 0.0f && seen.y >= 0.0f &&
            seen.x <= static_cast<float>(ui.screen_width()) && seen.y <= static_cast<float>(ui.screen_height()))
            pixels = seen;
        // Screen pixels become canvas units: at a scale factor of 2, pixel (800, 600) gives an
        // anchored position of (400, 300).
        if (RectTransform* rect = mark->get_component<RectTransform>()) rect->anchored_position = pixels / ui.scale_factor();
        show(hitMark, true);
    }
    if (AudioSource* source = audio.get(); source && hitSound) source->play_one_shot(hitSound);
}

void HitFeedback::confirm_kill(const Vector3& where) {
    confirm_hit(where);
    ++kills_;
    notice_left_ = noticeSeconds;
    show(killNotice, true);
}

void HitFeedback::update() {
    const float dt = Time::delta_time();
    // A countdown already at zero or below is skipped, so the hiding is done once, in the frame
    // that crosses zero.
    if (mark_left_ > 0.0f && (mark_left_ -= dt) <= 0.0f) show(hitMark, false);
    if (notice_left_ > 0.0f && (notice_left_ -= dt) <= 0.0f) show(killNotice, false);
}
