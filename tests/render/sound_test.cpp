// The SDL mixer and the synthesised clips, without a sound card: mix() is called directly.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/systems/audio.h"
#include "platform/draw/font.h"
#include "content/sounds.h"
#include "platform/sdl/sdl_audio.h"

namespace {

float loudness(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0.0f : float(std::sqrt(sum / double(samples.size())));
}

TEST(ClipSynthesis, EveryGameClipSoundsAndComesOutTheSameEachTime) {
    for (const char* name : {clip_names::kClick, clip_names::kRocket, clip_names::kExplosion, clip_names::kFootsteps,
                             clip_names::kTransformation, clip_names::kMusic, clip_names::kSuccess, clip_names::kFailure,
                             clip_names::kGunshot, clip_names::kCannon, clip_names::kMissiles, clip_names::kBlast,
                             clip_names::kHit, clip_names::kDebris, clip_names::kWeaponChange}) {
        SCOPED_TRACE(name);
        AudioClip a, b;
        a.name = b.name = name;
        ASSERT_TRUE(synthesize_clip(a));
        ASSERT_TRUE(synthesize_clip(b));
        EXPECT_EQ(a.samples, b.samples);
        EXPECT_GT(loudness(a.samples), 0.01f);
        EXPECT_NEAR(a.length, float(a.samples.size()) / float(a.sample_rate), 1e-3f);
        for (float s : a.samples) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
    }
    // Combat's sounds are short: many of them play at once in a fight.
    for (const char* name : {clip_names::kGunshot, clip_names::kCannon, clip_names::kMissiles, clip_names::kBlast,
                             clip_names::kHit, clip_names::kDebris, clip_names::kWeaponChange}) {
        AudioClip clip;
        clip.name = name;
        ASSERT_TRUE(synthesize_clip(clip));
        EXPECT_LE(clip.length, 0.75f) << name;
    }
    AudioClip unknown;
    unknown.name = "no such sound";
    EXPECT_FALSE(synthesize_clip(unknown));
    EXPECT_TRUE(unknown.samples.empty());
}

AudioEvent event(AudioEventKind kind, const std::string& source, bool loop = false, float volume = 1.0f) {
    AudioEvent e{};
    e.kind = kind;
    e.source = source;
    e.loop = loop;
    e.volume = volume;
    return e;
}

std::vector<float> mix(SdlAudio& audio, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    audio.mix(out.data(), frames);
    return out;
}

TEST(SdlAudio, SourcesPlayStopAndLoopWhileOneShotsPlayOnceOverThem) {
    AudioClip click, music;
    click.name = "click";
    music.name = "music";
    synthesize_clip(click);
    synthesize_clip(music);
    SdlAudio audio;
    audio.set_output_rate(22050);  // the clips' own rate: one output frame per sample

    audio.play(event(AudioEventKind::Play, "Main Camera", true), &music);
    audio.play(event(AudioEventKind::OneShot, "Main Camera"), &click);
    EXPECT_EQ(audio.voice_count(), 2);
    EXPECT_GT(loudness(mix(audio, 2000)), 0.01f);
    mix(audio, int(click.samples.size()));
    EXPECT_EQ(audio.voice_count(), 1);  // the click ended, the music goes on

    mix(audio, int(music.samples.size()) * 2);  // past the end of the loop twice
    EXPECT_EQ(audio.voice_count(), 1);
    EXPECT_GT(loudness(mix(audio, 2000)), 0.01f);

    // Playing the source again restarts it rather than doubling it.
    audio.play(event(AudioEventKind::Play, "Main Camera", true), &music);
    EXPECT_EQ(audio.voice_count(), 1);
    audio.play(event(AudioEventKind::Stop, "Main Camera"), nullptr);
    EXPECT_EQ(audio.voice_count(), 0);
    EXPECT_EQ(loudness(mix(audio, 500)), 0.0f);

    // Volume scales, silent clips add nothing, and the voice count is bounded.
    audio.play(event(AudioEventKind::OneShot, "a", false, 0.0f), &click);
    EXPECT_EQ(loudness(mix(audio, 500)), 0.0f);
    AudioClip silent;
    silent.name = "silent";
    audio.play(event(AudioEventKind::OneShot, "a"), &silent);
    for (int i = 0; i < 100; ++i) audio.play(event(AudioEventKind::AtPoint, ""), &click);
    EXPECT_EQ(audio.voice_count(), SdlAudio::kMaxVoices);
    for (float s : mix(audio, 200)) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);  // many at once never clip
}

TEST(Font, FontconfigChoosesTheGameFontAndStandsInForAMissingFamily) {
    // The desktop's font configuration finds DejaVu Sans where the distribution put it.
    const std::string dejavu = Font::match_font("DejaVu Sans");
    ASSERT_FALSE(dejavu.empty()) << "install fonts-dejavu-core";
    EXPECT_NE(dejavu.find("DejaVuSans"), std::string::npos) << dejavu;
    EXPECT_TRUE(std::filesystem::is_regular_file(dejavu));
    // A family nobody has gets the configuration's stand-in, never nothing.
    const std::string stand_in = Font::match_font("No Such Family Anywhere");
    EXPECT_FALSE(stand_in.empty());
    Font font;
    std::string error;
    EXPECT_TRUE(font.load(stand_in, error)) << error;
}

TEST(Font, ASystemFontIsFoundAndMeasuresText) {
    const std::string path = Font::find_system_font();
    ASSERT_FALSE(path.empty()) << "install fonts-dejavu-core";
    Font font;
    std::string error;
    ASSERT_TRUE(font.load(path, error)) << error;
    EXPECT_GT(font.line_width("WWW", 24), font.line_width("iii", 24));
    EXPECT_NEAR(font.line_width("ab", 48), 2.0f * font.line_width("ab", 24), 2.0f);
    const FontAtlas& atlas = font.atlas(24);
    EXPECT_GT(atlas.line_height(), 20.0f);
    EXPECT_EQ(&atlas.glyph(0x4E00), &atlas.glyph('?'));  // outside the atlas: a question mark

    Font broken;
    const std::string not_a_font = (std::filesystem::temp_directory_path() / "shiftbot_not_a_font.ttf").string();
    { std::ofstream(not_a_font) << "hello"; }
    EXPECT_FALSE(broken.load(not_a_font, error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    EXPECT_FALSE(broken.loaded());
    EXPECT_EQ(broken.line_width("abc", 24), 0.0f);
    std::filesystem::remove(not_a_font);
}

TEST(Font, Utf8DecodingTakesWholeCharactersAndMarksBrokenOnes) {
    struct Case {
        std::string text;
        std::vector<unsigned> code_points;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x9A\x80", {0x1F680}},
        {"a\xC3", {'a', 0xFFFD}},          // cut short at the end
        {"\xC3(", {0xFFFD, '('}},          // not followed by a continuation byte
        {"\xFF!", {0xFFFD, '!'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.text), c.code_points) << c.text;
}

}  // namespace

namespace {

// Opens in the background and waits for the outcome (the opener thread is the one waited on).
bool open_and_wait(SdlAudio& audio, std::string& error) {
    audio.open_in_background();
    bool ok = false;
    while (!audio.opened(ok, error)) std::this_thread::yield();
    return ok;
}

TEST(SdlAudio, OpensInTheBackgroundAndSearchesQuietlyWithoutASoundCard) {
    {
        // A named driver is honoured: the dummy one always opens.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlAudio audio;
        std::string error;
        EXPECT_TRUE(open_and_wait(audio, error)) << error;
        EXPECT_TRUE(audio.is_open());
        audio.close();
        EXPECT_FALSE(audio.is_open());
        unsetenv("SDL_AUDIODRIVER");
    }
    // Whatever this machine has, the search writes nothing of ALSA's own to stderr, and a
    // failure comes back as one reason.
    testing::internal::CaptureStderr();
    SdlAudio audio;
    std::string error;
    const bool ok = open_and_wait(audio, error);
    const std::string noise = testing::internal::GetCapturedStderr();
    EXPECT_EQ(noise.find("ALSA lib"), std::string::npos) << noise;
    if (!ok) {
        EXPECT_EQ(error.rfind("no sound: ", 0), 0u) << error;
    }
}

}  // namespace
