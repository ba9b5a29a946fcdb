// The parts of the physics components that work without a physics system.

#include "platform/systems/physics.h"

#include <atomic>

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

// A component without a record, physics_record being null, is destroyed without telling anyone.
PhysicsComponent::~PhysicsComponent() {
    if (physics_record) physics_record->component_gone();
}

// Shares velocity_dirty with set_angular_velocity, so the flag alone can't tell which of the two
// velocities changed.
void Rigidbody::set_velocity(const Vector3& velocity) {
    velocity_ = velocity;
    velocity_dirty = true;
}

void Rigidbody::set_angular_velocity(const Vector3& velocity) {
    angular_velocity_ = velocity;
    velocity_dirty = true;
}

// Force only adds to pending_force and leaves the velocity alone. The other two modes change the
// velocity at once and raise velocity_dirty through set_velocity. With an effective mass of 2, an
// Impulse of 10 adds 5 to the velocity and a VelocityChange of 10 adds 10.
void Rigidbody::add_force(const Vector3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: pending_force += force; break;
        case ForceMode::Impulse: set_velocity(velocity_ + force / effective_mass()); break;
        case ForceMode::VelocityChange: set_velocity(velocity_ + force); break;
    }
}

void Rigidbody::add_explosion_force(float force, const Vector3& position, float radius, float upwards) {
    Vector3 away = transform()->position() - position;
    const float distance = glm::length(away);
    // A radius of zero or less means no limit: no body is out of reach and the falloff below stays
    // 1.
    if (radius > 0.0f && distance > radius) return;
    // At the very centre there is no direction to divide out, so the body is pushed straight up.
    away = distance > 1e-4f ? away / distance : math::kUp;
    // Added to a unit vector, so upwards is a tilt relative to 1 and not a distance. The second
    // normalize keeps the tilt from changing the strength.
    away.y += upwards;
    // Linear: at distance 4 with radius 10 the factor is 0.6, so a force of 100 arrives as an
    // impulse of 60.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    add_force(glm::normalize(away) * force * falloff, ForceMode::Impulse);
}

// The search starts at the collider's own object and climbs, so the nearest body wins.
Rigidbody* Collider::attached_rigidbody() const {
    for (GameObject* o = game_object(); o; o = o->parent())
        if (Rigidbody* body = o->get_component<Rigidbody>()) return body;
    return nullptr;
}

namespace Physics {

namespace {
PhysicsQueries* queries(const Engine& engine) {
    PhysicsSystem* physics = engine.physics();
    return physics ? physics->queries() : nullptr;
}
}  // namespace

bool raycast(const Engine& engine, const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float max_distance, const GameObject* ignore) {
    PhysicsQueries* q = queries(engine);
    // Without physics the answer is a miss and hit keeps what the caller had in it.
    if (!q) return false;
    return q->raycast(origin, direction, hit, max_distance, ignore);
}

void overlap_sphere(const Engine& engine, const Vector3& center, float radius, std::vector<Collider*>& out) {
    if (PhysicsQueries* q = queries(engine)) q->overlap_sphere(center, radius, out);
}

bool sphere_cast(const Engine& engine, const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                 float max_distance, const GameObject* ignore, bool static_only) {
    PhysicsQueries* q = queries(engine);
    return q && q->sphere_cast(origin, radius, direction, hit, max_distance, ignore, static_only);
}

bool sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float max_distance,
                 const GameObject* ignore, bool static_only) {
    // exists() has to come first: the && keeps current() from being called when there is no
    // engine.
    return Engine::exists() &&
           sphere_cast(Engine::current(), origin, radius, direction, hit, max_distance, ignore, static_only);
}

bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
             const GameObject* ignore) {
    return Engine::exists() && raycast(Engine::current(), origin, direction, hit, max_distance, ignore);
}

std::vector<Collider*> overlap_sphere(const Vector3& center, float radius) {
    std::vector<Collider*> found;
    if (Engine::exists()) overlap_sphere(Engine::current(), center, radius, found);
    return found;
}

uint32_t new_family() {
    // 1 to 2^23 - 1, then round again: a physics system may keep only that many bits of one,
    // and two launchers alive at once never come that far apart.
    static std::atomic<uint32_t> next{0};
    // The remainder runs from 0 to 0x7ffffe, so adding 1 keeps 0 from ever being handed out: count
    // 0 gives 1, count 0x7ffffe gives 0x7fffff, and the next gives 1 again. Relaxed order is
    // enough, since only the counter itself is shared.
    return next.fetch_add(1, std::memory_order_relaxed) % 0x7fffffu + 1u;
}

void take_announced(Engine* engine, std::vector<PhysicsComponent*>& out) {
    engine->component_registry().take_new<PhysicsComponent>(out);
}

}  // namespace Physics
