#pragma once

// The uncompressed formats sound_gen writes itself: plain PCM WAV and Sun AU in 8-bit mu-law
// (modules come from mod_writer.h).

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

} // namespace sound_gen
