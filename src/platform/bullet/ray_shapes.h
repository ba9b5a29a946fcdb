#pragma once
// A ray or a swept sphere against one collision object, worked out in closed form for the
// shapes the game makes (boxes, spheres, capsules and compounds of them) instead of Bullet's
// general convex casts, iterative searches that cost a few thousand instructions a shape. The
// answers are Bullet's: for a ray, the first point where it enters the shape's surface (a
// box's corners sharp, its margin inside its extents), nothing for a ray that starts inside;
// a hit only when it comes before the callback's closest so far; compound children reported
// with their index, as Bullet's compound tests report them.
//
// Relies on Bullet 3.24's ray and sweep callbacks (LocalRayResult, LocalConvexResult and the
// child index in LocalShapeInfo::m_triangleIndex) and on its shapes' margins: a box's margin
// lies inside its half extents, a sphere's and a capsule's margin is their radius.

#include <btBulletCollisionCommon.h>

namespace bullet_parts {

// The ray against object's shape, told to callback as btCollisionWorld::rayTestSingle tells
// it. False, and nothing told, when the shape (or a compound's child) is of another kind: the
// caller asks Bullet then.
bool ray_test_object(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                     btCollisionWorld::RayResultCallback& callback);

// A sphere of radius radius swept from `from` to `to` (its centre, world) against object's
// shape, told to callback as btCollisionWorld::objectQuerySingle tells it: the share of the
// way where it first touches, the touched point on the shape and the normal out of it there.
// As in Bullet's conservative test, a sphere that starts touching is stopped at once (share 0)
// if it moves in, and goes free if it moves out (the shortest way out from deep inside). Boxes are rounded by their margin here, as
// Bullet's sweeps see them. False, and nothing told, for shapes of other kinds.
bool sphere_sweep_object(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionObject& object,
                         btCollisionWorld::ConvexResultCallback& callback);

}  // namespace bullet_parts
