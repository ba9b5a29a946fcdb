#pragma once
// Line records of what the game sent out: analytics event names and ad requests.
//
// The analytics and ad services call Records::event and Records::ad_request. The run keeps
// the most recent lines and a tally of every distinct line (scripts check them with `expect
// event`), neither growing with play time, and, when the program was given a file for it,
// appends each line to that file and flushes it at once, so the file is complete even if
// the game dies right after. A write the file refuses is kept as its error, for the program
// to report. The records are the engine's (engine.service<RunRecords>()); the Records
// functions reach the current engine's.

#include <cstdint>
#include <string>

#include "platform/core/history.h"
#include "platform/core/output_file.h"
#include "platform/scene/engine.h"

// Lines kept in bounded memory, optionally copied to a file one line at a time.
class LineSink {
public:
    // How many of the most recent lines lines() keeps.
    static constexpr size_t kRecentLines = 1000;

    LineSink();
    ~LineSink();
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    // Copies every later line to path (the file is started anew); false if it can't open.
    bool open_file(const std::string& path);
    // Copies every later line to file, which the caller keeps open and closes (the program
    // keeps its output files past the engine's end); nullptr stops.
    void write_to(OutputFile* file) { lent_ = file; }
    // Stops copying to the file; false if a line could not be written to it.
    bool close_file();
    bool has_file() const { return file().is_open(); }
    // The file, with the reason a write to it failed, if one did.
    const OutputFile& file() const { return lent_ ? *lent_ : file_; }

    // Keeps line and appends it to the file. A line break or other control character in
    // line is written as %XX, so one call is always one line of the file.
    void write(const std::string& line);

    // The most recent lines (up to kRecentLines), exactly as given, oldest first.
    const RecentRing<std::string>& lines() const { return recent_; }
    // True if this line was written in the run; how many times.
    bool contains(const std::string& line) const { return tally_.count(line) > 0; }
    size_t count(const std::string& line) const { return static_cast<size_t>(tally_.count(line)); }
    // Makes contains() and count() exact for line from now on (see TextTally).
    void watch(const std::string& line) { tally_.watch(line); }
    bool tally_complete() const { return tally_.complete(); }
    // Forgets the lines (the file keeps them).
    void clear();

private:
    RecentRing<std::string> recent_{kRecentLines};
    TextTally tally_;
    OutputFile file_;
    OutputFile* lent_ = nullptr;  // the caller's file, written instead of file_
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
// Makes has_event exact for name from now on, however many different events the run sends.
void watch_event(const std::string& name);

// Closes the --events and --ads files; false if either could not be written in full (their
// file() says why).
bool close_files();
// Forgets every line and closes the files.
void reset();
}  // namespace Records
