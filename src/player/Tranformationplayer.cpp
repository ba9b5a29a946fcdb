/*
 * Runs a robot-to-form change on one clock, and a repeating light pulse beside it.
 * play_transformation(into) resets the models, zeroes elapsed_ and starts the robot folding;
 * update() then advances elapsed_, draws the flash from it and, at kFormFrom, swaps the robot for
 * the form named in into_. A negative elapsed_ means idle, which is how off_transformation() and
 * on_disable() halt the sequence. Clips go through play_assemble, which the free fold and unfold
 * functions use too.
 */
#include "player/Tranformationplayer.h"

#include "platform/scene/facades.h"
#include "platform/systems/model.h"
#include "platform/systems/visuals.h"

#include <algorithm>
#include <cmath>

namespace {
// Models are built so that their clip "assemble" builds them up from a core; played backwards
// it folds them away. Its length in the file is what the speeds scale.
bool play_assemble(GameObject* model, float seconds, bool backwards, bool hold_end) {
    ModelClipPlayer* player = model ? model->get_component<ModelClipPlayer>() : nullptr;
    const ModelClip* clip = player && player->model ? player->model->clip("assemble") : nullptr;
    // A missing model, player or clip, or a time of zero or less, is refused before the division.
    // Otherwise a 3 second clip asked to last 1.5 seconds plays at speed 2, or -2 when folding.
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
    // Reset before the fold starts: it stops the robot's clip player, so in the other order it
    // would cancel the fold.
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
    show_flash(elapsed_ - kFormFrom);
    // formShown_ lets the swap happen once per run; without it the clip would restart each frame.
    // An unknown name leaves the robot in place.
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

// Swells fast and fades out; its parts keep their own colours, only their opacity falls.
void Tranformationplayer::show_flash(float shown_for) {
    GameObject* light = flash.get();
    if (!light) return;
    const bool on = shown_for >= 0.0f && shown_for < kFlashSeconds;
    if (light->active_self() != on) light->set_active(on);
    if (!on) return;
    const float t = shown_for / kFlashSeconds;
    // Cubic ease-out: at t = 0.5 the swell is already 0.875, a scale of about 0.92.
    const float swell = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    light->transform()->set_local_scale(Vector3(0.35f + 0.65f * swell));
    const auto& parts = light->children();
    for (size_t i = 0; i < parts.size(); ++i)
        if (MeshRenderer* mesh = parts[i]->get_component<MeshRenderer>()) {
            if (flashAlpha_.size() <= i) flashAlpha_.resize(i + 1, -1.0f);
            // Read the opacity once, before the first write; later color.a holds the faded value.
            // -1 marks a child not read yet.
            if (flashAlpha_[i] < 0.0f) flashAlpha_[i] = mesh->color.a;
            // The factor stays clamped at 1 until t is about 0.29, then falls to 0.
            mesh->color.a = flashAlpha_[i] * std::clamp(1.4f * (1.0f - t), 0.0f, 1.0f);
        }
}

// The robot standing, every form hidden: how the next transformation begins.
void Tranformationplayer::reset_models() {
    formShown_ = false;
    show_flash(-1.0f);
    for (auto& [name, model] : formModels)
        if (GameObject* m = model.get()) m->set_active(false);
    if (GameObject* robot = robotModel.get()) {
        robot->set_active(true);
        if (ModelClipPlayer* player = robot->get_component<ModelClipPlayer>()) player->stop();
    }
}

void fold_form_model(GameObject* form, float seconds) { play_assemble(model_of(form), seconds, true, true); }

void unfold_form_model(GameObject* form, float seconds) { play_assemble(model_of(form), seconds, false, false); }

void TransformPulse::update() {
    elapsed_ += Time::delta_time();
    // At 1.2 s with a period of 0.5, t is 0.4. A period of zero or less gives t = 1: full size,
    // invisible.
    const float t = period > 0.0f ? std::fmod(elapsed_, period) / period : 1.0f;
    const float swell = 1.0f - (1.0f - t) * (1.0f - t);
    transform()->set_local_scale(Vector3(from_scale + (to_scale - from_scale) * swell));
    const auto& parts = game_object()->children();
    for (size_t i = 0; i < parts.size(); ++i)
        if (MeshRenderer* mesh = parts[i]->get_component<MeshRenderer>()) {
            if (alpha_.size() <= i) alpha_.resize(i + 1, -1.0f);
            if (alpha_[i] < 0.0f) alpha_[i] = mesh->color.a;
            mesh->color.a = alpha_[i] * (1.0f - t);
        }
}
