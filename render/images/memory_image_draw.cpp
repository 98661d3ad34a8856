// Fills, lines, blits and coverage spans on memory images. The drawing context has already
// translated and clipped; these operations only guard against rectangles and points that
// would leave the pixel array.
#include "render/images/memory_image.h"

#include "render/images/blit_kernels.h"
#include "render/images/image_host.h"
#include "render/images/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Kit {

namespace {

// The far edges are summed in 64 bits, so a rectangle near the top of the int range cannot wrap
// round. A result of 0 × 0 makes the callers' loops run zero times. On an 8 × 4 image, a 10 × 5
// rectangle at (-3, 2) becomes 7 × 2 at (0, 2).
Rect ClipToImage(const Rect& r, int width, int height) {
    const int x0 = std::max(r.mX, 0);
    const int y0 = std::max(r.mY, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(r.mX) + r.mWidth, width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.mY) + r.mHeight, height);
    if (x1 <= x0 || y1 <= y0) return Rect(0, 0, 0, 0);
    return Rect(x0, y0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

} // namespace

// The draw mode is ignored: alpha 255 overwrites the pixels, destination alpha included, and
// anything lower goes through ComposeOver.
void MemoryImage::FillRect(const Rect& rect, const Color& color, std::int32_t) {
    using namespace pixel;
    std::uint32_t* bits = GetBits();
    const Rect r = ClipToImage(rect, mWidth, mHeight);
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * mWidth;
        if (ca == 255) {
            std::fill(row + r.mX, row + r.mX + r.mWidth, Pack(255, cr, cg, cb));
        } else {
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                row[x] = ComposeOver(row[x], cr, cg, cb, ca);
        }
    }
    BitsChanged();
}

// Writes zeros rather than blending, so the area ends up as fully transparent black.
void MemoryImage::ClearRect(const Rect& rect) {
    std::uint32_t* bits = GetBits();
    const Rect r = ClipToImage(rect, mWidth, mHeight);
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * mWidth;
        std::fill(row + r.mX, row + r.mX + r.mWidth, 0u);
    }
    BitsChanged();
}

namespace {

// Horizontal and vertical lines (a single point included) are rectangle fills.
bool LineAsFill(MemoryImage& image, double x0, double y0, double x1, double y1, const Color& color,
                int mode) {
    using namespace pixel;
    // Both ends belong to the line, hence the + 1: x from 2.7 to 5.2 truncates to 2 and 5 and
    // fills 4 pixels. A single point gets a width of 1. FillRect fetches the bits and reports the
    // change itself, so the callers return at once on true.
    if (y0 == y1) {
        const int a = TruncToInt(x0), b = TruncToInt(x1);
        image.FillRect(Rect(std::min(a, b), TruncToInt(y0), std::abs(b - a) + 1, 1), color, mode);
        return true;
    }
    if (x0 == x1) {
        const int a = TruncToInt(y0), b = TruncToInt(y1);
        image.FillRect(Rect(TruncToInt(x0), std::min(a, b), 1, std::abs(b - a) + 1), color, mode);
        return true;
    }
    return false;
}

// A Bresenham line over the real end points; plot(x, y) draws one pixel.
template <class Plot> void StepLine(double x0, double y0, double x1, double y1, Plot plot) {
    using namespace pixel;
    // Stepping along the longer axis leaves no gaps between pixels; a tie goes to y.
    const bool yMajor = std::fabs(y1 - y0) >= std::fabs(x1 - x0);
    double majStart = yMajor ? y0 : x0, majEnd = yMajor ? y1 : x1;
    double minStart = yMajor ? x0 : y0, minEnd = yMajor ? x1 : y1;
    // The walk goes up the major axis. Both coordinates are swapped so that the ends stay paired,
    // and step then carries the minor direction.
    if (majEnd < majStart) {
        std::swap(majStart, majEnd);
        std::swap(minStart, minEnd);
    }
    const double dMaj = std::fabs(majEnd - majStart);
    const double dMin = std::fabs(minEnd - minStart);
    const int step = minEnd >= minStart ? 1 : -1;
    const int a = TruncToInt(2 * dMin);
    const int errStep = TruncToInt(2 * (dMin - dMaj));
    int minor = TruncToInt(minStart);
    // The fraction of the minor start goes into the first error. For (0, 0) to (4, 2), a is 4,
    // errStep is -4 and err starts at 0, which plots (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
    int err = TruncToInt((minStart - minor) * a + TruncToInt(2 * dMin - dMaj));
    const double boxMin = std::min(minStart, minEnd), boxMax = std::max(minStart, minEnd);
    auto put = [&](int maj, int mnr) { yMajor ? plot(mnr, maj) : plot(maj, mnr); };
    put(TruncToInt(majStart), minor);
    for (int maj = TruncToInt(majStart + 1); maj <= majEnd; ++maj) {
        if (err < 1) {
            err += a;
        } else {
            minor += step;
            err += errStep;
            // The box holds the untruncated ends, so the line stops once a minor step passes them:
            // going from 2.5 down to 0.5, minor 0 is already outside.
            if (minor < boxMin || minor > boxMax || maj < majStart) return;
        }
        put(maj, minor);
    }
}

} // namespace

void MemoryImage::DrawLine(double x0, double y0, double x1, double y1, const Color& color,
                           std::int32_t drawMode) {
    using namespace pixel;
    if (LineAsFill(*this, x0, y0, x1, y1, color, drawMode)) return;
    std::uint32_t* bits = GetBits();
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    auto at = [&](int x, int y) -> std::uint32_t* {
        // Points outside the image give nullptr and the plot skips them, so a line may start or
        // end outside.
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return nullptr;
        return bits + static_cast<std::size_t>(y) * mWidth + x;
    };
    if (drawMode == 0) {
        std::uint32_t opaque = 0;
        std::uint32_t pr = 0, pg = 0, pb = 0;
        if (ca == 255) {
            // c × 255 / 256 rounded: opaque white becomes 254.
            opaque = Pack(255, (cr * 255 + 127) >> 8, (cg * 255 + 127) >> 8, (cb * 255 + 127) >> 8);
        } else {
            // The colour is multiplied by alpha once, here. With ca 128 and cr 255, pr is 127; a
            // destination of 255 keeps 127, which makes 254. The two parts never add up to more
            // than 255, so no channel overflows its byte.
            pr = (((ca * cr + 128) >> 8) * 255 + 127) >> 8;
            pg = (((ca * cg + 128) >> 8) * 255 + 127) >> 8;
            pb = (((ca * cb + 128) >> 8) * 255 + 127) >> 8;
        }
        const std::uint32_t keep = 256 - ca;
        StepLine(x0, y0, x1, y1, [&](int x, int y) {
            std::uint32_t* p = at(x, y);
            if (p == nullptr) return;
            if (ca == 255) {
                *p = opaque;
            } else {
                // The destination's alpha is not read; a drawn pixel comes out with alpha 255.
                const std::uint32_t d = *p;
                *p = Pack(255, ((R(d) * keep + 127) >> 8) + pr, ((G(d) * keep + 127) >> 8) + pg,
                          ((B(d) * keep + 127) >> 8) + pb);
            }
        });
    } else if (drawMode == 1) {
        // The sum of two channels, up to 510, is the index into this table. A diagonal in any mode
        // but 0 and 1 plots nothing.
        const std::uint8_t* t = mApp->GetSaturationTable();
        const std::uint32_t mr = ca * cr / 255, mg = ca * cg / 255, mb = ca * cb / 255;
        StepLine(x0, y0, x1, y1, [&](int x, int y) {
            std::uint32_t* p = at(x, y);
            if (p == nullptr) return;
            const std::uint32_t d = *p;
            *p = Pack(255, t[R(d) + mr], t[G(d) + mg], t[B(d) + mb]);
        });
    }
    BitsChanged();
}

void MemoryImage::DrawLineAA(double x0, double y0, double x1, double y1, const Color& color,
                             std::int32_t drawMode) {
    using namespace pixel;
    if (LineAsFill(*this, x0, y0, x1, y1, color, drawMode)) return;
    if (drawMode != 0) {
        // Only the normal mode has an anti-aliased diagonal.
        BitsChanged();
        return;
    }
    std::uint32_t* bits = GetBits();
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    auto cover = [&](int x, int y, int coverage) {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
        const std::uint32_t c = static_cast<std::uint32_t>(std::clamp(coverage, 0, 255));
        // With ca + 1, full coverage gives back the alpha itself: for ca 127, 128 × 255 >> 8 is
        // 127.
        const std::uint32_t sa = ca == 255 ? c : ((ca + 1) * c) >> 8;
        if (sa == 0) return;
        std::uint32_t& p = bits[static_cast<std::size_t>(y) * mWidth + x];
        p = ComposeOver(p, cr, cg, cb, sa);
    };

    int ix0 = TruncToInt(x0), iy0 = TruncToInt(y0), ix1 = TruncToInt(x1), iy1 = TruncToInt(y1);
    // The loop only adds to y, so the line has to run downward. The real ends are swapped too
    // because the slope is computed from them.
    if (iy1 < iy0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(ix0, ix1);
        std::swap(iy0, iy1);
    }
    int dx = ix1 - ix0;
    const int dy = iy1 - iy0;
    int xStep = 1;
    if (dx < 0) {
        dx = -dx;
        xStep = -1;
    }
    const double fracX = std::fabs(x0 - std::trunc(x0));
    const double fracY = std::fabs(y0 - std::trunc(y0));
    // acc is the position between two pixels of the minor axis in units of 1/65536; slope is what
    // it gains per major step.
    int acc = TruncToInt(fracY * fracX * 65536.0);
    const bool yMajor = dx < dy;
    const int slope = yMajor ? TruncToInt(std::fabs(x1 - x0) / (y1 - y0) * 65536.0)
                             : TruncToInt((y1 - y0) / std::fabs(x1 - x0) * 65536.0);
    int v = (acc >> 8) & 0xFF;
    cover(ix0, iy0, 255 - v);
    int x = ix0, y = iy0;
    // Both end pixels are drawn outside the loop, which covers only those between them.
    const int steps = (yMajor ? dy : dx) - 1;
    for (int i = 0; i < steps; ++i) {
        acc += slope;
        if (yMajor)
            ++y;
        else
            x += xStep;
        // A carry out of the 16 fraction bits moves one pixel along the minor axis, and the mask
        // keeps the fraction.
        if (acc >= 0x10000) {
            if (yMajor)
                x += xStep;
            else
                ++y;
            acc &= 0xFFFF;
        }
        // The fraction's high byte divides the coverage between the pixel and its neighbour. For
        // (0, 0) to (4, 2) the slope is 0x8000: at x 1, v is 128, so (1, 0) gets 127 and (1, 1)
        // gets 128; at x 2 the carry leads to y 1 with v 0, and (2, 1) gets 255.
        v = acc >> 8;
        cover(x, y, 255 - v);
        if (yMajor)
            cover(x + xStep, y, v);
        else
            cover(x, y + 1, v);
    }
    cover(ix1, iy1, 255 - v);
    BitsChanged();
}

void MemoryImage::FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                            std::int32_t, const std::uint8_t* coverage, std::int32_t coverX,
                                            std::int32_t coverY, std::int32_t coverWidth, std::int32_t) {
    using namespace pixel;
    std::uint32_t* bits = GetBits();
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    for (int i = 0; i < spanCount; ++i) {
        const Span& s = spans[i];
        if (s.mY < 0 || s.mY >= mHeight) continue;
        // The first coverage byte belongs to image point (coverX, coverY). Spans must lie inside
        // that mask, since the tests here are against the image only.
        const std::uint8_t* cov =
            coverage + static_cast<std::ptrdiff_t>(s.mY - coverY) * coverWidth + (s.mX - coverX);
        std::uint32_t* row = bits + static_cast<std::size_t>(s.mY) * mWidth;
        for (int j = 0; j < s.mWidth; ++j) {
            const int x = s.mX + j;
            // The + 1 lets coverage 255 pass the alpha on unchanged, while coverage 0 still shifts
            // down to 0. Alpha 128 at coverage 127 gives 64.
            const std::uint32_t sa = (ca * (static_cast<std::uint32_t>(cov[j]) + 1)) >> 8;
            if (sa == 0 || x < 0 || x >= mWidth) continue;
            row[x] = ComposeOver(row[x], cr, cg, cb, sa);
        }
    }
    BitsChanged();
}

void MemoryImage::Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                      std::int32_t drawMode) {
    using namespace pixel;
    if (src == nullptr) return;
    // Set before the other tests, so a source counts as drawn even when clipping leaves nothing of
    // it.
    src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (source == nullptr || (drawMode != 0 && drawMode != 1)) return;

    // Keep source and destination rectangles inside their images, moving both together.
    int sx = srcRect.mX, sy = srcRect.mY, w = srcRect.mWidth, h = srcRect.mHeight;
    // What is cut from one rectangle is cut from the other, or the picture would shift: source x
    // -2, width 10, drawn at 5 becomes source x 0, width 8, drawn at 7. The destination steps
    // further down only raise sx and sy, so these cannot turn negative again.
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    if (x < 0) {
        w += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    // The far edges only need a smaller size. It may come out zero or negative, so the test that
    // follows must precede the pointer arithmetic.
    w = std::min({w, source->mWidth - sx, mWidth - x});
    h = std::min({h, source->mHeight - sy, mHeight - y});
    if (w <= 0 || h <= 0) return;

    BlitJob job;
    job.width = w;
    job.height = h;
    job.dst = GetBits() + static_cast<std::size_t>(y) * mWidth + x;
    job.dstPitch = mWidth;
    const SourcePixels pixels(*source);
    // One offset serves the pixels, the index bytes and the alpha run table, as each has one entry
    // per source pixel. The palette is looked up by index value and takes no offset.
    const std::size_t srcOffset = static_cast<std::size_t>(sy) * source->mWidth + sx;
    job.src = pixels.bits != nullptr ? pixels.bits + srcOffset : nullptr;
    job.palette = pixels.palette;
    job.indices = pixels.indices != nullptr ? pixels.indices + srcOffset : nullptr;
    job.srcPitch = source->mWidth;
    job.color = color;
    job.white = IsWhite(color);
    job.saturation = mApp->GetSaturationTable();
    job.srcHasAlpha = source->mHasAlpha;

    if (drawMode == 1) {
        BltAdditive(job);
    } else if (!mHasAlpha && !mHasTrans && job.white) {
        // Opaque destination: whole runs of opaque source pixels are copied and transparent
        // runs skipped, using the source's alpha run lengths.
        job.runs = source->GetRLAlphaData() + srcOffset;
        BltNormalOpaque(job);
    } else {
        // Taken when the destination has transparency of its own or the colour is a tint.
        BltNormal(job);
    }
    BitsChanged();
}

} // namespace Kit
