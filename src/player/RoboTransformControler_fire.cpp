// RoboTransformControler's firing operations: the rocket button, the weapon launchers' hook,
// and the hit-text refresh 6 s after every shot, which opens the success dialog once the
// level's car target is reached.

#include <string>

#include "combat/Rocketbombing.h"
#include "missions/GameDialogs_KRQ.h"
#include "platform/systems/animator.h"
#include "player/RoboTransformControler.h"
#include "state/Tags.h"
#include "state/RunState.h"

namespace {

constexpr float kRefreshDelay = 6.0f;

void play_fire_animation(GameObject* form) {
    if (!form || form->name() != "robot") return;
    Animator* animator = form->get_component<Animator>();
    if (!animator) animator = form->get_component_in_children<Animator>();
    if (animator) animator->set_trigger("fireplay");
}

}  // namespace

void RoboTransformControler::onfire() {
    GameObject* form = current_obj.get();
    GameObject* nozzle = form ? form->find_child("rocketnozzle") : nullptr;
    Rocketbombing* launcher = nozzle ? nozzle->get_component<Rocketbombing>() : nullptr;
    if (!launcher) return;  // a scene error: no rocket, no animation, no refresh
    launcher->onfirerocket();
    play_fire_animation(form);
    invoke(&RoboTransformControler::updatecarhittext, kRefreshDelay);
}

void RoboTransformControler::onfirewithweaponsystem() {
    play_fire_animation(current_obj.get());
    invoke(&RoboTransformControler::updatecarhittext, kRefreshDelay);
}

void RoboTransformControler::updatecarhittext() {
    if (Text* text = TotalCarstext.get()) text->text = std::to_string(RunState::of(engine()).player.carshitcount) + "/" + std::to_string(totalcarhit);
    if (RunState::of(engine()).player.carshitcount < totalcarhit) return;
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    if (GameDialogs_KRQ* dialogs = camera ? camera->get_component<GameDialogs_KRQ>() : nullptr) dialogs->Dia_Success();
}
