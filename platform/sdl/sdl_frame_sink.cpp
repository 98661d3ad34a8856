#include "platform/sdl/sdl_frame_sink.h"

#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

namespace platform {

SdlFrameSink::~SdlFrameSink() { ReleaseRenderer(); }

void SdlFrameSink::ReleaseRenderer() {
    if (mWindow && mWindows.NativeWindow(mHandle) == mWindow) {
        if (mTexture) SDL_DestroyTexture(mTexture);
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
    }
    mHandle = WindowHandle::None;
    mWindow = nullptr;
    mRenderer = nullptr;
    mTexture = nullptr;
}

bool SdlFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) {
    SDL_Window* native = mWindows.NativeWindow(window);
    if (!native || !pixels || width <= 0 || height <= 0) return false;
    if (window != mHandle || native != mWindow) {
        ReleaseRenderer();
        mHandle = window;
        mWindow = native;
    }
    if (!mRenderer) {
        // The frame is made on the processor; SDL's software renderer shows it through the
        // window's own surface. An accelerated renderer would make SDL replace the window with
        // one fit for its context (and open a probing window besides): the window the game
        // made is the only one.
        mRenderer = SDL_GetRenderer(native);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(native, -1, SDL_RENDERER_SOFTWARE);
        if (!mRenderer) return false;
    }
    if (!mTexture || width != mWidth || height != mHeight) {
        if (mTexture) SDL_DestroyTexture(mTexture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        mWidth = width;
        mHeight = height;
        if (!mTexture) return false;
    }
    if (SDL_UpdateTexture(mTexture, nullptr, pixels, pitch * 4) != 0) return false;
    const Rect view = mWindows.Viewport(window);
    const SDL_Rect target{view.left, view.top, view.Width(), view.Height()};
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, nullptr, view.Width() > 0 && view.Height() > 0 ? &target : nullptr);
    SDL_RenderPresent(mRenderer);
    return true;
}

} // namespace platform
