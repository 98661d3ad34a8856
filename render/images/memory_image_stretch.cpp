// Stretched, rotated and sub-pixel drawing on memory images: the nearest-neighbour stretch,
// the separable filtering resampler and the bilinear rotation.
#include "render/images/memory_image.h"

#include "render/images/image_host.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Kit {

// Decides whether a blit at a float position can be done as a plain pixel copy, and clips it.
// False means the caller has to resample; true with an empty mSource means that nothing of the
// blit is visible.
bool ClipWholePixelBlit(float x, float y, const Rect& srcRect, const Rect& clipRect, int destWidth,
                        int destHeight, int sourceWidth, int sourceHeight, WholePixelBlit& out) {
    constexpr float kLimit = 1073741824.0f;
    // The limit is 2 to the power 30, which keeps the casts to int32 below in range. The
    // comparison is negated as a whole so that NaN, for which < is false, is refused too.
    if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit) || std::floor(x) != x || std::floor(y) != y)
        return false;
    // The source rectangle must lie wholly inside the source image. Comparing its size with the
    // room left after its position avoids an int overflow that adding the two could cause.
    if (srcRect.mX < 0 || srcRect.mY < 0 || srcRect.mWidth < 0 || srcRect.mHeight < 0 ||
        srcRect.mWidth > sourceWidth - srcRect.mX || srcRect.mHeight > sourceHeight - srcRect.mY)
        return false;
    const auto ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
    const Rect dest = Rect(ix, iy, srcRect.mWidth, srcRect.mHeight)
                          .Intersection(clipRect)
                          .Intersection(Rect(0, 0, destWidth, destHeight));
    out.mX = dest.mX;
    out.mY = dest.mY;
    // The source start moves by as much as was cut from the destination: x -2 with source x 4 and
    // width 10 leaves 8 columns at x 0, read from source x 6.
    out.mSource = dest.mWidth > 0 && dest.mHeight > 0
                      ? Rect(srcRect.mX + dest.mX - ix, srcRect.mY + dest.mY - iy, dest.mWidth, dest.mHeight)
                      : Rect();
    return true;
}

namespace {

// Clips the destination and works out which fractional part of the source belongs to what is left.
// A destination 100 wide at 0, a source 50 wide at 0 and a clip from 20 to 100 give a ratio of
// 0.5, so the area starts at 10 and is 40 wide.
StretchClip ClipWith(const Rect& destRect, const Rect& srcRect, const Rect& clipRect, bool mirror) {
    StretchClip c;
    // Must come before the ratios, which divide by these sizes.
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0) return c;
    c.mDest = destRect.Intersection(clipRect);
    // Edges, offsets and size differences in double: a rectangle may lie anywhere in the int
    // range (a position or size read from a data file), so its far edge or its distance to the
    // clipped part need not fit an int.
    const Rect& d = c.mDest;
    const double rx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
    const double ry = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
    // In a mirrored draw the source's left edge appears at the destination's right, so columns
    // clipped off on the right are the ones to skip at the start of the source.
    const double offsetX = mirror ? (static_cast<double>(destRect.mX) + destRect.mWidth) - d.mX - d.mWidth
                                  : static_cast<double>(d.mX) - destRect.mX;
    const double offsetY = static_cast<double>(d.mY) - destRect.mY;
    c.mArea.mX = srcRect.mX + offsetX * rx;
    c.mArea.mY = srcRect.mY + offsetY * ry;
    c.mArea.mWidth = srcRect.mWidth + (static_cast<double>(d.mWidth) - destRect.mWidth) * rx;
    c.mArea.mHeight = srcRect.mHeight + (static_cast<double>(d.mHeight) - destRect.mHeight) * ry;
    // Callers may go on only when this is set, because the stretch routines divide by the sizes of
    // mDest and mArea.
    c.mAny = c.mArea.mWidth > 0 && c.mArea.mHeight > 0 && c.mDest.mWidth > 0 && c.mDest.mHeight > 0;
    return c;
}

// Source pixels by linear index, clamped to the pixel array so that a neighbour past the
// array's ends reads its nearest element; neighbours inside the array read as they are.
struct ClampedSource {
    SourcePixels pixels;
    // Inclusive. For a 4 × 3 image it is 11, so index 12 reads pixel 11, while index 4, one step
    // right of the end of row 0, reads the first pixel of row 1.
    std::size_t last;

    // Each side counts as at least 1, because subtracting 1 from a zero size_t would wrap to a
    // huge limit.
    explicit ClampedSource(MemoryImage& image)
        : pixels(image),
          last(static_cast<std::size_t>(std::max(image.mWidth, 1)) * std::max(image.mHeight, 1) - 1) {}
    [[nodiscard]] std::uint32_t At(long long index) const {
        // Negative values are handled first; cast to unsigned, -1 would look huge and be clamped
        // to the wrong end.
        if (index < 0) index = 0;
        if (static_cast<unsigned long long>(index) > last) index = static_cast<long long>(last);
        return pixels.At(static_cast<std::size_t>(index));
    }
};

} // namespace

StretchClip ClipStretch(const Rect& destRect, const Rect& srcRect, const Rect& clipRect) {
    return ClipWith(destRect, srcRect, clipRect, false);
}

StretchClip ClipStretchMirror(const Rect& destRect, const Rect& srcRect, const Rect& clipRect) {
    return ClipWith(destRect, srcRect, clipRect, true);
}

// Turns the four corners about (x + centerX, y + centerY) and clips their bounding box. With y
// growing downward, a positive angle turns counter-clockwise: 10 × 4 pixels at (0, 0), turned 90
// degrees about their top left corner, cover x 0 to 4 and y -10 to 0. BltRotated uses the inverse
// of this mapping, so the signs in both must change together.
DoubleRect RotatedArea(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle,
                       float centerX, float centerY) {
    const float w = static_cast<float>(srcRect.mWidth), h = static_cast<float>(srcRect.mHeight);
    const float fc = std::cos(static_cast<float>(angle)), fs = std::sin(static_cast<float>(angle));
    // The bounds start inverted so that the first corner replaces them, which holds for
    // coordinates within 1e7 of zero.
    float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& corner : corners) {
        const float dx = corner[0] - centerX, dy = corner[1] - centerY;
        const float px = x + centerX + dx * fc + dy * fs;
        const float py = y + centerY + dy * fc - dx * fs;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    return DoubleRect(minX, minY, maxX - minX, maxY - minY)
        .Intersection(DoubleRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
}

namespace {

// Each destination pixel takes the source pixel on which its truncated position falls: enlarging
// 10 columns to 20 steps by 0.5 and shows each column twice. Any mode other than 0 is drawn
// additively.
void NearestStretch(MemoryImage& dst, MemoryImage& src, const StretchClip& clip, const Color& color,
                    int drawMode) {
    using namespace pixel;
    std::uint32_t* bits = dst.GetBits();
    const ClampedSource source(src);
    const Rect& d = clip.mDest;
    const DoubleRect& a = clip.mArea;
    const double rx = a.mWidth / d.mWidth;
    const double ry = a.mHeight / d.mHeight;
    const bool white = IsWhite(color);
    const bool additive = drawMode != 0;
    const std::uint8_t* t = dst.GetApp()->GetSaturationTable();
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    double sy = a.mY;
    // sy advances in the loop header, so rows skipped by continue still move the source position
    // on; sx does the same for columns.
    for (int i = 0; i < d.mHeight; ++i, sy += ry) {
        const int y = d.mY + i;
        if (y < 0 || y >= dst.mHeight) continue;
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * dst.mWidth;
        const long long srcRow = static_cast<long long>(TruncToInt(sy)) * src.mWidth;
        double sx = a.mX;
        for (int j = 0; j < d.mWidth; ++j, sx += rx) {
            const int x = d.mX + j;
            if (x < 0 || x >= dst.mWidth) continue;
            // Repeated addition of the step gathers rounding error, and ClampedSource holds an
            // index that runs past the array to its last pixel.
            const std::uint32_t s = source.At(srcRow + TruncToInt(sx));
            std::uint32_t& p = row[x];
            const std::uint32_t sA = A(s);
            if (white) {
                if (sA == 0) continue;
                if (!additive) {
                    p = ComposeOver(p, s, sA);
                } else {
                    // Additive drawing keeps the destination's alpha byte and adds the source
                    // colour scaled by its alpha. The table index reaches 255 + 254.
                    p = (p & 0xFF000000u) | (static_cast<std::uint32_t>(t[R(p) + (R(s) * sA >> 8)]) << 16) |
                        (static_cast<std::uint32_t>(t[G(p) + (G(s) * sA >> 8)]) << 8) |
                        t[B(p) + (B(s) * sA >> 8)];
                }
            } else {
                // A product of 255 or less would shift down to alpha 0, so the pixel is skipped
                // before the tint is computed. An opaque source pixel needs a colour alpha of at
                // least 2 to show.
                const std::uint32_t u = sA * ca;
                if (u <= 255) continue;
                const std::uint32_t sa = u >> 8;
                const std::uint32_t r = R(s) * cr >> 8, g = G(s) * cg >> 8, b = B(s) * cb >> 8;
                if (!additive) {
                    p = ComposeOver(p, r, g, b, sa);
                } else {
                    p = (p & 0xFF000000u) | (static_cast<std::uint32_t>(t[R(p) + (sa * r >> 8)]) << 16) |
                        (static_cast<std::uint32_t>(t[G(p) + (sa * g >> 8)]) << 8) | t[B(p) + (sa * b >> 8)];
                }
            }
        }
    }
}

// Weighted channel sums for the two passes of FilterStretch: the first Add takes a pixel, the
// second a finished horizontal sum. Colour is not weighted by alpha. When the weights add up to
// 257 and then 256, a channel reaches at most 255 × 257 × 256 = 16776960, well within 32 bits.
struct Sums {
    std::uint32_t b = 0, g = 0, r = 0, a = 0;
    void Add(std::uint32_t weight, std::uint32_t p) {
        b += weight * pixel::B(p);
        g += weight * pixel::G(p);
        r += weight * pixel::R(p);
        a += weight * pixel::A(p);
    }
    void Add(std::uint32_t weight, const Sums& s) {
        b += weight * s.b;
        g += weight * s.g;
        r += weight * s.r;
        a += weight * s.a;
    }
};

// Separable box-and-linear filter: a horizontal pass into window rows × destination columns
// sums scaled by 257, then a vertical pass scaled by 256. Colour and draw mode are not used.
void FilterStretch(MemoryImage& dst, MemoryImage& src, const StretchClip& clip) {
    using namespace pixel;
    const Rect& d = clip.mDest;
    const DoubleRect& area = clip.mArea;
    const int K = d.mWidth, L = d.mHeight;
    const int W = src.mWidth, H = src.mHeight;
    // The window takes in source pixels that the area touches only partly: a start of 1.5 and a
    // width of 2 give columns 1 to 3. It is then cut to the source image, and an empty window ends
    // the call before the sums are allocated.
    const double floorX = std::floor(area.mX), floorY = std::floor(area.mY);
    const int c0 = std::max(TruncToInt(floorX), 0);
    const int r0 = std::max(TruncToInt(floorY), 0);
    int columns = TruncToInt(std::ceil(area.mX - floorX + area.mWidth));
    int rows = TruncToInt(std::ceil(area.mY - floorY + area.mHeight));
    columns = std::min(columns, W - c0);
    rows = std::min(rows, H - r0);
    if (columns < 1 || rows < 1 || K < 1 || L < 1) return;

    const ClampedSource source(src);
    std::vector<Sums> horizontal(static_cast<std::size_t>(rows) * static_cast<std::size_t>(K));
    for (int k = 0; k < rows; ++k) {
        Sums* out = horizontal.data() + static_cast<std::size_t>(k) * K;
        const long long rowStart = static_cast<long long>(r0 + k) * W;
        // Shrinking, or keeping the size, spreads each source column over the destination columns
        // it covers. Enlarging, in the other branch, blends two neighbouring source columns
        // instead. The vertical pass chooses separately, so one axis may shrink while the other
        // grows.
        if (K <= area.mWidth) {
            const double o = K / area.mWidth;
            for (int i = 0; i < columns; ++i) {
                const std::uint32_t p = source.At(rowStart + c0 + i);
                // e is where the source column begins among the destination columns, plus 1. The
                // window may begin up to one column before the area, and the 1 keeps e from going
                // negative there, so truncation rounds down; it is taken off again as a - 1 and b
                // - 1.
                const double e = o * (c0 + i - area.mX) + 1;
                const int a = TruncToInt(e), b = TruncToInt(e + o);
                auto add = [&](int column, double weight) {
                    // Partly covered columns at the window's ends can fall just outside the
                    // destination, and that share is dropped.
                    if (column >= 0 && column < K)
                        out[column].Add(static_cast<std::uint32_t>(TruncToInt(weight * 257)), p);
                };
                if (a == b) {
                    add(a - 1, o);
                } else {
                    // The column straddles a boundary and is divided there. Shrinking 3 columns to
                    // 2, o is 0.667 and column 1 runs from 1.667 to 2.333, so destination columns
                    // 0 and 1 each get 0.333, which is a weight of 85.
                    add(a - 1, b - e);
                    add(b - 1, o + e - b);
                }
            }
        } else {
            // Dividing by K - 1 puts the first and last destination columns on the first and last
            // source columns: 4 columns enlarged to 7 step by 0.5, from 0 to 3. A single column is
            // handled apart to avoid dividing by zero.
            const double step = K == 1 ? area.mWidth : (area.mWidth - 1) / (K - 1);
            for (int j = 0; j < K; ++j) {
                const double position = area.mX + step * j;
                const int c = TruncToInt(position);
                const double f = position - c;
                const std::uint32_t w1 = static_cast<std::uint32_t>(TruncToInt((1 - f) * 257));
                out[j].Add(w1, source.At(rowStart + c));
                // The second weight is the remainder, so the pair adds up to exactly 257 whatever
                // was truncated: halfway between two pixels they are 128 and 129.
                out[j].Add(257u - w1, source.At(rowStart + c + 1));
            }
        }
    }

    std::vector<Sums> vertical(static_cast<std::size_t>(L) * static_cast<std::size_t>(K));
    // Adds one horizontal row to a destination row. Rows outside the destination are ignored,
    // while a window row past either end uses the nearest one, as the window may have been cut to
    // the source.
    auto addRow = [&](int destRow, std::uint32_t weight, int windowRow) {
        if (destRow < 0 || destRow >= L) return;
        windowRow = std::clamp(windowRow, 0, rows - 1);
        const Sums* in = horizontal.data() + static_cast<std::size_t>(windowRow) * K;
        Sums* out = vertical.data() + static_cast<std::size_t>(destRow) * K;
        for (int j = 0; j < K; ++j)
            out[j].Add(weight, in[j]);
    };
    if (L <= area.mHeight) {
        const double v = L / area.mHeight;
        for (int k = 0; k < rows; ++k) {
            // The same division as in the horizontal pass, in rows and with weights out of 256:
            // shrinking 4 rows to 2 gives each source row a weight of 128.
            const double e = v * (r0 - area.mY) + 1 + v * k;
            const int a = TruncToInt(std::floor(e)), b = TruncToInt(std::floor(e + v));
            if (a == b) {
                addRow(a - 1, static_cast<std::uint32_t>(TruncToInt(v * 256)), k);
            } else {
                addRow(a - 1, static_cast<std::uint32_t>(TruncToInt((b - e) * 256)), k);
                addRow(b - 1, static_cast<std::uint32_t>(TruncToInt((e + v - b) * 256)), k);
            }
        }
    } else {
        const double step = L == 1 ? area.mHeight : (area.mHeight - 1) / (L - 1);
        for (int i = 0; i < L; ++i) {
            // Only the fraction of area.mY is used, because row 0 of the horizontal sums is
            // already source row r0.
            const double position = (area.mY - std::trunc(area.mY)) + step * i;
            const int k = TruncToInt(position);
            const double f = position - k;
            const std::uint32_t q = static_cast<std::uint32_t>(TruncToInt((1 - f) * 256));
            addRow(i, q, k);
            addRow(i, 256u - q, k + 1 < rows ? k + 1 : k);
        }
    }

    // Reading the source is finished by now, so these writes cannot disturb the sums even when
    // both images are the same.
    std::uint32_t* bits = dst.GetBits();
    for (int i = 0; i < L; ++i) {
        const int y = d.mY + i;
        if (y < 0 || y >= dst.mHeight) continue;
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * dst.mWidth;
        const Sums* in = vertical.data() + static_cast<std::size_t>(i) * K;
        for (int j = 0; j < K; ++j) {
            const int x = d.mX + j;
            if (x < 0 || x >= dst.mWidth) continue;
            // The shift by 16 takes out the scale of both passes: 16776960 >> 16 is 255. The
            // minimum catches weights that add up to slightly more.
            const std::uint32_t a = std::min(in[j].a >> 16, 255u);
            if (a == 0) continue;
            const std::uint32_t r = std::min(in[j].r >> 16, 255u);
            const std::uint32_t g = std::min(in[j].g >> 16, 255u);
            const std::uint32_t b = std::min(in[j].b >> 16, 255u);
            const std::uint32_t p = row[x];
            const std::uint32_t keep = 256 - a;
            // Alpha grows towards 255 by the source's share, while colour is mixed by the source
            // alpha alone: 200 under 100 at alpha 128 becomes 100 + 50 = 150.
            row[x] = Pack(A(p) + (255 - A(p)) * a / 255, (R(p) * keep >> 8) + (r * a >> 8),
                          (G(p) * keep >> 8) + (g * a >> 8), (B(p) * keep >> 8) + (b * a >> 8));
        }
    }
}

} // namespace

void MemoryImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, std::int32_t drawMode, bool fastStretch) {
    if (src == nullptr) return;
    src->mDrawn = true;
    // Alpha 1 cannot show either, since 255 × 1 >> 8 is 0. For the filtered path this is the only
    // use of the colour.
    if (color.mAlpha == 0 || color.mAlpha == 1) return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    // An empty source has no pixel to which ClampedSource could clamp an index.
    if (source == nullptr || source->mWidth <= 0 || source->mHeight <= 0) return;
    const StretchClip clip = ClipStretch(destRect, srcRect, clipRect);
    if (!clip.mAny) return;
    if (fastStretch)
        NearestStretch(*this, *source, clip, color, drawMode);
    else
        FilterStretch(*this, *source, clip);
    BitsChanged();
}

// At whole-pixel positions Blt copies the pixels exactly. Anything else, including a source
// rectangle that reaches outside the source, is resampled by BltRotated at angle 0.
void MemoryImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                       const Color& color, std::int32_t drawMode) {
    if (src == nullptr) return;
    src->mDrawn = true;
    if (color.mAlpha == 0) return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    WholePixelBlit whole;
    if (source != nullptr && ClipWholePixelBlit(x, y, srcRect, clipRect, mWidth, mHeight, source->mWidth,
                                                source->mHeight, whole)) {
        // Returns even when nothing is visible, so a blit clipped away entirely does not fall
        // through to the resampler.
        if (whole.mSource.mWidth > 0) Blt(src, whole.mX, whole.mY, whole.mSource, color, drawMode);
        return;
    }
    BltRotated(src, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

// Goes through the destination pixels of the rotated bounding box, maps each back into the source
// and blends the four pixels around that point. Going backwards leaves no holes in the result.
void MemoryImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, std::int32_t drawMode, double angle, float centerX,
                             float centerY) {
    using namespace pixel;
    if (src == nullptr) return;
    src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (source == nullptr || source->mWidth <= 0 || source->mHeight <= 0) return;

    const DoubleRect area = RotatedArea(x, y, srcRect, clipRect, angle, centerX, centerY);
    // Written as negated comparisons so that a NaN size ends the call as well.
    if (!(area.mWidth > 0) || !(area.mHeight > 0)) return;

    std::uint32_t* bits = GetBits();
    const ClampedSource pixels(*source);
    const int columns = TruncToInt(std::ceil(area.mWidth));
    const int firstX = TruncToInt(area.mX);
    const double c = std::cos(angle), s = std::sin(angle);
    // Source steps per destination column in 16.16 fixed point. One column to the right moves the
    // source point by the cosine in u and the sine in v, so a row needs only additions after its
    // start.
    const int du = TruncToInt(65536 * c), dv = TruncToInt(65536 * s);
    const long long W = srcRect.mWidth, H = srcRect.mHeight;
    const bool white = IsWhite(color);
    const bool additive = drawMode != 0;
    const std::uint32_t ca = Channel(color.mAlpha);
    const std::uint32_t cr = Channel(color.mRed), cg = Channel(color.mGreen), cb = Channel(color.mBlue);
    const std::uint32_t mr = ca * cr / 255, mg = ca * cg / 255, mb = ca * cb / 255;
    const std::uint8_t* t = mApp->GetSaturationTable();
    const long long imageWidth = source->mWidth;

    for (int k = 0; k < area.mHeight; ++k) {
        const int row = TruncToInt(area.mY) + k;
        const float X = static_cast<float>(firstX - centerX - x);
        const float Y = static_cast<float>(row - centerY - y);
        // Inverse rotation of the row's first pixel, with centerX and centerY added back to get
        // coordinates inside the source rectangle. Held in 64 bits because the limits below
        // multiply and subtract from it.
        const long long u0 = TruncToInt(65536 * (X * c - Y * s + centerX));
        const long long v0 = TruncToInt(65536 * (X * s + Y * c + centerY));
        long long first = 0, last = columns - 1;
        // Columns whose 2 × 2 neighbourhood lies in the source rectangle.
        if (du > 0) {
            // u rises along the row, so a row that starts at or past the last source column cannot
            // come back. Otherwise dividing the distance to each limit by the step gives the
            // column range directly, without testing each pixel.
            if ((u0 >> 16) >= W - 1) continue;
            first = std::max(first, DivTowardZero(0x7FFF - u0, du));
            last = std::min(last, DivTowardZero(W * 65536 - u0, du));
        } else if (du == 0) {
            // With no step, u is the same for the whole row, which is therefore kept or skipped as
            // one. The limit leaves room for the neighbour at sx + 1.
            if (!(u0 >= 0 && u0 < W * 65536 - 65536)) continue;
        } else {
            // u falls along the row, so a row that starts left of the source never enters it.
            // Dividing by a negative step also swaps the limits: the right edge now sets first and
            // the left edge sets last.
            if (u0 < 0) continue;
            first = std::max(first, DivTowardZero(W * 65536 - u0 - 0x27FFF, du));
            last = std::min(last, DivTowardZero(0x7FFF - u0, du));
        }
        if (dv > 0) {
            if ((v0 >> 16) >= H - 1) continue;
            first = std::max(first, DivTowardZero(0x10000 - v0, dv));
            last = std::min(last, DivTowardZero(H * 65536 - v0 - 0x17FFF, dv));
        } else if (dv == 0) {
            // This is the case at angle 0, where v does not change along a row.
            if (!(v0 >= 0 && v0 < H * 65536 - 65536)) continue;
        } else {
            if (v0 < 0) continue;
            first = std::max(first, DivTowardZero(H * 65536 - v0 - 0x27FFF, dv));
            last = std::min(last, DivTowardZero(0x10000 - v0, dv));
        }
        if (row < 0 || row >= mHeight) continue;
        std::uint32_t* out = bits + static_cast<std::size_t>(row) * mWidth;
        // Skipped columns are made up for in one multiplication, so u and v match the first column
        // drawn.
        long long u = u0 + first * du, v = v0 + first * dv;
        for (long long col = first; col <= last; ++col, u += du, v += dv) {
            const long long dx = firstX + col;
            if (dx < 0 || dx >= mWidth) continue;
            const long long sx = u >> 16, sy = v >> 16;
            const long long base = (srcRect.mY + sy) * imageWidth + srcRect.mX + sx;
            const std::uint32_t p00 = pixels.At(base), p10 = pixels.At(base + 1);
            const std::uint32_t p01 = pixels.At(base + imageWidth), p11 = pixels.At(base + imageWidth + 1);
            // Forces the fractions to odd values from 1 to 65535. A fraction of 0 would make 65536
            // × 65536 below, which wraps to 0 in 32 bits and would lose a pixel that lies exactly
            // on the grid.
            const std::uint32_t fx = static_cast<std::uint32_t>(u & 0xFFFE) + 1;
            const std::uint32_t fy = static_cast<std::uint32_t>(v & 0xFFFE) + 1;
            // Each bilinear weight is multiplied by its pixel's alpha, so transparent neighbours
            // add no colour to an edge.
            std::uint32_t w00 = ((((65536 - fx) * (65536 - fy)) >> 16) * A(p00)) >> 16;
            std::uint32_t w10 = ((((65536 - fy) * fx) >> 16) * A(p10)) >> 16;
            std::uint32_t w01 = ((((65536 - fx) * fy) >> 16) * A(p01)) >> 16;
            std::uint32_t w11 = (((fx * fy) >> 16) * A(p11)) >> 16;
            if (!additive && !white) {
                // Only normal drawing scales the weights by the colour's alpha; additive drawing
                // already has it in mr, mg and mb.
                w00 = w00 * ca >> 8;
                w10 = w10 * ca >> 8;
                w01 = w01 * ca >> 8;
                w11 = w11 * ca >> 8;
            }
            const std::uint32_t a = w00 + w10 + w01 + w11;
            if (a == 0) continue;
            const std::uint32_t sumR = R(p00) * w00 + R(p10) * w10 + R(p01) * w01 + R(p11) * w11;
            const std::uint32_t sumG = G(p00) * w00 + G(p10) * w10 + G(p01) * w01 + G(p11) * w11;
            const std::uint32_t sumB = B(p00) * w00 + B(p10) * w10 + B(p01) * w01 + B(p11) * w11;
            std::uint32_t& d = out[dx];
            if (additive) {
                std::uint32_t sR, sG, sB;
                if (white) {
                    sR = sumR >> 8;
                    sG = sumG >> 8;
                    sB = sumB >> 8;
                } else {
                    sR = sumR * mr >> 16;
                    sG = sumG * mg >> 16;
                    sB = sumB * mb >> 16;
                }
                // The sums are capped at 255 first, so the table index stays within 510; the
                // destination's alpha is kept.
                d = (d & 0xFF000000u) | (static_cast<std::uint32_t>(t[R(d) + std::min(sR, 255u)]) << 16) |
                    (static_cast<std::uint32_t>(t[G(d) + std::min(sG, 255u)]) << 8) |
                    t[B(d) + std::min(sB, 255u)];
                continue;
            }
            std::uint32_t sR, sG, sB;
            if (white) {
                sR = sumR >> 8;
                sG = sumG >> 8;
                sB = sumB >> 8;
            } else {
                sR = sumR * (cr + 1) >> 16;
                sG = ((sumG >> 8) * (cg + 1)) >> 8;
                sB = ((sumB >> 8) * (cb + 1)) >> 8;
            }
            // Truncated weights never quite reach 255: an opaque source gives 254 on the grid and
            // 4 × 63 = 252 midway between pixels. Values above 250 therefore count as opaque.
            if (a > 250) {
                d = Pack(255, std::min(sR, 255u), std::min(sG, 255u), std::min(sB, 255u));
                continue;
            }
            const std::uint32_t dA = A(d);
            const std::uint32_t keep = 256 - a;
            // tr is the transparency left after both layers and D the opacity on a scale of 256.
            // With a at least 1, tr is at most 255, so D is never 0 as a divisor.
            const std::uint32_t tr = ((256 - dA) * keep) >> 8;
            const std::uint32_t D = 256 - tr;
            auto mix = [&](std::uint32_t dc, std::uint32_t sc) {
                // The source channel is already multiplied by its alpha; dividing by D turns the
                // sum back into a plain colour. Over an empty pixel, white at a 128 has sc 127 and
                // D 128, which gives 254 with a stored alpha of 127.
                return std::min<std::uint32_t>((((dc * dA) >> 8) * keep + sc * 256) / D, 255u);
            };
            d = Pack(255 - tr, mix(R(d), sR), mix(G(d), sG), mix(B(d), sB));
        }
    }
    BitsChanged();
}

} // namespace Kit
