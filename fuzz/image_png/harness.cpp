// Fuzzes the PNG reader of the image files.
#include "fuzz/reader_probe.h"
#include "fuzz/image_fuzz_input.h"
#include "render/images/image_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    const auto image = ImageLib::ReadPNG(image_fuzz::WriteInput(data, size, ".png"));
    if (image && image->GetBits() != nullptr) {
        // Touch every pixel so that a short allocation shows.
        volatile std::uint32_t sum = 0;
        const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * static_cast<std::size_t>(image->GetHeight());
        for (std::size_t i = 0; i < count; ++i) sum = sum + image->GetBits()[i];
    }
    return 0;
}
