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

bool answered(int kind) {
    return kind == BOX_SHAPE_PROXYTYPE || kind == SPHERE_SHAPE_PROXYTYPE || kind == CAPSULE_SHAPE_PROXYTYPE;
}

// Whether every shape of object is one of those (a compound's children, one level deep).
bool all_answered(const btCollisionShape& shape) {
    if (!shape.isCompound()) return answered(shape.getShapeType());
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!answered(compound.getChildShape(i)->getShapeType())) return false;
    return true;
}

// A sweep sees a box as Bullet's convex tests do: its core (the extents less the margin)
// grown by the margin, so its edges and corners are rounded by the margin. A sphere or a
// capsule is its centre point or segment grown by its radius.
struct Rounded {
    int kind;
    btVector3 core;  // a box's core half extents
    int axis = 1;    // a capsule's
    btScalar half = 0, rounding = 0;
};

Rounded rounded(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            return {BOX_SHAPE_PROXYTYPE, box.getHalfExtentsWithoutMargin(), 1, 0, box.getMargin()};
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return {SPHERE_SHAPE_PROXYTYPE, btVector3(0, 0, 0), 1, 0, static_cast<const btSphereShape&>(shape).getRadius()};
        default: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return {CAPSULE_SHAPE_PROXYTYPE, btVector3(0, 0, 0), capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius()};
        }
    }
}

// The point of a rounded shape's core nearest to p.
btVector3 nearest_on_core(const Rounded& shape, const btVector3& p) {
    btVector3 q(0, 0, 0);
    if (shape.kind == BOX_SHAPE_PROXYTYPE) {
        for (int i = 0; i < 3; ++i) q[i] = std::fmax(-shape.core[i], std::fmin(shape.core[i], p[i]));
    } else if (shape.kind == CAPSULE_SHAPE_PROXYTYPE) {
        q[shape.axis] = std::fmax(-shape.half, std::fmin(shape.half, p[shape.axis]));
    }
    return q;
}

// A sphere of radius r whose centre moves o + t d (t from 0 to 1) against a shape, all in
// the shape's axes: where it first touches, the touched point and the normal out of the shape.
bool sweep_on_shape(const btCollisionShape& source, const btVector3& o, const btVector3& d, btScalar r, btScalar& t,
                    btVector3& point, btVector3& normal) {
    const Rounded shape = rounded(source);
    const btScalar reach = shape.rounding + r;  // the centre's distance from the core at a touch
    const btVector3 core = nearest_on_core(shape, o);
    const btScalar gap2 = (o - core).length2();
    if (gap2 <= reach * reach) {
        // Touching from the start: stopped at once if it moves in; moving out (along the
        // shortest way out, a box core's nearest face from deep inside) it goes free, as in
        // Bullet's conservative test.
        const btScalar gap = std::sqrt(gap2);
        if (gap > btScalar(1e-6)) {
            normal = (o - core) / gap;
        } else if (shape.kind == BOX_SHAPE_PROXYTYPE) {
            int axis = 0;
            for (int i = 1; i < 3; ++i)
                if (shape.core[i] - std::abs(o[i]) < shape.core[axis] - std::abs(o[axis])) axis = i;
            normal = btVector3(0, 0, 0);
            normal[axis] = o[axis] < btScalar(0) ? btScalar(-1) : btScalar(1);
        } else {
            normal = d.length2() > btScalar(0) ? -d.normalized() : btVector3(0, 1, 0);
        }
        if (d.dot(normal) >= btScalar(0)) return false;
        t = 0;
        point = core + normal * std::fmin(shape.rounding, gap);
        return true;
    }
    bool hit = false;
    switch (shape.kind) {
        case BOX_SHAPE_PROXYTYPE: {
            // The core grown by reach: three boxes each grown along one axis, and the twelve
            // edges as capsules (their ends the rounded corners).
            const btVector3& h = shape.core;
            btScalar piece;
            btVector3 n;
            for (int axis = 0; axis < 3; ++axis) {
                btVector3 grown = h;
                grown[axis] += reach;
                if (enter_box(o, d, grown, piece, n) && (!hit || piece < t)) {
                    t = piece;
                    normal = n;
                    hit = true;
                }
                const int b = (axis + 1) % 3, c = (axis + 2) % 3;
                for (const btScalar sb : {btScalar(-1), btScalar(1)})
                    for (const btScalar sc : {btScalar(-1), btScalar(1)}) {
                        btVector3 edge(0, 0, 0);
                        edge[b] = sb * h[b];
                        edge[c] = sc * h[c];
                        if (enter_capsule(o - edge, d, axis, h[axis], reach, piece, n) && (!hit || piece < t)) {
                            t = piece;
                            normal = n;
                            hit = true;
                        }
                    }
            }
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            hit = enter_sphere(o, d, reach, t);
            if (hit) normal = (o + d * t) / reach;
            break;
        default:
            hit = enter_capsule(o, d, shape.axis, shape.half, reach, t, normal);
            break;
    }
    if (!hit || t > btScalar(1)) return false;
    point = o + d * t - normal * r;
    return true;
}

// Visits each part of object's shape with its world pose: the shape itself (no shape info), or
// each child of a compound with its index, as Bullet's compound tests tell a child.
template <class Visit>
void each_part(const btCollisionObject& object, const Visit& visit) {
    const btCollisionShape& shape = *object.getCollisionShape();
    if (!shape.isCompound()) {
        visit(shape, object.getWorldTransform(), nullptr);
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        btCollisionWorld::LocalShapeInfo child;
        child.m_shapePart = -1;
        child.m_triangleIndex = i;
        visit(*compound.getChildShape(i), object.getWorldTransform() * compound.getChildTransform(i), &child);
    }
}

// The share of the way from `from` to `to` (world) where the ray enters a box, sphere or
// capsule at pose, and the world normal there.
bool ray_on_shape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& normal) {
    const int kind = shape.getShapeType();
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
    if (!hit || t > btScalar(1)) return false;
    fraction = t;
    normal = basis * n;
    return true;
}

}  // namespace

bool ray_test_object(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                     btCollisionWorld::RayResultCallback& callback) {
    if (!all_answered(*object.getCollisionShape())) return false;
    each_part(object, [&](const btCollisionShape& part, const btTransform& pose, btCollisionWorld::LocalShapeInfo* child) {
        btScalar fraction = 0;
        btVector3 normal;
        if (!ray_on_shape(part, pose, from, to, fraction, normal) || !(fraction < callback.m_closestHitFraction))
            return;
        btCollisionWorld::LocalRayResult result(&object, child, normal, fraction);
        callback.addSingleResult(result, true);
    });
    return true;
}

bool sphere_sweep_object(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionObject& object,
                         btCollisionWorld::ConvexResultCallback& callback) {
    if (!all_answered(*object.getCollisionShape())) return false;
    each_part(object, [&](const btCollisionShape& part, const btTransform& pose, btCollisionWorld::LocalShapeInfo* child) {
        const btMatrix3x3& basis = pose.getBasis();
        btScalar t = 0;
        btVector3 point, normal;
        if (!sweep_on_shape(part, (from - pose.getOrigin()) * basis, (to - from) * basis, radius, t, point, normal) ||
            !(t < callback.m_closestHitFraction))
            return;
        btCollisionWorld::LocalConvexResult result(&object, child, basis * normal, pose * point, t);
        callback.addSingleResult(result, true);
    });
    return true;
}

}  // namespace bullet_parts
