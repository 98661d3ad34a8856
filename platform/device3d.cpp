/*
 * Carries out a small 3D device in software: surfaces are arrays of 32-bit words, triangles go to
 * RasterizePrimitive and finished frames to the frame sink. One Device3D exists per process;
 * AttachWindow gives it a back buffer, and drawing fails until then. Drawing lands in the back
 * buffer, or in the widescreen surface after SelectWidescreenRenderTarget. Present stretches that
 * surface into the back buffer and deselects it, so it is selected anew for each frame. The
 * primary surface owns no pixels and reaches the device's through Device3D::Get. mBackIntact
 * records whether the back buffer still holds the last widescreen pass.
 */
#include "platform/device3d.h"

#include "platform/frame_sink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace platform {
namespace {

// Surfaces larger than this many pixels on a side, or than 2^26 pixels, get no pixel memory.
constexpr int kMaxSurfaceSide = 16384;
// 16384 × 4096 is exactly this many pixels and is allowed; 16384 × 4097 is refused although both
// sides are within their limit.
constexpr std::size_t kMaxSurfacePixels = std::size_t{1} << 26;

// Settings shared by the process and kept apart from the device, so they can be made before Create
// and outlive Release. The failures array is indexed by DeviceCall and sized from Present, which
// therefore has to stay the highest value of that enum.
struct Hooks {
    std::function<void(const std::string&)> log;
    DeviceResult cooperativeLevel = kDeviceOk;
    std::array<int, static_cast<std::size_t>(DeviceCall::Present) + 1> failures{};
    std::optional<DeviceCaps> caps;
    PixelFormat displayFormat;
};

// Built on first use, so the hooks also work when they are called while other static objects are
// being constructed.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// The one owner of the device. Create fills it and Release empties it; the pointers handed out by
// Create and Get own nothing.
std::unique_ptr<Device3D>& CurrentDevice() {
    static std::unique_ptr<Device3D> device;
    return device;
}

// True (and one failure used up) when a failure was injected for the call.
bool Fails(DeviceCall call) {
    int& left = GetHooks().failures[static_cast<std::size_t>(call)];
    // A count of 2 fails the next two calls and lets the third through. Callers put cheaper tests
    // before Fails in a condition, so a call refused for another reason does not use up a failure.
    if (left <= 0) return false;
    --left;
    return true;
}

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxSurfacePixels;
}

// format has to hold one conversion for an unsigned value. A line longer than the buffer is cut
// off, not overrun.
std::string HexLine(const char* format, DeviceResult result) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(result));
    return text;
}

} // namespace

// --- Surface3D ---------------------------------------------------------------------------------

namespace {

// Whole 32-bit words per row of the format.
int RowWords(int width, const PixelFormat& format) {
    // At 16 bits, 5 pixels are 10 bytes and round up to 3 words, so a row takes 12 bytes. Rows
    // thus start on a 32-bit boundary in both pixel sizes.
    return (width * (format.bitsPerPixel / 8) + 3) / 4;
}

// A size other than 2 is treated as 32 bits, here and in WritePixel. row has to be the start of a
// row, since x counts pixels from there.
std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bytes) {
    if (bytes == 2) return reinterpret_cast<const std::uint16_t*>(row)[x];
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

void WritePixel(std::uint8_t* row, int x, int bytes, std::uint32_t value) {
    if (bytes == 2) {
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
    } else {
        reinterpret_cast<std::uint32_t*>(row)[x] = value;
    }
}

// One channel of a pixel widened to 8 bits (a narrow channel keeps zero low bits).
std::uint32_t Widen(std::uint32_t p, std::uint32_t mask) {
    // An empty mask has no lowest bit: countr_zero would give 32, and shifting a 32-bit value by
    // that much is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // The mask 0xF800 gives shift 11 and 5 bits, so a full channel of 31 becomes 31 << 3 = 248,
    // not 255. A channel wider than 8 bits loses its low bits instead.
    const int bits = 32 - std::countl_zero(mask) - shift;
    const std::uint32_t v = (p & mask) >> shift;
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

} // namespace

Surface3D::Surface3D(SurfaceKind kind, int width, int height, bool withPixels, bool opaque,
                     const PixelFormat& format)
    : mKind(kind), mWidth(width), mHeight(height), mOpaque(opaque), mFormat(format) {
    // Opaque surfaces start as opaque black, the others with all bits zero. Without pixel memory
    // mPixels stays empty, and the other methods take that as the sign that there is nothing to
    // read or draw.
    if (withPixels)
        mPixels.assign(static_cast<std::size_t>(RowWords(width, format)) * static_cast<std::size_t>(height),
                       opaque ? 0xFF000000u : 0u);
}

int Surface3D::Release() {
    const int left = --mUses;
    // The design's own counted release: the last holder deletes the surface.
    if (left <= 0) delete this;
    // left is a local copy because no member may be read once the surface is deleted. A caller
    // that gets 0 must drop its pointer.
    return left;
}

void Surface3D::GetSurfaceDesc(SurfaceDesc& desc) const {
    desc.width = mWidth;
    desc.height = mHeight;
    desc.format = mFormat;
}

// Gives a view only for the default format, as a PixelView holds 32-bit pixels; a surface in
// another display format is reached through RawPixels. For the primary this asks BackBuffer, which
// also makes the next widescreen pass a whole one.
PixelView Surface3D::Pixels() const {
    if (mFormat != PixelFormat{}) return PixelView{};
    if (mKind == SurfaceKind::Primary) {
        const Device3D* device = Device3D::Get();
        return device ? device->BackBuffer() : PixelView{};
    }
    if (mPixels.empty()) return PixelView{};
    return PixelView{mPixels.data(), mWidth, mHeight, mWidth};
}

// Hands the rasterizer the surface as a texture. The primary owns no pixels, so it gives an empty
// view and cannot serve as a texture.
TexelView Surface3D::Texels() const {
    if (mPixels.empty() || mFormat != PixelFormat{}) return TexelView{};
    return TexelView{mPixels.data(), mWidth, mHeight, mWidth, mOpaque};
}

// The common access for locks and copies, whatever the format. The pitch is in bytes here, while
// PixelView counts pixels, hence the factor 4. Null bits mean that there is no memory behind the
// surface or no attached device.
Surface3D::Raw Surface3D::RawPixels(bool forCopy) const {
    if (mKind == SurfaceKind::Primary) {
        const Device3D* device = Device3D::Get();
        if (!device || !device->mHasDevice) return Raw{};
        // In another display format the primary is a separate buffer of that format;
        // ShowPrimaryShadow has to run after a write to make it visible.
        if (mFormat != PixelFormat{}) return device->PrimaryShadow();
        // Copies follow the render target, so a copy to the primary lands in the widescreen
        // picture while that is selected. A lock reaches the back buffer itself in either case.
        const PixelView frame = forCopy ? device->RenderTarget() : device->BackBuffer();
        return Raw{reinterpret_cast<std::uint8_t*>(frame.pixels), frame.width, frame.height, frame.pitch * 4};
    }
    if (mPixels.empty()) return Raw{};
    return Raw{reinterpret_cast<std::uint8_t*>(mPixels.data()), mWidth, mHeight,
               RowWords(mWidth, mFormat) * 4};
}

DeviceResult Surface3D::Lock(SurfaceDesc& desc) {
    // A surface holds one lock at a time, and CopyFrom and StretchFrom refuse a locked surface on
    // either side.
    if (mLocked) return kDeviceInvalidCall;
    GetSurfaceDesc(desc);
    desc.pitch = 0;
    desc.bits = nullptr;
    if (mKind == SurfaceKind::Primary) {
        Device3D* device = Device3D::Get();
        if (!device || !device->mHasDevice) return kDeviceFailed;
        device->EndScene();
        const Raw frame = RawPixels(false);
        // The size reported is that of the buffer being locked, which can differ from the
        // primary's own size after a change of display mode.
        desc.width = frame.width;
        desc.height = frame.height;
        desc.pitch = frame.pitch;
        desc.bits = frame.bits;
    } else if (!mPixels.empty()) {
        const Raw own = RawPixels(false);
        desc.pitch = own.pitch;
        desc.bits = own.bits;
    }
    // A surface without pixel memory is locked as well and reports success with null bits and
    // pitch 0, so the caller has to test desc.bits before writing.
    mLocked = true;
    return kDeviceOk;
}

DeviceResult Surface3D::Unlock() {
    if (!mLocked) return kDeviceInvalidCall;
    mLocked = false;
    // The caller wrote into the separate buffer of the display format; now that it is done, the
    // buffer is converted into the back buffer.
    if (mKind == SurfaceKind::Primary && mFormat != PixelFormat{}) {
        if (const Device3D* device = Device3D::Get()) device->ShowPrimaryShadow();
    }
    return kDeviceOk;
}

DeviceResult Surface3D::CopyFrom(const Surface3D& src, int srcX, int srcY, int width, int height, int x,
                                 int y) {
    if (mLocked || src.mLocked) return kDeviceInvalidCall;
    // Pixels are moved as raw bytes with no conversion, so both sides must have the same format.
    if (src.mFormat != mFormat) return kDeviceInvalidCall;
    const Raw from = src.RawPixels(true);
    const Raw to = RawPixels(true);
    if (!from.bits || !to.bits) return kDeviceFailed;
    // Clip the source rectangle to the source, then the placed rectangle to the destination.
    if (srcX < 0) {
        // Columns cut off the source move the target as well: srcX = -3, width = 10 and x = 0
        // become srcX = 0, width = 7 and x = 3.
        width += srcX;
        x -= srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        height += srcY;
        y -= srcY;
        srcY = 0;
    }
    if (x < 0) {
        // x is negative, so this shortens the width and moves srcX to the right: x = -2 skips two
        // source columns. It runs after the source clip and can only raise srcX, which therefore
        // stays at 0 or above.
        width += x;
        srcX -= x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        srcY -= y;
        y = 0;
    }
    width = std::min({width, from.width - srcX, to.width - x});
    height = std::min({height, from.height - srcY, to.height - y});
    // A rectangle clipped away completely is a success with nothing to do.
    if (width <= 0 || height <= 0) return kDeviceOk;
    const int bytes = BytesPerPixel();
    // Within one buffer, a copy downwards walks the rows bottom-up; memmove handles the row.
    const bool bottomUp = from.bits == to.bits && y > srcY;
    for (int i = 0; i < height; ++i) {
        // Moving rows 0 and 1 down by one shows the need: from the top, row 1 would be overwritten
        // by row 0 before it was copied to row 2.
        const int row = bottomUp ? height - 1 - i : i;
        const std::uint8_t* in =
            from.bits + static_cast<std::ptrdiff_t>(srcY + row) * from.pitch + srcX * bytes;
        std::uint8_t* out = to.bits + static_cast<std::ptrdiff_t>(y + row) * to.pitch + x * bytes;
        std::memmove(out, in, static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes));
    }
    // Get cannot return null here, because RawPixels gave a buffer for the primary, and it does
    // that only with a device.
    if (mKind == SurfaceKind::Primary && mFormat != PixelFormat{}) Device3D::Get()->ShowPrimaryShadow();
    return kDeviceOk;
}

DeviceResult Surface3D::StretchFrom(const Surface3D& src, const SurfaceCopy& copy) {
    if (copy.width <= 0 || copy.height <= 0) return kDeviceOk;
    // An unscaled copy from whole source positions, with no keep mask and no bits to set, needs no
    // sampling and goes through CopyFrom, which also copes with overlap inside one buffer.
    const bool plain = copy.keep == nullptr && copy.setBits == 0 && copy.srcWidth == copy.width &&
                       copy.srcHeight == copy.height && copy.srcX == std::trunc(copy.srcX) &&
                       copy.srcY == std::trunc(copy.srcY);
    if (plain)
        return CopyFrom(src, static_cast<int>(copy.srcX), static_cast<int>(copy.srcY), copy.width,
                        copy.height, copy.x, copy.y);
    if (mLocked || src.mLocked) return kDeviceInvalidCall;
    if (src.mFormat != mFormat) return kDeviceInvalidCall;
    const Raw from = src.RawPixels(true);
    const Raw to = RawPixels(true);
    if (!from.bits || !to.bits) return kDeviceFailed;
    // Sample positions in 64 bits: the steps of a huge area must not overflow.
    const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536.0); };
    // Positions are fixed-point with 16 fraction bits. 100 source columns across 200 target
    // columns give a step of 32768, half a column, so the targets 0, 1, 2 and 3 read the columns
    // 0, 0, 1 and 1.
    const std::int64_t xStep = static_cast<std::int64_t>(copy.srcWidth * 65536.0 / copy.width);
    const std::int64_t yStep = static_cast<std::int64_t>(copy.srcHeight * 65536.0 / copy.height);
    const std::int64_t x0 = fixed(copy.srcX);
    std::int64_t sy = fixed(copy.srcY);
    const int bytes = BytesPerPixel();
    for (int j = 0; j < copy.height; ++j, sy += yStep) {
        const int dy = copy.y + j;
        // The shift rounds down, so a position of -0.5 gives row -1 and is skipped; a division
        // would round it to row 0.
        const std::int64_t row = sy >> 16;
        // Pixels outside either buffer are skipped one at a time while the steps go on, so
        // clipping does not shift the samples of the part that remains.
        if (dy < 0 || dy >= to.height || row < 0 || row >= from.height) continue;
        const std::uint8_t* in = from.bits + row * from.pitch;
        std::uint8_t* out = to.bits + static_cast<std::ptrdiff_t>(dy) * to.pitch;
        std::int64_t sx = x0;
        for (int i = 0; i < copy.width; ++i, sx += xStep) {
            const int dx = copy.x + i;
            const std::int64_t column = sx >> 16;
            if (dx < 0 || dx >= to.width || column < 0 || column >= from.width) continue;
            // keep holds one 32-bit word per source pixel, in rows of the source's width. A zero
            // top byte leaves the target pixel as it is.
            if (copy.keep != nullptr &&
                (copy.keep[static_cast<std::size_t>(row) * static_cast<std::size_t>(src.mWidth) +
                           static_cast<std::size_t>(column)] >>
                 24) == 0)
                continue;
            // setBits is given in the format of the surface; in a 16-bit one its upper half is
            // lost on writing.
            WritePixel(out, dx, bytes, ReadPixel(in, static_cast<int>(column), bytes) | copy.setBits);
        }
    }
    if (mKind == SurfaceKind::Primary && mFormat != PixelFormat{}) Device3D::Get()->ShowPrimaryShadow();
    return kDeviceOk;
}

// --- Device3D: lifetime and configuration -------------------------------------------------------

Device3D::~Device3D() {
    // The device gives up its own holds; a surface that somebody else still holds lives on. A
    // primary kept that way finds no device and reports no pixels.
    if (mWidescreen) mWidescreen->Release();
    if (mTexture) mTexture->Release();
    if (mPrimary) mPrimary->Release();
}

// A second call returns the existing device and counts nothing, so one Release ends it however
// often Create was called. An injected failure is used up only when a device would really be made.
Device3D* Device3D::Create() {
    std::unique_ptr<Device3D>& device = CurrentDevice();
    if (!device) {
        if (Fails(DeviceCall::Create)) return nullptr;
        device.reset(new Device3D());
    }
    return device.get();
}

Device3D* Device3D::Get() {
    return CurrentDevice().get();
}

void Device3D::Release() {
    std::unique_ptr<Device3D>& device = CurrentDevice();
    // Nothing in the object may be touched after the reset, and a caller's pointer is dead once
    // this returns.
    if (device.get() == this) device.reset(); // deletes this
}

// Only notes the mode. It is used when the primary is first made and at the next AttachWindow; an
// existing back buffer keeps its size until then.
DeviceResult Device3D::SetDisplayMode(int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0) return kDeviceInvalidCall;
    mModeWidth = width;
    mModeHeight = height;
    mModeBits = bitsPerPixel;
    mModeSet = true;
    return kDeviceOk;
}

DeviceResult Device3D::GetMonitorFrequency(int& hertz) const {
    hertz = 0;
    return kDeviceFailed;
}

DeviceResult Device3D::CreateSurface(const SurfaceRequest& request, Surface3D*& out) {
    // Cleared first, so a refused request leaves the caller with null, not an old pointer.
    out = nullptr;
    if (request.kind == SurfaceKind::Primary) {
        if (!mPrimary) {
            // The display mode takes precedence over the requested size. The primary is made once;
            // later requests get the same surface, whatever size they ask for.
            const int width = mModeSet ? mModeWidth : request.width;
            const int height = mModeSet ? mModeHeight : request.height;
            if (!SizeAllowed(width, height)) return kDeviceInvalidCall;
            mPrimary =
                new Surface3D(SurfaceKind::Primary, width, height, false, true, GetHooks().displayFormat);
        }
        // The caller gets a hold of its own besides the device's, which the destructor gives up,
        // and has to release it.
        mPrimary->AddRef();
        out = mPrimary;
        return kDeviceOk;
    }
    if (request.width <= 0 || request.height <= 0) return kDeviceInvalidCall;
    // Before AttachWindow, or when the memory is refused, the surface is still made and returned
    // with kDeviceOk, only without pixels. It then locks with null bits and draws as untextured.
    bool withPixels = false;
    if (mHasDevice) {
        if (SizeAllowed(request.width, request.height) && !Fails(DeviceCall::CreateTexture)) {
            withPixels = true;
        } else {
            Log(HexLine("Create texture fail (%X)", kDeviceFailed));
        }
    }
    const bool offScreen = request.kind == SurfaceKind::OffScreen;
    // Off-screen surfaces take the display format so that they can be copied to the primary.
    // Textures keep the default one, the only format that Texels hands to the rasterizer.
    out = new Surface3D(request.kind, request.width, request.height, withPixels, false,
                        offScreen ? GetHooks().displayFormat : PixelFormat{});
    return kDeviceOk;
}

// The primary stands in for its own back buffer here. The caller gets a counted hold on it, or
// null together with kDeviceOk when no primary has been made yet.
DeviceResult Device3D::GetAttachedSurface(Surface3D*& out) {
    out = mPrimary;
    if (mPrimary) mPrimary->AddRef();
    return kDeviceOk;
}

DeviceResult Device3D::AttachWindow(WindowHandle window) {
    mWindow = window;
    // With neither a mode nor a primary the size is 0 × 0, which SizeAllowed refuses: one of the
    // two has to be set before a window is attached.
    const int width = mModeSet ? mModeWidth : (mPrimary ? mPrimary->mWidth : 0);
    const int height = mModeSet ? mModeHeight : (mPrimary ? mPrimary->mHeight : 0);
    // A lost device cannot be made again yet; one waiting to be reset is reset by this.
    if (!SizeAllowed(width, height) || Fails(DeviceCall::AttachWindow) ||
        GetHooks().cooperativeLevel == kDeviceLost)
        return kDeviceFailed;
    GetHooks().cooperativeLevel = kDeviceOk;
    mBackWidth = width;
    mBackHeight = height;
    // Contents of an earlier back buffer are lost, and the memory may move, so pixel pointers
    // taken before this call must not be used again.
    mBackBuffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    mBackIntact = false;
    // Emptied, so the next use allocates it zeroed for the new size.
    mPrimaryShadow.clear();
    mHasDevice = true;
    return kDeviceOk;
}

// --- Device3D: drawing ---------------------------------------------------------------------------

PixelView Device3D::BackBuffer() const {
    // Whoever reaches the back buffer may change it: the next widescreen pass draws it whole.
    mBackIntact = false;
    return BackPixels();
}

// The same view as BackBuffer without marking it changed, for the widescreen pass and Present.
// Code that writes through it has to keep mBackIntact right by itself.
PixelView Device3D::BackPixels() const {
    if (!mHasDevice) return PixelView{};
    return PixelView{const_cast<std::uint32_t*>(mBackBuffer.data()), mBackWidth, mBackHeight, mBackWidth};
}

Surface3D::Raw Device3D::PrimaryShadow() const {
    if (!mHasDevice || !mPrimary) return Surface3D::Raw{};
    const PixelFormat& format = mPrimary->mFormat;
    const int words = RowWords(mBackWidth, format);
    const std::size_t size = static_cast<std::size_t>(words) * static_cast<std::size_t>(mBackHeight);
    // Made on first use and again when the size changes, which zeroes it and ends earlier pointers
    // to it. Otherwise the contents stay, so a lock finds what was written last.
    if (mPrimaryShadow.size() != size) mPrimaryShadow.assign(size, 0u);
    return Surface3D::Raw{reinterpret_cast<std::uint8_t*>(mPrimaryShadow.data()), mBackWidth, mBackHeight,
                          words * 4};
}

void Device3D::ShowPrimaryShadow() const {
    const Surface3D::Raw shadow = PrimaryShadow();
    if (!shadow.bits) return;
    const PixelFormat& format = mPrimary->mFormat;
    const int bytes = format.bitsPerPixel / 8;
    auto* back = const_cast<std::uint32_t*>(mBackBuffer.data());
    // This writes past BackBuffer, so the flag has to be cleared by hand; otherwise the next
    // widescreen pass would redraw only parts and leave these pixels standing.
    mBackIntact = false;
    for (int y = 0; y < shadow.height; ++y) {
        const std::uint8_t* row = shadow.bits + static_cast<std::ptrdiff_t>(y) * shadow.pitch;
        std::uint32_t* out = back + static_cast<std::ptrdiff_t>(y) * mBackWidth;
        for (int x = 0; x < shadow.width; ++x) {
            // In a 5-6-5 format, pixel 0xF800 (pure red) becomes 0xFFF80000. The whole frame is
            // converted each time, however little was written.
            const std::uint32_t p = ReadPixel(row, x, bytes);
            out[x] = 0xFF000000u | Widen(p, format.redMask) << 16 | Widen(p, format.greenMask) << 8 |
                     Widen(p, format.blueMask);
        }
    }
}

PixelView Device3D::RenderTarget() const {
    // Drawing into the widescreen surface leaves mBackIntact alone, which is what lets a later
    // pass redraw only the changed parts. The back buffer returned below counts as changed from
    // then on.
    if (mTargetSelected && mWidescreen) return mWidescreen->Pixels();
    return BackBuffer();
}

DeviceResult Device3D::BeginScene() {
    if (!mHasDevice || Fails(DeviceCall::BeginScene)) return kDeviceFailed;
    // Scenes do not nest. The flag is bookkeeping only: DrawPrimitive and Clear work outside a
    // scene as well.
    if (mInScene) return kDeviceInvalidCall;
    mInScene = true;
    return kDeviceOk;
}

DeviceResult Device3D::EndScene() {
    // Ending a scene that was not begun is a success, so Lock and Present can call this without
    // asking first.
    if (!mHasDevice || !mInScene) return kDeviceOk;
    mInScene = false;
    return kDeviceOk;
}

DeviceResult Device3D::Clear(std::uint32_t colour) {
    const PixelView target = RenderTarget();
    if (!target.pixels) return kDeviceFailed;
    // Fills the whole target and ignores the write window, which only DrawPrimitive applies. The
    // top byte is forced, so 0x00102030 is stored as 0xFF102030.
    std::fill(target.pixels,
              target.pixels +
                  static_cast<std::size_t>(target.pitch) * static_cast<std::size_t>(target.height),
              colour | 0xFF000000u);
    return kDeviceOk;
}

bool Device3D::RenderTargetIs(int width, int height) const {
    // Asking counts as an access: when the back buffer is the target, even this test makes the
    // next widescreen pass a whole one.
    const PixelView target = RenderTarget();
    return target.pixels != nullptr && target.width == width && target.height == height && width > 0 &&
           height > 0;
}

bool Device3D::ReadRenderTarget(std::uint32_t* pixels, int width, int height) const {
    return ReadRenderTarget(pixels, width, height, 0, 0, width, height);
}

bool Device3D::WriteRenderTarget(const std::uint32_t* pixels, int width, int height) {
    return WriteRenderTarget(pixels, width, height, 0, 0, width, height);
}

namespace {

// Each row of [left, right) × [top, bottom), clamped to width × height first: row(y, left, count).
template <class Row>
void ForEachRowOf(int width, int height, int left, int top, int right, int bottom, Row row) {
    // With a width of 640, left = -5 and right = 10 become 0 and 10. The right edge is clamped to
    // at least left, and bottom to at least top, so a reversed rectangle visits no rows.
    left = std::clamp(left, 0, width);
    right = std::clamp(right, left, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, top, height);
    // The last argument passed to row is a length in bytes, 4 per pixel, ready for memcpy; the
    // other two count rows and pixels.
    for (int y = top; y < bottom && left < right; ++y)
        row(static_cast<std::size_t>(y), static_cast<std::size_t>(left),
            static_cast<std::size_t>(right - left) * 4);
}

} // namespace

// pixels is a picture of the full width × height even if only a part is read: each texel goes to
// its own place in it, and the rest is left alone. An empty rectangle still returns true; false
// means a null pointer or a target of another size.
bool Device3D::ReadRenderTarget(std::uint32_t* pixels, int width, int height, int left, int top, int right,
                                int bottom) const {
    if (pixels == nullptr || !RenderTargetIs(width, height)) return false;
    const PixelView target = RenderTarget();
    const std::size_t w = static_cast<std::size_t>(width), pitch = static_cast<std::size_t>(target.pitch);
    ForEachRowOf(width, height, left, top, right, bottom,
                 [&](std::size_t y, std::size_t x, std::size_t bytes) {
                     std::memcpy(pixels + y * w + x, target.pixels + y * pitch + x, bytes);
                 });
    return true;
}

// The counterpart of ReadRenderTarget with the same layout. Pixels are copied as they are, with
// neither blending nor the write window applied.
bool Device3D::WriteRenderTarget(const std::uint32_t* pixels, int width, int height, int left, int top,
                                 int right, int bottom) {
    if (pixels == nullptr || !RenderTargetIs(width, height)) return false;
    const PixelView target = RenderTarget();
    const std::size_t w = static_cast<std::size_t>(width), pitch = static_cast<std::size_t>(target.pitch);
    ForEachRowOf(width, height, left, top, right, bottom,
                 [&](std::size_t y, std::size_t x, std::size_t bytes) {
                     std::memcpy(target.pixels + y * pitch + x, pixels + y * w + x, bytes);
                 });
    return true;
}

void Device3D::SetWriteWindow(const Rect* window) {
    // The rectangle is copied, so the caller's need not outlive the call. It stays in force for
    // later draws until null removes it.
    if (window != nullptr)
        mWriteWindow = *window;
    else
        mWriteWindow.reset();
}

DeviceResult Device3D::SetRenderState(RenderState state, std::uint32_t value) {
    if (Fails(DeviceCall::SetRenderState)) return kDeviceFailed;
    switch (state) {
    case RenderState::AlphaBlendEnable:
        mBlendEnabled = value != 0;
        break;
    case RenderState::SrcBlend:
        mSrcBlend = value;
        break;
    case RenderState::DestBlend:
        mDestBlend = value;
        break;
    case RenderState::FillMode:
        mFillMode = value;
        break;
    default:
        // The states with a member of their own are handled above; the rest are kept only so that
        // GetRenderState can return them and have no effect on drawing.
        mOtherStates[static_cast<std::uint32_t>(state)] = value;
        break;
    }
    return kDeviceOk;
}

std::uint32_t Device3D::GetRenderState(RenderState state) const {
    switch (state) {
    case RenderState::AlphaBlendEnable:
        return mBlendEnabled ? 1 : 0;
    case RenderState::SrcBlend:
        return mSrcBlend;
    case RenderState::DestBlend:
        return mDestBlend;
    case RenderState::FillMode:
        return mFillMode;
    default:
        break;
    }
    const auto it = mOtherStates.find(static_cast<std::uint32_t>(state));
    // A state that was not set before reads as 0.
    return it == mOtherStates.end() ? 0 : it->second;
}

DeviceResult Device3D::SetTextureStageState(TextureStageState state, std::uint32_t value) {
    // Without an attached window the call succeeds but stores nothing, so stage states have to be
    // set after AttachWindow. An injected failure is not used up in this case.
    if (!mHasDevice) return kDeviceOk;
    if (Fails(DeviceCall::SetTextureStageState)) return kDeviceFailed;
    switch (state) {
    case TextureStageState::MagFilter:
        mMagFilter = value;
        break;
    case TextureStageState::MinFilter:
        mMinFilter = value;
        break;
    case TextureStageState::MipFilter:
        mMipFilter = value;
        break;
    default:
        mOtherStageStates[static_cast<std::uint32_t>(state)] = value;
        break;
    }
    return kDeviceOk;
}

std::uint32_t Device3D::GetTextureStageState(TextureStageState state) const {
    switch (state) {
    case TextureStageState::MagFilter:
        return mMagFilter;
    case TextureStageState::MinFilter:
        return mMinFilter;
    case TextureStageState::MipFilter:
        return mMipFilter;
    default:
        break;
    }
    const auto it = mOtherStageStates.find(static_cast<std::uint32_t>(state));
    return it == mOtherStageStates.end() ? 0 : it->second;
}

DeviceResult Device3D::SetTexture(Surface3D* texture) {
    if (Fails(DeviceCall::SetTexture)) return kDeviceFailed;
    if (texture == mTexture) return kDeviceOk;
    // The device holds the texture until another one or null replaces it, so the caller may
    // release its own hold while the texture is still selected.
    if (texture) texture->AddRef();
    if (mTexture) mTexture->Release();
    mTexture = texture;
    return kDeviceOk;
}

DeviceResult Device3D::DrawPrimitive(PrimitiveType type, const DeviceVertex* vertices, std::size_t count) {
    if (!mHasDevice || Fails(DeviceCall::DrawPrimitive)) return kDeviceFailed;
    // A null pointer is accepted together with a count of 0, as an empty draw.
    if (!vertices && count > 0) return kDeviceInvalidCall;
    const PixelView target = RenderTarget();
    RasterState state;
    // The destination factor alone picks the operation: one adds, and everything else is an alpha
    // blend. The source factor is stored but not consulted here.
    state.blend = !mBlendEnabled ? BlendOp::Replace
                                 : (mDestBlend == kBlendOne ? BlendOp::Additive : BlendOp::AlphaBlend);
    // The magnification filter decides for the whole draw, also where the texture is shrunk.
    state.linearFilter = mMagFilter == kFilterLinear;
    state.wireframe = mFillMode == kFillWireframe;
    TexelView texels;
    if (mTexture) texels = mTexture->Texels();
    // A texture being drawn into cannot be read at the same time; it draws as untextured.
    if (texels.texels && texels.texels != target.pixels) state.texture = &texels;
    // state points to texels and window, so both are declared out here to live until
    // RasterizePrimitive returns.
    PixelWindow window;
    if (mWriteWindow) {
        window =
            PixelWindow{mWriteWindow->left, mWriteWindow->top, mWriteWindow->right, mWriteWindow->bottom};
        state.window = &window;
    }
    RasterizePrimitive(target, state, type, vertices, count);
    return kDeviceOk;
}

void Device3D::GetCaps(DeviceCaps& caps) const {
    // Overridden values replace the whole set; they are not merged with the defaults.
    caps = GetHooks().caps.value_or(DeviceCaps{});
}

void Device3D::EnumTextureFormats(const std::function<void(const PixelFormat&)>& callback) const {
    callback(PixelFormat{});
}

DeviceResult Device3D::QueryDevice() const {
    if (!mHasDevice || Fails(DeviceCall::QueryDevice)) return kDeviceFailed;
    return kDeviceOk;
}

DeviceResult Device3D::TestCooperativeLevel() const {
    // The answer comes from the hook alone and does not depend on whether a window is attached.
    return GetHooks().cooperativeLevel;
}

// --- Device3D: widescreen target and presentation ------------------------------------------------

bool Device3D::CreateWidescreenRenderTarget(int width, int height) {
    // An existing target is kept whatever size is asked for, and a missing device counts as
    // success too, so true does not promise that there is a target.
    if (mWidescreen || !mHasDevice) return true;
    if (!SizeAllowed(width, height) || Fails(DeviceCall::CreateWidescreenTarget)) {
        Log(HexLine("Can't create Widescreen RenderTarget (%X)\n", kDeviceFailed));
        return false;
    }
    // Made opaque black: the design clears it right away.
    mWidescreen = new Surface3D(SurfaceKind::Texture, width, height, true, true);
    Log("Widescreen RenderTarget created\n");
    Log("Widescreen RenderTarget cleared\n");
    return true;
}

void Device3D::SelectWidescreenRenderTarget() {
    // Without a target this does nothing, and drawing goes on into the back buffer.
    if (mWidescreen && mHasDevice) mTargetSelected = true;
}

void Device3D::SetPresentation(int x, int y, int width, int height, std::function<void()> letterbox) {
    mPresentX = x;
    mPresentY = y;
    mPresentWidth = width;
    mPresentHeight = height;
    mLetterbox = std::move(letterbox);
    // The rectangle or the border may be different now, so the white background and the letterbox
    // have to be drawn again.
    mBackIntact = false;
}

Rect Device3D::WidescreenPass() {
    // Deselected before anything is drawn, so that what the letterbox callback draws through the
    // device lands in the back buffer and not in the picture.
    mTargetSelected = false;
    mPassPieces.clear();
    const TexelView picture = mWidescreen->Texels();
    const std::size_t texels =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // The short way needs a back buffer that nobody touched since the last pass and a remembered
    // picture with as many texels as this one. Anything else is drawn whole.
    if (mBackIntact && picture.texels != nullptr && mPassedPicture.size() == texels)
        return StretchChangedPart(picture);
    // A white back buffer: only around the presentation rectangle, which the picture then
    // replaces pixel for pixel (integer corners, top-left rule), so no pixel is written twice.
    const PixelView back = BackPixels();
    // In a back buffer 1920 wide, a picture at 240 with width 1440 gives 240 and 1680. A rectangle
    // reaching outside is cut at the edge, and one completely outside ends with left equal to
    // right.
    const int left = std::clamp(mPresentX, 0, back.width);
    const int right = std::clamp(mPresentX + mPresentWidth, left, back.width);
    const int top = std::clamp(mPresentY, 0, back.height);
    const int bottom = std::clamp(mPresentY + mPresentHeight, top, back.height);
    for (int y = 0; y < back.height; ++y) {
        std::uint32_t* row = back.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(back.pitch);
        if (y < top || y >= bottom || left == right) {
            std::fill(row, row + back.pitch, 0xFFFFFFFFu);
        } else {
            std::fill(row, row + left, 0xFFFFFFFFu);
            std::fill(row + right, row + back.pitch, 0xFFFFFFFFu);
        }
    }
    // The letterbox callback runs inside this scene; a BeginScene of its own would be refused.
    mInScene = true;

    // The picture replaces the white background whatever blending the frame's last draw
    // left: with an additive destination blend it would otherwise be washed out to white.
    // The linear filter is the one of a quad whose texture coordinates run half a texel in
    // (raster3d_stretch.h), with its steps worked out once per column and texel row.
    mStretch.Draw(back, mPresentX, mPresentY, mPresentWidth, mPresentHeight, picture);

    if (mLetterbox) mLetterbox();
    mInScene = false;
    // The picture as it now stands in the back buffer, for the next pass to compare with.
    if (picture.texels != nullptr) {
        mPassedPicture.resize(texels);
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(
                mPassedPicture.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                picture.texels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.pitch),
                static_cast<std::size_t>(picture.width) * 4);
    } else {
        // No picture to compare with, so the size test above sends the next pass the whole way.
        mPassedPicture.clear();
    }
    // Has to come after the letterbox, whose drawing goes through BackBuffer and clears the flag.
    mBackIntact = true;
    // A whole pass leaves mPassPieces empty and reports the full frame.
    return Rect{0, 0, back.width, back.height};
}

void Device3D::AddPassPiece(const Rect& band) {
    // Bands come from the top down, so a band can only meet or join the last piece. It joins
    // when their box wastes little; past the limit the two pieces whose box grows least join.
    const auto area = [](const Rect& r) { return static_cast<std::int64_t>(r.Width()) * r.Height(); };
    const auto box = [](const Rect& a, const Rect& b) {
        return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    };
    if (!mPassPieces.empty()) {
        Rect& last = mPassPieces.back();
        const Rect joined = box(last, band);
        // The waste may be an eighth of the two areas at most. Two 100 × 32 bands, one right below
        // the other, waste nothing and join; moved 100 columns apart, their box is 200 × 64, twice
        // what they cover, and they stay separate.
        if (band.top <= last.bottom &&
            (area(joined) - area(last) - area(band)) * 8 <= area(last) + area(band)) {
            last = joined;
            return;
        }
    }
    mPassPieces.push_back(band);
    if (mPassPieces.size() <= kPassPieces) return;
    std::size_t best = 0;
    std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
    // Only neighbours are compared, as the list runs from the top down. One join is enough,
    // because the list grows by one piece per call; on equal growth the upper pair is taken.
    for (std::size_t i = 0; i + 1 < mPassPieces.size(); ++i) {
        const std::int64_t growth =
            area(box(mPassPieces[i], mPassPieces[i + 1])) - area(mPassPieces[i]) - area(mPassPieces[i + 1]);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    mPassPieces[best] = box(mPassPieces[best], mPassPieces[best + 1]);
    mPassPieces.erase(mPassPieces.begin() + static_cast<std::ptrdiff_t>(best) + 1);
}

Rect Device3D::StretchChangedPart(const TexelView& picture) {
    // The back buffer still holds the last pass (its white background, its letterbox and the
    // picture as mPassedPicture holds it), so only the pixels that read a changed texel are
    // stretched again: the same pixels a whole pass would write there. The picture is taken
    // in bands of rows, each with the columns that changed in it: things that move apart (a
    // sparkle at one side, the pointer at the other) do not make the whole box between them
    // stretched again.
    constexpr int kBandRows = 32;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const PixelView back = BackPixels();
    // Starts inside out, so the first changed band sets all four sides. If no band changes it
    // stays that way, and the test at the end returns an empty rectangle.
    int unionLeft = back.width, unionTop = back.height, unionRight = 0, unionBottom = 0;
    for (int bandTop = 0; bandTop < picture.height; bandTop += kBandRows) {
        const int bandEnd = std::min(picture.height, bandTop + kBandRows);
        int top = picture.height, bottom = 0, left = picture.width, right = 0;
        for (int y = bandTop; y < bandEnd; ++y) {
            const std::uint32_t* now =
                picture.texels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.pitch);
            std::uint32_t* before = mPassedPicture.data() + static_cast<std::size_t>(y) * width;
            if (std::memcmp(now, before, width * 4) == 0) continue;
            int x0 = 0;
            // The scan need not pass the left edge already found. If earlier rows changed columns
            // 40 to 59, a row that differs only at 50 is compared up to 40 and, from the other
            // side, down to 60, and the band stays as it is.
            while (x0 < left && now[x0] == before[x0])
                ++x0;
            int x1 = picture.width;
            while (x1 > std::max(x0, right) && now[x1 - 1] == before[x1 - 1])
                --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
            top = std::min(top, y);
            bottom = y + 1;
            // The row is remembered at once, so the next pass compares with what this one is about
            // to show.
            std::memcpy(before, now, width * 4);
        }
        if (top >= bottom) continue;
        left = std::min(left, right);
        const StretchSpan across = StretchedSpan(left, right, picture.width, mPresentX, mPresentWidth);
        const StretchSpan down = StretchedSpan(top, bottom, picture.height, mPresentY, mPresentHeight);
        // The spans are in back buffer pixels and may reach past its edges. A change that lies
        // completely outside is dropped.
        const int x0 = std::clamp(across.first, 0, back.width), x1 = std::clamp(across.end, x0, back.width);
        const int y0 = std::clamp(down.first, 0, back.height), y1 = std::clamp(down.end, y0, back.height);
        if (x0 >= x1 || y0 >= y1) continue;
        // The stretch drawn into the part of the back buffer alone: a view of it whose origin is
        // (x0, y0), the rectangle placed as in the whole frame. Target rows next to a band's
        // edge may be written by both bands, with the same pixels.
        const PixelView part{back.pixels +
                                 static_cast<std::size_t>(y0) * static_cast<std::size_t>(back.pitch) + x0,
                             x1 - x0, y1 - y0, back.pitch};
        // The view starts at (x0, y0), so the rectangle moves back by as much: with mPresentX =
        // 240 and x0 = 300 it is placed at -60, and each pixel samples the same texels as in a
        // whole pass.
        mStretch.Draw(part, mPresentX - x0, mPresentY - y0, mPresentWidth, mPresentHeight, picture);
        AddPassPiece(Rect{x0, y0, x1, y1});
        unionLeft = std::min(unionLeft, x0);
        unionTop = std::min(unionTop, y0);
        unionRight = std::max(unionRight, x1);
        unionBottom = std::max(unionBottom, y1);
    }
    // Nothing changed on screen; Present still passes the frame on, with this empty rectangle.
    if (unionLeft >= unionRight || unionTop >= unionBottom) return Rect{};
    return Rect{unionLeft, unionTop, unionRight, unionBottom};
}

DeviceResult Device3D::Present(Surface3D* surface, const Rect* changedHint, std::span<const Rect> pieces) {
    if (!surface || !surface->IsPrimary()) {
        Log("blt: no screen surface");
        return kDeviceFailed;
    }
    if (!mHasDevice || Fails(DeviceCall::Present)) return kDeviceFailed;
    // Closes a scene the caller left open, so the next BeginScene is not refused.
    EndScene();
    // The back buffer is X8R8G8B8: software drawing leaves its unused top byte at 0, and the
    // sink shows the frame opaque whatever that byte holds (no pass of its own over the frame).
    // A widescreen pass says which part of the back buffer it changed; any other frame may
    // differ anywhere.
    const PixelView back = BackPixels();
    Rect changed{0, 0, back.width, back.height};
    std::span<const Rect> changedPieces;
    if (mWidescreen && mTargetSelected) {
        changed = WidescreenPass();
        // A view into mPassPieces, which is not altered before the next widescreen pass.
        changedPieces = mPassPieces;
    } else {
        mBackIntact = false;
        // The caller's hint is used only in the default display format. In another one the shadow
        // conversion rewrites the whole back buffer, so the full frame is reported.
        if (changedHint != nullptr && mPrimary != nullptr && mPrimary->mFormat == PixelFormat{}) {
            changed = *changedHint;
            changedPieces = pieces;
        }
    }
    return GetFrameSink().PresentFrameChanged(mWindow, back.pixels, back.width, back.height, back.pitch,
                                              changed, changedPieces)
               ? kDeviceOk
               : kDeviceFailed;
}

// --- hooks -----------------------------------------------------------------------------------------

void Device3D::Log(const std::string& line) const {
    // Without a sink the line is dropped.
    if (GetHooks().log) GetHooks().log(line);
}

void Device3D::SetLogSink(std::function<void(const std::string&)> sink) {
    GetHooks().log = std::move(sink);
}

void Device3D::SimulateCooperativeLevel(DeviceResult result) {
    // kDeviceLost makes AttachWindow fail until another value is set here; a successful
    // AttachWindow puts the level back to kDeviceOk.
    GetHooks().cooperativeLevel = result;
}

void Device3D::InjectFailure(DeviceCall call, int count) {
    // Replaces what was left of an earlier count and does not add to it.
    GetHooks().failures[static_cast<std::size_t>(call)] = count;
}

void Device3D::ClearInjectedFailures() {
    GetHooks().failures.fill(0);
}

void Device3D::SetDisplayFormatForTests(const PixelFormat* format) {
    // Applies to surfaces made from now on; an existing primary or off-screen surface keeps its
    // format, and copies between the two kinds would be refused.
    GetHooks().displayFormat = format ? *format : PixelFormat{};
}

void Device3D::OverrideCaps(const DeviceCaps* caps) {
    if (caps) {
        // The values are copied, so the caller's structure may go. Null returns to the default
        // caps.
        GetHooks().caps = *caps;
    } else {
        GetHooks().caps.reset();
    }
}

} // namespace platform
