#include "app/InputRecorder.h"

InputRecorder::~InputRecorder() { close(); }

bool InputRecorder::open(const std::string& path, const std::string& args) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    write("# Recorded by shiftbot --record; replay with the options below and --script FILE.");
    write("# args: " + args);
    return true;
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
    if (!first) line("screen " + std::to_string(width) + " " + std::to_string(height));
}

void InputRecorder::close() {
    if (!file_) return;
    flush_frames();
    std::fclose(file_);
    file_ = nullptr;
}

void InputRecorder::flush_frames() {
    if (pending_frames_ == 0) return;
    const long long n = pending_frames_;
    pending_frames_ = 0;
    write("frames " + std::to_string(n));
}

void InputRecorder::write(const std::string& text) {
    if (!file_) return;
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
}
