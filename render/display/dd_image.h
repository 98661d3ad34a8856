#pragma once

// Kit::DDImage: a memory image that may also live on a surface of the display. The display
// builds one on its draw surface as the screen image; the application makes the images it
// loads as display-surface images too. Every drawing operation picks its route: through the 3D
// drawing interface when the image is the screen in 3D mode (Check3D), otherwise in software.
//
// Software drawing takes one of two routes: the memory image's operations on the ARGB bits
// (when the pixels must keep alpha, the image asks for it, or the display draws in 3D), or
// drawing straight into the locked surface in the surface's own pixel format (the other
// files dd_image_sw_*.cpp). The pixels live in the bits, in the surface, or in both; a
// surface-route draw leaves the surface as the only copy, a change of the bits the bits.
//
// dd_image.cpp: the shell, the pixel homes (building, reading back, purging) and the routes.

#include "platform/device3d.h"
#include "render/display/memo_diff.h"
#include "render/display/memo_draw.h"
#include "render/display/screen_memo.h"
#include "render/images/memory_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Kit {

class DDInterface;
struct BlitKernels;
struct StretchClip;
struct TriTarget;

// The kernels the surface blits (dd_image_sw_blit.cpp) run on 32-bit surfaces in ARGB order,
// the fastest form this processor runs unless set; null sends them through the per-pixel walks
// every other surface layout takes, which are the reference the tests hold the kernels to.
void SetSurfaceBlitKernels(const BlitKernels* kernels);

class DDImage : public MemoryImage {
public:
    // An image bound to the display and its application, registered in the display's set.
    // Without a display (null) it is a detached image from the start.
    explicit DDImage(DDInterface* display);
    // The same on the process's display.
    DDImage();
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    // Releases the surface use, has the display drop the texture pieces and leaves its set.
    ~DDImage() override;

    // False for anything that is not a display-surface image; else the instance test.
    static bool Check3D(Image* image);
    // The display is in 3D mode and this image wraps its draw surface (the screen).
    [[nodiscard]] bool Check3D() const;

    // --- drawing slots: the 3D route, else software on the bits ------------------------------------
    bool PolyFill3D(const Point* vertices, std::int32_t vertexCount, const Rect* clipRect, const Color& color,
                    std::int32_t drawMode, std::int32_t tx, std::int32_t ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, std::int32_t drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  std::int32_t drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    std::int32_t drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                   std::int32_t drawMode, const std::uint8_t* coverage, std::int32_t coverX,
                                   std::int32_t coverY, std::int32_t coverWidth,
                                   std::int32_t coverHeight) override;
    void Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
             std::int32_t drawMode) override;
    void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              std::int32_t drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, std::int32_t drawMode, double angle, float centerX,
                    float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, std::int32_t drawMode, bool fastStretch) override;
    void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                   const Color& color, std::int32_t drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                         const Rect& clipRect, const Color& color, std::int32_t drawMode, float tx, float ty,
                         bool blend) override;
    void BltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                   std::int32_t drawMode) override;
    void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, std::int32_t drawMode, bool fastStretch) override;

    // --- buffers around the surface ----------------------------------------------------------------
    // Nothing for an adopted surface.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void DeleteNativeData() override;
    // The memory-image version, then the surface again when one was wanted.
    void ReInit() override;
    // The memory-image change, after which the bits are the only copy: the surface goes.
    void BitsChanged() override;
    // Only while there is no surface.
    void CommitBits() override;
    // New size without pixels; keeps the transparency and alpha flags.
    void Create(std::int32_t width, std::int32_t height) override;
    // The bits; read back from the surface when there are none (null for the 3D screen, a
    // lock-disabled surface or a failed lock).
    std::uint32_t* GetBits() override;
    // Palletising drops the surface (it is made again from the 256-colour form).
    bool Palletize() override;

    // --- added slots ---------------------------------------------------------------------------------
    // A new value drops the surface (the pixels are kept in the bits), so that the next one
    // is made in the other kind of memory.
    virtual void SetVideoMemory(bool inVideoMemory);
    virtual bool GenerateDDSurface();
    // Straight into the surface (dd_image_sw_fill.cpp, dd_image_sw_blit.cpp). The caller has
    // clipped to the image.
    virtual void NormalFillRect(const Rect& rect, const Color& color);
    virtual void AdditiveFillRect(const Rect& rect, const Color& color);
    virtual void NormalBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                           const Color& color);
    virtual void AdditiveBlt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                             const Color& color);
    virtual void NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    // Draws nothing.
    virtual void AdditiveDrawLineAA(double startX, double startY, double endX, double endY,
                                    const Color& color);
    virtual void NormalBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                                 const Color& color);
    virtual void AdditiveBltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                                   const Color& color);

    // --- surface ----------------------------------------------------------------------------------
    // The surface, built from the bits when there is none yet (null when it cannot be made).
    platform::Surface3D* GetSurface();
    // Makes the surface from the bits in the surface's pixel format (16-bit: pixels of alpha
    // below 255 become a key value no visible pixel has); false for images with partial alpha
    // or when the surface cannot be made or locked.
    bool BuildSurface();
    // Releases the surface; the pixels are read back first when nothing else holds them.
    void DeleteSurface();
    // Frees the bits and every other software copy; the texture data stays.
    void DropSoftwareCopies();
    // Counted lock of the surface into mLockedDesc; false for the 3D screen, without a surface
    // or when the device refuses.
    bool LockSurface();
    bool UnlockSurface();
    // The same lock held across a frame's drawing by one who never writes through it (the
    // widget tree keeps the surface locked while its operations draw): unlike LockSurface it
    // tells nobody the pixels may change, so the screen's memo keeps knowing what was drawn
    // where. Released with UnlockSurface.
    bool HoldSurfaceLock();
    // Adopts the display's surface: one use held, size taken from it, lock enabled.
    void SetSurface(platform::Surface3D* surface);
    // The display is going while this image lives on (someone still holds it): the pixels are
    // brought back from the surface, the surface and texture pieces are released, and from
    // now on the image draws on its bits like a memory image and never calls the display.
    // Called by the display, under its lock.
    void DetachFromDisplay();
    [[nodiscard]] bool IsDetached() const { return mDisplay == nullptr; }

    // --- the screen's still layers (screen_memo.h) -------------------------------------------------
    // The display turns the memo on for its software screen; off forgets what it kept.
    void UseScreenMemo(bool on);
    [[nodiscard]] ScreenMemo* GetScreenMemo() const { return mMemo.get(); }
    // The part of the screen drawn on since the last call (ScreenMemo::TakeChangedSincePresent);
    // false without a memo or when it is not known.
    bool TakeChangedSincePresent(Rect& changed, std::vector<Rect>* pieces = nullptr) {
        return mMemo && mMemo->TakeChangedSincePresent(changed, pieces);
    }
    // The frame is drawn (before the cursor and the present).
    void EndScreenFrame() {
        if (mMemo) mMemo->EndFrame();
    }

    // Null once the display went (DetachFromDisplay).
    DDInterface* mDisplay;
    platform::Surface3D* mSurface = nullptr;
    bool mSurfaceAdopted = false;
    bool mLockDisabled = false;
    bool mInVideoMemory = false;
    bool mWantSurface = false;
    bool mDrawOnBits = false;
    std::int32_t mLockCount = 0;
    platform::SurfaceDesc mLockedDesc;

protected:
    // A surface holds pixels too.
    [[nodiscard]] bool PixelsUnmade() const override;

private:
    friend struct SurfaceDraw;
    friend class ScreenMemo;
    // The memo's drawing inside write windows (memo_draw.h).
    friend bool memo::Clippable(const Image* source, const memo::Params& params);
    friend std::size_t memo::DrawInPatches(DDImage& screen, const memo::PatchDraw& draw,
                                           const std::vector<Rect>& patches);
    friend std::vector<Rect> memo::ChangedBy(const memo::Op& op, const Image* held,
                                             memo::PictureFacts& facts);
    friend bool memo::WriteScreen(DDImage& screen, const std::vector<std::uint32_t>& from, std::int32_t width,
                                  const std::vector<Rect>& patches);
    // An operation the memo does not know ends its run.
    void MemoBarrier() {
        if (mMemo && !mMemo->Busy()) mMemo->Barrier();
    }
    void MemoBarrier(const Rect& area) {
        if (mMemo && !mMemo->Busy()) mMemo->Barrier(area);
    }

    [[nodiscard]] bool Display3D() const;
    void ReleaseSurface();
    // The pixels must stay in the bits: the image asks for it, keeps alpha, or 3D is on.
    [[nodiscard]] bool DrawsOnBits() const;
    // Makes sure of the surface and locks it for a surface-route draw; true when locked, and
    // then the draw counts as landed in the surface.
    bool BeginSurfaceDraw();
    // After a routed surface draw: the surface holds the only copy when the draw reached it.
    void EndSurfaceRoute();
    // Copies the source surface's area into this surface (nearest samples when the sizes
    // differ), as the native-data blit would store it; flushes pending 3D draws first when
    // this is the 3D screen. False when nothing could be copied.
    bool CopySurface(DDImage& source, const DoubleRect& area, const Rect& dest, bool stretchRelock);
    // DrawLine and DrawLineAA: horizontal and vertical lines become rectangle fills.
    void RouteLine(double startX, double startY, double endX, double endY, const Color& color,
                   std::int32_t drawMode, bool antiAliased);
    // The drawn flag, CommitBits and the 3D route of both stretches; true when 3D drew.
    bool StretchThrough3D(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, std::int32_t drawMode, bool fastStretch, bool mirror);
    // Matrix and triangle drawing: the rasteriser draws into the locked surface when it can
    // write the surface's layout.
    void RasterizeOnSurface(const Rect& clipRect, const std::function<void(const TriTarget&)>& draw);
    // The nearest-sample stretch of the clipped area straight into the surface.
    void NearestOnSurface(MemoryImage& source, const StretchClip& clip, const Color& color,
                          std::int32_t drawMode, bool mirror);
    // A stretch from this source, colour and mode may copy surface to surface instead (only
    // when the source has a surface, which this does not ask for).
    [[nodiscard]] static bool MayStretchAsSurfaceCopy(const Image* source, const Color& color,
                                                      std::int32_t drawMode);
    // The destination pixels the nearest-sample stretch of `clip` takes from inside the source
    // rectangle `inSource` (image coordinates): one rectangle, as its samples never go back.
    [[nodiscard]] static Rect NearestStretchCover(const StretchClip& clip, const Rect& inSource, bool mirror);

    bool mSurfaceDrawn = false;
    // Set by the screen's memo while it draws part of the screen again: the software routes of
    // the nearest-sample stretch, turned and matrix pictures and triangles write only there,
    // sampling as they would for the whole picture. Narrowing the clip instead would sample from
    // where the narrower clip starts, and the pixels along the part's edge would come out
    // otherwise.
    std::optional<Rect> mWriteWindow;
    std::unique_ptr<ScreenMemo> mMemo;
};

} // namespace Kit
