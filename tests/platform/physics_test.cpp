// Physics on Bullet: bodies under gravity, kinematic and moved by code, impulses, contacts and
// trigger entries delivered once per touching pair after the step, ray casts, hiding and
// removing, and no simulation at time scale 0.
//
// The engines run at 50 frames a second, so every frame holds exactly one fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/bullet/physics_bullet.h"

namespace {

constexpr int kPhysicsFps = 50;

// Writes every contact and trigger entry it receives, with what the other side was.
class ContactProbe : public Behaviour {
public:
    // Shared by the probes of one world, so that the order of calls between objects can be read
    // from it. While it is null, nothing is written.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // The own object's position when the contact arrived (the step's result is already in).
    Vector3 position_at_contact{0.0f};
    Collision last;

    // Updates are written down only as marks, to show where in a frame the contacts arrive.
    void update() override {
        if (journal) journal->push_back(label + ".update");
    }
    void on_collision_enter(const Collision& collision) override {
        last = collision;
        position_at_contact = transform()->position();
        if (journal) journal->push_back(label + ".collision:" + collision.game_object->name());
    }
    void on_trigger_enter(Collider& other) override {
        if (journal) journal->push_back(label + ".trigger:" + other.game_object()->name());
    }
};

struct PhysicsWorld {
    Engine engine{kPhysicsFps};
    BulletPhysics* physics = nullptr;
    std::vector<std::string> journal;

    PhysicsWorld() {
        auto system = std::make_unique<BulletPhysics>(engine);
        // Taken before the move, which leaves the unique_ptr empty. The engine owns the system
        // from then on, and this pointer only serves to ask it questions.
        physics = system.get();
        engine.set_physics(std::move(system));
    }

    // One metre thick and centred at -0.5, so the top face lies at y = 0 and heights in the tests
    // can be read as heights above the ground.
    GameObject* ground() {
        GameObject* g = GameObject::create("Ground");
        g->transform()->set_position(Vector3(0.0f, -0.5f, 0.0f));
        g->add_component<BoxCollider>()->size = Vector3(100.0f, 1.0f, 100.0f);
        return g;
    }

    // The collider keeps its default size, one metre a side, so its faces lie 0.5 from the given
    // point. Without a body it is a static collider, and mass is then not used.
    GameObject* box(const std::string& name, const Vector3& at, bool with_body = true, float mass = 1.0f) {
        GameObject* o = GameObject::create(name);
        o->transform()->set_position(at);
        o->add_component<BoxCollider>();
        if (with_body) o->add_component<Rigidbody>()->mass = mass;
        return o;
    }

    // One object may carry several probes; the label tells their lines apart.
    ContactProbe* probe(GameObject* o, const std::string& label) {
        ContactProbe* p = o->add_component<ContactProbe>();
        p->journal = &journal;
        p->label = label;
        return p;
    }

    size_t count(const std::string& line) const { return size_t(std::count(journal.begin(), journal.end(), line)); }
};

TEST(Physics, GravityMovesOnlyDynamicBodiesThatUseIt) {
    struct Case {
        const char* name;
        bool use_gravity;
        bool kinematic;
        bool falls;
    };
    const Case cases[] = {
        {"dynamic with gravity", true, false, true},
        {"dynamic without gravity", false, false, false},
        {"kinematic", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        GameObject* ball = nullptr;
        w.engine.build([&] {
            ball = w.box("Ball", Vector3(0.0f, 100.0f, 0.0f));
            Rigidbody* rb = ball->get_component<Rigidbody>();
            rb->use_gravity = c.use_gravity;
            rb->is_kinematic = c.kinematic;
        });
        w.engine.run_frames(kPhysicsFps);  // one second
        const float y = ball->transform()->position().y;
        if (c.falls) {
            // Half of g t^2 for t = 1 s, as the integrator steps it.
            EXPECT_NEAR(y, 100.0f - 0.5f * 9.81f, 0.25f);
            EXPECT_NEAR(ball->get_component<Rigidbody>()->velocity().y, -9.81f, 0.05f);
        } else {
            EXPECT_FLOAT_EQ(y, 100.0f);
        }
    }
}

TEST(Physics, ImpulsesAndVelocityChangesActAtOnceForcesOverOneStep) {
    struct Case {
        const char* name;
        ForceMode mode;
        Vector3 push;
        float mass;
        Vector3 velocity;  // expected right after the push
    };
    const Case cases[] = {
        {"impulse", ForceMode::Impulse, Vector3(4.0f, 0.0f, 0.0f), 2.0f, Vector3(2.0f, 0.0f, 0.0f)},
        {"velocity change", ForceMode::VelocityChange, Vector3(0.0f, 0.0f, 3.0f), 5.0f, Vector3(0.0f, 0.0f, 3.0f)},
        {"force", ForceMode::Force, Vector3(100.0f, 0.0f, 0.0f), 2.0f, Vector3(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        GameObject* puck = nullptr;
        w.engine.build([&] {
            puck = w.box("Puck", Vector3(0.0f), true, c.mass);
            puck->get_component<Rigidbody>()->use_gravity = false;
        });
        w.engine.step();
        Rigidbody* rb = puck->get_component<Rigidbody>();
        rb->add_force(c.push, c.mode);
        EXPECT_NEAR(glm::length(rb->velocity() - c.velocity), 0.0f, 1e-5f);
        w.engine.step();
        // A force acts for one step only: dv = F / m * dt.
        const Vector3 after = c.mode == ForceMode::Force ? c.push / c.mass * Engine::kFixedStep : c.velocity;
        EXPECT_NEAR(glm::length(rb->velocity() - after), 0.0f, 1e-4f);
        w.engine.run_frames(kPhysicsFps);
        EXPECT_NEAR(glm::length(rb->velocity() - after), 0.0f, 1e-4f);
    }
}

TEST(Physics, TransformsMovedByCodeMoveTheirBodies) {
    PhysicsWorld w;
    GameObject *falling = nullptr, *carried = nullptr, *wall = nullptr;
    w.engine.build([&] {
        falling = w.box("Falling", Vector3(0.0f, 50.0f, 0.0f));
        carried = w.box("Carried", Vector3(10.0f, 0.0f, 0.0f));
        carried->get_component<Rigidbody>()->is_kinematic = true;
        wall = w.box("Wall", Vector3(20.0f, 0.0f, 0.0f), false);
    });
    // Ten steps of falling give the body a speed of about -1.96 m/s, so the checks can tell a body
    // that kept its speed from one that was stopped by the move.
    w.engine.run_frames(10);

    // A dynamic body is put where code put it, and carries on from there.
    falling->transform()->set_position(Vector3(0.0f, 200.0f, 0.0f));
    const float speed = falling->get_component<Rigidbody>()->velocity().y;
    w.engine.step();
    const float y = falling->transform()->position().y;
    EXPECT_LT(y, 200.0f);
    // Keeping its speed, the body drops about 1.96 * 0.02 = 0.04 m in this step, plus 0.004 m of
    // new gravity, to about 199.96. The bound is near 199.91, so a jump back to the old height
    // fails.
    EXPECT_GT(y, 200.0f + speed * Engine::kFixedStep - 0.05f);

    // Kinematic bodies and static colliders follow their transforms: rays find them there.
    carried->transform()->set_position(Vector3(10.0f, 0.0f, 30.0f));
    wall->transform()->set_position(Vector3(20.0f, 0.0f, 30.0f));
    w.engine.step();
    for (GameObject* moved : {carried, wall}) {
        SCOPED_TRACE(moved->name());
        const Vector3 at = moved->transform()->position();
        RaycastHit hit;
        // The old place is tried first: a collider that had stayed behind at z = 0 would be hit
        // here.
        EXPECT_FALSE(Physics::raycast(Vector3(at.x, 10.0f, 0.0f), -math::kUp, hit, 20.0f));
        ASSERT_TRUE(Physics::raycast(Vector3(at.x, 10.0f, 30.0f), -math::kUp, hit, 20.0f));
        EXPECT_EQ(hit.game_object, moved);
        // From y = 10 down to the top face at y = 0.5.
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    }
}

// Colliders are read again only when their transforms tell of a change: each change that
// reaches a collider from code, its own object's or an ancestor's, must be seen.
TEST(Physics, CollidersFollowWhatCodeDoesToThemOrTheirAncestors) {
    struct Case {
        const char* name;
        // Gets the parent, the box below it, and an empty object at x = 30 that can become the new
        // parent.
        std::function<void(GameObject* holder, GameObject* post, GameObject* other)> act;
        bool found_at_start;  // at x = 0
        bool found_moved;     // at x = 30
    };
    const Case cases[] = {
        {"parent moved", [](GameObject* h, GameObject*, GameObject*) { h->transform()->set_position({30, 0, 0}); },
         false, true},
        {"parent hidden", [](GameObject* h, GameObject*, GameObject*) { h->set_active(false); }, false, false},
        {"parent hidden and shown", [](GameObject* h, GameObject*, GameObject*) {
             // No frame runs between the two calls, so the collider ends as it began and has to be
             // found although it was hidden in between.
             h->set_active(false);
             h->set_active(true);
         },
         true, false},
        {"moved under another parent", [](GameObject*, GameObject* p, GameObject* o) {
             // The false keeps the local position rather than the one in the world, so the box at
             // local zero lands on its new parent at x = 30.
             p->transform()->set_parent(o->transform(), false);
         },
         false, true},
        {"scaled parent", [](GameObject* h, GameObject*, GameObject*) { h->transform()->set_local_scale({1, 1, 1}); },
         true, false},
        {"collider removed", [](GameObject*, GameObject* p, GameObject*) { Engine::current().destroy(p->get_component<BoxCollider>()); },
         false, false},
        {"collider removed, then its object",
         [](GameObject*, GameObject* p, GameObject*) {
             // Both removals are asked for between the same two frames, so the object goes while
             // the removal of its collider is still recent.
             Engine::current().destroy(p->get_component<BoxCollider>());
             destroy(p);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        GameObject *holder = nullptr, *post = nullptr, *other = nullptr;
        w.engine.build([&] {
            holder = GameObject::create("Holder");
            post = w.box("Post", Vector3(0.0f), false);
            post->transform()->set_parent(holder->transform());
            other = GameObject::create("Other");
            other->transform()->set_position({30, 0, 0});
        });
        // These frames let the colliders be read once and come to rest, so what is tested is a
        // later change and not the first reading.
        w.engine.run_frames(3);
        c.act(holder, post, other);
        w.engine.run_frames(2);
        RaycastHit hit;
        // Each ray runs down from y = 10 to y = -10. The two places are 30 m apart and the box is
        // 1 m wide, so one ray cannot find a box that belongs to the other.
        EXPECT_EQ(Physics::raycast(Vector3(0, 10, 0), -math::kUp, hit, 20.0f), c.found_at_start);
        EXPECT_EQ(Physics::raycast(Vector3(30, 10, 0), -math::kUp, hit, 20.0f), c.found_moved);
    }
}

TEST(Physics, ABodyMovesWithAnAncestorThatCodeMoves) {
    PhysicsWorld w;
    GameObject *rig = nullptr, *rider = nullptr;
    w.engine.build([&] {
        rig = GameObject::create("Rig");
        rider = w.box("Rider", Vector3(0.0f));
        rider->transform()->set_parent(rig->transform());
        rider->get_component<Rigidbody>()->use_gravity = false;
    });
    w.engine.run_frames(3);
    rig->transform()->set_position({0, 0, 40});
    w.engine.step();
    // If the step wrote the body's old pose back over the transform, the rider would be at z = 0
    // again.
    EXPECT_NEAR(rider->transform()->position().z, 40.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vector3(0, 10, 40), -math::kUp, hit, 20.0f));
    EXPECT_EQ(hit.game_object, rider);
}

TEST(Physics, ContactsArriveOncePerTouchingPairAfterTheStepBeforeUpdates) {
    PhysicsWorld w;
    GameObject *crate = nullptr, *ground = nullptr;
    ContactProbe* crate_probe = nullptr;
    w.engine.build([&] {
        ground = w.ground();
        w.probe(ground, "ground");
        crate = w.box("Crate", Vector3(0.0f, 0.6f, 0.0f));
        crate_probe = w.probe(crate, "crate");
        // A disabled behaviour is not told.
        w.probe(crate, "off")->set_enabled(false);
    });
    // The crate falls 0.1 m and then rests: one contact, however long it rests.
    w.engine.run_frames(3 * kPhysicsFps);
    EXPECT_EQ(w.count("crate.collision:Ground"), 1u);
    EXPECT_EQ(w.count("ground.collision:Crate"), 1u);
    EXPECT_EQ(w.count("off.collision:Ground"), 0u);

    // Delivered after the step (the crate's pose is already written back), before updates.
    auto first = std::find_if(w.journal.begin(), w.journal.end(),
                              [](const std::string& line) { return line.find(".collision:") != std::string::npos; });
    ASSERT_GT(first - w.journal.begin(), 0);
    ASSERT_GT(w.journal.end() - first, 2);
    EXPECT_EQ((std::vector<std::string>{*(first - 1), *first, *(first + 1), *(first + 2)}),
              (std::vector<std::string>{"crate.update", "ground.collision:Crate", "crate.collision:Ground",
                                        "ground.update"}));
    EXPECT_LT(crate_probe->position_at_contact.y, 0.6f);
    EXPECT_EQ(crate_probe->last.collider, ground->get_component<Collider>());
    EXPECT_EQ(crate_probe->last.rigidbody, nullptr);
    EXPECT_GT(crate_probe->last.normal.y, 0.9f);  // from the ground towards the crate

    // Lifted clear and dropped again: a new touch, a new contact.
    crate->transform()->set_position(Vector3(0.0f, 2.0f, 0.0f));
    w.engine.run_frames(3 * kPhysicsFps);
    EXPECT_EQ(w.count("crate.collision:Ground"), 2u);
}

TEST(Physics, TriggerEntryComesOnceAndNeverPushes) {
    PhysicsWorld w;
    GameObject* ball = nullptr;
    w.engine.build([&] {
        GameObject* zone = GameObject::create("Zone");
        zone->transform()->set_position(Vector3(5.0f, 0.0f, 0.0f));
        auto* box = zone->add_component<BoxCollider>();
        box->size = Vector3(2.0f);
        box->is_trigger = true;
        w.probe(zone, "zone");
        ball = GameObject::create("Ball");
        ball->add_component<SphereCollider>()->radius = 0.25f;
        Rigidbody* rb = ball->add_component<Rigidbody>();
        rb->use_gravity = false;
        rb->set_velocity(Vector3(5.0f, 0.0f, 0.0f));
        w.probe(ball, "ball");
    });
    w.engine.run_frames(2 * kPhysicsFps);  // through the zone (0.5 s inside) and out
    EXPECT_EQ(w.count("zone.trigger:Ball"), 1u);
    EXPECT_EQ(w.count("ball.trigger:Zone"), 1u);
    EXPECT_EQ(w.count("ball.collision:Zone"), 0u);
    EXPECT_NEAR(ball->transform()->position().x, 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(ball->get_component<Rigidbody>()->velocity().x, 5.0f);
}

TEST(Physics, StaticTriggersIgnoreStaticCollidersButNotKinematicBodies) {
    struct Case {
        const char* name;
        bool body;
        bool kinematic;
        bool entered;
    };
    const Case cases[] = {
        {"static collider", false, false, false},
        {"kinematic body", true, true, true},
        {"dynamic body", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        GameObject* visitor = nullptr;
        w.engine.build([&] {
            GameObject* zone = GameObject::create("Zone");
            zone->add_component<BoxCollider>()->is_trigger = true;
            w.probe(zone, "zone");
            visitor = w.box("Visitor", Vector3(5.0f, 0.0f, 0.0f), c.body);
            // Only a visitor made with a body has a Rigidbody to set; for the static one the
            // lookup would have nothing to return.
            if (c.body) {
                visitor->get_component<Rigidbody>()->is_kinematic = c.kinematic;
                visitor->get_component<Rigidbody>()->use_gravity = false;
            }
        });
        // One step with the two apart, so that an entry can only come from the later move and not
        // from the way the scene was built.
        w.engine.step();
        // The visitor then covers x = 0 to 1 and the zone -0.5 to 0.5, a clear overlap of half a
        // metre.
        visitor->transform()->set_position(Vector3(0.5f, 0.0f, 0.0f));  // code moves it in
        w.engine.run_frames(3);
        EXPECT_EQ(w.count("zone.trigger:Visitor"), c.entered ? 1u : 0u);
    }
}

TEST(Physics, RaycastsReportTheNearestColliderAndItsOwnObject) {
    PhysicsWorld w;
    GameObject *car = nullptr, *door = nullptr, *far_box = nullptr;
    w.engine.build([&] {
        // A body whose collider sits on a child: the hit names the child.
        car = GameObject::create("Car");
        car->transform()->set_position(Vector3(0.0f, 0.0f, 10.0f));
        // The body sits on the parent, which has no collider of its own; its shape is made up by
        // the door and the roof below it.
        car->add_component<Rigidbody>()->use_gravity = false;
        door = GameObject::create("Door", car);
        // In the world the door is at z = 10 - 1 = 9 and 0.2 thick, so a ray from the origin meets
        // it at 8.9.
        door->transform()->set_local_position(Vector3(0.0f, 0.0f, -1.0f));
        door->add_component<BoxCollider>()->size = Vector3(2.0f, 2.0f, 0.2f);
        GameObject* roof = GameObject::create("Roof", car);
        roof->transform()->set_local_position(Vector3(0.0f, 3.0f, 0.0f));
        roof->add_component<BoxCollider>();
        far_box = w.box("Far", Vector3(0.0f, 0.0f, 20.0f), false);
        GameObject* zone = GameObject::create("Zone");
        zone->transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        // The trigger's near face is at z = 4.5, in front of the door, so a ray that counted
        // triggers would stop there.
        zone->add_component<BoxCollider>()->is_trigger = true;
    });
    w.engine.step();
    struct Case {
        const char* name;
        Vector3 origin;
        // Ignoring an object covers the colliders on its children as well: with the car ignored,
        // the ray passes the door and reaches the far box at 20 - 0.5 = 19.5.
        const GameObject* ignore;
        GameObject* expected;
        float distance;
    };
    const Case cases[] = {
        {"nearest, past a trigger", Vector3(0.0f), nullptr, door, 8.9f},
        {"the other child", Vector3(0.0f, 3.0f, 0.0f), nullptr, car->transform()->find("Roof")->game_object(), 9.5f},
        {"through an ignored body", Vector3(0.0f), car, far_box, 19.5f},
        {"nothing", Vector3(0.0f, 50.0f, 0.0f), nullptr, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::raycast(c.origin, math::kForward, hit, 100.0f, c.ignore);
        EXPECT_EQ(found, c.expected != nullptr);
        // After a miss the hit holds no result to check.
        if (!found) continue;
        EXPECT_EQ(hit.game_object, c.expected);
        EXPECT_EQ(hit.collider, c.expected->get_component<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The rays start at z = 0 and run along +Z, so the z of the point equals the distance, and
        // the normal of the face they meet points back along -Z.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

TEST(Physics, SphereCastsStopWhereTheSphereFirstTouches) {
    PhysicsWorld w;
    GameObject *wall = nullptr, *car = nullptr, *far_wall = nullptr;
    w.engine.build([&] {
        // A bodiless wall 10 m ahead (its face at 9.5), a body at 5 m, a trigger at 3 m.
        wall = w.box("Wall", Vector3(0.0f, 0.0f, 10.0f), false);
        car = w.box("Car", Vector3(0.0f, 0.0f, 5.0f), true);
        car->get_component<Rigidbody>()->use_gravity = false;
        far_wall = w.box("FarWall", Vector3(3.0f, 0.0f, 30.0f), false);
        GameObject* zone = GameObject::create("Zone");
        zone->transform()->set_position(Vector3(0.0f, 0.0f, 3.0f));
        zone->add_component<BoxCollider>()->is_trigger = true;
    });
    w.engine.step();
    struct Case {
        const char* name;
        Vector3 origin;
        float radius;
        const GameObject* ignore;
        bool static_only;
        GameObject* expected;
        float distance;  // how far the centre got
    };
    const Case cases[] = {
        {"the body, past the trigger", Vector3(0.0f), 0.5f, nullptr, false, car, 4.0f},
        {"bodies passed when only solids count", Vector3(0.0f), 0.5f, nullptr, true, wall, 9.0f},
        {"through an ignored object", Vector3(0.0f), 0.25f, car, false, wall, 9.25f},
        // The ray from 2.4 m aside passes the wall at 3 m; the sphere of 1 m grazes it.
        {"a graze the ray would miss", Vector3(2.4f, 0.0f, 12.0f), 1.0f, nullptr, false, far_wall, 16.5f},
        {"nothing in reach", Vector3(0.0f, 50.0f, 0.0f), 1.0f, nullptr, false, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::sphere_cast(c.origin, c.radius, math::kForward, hit, 40.0f, c.ignore, c.static_only);
        EXPECT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.game_object, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.05f);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::sphere_cast(Vector3(0.0f), 0.0f, math::kForward, hit, 40.0f)) << "no sphere";
    EXPECT_FALSE(Physics::sphere_cast(Vector3(0.0f), 0.5f, Vector3(0.0f), hit, 40.0f)) << "no way";
}

TEST(Physics, OverlapSphereFindsEachTouchingColliderOnce) {
    PhysicsWorld w;
    w.engine.build([&] {
        w.box("Near", Vector3(1.0f, 0.0f, 0.0f), true);
        // The centre is outside the radius of 2.5 but the near face is at 2.9 - 0.5 = 2.4, so it
        // is the shape that counts and not the centre.
        w.box("Edge", Vector3(0.0f, 0.0f, 2.9f), false);
        w.box("Far", Vector3(10.0f, 0.0f, 0.0f), false);
        GameObject* hidden = w.box("Hidden", Vector3(-1.0f, 0.0f, 0.0f), false);
        // Well within the sphere, so only being hidden can keep it out of the result.
        hidden->set_active(false);
        GameObject::find("Near")->get_component<Rigidbody>()->use_gravity = false;
    });
    w.engine.step();
    std::vector<std::string> names;
    for (Collider* c : Physics::overlap_sphere(Vector3(0.0f), 2.5f)) names.push_back(c->game_object()->name());
    // Sorted because the test does not depend on the order in which the colliders are found.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Edge", "Near"}));
}

TEST(Physics, NothingMovesAtTimeScaleZero) {
    PhysicsWorld w;
    GameObject* ball = nullptr;
    w.engine.build([&] {
        ball = w.box("Ball", Vector3(0.0f, 10.0f, 0.0f));
        ball->get_component<Rigidbody>()->set_velocity(Vector3(3.0f, 0.0f, 0.0f));
    });
    w.engine.run_frames(5);
    const Vector3 before = ball->transform()->position();
    w.engine.set_time_scale(0.0f);
    w.engine.run_frames(kPhysicsFps);
    EXPECT_EQ(ball->transform()->position(), before);
    w.engine.set_time_scale(1.0f);
    w.engine.step();
    EXPECT_NE(ball->transform()->position(), before);
}

TEST(Physics, HiddenObjectsLeaveTheWorldAndComeBackRemovedOnesAreForgotten) {
    PhysicsWorld w;
    GameObject *crate = nullptr, *wall = nullptr;
    w.engine.build([&] {
        crate = w.box("Crate", Vector3(0.0f, 5.0f, 0.0f));
        wall = w.box("Wall", Vector3(5.0f, 0.0f, 0.0f), false);
    });
    w.engine.step();
    EXPECT_EQ(w.physics->objects_in_world(), 2);

    crate->set_active(false);
    w.engine.run_frames(kPhysicsFps);
    EXPECT_EQ(w.physics->objects_in_world(), 1);
    EXPECT_EQ(w.physics->world().getNonStaticRigidBodies().size(), 0) << "a parked body is no moving body";
    const float y_hidden = crate->transform()->position().y;
    w.engine.run_frames(kPhysicsFps);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, y_hidden);  // a hidden body does not fall
    crate->set_active(true);
    w.engine.step();
    EXPECT_EQ(w.physics->objects_in_world(), 2);
    EXPECT_EQ(w.physics->world().getNonStaticRigidBodies().size(), 1);
    EXPECT_LT(crate->transform()->position().y, y_hidden);

    destroy(wall);
    destroy(crate);
    w.engine.step();
    EXPECT_EQ(w.physics->objects_in_world(), 0);
    w.engine.run_frames(3);
}

// A kinematic body moved by code each step moves at the velocity of the move, turning or not,
// and the records kept parked for later bodies are none of the moving ones.
TEST(Physics, KinematicBodiesMoveAtTheVelocityOfTheirMoves) {
    const struct {
        const char* what;
        float degrees_a_step;
    } cases[] = {{"straight on", 0.0f}, {"turning", 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        w.physics->reserve(4, 4);
        GameObject* car = nullptr;
        w.engine.build([&] {
            car = w.box("Car", Vector3(0.0f, 0.5f, 0.0f));
            car->get_component<Rigidbody>()->is_kinematic = true;
        });
        w.engine.step();
        const auto& moving = w.physics->world().getNonStaticRigidBodies();
        ASSERT_EQ(moving.size(), 1);
        const btRigidBody& body = *moving[0];
        for (int i = 0; i < 4; ++i) {
            car->transform()->set_position(car->transform()->position() + car->transform()->forward() * 0.1f);
            car->transform()->rotate(Vector3(0.0f, c.degrees_a_step, 0.0f));
            w.engine.step();
            EXPECT_NEAR(body.getLinearVelocity().length(), 0.1f * kPhysicsFps, 1e-3f);
            EXPECT_NEAR(body.getAngularVelocity().y(), glm::radians(c.degrees_a_step) * kPhysicsFps, 1e-3f);
            if (c.degrees_a_step == 0.0f) {
                EXPECT_EQ(body.getAngularVelocity().length2(), 0.0f);
            }
        }
    }
}

// Hides whatever its object touches, as a rocket does with a car.
class HideOnContact : public Behaviour {
public:
    // Runs once the step is over, so the hit has already changed both velocities, and it hides the
    // other object while contacts are still being handed out.
    void on_collision_enter(const Collision& collision) override { collision.game_object->set_active(false); }
};

TEST(Physics, AnObjectHiddenWhileTouchedStopsNothingAfterwards) {
    PhysicsWorld w;
    GameObject *ball = nullptr, *crate = nullptr;
    w.engine.build([&] {
        ball = GameObject::create("Ball");
        ball->add_component<SphereCollider>()->radius = 0.25f;
        Rigidbody* rb = ball->add_component<Rigidbody>();
        rb->use_gravity = false;
        rb->set_velocity(Vector3(6.0f, 0.0f, 0.0f));
        ball->add_component<HideOnContact>();
        crate = w.box("Crate", Vector3(3.0f, 0.0f, 0.0f), true, 5.0f);
        crate->get_component<Rigidbody>()->use_gravity = false;
    });
    w.engine.run_frames(kPhysicsFps);
    EXPECT_FALSE(crate->active_self());
    // The ball kept part of its speed (at most a sixth: the crate took the rest) and went
    // on through where the crate was.
    const float speed = ball->get_component<Rigidbody>()->velocity().x;
    EXPECT_GT(speed, 0.5f);
    EXPECT_LT(speed, 1.05f);
    w.engine.run_frames(2 * kPhysicsFps);
    EXPECT_GT(ball->transform()->position().x, 3.5f);
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(Vector3(crate->transform()->position().x, 10.0f, 0.0f), -math::kUp, hit, 20.0f));
}

// A pellet flies 3 m a step, fifteen times its size, down the Z axis: only a sweep of its
// motion finds a wall 10 cm thick in its way. Whatever comes into its way, however late (a
// step before it gets there, when the pellet has long looked ahead past the wall) and by
// whatever means, stops it; what only comes close (inside the sphere it sweeps with, but off
// its shape), or a trigger, does not.
TEST(Physics, FastBodiesStopAtWhatComesIntoTheirWayAndOnlyAtThat) {
    enum class Wall { None, Ahead, Beside, ShownLate, MovedLate, MadeLate, Driven, Trigger };
    struct Case {
        const char* name;
        Wall wall;
        bool stopped;
    };
    const Case cases[] = {
        {"open space", Wall::None, false},
        {"a wall ahead", Wall::Ahead, true},
        {"a wall just beside the path", Wall::Beside, false},
        {"a wall shown after the launch", Wall::ShownLate, true},
        {"a wall moved into the path by code", Wall::MovedLate, true},
        {"a wall made after the launch", Wall::MadeLate, true},
        {"a kinematic body driven into the path", Wall::Driven, true},
        {"a trigger on the path", Wall::Trigger, false},
    };
    // After ten steps the pellet is at z = 30 and after eleven at 33, so it touches the thin wall
    // at neither end of the step. A test of positions alone would miss it.
    constexpr float kWallZ = 31.5f;  // reached in the eleventh step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        GameObject *pellet = nullptr, *wall = nullptr;
        // Also stores the new object in wall, so that the late changes can reach it. It creates
        // objects and is therefore called inside build in both places.
        auto make_wall = [&](const Vector3& at, bool trigger) {
            wall = GameObject::create("Wall");
            wall->transform()->set_position(at);
            auto* box = wall->add_component<BoxCollider>();
            // As a trigger it spans z = 29.5 to 33.5, which holds the pellet at 30 and at 33, so
            // the entry does not depend on a sweep.
            box->size = Vector3(4.0f, 4.0f, trigger ? 4.0f : 0.1f);  // deep enough to be met in a step
            box->is_trigger = trigger;
        };
        w.engine.build([&] {
            pellet = GameObject::create("Pellet");
            pellet->add_component<SphereCollider>()->radius = 0.1f;
            Rigidbody* rb = pellet->add_component<Rigidbody>();
            rb->use_gravity = false;
            rb->set_velocity(Vector3(0.0f, 0.0f, 150.0f));
            w.probe(pellet, "pellet");
            switch (c.wall) {
                case Wall::None:
                case Wall::MadeLate: break;
                case Wall::Ahead:
                case Wall::ShownLate: make_wall({0.0f, 0.0f, kWallZ}, false); break;
                // The wall is 4 wide, so its near edge is at x = 2.12 - 2 = 0.12, and a pellet of
                // radius 0.1 passes with 2 cm to spare.
                case Wall::Beside: make_wall({2.12f, 0.0f, kWallZ}, false); break;  // 12 cm off the axis
                case Wall::MovedLate: make_wall({10.0f, 0.0f, kWallZ}, false); break;
                case Wall::Trigger: make_wall({0.0f, 0.0f, kWallZ}, true); break;
                case Wall::Driven:
                    make_wall({0.0f, 10.0f, kWallZ}, false);
                    wall->add_component<Rigidbody>()->is_kinematic = true;
                    break;
            }
            if (c.wall == Wall::ShownLate) wall->set_active(false);
        });
        // Nine steps in, 27 m flown.
        w.engine.run_frames(9);
        // The late changes come before the tenth step, when the wall is 4.5 m ahead and the pellet
        // has one full step of free flight left.
        w.engine.build([&] {
            switch (c.wall) {
                case Wall::ShownLate: wall->set_active(true); break;
                case Wall::MovedLate: wall->transform()->set_position({0.0f, 0.0f, kWallZ}); break;
                case Wall::MadeLate: make_wall({0.0f, 0.0f, kWallZ}, false); break;
                case Wall::Driven: wall->transform()->set_position({0.0f, 0.0f, kWallZ}); break;
                default: break;
            }
        });
        w.engine.run_frames(10);
        const float z = pellet->transform()->position().z;
        const float speed = pellet->get_component<Rigidbody>()->velocity().z;
        if (c.stopped) {
            EXPECT_EQ(w.count("pellet.collision:Wall"), 1u);
            // Stopped on the near side: a pellet that was reported as touching but had gone
            // through would be beyond the wall.
            EXPECT_LT(z, kWallZ);
            EXPECT_LT(speed, 1.0f);
        } else {
            EXPECT_EQ(w.count("pellet.collision:Wall"), 0u);
            // Nineteen steps of 3 m in all. Any brush with the wall, even a slight one, would cost
            // some of this distance or speed.
            EXPECT_NEAR(z, 19.0f * 3.0f, 1e-3f);
            EXPECT_FLOAT_EQ(speed, 150.0f);
        }
        EXPECT_EQ(w.count("pellet.trigger:Wall"), c.wall == Wall::Trigger ? 1u : 0u);
    }
}

// Two pellets on one line: one that keeps its distance, more than a step's flight, from the
// one ahead never touches it, though the boxes the tree keeps of them overlap all the while;
// one that catches up hits it.
TEST(Physics, AFastBodyMeetsTheOneAheadOnlyWhenItCatchesUp) {
    // At equal speed the gap stays at 5 m, more than the 3 m of a step. A leader at 100 m/s moves
    // 2 m a step, so the gap shrinks by 1 m each time and the 4.8 m between the surfaces are used
    // up in the fifth step.
    struct Case {
        const char* name;
        float leader_speed;
        bool meet;
    };
    const Case cases[] = {{"the same speed, 5 m apart", 150.0f, false}, {"a slower one ahead", 100.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.engine.build([&] {
            for (int i = 0; i < 2; ++i) {
                GameObject* pellet = GameObject::create(i == 0 ? "Follower" : "Leader");
                pellet->transform()->set_position({0.0f, 0.0f, i == 0 ? 0.0f : 5.0f});
                pellet->add_component<SphereCollider>()->radius = 0.1f;
                Rigidbody* rb = pellet->add_component<Rigidbody>();
                rb->use_gravity = false;
                rb->set_velocity(Vector3(0.0f, 0.0f, i == 0 ? 150.0f : c.leader_speed));
                // Only the follower is watched, since one side of the pair is enough to count the
                // meeting.
                if (i == 0) w.probe(pellet, "follower");
            }
        });
        w.engine.run_frames(20);
        EXPECT_EQ(w.count("follower.collision:Leader"), c.meet ? 1u : 0u);
    }
}

TEST(Physics, BodiesMadeBeforeTheSystemIsAttachedAreSimulated) {
    Engine engine(kPhysicsFps);
    GameObject* ball = nullptr;
    engine.build([&] {
        ball = GameObject::create("Ball");
        ball->add_component<SphereCollider>();
        ball->add_component<Rigidbody>();
    });
    engine.step();
    engine.set_physics(std::make_unique<BulletPhysics>(engine));
    engine.run_frames(10);
    EXPECT_LT(ball->transform()->position().y, 0.0f);
}

// A level's load makes room for the bodies to come, and gives Bullet's step lists theirs with
// one step of parked bodies far away: the level then plays as it would without it.
TEST(Physics, RoomMadeAtALevelsLoadLeavesNothingBehind) {
    struct Outcome {
        std::vector<Vector3> at;
        std::vector<std::string> journal;
    };
    auto play = [](bool reserved) {
        PhysicsWorld w;
        if (reserved) {
            w.physics->reserve(96, 96);
            EXPECT_EQ(w.physics->objects_in_world(), 0);
        }
        std::vector<GameObject*> boxes;
        w.engine.build([&] {
            w.ground();
            for (int i = 0; i < 4; ++i) {
                // Apart: a tower would topple differently at the last bit of any order change.
                boxes.push_back(w.box("Box" + std::to_string(i), Vector3(3.0f * float(i), 1.0f + 1.2f * float(i), 0.0f)));
                w.probe(boxes.back(), "box" + std::to_string(i));
            }
        });
        w.engine.run_frames(2 * kPhysicsFps);
        Outcome outcome;
        for (GameObject* b : boxes) outcome.at.push_back(b->transform()->position());
        outcome.journal = w.journal;
        EXPECT_EQ(w.physics->objects_in_world(), 5);
        return outcome;
    };
    const Outcome plain = play(false), reserved = play(true);
    EXPECT_EQ(reserved.journal, plain.journal);
    // Within the rounding of another order of the same contacts (the spares change it).
    for (size_t i = 0; i < plain.at.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(reserved.at[i].x, plain.at[i].x, 2e-3f);
        EXPECT_NEAR(reserved.at[i].y, plain.at[i].y, 2e-3f);
        EXPECT_NEAR(reserved.at[i].z, plain.at[i].z, 2e-3f);
    }
}

// Bodies that join and leave families move between the broadphase's trees, the nodes going
// with them: after many such moves every one is still found by rays and still meets the rest.
TEST(Physics, BodiesMovingBetweenFamiliesStayInTheBroadphase) {
    PhysicsWorld w;
    std::vector<GameObject*> balls;
    w.engine.build([&] {
        w.ground();
        for (int i = 0; i < 6; ++i) {
            GameObject* ball = GameObject::create("Ball" + std::to_string(i));
            ball->transform()->set_position(Vector3(3.0f * float(i), 5.0f, 0.0f));
            ball->add_component<SphereCollider>()->radius = 0.5f;
            Rigidbody* rb = ball->add_component<Rigidbody>();
            rb->use_gravity = false;
            w.probe(ball, "ball" + std::to_string(i));
            balls.push_back(ball);
        }
    });
    const uint32_t families[] = {Physics::new_family(), Physics::new_family()};
    for (int round = 0; round < 12; ++round) {
        for (size_t i = 0; i < balls.size(); ++i)
            balls[i]->get_component<Rigidbody>()->family = (round + int(i)) % 3 == 0 ? 0u : families[(size_t(round) + i) % 2];
        w.engine.step();
    }
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        ASSERT_TRUE(w.physics->raycast(Vector3(3.0f * float(i), 20.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 100.0f,
                                       nullptr));
        EXPECT_EQ(hit.collider->game_object(), balls[i]);
        balls[i]->get_component<Rigidbody>()->family = 0;
        balls[i]->get_component<Rigidbody>()->use_gravity = true;
    }
    w.engine.run_frames(kPhysicsFps);
    for (size_t i = 0; i < balls.size(); ++i) EXPECT_EQ(w.count("ball" + std::to_string(i) + ".collision:Ground"), 1u);
}

}  // namespace
