/*
 * Mirrors the collision objects of the game's two worlds into one stock Bullet world, which can
 * then be stepped and queried by itself. Each mirrored object is a Copy, filed under the address
 * of its original and reachable from Bullet through the object's user pointer. sync() creates,
 * refreshes and removes copies, and has to run after the game changes and before a step or query
 * that should see the change. Queries go to Bullet with callbacks that skip triggers, and the
 * casts also use the owners in Copy to skip the caster's own parts.
 */
#include "stock_bullet.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/bullet/bullet_common.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/game_object.h"

namespace {

// A copy of a shape the game made: boxes, spheres, capsules and compounds of them.
std::unique_ptr<btCollisionShape> copy_shape(const btCollisionShape& shape,
                                             std::vector<std::unique_ptr<btCollisionShape>>& children) {
    // The caller owns the returned shape. Shapes nested in a compound go into children, which has
    // to live as long as the compound does.
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            // The constructor expects half extents with the margin included, so the margin is
            // added back: 0.46 stored with a margin of 0.04 gives 0.5. The setMargin that follows
            // changes the margin and keeps this outer size.
            auto copy = std::make_unique<btBoxShape>(box.getHalfExtentsWithoutMargin() + btVector3(box.getMargin(), box.getMargin(), box.getMargin()));
            copy->setMargin(box.getMargin());
            return copy;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(shape).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            // Bullet's height is the straight part between the two caps. A half height of 0.5 and
            // a radius of 0.5 give a height of 1, and a capsule 2 long from tip to tip.
            const btScalar radius = capsule.getRadius(), height = 2.0f * capsule.getHalfHeight();
            switch (capsule.getUpAxis()) {
                case 0: return std::make_unique<btCapsuleShapeX>(radius, height);
                case 2: return std::make_unique<btCapsuleShapeZ>(radius, height);
                default: return std::make_unique<btCapsuleShape>(radius, height);
            }
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            auto copy = std::make_unique<btCompoundShape>(true, compound.getNumChildShapes());
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                // The compound keeps only a raw pointer to its child; moving the unique_ptr into
                // children leaves the child at the same address. Children are added in the
                // original's order, so child i here is child i there, which the owners list
                // depends on.
                auto child = copy_shape(*compound.getChildShape(i), children);
                copy->addChildShape(compound.getChildTransform(i), child.get());
                children.push_back(std::move(child));
            }
            return copy;
        }
        default:
            // Any other kind of shape becomes an empty one: its object still enters the stock
            // world and is counted, but has no surface to hit.
            return std::make_unique<btEmptyShape>();
    }
}

// Climbs the parent chain from object itself, so an object counts as under itself. A null object
// is under nothing.
bool under(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// 0 stands for a plain shape, a null one or a compound without children; make_copy and sync then
// ask for the owner with index -1.
int child_count(const btCollisionShape* shape) {
    return shape && shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 0;
}

}  // namespace

// One mirrored object with the shapes it needs. It must stay at one address while its object is in
// the world, since the object's user pointer leads back here.
struct StockBullet::Copy {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::vector<const GameObject*> owners;  // per child shape; one entry for a plain shape
    // Once the copy is made this is only compared as an address, to notice that the game gave the
    // object another shape.
    const btCollisionShape* original_shape = nullptr;
    int original_children = 0;
    int group = 0, mask = 0;
    // The sync round that last met the original; an older number marks the copy for removal.
    unsigned seen = 0;
};

// The world holds raw pointers to the four parts built before it, so the member order in the class
// matters: parts are created first and destroyed after the world.
StockBullet::StockBullet(BulletPhysics& game)
    : game_(game),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get())) {
    // addRigidBody hands the world's gravity to bodies that accept it; sync then replaces it with
    // each body's own.
    world_->setGravity(game.world().getGravity());
    // Bodies of one family (the copies keep the game's groups) pass through each other here
    // too, by Bullet's own pair filter, as a game on stock Bullet would have it.
    static bullet_parts::FamilyFilter family_filter;
    // Set before the first sync, so pairs found while objects are being added already pass through
    // the filter. The pair cache keeps just the pointer, hence the static object.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&family_filter);
    sync();
}

// copies_ is destroyed before world_, so every object has to leave the world first or the world
// would be left with dangling pointers.
StockBullet::~StockBullet() {
    for (auto& [original, copy] : copies_) drop(*copy);
}

int StockBullet::objects() const { return world_->getNumCollisionObjects(); }

// Builds the copy without adding it to the world; sync does that once the Copy has its final
// address.
StockBullet::Copy StockBullet::make_copy(const btCollisionObject& original) {
    Copy copy;
    copy.original_shape = original.getCollisionShape();
    copy.original_children = child_count(copy.original_shape);
    copy.shape = copy_shape(*original.getCollisionShape(), copy.children);
    // A compound of three children asks for owners 0, 1 and 2, while a plain shape asks once, with
    // -1. There is always at least one entry, so the casts can fall back on entry 0.
    const int parts = std::max(1, copy.original_children);
    for (int i = 0; i < parts; ++i) copy.owners.push_back(game_.object_of(original, copy.original_children ? i : -1));
    if (const btRigidBody* body = btRigidBody::upcast(&original)) {
        const btScalar inverse = body->getInvMass();
        // Bullet stores the inverse mass: 0.5 gives a mass of 2, and 0, which marks an immovable
        // body, stays 0 rather than being divided by. With no motion state, the pose comes from
        // m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo info(inverse > 0.0f ? 1.0f / inverse : 0.0f, nullptr, copy.shape.get(),
                                                      body->getLocalInertia());
        info.m_linearDamping = body->getLinearDamping();
        info.m_angularDamping = body->getAngularDamping();
        info.m_friction = body->getFriction();
        info.m_rollingFriction = body->getRollingFriction();
        info.m_restitution = body->getRestitution();
        info.m_linearSleepingThreshold = body->getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = body->getAngularSleepingThreshold();
        info.m_startWorldTransform = body->getWorldTransform();
        auto made = std::make_unique<btRigidBody>(info);
        made->setFlags(body->getFlags());
        made->setLinearFactor(body->getLinearFactor());
        made->setAngularFactor(body->getAngularFactor());
        made->setCcdMotionThreshold(body->getCcdMotionThreshold());
        made->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
        copy.object = std::move(made);
    } else {
        copy.object = std::make_unique<btCollisionObject>();
        copy.object->setCollisionShape(copy.shape.get());
        copy.object->setFriction(original.getFriction());
        copy.object->setRestitution(original.getRestitution());
    }
    // Constructing a rigid body sets flags from its mass, so the game's flags are written
    // afterwards. They must be in place before the body is added, because the world then sorts
    // static bodies from the rest.
    copy.object->setCollisionFlags(original.getCollisionFlags());
    copy.object->setWorldTransform(original.getWorldTransform());
    const btBroadphaseProxy* proxy = original.getBroadphaseHandle();
    copy.group = proxy ? proxy->m_collisionFilterGroup : 0;
    copy.mask = proxy ? proxy->m_collisionFilterMask : 0;
    return copy;
}

// Only takes the object out of the world; the Copy still has to be erased by the caller. Rigid
// bodies need their own call because the dynamics world lists them separately.
void StockBullet::drop(Copy& copy) {
    if (btRigidBody* body = btRigidBody::upcast(copy.object.get()))
        world_->removeRigidBody(body);
    else
        world_->removeCollisionObject(copy.object.get());
}

void StockBullet::sync() {
    // Each original met in this round stamps its copy with the new number, and whatever lacks the
    // stamp at the end is removed.
    ++sync_round_;
    for (btCollisionWorld* from : {static_cast<btCollisionWorld*>(&game_.world()), &game_.static_world()}) {
        const btCollisionObjectArray& objects = from->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject& original = *objects[i];
            // An object skipped here leaves its copy unstamped, so a copy from an earlier round
            // goes away at the end of this one.
            const btBroadphaseProxy* proxy = original.getBroadphaseHandle();
            // A parked record (no group) is out of every pair and query: the stock world has none.
            if (!proxy || proxy->m_collisionFilterGroup == 0) continue;
            auto found = copies_.find(&original);
            if (found != copies_.end()) {
                Copy& kept = *found->second;
                // Bullet takes the filters when an object is added, and the copied shape is fixed
                // once made, so a change in either means a new copy. The child count catches a
                // compound that went from 3 to 4 children at the same address.
                if (kept.original_shape != original.getCollisionShape() ||
                    kept.original_children != child_count(original.getCollisionShape()) ||
                    kept.group != proxy->m_collisionFilterGroup || kept.mask != proxy->m_collisionFilterMask) {
                    // Out of the world first, then freed; resetting found sends control into the
                    // block below, which makes the replacement.
                    drop(kept);
                    copies_.erase(found);
                    found = copies_.end();
                }
            }
            if (found == copies_.end()) {
                auto made = std::make_unique<Copy>(make_copy(original));
                // The casts read this pointer to find the owners. It stays valid when the
                // unique_ptr moves into the map, as the Copy itself does not move.
                made->object->setUserPointer(made.get());
                if (btRigidBody* body = btRigidBody::upcast(made->object.get()))
                    world_->addRigidBody(body, made->group, made->mask);
                else
                    world_->addCollisionObject(made->object.get(), made->group, made->mask);
                found = copies_.emplace(&original, std::move(made)).first;
            }
            Copy& copy = *found->second;
            copy.seen = sync_round_;
            // A record the game reused stands for another object now.
            for (size_t part = 0; part < copy.owners.size(); ++part)
                copy.owners[part] = game_.object_of(original, copy.original_children ? int(part) : -1);
            btCollisionObject& object = *copy.object;
            object.setCollisionFlags(original.getCollisionFlags());
            // Must be compared before the pose is overwritten. Two rows of the basis are enough,
            // since the third row of a rotation is their cross product. A copy made just now
            // already has this pose and counts as unmoved.
            const bool moved = !(object.getWorldTransform().getOrigin() == original.getWorldTransform().getOrigin()) ||
                               !(object.getWorldTransform().getBasis()[0] == original.getWorldTransform().getBasis()[0]) ||
                               !(object.getWorldTransform().getBasis()[1] == original.getWorldTransform().getBasis()[1]);
            object.setWorldTransform(original.getWorldTransform());
            // For a kinematic body Bullet works out the velocity from the difference between this
            // transform and the world transform, so both have to match the game's.
            object.setInterpolationWorldTransform(original.getInterpolationWorldTransform());
            if (const btRigidBody* body = btRigidBody::upcast(&original)) {
                auto* mine = static_cast<btRigidBody*>(&object);
                mine->setLinearVelocity(body->getLinearVelocity());
                mine->setAngularVelocity(body->getAngularVelocity());
                mine->setInterpolationLinearVelocity(body->getInterpolationLinearVelocity());
                mine->setInterpolationAngularVelocity(body->getInterpolationAngularVelocity());
                mine->setGravity(body->getGravity());
                // The plain setter refuses to leave the states that disable deactivation or
                // simulation; the forced one always takes effect.
                if (object.getActivationState() != original.getActivationState())
                    object.forceActivationState(original.getActivationState());
            }
            // Refreshes the broadphase box, without which a query would look for the object at its
            // old place.
            if (moved) world_->updateSingleAabb(&object);
        }
    }
    // Keys are gathered first because erasing inside the loop over copies_ would invalidate its
    // iterator. The originals may already be freed, so they serve only as keys here and are not
    // dereferenced.
    gone_.clear();
    for (auto& [original, copy] : copies_)
        if (copy->seen != sync_round_) gone_.push_back(original);
    for (const btCollisionObject* original : gone_) {
        drop(*copies_[original]);
        copies_.erase(original);
    }
}

// With 0 substeps Bullet advances by exactly dt in a single step, with no time carried over to the
// next call.
void StockBullet::step(float dt) { world_->stepSimulation(dt, 0); }

bool StockBullet::cast(const CastRay& ray) {
    const float length = glm::length(ray.direction);
    // The negated comparison also rejects a NaN distance. Directions need not be unit length, only
    // longer than the threshold.
    if (length < 1e-6f || !(ray.max_distance > 0.0f)) return false;
    // A direction of (0, 0, 2) with a distance of 10 ends 10 units away, not 20. The cap keeps the
    // end point finite when the distance is infinite.
    const Vector3 end = ray.origin + ray.direction / length * std::min(ray.max_distance, 1e5f);
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z), to(end.x, end.y, end.z);

    // Bullet's closest-hit callback, passing through the shooter's colliders and triggers as
    // any game on stock Bullet must.
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const GameObject* ignore;
        Callback(const btVector3& f, const btVector3& t, const GameObject* i) : ClosestRayResultCallback(f, t), ignore(i) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ClosestRayResultCallback::needsCollision(proxy) &&
                   static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
            if (ignore) {
                const auto* copy = static_cast<const Copy*>(result.m_collisionObject->getUserPointer());
                // For a compound Bullet puts the child's index in m_triangleIndex; a plain shape
                // comes without shape info and uses owner 0.
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
                const size_t part = child >= 0 && size_t(child) < copy->owners.size() ? size_t(child) : 0;
                // Returning the current fraction without recording the hit leaves the search range
                // as it was. With the ignored object at 0.1 and a wall at 0.4, the range stays at
                // 1 and the wall is still found.
                if (under(copy->owners[part], ignore)) return m_closestHitFraction;
            }
            return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
        }
    };
    Callback callback(from, to, ray.ignore);
    world_->rayTest(from, to, callback);
    return callback.hasHit();
}

bool StockBullet::cast(const CastSphere& sphere) {
    const float length = glm::length(sphere.direction);
    if (length < 1e-6f || !(sphere.max_distance > 0.0f) || !(sphere.radius > 0.0f)) return false;
    const Vector3 end = sphere.origin + sphere.direction / length * std::min(sphere.max_distance, 1e5f);
    // A sphere looks the same however it is turned, so only the position changes along the sweep.
    const btTransform from(btQuaternion::getIdentity(), btVector3(sphere.origin.x, sphere.origin.y, sphere.origin.z));
    const btTransform to(btQuaternion::getIdentity(), btVector3(end.x, end.y, end.z));

    // Bullet's closest-hit sweep, with the shooter's colliders and triggers passed through and
    // the same groups asked as the game asks.
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        const GameObject* ignore;
        Callback(const btTransform& f, const btTransform& t, const GameObject* i, bool statics)
            : ClosestConvexResultCallback(f.getOrigin(), t.getOrigin()), ignore(i) {
            // Bullet checks both ways: the object's mask must accept the dynamic group, and the
            // object's group must be in the mask chosen here.
            m_collisionFilterGroup = bullet_parts::kDynamic;
            m_collisionFilterMask = statics ? int(bullet_parts::kStatic)
                                            : bullet_parts::kDynamic | bullet_parts::kKinematic | bullet_parts::kStatic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ClosestConvexResultCallback::needsCollision(proxy) &&
                   static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
            if (ignore) {
                const auto* copy = static_cast<const Copy*>(result.m_hitCollisionObject->getUserPointer());
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
                const size_t part = child >= 0 && size_t(child) < copy->owners.size() ? size_t(child) : 0;
                // As in the ray cast, the hit is passed over and the sweep can still reach what
                // lies behind it.
                if (under(copy->owners[part], ignore)) return m_closestHitFraction;
            }
            return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
        }
    };
    btSphereShape shape(sphere.radius);
    Callback callback(from, to, sphere.ignore, sphere.static_only);
    world_->convexSweepTest(&shape, from, to, callback);
    return callback.hasHit();
}

int StockBullet::overlap(const OverlapSphere& sphere) {
    if (!(sphere.radius > 0.0f)) return 0;
    btSphereShape shape(sphere.radius);
    // The probe is never added to the world, so it can live on the stack and does not count in
    // objects().
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sphere.center.x, sphere.center.y, sphere.center.z)));

    // Every solid object touching the probe, each once.
    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        std::vector<const btCollisionObject*> found;
        explicit Callback(const btCollisionObject* p) : probe(p) {
            m_collisionFilterGroup = bullet_parts::kDynamic;
            m_collisionFilterMask = bullet_parts::kDynamic | bullet_parts::kKinematic | bullet_parts::kStatic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ContactResultCallback::needsCollision(proxy) &&
                   static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // A positive distance is a gap between the surfaces; 0 is touching and a negative
            // value is penetration, and both of these count.
            if (point.getDistance() > 0.0f) return 0.0f;
            // Bullet may report the probe on either side of the pair.
            const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
            // One object can yield several contact points, for instance a compound touched by
            // three of its children, and still counts as one.
            if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
            return 0.0f;
        }
    };
    Callback callback(&probe);
    world_->contactTest(&probe, callback);
    return int(callback.found.size());
}
