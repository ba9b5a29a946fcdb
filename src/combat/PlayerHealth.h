#pragma once
// The player's health: shows it in a fill bar and, when it reaches zero, plays the death
// sound and leaves an explosion effect, once. Nothing in the game lowers the health yet and
// nothing reacts to playerDead; both are there for the scene to use.

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

class PlayerHealth : public Behaviour {
public:
    static constexpr float kBarFullAt = 100.0f;  // the bar is full at 100, whatever maxHealth is

    float maxHealth = 100.0f;           // health at start
    float currentHealth = 0.0f;         // set to maxHealth at start
    Ref<Image> healthProgress;          // the health bar, may be absent
    const AudioClip* deathSound = nullptr;
    const Prefab* particles = nullptr;  // explosion effect copied on death
    bool playerDead = false;

    void start() override;
    void update() override;

private:
    Ref<AudioSource> audioSource;  // the source on the same object, if any
    bool explode = true;           // the death effect has not played yet
};
