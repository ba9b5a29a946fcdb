// The closed-form ray tests against Bullet's own (btCollisionWorld::rayTestSingle) on the
// shapes the game makes, turned and placed at random: both must find the same first entry,
// the same normal and the same compound child, and both must pass by rays that start inside.

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/bullet/ray_shapes.h"

namespace {

struct Closest : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        EXPECT_TRUE(normal_in_world);
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal.normalized();
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// The game's kinds of shape, each grown by `grow` metres all round (a box keeps its margin
// inside its extents).
struct Shapes {
    btBoxShape box;
    btSphereShape sphere;
    btCapsuleShapeX capsule_x;
    btCapsuleShape capsule_y;
    btCapsuleShapeZ capsule_z;
    btCompoundShape compound{true, 3};
    explicit Shapes(float grow = 0.0f)
        : box(btVector3(1.5f, 0.4f, 2.2f) + btVector3(grow, grow, grow)),
          sphere(0.7f + grow),
          capsule_x(0.3f + grow, 1.4f),
          capsule_y(0.5f + grow, 0.8f),
          capsule_z(0.25f + grow, 2.0f) {
        box.setMargin(0.04f);
        compound.addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(0, 0.5f, 0)), &box);
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.6f, 1.0f)), &sphere);
        compound.addChildShape(btTransform(btQuaternion(btVector3(1, 0, 0), 1.1f), btVector3(1.2f, 0, -1.0f)), &capsule_y);
    }
    std::vector<btCollisionShape*> all() { return {&box, &sphere, &capsule_x, &capsule_y, &capsule_z, &compound}; }
};

// Bullet's search stops once it is within a centimetre of the surface (its distance test is
// on squares, 1e-4): its hit lies up to that far before the true one, and a ray passing
// that close to a shape hits it there.
constexpr float kBulletSlack = 0.0101f;

TEST(RayShapes, FirstEntryNormalAndChildAsBulletFindsThem) {
    Shapes shapes, grown(kBulletSlack);
    const std::vector<btCollisionShape*> kinds = shapes.all(), grown_kinds = grown.all();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto point = [&](float reach) { return btVector3(unit(random), unit(random), unit(random)) * reach; };
    int hits = 0, compared = 0, near_misses = 0, unexplained = 0, other_child = 0, other_normal = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        btCollisionShape* shape = kinds[k];
        for (int pose_round = 0; pose_round < 8; ++pose_round) {
            btCollisionObject object, bigger;
            object.setCollisionShape(shape);
            bigger.setCollisionShape(grown_kinds[k]);
            const btQuaternion turn(point(1.0f).normalized(), 3.1f * unit(random));
            object.setWorldTransform(btTransform(turn, point(20.0f)));
            bigger.setWorldTransform(object.getWorldTransform());
            for (int ray = 0; ray < 400; ++ray) {
                // From a few metres out towards a point near the shape, some from its middle.
                const btVector3 aim = object.getWorldTransform() * point(2.5f);
                const btVector3 from = ray % 10 == 0 ? object.getWorldTransform() * point(0.1f)
                                                     : aim + point(1.0f).normalized() * (4.0f + 10.0f * unit(random));
                const btVector3 to = from + (aim - from) * (1.2f + unit(random));
                const btScalar length = (to - from).length();
                const btVector3 way = (to - from) / length;
                btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
                Closest bullet, ours, ours_grown;
                btCollisionWorld::rayTestSingle(a, b, &object, shape, object.getWorldTransform(), bullet);
                ASSERT_TRUE(bullet_parts::ray_test_object(from, to, object, ours));
                ASSERT_TRUE(bullet_parts::ray_test_object(from, to, bigger, ours_grown));
                ++compared;
                if (bullet.hasHit() != ours.hasHit()) {
                    // Within Bullet's slack: a ray passing that close by, or starting that close
                    // outside (which Bullet takes for inside). Bullet's search also, now and
                    // then, takes a ray passing a few centimetres from an edge for a hit.
                    const bool close_by = bullet.hasHit() ? ours_grown.hasHit()
                                                          : ours.m_closestHitFraction * length * std::abs(ours.normal.dot(way)) <= kBulletSlack;
                    ++(close_by ? near_misses : unexplained);
                    continue;
                }
                if (!ours.hasHit()) continue;
                const float apart = (ours.m_closestHitFraction - bullet.m_closestHitFraction) * length;
                if (ours.m_closestHitFraction * length * std::abs(ours.normal.dot(way)) <= kBulletSlack && apart < 0.0f) {
                    ++near_misses;  // Bullet took the start for inside that shape and went on
                    continue;
                }
                ++hits;
                // The same point, give or take the slack along the normal; Bullet's is never the
                // further. Where a compound's children overlap, Bullet's slack may pick another.
                const float across = std::min(std::abs(ours.normal.dot(way)), std::abs(bullet.normal.dot(way)));
                EXPECT_LE(std::abs(apart) * across, kBulletSlack) << shape->getName() << " ray " << ray;
                EXPECT_GE(apart, -1e-4f) << shape->getName() << " ray " << ray;
                if (ours.child != bullet.child) ++other_child;
                const btVector3 at = from.lerp(to, ours.m_closestHitFraction);
                const btVector3 local = object.getWorldTransform().invXform(at);
                if (shape == &shapes.box) {
                    // Ours is the face's own normal, on the face the point lies on.
                    const btVector3 turned = object.getWorldTransform().getBasis().transpose() * ours.normal;
                    const int axis = turned.closestAxis();
                    const btVector3 half(1.5f, 0.4f, 2.2f);
                    EXPECT_NEAR(std::abs(turned[axis]), 1.0f, 1e-4f) << "ray " << ray;
                    EXPECT_NEAR(local[axis] * (turned[axis] > 0.0f ? 1.0f : -1.0f), half[axis], 1e-3f) << "ray " << ray;
                }
                // Bullet's normal is its last search direction: a few degrees off on a glancing ray,
                // and near a box's edge now and then another face's.
                const int on_edges = (std::abs(std::abs(local.x()) - 1.5f) < 0.03f) +
                                     (std::abs(std::abs(local.y()) - 0.4f) < 0.03f) +
                                     (std::abs(std::abs(local.z()) - 2.2f) < 0.03f);
                if (shape != &shapes.compound && (shape != &shapes.box || on_edges < 2) &&
                    ours.normal.dot(bullet.normal) <= 0.95f)
                    ++other_normal;
            }
        }
    }
    EXPECT_GT(hits, compared / 20);  // the rays do meet the shapes
    EXPECT_LT(near_misses, compared / 100);
    EXPECT_LE(unexplained, compared / 2000);
    EXPECT_LE(other_child, hits / 200);
    EXPECT_LE(other_normal, hits / 200);
}

struct FirstTouch : btCollisionWorld::ConvexResultCallback {
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int child = -1;
    bool touched = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        EXPECT_TRUE(normal_in_world);
        m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal.normalized();
        point = r.m_hitPointLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        touched = true;
        return r.m_hitFraction;
    }
};

TEST(RayShapes, SweptSpheresTouchWhereBulletFindsThem) {
    Shapes shapes;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto point = [&](float reach) { return btVector3(unit(random), unit(random), unit(random)) * reach; };
    int touches = 0, compared = 0, differ = 0, other_child = 0;
    for (btCollisionShape* shape : shapes.all()) {
        for (int pose_round = 0; pose_round < 6; ++pose_round) {
            btCollisionObject object;
            object.setCollisionShape(shape);
            object.setWorldTransform(btTransform(btQuaternion(point(1.0f).normalized(), 3.1f * unit(random)), point(20.0f)));
            for (int sweep = 0; sweep < 200; ++sweep) {
                btSphereShape ball(0.2f + 0.5f * (1.0f + unit(random)));
                const btVector3 aim = object.getWorldTransform() * point(3.0f);
                const btVector3 from = sweep % 10 == 0 ? object.getWorldTransform() * point(0.5f)
                                                       : aim + point(1.0f).normalized() * (4.0f + 8.0f * unit(random));
                const btVector3 to = from + (aim - from) * (1.2f + unit(random));
                FirstTouch bullet, ours;
                btCollisionWorld::objectQuerySingle(&ball, btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to), &object, shape,
                                                    object.getWorldTransform(), bullet, 0.0f);
                ASSERT_TRUE(bullet_parts::sphere_sweep_object(from, to, ball.getRadius(), object, ours));
                ++compared;
                const btScalar length = (to - from).length();
                if (ours.touched != bullet.touched) {
                    ++differ;  // a sphere passing within Bullet's slack of the shape
                    continue;
                }
                if (!ours.touched) continue;
                ++touches;
                if (ours.child != bullet.child) ++other_child;
                const btVector3 way = (to - from) / length;
                const float across = std::min(std::abs(ours.normal.dot(way)), std::abs(bullet.normal.dot(way)));
                EXPECT_LE(std::abs(ours.m_closestHitFraction - bullet.m_closestHitFraction) * length * across, 0.02f)
                    << shape->getName() << " sweep " << sweep;
                if (ours.m_closestHitFraction > 0.0f) {
                    // The touched point is on the shape, a radius from the centre there.
                    const btVector3 centre = from.lerp(to, ours.m_closestHitFraction);
                    EXPECT_NEAR((centre - ours.point).length(), ball.getRadius(), 1e-3f) << shape->getName();
                    EXPECT_LT((ours.point - bullet.point).length(), 0.05f) << shape->getName() << " sweep " << sweep;
                    EXPECT_GT(ours.normal.dot(bullet.normal), 0.9f) << shape->getName() << " sweep " << sweep;
                } else {
                    EXPECT_EQ(bullet.m_closestHitFraction, 0.0f) << shape->getName();  // touching from the start, moving in
                }
            }
        }
    }
    EXPECT_GT(touches, compared / 5);
    EXPECT_LE(differ, compared / 100);
    EXPECT_LE(other_child, touches / 30);  // overlapping children touched at once: either may be told
}

TEST(RayShapes, StartingInsideMissesAndOtherShapesAreLeftToBullet) {
    Shapes shapes;
    for (btCollisionShape* shape : {static_cast<btCollisionShape*>(&shapes.box), static_cast<btCollisionShape*>(&shapes.sphere),
                                    static_cast<btCollisionShape*>(&shapes.capsule_x), static_cast<btCollisionShape*>(&shapes.capsule_y),
                                    static_cast<btCollisionShape*>(&shapes.capsule_z)}) {
        btCollisionObject object;
        object.setCollisionShape(shape);
        Closest ours;
        ASSERT_TRUE(bullet_parts::ray_test_object(btVector3(0.01f, 0.02f, 0.0f), btVector3(30, 1, 2), object, ours));
        EXPECT_FALSE(ours.hasHit()) << shape->getName();
    }
    // A hit no nearer than the callback's closest is not told.
    btCollisionObject object;
    object.setCollisionShape(&shapes.sphere);
    Closest ours;
    ours.m_closestHitFraction = 0.1f;
    ASSERT_TRUE(bullet_parts::ray_test_object(btVector3(-10, 0, 0), btVector3(10, 0, 0), object, ours));
    EXPECT_FALSE(ours.hasHit());
    // A shape of another kind, alone or in a compound.
    btCylinderShape cylinder(btVector3(1, 1, 1));
    btCompoundShape mixed;
    mixed.addChildShape(btTransform::getIdentity(), &shapes.box);
    mixed.addChildShape(btTransform::getIdentity(), &cylinder);
    for (btCollisionShape* shape : std::vector<btCollisionShape*>{&cylinder, &mixed}) {
        object.setCollisionShape(shape);
        Closest untold;
        EXPECT_FALSE(bullet_parts::ray_test_object(btVector3(-10, 0, 0), btVector3(10, 0, 0), object, untold));
        EXPECT_FALSE(untold.hasHit());
        FirstTouch untouched;
        EXPECT_FALSE(bullet_parts::sphere_sweep_object(btVector3(-10, 0, 0), btVector3(10, 0, 0), 0.5f, object, untouched));
        EXPECT_FALSE(untouched.touched);
    }
}

}  // namespace
