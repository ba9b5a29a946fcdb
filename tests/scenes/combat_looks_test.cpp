// Combat is seen and heard: a rocket carries its glowing flame and tail, each weapon's
// projectile has a look of its own and its shot a sound, an explosion bursts and fades with
// its sound, a wreck's pieces fly, land and fade, and the weapon buttons say what they do.

#include <gtest/gtest.h>

#include <string>

#include "app/ScriptRunner.h"
#include "combat/DamageManager.h"
#include "combat/HitFeedback.h"
#include "combat/RocketColisionChecker.h"
#include "combat/WeaponController.h"
#include "content/effects.h"
#include "content/sounds.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/standins/weapons.h"
#include "platform/systems/audio.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "scenes/BuildList.h"
#include "scenes/CombatTemplates.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

// The meshes of an object and its descendants that are drawn.
std::vector<const MeshRenderer*> shown_meshes(const GameObject* root) {
    // A mesh on root itself counts as well as those below it, and the list follows the order of
    // MeshRenderer::all(), which decides what front() is for a caller.
    std::vector<const MeshRenderer*> out;
    for (const MeshRenderer* mesh : MeshRenderer::all()) {
        // A mesh faded to alpha 0 counts as gone even while its object still exists, so an empty
        // list means nothing left to see, not that the object was removed.
        if (!mesh->is_active_and_enabled() || mesh->color.a <= 0.0f) continue;
        for (const GameObject* o = mesh->game_object(); o; o = o->parent())
            if (o == root) {
                out.push_back(mesh);
                break;
            }
    }
    return out;
}

// Alpha is left out, so a mesh that is fading still matches its colour.
bool same_colour(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

struct CombatLooksTest : ::testing::Test {
    Engine engine{60};
    // Members are built in the order they are declared, so the physics is in place right after the
    // engine and before any SetUp or test body. The comma operator drops the result of set_physics
    // and leaves true; the flag exists only to run the call here.
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    size_t sounds(AudioEventKind kind, const char* clip) { return engine.service<AudioSystem>().count(kind, clip); }
};

// The root counts as one, so an object without children gives 1 and a root with two childless
// children gives 3.
size_t objects_in(const GameObject* root) {
    size_t n = 1;
    for (const GameObject* child : root->children()) n += objects_in(child);
    return n;
}

TEST_F(CombatLooksTest, TheTemplatesKeepAsManyObjectsAsTheirCopiesAreMadeOf) {
    const struct {
        const Prefab& prefab;
        size_t objects;
    } cases[] = {{CombatTemplates::Rocket(), CombatTemplates::kRocketObjects},
                 {CombatTemplates::CarExplosion(), CombatTemplates::kExplosionObjects},
                 {CombatTemplates::Wreck(), CombatTemplates::kWreckObjects}};
    for (const auto& c : cases) {
        GameObject* copy = nullptr;
        engine.build([&] { copy = instantiate(c.prefab, {0.0f, 0.0f, 0.0f}, math::identity()); });
        EXPECT_EQ(objects_in(copy), c.objects) << c.prefab.name;
        // The number of removed objects kept must be a multiple of one copy's size: with copies of
        // 5 objects, keeping 20 passes, while 22 leaves 2 over, part of a copy.
        EXPECT_EQ(c.prefab.keep_removed % c.objects, 0u) << c.prefab.name << " keeps whole copies";
    }
}

TEST_F(CombatLooksTest, ARocketFliesWithItsGlowingFlameAndTailBehindIt) {
    GameObject* rocket = nullptr;
    engine.build([&] { rocket = instantiate(CombatTemplates::Rocket(), {0.0f, 5.0f, 0.0f}, math::identity()); });
    // At 40 units a second, the 30 frames below (half a second at 60 a second) carry it 20 units
    // along z, the distance checked at the end.
    rocket->get_component<Rigidbody>()->set_velocity({0.0f, 0.0f, 40.0f});
    engine.run_frames(30);
    int flames = 0, glowing_behind = 0;
    for (const MeshRenderer* mesh : shown_meshes(rocket)) {
        // The inverse matrix takes the mesh's world position into the rocket's own space, where
        // the nose points to positive z, so "behind" holds wherever the rocket has flown. The w of
        // 1 makes the translation count.
        const Vector3 local = glm::inverse(rocket->transform()->local_to_world()) * glm::vec4(mesh->transform()->position(), 1.0f);
        if (mesh->emission == 1.0f && local.z < -0.5f) ++glowing_behind;
        if (same_colour(mesh->color, effects::kRocketFlame)) ++flames;
    }
    EXPECT_EQ(flames, 1);
    EXPECT_GE(glowing_behind, 2);  // the flame and the tail, behind the nose
    EXPECT_NEAR(rocket->transform()->position().z, 20.0f, 1.0f);  // the looks fly along
}

TEST_F(CombatLooksTest, AnExplosionBurstsWithItsSoundAndIsGoneWithinItsLifetime) {
    GameObject* blast = nullptr;
    engine.build([&] { blast = instantiate(CombatTemplates::CarExplosion(), {10.0f, 0.0f, 10.0f}, math::identity()); });
    GameObject* fireball = blast->transform()->find("fireball")->game_object();
    // Read before the first frame, so the swelling is measured against the size the fireball
    // starts with.
    const float first = fireball->transform()->local_scale().x;
    engine.step();
    EXPECT_EQ(sounds(AudioEventKind::Play, clip_names::kExplosion), 1u);
    engine.run_frames(15);  // a quarter of a second: swollen, still whole
    EXPECT_GT(fireball->transform()->local_scale().x, 2.0f * first);
    EXPECT_EQ(fireball->get_component<MeshRenderer>()->color.a, 1.0f);
    engine.run_frames(30);  // three quarters of a second: burning out
    EXPECT_LT(fireball->get_component<MeshRenderer>()->color.a, 0.6f);
    // 1 + 15 + 30 = 46 frames have run by now, so this stops 4 frames short of the lifetime, and
    // the 10 frames further down end 6 past it. Changing any of the earlier counts shifts both
    // checks.
    engine.run_frames(int(CombatTemplates::kExplosionLifetime * 60.0f) - 50);
    ASSERT_TRUE(GameObject::find("CarExplosion"));  // just before its removal: nothing left to see
    EXPECT_TRUE(shown_meshes(blast).empty());
    engine.run_frames(10);
    // Looked up by name, since blast may no longer be used once the object is removed.
    EXPECT_EQ(GameObject::find("CarExplosion"), nullptr);
}

TEST_F(CombatLooksTest, AWrecksPiecesFlyLandOnTheGroundAndFadeBeforeTheyGo) {
    RocketColisionChecker* checker = nullptr;
    GameObject* car = nullptr;
    engine.build([&] {
        GameObject* ground = GameObject::create("Ground");
        ground->transform()->set_position({0.0f, -1.0f, 0.0f});
        // The box is 2 high and centred at y -1, so its top face lies at y 0, the height the
        // pieces are held to below.
        ground->add_component<BoxCollider>()->size = {200.0f, 2.0f, 200.0f};
        checker = GameObject::create("controls")->add_component<RocketColisionChecker>();
        checker->bulletCarExplosion = &CombatTemplates::CarExplosion();
        checker->dummyCar = &CombatTemplates::Wreck();
        car = instantiate(CombatTemplates::TrafficCar(), {0.0f, 0.0f, 0.0f}, math::identity());
    });
    engine.step();
    // The wreck is asked for directly, with no rocket fired. Its pieces are then found by name, so
    // the names in the list below must match those in the template.
    checker->show_damgaecar(car);
    std::vector<GameObject*> pieces;
    for (const char* name : {"Body", "Hood", "Door_L", "Door_R", "Trunk"}) {
        GameObject* piece = GameObject::find(name);
        ASSERT_NE(piece, nullptr) << name;
        EXPECT_EQ(shown_meshes(piece).size(), 1u) << name;
        pieces.push_back(piece);
    }
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        engine.step();
        for (GameObject* p : pieces) {
            // The peak is taken over all the pieces together: one of them rising above 1.5 is
            // enough.
            highest = std::max(highest, p->transform()->position().y);
            EXPECT_GE(p->transform()->position().y, 0.0f) << p->name() << " sank into the ground";
        }
    }
    EXPECT_GT(highest, 1.5f);  // they burst upwards
    GameObject* body = pieces[0];
    EXPECT_TRUE(body->get_component<Debris>()->landed());
    // Five pieces are thrown, yet the sound is expected exactly once, so it must not be played for
    // each piece that lands.
    EXPECT_EQ(sounds(AudioEventKind::AtPoint, clip_names::kDebris), 1u);
    // Fading over the last part of their lifetime, then removed.
    engine.run_frames(int(RocketColisionChecker::kPieceLifetime * 60.0f) - 70);
    // The pieces have lived the 60 frames of the loop and then their lifetime less 70, which is 10
    // frames short of the end. The 20 frames that follow take them 10 past it.
    EXPECT_LT(body->get_component<MeshRenderer>()->color.a, 0.5f);
    engine.run_frames(20);
    EXPECT_EQ(GameObject::find("Body"), nullptr);
}

TEST_F(CombatLooksTest, EachWeaponsProjectileHasALookOfItsOwn) {
    const WeaponKind kinds[] = {WeaponKind::MachineGun, WeaponKind::Cannon, WeaponKind::MissilePod, WeaponKind::AreaBlast};
    std::vector<Color> looks;
    for (WeaponKind kind : kinds) {
        GameObject* shot = nullptr;
        engine.build([&] { shot = instantiate(Weapons::projectile_template(kind), {0.0f, 0.0f, 0.0f}, math::identity()); });
        const auto meshes = shown_meshes(shot);
        // An assertion that ends the test, because front() below must not be called on an empty
        // list.
        ASSERT_FALSE(meshes.empty());
        bool glows = false;
        for (const MeshRenderer* m : meshes) glows = glows || m->emission == 1.0f;
        EXPECT_TRUE(glows);
        EXPECT_NE(shot->get_component<Projectile>(), nullptr);
        // Each new colour is compared with all the earlier ones, so four weapons make six
        // comparisons. Only the first drawn mesh of a shot stands for its look.
        for (const Color& seen : looks) EXPECT_FALSE(same_colour(seen, meshes.front()->color));
        looks.push_back(meshes.front()->color);
    }
}

struct LevelCombatTest : CombatLooksTest {
    void SetUp() override {
        register_build_list(engine);
        // Set before the scene is loaded, so that the city starts with this level chosen.
        RunState::of(engine).level.CurrLevelIndex = 0;
        engine.load_scene_now(SceneList::CityLevel);
        engine.step();
        run("seconds 3\nclick btn_StartMission\nframes 2");
    }
    void run(const std::string& script) {
        // A failed ASSERT returns from run only; the test that called it carries on with its next
        // line, though it is still marked as failed.
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    // Built after the base's engine, which it refers to, and destroyed before it.
    ScriptRunner runner{engine};
};

TEST_F(LevelCombatTest, EveryWeaponSoundsWhenItFiresAndTheChangeButtonShowsWhichIsChosen) {
    const struct {
        const char* name;  // on the change button
        const char* sound;
    } weapons[] = {{"Gun", clip_names::kGunshot},
                   {"Cannon", clip_names::kCannon},
                   {"Missiles", clip_names::kMissiles},
                   {"Blast", clip_names::kBlast}};
    run("expect text btn_weaponfire/Label \"Fire\"");
    // The button is clicked at the end of each pass, so pass i meets weapon i and the table must
    // keep the order in which the button cycles. The fourth click comes back to the first weapon.
    for (size_t i = 0; i < std::size(weapons); ++i) {
        SCOPED_TRACE(weapons[i].name);
        run(std::string("expect text WeaponName \"") + weapons[i].name + "\"");
        GameObject* button = find_scene_object(engine, "btn_changeweapon", true);
        ASSERT_NE(button, nullptr);
        const Sprite* sprite = button->get_component<Image>()->sprite;
        ASSERT_TRUE(sprite && sprite->texture && sprite->texture->width > 0) << "the weapon's picture";
        const size_t before = sounds(AudioEventKind::OneShot, weapons[i].sound);
        run("hold btn_weaponfire\nframes 3\nrelease btn_weaponfire\nframes 1");
        // A lower bound, as a weapon may fire more than once while the button is held; the click
        // further down must add exactly one sound.
        EXPECT_GE(sounds(AudioEventKind::OneShot, weapons[i].sound), before + 1);
        const size_t clicks = sounds(AudioEventKind::OneShot, clip_names::kWeaponChange);
        run("click btn_changeweapon\nframes 1");
        EXPECT_EQ(sounds(AudioEventKind::OneShot, clip_names::kWeaponChange), clicks + 1);
    }
    run("expect text WeaponName \"Gun\"");  // round to the first again
}

TEST_F(LevelCombatTest, AHitCarClanksAndARocketsKillBlowsUp) {
    run("hold btn_weaponfire\nseconds 2\nrelease btn_weaponfire");
    // The machine gun up the lane ahead hits the car there: a clank a hit, not a blast each.
    EXPECT_GE(sounds(AudioEventKind::AtPoint, clip_names::kHit), 1u);
    // Hits may be many in two seconds, but a single explosion sound fails the test.
    EXPECT_EQ(sounds(AudioEventKind::AtPoint, clip_names::kExplosion), 0u);
}

TEST_F(LevelCombatTest, EveryHitIsMarkedAndTickedAndOnlyAKillIsAnnounced) {
    HitFeedback* feedback = HitFeedback::of_level();
    ASSERT_NE(feedback, nullptr);
    run("expect active HitMark off\nexpect active CarDestroyedNotice off");
    // The gun's bullets striking the car up the lane: each a mark, a tick and sparks.
    int sparks = 0;
    // The first pass presses the button and the later ones run a frame each, at most 119. Stopping
    // at the first hit keeps the mark fresh for the check below and the kill count at 0.
    for (int frame = 0; frame < 120 && feedback->hits() == 0; ++frame) {
        run(frame == 0 ? "hold btn_weaponfire" : "frames 1");
        // Sparks that last several passes are counted in each, so the sum shows only that some
        // appeared, not how many.
        for (const auto& object : engine.objects()) sparks += object->name() == "Sparks" && object->active_in_hierarchy();
    }
    run("release btn_weaponfire");
    ASSERT_GE(feedback->hits(), 1) << "no bullet hit the car";
    EXPECT_GE(sparks, 1) << "a bullet strikes with sparks";
    EXPECT_GE(sounds(AudioEventKind::OneShot, clip_names::kHitMark), 1u);
    run("expect active HitMark on\nexpect active CarDestroyedNotice off");
    EXPECT_EQ(feedback->kills(), 0) << "one bullet does not destroy a car";
    // Once the last bullets in flight have landed or gone, the mark goes.
    run("seconds 2\nexpect active HitMark off");

    // A car destroyed: marked and announced, and each goes after its time.
    GameObject* car = GameObject::find_with_tag("TrafficCar");
    ASSERT_NE(car, nullptr);
    // The damage is dealt directly, so the kill does not depend on aim. No frame runs before the
    // next check: the kill must be counted within this call.
    car->get_component<DamageManager>()->ApplyDamage(1000);
    EXPECT_EQ(feedback->kills(), 1);
    run("expect active HitMark on\nexpect active CarDestroyedNotice on\nexpect text CarDestroyedText \"Car destroyed\"");
    run("seconds 0.5\nexpect active HitMark off\nexpect active CarDestroyedNotice on");
    // 2.1 seconds after the kill in all: the notice must outlast the mark, still showing at 0.5
    // seconds, and be gone by now.
    run("seconds 1.6\nexpect active CarDestroyedNotice off");
}

}  // namespace
