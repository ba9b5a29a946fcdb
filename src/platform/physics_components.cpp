// The parts of the physics components that work without a physics system.

#include "platform/physics.h"

#include <glm/glm.hpp>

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
        // An impulse of 10 on mass 2 adds 5 to the velocity; a mass of zero or less counts as 1.
        case ForceMode::Impulse: set_velocity(velocity_ + force / (mass > 0.0f ? mass : 1.0f)); break;
        case ForceMode::VelocityChange: set_velocity(velocity_ + force); break;
    }
}

void Rigidbody::add_explosion_force(float force, const Vector3& position, float radius, float upwards) {
    Vector3 away = transform()->position() - position;
    const float distance = glm::length(away);
    if (radius > 0.0f && distance > radius) return;
    // At the centre there is no direction to divide out, so the push goes up.
    away = distance > 1e-4f ? away / distance : math::kUp;
    away.y += upwards;
    // With radius 10, a body at distance 4 gets 0.6 of the force. A radius of zero or less means
    // no limit and no weakening.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Normalised again because upwards changed the length.
    add_force(glm::normalize(away) * force * falloff, ForceMode::Impulse);
}

Rigidbody* Collider::attached_rigidbody() const {
    // Starts at the collider's own object, so a body there wins over one on a parent.
    for (GameObject* o = game_object(); o; o = o->parent())
        if (Rigidbody* body = o->get_component<Rigidbody>()) return body;
    return nullptr;
}
