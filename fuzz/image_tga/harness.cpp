// Fuzzes the TGA reader of the image files.
#include "fuzz/image_fuzz_input.h"
#include "fuzz/reader_probe.h"
#include "render/images/image_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    const auto image = ImageLib::ReadTGA(image_fuzz::WriteInput(data, size, ".tga"));
    if (image) image_fuzz::TouchEveryRow(*image);
    return 0;
}
