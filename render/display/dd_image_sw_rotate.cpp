// Rotated drawing of display-surface images: the route choice and the bilinear loop that
// writes straight into the locked surface (sampling and coverage in rotated_sampling.h).
#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"
#include "render/images/rotated_sampling.h"
#include "render/images/stretch_clip.h"

#include <algorithm>
#include <cmath>

namespace Kit {

using surface::Component;
using surface::Target;

namespace {

// Source pixels by linear index (ARGB, not premultiplied). The samples stay in the source
// rectangle; an index outside the pixel array (a rectangle reaching past the image) is clamped
// to the array.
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
    if (t.Drawable()) {
        // The turned corners' box unclipped: the pixels whose samples land in the source lie
        // around it; the clip rectangle and the surface bound them.
        const DoubleRect corners =
            RotatedArea(x, y, srcRect, Rect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25), angle, centerX, centerY);
        const rotated::Range columns =
            rotated::CoveredRange(corners.mX, corners.mX + corners.mWidth, std::max(clipRect.mX, 0),
                                  std::min(static_cast<long long>(clipRect.mX) + clipRect.mWidth, static_cast<long long>(t.width)));
        const rotated::Range rows =
            rotated::CoveredRange(corners.mY, corners.mY + corners.mHeight, std::max(clipRect.mY, 0),
                                  std::min(static_cast<long long>(clipRect.mY) + clipRect.mHeight, static_cast<long long>(t.height)));
        const long long W = srcRect.mWidth, H = srcRect.mHeight;
        const long long imageWidth = source->mWidth;
        const bool additive = drawMode != 0;
        const bool white = surface::IsWhite(color);
        const std::uint32_t ca = pixel::Channel(color.mAlpha);
        std::uint32_t kc[3];
        for (int k = 0; k < 3; ++k) kc[k] = additive ? Component(color, k) * ca / 255 : Component(color, k);
        const bool packed = !additive && white && t.rgbOrder && (t.Is565() || t.Is555());
        const std::uint32_t spreadMask = t.Is565() ? surface::kSpread565 : surface::kSpread555;

        for (long long row = rows.first; row < rows.end; ++row) {
            const double a = static_cast<double>(columns.first) - centerX - x;
            const double b = static_cast<double>(row) - centerY - y;
            const long long sx0 = pixel::TruncToInt(65536 * (a * c - b * s + centerX));
            const long long sy0 = pixel::TruncToInt(65536 * (a * s + b * c + centerY));
            long long first = 0, last = columns.end - columns.first - 1;
            if (!rotated::CoveredSpan(sx0, sy0, du, dv, W, H, first, last)) continue;
            long long su = sx0 + first * du, sv = sy0 + first * dv;
            for (long long col = first; col <= last; ++col, su += du, sv += dv) {
                const int ix = static_cast<int>(columns.first + col);
                const int iy = static_cast<int>(row);
                const rotated::Sample sample = rotated::SampleAt(su, sv, srcRect, imageWidth);
                const std::uint32_t p[4] = {pixels.At(sample.index[0]), pixels.At(sample.index[1]),
                                            pixels.At(sample.index[2]), pixels.At(sample.index[3])};
                rotated::Mix mix = rotated::MixOf(sample, p);
                if (!additive && !white) mix = rotated::Faded(mix, ca);
                const std::uint32_t* S = mix.channel;
                const std::uint32_t inv = 256 - mix.coverage;
                const std::uint32_t d = t.Get(ix, iy);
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
                t.Put(ix, iy, out);
            }
        }
    }
    UnlockSurface();
    EndSurfaceRoute();
}

} // namespace Kit
