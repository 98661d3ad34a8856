#include "platform/sdl/sdl_frame_sink.h"

#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

namespace platform {

SdlFrameSink::~SdlFrameSink() {
    // Only a texture whose renderer still exists can be destroyed; SDL drops the others with
    // their renderer.
    if (mTexture && mWindow && SDL_GetRenderer(mWindow) == mRenderer) SDL_DestroyTexture(mTexture);
}

bool SdlFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) {
    SDL_Window* native = mWindows.NativeWindow(window);
    if (!native || !pixels || width <= 0 || height <= 0) return false;
    SDL_Renderer* renderer = SDL_GetRenderer(native);
    if (!renderer) {
        renderer = SDL_CreateRenderer(native, -1, 0);
        if (!renderer) return false;
    }
    if (native != mWindow || renderer != mRenderer) {
        mTexture = nullptr; // went with the old renderer
        mWindow = native;
        mRenderer = renderer;
    }
    if (!mTexture || width != mWidth || height != mHeight) {
        if (mTexture) SDL_DestroyTexture(mTexture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        mTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        mWidth = width;
        mHeight = height;
        if (!mTexture) return false;
    }
    if (SDL_UpdateTexture(mTexture, nullptr, pixels, pitch * 4) != 0) return false;
    const Rect view = mWindows.Viewport(window);
    const SDL_Rect target{view.left, view.top, view.Width(), view.Height()};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, mTexture, nullptr, view.Width() > 0 && view.Height() > 0 ? &target : nullptr);
    SDL_RenderPresent(renderer);
    return true;
}

} // namespace platform
