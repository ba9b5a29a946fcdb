// What a run keeps of its records: the recent ring, the tally of distinct texts, and texts
// made fit for a message line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/history.h"
#include "platform/core/log.h"
#include "platform/core/text_format.h"
#include "platform/io/records.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"

namespace {

TEST(RecentRing, KeepsTheLastEntriesInOrderAndCountsAll) {
    RecentRing<int> ring(3);
    EXPECT_TRUE(ring.empty());
    ring.push(1);
    ring.push(2);
    EXPECT_EQ(ring, (std::vector<int>{1, 2}));
    for (int i = 3; i <= 7; ++i) ring.push(i);
    EXPECT_EQ(ring, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(ring.front(), 5);
    EXPECT_EQ(ring.back(), 7);
    EXPECT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.total(), 7u);
    std::vector<int> walked;
    for (int value : ring) walked.push_back(value);
    EXPECT_EQ(walked, ring.to_vector());
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.total(), 0u);
}

// Prepared slots hold no entry until written; entries written into them read as pushed ones.
TEST(RecentRing, PreparedSlotsAreNotEntries) {
    RecentRing<std::string> ring(3);
    ring.prepare([] { return std::string("blank"); });
    EXPECT_TRUE(ring.empty());
    ring.push("a");
    ring.push_slot() = "b";
    EXPECT_EQ(ring, (std::vector<std::string>{"a", "b"}));
    for (const char* text : {"c", "d", "e"}) ring.push_slot() = text;
    EXPECT_EQ(ring, (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(ring.total(), 5u);
}

TEST(TextTally, CountsDistinctTextsUntilFullThenOnlyWhatIsWatched) {
    TextTally tally(3, 1000);
    for (const char* text : {"a", "b", "a", "c"}) tally.add(text);
    EXPECT_EQ(tally.count("a"), 2u);
    EXPECT_EQ(tally.count("c"), 1u);
    EXPECT_TRUE(tally.complete());
    tally.watch("w");  // watched texts get in however full the table is
    tally.add("d");    // no room: not tallied, and the tally says it no longer knows all
    tally.add("w");
    tally.add("a");
    EXPECT_EQ(tally.count("d"), 0u);
    EXPECT_FALSE(tally.complete());
    EXPECT_EQ(tally.count("w"), 1u);
    EXPECT_EQ(tally.count("a"), 3u);

    TextTally small(100, 10);  // the byte budget counts as well
    small.add(std::string(8, 'x'));
    small.add(std::string(8, 'y'));
    EXPECT_EQ(small.count(std::string(8, 'x')), 1u);
    EXPECT_EQ(small.count(std::string(8, 'y')), 0u);
    EXPECT_FALSE(small.complete());
    small.clear();
    EXPECT_TRUE(small.complete());
    EXPECT_EQ(small.count(std::string(8, 'x')), 0u);

    // Watched texts past the table's room make room of their own; nothing is lost as it grows.
    TextTally watched(2, 16);
    for (int i = 0; i < 100; ++i) watched.watch("watched " + std::to_string(i));
    watched.add("");
    for (int i = 0; i < 100; ++i)
        for (int n = 0; n <= i % 3; ++n) watched.add("watched " + std::to_string(i));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(watched.count("watched " + std::to_string(i)), uint64_t(i % 3 + 1)) << i;
    EXPECT_EQ(watched.count(""), 0u);  // no room left for an unwatched one
    EXPECT_FALSE(watched.complete());
}

// A held fire button writes the same line, sound and event every frame: what the run keeps
// of them stops growing once the rings are full.
TEST(RunRecords, StayTheSameSizeHoweverLongTheyAreWritten) {
    Engine engine(60);
    Records::reset();
    AudioSystem& audio = engine.service<AudioSystem>();
    const AudioClip* shot = audio.clip("shot");
    for (int i = 0; i < 100000; ++i) {
        engine.log().info("firebutton");
        Records::event("Fire");
        audio.record({AudioEventKind::OneShot, "shot", "gun"}, shot);
    }
    EXPECT_EQ(engine.log().lines().size(), DeveloperLog::kRecentLines);
    EXPECT_EQ(engine.log().written(), 100000u);
    EXPECT_EQ(engine.log().count("firebutton"), 100000u);
    EXPECT_EQ(Records::events().lines().size(), LineSink::kRecentLines);
    EXPECT_EQ(Records::events().count("Fire"), 100000u);
    EXPECT_EQ(audio.events().size(), AudioSystem::kRecentEvents);
    EXPECT_EQ(audio.count(AudioEventKind::OneShot, "shot"), 100000u);
    EXPECT_EQ(audio.count(AudioEventKind::Play, "shot"), 0u);
    EXPECT_TRUE(engine.log().tally_complete());
    Records::reset();
}

TEST(MessageText, OneLineAndCutWithoutSplittingACharacter) {
    const struct {
        std::string text;
        size_t max;
        std::string shown;
    } cases[] = {
        {"short", 80, "short"},
        {"", 80, ""},
        {"two\nlines", 80, "two; lines"},
        {"crlf\r\nend", 80, "crlf; end"},
        {"tab\there\x01", 80, "tab here "},
        {"abcdefghij", 4, "abcd..."},
        {"abcd", 4, "abcd"},
        {"ab\xc3\xa9z", 3, "ab\xc3\xa9..."},                 // the é is finished, never halved
        {"\xe2\x82\xac\xe2\x82\xac", 2, "\xe2\x82\xac..."},  // so is a three-byte character
        {std::string(1000, '\x80'), 4, std::string(7, '\x80') + "..."},  // stray bytes are cut too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(message_text(c.text, c.max), c.shown);
    }
}

}  // namespace
