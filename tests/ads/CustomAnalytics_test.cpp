/*
 * Checks how CustomAnalytics calls turn their text arguments into one event in AnalyticsService
 * and into lines of the engine log. The tests are tables: a row installs a new RunState, resets
 * the records, clears the log, makes its call, and then compares the kept events and the log text
 * whole. That order matters, because both the events and the log outlive a row. A further table
 * arms a failure in the service first and expects a log line in place of the event. The last test
 * sends while collection is still off.
 */
#include "ads/CustomAnalytics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/io/analytics.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "state/RunState.h"

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    // Copies the text alone. The error flag of a line is dropped here, so a test that cares about
    // it reads engine.log() itself.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const LogLine& line : engine.log().lines()) lines.push_back(line.text);
        return lines;
    }
    // Refers to the service's own ring, not to a copy, so it shows the state at the moment of the
    // comparison. Read it after the call under test.
    const RecentRing<std::string>& events() const { return AnalyticsService::instance().events(); }

    Engine engine{60};
};

// Every call the game makes, by caller: the level text and the level number as sent.
TEST_F(AnalyticsTest, CallerTableEventNames) {
    // Both texts are kept exactly as the callers send them. A trailing space in level is part of
    // the expected event, so don't tidy it.
    struct Case {
        const char* level;
        const char* levelNo;
        const char* event;
    };
    // The event is level, one underscore, then levelNo, with nothing trimmed or replaced. "Mode "
    // and "The City KRQ" give "Mode _The City KRQ"; "Success_Level_" and "3" give a double
    // underscore; an empty number still leaves the underscore at the end.
    const Case cases[] = {
        {"MainMenu_Play ", "", "MainMenu_Play _"},
        {"MainMenu_More ", "", "MainMenu_More _"},
        {"MainMenu_Rate ", "", "MainMenu_Rate _"},
        {"MainMenu_Exit ", "", "MainMenu_Exit _"},
        {"MainMenu_Exit_Yes", "", "MainMenu_Exit_Yes_"},
        {"MainMenu_Exit_No", "", "MainMenu_Exit_No_"},
        {"mission_Back", "", "mission_Back_"},
        {"Mode ", "The City KRQ", "Mode _The City KRQ"},
        {"Level_Back_mission1", "", "Level_Back_mission1_"},
        {"Mission1_Selected ", "0", "Mission1_Selected _0"},
        {"Mission1_Selected", "4", "Mission1_Selected_4"},
        {"Level_Back_mission2", "", "Level_Back_mission2_"},
        {"Mission2_Selected", "9", "Mission2_Selected_9"},
        {"Success_Level_", "3", "Success_Level__3"},
        {"Fail_Level", "3", "Fail_Level_3"},
        {"Pause_Level_", "12", "Pause_Level__12"},
        {"GP_Success_Home", "2", "GP_Success_Home_2"},
        {"GP_Success_Next", "2", "GP_Success_Next_2"},
        {"GP_Success_Restart", "2", "GP_Success_Restart_2"},
        {"GP_Fail_Home", "7", "GP_Fail_Home_7"},
        {"GP_Fail_Restart", "7", "GP_Fail_Restart_7"},
        {"Home_Level_", "5", "Home_Level__5"},
        {"Restart_Level_", "5", "Restart_Level__5"},
        {"GP_Pause_Resume", "5", "GP_Pause_Resume_5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        // Cleared last, just before the call, so that a line written while the run and the records
        // are set up can't count as the call's own.
        engine.log().clear();
        CustomAnalytics::logLevelStarted(c.level, c.levelNo);
        // Compares the whole ring with a list of one, so an event sent twice fails as surely as a
        // wrong name.
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        // The log joins the parts with colons where the event has an underscore. For "Fail_Level"
        // and "3" the second line ends in "logLevelStarted:Fail_Level:3"; with an empty number it
        // ends in a colon.
        EXPECT_EQ(logLines(), (std::vector<std::string>{std::string("level  ") + c.level,
                                                       std::string("Analytics: logLevelStarted:") + c.level + ":" + c.levelNo}));
    }
}

// The operations the game does not call, with their event and their log lines.
TEST_F(AnalyticsTest, OtherOperationsNamesAndLogLines) {
    // The operations take one, two or three arguments, so a row wraps its call in a function and
    // the loop can run them alike.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* event;
        std::vector<std::string> lines;
    };
    // In the level name and the design text each space becomes its own underscore: " rate  us now
    // " gives "_rate__us_now_". The level number keeps its spaces, as in "4 b", and so does the
    // notification text. The world, "city world", is in none of the events; it shows up only in
    // the second log line of the three-argument failure.
    const Case cases[] = {
        {"notification", [] { CustomAnalytics::logNotificationOpened("daily bonus"); }, "Open_daily bonus",
         {"level  daily bonus", "Analytics: Open_daily bonus"}},
        {"started, three", [] { CustomAnalytics::logLevelStarted("city world", "the bridge run", "4 b"); },
         "level_started_the_bridge_run_4 b", {"Analytics: level_startedthe_bridge_run_4 b"}},
        {"failed, two", [] { CustomAnalytics::logLevelFailed("the bridge", "3"); }, "level_failed_the_bridge_3",
         {"Analytics: level_failed_the_bridge_3"}},
        {"failed, three", [] { CustomAnalytics::logLevelFailed("city world", "the bridge", "3"); },
         "level_failed_the_bridge_3",
         {"Analytics: level_failed_the_bridge_3", "Analytics: logLevelFailed:city world:the_bridge:3"}},
        {"completed, two", [] { CustomAnalytics::logLevelCompleted("last stand ", "9"); }, "level_completed_last_stand__9",
         {"Analytics: level_completed_last_stand__9"}},
        {"completed, three", [] { CustomAnalytics::logLevelCompleted("city world", "last stand", "9"); },
         "level_completed_last_stand_9", {"Analytics: level_completed_last_stand_9"}},
        {"design", [] { CustomAnalytics::logDesignEvent(" rate  us now "); }, "_rate__us_now_",
         {"Analytics: _rate__us_now_"}},
        {"design, empty", [] { CustomAnalytics::logDesignEvent(""); }, "", {"Analytics: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        engine.log().clear();
        c.call();
        // For the empty design text this is a list holding one empty name, not an empty list: the
        // event is still sent.
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        EXPECT_EQ(logLines(), c.lines);
    }
}

// A failing service never reaches the caller: the failure becomes one log line, and the
// lines due before the send are still written.
TEST_F(AnalyticsTest, FailureInsideTheServiceIsCaughtAndLogged) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // Filled only for the two operations that log their "level  " line before they send. The
        // others have logged nothing by the time the service fails.
        std::vector<std::string> linesBefore;
    };
    const Case cases[] = {
        {"started, two", [] { CustomAnalytics::logLevelStarted("Success_Level_", "3"); }, {"level  Success_Level_"}},
        {"notification", [] { CustomAnalytics::logNotificationOpened("x"); }, {"level  x"}},
        {"started, three", [] { CustomAnalytics::logLevelStarted("w", "l", "1"); }, {}},
        {"failed, two", [] { CustomAnalytics::logLevelFailed("l", "1"); }, {}},
        {"failed, three", [] { CustomAnalytics::logLevelFailed("w", "l", "1"); }, {}},
        {"completed, two", [] { CustomAnalytics::logLevelCompleted("l", "1"); }, {}},
        {"completed, three", [] { CustomAnalytics::logLevelCompleted("w", "l", "1"); }, {}},
        {"design", [] { CustomAnalytics::logDesignEvent("a b"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        // Set after the reset and before the call, so the failure is in force when the operation
        // sends.
        AnalyticsService::instance().set_failure("service unreachable");
        engine.log().clear();
        EXPECT_NO_THROW(c.call());
        std::vector<std::string> want = c.linesBefore;
        // The text given to set_failure comes back unchanged behind a fixed prefix, as the last
        // line.
        want.push_back("Analytics: Error in Analytics: service unreachable");
        EXPECT_EQ(logLines(), want);
        // The flag has to be checked on the log itself, since logLines() returns only text.
        EXPECT_TRUE(engine.log().lines().back().error);
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(AnalyticsTest, EventsBeforeCollectionIsOnAreStillHandedOver) {
    // Guards the premise. With collection already on, the rest would pass without showing anything
    // about early events.
    ASSERT_FALSE(AnalyticsService::instance().collection_enabled());
    CustomAnalytics::logLevelStarted("MainMenu_Play ", "");
    EXPECT_EQ(events(), std::vector<std::string>{"MainMenu_Play _"});
}

}  // namespace
