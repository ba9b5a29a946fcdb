// Weapons fire and the hit counter: the rocket button, the weapon launchers and their hook into
// RoboTransformControler, the hit-text refresh 6 s after every shot with its success check,
// weapon cycling, and projectiles and blasts that damage what they reach.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "combat/Rocketbombing.h"
#include "combat/WeaponController.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/TimeController.h"
#include "platform/systems/animator.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/standins/weapons.h"
#include "player/RoboTransformControler.h"
#include "scenes/CombatTemplates.h"
#include "scenes/PlayerRig.h"
#include "state/RunState.h"

namespace {

// Counts how often the success panel is shown.
class PanelProbe : public Behaviour {
public:
    // A plain member, so it starts at 0 with each new probe. A scene load builds a new panel,
    // which makes this a count per load.
    int opened = 0;
    void on_enable() override { ++opened; }
};

// A level scene with the player, its weapons, a hidden success panel and a few traffic cars.
// Level index 0 has a car target of 5; an index outside 0..9 has none (0).
struct Level {
    Engine engine{60};
    PlayerRig rig;
    CombatRig combat;
    PanelProbe* success = nullptr;
    std::vector<GameObject*> cars;

    explicit Level(int level_index, bool physics = false) {
        // Set before load(), because the start sequence reads the level index to choose the car
        // target.
        RunState::of(engine).level.CurrLevelIndex = level_index;
        RunState::of(engine).clock.isGamePaused = false;
        if (physics) engine.set_physics(std::make_unique<BulletPhysics>(engine));
        // The scene keeps a pointer to this Level and runs build() on every load, so a Level must
        // stay where it was constructed. Each load also replaces rig, combat, success and cars;
        // pointers taken from them before a reload are stale.
        engine.add_scene("Level", [this] { build(); });
        load();
    }

    void load() {
        engine.load_scene_now("Level");
        engine.step();  // the start sequence sets the target and the texts
    }

    void build() {
        PlayerRigOptions options;
        options.rigidbodies = false;
        rig = build_player_rig(options);
        combat = arm_player_rig(rig);
        GameObject* panel = GameObject::create("success");
        success = panel->add_component<PanelProbe>();
        panel->set_active(false);
        rig.dialogs->success = panel;
        // On a reload the list still holds the cars of the scene before; without this destroy_cars
        // would start with those.
        cars.clear();
        for (int i = 0; i < 8; ++i)
            cars.push_back(instantiate(CombatTemplates::TrafficCar(), Vector3(-40.0f + 10.0f * float(i), 0.0f, 60.0f),
                                       math::identity()));
    }

    RoboTransformControler& controller() { return *rig.controller; }
    size_t log_count(const std::string& line) { return engine.log().count(line); }
    void destroy_cars(int n) {
        // Goes straight to the checker: the count rises without a shot, and so without scheduling
        // a refresh of the text. n must not exceed the eight cars that build() makes.
        for (int i = 0; i < n; ++i) combat.checker->show_damgaecar(cars[size_t(i)]);
    }
    // Steps until the success panel opens or max_frames pass; returns that frame's time.
    double run_until_success(int max_frames) {
        // Stops in the very frame that opens the panel, so the time is exact to a frame. If the
        // panel stays shut the time is returned all the same, so callers check opened as well.
        for (int i = 0; i < max_frames && success->opened == 0; ++i) engine.step();
        return engine.time();
    }
};

TEST(HitCounter, SuccessOpensAtTheFirstRefreshAfterTheTargetNeverAtTheHit) {
    Level level(0);
    ASSERT_EQ(level.controller().totalcarhit, 5);
    level.controller().onfire();
    const double shot = level.engine.time();
    level.engine.run_frames(60);
    // One second after the shot, so the hits are in well before the refresh, which is due 6 s
    // after the shot.
    level.destroy_cars(5);
    EXPECT_EQ(RunState::of(level.engine).player.carshitcount, 5);
    level.engine.step();
    EXPECT_EQ(level.success->opened, 0);  // counted at once, shown at the next refresh
    EXPECT_EQ(level.rig.hitText->text, "0/5");

    const double opened = level.run_until_success(600);
    EXPECT_EQ(level.success->opened, 1);
    EXPECT_NEAR(opened - shot, 6.0, 1e-6);
    EXPECT_EQ(level.rig.hitText->text, "5/5");
    // The success panel stops the game's clock.
    EXPECT_EQ(level.engine.time_scale(), 0.0f);
}

TEST(HitCounter, SuccessOpensOncePerSceneLoad) {
    Level level(0);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        if (load > 0) level.load();
        EXPECT_EQ(RunState::of(level.engine).player.carshitcount, 0);  // the start sequence reset it
        level.controller().onfire();  // two shots in one frame: two refreshes in one frame
        level.controller().onfire();
        level.destroy_cars(5);
        // The log belongs to the engine and outlives a scene load, so the second round has to
        // count from what the first one left.
        const size_t calls_before = level.log_count("misionsucess");
        level.run_until_success(600);
        // Further frames after the opening, in which a second opening would show.
        level.engine.run_frames(5);
        EXPECT_EQ(level.success->opened, 1);
        // Both refreshes find the target reached and both report success, but only one of them
        // opens the panel.
        EXPECT_EQ(level.log_count("misionsucess"), calls_before + 2);
    }
}

TEST(HitCounter, ALevelWithoutTargetSucceedsAtTheFirstRefresh) {
    // Index 12 lies outside 0..9, so the target is 0 and a count of 0 already reaches it: one shot
    // that hits nothing is enough.
    Level level(12);
    ASSERT_EQ(level.controller().totalcarhit, 0);
    level.controller().onfire();
    const double shot = level.engine.time();
    const double opened = level.run_until_success(600);
    EXPECT_EQ(level.success->opened, 1);
    EXPECT_NEAR(opened - shot, 6.0, 1e-6);
    EXPECT_EQ(level.rig.hitText->text, "0/0");
}

TEST(HitCounter, TheHitTextCanReadMoreThanTheTarget) {
    Level level(0);
    level.controller().onfire();
    level.destroy_cars(6);
    level.run_until_success(600);
    // The count is not capped at the target: six cars down out of five wanted.
    EXPECT_EQ(level.rig.hitText->text, "6/5");
    EXPECT_EQ(level.success->opened, 1);
}

TEST(HitCounter, OneLauncherShotWithAFlashAndThreeProjectilesReportsFourTimes) {
    Level level(12);  // every refresh reaches the target, so each one calls Dia_Success
    WeaponLauncher* pod = level.combat.launchers[2];
    ASSERT_EQ(pod->projectiles_per_shot, 3);
    ASSERT_NE(pod->muzzle_flash, nullptr);
    // The flash reports once and each of the three projectiles once, 1 + 3 = 4. Each report sets
    // off the firing animation and its own refresh 6 s later.
    pod->shoot();
    EXPECT_EQ(level.log_count("firebuttonin"), 1u);
    EXPECT_EQ(level.log_count("firebuttonin2"), 3u);
    EXPECT_EQ(level.rig.robotAnimator->trigger_count("fireplay"), 4);

    // 359 frames at 60 a second are just under 6 s; the single step after them completes the 360.
    level.engine.run_frames(359);
    EXPECT_EQ(level.log_count("misionsucess"), 0u);
    level.engine.step();  // 6 s after the shot
    EXPECT_EQ(level.log_count("misionsucess"), 4u);
    EXPECT_EQ(level.success->opened, 1);
}

TEST(HitCounter, OnlyTheRobotPlaysTheFiringAnimation) {
    Level level(0);
    level.controller().current_obj = level.rig.forms[1];  // the car
    level.controller().onfire();
    level.controller().onfirewithweaponsystem();
    EXPECT_EQ(level.rig.robotAnimator->trigger_count("fireplay"), 0);
}

TEST(HitCounter, TheRocketButtonDoesNothingWithoutANozzleOrItsLauncher) {
    struct Case {
        const char* name;
        bool nozzle;
    };
    const Case cases[] = {{"form without a nozzle", false}, {"nozzle without a launcher", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a target of 0 any refresh at all would log a success, so an empty log proves that
        // the press scheduled none.
        Level level(12);
        GameObject* odd = nullptr;
        level.engine.build([&] {
            odd = GameObject::create("robot");
            if (c.nozzle) GameObject::create("rocketnozzle", odd);
            // Gives a wrongly played firing animation a place to be counted.
            odd->add_component<Animator>();
        });
        level.controller().current_obj = odd;
        level.controller().onfire();
        // 400 frames are about 6.7 s, past the time at which a refresh would have come.
        level.engine.run_frames(400);
        EXPECT_EQ(level.log_count("misionsucess"), 0u);
        EXPECT_EQ(odd->get_component<Animator>()->trigger_count("fireplay"), 0);
    }
}

TEST(Weapons, TheChangeButtonCyclesWeaponsAndTheRobotModelFollowsOnlyOnTheRobot) {
    Level level(0);
    WeaponController& weapons = *level.combat.weapons;
    struct Step {
        bool robot_current;
        int weapon;       // after the press
        int model_shown;  // the robot's mounted model after the press
    };
    // The weapon changes on each press, whichever form is current, and wraps from 3 to 0. In the
    // two car rows it moves on to 1 and 2 while the robot keeps model 0; the next press on the
    // robot selects 3, and its model goes from 0 straight to 3.
    const Step steps[] = {
        {true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {true, 0, 0},  // four presses: back to the first
        {false, 1, 0}, {false, 2, 0},                            // the car is current
        {true, 3, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.weapon);
        level.controller().current_obj = level.rig.forms[s.robot_current ? 0 : 1];
        weapons.changeweaponsystem();
        EXPECT_EQ(weapons.CurrentWeapon, s.weapon);
        EXPECT_EQ(level.combat.weaponButton->get_component<Image>()->sprite,
                  level.combat.weaponSprites[size_t(s.weapon)]);
        // Exactly one of the four models is shown after each press, so the old one has to be
        // hidden along with showing the new one.
        for (int m = 0; m < 4; ++m) EXPECT_EQ(level.combat.robotWeapons[size_t(m)]->active_self(), m == s.model_shown);
    }
}

TEST(Weapons, HoldingFireShootsFromTheNozzleAtTheLaunchersOwnRate) {
    struct Case {
        const char* name;
        int weapon;
        int shots;  // in 3 s at 60 frames a second
    };
    // The machine gun's 30 shots in 180 frames are one in every six frames; the other launchers
    // turn down nearly every request.
    const Case cases[] = {{"machine gun", 0, 30}, {"cannon", 1, 3}, {"missile pod", 2, 2}, {"area blast", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(0);
        WeaponController& weapons = *level.combat.weapons;
        weapons.CurrentWeapon = c.weapon;
        // Turned by 45 degrees so that the launcher has to take on the nozzle's heading as well as
        // its position.
        level.rig.forms[0]->transform()->set_euler_angles(Vector3(0.0f, 45.0f, 0.0f));
        weapons.onfireweapon(true);
        level.engine.run_frames(180);
        weapons.onfireweapon(false);
        // One more second with the button released: all the counts below would grow if the fire
        // went on.
        level.engine.run_frames(60);
        WeaponLauncher* launcher = level.combat.launchers[size_t(c.weapon)];
        EXPECT_EQ(launcher->shots(), c.shots);
        EXPECT_EQ(level.log_count("firebutton"), 180u);  // every held frame asks
        EXPECT_EQ(level.log_count("firebuttonin"), size_t(c.shots));
        // One line for each projectile, so a launcher with several per shot logs a multiple of its
        // shots.
        EXPECT_EQ(level.log_count("firebuttonin2"), size_t(c.shots * launcher->projectiles_per_shot));
        const Transform* nozzle = level.rig.forms[0]->transform()->find("rocketnozzle");
        EXPECT_NEAR(glm::length(launcher->transform()->position() - nozzle->position()), 0.0f, 1e-4f);
        EXPECT_NEAR(launcher->transform()->euler_angles().y, 45.0f, 1e-3f);
    }
}

TEST(Weapons, LaunchWeaponSelectsAndShootsWhereTheLauncherStands) {
    Level level(0);
    WeaponController& weapons = *level.combat.weapons;
    WeaponLauncher* cannon = level.combat.launchers[1];
    // Away from the nozzle, so a launcher that was moved there, as holding fire does, would fail
    // the position check.
    cannon->transform()->set_position(Vector3(7.0f, 0.0f, 0.0f));
    weapons.LaunchWeapon(1);
    EXPECT_EQ(weapons.CurrentWeapon, 1);
    EXPECT_EQ(cannon->shots(), 1);
    EXPECT_EQ(cannon->transform()->position(), Vector3(7.0f, 0.0f, 0.0f));
    weapons.LaunchWeapon(7);  // no such launcher: skipped
    EXPECT_EQ(weapons.CurrentWeapon, 7);
    // The index 7 was kept although no launcher answers to it, and the call without an argument
    // shoots the current weapon, so a valid one is chosen first.
    weapons.CurrentWeapon = 0;
    weapons.LaunchWeapon();
    EXPECT_EQ(level.combat.launchers[0]->shots(), 1);
}

TEST(Weapons, ProjectilesDamageTheTargetTheyHit) {
    struct Case {
        const char* name;
        int weapon;
        int hp;
    };
    // The target starts with 100 hit points: a machine gun projectile takes 10 and a cannon
    // projectile 50.
    const Case cases[] = {{"machine gun", 0, 90}, {"cannon", 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(0, true);
        GameObject* target = nullptr;
        level.engine.build(
            [&] { target = instantiate(CombatTemplates::Target(), Vector3(0.0f, 0.0f, 30.0f), math::identity()); });
        level.engine.step();
        WeaponLauncher* launcher = level.combat.launchers[size_t(c.weapon)];
        // Without spread the projectile flies straight along +Z from z 4 to the target at z 30,
        // and the result does not depend on chance.
        launcher->spread = 0.0f;
        launcher->transform()->set_position(Vector3(0.0f, 1.0f, 4.0f));
        launcher->transform()->set_rotation(math::identity());
        launcher->shoot();
        level.engine.run_frames(60);
        EXPECT_EQ(target->get_component<DamageManager>()->HP, c.hp);
    }
}

TEST(Weapons, ABlastDestroysAndCountsTheTargetsInRangeOnly) {
    Level level(0, true);
    std::vector<GameObject*> targets;
    level.engine.build([&] {
        // The second target is 5 m from the first (4 across, 3 along) and the third 30 m to the
        // side. The shot flies at the first, so the blast has to reach the second as well.
        for (const Vector3& at : {Vector3(0.0f, 0.0f, 30.0f), Vector3(4.0f, 0.0f, 27.0f), Vector3(30.0f, 0.0f, 30.0f)})
            targets.push_back(instantiate(CombatTemplates::Target(), at, math::identity()));
    });
    level.engine.step();
    WeaponLauncher* blaster = level.combat.launchers[3];
    blaster->transform()->set_position(Vector3(0.0f, 1.0f, 4.0f));
    blaster->transform()->set_rotation(math::identity());
    blaster->shoot();
    level.engine.run_frames(90);
    EXPECT_FALSE(targets[0]->active_self());
    EXPECT_FALSE(targets[1]->active_self());
    EXPECT_TRUE(targets[2]->active_self());
    // Full hit points, so the blast did not even weaken the target out of range.
    EXPECT_EQ(targets[2]->get_component<DamageManager>()->HP, 100);
    EXPECT_EQ(RunState::of(level.engine).player.carshitcount, 2);
}

}  // namespace
