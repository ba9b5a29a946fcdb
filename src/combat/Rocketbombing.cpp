/*
 * Copies the rocket at the muzzle and sets its velocity along the muzzle's forward axis; the
 * launch sound plays even without a template or muzzle.
 */
#include "combat/Rocketbombing.h"

#include "platform/systems/physics.h"

void Rocketbombing::onfirerocket() {
    if (AudioSource* source = player.get()) source->play_one_shot(rocketsound);
    GameObject* muzzle = muzzlePoint.get();
    if (!bullet || !muzzle) return;
    const Transform* at = muzzle->transform();
    GameObject* rocket = instantiate(*bullet, at->position(), at->rotation());
    if (!rocket) return;
    if (Rigidbody* body = rocket->get_component<Rigidbody>()) {
        // Taken at the first launch and kept for the later ones; 0 means none yet.
        if (family_ == 0) family_ = Physics::new_family();
        body->family = family_;
        body->set_velocity(at->forward() * speed);
    }
}
