/*
 * Turns promotion links into package names, download addresses and cache file paths, and keeps the
 * downloaded pictures in a bounded folder on disk. A link yields a package, the package and a
 * marker yield a path, and that path is then looked up, read or written. A download is checked to
 * be a picture before it is stored, and each successful write trims the folder to its limit. File
 * modification times serve as the record of last use, shared by lookups, reads and trimming. Text
 * taken from links goes through printable before it is logged.
 */
#include "ads/PromotionLinks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/pictures.h"

namespace {
constexpr size_t kMaxPackageLength = 128;

// Compares plain ASCII ranges, so the locale has no say and bytes above 0x7f are refused.
bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A marker joins the package in one file name: it may not bring a separator or a control
// character of its own.
bool is_safe_marker(std::string_view marker) {
    for (const char c : marker)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // An empty marker passes; the file is then named by the package alone.
    return marker.size() <= 32;
}
}  // namespace

namespace {
// Folder entries the cache made: "PACKAGE" + marker + ".png", and their temporary files.
bool is_cache_name(std::string_view name) {
    auto ends = [&](std::string_view tail) { return name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail; };
    // A package name that passed is_safe_package_name holds neither sign, so the first one found
    // begins the marker. "com.a#1.png" counts as a cache file; "photo.png" and "#1.png" do not,
    // and trimming leaves them alone.
    const size_t marker = name.find_first_of("#%");
    return marker != std::string_view::npos && marker > 0 && (ends(".png") || ends(".png.part"));
}

// The cache's folder opened without following a link, or -1 with the reason.
int open_folder(const std::string& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) error = "cannot open the cache folder " + folder + ": " + std::strerror(errno);
    return fd;
}

// Closes its descriptor on every way out of a function, for a folder or a single file. A copy
// would close the same descriptor twice, so keep one holder for each.
struct FolderFd {
    int fd;
    ~FolderFd() {
        if (fd >= 0) ::close(fd);
    }
};

// "/a/b.png" gives "/a" and "b.png", "/b.png" gives "/" and "b.png", and a bare "b.png" gives "."
// so that the folder can still be opened.
void split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Null times mean now. Trimming sorts by the modification time set here; a failure is ignored and
// only leaves the file looking older.
void mark_used(const std::string& path) { utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW); }
}  // namespace

const std::string& promotion_cache_folder() { return Paths::cache_dir(); }

std::optional<std::string> promotion_package(std::string_view link, std::string_view endkey) {
    if (link.find('/') == std::string_view::npos || link.find(endkey) == std::string_view::npos) return std::nullopt;
    // With endkey ".", "host/x/com.a.b.png" has the last segment "com.a.b.png", which is cut at
    // its last dot to "com.a.b".
    const std::string_view segment = link.substr(link.rfind('/') + 1);
    const size_t end = segment.rfind(endkey);
    // The earlier test accepts endkey anywhere in the link; here it may turn out to lie only
    // before the last slash.
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(segment.substr(0, end));
}

// A link ending in "dl=1" is used whole. Any other loses its last segment, which only carries the
// package name: "host/p/com.a.png" is fetched from "host/p". Without a slash there is nothing to
// fetch.
std::optional<std::string> promotion_download_link(std::string_view link) {
    if (link.size() >= 4 && link.substr(link.size() - 4) == "dl=1") return std::string(link);
    const size_t slash = link.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(link.substr(0, slash));
}

bool is_safe_package_name(std::string_view package) {
    // The first character rule also keeps out names that start with a dot or a dash.
    if (package.empty() || package.size() > kMaxPackageLength || !is_letter_or_digit(package.front())) return false;
    for (const char c : package)
        if (!is_letter_or_digit(c) && c != '.' && c != '_' && c != '-') return false;
    return package.find("..") == std::string_view::npos;
}

std::optional<std::string> promotion_cache_file(std::string_view package, std::string_view marker, std::string& error) {
    const std::string& folder = promotion_cache_folder();
    if (folder.empty()) {
        error = "no data folder to cache promotion pictures in";
        return std::nullopt;
    }
    if (!is_safe_package_name(package)) {
        error = "package \"" + printable(package) + "\" can't name a cache file";
        return std::nullopt;
    }
    if (!is_safe_marker(marker)) {
        error = "marker \"" + printable(marker) + "\" can't be part of a cache file name";
        return std::nullopt;
    }
    // Package "com.a" with marker "#1" becomes "com.a#1.png" directly in the folder, since neither
    // part can hold a slash.
    return folder + "/" + std::string(package) + std::string(marker) + ".png";
}

bool promotion_cache_has(const std::string& path) {
    struct stat info {};
    // lstat describes the entry itself, so a link is seen as a link and not as its target.
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        // Never read through: whatever it points at is not ours.
        ::unlink(path.c_str());
        return false;
    }
    if (!S_ISREG(info.st_mode)) return false;
    mark_used(path);
    return true;
}

std::optional<std::vector<unsigned char>> read_promotion_cache(const std::string& path, size_t max_bytes,
                                                              std::string& error) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe; the file type
    // check below then turns it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because the unlink may overwrite errno.
        const int why = errno;
        if (why == ELOOP) ::unlink(path.c_str());
        error = "cannot read " + path + ": " + (why == ELOOP ? "it is a link (removed)" : std::strerror(why));
        return std::nullopt;
    }
    FolderFd file{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file examined is the very one read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a file";
        return std::nullopt;
    }
    // Tested before the buffer is made, so the file's size can't force an allocation beyond
    // max_bytes.
    if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
        error = path + " is larger than the limit of " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 means the file became shorter after its size was taken; a partial picture
        // is never returned.
        if (n <= 0) {
            error = "cannot read " + path;
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    futimens(fd, nullptr);  // used now: the last to leave the cache
    return bytes;
}

void trim_promotion_cache(const std::string& folder, size_t max_bytes, const std::string& keep) {
    std::string error;
    const int fd = open_folder(folder, error);
    if (fd < 0) return;
    // On success the directory stream owns fd, and closedir is then the only close. On failure fd
    // still has to be closed here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    struct Entry {
        std::string name;
        size_t size;
        timespec used;
    };
    std::vector<Entry> entries;
    size_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!is_cache_name(name)) continue;
        struct stat info {};
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Links and leftovers of a write cut short are never the cache's.
        const bool part = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        if (S_ISLNK(info.st_mode) || (part && S_ISREG(info.st_mode))) {
            unlinkat(fd, name.c_str(), 0);
            continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
        entries.push_back({name, static_cast<size_t>(info.st_size), info.st_mtim});
        total += static_cast<size_t>(info.st_size);
    }
    // Least recently used first; nanoseconds decide between files used within the same second.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const Entry& entry : entries) {
        // With a limit of 100 and sizes 40, 30 and 50 from oldest to newest, the total of 120
        // drops to 80 after the first removal and the loop ends.
        if (total <= max_bytes) break;
        // The kept file still counts towards the total, so older and newer files alike may go to
        // make room for it.
        if (entry.name == keep) continue;
        if (unlinkat(fd, entry.name.c_str(), 0) == 0) total -= entry.size;
    }
    closedir(dir);  // closes fd
}

bool write_promotion_cache(const std::string& path, std::span<const unsigned char> bytes, size_t max_bytes,
                           std::string& error) {
    // Trimming spares the file just written, so one larger than the bound would hold the folder
    // over its limit.
    if (bytes.size() > max_bytes) {
        error = "a picture of " + std::to_string(bytes.size()) + " bytes is larger than the cache's bound of " +
                std::to_string(max_bytes) + " bytes";
        return false;
    }
    std::string folder, name;
    split(path, folder, name);
    // The cache folder is made by its first picture (a new player's has none yet); a link in
    // its place is still refused by the open.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) std::filesystem::create_directories(folder, ec);
    // An error while creating the folder is not reported there; this open fails in that case and
    // gives the reason.
    const int dir = open_folder(folder, error);
    if (dir < 0) return false;
    FolderFd held{dir};
    // Made here and now, by this run alone: never a file or a link that was there before.
    const std::string part = name + ".part";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir, part.c_str(), flags, 0644);
    // O_EXCL fails on a leftover from a write cut short. It is removed and the creation tried once
    // more.
    if (fd < 0 && errno == EEXIST && unlinkat(dir, part.c_str(), 0) == 0) fd = openat(dir, part.c_str(), flags, 0644);
    if (fd < 0) {
        error = "cannot write " + folder + "/" + part + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is given as the reason.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing can bring up a delayed write error, so it counts as a failure too, but an earlier
    // one keeps its place as the reason.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    // The rename replaces the old file in one step, so a reader finds either the former picture or
    // the complete new one, never a half-written file.
    if (failure == 0 && renameat(dir, part.c_str(), dir, name.c_str()) != 0) {
        error = "cannot move " + folder + "/" + part + " into place: " + std::strerror(errno);
        unlinkat(dir, part.c_str(), 0);
        return false;
    }
    if (failure != 0) {
        error = "cannot write " + folder + "/" + part + ": " + std::strerror(failure);
        unlinkat(dir, part.c_str(), 0);
        return false;
    }
    trim_promotion_cache(folder, max_bytes, name);
    return true;
}

WebRequestOptions promotion_document_options() {
    const PromotionConfig& config = Config::get().promotion;
    return {config.timeout_seconds, config.max_document_bytes, false, !config.allow_local_addresses};
}

// Differs from the document options only in its byte limit. Both read the configuration at each
// call.
WebRequestOptions promotion_picture_options() {
    const PromotionConfig& config = Config::get().promotion;
    return {config.timeout_seconds, config.max_picture_bytes, false, !config.allow_local_addresses};
}

std::optional<std::string> promotion_cache_file_for(const std::string& link, const std::string& marker) {
    // The last dot of the last segment ends the package, so a file extension is dropped and a
    // segment without a dot names none.
    const std::optional<std::string> package = promotion_package(link, ".");
    if (!package) {
        Debug::log_error("promotion link \"" + printable(link) + "\" names no package");
        return std::nullopt;
    }
    std::string error;
    std::optional<std::string> file = promotion_cache_file(*package, marker, error);
    if (!file) Debug::log_error("promotion link \"" + printable(link) + "\": " + error);
    return file;
}

std::shared_ptr<WebRequest> fetch_promotion_picture(const std::string& link) {
    // A link without a download address fails like any other download, in the next frame.
    return Engine::current().service<WebRequests>().get_bytes(promotion_download_link(link).value_or(""),
                                                             promotion_picture_options());
}

bool promotion_download_succeeded(const WebRequest& request) {
    if (request.succeeded()) return true;
    Debug::log_error("cannot download promotion picture \"" + printable(request.url()) + "\": " + request.error());
    return false;
}

bool cache_promotion_picture(const WebRequest& request, const std::string& file) {
    std::string error;
    // Only a picture is kept: anything else would stand for it at every later launch.
    const std::vector<unsigned char> bytes(request.bytes().begin(), request.bytes().end());
    // Decoding serves only as a test: the pixels are dropped and the bytes are stored as they were
    // downloaded.
    if (!decode_picture(bytes, error)) {
        Debug::log_error("promotion picture \"" + printable(request.url()) + "\" not cached: not a picture (" + error + ")");
        return false;
    }
    if (!write_promotion_cache(file, request.bytes(), Config::get().promotion.cache_bytes, error)) {
        Debug::log_error("promotion picture not cached: " + error);
        return false;
    }
    return true;
}

std::string printable(std::string_view text, size_t max_length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // max_length counts characters of the input, not of the output, where an escape takes
        // four. With a limit of 3, "ab", a line feed and "cd" become "ab\x0A...". A text of
        // exactly max_length gets no dots.
        if (i == max_length) {
            out += "...";
            break;
        }
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
