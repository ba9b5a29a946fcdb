/*
 * Finds which bodies' boxes overlap and answers ray and box queries, building on Bullet's
 * btDbvtBroadphase. Proxies are spread over several trees by collision group, so a walk can pass
 * by a whole tree that its mask rules out. setAabb updates leaves and adds pairs;
 * calculateOverlappingPairs drops pairs that came apart and tidies the trees. Beside them it keeps
 * clear boxes: for a sweeping body, a region and the few proxies that may stop it there. Moves,
 * group changes and removals have to update these, and a body's user index 2 holds its slot in
 * clear_.
 */
#include "platform/bullet/broadphase.h"

namespace bullet_parts {

namespace {
// Hands each leaf a tree walk meets to a broadphase callback.
struct LeafVisit : btDbvt::ICollide {
    btBroadphaseAabbCallback* callback;
    explicit LeafVisit(btBroadphaseAabbCallback& c) : callback(&c) {}
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};
}  // namespace

// A moving tree mixes groups, so it is walked if the mask has any of the three moving bits; a
// static tree holds one group and is tested for that bit. This rules out whole trees only: leaves
// of other groups can still reach the callback.
bool TreeBroadphase::tree_may_hold(int t, int mask) {
    const bool moving = (mask & (kDynamic | kKinematic | kBodyTrigger)) != 0;
    return moving_tree(t) ? moving : (mask & group_of_tree(t)) != 0;
}

namespace {
// How far apart two boxes' centres are, along the axes added up.
btScalar centre_distance(const btDbvtVolume& a, const btDbvtVolume& b) {
    // Min plus max is twice the centre, so the result is twice the distance, which does not matter
    // for comparing. On one axis, boxes 0..2 and 4..6 give |2 - 10| = 8 for centres 4 apart.
    const btVector3 d = (a.Mins() + a.Maxs()) - (b.Mins() + b.Maxs());
    return btFabs(d.x()) + btFabs(d.y()) + btFabs(d.z());
}

btDbvtVolume merged(const btDbvtVolume& a, const btDbvtVolume& b) {
    btDbvtVolume m;
    Merge(a, b, m);
    return m;
}

// Each node from this one up holds its children's boxes again.
void refit_from(btDbvtNode* node) {
    // Starts at an internal node, since both children are read, and runs to the root. Children
    // must already be linked and have their own boxes right.
    for (; node; node = node->parent) node->volume = merged(node->childs[0]->volume, node->childs[1]->volume);
}

constexpr int kSpareNodes = 16;  // one a tree is all a move ever takes; the rest is room
}  // namespace

TreeBroadphase::TreeBroadphase() {
    clear_.reserve(64);
    stack_.reserve(256);
    // The pair walks' stacks, which Bullet grows on first use.
    for (int t = 0; t < kTrees; ++t) tree(t).m_stkStack.reserve(512);
    // Allocated as Bullet allocates its nodes, aligned to 16 bytes, because a spare put into a
    // tree is later freed by that tree.
    for (int i = 0; i < kSpareNodes; ++i) spare_nodes_.push_back(new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode());
}

TreeBroadphase::~TreeBroadphase() {
    // Only the nodes in the pool are freed here; those linked into a tree belong to it.
    for (int i = 0; i < spare_nodes_.size(); ++i) btAlignedFree(spare_nodes_[i]);
}

// Relinks the leaf node itself instead of removing and inserting it, so the proxy's leaf pointer
// stays valid and nothing is allocated while spares last. A tree of n leaves has n - 1 internal
// nodes: leaving a tree normally frees one, and joining a tree that is not empty uses one.
void TreeBroadphase::transplant(btDbvt& from, btDbvt& to, btDbvtNode* leaf) {
    // Out of the first tree: its sibling takes its parent's place.
    if (btDbvtNode* parent = leaf->parent) {
        btDbvtNode* sibling = parent->childs[parent->childs[0] == leaf ? 1 : 0];
        btDbvtNode* above = parent->parent;
        sibling->parent = above;
        if (above) {
            above->childs[above->childs[0] == parent ? 0 : 1] = sibling;
            // The boxes above still include the departed leaf; without this they would stay too
            // large and walks would enter them for nothing.
            refit_from(above);
        } else {
            from.m_root = sibling;
        }
        spare_nodes_.push_back(parent);
    } else {
        // The leaf was the whole tree, so there is no internal node to hand back.
        from.m_root = nullptr;
    }
    // Bullet's own insert and remove are bypassed here, so the leaf counts of both trees are kept
    // by hand.
    --from.m_leaves;
    leaf->parent = nullptr;

    // Into the other: beside the leaf found by going down, at each node, the side whose box
    // is centred nearer the leaf's (so that near boxes share branches, which walks pass by).
    ++to.m_leaves;
    if (!to.m_root) {
        to.m_root = leaf;
        return;
    }
    btDbvtNode* sibling = to.m_root;
    while (sibling->isinternal()) {
        // The descent goes on until it reaches a leaf; on equal distances it takes child 0.
        const btScalar far0 = centre_distance(sibling->childs[0]->volume, leaf->volume);
        const btScalar far1 = centre_distance(sibling->childs[1]->volume, leaf->volume);
        sibling = sibling->childs[far1 < far0 ? 1 : 0];
    }
    btDbvtNode* parent = nullptr;
    if (spare_nodes_.size() > 0) {
        parent = spare_nodes_[spare_nodes_.size() - 1];
        spare_nodes_.pop_back();
    } else {
        parent = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();  // never so far
    }
    // Read before sibling->parent is overwritten: the new node has to take the sibling's old place
    // under it, or become the root.
    btDbvtNode* above = sibling->parent;
    parent->parent = above;
    parent->childs[0] = sibling;
    parent->childs[1] = leaf;
    sibling->parent = parent;
    leaf->parent = parent;
    if (above) {
        above->childs[above->childs[0] == sibling ? 0 : 1] = parent;
    } else {
        to.m_root = parent;
    }
    // The new parent has no box of its own yet. The refit gives it one from its two children, then
    // widens its ancestors to take in the leaf.
    refit_from(parent);
}

btBroadphaseProxy* TreeBroadphase::createProxy(const btVector3& aabb_min, const btVector3& aabb_max,
    int shape_type, void* user, int group, int mask, btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabb_min, aabb_max, shape_type, user, group, mask, dispatcher);
    // Bullet puts each new proxy into its first tree whatever its group, so it is moved to its
    // proper tree afterwards.
    sort_into_tree(proxy);
    return proxy;
}

void TreeBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    // Must come while the proxy still exists: clear boxes keep plain pointers to proxies, and one
    // left behind would be followed by the next sweep.
    forget_clear_box(static_cast<btCollisionObject*>(proxy->m_clientObject));
    move(proxy, kMoving);  // where Bullet looks for it
    btDbvtBroadphase::destroyProxy(handle, dispatcher);
}

void TreeBroadphase::sort_into_tree(btBroadphaseProxy* handle) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    const int group = proxy->m_collisionFilterGroup;
    // A proxy without a group keeps its present place; it is sorted once it gets one.
    if (group == 0) return;
    // Its own clear box, if it has one, is of its new family now.
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int own = object->getUserIndex2();
    // The slot number alone proves nothing, as slots are renumbered and dropped, so the entry must
    // also name this body.
    if (own >= 0 && own < clear_.size() && clear_[own].body == object && (group >> kFamilyShift) != clear_family_)
        clear_family_ = kMixed;
    spoil_clear_boxes(proxy, true);  // a new group: new things it may stop, or be stopped by
    const int family = group >> kFamilyShift;
    // The two static groups must match exactly. Of the rest, a group with bits at kFamilyShift or
    // above goes to the families tree, and one without goes to the moving tree.
    const int wanted = group == kStatic ? kSolids : group == kStaticTrigger ? kTriggers : family > 0 ? kFamilies : kMoving;
    // Within the families tree a proxy must also be counted under its present family, so a change
    // from one family to another still goes through move.
    if (wanted == tree_of(proxy) && (wanted != kFamilies || counted_family(proxy) == family)) return;
    move(proxy, wanted, family);
    // Counts arrivals in the static trees since the last calculateOverlappingPairs, which decides
    // there whether to rebuild them.
    if (!moving_tree(wanted)) ++added_[wanted];
}

void TreeBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max,
    btDispatcher*) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    const btVector3 motion = aabb_min - proxy->m_aabbMin;  // since the last update
    proxy->m_aabbMin = aabb_min;
    proxy->m_aabbMax = aabb_max;
    // Parked, or a body without a shape: it pairs with nothing and no query takes it, so
    // its place in the tree can wait until it has a group again.
    if (proxy->m_collisionFilterGroup == 0) return;
    const btDbvtVolume box = btDbvtVolume::FromMM(aabb_min, aabb_max);
    // The leaf's box is larger than the body's, so small moves end here with no tree work. No pair
    // is missed: pairs were sought for the whole leaf box when it was last set.
    if (proxy->leaf->volume.Contain(box)) return;
    btDbvtVolume grown = box;
    grown.Expand(btVector3(kMargin, kMargin, kMargin));
    // Stretches the box only on the side the body moves towards: a motion of +0.1 in x raises the
    // maximum x by 0.1 times kStepsAhead and leaves the minimum. After a jump the motion says
    // nothing about the next step and would make a huge box.
    if (Intersect(proxy->leaf->volume, box)) grown.SignedExpand(motion * kStepsAhead);  // not a jump
    tree(tree_of(proxy)).update(proxy->leaf, grown);
    // After the tree update, because the leaf's new box is what gets compared with the clear
    // boxes.
    spoil_clear_boxes(proxy, false);
    // The pairs of the new box.
    struct Pairing : btDbvt::ICollide {
        btOverlappingPairCache* pairs;
        void Process(const btDbvtNode* a, const btDbvtNode* b) override {
            // The proxy's own leaf is in one of the trees walked, so it meets itself.
            if (a != b)
                pairs->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data),
                    static_cast<btBroadphaseProxy*>(b->data));
        }
    } pairing;
    pairing.pairs = m_paircache;
    const int mask = proxy->m_collisionFilterMask;
    const int family = proxy->m_collisionFilterGroup >> kFamilyShift;
    for (int t = 0; t < kTrees; ++t) {
        // If the tree holds nothing but this proxy's own family, the walk is left out.
        if (t == kFamilies && families_tree_all_of(family)) continue;
        if (moving_tree(t) || (mask & group_of_tree(t))) tree(t).collideTTpersistentStack(tree(t).m_root,
            proxy->leaf, pairing);
    }
}

// Collects the proxies whose leaf boxes touch box and that may stop self, which needs a broadphase
// handle. Returns their number, or -1 for "cannot tell", when there are more than room or a tree
// is too deep. The trigger tree is not walked.
int TreeBroadphase::blockers(const btDbvtVolume& box, const btCollisionObject* self, const btDbvtProxy** found,
    int room) const {
    const btBroadphaseProxy* own = self->getBroadphaseHandle();
    const int mask = own->m_collisionFilterMask;
    constexpr int kDeepest = 128;
    const btDbvtNode* stack[kDeepest];
    int count = 0;
    const int family = own->m_collisionFilterGroup >> kFamilyShift;
    for (int t : {kMoving, kFamilies, kSolids}) {
        if (!tree(t).m_root || (t == kSolids && !(mask & kStatic))) continue;
        if (t == kFamilies && families_tree_all_of(family)) continue;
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
            // Checked before storing: with room for 8, eight proxies are a full answer and the
            // ninth gives -1.
            if (count == room) return -1;
            found[count++] = proxy;
        }
    }
    return count;
}

// True means nothing found can stop body within sweep; false may also mean the answer was not
// worked out. ahead has to contain sweep, because the list gathered for ahead is then used to
// answer for sweep, and for later sweeps that stay inside it.
bool TreeBroadphase::sweep_is_clear(btCollisionObject* body, const btDbvtVolume& sweep, const btDbvtVolume& ahead) {
    int i = body->getUserIndex2();
    if (i < 0 || i >= clear_.size() || clear_[i].body != body) {
        i = clear_.size();
        clear_.push_back(ClearBox{});
        clear_[i].body = body;
        // Marks the new entry as not filled in, so the test below gathers its list at once.
        clear_[i].crowded = true;
        body->setUserIndex2(i);
        note_clear_family(body);
    }
    ClearBox& clear = clear_[i];
    // Keeps the entry through the next calculateOverlappingPairs.
    clear.step = step_;
    if (clear.crowded || !clear.box.Contain(sweep)) {
        clear.box = ahead;
        clear.count = blockers(ahead, body, clear.near, ClearBox::kRoom);
        clear.crowded = clear.count < 0;
    }
    if (clear.crowded) {
        // ahead held too many proxies to list, so the smaller sweep box is searched directly. If
        // that fails too, the answer is false.
        constexpr int kRoom = 8;
        const btDbvtProxy* found[kRoom];
        const int count = blockers(sweep, body, found, kRoom);
        if (count < 0) return false;
        for (int n = 0; n < count; ++n)
            if (shape_meets(found[n], sweep)) return false;
        return true;
    }
    // The list may be older than this sweep: proxies may have moved away or changed group since,
    // so filter and present leaf box are tested again before the shape.
    for (int n = 0; n < clear.count; ++n)
        if (may_stop(clear.near[n], body) && Intersect(clear.near[n]->leaf->volume, sweep) &&
            shape_meets(clear.near[n], sweep))
            return false;
    return true;
}

// Sets the leaf to the exact box, without margin or stretch. Unlike setAabb it seeks no pairs and
// leaves the clear boxes as they are.
void TreeBroadphase::place(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    proxy->m_aabbMin = aabb_min;
    proxy->m_aabbMax = aabb_max;
    btDbvtVolume box = btDbvtVolume::FromMM(aabb_min, aabb_max);
    tree(tree_of(proxy)).update(proxy->leaf, box);
}

void TreeBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Clear boxes of bodies that did not sweep in the last step go.
    ++step_;
    int kept = 0;
    clear_family_ = kNoBoxes;
    for (int i = 0; i < clear_.size(); ++i) {
        ClearBox& clear = clear_[i];
        // If step_ has just become 8, an entry used at 7 stays and one used at 6 goes. Entries
        // whose body was forgotten are dropped as well.
        if (clear.body && clear.step + 1 >= step_) {
            clear.body->setUserIndex2(kept);
            note_clear_family(clear.body);
            // kept never passes i, so moving entries down overwrites none that is still to be
            // read. The body's index was changed to match just before.
            clear_[kept++] = clear;
        } else if (clear.body) {
            clear.body->setUserIndex2(-1);
        }
    }
    clear_.resize(kept);
    tree(kMoving).optimizeIncremental(1);
    tree(kFamilies).optimizeIncremental(1);
    // A level's worth of static proxies went in one by one: their trees are built again once.
    for (int t : {kSolids, kTriggers}) {
        // A full rebuild costs far more than an insertion, so a few late arrivals do not cause
        // one. The count restarts at each call.
        if (added_[t] > kRebuildAfter[t]) tree(t).optimizeTopDown();
        added_[t] = 0;
    }
    // New pairs were found as proxies moved; those whose boxes came apart go.
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size();) {
        auto* a = static_cast<btDbvtProxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<btDbvtProxy*>(pairs[i].m_pProxy1);
        // Uses the enlarged leaf boxes, as pair finding does, so a pair does not come and go while
        // bodies tremble at the edge of contact.
        if (Intersect(a->leaf->volume, b->leaf->volume))
            ++i;
        else
            m_paircache->removeOverlappingPair(a, b, dispatcher);  // the last pair comes to i
    }
}

void TreeBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
    const btVector3& aabb_min, const btVector3& aabb_max) {
    LeafVisit visit(callback);
    Stack stack(*this);
    // With a sweeper set, trees its filter rules out are skipped; without one, every tree is
    // walked.
    const int mask = sweeper_ ? sweeper_->m_collisionFilterMask : -1;
    const int family = sweeper_ ? sweeper_->m_collisionFilterGroup >> kFamilyShift : 0;
    for (int t = 0; t < kTrees; ++t) {
        if (sweeper_ && ((t == kFamilies && families_tree_all_of(family)) || (!moving_tree(t) && !(mask & group_of_tree(t)))))
            continue;
        // The callback must already hold the inverse direction, signs and length of the ray. The
        // extra box widens each node, which lets the same walk serve swept shapes.
        tree(t).rayTestInternal(tree(t).m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                                callback.m_lambda_max, aabb_min, aabb_max, stack.nodes, visit);
    }
}

// Here the caller's mask picks the trees, and sweeper_ plays no part.
void TreeBroadphase::ray_test(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, int mask,
                              const btVector3& aabb_min, const btVector3& aabb_max) {
    LeafVisit visit(callback);
    Stack stack(*this);
    for (int t = 0; t < kTrees; ++t)
        if (tree_may_hold(t, mask))
            tree(t).rayTestInternal(tree(t).m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                                    callback.m_lambda_max, aabb_min, aabb_max, stack.nodes, visit);
}

void TreeBroadphase::aabbTest(const btVector3& aabb_min, const btVector3& aabb_max,
    btBroadphaseAabbCallback& callback) {
    aabb_test(aabb_min, aabb_max, callback, kEverything);
}

void TreeBroadphase::aabb_test(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback,
                               int mask) {
    LeafVisit visit(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabb_min, aabb_max);
    Stack stack(*this);
    for (int t = 0; t < kTrees; ++t)
        if (tree_may_hold(t, mask)) tree(t).collideTVNoStackAlloc(tree(t).m_root, bounds, stack.nodes, visit);
}

// Keeps clear boxes true after proxy moved or changed group. A box it now reaches gets it added to
// the list, or is marked crowded when the list is full, which makes the next sweep gather it anew.
// Boxes it has left need nothing, since sweep_is_clear tests positions again.
void TreeBroadphase::spoil_clear_boxes(const btDbvtProxy* proxy, bool own_too) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (clear_family_ == kNoBoxes) return;
    const int family = proxy->m_collisionFilterGroup >> kFamilyShift;
    if (family > 0 && family == clear_family_) {
        // It stops none of the bodies whose boxes these are; only its own box may be spoiled.
        const int i = object->getUserIndex2();
        if (own_too && i >= 0 && i < clear_.size() && clear_[i].body == object) clear_[i].crowded = true;
        return;
    }
    for (int i = 0; i < clear_.size(); ++i) {
        ClearBox& clear = clear_[i];
        if (clear.crowded || !clear.body) continue;
        if (clear.body == object) {
            // A new group changes what may stop the body, so its list is void. A mere move is not:
            // sweep_is_clear checks for itself whether the sweep is still inside the box.
            if (own_too) clear.crowded = true;
            continue;
        }
        if (!Intersect(proxy->leaf->volume, clear.box) || !may_stop(proxy, clear.body)) continue;
        bool known = false;
        // A proxy moving about inside the box comes here repeatedly and must not fill the list
        // with copies of itself.
        for (int n = 0; n < clear.count; ++n) known = known || clear.near[n] == proxy;
        if (known) continue;
        if (clear.count == ClearBox::kRoom)
            clear.crowded = true;
        else
            clear.near[clear.count++] = proxy;
    }
}

void TreeBroadphase::forget_clear_box(btCollisionObject* object) {
    const int i = object->getUserIndex2();
    if (i >= 0 && i < clear_.size() && clear_[i].body == object) {
        // The slot is emptied, not removed: removal would shift the others and break the indices
        // their bodies hold. calculateOverlappingPairs closes the gap.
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

}  // namespace bullet_parts
