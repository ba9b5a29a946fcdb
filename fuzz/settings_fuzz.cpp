// libFuzzer target: the settings store's open and check. The input is the store file as
// the game finds it in its data folder. Whatever it holds: at most one error line, itself
// one line; a file moved aside is kept byte for byte; the store takes and returns a write;
// and the next open of the same folder is clean and still has that write.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/io/settings.h"

namespace fs = std::filesystem;

namespace {
// A folder of this process's own: SHIFTBOT_FUZZ_DIR (scripts/fuzz makes one and removes it),
// else one on a memory file system where there is one (the store syncs every write).
const fs::path& folder() {
    static const fs::path path = [] {
        const char* given = std::getenv("SHIFTBOT_FUZZ_DIR");
        const fs::path base = given && *given ? fs::path(given)
                              : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                             : fs::temp_directory_path();
        fs::path p = base / ("shiftbot-settings-fuzz-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return path;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool one_line(const DeveloperLog& log) {
    bool ok = log.written() <= 1;
    for (const LogLine& line : log.lines())
        ok = ok && line.error && line.text.find_first_of("\r\n") == std::string::npos;
    return ok;
}

[[noreturn]] void fail(const char* what, const DeveloperLog& log) {
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    for (const LogLine& line : log.lines()) std::fprintf(stderr, "  log: \"%s\"\n", line.text.c_str());
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove_all(entry.path(), ec);
    const fs::path store_path = folder() / "settings.db";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(store_path, std::ios::binary) << bytes;

    bool reopen = false;
    {
        DeveloperLog log;
        SettingsStore store(store_path.string(), &log);
        if (!one_line(log)) fail("not at most one error line of one line", log);
        if (!store.moved_aside_to().empty() && read_bytes(store.moved_aside_to()) != bytes)
            fail("the file moved aside is not the file found", log);
        const uint64_t opening_lines = log.written();
        (void)store.get_int("Tank1");
        (void)store.get_string("GameId");
        store.set_int("FuzzKey", 7);
        if (store.get_int("FuzzKey") != 7) fail("a write is not read back", log);
        // A write the file refused was said; then there is nothing to find next time.
        reopen = store.persistent() && log.written() == opening_lines;
    }
    if (reopen) {
        DeveloperLog log;
        SettingsStore again(store_path.string(), &log);
        if (log.written() != 0) fail("the next open is not clean", log);
        if (again.get_int("FuzzKey") != 7) fail("the write is gone in the next open", log);
    }
    return 0;
}
