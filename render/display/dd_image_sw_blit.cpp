// Blits straight into a display-surface image's locked surface, from the source's cached
// forms in the display's pixel format: the premultiplied native values (top byte: alpha A)
// with their run lengths, or, for volatile sources, the ARGB pixels themselves. The caller has
// clipped the rectangle to both images.
#include "render/display/dd_image.h"

#include "render/display/dd_surface_pixels.h"
#include "render/images/blit_kernels.h"
#include "render/images/image_host.h"
#include "render/images/pixel_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kit {

using surface::Component;
using surface::Fold;
using surface::Spread;
using surface::Target;

namespace {

// The source's native values and run lengths by pixel position; a source in 256-colour form
// is read through its index bytes.
struct NativeSource {
    const std::uint32_t* native = nullptr;
    const std::uint8_t* indices = nullptr;
    // Left null by NativeOf. WalkRuns reads it without a test, so a caller must fill it in before
    // any walk.
    const std::uint8_t* runs = nullptr;
    std::size_t width = 0;

    // Row-major position, unchecked: with width 64, pixel (3, 2) is 2 × 64 + 3 = 131. The same
    // number serves native values, index bytes and run lengths.
    [[nodiscard]] std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
    }
    [[nodiscard]] std::uint32_t At(std::size_t i) const {
        return indices != nullptr ? native[indices[i]] : native[i];
    }
};

// Borrows the source's arrays without copying them, so the result holds only as long as the source
// leaves them in place. The run table is the caller's to choose, as normal and additive blits use
// different ones.
NativeSource NativeOf(MemoryImage& source, const NativeDisplay* display) {
    NativeSource s;
    s.native = source.GetNativeAlphaData(display);
    if (source.mPalette && source.mPaletteIndices) s.indices = source.mPaletteIndices.get();
    s.width = static_cast<std::size_t>(source.mWidth);
    return s;
}

// The colour scaled by its alpha, c' = a × c / 255 per channel.
struct Scaled {
    std::uint32_t c[3];
    explicit Scaled(const Color& color) {
        // Alpha 128 with a component of 200 gives 128 × 200 / 255 = 100, rounded down; at alpha
        // 255 the component comes out unchanged.
        const std::uint32_t a = pixel::Channel(color.mAlpha);
        for (int k = 0; k < 3; ++k)
            c[k] = a * Component(color, k) / 255;
    }
    // Equal weights let several channels share one multiplication in a packed word; with unequal
    // ones each mask has to be worked separately.
    [[nodiscard]] bool Equal() const { return c[0] == c[1] && c[1] == c[2]; }
};

// One pixel of the native-value walk. White: an opaque run stores v, a partial run blends
// with the pixel's own alpha. Other colours: weight A' = a × A / 255.
struct NormalNative {
    const Target* t;
    bool white;
    std::uint32_t colourAlpha;
    Scaled scaled;
    // Stays 0 on other layouts, which Store and Blend take as the sign to leave the spread form
    // alone.
    std::uint32_t spreadMask = 0; // 565 or 555

    NormalNative(const Target& target, const Color& color)
        : t(&target), white(surface::IsWhite(color)), colourAlpha(pixel::Channel(color.mAlpha)),
          scaled(color) {
        if (target.Is565())
            spreadMask = surface::kSpread565;
        else if (target.Is555())
            spreadMask = surface::kSpread555;
    }

    // The whole run takes the class of its first pixel.
    enum class Run { Skip, Store, Blend };
    // Only Blend needs the destination. An opaque run under a colour of alpha 128 is a Blend,
    // since the surface shows through the tint even where the source does not.
    [[nodiscard]] Run Classify(std::uint32_t first) const {
        if (first < 0x01000000u) return Run::Skip;
        if (white) return first >= 0xFF000000u ? Run::Store : Run::Blend;
        return first >= 0xFF000000u && colourAlpha == 255 ? Run::Store : Run::Blend;
    }

    [[nodiscard]] std::uint32_t Store(std::uint32_t v) const {
        if (white) return v;
        // The weight is cut to five bits, for which the gaps between spread channels have room: a
        // component of 128 becomes 16, and 16 / 32 halves the channel.
        if (spreadMask != 0 && scaled.Equal())
            return Fold((((scaled.c[0] >> 3) * Spread(v, spreadMask)) >> 5) & spreadMask);
        if (t->depth == 32 && scaled.Equal()) {
            const std::uint32_t k = scaled.c[0];
            return (((k * (v & 0xFF00FFu)) >> 8) & 0xFF00FFu) | ((((v & 0xFF00u) * k) >> 8) & 0xFF00u);
        }
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= ((scaled.c[c] * (v & t->mask[c])) >> 8) & t->mask[c];
        return out;
    }

    [[nodiscard]] std::uint32_t Blend(std::uint32_t v, std::uint32_t d) const {
        const std::uint32_t A = v >> 24;
        if (white) {
            // Weights are parts of 256 so that a shift can divide. A = 128 keeps 128 / 256 of the
            // surface: a channel of 200 leaves 100, to which v's channel is added.
            const std::uint32_t keep = 256 - A;
            if (spreadMask != 0)
                return (Fold((((keep >> 3) * Spread(d, spreadMask)) >> 5) & spreadMask) + v) & 0xFFFFu;
            // No carry passes between channels as long as v's are no larger than A: with A = 128
            // the most is 128 + (255 × 128 >> 8) = 255. The result keeps A in its top byte.
            if (t->depth == 32)
                return v + ((((d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) +
                       ((((d & 0xFF00u) * keep) >> 8) & 0xFF00u);
            std::uint32_t sum = v;
            for (int c = 0; c < 3; ++c)
                sum += (((d & t->mask[c]) * keep) >> 8) & t->mask[c];
            return sum & 0xFFFFu;
        }
        // Both alphas count: a = 128 over A = 128 gives 64, so 192 / 256 of the surface stays. The
        // scaled colour carries a and v carries A, so the source term needs no further weight.
        const std::uint32_t keep = 256 - colourAlpha * A / 255;
        if (spreadMask != 0 && scaled.Equal()) {
            const std::uint32_t L = scaled.c[0] >> 3;
            return Fold(((L * Spread(v, spreadMask) + Spread(d, spreadMask) * (keep >> 3)) >> 5) &
                        spreadMask);
        }
        if (t->depth == 32 && scaled.Equal()) {
            const std::uint32_t k = scaled.c[0];
            return ((((d & 0xFF00FFu) * keep + k * (v & 0xFF00FFu)) >> 8) & 0xFF00FFu) |
                   ((((d & 0xFF00u) * keep + (v & 0xFF00u) * k) >> 8) & 0xFF00u);
        }
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t m = t->mask[c];
            out |= (((d & m) * keep + scaled.c[c] * (v & m)) >> 8) & m;
        }
        return out;
    }
};

// The run-length walk of one source rectangle; mirrored writes each row right to left.
template <class Classify, class Pixel>
void WalkRuns(const NativeSource& s, const Rect& src, int x, int y, bool mirror, Classify classify,
              Pixel pixel) {
    for (int j = 0; j < src.mHeight; ++j) {
        int i = 0;
        while (i < src.mWidth) {
            const std::size_t at = s.Index(src.mX + i, src.mY + j);
            // The run may reach past the rectangle, so it is cut: a run of 12 met at column 5 of
            // 10 becomes 5. The lower bound of 1 keeps the walk moving when an entry is 0.
            const int run = std::max(1, std::min<int>(s.runs[at], src.mWidth - i));
            const auto kind = classify(s.At(at));
            for (int k = 0; k < run; ++k) {
                // With x = 10 and a width of 4, source columns 0 to 3 land on 13 down to 10.
                const int dx = mirror ? x + src.mWidth - 1 - (i + k) : x + i + k;
                pixel(kind, s.At(at + static_cast<std::size_t>(k)), dx, y + j);
            }
            i += run;
        }
    }
}

void NormalWalk(const Target& t, const NativeSource& s, const Rect& src, int x, int y, const Color& color,
                bool mirror) {
    const NormalNative op(t, color);
    using Run = NormalNative::Run;
    WalkRuns(
        s, src, x, y, mirror, [&](std::uint32_t v) { return op.Classify(v); },
        [&](Run kind, std::uint32_t v, int dx, int dy) {
            // Skip is tested first, so clear runs cost no surface access; Inside keeps reads and
            // writes within the surface even if the rectangle is not.
            if (kind == Run::Skip || !t.Inside(dx, dy)) return;
            t.Put(dx, dy, kind == Run::Store ? op.Store(v) : op.Blend(v, t.Get(dx, dy)));
        });
}

// Volatile sources: straight from the ARGB values, every pixel blended with its own alpha.
std::uint32_t BlendArgb(const Target& t, std::uint32_t value, std::uint32_t d) {
    const std::uint32_t A = value >> 24;
    if (t.rgbOrder && (t.Is565() || t.Is555())) {
        const bool is565 = t.Is565();
        const std::uint32_t mask = is565 ? surface::kSpread565 : surface::kSpread555;
        // The ARGB value narrowed straight into the spread form.
        const std::uint32_t S =
            is565 ? ((value >> 3) & 0x1Fu) | ((value & 0xFC00u) << 11) | ((value >> 8) & 0xF800u)
                  : ((value >> 3) & 0x1Fu) | ((value >> 9) & 0x7C00u) | ((value & 0xF800u) << 10);
        // S keeps green alone in the upper half, with the other two below: in 565, green starts at
        // bit 21, red at 11 and blue at 0. D must take the same arrangement for the subtraction.
        const std::uint32_t D = Spread(d, mask);
        // A channel where D exceeds S borrows from its neighbour; unsigned wrap-around makes the
        // addition of D give the bits back, and the mask drops what is left over.
        return Fold((D + (((S - D) * (A >> 3)) >> 5)) & mask);
    }
    if (t.depth == 32 && t.rgbOrder) {
        const std::uint32_t dRB = d & 0xFF00FFu, dG = d & 0xFF00u;
        const std::uint32_t vRB = value & 0xFF00FFu, vG = value & 0xFF00u;
        return ((dG + (((vG - dG) * A) >> 8)) & 0xFF00u) | ((dRB + (((vRB - dRB) * A) >> 8)) & 0xFF00FFu);
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t m = t.mask[c];
        const std::uint32_t ch = (value >> (16 - 8 * c)) & 0xFF;
        // 16-bit scales ch × A by the mask before dividing; 32-bit divides first.
        const std::uint32_t term = t.depth == 16 ? m * (ch * A) / 256 : m * (ch * A / 256);
        out |= (((d & m) * (256 - A) + m / 2 + term) >> 8) & m;
    }
    return out;
}

// Additive: per channel table[((d & m) + (v & m)) >> s] for white, else
// table[((d & m) >> s) + c' × ((v & m) >> s) / 256].
void AdditiveWalk(const Target& t, const NativeSource& s, const Rect& src, int x, int y, const Color& color,
                  bool mirror) {
    const bool white = surface::IsWhite(color);
    const Scaled scaled(color);
    // A run whose first pixel has no colour bits adds nothing and is passed over; the alpha byte
    // plays no part, unlike in the normal walk.
    WalkRuns(
        s, src, x, y, mirror, [](std::uint32_t v) { return (v & 0xFFFFFFu) != 0; },
        [&](bool add, std::uint32_t v, int dx, int dy) {
            if (!add || !t.Inside(dx, dy)) return;
            const std::uint32_t d = t.Get(dx, dy);
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t m = t.mask[c];
                const int sh = t.shift[c];
                // Sums may exceed the channel before the lookup: two red values of 200 give 400,
                // and Saturate turns that into the channel's final bits, already in place.
                out |= white ? t.Saturate(c, ((d & m) + (v & m)) >> sh)
                             : t.Saturate(c, ((d & m) >> sh) + scaled.c[c] * ((v & m) >> sh) / 256);
            }
            t.Put(dx, dy, out);
        });
}

// Returns a reference to the one stored pointer so that SetSurfaceBlitKernels can assign through
// it. The fastest path is chosen on the first call, and a null pointer means the walks do the
// drawing.
const BlitKernels*& SurfaceKernels() {
    static const BlitKernels* kernels = BlitKernelsFor(FastestBlitPath());
    return kernels;
}

// One kernel of the chosen set; null when the walks are asked for.
using KernelFn = void (*)(const BlitJob&);
KernelFn SurfaceKernelOf(KernelFn BlitKernels::*member) {
    return SurfaceKernels() != nullptr ? SurfaceKernels()->*member : nullptr;
}

// The blit as a kernel job onto a 32-bit surface in ARGB order with 8-bit channels (what the
// software device gives), cut to the surface as the walks' per-pixel test cuts it; false for
// any other layout, or when the walks are asked for, which then draw.
bool KernelJob(const Target& t, const NativeSource& s, const Rect& src, int x, int y, const Color& color,
               BlitJob& job) {
    // The pitch must divide by 4 because the job steps in whole 32-bit pixels.
    if (SurfaceKernels() == nullptr || t.depth != 32 || t.mask[0] != 0xFF0000u || t.mask[1] != 0xFF00u ||
        t.mask[2] != 0xFFu || t.shift[0] != 16 || t.shift[1] != 8 || t.shift[2] != 0 || t.bitCount[0] != 8 ||
        t.bitCount[1] != 8 || t.bitCount[2] != 8 || (t.pitch & 3) != 0)
        return false;
    int sx = src.mX, sy = src.mY, w = src.mWidth, h = src.mHeight;
    // x = −3 with a width of 10 leaves 7 columns, read from 3 further right in the source and
    // written from column 0. The source start has to move with the destination or the picture
    // would slide.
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
    w = std::min(w, t.width - x);
    h = std::min(h, t.height - y);
    // Filled in before the empty-size return, because MirroredKernelBlit asks with a 0 × 0
    // rectangle and relies on getting colour, white and saturation.
    job.color = color;
    job.white = surface::IsWhite(color);
    job.saturation = GetImageHost()->GetSaturationTable();
    job.width = std::max(w, 0);
    job.height = std::max(h, 0);
    // True without pixel pointers: the blit counts as done, so callers must test the width before
    // using the job and must not fall back on a walk.
    if (job.width == 0 || job.height == 0) return true;
    job.dst = reinterpret_cast<std::uint32_t*>(t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch) + x;
    job.dstPitch = t.pitch / 4;
    const std::size_t origin = s.Index(sx, sy);
    if (s.indices != nullptr) {
        job.palette = s.native;
        job.indices = s.indices + origin;
    } else {
        job.src = s.native + origin;
    }
    job.srcPitch = static_cast<int>(s.width);
    job.runs = s.runs != nullptr ? s.runs + origin : nullptr;
    return true;
}

// A mirrored blit through a kernel: each row's source pixels reversed into a buffer, then
// blitted as they lie, each pixel classed by itself (no run lengths).
bool MirroredKernelBlit(const Target& t, const NativeSource& s, const Rect& src, int x, int y,
                        const Color& color, KernelFn kernel) {
    // The kernel argument is null only when SurfaceKernels() is, and KernelJob then refuses before
    // it could be called.
    BlitJob job;
    // Only the layout check and the colour: the mirrored cut is worked out here.
    if (!KernelJob(t, s, Rect(src.mX, src.mY, 0, 0), 0, 0, color, job)) return false;
    const int first = std::max(x, 0), end = std::min(x + src.mWidth, t.width);
    if (first >= end) return true;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(end - first));
    // The buffer holds values already looked up through At, so the job goes out as a direct one,
    // without palette, indices or runs.
    job.src = row.data();
    job.palette = nullptr;
    job.indices = nullptr;
    job.runs = nullptr;
    job.srcPitch = 0;
    job.width = end - first;
    job.height = 1;
    for (int j = std::max(0, -y); j < src.mHeight && y + j < t.height; ++j) {
        // Destination column c shows source column x + width − 1 − c of the rectangle.
        for (int c = first; c < end; ++c)
            row[static_cast<std::size_t>(c - first)] =
                s.At(s.Index(src.mX + x + src.mWidth - 1 - c, src.mY + j));
        job.dst =
            reinterpret_cast<std::uint32_t*>(t.bits + static_cast<std::ptrdiff_t>(y + j) * t.pitch) + first;
        kernel(job);
    }
    return true;
}

} // namespace

// Null brings back the per-pixel walks. The pointer is kept, not a copy of the set behind it, so
// the set must stay alive while blits run.
void SetSurfaceBlitKernels(const BlitKernels* kernels) {
    SurfaceKernels() = kernels;
}

// Three routes: a volatile source in white is blended from its ARGB pixels, a plain copy between
// surfaces goes to CopySurface, and the rest uses native values through a kernel or a loop here.
void DDImage::NormalBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color) {
    // Set before the type check, so a source is marked even when nothing gets drawn.
    if (src) src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    // Comes before mHasAlpha, mHasTrans and the pixel data are read, as the choice of route
    // depends on them.
    source->CommitBits();
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    const bool sourceHasSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
    const bool white = surface::IsWhite(color);

    if (source->mVolatile && !sourceHasSurface && !mLockDisabled && white) {
        const SourcePixels pixels(*source);
        if (!BeginSurfaceDraw()) return;
        const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
        if (t.Drawable()) {
            const auto width = static_cast<std::size_t>(source->mWidth);
            for (int j = 0; j < srcRect.mHeight; ++j) {
                for (int i = 0; i < srcRect.mWidth; ++i) {
                    if (!t.Inside(x + i, y + j)) continue;
                    const std::uint32_t value = pixels.At(static_cast<std::size_t>(srcRect.mY + j) * width +
                                                          static_cast<std::size_t>(srcRect.mX + i));
                    t.Put(x + i, y + j, BlendArgb(t, value, t.Get(x + i, y + j)));
                }
            }
        }
        UnlockSurface();
        return;
    }

    const bool nativeCase = source->mHasAlpha || !white;
    // Excluded is the copy from video memory into an image outside it; that case goes on to the
    // locked draw below.
    if (!nativeCase && sourceHasSurface && !(!mInVideoMemory && surfaceSource->mInVideoMemory)) {
        // CopySurface stands first in the || so that it runs even if mSurfaceDrawn is already
        // true; a failed copy leaves the flag as it was.
        mSurfaceDrawn =
            CopySurface(*surfaceSource, DoubleRect(srcRect.mX, srcRect.mY, srcRect.mWidth, srcRect.mHeight),
                        Rect(x, y, srcRect.mWidth, srcRect.mHeight), false) ||
            mSurfaceDrawn;
        return;
    }
    // Tested only here, so the surface copy above goes ahead even with locking disabled.
    if (mLockDisabled) return;
    NativeSource s = NativeOf(*source, mDisplay);
    if (nativeCase) s.runs = source->GetRLAlphaData();
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    BlitJob job;
    if (t.Drawable() && KernelJob(t, s, srcRect, x, y, color, job)) {
        if (job.width > 0) {
            if (nativeCase) {
                SurfaceKernels()->surfaceNormal(job);
            } else if (source->mHasTrans) {
                SurfaceKernels()->surfaceKeyed(job);
            } else if (job.src != nullptr) {
                for (int j = 0; j < job.height; ++j)
                    std::memcpy(job.dst + static_cast<std::ptrdiff_t>(j) * job.dstPitch,
                                job.src + static_cast<std::ptrdiff_t>(j) * job.srcPitch,
                                static_cast<std::size_t>(job.width) * 4);
            } else {
                for (int j = 0; j < job.height; ++j)
                    for (int i = 0; i < job.width; ++i)
                        job.dst[static_cast<std::ptrdiff_t>(j) * job.dstPitch + i] =
                            job.palette[job.indices[static_cast<std::ptrdiff_t>(j) * job.srcPitch + i]];
            }
        }
    } else if (t.Drawable()) {
        if (nativeCase) {
            NormalWalk(t, s, srcRect, x, y, color, false);
        } else {
            // Opaque: v stored whole (a 16-bit surface keeps its low half); with transparency,
            // pixels of alpha 0 are left.
            const bool skipClear = source->mHasTrans;
            for (int j = 0; j < srcRect.mHeight; ++j) {
                for (int i = 0; i < srcRect.mWidth; ++i) {
                    const std::uint32_t v = s.At(s.Index(srcRect.mX + i, srcRect.mY + j));
                    if ((skipClear && v <= 0x00FFFFFFu) || !t.Inside(x + i, y + j)) continue;
                    t.Put(x + i, y + j, v);
                }
            }
        }
    }
    UnlockSurface();
}

void DDImage::NormalBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                              const Color& color) {
    if (src) src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source || mLockDisabled) return;
    source->CommitBits();
    NativeSource s = NativeOf(*source, mDisplay);
    s.runs = source->GetRLAlphaData();
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    // The walk runs only if the kernel route declines the layout; a blit clipped to nothing counts
    // as drawn.
    if (t.Drawable() &&
        !MirroredKernelBlit(t, s, srcRect, x, y, color, SurfaceKernelOf(&BlitKernels::surfaceNormal)))
        NormalWalk(t, s, srcRect, x, y, color, true);
    UnlockSurface();
}

namespace {

// Expects the caller to hold the surface lock and to release it, so the early returns here have
// nothing to undo.
void AdditiveBlit(DDImage& dst, Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                  const Color& color, bool mirror, const DDInterface& display) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    NativeSource s = NativeOf(*source, &display);
    source->CommitBits();
    // A separate run table, as AdditiveWalk classes pixels by their colour bits and not by alpha.
    s.runs = source->GetRLAdditiveData(&display);
    const Target t(dst.mLockedDesc, display, dst.mWidth, dst.mHeight);
    if (!t.Drawable()) return;
    BlitJob job;
    if (!mirror && KernelJob(t, s, srcRect, x, y, color, job)) {
        if (job.width > 0) SurfaceKernels()->surfaceAdditive(job);
        return;
    }
    if (mirror &&
        MirroredKernelBlit(t, s, srcRect, x, y, color, SurfaceKernelOf(&BlitKernels::surfaceAdditive)))
        return;
    AdditiveWalk(t, s, srcRect, x, y, color, mirror);
}

} // namespace

void DDImage::AdditiveBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                          const Color& color) {
    if (src) src->mDrawn = true;
    // BeginSurfaceDraw stands last, so none of the failing tests leaves a lock to undo.
    if (mLockDisabled || !dynamic_cast<MemoryImage*>(src) || !BeginSurfaceDraw()) return;
    AdditiveBlit(*this, src, x, y, srcRect, color, false, *mDisplay);
    UnlockSurface();
}

void DDImage::AdditiveBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                                const Color& color) {
    if (src) src->mDrawn = true;
    if (mLockDisabled || !dynamic_cast<MemoryImage*>(src) || !BeginSurfaceDraw()) return;
    AdditiveBlit(*this, src, x, y, srcRect, color, true, *mDisplay);
    UnlockSurface();
}

} // namespace Kit
