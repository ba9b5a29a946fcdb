#include "platform/core/log.h"

#include <algorithm>


DeveloperLog::~DeveloperLog() {
    if (file_) std::fclose(file_);
}

bool DeveloperLog::open_file(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void DeveloperLog::info(const std::string& text) { write(false, text); }
void DeveloperLog::error(const std::string& text) { write(true, text); }

void DeveloperLog::write(bool error, const std::string& text) {
    lines_.push_back({error, text});
    if (file_) {
        std::fprintf(file_, "%s%s\n", error ? "error: " : "", text.c_str());
        std::fflush(file_);  // the log must survive a crash right after the line
    }
    if (echo_ && (error || echo_info_)) std::fprintf(stderr, "%s%s\n", error ? "error: " : "", text.c_str());
}

bool DeveloperLog::contains(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

size_t DeveloperLog::count(const std::string& text) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}
