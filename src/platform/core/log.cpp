#include "platform/core/log.h"

#include <cstdio>

namespace {
// Room for every message the game has, with its numbers, many times over.
constexpr size_t kTalliedTexts = 8192;
constexpr size_t kTalliedBytes = 1 << 20;
}  // namespace

DeveloperLog::DeveloperLog() : tally_(kTalliedTexts, kTalliedBytes) {}

bool DeveloperLog::open_file(const std::string& path) {
    file_ = &own_file_;
    return own_file_.open(path, "w");
}

void DeveloperLog::info(const std::string& text) { write(false, text); }
void DeveloperLog::error(const std::string& text) { write(true, text); }

void DeveloperLog::write(bool error, const std::string& text) {
    recent_.push({error, text});
    tally_.add(text);
    // Flushed line by line: the log must survive a crash right after the line.
    if (file_->is_open()) file_->write_line(error ? "error: " : "", text);
#ifdef __EMSCRIPTEN__
    // A page has no log file nor terminal: its console is the log, info lines (analytics,
    // promotion) on its standard output and errors on its warnings.
    if (echo_) std::fprintf(error ? stderr : stdout, "%s%s\n", error ? "error: " : "", text.c_str());
#else
    if (echo_ && (error || echo_info_)) std::fprintf(stderr, "%s%s\n", error ? "error: " : "", text.c_str());
#endif
}

void DeveloperLog::clear() {
    recent_.clear();
    tally_.clear();
}
