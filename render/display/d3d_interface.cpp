/*
 * Draws images, lines, rectangles and polygons as flat, screen-space vertices through a Direct3D 7
 * style device. The public draw calls open the scene on demand through BeginFrame, set blend,
 * filter and texture, then hand vertices to DrawPrimitive, which applies the presentation scale
 * and gathers triangles in mQueue. Since the queue is drawn with whatever state the device holds
 * at that moment, the state setters compare against remembered values and call Flush before a
 * change. Images may be split over several textures, so the image paths walk pieces and draw a
 * polygon for each one they touch. InitFromDDInterface has to succeed first, and EndFrame sends
 * the last queued triangles and closes the scene.
 */
#include "render/display/d3d_interface.h"

#include "base/directx_errors.h"
#include "base/settings_store.h"
#include "render/display/dd_interface.h"
#include "render/display/display_host.h"
#include "render/display/texture_data.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Kit {

using platform::DeviceVertex;
using platform::PrimitiveType;
using platform::RenderState;
using platform::TextureStageState;

// One options object shared by the whole program, built on the first call. Callers get a reference
// to it, so a change shows at the next read: mBatching at the next DrawPrimitive, mWireframe when
// the next scene opens.
RenderOptions& GetRenderOptions() {
    static RenderOptions options;
    return options;
}

namespace {

// Depth 0 and a reciprocal w of 1 mark a vertex already in screen space, so x and y are pixel
// positions. The 0 after the colour is the specular part, which adds nothing.
D3DVertex MakeVertex(float x, float y, std::uint32_t color, float u = 0, float v = 0) {
    return D3DVertex{x, y, 0, 1.0f, color, 0, u, v};
}

// How many queue entries a draw of count vertices becomes: a list as it is, a strip or fan
// one triangle per vertex after the second.
std::size_t ExpandedCount(PrimitiveType type, std::size_t count) {
    if (type == PrimitiveType::TriangleList) return count;
    // The test for three also keeps the unsigned count - 2 from wrapping round. A quad strip of 4
    // vertices gives 3 * 2 = 6 entries.
    return count >= 3 ? 3 * (count - 2) : 0;
}

} // namespace

// Cleanup takes the display's lock, so a display given to InitFromDDInterface must still exist
// when this object is destroyed.
D3DInterface::~D3DInterface() {
    Cleanup();
}

// --- management ---------------------------------------------------------------------------------------

bool D3DInterface::InitFromDDInterface(DDInterface* display) {
    mLastError.clear();
    // Set before any step that can fail and cleared just before the successful return, so each
    // early return leaves the start marked as failed.
    mFailedStart = true;
    mDisplay = display;
    mDevice = display->GetDevice();
    mWidth = display->GetWidth();
    mHeight = display->GetHeight();
    mDrawSurface = display->GetDrawSurface();
    if (!mDrawSurface) {
        RecordRuntimeError(platform::kDeviceFailed, "Query DrawSurface");
        return false;
    }
    mWindowed = display->IsWindowed();
    if (!mDevice) {
        RecordRuntimeError(platform::kDeviceFailed, "QueryInterface IID_IDirect3D7");
        return false;
    }
    if (RecordRuntimeError(mDevice->QueryDevice(), "CreateDevice IID_IDirect3DHALDevice")) return false;

    platform::DeviceCaps caps;
    mDevice->GetCaps(caps);
    TextureLimits& limits = GetTextureLimits();
    // A device that reports no maximum width gets one fixed size: 64 by 64, square.
    if (caps.maxTextureWidth == 0) {
        limits.mMinWidth = limits.mMinHeight = limits.mMaxWidth = limits.mMaxHeight = 64;
        limits.mMaxAspect = 1;
    } else {
        // Sizes are held to between 1 and 2048 whatever the device reports, and an aspect limit of
        // 0, meaning none was given, becomes 65536, more than a 2048 to 1 texture can reach.
        limits.mMaxWidth = std::min(caps.maxTextureWidth, 2048);
        limits.mMaxHeight = std::min(caps.maxTextureHeight, 2048);
        limits.mMinWidth = std::max(caps.minTextureWidth, 1);
        limits.mMinHeight = std::max(caps.minTextureHeight, 1);
        limits.mMaxAspect = caps.maxTextureAspectRatio == 0 ? 65536 : caps.maxTextureAspectRatio;
    }
    // Without the conditional non-power-of-two capability, texture sizes have to be powers of two.
    limits.mPowerOfTwo = (caps.textureCaps & platform::kTextureCapNonPow2Conditional) == 0;
    // Forgetting the filter choice makes the next SetLinearFilter write to the device instead of
    // returning early.
    mRememberedLinear.reset();
    limits.mFormats = 0;
    // Builds a bit set from what the device lists. The 16-bit formats are told apart by their
    // masks: alpha 0xF000 is 4444, while no alpha with green 0x07E0, six bits, is 565. A 555
    // format, whose green mask is 0x03E0, sets no bit.
    mDevice->EnumTextureFormats([&limits](const platform::PixelFormat& f) {
        if (f.bitsPerPixel == 32 && f.alphaMask != 0) limits.mFormats |= kTextureFormatArgb8888;
        if (f.bitsPerPixel == 16 && f.alphaMask == 0xF000) limits.mFormats |= kTextureFormatArgb4444;
        if (f.bitsPerPixel == 16 && f.alphaMask == 0 && f.greenMask == 0x07E0)
            limits.mFormats |= kTextureFormatRgb565;
        if (f.bitsPerPixel == 8) limits.mFormats |= kTextureFormatPalette8;
    });
    // Palette textures are kept just when palette entries can carry alpha; otherwise the bit
    // gathered above is taken out again.
    if ((caps.textureCaps & platform::kTextureCapAlphaPalette) == 0)
        limits.mFormats &= ~kTextureFormatPalette8;

    mDevice->Clear(0xFF000000u);
    if (display->IsPresentationScaled()) SetLinearFilter(true);
    mFailedStart = false;
    return true;
}

// Called at the start of the draw methods, so the first draw of a frame opens the scene and later
// ones return at the mInScene test. A false result means the caller must draw nothing. mInScene is
// set after BeginScene has succeeded, so a failed attempt is repeated by the next draw.
bool D3DInterface::BeginFrame() {
    if (!Ready()) return false;
    if (mDisplay->GetHost().IsMinimizedBySize()) return false;
    if (mInScene) return true;
    // A lost device is noted in mDeviceLost and tested again on the next call; the flag clears
    // once the device answers normally.
    if (mDevice->TestCooperativeLevel() != platform::kDeviceOk) {
        mDeviceLost = true;
        return false;
    }
    mDeviceLost = false;
    // What was remembered from the last scene no longer counts. 0xFFFFFFFF stands for no known
    // blend until the real one is set below.
    mRememberedTexture = nullptr;
    mRememberedDestBlend = 0xFFFFFFFFu;
    mRememberedFilter = 0;

    std::uint32_t fill = platform::kFillSolid;
    // Wireframe leaves the inside of shapes unpainted, so the old picture has to be cleared or it
    // would show through.
    if (GetRenderOptions().mWireframe) {
        mDevice->Clear(0xFF000000u);
        fill = platform::kFillWireframe;
    }
    if (mDevice->BeginScene() < 0) return false;
    auto state = [this](RenderState s, std::uint32_t v) {
        RecordRuntimeError(mDevice->SetRenderState(s, v), "SetRenderState");
    };
    auto stage = [this](TextureStageState s, std::uint32_t v) {
        RecordRuntimeError(mDevice->SetTextureStageState(s, v), "SetTextureStageState");
    };
    state(RenderState::FillMode, fill);
    state(RenderState::AlphaBlendEnable, 1);
    state(RenderState::AlphaTestEnable, 0);
    state(RenderState::AlphaRef, 64);
    state(RenderState::SrcBlend, platform::kBlendSrcAlpha);
    state(RenderState::DestBlend, platform::kBlendInvSrcAlpha);
    mRememberedDestBlend = platform::kBlendInvSrcAlpha;
    state(RenderState::Lighting, 0);
    // Just the remembered value is set here, not the device's filter. The reset of
    // mRememberedLinear at the end makes the first SetLinearFilter of the scene write the real
    // state.
    mRememberedFilter = platform::kFilterLinear;
    stage(TextureStageState::AlphaOp, platform::kTextureOpModulate);
    stage(TextureStageState::AddressU, platform::kAddressClamp);
    stage(TextureStageState::AddressV, platform::kAddressClamp);
    stage(TextureStageState::BorderColor, 0);
    state(RenderState::DitherEnable, 0);
    state(RenderState::SpecularEnable, 0);
    state(RenderState::ZWriteEnable, 0);
    state(RenderState::ZEnable, 0);
    // With culling off, the winding of a triangle does not matter. Mirrored images and the strips
    // that DrawPrimitive unrolls depend on this.
    state(RenderState::CullMode, platform::kCullNone);
    mInScene = true;
    mRememberedLinear.reset();
    return true;
}

// Closes the scene if one is open and may be called without one. The flush comes before the
// letterbox so that the frame's queued triangles lie beneath it, and both come before EndScene
// because drawing belongs inside the scene. mInScene is cleared even when the device isn't ready,
// so the next draw starts afresh.
void D3DInterface::EndFrame() {
    // Emptied first: a failure of the frame's last flush stays for the next redraw to see.
    mLastError.clear();
    if (mInScene && Ready()) {
        Flush();
        if (mDisplay->IsAspectFitted() && !mDisplay->IsWidescreenTargetInUse())
            mDisplay->GetHost().DrawLetterbox(*mDisplay);
        mDevice->EndScene();
    }
    mInScene = false;
}

// Sends the queue as one triangle list under the device's current texture, blend and filter. Code
// that changes one of these must therefore flush first, or triangles already queued would take on
// the new state. The queue is emptied even if the draw fails or there is no device, so those
// triangles are dropped and not tried again.
void D3DInterface::Flush() {
    if (mQueue.empty()) return;
    if (mDevice)
        RecordRuntimeError(mDevice->DrawPrimitive(PrimitiveType::TriangleList, mQueue.data(), mQueue.size()),
                           "DrawPrimitive");
    mQueue.clear();
}

// Triangles queued so far belong to the old window, hence the flush before the change. A null part
// is passed on as null.
void D3DInterface::SetWriteWindow(const Rect* part) {
    Flush();
    if (mDevice == nullptr) return;
    if (part == nullptr) {
        mDevice->SetWriteWindow(nullptr);
        return;
    }
    // Turns position and size into edges: x 10, y 20, width 100, height 50 becomes 10, 20, 110,
    // 70.
    const platform::Rect window{part->mX, part->mY, part->mX + part->mWidth, part->mY + part->mHeight};
    mDevice->SetWriteWindow(&window);
}

// Ends the frame while the textures still exist, then frees the texture data of the images in
// mImages and lets go of the device. Calling it again finds an empty set and a null device.
void D3DInterface::Cleanup() {
    EndFrame();
    mQueue.clear();
    std::set<MemoryImage*> images;
    if (mDisplay) {
        // The lock covers just the swap. It empties mImages in one step, and the deletes below run
        // on the local set after the lock is released.
        std::lock_guard<CriticalSection> lock(mDisplay->GetLock());
        images.swap(mImages);
    } else {
        images.swap(mImages);
    }
    for (MemoryImage* image : images) {
        // The images themselves are not owned here; they stay alive and lose just their texture
        // data. The pointer is nulled so that no image keeps an address that has been freed.
        delete image->mTextureData;
        image->mTextureData = nullptr;
    }
    // The device is touched only if it is still the current one, since mDevice may point to one
    // that has since been replaced.
    if (mDevice && mDevice == platform::Device3D::Get()) mDevice->SetTexture(nullptr);
    mRememberedTexture = nullptr;
    mDevice = nullptr;
    mDrawSurface = nullptr;
}

// Returns true on failure, so callers can write "if (RecordRuntimeError(...)) return". Negative
// results are failures, as with HRESULT. mLastError keeps the latest failure, as the step, a colon
// and the error text; a success leaves an earlier error in place.
bool D3DInterface::RecordRuntimeError(platform::DeviceResult result, const char* step) {
    if (result >= 0) return false;
    mLastError = std::string(step) + ": " + GetDirectXErrorString(static_cast<std::uint32_t>(result));
    (void)RegistryWriteString("Test3D\\RuntimeError", mLastError);
    return true;
}

// --- states and the batcher --------------------------------------------------------------------------

void D3DInterface::SetBlendMode(std::int32_t drawMode) {
    if (!Ready()) return;
    // Mode 0 blends by alpha and any other value adds. A source of 200 at alpha 128 over 100 gives
    // about 100 + 50 = 150 in mode 0, and about 100 + 100 = 200 when adding.
    const std::uint32_t dest = drawMode == 0 ? platform::kBlendInvSrcAlpha : platform::kBlendOne;
    // Flushes only on a real change, so runs of draws with the same mode stay in one batch. The
    // device states below are written either way.
    if (dest != mRememberedDestBlend) {
        Flush();
        mRememberedDestBlend = dest;
    }
    RecordRuntimeError(mDevice->SetRenderState(RenderState::SrcBlend, platform::kBlendSrcAlpha),
                       "SetRenderState");
    RecordRuntimeError(mDevice->SetRenderState(RenderState::DestBlend, dest), "SetRenderState");
}

// Two memories serve different ends: mRememberedLinear skips the device calls when nothing
// changes, and mRememberedFilter decides whether the queue must be flushed.
void D3DInterface::SetLinearFilter(bool linear) {
    if (!Ready()) return;
    if (mRememberedLinear && *mRememberedLinear == linear) return;
    // A scaled presentation forces linear filtering, and the forced value is what gets remembered.
    // A request for point filtering then differs from the memory and writes the states again, but
    // without a flush, as the filter value is the same.
    if (mDisplay->IsPresentationScaled()) linear = true;
    const std::uint32_t value = linear ? platform::kFilterLinear : platform::kFilterPoint;
    if (value != mRememberedFilter) {
        Flush();
        mRememberedFilter = value;
    }
    const char* step = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    RecordRuntimeError(mDevice->SetTextureStageState(TextureStageState::MinFilter, value), step);
    RecordRuntimeError(mDevice->SetTextureStageState(TextureStageState::MagFilter, value), step);
    RecordRuntimeError(mDevice->SetTextureStageState(TextureStageState::MipFilter, value), step);
    mRememberedLinear = linear;
}

// A new texture ends the current batch. The flush has to come before the device call, so that
// queued triangles are still drawn with the texture they were queued under.
void D3DInterface::SetTexture(platform::Surface3D* texture) {
    if (!Ready()) return;
    if (texture != mRememberedTexture) {
        mRememberedTexture = texture;
        Flush();
    }
    RecordRuntimeError(mDevice->SetTexture(texture), "SetTexture gTexture");
}

// Goes past both the queue and the presentation transform. The caller must flush beforehand, or
// this draw would land beneath triangles that were issued earlier.
void D3DInterface::DrawDirect(PrimitiveType type, const D3DVertex* vertices, std::size_t count) {
    RecordRuntimeError(mDevice->DrawPrimitive(type, vertices, count), "DrawPrimitive");
}

// The common exit of the drawing methods. It maps logical coordinates to the display, then either
// queues triangles or draws at once. Texture and states must be set before the call.
void D3DInterface::DrawPrimitive(PrimitiveType type, const D3DVertex* vertices, std::size_t count) {
    if (!Ready() || count == 0) return;
    // The presentation transform, when the logical screen is scaled onto the display.
    std::vector<D3DVertex> mapped;
    if (mDisplay->IsPresentationScaled()) {
        const float sx = mDisplay->GetPresentationScaleX(), sy = mDisplay->GetPresentationScaleY();
        const float ox = mDisplay->GetPresentationOffsetX(), oy = mDisplay->GetPresentationOffsetY();
        // The caller's vertices are const, so a copy is scaled. With a scale of 1.5 and an offset
        // of 160, x = 100 becomes 310. The vector is declared outside this block because vertices
        // points into it until the end of the method.
        mapped.assign(vertices, vertices + count);
        for (D3DVertex& v : mapped) {
            v.x = v.x * sx + ox;
            v.y = v.y * sy + oy;
        }
        vertices = mapped.data();
    }
    const bool triangles = type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleStrip ||
                           type == PrimitiveType::TriangleFan;
    // What the draw adds to the queue decides whether it fits: a strip or fan of n vertices
    // becomes 3 (n - 2) queue entries, so it is the expanded count that must stay within the
    // queue. Draws larger than the whole queue go to the device at once.
    const std::size_t expanded = ExpandedCount(type, count);
    // Lines, draws too large for the queue and draws with batching off go straight to the device.
    // Flushing first keeps the painting order.
    if (!GetRenderOptions().mBatching || !triangles || count < 3 || expanded >= kQueueSize) {
        Flush();
        DrawDirect(type, vertices, count);
        return;
    }
    // Makes room before adding, so the queue stays below kQueueSize entries and a draw is not
    // split over two flushes.
    if (mQueue.size() + expanded >= kQueueSize) Flush();
    switch (type) {
    case PrimitiveType::TriangleList:
        mQueue.insert(mQueue.end(), vertices, vertices + count);
        break;
    case PrimitiveType::TriangleStrip:
        // Four vertices become (0,1,2) and (1,2,3). The second has the opposite winding, which has
        // no effect while BeginFrame keeps culling off.
        for (std::size_t i = 0; i + 2 < count; ++i)
            mQueue.insert(mQueue.end(), {vertices[i], vertices[i + 1], vertices[i + 2]});
        break;
    case PrimitiveType::TriangleFan:
        // Every triangle shares vertex 0: five vertices become (0,1,2), (0,2,3) and (0,3,4), nine
        // entries.
        for (std::size_t i = 0; i + 2 < count; ++i)
            mQueue.insert(mQueue.end(), {vertices[0], vertices[i + 1], vertices[i + 2]});
        break;
    default:
        break;
    }
}

// --- drawing ------------------------------------------------------------------------------------------

void D3DInterface::Blt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                       std::int32_t drawMode, bool linearFilter) {
    // The order matters: the scene is opened first, and the texture data used below is there only
    // once CreateImageTexture has succeeded. If either fails, nothing is drawn.
    if (!BeginFrame() || !CreateImageTexture(image)) return;
    SetBlendMode(drawMode);
    SetLinearFilter(linearFilter);
    BltPieces(srcRect, color, image->mTextureData, x, y);
}

// Walks the texture pieces that cover srcRect, row of pieces by row, handing each piece's
// texture, the image segment it holds (sx, sy, w, h) and that segment's texture coordinates
// to fn. Stops at the first point no piece holds.
template <class Fn> void D3DInterface::ForEachPiece(const TextureData* data, const Rect& srcRect, Fn&& fn) {
    const std::int32_t right = srcRect.mX + srcRect.mWidth;
    const std::int32_t bottom = srcRect.mY + srcRect.mHeight;
    for (std::int32_t sy = srcRect.mY; sy < bottom;) {
        // Starts as all the height that is left, so a source without width, for which the inner
        // loop doesn't run, ends the outer loop after one pass.
        std::int32_t rowHeight = bottom - sy;
        for (std::int32_t sx = srcRect.mX; sx < right;) {
            // The whole remainder is asked for, and GetTexture cuts w and h down to what the piece
            // holds. With pieces 256 wide, a 300 wide source goes as 256 and then 44.
            std::int32_t w = right - sx;
            std::int32_t h = bottom - sy;
            float u0, v0, u1, v1;
            platform::Surface3D* texture = GetTexture(data, sx, sy, w, h, u0, v0, u1, v1);
            // Also guards the loop: a width of 0 would leave sx where it is and the walk would not
            // end.
            if (w <= 0 || h <= 0) return; // outside the pieces: nothing more to draw
            fn(texture, sx, sy, w, h, u0, v0, u1, v1);
            sx += w;
            rowHeight = h;
        }
        sy += rowHeight;
    }
}

void D3DInterface::BltPieces(const Rect& srcRect, const Color& color, const TextureData* data, float x,
                             float y) {
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0 || color.mAlpha == 0) return;
    const std::uint32_t packed = color.ToInt();
    ForEachPiece(data, srcRect,
                 [&](platform::Surface3D* texture, std::int32_t sx, std::int32_t sy, std::int32_t w,
                     std::int32_t h, float u0, float v0, float u1, float v1) {
                     // Pixel centres lie on whole coordinates in this version of Direct3D, so the
                     // half pixel shift lines texels up with pixels. An image 4 wide at x = 10
                     // spans 9.5 to 13.5 and covers pixels 10 to 13.
                     const float dx = x - 0.5f + static_cast<float>(sx - srcRect.mX);
                     const float dy = y - 0.5f + static_cast<float>(sy - srcRect.mY);
                     const float fw = static_cast<float>(w), fh = static_cast<float>(h);
                     // Strip order, left top, left bottom, right top, right bottom, so that the
                     // two triangles share a diagonal.
                     const D3DVertex quad[4] = {MakeVertex(dx, dy, packed, u0, v0),
                                                MakeVertex(dx, dy + fh, packed, u0, v1),
                                                MakeVertex(dx + fw, dy, packed, u1, v0),
                                                MakeVertex(dx + fw, dy + fh, packed, u1, v1)};
                     SetTexture(texture);
                     DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4);
                 });
}

void D3DInterface::BltF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                        const Color& color, std::int32_t drawMode) {
    BltTransformed(image, &clipRect, color, drawMode, srcRect, Matrix3(), true, x, y, false);
}

void D3DInterface::BltMirror(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                             std::int32_t drawMode) {
    // Moves the image left by its width, then flips it, so x becomes width - x. For a width of 32,
    // 0 goes to 32 and 32 to 0, and the image stays in its own place.
    Matrix3 m;
    m.Translate(static_cast<float>(-srcRect.mWidth), 0);
    m.Scale(-1, 1);
    BltTransformed(image, nullptr, color, drawMode, srcRect, m, false, x, y, false);
}

void D3DInterface::StretchBlt(MemoryImage* image, const Rect& destRect, const Rect& srcRect,
                              const Rect& clipRect, const Color& color, std::int32_t drawMode,
                              bool fastStretch, bool mirror) {
    // An empty source would make the scales below divide by zero.
    if (srcRect.mWidth == 0 || srcRect.mHeight == 0) return;
    const float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(srcRect.mWidth);
    const float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(srcRect.mHeight);
    Matrix3 m;
    // The mirrored case shifts by the unscaled source width, because the scale comes after it.
    // From 64 to 128 wide, sx is 2: x = 0 lands on 128 and x = 64 on 0.
    if (mirror) {
        m.Translate(static_cast<float>(-srcRect.mWidth), 0);
        m.Scale(-sx, sy);
    } else {
        m.Scale(sx, sy);
    }
    // A fast stretch asks for point filtering, though SetLinearFilter still uses linear when the
    // presentation is scaled.
    BltTransformed(image, &clipRect, color, drawMode, srcRect, m, !fastStretch,
                   static_cast<float>(destRect.mX), static_cast<float>(destRect.mY), false);
}

void D3DInterface::BltRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color,
                              std::int32_t drawMode, const Rect& srcRect, float centerX, float centerY,
                              double angle) {
    // The centre is measured from the image's left top. It is moved to the origin, the image is
    // turned about it, and the position x + centerX, y + centerY puts it back where it was. That
    // is why the center argument is false.
    Matrix3 m;
    m.Translate(-centerX, -centerY);
    m.Rotate(static_cast<float>(angle));
    BltTransformed(image, &clipRect, color, drawMode, srcRect, m, true, x + centerX, y + centerY, false);
}

// Shared path of the clipped, mirrored, stretched and rotated draws. Corners of each piece are
// taken in image-local units, run through the matrix and then moved by x and y. With center set,
// the local origin is the middle of the source and no half pixel is taken off. A null clipRect
// means no clipping.
void D3DInterface::BltTransformed(MemoryImage* image, const Rect* clipRect, const Color& color,
                                  std::int32_t drawMode, const Rect& srcRect, const Matrix3& matrix,
                                  bool linearFilter, float x, float y, bool center) {
    if (!BeginFrame() || !CreateImageTexture(image)) return;
    SetBlendMode(drawMode);
    SetLinearFilter(linearFilter);
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0 || color.mAlpha == 0) return;
    const TextureData* data = image->mTextureData;
    const std::uint32_t packed = color.ToInt();
    const float startX = center ? -static_cast<float>(srcRect.mWidth) / 2 : 0.0f;
    const float startY = center ? -static_cast<float>(srcRect.mHeight) / 2 : 0.0f;
    const float offset = center ? 0.0f : 0.5f;
    auto map = [&](float lx, float ly, float u, float v) {
        const TPoint<float> p = matrix.TransformPoint(TPoint<float>(lx, ly));
        return MakeVertex(p.mX + x - offset, p.mY + y - offset, packed, u, v);
    };
    // The right and bottom edges count as outside, so a corner exactly on them takes the clipping
    // path. Clipping is in logical coordinates, as DrawPrimitive applies the presentation scale
    // later.
    auto outside = [clipRect](const D3DVertex& v) {
        return v.x < static_cast<float>(clipRect->mX) ||
               v.x >= static_cast<float>(clipRect->mX + clipRect->mWidth) ||
               v.y < static_cast<float>(clipRect->mY) ||
               v.y >= static_cast<float>(clipRect->mY + clipRect->mHeight);
    };
    ForEachPiece(data, srcRect,
                 [&](platform::Surface3D* texture, std::int32_t sx, std::int32_t sy, std::int32_t w,
                     std::int32_t h, float u0, float v0, float u1, float v1) {
                     const float lx = startX + static_cast<float>(sx - srcRect.mX);
                     const float ly = startY + static_cast<float>(sy - srcRect.mY);
                     const float fw = static_cast<float>(w), fh = static_cast<float>(h);
                     const D3DVertex lt = map(lx, ly, u0, v0), lb = map(lx, ly + fh, u0, v1);
                     const D3DVertex rt = map(lx + fw, ly, u1, v0), rb = map(lx + fw, ly + fh, u1, v1);
                     SetTexture(texture);
                     // If the four corners are inside, so is the whole quad, and clipping can be
                     // skipped.
                     if (clipRect && (outside(lt) || outside(lb) || outside(rt) || outside(rb))) {
                         VertexList polygon;
                         // Corners go round the outline here, as clipping and the fan need, unlike
                         // the zigzag order of the strip below.
                         polygon.PushBack(lt);
                         polygon.PushBack(lb);
                         polygon.PushBack(rb);
                         polygon.PushBack(rt);
                         ClipAndDrawPolygon(*clipRect, polygon);
                     } else {
                         const D3DVertex quad[4] = {lt, lb, rt, rb};
                         DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4);
                     }
                     // Unbinding a texture counts as a change, so the piece just queued is flushed
                     // here, while its own texture is still bound.
                     SetTexture(nullptr);
                 });
}

// Cuts against left, top, right and bottom in turn, passing the result back and forth between two
// lists; the list about to receive output is cleared first. The caller's polygon is overwritten
// and ends up holding the result. Fewer than three vertices means nothing is left to draw.
void D3DInterface::ClipAndDrawPolygon(const Rect& clipRect, VertexList& polygon) {
    VertexList other;
    const float left = static_cast<float>(clipRect.mX), top = static_cast<float>(clipRect.mY);
    const float right = static_cast<float>(clipRect.mX + clipRect.mWidth);
    const float bottom = static_cast<float>(clipRect.mY + clipRect.mHeight);
    ClipPolygonMin(polygon, kCoordX, left, other);
    polygon.Clear();
    ClipPolygonMin(other, kCoordY, top, polygon);
    other.Clear();
    ClipPolygonMax(polygon, kCoordX, right, other);
    polygon.Clear();
    ClipPolygonMax(other, kCoordY, bottom, polygon);
    if (polygon.size() > 2) DrawPrimitive(PrimitiveType::TriangleFan, polygon.data(), polygon.size());
}

void D3DInterface::BltTrianglesTex(MemoryImage* image, const TriVertex (*triangles)[3],
                                   std::int32_t triangleCount, const Color& color, std::int32_t drawMode,
                                   float tx, float ty, bool linearFilter) {
    if (!BeginFrame() || !CreateImageTexture(image)) return;
    SetBlendMode(drawMode);
    SetLinearFilter(linearFilter);
    BltTrianglesPieces(image->mTextureData, triangles, triangleCount, color, tx, ty);
}

void D3DInterface::BltTrianglesPieces(const TextureData* data, const TriVertex (*triangles)[3],
                                      std::int32_t triangleCount, const Color& color, float x, float y) {
    // A call colour with alpha 0 draws nothing, even if vertices bring colours of their own.
    if (color.mAlpha <= 0 || triangleCount <= 0 || data->mPieces.empty()) return;
    const std::uint32_t packed = color.ToInt();
    auto corner = [&](const TriVertex& c) {
        // A vertex colour of 0 means "use the call's colour". Texture coordinates arrive as
        // fractions of the image and are scaled to units of pieces: with mMaxU at 2.5, u = 0.8
        // becomes 2.0, the start of the third column.
        return MakeVertex(x + c.x, y + c.y, c.color != 0 ? c.color : packed, c.u * data->mMaxU,
                          c.v * data->mMaxV);
    };
    // The image fits in one texture, so no cutting is needed. Triangles go out through a fixed
    // buffer: 250 of them make draws of 100, 100 and 50.
    if (data->mMaxU <= 1 && data->mMaxV <= 1) {
        SetTexture(data->mPieces[0].mTexture);
        constexpr std::int32_t kBatch = 100;
        D3DVertex batch[3 * kBatch];
        for (std::int32_t first = 0; first < triangleCount; first += kBatch) {
            const std::int32_t n = std::min(kBatch, triangleCount - first);
            for (std::int32_t i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k)
                    batch[3 * i + k] = corner(triangles[first + i][k]);
            DrawPrimitive(PrimitiveType::TriangleList, batch, static_cast<std::size_t>(3 * n));
        }
        return;
    }
    const std::int32_t lastColumn = data->mPiecesAcross - 1;
    const std::int32_t lastRow = data->mPiecesDown - 1;
    VertexList polygon, other;
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        const D3DVertex tri[3] = {corner(triangles[t][0]), corner(triangles[t][1]), corner(triangles[t][2])};
        const float minU = std::min({tri[0].u, tri[1].u, tri[2].u}),
                    maxU = std::max({tri[0].u, tri[1].u, tri[2].u});
        const float minV = std::min({tri[0].v, tri[1].v, tri[2].v}),
                    maxV = std::max({tri[0].v, tri[1].v, tri[2].v});
        // Non-finite texture coordinates touch no piece.
        if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) || !std::isfinite(maxV))
            continue;
        // The range of columns and rows the triangle may touch. It is clamped as float, before the
        // cast, so huge coordinates can't overflow the integer. The range may be one too wide: u
        // from 0.4 to 1.2 with three columns gives 0 to 2, and clipping leaves nothing in column
        // 2.
        const auto c0 =
            static_cast<std::int32_t>(std::clamp(std::floor(minU), 0.0f, static_cast<float>(lastColumn)));
        const auto c1 =
            static_cast<std::int32_t>(std::clamp(std::ceil(maxU), 0.0f, static_cast<float>(lastColumn)));
        const auto r0 =
            static_cast<std::int32_t>(std::clamp(std::floor(minV), 0.0f, static_cast<float>(lastRow)));
        const auto r1 =
            static_cast<std::int32_t>(std::clamp(std::ceil(maxV), 0.0f, static_cast<float>(lastRow)));
        for (std::int32_t r = r0; r <= r1; ++r) {
            for (std::int32_t c = c0; c <= c1; ++c) {
                const TexturePiece& piece = data->Piece(c, r);
                polygon.Clear();
                for (const D3DVertex& v : tri) {
                    D3DVertex p = v;
                    // Shifts the coordinates so that this piece spans 0 to 1.
                    p.u -= static_cast<float>(c);
                    p.v -= static_cast<float>(r);
                    // The last column may be narrower than the others, so its coordinates are
                    // stretched to fit. With a regular width of 256 and a last piece of 64 the
                    // factor is 4, and 0.25 becomes 1. The last row is treated likewise.
                    if (c == lastColumn && piece.mWidth > 0)
                        p.u *= static_cast<float>(data->mPieceWidth) / static_cast<float>(piece.mWidth);
                    if (r == lastRow && piece.mHeight > 0)
                        p.v *= static_cast<float>(data->mPieceHeight) / static_cast<float>(piece.mHeight);
                    polygon.PushBack(p);
                }
                other.Clear();
                // Clipping by texture coordinates instead of screen position leaves the part of
                // the triangle that this piece covers.
                ClipPolygonMin(polygon, kCoordU, 0, other);
                polygon.Clear();
                ClipPolygonMin(other, kCoordV, 0, polygon);
                other.Clear();
                ClipPolygonMax(polygon, kCoordU, 1, other);
                polygon.Clear();
                ClipPolygonMax(other, kCoordV, 1, polygon);
                if (polygon.size() > 2) {
                    SetTexture(piece.mTexture);
                    DrawPrimitive(PrimitiveType::TriangleFan, polygon.data(), polygon.size());
                }
            }
        }
    }
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                            std::int32_t drawMode) {
    // Lines are not queued: DrawPrimitive flushes and sends the strip directly, so a run of lines
    // costs a device call for each.
    if (!BeginFrame()) return;
    SetBlendMode(drawMode);
    SetTexture(nullptr);
    const std::uint32_t packed = color.ToInt();
    const auto fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
    // The short last segment covers the end pixel, which a line leaves out.
    const D3DVertex strip[3] = {MakeVertex(static_cast<float>(x1), static_cast<float>(y1), packed),
                                MakeVertex(fx2, fy2, packed), MakeVertex(fx2 + 0.5f, fy2 + 0.5f, packed)};
    DrawPrimitive(PrimitiveType::LineStrip, strip, 3);
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, std::int32_t drawMode) {
    // The alpha test comes first, so an invisible fill does not open a scene.
    if (color.mAlpha == 0 || !BeginFrame()) return;
    SetBlendMode(drawMode);
    SetTexture(nullptr);
    const std::uint32_t packed = color.ToInt();
    // The same half pixel shift as for images: x = 10 with width 20 spans 9.5 to 29.5 and fills
    // pixels 10 to 29.
    const float x0 = static_cast<float>(rect.mX) - 0.5f, y0 = static_cast<float>(rect.mY) - 0.5f;
    const float w = static_cast<float>(rect.mWidth), h = static_cast<float>(rect.mHeight);
    const D3DVertex quad[4] = {MakeVertex(x0, y0, packed), MakeVertex(x0, y0 + h, packed),
                               MakeVertex(x0 + w, y0, packed), MakeVertex(x0 + w, y0 + h, packed)};
    DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4);
}

void D3DInterface::FillPoly(const Point* points, std::int32_t count, const Rect* clipRect, const Color& color,
                            std::int32_t drawMode, std::int32_t tx, std::int32_t ty) {
    // The points are drawn as a fan from the first one, so the outline should be convex; a hollow
    // in it could be painted over. tx and ty move the points before clipping, so clipRect is not
    // moved with them.
    if (count < 3 || color.mAlpha == 0 || !BeginFrame()) return;
    SetBlendMode(drawMode);
    SetTexture(nullptr);
    const std::uint32_t packed = color.ToInt();
    VertexList polygon;
    for (std::int32_t i = 0; i < count; ++i)
        polygon.PushBack(
            MakeVertex(static_cast<float>(tx + points[i].mX), static_cast<float>(ty + points[i].mY), packed));
    if (clipRect) {
        ClipAndDrawPolygon(*clipRect, polygon);
    } else {
        DrawPrimitive(PrimitiveType::TriangleFan, polygon.data(), polygon.size());
    }
}

// Takes device pixels and a packed colour, going past the presentation transform by way of
// DrawDirect. It opens no scene, so it has to be called within one.
void D3DInterface::FillDeviceRect(float left, float top, float right, float bottom, std::uint32_t color) {
    if (!Ready()) return;
    // Needed in its own right: the two setters below flush only when their value changes, and
    // DrawDirect does not flush.
    Flush();
    SetBlendMode(0);
    SetTexture(nullptr);
    const D3DVertex quad[4] = {MakeVertex(left, top, color), MakeVertex(left, bottom, color),
                               MakeVertex(right, top, color), MakeVertex(right, bottom, color)};
    DrawDirect(PrimitiveType::TriangleStrip, quad, 4);
}

} // namespace Kit
