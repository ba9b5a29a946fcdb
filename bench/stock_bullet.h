#pragma once
// Stock Bullet beside the game: a btDiscreteDynamicsWorld with Bullet's own broadphase, solver
// and ray test, holding copies of the bodies and colliders of the game's physics world. Before
// each measured step the copies take the game's poses, velocities and filters (untimed), so
// both worlds simulate the same scene; then the stock world steps as the game stepped and
// casts the rays the game cast. What it costs is what the game would pay with Bullet alone.
//
// Shapes are copied too (boxes, spheres, capsules, compounds of them), so the game may rebuild
// or free its own whenever it likes.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

class BulletPhysics;
class GameObject;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

// A ray the game cast, as it asked for it.
struct CastRay {
    Vector3 origin;
    Vector3 direction;
    float max_distance;
    const GameObject* ignore;
};

// A sphere the game swept, and one it asked what touches.
struct CastSphere {
    Vector3 origin;
    float radius;
    Vector3 direction;
    float max_distance;
    const GameObject* ignore;
    bool static_only;
};
struct OverlapSphere {
    Vector3 center;
    float radius;
};

class StockBullet {
public:
    explicit StockBullet(BulletPhysics& game);
    ~StockBullet();
    StockBullet(const StockBullet&) = delete;
    StockBullet& operator=(const StockBullet&) = delete;

    // Makes the copies match the game's world as its last step left it (new objects copied,
    // gone ones removed, poses and velocities taken). Not part of the measured cost.
    void sync();
    // One fixed step of dt, as the game's fixed_step(dt).
    void step(float dt);
    // The ray as the game casts it: nearest hit, passing through ignore's colliders. True if
    // something was hit.
    bool cast(const CastRay& ray);
    // The sweep as the game's sphere_cast: nearest hit, passing through ignore's colliders,
    // static colliders only when asked. True if something was hit.
    bool cast(const CastSphere& sphere);
    // What touches the sphere, as the game's overlap_sphere; how many objects.
    int overlap(const OverlapSphere& sphere);

    int objects() const;

private:
    struct Copy;
    Copy make_copy(const btCollisionObject& original);
    void drop(Copy& copy);

    BulletPhysics& game_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unordered_map<const btCollisionObject*, std::unique_ptr<Copy>> copies_;
    std::vector<const btCollisionObject*> gone_;
    unsigned sync_round_ = 0;
};
