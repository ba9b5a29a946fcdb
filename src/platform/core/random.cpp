/*
 * A 64-bit counter advances by a fixed step on each draw and is scrambled into the result; floats
 * and ints share that one sequence.
 */
#include "platform/core/random.h"


void RandomSource::set_seed(uint64_t seed) { state_ = seed; }

uint64_t RandomSource::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float RandomSource::value() {
    // 24 random bits over 2^24 - 1, so that both 0 and 1 can come out.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1u);
}

float RandomSource::range(float min, float max) { return min + (max - min) * value(); }

int RandomSource::range(int min, int max) {
    // An empty range uses up no draw.
    if (max <= min) return min;
    // Widened first, as INT_MIN to INT_MAX would overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(next() % span));
}
