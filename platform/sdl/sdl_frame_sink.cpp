#include "platform/sdl/sdl_frame_sink.h"

#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Paints the parts of the surface outside `view` black (view already inside the surface).
void FillBars(SDL_Surface* target, const Rect& view) {
    const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect bars[4] = {
        {0, 0, target->w, view.top},                                           // above
        {0, view.bottom, target->w, target->h - view.bottom},                  // below
        {0, view.top, view.left, view.Height()},                               // left
        {view.right, view.top, target->w - view.right, view.Height()},         // right
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
}

} // namespace

bool DrawFrameIntoSurface(SDL_Surface* target, const Rect& view, const std::uint32_t* pixels, int width,
                          int height, int pitch, bool bars) {
    if (!target || !pixels || width <= 0 || height <= 0) return false;
    const Uint32 format = target->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    // The viewport lies inside the window's drawable; a stale one (the window shrank since)
    // is clipped rather than written past the surface.
    const Rect inside{std::clamp(view.left, 0, target->w), std::clamp(view.top, 0, target->h),
                      std::clamp(view.right, 0, target->w), std::clamp(view.bottom, 0, target->h)};
    if (inside.Width() <= 0 || inside.Height() <= 0) return false;

    // The frame as a surface of the target's format, without a copy: both formats keep
    // red, green and blue in the same bytes, and the frame is opaque.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> source(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32, pitch * 4, format));
    if (!source) return false;
    if (bars) FillBars(target, inside);
    SDL_Rect to{view.left, view.top, view.Width(), view.Height()};
    if (inside.left != view.left || inside.top != view.top || inside.right != view.right ||
        inside.bottom != view.bottom) {
        return SDL_BlitScaled(source.get(), nullptr, target, &to) == 0;
    }
    if (to.w == width && to.h == height) {
        // Unscaled: a plain copy of the rows.
        if (SDL_LockSurface(target) != 0) return false;
        auto* out = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::size_t>(to.y) * target->pitch +
                    static_cast<std::size_t>(to.x) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * target->pitch,
                        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch),
                        static_cast<std::size_t>(width) * 4);
        SDL_UnlockSurface(target);
        return true;
    }
    return SDL_SoftStretchLinear(source.get(), nullptr, target, &to) == 0;
}

SdlFrameSink::~SdlFrameSink() { ReleaseWindow(); }

void SdlFrameSink::ReleaseWindow() {
    if (mWindow && mWindows.NativeWindow(mHandle) == mWindow && mTexture) SDL_DestroyTexture(mTexture);
    mHandle = WindowHandle::None;
    mWindow = nullptr;
    mRenderer = nullptr;
    mTexture = nullptr;
    mBarsSurface = nullptr;
    mShown.clear();
    mShownWidth = mShownHeight = 0;
}

bool SdlFrameSink::SameAsShown(const std::uint32_t* pixels, int width, int height, int pitch) {
    const std::size_t row = static_cast<std::size_t>(width);
    bool same = width == mShownWidth && height == mShownHeight;
    for (int y = 0; same && y < height; ++y)
        same = std::memcmp(mShown.data() + static_cast<std::size_t>(y) * row,
                           pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch), row * 4) == 0;
    if (same) return true;
    mShown.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(mShown.data() + static_cast<std::size_t>(y) * row,
                    pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch), row * 4);
    mShownWidth = width;
    mShownHeight = height;
    return false;
}

bool SdlFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch) {
    mLastUnchanged = false;
    SDL_Window* native = mWindows.NativeWindow(window);
    if (!native || !pixels || width <= 0 || height <= 0) return false;
    if (window != mHandle || native != mWindow) {
        ReleaseWindow();
        mHandle = window;
        mWindow = native;
    }
    const Rect view = mWindows.Viewport(window);
    if (view.Width() <= 0 || view.Height() <= 0) return false;

    // A frame the window already shows, not spoilt since by an expose or a new viewport,
    // needs no second trip to the window system (the once-a-second present of a still scene).
    const std::uint64_t exposes = mWindows.ExposeCount();
    const bool unchangedWindow = exposes == mShownExposes && view == mShownView;
    mShownExposes = exposes;
    mShownView = view;
    mLastUnchanged = SameAsShown(pixels, width, height, pitch);
    if (mLastUnchanged && unchangedWindow) return true;

    // The game's window is the only one: an accelerated renderer is used when the window has
    // one, never made for it, since SDL would replace the window with one fit for its context.
    SDL_Renderer* renderer = SDL_GetRenderer(native);
    if (renderer) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
            if (renderer != mRenderer) {
                if (mTexture) SDL_DestroyTexture(mTexture);
                mTexture = nullptr;
                mRenderer = renderer;
            }
            const bool shown = PresentThroughRenderer(pixels, width, height, pitch, view);
            if (!shown) mShownWidth = 0;
            return shown;
        }
    }
    const bool shown = PresentIntoSurface(pixels, width, height, pitch, view);
    if (!shown) mShownWidth = 0;
    return shown;
}

bool SdlFrameSink::PresentThroughRenderer(const std::uint32_t* pixels, int width, int height, int pitch,
                                          const Rect& view) {
    if (!mTexture || width != mWidth || height != mHeight) {
        if (mTexture) SDL_DestroyTexture(mTexture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        mWidth = width;
        mHeight = height;
        if (!mTexture) return false;
        SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeLinear);
    }
    if (SDL_UpdateTexture(mTexture, nullptr, pixels, pitch * 4) != 0) return false;
    // An accelerated back buffer holds nothing certain after a present: the bars are drawn
    // every time, the picture's own area never cleared.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(mRenderer, &w, &h) != 0) return false;
    const SDL_Rect bars[4] = {
        {0, 0, w, view.top},
        {0, view.bottom, w, h - view.bottom},
        {0, view.top, view.left, view.Height()},
        {view.right, view.top, w - view.right, view.Height()},
    };
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(mRenderer, &bar);
    const SDL_Rect target{view.left, view.top, view.Width(), view.Height()};
    SDL_RenderCopy(mRenderer, mTexture, nullptr, &target);
    SDL_RenderPresent(mRenderer);
    return true;
}

bool SdlFrameSink::PresentIntoSurface(const std::uint32_t* pixels, int width, int height, int pitch,
                                      const Rect& view) {
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    if (!surface) return false;
    // A new window surface (the window was resized) or viewport holds no bars yet.
    const bool bars = surface != mBarsSurface || surface->w != mBarsSize.width || surface->h != mBarsSize.height ||
                      !(view == mBarsView);
    if (!DrawFrameIntoSurface(surface, view, pixels, width, height, pitch, bars)) return false;
    mBarsSurface = surface;
    mBarsSize = {surface->w, surface->h};
    mBarsView = view;
    return SDL_UpdateWindowSurface(mWindow) == 0;
}

} // namespace platform
