// Contracts of the frame that the game leans on and no other test would notice breaking:
// the order inside phase 6, the start order of behaviours, and a projectile passing through
// its own shooter.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bullet/physics_bullet.h"
#include "platform/lifecycle_probe.h"
#include "platform/scene/engine.h"
#include "platform/standins/weapons.h"
#include "platform/systems/physics.h"

namespace {

Routine note_after(Journal& journal, double seconds, std::string mark) {
    co_await wait_seconds(seconds);
    journal.push_back(mark);
}

// A routine and a delayed call due in the same frame: the routine resumes first, both after
// every update and before any late_update, whichever was asked for first.
TEST(FrameContracts, DueRoutinesResumeBeforeDueDelayedCalls) {
    for (const bool call_asked_first : {true, false}) {
        SCOPED_TRACE(call_asked_first ? "delayed call asked for first" : "routine started first");
        Journal journal;
        Engine engine(60);
        Probe* probe = nullptr;
        engine.build([&] { probe = add_probe(journal, "P"); });
        probe->on_start_hook = [&](Probe& self) {
            if (call_asked_first) self.invoke(&Probe::ping, 1.0f);
            self.start_routine(note_after(journal, 1.0, "P.routine"));
            if (!call_asked_first) self.invoke(&Probe::ping, 1.0f);
        };
        engine.run_frames(60);  // both are due in the 61st frame
        EXPECT_EQ(index_of(journal, "P.routine"), -1);
        journal.clear();
        engine.step();
        EXPECT_EQ(journal, (Journal{"P.update", "P.routine", "P.ping", "P.late_update"}));
    }
}

// Behaviours start in the order they were created, whatever the order they were enabled in.
TEST(FrameContracts, BehavioursStartInCreationOrder) {
    struct Case {
        const char* enabled;  // the order in which A, B and C are enabled after the build
    };
    for (const Case c : {Case{"ABC"}, Case{"CBA"}, Case{"BCA"}, Case{"CAB"}}) {
        SCOPED_TRACE(std::string("enabled in the order ") + c.enabled);
        Journal journal;
        Engine engine(60);
        std::vector<Probe*> probes;
        engine.build([&] {
            for (const char* name : {"A", "B", "C"}) {
                Probe* probe = add_probe(journal, name);
                probe->set_enabled(false);
                probes.push_back(probe);
            }
        });
        for (const char* letter = c.enabled; *letter; ++letter) probes[*letter - 'A']->set_enabled(true);
        engine.step();
        EXPECT_EQ(lines_ending(journal, ".start"), (Journal{"A.start", "B.start", "C.start"}));
    }
}

// Keeps the damage it takes.
class Target : public Behaviour, public WeaponTarget {
public:
    int damage_taken = 0;
    void ApplyDamage(int damage) override { damage_taken += damage; }
};

// A projectile leaves through its shooter's own colliders and hits what is in front.
TEST(WeaponContracts, AProjectilePassesThroughItsOwnShootersColliders) {
    Engine engine(50);
    engine.set_physics(std::make_unique<BulletPhysics>(engine, Vector3(0.0f)));
    Target* shooter = nullptr;
    Target* wall = nullptr;
    WeaponLauncher* launcher = nullptr;
    engine.build([&] {
        // The shooter's nose sits right in front of the muzzle.
        GameObject* body = engine.create_object("Shooter");
        shooter = body->add_component<Target>();
        GameObject* nose = engine.create_object("Nose", body);
        nose->transform()->set_local_position({0.0f, 0.0f, 2.0f});
        nose->add_component<BoxCollider>();
        GameObject* gun = Weapons::make_launcher(engine, WeaponKind::Cannon, "Gun", body);
        launcher = gun->get_component<WeaponLauncher>();
        launcher->muzzle_flash = nullptr;
        launcher->shooter_of = [body] { return body; };

        GameObject* target = engine.create_object("Wall");
        target->transform()->set_position({0.0f, 0.0f, 12.0f});
        target->add_component<BoxCollider>()->size = {4.0f, 4.0f, 1.0f};
        wall = target->add_component<Target>();
    });
    engine.step();  // the colliders are in the world from the first step on
    launcher->shoot();
    engine.run_frames(20);  // 12 m at 80 m/s: a tenth of a second
    EXPECT_EQ(shooter->damage_taken, 0) << "the projectile hit its own shooter";
    EXPECT_EQ(wall->damage_taken, 50) << "the projectile did not reach the wall";
    EXPECT_EQ(engine.find_object("Projectile"), nullptr) << "gone after its hit";
}

}  // namespace
