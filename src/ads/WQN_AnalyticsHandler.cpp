/*
 * Runs the analytics dependency check as a routine begun in start, so frames go on while the
 * answer is pending; data collection is enabled on Available alone, and any other status is logged
 * by name and leaves it untouched.
 */
#include "ads/WQN_AnalyticsHandler.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/facades.h"

void WQN_AnalyticsHandler::start() { start_routine(checkDependencies()); }

Routine WQN_AnalyticsHandler::checkDependencies() {
    AnalyticsService& service = AnalyticsService::instance();
    check_ = service.check_and_fix_dependencies();
    co_await wait_until(*check_);
    dependencyStatus = check_->status();
    if (dependencyStatus == DependencyStatus::Available) {
        Debug::log("Enabling data collection.");
        service.set_collection_enabled(true);
    } else {
        Debug::log_error(std::string("Could not resolve all analytics dependencies: ") +
                         dependency_status_name(dependencyStatus));
    }
}
