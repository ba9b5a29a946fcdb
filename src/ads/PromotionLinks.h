#pragma once
// Promotion links and the picture cache they name.
//
// A promotion link is a URL whose last path segment is the promoted app's package name, a
// dot and an extension: https://host/pictures/com.example.game.png. Its picture is fetched
// from the link without that segment, or from the whole link when it ends in "dl=1". The
// picture is cached in the cache folder as PACKAGE + marker + ".png" ("#icon" for icons, "%fulladd" for
// full-screen pictures), bytes as received, and not fetched again while it stays there: only
// what decodes as a picture is kept, and the cache holds at most `[promotion] cache_bytes`,
// the least recently used leaving first.
//
// Links come from documents on the network, so nothing here trusts them: a cache file name
// is made only from a package of letters, digits, '.', '_' and '-' (no "..", no path, no
// control characters), and downloads are bounded by the configured size and time-out.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/web_request.h"

// The package a link names: its last path segment up to its last endkey. None if the link
// has no "/" or no endkey at all, or its last segment has no endkey.
std::optional<std::string> promotion_package(std::string_view link, std::string_view endkey);
// Where a link's picture is downloaded from: the whole link if it ends in "dl=1", otherwise
// the link up to its last "/". None for a link without "/".
std::optional<std::string> promotion_download_link(std::string_view link);

// Whether a package can name a cache file: 1 to 128 of letters, digits, '.', '_' and '-',
// starting with a letter or digit, without "..".
bool is_safe_package_name(std::string_view package);
// The cache file of package and marker in the cache folder; none (with the reason in error)
// if there is no data folder or the package or marker could name anything but a plain file
// in it.
std::optional<std::string> promotion_cache_file(std::string_view package, std::string_view marker, std::string& error);

// The folder the picture cache lives in ("" : none).
const std::string& promotion_cache_folder();
// True if the cache file is there, a plain file; it counts as used now. A link found in its
// place is removed, never followed.
bool promotion_cache_has(const std::string& path);
// The cache file's bytes, never through a link; none (with the reason in error) if it can't
// be read or is larger than max_bytes. It counts as used now.
std::optional<std::vector<unsigned char>> read_promotion_cache(const std::string& path, size_t max_bytes,
                                                              std::string& error);
// Writes bytes as the cache file: into a temporary file that this call creates (never one
// that was there, never through a link), relative to the folder opened without following a
// link, renamed into place, so a cut-off write never leaves a picture that would be trusted.
// Then the cache is trimmed to max_bytes. False with the reason.
bool write_promotion_cache(const std::string& path, std::span<const unsigned char> bytes, size_t max_bytes,
                           std::string& error);
// Removes the least recently used cache files of folder until they take at most max_bytes
// (never keep, the file just written), and every link and leftover temporary file.
void trim_promotion_cache(const std::string& folder, size_t max_bytes, const std::string& keep = "");

// The limits of a promotion download from the configuration: its time-out, the size of a
// document or of a picture, no file URLs and only public addresses unless the configuration
// allows local ones (the links come from outside).
WebRequestOptions promotion_document_options();
WebRequestOptions promotion_picture_options();

// The steps the loader and the icons share, each writing its own error line on failure:
// The cache file of the picture a link names under marker; none if the link names no
// package or one that can't name a file.
std::optional<std::string> promotion_cache_file_for(const std::string& link, const std::string& marker);
// Starts downloading the picture of a link, within the picture limits.
std::shared_ptr<WebRequest> fetch_promotion_picture(const std::string& link);
// True if a finished download succeeded.
bool promotion_download_succeeded(const WebRequest& request);
// Keeps a successful download's bytes as the cache file if they decode as a picture; false
// (with an error line) if not, or if they can't be written.
bool cache_promotion_picture(const WebRequest& request, const std::string& file);

// Text from outside made fit for one log line: control characters written as \xNN, and cut
// after max_length characters with "...".
std::string printable(std::string_view text, size_t max_length = 160);
