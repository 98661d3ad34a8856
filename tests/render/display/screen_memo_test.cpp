// The screen's memo of still layers: frames drawn on the software screen with the memo must come
// out pixel for pixel as without it, whatever changes from one frame to the next (an operation's
// rectangle or colour, a picture under a dim, a picture changed in the middle of a frame after
// it was drawn), and frames that repeat must be put back from the kept copy instead of drawn. The
// same on the 3D screen, windowed and fitted full screen (the picture drawn into the widescreen
// target, the screen image as large as the display).

#include "tests/render/display/display_fixture.h"

#include "render/display/screen_memo.h"
#include "render/graphics/graphics.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using display_test::DisplayTest;
using Kit::Color;
using Kit::DDImage;
using Kit::Rect;
using Pixels = std::vector<std::uint32_t>;
using Ref = boost::intrusive_ptr<DDImage>;

constexpr int kW = 48;
constexpr int kH = 32;

class ScreenMemoTest : public DisplayTest {
protected:
    enum class Route { Software, Windowed3D, Fitted3D };
    virtual Route RouteUnderTest() const { return Route::Software; }
    void SetUp() override {
        DisplayTest::SetUp();
        switch (RouteUnderTest()) {
        case Route::Software:
            InitSoftware(kW, kH);
            break;
        case Route::Windowed3D:
            Init3D(kW, kH);
            break;
        case Route::Fitted3D:
            // A 16:9 desktop: the 48 × 32 picture fitted at 81 × 54 in a 96 × 54 display.
            mApp.width = kW;
            mApp.height = kH;
            mApp.desktopWidth = 96;
            mApp.desktopHeight = 54;
            mDisplay->Set3D(true);
            ASSERT_EQ(mDisplay->Init(platform::WindowHandle{1}, false), Kit::RESULT_OK);
            ASSERT_TRUE(mDisplay->IsWidescreenTargetInUse());
            break;
        }
    }
    // A picture held through counted handles, as the game holds what it draws; `hole`: its
    // middle (all but a border a quarter of its size wide) see-through.
    Ref Picture(int w, int h, std::uint32_t seed, bool opaque, bool hole = false) {
        Pixels pixels(static_cast<std::size_t>(w * h));
        std::uint32_t x = seed * 2654435761u + 7;
        for (std::uint32_t& p : pixels) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const std::uint32_t kind = (x >> 28) & 3;
            const std::uint32_t alpha = opaque ? 255 : kind == 0 ? 0 : kind == 1 ? 255 : (x >> 20) & 0xFF;
            p = alpha << 24 | (x & 0xFFFFFF);
        }
        if (hole)
            for (int y = h / 4; y < h - h / 4; ++y)
                for (int x = w / 4; x < w - w / 4; ++x)
                    pixels[static_cast<std::size_t>(y * w + x)] &= 0x00FFFFFFu;
        Ref image(new DDImage(mDisplay.get()));
        image->SetBits(pixels.data(), w, h, true);
        return image;
    }
    DDImage& Screen() { return *mDisplay->GetScreenImage(); }
    // Before a frame is drawn: the fitted 3D screen draws into the widescreen target, chosen
    // anew for every frame as the application's loop does.
    void BeginFrame() {
        if (RouteUnderTest() == Route::Fitted3D) mDisplay->GetDevice()->SelectWidescreenRenderTarget();
    }
    // The frame as shown: the software screen's pixels, or the 3D frame presented. The software
    // frame is presented too: the sink, told only the part the drawing changed, must end up
    // with the screen's pixels.
    Pixels EndFrame() {
        Screen().EndScreenFrame();
        if (RouteUnderTest() == Route::Software) {
            const Pixels pixels = SurfacePixels(Screen());
            EXPECT_TRUE(mDisplay->Redraw());
            Pixels opaque = pixels;
            for (std::uint32_t& p : opaque)
                p |= 0xFF000000u;
            EXPECT_EQ(Frame().pixels, opaque) << "the frame presented";
            return pixels;
        }
        EXPECT_TRUE(mDisplay->Redraw());
        return Frame().pixels;
    }
    // The frame as the sink got it: reading the screen itself between frames would tell the
    // memo that anything may have changed there.
    Pixels Presented() {
        Screen().EndScreenFrame();
        EXPECT_TRUE(mDisplay->Redraw());
        return Frame().pixels;
    }
    // The part of the screen the frame just drawn changed, asked for before the present takes it.
    Rect ChangedPart() {
        Screen().EndScreenFrame();
        Rect changed;
        EXPECT_TRUE(Screen().GetScreenMemo()->TakeChangedSincePresent(changed))
            << "the changed part is known";
        EXPECT_TRUE(mDisplay->Redraw());
        return changed;
    }
    // The frames drawn again with the memo off: each must come out as the memo's did.
    template <class Frame> void ExpectAsWithoutTheMemo(const std::vector<Pixels>& withMemo, Frame&& frame) {
        Screen().UseScreenMemo(false);
        for (std::size_t step = 0; step < withMemo.size(); ++step) {
            SCOPED_TRACE(step);
            frame(static_cast<int>(step));
            EXPECT_EQ(withMemo[step], Presented());
        }
    }
    // The frames 0 … count − 1 drawn and presented with the memo: what the sink got.
    template <class Frame> std::vector<Pixels> PresentedWithTheMemo(int count, Frame&& frame) {
        std::vector<Pixels> pictures;
        for (int step = 0; step < count; ++step) {
            frame(step);
            pictures.push_back(Presented());
        }
        return pictures;
    }
    void RandomFramesComeOutAsWithoutTheMemo();
    void ATiledGroundIsReusedOnceItCoversTheScreen();
    void AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy();
    void APointerOverWhereASpriteStoodGoesBackToTheRunsEnd();
    void FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo();
    const Kit::ScreenMemo::Counts& Counts() { return Screen().GetScreenMemo()->GetCounts(); }
    // Frames the memo drew less of than the whole: put back from a copy, or drawn only where
    // they differ from the last.
    std::uint64_t DrawnLess() { return Counts().reused + Counts().diffed; }
    // Each frame drawn and ended: the pictures, each frame drawn less than whole exactly when the
    // frame says so (`less`), on every route.
    template <class Frames, class Draw> std::vector<Pixels> drawWithMemo(const Frames& frames, Draw&& draw) {
        std::vector<Pixels> pictures;
        for (const auto& f : frames) {
            SCOPED_TRACE(f.name);
            const std::uint64_t before = DrawnLess();
            draw(f);
            pictures.push_back(EndFrame());
            const bool expected = f.less;
            EXPECT_EQ(DrawnLess() - before, expected ? 1u : 0u);
        }
        return pictures;
    }
};

// A background, a translucent full-screen dim and a panel over it: unchanged frames are put back
// from the copy; a new rectangle or colour of the dim is drawn only where the frames differ; a
// change of the picture under it (the run's first operation) is drawn whole.
TEST_F(ScreenMemoTest, ADimIsReusedUntilItsRectangleColourOrThePictureUnderItChanges) {
    ASSERT_NE(Screen().GetScreenMemo(), nullptr);
    Ref background = Picture(kW, kH, 1, true);
    Ref panel = Picture(20, 10, 2, false);
    struct Frame {
        const char* name;
        Rect dim;
        Color colour;
        bool changeBackground;
        bool less; // drawn less than whole
    };
    const Frame frames[] = {
        {"first: the end of its run is kept", Rect(0, 0, kW, kH), Color(0, 0, 0, 128), false, false},
        {"the same again: nothing differs", Rect(0, 0, kW, kH), Color(0, 0, 0, 128), false, true},
        {"the same once more", Rect(0, 0, kW, kH), Color(0, 0, 0, 128), false, true},
        {"the dim's rectangle changed: its edges drawn", Rect(4, 2, kW - 8, kH - 4), Color(0, 0, 0, 128),
         false, true},
        {"unchanged after it", Rect(4, 2, kW - 8, kH - 4), Color(0, 0, 0, 128), false, true},
        {"the dim's colour changed: under it drawn", Rect(4, 2, kW - 8, kH - 4), Color(20, 40, 60, 90), false,
         true},
        {"unchanged", Rect(4, 2, kW - 8, kH - 4), Color(20, 40, 60, 90), false, true},
        {"the picture under the dim changed", Rect(4, 2, kW - 8, kH - 4), Color(20, 40, 60, 90), true, false},
        {"unchanged", Rect(4, 2, kW - 8, kH - 4), Color(20, 40, 60, 90), false, true},
        {"unchanged again", Rect(4, 2, kW - 8, kH - 4), Color(20, 40, 60, 90), false, true},
    };
    const auto draw = [&](const Frame& f) {
        if (f.changeBackground) {
            std::uint32_t* bits = background->GetBits();
            for (int i = 0; i < kW * 3; ++i)
                bits[i] ^= 0x00FFFFFFu;
            background->BitsChanged();
            background->CommitBits();
        }
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.SetColor(f.colour);
        g.FillRect(f.dim);
        g.DrawImage(panel.get(), 14, 11);
    };
    // The same frames on a screen without the memo give the reference pictures.
    const std::vector<Pixels> withMemo = drawWithMemo(frames, draw);
    // Back to the picture the frames started with, then the same frames without the memo.
    std::uint32_t* bits = background->GetBits();
    for (int i = 0; i < kW * 3; ++i)
        bits[i] ^= 0x00FFFFFFu;
    background->BitsChanged();
    background->CommitBits();
    Screen().UseScreenMemo(false);
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i].name);
        draw(frames[i]);
        EXPECT_EQ(EndFrame(), withMemo[i]);
    }
}

class ScreenMemo3DTest : public ScreenMemoTest {
protected:
    Route RouteUnderTest() const override { return Route::Windowed3D; }
};

class ScreenMemoFitted3DTest : public ScreenMemoTest {
protected:
    Route RouteUnderTest() const override { return Route::Fitted3D; }
};

// Random frames built from a few layers, each frame a small change of the last or none: a layer
// moved, recoloured or dropped, a picture changed between frames or in the middle of a frame
// after it was drawn (then drawn again), a picture that no counted handle holds, the screen's
// pixels read in the middle of a frame, translucent dims, stretched, fractional, mirrored, turned
// and transformed drawing, lines (which cannot be drawn clipped), an opaque picture copied from a
// surface of its own, and in stretches of frames a rope of textured triangles that swings every
// frame, over the layers or between them (the 3D routes cannot say where triangles drew: the
// whole screen changed).
TEST_F(ScreenMemoTest, RandomFramesComeOutAsWithoutTheMemo) {
    RandomFramesComeOutAsWithoutTheMemo();
}
TEST_F(ScreenMemo3DTest, RandomFramesComeOutAsWithoutTheMemo) {
    RandomFramesComeOutAsWithoutTheMemo();
}
TEST_F(ScreenMemoFitted3DTest, RandomFramesComeOutAsWithoutTheMemo) {
    RandomFramesComeOutAsWithoutTheMemo();
}

void ScreenMemoTest::RandomFramesComeOutAsWithoutTheMemo() {
    struct Step {
        enum Kind {
            Blt,
            BltF,
            Fill,
            Stretch,
            Mirror,
            Rotated,
            Matrix,
            Line,
            Surface,
            ChangePicture,
            Temporary,
            ReadScreen
        } kind;
        int source = 0;
        int x = 0, y = 0, w = 0, h = 0;
        float fx = 0, fy = 0;
        double angle = 0;
        Color colour;
    };
    // A step of one kind on one picture (the other fields unused).
    const auto only = [](Step::Kind kind, int source = 0) {
        Step s;
        s.kind = kind;
        s.source = source;
        return s;
    };
    std::mt19937 rng(21);
    const auto pick = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    const auto randomStep = [&]() {
        Step s;
        s.kind = static_cast<Step::Kind>(pick(0, 8));
        s.source = pick(1, 4);
        s.x = pick(-8, kW - 4);
        s.y = pick(-8, kH - 4);
        s.w = pick(4, kW);
        s.h = pick(4, kH);
        s.fx = static_cast<float>(pick(-40, 400)) / 10.0f;
        s.fy = static_cast<float>(pick(-40, 300)) / 10.0f;
        s.colour =
            pick(0, 2) == 0 ? Color::White : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 254));
        s.angle = static_cast<double>(pick(-314, 314)) / 100.0;
        return s;
    };
    // The frames: the first from scratch, each next one the last with at most one change.
    std::vector<std::vector<Step>> script;
    std::vector<Step> frame;
    for (int i = 0; i < 10; ++i)
        frame.push_back(randomStep());
    for (int f = 0; f < 120; ++f) {
        std::vector<Step> next = frame;
        switch (pick(0, 9)) {
        case 0:
            next[static_cast<std::size_t>(pick(0, static_cast<int>(next.size()) - 1))] = randomStep();
            break;
        case 1:
            next.erase(next.begin() + pick(0, static_cast<int>(next.size()) - 1));
            break;
        case 2:
            next.insert(next.begin() + pick(0, static_cast<int>(next.size())), randomStep());
            break;
        case 3: {
            // A picture changed after it was drawn in this frame, then drawn again.
            const int at = pick(0, static_cast<int>(next.size()) - 1);
            const Step change = only(Step::ChangePicture, next[static_cast<std::size_t>(at)].source);
            Step again = next[static_cast<std::size_t>(at)];
            again.x += 3;
            next.insert(next.begin() + at + 1, change);
            next.insert(next.begin() + at + 2, again);
            break;
        }
        case 4:
            next.insert(next.begin() + pick(0, static_cast<int>(next.size())),
                        only(Step::ChangePicture, pick(1, 4)));
            break;
        case 5:
            next.insert(next.begin() + pick(0, static_cast<int>(next.size())), only(Step::Temporary));
            break;
        case 6:
            next.insert(next.begin() + pick(0, static_cast<int>(next.size())), only(Step::ReadScreen));
            break;
        default:
            break; // the same frame again
        }
        if (next.size() > 16) next.resize(16);
        if (next.empty()) next.push_back(randomStep());
        // Steps that change something happen once: the frame after goes back to the layers.
        script.push_back(next);
        frame.clear();
        for (const Step& s : next)
            if (s.kind != Step::ChangePicture && s.kind != Step::Temporary && s.kind != Step::ReadScreen)
                frame.push_back(s);
    }

    const auto run = [&](bool memo) {
        Screen().UseScreenMemo(memo);
        std::vector<Ref> pictures{Picture(kW, kH, 100, true)};
        // The last with a see-through middle, as a spotlight's ring.
        for (int i = 1; i <= 4; ++i)
            pictures.push_back(
                Picture(pick(3, 30), pick(3, 20), static_cast<std::uint32_t>(i), false, i == 4));
        // An opaque picture with a surface of its own, copied surface to surface.
        const Ref surfacePicture = Picture(pick(6, 24), pick(6, 16), 5, true);
        surfacePicture->SetImageMode(false, false);
        EXPECT_TRUE(surfacePicture->GenerateDDSurface());
        std::uint32_t changes = 0;
        std::vector<Pixels> frames;
        // A rope of two textured triangles swinging every frame, in stretches of frames: over
        // the frame's layers, or between its first layer and the rest.
        const auto rope = [&](Kit::Graphics& g) {
            const float x = 6.0f + static_cast<float>(frames.size() % 5) * 3.0f;
            DDImage* picture = pictures[2].get();
            g.SetColorizeImages(false);
            g.DrawTriangleTex(picture, Kit::TriVertex(x, 4, 0, 0), Kit::TriVertex(x + 6, 4.5f, 1, 0),
                              Kit::TriVertex(x + 1.5f, 20.25f, 0, 1));
            g.DrawTriangleTex(picture, Kit::TriVertex(x + 6, 4.5f, 1, 0),
                              Kit::TriVertex(x + 7.5f, 20.25f, 1, 1), Kit::TriVertex(x + 1.5f, 20.25f, 0, 1));
        };
        for (const std::vector<Step>& steps : script) {
            const std::size_t stretch = frames.size() / 15 % 3;
            BeginFrame();
            Kit::Graphics g(&Screen());
            g.DrawImage(pictures[0].get(), 0, 0);
            for (std::size_t k = 0; k < steps.size(); ++k) {
                const Step& s = steps[k];
                if (stretch == 2 && k == 1) rope(g);
                DDImage* picture = pictures[static_cast<std::size_t>(s.source)].get();
                g.SetColor(s.colour);
                g.SetColorizeImages(!(s.colour == Color::White));
                switch (s.kind) {
                case Step::Blt:
                    g.DrawImage(picture, s.x, s.y);
                    break;
                case Step::BltF:
                    g.DrawImageF(picture, s.fx, s.fy);
                    break;
                case Step::Fill:
                    g.FillRect(Rect(s.x, s.y, s.w, s.h));
                    break;
                case Step::Stretch:
                    g.DrawImageMirror(picture, Rect(s.x, s.y, s.w, s.h),
                                      Rect(0, 0, picture->mWidth, picture->mHeight), s.w % 3 == 0);
                    break;
                case Step::Mirror:
                    g.DrawImageMirror(picture, s.x, s.y);
                    break;
                case Step::Rotated:
                    g.DrawImageRotatedF(picture, s.fx, s.fy, s.angle, static_cast<float>(picture->mWidth) / 3,
                                        static_cast<float>(picture->mHeight) / 2);
                    break;
                case Step::Matrix: {
                    Kit::Matrix3 m;
                    m.Scale(static_cast<float>(s.w) / 20.0f, static_cast<float>(s.h) / 15.0f);
                    m.Rotate(static_cast<float>(s.angle));
                    g.DrawImageMatrix(picture, m, s.fx, s.fy);
                    break;
                }
                case Step::Line:
                    g.DrawLineAA(s.x, s.y, s.x + s.w, s.y + s.h / 2);
                    break;
                case Step::Surface:
                    g.SetColorizeImages(false);
                    g.DrawImage(surfacePicture.get(), s.x, s.y);
                    break;
                case Step::ChangePicture: {
                    std::uint32_t* bits = picture->GetBits();
                    bits[(changes * 7) % static_cast<std::uint32_t>(picture->mWidth * picture->mHeight)] ^=
                        0xFF00FF00u;
                    ++changes;
                    picture->BitsChanged();
                    break;
                }
                case Step::Temporary: {
                    // A picture on the stack: drawn at once, it ends what the memo matched.
                    Kit::MemoryImage temporary(mDisplay->GetImageHost());
                    const Pixels pixels(12, 0xFF336699u);
                    temporary.SetBits(pixels.data(), 4, 3, true);
                    g.DrawImage(&temporary, 5, 5);
                    break;
                }
                case Step::ReadScreen:
                    (void)Screen().GetBits();
                    break;
                }
                g.SetColorizeImages(false);
            }
            if (stretch == 1) rope(g);
            // What the sink got: reading the screen back after each frame would tell the memo
            // that all of it may have changed, and the parts it tells the present would go
            // untested.
            frames.push_back(Presented());
        }
        return frames;
    };
    // The same pictures in both runs: the generator is seeded the same way before each.
    rng.seed(99);
    const std::vector<Pixels> plain = run(false);
    rng.seed(99);
    const std::vector<Pixels> memo = run(true);
    ASSERT_EQ(memo.size(), plain.size());
    for (std::size_t f = 0; f < memo.size(); ++f) {
        if (memo[f] == plain[f]) continue;
        std::size_t first = 0;
        while (memo[f][first] == plain[f][first])
            ++first;
        const std::size_t width =
            RouteUnderTest() == Route::Fitted3D ? static_cast<std::size_t>(Frame().width) : kW;
        ADD_FAILURE() << "frame " << f << " differs first at pixel " << first % width << "," << first / width;
        break;
    }
    EXPECT_GT(Counts().reused, 10u) << "repeated frames are put back from the copy";
    EXPECT_GT(Counts().skipped, Counts().reused) << "each put-back stands for several layers";
    EXPECT_GT(Counts().diffed, 20u) << "frames drawn where they differ";
}

// A picture that changes in the middle of every frame, after it was drawn (a video's frame): the
// runs part there every frame, the copy of the run's end pauses, and the copy kept before the
// picture is put back; a sprite drawn after it moves off its place every frame, so the sink must
// be told of where a put-back restored the screen, or it keeps the sprite's ghost.
TEST_F(ScreenMemoTest, FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo) {
    FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo();
}
TEST_F(ScreenMemo3DTest, FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo) {
    FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo();
}
TEST_F(ScreenMemoFitted3DTest, FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo) {
    FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo();
}

void ScreenMemoTest::FramesThatPartInTheMiddleEveryFrameComeOutAsWithoutTheMemo() {
    Ref background = Picture(kW, kH, 91, true);
    Ref panel = Picture(12, 8, 92, false);
    Ref video = Picture(10, 8, 93, true);
    Ref sprite = Picture(4, 4, 94, true);
    std::uint32_t changes = 0;
    const auto frame = [&](int step) {
        BeginFrame();
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(panel.get(), 2, 2);
        g.DrawImage(video.get(), 34, 2);
        // The video's next frame, made after this one was drawn.
        std::uint32_t* bits = video->GetBits();
        bits[(changes++ * 13) % 80] ^= 0x00FF00FFu;
        video->BitsChanged();
        g.DrawImage(panel.get(), 18, 2);
        g.DrawImage(sprite.get(), 1 + (step * 6) % 40, 22);
    };
    const std::vector<Pixels> withMemo = PresentedWithTheMemo(16, frame);
    EXPECT_GE(Counts().reused, 4u) << "the copy before the video is put back";
    // The same frames whole, from the video's first frame.
    changes = 0;
    std::uint32_t* bits = video->GetBits();
    for (std::uint32_t c = 0; c < 16; ++c)
        bits[(c * 13) % 80] ^= 0x00FF00FFu;
    video->BitsChanged();
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A ground of opaque tiles that covers the screen starts a run as one full-screen picture does:
// frames that follow are drawn only where they differ. A ground with a gap never is (the gap shows
// whatever the screen held before; the copy kept before it stays), and a run that parted before
// its tiles covered the screen keeps no copy; every frame comes out as without the memo.
TEST_F(ScreenMemoTest, ATiledGroundIsReusedOnceItCoversTheScreen) {
    ATiledGroundIsReusedOnceItCoversTheScreen();
}
TEST_F(ScreenMemoFitted3DTest, ATiledGroundIsReusedOnceItCoversTheScreen) {
    ATiledGroundIsReusedOnceItCoversTheScreen();
}

void ScreenMemoTest::ATiledGroundIsReusedOnceItCoversTheScreen() {
    Ref tile = Picture(10, 7, 11, true);
    Ref sprite = Picture(6, 6, 12, false);
    struct Frame {
        const char* name;
        int viewX, viewY; // where the tiles start (one tile up and left of it)
        bool gap;         // one tile left out
        int spriteX;      // the part that moves
        bool less;        // drawn less than whole
    };
    const Frame frames[] = {
        {"first", 3, 2, false, 5, false},
        {"the sprite moved: drawn where it moved", 3, 2, false, 9, true},
        {"moved again", 3, 2, false, 13, true},
        {"the ground with a gap", 3, 2, true, 17, false},
        {"the gap again", 3, 2, true, 21, false},
        // (the copy of the last run's end went with the gap)
        {"whole again", 3, 2, false, 25, false},
        {"moved again after it", 3, 2, false, 29, true},
        {"the view moved", 7, 5, false, 33, false},
        {"the same view", 7, 5, false, 37, true},
        {"the sprite moved at the new view", 7, 5, false, 41, true},
    };
    const auto draw = [&](const Frame& f) {
        BeginFrame();
        Kit::Graphics g(&Screen());
        int n = 0;
        for (int y = f.viewY - 7; y < kH; y += 7)
            for (int x = f.viewX - 10; x < kW; x += 10)
                if (!f.gap || ++n != 8) g.DrawImage(tile.get(), x, y);
        g.SetColor(Color(0, 0, 0, 100));
        g.FillRect(Rect(4, 4, 20, 12));
        g.DrawImage(sprite.get(), f.spriteX, 20);
    };
    const std::vector<Pixels> withMemo = drawWithMemo(frames, draw);
    // The same frames without the memo, from the same screen as the first frame found.
    Screen().UseScreenMemo(false);
    BeginFrame();
    {
        Kit::Graphics g(&Screen());
        g.SetColor(Color(0, 0, 0));
        g.FillRect(Rect(0, 0, kW, kH));
    }
    (void)EndFrame();
    std::vector<Pixels> plain;
    for (const Frame& f : frames) {
        draw(f);
        plain.push_back(EndFrame());
    }
    // The first frame differs only by what the screen held before it.
    for (std::size_t i = 1; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i].name);
        EXPECT_EQ(withMemo[i], plain[i]);
    }
}

// A put-back restores only where the screen was drawn on since the copy: a sprite drawn over it,
// the memo's own late layers, and pixels written straight into the screen between frames (the
// whole screen then, as where they went is not known) must all be gone in the next frame.
TEST_F(ScreenMemoTest, APutBackUndoesWhateverWasDrawnSinceTheCopy) {
    Ref background = Picture(kW, kH, 21, true);
    Ref panel = Picture(12, 8, 22, false);
    Ref sprite = Picture(5, 5, 23, false);
    const auto frame = [&](int spriteX) {
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(panel.get(), 30, 4);
        g.DrawImage(sprite.get(), spriteX, 20);
        return EndFrame();
    };
    (void)frame(2);
    (void)frame(9);  // parts at the sprite: the copy is kept before it
    (void)frame(16); // put back: the sprite at 9 is undone
    // Straight into the screen, away from every layer drawn since the copy.
    ASSERT_TRUE(Screen().LockSurface());
    static_cast<std::uint32_t*>(Screen().mLockedDesc.bits)[1] = 0xFF00FF00u;
    ASSERT_TRUE(Screen().UnlockSurface());
    const std::uint64_t before = DrawnLess();
    const Pixels shown = frame(23);
    EXPECT_EQ(DrawnLess() - before, 1u);
    Screen().UseScreenMemo(false);
    EXPECT_EQ(shown, frame(23));
}

// A tutorial's dim made of four fills around a spotlight that grows and shrinks by a pixel every
// frame (a soft ring, see-through in its middle), a turned sparkle in it and a line across it: on
// the software screen each frame is drawn only where the frames differ (the dim's edges, the
// ring's and the sparkle's, and the line whole, as it has no clip), so the part
// the present is told changed stays a band around the spotlight, and every frame comes out as
// without the memo.
TEST_F(ScreenMemoTest, ABreathingSpotlightIsDrawnOnlyWhereItsEdgesMove) {
    Ref background = Picture(kW, kH, 41, true);
    Ref spotlight = Picture(24, 20, 42, false, true);
    Ref sparkle = Picture(5, 5, 43, false);
    const auto frame = [&](int step) {
        const int grow = step % 2;
        const Rect hole(18 - grow, 10 - grow, 12 + 2 * grow, 10 + 2 * grow);
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.SetColor(Color(255, 255, 0));
        g.DrawLineAA(2, 14, 40, 16);
        g.SetColor(Color(0, 0, 0, 140));
        g.FillRect(Rect(0, 0, kW, hole.mY));
        g.FillRect(Rect(0, hole.mY + hole.mHeight, kW, kH - hole.mY - hole.mHeight));
        g.FillRect(Rect(0, hole.mY, hole.mX, hole.mHeight));
        g.FillRect(Rect(hole.mX + hole.mWidth, hole.mY, kW - hole.mX - hole.mWidth, hole.mHeight));
        g.DrawImage(spotlight.get(), hole, Rect(0, 0, 24, 20));
        g.DrawImageRotatedF(sparkle.get(), 21.5f, 12.25f, 0.3 * step, 2.5f, 2.5f);
    };
    const std::vector<Pixels> withMemo = PresentedWithTheMemo(8, frame);
    EXPECT_GE(Counts().diffed, 5u);
    EXPECT_LE(Counts().diffPixels, Counts().diffed * kW * kH / 2)
        << "drawn again: the band around the spotlight";
    // One more frame, its changed part asked for before the present would take it.
    frame(8);
    const Rect changed = ChangedPart();
    EXPECT_LE(changed.mWidth * changed.mHeight, kW * kH / 2);
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A ring stretched over most of the screen that grows and shrinks by a pixel every frame: drawn
// again only beside its see-through middle, whatever the stretch (mirrored, tinted, from part of
// the picture, cut by its clip), each frame as without the memo.
TEST_F(ScreenMemoTest, ABreathingRingIsDrawnAgainBesideItsSeeThroughMiddle) {
    Ref background = Picture(kW, kH, 61, true);
    Ref ring = Picture(16, 16, 62, false, true);
    Ref solid = Picture(16, 16, 62, false);
    Ref sprite = Picture(3, 3, 63, true);
    struct Case {
        const char* name;
        bool mirror;
        Color colour;
        Rect source;
        Rect clip;
    };
    const Case cases[] = {
        {"plain", false, Color::White, Rect(0, 0, 16, 16), Rect(0, 0, kW, kH)},
        {"mirrored, tinted", true, Color(200, 220, 255, 180), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH)},
        {"part of the picture, cut by its clip", false, Color(255, 255, 255, 200), Rect(1, 2, 14, 13),
         Rect(2, 1, 41, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = [&](DDImage* picture, int step) {
            const int grow = step % 3;
            Kit::Graphics g(&Screen());
            g.DrawImage(background.get(), 0, 0);
            g.SetClipRect(c.clip);
            g.SetColor(c.colour);
            g.SetColorizeImages(!(c.colour == Color::White));
            g.DrawImageMirror(picture, Rect(5 - grow, 3 - grow, 37 + 2 * grow, 25 + 2 * grow), c.source,
                              c.mirror);
            g.SetColorizeImages(false);
            g.ClearClipRect();
            g.DrawImage(sprite.get(), 20 + step % 2, 14);
        };
        // The pixels drawn again for nine frames of the picture, and the frames.
        const auto play = [&](DDImage* picture, std::vector<Pixels>& frames) {
            Screen().UseScreenMemo(false);
            Screen().UseScreenMemo(true);
            for (int step = 0; step < 9; ++step) {
                frame(picture, step);
                frames.push_back(Presented());
            }
            EXPECT_GE(Counts().diffed, 6u);
            return Counts().diffPixels;
        };
        std::vector<Pixels> withMemo, solidFrames;
        const std::uint64_t ringPixels = play(ring.get(), withMemo);
        {
            // The present is told the ring's sides apart: pieces inside the box that leave the
            // middle out.
            frame(ring.get(), 9);
            Screen().EndScreenFrame();
            Rect box;
            std::vector<Rect> pieces;
            ASSERT_TRUE(Screen().TakeChangedSincePresent(box, &pieces));
            std::int64_t area = 0;
            for (const Rect& piece : pieces) {
                EXPECT_EQ(piece.Intersection(box), piece);
                area += static_cast<std::int64_t>(piece.mWidth) * piece.mHeight;
            }
            EXPECT_LT(area * 10, static_cast<std::int64_t>(box.mWidth) * box.mHeight * 9);
            EXPECT_TRUE(mDisplay->Redraw());
        }
        const std::uint64_t solidPixels = play(solid.get(), solidFrames);
        EXPECT_LT(ringPixels * 10, solidPixels * 9) << "the ring's middle is left as it was";
        Screen().UseScreenMemo(false);
        for (int step = 0; step < 9; ++step) {
            SCOPED_TRACE(step);
            frame(ring.get(), step);
            EXPECT_EQ(withMemo[static_cast<std::size_t>(step)], Presented());
        }
    }
}

// A picture stretched (plain and mirrored, by a factor that is no whole number) over most of the
// screen, and a small sprite moving a pixel a frame over it: only around the sprite is drawn
// again, the stretch's pixels there sampled as when it is drawn whole.
TEST_F(ScreenMemoTest, AStretchedPictureIsDrawnAgainOnlyAroundASpriteMovingOverIt) {
    Ref background = Picture(kW, kH, 51, true);
    Ref stretched = Picture(17, 11, 52, false);
    Ref sprite = Picture(3, 3, 53, true);
    for (const bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirrored" : "plain");
        const auto frame = [&](int step) {
            Kit::Graphics g(&Screen());
            g.DrawImage(background.get(), 0, 0);
            g.SetColor(Color(255, 255, 255, 200));
            g.SetColorizeImages(true);
            g.DrawImageMirror(stretched.get(), Rect(3, 2, 41, 27), Rect(0, 0, 17, 11), mirror);
            g.SetColorizeImages(false);
            g.DrawImage(sprite.get(), 10 + step, 12);
        };
        Screen().UseScreenMemo(true);
        const std::uint64_t diffedBefore = Counts().diffed, pixelsBefore = Counts().diffPixels;
        const std::vector<Pixels> withMemo = PresentedWithTheMemo(8, frame);
        const std::uint64_t diffed = Counts().diffed - diffedBefore;
        EXPECT_GE(diffed, 5u);
        EXPECT_LE(Counts().diffPixels - pixelsBefore, diffed * 4 * 3)
            << "drawn again: where the sprite was and is";
        ExpectAsWithoutTheMemo(withMemo, frame);
    }
}

// A still board of many pictures under a sprite that moves every frame: once the frames have
// parted at the sprite for a few runs, one frame is drawn whole to keep the copy of the board
// there, and from then on the sprite's parts start from that copy (the board's pictures are not
// drawn at all); every frame as without the memo.
TEST_F(ScreenMemoTest, AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy) {
    AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy();
}
TEST_F(ScreenMemoFitted3DTest, AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy) {
    AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy();
}

void ScreenMemoTest::AStillBoardIsKeptOnceAndTheMovingSpriteDrawnOverItsCopy() {
    Ref background = Picture(kW, kH, 61, true);
    Ref tile = Picture(6, 5, 62, false);
    Ref sprite = Picture(3, 3, 63, false);
    const auto frame = [&](int step) {
        BeginFrame();
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        for (int i = 0; i < 12; ++i)
            g.DrawImage(tile.get(), (i % 6) * 8, (i / 6) * 12 + 4);
        g.DrawImage(sprite.get(), 5 + 2 * step, 20);
    };
    constexpr int kFrames = 16;
    std::vector<Pixels> withMemo;
    std::vector<bool> boardDrawn;
    for (int step = 0; step < kFrames; ++step) {
        background->mDrawn = tile->mDrawn = false;
        frame(step);
        withMemo.push_back(Presented());
        boardDrawn.push_back(background->mDrawn || tile->mDrawn);
    }
    EXPECT_GE(Counts().diffed, 10u);
    EXPECT_EQ(Counts().kept, 1u) << "the board's copy is kept once";
    // The last frames draw only the sprite, over the copy.
    for (int step = kFrames - 4; step < kFrames; ++step)
        EXPECT_FALSE(boardDrawn[static_cast<std::size_t>(step)]) << step;
    EXPECT_LE(Counts().diffPixels, Counts().diffed * 5 * 3 * 2);
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A pointer drawn after the run, each frame where a sprite stood two frames before: the parts a
// frame drew again are read into the copy of the run's end only once something is drawn there,
// and the pointer's place goes back to the run's end (no ghost of the sprite) in the next frame.
TEST_F(ScreenMemoTest, APointerOverWhereASpriteStoodGoesBackToTheRunsEnd) {
    APointerOverWhereASpriteStoodGoesBackToTheRunsEnd();
}
TEST_F(ScreenMemoFitted3DTest, APointerOverWhereASpriteStoodGoesBackToTheRunsEnd) {
    APointerOverWhereASpriteStoodGoesBackToTheRunsEnd();
}

void ScreenMemoTest::APointerOverWhereASpriteStoodGoesBackToTheRunsEnd() {
    Ref background = Picture(kW, kH, 71, true);
    Ref sprite = Picture(3, 3, 72, true);
    Ref pointer = Picture(4, 4, 73, false);
    const auto frame = [&](int step) {
        BeginFrame();
        {
            Kit::Graphics g(&Screen());
            g.DrawImage(background.get(), 0, 0);
            g.DrawImage(sprite.get(), 2 + 4 * step, 14);
        }
        Screen().EndScreenFrame();
        Kit::Graphics g(&Screen());
        g.DrawImage(pointer.get(), 2 + 4 * (step - 2), 13);
    };
    const std::vector<Pixels> withMemo = PresentedWithTheMemo(9, frame);
    EXPECT_GE(Counts().diffed, 5u);
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A rope of textured triangles swinging over a still scene (drawn as arrays, which the memo
// does not hold): the run before it is drawn from its differences, the triangles count as
// drawn only inside their box, so the frame's changed part stays that box, not the screen;
// every frame as without the memo.
TEST_F(ScreenMemoTest, TrianglesOverAStillSceneChangeOnlyTheirBox) {
    Ref background = Picture(kW, kH, 81, true);
    Ref tile = Picture(6, 5, 82, false);
    Ref rope = Picture(4, 8, 83, true);
    const auto frame = [&](int step) {
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(tile.get(), 30, 20);
        const float x = 8.0f + static_cast<float>(step % 3);
        g.DrawTriangleTex(rope.get(), Kit::TriVertex(x, 4, 0, 0), Kit::TriVertex(x + 4, 4.5f, 1, 0),
                          Kit::TriVertex(x + 1.5f, 14.25f, 0, 1));
    };
    const std::vector<Pixels> withMemo = PresentedWithTheMemo(6, frame);
    frame(6);
    const Rect changed = ChangedPart();
    EXPECT_GT(changed.mWidth * changed.mHeight, 0);
    EXPECT_LE(changed.mWidth * changed.mHeight, 10 * 14) << "the triangles' box";
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A sprite moving over a still scene far into the frame (ten layers under it): the runs are
// drawn from their differences, from the copy kept where they diverge. Every seventh frame a
// picture drawn after the sprite changes and is drawn again (a video's frame): that run settles
// and puts its start copy back, which must cover wherever the runs drawn from their differences
// drew since, or the sprite's earlier pictures stay as ghosts. Every frame as without the memo.
TEST_F(ScreenMemoTest, ASpriteDrawnFromTheDifferencesLeavesNoGhostWhenTheStartCopyGoesBack) {
    Ref background = Picture(kW, kH, 91, true);
    std::vector<Ref> tiles;
    for (std::uint32_t i = 0; i < 10; ++i)
        tiles.push_back(Picture(4, 5, 92 + i, false));
    Ref sprite = Picture(4, 4, 89, true);
    Ref video = Picture(5, 5, 90, true);
    const std::uint32_t original = video->GetBits()[0];
    video->BitsChanged();
    const auto frame = [&](int step) {
        if (step == 0) {
            // The same picture at the start of both runs.
            video->GetBits()[0] = original;
            video->BitsChanged();
        }
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            g.DrawImage(tiles[i].get(), 1 + 4 * static_cast<int>(i), 26);
        g.DrawImage(sprite.get(), 2 + step % 24, 8);
        g.DrawImage(video.get(), 40, 1);
        if (step % 7 == 6) {
            video->GetBits()[0] = 0xFF000000u | static_cast<std::uint32_t>(step) * 0x10305u;
            video->BitsChanged();
            g.DrawImage(video.get(), 40, 1);
        }
    };
    const std::vector<Pixels> withMemo = PresentedWithTheMemo(40, frame);
    EXPECT_GE(Counts().diffed, 10u) << "frames drawn from their differences";
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// Many sprites apart, all moving, drawn after the copy under the lock the widget tree holds for a
// frame: more places drawn on than the memo keeps pieces of (so pieces merge), every frame as
// without the memo, and the lock held tells the memo nothing (the part the frame changed stays
// known, and smaller than the screen).
TEST_F(ScreenMemoTest, SpritesApartUnderAHeldFrameLockComeOutAsWithoutTheMemo) {
    Ref background = Picture(kW, kH, 31, true);
    Ref panel = Picture(20, 6, 33, false);
    Ref sprite = Picture(2, 2, 32, false);
    const auto frame = [&](int step) {
        ASSERT_TRUE(Screen().HoldSurfaceLock());
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(panel.get(), 10, 24); // still: the copy is kept after it
        // 24 apart on a grid, each a little further along every frame.
        for (int i = 0; i < 24; ++i)
            g.DrawImage(sprite.get(), 1 + (i % 8) * 6 + (step + i) % 3, 1 + (i / 8) * 8);
        ASSERT_TRUE(Screen().UnlockSurface());
    };
    std::vector<Pixels> withMemo;
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        frame(step);
        withMemo.push_back(Presented());
    }
    EXPECT_GE(DrawnLess(), 3u);
    // One more frame, its changed part asked for before the present would take it.
    // (a held lock is no touch: the part stays known)
    frame(6);
    const Rect changed = ChangedPart();
    EXPECT_LT(changed.mWidth * changed.mHeight, kW * kH);
    ExpectAsWithoutTheMemo(withMemo, frame);
}

// A layer held back whose picture goes before the frames part: the memo draws it first, while it
// is whole.
// Whether a picture is all opaque is read from its pixels once while its content stays, however
// many pictures a frame draws (a scene draws dozens; a screen-sized one read again at every
// frame cost a video scene a third of its time), and read again once its content changes.
TEST_F(ScreenMemoTest, APicturesOpacityIsReadOnceWhileItsContentStays) {
    // Pictures with see-through pixels and nothing that covers the screen: each of them could
    // start a run, so each is asked at every frame.
    std::vector<Ref> pictures;
    for (std::uint32_t i = 0; i < 20; ++i)
        pictures.push_back(Picture(6, 6, 10 + i, false));
    const auto frame = [&] {
        Kit::Graphics g(&Screen());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            g.DrawImage(pictures[i].get(), static_cast<int>(i % 8) * 6, static_cast<int>(i / 8) * 6);
    };
    frame();
    (void)EndFrame();
    const std::uint64_t first = Counts().opacityReads;
    EXPECT_GE(first, pictures.size());
    for (int i = 0; i < 3; ++i) {
        frame();
        (void)EndFrame();
    }
    EXPECT_EQ(Counts().opacityReads, first) << "nothing changed: nothing read again";
    const Pixels changed(36, 0x80FF0000u);
    pictures[3]->SetBits(changed.data(), 6, 6, true);
    frame();
    (void)EndFrame();
    EXPECT_EQ(Counts().opacityReads, first + 1) << "the changed picture only";
}

TEST_F(ScreenMemoTest, AHeldBackPictureOutlivesItsOwner) {
    Ref background = Picture(kW, kH, 5, true);
    Ref extra = Picture(8, 8, 7, false);
    Ref extraOther = Picture(8, 8, 8, false);
    Ref layer = Picture(10, 10, 6, false);
    const auto frame = [&](DDImage* top, DDImage* last) {
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(top, 3, 4);
        g.DrawImage(last, 20, 9);
    };
    frame(layer.get(), extra.get());
    (void)EndFrame();
    frame(layer.get(), extra.get());
    (void)EndFrame(); // the copy is kept after the three layers
    {
        Kit::Graphics g(&Screen());
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(layer.get(), 3, 4); // held back: it matches the last frame
        layer.reset();
        g.DrawImage(extraOther.get(), 20, 9); // parts: the held layers are drawn now
    }
    const Pixels parted = EndFrame();
    Screen().UseScreenMemo(false);
    Ref again = Picture(10, 10, 6, false);
    frame(again.get(), extraOther.get());
    EXPECT_EQ(EndFrame(), parted);
}

} // namespace
