#pragma once

// The music streams' sources, driven only by the mixer's feeder: WAV and Ogg Vorbis files
// decoded as they play (read through a byte source), and tracker modules rendered by libxmp.

#include "framework/sound/sound_file_readers.h"
#include "platform/audio_mixer.h"

#include <memory>
#include <string>
#include <vector>

namespace Kit {

// An Ogg Vorbis stream. Position: bytes of decoded PCM.
[[nodiscard]] std::unique_ptr<platform::AudioStreamSource>
OpenOggStream(std::unique_ptr<SoundByteSource> file);
// A PCM WAV stream (8 or 16 bits, 1 or 2 channels). Position: bytes of decoded PCM.
[[nodiscard]] std::unique_ptr<platform::AudioStreamSource>
OpenWavStream(std::unique_ptr<SoundByteSource> file);
// A tracker module loaded from memory, rendered at 44,100 Hz stereo. Position: its order.
// Loops by default.
[[nodiscard]] std::unique_ptr<platform::AudioStreamSource> OpenModule(const std::vector<std::uint8_t>& bytes);

// The whole file through the pak layer; false when it cannot be opened or is above the limit.
[[nodiscard]] bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& out);

} // namespace Kit
