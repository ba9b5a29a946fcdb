/*
 * Turns the session into script lines in playing order: the command methods pass through
 * flush_frames before writing their own text, so frames counted since the last line land ahead of
 * the command that followed them. All text leaves through write, which keeps the size bound; when
 * it ends the recording it sets stopped_short_ and takes back descriptor_, both of which a crash
 * handler reads.
 */
#include "app/InputRecorder.h"

#include <cstdio>

InputRecorder::~InputRecorder() { close(); }

bool InputRecorder::open(const std::string& path, const std::string& args, const char* mode, uint64_t max_bytes) {
    close();
    stopped_short_ = false;
    written_ = 0;
    max_bytes_ = max_bytes;
    width_ = height_ = 0;
    if (!file_.open(path, mode)) return false;
    descriptor_ = file_.descriptor();
    write("# Recorded by shiftbot --record; replay with the options below and --script FILE.");
    write("# args: " + args);
    return true;  // a header the file refused is the file's error, reported with the rest
}

void InputRecorder::input(const std::string& command) {
    flush_frames();
    write(command);
}

void InputRecorder::line(const std::string& command) {
    flush_frames();
    write(command);
}

void InputRecorder::late(uint32_t microseconds) {
    char text[32];
    // The remainder is padded to three digits: 16005 microseconds gives "late 16.005", where an
    // unpadded 5 would read as half a millisecond.
    std::snprintf(text, sizeof text, "late %u.%03u", microseconds / 1000, microseconds % 1000);
    line(text);
}

void InputRecorder::screen(int width, int height) {
    if (width == width_ && height == height_) return;
    const bool first = width_ == 0;
    width_ = width;
    height_ = height;
    if (!first) line("screen " + std::to_string(width) + " " + std::to_string(height));
}

bool InputRecorder::close() {
    if (file_.is_open()) flush_frames();
    descriptor_ = -1;
    pending_frames_ = 0;
    return file_.close();
}

void InputRecorder::flush_frames() {
    const long long n = pending_frames_.exchange(0, std::memory_order_relaxed);
    if (n > 0) write("frames " + std::to_string(n));
}

void InputRecorder::write(const std::string& text) {
    if (!file_.is_open()) return;
    constexpr const char* kBound = "# The recording stops here: it reached its size bound.";
    // Room for the closing comment and its newline (55 bytes) is held back: with a bound of 1000,
    // a line goes in only if it ends by byte 945.
    if (max_bytes_ > 0 && written_ + text.size() + 1 + std::char_traits<char>::length(kBound) + 1 > max_bytes_) {
        // The session goes on unrecorded; a crash now would not replay, and says so.
        stopped_short_ = true;
        descriptor_ = -1;
        file_.write_line({}, kBound);
        file_.close();
        return;
    }
    written_ += text.size() + 1;
    if (!file_.write_line({}, text)) {
        stopped_short_ = true;
        descriptor_ = -1;
    }
}
