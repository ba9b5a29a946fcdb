// libFuzzer target: what a link from a promotion document becomes on the way to the picture
// cache (promotion_package, promotion_download_link, promotion_cache_file, printable). The
// input's first byte splits the rest into the link and the end key. Whatever comes: a cache
// file is a plain file directly in the data folder, never anywhere else, and a link made fit
// for the log is one line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ads/PromotionLinks.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "download fuzz: %s\n", what);
    std::abort();
}

const std::filesystem::path& data_dir() {
    static const std::filesystem::path dir = [] {
        const char* scratch = std::getenv("SHIFTBOT_FUZZ_DIR");
        std::filesystem::path d = std::filesystem::path(scratch ? scratch : "/tmp") / "download-cache";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The configuration and the device are services of an engine: one for the whole run.
    static Engine engine;
    if (size == 0) return 0;
    device().data_dir = data_dir().string();
    const size_t split = 1 + (size > 1 ? data[0] % (size - 1) : 0);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view link = input.substr(1, split - 1);
    const std::string_view endkey = input.substr(split);

    const std::string shown = printable(link);
    if (shown.find('\n') != std::string::npos || shown.find('\r') != std::string::npos) fail("a log line break");

    promotion_download_link(link);
    const std::optional<std::string> package = promotion_package(link, endkey.empty() ? "&" : endkey);
    if (!package) return 0;
    std::string error;
    const std::optional<std::string> file = promotion_cache_file(*package, "_icon", error);
    if (!file) {
        if (error.empty()) fail("no cache file and no reason");
        return 0;
    }
    if (!is_safe_package_name(*package)) fail("a cache file for a package that is not safe");
    const std::filesystem::path path = std::filesystem::path(*file).lexically_normal();
    if (path.parent_path() != data_dir().lexically_normal()) fail("a cache file outside the data folder");
    return 0;
}
