// The transformation sequences of RoboTransformControler: which presses start which
// sequence, their timing, where the new form ends up and how the scene is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/Tranformationplayer.h"
#include "player_world.h"
#include "state/RunState.h"

namespace {

// How a choice is expected to play out, told apart by what is visible right after the press.
enum class Sequence { None, RobotToForm, FormToForm };

// Maps a form name to its slot in the rig. Car, truck and leopard share slot 1, and a name not
// listed falls through to 4, the plane's slot, so a misspelt name is not noticed here.
int indexOf(const std::string& form) {
    if (form == "robot") return 0;
    if (form == "car" || form == "truck" || form == "leopard") return 1;
    if (form == "bike") return 2;
    if (form == "helicopter") return 3;
    return 4;
}

bool carType(const std::string& form) { return indexOf(form) == 1; }

// The rig whose index-1 slot holds a form of this name, "car" for the other forms.
PlayerRigOptions rigFor(const std::string& from) { return {.slot1 = carType(from) ? from : "car"}; }

const char* const kForms[] = {"robot", "car", "truck", "leopard", "bike", "helicopter", "plane"};

// Runs the 49 pairs of seven names, each in a fresh world, checking the state right after the
// press and again once the sequence has ended.
TEST(Transformation, EveryCellOfTheTransitionTable) {
    for (const char* fromName : kForms) {
        for (const char* toName : kForms) {
            const std::string from = fromName, to = toName;
            SCOPED_TRACE(from + " -> " + to);
            PlayerWorld w(rigFor(from));
            // The world starts as the robot, so another starting form has to be reached by a
            // transformation first.
            if (from != "robot") w.become(from);
            ASSERT_EQ(w.currentName(), from);
            GameObject* old = w.current();
            // Names are compared, not slots: truck to leopard is a full sequence even though both
            // live in slot 1.
            Sequence expected = from == to ? Sequence::None : from == "robot" ? Sequence::RobotToForm : Sequence::FormToForm;

            // Counted before the press, because reaching the starting form has already written to
            // the log.
            const size_t logLines = w.engine.log().lines().size();
            w.choose(to);
            // The names are joined without separators, so car to truck logs nexttruckcurrcar.
            const std::string nextLine = "next" + to + "curr" + from;
            switch (expected) {
                case Sequence::None:
                    EXPECT_EQ(w.engine.log().lines().size(), logLines) << "nothing happens, not even a log line";
                    EXPECT_EQ(w.current(), old);
                    EXPECT_TRUE(w.shown(old));
                    EXPECT_TRUE(w.layerShown());
                    break;
                case Sequence::RobotToForm:
                    EXPECT_TRUE(w.logged(nextLine));
                    EXPECT_FALSE(w.shown(old)) << "the robot makes way for the animation robot";
                    EXPECT_TRUE(w.shown(w.rig.animrobot));
                    EXPECT_TRUE(w.layerHidden());
                    break;
                case Sequence::FormToForm:
                    EXPECT_TRUE(w.logged(nextLine));
                    EXPECT_TRUE(w.shown(old)) << "the old form freezes in place";
                    EXPECT_FALSE(w.shown(w.rig.animrobot));
                    EXPECT_TRUE(w.layerHidden());
                    break;
            }
            // Longer than either sequence needs: the new form shows after 2.5 s from the robot and
            // 3.5 s from another form.
            w.seconds(4.0);
            // Between two names of slot 1 the wanted object is the one the player started with, so
            // it must be visible again at the end.
            GameObject* wanted = expected == Sequence::None ? old : w.form(indexOf(to));
            EXPECT_EQ(w.current(), wanted);
            // Exactly one of the five slots may be visible; a leftover old form fails here.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(w.shown(w.form(i)), w.form(i) == wanted) << "form " << i;
            EXPECT_FALSE(w.shown(w.rig.animrobot));
            EXPECT_TRUE(w.layerShown());
            EXPECT_FALSE(RunState::of(w.engine).player.flymode);
        }
    }
}

// A refused choice has to leave form, flight and sounds as they were and show a notice for about
// two seconds; at level 5 the same choice goes through.
TEST(Transformation, PlaneAndHelicopterLockAtLevelFourNotFive) {
    for (const char* from : {"robot", "car", "bike"}) {
        for (const char* to : {"plane", "helicopter"}) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            PlayerWorld w({}, 4);
            if (std::string(from) != "robot") w.become(from);
            w.seconds(3.0);  // the sounds of getting there are over
            GameObject* old = w.current();
            // Taken after the earlier sounds have ended, so that any sound added by the refused
            // choice shows up in the comparison at the end.
            const size_t sounds = w.soundsPlayed();
            // The player is put in the air first because a successful transformation would land;
            // still flying afterwards shows that the refusal came before the landing.
            w.takeOff();
            w.seconds(2.5);
            w.choose(to);
            EXPECT_TRUE(w.shown(w.rig.unlockText));
            EXPECT_EQ(w.current(), old);
            EXPECT_TRUE(RunState::of(w.engine).player.flymode) << "a locked choice does not land";
            EXPECT_FALSE(w.logged("next" + std::string(to) + "curr" + from));
            // Together with the 0.2 s step below this brackets the notice: still there at 1.9 s,
            // gone by 2.1 s.
            w.seconds(1.9);
            EXPECT_TRUE(w.shown(w.rig.unlockText));
            w.seconds(0.2);
            EXPECT_FALSE(w.shown(w.rig.unlockText));
            // A sequence started by mistake would have shown its new form by now.
            w.seconds(4.0);
            EXPECT_EQ(w.current(), old);
            EXPECT_EQ(w.soundsPlayed(), sounds);

            // A second world at the threshold itself, so 4 and 5 pin down the boundary from both
            // sides.
            PlayerWorld open({}, 5);
            if (std::string(from) != "robot") open.become(from);
            open.choose(to);
            open.seconds(4.0);
            EXPECT_EQ(open.currentName(), to);
            EXPECT_FALSE(open.shown(open.rig.unlockText));
        }
    }
}

TEST(Transformation, TheLockHoldsWhateverTheCurrentForm) {
    struct Case {
        int level;
        bool locked;
    } cases[] = {{0, true}, {4, true}, {5, false}, {9, false}, {10, false}, {15, false}};
    for (const Case& c : cases) {
        PlayerWorld w;  // level 5 while getting to the helicopter
        w.become("helicopter");
        // Written straight into the run state after the helicopter was reached, since that form is
        // itself locked below 5. The lock therefore has to look at the level at the moment of the
        // press.
        RunState::of(w.engine).level.CurrLevelIndex = c.level;
        w.choose("plane");
        EXPECT_EQ(w.shown(w.rig.unlockText), c.locked) << c.level;
        w.seconds(4.0);
        EXPECT_EQ(w.currentName(), c.locked ? "helicopter" : "plane") << c.level;
    }
}

// Times (after the press) of the transformation sounds.
std::vector<double> soundTimes(PlayerWorld& w, double pressedAt) {
    // Sounds from before the press are included and come out with negative times; the caller has
    // to drop them.
    std::vector<double> times;
    for (const AudioEvent& e : w.engine.service<AudioSystem>().events())
        if (e.kind == AudioEventKind::OneShot && e.clip == "transformsound") times.push_back(e.time - pressedAt);
    return times;
}

TEST(Transformation, SoundTimings) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<double> at;
    } cases[] = {
        {"robot", "car", {2.0, 5.0, 6.0}},
        {"robot", "plane", {2.0, 5.0, 6.0}},
        {"car", "bike", {2.0}},
        {"helicopter", "robot", {2.0}},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        if (std::string(c.from) != "robot") {
            w.become(c.from);
            w.seconds(3.0);  // the sounds of getting there are over
        }
        // Used twice: to check the three sounds of the way there, and as the number of entries to
        // cut from the front of the list.
        const size_t before = w.soundsPlayed();
        ASSERT_EQ(before, std::string(c.from) == "robot" ? 0u : 3u) << "getting there played its own";
        w.choose(c.to);
        const double pressedAt = w.engine.time();
        // Runs past the last expected sound at 6 s, so an extra late one would also be counted.
        w.seconds(8.0);
        std::vector<double> times = soundTimes(w, pressedAt);
        // Events are taken to be in playing order, so the first entries are those of getting to
        // the starting form.
        times.erase(times.begin(), times.begin() + static_cast<long>(before));
        // Fatal on purpose, because the loop below indexes the expected times by position and
        // would run off their end if there were more sounds.
        ASSERT_EQ(times.size(), c.at.size()) << c.from << " -> " << c.to;
        // The tolerance is one and a half frames, 0.025 s, since sounds can only start on a frame.
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.at[i], 1.5 / 60.0) << c.from << " -> " << c.to;
    }
}

TEST(Transformation, TheSoundsOutliveALaterPress) {
    PlayerWorld w;
    w.choose("car");
    w.seconds(4.0);
    w.choose("bike");  // before the robot's 5 s and 6 s sounds
    // The car sequence has sounded at 2 s, and still owes 5 s and 6 s; the bike adds one at 4 + 2
    // = 6 s. By 8 s that makes four.
    w.seconds(4.0);
    EXPECT_EQ(w.soundsPlayed(), 4u);
}

// Seconds from the press until form shows up.
double secondsUntilShown(PlayerWorld& w, GameObject* form) {
    const double pressedAt = w.engine.time();
    // Gives up after 600 frames, 10 s at 60 frames a second, so a form that does not appear fails
    // the caller's upper bound instead of hanging.
    for (int i = 0; i < 600 && !w.shown(form); ++i) w.frames(1);
    return w.engine.time() - pressedAt;
}

TEST(Transformation, TheNewFormShowsAfterTwoAndAHalfOrThreeAndAHalfSeconds) {
    struct Case {
        const char* from;
        const char* to;
        double after;
    } cases[] = {
        {"robot", "car", 2.5}, {"robot", "bike", 2.5}, {"robot", "helicopter", 2.5}, {"robot", "plane", 2.5},
        {"car", "robot", 3.5}, {"bike", "car", 3.5},   {"plane", "helicopter", 3.5}, {"helicopter", "bike", 3.5},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        if (std::string(c.from) != "robot") w.become(c.from);
        w.choose(c.to);
        const double after = secondsUntilShown(w, w.form(indexOf(c.to))) + 1.0 / 60.0;  // the press's own frame
        // Not before the nominal delay, and at most two and a half frames late: from the robot
        // between 2.5 and about 2.54 s.
        EXPECT_GE(after, c.after) << c.from << " -> " << c.to;
        EXPECT_LE(after, c.after + 2.5 / 60.0) << c.from << " -> " << c.to;
    }
}

// The new form appears above the old one's spot by an amount that depends on both ends: from 10
// the plane ends at 44, a lift of 34, while car to robot lifts by 2.
TEST(Transformation, HeightOffsets) {
    struct Case {
        const char* from;
        const char* to;
        float endHeight;  // starting from height 10
    } cases[] = {
        {"robot", "helicopter", 34.0f}, {"robot", "plane", 44.0f}, {"robot", "car", 10.0f},
        {"robot", "bike", 10.0f},       {"car", "robot", 12.0f},   {"car", "helicopter", 34.0f},
        {"car", "plane", 44.0f},        {"car", "bike", 10.0f},    {"bike", "car", 10.0f},
    };
    for (const Case& c : cases) {
        // Built without rigid bodies, so the height read at the end comes from the sequence's
        // offset and not from physics.
        PlayerWorld w({.rigidbodies = false});
        if (std::string(c.from) != "robot") w.become(c.from);
        w.current()->transform()->set_position({3.0f, 10.0f, -7.0f});
        w.choose(c.to);
        w.seconds(4.0);
        const Vector3 p = w.current()->transform()->position();
        EXPECT_NEAR(p.y, c.endHeight, 1e-4f) << c.from << " -> " << c.to;
        EXPECT_NEAR(p.x, 3.0f, 1e-4f) << c.from << " -> " << c.to;
        EXPECT_NEAR(p.z, -7.0f, 1e-4f) << c.from << " -> " << c.to;
        // The recorded reset position is the old form's spot, without the height offset of the new
        // one.
        EXPECT_EQ(w.hub().resetpositon, Vector3(3.0f, 10.0f, -7.0f));
    }
}

// A form on the ground stands upright: the fly tilt ends with the flight, and a new form takes
// only the old one's heading, so a car never sits rolled on the road.
TEST(Transformation, AFormOnTheGroundStandsUprightOnTheOldHeading) {
    // Each entry is a starting form and a target split at the sign; land stands for landing
    // without changing form.
    for (const char* pair : {"plane>robot", "robot>car", "car>bike", "helicopter>car", "robot>land", "car>land"}) {
        const std::string s = pair;
        const std::string from = s.substr(0, s.find('>')), to = s.substr(s.find('>') + 1);
        PlayerWorld w;
        if (from != "robot") w.become(from);
        w.current()->transform()->set_euler_angles({0.0f, 70.0f, 0.0f});
        // With no horizontal speed the stick held below tilts the form but leaves the heading of
        // 70 degrees, which the end of the loop expects unchanged.
        w.rig.joystick->horizontal_speed = 0.0f;
        w.takeOff();
        w.seconds(2.5);
        w.engine.service<InputSystem>().hold_stick("playerjoystick", 1.0f, 1.0f);
        w.frames(3);
        // A precondition: unless the form is really rolled by 45 degrees here, finding it upright
        // later would prove nothing.
        ASSERT_NEAR(signedAngle(w.current()->transform()->euler_angles().z), -45.0f, 1e-3f) << pair;
        w.engine.service<InputSystem>().release_stick("playerjoystick");
        // Two ways for the flight to end. Landing keeps the same object, which must be levelled
        // itself, while a transformation lands and hands only the heading to the new form.
        if (to == "land") {
            w.land();
        } else {
            w.choose(to);
            w.seconds(4.0);
            ASSERT_EQ(w.currentName(), to);
        }
        EXPECT_FALSE(RunState::of(w.engine).player.flymode);
        const Vector3 e = w.current()->transform()->euler_angles();
        EXPECT_NEAR(signedAngle(e.x), 0.0f, 1e-3f) << pair;
        EXPECT_NEAR(signedAngle(e.z), 0.0f, 1e-3f) << pair;
        EXPECT_NEAR(signedAngle(e.y), 70.0f, 1e-3f) << pair;
    }
}

// Old and new form are the same object here, because truck and car share slot 1. Hiding the old
// one after showing the new one would leave the player with no form at all.
TEST(Transformation, TruckFromCarShowsTheSameObjectAgain) {
    PlayerWorld w;
    w.become("car");
    GameObject* car = w.current();
    car->transform()->set_position({5.0f, 1.0f, 9.0f});
    car->transform()->set_euler_angles({0.0f, 75.0f, 0.0f});
    w.choose("truck");
    EXPECT_TRUE(w.logged("nexttruckcurrcar"));
    EXPECT_TRUE(w.shown(car));
    // Three seconds is before the switch at 3.5 s, and the further second below is after it.
    w.seconds(3.0);
    EXPECT_TRUE(w.shown(car)) << "frozen, still there";
    w.seconds(1.0);
    EXPECT_EQ(w.current(), car);
    EXPECT_TRUE(w.shown(car));
    EXPECT_TRUE(w.shown(w.rig.vehiclePanel));
    EXPECT_NEAR(glm::length(car->transform()->position() - Vector3(5.0f, 1.0f, 9.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(car->transform()->euler_angles().y, 75.0f, 1e-3f);
    // A form is made kinematic while it is frozen; being the new form as well, the car has to be
    // released again.
    EXPECT_FALSE(car->get_component<Rigidbody>()->is_kinematic);
    EXPECT_EQ(w.rig.follow->target.get(), w.rig.hourseCam);
    EXPECT_FLOAT_EQ(w.rig.follow->distance, 9.5f);
    EXPECT_FLOAT_EQ(w.rig.follow->height, 4.0f);
}

TEST(Transformation, TheBikePanelShowsAtTheStartFromTheRobotAndAtTheEndOtherwise) {
    {
        PlayerWorld w;
        w.choose("bike");
        EXPECT_TRUE(w.shown(w.rig.bikePanel));
        EXPECT_FALSE(w.shown(w.form(2)));
        w.seconds(4.0);
        EXPECT_TRUE(w.shown(w.form(2)));
        EXPECT_TRUE(w.shown(w.rig.bikePanel));
        EXPECT_TRUE(w.rig.bike->can_control);
    }
    {
        PlayerWorld w;
        w.become("car");
        // Cleared by hand, so that finding it true at the end shows the sequence set it.
        w.rig.bike->can_control = false;
        w.choose("bike");
        EXPECT_FALSE(w.shown(w.rig.bikePanel));
        EXPECT_FALSE(w.shown(w.rig.vehiclePanel));
        // The two waits of 3.4 s and 0.2 s straddle the 3.5 s at which the bike shows, tying the
        // panel to that moment.
        w.seconds(3.4);
        EXPECT_FALSE(w.shown(w.rig.bikePanel));
        w.seconds(0.2);
        EXPECT_TRUE(w.shown(w.rig.bikePanel));
        EXPECT_TRUE(w.rig.bike->can_control);
        EXPECT_EQ(w.engine.log().count("bike"), 2u) << "the target name, then the bike form object";
    }
}

// ---- What each sequence leaves behind -------------------------------------------------------

enum class Cam { Hourse, Bike, Helicopter, Plane, Robot };

// One row of expected final state: the object the camera follows with its distance and height,
// whether the joystick shows and at what speed, then the vehicle panel and the bike panel.
struct EndCase {
    const char* from;
    const char* to;
    Cam camera;
    float distance, height;
    bool joystickShown;
    float joystickSpeed;  // 0: left as it was
    bool panel0, panel1;
};

// Bike, helicopter and plane are followed directly, while the cars and the robot have separate
// camera anchors in the rig.
GameObject* anchorOf(PlayerWorld& w, Cam cam) {
    switch (cam) {
        case Cam::Hourse: return w.rig.hourseCam;
        case Cam::Bike: return w.form(2);
        case Cam::Helicopter: return w.form(3);
        case Cam::Plane: return w.form(4);
        case Cam::Robot: return w.rig.robotCam;
    }
    // Reached only if the value matches no case; it gives the function a result on that path too.
    return nullptr;
}

TEST(Transformation, WhatEachSequenceEndsWith) {
    const EndCase cases[] = {
        {"robot", "car", Cam::Hourse, 9.7f, 3.9f, false, 0, true, false},
        {"robot", "bike", Cam::Bike, 7.51f, 2.8f, false, 0, false, true},
        {"robot", "helicopter", Cam::Helicopter, 38.23f, 7.28f, true, 0, false, false},
        {"robot", "plane", Cam::Plane, 15.0f, 5.0f, true, 0, false, false},
        {"bike", "car", Cam::Hourse, 9.5f, 4.0f, false, 0, true, false},
        {"car", "bike", Cam::Bike, 12.16f, 6.56f, false, 0, false, true},
        {"car", "helicopter", Cam::Helicopter, 41.12f, 8.0f, true, 30, false, false},
        {"car", "plane", Cam::Plane, 15.0f, 5.0f, true, 50, false, false},
        {"car", "robot", Cam::Robot, 41.12f, 7.0f, true, 10, false, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        PlayerWorld w;
        if (std::string(c.from) != "robot") w.become(c.from);
        // The joystick and cameras are first put into states that differ from the expected ones,
        // so the checks below pass only if the sequence writes them.
        w.rig.joystick->vertical_speed = 3.0f;
        w.rig.joystick->vertical_influence = AxisInfluence::WorldTranslation;
        w.rig.joystick->vertical_axis = AxisTarget::Y;
        w.rig.bikeCamera->set_enabled(true);
        w.rig.follow->set_enabled(false);
        w.choose(c.to);
        // During the sequence the camera watches the transformation anchor.
        EXPECT_EQ(w.rig.follow->target.get(), w.rig.transformCam);
        EXPECT_FLOAT_EQ(w.rig.follow->distance, 13.0f);
        EXPECT_FLOAT_EQ(w.rig.follow->height, 4.0f);
        EXPECT_FALSE(w.shown(w.rig.joystickObject));
        const bool formToForm = std::string(c.from) != "robot";
        // These are checked only when leaving a form other than the robot: the follow camera takes
        // over from the bike camera, both panels close and the old body is frozen.
        if (formToForm) {
            EXPECT_TRUE(w.rig.follow->enabled());
            EXPECT_FALSE(w.rig.bikeCamera->enabled());
            EXPECT_FALSE(w.shown(w.rig.vehiclePanel));
            EXPECT_FALSE(w.shown(w.rig.bikePanel));
            // A form may have no rigid body, in which case there is nothing to freeze.
            if (Rigidbody* body = w.form(indexOf(c.from))->get_component<Rigidbody>()) {
                EXPECT_TRUE(body->is_kinematic);
            }
        }
        w.seconds(4.0);
        GameObject* form = w.current();
        EXPECT_EQ(form, w.form(indexOf(c.to)));
        EXPECT_EQ(w.rig.follow->target.get(), anchorOf(w, c.camera));
        EXPECT_FLOAT_EQ(w.rig.follow->distance, c.distance);
        EXPECT_FLOAT_EQ(w.rig.follow->height, c.height);
        EXPECT_EQ(w.shown(w.rig.joystickObject), c.joystickShown);
        if (c.joystickShown) {
            EXPECT_EQ(w.rig.joystick->vertical_influence, AxisInfluence::LocalTranslation);
            EXPECT_EQ(w.rig.joystick->vertical_axis, AxisTarget::Z);
            // A speed of 0 in the table means the 3 set above must survive: robot to plane leaves
            // 3, while car to plane writes 50.
            EXPECT_FLOAT_EQ(w.rig.joystick->vertical_speed, c.joystickSpeed == 0 ? 3.0f : c.joystickSpeed);
        }
        EXPECT_EQ(w.shown(w.rig.vehiclePanel), c.panel0);
        EXPECT_EQ(w.shown(w.rig.bikePanel), c.panel1);
        // Map and compass hold separate references to the player, so each has to be moved to the
        // new form.
        EXPECT_EQ(w.rig.mapplayer->get_component<Minimap>()->target.get(), form);
        EXPECT_EQ(w.rig.mapplayer->get_component<MinimapCompass>()->player.get(), form);
        if (Rigidbody* body = form->get_component<Rigidbody>()) {
            EXPECT_FALSE(body->is_kinematic);
        }
        for (GameObject* effect : w.rig.effects) EXPECT_FALSE(w.shown(effect));
        EXPECT_TRUE(w.layerShown());
    }
}

TEST(Transformation, RobotToFormSteps) {
    PlayerWorld w;
    w.current()->transform()->set_position({1.0f, 0.0f, 2.0f});
    w.choose("car");
    EXPECT_TRUE(w.logged("nextcarcurrrobot"));
    EXPECT_TRUE(w.logged("hello"));
    EXPECT_EQ(w.rig.animrobot->transform()->position(), Vector3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(w.current(), w.form(1)) << "current at once, shown only at the end";
    EXPECT_FALSE(w.shown(w.form(1)));
    EXPECT_EQ(w.form(1)->transform()->position(), Vector3(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(w.rig.animrobotAnimator->get_bool("start"));
    w.frames(1);
    EXPECT_TRUE(w.rig.animrobotAnimator->get_bool("start")) << "one frame after the press";
    // With the frame above this is about 0.92 s after the press, and the next wait brings it to
    // 1.12 s, so the effects come on in between.
    w.seconds(0.9);
    for (GameObject* effect : w.rig.effects) EXPECT_FALSE(w.shown(effect));
    w.seconds(0.2);
    for (GameObject* effect : w.rig.effects) {
        EXPECT_TRUE(w.shown(effect));
        // Effects from the robot sit 8 above the spot; between two other forms the offset is 2.
        EXPECT_EQ(effect->transform()->position(), Vector3(1.0f, 8.0f, 2.0f));
    }
    // Now about 2.62 s after the press, just past the reveal at 2.5 s.
    w.seconds(1.5);
    EXPECT_FALSE(w.rig.animrobotAnimator->get_bool("start"));
    EXPECT_FALSE(w.shown(w.rig.animrobot));
    EXPECT_TRUE(w.shown(w.form(1)));
}

TEST(Transformation, FormToFormSteps) {
    PlayerWorld w;
    w.become("bike");
    w.current()->transform()->set_position({4.0f, 0.0f, 4.0f});
    w.choose("car");
    EXPECT_TRUE(w.logged("car")) << "the target name, first step of the routine";
    EXPECT_EQ(w.form(0)->transform()->position(), Vector3(4.0f, 0.0f, 4.0f)) << "the hidden robot waits at the spot";
    EXPECT_FALSE(w.shown(w.form(0)));
    // Just past 2 s: the effects are on, but the old form stays visible until the switch at 3.5 s,
    // which the next wait passes.
    w.seconds(2.05);
    for (GameObject* effect : w.rig.effects) {
        EXPECT_TRUE(w.shown(effect));
        EXPECT_EQ(effect->transform()->position(), Vector3(4.0f, 2.0f, 4.0f));
    }
    EXPECT_TRUE(w.shown(w.form(2)));
    w.seconds(1.5);
    EXPECT_FALSE(w.shown(w.form(2)));
    EXPECT_TRUE(w.shown(w.form(1)));
}

TEST(Transformation, ATransformationLandsFirst) {
    PlayerWorld w;
    w.become("plane");
    w.takeOff();
    w.seconds(2.5);
    // Confirms that flying the plane does set this flag, so that finding it cleared at the end
    // means something.
    ASSERT_TRUE(RunState::of(w.engine).planefly.plane_trans_check);
    w.land();
    w.takeOff();
    w.seconds(2.5);
    // Called directly on the hub while the plane is in the air. The flight state must be reset
    // within the call itself, since no frame runs before the checks.
    w.hub().start_transformationto_Obj("helicopter");
    EXPECT_FALSE(RunState::of(w.engine).player.flymode);
    EXPECT_FALSE(RunState::of(w.engine).planefly.plane_trans_check);
    EXPECT_TRUE(w.rig.takeoffButton->active_self());
}

TEST(Transformation, AnUnknownNameChangesNothing) {
    PlayerWorld w;
    // The name is rejected with an error as the last log line, before any part of a sequence has
    // begun; waiting 4 s shows that nothing was left running.
    w.hub().start_transformationto_Obj("submarine");
    EXPECT_TRUE(w.engine.log().lines().back().error);
    w.seconds(4.0);
    EXPECT_EQ(w.current(), w.form(0));
    EXPECT_TRUE(w.shown(w.form(0)));
    EXPECT_TRUE(w.layerShown());
    EXPECT_EQ(w.soundsPlayed(), 0u);
}

TEST(Transformation, RoutinesStopWithTheController) {
    PlayerWorld w;
    w.choose("car");
    w.frames(5);
    // The sequence runs as routines of the controller, so disabling it midway leaves the animation
    // robot on screen and the car, though already current, hidden.
    w.rig.controller->set_enabled(false);
    w.seconds(4.0);
    EXPECT_TRUE(w.shown(w.rig.animrobot)) << "the sequence stopped where it was";
    EXPECT_FALSE(w.shown(w.form(1)));
}

TEST(Transformation, PlaytransformsoundAndNotice) {
    PlayerWorld w;
    w.hub().playtransformsound();
    EXPECT_EQ(w.soundsPlayed(), 1u);
    w.rig.unlockText->set_active(true);
    // The notice is raised by hand because this call only has to take it down, without waiting for
    // the timed removal.
    w.hub().off_heliplanetext();
    EXPECT_FALSE(w.shown(w.rig.unlockText));
}

}  // namespace
