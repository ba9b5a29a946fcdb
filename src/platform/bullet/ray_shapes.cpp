#include "platform/bullet/ray_shapes.h"

#include <cmath>
#include <limits>

namespace bullet_parts {

namespace {

// Where a ray o + t d (t from 0) enters the sphere of radius r round the origin; false when
// it misses, or starts inside (no entry).
bool enter_sphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t) {
    const btScalar c = o.dot(o) - r * r;
    if (c <= btScalar(0)) return false;
    const btScalar a = d.dot(d), b = o.dot(d);
    if (b >= btScalar(0) || a <= btScalar(0)) return false;  // heading away
    const btScalar disc = b * b - a * c;
    if (disc < btScalar(0)) return false;
    t = c / (-b + std::sqrt(disc));  // the nearer root, without the cancellation of -b - sqrt
    return true;
}

// The box of half extents h round the origin; n is the face's outward normal.
bool enter_box(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    btScalar near = -std::numeric_limits<btScalar>::infinity(), far = std::numeric_limits<btScalar>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == btScalar(0)) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const btScalar inverse = btScalar(1) / d[i];
        btScalar t0 = (-h[i] - o[i]) * inverse, t1 = (h[i] - o[i]) * inverse;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near) {
            near = t0;
            axis = i;
        }
        if (t1 < far) far = t1;
        if (near > far) return false;
    }
    if (axis < 0 || near < btScalar(0)) return false;  // starts inside, or the box is behind
    t = near;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > btScalar(0) ? btScalar(-1) : btScalar(1);
    return true;
}

// The capsule along axis with a segment of half length half and radius r round the origin:
// the first entry into its side or either end's sphere.
bool enter_capsule(const btVector3& o, const btVector3& d, int axis, btScalar half, btScalar r, btScalar& t,
                   btVector3& n) {
    // Starting inside: nearer the segment than the radius.
    btVector3 nearest(0, 0, 0);
    nearest[axis] = std::fmax(-half, std::fmin(half, o[axis]));
    if ((o - nearest).length2() <= r * r) return false;
    bool found = false;
    // The side: the infinite cylinder, kept between the ends.
    btVector3 oa = o, da = d;
    oa[axis] = 0;
    da[axis] = 0;
    btScalar side;
    if (enter_sphere(oa, da, r, side)) {
        const btScalar along = o[axis] + side * d[axis];
        if (along >= -half && along <= half) {
            t = side;
            n = (oa + da * side) / r;
            found = true;
        }
    }
    for (const btScalar end : {-half, half}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        btScalar cap;
        if (enter_sphere(o - centre, d, r, cap) && (!found || cap < t)) {
            t = cap;
            n = (o - centre + d * cap) / r;
            found = true;
        }
    }
    return found;
}

}  // namespace

RayOnShape ray_on_shape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                        const btVector3& to, btScalar& fraction, btVector3& normal) {
    const int kind = shape.getShapeType();
    if (kind != BOX_SHAPE_PROXYTYPE && kind != SPHERE_SHAPE_PROXYTYPE && kind != CAPSULE_SHAPE_PROXYTYPE)
        return RayOnShape::Other;
    // In the shape's own axes.
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 o = (from - pose.getOrigin()) * basis;  // the transposed turn
    const btVector3 d = (to - from) * basis;
    btScalar t = 0;
    btVector3 n(0, 0, 0);
    bool hit = false;
    switch (kind) {
        case BOX_SHAPE_PROXYTYPE:
            hit = enter_box(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            hit = enter_sphere(o, d, r, t);
            if (hit) n = (o + d * t) / r;
            break;
        }
        default: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            hit = enter_capsule(o, d, capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius(), t, n);
            break;
        }
    }
    if (!hit || t > btScalar(1)) return RayOnShape::Miss;
    fraction = t;
    normal = basis * n;
    return RayOnShape::Hit;
}

bool ray_test_object(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                     btCollisionWorld::RayResultCallback& callback) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    btScalar fraction = 0;
    btVector3 normal;
    if (!shape->isCompound()) {
        const RayOnShape answer = ray_on_shape(*shape, pose, from, to, fraction, normal);
        if (answer == RayOnShape::Other) return false;
        if (answer == RayOnShape::Hit && fraction < callback.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult result(&object, nullptr, normal, fraction);
            callback.addSingleResult(result, true);
        }
        return true;
    }
    const auto& compound = static_cast<const btCompoundShape&>(*shape);
    const int children = compound.getNumChildShapes();
    for (int i = 0; i < children; ++i) {
        const int kind = compound.getChildShape(i)->getShapeType();
        if (kind != BOX_SHAPE_PROXYTYPE && kind != SPHERE_SHAPE_PROXYTYPE && kind != CAPSULE_SHAPE_PROXYTYPE) return false;
    }
    for (int i = 0; i < children; ++i) {
        const btTransform child = pose * compound.getChildTransform(i);
        if (ray_on_shape(*compound.getChildShape(i), child, from, to, fraction, normal) != RayOnShape::Hit ||
            !(fraction < callback.m_closestHitFraction))
            continue;
        btCollisionWorld::LocalShapeInfo part;
        part.m_shapePart = -1;
        part.m_triangleIndex = i;
        btCollisionWorld::LocalRayResult result(&object, &part, normal, fraction);
        callback.addSingleResult(result, true);
    }
    return true;
}

}  // namespace bullet_parts
