// Splitting script lines into words: spaces, quotes, escapes and comments.

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"

namespace {

// Tables of script lines are run through split_script_line and the words that come back are
// compared with the expected ones, by text and by whether they were quoted. A second table holds
// lines that must be refused, each with the exact message expected in the error argument. The last
// test goes the other way: it joins words with join_script_words, splits the result and expects
// the same texts. The helpers same and show serve the first test, one to decide and the other to
// print what was really split.
struct WordsCase {
    const char* line;
    std::vector<ScriptWord> words;
};

// The sizes are compared first, so the loop can index both lists with one counter.
bool same(const std::vector<ScriptWord>& a, const std::vector<ScriptWord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].quoted != b[i].quoted) return false;
    return true;
}

// Quoted words print as Q[...] and plain ones as [...], so a row that differs only in the flag can
// still be told apart in the failure text: [5/5] against Q[5/5].
std::string show(const std::vector<ScriptWord>& words) {
    std::string out;
    for (const ScriptWord& w : words) out += (w.quoted ? "Q[" : "[") + w.text + "] ";
    return out;
}

TEST(ScriptWords, SplitsOnSpacesKeepsQuotedTextAndDropsComments) {
    const WordsCase cases[] = {
        {"click Go", {{"click", false}, {"Go", false}}},
        {"  expect \t scene \"The City KRQ\"   # the level", {{"expect", false}, {"scene", false}, {"The City KRQ", true}}},
        {"# a whole-line comment", {}},
        {"", {}},
        {"   \r", {}},
        {"frames 3 #trailing", {{"frames", false}, {"3", false}}},
        {"click Level#2", {{"click", false}, {"Level#2", false}}},
        {"expect text Label \"# not a comment\"", {{"expect", false}, {"text", false}, {"Label", false}, {"# not a comment", true}}},
        {"expect text Label \"\"", {{"expect", false}, {"text", false}, {"Label", false}, {"", true}}},
        {"set Name \"say \\\"hi\\\" \\\\ ok\"", {{"set", false}, {"Name", false}, {"say \"hi\" \\ ok", true}}},
        {"set Path \"a\\nb\"", {{"set", false}, {"Path", false}, {"a\\nb", true}}},
        {"click \"Panel/Fire Button\"#x", {{"click", false}, {"Panel/Fire Button", true}}},
        {"set Tank1 4\r", {{"set", false}, {"Tank1", false}, {"4", false}}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptWord> words;
        std::string error;
        // A refused line ends the whole test here, while a wrong split below only marks its row
        // and lets the later rows run.
        ASSERT_TRUE(split_script_line(c.line, words, error)) << error;
        EXPECT_TRUE(same(words, c.words)) << show(words);
    }
}

TEST(ScriptWords, RejectsBrokenQuotingWithAReason) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"expect text Label \"unterminated", "unterminated quote"},
        {"expect text Label \"ends in escape\\\"", "unterminated quote"},
        {"click a\"b\"", "a quote inside a word; put the whole word in quotes"},
        {"click \"a\"b", "a space must follow a closing quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptWord> words;
        std::string error;
        // Only the return value and the message are checked for a refused line; what is left in
        // words is not part of the contract tested here.
        EXPECT_FALSE(split_script_line(c.line, words, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ScriptWords, JoinedWordsSplitBackToTheSameWords) {
    const std::vector<std::vector<ScriptWord>> cases = {
        {{"click", false}, {"Go", false}},
        {{"expect", false}, {"text", false}, {"Hit Text", false}, {"5/5", true}},
        {{"set", false}, {"Name", false}, {"quote \" and \\ back", true}},
        {{"expect", false}, {"log", false}, {"", true}},
        {{"click", false}, {"#hash", false}},
    };
    for (const auto& words : cases) {
        const std::string line = join_script_words(words);
        SCOPED_TRACE(line);
        std::vector<ScriptWord> again;
        std::string error;
        ASSERT_TRUE(split_script_line(line, again, error)) << error;
        ASSERT_EQ(again.size(), words.size());
        // The quoted flags are left out on purpose: "Hit Text" and "#hash" go in unquoted, but
        // they can survive a split only if the join puts quotes round them, so they come back as
        // quoted.
        for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(again[i].text, words[i].text);
    }
    // A word already marked quoted keeps its quotes even where it could do without them, as
    // HitText could.
    EXPECT_EQ(join_script_words({{"expect", false}, {"text", false}, {"HitText", true}, {"5/5", true}}),
              "expect text \"HitText\" \"5/5\"");
}

}  // namespace
