#pragma once

// The uncompressed formats sound_gen writes itself: plain PCM WAV, Sun AU in 8-bit mu-law, and
// a four-channel ProTracker module ("M.K.").

#include <cstdint>
#include <string>
#include <vector>

namespace sound_gen {

// 16-bit signed mono PCM from samples in -1..1.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);
// ".snd", encoding 1 (8-bit mu-law, G.711), mono.
bool WriteMuLawAu(const std::string& path, const std::vector<float>& samples, int rate);
// The G.711 mu-law byte of a 16-bit sample.
[[nodiscard]] std::uint8_t MuLawEncode(int sample);

// One note of a module pattern: an Amiga period (0 = none), a sample number (1-based, 0 = none),
// an effect and its parameter.
struct ModNote {
    std::uint16_t period = 0;
    std::uint8_t sample = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

struct ModSample {
    std::string name;
    std::vector<std::int8_t> data;  // even length; looped whole when loop is set
    std::uint8_t volume = 64;
    bool loop = true;
};

struct ModSong {
    std::string title;
    std::vector<ModSample> samples;                        // at most 31
    std::vector<std::vector<std::vector<ModNote>>> patterns;  // pattern → 64 rows → 4 channels
    std::vector<std::uint8_t> orders;                       // at most 128
};

bool WriteMod(const std::string& path, const ModSong& song);

} // namespace sound_gen
