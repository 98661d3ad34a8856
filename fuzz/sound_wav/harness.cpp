// The WAV reader, which also reads the sound cache's own files ("dep " and "xor " chunks), and
// the music streams' WAV source: arbitrary bytes must fail cleanly or give whole frames.

#include "framework/sound/music_sources.h"
#include "framework/sound/sound_file_readers.h"
#include "fuzz/reader_probe.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    Kit::MemoryByteSource source(data, size);
    Kit::DecodedSound sound;
    if (Kit::ReadWavSound(
            source, "fuzz.wav", [](const std::string&) { return std::uint64_t{0}; }, sound)) {
        const std::size_t frameBytes = static_cast<std::size_t>(sound.channels * sound.bitsPerSample / 8);
        if (frameBytes == 0 || sound.data.size() % frameBytes != 0 || sound.data.size() > size) std::abort();
    }
    std::unique_ptr<platform::AudioStreamSource> stream =
        Kit::OpenWavStream(std::make_unique<Kit::MemoryByteSource>(data, size));
    if (stream) {
        std::int16_t buffer[2 * 512];
        for (int i = 0; i < 4 && stream->Render(buffer, 512) > 0; ++i) {
        }
        (void)stream->Seek(0);
        (void)stream->Render(buffer, 100);
    }
    return 0;
}
