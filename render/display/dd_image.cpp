#include "render/display/dd_image.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_interface.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Kit {

DDImage::DDImage(DDInterface* display) : MemoryImage(display->GetImageHost()), mDisplay(display) {
    mDisplay->AddDDImage(this);
}

DDImage::DDImage() : DDImage(GetDisplay()) {}

DDImage::~DDImage() {
    ReleaseSurface();
    // The display made this image's texture pieces; it drops them itself rather than rely on
    // the application passing the image's death on.
    mDisplay->Remove3DData(this);
    mDisplay->RemoveDDImage(this);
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

bool DDImage::Check3D() const { return Display3D() && mSurface != nullptr && mSurface == mDisplay->GetDrawSurface(); }

bool DDImage::Display3D() const { return mDisplay->Is3D(); }

// --- the counted lock and the adopted surface -----------------------------------------------------------

bool DDImage::LockSurface() {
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

// --- buffers ---------------------------------------------------------------------------------------------

void DDImage::PurgeBits() {
    if (mSurfaceAdopted) return;
    mPurgeWanted = true;
    CommitBits();
    if (mSurface && Display3D()) {
        (void)GetBits();
        DeleteSurface();
    }
    MemoryImage::PurgeBits();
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
    mBits.reset();
    // A colour table of the old size must not rebuild the new pixels.
    mPaletteIndices.reset();
    mPalette.reset();
    mWidth = width;
    mHeight = height;
    BitsChanged();
}

std::uint32_t* DDImage::GetBits() {
    if (mBits) return mBits.get();
    if (!mSurface) return MemoryImage::GetBits();
    if (mLockDisabled || !LockSurface()) return nullptr;
    auto bits = NewBits();
    const NativeDisplay& d = *mDisplay;
    const auto* row = static_cast<const std::uint8_t*>(mLockedDesc.bits);
    const bool wide = mLockedDesc.format.bitsPerPixel == 32;
    for (std::int32_t y = 0; row && y < mHeight && y < mLockedDesc.height; ++y, row += mLockedDesc.pitch) {
        for (std::int32_t x = 0; x < mWidth && x < mLockedDesc.width; ++x) {
            const std::uint32_t p = wide ? reinterpret_cast<const std::uint32_t*>(row)[x]
                                         : reinterpret_cast<const std::uint16_t*>(row)[x];
            // Read-back pixels are opaque; narrow channels keep zero low bits.
            const std::uint32_t r = ((p >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF;
            const std::uint32_t g = ((p >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF;
            const std::uint32_t b = ((p >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF;
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)] =
                0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    UnlockSurface();
    mBits = std::move(bits);
    return mBits.get();
}

bool DDImage::Palletize() {
    if (!MemoryImage::Palletize()) return false;
    DeleteSurface();
    return true;
}

// --- drawing routes ----------------------------------------------------------------------------------------
// With Check3D the operation goes to the 3D drawing interface; otherwise it draws in software
// on the bits.

bool DDImage::PolyFill3D(const Point* vertices, std::int32_t vertexCount, const Rect* clipRect, const Color& color,
                         std::int32_t drawMode, std::int32_t tx, std::int32_t ty, bool convex) {
    if (!Check3D()) return false;
    mDisplay->GetD3DInterface()->FillPoly(vertices, vertexCount, clipRect, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, std::int32_t drawMode) {
    if (Check3D()) {
        mDisplay->GetD3DInterface()->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    MemoryImage::FillRect(rect, color, drawMode);
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                       std::int32_t drawMode) {
    if (Check3D()) {
        mDisplay->GetD3DInterface()->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                         std::int32_t drawMode) {
    if (Check3D()) {
        mDisplay->GetD3DInterface()->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode);
}

void DDImage::FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                        std::int32_t drawMode, const std::uint8_t* coverage, std::int32_t coverX,
                                        std::int32_t coverY, std::int32_t coverWidth, std::int32_t coverHeight) {
    if (spanCount <= 0) return;
    if (!Check3D()) {
        MemoryImage::FillScanLinesWithCoverage(spans, spanCount, color, drawMode, coverage, coverX, coverY, coverWidth,
                                               coverHeight);
        return;
    }
    // Fill a temporary image over the spans' bounding box and draw it through 3D. The spans
    // are moved on a copy: the caller's array is read-only.
    std::int32_t left = spans[0].mX, top = spans[0].mY, right = spans[0].mX + spans[0].mWidth - 1, bottom = spans[0].mY;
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
    temporary.FillScanLinesWithCoverage(moved.data(), spanCount, color, drawMode, coverage, coverX - left, coverY - top,
                                        coverWidth, coverHeight);
    Blt(&temporary, left, top, Rect(0, 0, temporary.mWidth, temporary.mHeight), Color::White, drawMode);
    // The temporary's texture pieces go with it.
    mDisplay->Remove3DData(&temporary);
}

void DDImage::Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                  std::int32_t drawMode) {
    if (!Check3D()) {
        CommitBits();
        MemoryImage::Blt(src, x, y, srcRect, color, drawMode);
        return;
    }
    if (src) src->mDrawn = true;
    CommitBits();
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    mDisplay->GetD3DInterface()->Blt(source, static_cast<float>(x), static_cast<float>(y), srcRect, color, drawMode, false);
}

void DDImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                   std::int32_t drawMode) {
    if (src) src->mDrawn = true;
    if (!Check3D()) {
        BltRotated(src, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    const DoubleRect visible = DoubleRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight)
                                   .Intersection(DoubleRect(x, y, srcRect.mWidth, srcRect.mHeight));
    D3DInterface* d3d = mDisplay->GetD3DInterface();
    if (visible.mWidth == srcRect.mWidth && visible.mHeight == srcRect.mHeight) {
        d3d->Blt(source, x, y, srcRect, color, drawMode, true);
    } else if (visible.mWidth != 0 && visible.mHeight != 0) {
        d3d->BltF(source, x, y, srcRect, clipRect, color, drawMode);
    }
}

void DDImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                         std::int32_t drawMode, double angle, float centerX, float centerY) {
    if (src) src->mDrawn = true;
    if (!Check3D()) {
        CommitBits();
        MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
        return;
    }
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->BltRotated(source, x, y, clipRect, color, drawMode, srcRect, centerX, centerY, angle);
}

void DDImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect, const Color& color,
                         std::int32_t drawMode, bool fastStretch) {
    if (src) src->mDrawn = true;
    CommitBits();
    if (!Check3D()) {
        MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
        return;
    }
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->StretchBlt(source, destRect, srcRect, clipRect, color, drawMode, fastStretch, false);
}

void DDImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, std::int32_t drawMode, bool fastStretch) {
    if (src) src->mDrawn = true;
    CommitBits();
    if (!Check3D()) return; // software mirrored stretching draws straight into the surface only
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->StretchBlt(source, destRect, srcRect, clipRect, color, drawMode, fastStretch, true);
}

void DDImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect, const Color& color,
                        std::int32_t drawMode, const Rect& srcRect, bool blend) {
    if (src) src->mDrawn = true;
    if (!Check3D()) {
        MemoryImage::BltMatrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, blend);
        return;
    }
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->BltTransformed(source, &clipRect, color, drawMode, srcRect, matrix, blend, x, y, true);
}

void DDImage::BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                              const Rect& clipRect, const Color& color, std::int32_t drawMode, float tx, float ty,
                              bool blend) {
    if (texture) texture->mDrawn = true;
    if (!Check3D()) {
        MemoryImage::BltTrianglesTex(texture, triangles, triangleCount, clipRect, color, drawMode, tx, ty, blend);
        return;
    }
    if (auto* source = dynamic_cast<MemoryImage*>(texture))
        mDisplay->GetD3DInterface()->BltTrianglesTex(source, triangles, triangleCount, color, drawMode, tx, ty, blend);
}

void DDImage::BltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                        std::int32_t drawMode) {
    CommitBits();
    if (!Check3D()) return; // mirrored blits draw straight into the surface only
    if (src) src->mDrawn = true;
    if (auto* source = dynamic_cast<MemoryImage*>(src))
        mDisplay->GetD3DInterface()->BltMirror(source, static_cast<float>(x), static_cast<float>(y), srcRect, color, drawMode);
}

} // namespace Kit
