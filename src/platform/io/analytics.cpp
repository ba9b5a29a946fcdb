/*
 * Answers dependency checks and passes named events on to the run's record and, when one is open,
 * to an events file. Settings and the record are reached through the owning engine; without one,
 * checks answer from the defaults and events reach only the file. A check's answer is fixed when
 * it is created, and only its readiness waits for a later frame.
 */
#include "platform/io/analytics.h"

#include <cstdio>
#include <stdexcept>

#include "platform/io/config.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/records.h"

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

// A check asked for in frame 10 is not ready while the count is 10 and becomes ready at 11.
bool DependencyCheck::is_ready() const {
    // Answered on the main thread, never inside the frame that asked.
    return !engine_ || engine_->frame_count() > asked_in_frame_;
}

AnalyticsService& AnalyticsService::instance() { return Engine::current().service<AnalyticsService>(); }

std::shared_ptr<DependencyCheck> AnalyticsService::check_and_fix_dependencies() {
    DependencyStatus answer = answer_;
    // An answer set by a test wins over the configuration. Without an engine there is no
    // configuration to read, and the dependencies count as available.
    if (!answer_overridden_) {
        const bool available = engine() ? engine()->service<Configuration>().get().analytics_available : true;
        answer = available ? DependencyStatus::Available : DependencyStatus::UnavailableDisabled;
    }
    return std::make_shared<DependencyCheck>(answer, engine());
}

void AnalyticsService::log_event(const std::string& name) {
    // Thrown before anything is written, so a failed event reaches neither the record nor the
    // file.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    if (engine()) engine()->service<RunRecords>().events.write(name);
    if (!events_file_.is_open()) return;
    // One event, one line, whatever the name holds.
    std::string line;
    line.reserve(name.size());
    // Control characters become a percent sign and two hex digits: a newline turns into %0A. The
    // unsigned type matters, since bytes of 0x80 and up could be negative as plain char and pass
    // the test for being below 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
    }
    // Flushed at once: complete even if the game dies right after.
    if (!events_file_.write_line({}, line) && engine())
        engine()->log().error("Analytics: cannot write the events file " + events_path_ + " (" +
                                      events_file_.error() + "); later events are not kept in it");
}

AnalyticsService::~AnalyticsService() { close_events_file(); }

bool AnalyticsService::open_events_file(const std::string& path) {
    // Any earlier file is closed first, so after a failed open no file is in use and the path is
    // empty.
    close_events_file();
    if (!events_file_.open(path, "a")) {
        if (engine()) engine()->log().error("Analytics: cannot open the events file " + path);
        return false;
    }
    events_path_ = path;
    return true;
}

void AnalyticsService::close_events_file() {
    events_file_.close();
    events_path_.clear();
}

bool AnalyticsService::open_events_file_in(const std::string& data_dir) {
    return open_events_file(data_dir + "/analytics-events.log");
}

const RecentRing<std::string>& AnalyticsService::events() const {
    // Static because a reference is returned: the empty ring has to outlive the call.
    static const RecentRing<std::string> none{1};
    return engine() ? engine()->service<RunRecords>().events.lines() : none;
}

size_t AnalyticsService::count(const std::string& name) const {
    return engine() ? engine()->service<RunRecords>().events.count(name) : 0;
}

void AnalyticsService::set_dependency_answer(DependencyStatus status) {
    answer_ = status;
    // A flag of its own is needed because Available is also a valid override, for instance when
    // the configuration turns analytics off.
    answer_overridden_ = true;
}

void AnalyticsService::reset() {
    collection_enabled_ = false;
    answer_overridden_ = false;
    answer_ = DependencyStatus::Available;
    failure_.clear();
    close_events_file();
}
