// The small services: random numbers, the audio record, animator parameters and clip players,
// and the developer log's file.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/systems/animator.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/text_format.h"
#include "platform/scene/facades.h"

namespace {

// ---- Random numbers -----------------------------------------------------------------------

TEST(RandomSource, TheSameSeedGivesTheSameSequence) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    // All three sources make the same calls in the same order, c's unused draw below included, so
    // they stay in step. One differing float in the 100 rounds is enough to tell seed 43 from seed
    // 42; single draws may agree by chance.
    for (int i = 0; i < 100; ++i) {
        const float fa = a.range(0.0f, 10.0f);
        EXPECT_EQ(fa, b.range(0.0f, 10.0f));
        differs = differs || fa != c.range(0.0f, 10.0f);
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
        c.range(0, 1000);
    }
    EXPECT_TRUE(differs);

    a.set_seed(7);
    b.set_seed(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.value(), b.value());
}

TEST(RandomSource, IntRangesExcludeTheMaximumAndFloatRangesStayInside) {
    RandomSource random(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound 3 is left out, so five values are possible, -2 to 2. With a fixed seed
        // the 2000 draws are the same on every run, and they are plenty for all five to turn up.
        const int n = random.range(-2, 3);
        EXPECT_GE(n, -2);
        EXPECT_LT(n, 3);
        seen.insert(n);
        const float f = random.range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.5f);
        const float v = random.value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        // This range is 4294967295 wide, more than an int holds, so a width worked out as INT_MAX
        // - INT_MIN in int would overflow.
        const int wide = random.range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));

    struct Case {
        int min, max, want;
    };
    // An empty range (5 to 5) and a reversed one (5 to 4) give the minimum rather than failing,
    // and 0 to 1 can give only 0 because the maximum is left out.
    for (const Case c : {Case{5, 5, 5}, Case{5, 4, 5}, Case{0, 1, 0}}) EXPECT_EQ(random.range(c.min, c.max), c.want);
    EXPECT_EQ(random.range(2.0f, 2.0f), 2.0f);
}

TEST(RandomSource, TheFacadeUsesTheEnginesSource) {
    Engine engine(60);
    engine.random().set_seed(99);
    RandomSource same(99);
    // The second source has the same seed and gets the same calls in the same order. A facade that
    // drew from elsewhere, or took an extra number, would fall out of step with it.
    EXPECT_EQ(Random::range(0, 100), same.range(0, 100));
    EXPECT_EQ(Random::range(0.0f, 1.0f), same.range(0.0f, 1.0f));
    EXPECT_EQ(Random::value(), same.value());
}

// ---- Audio --------------------------------------------------------------------------------

class RecordingBackend : public AudioBackend {
public:
    // Keeps the clip pointer beside the copied name, so a test can check that the very clip object
    // reached the backend and not just one of the same name.
    struct Played {
        AudioEventKind kind;
        std::string clip;
        const AudioClip* pointer;
    };
    std::vector<Played> played;
    void play(const AudioEvent& event, const AudioClip* clip) override { played.push_back({event.kind, event.clip, clip}); }
};

TEST(Audio, ClipsAreMadeOnFirstUseAndKept) {
    AudioSystem audio;
    // Sources hold clips as bare pointers, so a clip must keep its address for as long as the
    // system lives, however many clips are added after it.
    const AudioClip* music = audio.clip("music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->name, "music");
    for (int i = 0; i < 50; ++i) audio.clip("clip" + std::to_string(i));  // growth must not move it
    EXPECT_EQ(audio.clip("music"), music);
    EXPECT_NE(audio.clip("buttonSound"), music);
}

TEST(Audio, SourcesRecordWhatPlaysWithFrameAndTime) {
    Engine engine(50);
    RecordingBackend backend;
    engine.service<AudioSystem>().set_backend(&backend);
    AudioSource* source = nullptr;
    const AudioClip* music = engine.service<AudioSystem>().clip("music");
    const AudioClip* shot = engine.service<AudioSystem>().clip("shot");
    engine.build([&] {
        source = GameObject::create("Camera")->add_component<AudioSource>();
        source->clip = music;
        source->loop = true;
        source->volume = 0.5f;
    });
    engine.set_time_scale(0.5f);
    engine.run_frames(4);

    source->play();
    EXPECT_TRUE(source->is_playing());
    // The scale given multiplies the source's own volume, 0.5 * 0.5 = 0.25, and the one shot is
    // not marked as looping even though its source is. A clip played at a point has no source: the
    // source name is recorded empty and the 0.75 stands as given.
    source->play_one_shot(shot, 0.5f);
    AudioSource::play_clip_at_point(shot, {1, 2, 3}, 0.75f);
    source->stop();
    source->stop();  // not playing: nothing more
    EXPECT_FALSE(source->is_playing());
    // Null clips are accepted and leave no event. So seven calls give four events: the play, the
    // one shot, the clip at a point and the first stop.
    source->play_one_shot(nullptr);
    AudioSource::play_clip_at_point(nullptr, {0, 0, 0});

    const RecentRing<AudioEvent>& events = engine.service<AudioSystem>().events();
    ASSERT_EQ(events.size(), 4u);
    struct Want {
        AudioEventKind kind;
        const char* clip;
        const char* source;
        float volume;
        bool loop;
    };
    const Want want[] = {
        {AudioEventKind::Play, "music", "Camera", 0.5f, true},
        {AudioEventKind::OneShot, "shot", "Camera", 0.25f, false},
        {AudioEventKind::AtPoint, "shot", "", 0.75f, false},
        {AudioEventKind::Stop, "music", "Camera", 0.5f, true},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_EQ(events[i].clip, want[i].clip);
        EXPECT_EQ(events[i].source, want[i].source);
        EXPECT_FLOAT_EQ(events[i].volume, want[i].volume);
        EXPECT_EQ(events[i].loop, want[i].loop);
        // No frame runs between the calls and this check, so an event must carry the frame and
        // time that the engine still shows.
        EXPECT_EQ(events[i].frame, engine.frame_count());
        EXPECT_DOUBLE_EQ(events[i].time, engine.time());  // scaled: 4 frames of 0.02 s at half speed
    }
    EXPECT_NEAR(events[0].time, 0.04, 1e-6);

    ASSERT_EQ(backend.played.size(), 4u);
    EXPECT_EQ(backend.played[0].pointer, music);
    EXPECT_EQ(backend.played[1].pointer, shot);
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::OneShot, "shot"), 1u);
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::AtPoint, "shot"), 1u);
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::Play, "shot"), 0u);
}

TEST(Audio, PlayOnAwakePlaysOnceAndDisablingStops) {
    Engine engine(60);
    AudioSource *music = nullptr, *quiet = nullptr;
    engine.build([&] {
        GameObject* camera = GameObject::create("Camera");
        music = camera->add_component<AudioSource>();
        music->clip = engine.service<AudioSystem>().clip("music");
        music->play_on_awake = true;
        quiet = GameObject::create("Quiet")->add_component<AudioSource>();
        // The same clip as the other source, so the counts below, which go by clip name, would
        // also catch a play or a stop recorded for this one.
        quiet->clip = engine.service<AudioSystem>().clip("music");
    });
    engine.run_frames(3);
    EXPECT_TRUE(music->is_playing());
    EXPECT_FALSE(quiet->is_playing());
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::Play, "music"), 1u);

    music->game_object()->set_active(false);
    EXPECT_FALSE(music->is_playing());
    quiet->set_enabled(false);  // was not playing: no stop to record
    EXPECT_EQ(engine.service<AudioSystem>().count(AudioEventKind::Stop, "music"), 1u);
}

// ---- Animators ----------------------------------------------------------------------------

TEST(Animator, ParametersReadBackAndTriggersAreCounted) {
    Engine engine(60);
    Animator* animator = nullptr;
    Animation* animation = nullptr;
    engine.build([&] {
        GameObject* robot = GameObject::create("Robot");
        animator = robot->add_component<Animator>();
        animation = robot->add_component<Animation>();
    });

    EXPECT_FALSE(animator->get_bool("Car"));
    EXPECT_EQ(animator->get_float("Speed"), 0.0f);
    EXPECT_FALSE(animator->get_trigger("Jump"));
    EXPECT_EQ(animator->trigger_count("Jump"), 0);

    animator->set_bool("Car", true);
    animator->set_float("Speed", 2.5f);
    animator->set_trigger("Jump");
    // Fires the trigger again while it is still set. The flag is simply on, but the count goes to
    // 2, so only the count can tell one firing from two.
    animator->set_trigger("Jump");
    EXPECT_TRUE(animator->get_bool("Car"));
    EXPECT_EQ(animator->get_float("Speed"), 2.5f);
    EXPECT_TRUE(animator->get_trigger("Jump"));
    EXPECT_EQ(animator->trigger_count("Jump"), 2);
    animator->reset_trigger("Jump");
    EXPECT_FALSE(animator->get_trigger("Jump"));
    EXPECT_EQ(animator->trigger_count("Jump"), 2);  // resetting is not firing

    EXPECT_FALSE(animation->is_playing("Open"));
    animation->play("Open");
    animation->play("Close");
    // Playing a clip takes over from the one before, so only Open is playing now. The counts are
    // kept per name and outlast the switch: 2 for Open, 1 for Close.
    animation->play("Open");
    EXPECT_TRUE(animation->is_playing("Open"));
    EXPECT_FALSE(animation->is_playing("Close"));
    EXPECT_EQ(animation->current_clip(), "Open");
    EXPECT_EQ(animation->play_count("Open"), 2);
    EXPECT_EQ(animation->play_count("Close"), 1);
    animation->stop();
    EXPECT_FALSE(animation->is_playing("Open"));
}

// ---- The developer log and number texts ---------------------------------------------------

TEST(DeveloperLog, TheFileHasEveryLineInOrderWithErrorsMarked) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "shiftbot-services-log.txt").string();
    {
        // The block ends the engine, and its log with it, before the file is read back, so the
        // check doesn't depend on when lines are flushed.
        Engine engine(60);
        ASSERT_TRUE(engine.log().open_file(path));
        Debug::log("first");
        Debug::log_error("second went wrong");
        Debug::log(3);
        Debug::log(2.5f);
        // The cast gives the null a type to choose the overload by; a null object is written as
        // Null.
        Debug::log(static_cast<const GameObject*>(nullptr));
        EXPECT_EQ(engine.log().count("first"), 1u);
        EXPECT_TRUE(engine.log().lines()[1].error);
        EXPECT_EQ(engine.log().lines()[1].text, "second went wrong");  // the mark is the file's
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first\nerror: second went wrong\n3\n2.5\nNull\n");
    std::remove(path.c_str());

    // A log that stands without an engine. The folders in this path don't exist, and open_file
    // answers with false instead of making them.
    DeveloperLog log;
    EXPECT_FALSE(log.open_file(path + ".missing/folder/log.txt"));
}

TEST(TextFormat, FloatsAreWrittenShortest) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {6.0f, "6"},     {2.5f, "2.5"}, {0.1f, "0.1"},           {-3.25f, "-3.25"},
        {100.0f, "100"}, {-0.0f, "0"},  {std::nanf(""), "NaN"}, {-INFINITY, "-Infinity"},
    };
    // The shortest text that names the same float is wanted: 0.1f is really about 0.100000001, yet
    // 0.1 is enough to name it. Negative zero loses its sign, and the values that are not finite
    // get fixed words.
    for (const Case& c : cases) EXPECT_EQ(format_float(c.value), c.text);
}

}  // namespace
