/*
 * Keeps every log line in memory and copies it to an optional file and, if switched on, to stderr.
 * Both severities meet in write(), and the Debug functions turn their values into text for the
 * current engine's log.
 */
#include "platform/log.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/text_format.h"

DeveloperLog::~DeveloperLog() {
    if (file_) std::fclose(file_);
}

// Replaces any file already open and empties an existing one at path. Earlier lines are not copied
// into it; if opening fails, lines are still kept in memory.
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
    // Errors need only echo_; other lines need echo_info_ as well.
    if (echo_ && (error || echo_info_)) std::fprintf(stderr, "%s%s\n", error ? "error: " : "", text.c_str());
}

// Compares whole lines without the "error: " prefix, which is added only on output: "door" does
// not find "door open".
bool DeveloperLog::contains(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

size_t DeveloperLog::count(const std::string& text) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

namespace Debug {
void log(const std::string& text) { Engine::current().log().info(text); }
void log(const char* text) { Engine::current().log().info(text); }
void log(const GameObject* object) { Engine::current().log().info(object ? object->name() : "Null"); }
void log(int value) { Engine::current().log().info(std::to_string(value)); }
void log(float value) { Engine::current().log().info(format_float(value)); }
void log_error(const std::string& text) { Engine::current().log().error(text); }
}  // namespace Debug
