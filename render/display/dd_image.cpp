#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/image_host.h"
#include "render/images/pixel_ops.h"
#include "render/images/stretch_clip.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Kit {

DDImage::DDImage(DDInterface* display)
    : MemoryImage(display != nullptr ? display->GetImageHost() : GetImageHost()), mDisplay(display) {
    if (mDisplay) mDisplay->AddDDImage(this);
}

DDImage::DDImage() : DDImage(GetDisplay()) {}

void DDImage::UseScreenMemo(bool on) {
    if (on && !mMemo) mMemo = std::make_unique<ScreenMemo>(*this);
    if (!on) mMemo.reset();
}

DDImage::~DDImage() {
    // Drawing put off with this picture (the screen's memo) happens while it is whole.
    ContentTouched();
    mMemo.reset();
    ReleaseSurface();
    if (!mDisplay) return;
    // The display made this image's texture pieces; it drops them itself rather than rely on
    // the application passing the image's death on.
    mDisplay->Remove3DData(this);
    mDisplay->RemoveDDImage(this);
}

void DDImage::DetachFromDisplay() {
    if (!mDisplay) return;
    // Where the surface holds the only copy of the pixels, they come back into the bits while
    // the display's pixel format is still known; pixels held only as texture pieces are read
    // back by the memory image's own GetBits. The screen (an adopted surface of the display)
    // is not worth keeping.
    if (!mBits && !mSurfaceAdopted) {
        if (mSurface && !mLockDisabled) {
            (void)GetBits();
        } else if (!mSurface && mTextureData && !mPalette && !mNativeAlpha) {
            // Straight from the display: the application may already have let go of it.
            auto bits = NewBits();
            if (!mDisplay->GetD3DInterface()->RecoverBits(this, bits.get()))
                std::fill_n(bits.get(), PixelCount(), 0u);
            mBits = std::move(bits);
        }
    }
    ReleaseSurface();
    // Native data is in the display's pixel format, which goes with it.
    MemoryImage::DeleteNativeData();
    mSurfaceAdopted = false;
    mLockDisabled = false;
    mWantSurface = false;
    mDisplay->Remove3DData(this);
    mDisplay = nullptr;
}

void DDImage::ReleaseSurface() {
    if (mSurface) {
        if (mLockCount > 0) mSurface->Unlock();
        mLockCount = 0;
        mSurface->Release();
    }
    mSurface = nullptr;
}

bool DDImage::Check3D(Image* image) {
    const auto* dd = dynamic_cast<const DDImage*>(image);
    return dd != nullptr && dd->Check3D();
}

bool DDImage::Check3D() const {
    return Display3D() && mSurface != nullptr && mSurface == mDisplay->GetDrawSurface();
}

bool DDImage::Display3D() const {
    return mDisplay != nullptr && mDisplay->Is3D();
}

// --- the counted lock and the adopted surface -----------------------------------------------------------

bool DDImage::LockSurface() {
    if (Check3D()) return false;
    // A lock reaches the pixels: drawing held back with this image happens first.
    ContentTouched();
    return HoldSurfaceLock();
}

bool DDImage::HoldSurfaceLock() {
    if (Check3D()) return false;
    if (mLockCount == 0) {
        mLockedDesc = platform::SurfaceDesc{};
        platform::Surface3D* surface = GetSurface();
        if (!surface || surface->Lock(mLockedDesc) < 0) return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface() {
    if (Check3D() || mLockCount <= 0) return false;
    if (--mLockCount == 0 && mSurface) mSurface->Unlock();
    return true;
}

void DDImage::SetSurface(platform::Surface3D* surface) {
    if (surface) surface->AddRef();
    ReleaseSurface();
    mSurface = surface;
    mSurfaceAdopted = true;
    if (surface) {
        platform::SurfaceDesc desc;
        surface->GetSurfaceDesc(desc);
        mWidth = desc.width;
        mHeight = desc.height;
    }
    mLockDisabled = false;
}

void DDImage::DeleteSurface() {
    if (!mSurface) return;
    if (!mBits && !mPalette && !mTextureData) (void)GetBits();
    ReleaseSurface();
}

void DDImage::DropSoftwareCopies() {
    mBits.reset();
    mNativeAlpha.reset();
    mRLAdditive.reset();
    mRLAlpha.reset();
    mPalette.reset();
    mPaletteIndices.reset();
}

platform::Surface3D* DDImage::GetSurface() {
    if (!mSurface) (void)BuildSurface();
    return mSurface;
}

namespace {

// An ARGB value in a surface format: each channel keeps its high bits; alpha is not stored.
//   blue  = ((c >> (8 − n_b))  << s_b) & m_b
//   green = ((c >> (16 − n_g)) << s_g) & m_g
//   red   = ((c >> (24 − n_r)) << s_r) & m_r
std::uint32_t ToSurface(std::uint32_t c, const NativeDisplay& d, const platform::PixelFormat& f) {
    const auto place = [c](int from, std::int32_t bits, std::int32_t shift, std::uint32_t mask) {
        const int down = from - bits;
        const std::uint32_t v = down >= 0 ? c >> down : c << -down;
        return (v << shift) & mask;
    };
    return place(8, d.mBlueBits, d.mBlueShift, f.blueMask) |
           place(16, d.mGreenBits, d.mGreenShift, f.greenMask) |
           place(24, d.mRedBits, d.mRedShift, f.redMask);
}

// The key of a 16-bit surface when a visible pixel has the first transparent pixel's value:
// over a table of every value a pixel of alpha above 0 takes, the lowest free value of the
// last 32-value group that has one and is not exactly 0x0000FFFF.
std::uint16_t FreeKey(const std::uint32_t* bits, const std::uint16_t* converted, std::size_t count,
                      std::uint16_t key) {
    std::vector<std::uint32_t> used(2048, 0u);
    for (std::size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) != 0) used[converted[i] >> 5] |= 1u << (converted[i] & 31);
    for (std::uint32_t g = 0; g < 2048; ++g) {
        const std::uint32_t word = used[g];
        if (word != 0x0000FFFFu && word != 0xFFFFFFFFu)
            key = static_cast<std::uint16_t>(32 * g + static_cast<std::uint32_t>(std::countr_one(word)));
    }
    return key;
}

} // namespace

bool DDImage::BuildSurface() {
    if (mSurface) return true;
    CommitBits();
    if (!mDisplay) return false;
    if (mHasAlpha) return false;
    mWantSurface = true;
    // The surface is made from the bits: pixels held only in the colour table, the native
    // data or the texture are brought back first, or the new surface would stand for them
    // blank.
    if (!mBits && (mPalette || mNativeAlpha || mTextureData)) (void)MemoryImage::GetBits();

    std::lock_guard<CriticalSection> lock(mDisplay->GetLock());
    platform::Surface3D* surface = nullptr;
    if (mDisplay->CreateSurface({platform::SurfaceKind::OffScreen, mWidth, mHeight}, surface) < 0 || !surface)
        return false;
    mSurface = surface;
    if (!LockSurface()) return false;

    const platform::SurfaceDesc& desc = mLockedDesc;
    const NativeDisplay& d = *mDisplay;
    const int width = std::min(mWidth, desc.width), height = std::min(mHeight, desc.height);
    auto* row = static_cast<std::uint8_t*>(desc.bits);
    if (mBits && row && width > 0 && height > 0) {
        const std::size_t count = PixelCount();
        const std::uint32_t* bits = mBits.get();
        if (desc.format.bitsPerPixel == 16) {
            std::vector<std::uint16_t> converted(count);
            std::uint16_t key = 0;
            bool keyFound = false, collides = false;
            for (std::size_t i = 0; i < count; ++i) {
                converted[i] = static_cast<std::uint16_t>(ToSurface(bits[i], d, desc.format));
                if (!keyFound && (bits[i] >> 24) < 255) {
                    key = converted[i];
                    keyFound = true;
                }
            }
            if (mHasTrans) {
                for (std::size_t i = 0; i < count && !collides; ++i)
                    collides = (bits[i] >> 24) == 255 && converted[i] == key;
                if (collides) key = FreeKey(bits, converted.data(), count, key);
            }
            for (int y = 0; y < height; ++y, row += desc.pitch) {
                auto* out = reinterpret_cast<std::uint16_t*>(row);
                for (int x = 0; x < width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                                          static_cast<std::size_t>(x);
                    out[x] = mHasTrans && (bits[i] >> 24) < 255 ? key : converted[i];
                }
            }
        } else if (desc.format.bitsPerPixel == 32) {
            for (int y = 0; y < height; ++y, row += desc.pitch) {
                auto* out = reinterpret_cast<std::uint32_t*>(row);
                for (int x = 0; x < width; ++x)
                    out[x] = ToSurface(bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                                            static_cast<std::size_t>(x)],
                                       d, desc.format);
            }
        }
    }
    UnlockSurface();
    return true;
}

bool DDImage::GenerateDDSurface() {
    return BuildSurface();
}

void DDImage::SetVideoMemory(bool inVideoMemory) {
    if (inVideoMemory == mInVideoMemory) return;
    mInVideoMemory = inVideoMemory;
    (void)GetBits();
    DeleteSurface();
}

// --- buffers ---------------------------------------------------------------------------------------------

void DDImage::PurgeBits() {
    if (mSurfaceAdopted) return;
    mPurgeWanted = true;
    CommitBits();
    if (mApp->Is3DAccelerated()) {
        // 3D draws from textures: the pixels move back into the bits.
        if (mSurface) {
            (void)GetBits();
            DeleteSurface();
        }
        MemoryImage::PurgeBits();
    } else if (mWantSurface && BuildSurface()) {
        mBits.reset();
        mPaletteIndices.reset();
        mPalette.reset();
    } else {
        MemoryImage::PurgeBits();
    }
}

void DDImage::ReInit() {
    MemoryImage::ReInit();
    if (mWantSurface) (void)BuildSurface();
}

void DDImage::DeleteExtraBuffers() {
    if (mSurfaceAdopted) return;
    MemoryImage::DeleteExtraBuffers();
    DeleteSurface();
}

void DDImage::DeleteNativeData() {
    if (mSurfaceAdopted) return;
    MemoryImage::DeleteNativeData();
    DeleteSurface();
}

void DDImage::BitsChanged() {
    MemoryImage::BitsChanged();
    ReleaseSurface();
}

void DDImage::CommitBits() {
    if (!mSurface) MemoryImage::CommitBits();
}

void DDImage::Create(std::int32_t width, std::int32_t height) {
    ContentTouched();
    if (RefusedSize(width, height)) width = height = 0;
    mBits.reset();
    // A colour table of the old size must not rebuild the new pixels.
    mPaletteIndices.reset();
    mPalette.reset();
    mWidth = width;
    mHeight = height;
    BitsChanged();
}

bool DDImage::PixelsUnmade() const {
    return !mSurface && MemoryImage::PixelsUnmade();
}

std::uint32_t* DDImage::GetBits() {
    ContentTouched();
    if (mBits) return mBits.get();
    if (!mSurface) return MemoryImage::GetBits();
    if (mLockDisabled || !LockSurface()) return nullptr;
    auto bits = NewBits();
    const NativeDisplay& d = *mDisplay;
    const auto* row = static_cast<const std::uint8_t*>(mLockedDesc.bits);
    const int depth = mLockedDesc.format.bitsPerPixel;
    for (std::int32_t y = 0; row && (depth == 16 || depth == 32) && y < mHeight && y < mLockedDesc.height;
         ++y, row += mLockedDesc.pitch) {
        for (std::int32_t x = 0; x < mWidth && x < mLockedDesc.width; ++x) {
            const std::uint32_t p = depth == 32 ? reinterpret_cast<const std::uint32_t*>(row)[x]
                                                : reinterpret_cast<const std::uint16_t*>(row)[x];
            // Read-back pixels are opaque; narrow channels keep zero low bits.
            const std::uint32_t r = ((p >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF;
            const std::uint32_t g = ((p >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF;
            const std::uint32_t b = ((p >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF;
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                 static_cast<std::size_t>(x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    UnlockSurface();
    mBits = std::move(bits);
    return mBits.get();
}

// --- drawing routes ----------------------------------------------------------------------------------------
// With Check3D the operation goes to the 3D drawing interface; otherwise in software, on the
// bits or straight into the surface.

bool DDImage::DrawsOnBits() const {
    return mDrawOnBits || mHasAlpha || mHasTrans || !mDisplay || Display3D();
}

bool DDImage::BeginSurfaceDraw() {
    // The surface's pixels change: a new content serial (after the watcher drew what it held).
    ContentChanged();
    if (!GetSurface() || !LockSurface()) return false;
    mSurfaceDrawn = true;
    return true;
}

void DDImage::EndSurfaceRoute() {
    // Only a draw that reached the surface makes it the only copy; a draw that could not lock
    // it (or drew nothing) leaves the software copies as they are.
    if (mSurfaceDrawn && mSurface) DropSoftwareCopies();
    mSurfaceDrawn = false;
}

bool DDImage::CopySurface(DDImage& source, const DoubleRect& area, const Rect& dest, bool stretchRelock) {
    // Pending 3D draws land first, so the copy covers them as it would in drawing order.
    if (Check3D()) mDisplay->GetD3DInterface()->Flush();
    if (mLockCount > 0 && mSurface) mSurface->Unlock();
    platform::Surface3D* from = source.GetSurface();
    platform::Surface3D* to = GetSurface();
    bool copied = false;
    if (from && to) {
        platform::SurfaceCopy copy;
        copy.x = dest.mX;
        copy.y = dest.mY;
        copy.width = dest.mWidth;
        copy.height = dest.mHeight;
        copy.srcX = area.mX;
        copy.srcY = area.mY;
        copy.srcWidth = area.mWidth;
        copy.srcHeight = area.mHeight;
        // The surfaces keep no alpha: the source's own pixels say which are transparent, as
        // the native-data blit skips them. A 32-bit pixel carries the alpha byte that blit
        // stores.
        std::vector<std::uint32_t> expanded;
        if (source.mHasTrans) {
            if (source.mBits) {
                copy.keep = source.mBits.get();
            } else if (source.mPalette && source.mPaletteIndices) {
                expanded.resize(source.PixelCount());
                for (std::size_t i = 0; i < expanded.size(); ++i)
                    expanded[i] = source.mPalette[source.mPaletteIndices[i]];
                copy.keep = expanded.data();
            } else if (source.mNativeAlpha) {
                copy.keep = source.mNativeAlpha.get();
            }
        }
        if (to->GetFormat().bitsPerPixel == 32) copy.setBits = 0xFF000000u;
        copied = to->StretchFrom(*from, copy) >= 0;
    }
    if (mLockCount > 0 && mSurface) {
        mLockedDesc = platform::SurfaceDesc{};
        if (mSurface->Lock(mLockedDesc) < 0 && stretchRelock) return false;
    }
    return copied;
}

bool DDImage::PolyFill3D(const Point* vertices, std::int32_t vertexCount, const Rect* clipRect,
                         const Color& color, std::int32_t drawMode, std::int32_t tx, std::int32_t ty, bool) {
    if (!Check3D()) return false;
    MemoBarrier();
    mDisplay->GetD3DInterface()->FillPoly(vertices, vertexCount, clipRect, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, std::int32_t drawMode) {
    if (mMemo && mMemo->Take(nullptr, ScreenMemo::FillOp{rect, color, drawMode})) return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (Check3D()) {
        mDisplay->GetD3DInterface()->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    if (DrawsOnBits()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    mSurfaceDrawn = false;
    if (drawMode == 0)
        NormalFillRect(rect, color);
    else if (drawMode == 1)
        AdditiveFillRect(rect, color);
    EndSurfaceRoute();
}

namespace {

// A horizontal or vertical line as the rectangle it covers; false for any other line.
bool LineAsRect(double startX, double startY, double endX, double endY, Rect& rect) {
    const int x0 = pixel::TruncToInt(startX), y0 = pixel::TruncToInt(startY);
    const int x1 = pixel::TruncToInt(endX), y1 = pixel::TruncToInt(endY);
    if (startY == endY) {
        rect = Rect(std::min(x0, x1), y0, std::abs(x1 - x0) + 1, 1);
        return true;
    }
    if (startX == endX) {
        rect = Rect(x0, std::min(y0, y1), 1, std::abs(y1 - y0) + 1);
        return true;
    }
    return false;
}

} // namespace

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                       std::int32_t drawMode) {
    if (mMemo && mMemo->Take(nullptr, ScreenMemo::LineOp{startX, startY, endX, endY, color, drawMode, false}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    RouteLine(startX, startY, endX, endY, color, drawMode, false);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                         std::int32_t drawMode) {
    if (mMemo && mMemo->Take(nullptr, ScreenMemo::LineOp{startX, startY, endX, endY, color, drawMode, true}))
        return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    RouteLine(startX, startY, endX, endY, color, drawMode, true);
}

void DDImage::RouteLine(double startX, double startY, double endX, double endY, const Color& color,
                        std::int32_t drawMode, bool antiAliased) {
    if (Check3D()) {
        // The 3D interface has one kind of line.
        mDisplay->GetD3DInterface()->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    if (DrawsOnBits()) {
        if (antiAliased)
            MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode);
        else
            MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    Rect rect;
    if (LineAsRect(startX, startY, endX, endY, rect)) {
        FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    mSurfaceDrawn = false;
    if (drawMode == 0) {
        if (antiAliased)
            NormalDrawLineAA(startX, startY, endX, endY, color);
        else
            NormalDrawLine(startX, startY, endX, endY, color);
    } else if (drawMode == 1) {
        if (antiAliased)
            AdditiveDrawLineAA(startX, startY, endX, endY, color);
        else
            AdditiveDrawLine(startX, startY, endX, endY, color);
    }
    EndSurfaceRoute();
}

void DDImage::Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                  std::int32_t drawMode) {
    if (mMemo && mMemo->Take(src, ScreenMemo::BltOp{x, y, srcRect, color, drawMode, false})) return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (src) src->mDrawn = true;
    CommitBits();
    if (!Check3D()) {
        if (DrawsOnBits()) {
            MemoryImage::Blt(src, x, y, srcRect, color, drawMode);
            return;
        }
        mSurfaceDrawn = false;
        if (drawMode == 0)
            NormalBlt(src, x, y, srcRect, color);
        else if (drawMode == 1)
            AdditiveBlt(src, x, y, srcRect, color);
        EndSurfaceRoute();
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    auto* surfaceSource = dynamic_cast<DDImage*>(src);
    if (surfaceSource && surfaceSource->mSurface && drawMode == 0 && surface::IsWhite(color) &&
        !surfaceSource->mHasAlpha) {
        // The copy passes the device's primitives: it keeps to the device's write window itself,
        // as they do (a frame drawn from its differences writes only inside its part).
        Rect dest(x, y, srcRect.mWidth, srcRect.mHeight);
        const platform::Device3D* device = mDisplay->GetDevice();
        if (device != nullptr && device->GetWriteWindow()) {
            const platform::Rect& window = *device->GetWriteWindow();
            dest = dest.Intersection(Rect(window.left, window.top, window.Width(), window.Height()));
        }
        if (dest.mWidth <= 0 || dest.mHeight <= 0) return;
        (void)CopySurface(
            *surfaceSource,
            DoubleRect(srcRect.mX + (dest.mX - x), srcRect.mY + (dest.mY - y), dest.mWidth, dest.mHeight),
            dest, false);
        return;
    }
    mDisplay->GetD3DInterface()->Blt(source, static_cast<float>(x), static_cast<float>(y), srcRect, color,
                                     drawMode, false);
}

void DDImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, std::int32_t drawMode) {
    if (mMemo && mMemo->Take(src, ScreenMemo::BltFOp{x, y, srcRect, clipRect, color, drawMode})) return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    if (src) src->mDrawn = true;
    if (!Check3D()) {
        // At a whole pixel the picture is copied by the plain blit.
        auto* source = dynamic_cast<MemoryImage*>(src);
        WholePixelBlit whole;
        if (source != nullptr && !mLockDisabled &&
            ClipWholePixelBlit(x, y, srcRect, clipRect, mWidth, mHeight, source->mWidth, source->mHeight,
                               whole)) {
            if (whole.mSource.mWidth > 0) Blt(src, whole.mX, whole.mY, whole.mSource, color, drawMode);
            return;
        }
        BltRotated(src, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    D3DInterface* d3d = mDisplay->GetD3DInterface();
    // At a whole pixel, the visible part is blitted as it is: texels fall on pixel centres, so
    // the rasteriser copies them; the clipped floating blit would cut the quad where it is
    // not texel-aligned.
    WholePixelBlit whole;
    if (ClipWholePixelBlit(x, y, srcRect, clipRect, mWidth, mHeight, source->mWidth, source->mHeight,
                           whole)) {
        if (whole.mSource.mWidth > 0)
            d3d->Blt(source, static_cast<float>(whole.mX), static_cast<float>(whole.mY), whole.mSource, color,
                     drawMode, true);
        return;
    }
    const DoubleRect visible = DoubleRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight)
                                   .Intersection(DoubleRect(x, y, srcRect.mWidth, srcRect.mHeight));
    if (visible.mWidth == srcRect.mWidth && visible.mHeight == srcRect.mHeight) {
        d3d->Blt(source, x, y, srcRect, color, drawMode, true);
    } else if (visible.mWidth != 0 && visible.mHeight != 0) {
        d3d->BltF(source, x, y, srcRect, clipRect, color, drawMode);
    }
}

void DDImage::BltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                        std::int32_t drawMode) {
    if (mMemo && mMemo->Take(src, ScreenMemo::BltOp{x, y, srcRect, color, drawMode, true})) return;
    ScreenMemo::DrawScope memoScope(mMemo.get());
    CommitBits();
    if (Check3D()) {
        if (src) src->mDrawn = true;
        if (auto* source = dynamic_cast<MemoryImage*>(src))
            mDisplay->GetD3DInterface()->BltMirror(source, static_cast<float>(x), static_cast<float>(y),
                                                   srcRect, color, drawMode);
        return;
    }
    // The memory image has no mirrored blit: this draws on the surface whatever the image (a
    // detached image has none, and draws what a memory image draws: nothing).
    if (!mDisplay) {
        if (src) src->mDrawn = true;
        return;
    }
    mSurfaceDrawn = false;
    if (drawMode == 0)
        NormalBltMirror(src, x, y, srcRect, color);
    else if (drawMode == 1)
        AdditiveBltMirror(src, x, y, srcRect, color);
    EndSurfaceRoute();
}

} // namespace Kit
