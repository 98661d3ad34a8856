#pragma once

// The image readers take a path: each fuzz input is written to one file per process and read
// back through the reader under test. The file is removed when the process ends normally.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace image_fuzz {

class InputFile {
public:
    explicit InputFile(const char* extension)
        : mPath((std::filesystem::temp_directory_path() /
                 ("image_fuzz_" + std::to_string(::getpid()) + extension))
                    .string()) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        std::FILE* f = std::fopen(mPath.c_str(), "wb");
        if (f == nullptr) return mPath;
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
        return mPath;
    }

private:
    std::string mPath;
};

// Each harness reads one format, so one file (with that format's extension) serves it.
inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size, const char* extension) {
    static InputFile file(extension);
    return file.Write(data, size);
}

// Reads the last pixel of every row of a decoded image, so that an allocation shorter than its
// size shows. Not every pixel: the largest allowed pictures (a short file may announce some
// twenty million pixels) then outlast the fuzzer's time-out in a debug build.
template <class DecodedImage> void TouchEveryRow(const DecodedImage& image) {
    const std::uint32_t* bits = image.GetBits();
    if (bits == nullptr) return;
    const std::size_t width = static_cast<std::size_t>(image.GetWidth());
    const std::size_t height = static_cast<std::size_t>(image.GetHeight());
    std::uint32_t sum = 0;
    for (std::size_t y = 0; y < height; ++y)
        sum += bits[y * width] + bits[y * width + width - 1];
    volatile std::uint32_t kept = sum;
    (void)kept;
}

} // namespace image_fuzz
