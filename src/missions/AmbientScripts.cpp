/*
 * Small per-object behaviours that work through the engine's start and update calls and share no
 * state with each other. Those that drive an animator look it up in start and do nothing later if
 * none was found.
 */
#include "missions/AmbientScripts.h"

#include "platform/systems/input.h"

void env::start() {
    if (enver) instantiate(*enver, transform()->position(), transform()->rotation());
}

void Lookat::update() {
    if (GameObject* target = player.get()) transform()->look_at(target->transform()->position());
}

void RotateController::update() {
    // Press and release only move the anchor; the held frames in between turn.
    if (Input::get_mouse_button_down(0)) {
        startPos = Input::mouse_position();
    } else if (Input::get_mouse_button_up(0)) {
        startPos = Vector2(0.0f);
    } else if (Input::get_mouse_button(0)) {
        const Vector2 now = Input::mouse_position();
        // Turns by the movement since the last held frame: from x 100 to 130 is 30 degrees. Moving
        // the anchor afterwards keeps that distance from being counted again.
        transform()->rotate(Vector3(0.0f, now.x - startPos.x, 0.0f), Space::World);
        startPos = now;
    }
}

void AnimationController::start() { animator = get_component<Animator>(); }

void AnimationController::go() {
    if (Animator* a = animator.get()) a->set_trigger("go");
}

void AnimationController::back() {
    if (Animator* a = animator.get()) a->set_trigger("back");
}

void animationchecker::start() { anim = get_component<Animator>(); }

void animationchecker::update() {
    Animator* a = anim.get();
    if (!a) return;
    switch (speed) {
        case 0: a->set_float("runspeed", 0.0f); break;
        case 1: a->set_float("runspeed", 1.0f); break;
        case 2: a->set_float("runspeed", -1.0f); break;
        default: break;
    }
}

void Transformback_Tire::update() {
    const BikeController* bike = bikeScript.get();
    if (!bike) return;
    // Turns about the wheel's own x axis, so the spin follows the bike when it steers.
    transform()->rotate(Vector3(Engine::kFixedStep * kDegreesPerSpeedStep * bike->speed(), 0.0f, 0.0f), Space::Self);
}

void Movement::update() {
    // Scaling by the frame's time keeps the speed the same at any frame rate.
    transform()->set_position(transform()->position() + movementVector * Time::delta_time());
}
