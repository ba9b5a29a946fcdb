#pragma once
// The developer log: info and error lines, copied to a file and to stderr as they come.
//
// What the run keeps of it stays the same size however long the game is played: the most
// recent lines (lines(), for tests that read them back) and a tally of every distinct text
// (contains() and count(), which `expect log` relies on). The file gets every line.

#include <cstdint>
#include <string>

#include "platform/core/history.h"
#include "platform/core/output_file.h"

struct LogLine {
    bool error = false;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class DeveloperLog {
public:
    // How many of the most recent lines lines() keeps.
    static constexpr size_t kRecentLines = 1000;

    DeveloperLog();
    DeveloperLog(const DeveloperLog&) = delete;
    DeveloperLog& operator=(const DeveloperLog&) = delete;

    void info(const std::string& text);
    void error(const std::string& text);

    // Copies every later line to path ("error: " before error lines); false if it can't open.
    bool open_file(const std::string& path);
    // Copies every later line to file, which the caller opened and keeps: the program's
    // --log file outlives the engine, so the lines of the scene's end reach it too.
    void write_to(OutputFile& file) { file_ = &file; }
    // Closes the file; false if a line could not be written to it (see file()).
    bool close_file() { return file_->close(); }
    // The file lines are copied to, with the reason a write to it failed, if one did.
    const OutputFile& file() const { return *file_; }
    // Copies every later line to stderr (info lines too when include_info). In a page both go
    // to its console, info lines always: it has no other log.
    void echo_to_stderr(bool enabled, bool include_info = true) {
        echo_ = enabled;
        echo_info_ = include_info;
    }

    // The most recent lines (up to kRecentLines), oldest first.
    const RecentRing<LogLine>& lines() const { return recent_; }
    // Lines written since the start or the last clear, kept or not.
    uint64_t written() const { return recent_.total(); }
    // True if a line with exactly this text was written in the run.
    bool contains(const std::string& text) const { return tally_.count(text) > 0; }
    // How many lines have exactly this text.
    size_t count(const std::string& text) const { return static_cast<size_t>(tally_.count(text)); }
    // Makes contains() and count() exact for text from now on, however many different
    // texts the run writes (scripts watch what they will expect before they start).
    void watch(const std::string& text) { tally_.watch(text); }
    // False once the run has written more different texts than the tally holds; texts
    // first written after that read as absent unless watched.
    bool tally_complete() const { return tally_.complete(); }
    void clear();

private:
    void write(bool error, const std::string& text);

    RecentRing<LogLine> recent_{kRecentLines};
    TextTally tally_;
    OutputFile own_file_;
    OutputFile* file_ = &own_file_;
    bool echo_ = false;
    bool echo_info_ = true;
};
