/*
 * Gives images their shared bookkeeping and the fallback behaviour of a drawing destination.
 * Outlines and scan lines are reduced to the virtual FillRect, so a subclass that overrides just
 * that gets both; the other drawing operations do nothing here. Pixel changes notify a
 * process-wide watcher and then take a fresh serial, and the destructor reports registered images
 * to a process-wide handler.
 */
#include "render/graphics/image.h"

#include <atomic>

namespace Kit {

namespace {

std::atomic<ImageForgetHandler> gImageForgetHandler{nullptr};

} // namespace

void SetImageForgetHandler(ImageForgetHandler handler) {
    gImageForgetHandler.store(handler);
}

namespace {
// The counter starts at 0 and the first serial handed out is 1, so 0 never names any content.
std::atomic<std::uint64_t> gContentSerial{0};
std::atomic<ImageTouchWatcher> gTouchWatcher{nullptr};
} // namespace

void SetImageTouchWatcher(ImageTouchWatcher watcher) {
    // Release here pairs with the acquire in ContentTouched: a thread that sees the watcher also
    // sees what was written before it was installed.
    gTouchWatcher.store(watcher, std::memory_order_release);
}

std::uint64_t Image::NextContentSerial() {
    return gContentSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Image::ContentChanged() {
    // The watcher runs while the image still carries its old serial.
    ContentTouched();
    mContentSerial = NextContentSerial();
}

void Image::ContentTouched() const {
    if (const ImageTouchWatcher watcher = gTouchWatcher.load(std::memory_order_acquire)) watcher(this);
}

Image* GetEmptyImage() {
    static Image emptyImage;
    return &emptyImage;
}

// The serial is not in this list, so its default initialiser gives the copy a new one.
Image::Image(const Image& other)
    : boost::basic_counted(other), mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows),
      mNumCols(other.mNumCols),
      mAnimInfo(other.mAnimInfo ? std::make_unique<AnimInfo>(*other.mAnimInfo) : nullptr) {}

Image::~Image() {
    mAnimInfo.reset();
    if (mRegistered && !mFilePath.empty()) {
        // Subclass parts are already destroyed and the animation is released, but mFilePath is
        // still valid for the handler. A single load makes the test and the call use the same
        // pointer.
        if (const ImageForgetHandler handler = gImageForgetHandler.load()) handler(this);
    }
}

Rect Image::GetCelRect(std::int32_t row, std::int32_t column) const {
    const std::int32_t celWidth = GetCelWidth();
    // Integer division can leave pixels over: a 100 × 60 image with 3 columns and 2 rows has 33 ×
    // 30 cels, and cel (1, 2) is at (66, 30). Neither index is range-checked.
    const std::int32_t celHeight = GetCelHeight();
    return {column * celWidth, row * celHeight, celWidth, celHeight};
}

void Image::CopyCelLayout(const Image* other) {
    mNumRows = other->mNumRows;
    mNumCols = other->mNumCols;
    mAnimInfo = other->mAnimInfo ? std::make_unique<AnimInfo>(*other->mAnimInfo) : nullptr;
}

bool Image::PolyFill3D(const Point*, std::int32_t, const Rect*, const Color&, std::int32_t, std::int32_t,
                       std::int32_t, bool) {
    return false;
}

void Image::FillRect(const Rect&, const Color&, std::int32_t) {}

void Image::DrawRect(const Rect& rect, const Color& color, std::int32_t drawMode) {
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    // The sides leave out the corner rows, so additive drawing does not light the corners twice.
    // For (10, 20, 5, 3) the rows are at y 20 and 23, and the sides cover 21 and 22.
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, std::int32_t) {}

void Image::DrawLineAA(double, double, double, double, const Color&, std::int32_t) {}

void Image::FillScanLines(const Span* spans, std::int32_t spanCount, const Color& color,
                          std::int32_t drawMode) {
    for (std::int32_t i = 0; i < spanCount; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const Span*, std::int32_t, const Color&, std::int32_t,
                                      const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t) {}

void Image::Blt(Image*, std::int32_t, std::int32_t, const Rect&, const Color&, std::int32_t) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, std::int32_t) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, std::int32_t, double,
                       float, float) {}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, std::int32_t, bool) {}

void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, std::int32_t,
                      const Rect&, bool) {}

void Image::BltTrianglesTex(Image*, const TriVertex (*)[3], std::int32_t, const Rect&, const Color&,
                            std::int32_t, float, float, bool) {}

void Image::BltMirror(Image*, std::int32_t, std::int32_t, const Rect&, const Color&, std::int32_t) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, std::int32_t,
                             bool) {}

} // namespace Kit
