// Stretched, matrix, triangle and coverage drawing of display-surface images, and the
// 256-colour form: the routes and the loops that write straight into the locked surface.
#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"
#include "render/images/tri_drawing.h"
#include "swrender/sw_tri.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace Kit {

using surface::Component;
using surface::Target;

namespace {

// The box of the triangles moved by (tx, ty), a pixel more on each side for rounding; the whole
// coordinate range when a corner is not a finite number (the clip then bounds the drawing).
Rect TrianglesArea(const TriVertex (*triangles)[3], std::int32_t count, float tx, float ty) {
    constexpr std::int32_t kFar = 1 << 29; // far past any screen, and a box that still fits
    double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
    for (std::int32_t t = 0; t < count; ++t)
        for (const TriVertex& v : triangles[t]) {
            const double x = static_cast<double>(v.x) + tx, y = static_cast<double>(v.y) + ty;
            if (!std::isfinite(x) || !std::isfinite(y)) return Rect(-kFar, -kFar, 2 * kFar, 2 * kFar);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    if (left > right || top > bottom) return Rect();
    const auto edge = [](double v) { return static_cast<std::int32_t>(std::clamp<double>(v, -kFar, kFar)); };
    const std::int32_t x0 = edge(std::floor(left) - 1), y0 = edge(std::floor(top) - 1);
    const std::int32_t x1 = edge(std::ceil(right) + 2), y1 = edge(std::ceil(bottom) + 2);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Where the nearest-sample stretch samples: pixel i of the clipped destination's row (column)
// reads source column (x0 + i × xStep) >> 16 (row (y0 + i × yStep) >> 16), 16.16 with truncated
// steps. The destination pixels of a source rectangle (DDImage::NearestStretchCover) come from
// the same figures as the drawing.
struct NearestSteps {
    long long x0, y0, xStep, yStep;
    explicit NearestSteps(const StretchClip& clip)
        : x0(pixel::TruncToInt(clip.mArea.mX * 65536)), y0(pixel::TruncToInt(clip.mArea.mY * 65536)),
          xStep(pixel::TruncToInt(clip.mArea.mWidth * 65536 / clip.mDest.mWidth)),
          yStep(pixel::TruncToInt(clip.mArea.mHeight * 65536 / clip.mDest.mHeight)) {}
};

// The steps i in [0, count) whose sample (start + i × step) >> 16 lies in [from, to), as
// [first, end): one run, as the samples never go back.
std::pair<long long, long long> StepsInside(long long start, long long step, long long count, long long from,
                                            long long to) {
    long long first = 0;
    while (first < count && ((start + first * step) >> 16) < from)
        ++first;
    long long end = first;
    while (end < count && ((start + end * step) >> 16) < to)
        ++end;
    return {first, end};
}

// Nearest samples of the source's native values (through the index bytes and the 256-entry
// native table for a source in 256-colour form), blended per draw mode and colour:
//   normal, white:   skip A = 0; v + Σ ((D & m) × (256 − A)) >> 8
//   normal, colour:  A' = A × a / 255, skip A' = 0; Σ ((v & m) × kc + (D & m) × (256 − A')) >> 8
//   additive, white: skip v = 0; table[((D & m) + (v & m)) >> h] << h
//   additive, other: skip v = 0; table[((v & m) >> h) × kc / 256 + ((D & m) >> h)] << h
// with kc = component × a / 255. Positions are 16.16 with truncated steps. Only pixels inside
// `window` (within the target) are written.
void NearestStretchNative(const Target& t, const Rect& window, MemoryImage& source,
                          const NativeDisplay* display, const StretchClip& clip, const Color& color,
                          int drawMode, bool mirror) {
    const std::uint32_t* native = source.GetNativeAlphaData(display);
    const std::uint8_t* indices =
        source.mPalette && source.mPaletteIndices ? source.mPaletteIndices.get() : nullptr;
    const Rect& dest = clip.mDest;
    const NearestSteps steps(clip);
    const long long xStep = steps.xStep, yStep = steps.yStep, x0 = steps.x0;
    long long sy = steps.y0;
    const bool white = surface::IsWhite(color);
    const bool additive = drawMode != 0;
    const std::uint32_t ca = pixel::Channel(color.mAlpha);
    std::uint32_t kc[3];
    for (int c = 0; c < 3; ++c)
        kc[c] = Component(color, c) * ca / 255;
    const long long width = source.mWidth, height = source.mHeight;
    const Rect writable = window.Intersection(Rect(0, 0, t.width, t.height));
    if (writable.mWidth <= 0 || writable.mHeight <= 0) return;
    const int left = writable.mX, top = writable.mY;
    const int right = left + writable.mWidth, bottom = top + writable.mHeight;

    // The additive forms add through the display's saturation tables: the vector forms saturate
    // at 255 themselves, so they need each channel a whole byte at the display's own shift.
    const auto bytesAtShifts = [&t] {
        for (int c = 0; c < 3; ++c)
            if (t.mask[c] != 0xFFu << t.shift[c] || t.bitCount[c] != 8) return false;
        return true;
    };
    if (indices == nullptr && surface::VectorForms() && surface::ByteChannels32(t) &&
        (!additive || bytesAtShifts())) {
        // The scaled pictures of whole screens and the particles: the columns worked out once,
        // then each row blended several pixels a step. The pixels written, in x order, and their
        // columns: sx only grows, so the ones inside the source and the target form one run.
        std::vector<std::int32_t> columns;
        columns.reserve(static_cast<std::size_t>(dest.mWidth));
        int firstX = 0;
        long long sx = x0;
        for (int i = 0; i < dest.mWidth; ++i, sx += xStep) {
            const int dx = mirror ? dest.mX + dest.mWidth - 1 - i : dest.mX + i;
            const long long column = sx >> 16;
            if (dx < left || dx >= right || column < 0 || column >= width) continue;
            if (columns.empty()) firstX = dx;
            columns.push_back(static_cast<std::int32_t>(column));
        }
        if (columns.empty()) return;
        // White adds the whole source value: a factor of 256 is v_c × 256 / 256.
        const std::uint32_t whole[3] = {256, 256, 256};
        const surface::GatheredLanes lanes = surface::LanesOf(t, additive && white ? whole : kc);
        if (mirror) {
            // Walked right to left: the run ends at firstX.
            std::reverse(columns.begin(), columns.end());
            firstX -= static_cast<int>(columns.size()) - 1;
        }
        for (int row = 0; row < dest.mHeight; ++row, sy += yStep) {
            const int dy = dest.mY + row;
            const long long srcRow = sy >> 16;
            if (dy < top || dy >= bottom || srcRow < 0 || srcRow >= height) continue;
            auto* out =
                reinterpret_cast<std::uint32_t*>(t.bits + static_cast<std::ptrdiff_t>(dy) * t.pitch) + firstX;
            const std::uint32_t* from = native + static_cast<std::size_t>(srcRow * width);
            const int count = static_cast<int>(columns.size());
            if (additive)
                surface::AdditiveGatheredRow32(out, from, columns.data(), count, lanes);
            else if (white)
                surface::NormalBlendGatheredRow32(out, from, columns.data(), count);
            else
                surface::TintedNormalGatheredRow32(out, from, columns.data(), count, lanes, ca);
        }
        return;
    }

    for (int row = 0; row < dest.mHeight; ++row, sy += yStep) {
        const int dy = dest.mY + row;
        const long long srcRow = sy >> 16;
        if (dy < top || dy >= bottom || srcRow < 0 || srcRow >= height) continue;
        long long sx = x0;
        for (int i = 0; i < dest.mWidth; ++i, sx += xStep) {
            const int dx = mirror ? dest.mX + dest.mWidth - 1 - i : dest.mX + i;
            const long long column = sx >> 16;
            if (dx < left || dx >= right || column < 0 || column >= width) continue;
            const auto at = static_cast<std::size_t>(srcRow * width + column);
            const std::uint32_t v = indices != nullptr ? native[indices[at]] : native[at];
            const std::uint32_t A = v >> 24;
            const std::uint32_t d = t.Get(dx, dy);
            std::uint32_t out = 0;
            if (!additive && white) {
                if (A == 0) continue;
                out = v;
                for (int c = 0; c < 3; ++c)
                    out += (((d & t.mask[c]) * (256 - A)) >> 8) & t.mask[c];
            } else if (!additive) {
                const std::uint32_t weight = A * ca / 255;
                if (weight == 0) continue;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t m = t.mask[c];
                    out |= (((v & m) * kc[c] + (d & m) * (256 - weight)) >> 8) & m;
                }
            } else {
                if (v == 0) continue;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t m = t.mask[c];
                    const int h = t.shift[c];
                    out |= white ? t.Saturate(c, ((d & m) + (v & m)) >> h)
                                 : t.Saturate(c, ((v & m) >> h) * kc[c] / 256 + ((d & m) >> h));
                }
            }
            t.Put(dx, dy, out);
        }
    }
}

// The rasteriser's code for the surface's layout; 0 for layouts it cannot write (16-bit
// masks other than 565 and 555, 32-bit channels not in ARGB order), which draw nothing.
std::int32_t TriangleFormat(const platform::PixelFormat& f) {
    if (f.bitsPerPixel == 32)
        return f.redMask == 0xFF0000u && f.greenMask == 0xFF00u && f.blueMask == 0xFFu ? SWTri_Format888 : 0;
    if (f.bitsPerPixel != 16) return 0;
    if (f.redMask == 0xF800u && f.greenMask == 0x07E0u && f.blueMask == 0x001Fu) return SWTri_Format565;
    if (f.redMask == 0x7C00u && f.greenMask == 0x03E0u && f.blueMask == 0x001Fu) return SWTri_Format555;
    return 0;
}

} // namespace

bool DDImage::StretchThrough3D(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, std::int32_t drawMode, bool fastStretch, bool mirror) {
    if (src) src->mDrawn = true;
    CommitBits();
    if (!Check3D()) return false;
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->StretchBlt(source, destRect, srcRect, clipRect, color, drawMode,
                                                fastStretch, mirror);
    return true;
}

Rect DDImage::NearestStretchCover(const StretchClip& clip, const Rect& inSource, bool mirror) {
    if (!clip.mAny || inSource.mWidth <= 0 || inSource.mHeight <= 0) return Rect();
    const NearestSteps steps(clip);
    const Rect& dest = clip.mDest;
    const auto [left, right] = StepsInside(steps.x0, steps.xStep, dest.mWidth, inSource.mX,
                                           std::int64_t{inSource.mX} + inSource.mWidth);
    const auto [top, bottom] = StepsInside(steps.y0, steps.yStep, dest.mHeight, inSource.mY,
                                           std::int64_t{inSource.mY} + inSource.mHeight);
    if (left >= right || top >= bottom) return Rect();
    // Mirrored, step i lands at the destination's right end minus i.
    const long long x = mirror ? dest.mX + dest.mWidth - right : dest.mX + left;
    return Rect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(dest.mY + top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
}

bool DDImage::MayStretchAsSurfaceCopy(const Image* source, const Color& color, std::int32_t drawMode) {
    const auto* surfaceSource = dynamic_cast<const DDImage*>(source);
    return surfaceSource != nullptr && surface::IsWhite(color) && drawMode == 0 && !surfaceSource->mHasAlpha;
}

void DDImage::NearestOnSurface(MemoryImage& source, const StretchClip& clip, const Color& color,
                               std::int32_t drawMode, bool mirror) {
    source.CommitBits();
    (void)source.GetNativeAlphaData(mDisplay);
    mSurfaceDrawn = false;
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable())
        NearestStretchNative(t, mWriteWindow.value_or(Rect(0, 0, t.width, t.height)), source, mDisplay, clip,
                             color, drawMode, mirror);
    UnlockSurface();
    EndSurfaceRoute();
}

void DDImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, std::int32_t drawMode, bool fastStretch) {
    if (mMemo && mMemo->Take(src, ScreenMemo::StretchOp{destRect, srcRect, clipRect, color, drawMode,
                                                        fastStretch, false}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (StretchThrough3D(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, false)) return;
    const StretchClip clip = ClipStretch(destRect, srcRect, clipRect);
    // Nothing to draw from anything but a memory image: the software copies stay.
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!clip.mAny || !source) return;
    if (fastStretch) {
        auto* surfaceSource = dynamic_cast<DDImage*>(src);
        if (MayStretchAsSurfaceCopy(src, color, drawMode) && surfaceSource->GetSurface()) {
            mSurfaceDrawn = CopySurface(*surfaceSource, clip.mArea, clip.mDest, true);
            EndSurfaceRoute();
        } else {
            NearestOnSurface(*source, clip, color, drawMode, false);
        }
        return;
    }
    if (DrawsOnBits()) {
        MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, false);
        return;
    }
    // Filtered: resample the source part into a temporary of the clipped size (the
    // destination rectangle moved so that its clipped part starts at the origin selects the
    // same part), then blit it with the caller's colour and mode.
    const Rect& dest = clip.mDest;
    MemoryImage temporary(mApp);
    temporary.Create(dest.mWidth, dest.mHeight);
    temporary.StretchBlt(
        src, Rect(destRect.mX - dest.mX, destRect.mY - dest.mY, destRect.mWidth, destRect.mHeight), srcRect,
        Rect(0, 0, dest.mWidth, dest.mHeight), Color::White, 0, false);
    Blt(&temporary, dest.mX, dest.mY, Rect(0, 0, dest.mWidth, dest.mHeight), color, drawMode);
}

void DDImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, std::int32_t drawMode, bool fastStretch) {
    if (mMemo && mMemo->Take(src, ScreenMemo::StretchOp{destRect, srcRect, clipRect, color, drawMode,
                                                        fastStretch, true}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (StretchThrough3D(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, true)) return;
    // In software the mirrored stretch always takes nearest samples.
    const StretchClip clip = ClipStretchMirror(destRect, srcRect, clipRect);
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (clip.mAny && source) NearestOnSurface(*source, clip, color, drawMode, true);
}

void DDImage::RasterizeOnSurface(const Rect& clipRect, const std::function<void(const TriTarget&)>& draw) {
    platform::Surface3D* surface = GetSurface();
    if (!surface) return;
    const std::int32_t format = TriangleFormat(surface->GetFormat());
    if (format == 0) return;
    mSurfaceDrawn = false;
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    draw(TriTarget{mLockedDesc.bits, mLockedDesc.pitch, format,
                   clipRect.Intersection(Rect(0, 0, t.width, t.height)), mWriteWindow});
    UnlockSurface();
    EndSurfaceRoute();
}

void DDImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, std::int32_t drawMode, const Rect& srcRect, bool blend) {
    if (mMemo) {
        ScreenMemo::MatrixOp op{x, y, {}, clipRect, srcRect, color, drawMode, blend};
        std::memcpy(op.m, &matrix.m[0][0], sizeof op.m);
        if (mMemo->Take(src, op)) return;
    }
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (src) src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (Check3D()) {
        if (source)
            mDisplay->GetD3DInterface()->BltTransformed(source, &clipRect, color, drawMode, srcRect, matrix,
                                                        blend, x, y, true);
        return;
    }
    // Software matrix drawing always blends normally.
    if (!source || source->mWidth <= 0 || source->mHeight <= 0) return;
    RasterizeOnSurface(clipRect, [&](const TriTarget& target) {
        DrawMatrixQuad(*source, x, y, matrix, srcRect, color, blend, target);
    });
}

void DDImage::BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                              const Rect& clipRect, const Color& color, std::int32_t drawMode, float tx,
                              float ty, bool blend) {
    // The software route draws inside the clip, and there inside the triangles' box; the 3D
    // route takes no clip.
    if (Check3D())
        MemoBarrier();
    else
        MemoBarrier(TrianglesArea(triangles, triangleCount, tx, ty).Intersection(clipRect));
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (texture) texture->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(texture);
    if (Check3D()) {
        if (source)
            mDisplay->GetD3DInterface()->BltTrianglesTex(source, triangles, triangleCount, color, drawMode,
                                                         tx, ty, blend);
        return;
    }
    if (texture && !source) return;
    RasterizeOnSurface(clipRect, [&](const TriTarget& target) {
        DrawTexturedTriangles(source, triangles, triangleCount, color, tx, ty, blend, target);
    });
}

void DDImage::FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                        std::int32_t drawMode, const std::uint8_t* coverage,
                                        std::int32_t coverX, std::int32_t coverY, std::int32_t coverWidth,
                                        std::int32_t coverHeight) {
    if (spanCount <= 0 || !spans) return;
    MemoBarrier();
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (Check3D()) {
        // Fill a temporary image over the spans' bounding box and draw it through 3D. The
        // spans are moved on a copy: the caller's array is read-only.
        std::int32_t left = spans[0].mX, top = spans[0].mY, right = spans[0].mX + spans[0].mWidth - 1,
                     bottom = spans[0].mY;
        for (std::int32_t i = 1; i < spanCount; ++i) {
            left = std::min(left, spans[i].mX);
            top = std::min(top, spans[i].mY);
            right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
            bottom = std::max(bottom, spans[i].mY);
        }
        if (right < left) return;
        std::vector<Span> moved(spans, spans + spanCount);
        for (Span& s : moved) {
            s.mX -= left;
            s.mY -= top;
        }
        MemoryImage temporary;
        temporary.Create(right - left + 1, bottom - top + 1);
        temporary.FillScanLinesWithCoverage(moved.data(), spanCount, color, drawMode, coverage, coverX - left,
                                            coverY - top, coverWidth, coverHeight);
        Blt(&temporary, left, top, Rect(0, 0, temporary.mWidth, temporary.mHeight), Color::White, drawMode);
        // The temporary's texture pieces go with it.
        mDisplay->Remove3DData(&temporary);
        return;
    }
    // Always normal blending: A = ((coverage + 1) × colour alpha) >> 8 and per channel
    // ((native & m) × A + (D & m) × (256 − A)) >> 8, native = (mask × component) >> 8.
    mSurfaceDrawn = false;
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable() && coverage) {
        std::uint32_t native = 0;
        for (int c = 0; c < 3; ++c)
            native |= ((t.mask[c] * Component(color, c)) >> 8) & t.mask[c];
        const std::uint32_t ca = pixel::Channel(color.mAlpha);
        for (std::int32_t n = 0; n < spanCount; ++n) {
            const Span& s = spans[n];
            const long long cy = static_cast<long long>(s.mY) - coverY;
            for (std::int32_t j = 0; j < s.mWidth; ++j) {
                const long long x = static_cast<long long>(s.mX) + j, cx = x - coverX;
                // Pixels outside the image or the coverage map are left alone.
                if (!t.Inside(x, s.mY) || cx < 0 || cx >= coverWidth || cy < 0 || cy >= coverHeight) continue;
                const std::uint32_t A = ((coverage[cy * coverWidth + cx] + 1u) * ca) >> 8;
                const std::uint32_t d = t.Get(static_cast<int>(x), s.mY);
                std::uint32_t out = 0;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t m = t.mask[c];
                    out |= (((native & m) * A + (d & m) * (256 - A)) >> 8) & m;
                }
                t.Put(static_cast<int>(x), s.mY, out);
            }
        }
    }
    UnlockSurface();
    EndSurfaceRoute();
}

bool DDImage::Palletize() {
    if (!MemoryImage::Palletize()) return false;
    // Nothing is read back: the colour table now holds the pixels.
    DeleteSurface();
    return true;
}

} // namespace Kit
