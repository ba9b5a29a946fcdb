// Every kind of moving body the physics backend tells apart, driven into every kind of still
// body and trigger: what each side is told (a collision, a trigger entry, or nothing). The
// backend pairs them by groups and masks, so a mask that loses a group shows up here as a
// pair gone quiet, or a pair that should pass through each other touching.
//
// The engines run at 50 frames a second, so every frame holds exactly one fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/bullet/bullet_common.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

namespace {

constexpr int kFps = 50;

// Counts what its object is told.
class Told : public Behaviour {
public:
    int collisions = 0, triggers = 0;
    void on_collision_enter(const Collision&) override { ++collisions; }
    void on_trigger_enter(Collider&) override { ++triggers; }
};

enum class Mover { Dynamic, Fast, Kinematic, KinematicTrigger, DynamicTrigger };
enum class Still { Static, StaticTrigger, RestingBody, KinematicBody, BodyTrigger };
enum class Told_ { Nothing, Collision, Trigger };

const char* name_of(Mover m) {
    switch (m) {
        case Mover::Dynamic: return "a dynamic body";
        case Mover::Fast: return "a fast (swept) dynamic body";
        case Mover::Kinematic: return "a kinematic body moved by code";
        case Mover::KinematicTrigger: return "a trigger on a kinematic body";
        case Mover::DynamicTrigger: return "a trigger on a dynamic body, beside its solid part";
    }
    return "";
}

const char* name_of(Still s) {
    switch (s) {
        case Still::Static: return "a static collider";
        case Still::StaticTrigger: return "a static trigger";
        case Still::RestingBody: return "a dynamic body at rest";
        case Still::KinematicBody: return "a kinematic body standing";
        case Still::BodyTrigger: return "a trigger on a standing kinematic body";
    }
    return "";
}

// The still one: a 4 m box at the origin, deep enough that a fast body is inside it for a step.
GameObject* make_still(Still kind) {
    GameObject* o = GameObject::create("Still");
    auto* box = o->add_component<BoxCollider>();
    box->size = Vector3(4.0f);
    box->is_trigger = kind == Still::StaticTrigger || kind == Still::BodyTrigger;
    if (kind == Still::RestingBody || kind == Still::KinematicBody || kind == Still::BodyTrigger) {
        Rigidbody* rb = o->add_component<Rigidbody>();
        rb->use_gravity = false;
        rb->is_kinematic = kind != Still::RestingBody;
    }
    return o;
}

// The mover, on the x axis left of the still one, heading right.
GameObject* make_mover(Mover kind) {
    GameObject* o = GameObject::create("Mover");
    Rigidbody* rb = o->add_component<Rigidbody>();
    rb->use_gravity = false;
    switch (kind) {
        case Mover::Dynamic:
            o->transform()->set_position({-8.0f, 0.0f, 0.0f});
            o->add_component<BoxCollider>();
            rb->set_velocity({10.0f, 0.0f, 0.0f});
            break;
        case Mover::Fast:  // 3 m a step, more than its own size: only its sweep meets things
            o->transform()->set_position({-30.0f, 0.0f, 0.0f});
            o->add_component<SphereCollider>()->radius = 0.1f;
            rb->set_velocity({150.0f, 0.0f, 0.0f});
            break;
        case Mover::Kinematic:
        case Mover::KinematicTrigger:
            o->transform()->set_position({-8.0f, 0.0f, 0.0f});
            o->add_component<BoxCollider>()->is_trigger = kind == Mover::KinematicTrigger;
            rb->is_kinematic = true;
            break;
        case Mover::DynamicTrigger: {
            // The solid part trails 3 m behind, so that only the trigger reaches the still one.
            o->transform()->set_position({-11.0f, 0.0f, 0.0f});
            o->add_component<BoxCollider>();
            GameObject* sensor = GameObject::create("Sensor");
            sensor->transform()->set_parent(o->transform());
            sensor->transform()->set_local_position({3.0f, 0.0f, 0.0f});
            sensor->add_component<BoxCollider>()->is_trigger = true;
            rb->set_velocity({5.0f, 0.0f, 0.0f});
            break;
        }
    }
    return o;
}

struct Pair {
    Mover mover;
    Still still;
    Told_ told;
};

// Both sides are told the same: a collision when both push, a trigger entry when either is
// a trigger and the groups meet, nothing when the groups never meet.
const Pair kPairs[] = {
    {Mover::Dynamic, Still::Static, Told_::Collision},
    {Mover::Dynamic, Still::StaticTrigger, Told_::Trigger},
    {Mover::Dynamic, Still::RestingBody, Told_::Collision},
    {Mover::Dynamic, Still::KinematicBody, Told_::Collision},
    {Mover::Dynamic, Still::BodyTrigger, Told_::Trigger},

    {Mover::Fast, Still::Static, Told_::Collision},
    {Mover::Fast, Still::StaticTrigger, Told_::Trigger},
    {Mover::Fast, Still::RestingBody, Told_::Collision},
    {Mover::Fast, Still::KinematicBody, Told_::Collision},
    {Mover::Fast, Still::BodyTrigger, Told_::Trigger},

    // Code moves kinematic bodies: nothing would give way between two of them, or between one
    // and the level's static colliders, so they pass through each other untold.
    {Mover::Kinematic, Still::Static, Told_::Nothing},
    {Mover::Kinematic, Still::StaticTrigger, Told_::Trigger},
    {Mover::Kinematic, Still::RestingBody, Told_::Collision},
    {Mover::Kinematic, Still::KinematicBody, Told_::Nothing},
    {Mover::Kinematic, Still::BodyTrigger, Told_::Trigger},

    // A trigger that moves with a body meets everything.
    {Mover::KinematicTrigger, Still::Static, Told_::Trigger},
    {Mover::KinematicTrigger, Still::StaticTrigger, Told_::Trigger},
    {Mover::KinematicTrigger, Still::RestingBody, Told_::Trigger},
    {Mover::KinematicTrigger, Still::KinematicBody, Told_::Trigger},
    {Mover::KinematicTrigger, Still::BodyTrigger, Told_::Trigger},

    {Mover::DynamicTrigger, Still::Static, Told_::Trigger},
    {Mover::DynamicTrigger, Still::StaticTrigger, Told_::Trigger},
    {Mover::DynamicTrigger, Still::RestingBody, Told_::Trigger},
    {Mover::DynamicTrigger, Still::KinematicBody, Told_::Trigger},
    {Mover::DynamicTrigger, Still::BodyTrigger, Told_::Trigger},
};

const char* name_of(Told_ t) { return t == Told_::Collision ? "collision" : t == Told_::Trigger ? "trigger" : "nothing"; }

Told_ what(const Told& told) {
    if (told.collisions > 0 && told.triggers == 0) return Told_::Collision;
    if (told.triggers > 0 && told.collisions == 0) return Told_::Trigger;
    return told.collisions == 0 ? Told_::Nothing : Told_::Trigger;  // both: never expected
}

TEST(PhysicsPairs, EveryMovingKindAgainstEveryStillKind) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(std::string(name_of(pair.mover)) + " into " + name_of(pair.still));
        Engine engine(kFps);
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        Told *mover_told = nullptr, *still_told = nullptr;
        GameObject* mover = nullptr;
        engine.build([&] {
            still_told = make_still(pair.still)->add_component<Told>();
            mover = make_mover(pair.mover);
            mover_told = mover->add_component<Told>();
        });
        const bool by_code = pair.mover == Mover::Kinematic || pair.mover == Mover::KinematicTrigger;
        for (int frame = 0; frame < 60; ++frame) {
            if (by_code) mover->transform()->set_position(mover->transform()->position() + Vector3(0.2f, 0.0f, 0.0f));
            engine.step();
        }
        EXPECT_STREQ(name_of(what(*mover_told)), name_of(pair.told)) << "the mover: " << mover_told->collisions
                                                                      << " collisions, " << mover_told->triggers << " triggers";
        EXPECT_STREQ(name_of(what(*still_told)), name_of(pair.told)) << "the still one: " << still_told->collisions
                                                                      << " collisions, " << still_told->triggers << " triggers";
    }
}

// Bodies of one family pass through each other, slow or swept, and still meet everything
// else: another family, a body of none, a static collider.
TEST(PhysicsPairs, BodiesOfOneFamilyPassThroughEachOther) {
    const uint32_t one = Physics::new_family(), other = Physics::new_family();
    struct Case {
        Mover mover;
        uint32_t mover_family, still_family;
        bool still_is_body;
        Told_ told;
    };
    const Case cases[] = {
        {Mover::Dynamic, one, one, true, Told_::Nothing},
        {Mover::Fast, one, one, true, Told_::Nothing},
        {Mover::Dynamic, one, other, true, Told_::Collision},
        {Mover::Fast, one, other, true, Told_::Collision},
        {Mover::Fast, one, 0, true, Told_::Collision},
        {Mover::Fast, 0, 0, true, Told_::Collision},
        {Mover::Fast, one, 0, false, Told_::Collision},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.mover)) + " of family " + std::to_string(c.mover_family) + " into " +
                     (c.still_is_body ? "a body of family " + std::to_string(c.still_family) : "a static collider"));
        Engine engine(kFps);
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        Told *mover_told = nullptr, *still_told = nullptr;
        GameObject* mover = nullptr;
        engine.build([&] {
            GameObject* still = make_still(c.still_is_body ? Still::RestingBody : Still::Static);
            if (c.still_is_body) still->get_component<Rigidbody>()->family = c.still_family;
            still_told = still->add_component<Told>();
            mover = make_mover(c.mover);
            mover->get_component<Rigidbody>()->family = c.mover_family;
            mover_told = mover->add_component<Told>();
        });
        const float speed = mover->get_component<Rigidbody>()->velocity().x;
        for (int frame = 0; frame < 60; ++frame) engine.step();
        EXPECT_STREQ(name_of(what(*mover_told)), name_of(c.told));
        EXPECT_STREQ(name_of(what(*still_told)), name_of(c.told));
        // Passed through: on its way at its own speed, past the other.
        if (c.told == Told_::Nothing) {
            EXPECT_FLOAT_EQ(mover->get_component<Rigidbody>()->velocity().x, speed);
            EXPECT_GT(mover->transform()->position().x, 2.0f);
        }
    }
}

TEST(PhysicsBackend, RunsOnlyOnTheBulletItWasWrittenFor) {
    EXPECT_EQ(bullet_parts::bullet_version_problem(BT_BULLET_VERSION, btGetVersion()), "");
    EXPECT_EQ(bullet_parts::bullet_version_problem(324, 325),
              "physics: Bullet 3.25 is loaded, but the physics backend was built for Bullet 3.24 and overrides its internals");
    EXPECT_NE(bullet_parts::bullet_version_problem(325, 325), "");  // headers of another version too
}

}  // namespace
