// libFuzzer target: the configuration reader (Config::load_text). Any text gives either a
// configuration or exactly one error line and the defaults; every error line is one line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/scene/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The configuration and the device are services of an engine: one for the whole run.
    static Engine engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DeveloperLog log;
    const bool read = Config::load_text(text, "fuzz.toml", &log);
    if (!read && log.written() != 1) std::abort();
    for (const LogLine& line : log.lines()) {
        if (line.error && line.text.find_first_of("\r\n") == std::string::npos) continue;
        std::fprintf(stderr, "not one error line: \"%s\"\n", line.text.c_str());
        std::abort();
    }
    Config::reset();
    return 0;
}
