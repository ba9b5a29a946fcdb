// The ambient behaviours scenes put on props, characters and cameras.

#include "missions/AmbientScripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/systems/animator.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/standins/vehicle.h"

namespace {

// Default tolerance for one frame's worth of float error; checks made after many accumulated
// frames pass a wider one.
constexpr float kEps = 1e-4f;

// Compares the axes one by one, so a failure names the axis that is off and eps bounds each
// component, not the distance.
void expectNear(const Vector3& actual, const Vector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The angle in degrees between two rotations.
float degreesBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; without fabs,
    // equal rotations stored with opposite signs would read as 360 degrees apart.
    const float w = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // The dot product is the cosine of half the angle, hence the factor 2: 0.7071 gives 45, so 90
    // degrees. Rounding can push it just past 1, where acos returns NaN, so it is capped. The
    // result lies between 0 and 180 and carries no direction.
    return 2.0f * std::acos(std::min(1.0f, w)) * math::kRadToDeg;
}

// A scene object with one behaviour T on it, in a scene being built by engine.
template <class T>
T* addOn(Engine& engine, const std::string& name, const Vector3& at = Vector3(0.0f),
         const Quaternion& rotation = math::identity()) {
    // Filled in by the lambda through a reference, so build has to run it before returning. The
    // pose is set before the component is added, so the behaviour is attached to an object already
    // in place.
    T* behaviour = nullptr;
    engine.build([&] {
        GameObject* object = GameObject::create(name);
        object->transform()->set_position(at);
        object->transform()->set_rotation(rotation);
        behaviour = object->add_component<T>();
    });
    return behaviour;
}

// ---- env ----------------------------------------------------------------------------------

TEST(Env, CopiesItsPieceOnceAtItsOwnPose) {
    Engine engine(60);
    std::vector<GameObject*> copies;
    // The factory records each copy it makes, so the size of copies is the number of times the
    // prefab was instantiated.
    Prefab piece{"Block", [&] {
                     copies.push_back(GameObject::create("Block(Clone)"));
                     return copies.back();
                 }};
    const Vector3 at(5.0f, 0.0f, -3.0f);
    const Quaternion turned = math::euler(Vector3(0.0f, 45.0f, 0.0f));
    env* placer = addOn<env>(engine, "Env", at, turned);
    // Set after the build but before the first frame, which is early enough for the copy to be
    // made.
    placer->enver = &piece;
    // Ten frames rather than one, so a copy made per frame would leave ten entries instead of one.
    engine.run_frames(10);
    // Stops the test here on a wrong count, because the next lines read copies[0].
    ASSERT_EQ(copies.size(), 1u);
    expectNear(copies[0]->transform()->position(), at);
    EXPECT_NEAR(degreesBetween(copies[0]->transform()->rotation(), turned), 0.0f, 0.01f);
}

TEST(Env, WithoutAPieceCopiesNothing) {
    Engine engine(60);
    addOn<env>(engine, "Env");
    // Counted once the placer exists, so any increase can come only from the frames that follow.
    const size_t before = engine.objects().size();
    engine.run_frames(3);
    EXPECT_EQ(engine.objects().size(), before);
}

// ---- Lookat -------------------------------------------------------------------------------

TEST(Lookat, KeepsFacingThePlayer) {
    Engine engine(60);
    GameObject* player = nullptr;
    engine.build([&] { player = GameObject::create("Player"); });
    Lookat* watcher = addOn<Lookat>(engine, "Watcher");
    watcher->player = player;
    // Ahead, to the right, then up and behind to the left. The watcher stands at the origin, so
    // the heading it should take is the player's position scaled to length 1: (-3, 4, -3) has
    // length 5.83 and gives about (-0.51, 0.69, -0.51).
    const Vector3 places[] = {{0, 0, 5}, {5, 0, 0}, {-3, 4, -3}};
    for (const Vector3& place : places) {
        player->transform()->set_position(place);
        engine.step();
        expectNear(watcher->transform()->forward(), glm::normalize(place));
    }
    watcher->player = nullptr;  // none: it keeps its last heading
    engine.step();
    expectNear(watcher->transform()->forward(), glm::normalize(places[2]));
}

// ---- RotateController ---------------------------------------------------------------------

// Presses the pointer at x0, moves it through moves one frame each, releases it at up.
void drag(Engine& engine, float x0, const std::vector<Vector2>& moves, Vector2 up) {
    // One pointer event is queued per frame, so the press, the moves and the release are handled
    // in separate frames and in this order.
    engine.service<InputSystem>().queue_pointer(PointerPhase::Down, Vector2(x0, 300.0f));
    engine.step();
    for (const Vector2& move : moves) {
        engine.service<InputSystem>().queue_pointer(PointerPhase::Move, move);
        engine.step();
    }
    engine.service<InputSystem>().queue_pointer(PointerPhase::Up, up);
    engine.step();
    // Two frames with no input after the release, so a turn that carried on by itself would show
    // in the final angle.
    engine.run_frames(2);
}

TEST(RotateController, TurnsOneDegreePerPixelOfHorizontalDragAboutWorldUp) {
    struct Case {
        const char* what;
        std::vector<Vector2> moves;
        Vector2 up;
        float degrees;
    };
    // The expected turn is the last move's x minus the press at 100. Left then back: 100 to 85 is
    // -15, 85 to 90 is +5, together -10. In the last case the move to 120 gives 20, and the
    // release at 300 adds nothing.
    const Case cases[] = {
        {"40 px right over four frames", {{110, 300}, {120, 300}, {130, 300}, {140, 300}}, {140, 300}, 40.0f},
        {"press without movement", {}, {100, 300}, 0.0f},
        {"held without movement", {{100, 300}, {100, 300}}, {100, 300}, 0.0f},
        {"left then back a little", {{85, 300}, {90, 300}}, {90, 300}, -10.0f},
        {"vertical drag", {{100, 340}, {100, 380}}, {100, 380}, 0.0f},
        {"the release point does not turn", {{120, 300}}, {300, 300}, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(60);
        // Tilted, so a turn about its own up would differ from one about the world's.
        const Quaternion tilt = math::euler(Vector3(30.0f, 0.0f, 20.0f));
        RotateController* spinner = addOn<RotateController>(engine, "Model", Vector3(0.0f), tilt);
        engine.step();
        drag(engine, 100.0f, c.moves, c.up);
        // The yaw stands on the left, so it is applied after the tilt and about the world's up;
        // tilt * yaw would turn about the model's own up instead.
        const Quaternion expected = math::euler(Vector3(0.0f, c.degrees, 0.0f)) * tilt;
        // The difference has no sign, yet a turn the wrong way still fails: +10 where -10 is
        // expected lies 20 degrees off.
        EXPECT_NEAR(degreesBetween(spinner->transform()->rotation(), expected), 0.0f, 0.05f);
    }
}

TEST(RotateController, EachDragStartsFromItsOwnPress) {
    Engine engine(60);
    RotateController* spinner = addOn<RotateController>(engine, "Model");
    engine.step();
    drag(engine, 100.0f, {{130, 300}}, {130, 300});
    drag(engine, 500.0f, {{510, 300}}, {510, 300});  // far from where the last one ended
    // 30 from the first drag plus 10 from the second. Had the second measured from the old pointer
    // position at 130, the jump to 500 would add 370 and leave the model at 50 degrees.
    EXPECT_NEAR(degreesBetween(spinner->transform()->rotation(), math::euler(Vector3(0.0f, 40.0f, 0.0f))), 0.0f,
                0.05f);
}

// ---- AnimationController and animationchecker ---------------------------------------------

TEST(AnimationController, GoAndBackFireTheirTriggers) {
    Engine engine(60);
    Animator* animator = nullptr;
    AnimationController* controller = nullptr;
    engine.build([&] {
        GameObject* door = GameObject::create("Door");
        animator = door->add_component<Animator>();
        controller = door->add_component<AnimationController>();
    });
    engine.step();
    controller->go();
    controller->go();
    controller->back();
    // Triggers are counted, so two calls must fire twice, and back must not add to the count of
    // go.
    EXPECT_EQ(animator->trigger_count("go"), 2);
    EXPECT_EQ(animator->trigger_count("back"), 1);
}

TEST(AnimationController, WithoutAnAnimatorButtonsDoNothing) {
    Engine engine(60);
    AnimationController* controller = addOn<AnimationController>(engine, "Door");
    engine.step();
    controller->go();
    controller->back();
    // There is no state to compare: the test passes when both calls return without an Animator on
    // the object.
    SUCCEED();
}

TEST(animationchecker, SpeedModeDrivesRunspeed) {
    // Differs from the values the checker writes (0, 1 and -1), so finding it afterwards shows
    // that the parameter was not written.
    constexpr float kUntouched = 0.7f;
    struct Case {
        int speed;
        float runspeed;
    };
    const Case cases[] = {{0, 0.0f}, {1, 1.0f}, {2, -1.0f}, {3, kUntouched}, {-1, kUntouched}, {100, kUntouched}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Engine engine(60);
        Animator* animator = nullptr;
        animationchecker* checker = nullptr;
        engine.build([&] {
            GameObject* walker = GameObject::create("Walker");
            animator = walker->add_component<Animator>();
            checker = walker->add_component<animationchecker>();
        });
        checker->speed = c.speed;
        // Set before the first frame, so the checker has three frames in which to overwrite it.
        animator->set_float("runspeed", kUntouched);
        engine.run_frames(3);
        // Exact comparison is fine here: the value is stored and read back without arithmetic.
        EXPECT_EQ(animator->get_float("runspeed"), c.runspeed);
    }
}

TEST(animationchecker, FollowsSpeedChanges) {
    Engine engine(60);
    Animator* animator = nullptr;
    animationchecker* checker = nullptr;
    engine.build([&] {
        GameObject* walker = GameObject::create("Walker");
        animator = walker->add_component<Animator>();
        checker = walker->add_component<animationchecker>();
    });
    checker->speed = 1;
    engine.step();
    EXPECT_EQ(animator->get_float("runspeed"), 1.0f);
    checker->speed = 3;  // leaves the last value standing
    engine.step();
    EXPECT_EQ(animator->get_float("runspeed"), 1.0f);
    // Changing speed within one scene shows that the field is read again on later frames, and that
    // an unhandled value in between does not stop the updates.
    checker->speed = 2;
    engine.step();
    EXPECT_EQ(animator->get_float("runspeed"), -1.0f);
}

// ---- Transformback_Tire -------------------------------------------------------------------

// Degrees a wheel turns in one second of play at fps, its bike held at top speed.
float wheelTurnPerSecond(int fps, float topSpeed) {
    Engine engine(fps);
    BikeController* bike = nullptr;
    Transformback_Tire* wheel = nullptr;
    engine.build([&] {
        bike = GameObject::create("bike")->add_component<BikeController>();
        bike->max_speed = topSpeed;
        wheel = GameObject::create("Tire")->add_component<Transformback_Tire>();
        wheel->bikeScript = bike;
    });
    // The loop below ends only once the speed reaches topSpeed, so topSpeed has to be a value the
    // bike can attain.
    bike->set_accelerate(true);
    while (bike->speed() < topSpeed) engine.step();
    // Taken at top speed, so the smaller turns made while speeding up are left out of the
    // measurement.
    const Quaternion before = wheel->transform()->rotation();
    engine.run_frames(fps);
    EXPECT_EQ(bike->speed(), topSpeed);
    // Holds for turns up to 180 degrees only. Speed 20 would give 4 degrees a frame, 240 in 60
    // frames, and read as 120.
    return degreesBetween(before, wheel->transform()->rotation());
}

TEST(Transformback_Tire, TurnsPerFrameSoTwiceAsMuchPerSecondAtSixtyAsAtThirty) {
    // 0.02 x 10 x speed 5 = 1 degree a frame.
    const float at60 = wheelTurnPerSecond(60, 5.0f);
    const float at30 = wheelTurnPerSecond(30, 5.0f);
    // One degree a frame over 60 frames, against 30 frames in the same second at the lower rate:
    // the turn does not depend on the frame time.
    EXPECT_NEAR(at60, 60.0f, 0.05f);
    EXPECT_NEAR(at30, 30.0f, 0.05f);
}

TEST(Transformback_Tire, TurnsAboutItsOwnXAxis) {
    Engine engine(60);
    BikeController* bike = nullptr;
    Transformback_Tire* wheel = nullptr;
    const Quaternion mounted = math::euler(Vector3(0.0f, 90.0f, 0.0f));  // axle along world Z
    engine.build([&] {
        bike = GameObject::create("bike")->add_component<BikeController>();
        bike->max_speed = 5.0f;
        GameObject* tire = GameObject::create("Tire");
        tire->transform()->set_rotation(mounted);
        wheel = tire->add_component<Transformback_Tire>();
        wheel->bikeScript = bike;
    });
    bike->set_accelerate(true);
    while (bike->speed() < 5.0f) engine.step();
    // The wheel's own X in world space. Turning about that axis leaves it where it is, while a
    // turn about another axis would swing it away.
    const Vector3 axle = wheel->transform()->right();
    engine.run_frames(30);
    // Wider tolerance, since thirty small rotations add up their rounding.
    expectNear(wheel->transform()->right(), axle, 1e-3f);
    // Without this, a wheel that stood still would pass the axle check as well.
    EXPECT_GT(degreesBetween(wheel->transform()->rotation(), mounted), 1.0f);
}

TEST(Transformback_Tire, StandsWithAStillOrMissingBike) {
    Engine engine(60);
    BikeController* bike = nullptr;
    Transformback_Tire* still = nullptr;
    Transformback_Tire* orphan = nullptr;
    engine.build([&] {
        bike = GameObject::create("bike")->add_component<BikeController>();
        still = GameObject::create("Tire")->add_component<Transformback_Tire>();
        still->bikeScript = bike;
        // Left without a bikeScript, so its updates must cope with having no bike to read a speed
        // from.
        orphan = GameObject::create("Spare")->add_component<Transformback_Tire>();
    });
    engine.run_frames(30);
    EXPECT_NEAR(degreesBetween(still->transform()->rotation(), math::identity()), 0.0f, 1e-3f);
    EXPECT_NEAR(degreesBetween(orphan->transform()->rotation(), math::identity()), 0.0f, 1e-3f);
}

// ---- Movement -----------------------------------------------------------------------------

TEST(Movement, MovesInWorldAxesPerSecondOfGameTime) {
    struct Case {
        float timeScale;
        float seconds;  // of game time in one second of frames
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        Engine engine(60);
        const Vector3 start(1.0f, 2.0f, 3.0f);
        // Turned, to show the velocity is in world axes.
        Movement* mover = addOn<Movement>(engine, "Cloud", start, math::euler(Vector3(0.0f, 90.0f, 0.0f)));
        mover->movementVector = Vector3(0.0f, 0.0f, 2.0f);
        engine.set_time_scale(c.timeScale);
        engine.run_frames(60);
        // Sixty frames at 60 fps are one real second. At scale 0.5 that is half a second of game
        // time, so 2 units per second move z from 3 to 4; at scale 0 it stays at 3.
        expectNear(mover->transform()->position(), start + Vector3(0.0f, 0.0f, 2.0f * c.seconds), 1e-3f);
    }
}

}  // namespace
