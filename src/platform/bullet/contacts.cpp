#include "platform/bullet/contacts.h"

#include <algorithm>

#include "platform/bullet/bullet_records.h"

using namespace bullet_parts;

namespace bullet_parts {

// The narrow phase of a pair, only while the two objects' own boxes meet: the tree pairs them
// by their stretched boxes, well before they can touch. Apart, no contact can be within the
// breaking distance (each box holds it already), so the pair's contacts are dropped, as the
// narrow phase would.
//
// A capsule near a box (a rocket at a wall or a car) takes Bullet a search for the closest
// points every step. When a face of the box keeps the capsule's axis, less its radius, farther
// than the pair's breaking distance, no contact can come of it: the search would only refresh
// the contacts the pair already has, which is then all that is done.
static bool capsule_clear_of_box(const btCollisionObject* capsule, const btCollisionObject* box, btScalar reach) {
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

namespace {
// The manifolds of the pair being looked at, kept with room made when the program starts: no
// allocation per pair, nor at the first one. A pair has one, or one a part of a compound.
struct PairManifolds {
    PairManifolds() { list.reserve(16); }
    btManifoldArray list;
} g_pair_manifolds;
}  // namespace

void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    btManifoldArray& manifolds = g_pair_manifolds.list;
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

}  // namespace bullet_parts

// ---- Pairs after a step -------------------------------------------------------------------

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

GameObject* BulletPhysics::object_of(const btCollisionObject& object, int child) const {
    const ColliderRecord* record = collider_of(&object, child);
    return record ? record->object : nullptr;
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
