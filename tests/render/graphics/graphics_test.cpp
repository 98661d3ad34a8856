// The drawing context: what it hands to the destination (recorded), and what every primitive
// draws onto a memory image, compared with reviewed reference pictures.
#include "render/graphics/graphics.h"

#include "base/matrix3.h"
#include "base/transform2d.h"
#include "render/graphics/image.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include "swrender/sw_tri.h"
#include "tests/render/reference_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::Rect;

// Records every call the context makes, one line each.
class Recorder : public Kit::Image {
public:
    Recorder(int w, int h) {
        mWidth = w;
        mHeight = h;
    }
    static std::string R(const Rect& r) {
        std::ostringstream s;
        s << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight;
        return s.str();
    }
    void FillRect(const Rect& r, const Color&, std::int32_t mode) override {
        Add("FillRect " + R(r) + " m" + std::to_string(mode));
    }
    void DrawRect(const Rect& r, const Color&, std::int32_t) override { Add("DrawRect " + R(r)); }
    void DrawLine(double x0, double y0, double x1, double y1, const Color&, std::int32_t) override {
        std::ostringstream s;
        s << "DrawLine " << x0 << "," << y0 << "," << x1 << "," << y1;
        Add(s.str());
    }
    void Blt(Image*, std::int32_t x, std::int32_t y, const Rect& src, const Color&, std::int32_t) override {
        Add("Blt " + std::to_string(x) + "," + std::to_string(y) + " " + R(src));
    }
    void BltMirror(Image*, std::int32_t x, std::int32_t y, const Rect& src, const Color&,
                   std::int32_t) override {
        Add("BltMirror " + std::to_string(x) + "," + std::to_string(y) + " " + R(src));
    }
    void StretchBlt(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color&, std::int32_t,
                    bool fast) override {
        Add("StretchBlt " + R(dest) + " " + R(src) + " " + R(clip) + (fast ? " fast" : ""));
    }
    void StretchBltMirror(Image*, const Rect& dest, const Rect& src, const Rect&, const Color&, std::int32_t,
                          bool) override {
        Add("StretchBltMirror " + R(dest) + " " + R(src));
    }
    void BltF(Image*, float x, float y, const Rect& src, const Rect&, const Color&, std::int32_t) override {
        std::ostringstream s;
        s << "BltF " << x << "," << y << " " << R(src);
        Add(s.str());
    }
    void BltRotated(Image*, float x, float y, const Rect& src, const Rect&, const Color&, std::int32_t,
                    double angle, float cx, float cy) override {
        std::ostringstream s;
        s << "BltRotated " << x << "," << y << " " << R(src) << " a" << angle << " c" << cx << "," << cy;
        Add(s.str());
    }
    void BltMatrix(Image*, float x, float y, const Kit::Matrix3&, const Rect&, const Color&, std::int32_t,
                   const Rect& src, bool blend) override {
        std::ostringstream s;
        s << "BltMatrix " << x << "," << y << " " << R(src) << (blend ? " blend" : "");
        Add(s.str());
    }
    void Add(const std::string& line) { mCalls += line + "\n"; }
    std::string Take() { return std::exchange(mCalls, std::string()); }
    std::string mCalls;
};

class Picture : public Kit::Image {
public:
    Picture(int w, int h, int rows = 1, int cols = 1) {
        mWidth = w;
        mHeight = h;
        mNumRows = rows;
        mNumCols = cols;
    }
};

TEST(Graphics, WithoutDestinationEverythingIsHarmless) {
    Graphics g;
    EXPECT_EQ(g.mDestImage, Kit::GetEmptyImage());
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    Picture img(4, 4);
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 5, 5);
    g.DrawImage(&img, 0, 0);
    g.DrawImageBox(Rect(0, 0, 20, 20), &img);
    g.DrawImage(nullptr, 0, 0);
}

TEST(Graphics, ShapesTranslateClipAndSkipInvisibleColours) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    g.Translate(3, 4);
    g.SetColor(Color(1, 2, 3, 0));
    g.SetDrawMode(1);
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 9, 9);
    EXPECT_EQ(dest.Take(), "");
    g.SetColor(Color(1, 2, 3, 255));
    g.FillRect(-10, -10, 20, 20);
    EXPECT_EQ(dest.Take(), "FillRect 0,0,13,14 m1\n");
    g.DrawRect(0, 0, 9, 9);
    EXPECT_EQ(dest.Take(), "DrawRect 3,4,9,9\n");
    g.ClipRect(0, 0, 5, 100);
    g.DrawRect(0, 0, 9, 9);
    EXPECT_EQ(dest.Take(),
              "FillRect 3,4,5,1 m1\nFillRect 3,13,5,1 m1\nFillRect 3,5,1,8 m1\nFillRect 0,0,0,0 m1\n");
    // Lines are clipped on doubles; the right edge lands on the last column inside.
    g.DrawLine(-10, 0, 20, 0);
    EXPECT_EQ(dest.Take(), "DrawLine 3,4,7,4\n");
    g.DrawLine(50, 0, 60, 10);
    EXPECT_EQ(dest.Take(), "");
}

TEST(Graphics, DrawRectPartlyOutsideIssuesFourFills) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    g.ClipRect(0, 0, 9, 100); // the outline's right column (x = 9) is outside
    g.DrawRect(0, 0, 9, 9);
    // The right column's fill is clipped to nothing but still issued.
    EXPECT_EQ(dest.Take(),
              "FillRect 0,0,9,1 m0\nFillRect 0,9,9,1 m0\nFillRect 0,1,1,8 m0\nFillRect 9,1,0,8 m0\n");
    g.ClearClipRect();
    g.SetClipRect(-5, -5, 50, 50);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 45, 45));
    g.DrawRect(-1, 0, 9, 9);
    EXPECT_EQ(dest.Take(),
              "FillRect 0,0,9,1 m0\nFillRect 0,9,9,1 m0\nFillRect 0,1,0,8 m0\nFillRect 8,1,1,8 m0\n");
}

TEST(Graphics, ImagesBlitTheVisiblePart) {
    Recorder dest(50, 40);
    Graphics g(&dest);
    Picture img(10, 10);
    g.Translate(-2, 35);
    g.DrawImage(&img, 0, 0);
    EXPECT_EQ(dest.Take(), "Blt 0,35 2,0,8,5\n");
    // Source rectangles past any edge of the image draw nothing.
    g.DrawImage(&img, 0, 0, Rect(5, 0, 6, 5));
    g.DrawImage(&img, 0, 0, Rect(-1, 0, 5, 5));
    g.DrawImage(&img, 0, 0, Rect(0, -1, 5, 5));
    g.DrawImageMirror(&img, 0, 0, Rect(0, 0, 5, 11));
    EXPECT_EQ(dest.Take(), "");
    // Mirrored: what is clipped off on the left is the right part of the source.
    g.DrawImageMirror(&img, 0, -30);
    EXPECT_EQ(dest.Take(), "BltMirror 0,5 0,0,8,10\n");
    g.DrawImageMirror(&img, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), true);
    g.DrawImageMirror(&img, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), false);
    EXPECT_EQ(dest.Take(),
              "StretchBltMirror -2,35,4,4 0,0,10,10\nStretchBlt -2,35,4,4 0,0,10,10 0,0,50,40 fast\n");
}

TEST(Graphics, ScaledImagesStretch) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    Picture img(10, 10);
    g.mScaleX = g.mScaleY = 2;
    g.Translate(3, 0);
    g.DrawImage(&img, 1, 1);
    EXPECT_EQ(dest.Take(), "StretchBlt 8,2,20,20 0,0,10,10 0,0,100,100 fast\n");
    g.SetFastStretch(false);
    g.DrawImage(&img, 0, 0, 5, 6);
    EXPECT_EQ(dest.Take(), "StretchBlt 3,0,5,6 0,0,10,10 0,0,100,100\n");
}

TEST(Graphics, CelsAndNullImages) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    Picture strip(40, 20, 2, 4);
    g.Translate(7, 7);
    g.DrawImageCel(&strip, 5);
    EXPECT_EQ(dest.Take(), "Blt 7,7 10,10,10,10\n");
    g.DrawImageCel(&strip, 2, 0);
    g.DrawImageCel(&strip, 0, -1);
    Picture broken(40, 20, 0, 0);
    g.DrawImageCel(&broken, 3);
    g.DrawImageCel(&broken, 0, 0);
    g.DrawImageCel(nullptr, 1);
    g.DrawImageRotated(nullptr, 1.0);
    g.DrawImageF(nullptr, 0, 0);
    g.DrawImageMatrix(nullptr, Kit::Matrix3(), 0, 0);
    EXPECT_EQ(dest.Take(), "");
}

TEST(Graphics, StateStackAndCopies) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    g.PopState(); // empty stack: nothing changes
    EXPECT_EQ(g.mTransX, 0);
    g.SetColor(Color(9, 9, 9));
    g.PushState();
    g.Translate(10, 10);
    g.ClipRect(0, 0, 20, 20);
    g.SetColor(Color(1, 1, 1));
    g.SetClipRect(0, 0, 500, 500); // may widen, up to the destination
    EXPECT_EQ(g.mClipRect, Rect(10, 10, 90, 90));
    g.ClipRect(-100, -100, 1000, 1000); // never widens
    EXPECT_EQ(g.mClipRect, Rect(10, 10, 90, 90));
    auto copy = g.Create();
    EXPECT_EQ(copy->mTransX, 10);
    copy->PopState(); // the copy's stack is empty
    EXPECT_EQ(copy->mTransX, 10);
    g.PopState();
    EXPECT_EQ(g.mTransX, 0);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
    EXPECT_EQ(g.GetColor(), Color(9, 9, 9));
}

TEST(Graphics, NinePatchInANarrowBoxHalvesTheCorners) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    Picture img(30, 30);
    g.DrawImageBox(Rect(0, 0, 15, 40), &img);
    // Corners 7 and 8 wide; no top, bottom or centre tiles; the sides tile in 10-pixel steps,
    // the right one from the same last 8 source columns as the right corners, right below them.
    EXPECT_EQ(dest.Take(),
              "Blt 0,0 0,0,7,10\nBlt 7,0 22,0,8,10\nBlt 0,30 0,20,7,10\nBlt 7,30 22,20,8,10\n"
              "Blt 0,10 0,10,7,10\nBlt 7,10 22,10,8,10\nBlt 0,20 0,10,7,10\nBlt 7,20 22,10,8,10\n");
}

TEST(Graphics, NinePatchFrameStaysClosedInNarrowAndLowBoxes) {
    // A 30 x 30 frame picture: a 2-pixel opaque border around a transparent inside. Whatever
    // the box, every pixel of its outer 2-pixel ring is border and nothing inside is.
    std::vector<std::uint32_t> px(30 * 30, 0u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 2 || y < 2 || x >= 28 || y >= 28) px[static_cast<size_t>(y * 30 + x)] = 0xFFFFFFFFu;
    Kit::MemoryImage frame;
    frame.SetBits(px.data(), 30, 30, true);
    const Rect boxes[] = {Rect(3, 3, 15, 40), Rect(3, 3, 19, 40), Rect(3, 3, 40, 15), Rect(3, 3, 13, 11),
                          Rect(3, 3, 45, 47)};
    for (const Rect& box : boxes) {
        SCOPED_TRACE(Recorder::R(box));
        Kit::MemoryImage canvas;
        canvas.Create(64, 64);
        Graphics g(&canvas);
        g.DrawImageBox(box, &frame);
        const std::uint32_t* bits = canvas.GetBits();
        int gaps = 0, stray = 0;
        for (int y = box.mY; y < box.mY + box.mHeight; ++y)
            for (int x = box.mX; x < box.mX + box.mWidth; ++x) {
                const bool ring = x < box.mX + 2 || y < box.mY + 2 || x >= box.mX + box.mWidth - 2 ||
                                  y >= box.mY + box.mHeight - 2;
                const bool drawn = (bits[y * 64 + x] >> 24) != 0;
                if (ring && !drawn) ++gaps;
                if (!ring && drawn) ++stray;
            }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(stray, 0);
    }
}

// Counts the blits that reach the destination, and stops the drawing with an exception past
// `limit`, so that a box drawn tile by tile over its whole area fails at once instead of
// running for hours.
class CountingImage : public Kit::Image {
public:
    struct TooMany {};
    CountingImage(int w, int h, long long limit) : limit(limit) {
        mWidth = w;
        mHeight = h;
    }
    void Blt(Image*, std::int32_t, std::int32_t, const Rect&, const Color&, std::int32_t) override {
        count();
    }
    void StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, std::int32_t,
                    bool) override {
        count();
    }
    void count() {
        if (++calls > limit) throw TooMany{};
    }
    long long limit;
    long long calls = 0;
};

constexpr int kHuge = 1 << 24; // the largest size a data file may give

// A nine-patch box far larger than the screen (a frame of 2^24 pixels from data) draws only the
// tiles that meet the clip. A scaled context hands every tile it draws to the destination's
// stretch, clipped or not, so the count is the number of tiles drawn: 100 × 100 pixels of clip
// hold at most 22 × 22 centre tiles of 5 pixels (10 shrunk by half), plus the edges and corners.
TEST(Graphics, AHugeNinePatchDrawsOnlyTheTilesThatMeetTheClip) {
    const struct {
        const char* name;
        Rect box;
        float scale;
    } cases[] = {
        {"wide", Rect(-5000, 20, kHuge, 30), 2.0f},
        {"tall", Rect(20, -5000, 30, kHuge), 2.0f},
        {"wide, shrunk", Rect(-kHuge / 2, 20, kHuge, 30), 0.5f},
        {"huge", Rect(-kHuge / 2, -kHuge / 2, kHuge, kHuge), 2.0f},
        {"huge, right and bottom edges inside", Rect(90 - kHuge, 90 - kHuge, kHuge, kHuge), 0.5f},
    };
    constexpr long long kBound = 4 + 4 * 22 + 22 * 22;
    Picture frame(30, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingImage dest(100, 100, kBound);
        Graphics g(&dest);
        g.mScaleX = g.mScaleY = c.scale;
        EXPECT_NO_THROW(g.DrawImageBox(c.box, &frame)) << "more than " << kBound << " blits";
        EXPECT_GT(dest.calls, 4);
    }
}

// What a huge box shows is what the same box shows when every tile is drawn: the box is compared
// with a small one whose visible part is the same (same edges where they show, tiles in step
// where they do not), drawn in full.
TEST(Graphics, AHugeNinePatchShowsWhatEveryTileWouldShow) {
    // A frame picture whose every pixel differs, so any tile out of step shows.
    std::vector<std::uint32_t> px(30 * 30);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    Kit::MemoryImage frame;
    frame.SetBits(px.data(), 30, 30, true);
    // One axis of the small box: the huge box's edges kept where they can show (within 200
    // pixels of the canvas) and moved in by whole tiles elsewhere.
    const auto shrink = [](int at, int size, int& smallAt, int& smallSize) {
        const long long low = at, high = static_cast<long long>(at) + size;
        long long newLow = low, newHigh = high;
        if (low < -200) newLow = low + (-200 - low) / 10 * 10;
        if (high > 300) newHigh = newLow + 20 + ((300 - newLow) / 10 + 1) * 10;
        smallAt = static_cast<int>(newLow);
        smallSize = static_cast<int>(newHigh - newLow);
    };
    const struct {
        const char* name;
        Rect box;
        int translate;
        float scale;
        Rect clip;
    } cases[] = {
        {"beyond every edge", Rect(-1003, -1007, kHuge, kHuge), 0, 1.0f, Rect(0, 0, 64, 64)},
        {"right and bottom edges inside", Rect(40 - kHuge, 37 - kHuge, kHuge, kHuge), 0, 1.0f,
         Rect(0, 0, 64, 64)},
        {"left and top edges inside", Rect(20, 25, kHuge, kHuge), 0, 1.0f, Rect(0, 0, 64, 64)},
        {"translated and clipped", Rect(-kHuge / 2 + 3, -kHuge / 2 + 1, kHuge, kHuge), 7, 1.0f,
         Rect(9, 5, 30, 41)},
        {"shrunk", Rect(-kHuge / 2 + 3, 20 - kHuge, kHuge, kHuge), 0, 0.5f, Rect(0, 0, 64, 64)},
        {"scaled", Rect(-999, 12, kHuge, kHuge), 3, 2.0f, Rect(0, 0, 64, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rect small;
        shrink(c.box.mX, c.box.mWidth, small.mX, small.mWidth);
        shrink(c.box.mY, c.box.mHeight, small.mY, small.mHeight);
        ASSERT_LT(small.mWidth, 1000);
        ASSERT_LT(small.mHeight, 1000);
        Kit::MemoryImage huge, expected;
        for (Kit::MemoryImage* canvas : {&huge, &expected}) {
            canvas->Create(64, 64);
            Graphics g(canvas);
            g.Translate(c.translate, c.translate);
            g.mScaleX = g.mScaleY = c.scale;
            g.ClipRect(c.clip.mX - c.translate, c.clip.mY - c.translate, c.clip.mWidth, c.clip.mHeight);
            g.DrawImageBox(canvas == &huge ? c.box : small, &frame);
        }
        int differ = 0, drawn = 0;
        for (int i = 0; i < 64 * 64; ++i) {
            differ += huge.GetBits()[i] != expected.GetBits()[i] ? 1 : 0;
            drawn += (expected.GetBits()[i] >> 24) != 0 ? 1 : 0;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(drawn, 0);
    }
}

TEST(Graphics, TransformsPickTheCheapestBlit) {
    Recorder dest(100, 100);
    Graphics g(&dest);
    Picture img(10, 6);
    Kit::Transform2D t;
    t.Translate(4, 2);
    g.DrawImageTransform(&img, t, 20, 20);
    g.DrawImageTransformF(&img, t, 20, 20);
    EXPECT_EQ(dest.Take(), "Blt 19,19 0,0,10,6\nBltF 19.5,19.5 0,0,10,6\n");
    Kit::Transform2D r;
    r.RotateRad(0.5f);
    g.DrawImageTransformF(&img, r, 20, 20);
    EXPECT_EQ(dest.Take(), "BltRotated 15.5,17.5 0,0,10,6 a0.5 c5,3\n");
    Kit::Transform2D m;
    m.Scale(-1, 1);
    g.DrawImageTransform(&img, m, 20, 20);
    EXPECT_EQ(dest.Take(), "BltMirror 15,17 0,0,10,6\n");
    Kit::Transform2D s;
    s.Scale(2, 3);
    g.DrawImageTransform(&img, s, 20, 20);
    EXPECT_EQ(dest.Take(), "StretchBlt 10,11,20,18 0,0,10,6 0,0,100,100 fast\n");
    Kit::Transform2D c;
    c.Translate(1, 1);
    c.Scale(2, 2);
    g.SetLinearBlend(true);
    g.DrawImageTransform(&img, c, 20, 20);
    EXPECT_EQ(dest.Take(), "BltMatrix 20,20 0,0,10,6 blend\n");
}

TEST(Graphics, PositionsBeyondTheIntRangeAreHeldAtItsEnds) {
    // A coordinate from data near the end of the int range, or a translation that is huge or
    // not a number, lands at the nearest end of the range (NaN at the far left): off-screen,
    // never wrapped around onto it.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float translation;
        int x;
        int expected;
    };
    const Case cases[] = {
        {"huge translation", 1e20f, 0, kMax},
        {"huge negative translation", -1e20f, 0, kMin},
        {"translation not a number", nan, 0, kMin},
        {"coordinate near the top", 100.0f, kMax - 10, kMax},
        {"coordinate near the bottom", -100.0f, kMin + 10, kMin},
        {"largest coordinate", 0.0f, kMax, kMax},
        {"smallest coordinate", 0.0f, kMin, kMin},
        {"fraction truncated", 0.75f, 5, 5},
        {"negative fraction toward zero", -0.75f, 0, 0},
        {"negative sum", -1.5f, 0, -1},
    };
    Picture img(10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder dest(100, 100);
        Graphics g(&dest);
        g.mTransX = c.translation;
        g.DrawImage(&img, c.x, 0, 4, 4);
        EXPECT_EQ(dest.Take(),
                  "StretchBlt " + std::to_string(c.expected) + ",0,4,4 0,0,10,10 0,0,100,100 fast\n");
        // The plain blit adds in wider precision; off-screen it draws nothing.
        g.DrawImage(&img, c.x, 0);
        const bool onScreen = c.expected > -10 && c.expected < 100;
        const int left = std::max(c.expected, 0);
        EXPECT_EQ(dest.Take(), onScreen ? "Blt " + std::to_string(left) + ",0 " +
                                              std::to_string(left - c.expected) + ",0," +
                                              std::to_string(10 - (left - c.expected)) + ",10\n"
                                        : "");
        g.FillRect(c.x, 0, 4, 4);
        EXPECT_EQ(dest.Take(), onScreen ? "FillRect " + std::to_string(std::max(c.expected, 0)) + ",0," +
                                              std::to_string(std::min(4, 4 + c.expected)) + ",4 m0\n"
                                        : "FillRect 0,0,0,0 m0\n");
        // Scaled, and through a transform.
        g.mScaleX = g.mScaleY = 2;
        g.DrawImage(&img, c.x, 0);
        EXPECT_EQ(dest.Take().rfind(
                      "StretchBlt " + std::to_string(onScreen ? 2 * c.expected : c.expected) + ",", 0),
                  0u);
        g.mScaleX = g.mScaleY = 1;
        Kit::Transform2D scale;
        scale.Scale(2, 2);
        g.DrawImageTransform(&img, scale, static_cast<float>(c.x), 0);
        (void)dest.Take();
    }
}

// ---------------------------------------------------------------- pictures

Kit::MemoryImage* Sprite(Kit::MemoryImage& image, int w, int h) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = (x + y) % 5 == 0 ? 0 : x < w / 2 ? 255 : 128 + x * 8;
            px.push_back((std::min(a, 255u) << 24) | static_cast<std::uint32_t>(x * 255 / w) << 16 |
                         static_cast<std::uint32_t>(y * 255 / h) << 8 | 0x60);
        }
    image.SetBits(px.data(), w, h, true);
    return &image;
}

using render_test::CompareWithReference;

TEST(GraphicsPictures, ShapesAndLines) {
    Kit::MemoryImage canvas;
    canvas.Create(96, 64);
    Graphics g(&canvas);
    g.SetColor(Color(20, 30, 60));
    g.FillRect(0, 0, 96, 64);
    g.SetColor(Color(200, 40, 40));
    g.FillRect(4, 4, 20, 12);
    g.SetColor(Color(40, 200, 40, 128));
    g.FillRect(14, 8, 20, 12);
    g.SetColor(Color(255, 255, 0));
    g.DrawRect(40, 4, 20, 12);
    g.SetColor(Color(255, 255, 255));
    g.DrawLine(4, 24, 60, 40);
    g.DrawLine(4, 40, 20, 60);
    g.SetColor(Color(255, 128, 0, 200));
    g.DrawLineAA(30, 60, 90, 30);
    g.DrawLineAA(70, 4, 80, 60);
    g.SetDrawMode(1);
    g.SetColor(Color(0, 0, 200));
    g.DrawLine(60, 10, 94, 50);
    g.FillRect(64, 2, 30, 8);
    CompareWithReference(canvas, "graphics_shapes");
    // Hand values: an opaque fill is the colour itself; the additive diagonal saturates blue.
    EXPECT_EQ(canvas.GetBits()[5 * 96 + 5], 0xFFC82828u);
}

TEST(GraphicsPictures, Blits) {
    Kit::MemoryImage canvas, sprite;
    canvas.Create(96, 64);
    Sprite(sprite, 16, 16);
    Graphics g(&canvas);
    g.SetColor(Color(60, 60, 60));
    g.FillRect(0, 0, 96, 64);
    g.DrawImage(&sprite, 2, 2);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 80, 80, 200));
    g.DrawImage(&sprite, 22, 2);
    g.SetColorizeImages(false);
    g.SetDrawMode(1);
    g.DrawImage(&sprite, 42, 2);
    g.SetDrawMode(0);
    // Clipped by the context, and by the destination's edge.
    g.PushState();
    g.ClipRect(62, 2, 10, 10);
    g.DrawImage(&sprite, 62, 2);
    g.PopState();
    g.DrawImage(&sprite, 88, 56);
    g.DrawImage(&sprite, Rect(2, 24, 40, 20), Rect(0, 0, 16, 16));
    g.SetFastStretch(false);
    g.DrawImage(&sprite, Rect(46, 24, 40, 30), Rect(0, 0, 16, 16));
    CompareWithReference(canvas, "graphics_blits");
}

TEST(GraphicsPictures, RotatedMatrixAndTriangles) {
    SWTri_InitDrawFuncs();
    Kit::MemoryImage canvas, sprite;
    canvas.Create(96, 64);
    Sprite(sprite, 16, 16);
    Graphics g(&canvas);
    g.SetColor(Color(30, 30, 30));
    g.FillRect(0, 0, 96, 64);
    g.DrawImageF(&sprite, 2.5f, 2.25f);
    g.DrawImageRotatedF(&sprite, 24, 4, std::numbers::pi / 5, 8, 8);
    g.SetDrawMode(1);
    g.DrawImageRotated(&sprite, 44, 4, -0.4, 8, 8);
    g.SetDrawMode(0);
    Kit::Transform2D t;
    t.Scale(1.5f, 1.0f);
    t.RotateRad(0.3f);
    g.DrawImageMatrix(&sprite, t.GetMatrix(), 80, 14);
    g.SetLinearBlend(true);
    g.DrawImageMatrix(&sprite, t.GetMatrix(), 14, 44);
    g.DrawTriangleTex(&sprite, Kit::TriVertex(34, 34, 0, 0), Kit::TriVertex(62, 38, 1, 0),
                      Kit::TriVertex(40, 62, 0, 1));
    g.DrawTriangleTex(nullptr, Kit::TriVertex(66, 34, 0, 0, 0xFFFF0000u),
                      Kit::TriVertex(94, 40, 0, 0, 0xFF00FF00u), Kit::TriVertex(70, 62, 0, 0, 0x800000FFu));
    CompareWithReference(canvas, "graphics_transformed");
}

TEST(GraphicsPictures, NinePatchAndCels) {
    Kit::MemoryImage canvas, frame;
    canvas.Create(96, 64);
    Sprite(frame, 12, 12);
    frame.mNumCols = 3;
    frame.mNumRows = 3;
    Graphics g(&canvas);
    g.SetColor(Color(0, 40, 0));
    g.FillRect(0, 0, 96, 64);
    g.DrawImageBox(Rect(2, 2, 50, 30), &frame);
    g.DrawImageBox(Rect(60, 2, 6, 40), &frame);
    g.Translate(70, 40);
    g.DrawImageCel(&frame, 4);
    g.Translate(8, 0);
    g.DrawImageCel(&frame, 2, 2);
    CompareWithReference(canvas, "graphics_boxes");
}

} // namespace
