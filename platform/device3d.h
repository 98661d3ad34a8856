#pragma once

// The software 3D device: the surface and device operations the display and the 3D drawing
// interface were written against, over CPU buffers of 32-bit ARGB pixels.
//
// One device layer exists per process (Device3D::Create makes it or returns it; Release ends
// it). It holds the primary surface proxy, the back buffer that the proxy locks and that
// Present shows, the render and texture-stage states, the bound texture and, in full screen
// with 3D, the widescreen render target: an application-sized target that Present stretches
// into the presentation rectangle of the back buffer, with the letterbox drawn beside it.
//
// Primitives are rasterised at once when they are drawn (platform/raster3d.h gives the pixel
// rules), so there is no vertex buffer to fill and no pending draw to execute: any number of
// vertices may be drawn in one call, and every state change takes effect for the next draw.
//
// Results are 32-bit codes as the callers test them: 0 success, negative failure. Main thread
// only; the test hooks at the end are process-wide and survive the device.

#include "platform/raster3d.h"
#include "platform/raster3d_stretch.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

using DeviceResult = std::int32_t;
inline constexpr DeviceResult kDeviceOk = 0;
inline constexpr DeviceResult kDeviceFailed = static_cast<DeviceResult>(0x80004005u);
inline constexpr DeviceResult kDeviceInvalidCall = static_cast<DeviceResult>(0x8876086Cu);
inline constexpr DeviceResult kDeviceLost = static_cast<DeviceResult>(0x88760868u);
inline constexpr DeviceResult kDeviceNotReset = static_cast<DeviceResult>(0x88760869u);

// Render states by their codes. The device acts on alpha blending, the destination blend and
// the fill mode; every other state is accepted and ignored (the source blend is always the
// source alpha).
enum class RenderState : std::uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    AlphaRef = 24,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Lighting = 137,
};
enum DeviceBlend : std::uint32_t { kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6 };
enum DeviceFill : std::uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum DeviceCull : std::uint32_t { kCullNone = 1 };

// Texture-stage states of stage 0. The device always modulates the texture by the vertex
// colour and clamps the texture coordinates; of the filters, the magnification filter
// decides (point or linear) for every draw.
enum class TextureStageState : std::uint32_t {
    ColorOp = 1,
    AlphaOp = 4,
    AddressU = 13,
    AddressV = 14,
    BorderColor = 15,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
};
enum DeviceTextureOp : std::uint32_t { kTextureOpModulate = 4 };
enum DeviceAddress : std::uint32_t { kAddressClamp = 3 };
enum DeviceFilter : std::uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

// Texture capability bits of DeviceCaps::textureCaps.
inline constexpr std::uint32_t kTextureCapAlphaPalette = 0x80;
inline constexpr std::uint32_t kTextureCapNonPow2Conditional = 0x100;

struct DeviceCaps {
    int minTextureWidth = 1;
    int minTextureHeight = 1;
    int maxTextureWidth = 2048;
    int maxTextureHeight = 2048;
    int maxTextureAspectRatio = 8;
    std::uint32_t textureCaps = kTextureCapNonPow2Conditional;
};

// A pixel format. Textures are always 32-bit ARGB; the primary and the off-screen surfaces
// share the display format, which is 32-bit ARGB too unless a test chose another one
// (Device3D::SetDisplayFormatForTests).
struct PixelFormat {
    int bitsPerPixel = 32;
    std::uint32_t redMask = 0x00FF0000;
    std::uint32_t greenMask = 0x0000FF00;
    std::uint32_t blueMask = 0x000000FF;
    std::uint32_t alphaMask = 0xFF000000;

    [[nodiscard]] bool operator==(const PixelFormat&) const = default;
};

// What a lock or a description reports. Pitch and bits only while locked.
struct SurfaceDesc {
    int width = 0;
    int height = 0;
    int pitch = 0;        // bytes per row
    void* bits = nullptr; // the first pixel; null when the surface has no pixel memory
    PixelFormat format;
};

enum class SurfaceKind {
    Primary,   // the proxy of the screen: locks and presents the back buffer
    Texture,   // an ARGB surface of its own (textures)
    OffScreen, // a surface of its own in the display format (images drawn in software)
};

// A nearest-sample copy between two surfaces of one format (Surface3D::StretchFrom).
struct SurfaceCopy {
    // The destination rectangle.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The source area. Positions are 16.16 fixed point, truncated toward zero: steps
    // trunc(srcWidth × 65536 / width) and trunc(srcHeight × 65536 / height) from
    // trunc(srcX × 65536), trunc(srcY × 65536); destination pixel (i, j) takes source pixel
    // ((x0 + i × xStep) >> 16, (y0 + j × yStep) >> 16).
    double srcX = 0;
    double srcY = 0;
    double srcWidth = 0;
    double srcHeight = 0;
    // Optional: 0xAARRGGBB values parallel to the source surface (its width per row); a
    // source pixel whose value has alpha 0 is not copied.
    const std::uint32_t* keep = nullptr;
    // OR-ed into every copied pixel.
    std::uint32_t setBits = 0;
};

struct SurfaceRequest {
    SurfaceKind kind = SurfaceKind::Texture;
    int width = 0;
    int height = 0;
};

class Device3D;

// A counted surface: created with one use; the release that takes the last use deletes it.
class Surface3D {
public:
    Surface3D(const Surface3D&) = delete;
    Surface3D& operator=(const Surface3D&) = delete;

    void AddRef() { ++mUses; }
    // One use less; returns the uses left (0: the surface is gone).
    int Release();

    [[nodiscard]] bool IsPrimary() const { return mKind == SurfaceKind::Primary; }
    [[nodiscard]] int GetWidth() const { return mWidth; }
    [[nodiscard]] int GetHeight() const { return mHeight; }
    // False for a texture whose pixel memory could not be made (it locks without bits).
    [[nodiscard]] bool HasPixels() const { return !mPixels.empty(); }
    // Size and format.
    void GetSurfaceDesc(SurfaceDesc& desc) const;
    [[nodiscard]] const PixelFormat& GetFormat() const { return mFormat; }

    // The primary ends the open scene and locks the device's back buffer (it fails without a
    // device); a texture locks its own pixels, which stay valid after the device is released;
    // a texture without pixel memory locks with null bits. A second lock before the unlock
    // fails. Write-only needs no special treatment here.
    DeviceResult Lock(SurfaceDesc& desc);
    DeviceResult Unlock();
    [[nodiscard]] bool IsLocked() const { return mLocked; }

    // Copies the rectangle (srcX, srcY, width, height) of src to (x, y) here, clipped to both
    // surfaces. Both must have pixels (the primary's are the frame being drawn) in one
    // format; neither may be locked.
    DeviceResult CopyFrom(const Surface3D& src, int srcX, int srcY, int width, int height, int x, int y);
    // The nearest-sample copy of SurfaceCopy, under the same conditions; destination pixels
    // outside this surface and samples outside src are left out. An integral area of the
    // destination's size without keep or setBits is the plain CopyFrom.
    DeviceResult StretchFrom(const Surface3D& src, const SurfaceCopy& copy);

private:
    friend class Device3D;
    Surface3D(SurfaceKind kind, int width, int height, bool withPixels, bool opaque,
              const PixelFormat& format = PixelFormat{});
    ~Surface3D() = default;

    // Any surface's pixels as bytes: rows pitch bytes apart, in mFormat.
    struct Raw {
        std::uint8_t* bits = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
    };
    // The pixels this surface stands for (the back buffer for the primary), or an empty view;
    // 32-bit ARGB surfaces only.
    [[nodiscard]] PixelView Pixels() const;
    [[nodiscard]] TexelView Texels() const;
    // The pixels a lock or a copy reaches: for the primary, the shadow of a display format
    // other than ARGB, else the frame being drawn (the widescreen target when it is selected).
    [[nodiscard]] Raw RawPixels(bool forCopy) const;
    [[nodiscard]] int BytesPerPixel() const { return mFormat.bitsPerPixel / 8; }

    SurfaceKind mKind;
    int mWidth;
    int mHeight;
    bool mOpaque; // X8R8G8B8: sampled with alpha 255
    PixelFormat mFormat;
    // Rows of width × bytes per pixel, rounded up to whole words.
    mutable std::vector<std::uint32_t> mPixels;
    int mUses = 1;
    bool mLocked = false;
};

// The calls a test can make fail (see Device3D::InjectFailure).
enum class DeviceCall {
    Create,
    QueryDevice,
    AttachWindow,
    CreateTexture,
    CreateWidescreenTarget,
    BeginScene,
    SetRenderState,
    SetTextureStageState,
    SetTexture,
    DrawPrimitive,
    Present,
};

class Device3D {
public:
    Device3D(const Device3D&) = delete;
    Device3D& operator=(const Device3D&) = delete;
    ~Device3D();

    // The device layer of the process, made on first request. Null only when a failure was
    // injected for DeviceCall::Create.
    [[nodiscard]] static Device3D* Create();
    // The current device layer, or null.
    [[nodiscard]] static Device3D* Get();
    // Releases the widescreen target, the bound texture, the primary proxy (one use) and the
    // back buffer, and ends the layer: the process-wide pointer is cleared and this object is
    // deleted.
    void Release();

    // --- configuration -------------------------------------------------------------------------
    DeviceResult SetCooperativeLevel(bool fullScreen) { return kDeviceOk; }
    // Full screen: the back buffer takes this size.
    DeviceResult SetDisplayMode(int width, int height, int bitsPerPixel);
    // The refresh rate is never known: always fails.
    DeviceResult GetMonitorFrequency(int& hertz) const;
    // Primary: the proxy, made on first request (size: the display mode when one was set, else
    // the request's), returned with one more use. Texture: a new surface of the requested size
    // (without pixel memory when there is no device yet or the memory cannot be had, which is
    // logged as "Create texture fail (%X)"). out is null only for an invalid request.
    DeviceResult CreateSurface(const SurfaceRequest& request, Surface3D*& out);
    // The primary proxy with one more use, or null when there is none.
    DeviceResult GetAttachedSurface(Surface3D*& out);
    // Creates the device and its back buffer (opaque black): the display-mode size in full
    // screen, else the primary proxy's size. Fails when there is no size to take or the device
    // is lost; a device waiting to be reset is usable again afterwards.
    DeviceResult AttachWindow(WindowHandle window);
    [[nodiscard]] bool HasDevice() const { return mHasDevice; }
    [[nodiscard]] bool DesktopIsNot32Bit() const { return false; }
    [[nodiscard]] int GetBackBufferWidth() const { return mBackWidth; }
    [[nodiscard]] int GetBackBufferHeight() const { return mBackHeight; }

    // --- device operations ---------------------------------------------------------------------
    DeviceResult BeginScene();
    DeviceResult EndScene();
    [[nodiscard]] bool InScene() const { return mInScene; }
    // Fills the current render target (opaque: render targets hold X8R8G8B8 pixels).
    DeviceResult Clear(std::uint32_t colour = 0xFF000000u);
    // The pixels of the current render target (the widescreen target while it is selected,
    // else the back buffer), copied out into `pixels` or replaced from them, rows of `width`
    // pixels: false, and nothing copied, unless the target is exactly width × height.
    [[nodiscard]] bool RenderTargetIs(int width, int height) const;
    bool ReadRenderTarget(std::uint32_t* pixels, int width, int height) const;
    bool WriteRenderTarget(const std::uint32_t* pixels, int width, int height);
    // Only the part [left, right) × [top, bottom) of the target copied out into the same place
    // of `pixels`, or replaced from it.
    bool ReadRenderTarget(std::uint32_t* pixels, int width, int height, int left, int top, int right,
                          int bottom) const;
    bool WriteRenderTarget(const std::uint32_t* pixels, int width, int height, int left, int top, int right,
                           int bottom);
    // Primitives drawn from now on write only inside `window` (null: anywhere), and there
    // exactly the pixels they write without it: a frame drawn again part by part.
    void SetWriteWindow(const Rect* window);
    [[nodiscard]] const std::optional<Rect>& GetWriteWindow() const { return mWriteWindow; }
    DeviceResult SetRenderState(RenderState state, std::uint32_t value);
    DeviceResult SetTextureStageState(TextureStageState state, std::uint32_t value);
    [[nodiscard]] std::uint32_t GetRenderState(RenderState state) const;
    [[nodiscard]] std::uint32_t GetTextureStageState(TextureStageState state) const;
    // Binds the texture (holding one use of it until it is unbound); null unbinds. A texture
    // without pixel memory draws as if none were bound.
    DeviceResult SetTexture(Surface3D* texture);
    [[nodiscard]] Surface3D* GetTexture() const { return mTexture; }
    DeviceResult DrawPrimitive(PrimitiveType type, const DeviceVertex* vertices, std::size_t count);
    void GetCaps(DeviceCaps& caps) const;
    void EnumTextureFormats(const std::function<void(const PixelFormat&)>& callback) const;
    // The device's 3D interface: success once the device exists.
    DeviceResult QueryDevice() const;
    // Success, or the simulated state of SimulateCooperativeLevel.
    [[nodiscard]] DeviceResult TestCooperativeLevel() const;

    // --- widescreen target and presentation ----------------------------------------------------
    // True when the target exists or there is no device; otherwise makes an application-sized
    // opaque target, cleared to black, and logs the outcome.
    bool CreateWidescreenRenderTarget(int width, int height);
    [[nodiscard]] bool HasWidescreenTarget() const { return mWidescreen != nullptr; }
    // Draws the next frame into the target (called before each frame is drawn).
    void SelectWidescreenRenderTarget();
    [[nodiscard]] bool IsWidescreenTargetSelected() const { return mTargetSelected; }
    // Where the widescreen pass puts the picture in the back buffer, and what draws the
    // letterbox beside it (with the back buffer as render target, inside the pass's scene).
    void SetPresentation(int x, int y, int width, int height, std::function<void()> letterbox);
    // Ends the open scene; when the widescreen target was selected for this frame, stretches
    // it into the presentation rectangle of a white back buffer with linear filtering and lets
    // the letterbox draw; then hands the back buffer to the frame sink. When nothing but the
    // last pass reached the back buffer since, only the part of the picture that changed is
    // stretched again (the background and letterbox are still there), and the sink hears
    // which part of the frame that is. Only the primary can
    // be presented ("blt: no screen surface" is logged for any other surface).
    // `changed`, when given, is where the frame may differ from the one presented before from
    // the same back buffer (the drawing that filled it knows; for a frame without the
    // widescreen pass only), and `pieces`, when not empty, the rectangles inside it that hold
    // every change.
    DeviceResult Present(Surface3D* surface, const Rect* changed = nullptr,
                         std::span<const Rect> pieces = {});

    // --- process-wide hooks --------------------------------------------------------------------
    // Where the device's log lines go (the application's product log); null drops them.
    static void SetLogSink(std::function<void(const std::string&)> sink);
    // What TestCooperativeLevel answers from now on: kDeviceOk, kDeviceLost or kDeviceNotReset
    // (until the next AttachWindow resets the device).
    static void SimulateCooperativeLevel(DeviceResult result);
    // The next count calls of the operation fail with kDeviceFailed.
    static void InjectFailure(DeviceCall call, int count = 1);
    static void ClearInjectedFailures();
    // Replaces what GetCaps reports (for tests of the texture layer); null restores the default.
    static void OverrideCaps(const DeviceCaps* caps);
    // The display format that primaries and off-screen surfaces made from now on report (for
    // tests of 16-bit and other layouts; 16 or 32 bits per pixel); null restores 32-bit ARGB.
    // A primary of another format locks a shadow of its own, which its unlock (and every
    // copy into it) converts into the back buffer, so the frame still shows what was drawn.
    static void SetDisplayFormatForTests(const PixelFormat* format);

private:
    Device3D() = default;
    [[nodiscard]] PixelView RenderTarget() const;
    // The back buffer for anyone but the widescreen pass: it may change, so the next pass
    // draws it whole.
    [[nodiscard]] PixelView BackBuffer() const;
    [[nodiscard]] PixelView BackPixels() const;
    // The primary's shadow in a display format other than ARGB (made on first use at the back
    // buffer's size), and its conversion into the back buffer.
    [[nodiscard]] Surface3D::Raw PrimaryShadow() const;
    void ShowPrimaryShadow() const;
    // The part of the back buffer the pass changed (empty when nothing did); a pass that
    // stretched only changed bands leaves them in mPassPieces (else it is empty).
    Rect WidescreenPass();
    Rect StretchChangedPart(const TexelView& picture);
    void AddPassPiece(const Rect& band);
    void Log(const std::string& line) const;

    friend class Surface3D;

    bool mModeSet = false;
    int mModeWidth = 1024;
    int mModeHeight = 768;
    int mModeBits = 32;
    Surface3D* mPrimary = nullptr;
    bool mHasDevice = false;
    WindowHandle mWindow = WindowHandle::None;
    std::vector<std::uint32_t> mBackBuffer;
    mutable std::vector<std::uint32_t> mPrimaryShadow;
    int mBackWidth = 0;
    int mBackHeight = 0;
    bool mInScene = false;

    bool mBlendEnabled = true;
    std::uint32_t mSrcBlend = kBlendSrcAlpha;
    std::uint32_t mDestBlend = kBlendInvSrcAlpha;
    std::uint32_t mFillMode = kFillSolid;
    std::optional<Rect> mWriteWindow;
    std::uint32_t mMagFilter = kFilterPoint;
    std::uint32_t mMinFilter = kFilterPoint;
    std::uint32_t mMipFilter = kFilterNone;
    Surface3D* mTexture = nullptr;

    Surface3D* mWidescreen = nullptr;
    bool mTargetSelected = false;
    int mPresentX = 0;
    int mPresentY = 0;
    int mPresentWidth = 0;
    int mPresentHeight = 0;
    std::function<void()> mLetterbox;
    BilinearStretch mStretch;
    // The back buffer holds the last widescreen pass as it left it (nothing else reached it
    // since), and mPassedPicture the picture that pass stretched.
    mutable bool mBackIntact = false;
    std::vector<std::uint32_t> mPassedPicture;
    // The back-buffer rectangles the last pass stretched again, for the sink to take alone (at
    // most kPassPieces: the bands nearest in size joined past that).
    static constexpr std::size_t kPassPieces = 16;
    std::vector<Rect> mPassPieces;
    // States the device accepts without acting on them, kept for GetRenderState.
    std::map<std::uint32_t, std::uint32_t> mOtherStates;
    std::map<std::uint32_t, std::uint32_t> mOtherStageStates;
};

} // namespace platform
