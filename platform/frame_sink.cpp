/*
 * Takes finished frames, keeps copies of them, finds what changed between two and writes them as
 * PNG. HeadlessFrameSink copies a frame whole in PresentFrame, and PresentFrameChanged patches
 * that copy only while source pointer, pitch and size stay the same. ShownFrame holds a separate
 * copy: its Update overloads all end in the one taking a span, which compares, refreshes the copy
 * and reports the changed box and bands. GetFrameSink chooses between the installed sink and the
 * headless one through a plain global pointer, without a lock.
 */
#include "platform/frame_sink.h"

#include "platform/safe_write.h"

#include <png.h>

#include <span>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// A row part copied and made opaque while it is still in the cache.
void CopyOpaque(std::uint32_t* out, const std::uint32_t* in, int count) {
    std::memcpy(out, in, static_cast<std::size_t>(count) * 4);
    for (int x = 0; x < count; ++x)
        out[x] |= 0xFF000000u;
}

// Whether two runs of pixels differ: one pass of XORs the compiler vectorises, without the
// call and the byte order work of memcmp for a run as short as a block.
bool Differ(const std::uint32_t* a, const std::uint32_t* b, int count) {
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i)
        any |= a[i] ^ b[i];
    return any != 0;
}

} // namespace

bool HeadlessFrameSink::PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width,
                                            int height, int pitch, const Rect& changed,
                                            std::span<const Rect> pieces) {
    // Patching is right only on top of the frame last copied from these same pixels. A plain
    // present or a reset leaves mSource null, so the next call lands here and copies everything;
    // null pixels come here too and are refused by PresentFrame.
    if (pixels == nullptr || pixels != mSource || pitch != mSourcePitch || width != mLast.width ||
        height != mLast.height || mCount == 0) {
        const bool shown = PresentFrame(window, pixels, width, height, pitch);
        if (shown) {
            // Set after the call, because PresentFrame clears mSource itself.
            mSource = pixels;
            mSourcePitch = pitch;
        }
        return shown;
    }
    // Only the pieces when given, as a sink that shows them would: a change outside them is
    // missing from the frame kept too.
    for (const Rect& part : pieces.empty() ? std::span<const Rect>(&changed, 1) : pieces) {
        // The lower bound for right is left, so a rectangle that is inverted or off the frame
        // becomes empty instead of giving a negative count. With width 100, 90..130 becomes
        // 90..100 and 120..150 becomes 100..100.
        const int left = std::clamp(part.left, 0, width), right = std::clamp(part.right, left, width);
        const int top = std::clamp(part.top, 0, height), bottom = std::clamp(part.bottom, top, height);
        for (int y = top; y < bottom && left < right; ++y)
            CopyOpaque(
                mLast.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + left,
                pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + left, right - left);
    }
    ++mCount;
    return true;
}

bool HeadlessFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                                     int pitch) {
    // Cleared before the checks, so even a refused frame makes the next PresentFrameChanged copy
    // whole. The kept frame and the count stay as they were on refusal.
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
    return Update(pixels, width, height, pitch, std::span<const Rect>(&within, 1), bands);
}

Rect ShownFrame::Update(const std::uint32_t* pixels, int width, int height, int pitch,
                        std::span<const Rect> within, std::vector<Rect>& bands) {
    bands.clear();
    const Rect whole{0, 0, width, height};
    if (!pixels || width <= 0 || height <= 0 || pitch < width) {
        // Zeroes the kept size, so the next valid frame cannot match it and counts as new.
        Forget();
        return {};
    }
    const auto row = static_cast<std::size_t>(width);
    const auto source = [&](int y) {
        return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    };
    const auto kept = [&](int y) { return mPixels.data() + static_cast<std::size_t>(y) * row; };
    // The first frame comes here too, as the kept size starts at 0. Rows are copied without a
    // compare, and dropping the source's padding makes the kept pitch equal to the width.
    if (width != mWidth || height != mHeight) {
        mPixels.resize(row * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(kept(y), source(y), row * 4);
        mWidth = width;
        mHeight = height;
        bands.push_back(whole);
        return whole;
    }
    // Only the parts that may differ are read, each cut to the frame.
    std::vector<Rect>& parts = mParts;
    parts.clear();
    // Starts inverted, so when no part survives the cut, endY stays 0, the band loop does not run
    // and the result is empty.
    int firstY = height, endY = 0;
    for (const Rect& r : within) {
        const int left = std::clamp(r.left, 0, width), right = std::clamp(r.right, left, width);
        const int top = std::clamp(r.top, 0, height), bottom = std::clamp(r.bottom, top, height);
        if (left >= right || top >= bottom) continue;
        parts.push_back(Rect{left, top, right, bottom});
        firstY = std::min(firstY, top);
        endY = std::max(endY, bottom);
    }
    // Band by band, each row of each part: a whole-run compare first (an unchanged run costs one
    // pass), then block by block, marking the blocks of columns that changed; the pixels at the
    // ends of the changed blocks are found one by one. Runs of changed blocks apart by
    // kGapBlocks unchanged ones or more are parts of their own (the two sides of a ring).
    constexpr int kBlock = 16;
    constexpr int kGapBlocks = 2;
    std::vector<std::uint8_t>& marks = mMarks;
    Rect all{};
    // Bands start at multiples of kBandRows whatever the parts are: a first row of 70 starts at
    // band 64, which ends before row 96.
    for (int bandTop = firstY - firstY % kBandRows; bandTop < endY; bandTop += kBandRows) {
        const int bandEnd = std::min(endY, bandTop + kBandRows);
        int left = width, right = 0, top = height, bottom = 0;
        // The extra entry covers a last block that is not full: width 100 needs blocks 0 to 6. The
        // marks are cleared for each band and gathered over all its rows and parts.
        marks.assign(static_cast<std::size_t>(width / kBlock + 1), 0);
        for (const Rect& part : parts) {
            const auto span = static_cast<std::size_t>(part.right - part.left);
            for (int y = std::max(bandTop, part.top); y < std::min(bandEnd, part.bottom); ++y) {
                const std::uint32_t* now = source(y);
                std::uint32_t* before = kept(y);
                // Past this line some pixel of the run differs, so firstBlock gets set below and
                // both pixel scans are sure to stop.
                if (std::memcmp(now + part.left, before + part.left, span * 4) == 0) continue;
                int firstBlock = -1, lastBlock = -1;
                for (int b = part.left / kBlock; b * kBlock < part.right; ++b) {
                    // The block is cut to the part, since columns outside it are neither compared
                    // nor refreshed.
                    const int from = std::max(b * kBlock, part.left),
                              to = std::min((b + 1) * kBlock, part.right);
                    if (!Differ(now + from, before + from, to - from)) continue;
                    marks[static_cast<std::size_t>(b)] = 1;
                    if (firstBlock < 0) firstBlock = b;
                    lastBlock = b;
                }
                // Narrows the outer blocks to exact columns. If columns 35 to 37 changed in a part
                // 10..60, block 2 is marked, x0 walks from 32 to 35 and x1 from 48 back to 38, one
                // past the last change.
                int x0 = std::max(firstBlock * kBlock, part.left);
                while (now[x0] == before[x0])
                    ++x0;
                int x1 = std::min((lastBlock + 1) * kBlock, part.right);
                while (now[x1 - 1] == before[x1 - 1])
                    --x1;
                left = std::min(left, x0);
                right = std::max(right, x1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
                // Must come after the scans, which still need the old row to find the ends.
                std::memcpy(before + part.left, now + part.left, span * 4);
            }
        }
        // Still inverted when no row of the band changed, so the band adds nothing.
        if (top >= bottom) continue;
        const Rect band{left, top, right, bottom};
        // The right edge is exclusive: with right at 48 the last block is 2, not 3.
        const int lastBlock = (band.right - 1) / kBlock;
        for (int b = band.left / kBlock; b <= lastBlock;) {
            if (marks[static_cast<std::size_t>(b)] == 0) {
                ++b;
                continue;
            }
            int end = b + 1;
            // Grows the run over gaps shorter than kGapBlocks. With blocks 1, 3 and 6 marked, the
            // single block between 1 and 3 is bridged, but the two before 6 end the run, giving
            // columns 16..64 and 96..112 before the cut to the band.
            while (end <= lastBlock) {
                int next = end;
                while (next <= lastBlock && marks[static_cast<std::size_t>(next)] == 0)
                    ++next;
                if (next > lastBlock || next - end >= kGapBlocks) break;
                end = next + 1;
            }
            // Only the outer ends are cut to exact columns; edges between runs stay on block
            // boundaries. All runs of a band share its top and bottom, even if one changed in
            // fewer rows.
            bands.push_back(
                Rect{std::max(b * kBlock, band.left), top, std::min(end * kBlock, band.right), bottom});
            b = end;
        }
        // The first changed band is taken as it is; a union with the empty starting rectangle
        // would pull the box to the corner 0, 0.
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

// Not owned; null stands for the headless sink.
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
    // setjmp gives 0 when first called and non-zero when a libpng call below fails and jumps back,
    // so it has to stand before them. Both structs are then freed here. The file is left open on
    // either way out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

FrameSink& GetFrameSink() {
    return gFrameSink ? *gFrameSink : GetHeadlessFrameSink();
}

void SetFrameSink(FrameSink* sink) {
    gFrameSink = sink;
}

HeadlessFrameSink& GetHeadlessFrameSink() {
    // Built on the first call and the same object from then on, so a frame kept by one caller is
    // seen by the next.
    static HeadlessFrameSink sink;
    return sink;
}

bool WriteArgbPng(const std::string& path, const std::uint32_t* pixels, int width, int height, int pitch) {
    // An empty Frame, such as before the first present, has width 0 and is refused here, before
    // any file is touched.
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    // 0xAARRGGBB words become R, G, B, A bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // The rows below point into this buffer, so it must not be resized until the image is written.
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(height));
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = bytes.data() + rowBytes * static_cast<std::size_t>(y);
        rows[static_cast<std::size_t>(y)] = out;
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            // Shifts give the same bytes on any byte order: 0x80FF2010 becomes FF, 20, 10, 80.
            // Alpha is written as found, so pixels that were not made opaque keep their top byte
            // in the file.
            const std::uint32_t c = in[x];
            *out++ = static_cast<std::uint8_t>(c >> 16);
            *out++ = static_cast<std::uint8_t>(c >> 8);
            *out++ = static_cast<std::uint8_t>(c);
            *out++ = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return WriteFileSafely(path,
                           [&](std::FILE* file) { return WritePngStream(file, rows.data(), width, height); });
}

} // namespace platform
