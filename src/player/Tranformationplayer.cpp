#include "player/Tranformationplayer.h"

#include "platform/scene/facades.h"
#include "platform/systems/model.h"

namespace {
// Models are built so that their clip "assemble" builds them up from a core; played backwards
// it folds them away. Its length in the file is what the speeds scale.
bool play_assemble(GameObject* model, float seconds, bool backwards, bool hold_end) {
    ModelClipPlayer* player = model ? model->get_component<ModelClipPlayer>() : nullptr;
    const ModelClip* clip = player && player->model ? player->model->clip("assemble") : nullptr;
    if (!clip || seconds <= 0.0f) return false;
    const float speed = clip->length / seconds;
    return player->play_once("assemble", backwards ? -speed : speed, hold_end);
}

// The model object of a form: the child that plays clips.
GameObject* model_of(GameObject* form) {
    ModelClipPlayer* player = form ? form->get_component_in_children<ModelClipPlayer>() : nullptr;
    return player ? player->game_object() : nullptr;
}
}  // namespace

void Tranformationplayer::start() { anim = get_component<Animator>(); }

// The sequence may call in before this behaviour's first frame: look the animator up then.
Animator* Tranformationplayer::animator() {
    if (!anim.get()) anim = get_component<Animator>();
    return anim.get();
}

void Tranformationplayer::play_transformation() {
    if (Animator* a = animator()) a->set_bool("start", true);
}

void Tranformationplayer::play_transformation(const std::string& into) {
    play_transformation();
    reset_models();
    into_ = into;
    elapsed_ = 0.0f;
    play_assemble(robotModel.get(), kFoldSeconds, true, true);
}

void Tranformationplayer::off_transformation() {
    if (Animator* a = animator()) a->set_bool("start", false);
    elapsed_ = -1.0f;
}

void Tranformationplayer::update() {
    if (elapsed_ < 0.0f) return;
    elapsed_ += Time::delta_time();
    if (!formShown_ && elapsed_ >= kFormFrom) {
        formShown_ = true;
        auto found = formModels.find(into_);
        GameObject* form = found != formModels.end() ? found->second.get() : nullptr;
        if (form) {
            if (GameObject* robot = robotModel.get()) robot->set_active(false);
            form->set_active(true);
            play_assemble(form, kFormSeconds, false, true);
        }
    }
}

void Tranformationplayer::on_disable() {
    elapsed_ = -1.0f;
    reset_models();
}

// The robot standing, every form hidden: how the next transformation begins.
void Tranformationplayer::reset_models() {
    formShown_ = false;
    for (auto& [name, model] : formModels)
        if (GameObject* m = model.get()) m->set_active(false);
    if (GameObject* robot = robotModel.get()) {
        robot->set_active(true);
        if (ModelClipPlayer* player = robot->get_component<ModelClipPlayer>()) player->stop();
    }
}

void fold_form_model(GameObject* form, float seconds) { play_assemble(model_of(form), seconds, true, true); }

void unfold_form_model(GameObject* form, float seconds) { play_assemble(model_of(form), seconds, false, false); }
