#pragma once

#include <cstdint>

namespace Kit {

// MT19937 with bit 31 of every output dropped (outputs 0..2147483647). Seed 0 means 4357.
// Not locked: one thread at a time.
class MersenneTwister {
public:
    static constexpr std::uint32_t kDefaultSeed = 4357;

    // Seeded at compile time, so the process-wide generator is ready before any static
    // initialiser could ask it for a number.
    constexpr MersenneTwister() { Seed(kDefaultSeed); }
    constexpr explicit MersenneTwister(std::uint32_t seed) { Seed(seed); }

    constexpr void Seed(std::uint32_t seed) {
        mState[0] = seed == 0 ? kDefaultSeed : seed;
        for (std::uint32_t i = 1; i < kStateSize; ++i)
            mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + i;
        mIndex = kStateSize;
    }

    [[nodiscard]] std::uint32_t Next();
    // Next() modulo n; n must not be 0.
    [[nodiscard]] std::uint32_t NextBelow(std::uint32_t n);
    // max × Next() / 2147483647, so both 0 and max itself can come out.
    [[nodiscard]] float NextFloat(float max);

private:
    static constexpr std::uint32_t kStateSize = 624;
    static constexpr std::uint32_t kShift = 397;

    void Regenerate();

    std::uint32_t mState[kStateSize] = {};
    std::uint32_t mIndex = kStateSize;
};

// The process-wide generator, seeded with 4357 before start-up. Use it through the functions
// below, which lock it: the level-loading thread draws from it too.
extern MersenneTwister gMersenneTwister;

// An integer in [0, n) from the process-wide generator; n is taken as unsigned and must not
// be 0.
[[nodiscard]] std::int32_t Rand(std::int32_t n);
// A float in [0, max].
[[nodiscard]] float RandFloat(float max);
void SeedRand(std::uint32_t seed);

} // namespace Kit
