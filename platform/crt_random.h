#pragma once

// The C runtime's small generator, for code written against rand()/srand(): the classic 15-bit
// linear congruential generator (state = state × 214013 + 2531011, result = bits 16..30 of
// the state), starting from seed 1. One state for the whole process, updated atomically, so
// calls from several threads never tear it; a given seed always gives the same sequence.
// glibc's rand() is never used.

#include <cstdint>

namespace platform {

inline constexpr int kRandMax = 32767;

// 0 ..= 32767.
[[nodiscard]] int Rand();
void SRand(std::uint32_t seed);

} // namespace platform
