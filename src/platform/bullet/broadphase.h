#pragma once
// The broadphase: Bullet's dynamic AABB tree broadphase (btDbvtBroadphase) with a step and
// queries of its own.
//
// Relies on Bullet 3.24's btDbvtBroadphase: that its trees are m_sets[0] (moving proxies,
// where it looks for a proxy to remove) and m_sets[1] (its resting ones), that its pair cache
// is m_paircache, that btDbvtProxy keeps its leaf in `leaf` and its box in m_aabbMin/Max, and
// that btDbvt's walks (collideTTpersistentStack, rayTestInternal, collideTVNoStackAlloc) take
// a caller's stack, that the first keeps its own in m_stkStack, and on btDbvt's m_root,
// m_leaves and its nodes' parent and childs, which a move between trees relinks. The collision objects' second and third user indices are its own (the
// fast body's clear box, the proxy's tree).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "platform/bullet/bullet_common.h"

namespace bullet_parts {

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
    TreeBroadphase();
    ~TreeBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
        void* user, int group, int mask, btDispatcher* dispatcher) override;

    void destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) override;

    // Puts a proxy into the tree its group belongs to (after its group changed). A parked one
    // (no group) stays where it is.
    void sort_into_tree(btBroadphaseProxy* handle);

    // A proxy's box in the tree is its own box grown by a margin and stretched along its
    // motion by this many steps of it, so that most steps find it still inside and leave the
    // tree, and the pairs, as they are.
    static constexpr btScalar kMargin = 0.05f;
    static constexpr btScalar kStepsAhead = 8.0f;

    void setAabb(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max,
        btDispatcher*) override;

    // The objects a sweep through this box by the object could meet: those whose tree boxes
    // overlap it, that answer contacts and pass the object's filter (triggers answer none).
    // Up to `room` of them go to `found`; the count, or -1 when there are more.
    int blockers(const btDbvtVolume& box, const btCollisionObject* self, const btDbvtProxy** found, int room) const;

    // Whether the sweep of a fast body through the box `sweep` would meet nothing. What it
    // could meet is kept for `ahead`, a box holding this sweep and those of the next steps: a
    // walk through the trees finds the few objects in it it could stop at, and any other such
    // object whose tree box changes to overlap it joins them (more than a few, or a change of
    // the body's own group, and the box is walked again). Until the sweeps leave the box, they
    // need only look at those few.
    bool sweep_is_clear(btCollisionObject* body, const btDbvtVolume& sweep, const btDbvtVolume& ahead);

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
    void place(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max);

    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
        const btVector3& aabb_min, const btVector3& aabb_max) override;
    // The body whose own sweep the step's rayTest calls are for, or nullptr. Bullet's sweep of
    // a body takes only what passes the body's filter, so the trees of groups outside its mask,
    // and the families' tree when it holds only the body's own family, are not walked.
    void set_sweeper(const btCollisionObject* body) { sweeper_ = body ? body->getBroadphaseHandle() : nullptr; }
    // The same for a ray that meets only the groups of mask: a tree that holds none of them
    // (the static triggers', for a ray that passes through triggers; the moving bodies', for a
    // sweep against the still world) is not walked. A sweep's boxes grow by aabb_min/aabb_max.
    void ray_test(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, int mask,
                  const btVector3& aabb_min = btVector3(0, 0, 0), const btVector3& aabb_max = btVector3(0, 0, 0));

    void aabbTest(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback) override;
    // The same over the trees that may hold the groups of mask (as ray_test chooses them).
    void aabb_test(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback, int mask);

private:
    // The trees: Bullet's two, where it looks for proxies, and two of our own. Bodies of a
    // family (a launcher's rockets, flying one behind the other, their boxes overlapping)
    // have a tree of their own, which one of them need not walk when every proxy in it is of
    // its family: it pairs with none of them, and the walk would cost each rocket's move as
    // much as there are rockets near it, which grows with their number.
    enum Tree : int { kMoving = 0, kSolids = 1, kTriggers = 2, kFamilies = 3, kTrees = 4 };
    btDbvt& tree(int t) { return t == kTriggers ? triggers_ : t == kFamilies ? families_ : m_sets[t]; }
    const btDbvt& tree(int t) const { return t == kTriggers ? triggers_ : t == kFamilies ? families_ : m_sets[t]; }
    static int group_of_tree(int t) { return t == kSolids ? kStatic : t == kTriggers ? kStaticTrigger : 0; }
    static bool moving_tree(int t) { return t == kMoving || t == kFamilies; }
    // Whether tree t may hold an object of the groups of mask.
    static bool tree_may_hold(int t, int mask);

    // The collision object's third user index tells the tree its proxy is in, and for the
    // families' tree the family it was counted under: tree + 4 x family.
    static int tree_of(const btDbvtProxy* proxy) {
        const int t = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3();
        return t < 0 ? kMoving : t & 3;
    }
    static int counted_family(const btDbvtProxy* proxy) {
        const int t = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3();
        return t < 0 ? 0 : t >> 2;
    }
    void move(btDbvtProxy* proxy, int to, int family = 0) {
        const int from = tree_of(proxy);
        if (from == to && (to != kFamilies || counted_family(proxy) == family)) return;
        if (from == kFamilies) uncount(counted_family(proxy));
        transplant(tree(from), tree(to), proxy->leaf);
        if (to == kFamilies) count(family);
        static_cast<btCollisionObject*>(proxy->m_clientObject)->setUserIndex3(to + 4 * (to == kFamilies ? family : 0));
    }

    // Moves a leaf from one tree to another with the nodes it has: btDbvt's remove and insert
    // would free its leaf and its parent and make new ones, an allocation or two a move. The
    // parent it leaves behind goes with it as its parent in the other tree, or to spare_nodes_
    // when the other tree needs none (and one comes from there when it needs one it did not
    // bring), so a move allocates nothing.
    void transplant(btDbvt& from, btDbvt& to, btDbvtNode* leaf);
    btAlignedObjectArray<btDbvtNode*> spare_nodes_;  // made at construction; Bullet's allocator

    // Who is in the families' tree: how many, and how many of them are of first_family_.
    int family_members_ = 0, first_family_ = 0, of_first_family_ = 0;
    void count(int family) {
        if (family_members_++ == 0) {
            first_family_ = family;
            of_first_family_ = 0;
        }
        of_first_family_ += family == first_family_;
    }
    void uncount(int family) {
        --family_members_;
        of_first_family_ -= family == first_family_;
    }
    // Whether the families' tree holds no proxy that a proxy of this family could pair with.
    bool families_tree_all_of(int family) const {
        return family > 0 && (family_members_ == 0 || (family == first_family_ && of_first_family_ == family_members_));
    }
    btDbvt families_;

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
        return static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse() && may_pair(proxy, own);
    }

    // A proxy's tree box or group changed: it joins the clear boxes of others it now overlaps,
    // and its own box is walked again if asked.
    void spoil_clear_boxes(const btDbvtProxy* proxy, bool own_too);

    // The proxy of this object goes: its clear box, and its place in the others'.
    void forget_clear_box(btCollisionObject* object);

    btAlignedObjectArray<ClearBox> clear_;
    unsigned step_ = 0;
    // The family every clear box's body is of (the rockets of one launcher): a proxy of that
    // family can stop none of them, so its moves need no look through the boxes, which would
    // cost each rocket's move a walk through every other rocket's box. kMixed when they are
    // of several, or of none, or not known since a group changed.
    static constexpr int kNoBoxes = -2, kMixed = -1;
    int clear_family_ = kNoBoxes;
    void note_clear_family(const btCollisionObject* body) {
        const int family = body->getBroadphaseHandle()->m_collisionFilterGroup >> kFamilyShift;
        if (clear_family_ == kNoBoxes)
            clear_family_ = family > 0 ? family : kMixed;
        else if (clear_family_ != family)
            clear_family_ = kMixed;
    }

    btDbvt triggers_;
    int added_[kTrees] = {0, 0, 0, 0};  // proxies new to a static tree since the last step
    static constexpr int kRebuildAfter[kTrees] = {0, 64, 4, 0};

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
    const btBroadphaseProxy* sweeper_ = nullptr;
};

}  // namespace bullet_parts
