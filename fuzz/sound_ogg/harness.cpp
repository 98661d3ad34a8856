// The Ogg Vorbis paths from memory, through the same decoder callbacks as the pak layer's
// files: the static reader (whole file, bounded total) and the music stream (a few buffers,
// a seek).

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
    if (Kit::ReadOggSound(source, "fuzz.ogg", sound) && sound.data.size() > Kit::kMaxDecodedSoundBytes)
        std::abort();
    std::unique_ptr<platform::AudioStreamSource> stream =
        Kit::OpenOggStream(std::make_unique<Kit::MemoryByteSource>(data, size));
    if (stream) {
        std::int16_t buffer[2 * 512];
        for (int i = 0; i < 4 && stream->Render(buffer, 512) > 0; ++i) {
        }
        (void)stream->Seek(stream->Position() / 2);
        (void)stream->Render(buffer, 256);
    }
    return 0;
}
