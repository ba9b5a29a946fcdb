#pragma once
// The analytics service stand-in: a dependency check that answers in a later frame, the
// data-collection switch, and named events without parameters.
//
// Every event handed over goes to the run's event record (Records::event: kept for the run,
// and the --events file) and is appended to the events file in the data folder when one is
// open, which keeps the events of every run. Whether
// collection is on does not change what is handed over: the service keeps everything, and a
// real uploader would send only what was collected.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/history.h"
#include "platform/core/output_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/routine.h"

// What the dependency check can answer.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The status's name as the log writes it ("Available", "UnavailableOther", ...).
const char* dependency_status_name(DependencyStatus status);

// A dependency check in flight: ready from the frame of engine after it was asked for (at
// once without an engine).
class DependencyCheck : public Awaitable {
public:
    DependencyCheck(DependencyStatus answer, const Engine* engine)
        : answer_(answer), engine_(engine), asked_in_frame_(engine ? engine->frame_count() : 0) {}
    bool is_ready() const override;
    // The answer; meaningful once is_ready().
    DependencyStatus status() const { return answer_; }

private:
    DependencyStatus answer_;
    const Engine* engine_;
    uint64_t asked_in_frame_;
};

// An engine's analytics service (engine.service<AnalyticsService>()).
class AnalyticsService : public EngineService {
public:
    AnalyticsService() = default;
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // The current engine's service, for the game.
    static AnalyticsService& instance();

    // Starts the check (and repair) of the platform dependencies. The answer is the
    // configured one: available unless the configuration or a test says otherwise.
    std::shared_ptr<DependencyCheck> check_and_fix_dependencies();

    // Switches data collection on or off.
    void set_collection_enabled(bool enabled) { collection_enabled_ = enabled; }
    bool collection_enabled() const { return collection_enabled_; }

    // Hands over an event by name. Throws std::runtime_error while a test makes it fail.
    void log_event(const std::string& name);

    // Appends every later event to path, one name a line; false, with an error line, if the
    // file can't be opened (the events are still kept and recorded). A write the file
    // refuses later gives one error line and ends the copying.
    bool open_events_file(const std::string& path);
    // Opens "analytics-events.log" in the data folder.
    bool open_events_file_in(const std::string& data_dir);
    void close_events_file();
    // The events file in use, or "".
    const std::string& events_file() const { return events_path_; }

    // The most recent events handed over in this run, in order (the run's event record).
    const RecentRing<std::string>& events() const;
    size_t count(const std::string& name) const;

    // ---- For tests ----------------------------------------------------------------------
    // The answer of every later dependency check, instead of the configured one.
    void set_dependency_answer(DependencyStatus status);
    // While failure is not empty, log_event throws with that text.
    void set_failure(const std::string& failure) { failure_ = failure; }
    // Back to the state at launch: collection off, no file, no overrides. The run's event
    // record is Records' to reset.
    void reset();

private:

    bool collection_enabled_ = false;
    bool answer_overridden_ = false;
    DependencyStatus answer_ = DependencyStatus::Available;
    std::string failure_;
    std::string events_path_;
    OutputFile events_file_;
};
