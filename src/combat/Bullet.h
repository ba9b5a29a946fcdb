#pragma once
// A projectile that flies straight ahead at 0.8 units per second of game time and is removed
// two seconds of real time after it started, so a pause still ages it.

#include "platform/scene/behaviour.h"

class Bullet : public Behaviour {
public:
    static constexpr float kSpeed = 0.8f;     // units per second of game time
    static constexpr float kLifetime = 2.0f;  // seconds of real time

    void start() override;
    void update() override;

private:
    float startTime = 0.0f;  // real time since program start when the bullet started
};
