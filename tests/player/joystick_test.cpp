// The on-screen joystick stand-in, and the behaviours that turn its events into animation
// and footsteps (JoyStickHandler, LeopardJoyStick).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/systems/control_binding.h"
#include "player_world.h"

namespace {

// Records every joystick event it hears while enabled.
class EventRecorder : public Behaviour {
public:
    // The name is copied into a string of its own, so a record stays readable after the event that
    // carried it is over.
    struct Heard {
        bool end;
        std::string name;
        float h, v;
    };
    std::vector<Heard> heard;
    // Subscribes here and unsubscribes in on_disable with the same object and method pairs, so a
    // disabled recorder leaves nothing in the event lists. The tests that disable it or count
    // subscribers rely on that.
    void on_enable() override {
        JoystickEvents::of(engine()).on_move.add(this, &EventRecorder::moved);
        JoystickEvents::of(engine()).on_move_end.add(this, &EventRecorder::ended);
    }
    void on_disable() override {
        JoystickEvents::of(engine()).on_move.remove(this, &EventRecorder::moved);
        JoystickEvents::of(engine()).on_move_end.remove(this, &EventRecorder::ended);
    }
    // Moves and ends go into one list and differ by the flag, so the list also shows the order in
    // which the two kinds arrived.
    void moved(const JoystickMove& m) { heard.push_back({false, std::string(m.joystick_name), m.h, m.v}); }
    void ended(const JoystickMove& m) { heard.push_back({true, std::string(m.joystick_name), m.h, m.v}); }
};

class JoystickTest : public ::testing::Test {
protected:
    // Builds the scene and then runs one frame, so a test body starts from a scene that is already
    // running and can count its own frames from zero.
    void SetUp() override {
        engine.build([&] {
            target = GameObject::create("target");
            GameObject* stickObject = GameObject::create("stick");
            auto* rect = stickObject->add_component<RectTransform>();
            // With anchors and pivot all at zero, anchored_position is the corner of the rect
            // nearest the origin. The rect then covers 100 to 300 on both axes, which gives the
            // pointer tests their centre.
            rect->anchor_min = rect->anchor_max = rect->pivot = {0.0f, 0.0f};
            rect->anchored_position = {100.0f, 100.0f};
            rect->size_delta = {200.0f, 200.0f};  // centre (200, 200), radius 100
            stick = stickObject->add_component<Joystick>();
            stick->joystick_name = "playerjoystick";
            stick->targets.push_back(target);
            recorder = GameObject::create("recorder")->add_component<EventRecorder>();
        });
        engine.step();
    }
    // Queued input is seen by the frame that runs next, so one call is one pointer phase and
    // exactly one frame. Tests that count events depend on this.
    void pointer(PointerPhase phase, float x, float y) {
        engine.service<InputSystem>().queue_pointer(phase, {x, y});
        engine.step();
    }

    // At 60 frames a second and time scale 1, a frame lasts 1/60 s. The distances and angles
    // expected below are worked out from that.
    Engine engine{60};
    GameObject* target = nullptr;
    Joystick* stick = nullptr;
    EventRecorder* recorder = nullptr;
};

// A held stick reports in every frame, even when its axes do not change: three frames give three
// equal moves.
TEST_F(JoystickTest, AScriptedStickMovesThenEndsOnce) {
    engine.service<InputSystem>().hold_stick("playerjoystick", 0.5f, -1.0f);
    engine.run_frames(3);
    ASSERT_EQ(recorder->heard.size(), 3u);
    for (const auto& e : recorder->heard) {
        EXPECT_FALSE(e.end);
        EXPECT_EQ(e.name, "playerjoystick");
        EXPECT_EQ(e.h, 0.5f);
        EXPECT_EQ(e.v, -1.0f);
    }
    EXPECT_EQ(stick->axis_x(), 0.5f);
    EXPECT_EQ(stick->axis_y(), -1.0f);
    engine.service<InputSystem>().release_stick("playerjoystick");
    engine.run_frames(3);
    // Three frames ran after the release but the list grew by one, from 3 to 4. A repeated end, or
    // a move with zero axes beside it, would make it longer.
    ASSERT_EQ(recorder->heard.size(), 4u);
    EXPECT_TRUE(recorder->heard.back().end);
    EXPECT_EQ(recorder->heard.back().h, 0.0f);
    EXPECT_EQ(recorder->heard.back().v, 0.0f);
    EXPECT_EQ(stick->axis_x(), 0.0f);
    EXPECT_FALSE(stick->touched());
}

// A scripted hold is looked up by joystick name. The stick here has another name, so it must
// neither report nor move its target.
TEST_F(JoystickTest, ScriptsReachOnlyTheirStick) {
    engine.service<InputSystem>().hold_stick("player2joystick", 1.0f, 1.0f);
    engine.run_frames(3);
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_EQ(target->transform()->position(), Vector3(0.0f));
}

// Each axis is clamped by itself: 3 becomes 1 and -7 becomes -1. Both may be full at once, unlike
// a pointer drag, which is kept inside the circle.
TEST_F(JoystickTest, AxesAreClampedToTheirRange) {
    engine.service<InputSystem>().hold_stick("playerjoystick", 3.0f, -7.0f);
    engine.step();
    EXPECT_EQ(stick->axis_x(), 1.0f);
    EXPECT_EQ(stick->axis_y(), -1.0f);
}

// Vertical input moves the target along the chosen axis, and horizontal input turns it. At heading
// 90 the local Z axis points along world X, so speed 10 for one second gives x = 10 in local mode
// but z = 10 in world mode.
TEST_F(JoystickTest, HowTheStickMovesItsTarget) {
    struct Case {
        AxisInfluence influence;
        AxisTarget axis;
        float h, v;
        Vector3 moved;  // after one second, target turned to heading 90
        // The start heading of 90 plus h times 90 degrees for one second: h = 1 gives 180, h =
        // -0.5 gives 45.
        float heading;
    } cases[] = {
        {AxisInfluence::LocalTranslation, AxisTarget::Z, 0.0f, 1.0f, {10.0f, 0.0f, 0.0f}, 90.0f},
        {AxisInfluence::LocalTranslation, AxisTarget::Z, 0.0f, -0.5f, {-5.0f, 0.0f, 0.0f}, 90.0f},
        {AxisInfluence::WorldTranslation, AxisTarget::Y, 0.0f, 1.0f, {0.0f, 10.0f, 0.0f}, 90.0f},
        {AxisInfluence::WorldTranslation, AxisTarget::Z, 0.0f, 1.0f, {0.0f, 0.0f, 10.0f}, 90.0f},
        {AxisInfluence::LocalTranslation, AxisTarget::Z, 1.0f, 0.0f, {0.0f, 0.0f, 0.0f}, 180.0f},
        {AxisInfluence::LocalTranslation, AxisTarget::Z, -0.5f, 0.0f, {0.0f, 0.0f, 0.0f}, 45.0f},
    };
    for (const Case& c : cases) {
        target->transform()->set_position({0.0f, 0.0f, 0.0f});
        target->transform()->set_euler_angles({0.0f, 90.0f, 0.0f});
        stick->vertical_influence = c.influence;
        stick->vertical_axis = c.axis;
        stick->vertical_speed = 10.0f;
        // The horizontal axis is given just a speed. Its influence and axis stay at their
        // defaults, which must amount to a turn about Y for the expected headings to hold.
        stick->horizontal_speed = 90.0f;
        engine.service<InputSystem>().hold_stick("playerjoystick", c.h, c.v);
        engine.step();  // the hold is seen from this frame on
        // The frame above has already moved and turned the target, by up to 10/60 = 0.17 units or
        // 1.5 degrees. Resetting the pose leaves exactly 60 frames to measure; without it the
        // tolerances below would be exceeded.
        target->transform()->set_position({0.0f, 0.0f, 0.0f});
        target->transform()->set_euler_angles({0.0f, 90.0f, 0.0f});
        engine.run_frames(60);
        engine.service<InputSystem>().release_stick("playerjoystick");
        // This frame lets the stick see the release, so the next case does not begin with the old
        // hold. It must not move the target either, since the pose is checked after it.
        engine.step();
        const Vector3 p = target->transform()->position();
        EXPECT_NEAR(glm::length(p - c.moved), 0.0f, 1e-3f) << c.h << "," << c.v << " -> " << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR(target->transform()->euler_angles().y, c.heading, 1e-2f) << c.h << "," << c.v;
    }
}

// Targets are tried in list order and inactive ones are passed over, so hiding the first hands
// control to the second without changing the list.
TEST_F(JoystickTest, ItMovesTheFirstActiveTarget) {
    GameObject* second = GameObject::create("second");
    stick->targets.push_back(second);
    target->set_active(false);
    EXPECT_EQ(stick->current_target(), second);
    stick->vertical_speed = 6.0f;
    engine.service<InputSystem>().hold_stick("playerjoystick", 0.0f, 1.0f);
    engine.run_frames(31);  // the hold is seen from the first of these frames
    EXPECT_EQ(target->transform()->position(), Vector3(0.0f));
    // All 31 frames count here because the pose is not reset after the first: 6 x 31 / 60 = 3.1
    // units along Z.
    EXPECT_NEAR(second->transform()->position().z, 6.0f * 31.0f / 60.0f, 1e-3f);
}

// Reporting goes by frames and movement by scaled time. At time scale 0 the five frames still give
// five events, while each movement step is multiplied by zero.
TEST_F(JoystickTest, PausedItStillReportsButMovesNothing) {
    engine.set_time_scale(0.0f);
    engine.service<InputSystem>().hold_stick("playerjoystick", 1.0f, 1.0f);
    engine.run_frames(5);
    EXPECT_EQ(recorder->heard.size(), 5u);
    EXPECT_EQ(target->transform()->position(), Vector3(0.0f));
    EXPECT_EQ(target->transform()->euler_angles().y, 0.0f);
}

// Pointer y grows downwards while the vertical axis is positive upwards, so the sign is flipped
// between the two. An axis value is the offset from the centre divided by the radius: (250 - 200)
// / 100 = 0.5.
TEST_F(JoystickTest, ThePointerDragsTheStick) {
    pointer(PointerPhase::Down, 250.0f, 200.0f);  // half-way right of the centre
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_NEAR(recorder->heard[0].h, 0.5f, 1e-5f);
    EXPECT_NEAR(recorder->heard[0].v, 0.0f, 1e-5f);
    // The offset is 150 upwards, more than the radius of 100, so the axis stops at 1. Once the
    // stick is held, the pointer may leave the rect without losing it.
    pointer(PointerPhase::Move, 200.0f, 50.0f);  // far above: full up, outside the rect still counts
    EXPECT_NEAR(stick->axis_x(), 0.0f, 1e-5f);
    EXPECT_NEAR(stick->axis_y(), 1.0f, 1e-5f);
    // The offset (200, 200) is about 283 long and is shortened to the radius with its direction
    // kept, which leaves 0.707 on each axis rather than 1 and 1.
    pointer(PointerPhase::Move, 400.0f, 400.0f);  // down-right, kept inside the circle
    EXPECT_NEAR(stick->axis_x(), 0.70710677f, 1e-4f);
    EXPECT_NEAR(stick->axis_y(), -0.70710677f, 1e-4f);
    pointer(PointerPhase::Up, 400.0f, 400.0f);
    EXPECT_TRUE(recorder->heard.back().end);
    // Taken after the end event, so the idle frames that follow must add nothing at all.
    const size_t heard = recorder->heard.size();
    engine.run_frames(3);
    EXPECT_EQ(recorder->heard.size(), heard);
}

// The stick belongs to the finger that pressed it until that finger lifts. Other fingers and the
// mouse are put where they would give clearly different axes, so a wrong owner shows up in the
// values.
TEST_F(JoystickTest, TheFingerThatPressedTheStickHasItWhileOthersComeAndGo) {
    InputSystem& input = engine.service<InputSystem>();
    auto touch = [&](int finger, PointerPhase phase, float x, float y) {
        input.queue_touch(finger, phase, {x, y});
        engine.step();
    };
    touch(0, PointerPhase::Down, 700.0f, 600.0f);  // a thumb on a button elsewhere
    touch(1, PointerPhase::Down, 200.0f, 150.0f);  // half-way up
    EXPECT_NEAR(stick->axis_y(), 0.5f, 1e-5f);
    // Were this finger taken, the horizontal axis would read 1; the mouse press below would make
    // it 0.5. Both must leave it at 0.
    touch(2, PointerPhase::Down, 300.0f, 200.0f);  // a second finger on the stick takes nothing
    pointer(PointerPhase::Down, 250.0f, 200.0f);   // nor does the mouse
    EXPECT_NEAR(stick->axis_x(), 0.0f, 1e-5f);
    EXPECT_NEAR(stick->axis_y(), 0.5f, 1e-5f);
    touch(0, PointerPhase::Up, 700.0f, 600.0f);
    // Finger 2 goes to the left edge, which would read -1. It also follows the lift of finger 0,
    // so neither the lift nor the move of a stranger may disturb the owner.
    touch(2, PointerPhase::Move, 100.0f, 200.0f);
    touch(1, PointerPhase::Move, 300.0f, 200.0f);  // full right
    EXPECT_NEAR(stick->axis_x(), 1.0f, 1e-5f);
    EXPECT_NEAR(stick->axis_y(), 0.0f, 1e-5f);
    EXPECT_TRUE(stick->touched());
    // The owner lifts while finger 2 and the mouse are still down. That alone ends the drag.
    touch(1, PointerPhase::Up, 300.0f, 200.0f);
    EXPECT_FALSE(stick->touched());
    EXPECT_TRUE(recorder->heard.back().end);
    // The fingers still down do not take the stick up: only a new press does.
    engine.step();
    EXPECT_FALSE(stick->touched());
    // A new press 50 below the centre takes the stick at once and reads -0.5, although older
    // fingers are still down.
    touch(3, PointerPhase::Down, 200.0f, 250.0f);
    EXPECT_NEAR(stick->axis_y(), -0.5f, 1e-5f);
}

// Whether a drag begins is decided at the press. Moving onto the centre of the stick later, with
// the pointer still down, does not start one, so there is no end event either.
TEST_F(JoystickTest, APressOutsideTheStickIsNotADrag) {
    pointer(PointerPhase::Down, 700.0f, 200.0f);
    pointer(PointerPhase::Move, 200.0f, 200.0f);
    pointer(PointerPhase::Up, 200.0f, 200.0f);
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(JoystickTest, TheDirectionsWorkTheStickBoundToSteering) {
    engine.service<InputSystem>().queue_key_down(KeyCode::Up);
    engine.service<InputSystem>().queue_key_down(KeyCode::Left);
    engine.step();
    EXPECT_TRUE(recorder->heard.empty()) << "not bound";
    // The keys went down before this call and are not pressed again, so the stick must follow keys
    // that are already held once it is bound.
    bind_control(stick->game_object(), DeviceAction::Steer);
    engine.step();
    // Two held directions are brought to length 1 as a diagonal, giving 0.707 on each axis instead
    // of a full 1 on both.
    EXPECT_NEAR(stick->axis_x(), -0.70710677f, 1e-4f);
    EXPECT_NEAR(stick->axis_y(), 0.70710677f, 1e-4f);
    engine.service<InputSystem>().queue_key_up(KeyCode::Up);
    engine.service<InputSystem>().queue_key_up(KeyCode::Left);
    engine.step();
    EXPECT_TRUE(recorder->heard.back().end);
}

TEST_F(JoystickTest, AHiddenStickIsSilentAndComesBackCentred) {
    engine.service<InputSystem>().hold_stick("playerjoystick", 1.0f, 0.0f);
    engine.step();
    // Hidden while the scripted hold is still on, so the silence in the next frames comes from the
    // hiding and not from missing input. The axes must drop to zero as well.
    stick->game_object()->set_active(false);
    const size_t heard = recorder->heard.size();
    engine.run_frames(3);
    EXPECT_EQ(recorder->heard.size(), heard);
    EXPECT_EQ(stick->axis_x(), 0.0f);
    // The hold is let go before the stick is shown again; otherwise it would start reporting moves
    // on its return. The stick must not make up for the release it missed.
    engine.service<InputSystem>().release_stick("playerjoystick");
    engine.step();
    stick->game_object()->set_active(true);
    engine.run_frames(2);
    EXPECT_EQ(recorder->heard.size(), heard) << "no move-end for a stick that was hidden";
}

TEST_F(JoystickTest, HandlersMayUnsubscribeWhileAnEventIsRaised) {
    // A handler that disables the recorder on the first move: no crash, no later events.
    struct Disabler : Behaviour {
        // Must be set before the first move is raised, because moved() uses it without a check.
        EventRecorder* victim = nullptr;
        void on_enable() override { JoystickEvents::of(engine()).on_move.add(this, &Disabler::moved); }
        void on_disable() override { JoystickEvents::of(engine()).on_move.remove(this, &Disabler::moved); }
        // Disabling the victim runs its on_disable, which removes its subscriptions from the very
        // list that is being walked at that moment.
        void moved(const JoystickMove&) { victim->set_enabled(false); }
    };
    Disabler* disabler = nullptr;
    engine.build([&] {
        disabler = GameObject::create("disabler")->add_component<Disabler>();
        disabler->victim = recorder;
    });
    // The recorder subscribed first, so it hears this frame's event; then it is gone.
    engine.service<InputSystem>().hold_stick("playerjoystick", 1.0f, 0.0f);
    engine.run_frames(3);
    EXPECT_EQ(recorder->heard.size(), 1u);
    // The one subscriber left is the disabler itself; the recorder's entry must really be gone,
    // not just skipped.
    EXPECT_EQ(JoystickEvents::of(engine).on_move.subscriber_count(), 1u);
}

// ---- JoyStickHandler on the robot ------------------------------------------------------------

size_t footsteps(PlayerWorld& w, AudioEventKind kind) { return w.engine.service<AudioSystem>().count(kind, "footstep"); }

// The stick stays held when this returns, so later frames go on sending moves until letGo is
// called.
void walk(PlayerWorld& w, float h, float v, int frames = 5) {
    w.engine.service<InputSystem>().hold_stick("playerjoystick", h, v);
    w.frames(frames);
}

// Two frames give the stick time to see the release and the handler time to react to the end
// event.
void letGo(PlayerWorld& w) {
    w.engine.service<InputSystem>().release_stick("playerjoystick");
    w.frames(2);
}

// The first walk of a level plays no footsteps, and its release arms them. From then on a walk
// starts the loop and its release stops it.
TEST(JoyStickHandler, TheFirstWalkIsSilentThenFootstepsLoop) {
    PlayerWorld w;
    Animator* anim = w.rig.robotAnimator;
    walk(w, 0.25f, 0.75f);
    EXPECT_EQ(footsteps(w, AudioEventKind::Play), 0u) << "first walk of the level";
    EXPECT_FLOAT_EQ(anim->get_float("horizontal"), 0.25f);
    EXPECT_FLOAT_EQ(anim->get_float("vertical"), 0.75f);
    EXPECT_FALSE(anim->get_bool("flymode"));
    letGo(w);
    EXPECT_FLOAT_EQ(anim->get_float("horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(anim->get_float("vertical"), 0.0f);

    for (int round = 0; round < 2; ++round) {
        walk(w, 0.0f, 1.0f);
        // Five frames of moves must start the sound once, so the handler may not restart it on
        // every event. Round 0 expects a total of 1, round 1 a total of 2.
        EXPECT_EQ(footsteps(w, AudioEventKind::Play), static_cast<size_t>(round + 1)) << "one start per walk";
        EXPECT_TRUE(w.rig.robotAudio->is_playing());
        EXPECT_TRUE(w.rig.robotAudio->loop);
        EXPECT_FLOAT_EQ(w.rig.robotAudio->volume, 0.1f);
        // Read before letGo, while the Play is still the newest audio event; the Stop would take
        // its place.
        EXPECT_FLOAT_EQ(w.engine.service<AudioSystem>().events().back().volume, 0.1f);
        letGo(w);
        EXPECT_FALSE(w.rig.robotAudio->is_playing());
        EXPECT_EQ(w.rig.robotAudio->clip, nullptr);
        EXPECT_EQ(footsteps(w, AudioEventKind::Stop), static_cast<size_t>(round + 1));
    }
}

// Footsteps are armed by a walk first, so their absence in the air is due to flying and not to the
// silent first walk.
TEST(JoyStickHandler, FlyingKeepsTheFlyPoseWithoutFootsteps) {
    PlayerWorld w;
    walk(w, 0.0f, 1.0f);
    letGo(w);  // footsteps are armed now
    Animator* anim = w.rig.robotAnimator;
    w.takeOff();
    w.frames(1);
    EXPECT_TRUE(anim->get_bool("flymode")) << "every frame from the fly mode flag";
    walk(w, -0.5f, 0.5f);
    EXPECT_TRUE(anim->get_bool("flymode"));
    EXPECT_EQ(footsteps(w, AudioEventKind::Play), 0u);
    EXPECT_FLOAT_EQ(anim->get_float("horizontal"), 0.0f) << "the walk parameters stay";
    letGo(w);
    EXPECT_TRUE(anim->get_bool("flymode"));
    EXPECT_FLOAT_EQ(anim->get_float("vertical"), 0.0f);
    EXPECT_EQ(footsteps(w, AudioEventKind::Stop), 0u);
    w.seconds(2.5);
    w.land();
    w.frames(1);
    EXPECT_FALSE(anim->get_bool("flymode"));
    // The total of 1 comes from this walk alone: the first was silent and the one in the air
    // played nothing. Footsteps stay armed through a flight.
    walk(w, 0.0f, 1.0f);
    EXPECT_EQ(footsteps(w, AudioEventKind::Play), 1u) << "back on the ground the footsteps work again";
}

TEST(JoyStickHandler, OtherJoysticksChangeNothing) {
    PlayerWorld w;
    walk(w, 0.0f, 1.0f);
    letGo(w);
    Animator* anim = w.rig.robotAnimator;
    // 0.3 and 0.4 match neither the move (1, 1) nor the end (0, 0) raised below, so either event
    // getting through would be noticed.
    anim->set_float("horizontal", 0.3f);
    anim->set_float("vertical", 0.4f);
    for (const char* other : {"player2joystick", "cameraStick", ""}) {
        // Raised directly on the event, so the handlers run inside the call, with no joystick or
        // frame in between.
        JoystickEvents::of(w.engine).on_move.raise({other, 1.0f, 1.0f});
        JoystickEvents::of(w.engine).on_move_end.raise({other, 0.0f, 0.0f});
        EXPECT_FLOAT_EQ(anim->get_float("horizontal"), 0.3f) << other;
        EXPECT_FLOAT_EQ(anim->get_float("vertical"), 0.4f) << other;
        EXPECT_FALSE(anim->get_bool("flymode")) << other;
    }
    EXPECT_EQ(footsteps(w, AudioEventKind::Play), 0u);
    EXPECT_EQ(footsteps(w, AudioEventKind::Stop), 0u);

    // While flying, another stick's release puts the fly pose back.
    RunState::of(w.engine).player.flymode = true;
    // Cleared by hand, with no frame run before the check. The handler also sets this flag every
    // frame, so a frame here would hide whether the end event did it.
    anim->set_bool("flymode", false);
    JoystickEvents::of(w.engine).on_move_end.raise({"player2joystick", 0.0f, 0.0f});
    EXPECT_TRUE(anim->get_bool("flymode"));
}

TEST(JoyStickHandler, DisabledAndEnabledAgainHearsEachEventOnce) {
    PlayerWorld w({.slot1 = "leopard"});
    w.become("leopard");
    LeopardJoyStick* leopard = w.rig.leopardJoystickHandler;
    Animation* clips = w.rig.leopardModel->get_component<Animation>();
    // A subscription left behind by any of these toggles would make a single move play the clip
    // more than once.
    for (int i = 0; i < 3; ++i) {
        leopard->set_enabled(false);
        leopard->set_enabled(true);
    }
    // The robot is hidden while the leopard is the current form, so enabling its handler again
    // must not subscribe it.
    w.rig.robotJoystickHandler->set_enabled(false);
    w.rig.robotJoystickHandler->set_enabled(true);
    // Counts are compared with a starting value because changing form may already have played
    // clips.
    const int runs = clips->play_count("run");
    JoystickEvents::of(w.engine).on_move.raise({"player2joystick", 0.0f, 1.0f});
    EXPECT_EQ(clips->play_count("run"), runs + 1);
    const int idles = clips->play_count("idleffff");
    JoystickEvents::of(w.engine).on_move_end.raise({"player2joystick", 0.0f, 0.0f});
    EXPECT_EQ(clips->play_count("idleffff"), idles + 1);

    // One subscription per enabled behaviour: the leopard's and the robot's (enabled, though
    // its object is hidden, so it is not subscribed).
    EXPECT_EQ(JoystickEvents::of(w.engine).on_move.subscriber_count(), 1u);
    leopard->set_enabled(false);
    EXPECT_EQ(JoystickEvents::of(w.engine).on_move.subscriber_count(), 0u);
    JoystickEvents::of(w.engine).on_move.raise({"player2joystick", 0.0f, 1.0f});
    EXPECT_EQ(clips->play_count("run"), runs + 1) << "a disabled behaviour hears nothing";
}

TEST(JoyStickHandler, OnlyTheCurrentFormHears) {
    PlayerWorld w;
    w.become("car");
    Animator* anim = w.rig.robotAnimator;
    // Neither 0 nor the 1 raised below, so any reaction of the hidden robot would change it.
    anim->set_float("vertical", 0.2f);
    JoystickEvents::of(w.engine).on_move.raise({"playerjoystick", 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(anim->get_float("vertical"), 0.2f) << "the hidden robot is not subscribed";
}

// ---- LeopardJoyStick -----------------------------------------------------------------------

TEST(LeopardJoyStick, RunIdleAndFootsteps) {
    PlayerWorld w({.slot1 = "leopard"});
    w.become("leopard");
    Animation* clips = w.rig.leopardModel->get_component<Animation>();
    // Drives the stick by name through the input system, so these steps cover the whole way from
    // joystick to clip, unlike the events raised directly further down.
    auto hold = [&](float v) {
        w.engine.service<InputSystem>().hold_stick("player2joystick", 0.0f, v);
        w.frames(3);
    };
    auto release = [&] {
        w.engine.service<InputSystem>().release_stick("player2joystick");
        w.frames(2);
    };
    hold(1.0f);
    EXPECT_TRUE(clips->is_playing("run"));
    EXPECT_EQ(w.engine.service<AudioSystem>().count(AudioEventKind::Play, "leopardstep"), 0u) << "first run is silent";
    release();
    EXPECT_TRUE(clips->is_playing("idleffff"));
    hold(1.0f);
    // As with the robot, the first run and its release arm the sound, and the second run starts it
    // once although it lasts three frames.
    EXPECT_EQ(w.engine.service<AudioSystem>().count(AudioEventKind::Play, "leopardstep"), 1u);
    EXPECT_FLOAT_EQ(w.rig.leopardAudio->volume, 0.1f);
    EXPECT_TRUE(w.rig.leopardAudio->loop);
    release();
    EXPECT_EQ(w.engine.service<AudioSystem>().count(AudioEventKind::Stop, "leopardstep"), 1u);

    // Flying: ignored.
    RunState::of(w.engine).player.flymode = true;
    // No frame runs from here on, so a change in the count could come only from the events raised
    // below.
    const int runs = clips->play_count("run");
    JoystickEvents::of(w.engine).on_move.raise({"player2joystick", 0.0f, 1.0f});
    JoystickEvents::of(w.engine).on_move_end.raise({"player2joystick", 0.0f, 0.0f});
    EXPECT_EQ(clips->play_count("run"), runs);
    EXPECT_TRUE(clips->is_playing("idleffff"));
    // Flying is switched off again so that the last check depends on the joystick name alone.
    RunState::of(w.engine).player.flymode = false;
    // Another stick: ignored.
    JoystickEvents::of(w.engine).on_move.raise({"playerjoystick", 0.0f, 1.0f});
    EXPECT_EQ(clips->play_count("run"), runs);
}

}  // namespace
