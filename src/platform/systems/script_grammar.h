#pragma once
// The grammar of input scripts, the one language both the program's script runner and the
// window's recorded input speak. A line splits into words; a command is a table row (a
// ScriptSyntax) naming its words and the kind of each argument; parse_script_command finds the
// row that fits a line and reads its arguments, or says what is wrong with the line in the
// words of that row ("expected click NAME", "pad: H and V must be numbers from -1 to 1").
//
// The rows live where their commands run: the input commands in input_command.cpp (they reach
// the engine's input), the rest in the program's script runner. Each row holds its syntax and
// its action together, so a new command is one row.

#include <string>
#include <vector>

#include "platform/systems/input.h"

// One word of a script line.
struct ScriptWord {
    std::string text;
    bool quoted = false;  // written in double quotes: a text, never a number
};

// Splits a line into words, dropping the comment. False, with error set, for an unterminated
// quote or a quote glued to other characters. Words are separated by spaces; a word in double
// quotes may hold spaces, `\"` and `\\`; a `#` that begins a word outside quotes starts a
// comment (so `Level#2` is a name).
bool split_script_line(const std::string& line, std::vector<ScriptWord>& words, std::string& error);

// The words written back as a script line, quoting where needed; it splits into the same words.
std::string join_script_words(const std::vector<ScriptWord>& words);
// One word as a script writes it, always in quotes ("\"Go\""), for messages.
std::string quoted_script_word(const std::string& text);

// What one argument of a command may be.
struct ScriptArg {
    enum class Kind {
        Word,         // any word: an object path, a name, a text, a file
        Key,          // a key's name (key_from_name)
        Whole,        // a whole number from min to max, never quoted
        Number,       // a finite number from min to max, never quoted
        Choice,       // one of choices ("down|up"), never quoted
        IntegerOrText // a whole number, or a text in quotes
    };
    const char* name = "";  // as the usage writes it: "NAME", "H", "\"TEXT\""
    Kind kind = Kind::Word;
    double min = -1e9, max = 1e9;
    const char* choices = "";  // Choice: the words, "|" between them
    const char* rule = "";     // what a wrong value is told: "N must be a whole number, 0 or more"
};

// Shorthands for the tables.
ScriptArg word_arg(const char* name);
ScriptArg key_arg(const char* name);
ScriptArg whole_arg(const char* name, double min, double max, const char* rule);
ScriptArg number_arg(const char* name, double min, double max, const char* rule);
ScriptArg number_arg(const char* name, const char* rule);
ScriptArg choice_arg(const char* choices);
ScriptArg integer_or_text_arg(const char* name, const char* rule);

struct ScriptCommand;

// A command's form: its words, then its arguments. The usage that messages quote is the words
// and the argument names ("expect active NAME on|off").
struct ScriptSyntax {
    const char* words = "";  // "frames", "expect active"
    std::vector<ScriptArg> args;
    // A check across arguments (a screen's pixel count): "" or the rule it breaks.
    std::string (*check)(const ScriptCommand& command) = nullptr;

    std::string usage() const;
};

// One read argument: its word and, as its kind says, its number, whole number or key.
struct ScriptValue {
    ScriptWord word;
    double number = 0.0;
    long long whole = 0;
    KeyCode key = KeyCode::None;
};

// A line read against the table.
struct ScriptCommand {
    const ScriptSyntax* syntax = nullptr;
    std::vector<ScriptValue> args;
    std::string text;  // the line as written back without its comment (join_script_words)
    int line = 0;      // 1-based, in a script

    const std::string& word(size_t i) const { return args[i].word.text; }
    bool quoted(size_t i) const { return args[i].word.quoted; }
    float number(size_t i) const { return static_cast<float>(args[i].number); }
    double real(size_t i) const { return args[i].number; }
    int whole(size_t i) const { return static_cast<int>(args[i].whole); }
    KeyCode key(size_t i) const { return args[i].key; }
};

// Reads words (not empty) against syntaxes into command; "" on success, else what is wrong.
std::string parse_script_command(const std::vector<ScriptWord>& words, const std::vector<const ScriptSyntax*>& syntaxes,
                                 ScriptCommand& command);
