#pragma once
// Line records of what the game sent out: analytics event names and ad requests.
//
// The analytics and ad services call Records::event and Records::ad_request. Each line is
// kept in memory for the whole run (scripts check them with `expect event`) and, when the
// program was given a file for it, appended to that file and flushed at once, so the file
// is complete even if the game dies right after. The records are the engine's
// (engine.service<RunRecords>()); the Records functions reach the current engine's.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

// An in-memory list of lines, optionally copied to a file one line at a time.
class LineSink {
public:
    LineSink() = default;
    ~LineSink();
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    // Copies every later line to path (the file is started anew); false if it can't open.
    bool open_file(const std::string& path);
    // Stops copying to the file.
    void close_file();
    bool has_file() const { return file_ != nullptr; }

    // Keeps line and appends it to the file. A line break or other control character in
    // line is written as %XX, so one call is always one line of the file.
    void write(const std::string& line);

    // Every line written so far, exactly as given.
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    size_t count(const std::string& line) const;
    // Forgets the lines (the file keeps them).
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    std::FILE* file_ = nullptr;
};

// One run's records.
class RunRecords : public EngineService {
public:
    LineSink events;
    LineSink ad_requests;
};

namespace Records {
// An analytics event was sent under this name.
void event(const std::string& name);
// A request reached the ad service; text says which (kind and placement).
void ad_request(const std::string& text);

// The program's --events and --ads files; false if the file can't be opened.
bool open_events_file(const std::string& path);
bool open_ads_file(const std::string& path);

const LineSink& events();
const LineSink& ad_requests();
bool has_event(const std::string& name);

// Forgets every line and closes the files.
void reset();
}  // namespace Records
