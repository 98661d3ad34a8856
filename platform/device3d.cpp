#include "platform/device3d.h"

#include "platform/frame_sink.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {
namespace {

// Surfaces larger than this many pixels on a side, or than 2^26 pixels, get no pixel memory.
constexpr int kMaxSurfaceSide = 16384;
constexpr std::size_t kMaxSurfacePixels = std::size_t{1} << 26;

struct Hooks {
    std::function<void(const std::string&)> log;
    DeviceResult cooperativeLevel = kDeviceOk;
    std::array<int, static_cast<std::size_t>(DeviceCall::Present) + 1> failures{};
    std::optional<DeviceCaps> caps;
};

Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

std::unique_ptr<Device3D>& CurrentDevice() {
    static std::unique_ptr<Device3D> device;
    return device;
}

// True (and one failure used up) when a failure was injected for the call.
bool Fails(DeviceCall call) {
    int& left = GetHooks().failures[static_cast<std::size_t>(call)];
    if (left <= 0) return false;
    --left;
    return true;
}

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxSurfacePixels;
}

std::string HexLine(const char* format, DeviceResult result) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(result));
    return text;
}

} // namespace

// --- Surface3D ---------------------------------------------------------------------------------

Surface3D::Surface3D(SurfaceKind kind, int width, int height, bool withPixels, bool opaque)
    : mKind(kind), mWidth(width), mHeight(height), mOpaque(opaque) {
    if (withPixels) mPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), opaque ? 0xFF000000u : 0u);
}

int Surface3D::Release() {
    const int left = --mUses;
    // The design's own counted release: the last holder deletes the surface.
    if (left <= 0) delete this;
    return left;
}

void Surface3D::GetSurfaceDesc(SurfaceDesc& desc) const {
    desc.width = mWidth;
    desc.height = mHeight;
    desc.format = PixelFormat{};
}

PixelView Surface3D::Pixels() const {
    if (mKind == SurfaceKind::Primary) {
        const Device3D* device = Device3D::Get();
        return device ? device->BackBuffer() : PixelView{};
    }
    if (mPixels.empty()) return PixelView{};
    return PixelView{mPixels.data(), mWidth, mHeight, mWidth};
}

TexelView Surface3D::Texels() const {
    if (mPixels.empty()) return TexelView{};
    return TexelView{mPixels.data(), mWidth, mHeight, mWidth, mOpaque};
}

DeviceResult Surface3D::Lock(SurfaceDesc& desc) {
    if (mLocked) return kDeviceInvalidCall;
    GetSurfaceDesc(desc);
    desc.pitch = 0;
    desc.bits = nullptr;
    if (mKind == SurfaceKind::Primary) {
        Device3D* device = Device3D::Get();
        if (!device || !device->mHasDevice) return kDeviceFailed;
        device->EndScene();
        const PixelView back = device->BackBuffer();
        desc.width = back.width;
        desc.height = back.height;
        desc.pitch = back.pitch * 4;
        desc.bits = back.pixels;
    } else if (!mPixels.empty()) {
        desc.pitch = mWidth * 4;
        desc.bits = mPixels.data();
    }
    mLocked = true;
    return kDeviceOk;
}

DeviceResult Surface3D::Unlock() {
    if (!mLocked) return kDeviceInvalidCall;
    mLocked = false;
    return kDeviceOk;
}

DeviceResult Surface3D::CopyFrom(const Surface3D& src, int srcX, int srcY, int width, int height, int x, int y) {
    if (mLocked || src.mLocked) return kDeviceInvalidCall;
    const PixelView from = src.Pixels();
    const PixelView to = Pixels();
    if (!from.pixels || !to.pixels) return kDeviceFailed;
    // Clip the source rectangle to the source, then the placed rectangle to the destination.
    if (srcX < 0) { width += srcX; x -= srcX; srcX = 0; }
    if (srcY < 0) { height += srcY; y -= srcY; srcY = 0; }
    if (x < 0) { width += x; srcX -= x; x = 0; }
    if (y < 0) { height += y; srcY -= y; y = 0; }
    width = std::min({width, from.width - srcX, to.width - x});
    height = std::min({height, from.height - srcY, to.height - y});
    if (width <= 0 || height <= 0) return kDeviceOk;
    // Within one buffer, a copy downwards walks the rows bottom-up; memmove handles the row.
    const bool bottomUp = from.pixels == to.pixels && y > srcY;
    for (int i = 0; i < height; ++i) {
        const int row = bottomUp ? height - 1 - i : i;
        const std::uint32_t* in = from.pixels + static_cast<std::ptrdiff_t>(srcY + row) * from.pitch + srcX;
        std::uint32_t* out = to.pixels + static_cast<std::ptrdiff_t>(y + row) * to.pitch + x;
        std::memmove(out, in, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
    return kDeviceOk;
}

// --- Device3D: lifetime and configuration -------------------------------------------------------

Device3D::~Device3D() {
    if (mWidescreen) mWidescreen->Release();
    if (mTexture) mTexture->Release();
    if (mPrimary) mPrimary->Release();
}

Device3D* Device3D::Create() {
    std::unique_ptr<Device3D>& device = CurrentDevice();
    if (!device) {
        if (Fails(DeviceCall::Create)) return nullptr;
        device.reset(new Device3D());
    }
    return device.get();
}

Device3D* Device3D::Get() { return CurrentDevice().get(); }

void Device3D::Release() {
    std::unique_ptr<Device3D>& device = CurrentDevice();
    if (device.get() == this) device.reset(); // deletes this
}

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
    out = nullptr;
    if (request.kind == SurfaceKind::Primary) {
        if (!mPrimary) {
            const int width = mModeSet ? mModeWidth : request.width;
            const int height = mModeSet ? mModeHeight : request.height;
            if (!SizeAllowed(width, height)) return kDeviceInvalidCall;
            mPrimary = new Surface3D(SurfaceKind::Primary, width, height, false, true);
        }
        mPrimary->AddRef();
        out = mPrimary;
        return kDeviceOk;
    }
    if (request.width <= 0 || request.height <= 0) return kDeviceInvalidCall;
    bool withPixels = false;
    if (mHasDevice) {
        if (SizeAllowed(request.width, request.height) && !Fails(DeviceCall::CreateTexture)) {
            withPixels = true;
        } else {
            Log(HexLine("Create texture fail (%X)", kDeviceFailed));
        }
    }
    out = new Surface3D(SurfaceKind::Texture, request.width, request.height, withPixels, false);
    return kDeviceOk;
}

DeviceResult Device3D::GetAttachedSurface(Surface3D*& out) {
    out = mPrimary;
    if (mPrimary) mPrimary->AddRef();
    return kDeviceOk;
}

DeviceResult Device3D::AttachWindow(WindowHandle window) {
    mWindow = window;
    const int width = mModeSet ? mModeWidth : (mPrimary ? mPrimary->mWidth : 0);
    const int height = mModeSet ? mModeHeight : (mPrimary ? mPrimary->mHeight : 0);
    // A lost device cannot be made again yet; one waiting to be reset is reset by this.
    if (!SizeAllowed(width, height) || Fails(DeviceCall::AttachWindow) || GetHooks().cooperativeLevel == kDeviceLost)
        return kDeviceFailed;
    GetHooks().cooperativeLevel = kDeviceOk;
    mBackWidth = width;
    mBackHeight = height;
    mBackBuffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    mHasDevice = true;
    return kDeviceOk;
}

// --- Device3D: drawing ---------------------------------------------------------------------------

PixelView Device3D::BackBuffer() const {
    if (!mHasDevice) return PixelView{};
    return PixelView{const_cast<std::uint32_t*>(mBackBuffer.data()), mBackWidth, mBackHeight, mBackWidth};
}

PixelView Device3D::RenderTarget() const {
    if (mTargetSelected && mWidescreen) return mWidescreen->Pixels();
    return BackBuffer();
}

DeviceResult Device3D::BeginScene() {
    if (!mHasDevice || Fails(DeviceCall::BeginScene)) return kDeviceFailed;
    if (mInScene) return kDeviceInvalidCall;
    mInScene = true;
    return kDeviceOk;
}

DeviceResult Device3D::EndScene() {
    if (!mHasDevice || !mInScene) return kDeviceOk;
    mInScene = false;
    return kDeviceOk;
}

DeviceResult Device3D::Clear(std::uint32_t colour) {
    const PixelView target = RenderTarget();
    if (!target.pixels) return kDeviceFailed;
    std::fill(target.pixels, target.pixels + static_cast<std::size_t>(target.pitch) * static_cast<std::size_t>(target.height),
              colour | 0xFF000000u);
    return kDeviceOk;
}

DeviceResult Device3D::SetRenderState(RenderState state, std::uint32_t value) {
    if (Fails(DeviceCall::SetRenderState)) return kDeviceFailed;
    switch (state) {
    case RenderState::AlphaBlendEnable: mBlendEnabled = value != 0; break;
    case RenderState::SrcBlend: mSrcBlend = value; break;
    case RenderState::DestBlend: mDestBlend = value; break;
    case RenderState::FillMode: mFillMode = value; break;
    default: mOtherStates[static_cast<std::uint32_t>(state)] = value; break;
    }
    return kDeviceOk;
}

std::uint32_t Device3D::GetRenderState(RenderState state) const {
    switch (state) {
    case RenderState::AlphaBlendEnable: return mBlendEnabled ? 1 : 0;
    case RenderState::SrcBlend: return mSrcBlend;
    case RenderState::DestBlend: return mDestBlend;
    case RenderState::FillMode: return mFillMode;
    default: break;
    }
    const auto it = mOtherStates.find(static_cast<std::uint32_t>(state));
    return it == mOtherStates.end() ? 0 : it->second;
}

DeviceResult Device3D::SetTextureStageState(TextureStageState state, std::uint32_t value) {
    if (!mHasDevice) return kDeviceOk;
    if (Fails(DeviceCall::SetTextureStageState)) return kDeviceFailed;
    switch (state) {
    case TextureStageState::MagFilter: mMagFilter = value; break;
    case TextureStageState::MinFilter: mMinFilter = value; break;
    case TextureStageState::MipFilter: mMipFilter = value; break;
    default: mOtherStageStates[static_cast<std::uint32_t>(state)] = value; break;
    }
    return kDeviceOk;
}

std::uint32_t Device3D::GetTextureStageState(TextureStageState state) const {
    switch (state) {
    case TextureStageState::MagFilter: return mMagFilter;
    case TextureStageState::MinFilter: return mMinFilter;
    case TextureStageState::MipFilter: return mMipFilter;
    default: break;
    }
    const auto it = mOtherStageStates.find(static_cast<std::uint32_t>(state));
    return it == mOtherStageStates.end() ? 0 : it->second;
}

DeviceResult Device3D::SetTexture(Surface3D* texture) {
    if (Fails(DeviceCall::SetTexture)) return kDeviceFailed;
    if (texture == mTexture) return kDeviceOk;
    if (texture) texture->AddRef();
    if (mTexture) mTexture->Release();
    mTexture = texture;
    return kDeviceOk;
}

DeviceResult Device3D::DrawPrimitive(PrimitiveType type, const DeviceVertex* vertices, std::size_t count) {
    if (!mHasDevice || Fails(DeviceCall::DrawPrimitive)) return kDeviceFailed;
    if (!vertices && count > 0) return kDeviceInvalidCall;
    const PixelView target = RenderTarget();
    RasterState state;
    state.blend = !mBlendEnabled ? BlendOp::Replace : (mDestBlend == kBlendOne ? BlendOp::Additive : BlendOp::AlphaBlend);
    state.linearFilter = mMagFilter == kFilterLinear;
    state.wireframe = mFillMode == kFillWireframe;
    TexelView texels;
    if (mTexture) texels = mTexture->Texels();
    // A texture being drawn into cannot be read at the same time; it draws as untextured.
    if (texels.texels && texels.texels != target.pixels) state.texture = &texels;
    RasterizePrimitive(target, state, type, vertices, count);
    return kDeviceOk;
}

void Device3D::GetCaps(DeviceCaps& caps) const { caps = GetHooks().caps.value_or(DeviceCaps{}); }

void Device3D::EnumTextureFormats(const std::function<void(const PixelFormat&)>& callback) const { callback(PixelFormat{}); }

DeviceResult Device3D::QueryDevice() const {
    if (!mHasDevice || Fails(DeviceCall::QueryDevice)) return kDeviceFailed;
    return kDeviceOk;
}

DeviceResult Device3D::TestCooperativeLevel() const { return GetHooks().cooperativeLevel; }

// --- Device3D: widescreen target and presentation ------------------------------------------------

bool Device3D::CreateWidescreenRenderTarget(int width, int height) {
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
    if (mWidescreen && mHasDevice) mTargetSelected = true;
}

void Device3D::SetPresentation(int x, int y, int width, int height, std::function<void()> letterbox) {
    mPresentX = x;
    mPresentY = y;
    mPresentWidth = width;
    mPresentHeight = height;
    mLetterbox = std::move(letterbox);
}

void Device3D::WidescreenPass() {
    mTargetSelected = false;
    // A white back buffer: only around the presentation rectangle, which the picture then
    // replaces pixel for pixel (integer corners, top-left rule), so no pixel is written twice.
    const PixelView back = BackBuffer();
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
    mInScene = true;

    const float px = static_cast<float>(mPresentX), py = static_cast<float>(mPresentY);
    const float pw = static_cast<float>(mPresentWidth), ph = static_cast<float>(mPresentHeight);
    // Half a texel, so that a 1:1 presentation samples every texel at its centre.
    const float du = 0.5f / static_cast<float>(mWidescreen->mWidth);
    const float dv = 0.5f / static_cast<float>(mWidescreen->mHeight);
    const DeviceVertex quad[4] = {
        {px, py, 0, 1, 0xFFFFFFFFu, 0, du, dv},
        {px + pw, py, 0, 1, 0xFFFFFFFFu, 0, 1 + du, dv},
        {px, py + ph, 0, 1, 0xFFFFFFFFu, 0, du, 1 + dv},
        {px + pw, py + ph, 0, 1, 0xFFFFFFFFu, 0, 1 + du, 1 + dv},
    };
    // The picture replaces the white background whatever blending the frame's last draw
    // left: with an additive destination blend it would otherwise be washed out to white.
    const TexelView texels = mWidescreen->Texels();
    RasterState state;
    state.blend = BlendOp::Replace;
    state.linearFilter = true;
    state.texture = &texels;
    RasterizePrimitive(BackBuffer(), state, PrimitiveType::TriangleStrip, quad, 4);

    if (mLetterbox) mLetterbox();
    mInScene = false;
}

DeviceResult Device3D::Present(Surface3D* surface) {
    if (!surface || !surface->IsPrimary()) {
        Log("blt: no screen surface");
        return kDeviceFailed;
    }
    if (!mHasDevice || Fails(DeviceCall::Present)) return kDeviceFailed;
    EndScene();
    if (mWidescreen && mTargetSelected) WidescreenPass();
    const PixelView back = BackBuffer();
    return GetFrameSink().PresentFrame(mWindow, back.pixels, back.width, back.height, back.pitch) ? kDeviceOk
                                                                                           : kDeviceFailed;
}

// --- hooks -----------------------------------------------------------------------------------------

void Device3D::Log(const std::string& line) const {
    if (GetHooks().log) GetHooks().log(line);
}

void Device3D::SetLogSink(std::function<void(const std::string&)> sink) { GetHooks().log = std::move(sink); }

void Device3D::SimulateCooperativeLevel(DeviceResult result) { GetHooks().cooperativeLevel = result; }

void Device3D::InjectFailure(DeviceCall call, int count) { GetHooks().failures[static_cast<std::size_t>(call)] = count; }

void Device3D::ClearInjectedFailures() { GetHooks().failures.fill(0); }

void Device3D::OverrideCaps(const DeviceCaps* caps) {
    if (caps) {
        GetHooks().caps = *caps;
    } else {
        GetHooks().caps.reset();
    }
}

} // namespace platform
