#pragma once

// Shows the software 3D device's frames in SDL windows, scaled to fit the window's client
// viewport (bilinear, our own vectorised stretch: raster3d_stretch.h) with black bars around
// it. Install it with platform::SetFrameSink while the window system lives.
//
// Each frame is touched once on our side: without a renderer on the window it is scaled
// straight into the window's surface; when the window already has an accelerated renderer,
// it is uploaded and that renderer scales it. Only the part of a frame that differs from the
// one the window shows is drawn and sent to the window system (an animation in a corner, the
// cursor); the bars are painted only when they may have been spoilt. A frame identical to the
// one shown is not sent again unless the window was exposed since.

#include "platform/frame_sink.h"
#include "platform/window.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class SdlWindowSystem;

// Draws a frame (0x··RRGGBB, opaque, pitch in pixels) into a 32-bit surface of SDL's ARGB8888 or
// RGB888 format: scaled bilinear into `view` (BilinearStretch's pixels; clipped to the surface;
// copied when the sizes agree), with `bars` the rest of the surface black. Only the pixels that
// depend on the frame's rectangle `changed` are drawn (the whole frame when it is empty);
// `drawn`, when given, receives the part of the surface written. False for other surface
// formats or an empty view.
bool DrawFrameIntoSurface(SDL_Surface* target, const Rect& view, const std::uint32_t* pixels, int width,
                          int height, int pitch, bool bars, const Rect& changed = {}, Rect* drawn = nullptr);

class SdlFrameSink final : public FrameSink {
public:
    explicit SdlFrameSink(SdlWindowSystem& windows) : mWindows(windows) {}
    // Destroy it while the window it last presented to still exists.
    ~SdlFrameSink() override;
    SdlFrameSink(const SdlFrameSink&) = delete;
    SdlFrameSink& operator=(const SdlFrameSink&) = delete;

    bool PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                      int pitch) override;
    // Compares with the frame shown only inside `changed` (inside its pieces, when given) when
    // that frame came from the same pixels (the frame before, through this call).
    bool PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                             int pitch, const Rect& changed, std::span<const Rect> pieces) override;
    [[nodiscard]] bool LastFrameUnchanged() const override { return mLastUnchanged; }

private:
    // Compares only inside `within` (the whole frame when it is empty).
    bool Present(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch,
                 std::span<const Rect> within);
    // Destroys the texture while its window still exists; forgets the window.
    void ReleaseWindow();
    bool PresentThroughRenderer(const std::uint32_t* pixels, int width, int height, int pitch,
                                const Rect& view, const Rect& changed);
    // Draws the bands that changed (mBands) into the window's surface and sends those alone.
    bool PresentIntoSurface(const std::uint32_t* pixels, int width, int height, int pitch, const Rect& view);

    SdlWindowSystem& mWindows;
    // The texture belongs to the renderer of the window it was made for; a new window means a
    // new one. SDL objects of a window that is gone are never touched again.
    WindowHandle mHandle = WindowHandle::None;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr; // the window's own accelerated renderer, not ours
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    // The window surface and viewport the bars (and the whole picture) were last drawn for.
    SDL_Surface* mBarsSurface = nullptr;
    Size mBarsSize{};
    Rect mBarsView{};
    // The frame the window shows, and the window's expose count and viewport when it was sent.
    ShownFrame mShown;
    std::vector<Rect> mBands; // the part of the frame being presented that changed, band by band
    std::uint64_t mShownExposes = 0;
    Rect mShownView{};
    bool mLastUnchanged = false;
    // The pixels the frame shown was read from through PresentFrameChanged (null otherwise).
    const std::uint32_t* mShownSource = nullptr;
    int mShownPitch = 0;
};

} // namespace platform
