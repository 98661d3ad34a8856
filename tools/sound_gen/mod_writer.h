#pragma once

// A small writer of four-channel ProTracker modules ("M.K."): our own tracker music for the
// sample data and the tests, no files from anywhere else.

#include <cstdint>
#include <string>
#include <vector>

namespace sound_gen {

struct ModSample {
    std::string name;
    std::vector<std::int8_t> data; // signed 8-bit, even length (the format counts words)
    int volume = 64;               // 0..64
    std::size_t loopStart = 0;     // bytes, even
    std::size_t loopLength = 0;    // bytes; 0 or 2 means no loop
};

struct ModNote {
    int row = 0;     // 0..63
    int channel = 0; // 0..3
    int sample = 0;  // 1..31, 0 keeps the channel's sample
    int period = 0;  // Amiga period (428 is C-2), 0 for no note
    int effect = 0;  // 0..15
    int param = 0;   // 0..255
};

struct ModSong {
    std::string title;
    std::vector<ModSample> samples;             // at most 31
    std::vector<std::vector<ModNote>> patterns; // 64 rows each
    std::vector<int> orders;                    // pattern numbers, 1..128 entries
};

// The periods of the first octave of ProTracker's middle range, C-2 up to B-2.
inline constexpr int kPeriods[12] = {428, 404, 381, 360, 340, 321, 303, 286, 270, 254, 240, 226};

// The module's bytes; empty when the song breaks the format's limits.
[[nodiscard]] std::vector<std::uint8_t> WriteMod(const ModSong& song);

// A short looping square-wave sample of about the given period in samples.
[[nodiscard]] ModSample SquareSample(const std::string& name, int period, int cycles, int volume = 48);

// A song of `orders` patterns, each a different short melody on channel 0, so that a player's
// order position can be told apart. Speed 6, tempo 125: one pattern lasts 7.68 s.
[[nodiscard]] ModSong DemoSong(int orders);

} // namespace sound_gen
