#pragma once
// Seedable random numbers; the same seed gives the same sequence on every machine.

#include <cstdint>

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { set_seed(seed); }
    void set_seed(uint64_t seed);
    // A float in min..max, both ends included.
    float range(float min, float max);
    // An int in min..max-1; min when max <= min.
    int range(int min, int max);
    // A float in 0..1, both ends included.
    float value();

private:
    uint64_t next();  // splitmix64: small, fast and the same everywhere
    uint64_t state_ = 0;
};
