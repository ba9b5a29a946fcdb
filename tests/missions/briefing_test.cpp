// The briefing dialog (startmission_KRQ) and the briefing typewriter (Missions).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "missions/GameDialogs_KRQ.h"
#include "missions/Missions.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "camera/SmoothFollow.h"
#include "state/RunState.h"
#include "support/mission_level.h"

namespace {

// Placed in the label by the scene builder. Finding it afterwards means the briefing left the
// label alone, as it does for an index without a text.
constexpr const char* kSceneText = "briefing set in the scene";

// A level whose briefing dialog is hidden until the briefing shows it, with the clock held
// disabled until the mission starts, and the control layer hidden during the briefing.
class BriefingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The references are filled in by the builder during the load, and the first frame runs
        // only afterwards, so the component starts with these fields set.
        engine.add_scene("The City KRQ", [&] {
            level = make_mission_level(engine);
            level.clock->set_enabled(false);
            for (GameObject* layer : {level.controls, level.pauseButton, level.timebg}) layer->set_active(false);
            follow = level.camera->add_component<SmoothFollow>();
            follow->set_enabled(false);
            follow->playercam = GameObject::create("closeup");
            anchor = GameObject::create("maincam");

            dialog = GameObject::create("BriefingDialog");
            label = GameObject::create("BriefingText", dialog)->add_component<Text>();
            label->text = kSceneText;
            dialog->set_active(false);

            GameObject* holder = GameObject::create("MissionStart");
            holder->add_component<AudioSource>();
            briefing = holder->add_component<startmission_KRQ>();
            briefing->maincam = anchor;
            briefing->missionDialoge = dialog;
            briefing->statementtxt = label;
            briefing->btnsound = engine.service<AudioSystem>().clip("btnsound");
        });
    }
    void loadLevel(int index) {
        RunState::of(engine).level.CurrLevelIndex = index;
        engine.load_scene_now("The City KRQ");
        engine.step();
    }
    // Adds half a frame before the cast, which cuts: 2.4 s is meant to be 144 frames even if the
    // float product falls a little short of it.
    void runSeconds(float seconds) { engine.run_frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    Engine engine{60};
    MissionLevel level;
    SmoothFollow* follow = nullptr;
    GameObject* anchor = nullptr;
    GameObject* dialog = nullptr;
    Text* label = nullptr;
    startmission_KRQ* briefing = nullptr;
};

// The text is set at once and the dialog follows after 2.5 s, or 150 frames: at 2.4 s it is still
// hidden, at 2.6 s in total it is up. Each index loads the level afresh, so the label starts from
// the scene's text again.
TEST_F(BriefingTest, BriefingTextByLevelIndexThenTheDialogAfterTwoAndAHalfSeconds) {
    const std::string arrow = "Follow Arrow, Drive Truck to Destination";
    const std::string parkCars = "Park Two Cars on Parking Destination";
    const std::string jeepTruck = "Park Two Jeep on Truck";
    const std::string jeepPark = "Park Two Jeep on Parking Destination";
    const std::string limoTruck = "Park Two Limo on Truck";
    const std::string limoPark = "Park Two Limo on Parking Destination";
    struct Case {
        int index;
        std::string text;
    };
    // Indices -1, 15 and 16 lie outside the range with texts, 0 to 14, and keep what the scene
    // set.
    const Case cases[] = {
        {0, "Plant the bomb on tank"}, {1, "Park Two Cars on Truck"}, {2, arrow},      {3, parkCars},
        {4, parkCars},                 {5, jeepTruck},                {6, jeepTruck},  {7, arrow},
        {8, jeepPark},                 {9, jeepPark},                 {10, limoTruck}, {11, limoTruck},
        {12, arrow},                   {13, limoPark},                {14, limoPark},  {15, kSceneText},
        {-1, kSceneText},              {16, kSceneText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.index));
        loadLevel(c.index);
        briefing->BeginBriefing();
        EXPECT_EQ(label->text, c.text);
        EXPECT_FALSE(dialog->active_self());
        runSeconds(2.4f);
        EXPECT_FALSE(dialog->active_self());
        runSeconds(0.2f);
        EXPECT_TRUE(dialog->active_self());
    }
}

// Ten seconds at scale 0 add nothing to the wait, so the full 2.5 s are still due once the scale
// is back at 1.
TEST_F(BriefingTest, TheDialogWaitsInGameTime) {
    loadLevel(0);
    briefing->BeginBriefing();
    Time::set_time_scale(0.0f);
    runSeconds(10.0f);
    EXPECT_FALSE(dialog->active_self());
    Time::set_time_scale(1.0f);
    runSeconds(2.6f);
    EXPECT_TRUE(dialog->active_self());
}

// StartMission is the single switch from briefing to play: whatever the scene held back (clock,
// camera follow, control layers) must be on when it returns, with no frame in between. Until then
// isMissionStarted stays false, even with the dialog up.
TEST_F(BriefingTest, StartHidesTheDialogStartsTheClockAndSettlesTheCamera) {
    loadLevel(0);
    briefing->BeginBriefing();
    runSeconds(3.0f);
    ASSERT_TRUE(dialog->active_self());
    EXPECT_FALSE(RunState::of(engine).mission.isMissionStarted);

    briefing->StartMission();
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::OneShot, "btnsound"), 1u);
    EXPECT_TRUE(RunState::of(engine).mission.isMissionStarted);
    EXPECT_FALSE(dialog->active_self());
    EXPECT_TRUE(level.clock->enabled());
    EXPECT_TRUE(follow->enabled());
    EXPECT_EQ(follow->target.get(), anchor);
    EXPECT_FLOAT_EQ(follow->distance, 35.0f);
    EXPECT_FLOAT_EQ(follow->height, 14.0f);
    for (GameObject* layer : {level.controls, level.pauseButton, level.timebg}) EXPECT_TRUE(layer->active_self()) << layer->name();

    // The clock starts with the next frame and counts from the level's limit.
    engine.step();
    engine.step();
    // The label trails the clock by a frame: the first step writes 03:20 from 200 s, the second
    // writes 03:19 from about 199.98.
    EXPECT_EQ(level.clockLabel->text, "03:19");
    EXPECT_LT(level.clock->timeToCompleteLevel, 200.0f);
}

TEST_F(BriefingTest, StartingBeforeTheDialogShowsKeepsItAway) {
    loadLevel(1);
    dialog->set_active(true);  // a scene that shows the dialog at once
    briefing->BeginBriefing();
    runSeconds(1.0f);
    briefing->StartMission();
    // Runs past the 2.5 s mark of the wait begun by BeginBriefing, so a wait that outlived the
    // start would show the dialog here.
    runSeconds(5.0f);
    EXPECT_FALSE(dialog->active_self());
    EXPECT_EQ(label->text, "Park Two Cars on Truck");
}

// BeginMission does its work a frame later. Until then the clock is off and again is true, so the
// back key cannot open the pause dialog before the mission runs.
TEST_F(BriefingTest, TheMissionRoutineStartsTheClockAndFreesTheBackKeyANextFrame) {
    loadLevel(0);
    ASSERT_TRUE(RunState::of(engine).mission.again);
    briefing->BeginMission();
    EXPECT_TRUE(RunState::of(engine).mission.again);
    EXPECT_FALSE(level.clock->enabled());
    engine.step();
    EXPECT_FALSE(RunState::of(engine).mission.again);
    EXPECT_TRUE(level.clock->enabled());
}

// The component starts neither routine by itself. Five seconds is twice the dialog's delay, so a
// briefing begun on its own would have shown by then.
TEST_F(BriefingTest, WithoutItsRoutinesTheLabelKeepsItsTextAndTheBackKeyStaysBlocked) {
    loadLevel(0);
    runSeconds(5.0f);
    EXPECT_EQ(label->text, kSceneText);
    EXPECT_FALSE(dialog->active_self());
    EXPECT_TRUE(RunState::of(engine).mission.again);
    EXPECT_FALSE(RunState::of(engine).mission.isMissionStarted);
}

// ---- The typewriter --------------------------------------------------------------------------

// Scenes at build indices 0 to 13, each with a typewriter on a label that starts "> ".
class TypewriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Build indices follow the order of add_scene, so scene i gets index i, the number that
        // load and missionFor are given.
        for (int i = 0; i < 14; ++i)
            engine.add_scene("scene" + std::to_string(i), [&] {
                GameObject* text = GameObject::create("missiontext");
                label = text->add_component<Text>();
                label->text = "> ";
                // Starts hidden so that a test can see the typewriter show it, which it does when
                // the index has a message.
                text->set_active(false);
                GameObject* holder = GameObject::create("Missions");
                source = holder->add_component<AudioSource>();
                typer = holder->add_component<Missions>();
                typer->clip = engine.service<AudioSystem>().clip("typeclick");
                typer->missionTextMesh = label;
                typer->audioSource = source;
            });
    }
    // Loads a scene and runs its first frame, in which the typewriter starts.
    void load(int buildIndex) {
        engine.load_scene_now(buildIndex);
        engine.step();
    }
    size_t clicks() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, "typeclick"); }
    // Frames until the typing loop has no routine left, at most limit.
    int framesUntilIdle(int limit) {
        // The limit ends the loop for a routine that never finishes, such as one waiting in scaled
        // time at scale 0.
        int frames = 0;
        while (engine.waiting_routines() > 0 && frames < limit) {
            engine.step();
            ++frames;
        }
        return frames;
    }

    Engine engine{60};
    Text* label = nullptr;
    AudioSource* source = nullptr;
    Missions* typer = nullptr;
};

// Indices 3 to 12 have a message; the rest get an empty mission1, a hidden label and no routine.
TEST_F(TypewriterTest, TheBuildIndexPicksTheFirstMessage) {
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE("build index " + std::to_string(i));
        load(i);
        const char* expected = Missions::missionFor(engine, i);
        EXPECT_EQ(expected != nullptr, i >= 3 && i <= 12);
        EXPECT_EQ(typer->mission1, expected ? expected : "");
        EXPECT_EQ(label->game_object()->active_self(), expected != nullptr);
        EXPECT_EQ(engine.waiting_routines(), expected ? 1u : 0u);
    }
    // The loop compares against missionFor itself; this literal pins one text independently of
    // that function.
    load(6);
    EXPECT_EQ(typer->mission1, "Destroy and eliminate 4 warships in the sea.");
}

TEST_F(TypewriterTest, NCharactersTakeNPlusOnePassesAndClicksAppendedToTheLabel) {
    // Index 0 has no message of its own, so the only routine is the one started below.
    load(0);
    typer->mission1 = "abc";
    typer->StartMissionMessage(0.1f, "abc");
    std::vector<uint64_t> clickFrames;
    const uint64_t from = engine.frame_count();
    for (int f = 0; f < 60; ++f) {
        const size_t before = clicks();
        engine.step();
        if (clicks() > before) clickFrames.push_back(engine.frame_count() - from);
    }
    // A pass comes every 0.1 s, or 6 frames. The passes at 6, 12 and 18 type a, b and c; the one
    // at 24 finds the text complete, clicks once more and ends the routine with isMissionTyping
    // true and l at 3.
    EXPECT_EQ(clickFrames, (std::vector<uint64_t>{6, 12, 18, 24}));
    EXPECT_EQ(label->text, "> abc");
    EXPECT_TRUE(typer->isMissionTyping);
    EXPECT_EQ(typer->l, 3);
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(TypewriterTest, TypingHaltsAtTimeScaleZeroAndGoesOnAfter) {
    load(3);
    const std::string message = Missions::missionFor(engine, 3);
    engine.run_frames(6 * 5);  // five characters
    ASSERT_EQ(label->text, "> " + message.substr(0, 5));
    Time::set_time_scale(0.0f);
    // Ten seconds of frames would be a hundred passes if the wait ran in real time.
    engine.run_frames(600);
    EXPECT_EQ(label->text, "> " + message.substr(0, 5));
    EXPECT_EQ(clicks(), 5u);
    Time::set_time_scale(1.0f);
    const int frames = framesUntilIdle(100000);
    EXPECT_EQ(label->text, "> " + message);
    EXPECT_EQ(clicks(), message.size() + 1);
    // Five of the message's length + 1 passes are done, and the rest take 6 frames each; the
    // freeze neither lost nor added part of a wait.
    EXPECT_EQ(frames, 6 * static_cast<int>(message.size() + 1 - 5));
}

TEST_F(TypewriterTest, TheSecondMessageContinuesFromTheSharedIndex) {
    const std::string second = "Criminal is Breaking Out his Gang Members";
    struct Case {
        std::string first;
        std::string typedAfter;  // what mission2 adds once mission1 is complete
    };
    const Case cases[] = {
        {"Crim", second.substr(4)},
        {std::string(second.size(), 'x'), ""},        // as long: nothing left to type
        {std::string(second.size() + 9, 'y'), ""},    // longer: nothing either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A new typewriter per case, since l carries on from the last message within one.
        load(0);
        typer->mission1 = c.first;
        typer->StartMissionMessage(0.1f, c.first);
        framesUntilIdle(100000);
        ASSERT_EQ(label->text, "> " + c.first);
        const size_t clicksBefore = clicks();

        typer->StartMissionMessage();
        framesUntilIdle(100000);
        EXPECT_EQ(label->text, "> " + c.first + c.typedAfter);
        EXPECT_EQ(typer->l, static_cast<int>(std::max(c.first.size(), second.size())));
        EXPECT_EQ(clicks() - clicksBefore, c.typedAfter.size() + 1);
    }
}

TEST_F(TypewriterTest, TheSecondMessageDuringTheFirstRunsBesideIt) {
    load(0);
    typer->mission1 = "abcdefgh";
    typer->StartMissionMessage(0.1f, typer->mission1);
    // Twelve frames are two passes, so l is 2 when the second loop joins. The first loop is not
    // stopped by it, hence two waiting routines.
    engine.run_frames(6 * 2);  // "ab"
    typer->StartMissionMessage();
    EXPECT_EQ(engine.waiting_routines(), 2u);
    framesUntilIdle(100000);
    // Two loops over one index: each pass types the character at l of its own message and
    // moves l on, so the label gains exactly l characters; the first message to complete
    // ends both loops through the shared flag.
    EXPECT_EQ(label->text.size(), std::string("> ").size() + static_cast<size_t>(typer->l));
    EXPECT_EQ(label->text.substr(0, 4), "> ab");
    EXPECT_TRUE(typer->isMissionTyping);
}

}  // namespace
