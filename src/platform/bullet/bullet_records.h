#pragma once
// The records the bridge keeps for the physics components it simulates, shared by the bridge
// (physics_bullet.cpp) and contact delivery (contacts.cpp).

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/bullet/bullet_common.h"
#include "platform/bullet/physics_bullet.h"

// The settings a collider's shape was made from; a change means a new shape.
struct ShapeSettings {
    bullet_parts::ShapeKind kind = bullet_parts::ShapeKind::Other;
    bool is_trigger = false;
    Vector3 center{0.0f};
    Vector3 size{0.0f};  // box size; x: radius, y: height, z: direction for the others
    bool operator==(const ShapeSettings&) const = default;
};

struct BulletPhysics::ColliderRecord final : PhysicsRecord, TransformWatcher {
    BulletPhysics* system = nullptr;
    bool queued = false;    // in changed_colliders_
    bool watching = false;  // watches its object's transform
    void transform_changed(Transform&) override {
        // A solid part of a body moves with the body that the simulation just moved.
        if (system->writing_back_ && body && !made_from.is_trigger) return;
        system->queue(this);
    }
    void component_gone() override {
        // The object may go right after its component: let go of its transform now.
        if (watching) object->transform()->remove_watcher(this);
        watching = false;
        system->queue(this);
    }

    // Next to the above, which every move of its transform reads (even the body's own
    // write-back, which it ignores).
    BodyRecord* body = nullptr;         // the body it moves with, or nullptr: static
    ShapeSettings made_from;
    uint32_t id = 0;
    size_t index = 0;  // place in colliders_
    Ref<Collider> ref;
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vector3 made_at_scale{1.0f};
    std::unique_ptr<btCollisionShape> shape;
    GameObject* parent_seen = nullptr;  // the object's parent when the owner was found
    bool needs_resolve = false;         // its body went away: find the owner again
    bool active = false;                // last seen active (relative to its body, if any)
    // Static colliders and all triggers are collision objects of their own.
    std::unique_ptr<btCollisionObject> solo;
    int solo_group = 0;
    bool solo_in_world = false;  // simulated (otherwise parked, once added)
    bool solo_added = false;     // in solo_world
    btCollisionWorld* solo_world = nullptr;
    Vector3 solo_position{0.0f};
    Quaternion solo_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BulletPhysics::BodyRecord final : PhysicsRecord, TransformWatcher {
    BulletPhysics* system = nullptr;
    bool moved = false;     // code moved its transform since the last step
    bool watching = false;  // watches its object's transform
    void transform_changed(Transform&) override {
        if (!system->writing_back_) moved = true;
    }
    void component_gone() override {
        // Seen by its Ref at the next step; the object may go before that.
        if (watching) object->transform()->remove_watcher(this);
        watching = false;
    }

    // What every step reads (sync_bodies, write_back) comes first, together, so that a
    // step over many bodies reads few cache lines of each record; the rest follows.
    bool offset_none = true;  // offset is the identity: poses go through as they are
    bool shape_dirty = true;
    bool in_world = false;  // simulated (otherwise parked, once added)
    // The settings last given to Bullet.
    bool kinematic = false;
    bool gravity = true;
    bool freeze_rotation = false;
    float mass = -1.0f;
    float drag = -1.0f;
    float angular_drag = -1.0f;
    uint32_t family = 0;
    Ref<Rigidbody> ref;
    Rigidbody* rigidbody = nullptr;
    GameObject* object = nullptr;
    std::unique_ptr<btRigidBody> body;
    // The local pose last given to the transform, and, when the step wrote it, the pose of
    // Bullet's body it came from: the same pose again needs no writing.
    bool written_by_step = false;
    bool written = false;
    Vector3 written_position{0.0f};
    Quaternion written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform written_from = btTransform::getIdentity();
    // Where Bullet's body sits in the object's frame: a lone collider's own pose (its centre
    // is the centre of mass), identity for a compound or no collider; and its inverse, which
    // every write-back of a body with an offset reads.
    btTransform offset_inverse = btTransform::getIdentity();

    size_t index = 0;  // place in bodies_
    bool added = false;  // in Bullet's world
    std::unique_ptr<btEmptyShape> empty;         // the shape while it has no solid collider
    std::unique_ptr<btCompoundShape> compound;   // the shape for several or offset colliders
    std::vector<ColliderRecord*> members;        // every collider that moves with it
    std::vector<ColliderRecord*> solids;         // the members in its shape, in shape order
    btTransform offset = btTransform::getIdentity();
};

struct BulletPhysics::PairContact {
    uint64_t key = 0;
    ColliderRecord* a = nullptr;  // the smaller id
    ColliderRecord* b = nullptr;
    Vector3 point{0.0f};
    Vector3 normal_on_a{0.0f};  // from b towards a
    bool trigger = false;
};

struct BulletPhysics::Event {
    PairContact pair;
    Ref<Collider> a;
    Ref<Collider> b;
};
