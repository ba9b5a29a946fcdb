#include "ads/PromotionLinks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kMaxPackageLength = 128;

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A marker joins the package in one file name: it may not bring a separator or a control
// character of its own.
bool is_safe_marker(std::string_view marker) {
    for (const char c : marker)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return marker.size() <= 32;
}
}  // namespace

std::optional<std::string> promotion_package(std::string_view link, std::string_view endkey) {
    if (link.find('/') == std::string_view::npos || link.find(endkey) == std::string_view::npos) return std::nullopt;
    const std::string_view segment = link.substr(link.rfind('/') + 1);
    const size_t end = segment.rfind(endkey);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(segment.substr(0, end));
}

std::optional<std::string> promotion_download_link(std::string_view link) {
    if (link.size() >= 4 && link.substr(link.size() - 4) == "dl=1") return std::string(link);
    const size_t slash = link.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(link.substr(0, slash));
}

bool is_safe_package_name(std::string_view package) {
    if (package.empty() || package.size() > kMaxPackageLength || !is_letter_or_digit(package.front())) return false;
    for (const char c : package)
        if (!is_letter_or_digit(c) && c != '.' && c != '_' && c != '-') return false;
    return package.find("..") == std::string_view::npos;
}

std::optional<std::string> promotion_cache_file(std::string_view package, std::string_view marker, std::string& error) {
    const std::string& folder = Paths::cache_dir();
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
    return folder + "/" + std::string(package) + std::string(marker) + ".png";
}

bool promotion_cache_has(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::vector<unsigned char>> read_promotion_cache(const std::string& path, size_t max_bytes,
                                                              std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return std::nullopt;
    }
    if (size > max_bytes) {
        error = path + " is larger than the limit of " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool write_promotion_cache(const std::string& path, std::span<const unsigned char> bytes, std::string& error) {
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        error = "cannot write " + part + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int saved_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + part + ": " + std::strerror(written ? errno : saved_errno);
        std::remove(part.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) {
        error = "cannot move " + part + " into place: " + ec.message();
        std::remove(part.c_str());
        return false;
    }
    return true;
}

WebRequestOptions promotion_document_options() {
    const PromotionConfig& config = Config::get().promotion;
    return {config.timeout_seconds, config.max_document_bytes, false, !config.allow_local_addresses};
}

WebRequestOptions promotion_picture_options() {
    const PromotionConfig& config = Config::get().promotion;
    return {config.timeout_seconds, config.max_picture_bytes, false, !config.allow_local_addresses};
}

std::optional<std::string> promotion_cache_file_for(const std::string& link, const std::string& marker) {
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
    if (!write_promotion_cache(file, request.bytes(), error)) {
        Debug::log_error("promotion picture not cached: " + error);
        return false;
    }
    return true;
}

std::string printable(std::string_view text, size_t max_length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == max_length) {
            out += "...";
            break;
        }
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
