#include "platform/frame_sink.h"

#include "platform/safe_write.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// A row part copied and made opaque while it is still in the cache.
void CopyOpaque(std::uint32_t* out, const std::uint32_t* in, int count) {
    std::memcpy(out, in, static_cast<std::size_t>(count) * 4);
    for (int x = 0; x < count; ++x) out[x] |= 0xFF000000u;
}

} // namespace

bool HeadlessFrameSink::PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                                            int pitch, const Rect& changed) {
    if (pixels == nullptr || pixels != mSource || pitch != mSourcePitch || width != mLast.width ||
        height != mLast.height || mCount == 0) {
        const bool shown = PresentFrame(window, pixels, width, height, pitch);
        if (shown) {
            mSource = pixels;
            mSourcePitch = pitch;
        }
        return shown;
    }
    const int left = std::clamp(changed.left, 0, width), right = std::clamp(changed.right, left, width);
    const int top = std::clamp(changed.top, 0, height), bottom = std::clamp(changed.bottom, top, height);
    for (int y = top; y < bottom && left < right; ++y)
        CopyOpaque(mLast.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + left,
                   pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + left, right - left);
    ++mCount;
    return true;
}

bool HeadlessFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) {
    mSource = nullptr;
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    mLast.width = width;
    mLast.height = height;
    mLast.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        CopyOpaque(mLast.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                   pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch), width);
    }
    ++mCount;
    return true;
}

void HeadlessFrameSink::Reset() {
    mLast = Frame{};
    mCount = 0;
    mSource = nullptr;
}

Rect ShownFrame::Update(const std::uint32_t* pixels, int width, int height, int pitch) {
    return Update(pixels, width, height, pitch, Rect{0, 0, width, height});
}

Rect ShownFrame::Update(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& within) {
    std::vector<Rect> bands;
    return Update(pixels, width, height, pitch, within, bands);
}

Rect ShownFrame::Update(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& within,
                        std::vector<Rect>& bands) {
    bands.clear();
    const Rect whole{0, 0, width, height};
    if (!pixels || width <= 0 || height <= 0 || pitch < width) {
        Forget();
        return {};
    }
    const auto row = static_cast<std::size_t>(width);
    const auto source = [&](int y) { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch); };
    const auto kept = [&](int y) { return mPixels.data() + static_cast<std::size_t>(y) * row; };
    if (width != mWidth || height != mHeight) {
        mPixels.resize(row * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(kept(y), source(y), row * 4);
        mWidth = width;
        mHeight = height;
        bands.push_back(whole);
        return whole;
    }
    // Rows first (a whole-row compare stops at the first difference, so a changed row costs
    // little more than an unchanged one); within a changed row, the columns from both ends in
    // blocks, then pixels.
    constexpr int kBlock = 16;
    // Only the part that may differ is read: [firstX, endX) of rows [firstY, endY).
    const int firstX = std::clamp(within.left, 0, width), endX = std::clamp(within.right, firstX, width);
    const int firstY = std::clamp(within.top, 0, height), endY = std::clamp(within.bottom, firstY, height);
    const auto span = static_cast<std::size_t>(endX - firstX);
    Rect all{};
    for (int bandTop = firstY - firstY % kBandRows; bandTop < endY && span > 0; bandTop += kBandRows) {
        int left = endX, right = firstX, top = height, bottom = 0;
        for (int y = std::max(bandTop, firstY); y < std::min(endY, bandTop + kBandRows); ++y) {
            const std::uint32_t* now = source(y);
            std::uint32_t* before = kept(y);
            if (std::memcmp(now + firstX, before + firstX, span * 4) == 0) continue;
            int x0 = firstX;
            while (x0 + kBlock <= left && std::memcmp(now + x0, before + x0, kBlock * 4) == 0) x0 += kBlock;
            while (x0 < left && now[x0] == before[x0]) ++x0;
            int x1 = endX;
            while (x1 - kBlock >= std::max(x0, right) &&
                   std::memcmp(now + x1 - kBlock, before + x1 - kBlock, kBlock * 4) == 0)
                x1 -= kBlock;
            while (x1 > std::max(x0, right) && now[x1 - 1] == before[x1 - 1]) --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
            top = std::min(top, y);
            bottom = y + 1;
            std::memcpy(before + firstX, now + firstX, span * 4);
        }
        if (top >= bottom) continue;
        // A row's scan may stop early at the columns known to change already in its band: the
        // band's rectangle is what matters, and every changed row was kept whole.
        const Rect band{std::min(left, right), top, std::max(left, right), bottom};
        bands.push_back(band);
        all = all.Width() > 0 ? Rect{std::min(all.left, band.left), std::min(all.top, band.top),
                                     std::max(all.right, band.right), std::max(all.bottom, band.bottom)}
                              : band;
    }
    return all;
}

void ShownFrame::Forget() {
    mPixels.clear();
    mWidth = mHeight = 0;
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
