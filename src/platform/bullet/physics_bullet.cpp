#include "platform/bullet/physics_bullet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>


namespace {

// Broadphase groups. Kinematic bodies and static colliders never touch each other (nothing
// would move), triggers touch anything that has a body.
enum Group : int {
    kDynamic = 1 << 0,
    kKinematic = 1 << 1,
    kStatic = 1 << 2,
    kBodyTrigger = 1 << 3,    // a trigger that moves with a body
    kStaticTrigger = 1 << 4,  // a trigger without a body
};
constexpr int kEverything = kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;

int mask_of(int group) {
    switch (group) {
        case kDynamic: return kEverything;
        case kKinematic: return kDynamic | kBodyTrigger | kStaticTrigger;
        case kStatic: return kDynamic | kBodyTrigger;
        case kBodyTrigger: return kEverything;
        case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger;
        default: return 0;
    }
}

// What a Bullet collision object's user pointer points at.
enum UserKind : int { kNone = 0, kBodyObject = 1, kSoloObject = 2 };

enum class ShapeKind { Box, Sphere, Capsule, Other };

btVector3 to_bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 from_bt(const btVector3& v) { return Vector3(float(v.x()), float(v.y()), float(v.z())); }
btQuaternion to_bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quaternion from_bt(const btQuaternion& q) { return Quaternion(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

// The same three numbers, to the bit.
bool same_bits(const btVector3& a, const btVector3& b) { return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0; }

btTransform pose_of(const Vector3& position, const Quaternion& rotation) {
    return btTransform(to_bt(rotation), to_bt(position));
}

bool usable(const GameObject* object) { return object->active_in_hierarchy() && !object->removal_pending(); }

// The world scale of an object: the lengths of its world matrix's axes.
Vector3 world_scale(const Transform* t) {
    const glm::mat4 m = t->local_to_world();
    return Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
}

// Where parked objects wait: far below the world, out of the way of every query.
const btVector3 kParkMin(-1.0f, -60000.0f, -1.0f);
const btVector3 kParkMax(1.0f, -59998.0f, 1.0f);

// Bullet's dynamic AABB tree, with a step and queries of our own, over three trees kept
// apart for good: what moves (bodies and their triggers), static solids, and static triggers.
// Bullet's own step moves proxies that rest into its second tree and back when they move,
// which allocates tree nodes each time. The static triggers of a level are few and large (a
// level's edges, its water): among the moving proxies they would make every box of the tree
// large and every walk through it long. A moving proxy looks only into the trees of the groups
// it pairs with: a kinematic car never into the static solids'. Queries walk the trees with
// stacks kept here, so that sweeps, rays and overlaps never allocate.
class TreeBroadphase : public btDbvtBroadphase {
public:
    TreeBroadphase() { clear_.reserve(64); }

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type, void* user,
                                   int group, int mask, btDispatcher* dispatcher) override {
        btBroadphaseProxy* proxy =
            btDbvtBroadphase::createProxy(aabb_min, aabb_max, shape_type, user, group, mask, dispatcher);
        sort_into_tree(proxy);
        return proxy;
    }

    void destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) override {
        auto* proxy = static_cast<btDbvtProxy*>(handle);
        forget_clear_box(static_cast<btCollisionObject*>(proxy->m_clientObject));
        move(proxy, kMoving);  // where Bullet looks for it
        btDbvtBroadphase::destroyProxy(handle, dispatcher);
    }

    // Puts a proxy into the tree its group belongs to (after its group changed). A parked one
    // (no group) stays where it is.
    void sort_into_tree(btBroadphaseProxy* handle) {
        auto* proxy = static_cast<btDbvtProxy*>(handle);
        const int group = proxy->m_collisionFilterGroup;
        if (group == 0) return;
        spoil_clear_boxes(proxy, true);  // a new group: new things it may stop, or be stopped by
        const int wanted = group == kStatic ? kSolids : group == kStaticTrigger ? kTriggers : kMoving;
        if (wanted == tree_of(proxy)) return;
        move(proxy, wanted);
        if (wanted != kMoving) ++added_[wanted];
    }

    // A proxy's box in the tree is its own box grown by a margin and stretched along its
    // motion by this many steps of it, so that most steps find it still inside and leave the
    // tree, and the pairs, as they are.
    static constexpr btScalar kMargin = 0.05f;
    static constexpr btScalar kStepsAhead = 8.0f;

    void setAabb(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max,
                 btDispatcher*) override {
        auto* proxy = static_cast<btDbvtProxy*>(handle);
        const btVector3 motion = aabb_min - proxy->m_aabbMin;  // since the last update
        proxy->m_aabbMin = aabb_min;
        proxy->m_aabbMax = aabb_max;
        // Parked, or a body without a shape: it pairs with nothing and no query takes it, so
        // its place in the tree can wait until it has a group again.
        if (proxy->m_collisionFilterGroup == 0) return;
        const btDbvtVolume box = btDbvtVolume::FromMM(aabb_min, aabb_max);
        if (proxy->leaf->volume.Contain(box)) return;
        btDbvtVolume grown = box;
        grown.Expand(btVector3(kMargin, kMargin, kMargin));
        if (Intersect(proxy->leaf->volume, box)) grown.SignedExpand(motion * kStepsAhead);  // not a jump
        tree(tree_of(proxy)).update(proxy->leaf, grown);
        spoil_clear_boxes(proxy, false);
        // The pairs of the new box.
        struct Pairing : btDbvt::ICollide {
            btOverlappingPairCache* pairs;
            void Process(const btDbvtNode* a, const btDbvtNode* b) override {
                if (a != b)
                    pairs->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data), static_cast<btBroadphaseProxy*>(b->data));
            }
        } pairing;
        pairing.pairs = m_paircache;
        const int mask = proxy->m_collisionFilterMask;
        for (int t = 0; t < kTrees; ++t)
            if (t == kMoving || (mask & group_of_tree(t))) tree(t).collideTTpersistentStack(tree(t).m_root, proxy->leaf, pairing);
    }

    // The objects a sweep through this box by the object could meet: those whose tree boxes
    // overlap it, that answer contacts and pass the object's filter (triggers answer none).
    // Up to `room` of them go to `found`; the count, or -1 when there are more.
    int blockers(const btDbvtVolume& box, const btCollisionObject* self, const btDbvtProxy** found, int room) const {
        const btBroadphaseProxy* own = self->getBroadphaseHandle();
        const int mask = own->m_collisionFilterMask;
        constexpr int kDeepest = 128;
        const btDbvtNode* stack[kDeepest];
        int count = 0;
        for (int t : {kMoving, kSolids}) {
            if (!tree(t).m_root || (t == kSolids && !(mask & kStatic))) continue;
            int depth = 0;
            stack[depth++] = tree(t).m_root;
            while (depth > 0) {
                const btDbvtNode* node = stack[--depth];
                if (!Intersect(node->volume, box)) continue;
                if (node->isinternal()) {
                    if (depth + 2 > kDeepest) return -1;  // a tree that deep: the sweep will tell
                    stack[depth++] = node->childs[0];
                    stack[depth++] = node->childs[1];
                    continue;
                }
                const auto* proxy = static_cast<const btDbvtProxy*>(node->data);
                if (proxy->m_clientObject == self || !may_stop(proxy, self)) continue;
                if (count == room) return -1;
                found[count++] = proxy;
            }
        }
        return count;
    }

    // Whether the sweep of a fast body through the box `sweep` would meet nothing. What it
    // could meet is kept for `ahead`, a box holding this sweep and those of the next steps: a
    // walk through the trees finds the few objects in it it could stop at, and any other such
    // object whose tree box changes to overlap it joins them (more than a few, or a change of
    // the body's own group, and the box is walked again). Until the sweeps leave the box, they
    // need only look at those few.
    bool sweep_is_clear(btCollisionObject* body, const btDbvtVolume& sweep, const btDbvtVolume& ahead) {
        int i = body->getUserIndex2();
        if (i < 0 || i >= clear_.size() || clear_[i].body != body) {
            i = clear_.size();
            clear_.push_back(ClearBox{});
            clear_[i].body = body;
            clear_[i].crowded = true;
            body->setUserIndex2(i);
        }
        ClearBox& clear = clear_[i];
        clear.step = step_;
        if (clear.crowded || !clear.box.Contain(sweep)) {
            clear.box = ahead;
            clear.count = blockers(ahead, body, clear.near, ClearBox::kRoom);
            clear.crowded = clear.count < 0;
        }
        if (clear.crowded) {
            constexpr int kRoom = 8;
            const btDbvtProxy* found[kRoom];
            const int count = blockers(sweep, body, found, kRoom);
            if (count < 0) return false;
            for (int n = 0; n < count; ++n)
                if (shape_meets(found[n], sweep)) return false;
            return true;
        }
        for (int n = 0; n < clear.count; ++n)
            if (may_stop(clear.near[n], body) && Intersect(clear.near[n]->leaf->volume, sweep) &&
                shape_meets(clear.near[n], sweep))
                return false;
        return true;
    }

    // Whether the shape of a proxy's object, where it is now, comes into a sweep's box: the
    // sweep casts against the shape itself, so a shape whose box is clear of the sweep's is
    // not met, whatever its box in the tree (which runs well ahead of a moving object).
    static bool shape_meets(const btDbvtProxy* proxy, const btDbvtVolume& sweep) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        btVector3 low, high;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
        return Intersect(btDbvtVolume::FromMM(low, high), sweep);
    }

    // Puts a proxy without a group (see park) at a place in its tree, pairing it with nothing.
    void place(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max) {
        auto* proxy = static_cast<btDbvtProxy*>(handle);
        proxy->m_aabbMin = aabb_min;
        proxy->m_aabbMax = aabb_max;
        btDbvtVolume box = btDbvtVolume::FromMM(aabb_min, aabb_max);
        tree(tree_of(proxy)).update(proxy->leaf, box);
    }

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        // Clear boxes of bodies that did not sweep in the last step go.
        ++step_;
        int kept = 0;
        for (int i = 0; i < clear_.size(); ++i) {
            ClearBox& clear = clear_[i];
            if (clear.body && clear.step + 1 >= step_) {
                clear.body->setUserIndex2(kept);
                clear_[kept++] = clear;
            } else if (clear.body) {
                clear.body->setUserIndex2(-1);
            }
        }
        clear_.resize(kept);
        tree(kMoving).optimizeIncremental(1);
        // A level's worth of static proxies went in one by one: their trees are built again once.
        for (int t : {kSolids, kTriggers}) {
            if (added_[t] > kRebuildAfter[t]) tree(t).optimizeTopDown();
            added_[t] = 0;
        }
        // New pairs were found as proxies moved; those whose boxes came apart go.
        btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size();) {
            auto* a = static_cast<btDbvtProxy*>(pairs[i].m_pProxy0);
            auto* b = static_cast<btDbvtProxy*>(pairs[i].m_pProxy1);
            if (Intersect(a->leaf->volume, b->leaf->volume))
                ++i;
            else
                m_paircache->removeOverlappingPair(a, b, dispatcher);  // the last pair comes to i
        }
    }

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabb_min, const btVector3& aabb_max) override {
        struct Visit : btDbvt::ICollide {
            btBroadphaseRayCallback* callback;
            void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
        } visit;
        visit.callback = &callback;
        Stack stack(*this);
        for (int t = 0; t < kTrees; ++t)
            tree(t).rayTestInternal(tree(t).m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                                    callback.m_lambda_max, aabb_min, aabb_max, stack.nodes, visit);
    }

    void aabbTest(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback) override {
        struct Visit : btDbvt::ICollide {
            btBroadphaseAabbCallback* callback;
            void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
        } visit;
        visit.callback = &callback;
        const btDbvtVolume bounds = btDbvtVolume::FromMM(aabb_min, aabb_max);
        Stack stack(*this);
        for (int t = 0; t < kTrees; ++t) tree(t).collideTVNoStackAlloc(tree(t).m_root, bounds, stack.nodes, visit);
    }

private:
    // The trees: Bullet's two, where it looks for proxies, and one of our own.
    enum Tree : int { kMoving = 0, kSolids = 1, kTriggers = 2, kTrees = 3 };
    btDbvt& tree(int t) { return t == kTriggers ? triggers_ : m_sets[t]; }
    const btDbvt& tree(int t) const { return t == kTriggers ? triggers_ : m_sets[t]; }
    static int group_of_tree(int t) { return t == kSolids ? kStatic : t == kTriggers ? kStaticTrigger : 0; }

    // The collision object's third user index tells the tree its proxy is in.
    static int tree_of(const btDbvtProxy* proxy) {
        const int t = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3();
        return t == kSolids || t == kTriggers ? t : kMoving;
    }
    void move(btDbvtProxy* proxy, int to) {
        const int from = tree_of(proxy);
        if (from == to) return;
        const btDbvtVolume volume = proxy->leaf->volume;
        tree(from).remove(proxy->leaf);
        proxy->leaf = tree(to).insert(volume, proxy);
        static_cast<btCollisionObject*>(proxy->m_clientObject)->setUserIndex3(to);
    }

    // A box of a fast body's sweeps and every object in it the body could stop at, unless
    // crowded. Its index is in the body's second user index.
    struct ClearBox {
        static constexpr int kRoom = 4;
        btCollisionObject* body = nullptr;  // nullptr once the body left the world
        btDbvtVolume box;
        const btDbvtProxy* near[kRoom] = {};
        int count = 0;
        bool crowded = true;  // more than kRoom, or not known: walk again
        unsigned step = 0;    // the last step that asked
    };

    static bool may_stop(const btBroadphaseProxy* proxy, const btCollisionObject* body) {
        const btBroadphaseProxy* own = body->getBroadphaseHandle();
        return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse() &&
               (proxy->m_collisionFilterGroup & own->m_collisionFilterMask) &&
               (own->m_collisionFilterGroup & proxy->m_collisionFilterMask);
    }

    // A proxy's tree box or group changed: it joins the clear boxes of others it now overlaps,
    // and its own box is walked again if asked.
    void spoil_clear_boxes(const btDbvtProxy* proxy, bool own_too) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for (int i = 0; i < clear_.size(); ++i) {
            ClearBox& clear = clear_[i];
            if (clear.crowded || !clear.body) continue;
            if (clear.body == object) {
                if (own_too) clear.crowded = true;
                continue;
            }
            if (!Intersect(proxy->leaf->volume, clear.box) || !may_stop(proxy, clear.body)) continue;
            bool known = false;
            for (int n = 0; n < clear.count; ++n) known = known || clear.near[n] == proxy;
            if (known) continue;
            if (clear.count == ClearBox::kRoom)
                clear.crowded = true;
            else
                clear.near[clear.count++] = proxy;
        }
    }

    // The proxy of this object goes: its clear box, and its place in the others'.
    void forget_clear_box(btCollisionObject* object) {
        const int i = object->getUserIndex2();
        if (i >= 0 && i < clear_.size() && clear_[i].body == object) {
            clear_[i].body = nullptr;
            object->setUserIndex2(-1);
        }
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        for (int c = 0; c < clear_.size(); ++c) {
            ClearBox& clear = clear_[c];
            for (int n = 0; n < clear.count;)
                if (clear.near[n] == proxy)
                    clear.near[n] = clear.near[--clear.count];
                else
                    ++n;
        }
    }

    btAlignedObjectArray<ClearBox> clear_;
    unsigned step_ = 0;

    btDbvt triggers_;
    int added_[kTrees] = {0, 0, 0};  // proxies new to a static tree since the last step
    static constexpr int kRebuildAfter[kTrees] = {0, 64, 4};

    // The kept stack, or a fresh one for a query made from inside another query's callback.
    struct Stack {
        explicit Stack(TreeBroadphase& owner) : owner(owner), nodes(owner.busy_ ? own : owner.stack_) { owner.busy_ = true; }
        ~Stack() {
            if (&nodes == &owner.stack_) owner.busy_ = false;
        }
        TreeBroadphase& owner;
        btAlignedObjectArray<const btDbvtNode*> own;
        btAlignedObjectArray<const btDbvtNode*>& nodes;
    };
    btAlignedObjectArray<const btDbvtNode*> stack_;
    bool busy_ = false;
};

// Bullet's dynamics world, with savings that leave every result as it was (or within rounding
// of it, where said):
// - The list of the last step's predictive contacts (fast bodies about to touch something)
//   keeps its memory from step to step: Bullet's own empties it by freeing it, so that every
//   step with such a contact allocated.
// - Fast bodies sweep their motion through the world twice a step (for predictive contacts,
//   then to clamp their motion). Bullet's sweep follows a ray through the trees and tests the
//   shapes it passes; a sweep whose box overlaps no tree box of anything it could stop at, or
//   only boxes whose shapes stay clear of it, would find no hit, and is left out. Most steps of
//   a rocket in flight are such steps.
// - A body whose pose and velocities the step left as they were moves to the pose predicted
//   for it at the start of the step: the same prediction again would give the same pose.
// - Damping that would change nothing (none, or nothing to slow down) is not worked out.
// - A body that does not turn, or turns as easily about every axis (a ball, a body without a
//   shape), feels no gyroscopic torque: Bullet's implicit step works out a zero for it (to
//   the last bit, or within rounding of it), at some cost, so such bodies go without it.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, TreeBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), tree_(broadphase) {
        sweeping_.reserve(64);
        predicted_from_.reserve(256);
        still_.reserve(64);
    }

    void createPredictiveContacts(btScalar dt) override {
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
        m_predictiveManifolds.resize(0);
        // Bullet's pass predicts the motion of every body to find the fast ones; for the rest
        // it only resets the hit fraction. Only the bodies that may sweep go through it.
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
        find_sweeps(dt);
        if (sweeping_.size() > 0) createPredictiveContactsInternal(&sweeping_[0], sweeping_.size(), dt);
    }

    void integrateTransforms(btScalar dt) override {
        if (getApplySpeculativeContactRestitution()) {  // never on here: Bullet's own way
            btDiscreteDynamicsWorld::integrateTransforms(dt);
            return;
        }
        // As Bullet's: each body in turn (a sweep sees the bodies before it moved) goes to the
        // pose predicted for the step, or as far as its sweep lets it. Only the bodies whose
        // sweep may meet something go through Bullet's pass; the others get the pose predicted
        // from their motion, which is the one worked out at the start of the step when neither
        // their pose nor their velocities have changed since.
        find_sweeps(dt);
        int next_sweeping = 0;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (next_sweeping < sweeping_.size() && sweeping_[next_sweeping] == body) {
                integrateTransformsInternal(&body, 1, dt);
                ++next_sweeping;
                continue;
            }
            body->setHitFraction(1.0f);
            if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
            if (i < predicted_from_.size() && predicted_from_[i].matches(*body)) {
                body->proceedToTransform(btTransform(body->getInterpolationWorldTransform()));
            } else {
                btTransform predicted;
                body->predictIntegratedTransform(dt, predicted);
                body->proceedToTransform(predicted);
            }
        }
    }

    void predictUnconstraintMotion(btScalar dt) override {
        // As Bullet's, except that damping that would change nothing is not worked out: a
        // velocity is multiplied by (1 - damping)^dt, which leaves it as it is when the
        // damping is 0 or the velocity is. (The bridge never turns on Bullet's additional
        // damping.) What each prediction was made from is kept.
        predicted_from_.resize(m_nonStaticRigidBodies.size());
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            predicted_from_[i].body = nullptr;
            if (body->isStaticOrKinematicObject()) continue;
            const btVector3 still(0.0f, 0.0f, 0.0f);
            if ((body->getLinearDamping() != 0 && !(body->getLinearVelocity() == still)) ||
                (body->getAngularDamping() != 0 && !(body->getAngularVelocity() == still)))
                body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
            predicted_from_[i].keep(*body);
        }
    }

    void updateAabbs() override {
        // As Bullet's, except that objects without a group are passed by: they pair with
        // nothing, no query takes them, and they get their box again as they get a group.
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy && proxy->m_collisionFilterGroup == 0) continue;
            updateSingleAabb(object);
        }
    }

    void solveConstraints(btContactSolverInfo& info) override {
        const btVector3 zero(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const btVector3& inertia = body->getInvInertiaDiagLocal();
            const bool round = inertia.x() == inertia.y() && inertia.y() == inertia.z();
            if ((body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) && body->isActive() &&
                (round || body->getAngularVelocity() == zero)) {
                body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
                still_.push_back(body);
            }
        }
        btDiscreteDynamicsWorld::solveConstraints(info);
        for (int i = 0; i < still_.size(); ++i)
            still_[i]->setFlags(still_[i]->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        still_.resize(0);
    }

private:
    // Room for rounding between the box tests here and the sweep's own.
    static constexpr btScalar kSlack = 0.05f;
    // How many steps of its motion a fast body's clear box reaches ahead.
    static constexpr btScalar kStepsAhead = 8.0f;

    // Finds the bodies that may sweep this step and whose sweep could meet something
    // (sweeping_). Bullet sweeps a body when the square of its motion in the step is over its
    // threshold; what is not plainly under it is left to Bullet's own test.
    void find_sweeps(btScalar dt) {
        sweeping_.resize(0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const btScalar threshold = body->getCcdSquareMotionThreshold();
            if (threshold == 0 || !body->isActive() || body->isStaticOrKinematicObject()) continue;
            // The motion Bullet sweeps: from the pose now to the one predicted for the step,
            // whose origin moves by the linear velocity alone; the sphere it sweeps around it.
            const btVector3& from = body->getWorldTransform().getOrigin();
            const btVector3 to = from + body->getLinearVelocity() * dt;
            if ((to - from).length2() < threshold * 0.999f) continue;
            if (!body->getBroadphaseHandle()) {
                sweeping_.push_back(body);
                continue;
            }
            const btScalar reach = body->getCcdSweptSphereRadius() + kSlack;
            const btVector3 grow(reach, reach, reach);
            btVector3 low = from, high = from;
            low.setMin(to);
            high.setMax(to);
            const btDbvtVolume sweep = btDbvtVolume::FromMM(low - grow, high + grow);
            const btVector3 far = from + body->getLinearVelocity() * (dt * kStepsAhead);
            low.setMin(far);
            high.setMax(far);
            if (!tree_->sweep_is_clear(body, sweep, btDbvtVolume::FromMM(low - grow, high + grow)))
                sweeping_.push_back(body);
        }
    }

    // The pose and velocities a body's prediction for the step was made from, to the bit.
    struct PredictedFrom {
        const btRigidBody* body = nullptr;
        btTransform pose = btTransform::getIdentity();
        btVector3 linear{0.0f, 0.0f, 0.0f}, angular{0.0f, 0.0f, 0.0f};
        void keep(const btRigidBody& b) {
            body = &b;
            pose = b.getWorldTransform();
            linear = b.getLinearVelocity();
            angular = b.getAngularVelocity();
        }
        bool matches(const btRigidBody& b) const {
            const btTransform& now = b.getWorldTransform();
            return body == &b && same_bits(pose.getOrigin(), now.getOrigin()) &&
                   same_bits(pose.getBasis()[0], now.getBasis()[0]) && same_bits(pose.getBasis()[1], now.getBasis()[1]) &&
                   same_bits(pose.getBasis()[2], now.getBasis()[2]) && same_bits(linear, b.getLinearVelocity()) &&
                   same_bits(angular, b.getAngularVelocity());
        }
    };
    btAlignedObjectArray<PredictedFrom> predicted_from_;
    TreeBroadphase* tree_;
    btAlignedObjectArray<btRigidBody*> sweeping_;  // bodies whose sweep may meet something
    btAlignedObjectArray<btRigidBody*> still_;     // bodies let off the gyroscopic term
};

// The narrow phase of a pair, only while the two objects' own boxes meet: the tree pairs them
// by their stretched boxes, well before they can touch. Apart, no contact can be within the
// breaking distance (each box holds it already), so the pair's contacts are dropped, as the
// narrow phase would.
//
// A capsule near a box (a rocket at a wall or a car) takes Bullet a search for the closest
// points every step. When a face of the box keeps the capsule's axis, less its radius, farther
// than the pair's breaking distance, no contact can come of it: the search would only refresh
// the contacts the pair already has, which is then all that is done.
bool capsule_clear_of_box(const btCollisionObject* capsule, const btCollisionObject* box, btScalar reach) {
    const auto* c = static_cast<const btCapsuleShape*>(capsule->getCollisionShape());
    const auto* b = static_cast<const btBoxShape*>(box->getCollisionShape());
    btVector3 half(0.0f, 0.0f, 0.0f);
    half[c->getUpAxis()] = c->getHalfHeight();
    const btTransform to_box = box->getWorldTransform().inverse() * capsule->getWorldTransform();
    const btVector3 p = to_box * half, q = to_box * -half;
    const btVector3 extent = b->getHalfExtentsWithMargin();
    const btScalar apart = c->getRadius() + reach;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar low = std::min(p[axis], q[axis]), high = std::max(p[axis], q[axis]);
        if (low - extent[axis] > apart || -extent[axis] - high > apart) return true;
    }
    return false;
}

// Room for rounding in the test above.
constexpr btScalar kClearSlack = 0.005f;

void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    static btManifoldArray manifolds;  // kept: no allocation per pair
    if (TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) {
        const auto* first = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* second = static_cast<const btCollisionObject*>(b->m_clientObject);
        const int type0 = first->getCollisionShape()->getShapeType(), type1 = second->getCollisionShape()->getShapeType();
        const bool capsule_and_box = (type0 == CAPSULE_SHAPE_PROXYTYPE && type1 == BOX_SHAPE_PROXYTYPE) ||
                                     (type0 == BOX_SHAPE_PROXYTYPE && type1 == CAPSULE_SHAPE_PROXYTYPE);
        if (capsule_and_box && pair.m_algorithm && info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            if (manifolds.size() == 1) {
                btPersistentManifold* m = manifolds[0];
                const bool capsule_first = type0 == CAPSULE_SHAPE_PROXYTYPE;
                if (!dispatcher.needsCollision(first, second)) return;  // Bullet would do nothing either
                if (capsule_clear_of_box(capsule_first ? first : second, capsule_first ? second : first,
                                         m->getContactBreakingThreshold() + kClearSlack)) {
                    if (m->getNumContacts() > 0)
                        m->refreshContactPoints(m->getBody0()->getWorldTransform(), m->getBody1()->getWorldTransform());
                    return;
                }
            }
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    if (!pair.m_algorithm) return;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

}  // namespace

// The settings a collider's shape was made from; a change means a new shape.
struct ShapeSettings {
    ShapeKind kind = ShapeKind::Other;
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

    uint32_t id = 0;
    size_t index = 0;  // place in colliders_
    Ref<Collider> ref;
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    ShapeSettings made_from;
    Vector3 made_at_scale{1.0f};
    std::unique_ptr<btCollisionShape> shape;
    BodyRecord* body = nullptr;         // the body it moves with, or nullptr: static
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

    size_t index = 0;  // place in bodies_
    Ref<Rigidbody> ref;
    Rigidbody* rigidbody = nullptr;
    GameObject* object = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btEmptyShape> empty;         // the shape while it has no solid collider
    std::unique_ptr<btCompoundShape> compound;   // the shape for several or offset colliders
    std::vector<ColliderRecord*> members;        // every collider that moves with it
    std::vector<ColliderRecord*> solids;         // the members in its shape, in shape order
    // Where Bullet's body sits in the object's frame: a lone collider's own pose (its centre
    // is the centre of mass), identity for a compound or no collider.
    btTransform offset = btTransform::getIdentity();
    btTransform offset_inverse = btTransform::getIdentity();
    bool shape_dirty = true;
    bool in_world = false;  // simulated (otherwise parked, once added)
    bool added = false;     // in Bullet's world
    // The settings last given to Bullet.
    float mass = -1.0f;
    float drag = -1.0f;
    float angular_drag = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool freeze_rotation = false;
    // The local pose last given to the transform, and, when the step wrote it, the pose of
    // Bullet's body it came from: the same pose again needs no writing.
    bool written = false;
    Vector3 written_position{0.0f};
    Quaternion written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool written_by_step = false;
    btTransform written_from = btTransform::getIdentity();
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

BulletPhysics::BulletPhysics(Engine& engine, const Vector3& gravity)
    : engine_(engine),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<TreeBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), static_cast<TreeBroadphase*>(broadphase_.get()), solver_.get(),
                                             configuration_.get())),
      statics_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get())) {
    world_->setGravity(to_bt(gravity));
    dispatcher_->setNearCallback(&near_callback);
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
            if (auto* col = dynamic_cast<Collider*>(component.get()); col && col->physics_record)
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
        record = spare_colliders_.back();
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
        if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->physics_record)
            drop_body(static_cast<BodyRecord*>(rb->physics_record));
    for (const auto& component : object->components())
        if (auto* col = dynamic_cast<Collider*>(component.get()); col && col->physics_record)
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
    if (kinematic_changed) refresh_proxy(body);  // kinematic bodies pair with other groups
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
    if (body.added) {
        unpark(b, group, hollow ? 0 : mask_of(group));
    } else {
        world_->addRigidBody(&b, group, hollow ? 0 : mask_of(group));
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
        // Static for the world's loops over its bodies, which then pass it by.
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    }
}

void BulletPhysics::unpark(btCollisionObject& object, int group, int mask) {
    if (btRigidBody* body = btRigidBody::upcast(&object))
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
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
        if (active && body.shape_dirty) rebuild_shape(body);
        if (body.mass != rb->mass || body.kinematic != rb->is_kinematic || body.gravity != rb->use_gravity ||
            body.drag != rb->drag || body.angular_drag != rb->angular_drag || body.freeze_rotation != rb->freeze_rotation)
            apply_settings(body);
        if (active != body.in_world) set_in_world(body, active);
        if (!active) continue;

        btRigidBody& b = *body.body;
        if (body.moved) {
            body.moved = false;
            const Transform* t = body.object->transform();
            const btTransform pose = pose_of(t->position(), t->rotation()) * body.offset;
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
        const btTransform pose = b.getWorldTransform() * body->offset_inverse;
        Transform* t = body->object->transform();
        // A position or rotation the transform already has from the same pose of the body
        // (a body going straight keeps its rotation) is left as it is. With a parent, its
        // local pose depends on the parent's too.
        const bool same_source = body->written_by_step && !t->parent();
        if (!(same_source && same_bits(pose.getOrigin(), body->written_from.getOrigin()) &&
              t->local_position() == body->written_position)) {
            t->set_position(from_bt(pose.getOrigin()));
            body->written_position = t->local_position();
        }
        const btMatrix3x3& basis = pose.getBasis();
        const btMatrix3x3& was = body->written_from.getBasis();
        if (!(same_source && same_bits(basis[0], was[0]) && same_bits(basis[1], was[1]) && same_bits(basis[2], was[2]) &&
              t->local_rotation() == body->written_rotation)) {
            t->set_rotation(from_bt(pose.getRotation()));
            body->written_rotation = t->local_rotation();
        }
        body->written_from = pose;
        body->written_by_step = true;
        body->rigidbody->write_back(from_bt(b.getLinearVelocity()), from_bt(b.getAngularVelocity()));
    }
    writing_back_ = false;
}

BulletPhysics::ColliderRecord* BulletPhysics::collider_of(const btCollisionObject* object, int child) const {
    void* p = object->getUserPointer();
    if (!p) return nullptr;
    if (object->getUserIndex() == kSoloObject) return static_cast<ColliderRecord*>(p);
    if (object->getUserIndex() != kBodyObject) return nullptr;
    const BodyRecord* body = static_cast<const BodyRecord*>(p);
    if (body->solids.empty()) return nullptr;
    if (child >= 0 && size_t(child) < body->solids.size()) return body->solids[size_t(child)];
    return body->solids[0];
}

void BulletPhysics::collect_pairs() {
    touching_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        ColliderRecord* a = collider_of(m->getBody0(), p.m_index0);
        ColliderRecord* b = collider_of(m->getBody1(), p.m_index1);
        if (!a || !b || a == b) continue;
        if (a->body && a->body == b->body) continue;  // a body's own trigger
        Vector3 normal = from_bt(p.m_normalWorldOnB);  // from body1 towards body0
        if (a->id > b->id) {
            std::swap(a, b);
            normal = -normal;
        }
        PairContact contact;
        contact.key = (uint64_t(a->id) << 32) | b->id;
        contact.a = a;
        contact.b = b;
        contact.point = from_bt(p.getPositionWorldOnB());
        contact.normal_on_a = normal;
        contact.trigger = a->made_from.is_trigger || b->made_from.is_trigger;
        touching_.push_back(contact);
    }
    auto by_key = [](const PairContact& x, const PairContact& y) { return x.key < y.key; };
    std::sort(touching_.begin(), touching_.end(), by_key);
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const PairContact& x, const PairContact& y) { return x.key == y.key; }),
                    touching_.end());
    for (const PairContact& contact : touching_)
        if (!std::binary_search(touched_before_.begin(), touched_before_.end(), contact, by_key))
            events_.push_back(Event{contact, Ref<Collider>(contact.a->collider), Ref<Collider>(contact.b->collider)});
    touching_.swap(touched_before_);
}

// ---- Delivery ---------------------------------------------------------------------------

void BulletPhysics::deliver_events() {
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event& event = events_[i];
        if (!event.a.get() || !event.b.get()) continue;
        deliver(event, true);
        deliver(event, false);
    }
    // What the contacts made (wrecks, explosions) is taken in now, in the frame that made it.
    if (!events_.empty()) take_new_components();
    events_.clear();
}

void BulletPhysics::deliver(const Event& event, bool to_a) {
    const ColliderRecord& self = to_a ? *event.pair.a : *event.pair.b;
    const ColliderRecord& other = to_a ? *event.pair.b : *event.pair.a;
    if (!usable(self.object) || !usable(other.object)) return;  // hidden by an earlier event

    Collision collision;
    collision.game_object = other.object;
    collision.collider = other.collider;
    collision.rigidbody = other.body ? other.body->rigidbody : nullptr;
    collision.point = event.pair.point;
    collision.normal = to_a ? event.pair.normal_on_a : -event.pair.normal_on_a;
    const Vector3 own = self.body ? self.body->rigidbody->velocity() : Vector3(0.0f);
    const Vector3 theirs = collision.rigidbody ? collision.rigidbody->velocity() : Vector3(0.0f);
    collision.relative_velocity = own - theirs;

    GameObject* receivers[2] = {self.object, self.body && self.body->object != self.object ? self.body->object : nullptr};
    for (GameObject* receiver : receivers) {
        if (!receiver) continue;
        // Components may be added while we call them: walk by index.
        for (size_t c = 0; c < receiver->components().size(); ++c) {
            auto* behaviour = dynamic_cast<Behaviour*>(receiver->components()[c].get());
            if (!behaviour || !behaviour->is_active_and_enabled()) continue;
            if (!event.a.get() || !event.b.get() || !usable(other.object)) return;
            if (event.pair.trigger)
                behaviour->on_trigger_enter(*other.collider);
            else
                behaviour->on_collision_enter(collision);
        }
    }
}

// ---- Queries ----------------------------------------------------------------------------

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
    Callback callback(this, ignore, to_bt(origin), to_bt(to));
    world_->rayTest(to_bt(origin), to_bt(to), callback);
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
    btSphereShape sphere(radius);
    Callback callback(this, ignore, static_only);
    world_->convexSweepTest(&sphere, pose_of(origin, math::identity()), pose_of(to, math::identity()), callback);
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
