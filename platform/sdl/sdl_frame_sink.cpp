#include "platform/sdl/sdl_frame_sink.h"

#include "platform/raster3d_stretch.h"
#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

[[nodiscard]] Rect Intersect(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return r.left < r.right && r.top < r.bottom ? r : Rect{};
}

// Paints the parts of the surface outside `view` black (view already inside the surface).
void FillBars(SDL_Surface* target, const Rect& view) {
    const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect bars[4] = {
        {0, 0, target->w, view.top},                                   // above
        {0, view.bottom, target->w, target->h - view.bottom},          // below
        {0, view.top, view.left, view.Height()},                       // left
        {view.right, view.top, target->w - view.right, view.Height()}, // right
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
}

} // namespace

bool DrawFrameIntoSurface(SDL_Surface* target, const Rect& view, const std::uint32_t* pixels, int width,
                          int height, int pitch, bool bars, const Rect& changed, Rect* drawn) {
    if (drawn) *drawn = Rect{};
    if (!target || !pixels || width <= 0 || height <= 0 || pitch < width) return false;
    const Uint32 format = target->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    // The viewport lies inside the window's drawable; a stale one (the window shrank since)
    // is clipped rather than written past the surface.
    const Rect inside = Intersect(view, Rect{0, 0, target->w, target->h});
    if (inside.Width() <= 0 || inside.Height() <= 0) return false;
    const Rect whole{0, 0, width, height};
    const Rect part = changed.Width() > 0 && changed.Height() > 0 ? Intersect(changed, whole) : whole;

    // Both surface formats keep red, green and blue in the same bytes as the frame; every pixel
    // written is opaque whatever the frame's top byte holds.
    Rect out;
    if (view.Width() == width && view.Height() == height) {
        out = Intersect(
            Rect{view.left + part.left, view.top + part.top, view.left + part.right, view.top + part.bottom},
            inside);
    } else {
        const StretchSpan across = StretchedSpan(part.left, part.right, width, view.left, view.Width());
        const StretchSpan down = StretchedSpan(part.top, part.bottom, height, view.top, view.Height());
        out = Intersect(Rect{across.first, down.first, across.end, down.end}, inside);
    }
    if (bars) FillBars(target, inside);
    if (out.Width() > 0 && out.Height() > 0) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        const auto surfacePitch = static_cast<std::size_t>(target->pitch) / 4;
        std::uint32_t* at = static_cast<std::uint32_t*>(target->pixels) +
                            static_cast<std::size_t>(out.top) * surfacePitch +
                            static_cast<std::size_t>(out.left);
        if (view.Width() == width && view.Height() == height) {
            // Unscaled: a plain copy of the rows, made opaque where the surface keeps alpha.
            const bool alpha = format == SDL_PIXELFORMAT_ARGB8888;
            for (int y = out.top; y < out.bottom; ++y) {
                std::uint32_t* to = at + static_cast<std::size_t>(y - out.top) * surfacePitch;
                const std::uint32_t* from =
                    pixels + static_cast<std::size_t>(y - view.top) * static_cast<std::size_t>(pitch) +
                    (out.left - view.left);
                if (alpha) {
                    for (int x = 0; x < out.Width(); ++x)
                        to[x] = from[x] | 0xFF000000u;
                } else {
                    std::memcpy(to, from, static_cast<std::size_t>(out.Width()) * 4);
                }
            }
        } else {
            // The stretch keeps its column tables per size: one per thread, reused every frame.
            thread_local BilinearStretch stretch;
            const PixelView region{at, out.Width(), out.Height(), static_cast<int>(surfacePitch)};
            stretch.Draw(region, view.left - out.left, view.top - out.top, view.Width(), view.Height(),
                         TexelView{pixels, width, height, pitch, true});
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    if (drawn) *drawn = bars ? Rect{0, 0, target->w, target->h} : out;
    return true;
}

SdlFrameSink::~SdlFrameSink() {
    ReleaseWindow();
}

void SdlFrameSink::ReleaseWindow() {
    if (mWindow && mWindows.NativeWindow(mHandle) == mWindow && mTexture) SDL_DestroyTexture(mTexture);
    mHandle = WindowHandle::None;
    mWindow = nullptr;
    mRenderer = nullptr;
    mTexture = nullptr;
    mBarsSurface = nullptr;
    mShown.Forget();
}

bool SdlFrameSink::PresentFrame(WindowHandle window, const std::uint32_t* pixels, int width, int height,
                                int pitch) {
    mShownSource = nullptr;
    return Present(window, pixels, width, height, pitch, {});
}

bool SdlFrameSink::PresentFrameChanged(WindowHandle window, const std::uint32_t* pixels, int width,
                                       int height, int pitch, const Rect& changed,
                                       std::span<const Rect> pieces) {
    const bool sameSource = pixels != nullptr && pixels == mShownSource && pitch == mShownPitch;
    mShownSource = nullptr;
    const std::span<const Rect> within = pieces.empty() ? std::span<const Rect>(&changed, 1) : pieces;
    const bool shown =
        Present(window, pixels, width, height, pitch, sameSource ? within : std::span<const Rect>());
    if (shown) {
        mShownSource = pixels;
        mShownPitch = pitch;
    }
    return shown;
}

bool SdlFrameSink::Present(WindowHandle window, const std::uint32_t* pixels, int width, int height, int pitch,
                           std::span<const Rect> within) {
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
    // needs no second trip to the window system (the once-a-second present of a still scene);
    // otherwise only the part that differs is sent, or the whole frame when the window's
    // picture may be spoilt.
    const std::uint64_t exposes = mWindows.ExposeCount();
    const bool unchangedWindow = exposes == mShownExposes && view == mShownView;
    mShownExposes = exposes;
    mShownView = view;
    const Rect whole{0, 0, width, height};
    Rect changed = mShown.Update(pixels, width, height, pitch,
                                 within.empty() ? std::span<const Rect>(&whole, 1) : within, mBands);
    mLastUnchanged = changed.Width() <= 0;
    if (mLastUnchanged && unchangedWindow) return true;
    if (!unchangedWindow) {
        changed = Rect{0, 0, width, height};
        mBands.assign(1, changed);
    }

    // The game's window is the only one: an accelerated renderer is used when the window has
    // one, never made for it, since SDL would replace the window with one fit for its context.
    bool shown = false;
    SDL_Renderer* renderer = SDL_GetRenderer(native);
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
        if (renderer != mRenderer) {
            if (mTexture) SDL_DestroyTexture(mTexture);
            mTexture = nullptr;
            mRenderer = renderer;
        }
        shown = PresentThroughRenderer(pixels, width, height, pitch, view, changed);
    } else {
        shown = PresentIntoSurface(pixels, width, height, pitch, view);
    }
    // What the window shows after a failure is unknown: the next frame goes whole.
    if (!shown) {
        mShown.Forget();
        mShownSource = nullptr;
    }
    return shown;
}

bool SdlFrameSink::PresentThroughRenderer(const std::uint32_t* pixels, int width, int height, int pitch,
                                          const Rect& view, const Rect& changed) {
    Rect upload = changed;
    if (!mTexture || width != mWidth || height != mHeight) {
        upload = Rect{0, 0, width, height};
        if (mTexture) SDL_DestroyTexture(mTexture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Without alpha: the frame's top byte means nothing, and the texture is copied, not blended.
        mTexture =
            SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        mWidth = width;
        mHeight = height;
        if (!mTexture) return false;
        SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeLinear);
    }
    const SDL_Rect area{upload.left, upload.top, upload.Width(), upload.Height()};
    const std::uint32_t* first =
        pixels + static_cast<std::size_t>(upload.top) * static_cast<std::size_t>(pitch) + upload.left;
    if (SDL_UpdateTexture(mTexture, &area, first, pitch * 4) != 0) return false;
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
    // A new window surface (the window was resized) or viewport holds no bars and no picture
    // yet.
    const bool fresh = surface != mBarsSurface || surface->w != mBarsSize.width ||
                       surface->h != mBarsSize.height || !(view == mBarsView);
    if (fresh) mBands.assign(1, Rect{0, 0, width, height});
    // Each band stretched on its own: window rows next to a band's edge may be drawn by both
    // bands, with the same pixels.
    std::vector<SDL_Rect> areas;
    areas.reserve(mBands.size());
    for (const Rect& band : mBands) {
        Rect drawn;
        if (!DrawFrameIntoSurface(surface, view, pixels, width, height, pitch, fresh, band, &drawn))
            return false;
        if (drawn.Width() > 0 && drawn.Height() > 0)
            areas.push_back(SDL_Rect{drawn.left, drawn.top, drawn.Width(), drawn.Height()});
    }
    mBarsSurface = surface;
    mBarsSize = {surface->w, surface->h};
    mBarsView = view;
    if (areas.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(mWindow, areas.data(), static_cast<int>(areas.size())) == 0;
}

} // namespace platform
