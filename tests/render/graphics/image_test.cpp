/*
 * Exercises the image base class, its animation data and the native display's starting values
 * without needing a screen. A plain image shows that drawing calls have no effect, while a
 * recording subclass captures the fills that outlines and scan lines are broken into. The copy
 * test follows an image from construction through reference counting to destruction, where a
 * process-wide handler is told which registered image went away. That handler is shared state, so
 * the test that installs it also removes it.
 */
#include "render/graphics/image.h"
#include "render/graphics/native_display.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the fills that the base operations reduce to.
class RecordingImage : public Kit::Image {
public:
    // Keeps every rectangle in call order but just the latest colour and mode, so the tests can
    // compare the order of the fills and not merely their area.
    void FillRect(const Kit::Rect& rect, const Kit::Color& color, std::int32_t drawMode) override {
        mFills.push_back(rect);
        mColor = color;
        mDrawMode = drawMode;
    }
    std::vector<Kit::Rect> mFills;
    Kit::Color mColor;
    // Starts at -1 so that a mode which was not passed on cannot be mistaken for the 0 or 1 the
    // tests use.
    std::int32_t mDrawMode = -1;
};

TEST(Image, BareImageIgnoresEveryPrimitive) {
    Kit::Image image;
    Kit::Image source;
    source.mWidth = 4;
    source.mHeight = 4;
    const Kit::Rect r(0, 0, 4, 4);
    const Kit::Color c(1, 2, 3);
    const Kit::Point points[3] = {{0, 0}, {4, 0}, {0, 4}};
    const Kit::Span spans[1] = {{1, 2, 3}};
    const Kit::TriVertex triangles[1][3] = {};
    const std::uint8_t coverage[16] = {};

    EXPECT_FALSE(image.PolyFill3D(points, 3, &r, c, 0, 0, 0, true));
    EXPECT_FALSE(image.PolyFill3D(points, 3, nullptr, c, 1, 2, 3, false));
    image.FillRect(r, c, 0);
    image.DrawRect(r, c, 0);
    image.ClearRect(r);
    image.DrawLine(0, 0, 3, 3, c, 0);
    image.DrawLineAA(0, 0, 3, 3, c, 1);
    image.FillScanLines(spans, 1, c, 0);
    image.FillScanLinesWithCoverage(spans, 1, c, 0, coverage, 0, 0, 4, 4);
    image.Blt(&source, 0, 0, r, c, 0);
    image.BltF(&source, 0.5f, 0.5f, r, r, c, 0);
    image.BltRotated(&source, 0, 0, r, r, c, 0, 1.0, 2, 2);
    image.StretchBlt(&source, r, r, r, c, 0, true);
    image.BltMatrix(&source, 0, 0, Kit::Matrix3(), r, c, 0, r, true);
    image.BltTrianglesTex(&source, triangles, 1, r, c, 0, 0, 0, false);
    image.BltMirror(&source, 0, 0, r, c, 0);
    image.StretchBltMirror(&source, r, r, r, c, 0, false);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    // Being the source of a blit that draws nothing must not mark the image as drawn.
    EXPECT_FALSE(source.mDrawn);

    Kit::Image* empty = Kit::GetEmptyImage();
    // Both calls must give the same object, so callers may compare the pointer to recognise the
    // empty image.
    EXPECT_EQ(empty, Kit::GetEmptyImage());
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_EQ(empty->GetHeight(), 0);
}

TEST(Image, DrawRectIsFourFills) {
    RecordingImage image;
    image.DrawRect(Kit::Rect(10, 20, 5, 3), Kit::Color(9, 8, 7), 1);
    // The far edges are inclusive: x 10 with width 5 puts the right side at 15, and y 20 with
    // height 3 puts the bottom at 23. The horizontal fills are therefore 6 wide, and the sides
    // cover just rows 21 and 22, so no corner is painted twice, which would show with a blending
    // mode.
    const std::vector<Kit::Rect> expected = {
        {10, 20, 6, 1},
        {10, 23, 6, 1},
        {10, 21, 1, 2},
        {15, 21, 1, 2},
    };
    EXPECT_EQ(image.mFills, expected);
    EXPECT_EQ(image.mColor, Kit::Color(9, 8, 7));
    EXPECT_EQ(image.mDrawMode, 1);
}

TEST(Image, FillScanLinesIsOneFillPerSpan) {
    RecordingImage image;
    // A span is row, start, width, so {5, 1, 10} becomes the rectangle {1, 5, 10, 1}. The empty
    // span and the one starting at -3 are passed on as they are: clipping and skipping are left to
    // FillRect.
    const Kit::Span spans[] = {{5, 1, 10}, {6, 2, 0}, {7, -3, 4}};
    image.FillScanLines(spans, 3, Kit::Color(1, 1, 1), 0);
    const std::vector<Kit::Rect> expected = {{1, 5, 10, 1}, {2, 6, 0, 1}, {-3, 7, 4, 1}};
    EXPECT_EQ(image.mFills, expected);
}

TEST(Image, DefaultsAndCels) {
    Kit::Image image;
    EXPECT_EQ(image.mNumRows, 1);
    EXPECT_EQ(image.mNumCols, 1);
    EXPECT_FALSE(image.mRegistered);
    EXPECT_FALSE(image.mDrawn);
    EXPECT_TRUE(image.mFilePath.empty());
    EXPECT_EQ(image.mAnimInfo, nullptr);
    // An image on the stack has no counted owner. Holding it in an intrusive_ptr would delete it
    // when the count fell back to zero.
    EXPECT_EQ(image.use_count(), 0);

    image.mWidth = 100;
    image.mHeight = 50;
    image.mNumCols = 3;
    image.mNumRows = 2;
    // Integer division drops the remainder: 100 / 3 is 33, so the last pixel column belongs to no
    // cel.
    EXPECT_EQ(image.GetCelWidth(), 33);
    EXPECT_EQ(image.GetCelHeight(), 25);
    // The row comes first: row 1, column 2 starts at x 2 * 33 = 66 and y 1 * 25 = 25.
    EXPECT_EQ(image.GetCelRect(1, 2), Kit::Rect(66, 25, 33, 25));
}

// At namespace scope so that the handler lambda can reach it without a capture.
std::vector<Kit::Image*> gForgotten;

TEST(Image, CopiesAndTheRegistry) {
    Kit::SetImageForgetHandler([](Kit::Image* image) { gForgotten.push_back(image); });
    gForgotten.clear();

    auto* original = new Kit::Image;
    original->mWidth = 8;
    original->mHeight = 6;
    original->mNumRows = 2;
    original->mNumCols = 4;
    original->mFilePath = "images/a.png";
    // The handler is called for an image that is both registered and has a path, so the original
    // gets both.
    original->mRegistered = true;
    original->mDrawn = true;
    original->mAnimInfo = std::make_unique<Kit::AnimInfo>();
    original->mAnimInfo->mAnimType = Kit::AnimInfo::AnimType_Loop;
    original->mAnimInfo->mFrameMap = {3, 2, 1};
    boost::intrusive_ptr<Kit::Image> held(original);

    {
        boost::intrusive_ptr<Kit::Image> copy(new Kit::Image(*original));
        // The count must start afresh. Copying the original's 1 would make this 2, and the copy
        // would not be freed at the end of the block.
        EXPECT_EQ(copy->use_count(), 1);
        EXPECT_EQ(copy->GetWidth(), 8);
        EXPECT_EQ(copy->GetHeight(), 6);
        EXPECT_EQ(copy->mNumRows, 2);
        EXPECT_EQ(copy->mNumCols, 4);
        EXPECT_TRUE(copy->mFilePath.empty());
        EXPECT_FALSE(copy->mRegistered);
        EXPECT_FALSE(copy->mDrawn);
        ASSERT_NE(copy->mAnimInfo, nullptr);
        // The animation data is duplicated, not shared, so changing one image's frames leaves the
        // other's alone.
        EXPECT_NE(copy->mAnimInfo.get(), original->mAnimInfo.get());
        EXPECT_EQ(copy->mAnimInfo->mFrameMap, original->mAnimInfo->mFrameMap);
        EXPECT_EQ(copy->mAnimInfo->mAnimType, Kit::AnimInfo::AnimType_Loop);
    }
    // The copy had no path: the registry heard nothing.
    EXPECT_TRUE(gForgotten.empty());

    Kit::Image layout;
    layout.mAnimInfo = std::make_unique<Kit::AnimInfo>();
    layout.CopyCelLayout(original);
    EXPECT_EQ(layout.mNumRows, 2);
    EXPECT_EQ(layout.mNumCols, 4);
    ASSERT_NE(layout.mAnimInfo, nullptr);
    EXPECT_EQ(layout.mAnimInfo->mFrameMap, original->mAnimInfo->mFrameMap);
    Kit::Image plain;
    // Copying from an image without animation data also removes what the target had.
    layout.CopyCelLayout(&plain);
    EXPECT_EQ(layout.mAnimInfo, nullptr);
    EXPECT_EQ(layout.mNumCols, 1);

    // Drops the last reference and destroys the image. From here on the pointer is good for
    // comparing addresses and must not be followed.
    held.reset();
    ASSERT_EQ(gForgotten.size(), 1u);
    EXPECT_EQ(gForgotten[0], original);

    // Registered but without a path: nothing to forget.
    {
        Kit::Image unnamed;
        unnamed.mRegistered = true;
    }
    EXPECT_EQ(gForgotten.size(), 1u);
    Kit::SetImageForgetHandler(nullptr);
}

TEST(AnimInfo, Compute) {
    Kit::AnimInfo pingPong;
    pingPong.mAnimType = Kit::AnimInfo::AnimType_PingPong;
    pingPong.Compute(4, 0, 0);
    // The way back leaves out both end frames, as the next round starts at 0 again: 4 cels give 4
    // + 2 = 6 steps.
    EXPECT_EQ(pingPong.mFrameMap, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingPong.mNumCels, 6);
    EXPECT_EQ(pingPong.mTotalAnimTime, 6);

    Kit::AnimInfo loop;
    loop.mAnimType = Kit::AnimInfo::AnimType_Loop;
    loop.mFrameDelay = 3;
    loop.Compute(4, 0, 0);
    EXPECT_TRUE(loop.mFrameMap.empty());
    EXPECT_EQ(loop.mNumCels, 4);
    EXPECT_EQ(loop.mTotalAnimTime, 12);

    Kit::AnimInfo delays;
    delays.mFrameDelay = 2;
    // The second and third arguments replace the first and last delay, and the middle keeps 2: 5 +
    // 2 + 7 = 14.
    delays.Compute(3, 5, 7);
    EXPECT_EQ(delays.mPerFrameDelay, (std::vector<std::int32_t>{5, 2, 7}));
    EXPECT_EQ(delays.mTotalAnimTime, 14);

    Kit::AnimInfo none;
    none.mFrameDelay = 0;
    // Zero cels and a zero delay are both raised to 1, so the total time cannot be zero.
    none.Compute(0, 0, 0);
    EXPECT_EQ(none.mNumCels, 1);
    EXPECT_EQ(none.mFrameDelay, 1);
    EXPECT_EQ(none.mTotalAnimTime, 1);

    // A frame map from data fixes the count; a per-frame delay list longer than it is cut.
    Kit::AnimInfo mapped;
    mapped.mFrameMap = {2, 0};
    // Setting entry 3 makes the list {0, 0, 0, 9}. Compute cuts it to the map's two entries, turns
    // the remaining 0 into the default delay 1 and puts the end delay 4 last, giving 1 + 4 = 5.
    mapped.SetPerFrameDelay(3, 9);
    mapped.Compute(5, 0, 4);
    EXPECT_EQ(mapped.mNumCels, 2);
    EXPECT_EQ(mapped.mPerFrameDelay, (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(mapped.mTotalAnimTime, 5);

    Kit::AnimInfo twoFramePingPong;
    twoFramePingPong.mAnimType = Kit::AnimInfo::AnimType_PingPong;
    // With two frames there is nothing between the ends to play backwards, so the map is just 0,
    // 1.
    twoFramePingPong.Compute(2);
    EXPECT_EQ(twoFramePingPong.mFrameMap, (std::vector<std::int32_t>{0, 1}));
}

TEST(AnimInfo, PerFrameDelayGrows) {
    Kit::AnimInfo info;
    info.SetPerFrameDelay(2, 8);
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<std::int32_t>{0, 0, 8}));
    info.SetPerFrameDelay(0, 1);
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<std::int32_t>{1, 0, 8}));
    // A negative index is ignored and does not resize the list.
    info.SetPerFrameDelay(-1, 5);
    EXPECT_EQ(info.mPerFrameDelay.size(), 3u);
}

TEST(NativeDisplay, StartsZeroed) {
    const Kit::NativeDisplay display;
    EXPECT_EQ(display.mRGBBits, 0);
    EXPECT_EQ(display.mRedMask | display.mGreenMask | display.mBlueMask, 0);
    EXPECT_EQ(display.mRedShift + display.mGreenShift + display.mBlueShift + display.mRedBits +
                  display.mGreenBits + display.mBlueBits,
              0);
}

} // namespace
