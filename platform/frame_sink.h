#pragma once

// Where presented frames go. The software 3D device hands every presented frame to the
// current sink: the headless sink keeps the last one readable (and writable as PNG); a real
// back end installs a sink that shows it in its window.

#include "platform/window.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One frame for the window the device was attached to: width × height pixels 0x··RRGGBB,
    // rows from the top, pitch in pixels. The frame is opaque and its top byte means nothing
    // (software drawing leaves it as it likes): a sink that keeps or shows alpha makes it 255.
    // False when the frame could not be shown.
    virtual bool PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                              int pitch) = 0;
    // The same, from the device that presented the frame before it from the same pixels:
    // outside `changed` the frame holds what that one held, and when `pieces` is not empty,
    // outside those rectangles within it too (a ring's two sides, not the middle between them).
    // A sink may take only that part; by default the frame is presented whole.
    virtual bool PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                                     int pitch, const Rect& changed, std::span<const Rect> pieces) {
        (void)changed;
        (void)pieces;
        return PresentFrame(window, pixels, width, height, pitch);
    }
    // Whether the last frame presented held the same pixels as the one before it. A sink that
    // does not compare frames never says so, and the loop then composes every frame it owes.
    [[nodiscard]] virtual bool LastFrameUnchanged() const { return false; }
};

// A copy of a presented frame.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width × height, no padding

    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Keeps the last presented frame (opaque: 0xFFRRGGBB) and counts the frames.
class HeadlessFrameSink final : public FrameSink {
public:
    bool PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                      int pitch) override;
    // Copies only the changed part (the pieces, or the box without them) when the frame kept is
    // the one presented from the same pixels just before (no other frame and no reset in
    // between).
    bool PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                             int pitch, const Rect& changed, std::span<const Rect> pieces) override;
    [[nodiscard]] const Frame& LastFrame() const { return mLast; }
    [[nodiscard]] int PresentCount() const { return mCount; }
    // Forgets the frame and the count.
    void Reset();

private:
    Frame mLast;
    int mCount = 0;
    // The pixels and pitch the kept frame was copied from by the device's route (null after a
    // plain present or a reset).
    const std::uint32_t* mSource = nullptr;
    int mSourcePitch = 0;
};

// The last frame a window was sent, kept to tell which part of the next one differs: a sink
// then sends only that part (an animation in a corner, the cursor) instead of the whole frame.
class ShownFrame {
public:
    // Compares the frame with the one kept and keeps the new one. The result is the smallest
    // rectangle holding every pixel that differs (empty when none does); a frame of another
    // size, or the first one, differs as a whole.
    Rect Update(const std::uint32_t* pixels, int width, int height, int pitch);
    // The same when the frame is known to equal the one kept outside `within`: only that part
    // is compared and kept (a frame of another size is still new as a whole).
    Rect Update(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& within);
    // The same, and `bands` gets the changed part band by band of kBandRows rows (each band's
    // changed rows and the columns that changed in them, top to bottom; a band's columns apart
    // by two blocks of 16 unchanged columns or more are parts of their own, cut at the blocks):
    // a sink that sends those alone does not send the whole box between changes far apart (a
    // sparkle at one side, the pointer at the other, the two sides of a ring). A frame new as a
    // whole is one band.
    static constexpr int kBandRows = 32;
    Rect Update(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& within,
                std::vector<Rect>& bands);
    // The same when the frame equals the one kept outside every rectangle of `within` (apart
    // from each other).
    Rect Update(const std::uint32_t* pixels, int width, int height, int pitch, std::span<const Rect> within,
                std::vector<Rect>& bands);
    // The next frame differs as a whole (what the window shows is no longer known).
    void Forget();

private:
    std::vector<std::uint32_t> mPixels; // width × height, no padding
    std::vector<std::uint8_t> mMarks;   // Update's changed blocks of a band
    std::vector<Rect> mParts;           // Update's parts to compare, cut to the frame
    int mWidth = 0;
    int mHeight = 0;
};

// The sink of the process: the headless one until a back end installs its own. Main thread.
[[nodiscard]] FrameSink& GetFrameSink();
// Null puts the headless sink back. The sink must outlive its installation.
void SetFrameSink(FrameSink* sink);
[[nodiscard]] HeadlessFrameSink& GetHeadlessFrameSink();

// Writes the pixels as an 8-bit RGBA PNG file (through the path resolver). False, with
// nothing left behind but possibly a partial file, when the file cannot be written.
bool WriteArgbPng(const std::string& path, const std::uint32_t* pixels, int width, int height, int pitch);
inline bool WriteFramePng(const std::string& path, const Frame& frame) {
    return WriteArgbPng(path, frame.pixels.data(), frame.width, frame.height, frame.width);
}

} // namespace platform
