/*
 * Builds event names from level texts and sends them to the analytics service, with log lines
 * beside them. Each report runs as a lambda inside guarded, so an exception from building, sending
 * or logging stops that report and becomes an error line instead of reaching the game.
 */
#include "ads/CustomAnalytics.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/io/analytics.h"
#include "platform/core/log.h"
#include "platform/scene/facades.h"

namespace {
// Takes its text by value and edits that copy, so the caller's string keeps its spaces for other
// uses.
std::string underscored(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

void send(const std::string& name) { AnalyticsService::instance().log_event(name); }

// Runs one report; whatever it throws ends as a log line.
template <class Report>
void guarded(Report report) {
    // A throw skips the rest of the report: if send fails, the log line after it is not written,
    // but lines logged before it stay. The second handler catches what is not derived from
    // std::exception and so has no text to add.
    try {
        report();
    } catch (const std::exception& e) {
        Debug::log_error(std::string("Analytics: Error in Analytics: ") + e.what());
    } catch (...) {
        Debug::log_error("Analytics: Error in Analytics: unknown failure");
    }
}
}  // namespace

// The name has no prefix and keeps its spaces: level "Easy Mode" with levelNo "4" sends "Easy
// Mode_4", while the three-argument form sends "level_started_Easy_Mode_4".
void CustomAnalytics::logLevelStarted(std::string level, std::string levelNo) {
    guarded([&] {
        Debug::log("level  " + level);
        send(level + "_" + levelNo);
        Debug::log("Analytics: logLevelStarted:" + level + ":" + levelNo);
    });
}

void CustomAnalytics::logNotificationOpened(std::string level) {
    guarded([&] {
        Debug::log("level  " + level);
        send("Open_" + level);
        Debug::log("Analytics: Open_" + level);
    });
}

void CustomAnalytics::logLevelStarted(std::string /*world*/, std::string level, std::string levelNo) {
    guarded([&] {
        const std::string L = underscored(level);
        send("level_started_" + L + "_" + levelNo);
        Debug::log("Analytics: level_started" + L + "_" + levelNo);
    });
}

void CustomAnalytics::logLevelFailed(std::string level, std::string levelNo) {
    guarded([&] {
        const std::string name = "level_failed_" + underscored(level) + "_" + levelNo;
        send(name);
        Debug::log("Analytics: " + name);
    });
}

// Sends the same event as the two-argument form, so reports from different worlds can't be told
// apart by event name.
void CustomAnalytics::logLevelFailed(std::string world, std::string level, std::string levelNo) {
    guarded([&] {
        const std::string L = underscored(level);
        const std::string name = "level_failed_" + L + "_" + levelNo;
        send(name);
        Debug::log("Analytics: " + name);
        Debug::log("Analytics: logLevelFailed:" + world + ":" + L + ":" + levelNo);
    });
}

void CustomAnalytics::logLevelCompleted(std::string level, std::string levelNo) {
    guarded([&] {
        const std::string name = "level_completed_" + underscored(level) + "_" + levelNo;
        send(name);
        Debug::log("Analytics: " + name);
    });
}

void CustomAnalytics::logLevelCompleted(std::string /*world*/, std::string level, std::string levelNo) {
    // No guarded here, as the two-argument form brings its own; world is dropped.
    logLevelCompleted(std::move(level), std::move(levelNo));
}

void CustomAnalytics::logDesignEvent(std::string eventName) {
    guarded([&] {
        const std::string name = underscored(eventName);
        send(name);
        Debug::log("Analytics: " + name);
    });
}
