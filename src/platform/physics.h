#pragma once
// Rigid bodies, colliders, contacts, triggers and ray casts.
//
// The components hold plain settings the game sets directly (flags, sizes); the physics
// system (on Bullet) reads them before each fixed step, and writes poses and velocities back
// after it. Without a physics system attached to the engine the components keep their
// values and nothing moves: that is enough for behaviours that only switch flags.

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"

class Collider;
class Rigidbody;

enum class ForceMode { Force, Impulse, VelocityChange };

// What a behaviour learns about a contact, in on_collision_enter.
struct Collision {
    GameObject* game_object = nullptr;  // the other object
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other body, if it has one
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    Vector3 relative_velocity{0.0f};
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool use_gravity = true;
    bool is_kinematic = false;  // moved by code, not by forces
    float drag = 0.0f;

    Vector3 velocity() const { return velocity_; }
    void set_velocity(const Vector3& velocity);
    Vector3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(const Vector3& velocity);
    // Adds a force for the next step, or at once an impulse / velocity change.
    void add_force(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from a world point, weaker with distance, zero beyond radius.
    void add_explosion_force(float force, const Vector3& position, float radius, float upwards = 0.0f);

    // ---- For the physics system -----------------------------------------------------
    Vector3 pending_force{0.0f};  // world force to apply over the next step
    bool velocity_dirty = false;  // set_velocity or an impulse since the last sync
    void write_back(const Vector3& velocity, const Vector3& angular_velocity) {
        velocity_ = velocity;
        angular_velocity_ = angular_velocity;
    }

private:
    Vector3 velocity_{0.0f};
    Vector3 angular_velocity_{0.0f};
};

class Collider : public Component {
public:
    bool is_trigger = false;
    Vector3 center{0.0f};  // in the object's own axes
    // The body this collider moves with: on its object or the nearest ancestor.
    Rigidbody* attached_rigidbody() const;
};

class BoxCollider : public Collider {
public:
    Vector3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0: X, 1: Y, 2: Z
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* game_object = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
};

namespace Physics {
// The nearest collider along a ray within max_distance; false if none or no physics.
bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance = 1e6f);
// Every collider touching a sphere.
std::vector<Collider*> overlap_sphere(const Vector3& center, float radius);
}  // namespace Physics
