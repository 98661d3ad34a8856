// The Sun AU reader: header fields bounded by the file, mu-law expanded, linear flipped.

#include "framework/sound/sound_file_readers.h"
#include "fuzz/reader_probe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    Kit::MemoryByteSource source(data, size);
    Kit::DecodedSound sound;
    if (Kit::ReadAuSound(source, "fuzz.au", sound)) {
        if (sound.channels != 1 && sound.channels != 2) std::abort();
        if (sound.data.size() > 2 * size) std::abort();
    }
    return 0;
}
