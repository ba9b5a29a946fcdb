// The parts of the physics components that work without a physics system.

#include "platform/systems/physics.h"

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

namespace {

struct Announced {
    Ref<PhysicsComponent> component;
    const Engine* engine = nullptr;
};

std::vector<Announced>& announced() {
    static std::vector<Announced> list;
    return list;
}

}  // namespace

PhysicsComponent::PhysicsComponent() {
    std::vector<Announced>& list = announced();
    // Without a physics system nobody takes them: drop the dead ones now and then.
    if (list.size() >= 4096)
        std::erase_if(list, [](const Announced& a) { return a.component.get() == nullptr; });
    list.push_back({Ref<PhysicsComponent>(this), Engine::exists() ? &Engine::current() : nullptr});
}

PhysicsComponent::~PhysicsComponent() {
    if (physics_record) physics_record->component_gone();
}

void Rigidbody::set_velocity(const Vector3& velocity) {
    velocity_ = velocity;
    velocity_dirty = true;
}

void Rigidbody::set_angular_velocity(const Vector3& velocity) {
    angular_velocity_ = velocity;
    velocity_dirty = true;
}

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
    if (radius > 0.0f && distance > radius) return;
    away = distance > 1e-4f ? away / distance : math::kUp;
    away.y += upwards;
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    add_force(glm::normalize(away) * force * falloff, ForceMode::Impulse);
}

Rigidbody* Collider::attached_rigidbody() const {
    for (GameObject* o = game_object(); o; o = o->parent())
        if (Rigidbody* body = o->get_component<Rigidbody>()) return body;
    return nullptr;
}

namespace Physics {

namespace {
PhysicsQueries* queries() {
    if (!Engine::exists()) return nullptr;
    return dynamic_cast<PhysicsQueries*>(Engine::current().physics());
}
}  // namespace

bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
             const GameObject* ignore) {
    PhysicsQueries* q = queries();
    if (!q) return false;
    return q->raycast(origin, direction, hit, max_distance, ignore);
}

std::vector<Collider*> overlap_sphere(const Vector3& center, float radius) {
    std::vector<Collider*> found;
    if (PhysicsQueries* q = queries()) q->overlap_sphere(center, radius, found);
    return found;
}

void take_announced(const Engine* engine, std::vector<PhysicsComponent*>& out) {
    std::vector<Announced>& list = announced();
    if (list.empty()) return;
    size_t kept = 0;
    for (Announced& a : list) {
        PhysicsComponent* component = a.component.get();
        if (!component) continue;
        if (a.engine == engine)
            out.push_back(component);
        else
            list[kept++] = a;
    }
    list.resize(kept);
}

}  // namespace Physics
