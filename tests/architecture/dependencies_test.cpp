// Holds every #include of the sources under src/ to the rules in src/DEPENDENCIES.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rules = std::map<std::string, std::set<std::string>>;  // part -> parts it may include

// Reads lines of the form "part: other other" into a map from each part to the parts it may
// include. The error text is written only when the file can't be opened, so the caller passes in
// an empty string and tests it afterwards; the map is then empty as well.
Rules read_rules(const fs::path& file, std::string& error) {
    Rules rules;
    std::ifstream in(file);
    if (!in) error = "cannot read " + file.string();
    std::string line;
    while (std::getline(in, line)) {
        // The comment is cut off before the colon is looked for, so a colon inside a comment can't
        // turn that line into a rule.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream names(line.substr(0, colon)), allowed(line.substr(colon + 1));
        std::string part, other;
        names >> part;
        if (part.empty()) continue;
        // Indexing creates the entry even if nothing follows the colon, so "platform/core:" still
        // declares a part. A second line for the same part adds to its set and doesn't replace it.
        std::set<std::string>& may = rules[part];
        // Each part may include itself, which spares violations a special case for includes within
        // one part.
        may.insert(part);
        while (allowed >> other) may.insert(other);
    }
    return rules;
}

// The part a path under src/ belongs to: the longest part folder that holds it, or "".
std::string part_of(const Rules& rules, const std::string& path) {
    // The slash is part of the comparison, so a part "player" holds "player/Robot.h" but not
    // "players/Robot.h". With both "platform" and "platform/core" declared, "platform/core/log.h"
    // goes to the longer one.
    std::string best;
    for (const auto& [part, _] : rules)
        if (path.compare(0, part.size() + 1, part + "/") == 0 && part.size() > best.size()) best = part;
    return best;
}

// The target is the text between the quotes as written. It is looked up with part_of just like the
// file, so it too must be a path from src/: a bare "Robot.h" has no folder and belongs to no part.
struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string target;
};

// Scans the text line by line without preprocessing, so an include inside a switched-off #if block
// is held to the rules too.
std::vector<Include> project_includes(const fs::path& src) {
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        // The counter goes up in the loop header, so lines skipped with continue are counted and
        // the reported numbers match the file.
        for (int n = 1; std::getline(in, text); ++n) {
            const size_t start = text.find_first_not_of(" \t");
            if (start == std::string::npos || text.compare(start, 8, "#include") != 0) continue;
            const size_t open = text.find('"', start);
            // Without an opening quote the search is skipped, because npos + 1 wraps round to 0
            // and would search the line from its start.
            const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
            if (close == std::string::npos) continue;  // <system> headers are CMake's business
            // For #include "a/b.h" the quotes stand at 9 and 15, so the target is the 5 characters
            // from 10.
            found.push_back({fs::relative(entry.path(), src).generic_string(), n, text.substr(open + 1, close - open - 1)});
        }
    }
    // Directory iteration has no fixed order; sorting by file and then line keeps the report the
    // same from run to run.
    std::sort(found.begin(), found.end(), [](const Include& a, const Include& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return found;
}

// Every include that breaks the rules, one line each: "FILE:LINE: PART may not include TARGET".
std::vector<std::string> violations(const fs::path& src, const Rules& rules) {
    std::vector<std::string> broken;
    for (const Include& include : project_includes(src)) {
        const std::string from = part_of(rules, include.file);
        const std::string to = part_of(rules, include.target);
        const std::string where = "src/" + include.file + ":" + std::to_string(include.line) + ": ";
        // The including file is judged first, so a stray file gets this one message per include,
        // whatever it includes.
        if (from.empty())
            broken.push_back(where + "belongs to no part of src/DEPENDENCIES");
        else if (to.empty())
            broken.push_back(where + "includes \"" + include.target + "\", which belongs to no part");
        else if (!rules.at(from).count(to))
            broken.push_back(where + from + " may not include \"" + include.target + "\" (" + to + ")");
    }
    return broken;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// The macro must expand to a string literal, since "/src" is attached by literal concatenation.
const fs::path kSource = SHIFTBOT_SOURCE_DIR "/src";

TEST(Dependencies, EveryIncludeUnderSrcFollowsTheRules) {
    std::string error;
    const Rules rules = read_rules(kSource / "DEPENDENCIES", error);
    ASSERT_EQ(error, "");
    // With no rules every file would belong to no part, and the real cause would be buried under
    // one line per include.
    ASSERT_FALSE(rules.empty());
    const std::vector<std::string> broken = violations(kSource, rules);
    EXPECT_TRUE(broken.empty()) << joined(broken);
}

TEST(Dependencies, AForbiddenIncludeIsNamedWithItsFileAndLine) {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // and the removal clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("shiftbot-deps-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "platform/core");
    fs::create_directories(root / "player");
    std::ofstream(root / "DEPENDENCIES") << "platform/core:\nplayer: platform/core  # the game\n";
    std::ofstream(root / "platform/core/math.h") << "#pragma once\n#include <cmath>\n";
    std::ofstream(root / "player/Robot.h") << "#include \"platform/core/math.h\"\n";
    // The forbidden include is indented and on the second line, so both the whitespace skipping
    // and the line count are put to use.
    std::ofstream(root / "platform/core/log.cpp") << "// the engine\n  #include \"player/Robot.h\"\n";
    std::ofstream(root / "stray.cpp") << "#include \"platform/core/math.h\"\n";
    std::string error;
    const Rules rules = read_rules(root / "DEPENDENCIES", error);
    // The list is in sorted file order. The includes in math.h and Robot.h must not show up: one
    // is a system header, the other is allowed by the player rule.
    EXPECT_EQ(violations(root, rules),
              (std::vector<std::string>{
                  "src/platform/core/log.cpp:2: platform/core may not include \"player/Robot.h\" (player)",
                  "src/stray.cpp:1: belongs to no part of src/DEPENDENCIES",
              }));
    fs::remove_all(root);
}

}  // namespace
