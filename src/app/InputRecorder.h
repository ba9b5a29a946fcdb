#pragma once
// The session's input written as an input script that replays it headless to the same end
// (--record FILE, and every window session's recording in the state folder). Input commands
// keep their own line (each runs one frame, or N + 2 for drag); plain frames between them
// are counted and written as one `frames N` line. Every line is flushed as soon as it is
// complete, so a crash leaves a script up to the last input, and the crash handler adds the
// frames still counted (pending_frames()). A line the file refuses (a full disk) ends the
// recording; close() and file() say so.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/core/output_file.h"

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts the script file at path (opened with the fopen mode); false if it can't be
    // opened. args are the options the replay needs (start scene, level, fps, seed...),
    // written as the `# args:` line that the end-to-end tests read. A max_bytes above 0
    // bounds the file: the line that would pass it is the last, a comment saying so.
    bool open(const std::string& path, const std::string& args = "", const char* mode = "w",
              uint64_t max_bytes = 0);
    // An input command (script syntax) that runs its own frames.
    void input(const std::string& command);
    // A command that runs no frame but changes what happens (set, quit).
    void line(const std::string& command);
    // n frames ran without input.
    void frames(int n) { pending_frames_.fetch_add(n, std::memory_order_relaxed); }
    // The frame about to run is a window's late one: a `late MS` line (to the microsecond)
    // makes the replay's frame as long.
    void late(uint32_t microseconds);
    // The screen's size before a frame: a change from the last size told is written as a
    // `screen W H` line (a window resize), so the replay lays the UI out the same way. The
    // first call only remembers (the `# args:` line holds the size the session began with).
    void screen(int width, int height);
    // Writes the frames still counted and closes the file; false if the recording could not
    // be written in full (reaching max_bytes is no failure).
    bool close();
    // The script file, with the reason a write to it failed, if one did.
    const OutputFile& file() const { return file_; }

    // For a crash handler (lock-free reads): the frames run since the last line written, and
    // whether the file ends short of the session (its bound, or a failed write).
    long long pending_frames() const { return pending_frames_.load(std::memory_order_relaxed); }
    bool stopped_short() const { return stopped_short_.load(std::memory_order_relaxed); }
    // The file's descriptor while it takes lines, else -1.
    int descriptor() const { return descriptor_.load(std::memory_order_relaxed); }

private:
    void flush_frames();
    void write(const std::string& text);

    OutputFile file_;
    std::atomic<long long> pending_frames_{0};
    std::atomic<bool> stopped_short_{false};
    std::atomic<int> descriptor_{-1};
    uint64_t written_ = 0, max_bytes_ = 0;
    int width_ = 0, height_ = 0;  // the screen last told; 0: none yet
};
