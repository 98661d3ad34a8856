// The SDL presenter's one-pass drawing into a window surface, on plain SDL surfaces: no video
// driver or display is needed.

#include "platform/sdl/sdl_frame_sink.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr MakeSurface(int w, int h, Uint32 format, Uint32 fill) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    if (s) SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

std::uint32_t At(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] & 0xFFFFFFu;
}

// An opaque frame with detail in every channel, in a buffer wider than the frame (pitch).
std::vector<std::uint32_t> MakeFrame(int w, int h, int pitch) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(pitch) * h, 0x12345678u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * pitch + x] =
                0xFF000000u | static_cast<std::uint32_t>((x * 37) & 0xFF) << 16 |
                static_cast<std::uint32_t>((y * 53) & 0xFF) << 8 | static_cast<std::uint32_t>((x * y) & 0xFF);
    return px;
}

// What the presenter did before, in three passes: the frame uploaded to a texture, the
// whole window cleared, the texture scaled (linear) into the viewport by SDL's software
// renderer.
SurfacePtr ThreePassReference(int w, int h, const platform::Rect& view, const std::vector<std::uint32_t>& frame,
                              int fw, int fh, int pitch) {
    SurfacePtr target = MakeSurface(w, h, SDL_PIXELFORMAT_RGB888, 0x00FF00FFu);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
    if (!renderer) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_UpdateTexture(texture, nullptr, frame.data(), pitch * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect to{view.left, view.top, view.Width(), view.Height()};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return target;
}

TEST(DrawFrameIntoSurface, MatchesTheThreePassPresentPixelForPixel) {
    struct Case { const char* name; int w, h; platform::Rect view; int fw, fh; };
    const Case cases[] = {
        {"fitted full screen", 192, 108, {24, 0, 168, 108}, 64, 48},
        {"shrunk with bars above and below", 100, 100, {0, 12, 100, 87}, 128, 96},
        {"unscaled in the middle", 90, 70, {13, 11, 77, 59}, 64, 48},
        {"whole surface", 64, 48, {0, 0, 64, 48}, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pitch = c.fw + 3;
        const std::vector<std::uint32_t> frame = MakeFrame(c.fw, c.fh, pitch);
        SurfacePtr reference = ThreePassReference(c.w, c.h, c.view, frame, c.fw, c.fh, pitch);
        ASSERT_NE(reference, nullptr);
        SurfacePtr target = MakeSurface(c.w, c.h, SDL_PIXELFORMAT_RGB888, 0x00FF00FFu);
        ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), c.view, frame.data(), c.fw, c.fh, pitch, true));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (At(target.get(), x, y) != At(reference.get(), x, y) && ++wrong < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << At(target.get(), x, y)
                                  << " instead of " << At(reference.get(), x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawFrameIntoSurface, UnscaledIsACopyAndBarsAreLeftAloneWhenAsked) {
    const int pitch = 40;
    const std::vector<std::uint32_t> frame = MakeFrame(32, 24, pitch);
    SurfacePtr target = MakeSurface(40, 30, SDL_PIXELFORMAT_ARGB8888, 0xFF0000FFu);
    const platform::Rect view{4, 3, 36, 27};
    ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), view, frame.data(), 32, 24, pitch, false));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 3 && y < 27;
            const std::uint32_t want =
                inside ? frame[static_cast<std::size_t>(y - 3) * pitch + (x - 4)] & 0xFFFFFFu : 0x0000FFu;
            ASSERT_EQ(At(target.get(), x, y), want) << x << "," << y;
        }
}

TEST(DrawFrameIntoSurface, RefusesWhatItCannotDraw) {
    const std::vector<std::uint32_t> frame = MakeFrame(8, 8, 8);
    SurfacePtr wrongFormat = MakeSurface(8, 8, SDL_PIXELFORMAT_ABGR8888, 0);
    EXPECT_FALSE(platform::DrawFrameIntoSurface(wrongFormat.get(), {0, 0, 8, 8}, frame.data(), 8, 8, 8, true));
    SurfacePtr target = MakeSurface(8, 8, SDL_PIXELFORMAT_RGB888, 0);
    EXPECT_FALSE(platform::DrawFrameIntoSurface(target.get(), {8, 8, 12, 12}, frame.data(), 8, 8, 8, true))
        << "a viewport outside the surface";
    EXPECT_FALSE(platform::DrawFrameIntoSurface(target.get(), {0, 0, 8, 8}, nullptr, 8, 8, 8, true));
}

} // namespace
