/*
 * Turns a player's entry into a trigger volume into a failed level. A dry zone calls fail at once;
 * a sinking one throws the splash, hands the form to Sinking and lets invoke call fail after
 * sinkSeconds. fail then reaches the dialogs through the tagged main camera, and does nothing if
 * either is absent.
 */
#include "missions/MissionFail.h"

#include <algorithm>

#include "missions/GameDialogs_KRQ.h"
#include "platform/core/log.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

void MissionFail::on_trigger_enter(Collider& other) {
    if (other.game_object()->tag() != Tags::Player) return;
    Debug::log("col");
    if (!sinks) {
        fail();
        return;
    }
    // A form with several colliders can enter more than once; later entries must not add splashes
    // or a second delayed failure.
    if (sinking_) return;
    sinking_ = true;
    // The form is the topmost object over what entered (the fliers' hulls are children).
    GameObject* form = other.game_object();
    while (form->parent()) form = form->parent();
    const Vector3 at = form->transform()->position();
    if (splash) instantiate(*splash, {at.x, transform()->position().y + 1.0f, at.z}, math::identity());
    if (!form->get_component<Sinking>()) form->add_component<Sinking>();
    invoke(&MissionFail::fail, sinkSeconds);
}

void MissionFail::fail() {
    sinking_ = false;
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    GameDialogs_KRQ* dialogs = camera ? camera->get_component<GameDialogs_KRQ>() : nullptr;
    if (!dialogs) return;
    if (reason.empty()) dialogs->Dia_Failed();
    else dialogs->Dia_FailedBecause(reason);
}

void Sinking::start() {
    if (Rigidbody* body = get_component<Rigidbody>()) {
        body->set_velocity(Vector3(0.0f));
        // Kinematic, so gravity and collisions no longer move the body against the steps in
        // update.
        body->is_kinematic = true;
    }
}

void Sinking::update() {
    if (sunk_ >= depth) return;
    // It settles in slowly, then goes down faster, leaning over as the water takes it.
    elapsed_ += Time::delta_time();
    // Starts at 35% of speed and reaches all of it after 0.39 s, since 0.35 + 0.39 / 0.6 = 1.
    const float pace = speed * std::min(0.35f + elapsed_ / 0.6f, 1.0f);
    // The last step is cut to what remains, so the form stops exactly at depth.
    const float step = std::min(pace * Time::delta_time(), depth - sunk_);
    sunk_ += step;
    transform()->translate({0.0f, -step, 0.0f}, Space::World);
    // The target grows over one second, 12 of 24 degrees at 0.5 s; subtracting leaned_ leaves just
    // this frame's share to turn.
    const float lean = std::min(lean_degrees, lean_degrees * elapsed_ / 1.0f) - leaned_;
    if (lean > 0.0f) {
        transform()->rotate({lean, 0.0f, lean * 0.5f}, Space::Self);
        leaned_ += lean;
    }
}
