// Rocket impact and car damage: rockets that fly under physics and destroy traffic cars, the
// wreck that bursts into free pieces, and the hit points of DamageManager targets.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "combat/Rocketbombing.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/bullet/physics_bullet.h"
#include "player/RoboTransformControler.h"
#include "scenes/CombatTemplates.h"
#include "state/RunState.h"

namespace {

// Objects of the scene with this name that are still there.
std::vector<GameObject*> named(Engine& engine, const std::string& name) {
    // Inactive objects are found too, so a destroyed car that is only hidden still counts. The
    // list keeps the order of engine.objects(), and the two-car test relies on that when it takes
    // the last explosion as the newest. The pointers are plain ones: use them before the next step
    // that may remove the objects.
    std::vector<GameObject*> found;
    for (const auto& object : engine.objects())
        if (object->name() == name && !object->removal_pending()) found.push_back(object.get());
    return found;
}

// A level without the player: ground, the "controls" object with its RocketColisionChecker,
// and a launcher at car height looking down +Z.
struct CombatScene {
    // At 50 frames a second a frame is 0.02 s: 25 frames are half a second and 100 frames are the
    // 2 s a wreck piece lasts.
    Engine engine{50};
    RocketColisionChecker* controls_checker = nullptr;
    Rocketbombing* launcher = nullptr;

    explicit CombatScene(bool physics = true) {
        if (physics) engine.set_physics(std::make_unique<BulletPhysics>(engine));
        // The tests compare the count with absolute numbers, so each scene begins at 0.
        RunState::of(engine).player.carshitcount = 0;
        engine.build([&] {
            GameObject* ground = GameObject::create("Ground");
            ground->transform()->set_position(Vector3(0.0f, -0.5f, 0.0f));
            ground->add_component<BoxCollider>()->size = Vector3(200.0f, 1.0f, 200.0f);
            GameObject* controls = GameObject::create("controls");
            // A dying target reaches the checker through this tag: the last test takes the tag
            // away and the kill goes uncounted.
            controls->set_tag("controls");
            controls_checker = controls->add_component<RocketColisionChecker>();
            // The checker keeps pointers to the prefabs, so a prefab set here has to live for as
            // long as cars can still be destroyed.
            controls_checker->bulletCarExplosion = &CombatTemplates::CarExplosion();
            controls_checker->dummyCar = &CombatTemplates::Wreck();
            GameObject* muzzle = GameObject::create("rocketnozzle");
            muzzle->transform()->set_position(Vector3(0.0f, 0.7f, 0.0f));
            launcher = muzzle->add_component<Rocketbombing>();
            launcher->bullet = &CombatTemplates::Rocket();
            launcher->muzzlePoint = muzzle;
        });
    }

    GameObject* car(const Vector3& at, const std::string& tag = "TrafficCar") {
        GameObject* car = nullptr;
        engine.build([&] {
            car = instantiate(CombatTemplates::TrafficCar(), at, math::identity());
            // Set after the instantiation, so a test can give a complete traffic car another tag
            // and leave everything else about it the same.
            car->set_tag(tag);
        });
        return car;
    }
};

TEST(RocketImpact, ARocketDestroysAndCountsTwoCarsInTurn) {
    CombatScene scene;
    GameObject* first = scene.car(Vector3(0.0f, 0.0f, 8.0f));   // spans z 6..10
    GameObject* second = scene.car(Vector3(0.0f, 0.0f, 12.5f)); // spans z 10.5..14.5
    scene.engine.run_frames(25);  // the cars settle on the ground
    scene.launcher->onfirerocket();

    uint64_t first_hit = 0, second_hit = 0;
    // 240 frames are 4.8 s. The loop also ends in the frame of the second hit, so the checks after
    // it see the scene as that hit left it.
    for (int frame = 0; frame < 240 && second_hit == 0; ++frame) {  // within the rocket's 5 s
        scene.engine.step();
        // The test on first_hit lets this block run once, in the frame of the first hit; later the
        // second car is down as well and the check on it would fail.
        if (RunState::of(scene.engine).player.carshitcount >= 1 && first_hit == 0) {
            first_hit = scene.engine.frame_count();
            EXPECT_FALSE(first->active_self());
            EXPECT_TRUE(second->active_self());  // touched later, by the same rocket
        }
        if (RunState::of(scene.engine).player.carshitcount >= 2) {
            second_hit = scene.engine.frame_count();
            // The newest explosion stands where the second car stood.
            const std::vector<GameObject*> explosions = named(scene.engine, "CarExplosion");
            ASSERT_FALSE(explosions.empty());
            // The second car is inactive by now but keeps its transform, so its last position can
            // still be compared.
            EXPECT_EQ(explosions.back()->transform()->position(), second->transform()->position());
        }
    }
    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 2);
    EXPECT_GT(first_hit, 0u);
    // The near faces are 4.5 m apart (z 6 and z 10.5). More than 10 frames is more than 0.2 s, so
    // the two cars were counted by separate touches and not by one.
    EXPECT_GT(second_hit, first_hit + 10);
    EXPECT_FALSE(second->active_self());
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(named(scene.engine, "Rocket").size(), 1u);  // the rocket flies on
    EXPECT_GT(named(scene.engine, "Rocket")[0]->transform()->position().z, 10.0f);
}

TEST(RocketImpact, RocketsIgnoreObjectsWithOtherTags) {
    struct Case {
        const char* tag;
        int counted;
    };
    const Case cases[] = {{"TrafficCar", 1}, {"Untagged", 0}, {"Player", 0}, {"Enemy", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CombatScene scene;
        GameObject* target = scene.car(Vector3(0.0f, 0.0f, 6.0f), c.tag);
        scene.engine.run_frames(25);
        scene.launcher->onfirerocket();
        // One second of flight; the near face of the car is about 4 m from the muzzle.
        scene.engine.run_frames(50);
        EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, c.counted);
        EXPECT_EQ(target->active_self(), c.counted == 0);
        // A counted hit leaves one wreck, of which two pieces are looked up by name: 1 + 1 = 2.
        // With any of the other tags there is no wreck at all.
        EXPECT_EQ(named(scene.engine, "DummyCar").size() + named(scene.engine, "Body").size(), c.counted ? 2u : 0u);
    }
}

TEST(RocketImpact, LaunchPutsTheRocketAtTheMuzzleWithItsSpeedAndPlaysTheSound) {
    CombatScene scene(false);
    // CombatScene gives the launcher neither a source nor a clip, so the test that listens for the
    // sound adds both.
    scene.engine.build([&] {
        AudioSource* source = scene.launcher->game_object()->add_component<AudioSource>();
        scene.launcher->player = source;
        scene.launcher->rocketsound = scene.engine.service<AudioSystem>().clip("rocket");
    });
    GameObject* muzzle = scene.launcher->muzzlePoint.get();
    // With the muzzle turned away from the world's +Z, the velocity expected below, (25, 0, 0),
    // comes out only if the rocket takes the muzzle's direction.
    muzzle->transform()->set_euler_angles(Vector3(0.0f, 90.0f, 0.0f));  // looking down +X
    scene.launcher->speed = 25.0f;
    scene.launcher->onfirerocket();
    const std::vector<GameObject*> rockets = named(scene.engine, "Rocket");
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_NEAR(glm::length(rockets[0]->transform()->position() - muzzle->transform()->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(rockets[0]->get_component<Rigidbody>()->velocity() - Vector3(25.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(scene.engine.service<AudioSystem>().count(AudioEventKind::OneShot, "rocket"), 1u);
}

TEST(RocketImpact, TheWreckBurstsIntoSixFreePiecesThatAreGoneTwoSecondsLater) {
    CombatScene scene(false);  // no simulation: the velocities stay as the impulses left them
    GameObject* car = scene.car(Vector3(3.0f, 0.0f, 7.0f));
    // The turn tells the two rotations apart: the explosion is expected unrotated, the wreck
    // turned like the car. With an unturned car both checks would pass either way.
    car->transform()->set_euler_angles(Vector3(0.0f, 90.0f, 0.0f));
    const Quaternion car_rotation = car->transform()->rotation();
    // Called directly, as no rocket can fly in a scene without the simulation.
    scene.controls_checker->show_damgaecar(car);

    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 1);
    EXPECT_FALSE(car->active_self());
    const std::vector<GameObject*> explosions = named(scene.engine, "CarExplosion");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]->transform()->position(), Vector3(3.0f, 0.0f, 7.0f));
    EXPECT_EQ(explosions[0]->transform()->rotation(), math::identity());

    const char* names[] = {"DummyCar", "Body", "Hood", "Door_L", "Door_R", "Trunk"};
    // Refs and not plain pointers, because the pieces are removed during the test: a Ref then
    // reads as null, while a plain pointer would dangle.
    std::vector<Ref<GameObject>> pieces;
    std::vector<Vector3> velocities;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::vector<GameObject*> found = named(scene.engine, name);
        ASSERT_EQ(found.size(), 1u);
        GameObject* piece = found[0];
        // The root has to let go of its children as well, or the other pieces would move along
        // with it instead of flying off alone.
        EXPECT_EQ(piece->parent(), nullptr);
        EXPECT_TRUE(piece->children().empty());
        Rigidbody* body = piece->get_component<Rigidbody>();
        ASSERT_NE(body, nullptr);
        const Vector3 v = body->velocity();  // 1 kg: the velocity is the impulse
        // The impulse lies between -10 and 10 on the level axes and between 0 and 10 upwards, so a
        // piece is not pushed into the ground.
        EXPECT_GE(v.x, -10.0f);
        EXPECT_LE(v.x, 10.0f);
        EXPECT_GE(v.y, 0.0f);
        EXPECT_LE(v.y, 10.0f);
        EXPECT_GE(v.z, -10.0f);
        EXPECT_LE(v.z, 10.0f);
        // Each velocity is compared with those of the pieces before it, which covers every pair
        // and would catch one impulse shared by the whole wreck.
        for (const Vector3& other : velocities) EXPECT_NE(v, other);  // each its own impulse
        velocities.push_back(v);
        pieces.emplace_back(piece);
    }
    // Detached where they were: the hood sits ahead of the car's centre, in the car's axes.
    EXPECT_NEAR(glm::length(pieces[2]->transform()->position() -
                            (Vector3(3.0f, 0.0f, 7.0f) + car_rotation * Vector3(0.0f, 1.0f, 1.4f))), 0.0f, 1e-4f);
    // The absolute value is needed because q and -q are the same rotation: a dot product of -1 is
    // a match too.
    EXPECT_NEAR(std::abs(glm::dot(pieces[0]->transform()->rotation(), car_rotation)), 1.0f, 1e-5f);

    // No frame has run since the burst, so the pieces' 2 s start here: 99 frames leave them one
    // frame short.
    scene.engine.run_frames(99);  // 1.98 s
    for (const Ref<GameObject>& piece : pieces) EXPECT_NE(piece.get(), nullptr);
    scene.engine.run_frames(1);  // 2 s
    for (const Ref<GameObject>& piece : pieces) EXPECT_EQ(piece.get(), nullptr);
    EXPECT_EQ(named(scene.engine, "TrafficCar").size(), 1u);  // the car is only hidden
}

TEST(RocketImpact, AWreckPieceThatHasABodyKeepsIt) {
    CombatScene scene(false);
    // One prefab covers both cases: the root brings its own body of 2 kg, which has to be reused,
    // and the wheel has none and has to be given one.
    const Prefab heavy_wreck{"HeavyWreck", [] {
                                 GameObject* root = GameObject::create("HeavyWreck");
                                 root->add_component<Rigidbody>()->mass = 2.0f;
                                 GameObject::create("Wheel", root);
                                 return root;
                             }};
    scene.controls_checker->dummyCar = &heavy_wreck;
    scene.controls_checker->show_damgaecar(scene.car(Vector3(0.0f)));
    GameObject* root = named(scene.engine, "HeavyWreck")[0];
    int bodies = 0;
    // Goes through all components, because get_component returns a single body and would hide a
    // second one.
    for (const auto& component : root->components()) bodies += dynamic_cast<Rigidbody*>(component.get()) != nullptr;
    EXPECT_EQ(bodies, 1);
    const Vector3 v = root->get_component<Rigidbody>()->velocity();  // impulse over 2 kg
    // The largest impulse on an axis is 10, and 10 over 2 kg gives 5. A body of 1 kg put in place
    // of the heavy one could exceed this.
    EXPECT_LE(std::abs(v.x), 5.0f);
    EXPECT_LE(v.y, 5.0f);
    EXPECT_NE(named(scene.engine, "Wheel")[0]->get_component<Rigidbody>(), nullptr);
}

TEST(DamageManagerTest, HitPointsDeathAndCounting) {
    struct Case {
        const char* name;
        std::vector<int> damage;
        std::vector<int> hp;       // after each hit
        std::vector<int> counted;  // carshitcount after each hit
        int sounds;                // hits that played a sound
    };
    // A target ignores hits once its HP is below 0, not at 0. In the third case 100 - 100 = 0
    // kills and counts, the next 10 still lands, with a sound, and gives -10, and the last 10
    // changes nothing: two sounds, one count. In the first case the third hit gives 20 - 40 = -20,
    // so the fourth is ignored.
    const Case cases[] = {
        {"40 three times, a fourth ignored", {40, 40, 40, 40}, {60, 20, -20, -20}, {0, 0, 1, 1}, 3},
        {"100 at once", {100}, {0}, {1}, 1},
        {"dead at exactly 0, hit again", {100, 10, 10}, {0, -10, -10}, {1, 1, 1}, 2},
        {"small hits", {30, 30, 30, 30}, {70, 40, 10, -20}, {0, 0, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatScene scene(false);
        GameObject* car = scene.car(Vector3(0.0f, 0.0f, 5.0f));
        DamageManager* target = car->get_component<DamageManager>();
        target->HitSound = {scene.engine.service<AudioSystem>().clip("hit1"), scene.engine.service<AudioSystem>().clip("hit2")};
        scene.engine.step();
        for (size_t i = 0; i < c.damage.size(); ++i) {
            SCOPED_TRACE(i);
            target->ApplyDamage(c.damage[i]);
            EXPECT_EQ(target->HP, c.hp[i]);
            EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, c.counted[i]);
            // The car goes inactive in the very hit that is counted, without a step in between.
            EXPECT_EQ(car->active_self(), c.counted[i] == 0);
        }
        const AudioSystem& audio = scene.engine.service<AudioSystem>();
        // Either clip may play for a hit, so only the sum of the two counts is certain.
        EXPECT_EQ(audio.count(AudioEventKind::AtPoint, "hit1") + audio.count(AudioEventKind::AtPoint, "hit2"),
                  size_t(c.sounds));
        EXPECT_EQ(named(scene.engine, "DummyCar").size(), size_t(c.counted.back()));
    }
}

TEST(DamageManagerTest, AReEnabledCarHasFullHitPointsAndCountsAgain) {
    CombatScene scene(false);
    GameObject* car = scene.car(Vector3(0.0f));
    DamageManager* target = car->get_component<DamageManager>();
    scene.engine.step();
    target->ApplyDamage(100);
    // The first hit left exactly 0, so this one still lands, 0 - 50 = -50, but a target already
    // dead is not counted again.
    target->ApplyDamage(50);
    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 1);
    EXPECT_EQ(target->HP, -50);

    car->set_active(true);  // the traffic system brings the car back
    // Read without a step in between: enabling the object itself restores the hit points. If it
    // did not, the car would come back at -50 and ignore every hit.
    EXPECT_EQ(target->HP, 100);
    // 100 - 60 = 40 leaves the car standing; the second 60 gives -20 and the second count.
    target->ApplyDamage(60);
    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 1);
    target->ApplyDamage(60);
    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 2);
    EXPECT_FALSE(car->active_self());
}

TEST(DamageManagerTest, WithoutACheckerOnControlsTheTargetDiesUncounted) {
    CombatScene scene(false);
    // The checker itself stays in the scene; only the tag that leads to it is gone.
    scene.controls_checker->game_object()->set_tag("Untagged");
    GameObject* car = scene.car(Vector3(0.0f));
    scene.engine.step();
    car->get_component<DamageManager>()->ApplyDamage(100);
    EXPECT_FALSE(car->active_self());
    EXPECT_EQ(RunState::of(scene.engine).player.carshitcount, 0);
    // No step runs after the damage, so the last line in the log is the one this death wrote.
    EXPECT_EQ(scene.engine.log().lines().back().error, true);
}

}  // namespace
