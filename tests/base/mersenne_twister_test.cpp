#include "base/mersenne_twister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

TEST(MersenneTwister, ReferenceOutputs) {
    // MT19937's published outputs with bit 31 cleared: seed 5489 starts 3499211612 and its
    // 10,000th output is 4123659995.
    Kit::MersenneTwister standard(5489);
    const std::uint32_t first5489[] = {1351727964, 581869302, 1742863086, 1438850937, 545404204};
    for (const std::uint32_t expected : first5489)
        EXPECT_EQ(standard.Next(), expected);
    for (int i = 5; i < 9999; ++i)
        (void)standard.Next();
    EXPECT_EQ(standard.Next(), 1976176347u);

    // The default seed, and seed 0 which stands for it.
    Kit::MersenneTwister byDefault;
    Kit::MersenneTwister zero(0);
    const std::uint32_t first4357[] = {2146374468, 699692587, 1213834231, 1920714022, 994957275};
    for (const std::uint32_t expected : first4357) {
        EXPECT_EQ(byDefault.Next(), expected);
        EXPECT_EQ(zero.Next(), expected);
    }
}

TEST(MersenneTwister, MatchesTheStandardEngineAcrossRegenerations) {
    for (const std::uint32_t seed : {1u, 4357u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        Kit::MersenneTwister ours(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ours.Next(), static_cast<std::uint32_t>(reference()) & 0x7FFFFFFFu) << i;
    }
}

TEST(MersenneTwister, FreeFunctionsUseTheProcessWideGenerator) {
    Kit::SeedRand(5489);
    EXPECT_EQ(Kit::Rand(1000), 1351727964 % 1000);
    EXPECT_FLOAT_EQ(Kit::RandFloat(2.0f), static_cast<float>(581869302.0 / 2147483647.0 * 2.0));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Kit::Rand(1), 0);
    Kit::SeedRand(0);
    EXPECT_EQ(Kit::gMersenneTwister.Next(), 2146374468u);
    for (int i = 0; i < 1000; ++i) {
        const float f = Kit::RandFloat(1.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_LT(Kit::Rand(7), 7);
    }
}

// A board built on the level-loading thread draws while the main thread draws for its
// particles: every output of the sequence comes out exactly once, whichever thread takes it.
TEST(MersenneTwister, TwoThreadsShareTheSequenceWithoutLosingOrRepeatingOutputs) {
    constexpr int kPerThread = 20000; // several regenerations of the 624-word state
    Kit::SeedRand(77);
    std::vector<std::int32_t> first(kPerThread), second(kPerThread);
    std::thread other([&] {
        for (std::int32_t& value : second)
            value = Kit::Rand(2147483647);
    });
    for (std::int32_t& value : first)
        value = Kit::Rand(2147483647);
    other.join();
    Kit::MersenneTwister alone(77);
    std::vector<std::int32_t> expected(2 * kPerThread);
    for (std::int32_t& value : expected)
        value = static_cast<std::int32_t>(alone.NextBelow(2147483647u));
    std::vector<std::int32_t> drawn = first;
    drawn.insert(drawn.end(), second.begin(), second.end());
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
}

} // namespace
