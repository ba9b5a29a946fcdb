// libFuzzer target: the input-script reader (ScriptRunner::check, which reads every line as
// a run would before its first command). Any text either passes or fails with one line of
// bounded length, and every line that splits into words writes back to a line that splits
// into the same words.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScriptResult result = ScriptRunner::check(text);
    if (!result.ok && (result.message.find('\n') != std::string::npos || result.message.size() > 400)) {
        std::fprintf(stderr, "not one short line: \"%s\"\n", result.message.c_str());
        std::abort();
    }

    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        std::vector<ScriptWord> words, again;
        std::string error;
        if (!split_script_line(line, words, error)) continue;
        const std::string joined = join_script_words(words);
        if (!split_script_line(joined, again, error) || again.size() != words.size()) std::abort();
        for (size_t i = 0; i < words.size(); ++i) {
            if (again[i].text != words[i].text) std::abort();
            if (words[i].quoted && !again[i].quoted) std::abort();  // a text stays a text
        }
    }
    return 0;
}
