#pragma once
// The developer log: info and error lines, kept in order, copied to a file and to stderr.

#include <cstdio>
#include <string>
#include <vector>

struct LogLine {
    bool error = false;
    std::string text;
};

class DeveloperLog {
public:
    DeveloperLog() = default;
    ~DeveloperLog();

    void info(const std::string& text);
    void error(const std::string& text);

    // Copies every later line to path ("error: " before error lines); false if it can't open.
    bool open_file(const std::string& path);
    // Copies every later line to stderr (info lines too when include_info).
    void echo_to_stderr(bool enabled, bool include_info = true) {
        echo_ = enabled;
        echo_info_ = include_info;
    }
    // Every line written so far in this run.
    const std::vector<LogLine>& lines() const { return lines_; }
    // True if a line with exactly this text was written.
    bool contains(const std::string& text) const;
    // How many lines have exactly this text.
    size_t count(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    void write(bool error, const std::string& text);

    std::vector<LogLine> lines_;
    std::FILE* file_ = nullptr;
    bool echo_ = false;
    bool echo_info_ = true;
};
