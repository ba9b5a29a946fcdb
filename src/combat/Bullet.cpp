/*
 * Each frame checks the bullet's age before moving it, so the frame that destroys it returns
 * without another step.
 */
#include "combat/Bullet.h"

#include "platform/scene/engine.h"

void Bullet::start() { startTime = static_cast<float>(Time::real_time_since_startup()); }

void Bullet::update() {
    if (static_cast<float>(Time::real_time_since_startup()) - startTime >= kLifetime) {
        destroy(game_object());
        return;
    }
    transform()->translate(math::kForward * (kSpeed * Time::delta_time()), Space::Self);
}
