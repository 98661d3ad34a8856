/*
 * Brings up the display device, its surfaces and the screen image, then carries each finished
 * frame to the window or the full-screen mode. Init clears away the previous setup, makes the
 * surfaces through InitWindowed or InitFullScreen, turns the primary's channel masks into tables
 * and then makes the screen image. Redraw closes the frame's drawing, adds the cursor, ends the 3D
 * frame if there is one and presents the primary surface with what is known to have changed. Init,
 * Redraw and Cleanup hold mLock and call methods that take it again, so the lock has to be
 * recursive. The next cursor position is an atomic kept outside that lock.
 */
#include "render/display/dd_interface.h"

#include "base/directx_errors.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/display_host.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"

#include <bit>
#include <cstdio>
#include <mutex>

namespace Kit {
namespace {

DDInterface* gDisplay = nullptr;
// Written by CreateSurface from the channel masks and read without the lock. Relaxed order is
// enough because no other data is published through it.
std::atomic<bool> gRGBOrder{false};

// Output is cut at 255 characters, so a long step name or error string loses its end rather than
// overrunning the buffer.
std::string Format(const char* format, auto... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Both coordinates share one 64-bit value, so a single atomic store publishes a matching pair. The
// step through uint32_t keeps a negative x from spreading its sign into y: (-1, 2) packs as
// 0x00000002FFFFFFFF.
std::uint64_t PackCursor(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
}

// Index of the lowest set bit, and the number of bit positions from there to the highest.
void MaskShiftAndBits(std::uint32_t mask, std::int32_t& shift, std::int32_t& bits) {
    // Without this case an empty mask would give a shift of 32 and a width of -32, and the table
    // sizes in ReadPixelFormat are built from that width.
    if (mask == 0) {
        shift = bits = 0;
        return;
    }
    // For 0x07E0 there are 5 zero bits below and 21 above, so the shift is 5 and the width 32 - 21
    // - 5 = 6.
    shift = std::countr_zero(mask);
    bits = 32 - std::countl_zero(mask) - shift;
}

} // namespace

DDInterface* GetDisplay() {
    return gDisplay;
}

bool GetRGBOrder() {
    return gRGBOrder.load(std::memory_order_relaxed);
}

void DisplayHost::DrawLetterbox(DDInterface& display) {
    display.DrawLetterbox();
}

DDInterface::DDInterface(DisplayHost* host, ImageHost* imageHost)
    : mHost(host), mImageHost(imageHost != nullptr ? imageHost : ::Kit::GetImageHost()),
      mD3D(std::make_unique<D3DInterface>()) {
    const std::int32_t area = host->GetCursorAreaSize();
    mCursorAreaWidth = mCursorAreaHeight = area > 0 ? area : 96;
    // The drawing context asks the display-surface image whether a destination is the 3D screen.
    SetDestination3DCheck(&DDImage::Check3D);
    // The sink is static and keeps the bare host pointer, so the host has to stay alive until the
    // destructor clears the sink.
    platform::Device3D::SetLogSink([host](const std::string& line) { host->LogToFile(line); });
    gDisplay = this;
}

DDInterface::~DDInterface() {
    mCursorImage.reset();
    {
        // Images that outlive the display (someone still holds them) keep their pixels and
        // stop calling it.
        std::lock_guard<CriticalSection> lock(mLock);
        // DetachFromDisplay must not lead back to RemoveDDImage: the recursive lock would let it
        // in, and it would erase from the set while this loop walks it.
        for (DDImage* image : mImages)
            image->DetachFromDisplay();
        mImages.clear();
    }
    // Cleanup calls into mD3D without a null test, so the 3D interface can be destroyed only
    // afterwards.
    Cleanup();
    mD3D.reset();
    platform::Device3D::SetLogSink(nullptr);
    // A display made later has already replaced the pointer and stays registered.
    if (gDisplay == this) gDisplay = nullptr;
}

const char* DDInterface::ResultToString(std::int32_t result) {
    switch (result) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

// The order of the arguments matters: with positive terms the result is true when b is narrower
// than a. For a = 16:9 and b = 4:3, 4 * 9 / 3 = 12 is below 16, so true. Swapped, 16 * 3 / 9 = 5
// is not below 4 and 16 is not below 4 * 9 / 3 = 12, so false. A zero denominator falls back to
// plain inequality, which avoids the division.
bool DDInterface::AspectDiffers(const AspectRatio& a, const AspectRatio& b) {
    if (a.mDenominator == 0 || b.mDenominator == 0) return a != b;
    const std::int64_t a1 = a.mNumerator, a2 = a.mDenominator, b1 = b.mNumerator, b2 = b.mDenominator;
    return b1 * a2 / b2 < a1 || b1 < a1 * b2 / a2;
}

// Returns true on failure, so callers can use it directly as the condition for giving up. A result
// of zero or more leaves the earlier error text in place.
bool DDInterface::SetError(const char* step, platform::DeviceResult result) {
    if (result >= 0) return false;
    mErrorText = Format("%s: %s", step, GetDirectXErrorString(static_cast<std::uint32_t>(result)).c_str());
    return true;
}

// --- initialisation -----------------------------------------------------------------------------------

std::int32_t DDInterface::Init(platform::WindowHandle window, bool windowed) {
    std::lock_guard<CriticalSection> lock(mLock);
    mInitialized = false;
    // Surfaces and device of an earlier Init go first, since the pointers are overwritten below.
    // An Init that fails midway leaves its partial work in place with mInitialized false: Redraw
    // then refuses, and the next Init or the destructor releases the rest.
    Cleanup();

    mDevice = platform::Device3D::Create();
    if (!mDevice) {
        SetError("DirectDrawCreateEx", platform::kDeviceFailed);
        return RESULT_DD_CREATE_FAIL;
    }
    if (mHost->Wants3D()) mIs3D = true;

    mWindow = window;
    mWidth = mHost->GetWidth();
    mHeight = mHost->GetHeight();
    mAppAspect.Set(mWidth, mHeight);
    mDesktopWidth = mHost->GetDesktopWidth();
    mDesktopHeight = mHost->GetDesktopHeight();
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAppAspect;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mHost->SetPresentationRect(mPresentationRect);
    mFullScreenBits = mHost->GetBitsPerPixel();
    mWindowed = windowed;
    mHost->LogToFile(Format("Application requests %4lu x %4lu [%2d:%2d]\n",
                            static_cast<unsigned long>(mWidth), static_cast<unsigned long>(mHeight),
                            mAppAspect.mNumerator, mAppAspect.mDenominator));

    const std::int32_t result = windowed ? InitWindowed() : InitFullScreen();
    if (result != RESULT_OK) return result;

    // Presentation transform: only when the picture is not already stretched by the
    // widescreen target.
    const Rect& p = mPresentationRect;
    // With a 640x480 picture shown at (240, 0) in 1440x1080, both scales are 2.25 and the offsets
    // are 240 and 0.
    mPresentationScaled = p.mWidth != mWidth || p.mHeight != mHeight || p.mX != 0 || p.mY != 0;
    mPresentationScaleX = static_cast<float>(p.mWidth) / static_cast<float>(mWidth);
    mPresentationScaleY = static_cast<float>(p.mHeight) / static_cast<float>(mHeight);
    mPresentationOffsetX = static_cast<float>(p.mX);
    mPresentationOffsetY = static_cast<float>(p.mY);
    if (mWidescreenTargetInUse) mPresentationScaled = false;
    mHost->LogToFile(Format("Draw buffer is       %4lu x %4lu [%2d:%2d]\n",
                            static_cast<unsigned long>(mWidth), static_cast<unsigned long>(mHeight),
                            mAppAspect.mNumerator, mAppAspect.mDenominator));
    // The callback captures this display, so it must not be called after the display is gone. The
    // bars are asked for through the host, whose DrawLetterbox hands the work back to the display.
    mDevice->SetPresentation(p.mX, p.mY, p.mWidth, p.mHeight, [this] { mHost->DrawLetterbox(*this); });

    // The refresh rate is never known: 60 Hz, and the application hears that it is a guess.
    int hertz = 0;
    // The rate is held between 60 and 100. A failed query or a lower rate becomes 60 and a higher
    // one 100, and in both cases the host is told through SetTooFast; a rate within the range is
    // kept as it is.
    if (mDevice->GetMonitorFrequency(hertz) < 0 || hertz < 60) {
        mRefreshRate = 60;
        mHost->SetTooFast();
    } else if (hertz > 100) {
        mRefreshRate = 100;
        mHost->SetTooFast();
    } else {
        mRefreshRate = hertz;
    }
    // Whole milliseconds, rounded down: 60 Hz gives 16, 75 gives 13 and 100 gives 10. The limits
    // above also keep the divisor from being zero.
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    if (mPrimarySurface) {
        platform::SurfaceDesc desc;
        mPrimarySurface->GetSurfaceDesc(desc);
        if (desc.format.bitsPerPixel != 16 && desc.format.bitsPerPixel != 32)
            return RESULT_INVALID_COLORDEPTH;
        ReadPixelFormat(mPrimarySurface);
    }

    // Has to follow the surface setup, because the image is bound to either mBackSurface or
    // mDrawSurface.
    CreateScreenImage(mSeparateDrawSurface);

    if (mIs3D && !mD3D->InitFromDDInterface(this)) {
        mErrorText = "3D init error: " + mD3D->GetLast3DError();
        return RESULT_3D_FAIL;
    }
    ++mInitCount;
    mInitialized = true;
    return RESULT_OK;
}

std::int32_t DDInterface::InitWindowed() {
    mPresentationScaled = false;
    const AspectRatio hack = mHost->GetAspect();
    mHost->LogToFile(
        Format("Hack aspect is                   [%2d:%2d]\n", hack.mNumerator, hack.mDenominator));
    mHost->LogToFile(Format(
        "Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
        static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator));
    const platform::DeviceResult created =
        CreateSurface({platform::SurfaceKind::Primary, mWidth, mHeight}, mPrimarySurface);
    // Tested before SetError so that an unsupported depth is reported as its own result rather
    // than as a general surface failure.
    if (created == kInvalidPixelFormat) return RESULT_INVALID_COLORDEPTH;
    if (SetError("CreateSurface Windowed Primary", created) || !mPrimarySurface) return RESULT_SURFACE_FAIL;
    // The draw surface is a second pointer to the primary. It needs its own reference because
    // Cleanup releases each of the pointers separately.
    mDrawSurface = mPrimarySurface;
    mDrawSurface->AddRef();
    // Binding the window creates the device and its back buffer. A device that cannot be made
    // fails the initialisation here rather than leaving a display without one.
    if (SetError("CreateClipper Windowed", mDevice->AttachWindow(mWindow))) return RESULT_FAIL;
    return RESULT_OK;
}

std::int32_t DDInterface::InitFullScreen() {
    mHost->LogToFile(Format(
        "Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDesktopWidth),
        static_cast<unsigned long>(mDesktopHeight), mDesktopAspect.mNumerator, mDesktopAspect.mDenominator));
    // AspectDiffers is true here when the desktop is wider than the picture, which is why only
    // side bars are planned for. The height test guards the division below.
    if (mIs3D && AspectDiffers(mDesktopAspect, mAppAspect) && mHost->WideScreenMode() && mHeight > 0) {
        // A centred pillar box at the desktop's height.
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        mAspectFitted = true;
        // A 640x480 picture on a 1920x1080 desktop becomes 640 * 1080 / 480 = 1440 wide, placed at
        // (1920 - 1440) / 2 = 240. The product is taken in 64 bits so that large sizes do not
        // overflow.
        const std::int32_t width =
            static_cast<std::int32_t>(static_cast<std::int64_t>(mWidth) * mDesktopHeight / mHeight);
        mPresentationRect = Rect((mDesktopWidth - width) / 2, 0, width, mDesktopHeight);
    }
    mHost->LogToFile(Format(
        "Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
        static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator));
    if (SetError("SetCooperativeLevel FullScreen", mDevice->SetCooperativeLevel(true)))
        return RESULT_EXCLUSIVE_FAIL;
    // The mode uses the display size, which is the desktop's when the aspect was fitted and the
    // picture's otherwise. The primary surface below is made at the same size.
    if (SetError("SetDisplayMode FullScreen",
                 mDevice->SetDisplayMode(mDisplayWidth, mDisplayHeight, mFullScreenBits)))
        return RESULT_DISPCHANGE_FAIL;
    const platform::DeviceResult created =
        CreateSurface({platform::SurfaceKind::Primary, mDisplayWidth, mDisplayHeight}, mPrimarySurface);
    if (created == kInvalidPixelFormat) return RESULT_INVALID_COLORDEPTH;
    if (SetError("CreateSurface FullScreen Primary", created) || !mPrimarySurface) return RESULT_SURFACE_FAIL;
    if (SetError("GetAttachedSurface", mDevice->GetAttachedSurface(mBackSurface)) || !mBackSurface)
        return RESULT_SURFACE_FAIL;
    mDrawSurface = mPrimarySurface;
    mDrawSurface->AddRef();
    if (SetError("CreateClipper FullScreen", mDevice->AttachWindow(mWindow))) return RESULT_FAIL;
    // The surfaces now cover the whole display but the picture only its middle, so both are zeroed
    // to keep old contents out of the side bars.
    if (mAspectFitted) {
        ClearSurface(mPrimarySurface);
        ClearSurface(mBackSurface);
    }
    // The widescreen target only serves 3D frames: software frames reach the back buffer
    // directly, and a target over them would cover them with its empty picture.
    mWidescreenTargetInUse = mIs3D && mDevice->CreateWidescreenRenderTarget(mWidth, mHeight);
    return RESULT_OK;
}

void DDInterface::ReadPixelFormat(platform::Surface3D* surface) {
    platform::SurfaceDesc desc;
    surface->GetSurfaceDesc(desc);
    mRGBBits = desc.format.bitsPerPixel;
    mRedMask = static_cast<std::int32_t>(desc.format.redMask);
    mGreenMask = static_cast<std::int32_t>(desc.format.greenMask);
    mBlueMask = static_cast<std::int32_t>(desc.format.blueMask);
    MaskShiftAndBits(desc.format.redMask, mRedShift, mRedBits);
    MaskShiftAndBits(desc.format.greenMask, mGreenShift, mGreenBits);
    MaskShiftAndBits(desc.format.blueMask, mBlueShift, mBlueBits);
    const std::int32_t bits[3] = {mRedBits, mGreenBits, mBlueBits};
    const std::uint32_t masks[3] = {desc.format.redMask, desc.format.greenMask, desc.format.blueMask};
    for (int c = 0; c < 3; ++c) {
        // The saturation table is indexed by the sum of two channel values, hence 2 * max + 1
        // entries: with 5 bits max is 31, there are 63 entries, and a sum of 40 reads 31. A
        // channel with an empty mask gets a single zero entry.
        const std::int32_t max = (1 << bits[c]) - 1;
        mSaturation[c].resize(static_cast<std::size_t>(2 * max + 1));
        for (std::int32_t k = 0; k <= 2 * max; ++k)
            mSaturation[c][static_cast<std::size_t>(k)] = std::min(k, max);
        // Maps a byte to the channel's value already at its place in the pixel. For mask 0x07E0
        // and 128, 128 * 2016 / 255 = 1011, and the mask cuts that to 992, which is 31 shifted up
        // by 5. For mask 0xFF0000 the largest product, 4261478400, still fits in 32 unsigned bits.
        mConversion[c].resize(256);
        for (std::uint32_t k = 0; k < 256; ++k)
            mConversion[c][k] = ((k * masks[c]) / 255) & masks[c];
    }
}

void DDInterface::CreateScreenImage(bool separateDrawSurface) {
    std::lock_guard<CriticalSection> lock(mLock);
    mSeparateDrawSurface = separateDrawSurface;
    // A windowed display has no back surface of its own: the off-screen one is made whether
    // or not it is drawn into now, so that switching to the separate draw surface later finds
    // it ready.
    if (!mBackSurface) {
        // Failure here is not fatal: the flag is dropped and the screen image draws into
        // mDrawSurface instead. Init passes the same flag on its next run, so the choice lasts.
        if (CreateSurface({platform::SurfaceKind::OffScreen, mWidth, mHeight}, mBackSurface) < 0 ||
            !mBackSurface)
            mSeparateDrawSurface = false;
    }
    mScreenImage.reset();
    boost::intrusive_ptr<DDImage> image(new DDImage(this));
    // The two set-ups exclude each other: the separate surface goes with disabled locking, video
    // memory and no screen memo, while the shared draw surface keeps the memo.
    image->SetSurface(mSeparateDrawSurface ? mBackSurface : mDrawSurface);
    image->mLockDisabled = mSeparateDrawSurface;
    image->mInVideoMemory = mSeparateDrawSurface;
    image->SetImageMode(false, false);
    // The still layers of the software screen are kept from frame to frame (screen_memo.h).
    image->UseScreenMemo(!mSeparateDrawSurface);
    mScreenImage = std::move(image);
}

platform::DeviceResult DDInterface::CreateSurface(const platform::SurfaceRequest& request,
                                                  platform::Surface3D*& out) {
    std::lock_guard<CriticalSection> lock(mLock);
    // The initialisers pass mPrimarySurface itself as out, so this also empties the member. It
    // must not still own a surface at that point, which the Cleanup at the start of Init ensures.
    // Once the device fills it, the format test below looks at the new primary.
    out = nullptr;
    if (!mDevice) return platform::kDeviceFailed;
    const platform::DeviceResult result = mDevice->CreateSurface(request, out);
    if (result < 0) return result;
    // The depth checked is the primary's, even when another kind of surface was requested. An
    // off-screen surface made before there is a primary passes unchecked.
    if (mPrimarySurface || request.kind == platform::SurfaceKind::Primary) {
        platform::SurfaceDesc desc;
        (mPrimarySurface ? mPrimarySurface : out)->GetSurfaceDesc(desc);
        // True when the masks rise from blue through green to red, as in 0xFF, 0xFF00, 0xFF0000;
        // 565 qualifies as well.
        gRGBOrder.store(desc.format.blueMask < desc.format.greenMask &&
                            desc.format.greenMask < desc.format.redMask,
                        std::memory_order_relaxed);
        if (desc.format.bitsPerPixel != 16 && desc.format.bitsPerPixel != 32) {
            if (out) out->Release();
            out = nullptr;
            return kInvalidPixelFormat;
        }
    }
    return result;
}

void DDInterface::ClearSurface(platform::Surface3D* surface) {
    if (!surface) return;
    platform::SurfaceDesc desc;
    if (surface->Lock(desc) < 0) return;
    if (desc.bits) {
        // Only the visible bytes of a row are cleared while the pointer moves by the pitch, so
        // padding between rows is left alone. At 32 bits a width of 640 clears 2560 bytes.
        const std::size_t rowBytes =
            static_cast<std::size_t>(desc.format.bitsPerPixel / 8) * static_cast<std::size_t>(desc.width);
        auto* row = static_cast<std::uint8_t*>(desc.bits);
        for (std::int32_t y = 0; y < desc.height; ++y, row += desc.pitch)
            std::fill(row, row + rowBytes, std::uint8_t{0});
    }
    surface->Unlock();
}

void DDInterface::Cleanup() {
    std::lock_guard<CriticalSection> lock(mLock);
    mInitialized = false;
    mWidescreenTargetInUse = false;
    // Users go before what they use: the 3D side and the screen image first, then the surfaces,
    // and the device last. Each pointer is nulled after its release, so running Cleanup again does
    // no harm.
    mD3D->Cleanup();
    mScreenImage.reset();
    for (platform::Surface3D** surface : {&mDrawSurface, &mBackSurface, &mPrimarySurface}) {
        if (*surface) (*surface)->Release();
        *surface = nullptr;
    }
    if (mDevice) mDevice->Release();
    mDevice = nullptr;
}

// --- presenting ---------------------------------------------------------------------------------------

bool DDInterface::Redraw(const Rect* rect) {
    std::lock_guard<CriticalSection> lock(mLock);
    if (!mInitialized) return false;
    mInRedraw = true;
    // The frame's drawing is complete; the cursor is no part of it.
    if (mScreenImage) mScreenImage->EndScreenFrame();
    DrawCursor();
    if (mIs3D) {
        if (!mD3D->GetLast3DError().empty()) {
            // The frame is dropped; from now on every frame is drawn in software.
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        mD3D->EndFrame();
    }
    // Which part of the frame the screen's drawing changed since the last present, when its
    // memo knows (what a dropped frame drew stays in it for the next present): software
    // frames reach the sink from the screen's own pixels.
    Rect changed;
    const bool changeKnown = mScreenImage && mScreenImage->TakeChangedSincePresent(changed, &mChangedPieces);
    // Turns position and size into edges: (10, 20) with size 30x40 becomes 10, 20, 40, 60.
    const auto toPlatform = [](const Rect& r) {
        return platform::Rect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
    };
    const platform::Rect hint = toPlatform(changed);
    // A null hint together with an empty piece list means the extent of the change is unknown. The
    // hint points at a local, so it is good only for the calls made in this method.
    const platform::Rect* changedHint = changeKnown ? &hint : nullptr;
    mPresentPieces.clear();
    if (changeKnown)
        for (const Rect& piece : mChangedPieces)
            mPresentPieces.push_back(toPlatform(piece));
    bool ok = true;
    // Loaded once so that x and y come from the same SetCursorPos call. It is recorded as the
    // presented position only; DrawCursor places the picture where the host reports the pointer.
    const std::uint64_t next = mNextCursor.load(std::memory_order_acquire);
    if (mWindowed) {
        mCursorX = static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
        mCursorY = static_cast<std::int32_t>(static_cast<std::uint32_t>(next >> 32));
        // The device never reports a scan line, so the vertical-sync wait would only ever time
        // out: it is counted as failed without spinning.
        if (!mSeparateDrawSurface && mHost->WaitForVSync() && !mHost->SoftVSync() && mScanLineFailures < 3)
            ++mScanLineFailures;
        ok = !SetError("Redraw Windowed", mDevice->Present(mPrimarySurface, changedHint, mPresentPieces));
    } else if (!mHost->PopupActive()) {
        if (!mSeparateDrawSurface) (void)mDevice->Present(mPrimarySurface, changedHint, mPresentPieces);
        mCursorX = static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
        mCursorY = static_cast<std::int32_t>(static_cast<std::uint32_t>(next >> 32));
    } else {
        ok = !SetError("Redraw FullScreen Blt",
                       mDevice->Present(mPrimarySurface, changedHint, mPresentPieces));
    }
    mInRedraw = false;
    return ok;
}

void DDInterface::DrawCursor() {
    if (!mCursorImage || !mScreenImage) return;
    int x = 0, y = 0;
    if (!mHost->GetCursorClientPos(x, y)) return;
    if (mInitialized && mPresentationRect.mWidth > 0 && mPresentationRect.mHeight > 0) {
        // Undoes the presentation scaling, since the pointer is in window coordinates and the
        // screen image in picture ones. With the picture at 240 and 1440 wide, x = 960 gives (960
        // - 240) * 640 / 1440 = 320. A pointer over a side bar lands outside the picture.
        x = static_cast<int>(static_cast<std::int64_t>(x - mPresentationRect.mX) * mWidth /
                             mPresentationRect.mWidth);
        y = static_cast<int>(static_cast<std::int64_t>(y - mPresentationRect.mY) * mHeight /
                             mPresentationRect.mHeight);
    }
    // Centres the image on the pointer by way of the cursor area: with an area of 96 and an image
    // 32 wide, left is 32 + x - 48 = x - 16.
    const std::int32_t left = (mCursorAreaWidth - mCursorImage->GetWidth()) / 2 + x - mCursorAreaWidth / 2;
    const std::int32_t top = (mCursorAreaHeight - mCursorImage->GetHeight()) / 2 + y - mCursorAreaHeight / 2;
    Graphics g(mScreenImage.get());
    g.DrawImage(mCursorImage.get(), left, top);
}

void DDInterface::DrawLetterbox() {
    if (!mPresentationScaled && !mWidescreenTargetInUse) return;
    const Rect& p = mPresentationRect;
    const auto height = static_cast<float>(mDisplayHeight);
    // The arguments are edges, not sizes. For a picture from 240 to 1680 on a 1920 display, the
    // bars run from 0 to 240 and from 1680 to 1920. Nothing is drawn above or below because a
    // fitted picture takes the full display height.
    if (p.mX > 0) mD3D->FillDeviceRect(0, 0, static_cast<float>(p.mX), height, 0xFF000000u);
    if (p.mX + p.mWidth != mDisplayWidth)
        mD3D->FillDeviceRect(static_cast<float>(p.mX + p.mWidth), 0, static_cast<float>(mDisplayWidth),
                             height, 0xFF000000u);
}

// --- cursor and image set -----------------------------------------------------------------------------

bool DDInterface::SetCursorImage(const boost::intrusive_ptr<Image>& image) {
    std::lock_guard<CriticalSection> lock(mLock);
    if (image == mCursorImage) return false;
    mCursorImage = image;
    return true;
}

// Takes no lock, so a new position can be set while Redraw is holding mLock. The release store
// pairs with the acquire loads in Redraw and GetNextCursorPos.
void DDInterface::SetCursorPos(std::int32_t x, std::int32_t y) {
    mNextCursor.store(PackCursor(x, y), std::memory_order_release);
}

Point DDInterface::GetNextCursorPos() const {
    const std::uint64_t next = mNextCursor.load(std::memory_order_acquire);
    return Point(static_cast<std::int32_t>(static_cast<std::uint32_t>(next)),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(next >> 32)));
}

// The set holds bare pointers and does not keep the images alive. An image has to be removed
// before it dies, or the destructor would call DetachFromDisplay on a dead object.
void DDInterface::AddDDImage(DDImage* image) {
    std::lock_guard<CriticalSection> lock(mLock);
    mImages.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
    std::lock_guard<CriticalSection> lock(mLock);
    mImages.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image) {
    // The cursor image can die with the display, after the 3D interface.
    if (mD3D) mD3D->RemoveImageData(image);
}

} // namespace Kit
