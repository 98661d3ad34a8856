// Fuzzes the JPEG2000 reader of the image files.
#include "fuzz/image_fuzz_input.h"
#include "fuzz/reader_probe.h"
#include "render/images/image_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs on the first input only, so one load serves the whole process;
    // the reader is still called when that load fails.
    static const bool loaded = ImageLib::LoadJPEG2000Library();
    (void)loaded;
    fuzz::readerEntered();
    const auto image = ImageLib::ReadJPEG2000(image_fuzz::WriteInput(data, size, ".j2k"));
    if (image) image_fuzz::TouchEveryRow(*image);
    return 0;
}
