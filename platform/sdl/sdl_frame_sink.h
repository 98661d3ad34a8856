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
    ~SdlFrameSink() override;
    SdlFrameSink(const SdlFrameSink&) = delete;
    SdlFrameSink& operator=(const SdlFrameSink&) = delete;

    bool PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) override;

private:
    SdlWindowSystem& mWindows;
    // The texture belongs to the renderer of the window it was made for; a new window (or a
    // new renderer) means a new texture.
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace platform
