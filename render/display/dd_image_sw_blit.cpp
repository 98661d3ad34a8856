// Blits straight into a display-surface image's locked surface, from the source's cached
// forms in the display's pixel format: the premultiplied native values (top byte: alpha A)
// with their run lengths, or, for volatile sources, the ARGB pixels themselves. The caller has
// clipped the rectangle to both images.
#include "render/display/dd_image.h"

#include "render/display/dd_surface_pixels.h"
#include "render/images/pixel_ops.h"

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
    const std::uint8_t* runs = nullptr;
    std::size_t width = 0;

    [[nodiscard]] std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
    }
    [[nodiscard]] std::uint32_t At(std::size_t i) const { return indices != nullptr ? native[indices[i]] : native[i]; }
};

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
        const std::uint32_t a = pixel::Channel(color.mAlpha);
        for (int k = 0; k < 3; ++k) c[k] = a * Component(color, k) / 255;
    }
    [[nodiscard]] bool Equal() const { return c[0] == c[1] && c[1] == c[2]; }
};

// One pixel of the native-value walk. White: an opaque run stores v, a partial run blends
// with the pixel's own alpha. Other colours: weight A' = a × A / 255.
struct NormalNative {
    const Target* t;
    bool white;
    std::uint32_t colourAlpha;
    Scaled scaled;
    std::uint32_t spreadMask = 0; // 565 or 555

    NormalNative(const Target& target, const Color& color)
        : t(&target), white(surface::IsWhite(color)), colourAlpha(pixel::Channel(color.mAlpha)), scaled(color) {
        if (target.Is565()) spreadMask = surface::kSpread565;
        else if (target.Is555()) spreadMask = surface::kSpread555;
    }

    // The whole run takes the class of its first pixel.
    enum class Run { Skip, Store, Blend };
    [[nodiscard]] Run Classify(std::uint32_t first) const {
        if (first < 0x01000000u) return Run::Skip;
        if (white) return first >= 0xFF000000u ? Run::Store : Run::Blend;
        return first >= 0xFF000000u && colourAlpha == 255 ? Run::Store : Run::Blend;
    }

    [[nodiscard]] std::uint32_t Store(std::uint32_t v) const {
        if (white) return v;
        if (spreadMask != 0 && scaled.Equal())
            return Fold((((scaled.c[0] >> 3) * Spread(v, spreadMask)) >> 5) & spreadMask);
        if (t->depth == 32 && scaled.Equal()) {
            const std::uint32_t k = scaled.c[0];
            return (((k * (v & 0xFF00FFu)) >> 8) & 0xFF00FFu) | ((((v & 0xFF00u) * k) >> 8) & 0xFF00u);
        }
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) out |= ((scaled.c[c] * (v & t->mask[c])) >> 8) & t->mask[c];
        return out;
    }

    [[nodiscard]] std::uint32_t Blend(std::uint32_t v, std::uint32_t d) const {
        const std::uint32_t A = v >> 24;
        if (white) {
            const std::uint32_t keep = 256 - A;
            if (spreadMask != 0) return (Fold((((keep >> 3) * Spread(d, spreadMask)) >> 5) & spreadMask) + v) & 0xFFFFu;
            if (t->depth == 32)
                return v + ((((d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * keep) >> 8) & 0xFF00u);
            std::uint32_t sum = v;
            for (int c = 0; c < 3; ++c) sum += (((d & t->mask[c]) * keep) >> 8) & t->mask[c];
            return sum & 0xFFFFu;
        }
        const std::uint32_t keep = 256 - colourAlpha * A / 255;
        if (spreadMask != 0 && scaled.Equal()) {
            const std::uint32_t L = scaled.c[0] >> 3;
            return Fold(((L * Spread(v, spreadMask) + Spread(d, spreadMask) * (keep >> 3)) >> 5) & spreadMask);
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
void WalkRuns(const NativeSource& s, const Rect& src, int x, int y, bool mirror, Classify classify, Pixel pixel) {
    for (int j = 0; j < src.mHeight; ++j) {
        int i = 0;
        while (i < src.mWidth) {
            const std::size_t at = s.Index(src.mX + i, src.mY + j);
            const int run = std::max(1, std::min<int>(s.runs[at], src.mWidth - i));
            const auto kind = classify(s.At(at));
            for (int k = 0; k < run; ++k) {
                const int dx = mirror ? x + src.mWidth - 1 - (i + k) : x + i + k;
                pixel(kind, s.At(at + static_cast<std::size_t>(k)), dx, y + j);
            }
            i += run;
        }
    }
}

void NormalWalk(const Target& t, const NativeSource& s, const Rect& src, int x, int y, const Color& color, bool mirror) {
    const NormalNative op(t, color);
    using Run = NormalNative::Run;
    WalkRuns(s, src, x, y, mirror, [&](std::uint32_t v) { return op.Classify(v); },
             [&](Run kind, std::uint32_t v, int dx, int dy) {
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
        const std::uint32_t S = is565 ? ((value >> 3) & 0x1Fu) | ((value & 0xFC00u) << 11) | ((value >> 8) & 0xF800u)
                                      : ((value >> 3) & 0x1Fu) | ((value >> 9) & 0x7C00u) | ((value & 0xF800u) << 10);
        const std::uint32_t D = Spread(d, mask);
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
void AdditiveWalk(const Target& t, const NativeSource& s, const Rect& src, int x, int y, const Color& color, bool mirror) {
    const bool white = surface::IsWhite(color);
    const Scaled scaled(color);
    WalkRuns(s, src, x, y, mirror, [](std::uint32_t v) { return (v & 0xFFFFFFu) != 0; },
             [&](bool add, std::uint32_t v, int dx, int dy) {
                 if (!add || !t.Inside(dx, dy)) return;
                 const std::uint32_t d = t.Get(dx, dy);
                 std::uint32_t out = 0;
                 for (int c = 0; c < 3; ++c) {
                     const std::uint32_t m = t.mask[c];
                     const int sh = t.shift[c];
                     out |= white ? t.Saturate(c, ((d & m) + (v & m)) >> sh)
                                  : t.Saturate(c, ((d & m) >> sh) + scaled.c[c] * ((v & m) >> sh) / 256);
                 }
                 t.Put(dx, dy, out);
             });
}

} // namespace

void DDImage::NormalBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color) {
    if (src) src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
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
    if (!nativeCase && sourceHasSurface && !(!mInVideoMemory && surfaceSource->mInVideoMemory)) {
        mSurfaceDrawn = CopySurface(*surfaceSource, DoubleRect(srcRect.mX, srcRect.mY, srcRect.mWidth, srcRect.mHeight),
                                    Rect(x, y, srcRect.mWidth, srcRect.mHeight), false) ||
                        mSurfaceDrawn;
        return;
    }
    if (mLockDisabled) return;
    NativeSource s = NativeOf(*source, mDisplay);
    if (nativeCase) s.runs = source->GetRLAlphaData();
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) {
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

void DDImage::NormalBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color) {
    if (src) src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source || mLockDisabled) return;
    source->CommitBits();
    NativeSource s = NativeOf(*source, mDisplay);
    s.runs = source->GetRLAlphaData();
    if (!BeginSurfaceDraw()) return;
    const Target t(mLockedDesc, *mDisplay, mWidth, mHeight);
    if (t.Drawable()) NormalWalk(t, s, srcRect, x, y, color, true);
    UnlockSurface();
}

namespace {

void AdditiveBlit(DDImage& dst, Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                  bool mirror, const DDInterface& display) {
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    NativeSource s = NativeOf(*source, &display);
    source->CommitBits();
    s.runs = source->GetRLAdditiveData(&display);
    const Target t(dst.mLockedDesc, display, dst.mWidth, dst.mHeight);
    if (t.Drawable()) AdditiveWalk(t, s, srcRect, x, y, color, mirror);
}

} // namespace

void DDImage::AdditiveBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color) {
    if (src) src->mDrawn = true;
    if (mLockDisabled || !dynamic_cast<MemoryImage*>(src) || !BeginSurfaceDraw()) return;
    AdditiveBlit(*this, src, x, y, srcRect, color, false, *mDisplay);
    UnlockSurface();
}

void DDImage::AdditiveBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color) {
    if (src) src->mDrawn = true;
    if (mLockDisabled || !dynamic_cast<MemoryImage*>(src) || !BeginSurfaceDraw()) return;
    AdditiveBlit(*this, src, x, y, srcRect, color, true, *mDisplay);
    UnlockSurface();
}

} // namespace Kit
