// Rotated drawing of display-surface images: the route choice and the bilinear loop that
// writes straight into the locked surface.
#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"

#include <algorithm>
#include <cmath>

namespace Kit {

using surface::Component;
using surface::Target;

namespace {

// Source pixels by linear index (ARGB, not premultiplied). Only an index outside the pixel
// array (a neighbour past the first or last pixel) is clamped to the array; a neighbour
// beside the rectangle but inside the array reads that pixel.
struct RotationSource {
    SourcePixels pixels;
    long long last;

    explicit RotationSource(MemoryImage& image)
        : pixels(image),
          last(static_cast<long long>(std::max(image.mWidth, 1)) * static_cast<long long>(std::max(image.mHeight, 1)) - 1) {}
    [[nodiscard]] std::uint32_t At(long long index) const {
        return pixels.At(static_cast<std::size_t>(std::clamp(index, 0LL, last)));
    }
};

// The destination term ((D & m) × inv) >> 8 & m of every channel at once.
std::uint32_t Keep(const Target& t, std::uint32_t d, std::uint32_t inv) {
    std::uint32_t keep = 0;
    for (int c = 0; c < 3; ++c) keep |= (((d & t.mask[c]) * inv) >> 8) & t.mask[c];
    return keep;
}

} // namespace

void DDImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                         std::int32_t drawMode, double angle, float centerX, float centerY) {
    if (mMemo &&
        mMemo->Take(src, ScreenMemo::RotatedOp{x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (src) src->mDrawn = true;
    if (mLockDisabled) return;
    CommitBits();
    if (Check3D()) {
        if (auto* source = dynamic_cast<MemoryImage*>(src))
            mDisplay->GetD3DInterface()->BltRotated(source, x, y, clipRect, color, drawMode, srcRect, centerX, centerY, angle);
        return;
    }
    if (DrawsOnBits()) {
        MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
        return;
    }

    const DoubleRect bounds = RotatedArea(x, y, srcRect, clipRect, angle, centerX, centerY);
    if (!(bounds.mWidth > 0) || !(bounds.mHeight > 0)) return;
    // Not a memory image: nothing to draw, and nothing reached the surface, so the software
    // copies stay.
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source || source->mWidth <= 0 || source->mHeight <= 0) return;
    source->CommitBits();
    const RotationSource pixels(*source);

    const double c = std::cos(angle), s = std::sin(angle);
    const long long du = pixel::TruncToInt(c * 65536), dv = pixel::TruncToInt(s * 65536);
    mSurfaceDrawn = false;
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    // The screen's memo may narrow what is written (mWriteWindow), never where sampling starts.
    const Rect writable = mWriteWindow.value_or(Rect(0, 0, t.width, t.height)).Intersection(Rect(0, 0, t.width, t.height));
    if (t.Drawable() && writable.mWidth > 0 && writable.mHeight > 0) {
        const long long left = writable.mX, right = left + writable.mWidth;
        const int top = writable.mY, bottom = top + writable.mHeight;
        const int X0 = pixel::TruncToInt(bounds.mX), Y0 = pixel::TruncToInt(bounds.mY);
        const long long W = srcRect.mWidth, H = srcRect.mHeight;
        const long long lastColumn = pixel::TruncToInt(bounds.mWidth - 1);
        const long long imageWidth = source->mWidth;
        const bool additive = drawMode != 0;
        const bool white = surface::IsWhite(color);
        const std::uint32_t ca = pixel::Channel(color.mAlpha);
        std::uint32_t kc[3];
        for (int k = 0; k < 3; ++k) kc[k] = additive ? Component(color, k) * ca / 255 : Component(color, k);
        const bool packed = !additive && white && t.rgbOrder && (t.Is565() || t.Is555());
        const std::uint32_t spreadMask = t.Is565() ? surface::kSpread565 : surface::kSpread555;

        for (int r = 0; r < bounds.mHeight; ++r) {
            const int row = Y0 + r;
            const float a = static_cast<float>(X0 - centerX - x);
            const float b = static_cast<float>(row - centerY - y);
            const long long sx0 = pixel::TruncToInt(65536 * (a * c - b * s + centerX));
            const long long sy0 = pixel::TruncToInt(65536 * (a * s + b * c + centerY));
            long long first = 0, last = lastColumn;
            // Columns whose sample stays inside the source rectangle.
            if (du < 0) {
                if ((sx0 >> 16) < 0) continue;
                first = std::max(first, DivTowardZero(W * 65536 - sx0 - 0x27FFF, du));
                last = std::min(last, DivTowardZero(0x7FFF - sx0, du));
            } else if (du > 0) {
                if ((sx0 >> 16) >= W - 1) continue;
                first = std::max(first, DivTowardZero(0x7FFF - sx0, du));
                last = std::min(last, DivTowardZero(W * 65536 - sx0, du));
            } else if (!(sx0 >= 0 && sx0 < W * 65536 - 0x10000)) {
                continue;
            }
            if (dv < 0) {
                if ((sy0 >> 16) < 0) continue;
                first = std::max(first, DivTowardZero(H * 65536 - sy0 - 0x27FFF, dv));
                last = std::min(last, DivTowardZero(0x10000 - sy0, dv));
            } else if (dv > 0) {
                if ((sy0 >> 16) >= H - 1) continue;
                first = std::max(first, DivTowardZero(0x10000 - sy0, dv));
                last = std::min(last, DivTowardZero(H * 65536 - sy0 - 0x17FFF, dv));
            } else if (!(sy0 >= 0 && sy0 < H * 65536 - 0x10000)) {
                continue;
            }
            if (first > last || row < top || row >= bottom) continue;
            long long su = sx0 + first * du, sv = sy0 + first * dv;
            for (long long col = first; col <= last; ++col, su += du, sv += dv) {
                const long long dx = X0 + col;
                if (dx < left || dx >= right) continue;
                const long long base = (srcRect.mY + (sv >> 16)) * imageWidth + srcRect.mX + (su >> 16);
                const std::uint32_t p[4] = {pixels.At(base), pixels.At(base + 1), pixels.At(base + imageWidth),
                                            pixels.At(base + imageWidth + 1)};
                const std::uint32_t fx = static_cast<std::uint32_t>(su & 0xFFFE) + 1;
                const std::uint32_t fy = static_cast<std::uint32_t>(sv & 0xFFFE) + 1;
                const std::uint32_t area[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, (fx * (0x10000 - fy)) >> 16,
                                               ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
                std::uint32_t wsum = 0, S[3] = {0, 0, 0};
                for (int n = 0; n < 4; ++n) {
                    std::uint32_t wn = (area[n] * (p[n] >> 24)) >> 16;
                    if (!additive && !white) wn = (wn * ca) >> 8;
                    wsum += wn;
                    S[0] += ((p[n] >> 16) & 0xFF) * wn;
                    S[1] += ((p[n] >> 8) & 0xFF) * wn;
                    S[2] += (p[n] & 0xFF) * wn;
                }
                const std::uint32_t inv = 256 - wsum;
                const int ix = static_cast<int>(dx);
                const std::uint32_t d = t.Get(ix, row);
                std::uint32_t out = 0;
                if (packed) {
                    // Spread 16-bit form: the destination scaled in 32nds, the source's top
                    // bits placed at the spread channel positions.
                    const bool is565 = t.Is565();
                    const std::uint32_t keep = ((surface::Spread(d, spreadMask) * (inv >> 3)) >> 5) & spreadMask;
                    const std::uint32_t source = ((S[2] >> 8) >> 3) | (((S[0] >> 8) >> 3) << (is565 ? 11 : 10)) |
                                                 (((S[1] >> 8) >> (is565 ? 2 : 3)) << 21);
                    out = surface::Fold(keep + source);
                } else if (additive) {
                    for (int k = 0; k < 3; ++k) {
                        const int n = t.bitCount[k];
                        const std::uint32_t amount = k == 0 ? ((S[0] >> (16 - n)) * kc[0]) >> 8 : (S[k] * kc[k]) >> (24 - n);
                        out |= t.Saturate(k, amount + ((d & t.mask[k]) >> t.shift[k])) & (t.depth == 16 ? 0xFFFFu : ~0u);
                    }
                } else {
                    const std::uint32_t keep = Keep(t, d, inv);
                    for (int k = 0; k < 3; ++k) {
                        const int n = t.bitCount[k];
                        std::uint32_t term;
                        if (white) term = S[k] >> (16 - n);
                        else if (k == 2) term = ((S[2] >> 8) * (kc[2] + 1)) >> (16 - n);
                        else term = (S[k] * (kc[k] + 1)) >> (24 - n);
                        out |= (term << t.shift[k]) + (keep & t.mask[k]);
                    }
                }
                t.Put(ix, row, out);
            }
        }
    }
    UnlockSurface();
    EndSurfaceRoute();
}

} // namespace Kit
