#pragma once
// A text file that the run writes as it goes (--log, --events, --ads, --links, --record):
// every write is flushed at once, so the file is complete up to the last line even if the
// game dies right after it. A write that fails (a full disk, /dev/full) is not ignored: the
// first failure is kept as error(), the file is closed and nothing more is written, so the
// program can say so and end with a failing exit code instead of leaving a short file
// behind in silence.

#include <cstdio>
#include <string>
#include <string_view>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens path with the fopen mode ("w" starts the file anew, "a" appends); false, with
    // error() set, if it can't. Any file open before is closed first.
    bool open(const std::string& path, const char* mode = "w");
    // Writes text and flushes it; false once a write has failed (this one or an earlier).
    bool write(std::string_view text) { return write_line({}, text, false); }
    // Writes prefix, text and a line break, then flushes; false as write().
    bool write_line(std::string_view prefix, std::string_view text, bool line_break = true);
    // Closes the file; false if closing, or any write since open, failed.
    bool close();

    bool is_open() const { return file_ != nullptr; }
    // The open file's descriptor (-1 if none): every complete line has reached it, so a
    // crash handler may append to it with write().
    int descriptor() const { return file_ ? fileno(file_) : -1; }
    const std::string& path() const { return path_; }
    // "" while every write has reached the file; otherwise why it stopped ("No space left
    // on device") or why it could not be opened. Kept after close, until the next open.
    const std::string& error() const { return error_; }
    // True once a write or the close failed (not when the file could not be opened at all).
    bool failed() const { return write_failed_; }

private:
    void fail(int error_number);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    bool write_failed_ = false;
};
