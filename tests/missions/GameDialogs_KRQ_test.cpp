/*
 * Runs the dialog manager inside a real engine stepping 60 frames a second and checks the effects
 * of its dialogs and buttons on stored progress, run flags, time scale, panels, sounds, events and
 * log lines. Tests put their inputs into Settings and RunState, load the city scene and step one
 * frame so that the manager starts, then call a method and read the results. The first fixture
 * holds pointers into the level it last loaded; the second looks the manager up again, because its
 * buttons replace the scene. A manager handles success or failure once per load.
 */
#include "missions/GameDialogs_KRQ.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/io/analytics.h"
#include "platform/scene/engine.h"
#include "platform/systems/input.h"
#include "platform/core/log.h"
#include "platform/systems/visuals.h"
#include "platform/io/settings.h"
#include "state/RunState.h"
#include "state/StoredKeys.h"
#include "support/mission_level.h"
#include "platform/io/records.h"

namespace {

// The dialog manager in a level whose stored settings live in a real SQLite file.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.set_service<SettingsStore>(std::make_unique<SettingsStore>(storePath(), &engine.log()));
        // The builder runs again for each load and refills level, so pointers taken from level
        // before a load are stale after it.
        engine.add_scene("The City KRQ", [&] {
            level = make_mission_level(engine);
            level.clock->set_enabled(false);  // the clock is not under test here
        });
        loadLevel();
    }

    // Loads the level afresh and runs its first frame, in which the dialog manager starts.
    void loadLevel() {
        engine.load_scene_now("The City KRQ");
        engine.step();
    }

    std::string storePath() const { return dir.file("settings.db"); }
    const AnalyticsService& analytics() const { return AnalyticsService::instance(); }
    size_t oneShots(const char* clip) { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, clip); }
    // The back key goes down in one frame and up in the next.
    void pressEscape() {
        engine.service<InputSystem>().queue_key_down(KeyCode::Escape);
        engine.step();
        engine.service<InputSystem>().queue_key_up(KeyCode::Escape);
        engine.step();
    }

    // Declared before the engine and so destroyed after it: the settings store, which the engine
    // owns, goes before the directory that holds its file.
    TempDir dir;
    Engine engine{60};
    MissionLevel level;
};

// ---- The progress rule --------------------------------------------------------------------

using Stored = std::optional<int>;  // nullopt: the key is absent

// One row of the progress table. {4, 5, _, 0, 6, _, 2} reads: at index 4 with Tank1 at 5, Tank2
// absent and LevelOpen at 0, success leaves Tank1 at 6, Tank2 still absent and LevelOpen at 2.
struct ProgressCase {
    int index;
    Stored tank1, tank2, levelOpen;            // before
    Stored wantTank1, wantTank2, wantLevelOpen;  // after
};

// A nullopt writes nothing and removes nothing, so a key counts as absent only in a store that
// never had it.
void store(const char* key, Stored value) {
    if (value) Settings::set_int(key, *value);
}

// Asks has_key first because get_int would return its fallback of 0 for a missing key, and the
// tests must tell absent from a stored 0.
Stored stored(const SettingsStore& settings, const char* key) {
    if (!settings.has_key(key)) return std::nullopt;
    return settings.get_int(key, 0);
}

std::string show(Stored v) { return v ? std::to_string(*v) : "absent"; }

TEST_F(DialogsTest, SuccessAdvancesStoredProgressByTheRule) {
    const std::optional<int> _;
    // Below index 4, Tank1 rises by one when it equals index + 1: at index 2 a 3 becomes 4, while
    // at index 3 a 5 stays. Indices 5 to 8 do the same with Tank2 and index - 4: at 7 a 3 becomes
    // 4. The closing levels, 4 and 9, turn a 4 or 5 in their key into 6, and lift LevelOpen to at
    // least 2 or 3 without lowering a higher value. From 10 on nothing changes.
    const ProgressCase cases[] = {
        // First mission set: only the newest open level raises Tank1.
        {0, 1, _, _, 2, _, _},
        {0, 3, _, _, 3, _, _},  // replaying an old level
        {0, _, _, _, _, _, _},  // absent Tank1 stays absent
        {2, 3, _, _, 4, _, _},
        {3, 4, _, 1, 5, _, 1},
        {3, 5, _, _, 5, _, _},
        // Last level of set one opens set two.
        {4, 5, _, 0, 6, _, 2},
        {4, 5, _, 1, 6, _, 2},
        {4, 5, _, 3, 6, _, 3},
        {4, 4, _, _, 6, _, 2},
        {4, 3, _, 2, 3, _, 2},
        {4, _, _, _, _, _, 2},  // absent Tank1 is not raised, LevelOpen still is
        // Second mission set.
        {5, _, 1, 2, _, 2, 2},
        {5, _, 3, 2, _, 3, 2},
        {7, _, 3, 2, _, 4, 2},
        {8, 6, 4, 2, 6, 5, 2},
        {8, _, _, _, _, _, _},
        // Last level of set two opens set three.
        {9, _, 4, 2, _, 6, 3},
        {9, _, 5, 4, _, 6, 4},
        {9, _, 3, 1, _, 3, 3},  // no Tank2 change, LevelOpen still raised
        {9, _, _, _, _, _, 3},
        // Set three and beyond: nothing changes, absent keys stay absent.
        {10, 5, 4, 2, 5, 4, 2},
        {11, 1, 1, 1, 1, 1, 1},
        {12, 6, 6, 3, 6, 6, 3},
        {13, 2, 3, _, 2, 3, _},
        {14, _, _, _, _, _, _},
        {15, 4, 5, 0, 4, 5, 0},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " Tank1 " + show(c.tank1) + " Tank2 " + show(c.tank2) +
                     " LevelOpen " + show(c.levelOpen));
        // A new file per case starts with no keys at all, so a value from the case before cannot
        // pass for a result.
        TempDir caseDir;
        const std::string path = caseDir.file("settings.db");
        engine.set_service<SettingsStore>(std::make_unique<SettingsStore>(path, &engine.log()));
        store(StoredKeys::Tank1, c.tank1);
        store(StoredKeys::Tank2, c.tank2);
        store(StoredKeys::LevelOpen, c.levelOpen);
        // Tank3 takes no part in the rule; a known value here shows at the end of the case that
        // success left it alone.
        Settings::set_int(StoredKeys::Tank3, 2);
        RunState::of(engine).level.CurrLevelIndex = c.index;

        // Needed in each pass, since a manager acts on success once per scene load. RunState is an
        // engine service and carries the index across the load.
        loadLevel();
        level.dialogs->Dia_Success();

        // Read back through a second connection: the writes reached the file.
        SettingsStore reopened(path, &engine.log());
        EXPECT_EQ(stored(reopened, StoredKeys::Tank1), c.wantTank1);
        EXPECT_EQ(stored(reopened, StoredKeys::Tank2), c.wantTank2);
        EXPECT_EQ(stored(reopened, StoredKeys::LevelOpen), c.wantLevelOpen);
        EXPECT_EQ(stored(reopened, StoredKeys::Tank3), Stored(2));
    }
}

TEST_F(DialogsTest, SuccessLogsItsLinesInOrder) {
    struct Case {
        int index;
        std::vector<std::string> lines;
    };
    // Values are appended straight to their labels: Tank27 is Tank2 holding 7, levelopen1 is
    // LevelOpen holding 1, and the closing 250 is the cash. Index 4 logs LevelOpen before and
    // after its rise to 2, index 6 logs the index once more, and index 11 does neither.
    const Case cases[] = {
        {4, {"misionsucess", "Tank27", "CurrLevelIndex4", "level  Success_Level_", "Analytics: logLevelStarted:Success_Level_:4",
             "levelopen1", "levelopenbefore1", "levelopenafter2", "250"}},
        {6, {"misionsucess", "Tank27", "CurrLevelIndex6", "level  Success_Level_", "Analytics: logLevelStarted:Success_Level_:6",
             "levelopen1", "levelopenafter1", "inCurrLevelIndex6", "250"}},
        {11, {"misionsucess", "Tank27", "CurrLevelIndex11", "level  Success_Level_",
              "Analytics: logLevelStarted:Success_Level_:11", "levelopen1", "levelopenafter1", "250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        // Written again for each case because success at index 4 raises LevelOpen to 2, which
        // would make the next case log levelopen2.
        Settings::set_int(StoredKeys::Tank2, 7);
        Settings::set_int(StoredKeys::LevelOpen, 1);
        Settings::set_int(StoredKeys::Cash, 250);
        RunState::of(engine).level.CurrLevelIndex = c.index;
        loadLevel();
        engine.log().clear();

        level.dialogs->Dia_Success();
        std::vector<std::string> got;
        for (const LogLine& line : engine.log().lines()) got.push_back(line.text);
        EXPECT_EQ(got, c.lines);
    }
}

// The first lines are logged even when the level has already ended, while panel, sound, event,
// time scale and flag stay untouched. One success also shuts out a later failure.
TEST_F(DialogsTest, SecondSuccessOrFailureOnlyWritesItsFirstLines) {
    Settings::set_int(StoredKeys::Tank1, 1);
    level.dialogs->Dia_Success();
    ASSERT_EQ(Settings::get_int(StoredKeys::Tank1), 2);
    // Undoes what the first success changed on screen and in the run, so that a second pass
    // through the dialog would show up in the checks below.
    level.success->set_active(false);
    Time::set_time_scale(1.0f);
    RunState::of(engine).mission.again = false;
    engine.log().clear();

    level.dialogs->Dia_Success();
    level.dialogs->Dia_Failed();

    std::vector<std::string> got;
    for (const LogLine& line : engine.log().lines()) got.push_back(line.text);
    EXPECT_EQ(got, (std::vector<std::string>{"misionsucess", "Tank20", "CurrLevelIndex0", "misionfail"}));
    EXPECT_EQ(Settings::get_int(StoredKeys::Tank1), 2);
    EXPECT_FALSE(level.success->active_self());
    EXPECT_FALSE(level.failed->active_self());
    EXPECT_EQ(Time::time_scale(), 1.0f);
    EXPECT_FALSE(RunState::of(engine).mission.again);
    EXPECT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(oneShots("lvlComplete"), 1u);
    EXPECT_EQ(oneShots("lvlfail"), 0u);
}

// ---- What each dialog does to the time scale, the flags and the screen ---------------------

struct DialogCase {
    const char* name;
    std::function<void(GameDialogs_KRQ&)> open;
    float timeScale;
    bool gamePaused;
    // A member pointer rather than a GameObject pointer: the table is built before loadLevel
    // refills level, so the panel has to be looked up in the level of the current case.
    GameObject* MissionLevel::*panel;
    const char* sound;
    const char* event;  // nullptr: none
};

TEST_F(DialogsTest, EachDialogSetsTimeScaleFlagsPanelSoundAndEvent) {
    // The rows are not uniform: game over leaves the time scale at 1, times up shares lvlfail with
    // failure but sends no event, and Dia_Paused does not raise isGamePaused itself. Success and
    // pause events have two underscores before the index, the failure event one.
    const DialogCase cases[] = {
        {"success", [](GameDialogs_KRQ& d) { d.Dia_Success(); }, 0.0f, true, &MissionLevel::success, "lvlComplete", "Success_Level__3"},
        {"failed", [](GameDialogs_KRQ& d) { d.Dia_Failed(); }, 0.0f, true, &MissionLevel::failed, "lvlfail", "Fail_Level_3"},
        {"cross", [](GameDialogs_KRQ& d) { d.cross(); }, 0.0f, true, &MissionLevel::failed, "lvlfail", "Fail_Level_3"},
        {"times up", [](GameDialogs_KRQ& d) { d.Dia_TimesUp(); }, 0.0f, true, &MissionLevel::timesup, "lvlfail", nullptr},
        {"game over", [](GameDialogs_KRQ& d) { d.Dia_GameOver(); }, 1.0f, true, &MissionLevel::gameover, nullptr, nullptr},
        {"paused", [](GameDialogs_KRQ& d) { d.Dia_Paused(true); }, 0.0f, false, &MissionLevel::paused, "buttonSound", "Pause_Level__3"},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        RunState::of(engine).level.CurrLevelIndex = 3;
        RunState::of(engine).clock.isGamePaused = false;
        // A new run has again set to true, so it is lowered first; otherwise the check after the
        // call would pass without the dialog doing anything.
        RunState::of(engine).mission.again = false;
        loadLevel();
        ASSERT_EQ(Time::time_scale(), 1.0f);
        const size_t sounds = c.sound ? oneShots(c.sound) : 0;

        c.open(*level.dialogs);

        EXPECT_EQ(Time::time_scale(), c.timeScale);
        EXPECT_EQ(RunState::of(engine).clock.isGamePaused, c.gamePaused);
        EXPECT_TRUE(RunState::of(engine).mission.again);
        EXPECT_TRUE((level.*c.panel)->active_self());
        EXPECT_FALSE(level.controls->active_self());
        EXPECT_FALSE(level.timebg->active_self());
        EXPECT_FALSE(level.pauseButton->active_self());
        if (c.sound) {
            EXPECT_EQ(oneShots(c.sound), sounds + 1);
        }
        if (c.event) {
            EXPECT_EQ(analytics().events(), std::vector<std::string>{c.event});
        } else {
            EXPECT_TRUE(analytics().events().empty());
        }
    }
}

// TimeNormilization waits in scaled time, and Dia_TimesUp sets the scale to 0, so a routine left
// behind would merely stand still and show nothing on screen. The number of waiting routines is
// what tells a stopped routine from a frozen one.
TEST_F(DialogsTest, TimesUpStopsTheManagersRoutines) {
    level.dialogs->start_routine(level.dialogs->TimeNormilization(1.0f));
    ASSERT_EQ(engine.waiting_routines(), 1u);
    level.dialogs->Dia_TimesUp();
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(DialogsTest, PauseShowsAndResumeHidesThePausePanelAndVehicleCanvas) {
    level.dialogs->Dia_Paused(true);
    EXPECT_TRUE(level.paused->active_self());
    EXPECT_FALSE(level.vehiclecanvas->active_self());  // shown, then ClearUI hides it

    level.dialogs->Dia_Paused(false);
    EXPECT_FALSE(level.paused->active_self());
    EXPECT_FALSE(level.vehiclecanvas->active_self());
    EXPECT_EQ(Time::time_scale(), 0.0f);
}

// Btn_Resume goes through Dia_Paused, which accounts for the second event and the second click.
// Since Dia_Paused leaves the time scale at 0 even when it closes the panel, resume has to restore
// scale, flags and layers after that call.
TEST_F(DialogsTest, ResumeSendsThePauseEventAgainAndRestartsTheLevel) {
    RunState::of(engine).level.CurrLevelIndex = 7;
    level.clock->Pasue();
    EXPECT_EQ(analytics().count("Pause_Level__7"), 1u);
    const size_t clicks = oneShots("buttonSound");

    level.dialogs->Btn_Resume();

    EXPECT_EQ(analytics().count("Pause_Level__7"), 2u);
    EXPECT_EQ(oneShots("buttonSound"), clicks + 2);  // resume's own click and Dia_Paused's
    EXPECT_FALSE(RunState::of(engine).clock.isGamePaused);
    EXPECT_EQ(Time::time_scale(), 1.0f);
    EXPECT_FALSE(RunState::of(engine).mission.again);
    EXPECT_FALSE(level.paused->active_self());
    EXPECT_TRUE(level.pauseButton->active_self());
    EXPECT_TRUE(level.controls->active_self());
    EXPECT_TRUE(level.timebg->active_self());
    EXPECT_TRUE(level.music->is_playing());
}

// ---- The back key --------------------------------------------------------------------------

TEST_F(DialogsTest, BackKeyPausesOnlyWhileAgainIsFalse) {
    struct Case {
        bool again;
        bool pauses;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.again ? "again true" : "again false");
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        RunState::of(engine).clock.isGamePaused = false;
        loadLevel();
        RunState::of(engine).mission.again = c.again;
        const size_t clicks = oneShots("buttonSound");

        pressEscape();

        EXPECT_EQ(RunState::of(engine).clock.isGamePaused, c.pauses);
        EXPECT_EQ(Time::time_scale(), c.pauses ? 0.0f : 1.0f);
        EXPECT_EQ(level.paused->active_self(), c.pauses);
        EXPECT_EQ(level.controls->active_self(), !c.pauses);
        EXPECT_EQ(level.pauseButton->active_self(), !c.pauses);
        EXPECT_TRUE(RunState::of(engine).mission.again);
        EXPECT_EQ(analytics().count("Pause_Level__0"), c.pauses ? 1u : 0u);
        // The click plays either way; the pause dialog adds its own.
        EXPECT_EQ(oneShots("buttonSound"), clicks + (c.pauses ? 2 : 1));
    }
}

// Follows again through three states: true at launch, so the first press is ignored; lowered by
// Btn_Resume, so the second press pauses; raised by that pause, so the third is ignored.
TEST_F(DialogsTest, BackKeyWorksAgainOnlyAfterResume) {
    ASSERT_TRUE(RunState::of(engine).mission.again);  // as at launch
    pressEscape();
    EXPECT_FALSE(RunState::of(engine).clock.isGamePaused);

    level.dialogs->Btn_Resume();
    pressEscape();
    EXPECT_TRUE(RunState::of(engine).clock.isGamePaused);
    EXPECT_EQ(analytics().count("Pause_Level__0"), 2u);  // resume's, then the back key's

    pressEscape();  // already paused: again is true
    EXPECT_EQ(analytics().count("Pause_Level__0"), 2u);
}

// ---- Elapsed time --------------------------------------------------------------------------

TEST_F(DialogsTest, RecordsElapsedPlayTimeInWholeSeconds) {
    engine.run_frames(762 - 1);  // 12.7 s at 60 fps, counting the set-up frame
    // Seconds are cut, not rounded: 12.7 shows as 12, and the 24 frames at the end add 0.4 s to
    // give 13.1, shown as 13.
    EXPECT_EQ(level.finalTime->text, "Time recorded: 12 Sec");
    EXPECT_NEAR(level.dialogs->elapsed(), 12.7f, 1e-3f);

    Time::set_time_scale(0.0f);  // a dialog is up: the record stands still
    engine.run_frames(120);
    EXPECT_NEAR(level.dialogs->elapsed(), 12.7f, 1e-3f);
    Time::set_time_scale(1.0f);
    engine.run_frames(24);
    EXPECT_EQ(level.finalTime->text, "Time recorded: 13 Sec");
}

// ---- Side panels and small buttons ---------------------------------------------------------

TEST_F(DialogsTest, SidePanelsAndSmallButtons) {
    level.dialogs->ClearUI();
    level.zoom->set_active(false);
    level.dialogs->Nitrocross();
    EXPECT_FALSE(level.nitro->active_self());
    EXPECT_FALSE(level.health->active_self());
    for (GameObject* shown : {level.pauseButton, level.timebg, level.controls, level.zoom}) EXPECT_TRUE(shown->active_self());

    level.dialogs->ShowAdd();
    EXPECT_FALSE(level.pauseButton->active_self());

    level.dialogs->PlayGame();
    EXPECT_FALSE(level.direction->active_self());
    EXPECT_TRUE(level.mission->active_self());
}

// Half a second is 30 frames. After 29 the routine must still be waiting, and two more leave a
// frame of slack for rounding at the boundary.
TEST_F(DialogsTest, TimeNormilizationWaitsScaledTimeThenShowsTheControls) {
    Camera* camera = level.camera->add_component<Camera>();
    camera->set_enabled(false);
    level.dialogs->ClearUI();
    // The routine has to set the scale to 1 before it waits, since a scaled wait begun at 0 would
    // never end.
    Time::set_time_scale(0.0f);
    level.dialogs->start_routine(level.dialogs->TimeNormilization(0.5f));
    EXPECT_TRUE(engine.log().contains("Corotuine called"));
    EXPECT_EQ(Time::time_scale(), 1.0f);
    engine.run_frames(29);
    EXPECT_FALSE(engine.log().contains("Corotuine Ended"));
    EXPECT_FALSE(camera->enabled());
    engine.run_frames(2);
    EXPECT_TRUE(engine.log().contains("Corotuine Ended"));
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(level.controls->active_self());
    EXPECT_TRUE(level.pauseButton->active_self());
}

// ---- The scene-loading buttons -------------------------------------------------------------

// A build list with the main menu and the city level, the level built by the fixture.
class DialogButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.add_scene("Consent", [] { GameObject::create("consent"); });
        engine.add_scene("MainKRQ", [] { GameObject::create("menu"); });
        engine.add_scene("The City KRQ", [&] { make_mission_level(engine); });
        engine.load_scene_now("The City KRQ");
        engine.step();
    }
    GameDialogs_KRQ* dialogs() const { return engine.find_object_of_type<GameDialogs_KRQ>(); }

    Engine engine{60};
};

// The index grows by one and becomes 0 where the result would be 9 or more: 4 gives 5, 8 gives 0.
// The case 2147483647, the largest 32-bit int, shows that the rule holds where adding one would
// overflow.
TEST_F(DialogButtonsTest, NextRaisesTheLevelIndexAndWrapsFromNine) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{4, 5}, Case{8, 0}, Case{9, 0}, Case{0, 1}, Case{2147483647, 0}}) {
        SCOPED_TRACE("from " + std::to_string(c.from));
        RunState::of(engine).level.CurrLevelIndex = c.from;
        GameDialogs_KRQ* before = dialogs();
        before->Dia_Success();
        const Ref<GameDialogs_KRQ> old(before);

        before->Btn_Next();
        EXPECT_EQ(RunState::of(engine).level.CurrLevelIndex, c.to);
        EXPECT_EQ(Time::time_scale(), 0.0f);  // left to the reloaded scene
        engine.step();

        EXPECT_FALSE(old.get());  // the scene was built anew
        EXPECT_EQ(engine.active_scene_name(), "The City KRQ");
        // One step swaps the scene, and this one runs the new scene's first frame, in which its
        // manager starts and resets the scale.
        engine.step();
        EXPECT_EQ(Time::time_scale(), 1.0f);  // the new scene's start
    }
}

// Both buttons set the scale to 1 themselves, unlike Btn_Next. The menu scene here has no dialog
// manager whose start could do it.
TEST_F(DialogButtonsTest, MainAndRestartLoadTheirScenesAtFullSpeed) {
    struct Case {
        const char* name;
        std::function<void(GameDialogs_KRQ&)> press;
        const char* scene;
    };
    const Case cases[] = {
        {"main", [](GameDialogs_KRQ& d) { d.Btn_Main(); }, "MainKRQ"},
        {"restart", [](GameDialogs_KRQ& d) { d.Btn_Restart(); }, "The City KRQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The main case ends in MainKRQ, where dialogs() finds nothing, so each pass goes back to
        // the city.
        engine.load_scene_now("The City KRQ");
        engine.step();
        RunState::of(engine).level.CurrLevelIndex = 6;
        dialogs()->Dia_Failed();
        ASSERT_EQ(Time::time_scale(), 0.0f);
        const Ref<GameDialogs_KRQ> old(dialogs());

        c.press(*dialogs());
        EXPECT_EQ(Time::time_scale(), 1.0f);
        engine.step();
        EXPECT_EQ(engine.active_scene_name(), c.scene);
        EXPECT_FALSE(old.get());
        EXPECT_EQ(RunState::of(engine).level.CurrLevelIndex, 6);
    }
}

// Tank1 goes from 1 to 2 on the first success and no longer matches index 0 on the second, so it
// stays at 2. The two events are what show that the fresh manager handled success again.
TEST_F(DialogButtonsTest, SuccessIsOncePerSceneLoad) {
    Settings::set_int(StoredKeys::Tank1, 1);
    dialogs()->Dia_Success();
    dialogs()->Btn_Restart();
    engine.step();
    engine.step();
    dialogs()->Dia_Success();  // a fresh manager: success is handled again
    EXPECT_EQ(Settings::get_int(StoredKeys::Tank1), 2);
    EXPECT_EQ(AnalyticsService::instance().count("Success_Level__0"), 2u);
}

}  // namespace
