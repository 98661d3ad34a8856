#pragma once

// The base of every drawable picture. A Kit::Graphics draws onto an image through the
// virtual drawing operations below (their order is the interface's slot order); the base
// versions do nothing, or reduce one primitive to another, so a destination that lacks a
// primitive silently ignores it.

#include "base/basic_counted.h"
#include "base/color.h"
#include "base/geometry.h"
#include "base/matrix3.h"
#include "render/graphics/anim_info.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

// One horizontal run of pixels for the scan-line fills, in this field order.
struct Span {
    std::int32_t mY = 0;
    std::int32_t mX = 0;
    std::int32_t mWidth = 0;
};

// Shared through boost::intrusive_ptr; created with a use count of 0.
class Image : public boost::basic_counted {
public:
    Image() = default;
    // Copies the size, the cel grid and (deeply) the animation; the copy has no path, clear
    // flags and no holders, so destroying it never touches the application's registry.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    // Deletes the animation and, for an image registered by name, asks the application to
    // drop its path from the registry.
    ~Image() override;

    [[nodiscard]] std::int32_t GetWidth() const { return mWidth; }
    [[nodiscard]] std::int32_t GetHeight() const { return mHeight; }
    // Cel size: the image divided by the grid (integer division).
    [[nodiscard]] std::int32_t GetCelWidth() const { return mNumCols > 0 ? mWidth / mNumCols : mWidth; }
    [[nodiscard]] std::int32_t GetCelHeight() const { return mNumRows > 0 ? mHeight / mNumRows : mHeight; }
    // The rectangle of cel (row, column) of the grid.
    [[nodiscard]] Rect GetCelRect(std::int32_t row, std::int32_t column) const;

    // Takes the other image's cel grid and a deep copy of its animation (or none).
    void CopyCelLayout(const Image* other);

    // Slots 1 to 16. Colours and rectangles are passed by reference; draw mode 0 is normal,
    // 1 additive. Source images get their drawn flag set by the concrete overrides.
    // Returns false: the base does not fill polygons.
    virtual bool PolyFill3D(const Point* vertices, std::int32_t vertexCount, const Rect* clipRect,
                            const Color& color, std::int32_t drawMode, std::int32_t tx, std::int32_t ty,
                            bool convex);
    virtual void FillRect(const Rect& rect, const Color& color, std::int32_t drawMode);
    // The outline covers (width + 1) × (height + 1) pixels, drawn as four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, std::int32_t drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                          std::int32_t drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                            std::int32_t drawMode);
    // One FillRect per span, one pixel high.
    virtual void FillScanLines(const Span* spans, std::int32_t spanCount, const Color& color,
                               std::int32_t drawMode);
    virtual void FillScanLinesWithCoverage(const Span* spans, std::int32_t spanCount, const Color& color,
                                           std::int32_t drawMode, const std::uint8_t* coverage,
                                           std::int32_t coverX, std::int32_t coverY, std::int32_t coverWidth,
                                           std::int32_t coverHeight);
    virtual void Blt(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect, const Color& color,
                     std::int32_t drawMode);
    virtual void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, std::int32_t drawMode);
    // (x, y) is where the source rectangle's top-left corner lands at angle 0; the centre is
    // relative to that corner. The angle is in radians.
    virtual void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, std::int32_t drawMode, double angle, float centerX,
                            float centerY);
    virtual void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, std::int32_t drawMode, bool fastStretch);
    virtual void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                           const Color& color, std::int32_t drawMode, const Rect& srcRect, bool blend);
    // Three corners per triangle.
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                                 const Rect& clipRect, const Color& color, std::int32_t drawMode, float tx,
                                 float ty, bool blend);
    virtual void BltMirror(Image* src, std::int32_t x, std::int32_t y, const Rect& srcRect,
                           const Color& color, std::int32_t drawMode);
    virtual void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                  const Color& color, std::int32_t drawMode, bool fastStretch);

    // A number no picture content ever had before: given when the image is made and again at
    // every change of its pixels or of how they draw (ContentChanged). Two draws of an image
    // with the same serial draw the same pixels; the screen's memo of still layers
    // (render/display/screen_memo.h) relies on it.
    [[nodiscard]] std::uint64_t ContentSerial() const { return mContentSerial; }
    // The pixels changed, or are about to (called before any write where the writer can, and
    // after it): a new serial, and the touch watcher is told first.
    void ContentChanged();
    // The pixels are about to be reached through a pointer (read or written): the touch watcher
    // is told, so that drawing put off with this image happens before.
    void ContentTouched() const;

    // Set by the application's image registry when it registers the image under mFilePath.
    bool mRegistered = false;
    // Set by the concrete images when this image is the source of a blit.
    bool mDrawn = false;
    // The file the image was loaded from.
    std::string mFilePath;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    // Cel grid of the image strip.
    std::int32_t mNumRows = 1;
    std::int32_t mNumCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;

private:
    std::uint64_t mContentSerial = NextContentSerial();
    [[nodiscard]] static std::uint64_t NextContentSerial();
};

// Told (on the thread that touches it) whenever an image's pixels are about to be reached or
// changed; installed by the screen's memo while it holds draws back. Null: nobody is told.
using ImageTouchWatcher = void (*)(const Image* image);
void SetImageTouchWatcher(ImageTouchWatcher watcher);

// The application object installs this to hear of the death of an image registered by name
// (mRegistered set, mFilePath not empty), and removes the path under its own lock. Without a
// handler nothing is told. The handler must not throw.
using ImageForgetHandler = void (*)(Image* image);
void SetImageForgetHandler(ImageForgetHandler handler);

// The 0 × 0 image that exists for the whole run; a drawing context without a destination
// draws onto it. Not counted: never put it into an intrusive handle.
[[nodiscard]] Image* GetEmptyImage();

} // namespace Kit
