#include "combat/PlayerHealth.h"

#include "platform/core/math.h"

void PlayerHealth::start() {
    explode = true;
    playerDead = false;
    currentHealth = maxHealth;
    audioSource = get_component<AudioSource>();
}

void PlayerHealth::update() {
    // The bar's fill amount holds 0..1, so more than 100 shows a full bar and less than 0 an
    // empty one.
    if (Image* bar = healthProgress.get()) bar->fill_amount = math::clamp01(currentHealth / kBarFullAt);

    if (currentHealth <= 0.0f && explode) {
        // A player without an audio source or effect still dies, once.
        if (AudioSource* source = audioSource.get()) source->play_one_shot(deathSound);
        if (particles) instantiate(*particles, transform()->position(), transform()->rotation());
        explode = false;
        playerDead = true;
    }
}
