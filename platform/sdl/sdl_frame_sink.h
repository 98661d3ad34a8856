#pragma once

// Shows the software 3D device's frames in SDL windows: each frame is uploaded to a streaming
// texture and drawn into the window's client viewport (scaled to fit, black bars around).
// Install it with platform::SetFrameSink while the window system lives.

#include "platform/frame_sink.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class SdlWindowSystem;

class SdlFrameSink final : public FrameSink {
public:
    explicit SdlFrameSink(SdlWindowSystem& windows) : mWindows(windows) {}
    // Destroy it while the window it last presented to still exists.
    ~SdlFrameSink() override;
    SdlFrameSink(const SdlFrameSink&) = delete;
    SdlFrameSink& operator=(const SdlFrameSink&) = delete;

    bool PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) override;

private:
    // Destroys the texture and the renderer while their window still exists.
    void ReleaseRenderer();

    SdlWindowSystem& mWindows;
    // The renderer and texture belong to the window they were made for; a new window means new
    // ones. SDL objects of a window that is gone are never touched again.
    WindowHandle mHandle = WindowHandle::None;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace platform
