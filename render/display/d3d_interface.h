#pragma once

// Kit::D3DInterface: drawing onto the screen with the 3D device while the display is in 3D
// mode. Every image drawn this way gets texture pieces (texture_data.h); every drawing call
// becomes quads, triangles, fans or a line strip of pre-transformed vertices. Triangle lists,
// strips and fans go into one vertex queue that is flushed when the texture, the destination
// blend or the filter changes, when it fills, and at the end of the frame.
//
// The display owns the one instance. Main thread only; the texture registry is changed under
// the display's lock because the display's cleanup walks it.

#include "base/color.h"
#include "base/geometry.h"
#include "base/matrix3.h"
#include "platform/device3d.h"
#include "render/display/vertex_list.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kit {

class DDInterface;
class MemoryImage;
class TextureData;

// Process-wide switches of the 3D path.
struct RenderOptions {
    // Gather triangles across draw calls into the vertex queue.
    bool mBatching = true;
    // Draw triangle outlines on a black frame.
    bool mWireframe = false;
};
[[nodiscard]] RenderOptions& GetRenderOptions();

class D3DInterface {
public:
    // Room of the vertex queue.
    static constexpr std::size_t kQueueSize = 16384;

    D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    // --- management -------------------------------------------------------------------------------
    // Takes the display's device and draw surface, reads the device's limits and formats and
    // clears the target; false (with the last 3D error text set) when the device is missing.
    bool InitFromDDInterface(DDInterface* display);
    // True when drawing may proceed this frame: begins the scene and sets the frame's states
    // at the first draw of a frame. False while minimised or when the device is lost.
    bool BeginFrame();
    // Empties the last 3D error text, flushes, lets the letterbox draw when the display is
    // fitted without a widescreen target, and ends the scene.
    void EndFrame();
    // Draws the queued triangles.
    void Flush();
    // What is drawn from now on lands only inside `part` of the screen (null: anywhere), and
    // there exactly as without it (the device's write window); what is queued lands first.
    void SetWriteWindow(const Rect* part);
    // Ends the frame, drops the texture data of every registered image and lets go of the
    // device.
    void Cleanup();

    // --- drawing (draw mode 0 normal blending, any other additive) -------------------------------
    void Blt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
             std::int32_t drawMode, bool linearFilter);
    void BltF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
              const Color& color, std::int32_t drawMode);
    void BltMirror(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                   std::int32_t drawMode);
    void StretchBlt(MemoryImage* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, std::int32_t drawMode, bool fastStretch, bool mirror);
    // (x, y) is where the source's top-left corner lands at angle 0; the centre is relative
    // to it; radians.
    void BltRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color,
                    std::int32_t drawMode, const Rect& srcRect, float centerX, float centerY, double angle);
    // The source rectangle's corners (from its top-left corner, or centred on the origin)
    // mapped by the matrix and moved by (x, y); a null clip draws unclipped.
    void BltTransformed(MemoryImage* image, const Rect* clipRect, const Color& color, std::int32_t drawMode,
                        const Rect& srcRect, const Matrix3& matrix, bool linearFilter, float x, float y,
                        bool center);
    void BltTrianglesTex(MemoryImage* image, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                         const Color& color, std::int32_t drawMode, float tx, float ty, bool linearFilter);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, std::int32_t drawMode);
    void FillRect(const Rect& rect, const Color& color, std::int32_t drawMode);
    void FillPoly(const Point* points, std::int32_t count, const Rect* clipRect, const Color& color,
                  std::int32_t drawMode, std::int32_t tx, std::int32_t ty);
    // An opaque rectangle in device pixels, past the presentation mapping and the queue (the
    // letterbox bars).
    void FillDeviceRect(float left, float top, float right, float bottom, std::uint32_t color);

    // --- texture pieces (d3d_interface_textures.cpp) ------------------------------------------------
    // True when the image has usable texture data, made or brought up to date here.
    bool CreateImageTexture(MemoryImage* image);
    // The piece holding image point (x, y), with the segment from there cut at the piece's
    // edge (width and height in and out) and its texture coordinates.
    static platform::Surface3D* GetTexture(const TextureData* data, std::int32_t x, std::int32_t y,
                                           std::int32_t& width, std::int32_t& height, float& leftU,
                                           float& topV, float& rightU, float& bottomV);
    // Reads the pieces back into bits (width × height pixels); false when the pieces are
    // stale or cannot be read.
    bool RecoverBits(MemoryImage* image, std::uint32_t* bits);
    // Drops the image's texture data and forgets the image.
    void RemoveImageData(MemoryImage* image);
    // Piece size for an image region within the device limits (GetTextureLimits()).
    static void GetBestTextureDimensions(std::int32_t& width, std::int32_t& height, bool powerOfTwo);
    // The piece grid of an image of the given size.
    static void CreateTextureDimensions(TextureData& data, std::int32_t imageWidth, std::int32_t imageHeight,
                                        bool powerOfTwo);

    // --- state ----------------------------------------------------------------------------------------
    // The last runtime error ("step: name"), empty after every frame that ended normally.
    [[nodiscard]] const std::string& GetLast3DError() const { return mLastError; }
    // The device could not be used at the last frame begin.
    [[nodiscard]] bool IsDeviceLost() const { return mDeviceLost; }
    // The last initialisation failed.
    [[nodiscard]] bool Failed3DStart() const { return mFailedStart; }
    // The device's advice about 3D: the software device supports and recommends it unless
    // told otherwise.
    [[nodiscard]] bool Is3DSupported() const { return mSupported; }
    [[nodiscard]] bool Is3DRecommended() const { return mSupported && mRecommended; }
    void SetRecommendation(bool supported, bool recommended) {
        mSupported = supported;
        mRecommended = recommended;
    }
    [[nodiscard]] bool InScene() const { return mInScene; }
    [[nodiscard]] const std::set<MemoryImage*>& GetTextureRegistry() const { return mImages; }
    [[nodiscard]] std::size_t QueuedVertices() const { return mQueue.size(); }
    // Records a failed device call: the error text becomes "step: name" and is written to the
    // setting "Test3D\\RuntimeError". True for a failure.
    bool RecordRuntimeError(platform::DeviceResult result, const char* step);

    void SetBlendMode(std::int32_t drawMode);
    void SetLinearFilter(bool linear);
    void SetTexture(platform::Surface3D* texture);
    // The batcher: queues triangles, draws everything else at once; vertices are mapped by
    // the display's presentation transform when it is scaled.
    void DrawPrimitive(platform::PrimitiveType type, const D3DVertex* vertices, std::size_t count);

private:
    bool CheckCreateTextures(MemoryImage* image, TextureData* data);
    void CreateTextures(MemoryImage* image, TextureData* data);
    platform::Surface3D* CreateTexturePiece(std::int32_t width, std::int32_t height, std::int32_t format);
    void CopyImageToTexture(platform::Surface3D* texture, MemoryImage* image, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height, std::int32_t format);
    void BltPieces(const Rect& srcRect, const Color& color, const TextureData* data, float x, float y);
    template <class Fn> void ForEachPiece(const TextureData* data, const Rect& srcRect, Fn&& fn);
    void BltTrianglesPieces(const TextureData* data, const TriVertex (*triangles)[3],
                            std::int32_t triangleCount, const Color& color, float x, float y);
    void ClipAndDrawPolygon(const Rect& clipRect, VertexList& polygon);
    void DrawDirect(platform::PrimitiveType type, const D3DVertex* vertices, std::size_t count);
    [[nodiscard]] bool Ready() const { return mDevice != nullptr && mDisplay != nullptr; }

    DDInterface* mDisplay = nullptr;
    platform::Device3D* mDevice = nullptr;
    platform::Surface3D* mDrawSurface = nullptr;
    std::int32_t mWidth = 640;
    std::int32_t mHeight = 480;
    bool mInScene = false;
    bool mWindowed = true;
    std::set<MemoryImage*> mImages;

    std::vector<D3DVertex> mQueue;
    platform::Surface3D* mRememberedTexture = nullptr;
    std::uint32_t mRememberedDestBlend = 0xFFFFFFFFu;
    std::uint32_t mRememberedFilter = 0;
    // Unknown after each frame begin, so that the first filter request of a frame always
    // reaches the device.
    std::optional<bool> mRememberedLinear;
    bool mDeviceLost = false;
    bool mFailedStart = false;
    bool mCopyFailed = false;
    bool mSupported = true;
    bool mRecommended = true;
    std::string mLastError;
};

} // namespace Kit
