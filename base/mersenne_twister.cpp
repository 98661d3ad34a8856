#include "base/mersenne_twister.h"

#include <mutex>

namespace Kit {

constinit MersenneTwister gMersenneTwister;

namespace {

// The level-loading thread builds boards that draw from the process-wide generator while the
// main thread draws for its particles; unguarded, two threads could both pass the end-of-state
// check and read past the state.
std::mutex& generatorLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

void MersenneTwister::Regenerate() {
    for (std::uint32_t i = 0; i < kStateSize; ++i) {
        const std::uint32_t y = (mState[i] & 0x80000000u) | (mState[(i + 1) % kStateSize] & 0x7FFFFFFFu);
        mState[i] = mState[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
    }
    mIndex = 0;
}

std::uint32_t MersenneTwister::Next() {
    if (mIndex >= kStateSize) Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

std::uint32_t MersenneTwister::NextBelow(std::uint32_t n) {
    return Next() % n;
}

float MersenneTwister::NextFloat(float max) {
    return static_cast<float>(static_cast<double>(Next()) / 2147483647.0 * max);
}

std::int32_t Rand(std::int32_t n) {
    const std::lock_guard<std::mutex> guard(generatorLock());
    return static_cast<std::int32_t>(gMersenneTwister.NextBelow(static_cast<std::uint32_t>(n)));
}

float RandFloat(float max) {
    const std::lock_guard<std::mutex> guard(generatorLock());
    return gMersenneTwister.NextFloat(max);
}

void SeedRand(std::uint32_t seed) {
    const std::lock_guard<std::mutex> guard(generatorLock());
    gMersenneTwister.Seed(seed);
}

} // namespace Kit
