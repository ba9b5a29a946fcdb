/*
 * Turns a line of script text into a checked command, and words back into text. split_script_line
 * cuts the line into words and remembers which were quoted; parse_script_command then narrows the
 * table rows by first word, second word and word count, and reads the arguments by their kinds.
 * The quoted flag matters all the way through, since command words, numbers and choices are
 * refused in quotes. Reading functions that return a string use an empty one for success, and
 * otherwise a message meant for the script's writer.
 */
#include "platform/systems/script_grammar.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "platform/core/text_format.h"

// ---- Words --------------------------------------------------------------------------------

bool split_script_line(const std::string& line, std::vector<ScriptWord>& words, std::string& error) {
    // Clearing lets a caller reuse one vector for many lines. After an error it still holds the
    // words read before the fault.
    words.clear();
    size_t i = 0;
    const size_t n = line.size();
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && is_space(line[i])) ++i;
        // Tested only where a word begins, which is why a # further inside a bare word is kept.
        if (i >= n || line[i] == '#') break;
        ScriptWord word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes just a quote or another backslash. Before any other
                // character it is kept, so \n in quotes stays two characters.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    word.text += line[i++];
                    continue;
                }
                word.text += c;
            }
            // Tells a closing quote at the very end of the line from a line that ran out. An empty
            // pair of quotes is closed and yields an empty word.
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // A # may touch the closing quote: "a"#b gives the word a, and the next round takes
            // the rest as a comment.
            if (i < n && !is_space(line[i]) && line[i] != '#') {
                error = "a space must follow a closing quote";
                return false;
            }
        } else {
            while (i < n && !is_space(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word; put the whole word in quotes";
                    return false;
                }
                word.text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::string join_script_words(const std::vector<ScriptWord>& words) {
    std::string out;
    for (const ScriptWord& word : words) {
        if (!out.empty()) out += ' ';
        // A quoted word stays quoted even if it doesn't need it, because "5" in quotes is a text
        // and bare 5 is a number. An empty word would vanish without quotes.
        const bool needs_quotes = word.quoted || word.text.empty() ||
                                  word.text.find_first_of(" \t\r\n\"#\\") != std::string::npos;
        if (!needs_quotes) {
            out += word.text;
            continue;
        }
        out += '"';
        for (char c : word.text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::string quoted_script_word(const std::string& text) { return join_script_words({{text, true}}); }

// ---- The table's shorthands ---------------------------------------------------------------

ScriptArg word_arg(const char* name) { return {name, ScriptArg::Kind::Word}; }
ScriptArg key_arg(const char* name) { return {name, ScriptArg::Kind::Key}; }
ScriptArg whole_arg(const char* name, double min, double max, const char* rule) {
    return {name, ScriptArg::Kind::Whole, min, max, "", rule};
}
ScriptArg number_arg(const char* name, double min, double max, const char* rule) {
    return {name, ScriptArg::Kind::Number, min, max, "", rule};
}
// Without a range of its own, a number may lie from minus to plus one thousand million.
ScriptArg number_arg(const char* name, const char* rule) { return number_arg(name, -1e9, 1e9, rule); }
// The list of choices doubles as the argument's name, so the usage shows "on|off" as it stands.
ScriptArg choice_arg(const char* choices) { return {choices, ScriptArg::Kind::Choice, 0, 0, choices, ""}; }
ScriptArg integer_or_text_arg(const char* name, const char* rule) {
    // The limits are those of int, so the cast in ScriptCommand::whole loses nothing.
    return {name, ScriptArg::Kind::IntegerOrText, INT_MIN, INT_MAX, "", rule};
}

std::string ScriptSyntax::usage() const {
    std::string out = words;
    for (const ScriptArg& arg : args) out += std::string(" ") + arg.name;
    return out;
}

// ---- Reading ------------------------------------------------------------------------------

namespace {

// Gives one part more than there are separators, with empty parts kept. Even an empty text gives
// one part, so taking element 0 of words_of is valid for any row.
std::vector<std::string> split_on(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// "a, b or c"
std::string either(const std::vector<std::string>& words) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last word is joined by "or": for three words, i = 1 adds ", " and i = 2 adds " or ".
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

bool read_whole(const ScriptWord& word, long long& out) {
    if (word.quoted || word.text.empty()) return false;
    const char* begin = word.text.data();
    const char* end = begin + word.text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // Both tests are needed: ec catches an overflow or a missing number, and ptr == end refuses
    // "12x", where from_chars stops happily after 12. A leading + is refused as well, unlike in
    // read_number.
    return ec == std::errc() && ptr == end;
}

bool read_number(const ScriptWord& word, double& out) {
    if (word.quoted || word.text.empty()) return false;
    const char* begin = word.text.data();
    const char* end = begin + word.text.size();
    // from_chars takes no leading plus sign, so it is skipped here to let "+0.5" through.
    if (*begin == '+') ++begin;
#ifdef __EMSCRIPTEN__
    bool out_of_range = false;
    double value = 0.0;
    const char* ptr = read_decimal(begin, end, value, out_of_range);
    if (!ptr || out_of_range || ptr != end) return false;
    out = value;
    return std::isfinite(out);
#else
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars also reads "inf" and "nan", which the finite test refuses.
    return ec == std::errc() && ptr == end && std::isfinite(out);
#endif
}

// Reads one argument; "" or what is wrong with it.
std::string read_arg(const ScriptArg& arg, const ScriptWord& word, ScriptValue& value) {
    // The word is stored whatever the kind, so word(i) and quoted(i) work for numbers and keys
    // too.
    value.word = word;
    switch (arg.kind) {
        case ScriptArg::Kind::Word: return "";
        case ScriptArg::Kind::Key:
            value.key = key_from_name(word.text);
            return value.key == KeyCode::None ? "unknown key " + quoted_script_word(word.text) : "";
        case ScriptArg::Kind::Whole:
            // The range is tested only once the reading has succeeded. A row with limits needs a
            // rule that isn't empty, since an empty answer means success.
            return read_whole(word, value.whole) && value.whole >= arg.min && value.whole <= arg.max ? "" : arg.rule;
        case ScriptArg::Kind::Number:
            return read_number(word, value.number) && value.number >= arg.min && value.number <= arg.max ? "" : arg.rule;
        case ScriptArg::Kind::Choice:
            for (const std::string& choice : split_on(arg.choices, '|'))
                if (!word.quoted && word.text == choice) return "";
            return "expected " + either(split_on(arg.choices, '|')) + ", not " + quoted_script_word(word.text);
        case ScriptArg::Kind::IntegerOrText:
            // A quoted word is accepted as text and whole stays 0, so the command must ask
            // quoted(i) before it uses the number.
            if (word.quoted) return "";
            return read_whole(word, value.whole) && value.whole >= arg.min && value.whole <= arg.max ? "" : arg.rule;
    }
    return arg.rule;
}

// The words of a syntax, at most two ("expect active").
std::vector<std::string> words_of(const ScriptSyntax& syntax) { return split_on(syntax.words, ' '); }

}  // namespace

// Leaves command.syntax null unless the whole line fits. The args may be partly filled after a
// failure and mean nothing then.
std::string parse_script_command(const std::vector<ScriptWord>& words, const std::vector<const ScriptSyntax*>& syntaxes,
                                 ScriptCommand& command) {
    command.syntax = nullptr;
    command.args.clear();
    if (words.empty()) return "no command";
    if (words[0].quoted) return "a command is not written in quotes";

    // The rows whose first word this is; a family of rows ("expect scene", "expect text", ...)
    // is chosen among by the second word.
    std::vector<const ScriptSyntax*> family;
    for (const ScriptSyntax* syntax : syntaxes)
        if (words_of(*syntax)[0] == words[0].text) family.push_back(syntax);
    if (family.empty()) return "unknown command " + quoted_script_word(words[0].text);

    std::vector<std::string> seconds;  // the family's second words, in table order, once each
    for (const ScriptSyntax* syntax : family) {
        const std::vector<std::string> own = words_of(*syntax);
        // A row of one word has no second word to offer in the messages.
        if (own.size() < 2) continue;
        bool seen = false;
        for (const std::string& s : seconds) seen = seen || s == own[1];
        if (!seen) seconds.push_back(own[1]);
    }
    std::vector<const ScriptSyntax*> fitting;
    for (const ScriptSyntax* syntax : family) {
        const std::vector<std::string> own = words_of(*syntax);
        // The length test also guards the loop below, which would otherwise read past the end of
        // words.
        bool fits = own.size() <= words.size();
        for (size_t i = 1; fits && i < own.size(); ++i) fits = !words[i].quoted && words[i].text == own[i];
        if (fits) fitting.push_back(syntax);
    }
    // A row of a single word always fits its family, so getting here means that all the family's
    // rows have a second word and seconds is not empty.
    if (fitting.empty()) {
        std::string list;
        for (const std::string& s : seconds) list += (list.empty() ? "" : "|") + s;
        if (words.size() < 2) return "expected " + words[0].text + " " + list + " ...";
        std::string names;
        for (const std::string& s : seconds) names += (names.empty() ? "" : ", ") + s;
        return words[0].text + ": unknown check " + quoted_script_word(words[1].text) + " (" + names + ")";
    }

    // Rows of the same words differ in how many arguments they take ("key KEY", "key KEY up").
    const size_t word_count = words_of(*fitting[0]).size();
    const ScriptSyntax* chosen = nullptr;
    // For "key KEY up", 1 word and 2 arguments make the 3 words of the line. If two rows take the
    // same number, the later one in the table wins.
    for (const ScriptSyntax* syntax : fitting)
        if (word_count + syntax->args.size() == words.size()) chosen = syntax;
    if (!chosen) {
        std::string usages;
        for (const ScriptSyntax* syntax : fitting) usages += (usages.empty() ? "" : ", or ") + syntax->usage();
        return "expected " + usages;
    }

    // Set before the arguments are read, so that a check gets a complete command; each failure
    // below sets it back to null.
    command.syntax = chosen;
    command.args.resize(chosen->args.size());
    for (size_t i = 0; i < chosen->args.size(); ++i) {
        // Arguments start after the command's own words: in "expect active NAME on", argument 0 is
        // word 2. The first wrong one ends the reading.
        if (std::string wrong = read_arg(chosen->args[i], words[word_count + i], command.args[i]); !wrong.empty()) {
            command.syntax = nullptr;
            return std::string(chosen->words) + ": " + wrong;
        }
    }
    // Runs after all arguments have passed their own tests, so a check may use any of them without
    // testing its range again.
    if (chosen->check) {
        if (std::string wrong = chosen->check(command); !wrong.empty()) {
            command.syntax = nullptr;
            return std::string(chosen->words) + ": " + wrong;
        }
    }
    return "";
}
