/*
 * Keeps the script in play order by writing the frames counted so far ahead of each command, so
 * that count is the one thing held back from the file.
 */
#include "app/InputRecorder.h"

InputRecorder::~InputRecorder() { close(); }

bool InputRecorder::open(const std::string& path, const std::string& args) {
    close();
    if (!file_.open(path, "w")) return false;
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

void InputRecorder::screen(int width, int height) {
    if (width == width_ && height == height_) return;
    const bool first = width_ == 0;
    width_ = width;
    height_ = height;
    // Going through line() puts the frames run at the old size ahead of the resize.
    if (!first) line("screen " + std::to_string(width) + " " + std::to_string(height));
}

bool InputRecorder::close() {
    // The frames after the last command exist only in the counter until here.
    if (file_.is_open()) flush_frames();
    pending_frames_ = 0;
    return file_.close();
}

void InputRecorder::flush_frames() {
    if (pending_frames_ == 0) return;
    const long long n = pending_frames_;
    pending_frames_ = 0;
    write("frames " + std::to_string(n));
}

void InputRecorder::write(const std::string& text) {
    file_.write_line({}, text);
}
