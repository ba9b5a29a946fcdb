#include "content/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kRate = 22050;

// A fixed noise source: every start-up makes the same sounds.
class Noise {
public:
    float next() {
        // The state wraps modulo 2^32 by unsigned arithmetic. The top 24 bits are used: they vary
        // better than the low ones and fit a float exactly, giving -1 up to just below 1.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    uint32_t state_ = 0x5eed1234u;
};

// Rises in a straight line to 1 over attack, then falls exponentially to exp(-4), about 0.018, at
// length. The floor of 1e-3 prevents a division by zero when attack and length are equal.
float envelope(float t, float attack, float length) {
    if (t < attack) return t / attack;
    return std::exp(-4.0f * (t - attack) / std::max(length - attack, 1e-3f));
}

// Makes seconds of sound at kRate from a function of time.
void render(AudioClip& clip, float seconds, const std::function<float(float)>& at) {
    clip.sample_rate = kRate;
    const int count = static_cast<int>(seconds * kRate);
    clip.samples.resize(static_cast<size_t>(count));
    // Samples are made in order and all before render() returns, which is why recipes may capture
    // their locals by reference. Louder sums are cut at -1 and 1.
    for (int i = 0; i < count; ++i)
        clip.samples[static_cast<size_t>(i)] = std::clamp(at(static_cast<float>(i) / kRate), -1.0f, 1.0f);
    clip.length = seconds;
}

float tone(float frequency, float t) { return std::sin(kTwoPi * frequency * t); }

// A chord of notes (Hz) played one after another, each note_length long.
float arpeggio(const std::vector<float>& notes, float note_length, float t) {
    // At t = 0.7 with notes of 0.3 s this is note 2, 0.1 s into it. After the last note comes
    // silence: four notes of 0.3 s fill 1.2 s of a 1.4 s clip.
    const auto index = static_cast<size_t>(t / note_length);
    if (index >= notes.size()) return 0.0f;
    const float local = t - static_cast<float>(index) * note_length;
    const float f = notes[index];
    return (0.6f * tone(f, t) + 0.25f * tone(2.0f * f, t)) * envelope(local, 0.01f, note_length);
}

}  // namespace

bool synthesize_clip(AudioClip& clip) {
    Noise noise;
    const std::string& name = clip.name;
    if (name == clip_names::kClick) {
        render(clip, 0.06f, [](float t) { return 0.6f * tone(1800.0f, t) * std::exp(-t * 90.0f); });
    } else if (name == clip_names::kRocket) {
        // A rising whoosh: filtered noise under a climbing whistle.
        float low = 0.0f;
        render(clip, 1.2f, [&](float t) {
            low += 0.15f * (noise.next() - low);
            const float whistle = 0.2f * tone(400.0f + 500.0f * t, t);
            return (0.7f * low + whistle) * envelope(t, 0.05f, 1.2f);
        });
    } else if (name == clip_names::kExplosion) {
        float low = 0.0f;
        render(clip, 1.6f, [&](float t) {
            low += (0.05f + 0.2f * std::exp(-t * 6.0f)) * (noise.next() - low);
            return 1.6f * low * envelope(t, 0.005f, 1.6f) + 0.3f * tone(55.0f, t) * std::exp(-t * 5.0f);
        });
    } else if (name == clip_names::kFootsteps) {
        // Two thuds a second, a whole number of steps so the loop joins up.
        float low = 0.0f;
        render(clip, 1.0f, [&](float t) {
            const float local = std::fmod(t, 0.5f);
            low += 0.3f * (noise.next() - low);
            return (0.8f * low + 0.3f * tone(90.0f, local)) * std::exp(-local * 30.0f);
        });
    } else if (name == clip_names::kTransformation) {
        render(clip, 1.5f, [](float t) {
            const float sweep = 200.0f + 600.0f * t;
            const float ratchet = std::fmod(t * 14.0f, 1.0f) < 0.15f ? 0.35f : 0.0f;
            return (0.35f * tone(sweep, t) * tone(3.0f, t) + ratchet * tone(900.0f, t)) * envelope(t, 0.02f, 1.5f);
        });
    } else if (name == clip_names::kMusic) {
        // Eight bars of bass and a simple lead, a whole number of beats so the loop joins up.
        const float beat = 0.25f;
        const std::vector<float> bass = {110.0f, 110.0f, 146.8f, 130.8f};
        const std::vector<float> lead = {440.0f, 523.3f, 587.3f, 659.3f, 587.3f, 523.3f, 493.9f, 523.3f};
        render(clip, 8.0f, [&](float t) {
            const auto step = static_cast<size_t>(t / beat);
            const float local = t - static_cast<float>(step) * beat;
            const float b = bass[(step / 8) % bass.size()];
            const float l = lead[step % lead.size()];
            return 0.25f * tone(b, t) * envelope(local, 0.01f, beat * 2.0f) +
                   0.12f * tone(l, t) * envelope(local, 0.01f, beat);
        });
    } else if (name == clip_names::kSuccess) {
        render(clip, 1.4f, [](float t) { return arpeggio({523.3f, 659.3f, 784.0f, 1046.5f}, 0.3f, t); });
    } else if (name == clip_names::kFailure) {
        render(clip, 1.4f, [](float t) { return arpeggio({392.0f, 329.6f, 261.6f, 196.0f}, 0.33f, t); });
    } else if (name == clip_names::kGunshot) {
        // A sharp crack over a short thump.
        render(clip, 0.14f, [&](float t) {
            return (0.9f * noise.next() * std::exp(-t * 60.0f) + 0.5f * tone(120.0f, t) * std::exp(-t * 35.0f));
        });
    } else if (name == clip_names::kCannon) {
        float low = 0.0f;
        render(clip, 0.6f, [&](float t) {
            low += (0.08f + 0.3f * std::exp(-t * 20.0f)) * (noise.next() - low);
            return 1.5f * low * envelope(t, 0.003f, 0.6f) + 0.5f * tone(70.0f, t) * std::exp(-t * 8.0f);
        });
    } else if (name == clip_names::kMissiles) {
        // A quick hiss climbing away.
        float low = 0.0f;
        render(clip, 0.45f, [&](float t) {
            low += 0.3f * (noise.next() - low);
            return (0.6f * low + 0.15f * tone(700.0f + 900.0f * t, t)) * envelope(t, 0.02f, 0.45f);
        });
    } else if (name == clip_names::kBlast) {
        // A falling hum of energy with a burst of noise.
        render(clip, 0.7f, [&](float t) {
            const float sweep = 900.0f - 1000.0f * t;
            return (0.4f * tone(sweep, t) + 0.35f * noise.next() * std::exp(-t * 10.0f)) * envelope(t, 0.01f, 0.7f);
        });
    } else if (name == clip_names::kHit) {
        // A metal clank: a few inharmonic partials that die fast.
        render(clip, 0.18f, [&](float t) {
            const float ring = 0.35f * tone(620.0f, t) + 0.25f * tone(1480.0f, t) + 0.15f * tone(2350.0f, t);
            return (ring + 0.3f * noise.next()) * std::exp(-t * 28.0f);
        });
    } else if (name == clip_names::kDebris) {
        // Clatter: clanks at fixed moments, each quieter than the last.
        const float at[] = {0.0f, 0.07f, 0.16f, 0.24f};
        render(clip, 0.4f, [&](float t) {
            float v = 0.0f;
            for (int i = 0; i < 4; ++i) {
                const float local = t - at[i];
                if (local < 0.0f) continue;
                const float f = 500.0f + 260.0f * static_cast<float>(i);
                v += (0.5f - 0.1f * static_cast<float>(i)) * (tone(f, local) + 0.5f * tone(f * 2.3f, local)) * std::exp(-local * 40.0f);
            }
            return v + 0.15f * noise.next() * std::exp(-t * 12.0f);
        });
    } else if (name == clip_names::kWeaponChange) {
        // Click, clack: a weapon locking into place.
        render(clip, 0.16f, [](float t) {
            const float second = t - 0.08f;
            float v = 0.5f * tone(2200.0f, t) * std::exp(-t * 120.0f);
            if (second > 0.0f) v += 0.6f * tone(1300.0f, second) * std::exp(-second * 90.0f);
            return v;
        });
    } else if (name == clip_names::kHitMark) {
        // Tick: two bright partials that stop almost at once, heard over any shot.
        render(clip, 0.08f, [](float t) { return (0.5f * tone(2600.0f, t) + 0.3f * tone(3900.0f, t)) * std::exp(-t * 70.0f); });
    } else if (name == clip_names::kSplash) {
        // A slap on the water, then the spray falling back.
        float low = 0.0f;
        render(clip, 1.1f, [&](float t) {
            low += (0.1f + 0.5f * std::exp(-t * 12.0f)) * (noise.next() - low);
            return 1.2f * low * envelope(t, 0.004f, 1.1f) + 0.3f * noise.next() * std::exp(-t * 3.0f) * 0.3f;
        });
    } else if (name == clip_names::kWarning) {
        render(clip, 0.5f, [](float t) {
            const float f = t < 0.25f ? 880.0f : 660.0f;
            return 0.35f * tone(f, t) * envelope(std::fmod(t, 0.25f), 0.01f, 0.25f);
        });
    } else {
        return false;
    }
    return true;
}

void synthesize_game_clips(AudioSystem& audio) {
    for (const char* name : {clip_names::kClick, clip_names::kRocket, clip_names::kExplosion, clip_names::kFootsteps,
                             clip_names::kTransformation, clip_names::kMusic, clip_names::kSuccess,
                             clip_names::kFailure, clip_names::kGunshot, clip_names::kCannon, clip_names::kMissiles,
                             clip_names::kBlast, clip_names::kHit, clip_names::kDebris, clip_names::kWeaponChange,
                             clip_names::kHitMark, clip_names::kSplash, clip_names::kWarning}) {
        // The audio system hands out clips read-only to the game; their maker fills them once.
        auto* clip = const_cast<AudioClip*>(audio.clip(name));
        if (clip && clip->samples.empty()) synthesize_clip(*clip);
    }
}
