#include "missions/MissionFail.h"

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
        body->is_kinematic = true;
    }
}

void Sinking::update() {
    if (sunk_ >= depth) return;
    const float step = std::min(speed * Time::delta_time(), depth - sunk_);
    sunk_ += step;
    transform()->translate({0.0f, -step, 0.0f}, Space::World);
}
