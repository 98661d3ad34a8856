#include "platform/frame_sink.h"

#include "platform/safe_write.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace platform {

bool HeadlessFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    mLast.width = width;
    mLast.height = height;
    mLast.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::copy(row, row + width, mLast.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    ++mCount;
    return true;
}

void HeadlessFrameSink::Reset() {
    mLast = Frame{};
    mCount = 0;
}

namespace {

FrameSink* gFrameSink = nullptr;

// libpng reports errors by longjmp; this function keeps only trivially destructible locals
// between setjmp and the calls that may jump.
bool WritePngStream(std::FILE* file, const std::uint8_t* const* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

FrameSink& GetFrameSink() { return gFrameSink ? *gFrameSink : GetHeadlessFrameSink(); }

void SetFrameSink(FrameSink* sink) { gFrameSink = sink; }

HeadlessFrameSink& GetHeadlessFrameSink() {
    static HeadlessFrameSink sink;
    return sink;
}

bool WriteArgbPng(const std::string& path, const std::uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    // 0xAARRGGBB words become R, G, B, A bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(height));
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = bytes.data() + rowBytes * static_cast<std::size_t>(y);
        rows[static_cast<std::size_t>(y)] = out;
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = in[x];
            *out++ = static_cast<std::uint8_t>(c >> 16);
            *out++ = static_cast<std::uint8_t>(c >> 8);
            *out++ = static_cast<std::uint8_t>(c);
            *out++ = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return WriteFileSafely(path, [&](std::FILE* file) { return WritePngStream(file, rows.data(), width, height); });
}

} // namespace platform
