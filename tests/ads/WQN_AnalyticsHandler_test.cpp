/*
 * Checks how the analytics handler switches data collection on and where events go. The handler
 * asks for the state of its dependencies in its first frame and acts on the answer in the next, so
 * the startup tests count frames to look before and after it. Events take a separate path:
 * CustomAnalytics hands them to the service, which keeps them in memory and can append them to a
 * file, and they also reach the run's event record. That path works whether or not collection is
 * on.
 */
#include "ads/WQN_AnalyticsHandler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ads/CustomAnalytics.h"
#include "platform/io/analytics.h"
#include "platform/io/config.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "support/mission_level.h"
#include "state/RunState.h"

namespace {

class AnalyticsStartupTest : public ::testing::Test {
protected:
    // The handler has been created but not started when this returns, so a test can still change
    // the answer or the configuration before the first frame.
    WQN_AnalyticsHandler* startHandler() {
        WQN_AnalyticsHandler* handler = nullptr;
        engine.build([&] { handler = GameObject::create("Analytics")->add_component<WQN_AnalyticsHandler>(); });
        return handler;
    }
    AnalyticsService& service() { return AnalyticsService::instance(); }

    Engine engine{60};
};

TEST_F(AnalyticsStartupTest, AvailableDependenciesSwitchCollectionOnInTheNextFrame) {
    WQN_AnalyticsHandler* handler = startHandler();
    // This is the initial value as well as a possible answer, so the status by itself can't show
    // that an answer came in.
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableOther);

    engine.step();  // starts and asks; the answer is not in yet
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableOther);
    EXPECT_FALSE(service().collection_enabled());
    EXPECT_FALSE(engine.log().contains("Enabling data collection."));

    engine.step();
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(service().collection_enabled());
    EXPECT_EQ(engine.log().count("Enabling data collection."), 1u);

    // Ten more frames would show a repeated request as a second log line.
    engine.run_frames(10);  // it never asks again
    EXPECT_EQ(engine.log().count("Enabling data collection."), 1u);
}

TEST_F(AnalyticsStartupTest, AnyOtherAnswerLeavesCollectionOffWithOneLine) {
    // The last entry equals the handler's initial status, so in that case it is the log line below
    // that proves the answer was handled.
    const DependencyStatus answers[] = {DependencyStatus::UnavailableDisabled, DependencyStatus::UnavailableMissing,
                                        DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther};
    for (DependencyStatus answer : answers) {
        SCOPED_TRACE(dependency_status_name(answer));
        engine.set_service(std::make_unique<RunState>());  // each case starts a fresh run
        Records::reset();  // each case reads only its own events
        // Must be set before the handler's first frame, because that is when it asks.
        service().set_dependency_answer(answer);
        engine.log().clear();
        WQN_AnalyticsHandler* handler = startHandler();
        engine.run_frames(3);

        EXPECT_EQ(handler->dependencyStatus, answer);
        EXPECT_FALSE(service().collection_enabled());
        // A hard stop, because the next check reads the first line by index.
        ASSERT_EQ(engine.log().lines().size(), 1u);
        EXPECT_EQ(engine.log().lines()[0].text,
                  std::string("Could not resolve all analytics dependencies: ") + dependency_status_name(answer));

        // The game goes on and its events are still handed over.
        CustomAnalytics::logLevelStarted("MainMenu_Exit_No", "");
        // The name and the suffix are joined with an underscore even when the suffix is empty,
        // hence the trailing one.
        EXPECT_EQ(service().events(), std::vector<std::string>{"MainMenu_Exit_No_"});
    }
}

TEST_F(AnalyticsStartupTest, ConfigurationCanMakeTheServiceUnavailable) {
    GameConfig config;
    config.analytics_available = false;
    Config::set(config);
    WQN_AnalyticsHandler* handler = startHandler();
    engine.run_frames(2);
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableDisabled);
    EXPECT_FALSE(service().collection_enabled());
    EXPECT_TRUE(engine.log().contains("Could not resolve all analytics dependencies: UnavailableDisabled"));
}

TEST_F(AnalyticsStartupTest, HandlerDisabledBeforeTheAnswerDoesNothing) {
    WQN_AnalyticsHandler* handler = startHandler();
    engine.step();
    // After one frame the question has been asked and the answer is still to come, so this lands
    // exactly between the two. The answer must then neither switch collection on nor log anything.
    handler->game_object()->set_active(false);
    engine.run_frames(3);
    EXPECT_FALSE(service().collection_enabled());
    EXPECT_FALSE(engine.log().contains("Enabling data collection."));
}

// ---- The service's event file --------------------------------------------------------------

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(AnalyticsStartupTest, EventsAreAppendedToTheDataFolderFile) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // the service opens the file.
    std::ofstream(dir.file("analytics-events.log")) << "from an earlier run\n";
    ASSERT_TRUE(service().open_events_file_in(dir.path()));

    CustomAnalytics::logLevelStarted("MainMenu_Play ", "");
    CustomAnalytics::logLevelStarted("Success_Level_", "3");
    CustomAnalytics::logDesignEvent("two\nlines");

    // The file is read while the service still has it open, so each event has to be written out as
    // it is logged. "Success_Level_" and "3" give "Success_Level__3", one underscore from the name
    // and one from the join. The line break inside the design event is written as %0A, which keeps
    // one event to a line.
    EXPECT_EQ(readLines(dir.file("analytics-events.log")),
              (std::vector<std::string>{"from an earlier run", "MainMenu_Play _", "Success_Level__3", "two%0Alines"}));
    EXPECT_EQ(service().events().back(), "two\nlines");  // kept exactly as sent
}

TEST_F(AnalyticsStartupTest, EventsReachTheRunsEventRecordExactlyAsSent) {
    TempDir dir;
    ASSERT_TRUE(Records::open_events_file(dir.file("events.txt")));
    CustomAnalytics::logLevelStarted("Mode ", "The City KRQ");
    CustomAnalytics::logLevelStarted("Pause_Level_", "2");
    EXPECT_TRUE(Records::has_event("Mode _The City KRQ"));
    // This file belongs to the run's record and not to the service: it is opened through Records,
    // and the same two events arrive without the service's own file being open.
    EXPECT_EQ(readLines(dir.file("events.txt")), (std::vector<std::string>{"Mode _The City KRQ", "Pause_Level__2"}));
}

TEST_F(AnalyticsStartupTest, UnwritableEventsFileIsReportedAndEventsAreStillKept) {
    // The folder does not exist, so opening fails; the call returns false and logs the path, and
    // events are still kept in memory.
    EXPECT_FALSE(service().open_events_file("/nonexistent-dir/analytics-events.log"));
    EXPECT_TRUE(engine.log().contains("Analytics: cannot open the events file /nonexistent-dir/analytics-events.log"));
    CustomAnalytics::logLevelStarted("mission_Back", "");
    EXPECT_EQ(service().events(), std::vector<std::string>{"mission_Back_"});
}

}  // namespace
