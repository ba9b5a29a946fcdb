// The README's key table is the control table: every row it lists is bound to exactly the
// keys and controller buttons it names, and nothing is bound that it does not list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/systems/control_binding.h"

namespace {

struct ReadmeRow {
    std::string what;
    std::string keyboard, controller;  // the cells as written
};

// The rows of the table whose header is "| Action | Keyboard and mouse | Game controller |".
std::vector<ReadmeRow> readme_key_table() {
    std::ifstream in(std::filesystem::path(SHIFTBOT_SOURCE_DIR) / "README.md");
    EXPECT_TRUE(in) << "README.md";
    std::vector<ReadmeRow> rows;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "| Action | Keyboard and mouse | Game controller |") {
            inside = true;
            std::getline(in, line);  // | --- | --- | --- |
            continue;
        }
        if (!inside) continue;
        if (line.empty() || line[0] != '|') break;
        std::vector<std::string> cells;
        std::stringstream cut(line.substr(1));
        for (std::string cell; std::getline(cut, cell, '|');) {
            const size_t from = cell.find_first_not_of(' '), to = cell.find_last_not_of(' ');
            cells.push_back(from == std::string::npos ? "" : cell.substr(from, to - from + 1));
        }
        EXPECT_EQ(cells.size(), 3u) << line;
        if (cells.size() == 3) rows.push_back({cells[0], cells[1], cells[2]});
    }
    return rows;
}

// The names a cell writes in backticks that are one word (key names; `pad H V` is not one).
std::set<std::string> key_names_in(const std::string& cell) {
    std::set<std::string> names;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string name = cell.substr(open + 1, close - open - 1);
        if (name.find(' ') == std::string::npos) names.insert(name);
        open = close;
    }
    return names;
}

std::set<std::string> names_of(const std::vector<KeyCode>& keys) {
    std::set<std::string> names;
    for (KeyCode key : keys) names.insert(key_name(key));
    return names;
}

TEST(ReadmeKeys, TheKeyTableIsTheControlTable) {
    const std::vector<ReadmeRow> readme = readme_key_table();
    ASSERT_FALSE(readme.empty()) << "no key table in README.md";
    std::set<std::string> listed;
    for (const ReadmeRow& row : readme) {
        SCOPED_TRACE(row.what);
        const ControlRow* bound = nullptr;
        for (const ControlRow& r : control_table())
            if (row.what == r.what) bound = &r;
        if (!bound) {
            // Only the pointer's row is not the table's: it names no key.
            EXPECT_EQ(row.what, "Touch a button, drag the on-screen stick") << "a README row the controls do not have";
            EXPECT_TRUE(key_names_in(row.keyboard).empty() && key_names_in(row.controller).empty());
            continue;
        }
        listed.insert(row.what);
        EXPECT_EQ(key_names_in(row.keyboard), names_of(bound->keys)) << row.keyboard;
        EXPECT_EQ(key_names_in(row.controller), names_of(bound->buttons)) << row.controller;
        const bool stick = row.controller.find("left stick (`pad H V`)") != std::string::npos;
        EXPECT_EQ(stick, bound->left_stick) << row.controller;
        // Every name reads back as the key it names, so a script can write it after `key`.
        for (const std::string& name : key_names_in(row.keyboard + row.controller))
            EXPECT_NE(key_from_name(name), KeyCode::None) << name;
    }
    for (const ControlRow& r : control_table()) EXPECT_TRUE(listed.count(r.what)) << "bound, not in README: " << r.what;
}

}  // namespace
