// Fuzzes the GIF reader of the image files.
#include "fuzz/image_fuzz_input.h"
#include "fuzz/reader_probe.h"
#include "render/images/image_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    const auto image = ImageLib::ReadGIF(image_fuzz::WriteInput(data, size, ".gif"));
    if (image && image->GetBits() != nullptr) {
        // Touch the first and last pixel of every row so that a short allocation shows. A GIF
        // may claim 33 million pixels and fill a handful; reading them all would make such
        // inputs cost seconds each.
        volatile std::uint32_t sum = 0;
        const std::size_t width = static_cast<std::size_t>(image->GetWidth());
        for (std::size_t y = 0; y < static_cast<std::size_t>(image->GetHeight()); ++y)
            sum = sum + image->GetBits()[y * width] + image->GetBits()[y * width + width - 1];
    }
    return 0;
}
