// The SDL presenter's one-pass drawing into a window surface, on plain SDL surfaces: no video
// driver or display is needed.

#include "platform/sdl/sdl_frame_sink.h"

#include "platform/raster3d_stretch.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The depth is fixed at 32 bits, which At relies on. The fill is a raw pixel value in the
// surface's own format, not a colour to be mapped. If SDL cannot create the surface, the result is
// null.
SurfacePtr MakeSurface(int w, int h, Uint32 format, Uint32 fill) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    if (s) SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

// SDL gives the pitch in bytes, so it is divided by 4 to step through 32-bit pixels. The mask
// drops the top byte, which is unused in RGB888 and alpha in ARGB8888, so one comparison serves
// both formats.
std::uint32_t At(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] &
           0xFFFFFFu;
}

// An opaque frame with detail in every channel, in a buffer wider than the frame (pitch).
std::vector<std::uint32_t> MakeFrame(int w, int h, int pitch) {
    // The columns from w up to pitch keep this filler, so code that steps rows by the width
    // instead of the pitch reads wrong pixels and fails the comparison.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(pitch) * h, 0x12345678u);
    // Red follows the column, green the row and blue both, so a shifted or swapped read changes
    // the colour. For example, x = 2, y = 3 gives 74, 159 and 6, which is 0xFF4A9F06.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * pitch + x] =
                0xFF000000u | static_cast<std::uint32_t>((x * 37) & 0xFF) << 16 |
                static_cast<std::uint32_t>((y * 53) & 0xFF) << 8 | static_cast<std::uint32_t>((x * y) & 0xFF);
    return px;
}

// What the presenter must show: black everywhere, the frame stretched onto the view by the
// scalar reference of the device's bilinear stretch.
std::vector<std::uint32_t> ReferencePicture(int w, int h, const platform::Rect& view,
                                            const std::vector<std::uint32_t>& frame, int fw, int fh,
                                            int pitch) {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h, 0xFF000000u);
    // The view is passed unclipped even where it reaches past the picture, so the scale stays that
    // of the full view. The final true marks the texels as opaque, so their top byte plays no
    // part.
    platform::BilinearStretch().Draw(platform::RasterPath::Reference, {picture.data(), w, h, w}, view.left,
                                     view.top, view.Width(), view.Height(),
                                     {frame.data(), fw, fh, pitch, true});
    return picture;
}

// Counts every mismatch but reports only the first three: the increment sits behind the &&, so it
// runs for wrong pixels only. The wanted picture has no row padding and must have the target's
// size.
int CountWrong(const SDL_Surface* target, const std::vector<std::uint32_t>& want) {
    int wrong = 0;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            const std::uint32_t expected = want[static_cast<std::size_t>(y) * target->w + x] & 0xFFFFFFu;
            if (At(target, x, y) != expected && ++wrong < 4)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << At(target, x, y)
                              << " instead of " << expected;
        }
    return wrong;
}

struct ViewCase {
    const char* name;
    int w, h;
    platform::Rect view;
    int fw, fh;
};
// Views are left, top, right, bottom, with right and bottom excluded. The first scales 64 x 48 to
// 144 x 108, a factor of 2.25; the second shrinks 128 x 96 to 100 x 75. The last is 80 x 60 but
// starts at (10, 5) on a 60 x 40 surface, so only 50 x 35 of it is visible.
const ViewCase kViews[] = {
    {"fitted full screen", 192, 108, {24, 0, 168, 108}, 64, 48},
    {"shrunk with bars above and below", 100, 100, {0, 12, 100, 87}, 128, 96},
    {"unscaled in the middle", 90, 70, {13, 11, 77, 59}, 64, 48},
    {"whole surface", 64, 48, {0, 0, 64, 48}, 64, 48},
    {"stale view past the surface", 60, 40, {10, 5, 90, 65}, 40, 30},
};

TEST(DrawFrameIntoSurface, IsTheReferenceStretchInsideBlackBars) {
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.name);
        const int pitch = c.fw + 3;
        const std::vector<std::uint32_t> frame = MakeFrame(c.fw, c.fh, pitch);
        // Magenta start pixels make a bar that was never painted black count as wrong.
        SurfacePtr target = MakeSurface(c.w, c.h, SDL_PIXELFORMAT_RGB888, 0x00FF00FFu);
        platform::Rect drawn;
        ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), c.view, frame.data(), c.fw, c.fh, pitch,
                                                   true, {}, &drawn));
        EXPECT_EQ(CountWrong(target.get(), ReferencePicture(c.w, c.h, c.view, frame, c.fw, c.fh, pitch)), 0);
        EXPECT_EQ(drawn, (platform::Rect{0, 0, c.w, c.h})) << "with the bars, the whole surface is new";
    }
}

// A frame drawn whole, then a later frame drawn only where it differs, must leave what the later
// frame drawn whole leaves: every pixel that reads a changed texel is drawn again.
TEST(DrawFrameIntoSurface, DrawingOnlyTheChangedPartEqualsDrawingTheWholeFrame) {
    struct Change {
        const char* name;
        platform::Rect rect;
    };
    for (const ViewCase& c : kViews) {
        // The rectangles depend on the frame size, so they are built per view. Edges and corners
        // are included because filtering clamps there.
        const Change changes[] = {
            {"one pixel in the middle", {c.fw / 2, c.fh / 2, c.fw / 2 + 1, c.fh / 2 + 1}},
            {"top left corner", {0, 0, 3, 2}},
            {"bottom right corner", {c.fw - 2, c.fh - 3, c.fw, c.fh}},
            {"a full row", {0, 7, c.fw, 8}},
            {"a column at the right edge", {c.fw - 1, 0, c.fw, c.fh}},
            {"a block", {5, 9, 21, 17}},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + change.name);
            const int pitch = c.fw + 1;
            const std::vector<std::uint32_t> before = MakeFrame(c.fw, c.fh, pitch);
            std::vector<std::uint32_t> after = before;
            // The sum stays below 2^24 for these frame sizes, so it changes colour bits only and
            // leaves the top byte at 0xFF.
            for (int y = change.rect.top; y < change.rect.bottom; ++y)
                for (int x = change.rect.left; x < change.rect.right; ++x)
                    after[static_cast<std::size_t>(y) * pitch + x] =
                        0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729);
            SurfacePtr target = MakeSurface(c.w, c.h, SDL_PIXELFORMAT_ARGB8888, 0);
            ASSERT_TRUE(
                platform::DrawFrameIntoSurface(target.get(), c.view, before.data(), c.fw, c.fh, pitch, true));
            platform::Rect drawn;
            // Filtering spreads a texel beyond its own scaled area, so the redrawn part must be
            // wider than the scaled rectangle. In the first view, row 7 scales to 15.75 up to 18,
            // which holds the centres of pixel rows 16 and 17, yet rows 15 to 18 all blend it in.
            ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), c.view, after.data(), c.fw, c.fh, pitch,
                                                       false, change.rect, &drawn));
            EXPECT_EQ(CountWrong(target.get(), ReferencePicture(c.w, c.h, c.view, after, c.fw, c.fh, pitch)),
                      0);
            // Redrawing everything would also pass the pixel comparison, so this check is what
            // holds the call to a partial draw.
            EXPECT_LT(static_cast<long>(drawn.Width()) * drawn.Height(), static_cast<long>(c.w) * c.h)
                << "a small change is not the whole surface";
        }
    }
}

// Changes far apart, drawn band by band as the shown frame tells them (the two sides of one band
// apart too), leave what the frame drawn whole leaves.
TEST(DrawFrameIntoSurface, DrawingTheChangedBandsEqualsDrawingTheWholeFrame) {
    constexpr int kFw = 80, kFh = 100, kPitch = 81;
    const platform::Rect view{3, 0, 123, 150};
    const std::vector<std::uint32_t> before = MakeFrame(kFw, kFh, kPitch);
    std::vector<std::uint32_t> after = before;
    // XOR with a nonzero value guarantees that these pixels differ, in all three colour channels.
    // The points include opposite corners, two diagonal neighbours in rows 31 and 32, and changes
    // near the left and right sides.
    for (const platform::Point p :
         {platform::Point{0, 0}, platform::Point{79, 99}, platform::Point{20, 31}, platform::Point{21, 32},
          platform::Point{5, 70}, platform::Point{2, 40}, platform::Point{75, 45}})
        after[static_cast<std::size_t>(p.y) * kPitch + p.x] ^= 0x00405060u;
    // The first Update gives the tracker the old frame, so the second has something to compare the
    // new frame with and can report where they differ.
    platform::ShownFrame shown;
    std::vector<platform::Rect> bands;
    (void)shown.Update(before.data(), kFw, kFh, kPitch, {0, 0, kFw, kFh}, bands);
    (void)shown.Update(after.data(), kFw, kFh, kPitch, {0, 0, kFw, kFh}, bands);
    // With a single rectangle the loop below would be no more than the previous test, so several
    // separate pieces are required.
    ASSERT_GT(bands.size(), 4u);
    SurfacePtr target = MakeSurface(130, 150, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), view, before.data(), kFw, kFh, kPitch, true));
    // Bands are drawn one after another over the old picture. Where filtering makes neighbouring
    // bands touch the same pixels, the later draw must not spoil the earlier one.
    for (const platform::Rect& band : bands)
        ASSERT_TRUE(
            platform::DrawFrameIntoSurface(target.get(), view, after.data(), kFw, kFh, kPitch, false, band));
    EXPECT_EQ(CountWrong(target.get(), ReferencePicture(130, 150, view, after, kFw, kFh, kPitch)), 0);
}

// The frame's top byte means nothing (software drawing leaves it 0): a surface that keeps alpha
// gets opaque pixels.
TEST(DrawFrameIntoSurface, UnscaledIsAnOpaqueCopyAndBarsAreLeftAloneWhenAsked) {
    const int pitch = 40;
    std::vector<std::uint32_t> frame = MakeFrame(32, 24, pitch);
    for (std::uint32_t& p : frame)
        p &= 0xFFFFFFu;
    SurfacePtr target = MakeSurface(40, 30, SDL_PIXELFORMAT_ARGB8888, 0xFF0000FFu);
    const platform::Rect view{4, 3, 36, 27};
    // With the bars flag false and no changed rectangle given, the whole frame is still drawn, but
    // nothing outside the view is touched.
    ASSERT_TRUE(platform::DrawFrameIntoSurface(target.get(), view, frame.data(), 32, 24, pitch, false));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 3 && y < 27;
            // The view has the frame's size, so pixels map one to one: (4, 3) takes frame[0], and
            // (35, 26) takes frame[23 * 40 + 31]. Outside it the blue fill must survive.
            const std::uint32_t want =
                inside ? frame[static_cast<std::size_t>(y - 3) * pitch + (x - 4)] | 0xFF000000u : 0xFF0000FFu;
            // Reads the raw pixel instead of using At, whose mask would hide the alpha byte being
            // tested.
            ASSERT_EQ(static_cast<const std::uint32_t*>(
                          target->pixels)[static_cast<std::size_t>(y) * (target->pitch / 4) + x],
                      want)
                << x << "," << y;
        }
}

TEST(DrawFrameIntoSurface, RefusesWhatItCannotDraw) {
    const std::vector<std::uint32_t> frame = MakeFrame(8, 8, 8);
    // This format is also 32 bits deep but has red and blue swapped, so checking the depth alone
    // would not be enough to refuse it.
    SurfacePtr wrongFormat = MakeSurface(8, 8, SDL_PIXELFORMAT_ABGR8888, 0);
    EXPECT_FALSE(
        platform::DrawFrameIntoSurface(wrongFormat.get(), {0, 0, 8, 8}, frame.data(), 8, 8, 8, true));
    SurfacePtr target = MakeSurface(8, 8, SDL_PIXELFORMAT_RGB888, 0);
    // Right and bottom edges are excluded, so a view starting at (8, 8) shares no pixel with an 8
    // x 8 surface. A view that only partly overhangs, like the stale one above, is still drawn.
    EXPECT_FALSE(platform::DrawFrameIntoSurface(target.get(), {8, 8, 12, 12}, frame.data(), 8, 8, 8, true))
        << "a viewport outside the surface";
    EXPECT_FALSE(platform::DrawFrameIntoSurface(target.get(), {0, 0, 8, 8}, nullptr, 8, 8, 8, true));
}

} // namespace
