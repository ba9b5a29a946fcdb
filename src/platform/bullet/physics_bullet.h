#pragma once
// The physics system on Bullet: attach one to the engine with
//     engine.set_physics(std::make_unique<BulletPhysics>(engine));
//
// One fixed step (fixed_step), like the frame, reads top to bottom:
//   1. take the physics components made since the last step and make their records
//   2. the colliders whose transforms changed (moved, shown, hidden, new parent; each record
//      watches its transform) read their settings and poses; then the bodies read theirs
//   3. Bullet advances the world by dt
//   4. dynamic bodies write their poses and velocities back to their transforms
//   5. touching pairs are compared with the last step's; new pairs become events
// deliver_events then calls on_collision_enter / on_trigger_enter, outside of Bullet.
//
// Records: a Rigidbody becomes a btRigidBody whose shape holds the solid colliders of its
// object and of descendants that have no nearer body. A collider without a body, and every
// trigger, is a collision object of its own that follows its transform. Records are made
// when the system first meets the component and kept while the object is inactive (parked:
// in Bullet's world, out of every pair and query); they go when the object or component is
// removed, and are kept, parked, for the next new component, so that rockets and wrecks that
// come and go cost no allocation once the level runs. The broadphase is a dynamic AABB tree
// (three: what moves, static solids, static triggers), so sweeps, rays and overlaps visit only
// what is near them, and static colliders are kept apart from the dynamics world's own loops,
// so a step does not grow with their number. A fast body's sweep is left out when nothing it
// could stop at is near its path, which is most steps of a rocket in flight. A body's family
// rides in its proxy's group above the kinds' bits, and the pair cache's filter keeps bodies
// of one family from pairing, so neither the broadphase nor the sweeps look at them together.
//
// Receivers: the enabled behaviours of the collider's object, and of the body's object when
// that is another one. Disabled behaviours and inactive objects get nothing, and a pair
// whose other side was hidden by an earlier event of the same step is not reported.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

class BulletPhysics : public PhysicsSystem, public PhysicsQueries {
public:
    // Simulates the bodies of engine's scene; gravity in world units per second squared.
    explicit BulletPhysics(Engine& engine, const Vector3& gravity = Vector3(0.0f, -9.81f, 0.0f));
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    // ---- PhysicsSystem ------------------------------------------------------------------
    void fixed_step(float dt) override;
    PhysicsQueries* queries() override { return this; }
    void deliver_events() override;
    void forget(GameObject* object) override;

    void reserve(size_t bodies, size_t colliders) override;
    void prepare_copy(GameObject* root) override;

    // ---- PhysicsQueries -----------------------------------------------------------------
    bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
                 const GameObject* ignore) override;
    void overlap_sphere(const Vector3& center, float radius, std::vector<Collider*>& out) override;
    bool sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                     float max_distance, const GameObject* ignore, bool static_only) override;

    // ---- For tests and benchmarks -------------------------------------------------------
    // Bodies and solo collision objects in the world now.
    int objects_in_world() const;
    // The Bullet world itself.
    btDiscreteDynamicsWorld& world() { return *world_; }
    // The world of the static colliders, beside world() on the same broadphase.
    btCollisionWorld& static_world() { return *statics_; }
    // The scene object whose collider a Bullet object of either world stands for (child: the
    // part of a compound shape, -1 for the first); nullptr if none.
    GameObject* object_of(const btCollisionObject& object, int child = -1) const;
    // Where the time of the fixed steps went since timing was switched on: Bullet's own step,
    // and the rest (taking new components, sync, write-back, contact collection). Off, it
    // costs a branch a step.
    struct StepTimes {
        double bullet = 0.0;  // seconds
        double bridge = 0.0;  // seconds
        uint64_t steps = 0;
    };
    void set_step_timing(bool on);
    const StepTimes& step_times() const { return step_times_; }

    struct BodyRecord;
    struct ColliderRecord;

private:
    struct PairContact;
    struct Event;

    void take_new_components();
    void queue(ColliderRecord* record);
    void sync_collider(ColliderRecord& record);
    void make_solo(ColliderRecord& record, int group);
    void park(btCollisionObject& object);
    void unpark(btCollisionObject& object, int group, int mask);
    void refill_spares();
    void warm_up(size_t bodies);
    BodyRecord* new_body_record();
    void add_rigidbody(Rigidbody* rigidbody);
    void add_collider(Collider* collider);
    void resolve_owner(ColliderRecord& record);
    void sync_colliders();
    void sync_bodies();
    void rebuild_shape(BodyRecord& body);
    void apply_settings(BodyRecord& body);
    void set_in_world(BodyRecord& body, bool in);
    void set_in_world(ColliderRecord& collider, bool in);
    void refresh_proxy(BodyRecord& body);
    void write_back();
    void collect_pairs();
    ColliderRecord* collider_of(const btCollisionObject* object, int child) const;
    void drop_body(BodyRecord* body);
    void drop_collider(ColliderRecord* collider);
    void deliver(const Event& event, bool to_a);

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    // Static colliders live in a world of their own on the same broadphase and dispatcher:
    // bodies still meet them, but the dynamics world's loops over its objects, which run
    // every step, never see them, so a step costs the same however many there are.
    std::unique_ptr<btCollisionWorld> statics_;

    std::vector<BodyRecord*> bodies_;          // owned; order of registration
    std::vector<ColliderRecord*> colliders_;   // owned; order of registration
    std::vector<PhysicsComponent*> incoming_;  // scratch for take_new_components
    std::vector<GameObject*> walk_;            // scratch for add_rigidbody
    // Records of removed components, with their Bullet objects, for the next new ones.
    static constexpr size_t kSpareRecords = 256;
    static constexpr size_t kSpareReserve = 32;  // records kept ready for new components
    std::vector<BodyRecord*> spare_bodies_;
    std::vector<ColliderRecord*> spare_colliders_;
    uint32_t next_collider_id_ = 1;

    std::vector<ColliderRecord*> changed_colliders_;  // to read again at the next step
    std::vector<ColliderRecord*> changed_batch_;      // the ones being read
    bool writing_back_ = false;  // poses written back are not code moving transforms

    std::vector<PairContact> touching_;        // pairs touching after this step, by key
    std::vector<PairContact> touched_before_;  // the same for the step before
    std::vector<Event> events_;                // new pairs of the last step, delivered next

    bool timing_ = false;
    double clock_read_ = 0.0;  // seconds one clock read costs, taken off the bridge's time
    StepTimes step_times_;
};
