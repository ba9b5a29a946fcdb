/*
 * Wraps one stdio stream, where a null pointer means closed and makes later writes return false. A
 * failed write goes through fail(), which closes the stream at once. The failure flag and reason
 * outlast that, so close() can still report them until open() resets both.
 */
#include "platform/core/output_file.h"

#include <cerrno>
#include <cstring>

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
}

bool OutputFile::open(const std::string& path, const char* mode) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    error_.clear();
    write_failed_ = false;
    errno = 0;
    file_ = std::fopen(path.c_str(), mode);
    if (!file_) {
        error_ = errno ? std::strerror(errno) : "cannot open";
        return false;
    }
    return true;
}

bool OutputFile::write_line(std::string_view prefix, std::string_view text, bool line_break) {
    if (!file_) return false;
    // Cleared so that an older error cannot pass for this one's reason; if it stays 0, fail()
    // reports EIO.
    errno = 0;
    auto put = [&](std::string_view piece) {
        return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), file_) == piece.size();
    };
    const bool written = put(prefix) && put(text) &&
                         (!line_break || std::fputc('\n', file_) != EOF);
    if (!written || std::fflush(file_) != 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool OutputFile::close() {
    // After fail() the stream is already gone, yet this still returns false.
    if (!file_) return !failed();
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    // Saved before fclose can change errno; a flush error takes precedence.
    const int flush_errno = errno;
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        const int reason = !flushed ? flush_errno : errno;
        if (!write_failed_) error_ = std::strerror(reason ? reason : EIO);
        write_failed_ = true;
        return false;
    }
    return !failed();
}

void OutputFile::fail(int error_number) {
    error_ = std::strerror(error_number ? error_number : EIO);
    write_failed_ = true;
    // What follows a failed write would leave gaps in the file: stop writing instead.
    std::fclose(file_);
    file_ = nullptr;
}
