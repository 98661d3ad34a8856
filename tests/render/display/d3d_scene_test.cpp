// The 3D drawing interface driven directly, through a 3D screen on the software device: a
// scene compared with its reviewed reference picture, and texture pieces that must not show.

#include "tests/render/display/display_fixture.h"
#include "tests/render/reference_picture.h"

#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using display_test::DisplayTest;
using Kit::Color;
using Kit::Rect;

// Compares the presented frame with tests/data/render/display/<name>.png.
void CompareWithReference(const platform::Frame& frame, const std::string& name) {
    render_test::CompareWithReference(frame.pixels.data(), frame.width, frame.height, "display/" + name);
}

// A 12 × 10 picture: a colour ramp with a transparent hole and a half-transparent band.
std::vector<std::uint32_t> Picture() {
    std::vector<std::uint32_t> px(12 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            std::uint32_t alpha = 255;
            if (x >= 4 && x < 7 && y >= 3 && y < 6) alpha = 0;
            if (y == 8) alpha = 128;
            px[static_cast<std::size_t>(y * 12 + x)] =
                alpha << 24 | static_cast<std::uint32_t>(x * 21) << 16 |
                static_cast<std::uint32_t>(y * 25) << 8 | static_cast<std::uint32_t>(255 - x * 21);
        }
    }
    return px;
}

TEST_F(DisplayTest, SceneMatchesItsReference) {
    Init3D(96, 72);
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    Kit::DDImage* picture = MakeImage(12, 10, Picture());
    const Rect all(0, 0, 12, 10);
    const Rect clip(0, 0, 96, 72);

    d3d->FillRect(Rect(0, 0, 96, 72), Color(20, 30, 60), 0);
    d3d->Blt(picture, 2, 2, all, Color::White, 0, false);                // texel-exact
    d3d->Blt(picture, 16, 2, all, Color(255, 255, 255, 128), 1, false);  // additive, half
    d3d->Blt(picture, 30.5f, 2.25f, all, Color(255, 128, 128), 0, true); // filtered, off-grid
    d3d->StretchBlt(picture, Rect(46, 2, 24, 20), all, clip, Color::White, 0, false, false);
    d3d->StretchBlt(picture, Rect(72, 2, 18, 10), all, clip, Color::White, 0, true, true); // mirrored
    d3d->BltMirror(picture, 72, 14, all, Color::White, 0);
    d3d->BltRotated(picture, 8, 28, clip, Color::White, 0, all, 6, 5, 0.5);
    // A rotated blit cut by a clip rectangle.
    d3d->BltRotated(picture, 28, 28, Rect(28, 30, 10, 8), Color::White, 0, all, 6, 5, -0.3);
    Kit::Matrix3 shear;
    shear.m[0][1] = 0.5f;
    d3d->BltTransformed(picture, &clip, Color::White, 0, all, shear, false, 52, 34, true);
    const Kit::TriVertex triangles[2][3] = {
        {{62, 26, 0, 0, 0xFFFF0000u}, {90, 26, 1, 0, 0}, {62, 46, 0, 1, 0xFF00FF00u}},
        {{90, 26, 1, 0, 0}, {90, 46, 1, 1, 0x800000FFu}, {62, 46, 0, 1, 0xFF00FF00u}},
    };
    d3d->BltTrianglesTex(picture, triangles, 2, Color(255, 255, 255), 0, 0, 0, true);
    d3d->DrawLine(2, 70, 60, 50, Color(255, 255, 0), 0);
    d3d->DrawLine(2, 50, 2, 66, Color(0, 255, 255, 160), 1);
    const Kit::Point pentagon[5] = {{0, -10}, {9, -3}, {6, 8}, {-6, 8}, {-9, -3}};
    d3d->FillPoly(pentagon, 5, nullptr, Color(200, 100, 255, 200), 0, 80, 60);
    const Rect polyClip(20, 52, 14, 12);
    d3d->FillPoly(pentagon, 5, &polyClip, Color(255, 140, 0), 0, 24, 58);
    d3d->FillRect(Rect(40, 48, 14, 20), Color(255, 255, 255, 64), 0);
    d3d->FillRect(Rect(56, 48, 4, 20), Color(255, 0, 0, 0), 0); // alpha 0: nothing
    ASSERT_TRUE(mDisplay->Redraw());
    CompareWithReference(Frame(), "scene3d");
}

// One scene through the drawing context, the same calls for every kind of destination.
void DrawContextScene(Kit::Image* destination, Kit::Image* picture) {
    Kit::Graphics g(destination);
    const Rect all(0, 0, 12, 10);
    g.SetColor(Color(20, 30, 60));
    g.FillRect(0, 0, 96, 72);
    g.DrawImage(picture, 2, 2);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 255, 255, 128));
    g.SetDrawMode(1);
    g.DrawImage(picture, 16, 2);
    g.SetDrawMode(0);
    g.SetColor(Color(255, 128, 128));
    g.DrawImageF(picture, 30.5f, 2.25f);
    g.SetColorizeImages(false);
    g.SetFastStretch(true);
    g.DrawImage(picture, Rect(46, 2, 24, 20), all);
    g.SetFastStretch(false);
    g.DrawImage(picture, Rect(72, 2, 18, 10), all);
    g.DrawImageMirror(picture, 72, 14);
    g.DrawImageRotatedF(picture, 8, 28, 0.5, 6, 5);
    Kit::Matrix3 shear;
    shear.m[0][1] = 0.5f;
    g.DrawImageMatrix(picture, shear, 58, 40);
    g.SetColor(Color(255, 255, 0));
    g.DrawLine(2, 70, 60, 50);
    g.SetColor(Color(0, 255, 255, 160));
    g.SetDrawMode(1);
    g.DrawLine(2, 50, 2, 66);
    g.SetDrawMode(0);
    g.SetColor(Color(255, 255, 255, 64));
    g.FillRect(40, 48, 14, 20);
    g.SetColor(Color::White);
    g.DrawLineAA(62, 70, 94, 52);
}

// The same scene through 3D, in software straight into the screen, and on the bits of a
// memory image. They differ where the routes' arithmetic differs: the surface route stores
// opaque white as 254 and blends with its own roundings, the rotated surface loop leaves out
// the last source row, the bits keep the alpha of what was drawn, and the filtered stretch
// and the anti-aliased line have their own forms.
TEST_F(DisplayTest, ContextSceneMatchesItsReferenceOnEveryRoute) {
    Init3D(96, 72);
    Kit::DDImage* picture = MakeImage(12, 10, Picture());
    DrawContextScene(mDisplay->GetScreenImage(), picture);
    ASSERT_TRUE(mDisplay->Redraw());
    CompareWithReference(Frame(), "context_scene_3d");

    InitSoftware(96, 72);
    DrawContextScene(mDisplay->GetScreenImage(), picture);
    ASSERT_TRUE(mDisplay->Redraw());
    CompareWithReference(Frame(), "context_scene_software");

    Kit::MemoryImage canvas(&mApp);
    canvas.Create(96, 72);
    DrawContextScene(&canvas, picture);
    render_test::CompareWithReference(canvas, "display/context_scene_memory");
}

TEST_F(DisplayTest, DeviceErrorSendsTheNextFrameThroughSoftware) {
    Init3D(96, 72);
    Kit::DDImage* picture = MakeImage(12, 10, Picture());
    platform::Device3D::InjectFailure(platform::DeviceCall::DrawPrimitive, 1000);
    DrawContextScene(mDisplay->GetScreenImage(), picture);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->Is3D());
    platform::Device3D::ClearInjectedFailures();
    DrawContextScene(mDisplay->GetScreenImage(), picture);
    ASSERT_TRUE(mDisplay->Redraw());
    CompareWithReference(Frame(), "context_scene_software");
}

// A picture drawn, changed and drawn again within one frame: the first draw, still queued when
// the picture changes, shows the picture as it was when it was drawn.
TEST_F(DisplayTest, APictureChangedAfterItWasDrawnKeepsItsFirstDrawing) {
    Init3D(32, 16);
    Kit::DDImage* picture = MakeImage(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u));
    Kit::Graphics g(mDisplay->GetScreenImage());
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, 32, 16);
    g.DrawImage(picture, 2, 2);
    std::uint32_t* bits = picture->GetBits();
    std::fill(bits, bits + 16, 0xFF0000FFu);
    picture->BitsChanged();
    g.DrawImage(picture, 20, 2);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Frame().At(3, 3), 0xFFFF0000u) << "the first drawing";
    EXPECT_EQ(Frame().At(21, 3), 0xFF0000FFu) << "the second drawing";
}

// Point-sampled axis-aligned draws of an image larger than one piece.
void DrawPieceScene(Kit::D3DInterface* d3d, Kit::DDImage* big) {
    const Rect all(0, 0, big->GetWidth(), big->GetHeight());
    d3d->FillRect(Rect(0, 0, 64, 48), Color(0, 0, 0), 0);
    d3d->Blt(big, 1, 1, all, Color::White, 0, false);
    d3d->Blt(big, 23, 3, Rect(3, 2, 15, 11), Color(255, 200, 100, 180), 0, false);
    d3d->Blt(big, 40, 1, all, Color(255, 255, 255, 200), 1, false);
    d3d->BltMirror(big, 1, 20, all, Color::White, 0);
    d3d->StretchBlt(big, Rect(24, 20, 40, 26), all, Rect(0, 0, 64, 48), Color::White, 0, true, false);
}

TEST_F(DisplayTest, SmallPowerOfTwoPiecesGiveTheSameImage) {
    std::vector<std::uint32_t> px(20 * 13);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8 & 0x00FFFFFFu);
    px[45] &= 0x00FFFFFFu; // one transparent texel
    px[100] = (px[100] & 0x00FFFFFFu) | 0x80000000u;

    Init3D(64, 48);
    Kit::DDImage* big = MakeImage(20, 13, px);
    DrawPieceScene(mDisplay->GetD3DInterface(), big);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(big->mTextureData->mPieces.size(), 1u);
    const std::vector<std::uint32_t> whole = Frame().pixels;

    // Pieces of at most 8 × 4, powers of two: 20 × 13 becomes a 3 × 4 grid.
    platform::DeviceCaps caps;
    caps.maxTextureWidth = 8;
    caps.maxTextureHeight = 4;
    caps.textureCaps = 0;
    platform::Device3D::OverrideCaps(&caps);
    Init3D(64, 48);
    ASSERT_TRUE(Kit::GetTextureLimits().mPowerOfTwo);
    mDisplay->Remove3DData(big);
    DrawPieceScene(mDisplay->GetD3DInterface(), big);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(big->mTextureData->mPiecesAcross, 3);
    EXPECT_EQ(big->mTextureData->mPiecesDown, 4);
    EXPECT_EQ(Frame().pixels, whole);
}

TEST_F(DisplayTest, TrianglesAcrossPiecesAreCutAtTheSeams) {
    std::vector<std::uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[static_cast<std::size_t>(y * 16 + x)] = 0xFF000000u |
                                                       static_cast<std::uint32_t>(x * 16) << 16 |
                                                       static_cast<std::uint32_t>(y * 16) << 8;
    // A 2× magnified, point-sampled quad as two triangles, drawn with one piece and with a
    // 4 × 4 grid of pieces: every pixel takes the same texel.
    const Kit::TriVertex quad[2][3] = {
        {{-0.5f, -0.5f, 0, 0}, {31.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}},
        {{31.5f, -0.5f, 1, 0}, {31.5f, 31.5f, 1, 1}, {-0.5f, 31.5f, 0, 1}},
    };
    Init3D(32, 32);
    Kit::DDImage* image = MakeImage(16, 16, px);
    mDisplay->GetD3DInterface()->BltTrianglesTex(image, quad, 2, Color::White, 0, 0, 0, false);
    ASSERT_TRUE(mDisplay->Redraw());
    const std::vector<std::uint32_t> whole = Frame().pixels;
    EXPECT_EQ(Frame().At(9, 13), px[6 * 16 + 4]);

    platform::DeviceCaps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = 4;
    platform::Device3D::OverrideCaps(&caps);
    Init3D(32, 32);
    mDisplay->Remove3DData(image);
    mDisplay->GetD3DInterface()->BltTrianglesTex(image, quad, 2, Color::White, 0, 0, 0, false);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(image->mTextureData->mPiecesAcross, 4);
    EXPECT_EQ(Frame().pixels, whole);
}

TEST_F(DisplayTest, BatcherTurnsStripsIntoTriangles) {
    Init3D(16, 16);
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    ASSERT_TRUE(d3d->BeginFrame());
    const Kit::D3DVertex strip[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                     {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                     {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                     {8, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
    d3d->DrawPrimitive(platform::PrimitiveType::TriangleStrip, strip, 4);
    EXPECT_EQ(d3d->QueuedVertices(), 6u); // (A, B, C), (B, C, D)
    // A strip whose triangles would not fit the queue goes to the device at once.
    std::vector<Kit::D3DVertex> longStrip(6000, strip[0]);
    d3d->DrawPrimitive(platform::PrimitiveType::TriangleStrip, longStrip.data(), longStrip.size());
    EXPECT_EQ(d3d->QueuedVertices(), 0u);
    // Filling the queue flushes it before it would overflow.
    std::vector<Kit::D3DVertex> list(9000, strip[0]);
    d3d->DrawPrimitive(platform::PrimitiveType::TriangleList, list.data(), list.size());
    d3d->DrawPrimitive(platform::PrimitiveType::TriangleList, list.data(), list.size());
    EXPECT_EQ(d3d->QueuedVertices(), 9000u);
    // A change of blend flushes; the same blend again does not.
    d3d->SetBlendMode(1);
    EXPECT_EQ(d3d->QueuedVertices(), 0u);
    d3d->DrawPrimitive(platform::PrimitiveType::TriangleStrip, strip, 4);
    d3d->SetBlendMode(1);
    EXPECT_EQ(d3d->QueuedVertices(), 6u);
    // The frame begins with the linear filter value remembered: asking for point filtering
    // changes it and flushes.
    d3d->SetLinearFilter(false);
    EXPECT_EQ(d3d->QueuedVertices(), 0u);
}

TEST_F(DisplayTest, NothingIsDrawnForEmptyOrInvisibleRequests) {
    Init3D(8, 8);
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    Kit::DDImage* picture = MakeImage(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    d3d->Blt(picture, 0, 0, Rect(0, 0, 2, 2), Color(255, 255, 255, 0), 0, false);
    d3d->Blt(picture, 0, 0, Rect(0, 0, 0, 2), Color::White, 0, false);
    d3d->FillRect(Rect(0, 0, 8, 8), Color(255, 255, 255, 0), 0);
    const Kit::Point two[2] = {{0, 0}, {7, 7}};
    d3d->FillPoly(two, 2, nullptr, Color::White, 0, 0, 0);
    ASSERT_TRUE(mDisplay->Redraw());
    for (std::uint32_t p : Frame().pixels)
        ASSERT_EQ(p, 0xFF000000u);
}

} // namespace
