#pragma once
// Rigid bodies, colliders, contacts, triggers and ray casts.
//
// The components hold plain settings the game sets directly (flags, sizes); the physics
// system (BulletPhysics, physics_bullet.h) reads them before each fixed step and writes poses
// and velocities back after it. Without a physics system attached to the engine the
// components keep their values and nothing moves: that is enough for behaviours that only
// switch flags.
//
// Rules the physics system keeps:
//   - A collider belongs to the Rigidbody on its object or on the nearest ancestor; a
//     collider without one is static.
//   - A body whose transform code moved since the last step is put where the code put it;
//     kinematic bodies and static colliders follow their transforms every step.
//   - A collider's settings (size, centre, trigger flag) are read when it is first simulated,
//     and again whenever its object moves, is shown or hidden, or changes parent.
//   - Contacts and trigger entries are reported once per touching pair of colliders, after
//     the step that found them, to the enabled behaviours of active objects only (a
//     disabled behaviour misses them; enabling it later does not replay them).
//   - Bodies of one family (Rigidbody::family, when not 0) never touch one another: no
//     contacts and no sweeps between them (the rockets of one launcher, flying one behind the
//     other). They touch everything else as any body does.
//   - Queries (ray casts, sphere overlaps) see the world as the last step left it: an object
//     made or moved since is found where it is after the next step.

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"

class Collider;
class Rigidbody;

enum class ForceMode {
    Force,           // a force applied over the next fixed step (mass-dependent)
    Impulse,         // an instant change of momentum (mass-dependent)
    VelocityChange,  // an instant change of velocity
};

// What a behaviour learns about a contact, in on_collision_enter.
struct Collision {
    GameObject* game_object = nullptr;  // the other collider's object
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, if it has one
    Vector3 point{0.0f};                // a world point of the contact
    Vector3 normal{0.0f};               // world direction from the other collider towards ours
    Vector3 relative_velocity{0.0f};    // our body's velocity minus the other's, after the step
};

// What a physics system keeps of a component; the component tells it when it goes.
class PhysicsRecord {
public:
    virtual void component_gone() = 0;

protected:
    ~PhysicsRecord() = default;
};

// Base of the physics components. The engine lists them (as PhysicsComponent), so the
// physics system finds new bodies without searching the scene every step.
class PhysicsComponent : public Component {
public:
    using ListedAs = PhysicsComponent;
    ~PhysicsComponent() override;

    // ---- For the physics system ---------------------------------------------------------
    PhysicsRecord* physics_record = nullptr;  // the system's record of this component, or nullptr
};

class Rigidbody : public PhysicsComponent {
public:
    float mass = 1.0f;            // kilograms; values <= 0 are read as 1
    bool use_gravity = true;
    bool is_kinematic = false;    // moved by code (its transform), not by forces
    float drag = 0.0f;            // linear slow-down per second
    float angular_drag = 0.05f;   // angular slow-down per second
    bool freeze_rotation = false; // contacts and forces never turn it
    uint32_t family = 0;          // bodies of the same family, other than 0, pass through each other

    // The velocity after the last step, or as set since.
    Vector3 velocity() const { return velocity_; }
    void set_velocity(const Vector3& velocity);
    Vector3 angular_velocity() const { return angular_velocity_; }  // radians per second
    void set_angular_velocity(const Vector3& velocity);
    // Adds a force for the next step, or at once an impulse / velocity change.
    void add_force(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from a world point, weaker with distance, zero beyond radius.
    void add_explosion_force(float force, const Vector3& position, float radius, float upwards = 0.0f);

    // ---- For the physics system ---------------------------------------------------------
    Vector3 pending_force{0.0f};  // world force to apply over the next step
    bool velocity_dirty = false;  // set_velocity or an impulse since the last sync
    void write_back(const Vector3& velocity, const Vector3& angular_velocity) {
        velocity_ = velocity;
        angular_velocity_ = angular_velocity;
    }
    float effective_mass() const { return mass > 0.0f ? mass : 1.0f; }

private:
    Vector3 velocity_{0.0f};
    Vector3 angular_velocity_{0.0f};
};

// Sizes are in the object's own axes and grow with the object's scale, which is read when
// the collider is first simulated.
class Collider : public PhysicsComponent {
public:
    bool is_trigger = false;  // reports entries, never pushes
    Vector3 center{0.0f};     // in the object's own axes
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
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // the long axis: 0 X, 1 Y, 2 Z
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* game_object = nullptr;  // the collider's object
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
};

// The questions a physics system answers between steps, on the poses of its last step.
// Triggers are never hit.
class PhysicsQueries {
public:
    virtual ~PhysicsQueries() = default;
    virtual bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
                         const GameObject* ignore) = 0;
    virtual void overlap_sphere(const Vector3& center, float radius, std::vector<Collider*>& out) = 0;
    virtual bool sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                             float max_distance, const GameObject* ignore, bool static_only) = 0;
};

namespace Physics {
// The nearest collider of engine's world along a ray within max_distance; false if none or
// no physics. Colliders on ignore and its descendants are passed through (a shooter's own
// body).
bool raycast(const Engine& engine, const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float max_distance = 1e5f, const GameObject* ignore = nullptr);
// Every collider of engine's world touching a sphere, each once, into out (not cleared).
void overlap_sphere(const Engine& engine, const Vector3& center, float radius, std::vector<Collider*>& out);

// The first collider a sphere of radius meets moving from origin along direction within
// max_distance; hit.distance is how far its centre got, hit.point where it touched. A
// collider the sphere starts in is passed through. static_only: colliders without a body
// only (the buildings, not the traffic). false if none or no physics.
bool sphere_cast(const Engine& engine, const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                 float max_distance, const GameObject* ignore = nullptr, bool static_only = false);

// The same in the current engine, for the game.
bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance = 1e5f,
             const GameObject* ignore = nullptr);
std::vector<Collider*> overlap_sphere(const Vector3& center, float radius);
bool sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float max_distance,
                 const GameObject* ignore = nullptr, bool static_only = false);

// A family no body has yet (for Rigidbody::family).
uint32_t new_family();

// The physics components attached to engine's objects since the last call, for its physics
// system (the first call starts the record: the ones before are in its objects).
void take_announced(Engine* engine, std::vector<PhysicsComponent*>& out);
}  // namespace Physics
