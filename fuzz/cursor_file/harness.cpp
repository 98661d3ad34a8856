// ".cur" files come with the game's data: the decoder must refuse anything malformed without
// reading out of bounds.
#include "fuzz/reader_probe.h"
#include "platform/cursor.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    platform::CursorShape shape;
    if (platform::DecodeCursorFile(std::span(data, size), shape) &&
        shape.pixels.size() != static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height))
        __builtin_trap();
    return 0;
}
