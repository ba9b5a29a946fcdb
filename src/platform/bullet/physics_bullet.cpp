#include "platform/bullet/physics_bullet.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/bullet/bullet_records.h"
#include "platform/bullet/contacts.h"
#include "platform/bullet/dynamics_world.h"
#include "platform/bullet/ray_shapes.h"

using namespace bullet_parts;

std::string bullet_parts::bullet_version_problem(int headers, int library) {
    if (headers == library && library == SHIFTBOT_BULLET_VERSION) return "";
    char text[200];
    std::snprintf(text, sizeof text,
                  "physics: Bullet %d.%02d is loaded, but the physics backend was built for Bullet %d.%02d "
                  "and overrides its internals",
                  library / 100, library % 100, SHIFTBOT_BULLET_VERSION / 100, SHIFTBOT_BULLET_VERSION % 100);
    return text;
}

namespace {


ShapeSettings settings_of(Collider* collider, ShapeKind kind) {
    ShapeSettings s;
    s.kind = kind;
    s.is_trigger = collider->is_trigger;
    s.center = collider->center;
    switch (kind) {
        case ShapeKind::Box: s.size = static_cast<BoxCollider*>(collider)->size; break;
        case ShapeKind::Sphere: s.size = Vector3(static_cast<SphereCollider*>(collider)->radius, 0.0f, 0.0f); break;
        case ShapeKind::Capsule: {
            auto* c = static_cast<CapsuleCollider*>(collider);
            s.size = Vector3(c->radius, c->height, float(c->direction));
            break;
        }
        case ShapeKind::Other: break;
    }
    return s;
}

ShapeKind kind_of(Collider* collider) {
    if (dynamic_cast<BoxCollider*>(collider)) return ShapeKind::Box;
    if (dynamic_cast<SphereCollider*>(collider)) return ShapeKind::Sphere;
    if (dynamic_cast<CapsuleCollider*>(collider)) return ShapeKind::Capsule;
    return ShapeKind::Other;
}

std::unique_ptr<btCollisionShape> make_shape(const ShapeSettings& s, const Vector3& scale_in) {
    const Vector3 scale = glm::abs(scale_in);
    constexpr float kSmallest = 1e-3f;
    switch (s.kind) {
        case ShapeKind::Box: {
            const Vector3 half = glm::max(glm::abs(s.size) * scale * 0.5f, Vector3(kSmallest));
            auto box = std::make_unique<btBoxShape>(to_bt(half));
            box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeKind::Capsule: {
            const int axis = std::clamp(int(s.size.z), 0, 2);
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = std::max(std::abs(s.size.x) * across, kSmallest);
            const float cylinder = std::max(std::abs(s.size.y) * scale[axis] - 2.0f * radius, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        case ShapeKind::Sphere:
        case ShapeKind::Other: {
            const float r = s.kind == ShapeKind::Sphere ? std::abs(s.size.x) : 0.5f;
            return std::make_unique<btSphereShape>(std::max(r * std::max({scale.x, scale.y, scale.z}), kSmallest));
        }
    }
    return nullptr;
}

// The world pose of a collider's shape: its object's pose moved by the center offset.
void shape_pose(const Collider* collider, Vector3& position, Quaternion& rotation) {
    const Transform* t = collider->transform();
    rotation = t->rotation();
    if (collider->center == Vector3(0.0f))
        position = t->position();
    else
        position = Vector3(t->local_to_world() * glm::vec4(collider->center, 1.0f));
}

// Active as far as its body is concerned: every object from the collider's up to (not
// including) the body's is switched on. Hiding the whole body does not count.
bool active_below(const GameObject* object, const GameObject* body_object) {
    for (const GameObject* o = object; o && o != body_object; o = o->parent())
        if (!o->active_self()) return false;
    return true;
}

bool is_under(const GameObject* object, const GameObject* root) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == root) return true;
    return false;
}

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------

namespace {
// The overrides read Bullet's internals: another library than the headers' stops here.
std::unique_ptr<btDefaultCollisionConfiguration> checked_configuration() {
    if (const std::string problem = bullet_version_problem(BT_BULLET_VERSION, btGetVersion()); !problem.empty())
        throw std::runtime_error(problem);
    return std::make_unique<btDefaultCollisionConfiguration>();
}
}  // namespace

BulletPhysics::BulletPhysics(Engine& engine, const Vector3& gravity)
    : engine_(engine),
      configuration_(checked_configuration()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<TreeBroadphase>()),
      solver_(std::make_unique<bullet_parts::ConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), static_cast<TreeBroadphase*>(broadphase_.get()), solver_.get(),
                                             configuration_.get())),
      statics_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get())) {
    world_->setGravity(to_bt(gravity));
    dispatcher_->setNearCallback(&near_callback);
    static FamilyFilter family_filter;  // holds nothing: one for every world
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&family_filter);
    // Sleeping and static objects keep their bounds; moved ones are updated one by one.
    world_->setForceUpdateAllAabbs(false);
    touching_.reserve(256);
    touched_before_.reserve(256);
    events_.reserve(64);
    changed_colliders_.reserve(256);
    changed_batch_.reserve(256);
    spare_bodies_.reserve(kSpareRecords);
    spare_colliders_.reserve(kSpareRecords);
    refill_spares();
    // Bodies made before the system was attached are in the scene already.
    for (const auto& object : engine_.objects())
        for (const auto& component : object->components())
            if (auto* p = dynamic_cast<PhysicsComponent*>(component.get())) incoming_.push_back(p);
    take_new_components();
}

BulletPhysics::~BulletPhysics() {
    while (!bodies_.empty()) drop_body(bodies_.back());
    while (!colliders_.empty()) drop_collider(colliders_.back());
    for (BodyRecord* spare : spare_bodies_) {
        if (spare->added) world_->removeRigidBody(spare->body.get());
        delete spare;
    }
    for (ColliderRecord* spare : spare_colliders_) {
        if (spare->solo_added) spare->solo_world->removeCollisionObject(spare->solo.get());
        delete spare;
    }
    statics_.reset();
    world_.reset();
}

int BulletPhysics::objects_in_world() const {
    int simulated = 0;
    for (const BodyRecord* body : bodies_) simulated += body->in_world;
    for (const ColliderRecord* collider : colliders_) simulated += collider->solo_in_world;
    return simulated;
}

// ---- Records ----------------------------------------------------------------------------

void BulletPhysics::refill_spares() {
    while (spare_bodies_.size() < kSpareReserve) spare_bodies_.push_back(new_body_record());
    while (spare_colliders_.size() < kSpareReserve) {
        spare_colliders_.push_back(new ColliderRecord);
        spare_colliders_.back()->system = this;
    }
}

void BulletPhysics::reserve(size_t bodies, size_t colliders) {
    bodies_.reserve(bodies_.size() + bodies);
    colliders_.reserve(colliders_.size() + colliders);
    const size_t body_goal = std::min(kSpareRecords, kSpareReserve + bodies);
    while (spare_bodies_.size() < body_goal) {
        BodyRecord* record = new_body_record();
        // Its broadphase entry is made now, parked, rather than when a copy takes it.
        world_->addRigidBody(record->body.get(), 0, 0);
        record->added = true;
        park(*record->body);
        spare_bodies_.push_back(record);
    }
    // The step's working lists, for everything in the world then, touching a few things each.
    const int objects = world_->getNumCollisionObjects() + int(colliders);
    static_cast<bullet_parts::ConstraintSolver*>(solver_.get())->reserve(objects, 4 * objects);
    world_->getSimulationIslandManager()->getUnionFind().allocate(objects);
    const size_t collider_goal = std::min(kSpareRecords, kSpareReserve + colliders);
    while (spare_colliders_.size() < collider_goal) {
        spare_colliders_.push_back(new ColliderRecord);
        spare_colliders_.back()->system = this;
    }
    warm_up(bodies);
}

void BulletPhysics::warm_up(size_t bodies) {
    // Bullet's step keeps lists of its own (the pair cache, the manifolds, the islands and
    // the solver's batches) that grow by doubling the first time a step needs more, and that
    // only a step can give their room. So an empty world takes one step of spare bodies piled
    // far away, touching one another in one island, and parks them again: nothing of the
    // level is in the world yet to feel it, and the lists keep their room.
    if (objects_in_world() > 0) return;
    constexpr float kFar = -20000.0f;  // below everything, the parking place included
    constexpr float kSpacing = 0.8f;   // balls of 0.5: neighbours touch, diagonals pair
    constexpr float kStep = 1.0f / 60.0f;
    btSphereShape ball(0.5f);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    ball.calculateLocalInertia(1.0f, inertia);
    const int count = int(std::min(bodies, spare_bodies_.size()));
    for (int i = 0; i < count; ++i) {
        BodyRecord& record = *spare_bodies_[size_t(i)];
        if (!record.added) continue;
        btRigidBody& b = *record.body;
        b.setCollisionShape(&ball);
        b.setMassProps(1.0f, inertia);
        b.updateInertiaTensor();
        btTransform pose = btTransform::getIdentity();
        pose.setOrigin(btVector3(kFar + kSpacing * float(i % 4), kFar + kSpacing * float((i / 4) % 4),
                                 kFar + kSpacing * float(i / 16)));
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        unpark(b, kDynamic, mask_of(kDynamic));
        b.forceActivationState(ACTIVE_TAG);
    }
    world_->stepSimulation(kStep, 0, kStep);
    for (int i = 0; i < count; ++i) {
        BodyRecord& record = *spare_bodies_[size_t(i)];
        if (!record.added) continue;
        btRigidBody& b = *record.body;
        park(b);  // out of every pair: their manifolds go back to the pool
        b.setCollisionShape(record.empty.get());
        b.setMassProps(1.0f, btVector3(0.0f, 0.0f, 0.0f));  // as a new record's
        b.updateInertiaTensor();
        b.setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        b.setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        b.setDeactivationTime(0.0f);
        b.setHitFraction(1.0f);
    }
}

void BulletPhysics::prepare_copy(GameObject* root) {
    // Each collider of the copy gets a spare record with its shape, which add_collider takes
    // as it is when a copy comes into play: no shape is made in play.
    walk_.clear();
    walk_.push_back(root);
    while (!walk_.empty()) {
        GameObject* o = walk_.back();
        walk_.pop_back();
        for (const auto& component : o->components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (!collider) continue;
            ColliderRecord* record = nullptr;
            for (size_t i = spare_colliders_.size(); i-- > 0 && !record;)
                if (!spare_colliders_[i]->shape) {
                    record = spare_colliders_[i];
                    spare_colliders_[i] = spare_colliders_.back();
                    spare_colliders_.pop_back();
                }
            if (!record) {
                if (spare_colliders_.size() >= kSpareRecords) return;
                record = new ColliderRecord;
                record->system = this;
            }
            record->made_from = settings_of(collider, kind_of(collider));
            record->made_at_scale = world_scale(collider->transform());
            record->shape = make_shape(record->made_from, record->made_at_scale);
            if (record->solo) record->solo->setCollisionShape(record->shape.get());
            // Before the shapeless ones, which new colliders of other shapes take first.
            spare_colliders_.insert(spare_colliders_.begin(), record);
        }
        for (GameObject* child : o->children()) walk_.push_back(child);
    }
}

void BulletPhysics::take_new_components() {
    Physics::take_announced(&engine_, incoming_);
    if (incoming_.empty()) return;
    // Bodies first, so that colliders made in the same frame find theirs.
    for (PhysicsComponent* c : incoming_)
        if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && !rb->physics_record && !rb->game_object()->removal_pending())
            add_rigidbody(rb);
    for (PhysicsComponent* c : incoming_)
        if (auto* col = dynamic_cast<Collider*>(c); col && !col->physics_record && !col->game_object()->removal_pending())
            add_collider(col);
    incoming_.clear();
    // New objects are being made: the time to make records for the next ones too, so that
    // a rocket fired in a quiet frame finds one ready.
    refill_spares();
}

BulletPhysics::BodyRecord* BulletPhysics::new_body_record() {
    auto* record = new BodyRecord;
    record->system = this;
    record->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record->empty.get());
    record->body = std::make_unique<btRigidBody>(info);
    record->body->setUserPointer(record);
    record->body->setUserIndex(kBodyObject);
    record->members.reserve(4);  // so that a recycled record seldom grows
    record->solids.reserve(4);
    return record;
}

void BulletPhysics::add_rigidbody(Rigidbody* rigidbody) {
    BodyRecord* record = nullptr;
    if (!spare_bodies_.empty()) {
        // A removed body's record, with its Bullet body: no allocation at all.
        record = spare_bodies_.back();
        spare_bodies_.pop_back();
    } else {
        record = new_body_record();
    }
    record->index = bodies_.size();
    record->ref = rigidbody;
    record->rigidbody = rigidbody;
    record->object = rigidbody->game_object();
    record->shape_dirty = true;
    record->mass = record->drag = record->angular_drag = -1.0f;  // every setting is applied
    record->written = false;
    record->moved = false;
    rigidbody->physics_record = record;
    record->object->transform()->add_watcher(record);
    record->watching = true;
    bodies_.push_back(record);
    // Colliders already known below it may belong to it now.
    walk_.clear();
    walk_.push_back(record->object);
    while (!walk_.empty()) {
        GameObject* o = walk_.back();
        walk_.pop_back();
        for (const auto& component : o->components())
            if (auto* col = GameObject::component_cast<Collider>(component.get()); col && col->physics_record)
                resolve_owner(*static_cast<ColliderRecord*>(col->physics_record));
        for (GameObject* child : o->children()) walk_.push_back(child);
    }
}

void BulletPhysics::add_collider(Collider* collider) {
    const ShapeSettings settings = settings_of(collider, kind_of(collider));
    const Vector3 scale = world_scale(collider->transform());
    // A removed collider's record with the same shape is taken as it is; any other spare
    // gets a new shape.
    ColliderRecord* record = nullptr;
    for (size_t i = spare_colliders_.size(); i-- > 0;) {
        ColliderRecord* spare = spare_colliders_[i];
        if (spare->made_from == settings && spare->made_at_scale == scale) {
            record = spare;
            spare_colliders_[i] = spare_colliders_.back();
            spare_colliders_.pop_back();
            break;
        }
    }
    if (!record && !spare_colliders_.empty()) {
        // One without a shape if there is one: the others are ready for copies to come.
        size_t take = spare_colliders_.size() - 1;
        for (size_t i = spare_colliders_.size(); i-- > 0;)
            if (!spare_colliders_[i]->shape) {
                take = i;
                break;
            }
        record = spare_colliders_[take];
        spare_colliders_[take] = spare_colliders_.back();
        spare_colliders_.pop_back();
        record->shape.reset();  // its parked collision object gets the new one
    }
    if (!record) {
        record = new ColliderRecord;
        record->system = this;
    }
    record->id = next_collider_id_++;  // never reused: pairs are known by ids
    record->index = colliders_.size();
    record->ref = collider;
    record->collider = collider;
    record->object = collider->game_object();
    record->made_from = settings;
    record->made_at_scale = scale;
    if (!record->shape) record->shape = make_shape(settings, scale);
    if (record->solo) record->solo->setCollisionShape(record->shape.get());
    record->body = nullptr;
    record->needs_resolve = false;
    collider->physics_record = record;
    colliders_.push_back(record);
    record->object->transform()->add_watcher(record);
    record->watching = true;
    resolve_owner(*record);
    queue(record);
}

void BulletPhysics::queue(ColliderRecord* record) {
    if (record->queued) return;
    record->queued = true;
    changed_colliders_.push_back(record);
}

void BulletPhysics::resolve_owner(ColliderRecord& record) {
    record.needs_resolve = false;
    record.parent_seen = record.object->parent();
    Rigidbody* rb = record.collider->attached_rigidbody();
    BodyRecord* body = nullptr;
    if (rb && !rb->game_object()->removal_pending()) {
        if (!rb->physics_record) add_rigidbody(rb);  // a body nobody announced (another engine's)
        body = static_cast<BodyRecord*>(rb->physics_record);
    }
    if (body != record.body) {
        if (record.body) {
            std::erase(record.body->members, &record);
            record.body->shape_dirty = true;
        }
        record.body = body;
        if (body) {
            body->members.push_back(&record);
            body->shape_dirty = true;
        }
    }
    record.active = body ? active_below(record.object, body->object) : usable(record.object);
    // A solo collision object for static colliders and triggers.
    const bool wants_solo = !body || record.made_from.is_trigger;
    const int group = record.made_from.is_trigger ? (body ? kBodyTrigger : kStaticTrigger) : kStatic;
    if (!wants_solo) {
        set_in_world(record, false);  // kept, parked, should it be wanted again
        record.solo_group = 0;
    } else if (!record.solo || record.solo_group != group) {
        make_solo(record, group);
    }
}

void BulletPhysics::make_solo(ColliderRecord& record, int group) {
    // A parked object of an earlier life is taken as it is: a new one would cost a new entry
    // in the broadphase.
    set_in_world(record, false);
    if (!record.solo) {
        record.solo = std::make_unique<btCollisionObject>();
        record.solo->setUserIndex(kSoloObject);
    }
    record.solo->setCollisionShape(record.shape.get());
    record.solo->setUserPointer(&record);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (group == kBodyTrigger) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (record.made_from.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    record.solo->setCollisionFlags(flags);
    record.solo_group = group;
    // A trigger that moves with a body is updated by the dynamics world; the rest are static.
    btCollisionWorld* home = group == kBodyTrigger ? static_cast<btCollisionWorld*>(world_.get()) : statics_.get();
    if (record.solo_added && record.solo_world != home) {
        record.solo_world->removeCollisionObject(record.solo.get());
        record.solo_added = false;
    }
    record.solo_world = home;
}

void BulletPhysics::drop_body(BodyRecord* body) {
    // Its colliders look for an owner again at the next step, once removals are done.
    for (ColliderRecord* member : body->members) {
        member->body = nullptr;
        member->needs_resolve = true;
    }
    if (Rigidbody* rb = body->ref.get()) rb->physics_record = nullptr;
    if (body->watching) body->object->transform()->remove_watcher(body);
    body->watching = false;
    BodyRecord* last = bodies_.back();
    bodies_[body->index] = last;
    last->index = body->index;
    bodies_.pop_back();

    set_in_world(*body, false);
    if (spare_bodies_.size() >= kSpareRecords) {
        if (body->added) world_->removeRigidBody(body->body.get());
        delete body;
        return;
    }
    // Kept for the next new body: wrecks and rockets come and go all the time.
    body->body->setCollisionShape(body->empty.get());  // the colliders' shapes may go
    body->body->clearForces();
    body->compound.reset();
    body->members.clear();
    body->solids.clear();
    body->ref = nullptr;
    body->rigidbody = nullptr;
    body->object = nullptr;
    spare_bodies_.push_back(body);
}

void BulletPhysics::drop_collider(ColliderRecord* collider) {
    set_in_world(*collider, false);
    if (BodyRecord* body = collider->body) {
        std::erase(body->members, collider);
        body->shape_dirty = true;
        // Its shape must not point at the collider's any more, even before the next step.
        if (std::find(body->solids.begin(), body->solids.end(), collider) != body->solids.end()) {
            rebuild_shape(*body);
        }
    }
    if (Collider* c = collider->ref.get()) c->physics_record = nullptr;
    if (collider->watching) collider->object->transform()->remove_watcher(collider);
    collider->watching = false;
    ColliderRecord* last = colliders_.back();
    colliders_[collider->index] = last;
    last->index = collider->index;
    colliders_.pop_back();

    // A record still queued is kept, so that the queue never points at freed memory.
    if (spare_colliders_.size() >= kSpareRecords && !collider->queued) {
        if (collider->solo_added) collider->solo_world->removeCollisionObject(collider->solo.get());
        delete collider;
        return;
    }
    collider->ref = nullptr;
    collider->collider = nullptr;
    collider->object = nullptr;
    collider->body = nullptr;
    spare_colliders_.push_back(collider);
}

void BulletPhysics::forget(GameObject* object) {
    // The body first: its colliders then wait for the next step instead of finding it again.
    for (const auto& component : object->components())
        if (auto* rb = GameObject::component_cast<Rigidbody>(component.get()); rb && rb->physics_record)
            drop_body(static_cast<BodyRecord*>(rb->physics_record));
    for (const auto& component : object->components())
        if (auto* col = GameObject::component_cast<Collider>(component.get()); col && col->physics_record)
            drop_collider(static_cast<ColliderRecord*>(col->physics_record));
}

// ---- Shapes and settings ----------------------------------------------------------------

void BulletPhysics::rebuild_shape(BodyRecord& body) {
    body.shape_dirty = false;
    const bool was = body.in_world;
    set_in_world(body, false);  // no pair may use the old shape while it changes
    body.solids.clear();
    for (ColliderRecord* member : body.members)
        if (!member->made_from.is_trigger && member->active && member->ref.get()) body.solids.push_back(member);

    // A collider's pose in the body object's frame.
    const Transform* t = body.object->transform();
    const Quaternion inverse = glm::inverse(t->rotation());
    const Vector3 origin = t->position();
    auto relative = [&](const ColliderRecord* solid) {
        Vector3 position;
        Quaternion rotation;
        shape_pose(solid->collider, position, rotation);
        return pose_of(inverse * (position - origin), inverse * rotation);
    };

    btCollisionShape* shape = body.empty.get();
    body.offset.setIdentity();
    body.compound.reset();
    if (body.solids.size() == 1) {
        // One collider needs no compound (whose pairs cost allocations as they come and go).
        shape = body.solids[0]->shape.get();
        body.offset = relative(body.solids[0]);
    } else if (!body.solids.empty()) {
        body.compound = std::make_unique<btCompoundShape>(false, int(body.solids.size()));
        for (ColliderRecord* solid : body.solids) body.compound->addChildShape(relative(solid), solid->shape.get());
        shape = body.compound.get();
    }
    body.offset_inverse = body.offset.inverse();
    const btTransform none = btTransform::getIdentity();
    body.offset_none = same_bits(body.offset.getOrigin(), none.getOrigin()) &&
                       same_bits(body.offset.getBasis()[0], none.getBasis()[0]) &&
                       same_bits(body.offset.getBasis()[1], none.getBasis()[1]) &&
                       same_bits(body.offset.getBasis()[2], none.getBasis()[2]);

    body.body->setCollisionShape(shape);
    body.mass = -1.0f;  // mass properties depend on the shape
    apply_settings(body);
    if (was) set_in_world(body, true);
}

void BulletPhysics::refresh_proxy(BodyRecord& body) {
    // Out and in again: new group, new pairs, new bounds.
    if (!body.in_world) return;
    set_in_world(body, false);
    set_in_world(body, true);
}

void BulletPhysics::apply_settings(BodyRecord& body) {
    Rigidbody& rb = *body.rigidbody;
    btRigidBody& b = *body.body;
    const bool kinematic_changed = body.kinematic != rb.is_kinematic;
    const bool family_changed = body.family != rb.family;
    body.family = rb.family;

    if (kinematic_changed || body.mass != rb.mass) {
        body.kinematic = rb.is_kinematic;
        body.mass = rb.mass;
        if (rb.is_kinematic) {
            b.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
            b.setCollisionFlags((b.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
            if (body.in_world) b.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            const float mass = rb.effective_mass();
            btVector3 inertia(0.0f, 0.0f, 0.0f);
            btCollisionShape* shape = b.getCollisionShape();
            if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
                inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a ball of 0.5 m
            else
                shape->calculateLocalInertia(mass, inertia);
            b.setMassProps(mass, inertia);
            b.setCollisionFlags(b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                          btCollisionObject::CF_STATIC_OBJECT));
            if (body.in_world) b.activate(true);
            // Only fast bodies sweep: faster than their own size in one step.
            btVector3 centre;
            btScalar radius = 0.0f;
            shape->getBoundingSphere(centre, radius);
            if (shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE && radius > 0.0f) {
                b.setCcdMotionThreshold(radius);
                b.setCcdSweptSphereRadius(radius * 0.5f);
            }
        }
        b.updateInertiaTensor();
    }
    if (body.gravity != rb.use_gravity || kinematic_changed) {
        body.gravity = rb.use_gravity;
        b.setFlags(rb.use_gravity ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        b.setGravity(rb.use_gravity ? world_->getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    }
    if (body.drag != rb.drag || body.angular_drag != rb.angular_drag) {
        body.drag = rb.drag;
        body.angular_drag = rb.angular_drag;
        // Bullet keeps (1 - damping) of the velocity per second; drag is a rate.
        b.setDamping(1.0f - std::exp(-std::max(rb.drag, 0.0f)), 1.0f - std::exp(-std::max(rb.angular_drag, 0.0f)));
    }
    if (body.freeze_rotation != rb.freeze_rotation) {
        body.freeze_rotation = rb.freeze_rotation;
        b.setAngularFactor(rb.freeze_rotation ? 0.0f : 1.0f);
        if (rb.freeze_rotation) b.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    // Kinematic bodies pair with other groups; a body of another family with other bodies.
    if (kinematic_changed || family_changed) refresh_proxy(body);
}

void BulletPhysics::set_in_world(BodyRecord& body, bool in) {
    if (body.in_world == in) return;
    body.in_world = in;
    btRigidBody& b = *body.body;
    if (!in) {
        park(b);
        return;
    }
    const Transform* t = body.object->transform();
    const btTransform pose = pose_of(t->position(), t->rotation()) * body.offset;
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    if (!body.kinematic) {
        b.setLinearVelocity(to_bt(body.rigidbody->velocity()));
        b.setAngularVelocity(to_bt(body.rigidbody->angular_velocity()));
        b.setInterpolationLinearVelocity(b.getLinearVelocity());
        b.setInterpolationAngularVelocity(b.getAngularVelocity());
    }
    body.written = true;
    body.written_position = t->local_position();
    body.written_rotation = t->local_rotation();
    body.written_by_step = false;
    body.moved = false;
    const bool hollow = b.getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
    const int group = hollow ? 0 : (body.kinematic ? kKinematic : kDynamic);
    const int proxy_group = group ? group | family_bits(body.family) : 0;
    if (body.added) {
        unpark(b, proxy_group, hollow ? 0 : mask_of(group));
    } else {
        world_->addRigidBody(&b, proxy_group, hollow ? 0 : mask_of(group));
        body.added = true;
    }
    if (body.kinematic)
        b.forceActivationState(DISABLE_DEACTIVATION);
    else
        b.forceActivationState(ACTIVE_TAG);
}

void BulletPhysics::set_in_world(ColliderRecord& collider, bool in) {
    if (!collider.solo || collider.solo_in_world == in) return;
    collider.solo_in_world = in;
    if (!in) {
        if (collider.solo_added) park(*collider.solo);
        return;
    }
    shape_pose(collider.collider, collider.solo_position, collider.solo_rotation);
    collider.solo->setWorldTransform(pose_of(collider.solo_position, collider.solo_rotation));
    if (collider.solo_added) {
        unpark(*collider.solo, collider.solo_group, mask_of(collider.solo_group));
    } else {
        collider.solo_world->addCollisionObject(collider.solo.get(), collider.solo_group, mask_of(collider.solo_group));
        collider.solo_added = true;
    }
    // A static collider sleeps and is updated when it moves; a body's trigger moves with it.
    if (collider.solo_group == kBodyTrigger)
        collider.solo->forceActivationState(DISABLE_DEACTIVATION);
    else
        collider.solo->forceActivationState(ISLAND_SLEEPING);
}

void BulletPhysics::park(btCollisionObject& object) {
    // Hidden and spare objects stay in Bullet's world, out of every pair and query and out of
    // the simulation, so that showing them again makes no new broadphase entry.
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    world_->getBroadphase()->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher_.get());
    static_cast<TreeBroadphase*>(broadphase_.get())->place(proxy, kParkMin, kParkMax);
    object.forceActivationState(DISABLE_SIMULATION);
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->clearForces();
        // Static for the world's loops over its bodies, and out of their list.
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        static_cast<DynamicsWorld*>(world_.get())->rest(body);
    }
}

void BulletPhysics::unpark(btCollisionObject& object, int group, int mask) {
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        static_cast<DynamicsWorld*>(world_.get())->wake(body);
    }
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
    static_cast<TreeBroadphase*>(broadphase_.get())->sort_into_tree(proxy);
    // Back from the parking place: the broadphase looks for its pairs there.
    world_->updateSingleAabb(&object);
}

// ---- One fixed step ---------------------------------------------------------------------

void BulletPhysics::fixed_step(float dt) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point t0, t1, t2;
    if (timing_) t0 = Clock::now();
    take_new_components();  // 1
    sync_colliders();       // 2
    sync_bodies();
    if (timing_) t1 = Clock::now();
    world_->stepSimulation(dt, 0, dt);  // 3
    if (timing_) t2 = Clock::now();
    write_back();           // 4
    collect_pairs();        // 5
    if (timing_) {
        const double bullet = std::chrono::duration<double>(t2 - t1).count();
        const double all = std::chrono::duration<double>(Clock::now() - t0).count();
        step_times_.bullet += bullet;
        step_times_.bridge += std::max(0.0, all - bullet - 2.0 * clock_read_);
        ++step_times_.steps;
    }
}

void BulletPhysics::set_step_timing(bool on) {
    timing_ = on;
    step_times_ = StepTimes{};
    if (!on) return;
    using Clock = std::chrono::steady_clock;
    constexpr int kReads = 1000;
    const Clock::time_point from = Clock::now();
    for (int i = 0; i < kReads; ++i) (void)Clock::now();
    clock_read_ = std::chrono::duration<double>(Clock::now() - from).count() / kReads;
}

void BulletPhysics::sync_colliders() {
    // Only the colliders whose transforms told of a change; the rest are as they were.
    while (!changed_colliders_.empty()) {
        changed_batch_.swap(changed_colliders_);
        for (ColliderRecord* record : changed_batch_) {
            record->queued = false;
            if (record->collider) sync_collider(*record);  // a spare has none
        }
        changed_batch_.clear();
    }
}

void BulletPhysics::sync_collider(ColliderRecord& record) {
    Collider* collider = record.ref.get();
    if (!collider) {
        drop_collider(&record);
        return;
    }
    const ShapeSettings now = settings_of(collider, record.made_from.kind);
    if (!(now == record.made_from)) {
        set_in_world(record, false);
        record.made_from = now;
        record.shape = make_shape(now, world_scale(record.object->transform()));
        if (record.solo) record.solo->setCollisionShape(record.shape.get());
        record.solo_group = -1;  // the group may change with the trigger flag
        if (record.body) record.body->shape_dirty = true;
        record.needs_resolve = true;
    }
    if (record.needs_resolve || record.parent_seen != record.object->parent()) resolve_owner(record);

    if (record.body) {
        const bool active = active_below(record.object, record.body->object);
        if (active != record.active) {
            record.active = active;
            record.body->shape_dirty = true;
        }
    }
    if (!record.solo || record.solo_group == 0) return;
    const bool active = usable(record.object);
    if (!record.body) record.active = active;
    if (active != record.solo_in_world) set_in_world(record, active);
    if (!record.solo_in_world) return;
    Vector3 position;
    Quaternion rotation;
    shape_pose(collider, position, rotation);
    if (position == record.solo_position && rotation == record.solo_rotation) return;
    record.solo_position = position;
    record.solo_rotation = rotation;
    record.solo->setWorldTransform(pose_of(position, rotation));
    if (record.solo_group != kBodyTrigger) world_->updateSingleAabb(record.solo.get());
}

void BulletPhysics::sync_bodies() {
    for (size_t i = 0; i < bodies_.size();) {
        BodyRecord& body = *bodies_[i];
        Rigidbody* rb = body.ref.get();
        if (!rb) {
            drop_body(&body);
            continue;
        }
        ++i;
        const bool active = usable(body.object);
        // Out of play and out of the world (a parked spare): its settings are looked at when it
        // comes back.
        if (!active && !body.in_world) continue;
        if (active && body.shape_dirty) rebuild_shape(body);
        if (body.mass != rb->mass || body.kinematic != rb->is_kinematic || body.gravity != rb->use_gravity ||
            body.drag != rb->drag || body.angular_drag != rb->angular_drag || body.freeze_rotation != rb->freeze_rotation ||
            body.family != rb->family)
            apply_settings(body);
        if (active != body.in_world) set_in_world(body, active);
        if (!active) continue;

        btRigidBody& b = *body.body;
        if (body.moved) {
            body.moved = false;
            const Transform* t = body.object->transform();
            // Times the identity would change no bit.
            const btTransform pose =
                body.offset_none ? pose_of(t->position(), t->rotation()) : pose_of(t->position(), t->rotation()) * body.offset;
            b.setWorldTransform(pose);
            if (!body.kinematic) {
                // Code moved it: the body goes where the transform is.
                b.setInterpolationWorldTransform(pose);
                body.written_position = t->local_position();
                body.written_rotation = t->local_rotation();
                body.written_by_step = false;
                b.activate(true);
            }
        }
        if (rb->velocity_dirty) {
            rb->velocity_dirty = false;
            if (!body.kinematic) {
                b.setLinearVelocity(to_bt(rb->velocity()));
                b.setAngularVelocity(to_bt(rb->angular_velocity()));
                b.activate(true);
            }
        }
        if (rb->pending_force != Vector3(0.0f)) {
            if (!body.kinematic) {
                b.applyCentralForce(to_bt(rb->pending_force));
                b.activate(true);
            }
            rb->pending_force = Vector3(0.0f);
        }
    }
}

void BulletPhysics::write_back() {
    writing_back_ = true;  // these moves are the simulation's, not code's
    for (BodyRecord* body : bodies_) {
        if (!body->in_world || body->kinematic) continue;
        const btRigidBody& b = *body->body;
        if (!b.isActive()) continue;  // asleep: nothing moved
        const btTransform pose = body->offset_none ? b.getWorldTransform() : b.getWorldTransform() * body->offset_inverse;
        Transform* t = body->object->transform();
        // A position or rotation the transform already has from the same pose of the body
        // (a body going straight keeps its rotation) is left as it is. With a parent, its
        // local pose depends on the parent's too.
        const bool same_source = body->written_by_step && !t->parent();
        const bool position_stands = same_source && same_bits(pose.getOrigin(), body->written_from.getOrigin()) &&
                                     t->local_position() == body->written_position;
        const btMatrix3x3& basis = pose.getBasis();
        const btMatrix3x3& was = body->written_from.getBasis();
        const bool rotation_stands = same_source && same_bits(basis[0], was[0]) && same_bits(basis[1], was[1]) &&
                                     same_bits(basis[2], was[2]) && t->local_rotation() == body->written_rotation;
        // Both at once where both changed: the transform's watchers hear of it once.
        if (!position_stands && !rotation_stands)
            t->set_position_and_rotation(from_bt(pose.getOrigin()), from_bt(pose.getRotation()));
        else if (!position_stands)
            t->set_position(from_bt(pose.getOrigin()));
        else if (!rotation_stands)
            t->set_rotation(from_bt(pose.getRotation()));
        if (!position_stands) body->written_position = t->local_position();
        if (!rotation_stands) body->written_rotation = t->local_rotation();
        body->written_from = pose;
        body->written_by_step = true;
        body->rigidbody->write_back(from_bt(b.getLinearVelocity()), from_bt(b.getAngularVelocity()));
    }
    writing_back_ = false;
}

// ---- Queries ----------------------------------------------------------------------------

namespace {
// Points a broadphase walk along from..to, as Bullet's own ray and sweep tests do.
void aim(btBroadphaseRayCallback& walk, const btVector3& from, const btVector3& to) {
    btVector3 way = to - from;
    way.normalize();
    for (int i = 0; i < 3; ++i) {
        walk.m_rayDirectionInverse[i] = way[i] == btScalar(0.0f) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0f) / way[i];
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0.0f;
    }
    walk.m_lambda_max = way.dot(to - from);
}
}  // namespace

bool BulletPhysics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float max_distance,
                            const GameObject* ignore) {
    const float length = glm::length(direction);
    if (length < 1e-6f || !(max_distance > 0.0f)) return false;
    const float reach = std::min(max_distance, 1e5f);
    const Vector3 to = origin + direction / length * reach;

    struct Callback : btCollisionWorld::RayResultCallback {
        const BulletPhysics* self;
        const GameObject* ignore;
        ColliderRecord* found = nullptr;
        btVector3 normal;
        btVector3 from, to;
        Callback(const BulletPhysics* s, const GameObject* i, const btVector3& f, const btVector3& t)
            : self(s), ignore(i), from(f), to(t) {
            m_collisionFilterGroup = kDynamic;
            m_collisionFilterMask = kDynamic | kKinematic | kStatic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!RayResultCallback::needsCollision(proxy)) return false;
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!object->hasContactResponse()) return false;
            // The broadphase hands over every object: keep those whose bounds the ray meets.
            btScalar lambda = m_closestHitFraction;
            btVector3 normal;
            return btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, lambda, normal);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* record = self->collider_of(r.m_collisionObject, child);
            if (!record || !usable(record->object) || (ignore && is_under(record->object, ignore)))
                return m_closestHitFraction;
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            found = record;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normal_in_world ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    };
    // Bullet's single ray test (btCollisionWorld::rayTest), walking only the trees of the
    // groups the ray meets: never the static triggers'.
    struct Walk : btBroadphaseRayCallback {
        Callback* result;
        btTransform from, to;
        bool process(const btBroadphaseProxy* proxy) override {
            if (result->m_closestHitFraction == btScalar(0.0f)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // The game's shapes in closed form; anything else by Bullet's general test.
            if (result->needsCollision(object->getBroadphaseHandle()) &&
                !ray_test_object(from.getOrigin(), to.getOrigin(), *object, *result))
                btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(), object->getWorldTransform(),
                                                *result);
            return true;
        }
    };
    Callback callback(this, ignore, to_bt(origin), to_bt(to));
    Walk walk;
    walk.result = &callback;
    walk.from.setIdentity();
    walk.from.setOrigin(callback.from);
    walk.to.setIdentity();
    walk.to.setOrigin(callback.to);
    aim(walk, callback.from, callback.to);
    // A ray whose own box is small or thin (a shot's step in a frame, a look straight down or
    // along a street) asks for the trees' boxes overlapping that box, a cheaper test a node
    // than the ray's; the objects it hands over are tested against the ray itself, so the
    // answer is the same. A long slanting ray would take in too many boxes that way.
    auto* trees = static_cast<TreeBroadphase*>(broadphase_.get());
    btVector3 low = callback.from, high = callback.from;
    low.setMin(callback.to);
    high.setMax(callback.to);
    const btVector3 sides = high - low;
    const float longest = sides[sides.maxAxis()], middle = sides.x() + sides.y() + sides.z() - longest - sides[sides.minAxis()];
    if (longest <= 4.0f || middle <= 1.0f) {
        trees->aabb_test(low, high, walk, callback.m_collisionFilterMask);
    } else {
        trees->ray_test(callback.from, callback.to, walk, callback.m_collisionFilterMask);
    }
    if (!callback.found) return false;
    hit.collider = callback.found->collider;
    hit.game_object = callback.found->object;
    hit.distance = float(callback.m_closestHitFraction) * reach;
    hit.point = origin + direction / length * hit.distance;
    hit.normal = glm::normalize(from_bt(callback.normal));
    return true;
}

bool BulletPhysics::sphere_cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                                float max_distance, const GameObject* ignore, bool static_only) {
    const float length = glm::length(direction);
    if (length < 1e-6f || !(max_distance > 0.0f) || !(radius > 0.0f)) return false;
    const float reach = std::min(max_distance, 1e5f);
    const Vector3 way = direction / length;
    const Vector3 to = origin + way * reach;

    struct Callback : btCollisionWorld::ConvexResultCallback {
        const BulletPhysics* self;
        const GameObject* ignore;
        ColliderRecord* found = nullptr;
        btVector3 point, normal;
        Callback(const BulletPhysics* s, const GameObject* i, bool statics) : self(s), ignore(i) {
            m_collisionFilterGroup = kDynamic;
            m_collisionFilterMask = statics ? int(kStatic) : kDynamic | kKinematic | kStatic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ConvexResultCallback::needsCollision(proxy)) return false;
            return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* record = self->collider_of(r.m_hitCollisionObject, child);
            if (!record || !usable(record->object) || (ignore && is_under(record->object, ignore)))
                return m_closestHitFraction;
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            found = record;
            m_closestHitFraction = r.m_hitFraction;
            point = r.m_hitPointLocal;
            normal = normal_in_world ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    };
    // Bullet's sweep (btCollisionWorld::convexSweepTest): the boxes along the way, grown by the
    // sphere, in the trees of the groups asked; the game's shapes in closed form, anything else
    // by Bullet's test.
    struct Walk : btBroadphaseRayCallback {
        Callback* result;
        const btSphereShape* shape;
        btTransform from, to;
        bool process(const btBroadphaseProxy* proxy) override {
            if (result->m_closestHitFraction == btScalar(0.0f)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (result->needsCollision(object->getBroadphaseHandle()) &&
                !sphere_sweep_object(from.getOrigin(), to.getOrigin(), shape->getRadius(), *object, *result))
                btCollisionWorld::objectQuerySingle(shape, from, to, object, object->getCollisionShape(),
                                                    object->getWorldTransform(), *result, 0.0f);
            return true;
        }
    };
    btSphereShape sphere(radius);
    Callback callback(this, ignore, static_only);
    Walk walk;
    walk.result = &callback;
    walk.shape = &sphere;
    walk.from = pose_of(origin, math::identity());
    walk.to = pose_of(to, math::identity());
    aim(walk, walk.from.getOrigin(), walk.to.getOrigin());
    const btVector3 grown(sphere.getRadius(), sphere.getRadius(), sphere.getRadius());
    static_cast<TreeBroadphase*>(broadphase_.get())
        ->ray_test(walk.from.getOrigin(), walk.to.getOrigin(), walk, callback.m_collisionFilterMask, -grown, grown);
    if (!callback.found) return false;
    hit.collider = callback.found->collider;
    hit.game_object = callback.found->object;
    hit.distance = float(callback.m_closestHitFraction) * reach;
    hit.point = from_bt(callback.point);
    const float n = callback.normal.length();
    hit.normal = n > 1e-6f ? from_bt(callback.normal / n) : -way;
    return true;
}

void BulletPhysics::overlap_sphere(const Vector3& center, float radius, std::vector<Collider*>& out) {
    if (!(radius > 0.0f)) return;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(pose_of(center, math::identity()));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const BulletPhysics* self;
        const btCollisionObject* probe;
        std::vector<Collider*>* out;
        Callback(const BulletPhysics* s, const btCollisionObject* p, std::vector<Collider*>* o) : self(s), probe(p), out(o) {
            m_collisionFilterGroup = kDynamic;
            m_collisionFilterMask = kDynamic | kKinematic | kStatic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ContactResultCallback::needsCollision(proxy)) return false;
            return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0.0f) return 0.0f;
            const bool first_is_probe = w0->getCollisionObject() == probe;
            const btCollisionObject* other = first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderRecord* record = self->collider_of(other, first_is_probe ? index1 : index0);
            if (!record || !usable(record->object)) return 0.0f;
            if (std::find(out->begin(), out->end(), record->collider) == out->end()) out->push_back(record->collider);
            return 0.0f;
        }
    };
    Callback callback(this, &probe, &out);
    world_->contactTest(&probe, callback);
}
