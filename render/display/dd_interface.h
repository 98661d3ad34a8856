#pragma once

// Kit::DDInterface: the application's one display. It owns the presentation surfaces of the
// device (primary, back and draw surface), the screen image that every frame is drawn into,
// the 3D drawing interface, the set of live display-surface images, the software cursor, and
// the geometry that fits the logical screen onto a wider desktop in full screen.
//
// Made once by the application, initialised again at every screen-mode change, presented
// once per frame by Redraw. The display lock guards everything; the cursor thread only
// publishes the next cursor position, as one atomic pair.

#include "base/basic_counted.h"
#include "base/critical_section.h"
#include "base/geometry.h"
#include "platform/device3d.h"
#include "platform/window.h"
#include "render/graphics/image.h"
#include "render/graphics/native_display.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kit {

class D3DInterface;
class DDImage;
class DisplayHost;
class ImageHost;
class MemoryImage;

// Result codes of DDInterface::Init.
enum DisplayResult : std::int32_t {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7,
};

// The device failure code for a primary of neither 16 nor 32 bits per pixel.
inline constexpr platform::DeviceResult kInvalidPixelFormat =
    static_cast<platform::DeviceResult>(0x88760091u);

class DDInterface : public NativeDisplay {
public:
    // imageHost: the application the display's images belong to (null: the global one).
    explicit DDInterface(DisplayHost* host, ImageHost* imageHost = nullptr);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // (Re)creates everything for the window; one of DisplayResult.
    [[nodiscard]] std::int32_t Init(platform::WindowHandle window, bool windowed);
    // Presents the frame; false when not initialised, after a 3D runtime error (3D is then
    // off) or when presenting failed. The rectangle is not used.
    bool Redraw(const Rect* rect = nullptr);
    void CreateScreenImage(bool separateDrawSurface);
    [[nodiscard]] DDImage* GetScreenImage() const { return mScreenImage.get(); }
    // True when the image changed.
    bool SetCursorImage(const boost::intrusive_ptr<Image>& image);
    // The next software-cursor position, from the cursor thread; no lock is taken.
    void SetCursorPos(std::int32_t x, std::int32_t y);
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void Remove3DData(MemoryImage* image);
    [[nodiscard]] platform::DeviceResult CreateSurface(const platform::SurfaceRequest& request,
                                                       platform::Surface3D*& out);
    void ClearSurface(platform::Surface3D* surface);
    void Cleanup();
    // True when result is a failure; the error text becomes "step: name".
    bool SetError(const char* step, platform::DeviceResult result);
    // The black bars beside the presented picture, in display pixels, when the picture is
    // scaled or the widescreen target is in use.
    void DrawLetterbox();
    // The centred software cursor, drawn into the screen image.
    void DrawCursor();

    [[nodiscard]] static const char* ResultToString(std::int32_t result);
    // Aspects a = a1:a2 and b = b1:b2 differ when b1 × a2 / b2 < a1 or b1 < a1 × b2 / a2
    // (integer division).
    [[nodiscard]] static bool AspectDiffers(const AspectRatio& a, const AspectRatio& b);

    // --- what the rest of the display code reads ---------------------------------------------------
    [[nodiscard]] DisplayHost& GetHost() const { return *mHost; }
    [[nodiscard]] ImageHost* GetImageHost() const { return mImageHost; }
    [[nodiscard]] CriticalSection& GetLock() { return mLock; }
    [[nodiscard]] D3DInterface* GetD3DInterface() const { return mD3D.get(); }
    [[nodiscard]] platform::Device3D* GetDevice() const { return mDevice; }
    [[nodiscard]] platform::Surface3D* GetDrawSurface() const { return mDrawSurface; }
    [[nodiscard]] platform::Surface3D* GetPrimarySurface() const { return mPrimarySurface; }
    [[nodiscard]] bool Is3D() const { return mIs3D; }
    void Set3D(bool on) { mIs3D = on; }
    [[nodiscard]] bool IsInitialized() const { return mInitialized; }
    [[nodiscard]] bool IsWindowed() const { return mWindowed; }
    [[nodiscard]] bool IsAspectFitted() const { return mAspectFitted; }
    [[nodiscard]] bool IsWidescreenTargetInUse() const { return mWidescreenTargetInUse; }
    [[nodiscard]] bool IsPresentationScaled() const { return mPresentationScaled; }
    [[nodiscard]] float GetPresentationScaleX() const { return mPresentationScaleX; }
    [[nodiscard]] float GetPresentationScaleY() const { return mPresentationScaleY; }
    [[nodiscard]] float GetPresentationOffsetX() const { return mPresentationOffsetX; }
    [[nodiscard]] float GetPresentationOffsetY() const { return mPresentationOffsetY; }
    [[nodiscard]] const Rect& GetPresentationRect() const { return mPresentationRect; }
    [[nodiscard]] std::int32_t GetWidth() const { return mWidth; }
    [[nodiscard]] std::int32_t GetHeight() const { return mHeight; }
    [[nodiscard]] std::int32_t GetDisplayWidth() const { return mDisplayWidth; }
    [[nodiscard]] std::int32_t GetDisplayHeight() const { return mDisplayHeight; }
    [[nodiscard]] const AspectRatio& GetDisplayAspect() const { return mDisplayAspect; }
    [[nodiscard]] std::int32_t GetRefreshRate() const { return mRefreshRate; }
    [[nodiscard]] std::int32_t GetMillisecondsPerFrame() const { return mMillisecondsPerFrame; }
    [[nodiscard]] std::int32_t GetInitCount() const { return mInitCount; }
    [[nodiscard]] const std::string& GetErrorText() const { return mErrorText; }
    [[nodiscard]] const std::set<DDImage*>& GetImages() const { return mImages; }
    [[nodiscard]] std::int32_t GetCursorAreaWidth() const { return mCursorAreaWidth; }
    [[nodiscard]] std::int32_t GetCursorAreaHeight() const { return mCursorAreaHeight; }
    // The cursor position the last present drew from the published pair.
    [[nodiscard]] Point GetCurrentCursorPos() const { return Point(mCursorX, mCursorY); }
    [[nodiscard]] Point GetNextCursorPos() const;
    // Saturation (2 × max + 1 entries, entry k = min(k, max)) and conversion tables (256
    // entries, ((k × mask) / 255) and mask) per channel: red, green, blue.
    [[nodiscard]] const std::vector<std::int32_t>& GetSaturationTable(int channel) const {
        return mSaturation[channel];
    }
    [[nodiscard]] const std::vector<std::uint32_t>& GetConversionTable(int channel) const {
        return mConversion[channel];
    }

private:
    std::int32_t InitWindowed();
    std::int32_t InitFullScreen();
    void ReadPixelFormat(platform::Surface3D* surface);

    DisplayHost* mHost;
    ImageHost* mImageHost;
    bool mPresentationScaled = false;
    float mPresentationScaleX = 1.0f;
    float mPresentationScaleY = 1.0f;
    float mPresentationOffsetX = 0.0f;
    float mPresentationOffsetY = 0.0f;
    std::unique_ptr<D3DInterface> mD3D;
    bool mIs3D = false;
    bool mWidescreenTargetInUse = false;
    CriticalSection mLock;
    bool mInRedraw = false;
    platform::Device3D* mDevice = nullptr;
    platform::Surface3D* mPrimarySurface = nullptr;
    platform::Surface3D* mBackSurface = nullptr;
    platform::Surface3D* mDrawSurface = nullptr;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    AspectRatio mAppAspect;
    std::int32_t mDesktopWidth = 0;
    std::int32_t mDesktopHeight = 0;
    AspectRatio mDesktopAspect;
    bool mAspectFitted = false;
    std::int32_t mDisplayWidth = 0;
    std::int32_t mDisplayHeight = 0;
    AspectRatio mDisplayAspect;
    Rect mPresentationRect;
    std::int32_t mFullScreenBits = 32;
    std::int32_t mRefreshRate = 60;
    std::int32_t mMillisecondsPerFrame = 16;
    std::int32_t mScanLineFailures = 0;
    // Redraw's pieces of the screen changed since the last present (kept to save allocations).
    std::vector<Rect> mChangedPieces;
    std::vector<platform::Rect> mPresentPieces;
    std::vector<std::int32_t> mSaturation[3];
    std::vector<std::uint32_t> mConversion[3];
    bool mInitialized = false;
    platform::WindowHandle mWindow = platform::WindowHandle::None;
    bool mWindowed = true;
    boost::intrusive_ptr<DDImage> mScreenImage;
    std::set<DDImage*> mImages;
    bool mSeparateDrawSurface = false;
    std::int32_t mInitCount = 0;
    std::int32_t mCursorAreaWidth = 96;
    std::int32_t mCursorAreaHeight = 96;
    // The next position as one word (x in the low half, y in the high half), so that the
    // cursor thread never publishes half a position.
    std::atomic<std::uint64_t> mNextCursor{0};
    std::int32_t mCursorX = 0;
    std::int32_t mCursorY = 0;
    boost::intrusive_ptr<Image> mCursorImage;
    std::string mErrorText;
};

// The display of the process (the last one made), for images made without one.
[[nodiscard]] DDInterface* GetDisplay();

// Set by surface creation: the primary's channels are in blue < green < red mask order.
[[nodiscard]] bool GetRGBOrder();

} // namespace Kit
