// The small enemy and health behaviours: the spawner, the straight-flying bullet, the
// player's health bar and death effect, and the waypoint walker with its obstacle probe.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/Bullet.h"
#include "combat/CharterScript.h"
#include "combat/PlayerHealth.h"
#include "combat/Spawner.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/core/random.h"
#include "platform/systems/visuals.h"
#include "platform/systems/ui.h"

namespace {

// Each test builds a small scene inside engine.build, steps a 60-frames-per-second engine by a
// known number of frames or up to a game time, and then reads the components' public state.
// Spawned objects are observed through prefabs whose factories also store a Ref to each copy, so
// counting copies means counting vector entries. Sounds are counted from the audio system's
// events. Game time stops at time scale zero while real time runs on, and several tests depend on
// which of the two a behaviour follows. The walker tests install a physics engine first, because
// the obstacle probe needs colliders to hit.
constexpr float kEps = 1e-4f;

// The bound is inclusive, so an eps of 0 asks for exact equality. Each axis has its own check, and
// a failure names the component that is off.
void expectNear(const Vector3& actual, const Vector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Runs frames until scaled time has reached t seconds.
void runUntil(Engine& engine, double t) {
    while (engine.time() < t) engine.step();
}

// ---- Spawner ------------------------------------------------------------------------------

// A template whose copies are tagged "Enemy", and the copies made so far.
struct EnemyTemplate {
    // The factory below captures this, so an EnemyTemplate must stay at one address for as long as
    // its prefab is in use.
    std::vector<Ref<GameObject>> copies;
    Prefab prefab{"Enemy", [this] {
                      GameObject* enemy = GameObject::create("Enemy(Clone)");
                      enemy->set_tag("Enemy");
                      copies.emplace_back(enemy);
                      return enemy;
                  }};
};

class SpawnerTest : public ::testing::Test {
protected:
    // The count is a ceiling on the enemies in the scene, not a number of copies to make. The
    // interval, TimeSpawn, is left at its default, which is where the 20 seconds in these tests
    // come from. All fields are set inside build, before the spawner sees its first frame.
    Spawner* addSpawner(const Vector3& at, int radius, float count) {
        Spawner* spawner = nullptr;
        engine.build([&] {
            GameObject* marker = GameObject::create("Spawner");
            marker->transform()->set_position(at);
            marker->add_component<MeshRenderer>();
            spawner = marker->add_component<Spawner>();
            spawner->ObjectSpawn = &enemy.prefab;
            spawner->Radiun = radius;
            spawner->ObjectCount = count;
        });
        return spawner;
    }
    // Makes an enemy without the prefab: it is missing from enemy.copies and is known to the
    // spawner by its tag alone.
    GameObject* addEnemy(const std::string& name) {
        GameObject* object = nullptr;
        engine.build([&] {
            object = GameObject::create(name);
            object->set_tag("Enemy");
        });
        return object;
    }

    // Declared before enemy and therefore destroyed after it, so the Refs to the copies are
    // released while the engine still exists.
    Engine engine{60};
    EnemyTemplate enemy;
};

TEST_F(SpawnerTest, MarkerIsHiddenAtStart) {
    Spawner* spawner = addSpawner(Vector3(0.0f), 0, 1.0f);
    engine.step();
    EXPECT_FALSE(spawner->get_component<MeshRenderer>()->enabled());
}

TEST_F(SpawnerTest, RadiusZeroSpawnsTwentyUnitsAboveOnceTwentySecondsOfGameTimeHavePassed) {
    const Vector3 at(3.0f, 1.5f, -4.0f);
    addSpawner(at, 0, 5.0f);
    // The checks stand 0.1 s, or 6 frames, on either side of the due time, so rounding in the
    // summed clock can't tip the result.
    runUntil(engine, 19.9);
    EXPECT_TRUE(enemy.copies.empty()) << "the first spawn waits for 20 s of game time";
    runUntil(engine, 20.1);
    // The size is asserted because copies[0] is read next.
    ASSERT_EQ(enemy.copies.size(), 1u);
    GameObject* copy = enemy.copies[0].get();
    expectNear(copy->transform()->position(), at + Vector3(0.0f, 20.0f, 0.0f));
    const Quaternion q = copy->transform()->rotation();
    // A unit quaternion and its negative are the same rotation, so no turn means w is 1 or -1 and
    // the sign is dropped.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, kEps) << "copies stand unturned";
    const Vector3 scale = copy->transform()->local_scale();
    EXPECT_EQ(scale.x, scale.y);
    EXPECT_EQ(scale.x, scale.z);
    // The scale is drawn at random, so the test fixes its range, 5 to 19, and that it is a whole
    // number equal on all axes, not one value.
    EXPECT_GE(scale.x, 5.0f);
    EXPECT_LE(scale.x, 19.0f);
    EXPECT_EQ(scale.x, std::floor(scale.x)) << "whole-number scale";

    // The next one comes a full interval later.
    runUntil(engine, 39.9);
    EXPECT_EQ(enemy.copies.size(), 1u);
    runUntil(engine, 40.1);
    EXPECT_EQ(enemy.copies.size(), 2u);
}

TEST(SpawnerSpread, CopiesLandOnWholeOffsetsInsideTheSquare) {
    // x and z are drawn from -Radiun up to but not including Radiun.
    struct Case {
        int radius;
        float lowest, highest;
    };
    // Radius 3 allows the six values -3 to 2, radius 1 allows -1 and 0, and radius 0 leaves only
    // 0.
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, -1.0f, 0.0f}, {3, -3.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Radiun " + std::to_string(c.radius));
        // A new engine for each row: copies left over from the row before would count as enemies
        // and the clock would not start at zero.
        Engine fresh(60);
        // The fixed seed makes the draws repeat. 200 copies give 400 draws from at most six
        // values, so both ends of the range turn up and can be checked exactly.
        fresh.random().set_seed(7);
        EnemyTemplate made;
        Spawner* spawner = nullptr;
        fresh.build([&] {
            GameObject* marker = GameObject::create("Spawner");
            spawner = marker->add_component<Spawner>();
            spawner->ObjectSpawn = &made.prefab;
            spawner->Radiun = c.radius;
            // Far above the 200 copies made here, so the limit never holds a spawn back.
            spawner->ObjectCount = 1000.0f;
            spawner->TimeSpawn = 0.0f;  // one copy every frame
        });
        fresh.run_frames(200);
        ASSERT_EQ(made.copies.size(), 200u);
        // The start values lie beyond any real offset, so the first one read replaces both.
        float low = 1e9f, high = -1e9f;
        for (const Ref<GameObject>& copy : made.copies) {
            const Vector3 p = copy->transform()->position();
            EXPECT_EQ(p.y, 20.0f);
            for (float v : {p.x, p.z}) {
                EXPECT_EQ(v, std::floor(v));
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        EXPECT_EQ(low, c.lowest);
        EXPECT_EQ(high, c.highest);
    }
}

TEST_F(SpawnerTest, CountLimitHoldsUntilAnEnemyIsGone) {
    // Every "Enemy" in the scene counts, not only the spawner's own copies.
    GameObject* first = addEnemy("Enemy A");
    addEnemy("Enemy B");
    addEnemy("Enemy C");
    // The limit equals the three enemies already present, so the spawner is blocked from the first
    // frame.
    addSpawner(Vector3(0.0f), 2, 3.0f);
    // More than two full intervals, so a spawner that ignored the limit would have made copies by
    // now.
    runUntil(engine, 45.0);
    EXPECT_TRUE(enemy.copies.empty());

    destroy(first);
    // The first step still ends with the removal, so it takes the second for the spawner to count
    // two enemies and act.
    engine.step();  // the removal happens at the end of this frame
    engine.step();
    ASSERT_EQ(enemy.copies.size(), 1u) << "overdue: spawns at once";
    // The copy carries the "Enemy" tag itself, so with B and C it fills the limit again, and two
    // more intervals pass without a spawn.
    runUntil(engine, 90.0);
    EXPECT_EQ(enemy.copies.size(), 1u) << "three enemies again";
}

TEST_F(SpawnerTest, HiddenEnemiesDoNotCount) {
    GameObject* hidden = addEnemy("Enemy A");
    // With a limit of 1, this enemy alone would block the spawner if inactive objects were
    // counted.
    hidden->set_active(false);
    addSpawner(Vector3(0.0f), 0, 1.0f);
    runUntil(engine, 20.1);
    EXPECT_EQ(enemy.copies.size(), 1u);
}

TEST_F(SpawnerTest, WithoutATemplateNothingSpawns) {
    Spawner* spawner = addSpawner(Vector3(0.0f), 0, 5.0f);
    // Cleared after the build but before the first step, so the spawner never runs with a
    // template.
    spawner->ObjectSpawn = nullptr;
    runUntil(engine, 30.0);
    EXPECT_TRUE(enemy.copies.empty());
    // The tag search also covers objects that did not come from this fixture's prefab.
    EXPECT_TRUE(GameObject::find_objects_with_tag("Enemy").empty());
}

TEST_F(SpawnerTest, ALevelEnteredLaterSpawnsAtOnce) {
    // The game clock runs on through scene loads.
    engine.add_scene("Menu", [] { GameObject::create("Menu"); });
    engine.add_scene("Level", [&] {
        GameObject* marker = GameObject::create("Spawner");
        Spawner* spawner = marker->add_component<Spawner>();
        spawner->ObjectSpawn = &enemy.prefab;
        spawner->ObjectCount = 1.0f;
    });
    engine.load_scene_now("Menu");
    // Five seconds past the 20 s interval, spent in a scene without a spawner. The first frame of
    // the level then finds the spawn overdue.
    runUntil(engine, 25.0);
    engine.load_scene_now("Level");
    engine.step();
    EXPECT_EQ(enemy.copies.size(), 1u);
}

// ---- Bullet -------------------------------------------------------------------------------

class BulletBehaviourTest : public ::testing::Test {
protected:
    // The pose is set before the Bullet is added. The result is a raw pointer, but a bullet
    // removes itself, so the callers keep it in a Ref, which reads as null once the object is
    // gone.
    GameObject* fire(const Vector3& at, const Quaternion& facing) {
        GameObject* shot = nullptr;
        engine.build([&] {
            shot = GameObject::create("Bullet");
            shot->transform()->set_position(at);
            shot->transform()->set_rotation(facing);
            shot->add_component<Bullet>();
        });
        return shot;
    }
    Engine engine{60};
};

TEST_F(BulletBehaviourTest, FliesAlongItsOwnForwardAtPointEightUnitsPerSecond) {
    // Facing +X: a heading of 90 degrees.
    Ref<GameObject> shot = fire(Vector3(1.0f, 2.0f, 3.0f), math::euler(Vector3(0.0f, 90.0f, 0.0f)));
    // 60 frames are one second, so the bullet moves 0.8 along +X and keeps its y and z. The
    // tolerance is wider than kEps because 60 small steps are added up.
    engine.run_frames(60);
    ASSERT_TRUE(shot.get());
    expectNear(shot->transform()->position(), Vector3(1.0f + 0.8f, 2.0f, 3.0f), 1e-3f);
}

TEST_F(BulletBehaviourTest, IsRemovedAfterTwoSecondsOfRealTime) {
    Ref<GameObject> shot = fire(Vector3(0.0f), math::identity());
    engine.run_frames(114);  // 1.9 s
    EXPECT_TRUE(shot.get());
    engine.run_frames(12);   // 2.1 s
    EXPECT_FALSE(shot.get());
}

TEST_F(BulletBehaviourTest, AgesThroughAPauseWithoutMoving) {
    Ref<GameObject> shot = fire(Vector3(0.0f), math::identity());
    // Three frames of normal flight, which also use up 3 of the roughly 120 frames the bullet
    // lives.
    engine.run_frames(3);
    const Vector3 before = shot->transform()->position();
    EXPECT_GT(before.z, 0.0f);

    engine.set_time_scale(0.0f);
    int paused_frames = 0;
    // The bound of 300 frames ends the loop even if the bullet is never removed. The position is
    // read before each step, since the step may take the object away.
    while (shot.get() && paused_frames < 5 * 60) {
        expectNear(shot->transform()->position(), before, 0.0f);
        engine.step();
        ++paused_frames;
    }
    EXPECT_FALSE(shot.get()) << "gone during the 5 s pause";
    // With 3 frames already flown about 117 are left, so the count must be from 116 to 119. Ageing
    // by game time would run into the 300-frame bound.
    EXPECT_GT(paused_frames, 2 * 60 - 5) << "after 2 s of real time, not game time";
    EXPECT_LT(paused_frames, 2 * 60);
    engine.set_time_scale(1.0f);
    engine.step();
    EXPECT_FALSE(shot.get());
}

// ---- PlayerHealth -------------------------------------------------------------------------

class PlayerHealthTest : public ::testing::Test {
protected:
    // The bar is filled in even when the player isn't given it, so a test can check that an
    // unassigned bar is left alone.
    struct Player {
        GameObject* object = nullptr;
        PlayerHealth* health = nullptr;
        Image* bar = nullptr;
    };
    // Each call adds a separate player and bar to the same engine. The sound count and the
    // explosions list are shared by all players in a test.
    Player addPlayer(float maxHealth, bool withBar = true, bool withSource = true) {
        Player p;
        engine.build([&] {
            GameObject* canvas = GameObject::create("HealthBar");
            p.bar = canvas->add_component<Image>();
            p.object = GameObject::create("Player");
            // Away from the origin and turned by 30 degrees, so an effect placed at a default pose
            // would not pass for one placed at the player's.
            p.object->transform()->set_position(Vector3(4.0f, 0.5f, -2.0f));
            p.object->transform()->set_rotation(math::euler(Vector3(0.0f, 30.0f, 0.0f)));
            if (withSource) p.object->add_component<AudioSource>();
            p.health = p.object->add_component<PlayerHealth>();
            p.health->maxHealth = maxHealth;
            p.health->healthProgress = withBar ? p.bar : nullptr;
            p.health->deathSound = engine.service<AudioSystem>().clip("death");
            p.health->particles = &explosion;
        });
        return p;
    }
    // Counts one-shot events for the clip "death" since the engine was made, so a sound played
    // twice shows up as 2.
    size_t deathSounds() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, "death"); }

    Engine engine{60};
    std::vector<Ref<GameObject>> explosions;
    Prefab explosion{"Explosion", [this] {
                         GameObject* effect = GameObject::create("Explosion(Clone)");
                         explosions.emplace_back(effect);
                         return effect;
                     }};
};

TEST_F(PlayerHealthTest, StartsAtMaxHealth) {
    Player p = addPlayer(80.0f);
    p.health->currentHealth = 3.0f;  // overwritten at start
    engine.step();
    EXPECT_EQ(p.health->currentHealth, 80.0f);
    // 80 / 100 = 0.8; a bar that showed health as a share of maxHealth would be full here.
    EXPECT_FLOAT_EQ(p.bar->fill_amount, 0.8f);
    EXPECT_FALSE(p.health->playerDead);
}

TEST_F(PlayerHealthTest, BarShowsHealthOverOneHundredWhateverTheMaximum) {
    struct Case {
        float maxHealth, current, fill;
    };
    const Case cases[] = {
        {100.0f, 50.0f, 0.5f}, {200.0f, 50.0f, 0.5f}, {50.0f, 50.0f, 0.5f},
        {100.0f, 100.0f, 1.0f}, {100.0f, 150.0f, 1.0f},  // above 100: a full bar
        {300.0f, 25.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("max " + std::to_string(c.maxHealth) + ", current " + std::to_string(c.current));
        Player p = addPlayer(c.maxHealth);
        // This step must come before the assignment below: the first frame sets currentHealth to
        // maxHealth and would overwrite it.
        engine.step();
        p.health->currentHealth = c.current;
        engine.step();
        EXPECT_FLOAT_EQ(p.bar->fill_amount, c.fill);
        EXPECT_FALSE(p.health->playerDead);
    }
    // The players of all rows are still in the scene, so this one check covers every one of them.
    EXPECT_TRUE(explosions.empty());
    EXPECT_EQ(deathSounds(), 0u);
}

TEST_F(PlayerHealthTest, DeathEffectPlaysOnceWhileHealthStaysAtOrBelowZero) {
    Player p = addPlayer(100.0f);
    engine.step();
    p.health->currentHealth = 0.0f;
    engine.step();
    EXPECT_TRUE(p.health->playerDead);
    EXPECT_EQ(p.bar->fill_amount, 0.0f);
    EXPECT_EQ(deathSounds(), 1u);
    // Asserted, not just expected, because explosions[0] is read next.
    ASSERT_EQ(explosions.size(), 1u);
    expectNear(explosions[0]->transform()->position(), p.object->transform()->position());
    // One rotation times the inverse of the other is the identity when they are equal, and that
    // shows as a w of 1 or -1.
    const Quaternion turn = explosions[0]->transform()->rotation() * glm::inverse(p.object->transform()->rotation());
    EXPECT_NEAR(std::fabs(turn.w), 1.0f, kEps) << "the effect takes the player's rotation";

    // 90 more frames at or below zero, with the value changing in between: neither staying dead
    // nor losing more health may play the effect again.
    for (float health : {0.0f, -20.0f, -200.0f}) {
        p.health->currentHealth = health;
        engine.run_frames(30);
    }
    EXPECT_EQ(deathSounds(), 1u);
    EXPECT_EQ(explosions.size(), 1u);
    EXPECT_EQ(p.bar->fill_amount, 0.0f) << "below zero: an empty bar";
}

TEST_F(PlayerHealthTest, DiesWithoutABarOrAnAudioSource) {
    Player p = addPlayer(100.0f, /*withBar=*/false, /*withSource=*/false);
    engine.step();
    p.health->currentHealth = -1.0f;
    // Ten frames rather than one, so that the explosion is also shown not to repeat without a bar
    // or a source.
    engine.run_frames(10);
    EXPECT_TRUE(p.health->playerDead);
    EXPECT_EQ(explosions.size(), 1u);
    EXPECT_EQ(deathSounds(), 0u);
    EXPECT_EQ(p.bar->fill_amount, 1.0f) << "a bar it was not given stays as it was";
}

// ---- CharterScript ------------------------------------------------------------------------

class CharterScriptTest : public ::testing::Test {
protected:
    // Runs before each test body, so the physics engine is in place before addWalker creates a
    // collider.
    void SetUp() override { engine.set_physics(std::make_unique<BulletPhysics>(engine)); }

    // A character at from, facing +Z, walking the waypoints in order.
    CharterScript* addWalker(const Vector3& from, const std::vector<Vector3>& waypoints, float speed = 2.0f) {
        // The waypoints become children of one path object, in list order, named "Waypoint 0",
        // "Waypoint 1" and so on; the removed-waypoint test finds its target by that name. The
        // front offset puts the probe's origin half a unit above the character's position.
        CharterScript* walker = nullptr;
        engine.build([&] {
            GameObject* path = GameObject::create("Path");
            for (size_t i = 0; i < waypoints.size(); ++i) {
                GameObject* point = GameObject::create("Waypoint " + std::to_string(i), path);
                point->transform()->set_position(waypoints[i]);
            }
            GameObject* character = GameObject::create("Character");
            character->transform()->set_position(from);
            character->add_component<CapsuleCollider>();  // its own body: the probe starts inside it
            walker = character->add_component<CharterScript>();
            walker->pathsGiven = path;
            walker->speed = speed;
            walker->frontoffSets = Vector3(0.0f, 0.5f, 0.0f);
        });
        return walker;
    }
    static Vector3 at(const CharterScript* w) { return w->transform()->position(); }

    Engine engine{60};
};

TEST_F(CharterScriptTest, OneWaypointPathWalksThereThenStaysTogglingComplete) {
    const Vector3 goal(0.0f, 0.0f, 1.0f);
    CharterScript* walker = addWalker(Vector3(0.0f), {goal}, 2.0f);
    // 20 frames at 2 units per second cover about 0.67 of the 1 unit; the next 20 would cover 1.33
    // in all, so the walker must stop at the goal without passing it.
    engine.run_frames(20);  // 0.33 s at 2 units per second: not there yet
    EXPECT_LT(at(walker).z, 1.0f);
    EXPECT_FALSE(walker->pathComplete());

    engine.run_frames(20);
    expectNear(at(walker), goal);
    // Which value the flag has on arrival is left open. Only the change from one frame to the next
    // is checked, while the waypoint index stays 0.
    bool last = walker->pathComplete();
    for (int frame = 0; frame < 6; ++frame) {
        engine.step();
        EXPECT_NE(walker->pathComplete(), last) << "frame " << frame;
        last = walker->pathComplete();
        EXPECT_EQ(walker->currentWaypoint(), 0);
        expectNear(at(walker), goal);
    }
}

TEST_F(CharterScriptTest, WalksTheLoopAndStaysUpright) {
    // A square with a raised corner: the character climbs but never tilts.
    const std::vector<Vector3> square{{0, 0, 2}, {2, 1, 2}, {2, 0, 0}};
    CharterScript* walker = addWalker(Vector3(0.0f), square, 4.0f);
    // Starts with the first target, and the loop adds an index only when it changes, so the list
    // is the order of targets without repeats.
    std::vector<int> visited{0};
    // 240 frames at 4 units per second allow 16 units. Reaching the first corner for the second
    // time takes about 9.3, and that is when the fifth entry appears.
    for (int frame = 0; frame < 4 * 60; ++frame) {
        engine.step();
        if (walker->currentWaypoint() != visited.back()) visited.push_back(walker->currentWaypoint());
        // A level forward vector rules out pitch, and an up vector with y of 1 rules out roll as
        // well.
        EXPECT_NEAR(walker->transform()->forward().y, 0.0f, kEps);
        EXPECT_NEAR(walker->transform()->up().y, 1.0f, kEps);
    }
    // The comparison below builds a range of five entries, so a shorter list has to stop the test
    // here.
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 5), (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(CharterScriptTest, ObstacleProbeStopsOnlyForThePoliceCarInRange) {
    struct Case {
        const char* obstacle;
        float distance;  // ahead of the probe's origin
        bool bumper;     // the character's own collider sticks out in front of the probe
        bool walks;
    };
    const Case cases[] = {
        {"pasted__polySurface1", 4.0f, false, false},
        {"pasted__polySurface1", 4.0f, true, false},   // its own body never hides the car
        {"pasted__polySurface1", 8.0f, false, true},   // beyond the 6-unit probe
        {"pasted__polySurface1 ", 4.0f, false, true},  // the name must match exactly
        {"Wall", 4.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.obstacle) + " at " + std::to_string(c.distance) + (c.bumper ? ", bumper" : ""));
        // Each row gets its own engine and physics, so an obstacle from the row before can't stand
        // in the way.
        Engine fresh(60);
        fresh.set_physics(std::make_unique<BulletPhysics>(fresh));
        fresh.build([&] {
            GameObject* obstacle = GameObject::create(c.obstacle);
            obstacle->transform()->set_position(Vector3(0.0f, 0.5f, c.distance + 0.5f));  // near face at distance
            // Three units high and wide around the probe's height, so the probe can't pass beside
            // it and only name and distance decide. One unit deep, which is why the centre lies
            // half a unit behind the near face.
            obstacle->add_component<BoxCollider>()->size = Vector3(3.0f, 3.0f, 1.0f);
        });
        // The obstacle goes through some frames before the walker exists. A blocked walker must
        // not move at all, so the car has to be there for its very first probe.
        fresh.run_frames(3);
        CharterScript* walker = nullptr;
        fresh.build([&] {
            GameObject* path = GameObject::create("Path");
            GameObject::create("Waypoint", path)->transform()->set_position(Vector3(0.0f, 0.0f, 2.0f));
            GameObject* character = GameObject::create("Character");
            character->add_component<CapsuleCollider>();
            if (c.bumper) {
                // A child of the character, placed between the probe's origin and the car's near
                // face at 4, so a probe that stopped at the first collider would meet the bumper
                // and miss the car.
                BoxCollider* bumper = GameObject::create("Bumper", character)->add_component<BoxCollider>();
                bumper->center = Vector3(0.0f, 0.5f, 1.5f);
            }
            walker = character->add_component<CharterScript>();
            walker->pathsGiven = path;
            walker->speed = 1.0f;
            walker->frontoffSets = Vector3(0.0f, 0.5f, 0.0f);
        });
        // Half a second at 1 unit per second is 0.5 units for a free walker. The waypoint is 2
        // units away, so neither outcome reaches it, and the index and flag below are the same for
        // all rows.
        fresh.run_frames(30);
        if (c.walks)
            EXPECT_NEAR(at(walker).z, 0.5f, 0.02f);
        else
            EXPECT_EQ(at(walker).z, 0.0f);
        EXPECT_EQ(walker->currentWaypoint(), 0);
        EXPECT_FALSE(walker->pathComplete());
    }
}

TEST_F(CharterScriptTest, SceneFlagHoldsTheCharacter) {
    CharterScript* walker = addWalker(Vector3(0.0f), {Vector3(0.0f, 0.0f, 3.0f)});
    // Set by hand, with no obstacle in the scene, so the flag alone is what holds the character.
    walker->isCollideWithPoliceCar = true;
    engine.run_frames(60);
    EXPECT_EQ(at(walker), Vector3(0.0f));
    walker->isCollideWithPoliceCar = false;
    // 30 frames at the default 2 units per second give 1 unit. The second spent held is not made
    // up for.
    engine.run_frames(30);
    EXPECT_NEAR(at(walker).z, 1.0f, 0.02f);
}

TEST_F(CharterScriptTest, StandsStillAtTimeScaleZero) {
    CharterScript* walker = addWalker(Vector3(0.0f), {Vector3(0.0f, 0.0f, 3.0f)});
    // One normal frame first, so the walker has started and is on its way when time stops; the
    // equality afterwards is exact.
    engine.step();
    const Vector3 before = at(walker);
    engine.set_time_scale(0.0f);
    engine.run_frames(60);
    EXPECT_EQ(at(walker), before);
}

TEST_F(CharterScriptTest, APathWithoutWaypointsIsReportedAndTheCharacterStands) {
    CharterScript* walker = addWalker(Vector3(1.0f, 0.0f, 1.0f), {});
    engine.run_frames(30);
    EXPECT_EQ(at(walker), Vector3(1.0f, 0.0f, 1.0f));
    // One message after 30 frames: the empty path is reported once and not on every frame. The
    // text includes the object's name, so it depends on the "Character" that addWalker creates.
    EXPECT_EQ(engine.log().count("CharterScript on Character: no waypoints under pathsGiven; standing still"), 1u);
}

TEST_F(CharterScriptTest, ARemovedWaypointHoldsTheCharacterWhereItIs) {
    CharterScript* walker = addWalker(Vector3(0.0f), {Vector3(0.0f, 0.0f, 3.0f)});
    // A quarter of a second is about 0.5 of the 3 units, so the waypoint disappears in the middle
    // of the walk.
    engine.run_frames(15);
    destroy(GameObject::find("Waypoint 0"));
    engine.step();
    // Read after a step, because destroy takes effect at the end of a frame and the walker may
    // still move during that one.
    const Vector3 held = at(walker);
    engine.run_frames(30);
    EXPECT_EQ(at(walker), held);
}

}  // namespace
