// Tracker modules: loaded from memory by the module player, then a few buffers rendered, an
// order set and the loop switched, as the music stream does.

#include "framework/sound/music_sources.h"
#include "fuzz/reader_probe.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::unique_ptr<platform::AudioStreamSource> module = Kit::OpenModule(bytes);
    if (!module) return 0;
    std::int16_t buffer[2 * 1024];
    module->SetLooping(false);
    for (int i = 0; i < 3; ++i)
        (void)module->Render(buffer, 1024);
    (void)module->Seek(1);
    module->SetAmplify(200);
    (void)module->Render(buffer, 1024);
    return 0;
}
