/*
 * Passes each frame through three gates before it copies the template: a template is set, the
 * scene holds too few enemies, and TimeSpawn has passed since the last spawn. The timer keeps
 * running while the scene is full, so a freed place can be filled at once.
 */
#include "combat/Spawner.h"

#include "platform/core/random.h"
#include "platform/systems/visuals.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

void Spawner::start() {
    if (MeshRenderer* marker = get_component<MeshRenderer>()) marker->set_enabled(false);
}

void Spawner::update() {
    if (!ObjectSpawn) return;
    const size_t enemies = GameObject::count_with_tag(Tags::Enemy);
    if (ObjectCount <= static_cast<float>(enemies)) return;
    const float now = static_cast<float>(Time::time());
    if (now < timeSpawnTemp + TimeSpawn) return;

    // Random::range(int, int) leaves out the maximum: x and z lie in -Radiun..Radiun-1.
    const float x = static_cast<float>(Random::range(-Radiun, Radiun));
    const float z = static_cast<float>(Random::range(-Radiun, Radiun));
    const Vector3 at = transform()->position() + Vector3(x, 20.0f, z);
    GameObject* copy = instantiate(*ObjectSpawn, at, math::identity());
    // Whole sizes from 5 to 19, the same on all axes.
    const float s = static_cast<float>(Random::range(5, 20));
    if (copy) copy->transform()->set_local_scale(Vector3(s, s, s));
    // Counted from now, so a long wait is not followed by a burst of catch-up spawns.
    timeSpawnTemp = now;
}
