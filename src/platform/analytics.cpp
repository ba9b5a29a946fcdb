/*
 * Keeps one process-wide list of logged event names, optionally mirrored to a file, and answers
 * dependency checks from the configuration or from an override. A check's answer is fixed when it
 * is asked, but it reports ready only once the engine's frame counter has moved on. Mirroring
 * starts when an events file opens successfully and ends with a failed open or a reset.
 */
#include "platform/analytics.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/log.h"

const char* dependency_status_name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// Asked in frame 10, this is false while the counter reads 10 and true from 11; without an engine
// it is true at once.
bool DependencyCheck::is_ready() const {
    // Answered on the main thread, never inside the frame that asked.
    return !Engine::exists() || Engine::current().frame_count() > asked_in_frame_;
}

AnalyticsService& AnalyticsService::instance() {
    static AnalyticsService service;
    return service;
}

std::shared_ptr<DependencyCheck> AnalyticsService::check_and_fix_dependencies() {
    DependencyStatus answer = answer_;
    if (!answer_overridden_)
        answer = Config::get().analytics_available ? DependencyStatus::Available : DependencyStatus::UnavailableDisabled;
    const uint64_t frame = Engine::exists() ? Engine::current().frame_count() : 0;
    return std::make_shared<DependencyCheck>(answer, frame);
}

void AnalyticsService::log_event(const std::string& name) {
    // Thrown before anything is stored, so a failing event reaches neither the list nor the file.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    events_.push_back(name);
    if (!events_path_.empty()) {
        std::ofstream out(events_path_, std::ios::app);
        out << name << '\n';
    }
}

bool AnalyticsService::open_events_file(const std::string& path) {
    // Append mode creates a missing file and keeps the contents of an existing one.
    std::ofstream probe(path, std::ios::app);
    if (!probe) {
        if (Engine::exists()) Engine::current().log().error("Analytics: cannot open the events file " + path);
        // A failed open also drops a path that worked before, so later events stay in memory only.
        events_path_.clear();
        return false;
    }
    events_path_ = path;
    return true;
}

bool AnalyticsService::open_events_file_in(const std::string& data_dir) {
    return open_events_file(data_dir + "/analytics-events.log");
}

size_t AnalyticsService::count(const std::string& name) const {
    return static_cast<size_t>(std::count(events_.begin(), events_.end(), name));
}

void AnalyticsService::set_dependency_answer(DependencyStatus status) {
    answer_ = status;
    answer_overridden_ = true;
}

void AnalyticsService::reset() {
    events_.clear();
    collection_enabled_ = false;
    // With the override off, the next check reads the configuration again, whatever answer_ holds.
    answer_overridden_ = false;
    answer_ = DependencyStatus::Available;
    failure_.clear();
    events_path_.clear();
}
