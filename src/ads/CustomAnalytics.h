#pragma once
// Every analytics report of the game goes through here: each operation builds one event
// name, hands it to the analytics service and writes its log lines. A failure anywhere
// inside is caught and logged as "Analytics: Error in Analytics: " + its text; callers never
// see one.

#include <string>

class CustomAnalytics {
public:
    // Sends level + "_" + levelNo, spaces kept. The only form the game calls.
    static void logLevelStarted(std::string level, std::string levelNo);
    // Sends "Open_" + level.
    static void logNotificationOpened(std::string level);
    // Sends "level_started_" + level (spaces as underscores) + "_" + levelNo.
    static void logLevelStarted(std::string world, std::string level, std::string levelNo);
    // Sends "level_failed_" + level (spaces as underscores) + "_" + levelNo.
    static void logLevelFailed(std::string level, std::string levelNo);
    // As above; world only appears in the second log line.
    static void logLevelFailed(std::string world, std::string level, std::string levelNo);
    // Sends "level_completed_" + level (spaces as underscores) + "_" + levelNo.
    static void logLevelCompleted(std::string level, std::string levelNo);
    static void logLevelCompleted(std::string world, std::string level, std::string levelNo);
    // Sends eventName with its spaces as underscores.
    static void logDesignEvent(std::string eventName);
};
