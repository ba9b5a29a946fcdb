#pragma once
// What the parts of the physics backend share: the broadphase groups and what each pairs
// with, what a collision object's user fields hold, conversions, and the Bullet version the
// parts were written against.
//
// The broadphase, the dynamics world and the near callback override Bullet's passes and read
// its members (btDbvtBroadphase::m_sets, btDiscreteDynamicsWorld::m_nonStaticRigidBodies and
// m_predictiveManifolds, the *Internal passes, btCollisionDispatcher::defaultNearCallback)
// as Bullet 3.24 has them; another version may rename, reorder or change them, so a build
// against another one stops here, and a program that loads another library at run time
// refuses to start its physics (bullet_version_problem).

#include <cstdint>
#include <cstring>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "platform/scene/game_object.h"

#define SHIFTBOT_BULLET_VERSION 324
static_assert(BT_BULLET_VERSION == SHIFTBOT_BULLET_VERSION,
              "the physics backend overrides Bullet 3.24's broadphase, dynamics world and near callback; "
              "check platform/bullet against this Bullet version's sources before changing the expected one");

namespace bullet_parts {

// "" when the Bullet library loaded (library, from btGetVersion) is the one the headers and
// the overrides are for (headers, BT_BULLET_VERSION); else the one line that says why not.
std::string bullet_version_problem(int headers, int library);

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

inline int mask_of(int group) {
    switch (group) {
        case kDynamic: return kEverything;
        case kKinematic: return kDynamic | kBodyTrigger | kStaticTrigger;
        case kStatic: return kDynamic | kBodyTrigger;
        case kBodyTrigger: return kEverything;
        case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger;
        default: return 0;
    }
}

// A body's proxy carries its family (Rigidbody::family) above the group bits; masks never have
// those bits, so Bullet's own group test reads only the kinds.
constexpr int kFamilyShift = 8;
constexpr uint32_t kFamilyBits = 0x7fffffu;
inline int family_bits(uint32_t family) { return int((family & kFamilyBits) << kFamilyShift); }

// Whether two proxies may pair: their groups and masks meet, and they are not of one family.
inline bool may_pair(int group0, int mask0, int group1, int mask1) {
    const int family0 = group0 >> kFamilyShift, family1 = group1 >> kFamilyShift;
    return (group0 & mask1) && (group1 & mask0) && (family0 == 0 || family0 != family1);
}
inline bool may_pair(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return may_pair(a->m_collisionFilterGroup, a->m_collisionFilterMask, b->m_collisionFilterGroup,
                    b->m_collisionFilterMask);
}

// Bullet's pair test with families: the pair cache's filter, so that neither the broadphase
// nor a fast body's sweeps pair two bodies of one family.
struct FamilyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override { return may_pair(a, b); }
};

// What a Bullet collision object's user pointer points at.
enum UserKind : int { kNone = 0, kBodyObject = 1, kSoloObject = 2 };

enum class ShapeKind { Box, Sphere, Capsule, Other };

inline btVector3 to_bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 from_bt(const btVector3& v) { return Vector3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion to_bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion from_bt(const btQuaternion& q) { return Quaternion(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

// The same three numbers, to the bit.
inline bool same_bits(const btVector3& a, const btVector3& b) { return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0; }

inline btTransform pose_of(const Vector3& position, const Quaternion& rotation) {
    return btTransform(to_bt(rotation), to_bt(position));
}

inline bool usable(const GameObject* object) { return object->active_in_hierarchy() && !object->removal_pending(); }

// The world scale of an object: the lengths of its world matrix's axes.
inline Vector3 world_scale(const Transform* t) {
    const glm::mat4 m = t->local_to_world();
    return Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
}

// Where parked objects wait: far below the world, out of the way of every query.
inline const btVector3 kParkMin(-1.0f, -60000.0f, -1.0f);
inline const btVector3 kParkMax(1.0f, -59998.0f, 1.0f);

}  // namespace bullet_parts
