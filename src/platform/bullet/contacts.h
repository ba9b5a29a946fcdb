#pragma once
// Contacts: the dispatcher's near callback (which pairs get Bullet's narrow phase), and the
// bridge's collection of touching pairs after a step and their delivery to behaviours
// (BulletPhysics::collect_pairs, deliver_events, in contacts.cpp).
//
// Relies on Bullet 3.24's btCollisionDispatcher: that a near callback set with
// setNearCallback is called for every overlapping pair in the collision pass, that
// defaultNearCallback is the narrow phase it replaces, that a pair's algorithm lists its
// manifolds (getAllContactManifolds), and that the dispatcher's manifolds
// (getManifoldByIndexInternal) hold the contacts after the step, with m_index0/1 naming the
// child shape of a compound.

#include <btBulletDynamicsCommon.h>

namespace bullet_parts {

void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

}  // namespace bullet_parts
