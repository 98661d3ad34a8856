/*
 * Stretches a texture over a rectangle of the target with bilinear filtering, and works out which
 * target pixels a change of texels can reach. Drawing clips the rectangle first; then the
 * reference path filters pixel by pixel, while a vector path mixes texel rows across and blends
 * two mixed rows down. Both paths and the change calculation rest on the same mapping from target
 * pixel to texel, so they must change together. Column tables and mixed rows live in the drawing
 * object, so one object must not serve two draws at once.
 */
#include "platform/raster3d_stretch.h"

#include "platform/raster3d_span.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

// Where target column (or row) i of a rectangle size long samples a texture size texels
// long: i × size / length in 1/256 texel, truncated (below 256 × size for i < length).
[[nodiscard]] std::int64_t Position(int i, int size, int length) {
    // Multiplying before dividing keeps the fraction. Example: i = 3, size = 4, length = 10 gives
    // 3072 / 10 = 307, which is texel 1 and fraction 51. There is no half-texel shift: pixel 0
    // sits exactly on texel 0.
    return static_cast<std::int64_t>(i) * size * 256 / length;
}

// The part of the rectangle inside the target, in target coordinates.
struct Clip {
    // Half-open: x1 and y1 are the first column and row not drawn.
    int x0, x1, y0, y1;
    [[nodiscard]] bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip ClipTo(const PixelView& target, int left, int top, int width, int height) {
    const auto clamp = [](std::int64_t v, int hi) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
    };
    // The far edges are added in 64 bits, so a large left + width cannot overflow. A rectangle
    // wholly outside collapses to equal bounds, which Empty reports.
    return Clip{clamp(left, target.width), clamp(std::int64_t{left} + width, target.width),
                clamp(top, target.height), clamp(std::int64_t{top} + height, target.height)};
}

void DrawReference(const PixelView& target, const Clip& clip, int left, int top, int width, int height,
                   const TexelView& texture) {
    const std::size_t pitch = static_cast<std::size_t>(texture.pitch);
    for (int y = clip.y0; y < clip.y1; ++y) {
        const std::int64_t py = Position(y - top, texture.height, height);
        const int j = static_cast<int>(py >> 8);
        const auto fy = static_cast<std::uint32_t>(py & 0xFF);
        const std::uint32_t* row0 = texture.texels + static_cast<std::size_t>(j) * pitch;
        const std::uint32_t* row1 =
            texture.texels + static_cast<std::size_t>(std::min(j + 1, texture.height - 1)) * pitch;
        std::uint32_t* out =
            target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch);
        for (int x = clip.x0; x < clip.x1; ++x) {
            const std::int64_t px = Position(x - left, texture.width, width);
            const int i0 = static_cast<int>(px >> 8);
            const int i1 = std::min(i0 + 1, texture.width - 1);
            const auto fx = static_cast<std::uint32_t>(px & 0xFF);
            // Across first, then down: LerpPixel rounds at each step, so another order could
            // change the result.
            out[x] = raster::LerpPixel(raster::LerpPixel(row0[i0], row0[i1], fx),
                                       raster::LerpPixel(row1[i0], row1[i1], fx), fy) |
                     0xFF000000u;
        }
    }
}

} // namespace

// Returns a half-open range in target coordinates. Example: size 4, length 8 and changed texel 1
// give pixels 0 to 3. Pixel 0 has fraction 0 and does not depend on texel 1, so the range may be
// slightly wide. When shrinking, it can be empty because no pixel reads the texel.
StretchSpan StretchedSpan(int changedFirst, int changedEnd, int size, int origin, int length) {
    changedFirst = std::max(changedFirst, 0);
    changedEnd = std::min(changedEnd, size);
    if (changedFirst >= changedEnd || size <= 0 || length <= 0) return {origin, origin};
    // Pixel i reads texels j and j + 1 for j = floor(i × size / length) (Position): it reads a
    // changed texel when changedFirst - 1 <= j <= changedEnd - 1, that is for
    // ceil((changedFirst - 1) × length / size) <= i < ceil(changedEnd × length / size).
    const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; };
    const std::int64_t first = ceilDiv(std::int64_t{changedFirst - 1} * length, size);
    const std::int64_t end = std::min<std::int64_t>(ceilDiv(std::int64_t{changedEnd} * length, size), length);
    return {origin + static_cast<int>(first), origin + static_cast<int>(std::max(first, end))};
}

void BilinearStretch::PrepareColumns(int textureWidth, int width) {
    // The tables count from the rectangle's left edge, so they depend on these two widths alone
    // and survive a move or a different clip.
    if (textureWidth == mTextureWidth && width == mWidth) return;
    const std::size_t size = static_cast<std::size_t>(width) + raster::kStretchPadding;
    mLeft.resize(size);
    mRight.resize(size);
    mWeight.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Padding entries repeat the last column, so a vector running past the end still reads
        // inside the texel row.
        const std::int64_t p = Position(std::min(static_cast<int>(i), width - 1), textureWidth, width);
        const auto x = static_cast<std::uint32_t>(p >> 8);
        mLeft[i] = x;
        mRight[i] = std::min(x + 1, static_cast<std::uint32_t>(textureWidth - 1));
        // Copies the fraction into all four bytes, one per channel: 51 becomes 0x33333333.
        mWeight[i] = static_cast<std::uint32_t>(p & 0xFF) * 0x01010101u;
    }
    // Only the storage is kept between draws. Each Draw starts with no rows held, since the texels
    // may have changed.
    for (auto& mixed : mMixed)
        mixed.resize(size);
    mTextureWidth = textureWidth;
    mWidth = width;
}

void BilinearStretch::Draw(const PixelView& target, int left, int top, int width, int height,
                           const TexelView& texture) {
    static const RasterPath fastest = FastestRasterPath();
    Draw(fastest, target, left, top, width, height, texture);
}

bool BilinearStretch::Draw(RasterPath path, const PixelView& target, int left, int top, int width, int height,
                           const TexelView& texture) {
    const raster::StretchKernels* kernels = raster::StretchKernelsFor(path);
    // Null also stands for the reference, so the path is tested too. False means only that the
    // form cannot run here; having nothing to draw returns true.
    if (path != RasterPath::Reference && kernels == nullptr) return false;
    if (!target.pixels || !texture.texels || width <= 0 || height <= 0 || texture.width <= 0 ||
        texture.height <= 0)
        return true;
    const Clip clip = ClipTo(target, left, top, width, height);
    if (clip.Empty()) return true;
    if (kernels == nullptr) {
        DrawReference(target, clip, left, top, width, height, texture);
        return true;
    }

    // Must precede taking the pointers below, as resizing can move the tables.
    PrepareColumns(texture.width, width);
    const raster::StretchColumns columns{mLeft.data(), mRight.data(), mWeight.data()};
    const int first = clip.x0 - left;
    const int end = clip.x1 - left;
    // Each texel row is mixed across once, when a target row first needs it, and kept while
    // the following target rows (about one more per row when stretched taller) read it.
    int held[2] = {-1, -1};
    // Makes the first miss fill slot 0.
    int lastUsed = 1;
    auto mixedRow = [&](int j, int keep) -> const std::uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == j) {
                lastUsed = k;
                return mMixed[k].data();
            }
        // keep names the slot whose row the caller is still using, which must not be overwritten.
        // Without one, the slot used longer ago is replaced.
        const int k = keep >= 0 ? 1 - keep : 1 - lastUsed;
        kernels->across(texture.texels +
                            static_cast<std::size_t>(j) * static_cast<std::size_t>(texture.pitch),
                        texture.width, columns, first, end, mMixed[k].data());
        held[k] = j;
        lastUsed = k;
        return mMixed[k].data();
    };
    for (int y = clip.y0; y < clip.y1; ++y) {
        const std::int64_t py = Position(y - top, texture.height, height);
        const int j = static_cast<int>(py >> 8);
        const auto fy = static_cast<std::uint32_t>(py & 0xFF);
        // When the texel row advances by one, the former lower row is found again as the upper.
        // After rows 0 and 1, rows 1 and 2 mix only row 2, over row 0.
        const std::uint32_t* upper = mixedRow(j, -1);
        // Saved now because the next lookup changes lastUsed.
        const int upperSlot = lastUsed;
        // At fraction 0 no second row is mixed. On the last texel row the clamp yields j again,
        // which is already held.
        const std::uint32_t* lower =
            fy == 0 ? upper : mixedRow(std::min(j + 1, texture.height - 1), upperSlot);
        kernels->down(upper + first, lower + first, fy,
                      target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch) +
                          clip.x0,
                      end - first);
    }
    return true;
}

} // namespace platform
