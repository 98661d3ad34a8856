#pragma once

// The image readers take a path: each fuzz input is written to one file per process and read
// back through the reader under test.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace image_fuzz {

inline std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* extension) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("image_fuzz_" + std::to_string(::getpid()) + extension)).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

} // namespace image_fuzz
