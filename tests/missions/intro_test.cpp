// The intro camera tour (Start_game): it ends in the start call, so the level opens in play.

#include <gtest/gtest.h>

#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "missions/Start_game.h"
#include "missions/TimeController.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "camera/SmoothFollow.h"
#include "support/mission_level.h"
#include "state/RunState.h"

namespace {

// A marker that the tour does not write itself: finding it afterwards shows that the objective was
// left alone.
constexpr const char* kIntroText = "objective set in the scene";

// Counts the activations of the object it sits on.
class Activations : public Behaviour {
public:
    int enables = 0;
    void on_enable() override { ++enables; }
};

// Level scenes at build indices 0 to 7, each opening with the intro. The clock is held
// disabled and the control layer hidden until the intro ends.
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scenes are added in order, so the loop counter equals the build index. The builder
        // captures by reference and runs at load, after the loop has ended, so it must not read i.
        for (int i = 0; i < 8; ++i)
            engine.add_scene("level" + std::to_string(i), [&] {
                level = make_mission_level(engine);
                level.clock->set_enabled(false);
                for (GameObject* layer : {level.controls, level.pauseButton, level.timebg}) layer->set_active(false);
                follow = level.camera->add_component<SmoothFollow>();
                // Starts disabled, so finding it enabled later shows that the tour switched it on.
                follow->set_enabled(false);

                dialog = GameObject::create("dialogmission");
                dialogProbe = dialog->add_component<Activations>();
                // Hidden while the scene is still being built, which does not count as an
                // activation; the tests rely on that when they expect exactly one.
                dialog->set_active(false);
                skip = GameObject::create("animationstopbt");
                objective = GameObject::create("objective")->add_component<Text>();
                objective->text = kIntroText;

                intro = GameObject::create("Intro");
                Start_game* s = start = intro->add_component<Start_game>();
                s->dialogmission = dialog;
                s->animationstopbt = skip;
                // Each shot gets an anchor of its own. They share one name, so the tests tell them
                // apart by pointer.
                for (Ref<GameObject>* shot : {&s->cam, &s->cam1, &s->cam2, &s->cam3, &s->maincam}) *shot = GameObject::create("anchor");
                s->metalsound = engine.service<AudioSystem>().clip("metalsound");
                s->audio = intro->add_component<AudioSource>();
                s->statementtxt = objective;
            });
    }
    // The single step is enough for the intro to start and run to its end, so a test sees the
    // finished tour when this returns.
    void load(int buildIndex) {
        engine.load_scene_now(buildIndex);
        engine.step();
    }
    size_t metal() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, "metalsound"); }

    Engine engine{60};
    MissionLevel level;
    SmoothFollow* follow = nullptr;
    GameObject* dialog = nullptr;
    Activations* dialogProbe = nullptr;
    GameObject* skip = nullptr;
    Text* objective = nullptr;
    GameObject* intro = nullptr;
    Start_game* start = nullptr;
};

TEST_F(IntroTest, TheTourEndsAtOnceWithTheObjectiveOfTheBuildIndex) {
    const char* gangster = "Go Fight with Gangster";
    // Only build indices 2 to 6 have an objective of their own. For 0, 1 and 7 the text set in the
    // scene has to survive.
    const char* expected[8] = {kIntroText, kIntroText, gangster, gangster, gangster,
                               "Plant the bomb on the Army Jeep", "Plant the bomb on the Bridge", kIntroText};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("build index " + std::to_string(i));
        load(i);
        EXPECT_EQ(objective->text, expected[i]);

        // The camera sits on maincam, not on the first shot's anchor.
        EXPECT_TRUE(follow->enabled());
        EXPECT_EQ(follow->target.get(), start->maincam.get());
        EXPECT_FLOAT_EQ(follow->distance, 41.12f);
        EXPECT_FLOAT_EQ(follow->height, 7.0f);

        // The mission dialog was shown and hidden again: one activation, left hidden.
        EXPECT_EQ(dialogProbe->enables, 1);
        EXPECT_FALSE(dialog->active_self());
        EXPECT_FALSE(skip->active_self());
        for (GameObject* layer : {level.controls, level.pauseButton, level.timebg}) EXPECT_TRUE(layer->active_self()) << layer->name();
        EXPECT_FALSE(intro->active_self());
        // Shots three and four play this sound, so a count of zero shows that the tour ran
        // neither.
        EXPECT_EQ(metal(), 0u);

        // The clock runs from the next frame on.
        EXPECT_TRUE(level.clock->enabled());
        engine.step();
        engine.step();
        EXPECT_LT(level.clock->timeToCompleteLevel, 200.0f);
        EXPECT_FALSE(RunState::of(engine).clock.isGamePaused);
    }
}

TEST_F(IntroTest, TheFirstShotsNeverOutlastTheStart) {
    load(5);
    // The two shots together would last 23 s. Running 30 s gives a leftover routine time to move
    // the camera away from maincam or to show the dialog again.
    engine.run_frames(60 * 30);  // beyond both shots' 13 s and 10 s
    EXPECT_EQ(follow->target.get(), start->maincam.get());
    EXPECT_FLOAT_EQ(follow->distance, 41.12f);
    EXPECT_EQ(dialogProbe->enables, 1);
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(IntroTest, ShotsThreeAndFourRunWhenTheSceneStartsThem) {
    load(0);
    // The tour ended by hiding the intro, so the object has to be active again before a shot is
    // started on it.
    intro->set_active(true);  // a scene that plays the closing shots after the tour
    ASSERT_TRUE(start->StartShot("displaythirdcam"));
    EXPECT_EQ(metal(), 1u);
    EXPECT_EQ(follow->target.get(), start->cam2.get());
    EXPECT_FLOAT_EQ(follow->distance, 9.51f);
    EXPECT_FLOAT_EQ(follow->height, 2.87f);

    // Two seconds are 120 frames, and one more lets the wait that falls due resume. By then shot
    // three has handed over to shot four.
    engine.run_frames(121);
    EXPECT_EQ(metal(), 2u);
    EXPECT_EQ(follow->target.get(), start->cam3.get());
    EXPECT_TRUE(follow->enabled());

    // The tour already hid the button. It is shown here so that the check below proves that the
    // end of shot four hides it.
    skip->set_active(true);
    engine.run_frames(121);
    EXPECT_EQ(metal(), 3u);
    EXPECT_TRUE(dialog->active_self());
    EXPECT_FALSE(skip->active_self());
    // The closing shots end the other way round from the tour: the dialog stays open and the
    // camera stops following.
    EXPECT_FALSE(follow->enabled());
}

// A wrong name is refused with false and a log line, and no routine is left waiting.
TEST_F(IntroTest, AnUnknownShotNameIsAnErrorLine) {
    load(0);
    intro->set_active(true);
    EXPECT_FALSE(start->StartShot("displayfifthcam"));
    EXPECT_TRUE(engine.log().contains("Start_game: no shot named \"displayfifthcam\""));
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(IntroTest, TheSkipButtonEndsARunningTour) {
    load(0);
    intro->set_active(true);
    start->StartShot("displayfirstcam");
    EXPECT_EQ(follow->target.get(), start->cam.get());
    // 14 s lies past shot one's 13 s and well inside shot two's 10 s, so the tour is still running
    // when it is skipped.
    engine.run_frames(60 * 14);  // shot 1 hands over to shot 2
    EXPECT_EQ(follow->target.get(), start->cam1.get());
    objective->text = kIntroText;
    // Skipping has to leave what a finished tour leaves: the camera on maincam and the intro
    // hidden. It also has to drop the waiting routine, as shot two still has about 9 s to go.
    start->stopstartanim();
    EXPECT_EQ(follow->target.get(), start->maincam.get());
    EXPECT_FALSE(intro->active_self());
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

}  // namespace
