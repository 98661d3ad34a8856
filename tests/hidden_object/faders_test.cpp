// The darkening and blurring sublocation faders and the move handler: the kinds the load
// makes through the creator slot, the fade state machine, the pictures they draw (pixel by
// pixel on screens of a few pixels) and the close-up growing out of its source point.

#include "hidden_object/faders.h"

#include "scene/sublocation_base.h"

#include "effects/screenshot_image.h"
#include "game/app_wiring.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using effects_test::pixelAt;

// The scene: opaque red everywhere, with one green pixel at (3, 0).
class PaintingScene : public ispy::RecordingSceneInterface {
public:
    // Paints only a 4 by 3 area, so on the larger screens of the later tests the scene covers just
    // the top left corner. The green pixel goes last because it has to replace the red already at
    // (3, 0).
    void draw(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(255, 0, 0, 255));
        g->FillRect(Kit::Rect(0, 0, 4, 3));
        g->SetColor(Kit::Color(0, 255, 0, 255));
        g->FillRect(Kit::Rect(3, 0, 1, 1));
    }
};

// The close-up: opaque blue on (1, 1) and (2, 1), nothing elsewhere; `mColor` may change
// between draws.
class PaintingSublocation : public ispy::SubLocationBase {
public:
    // Counts its calls, so a test can tell how often the fader asked for the close-up's own
    // drawing rather than reusing the picture it holds.
    void drawContent(Kit::Graphics* g) override {
        ++mDrawn;
        g->SetColor(mColor);
        g->FillRect(Kit::Rect(1, 1, 2, 1));
    }
    Kit::Color mColor{0, 0, 255, 255};
    int mDrawn = 0;
};

// Pixels are packed as 0xAARRGGBB, so 0xFFFF0000 gives red 255, green 0 and blue 0. The result is
// a signed int because the channel checks subtract values and take the absolute difference.
int red(std::uint32_t argb) {
    return static_cast<int>((argb >> 16) & 0xFF);
}
int green(std::uint32_t argb) {
    return static_cast<int>((argb >> 8) & 0xFF);
}
int blue(std::uint32_t argb) {
    return static_cast<int>(argb & 0xFF);
}

// a over b with alpha (0..255), one channel.
int over(int a, int b, int alpha) {
    // Adding 127 before the division rounds to the nearest value instead of down. For example,
    // over(0, 191, 127) is (191 * 128 + 127) / 255 = 96.
    return (a * alpha + b * (255 - alpha) + 127) / 255;
}

// Each channel within the tolerance (the blenders round their own way).
void expectChannels(std::uint32_t argb, int r, int g, int b, const std::string& where, int tolerance = 3) {
    // Non-fatal checks, so a wrong pixel reports all three of its channels, each with the value
    // found and the value wanted. Alpha is not compared here.
    EXPECT_LE(std::abs(red(argb) - r), tolerance) << where << " red " << red(argb) << " want " << r;
    EXPECT_LE(std::abs(green(argb) - g), tolerance) << where << " green " << green(argb) << " want " << g;
    EXPECT_LE(std::abs(blue(argb) - b), tolerance) << where << " blue " << blue(argb) << " want " << b;
}

// Updates by the step until the fader answers something other than −1 (at most `limit`
// updates); the number of updates and the answer.
std::pair<int, int> runFade(ispy::SublocationFader& fader, float step, int limit = 1000) {
    // Counting starts at 1, so the number returned includes the update that gave the answer.
    for (int i = 1; i <= limit; ++i) {
        const int answer = fader.update(step);
        if (answer != ispy::SublocationFader::kNothing) return {i, answer};
    }
    // A fade that never ends comes back as the limit with kNothing, which fails the caller's
    // comparison instead of hanging the test.
    return {limit, ispy::SublocationFader::kNothing};
}

// Gives each test an application whose settings the load reads, plus the registered fader
// creators. Tests that load XML depend on both; the picture tests build their faders directly with
// a tiny screen size.
class Faders : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        app = std::make_unique<TbApp>("", wiring);
        // The loaded faders take their screen size from here: the darkening test expects 1024 by
        // 768 back, and the move handler's centre is half of each, (512, 384).
        app->mWidth = 1024;
        app->mHeight = 768;
        ispy::registerSublocationFaders();
    }
    void TearDown() override {
        // The creators are held outside the fixture, so they are emptied here to keep them from
        // carrying over into the next test. Teardown runs in the reverse order of SetUp, with the
        // base class last.
        ispy::setSublocationFaderCreators({});
        app.reset();
        HeadlessAppTest::TearDown();
    }

    // Parses the text and runs the sublocation's real init on its root element. The document is
    // local and gone on return, so the tests look only at what init has already put into the
    // sublocation.
    std::unique_ptr<ispy::SubLocationBase> load(const std::string& xml) {
        XmlDocument document;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a parse failure is
        // recorded with the offending XML and the function carries on.
        EXPECT_TRUE(document.loadFromText(xml, "s.xml")) << xml;
        auto sublocation = std::make_unique<ispy::SubLocationBase>();
        sublocation->init("s", nullptr, nullptr, document.child("SubLocation"));
        return sublocation;
    }

    // Declared before the application so that it is constructed first and destroyed last; the
    // application is built with it.
    AppWiring wiring;
    std::unique_ptr<TbApp> app;
};

// --- kinds and times -------------------------------------------------------------------------

TEST_F(Faders, TheLoadMakesTheKindTheFadeAndTheSettingsAsk) {
    enum Kind { Plain, Darken, Blur };
    // One row per rule. Without a Fade element or an effect attribute the application's setting
    // decides, and an unrecognised setting gives blur. A named effect beats the setting, but an
    // unrecognised one gives the plain fader with both times 0. Each time not given stays at 1
    // second independently of the other.
    struct Case {
        const char* xml;
        const char* globalEffect;
        Kind kind;
        float timeIn;
        float timeOut;
    };
    const Case cases[] = {
        {R"(<SubLocation/>)", "blur", Blur, 1.0f, 1.0f},
        {R"(<SubLocation><Fade/></SubLocation>)", "darken", Darken, 1.0f, 1.0f},
        {R"(<SubLocation><Fade/></SubLocation>)", "anything", Blur, 1.0f, 1.0f},
        {R"(<SubLocation><Fade effect=""/></SubLocation>)", "darken", Blur, 1.0f, 1.0f},
        {R"(<SubLocation><Fade effect="blur"/></SubLocation>)", "darken", Blur, 1.0f, 1.0f},
        {R"(<SubLocation><Fade effect="darken"/></SubLocation>)", "blur", Darken, 1.0f, 1.0f},
        {R"(<SubLocation><Fade effect="swirl"/></SubLocation>)", "darken", Plain, 0.0f, 0.0f},
        {R"(<SubLocation><Fade time="0.5" time_out="1.5"/></SubLocation>)", "blur", Blur, 0.5f, 1.5f},
        {R"(<SubLocation><Fade effect="darken" time_out="1.5"/></SubLocation>)", "blur", Darken, 1.0f, 1.5f},
    };
    for (const Case& c : cases) {
        // Has to be set before the load, because the kind of fader is chosen while the sublocation
        // initialises.
        app->subLocationEffect = c.globalEffect;
        const auto sublocation = load(c.xml);
        const std::string where = std::string(c.xml) + " with " + c.globalEffect;
        ispy::SublocationFader* fader = sublocation->mFader.get();
        ASSERT_NE(fader, nullptr) << where;
        // Blur is asked first and rules out darkening, so a fader that passed both casts would
        // count as blur alone. One that fails both casts is the plain kind.
        const bool blur = dynamic_cast<ispy::SublocationBlurFader*>(fader) != nullptr;
        const bool darken = !blur && dynamic_cast<ispy::SublocationDarkenFader*>(fader) != nullptr;
        EXPECT_EQ(blur, c.kind == Blur) << where;
        EXPECT_EQ(darken, c.kind == Darken) << where;
        EXPECT_FLOAT_EQ(fader->mTimeIn, c.timeIn) << where;
        EXPECT_FLOAT_EQ(fader->mTimeOut, c.timeOut) << where;
    }
}

TEST_F(Faders, TheDarkeningColourComesFromTheSettingsOrTheFade) {
    app->subLocationBackground = Kit::Color(10, 20, 30, 160);
    const auto fromSettings = load(R"(<SubLocation><Fade effect="darken"/></SubLocation>)");
    const auto* darken = dynamic_cast<ispy::SublocationDarkenFader*>(fromSettings->mFader.get());
    ASSERT_NE(darken, nullptr);
    EXPECT_EQ(darken->mColor, Kit::Color(10, 20, 30, 160));
    EXPECT_EQ(darken->screenWidth(), 1024);
    EXPECT_EQ(darken->screenHeight(), 768);
    // Both layers start with alpha 0, so neither the backdrop nor the close-up shows before a fade
    // begins.
    EXPECT_EQ(darken->mBack->mColor, Kit::Color(0, 0, 0, 0));
    EXPECT_EQ(darken->mFront->mColor, Kit::Color(255, 255, 255, 0));

    const auto fromFade = load(R"(<SubLocation><Fade effect="darken" color="FF000080"/></SubLocation>)");
    darken = dynamic_cast<ispy::SublocationDarkenFader*>(fromFade->mFader.get());
    ASSERT_NE(darken, nullptr);
    // The attribute is read as RRGGBBAA: FF000080 is red 255 with alpha 0x80, which is 128. It
    // takes the place of the colour set on the application above.
    EXPECT_EQ(darken->mColor, Kit::Color(255, 0, 0, 128));
}

TEST_F(Faders, AMovingFadeGetsTheMoveHandlerFromItsSourcePointAndScale) {
    const auto sublocation =
        load(R"(<SubLocation><Fade moving="1" src_pos="100; 50" src_scale="0.25"/></SubLocation>)");
    const auto* handler = dynamic_cast<const ispy::FadeMoveHandler*>(sublocation->mFader->mMoveHandler.get());
    ASSERT_NE(handler, nullptr);
    EXPECT_FLOAT_EQ(handler->mSource.x, 100.0f);
    EXPECT_FLOAT_EQ(handler->mSource.y, 50.0f);
    EXPECT_FLOAT_EQ(handler->mSourceScale, 0.25f);
    EXPECT_FLOAT_EQ(handler->mTargetScale, 1.0f);
    EXPECT_FLOAT_EQ(handler->mCenter.x, 512.0f);
    EXPECT_FLOAT_EQ(handler->mCenter.y, 384.0f);

    // A source point alone is not enough: without the moving attribute no handler is made and the
    // close-up fades in place.
    EXPECT_EQ(load(R"(<SubLocation><Fade src_pos="100 50"/></SubLocation>)")->mFader->mMoveHandler, nullptr);
}

// --- the state machine -----------------------------------------------------------------------

TEST_F(Faders, EachFadeEndsOnceAfterItsTimeAndAFadeInWaitsForIdle) {
    const auto sublocation =
        load(R"(<SubLocation><Fade effect="darken" time="0.5" time_out="1.5"/></SubLocation>)");
    ispy::SublocationFader& fader = *sublocation->mFader;
    EXPECT_EQ(fader.update(0.25f), ispy::SublocationFader::kNothing) << "idle";

    fader.fadeIn();
    EXPECT_EQ(fader.mState, ispy::SublocationFader::kFadingIn);
    fader.fadeOut();
    EXPECT_EQ(fader.mState, ispy::SublocationFader::kFadingIn) << "a fade out waits for idle too";
    // Two steps of 0.25 s make up the 0.5 s fade in; 0.25 is exact in binary, so the count is
    // exact too. The int{} conversion gives both pairs the same type for the comparison.
    EXPECT_EQ(runFade(fader, 0.25f), std::make_pair(2, int{ispy::SublocationFader::kFadingIn})) << "0.5 s in";
    EXPECT_TRUE(fader.isIdle());
    EXPECT_EQ(fader.update(0.25f), ispy::SublocationFader::kNothing) << "answered once";

    fader.fadeOut();
    EXPECT_EQ(fader.update(0.25f), ispy::SublocationFader::kNothing);
    fader.fadeIn();
    EXPECT_EQ(fader.mState, ispy::SublocationFader::kFadingOut) << "fade in ignored during a fade out";
    // One update of 0.25 s has already been spent since the fade out began, so the remaining 1.25
    // s takes five more, six in all. The ignored fade in must not have restarted the clock.
    EXPECT_EQ(runFade(fader, 0.25f), std::make_pair(5, int{ispy::SublocationFader::kFadingOut}))
        << "1.5 s out";
    EXPECT_EQ(fader.update(0.25f), ispy::SublocationFader::kNothing) << "answered once";
    EXPECT_EQ(fader.mBack->mColor, Kit::Color(0, 0, 0, 0));
    EXPECT_EQ(fader.mFront->mColor.mAlpha, 0);
}

// --- pictures ----------------------------------------------------------------------------------

TEST_F(Faders, TheDarkeningFaderFreezesTheSceneDarkensItAndFadesTheCloseUpIn) {
    ispy::SublocationDarkenFader fader(Kit::Color(0, 0, 0, 128), 4, 3);
    PaintingScene scene;
    PaintingSublocation sublocation;
    // Comes before the fade because it paints both pictures the fade then draws from: the scene
    // once, and the close-up on a transparent picture of its own.
    fader.prepare(&scene, &sublocation);
    ASSERT_EQ(fader.mScenePicture->mWidth, 4);
    ASSERT_EQ(fader.mScenePicture->mHeight, 3);
    EXPECT_EQ(pixelAt(*fader.mScenePicture, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*fader.mScenePicture, 3, 0), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*fader.mFrontPicture, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(*fader.mFrontPicture, 0, 1) >> 24, 0u) << "the close-up's picture is clear around it";

    fader.fadeIn();
    EXPECT_EQ(fader.update(0.5f), ispy::SublocationFader::kNothing);
    {
        effects_test::Canvas canvas(4, 3);
        fader.draw(&canvas.g);
        // Half way: the backdrop at alpha 64 over the scene, the close-up at alpha 127 over that.
        const int darkRed = over(0, 255, 64);
        // The backdrop's alpha of 128 is scaled by the progress, so half way it is 64 and the red
        // of 255 falls to 191.
        expectChannels(pixelAt(*canvas.image, 0, 0), darkRed, 0, 0, "half (0, 0)");
        expectChannels(pixelAt(*canvas.image, 3, 0), 0, darkRed, 0, "half (3, 0)");
        // Two layers are mixed here: the backdrop first takes red to 191, then the close-up's blue
        // at alpha 127 leaves red 96 and blue 127.
        expectChannels(pixelAt(*canvas.image, 1, 1), over(0, darkRed, 127), 0, over(255, 0, 127),
                       "half (1, 1)");
    }

    EXPECT_EQ(fader.update(0.5f), ispy::SublocationFader::kFadingIn);
    {
        // Open: the darkened scene only; the sublocation draws itself over it.
        effects_test::Canvas canvas(4, 3);
        fader.draw(&canvas.g);
        expectChannels(pixelAt(*canvas.image, 0, 0), over(0, 255, 128), 0, 0, "open (0, 0)");
        // The close-up covers this pixel, yet the same dark red of 127 as at (0, 0) is expected,
        // which shows that the fader stops drawing its front picture once it is open.
        expectChannels(pixelAt(*canvas.image, 1, 1), over(0, 255, 128), 0, 0, "open (1, 1)");
    }

    // Closing repaints the close-up as it is now.
    sublocation.mColor = Kit::Color(255, 255, 255, 255);
    // Must come before the fade out, which draws the stored front picture; otherwise the closing
    // would show the close-up as it looked when it opened.
    fader.repaintFront(&sublocation);
    EXPECT_EQ(pixelAt(*fader.mFrontPicture, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*fader.mScenePicture, 0, 0), 0xFFFF0000u) << "the scene picture stays";
    fader.fadeOut();
    EXPECT_EQ(fader.update(0.5f), ispy::SublocationFader::kNothing);
    {
        effects_test::Canvas canvas(4, 3);
        fader.draw(&canvas.g);
        const int darkRed = over(0, 255, 64);
        // White at alpha 127 over the dark red of 191 gives red 223, while green and blue rise
        // from 0 to 127.
        expectChannels(pixelAt(*canvas.image, 2, 1), over(255, darkRed, 127), over(255, 0, 127),
                       over(255, 0, 127), "closing (2, 1)");
    }
    EXPECT_EQ(fader.update(0.5f), ispy::SublocationFader::kFadingOut);
    // Release shrinks the pictures to 1 by 1 instead of removing them, so the pointers can still
    // be followed after the fade.
    EXPECT_EQ(fader.mScenePicture->mWidth, 1) << "pictures released after the fade out";
    EXPECT_EQ(fader.mScenePicture->mHeight, 1);
    EXPECT_EQ(fader.mFrontPicture->mWidth, 1);
    EXPECT_EQ(fader.mFrontPicture->mHeight, 1);
    // One drawing from prepare and one from repaintFront; the draw calls in between used the
    // stored picture.
    EXPECT_EQ(sublocation.mDrawn, 2);
}

TEST_F(Faders, TheBlurFaderShowsTheBlurredScreenBehindTheCloseUp) {
    constexpr int kWidth = 8;
    constexpr int kHeight = 6;
    ispy::SublocationBlurFader fader(Kit::Color(0, 0, 0, 128), kWidth, kHeight);
    PaintingScene scene;
    PaintingSublocation sublocation;
    fader.prepare(&scene, &sublocation);
    // Looked up only after prepare, since that is the call that puts the screenshot image into the
    // back layer.
    auto* screenshot = dynamic_cast<graphic::ScreenshotImage*>(fader.mBack.get());
    ASSERT_NE(screenshot, nullptr) << "prepare puts the screen's capture behind";
    EXPECT_EQ(screenshot->mBlurRadius, 3);
    EXPECT_EQ(screenshot->mBrightnessDivisor, 2);
    EXPECT_EQ(screenshot->mColor, Kit::Color(0, 0, 0, 0));

    // The screen as the capture would read it: a gradient.
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
    // The factors keep each channel within a byte: red reaches 7 * 30 = 210 and green 5 * 40 =
    // 200. Pixel (2, 1), for example, is 0xFF3C2880.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            screen[static_cast<std::size_t>(y) * kWidth + x] =
                0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 |
                static_cast<std::uint32_t>(y * 40) << 8 | 0x80u;
    // Supplies the pixels by hand, so the result can be compared with boxBlur run on the same data
    // with the radius 3 and divisor 2 checked above.
    screenshot->buildFrom(screen.data(), kWidth, kHeight);
    const std::vector<std::uint32_t> blurred = graphic::boxBlur(screen.data(), kWidth, kHeight, 3, 2);

    fader.fadeIn();
    EXPECT_EQ(runFade(fader, 0.25f).second, ispy::SublocationFader::kFadingIn);
    // A full white tint leaves the image's own colours as they are, which is why the drawn pixels
    // can be compared directly with the blurred ones.
    EXPECT_EQ(screenshot->mColor, Kit::Color(255, 255, 255, 255));
    effects_test::Canvas canvas(kWidth, kHeight);
    fader.draw(&canvas.g);
    // The blurred screen, opaque over the scene picture (the white tint may cost one step).
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t want = blurred[static_cast<std::size_t>(y) * kWidth + x];
            expectChannels(pixelAt(*canvas.image, x, y), red(want), green(want), blue(want),
                           "(" + std::to_string(x) + ", " + std::to_string(y) + ")", 1);
        }

    fader.repaintFront(&sublocation);
    fader.fadeOut();
    EXPECT_EQ(runFade(fader, 0.25f).second, ispy::SublocationFader::kFadingOut);
    EXPECT_EQ(screenshot->mColor, Kit::Color(0, 0, 0, 0));
    // Unlike the scene picture, which stays as a 1 by 1 image, the captured image becomes null.
    EXPECT_EQ(screenshot->getImage(), nullptr) << "the capture is dropped with the pictures";
    EXPECT_EQ(fader.mScenePicture->mWidth, 1);
}

// --- the move handler -----------------------------------------------------------------------------

TEST_F(Faders, TheCloseUpGrowsOutOfItsSourcePointAndShrinksBackIntoIt) {
    ispy::SublocationDarkenFader fader(Kit::Color(0, 0, 0, 128), 40, 30);
    // Attached by hand before the fade starts. The close-up travels from (10, 6) at scale 0.5 to
    // the middle of the 40 by 30 screen, (20, 15), at scale 1.
    fader.mMoveHandler = std::make_unique<ispy::FadeMoveHandler>(Vec2f(10, 6), 0.5f, 40, 30);
    PaintingScene scene;
    PaintingSublocation sublocation;
    fader.prepare(&scene, &sublocation);
    graphic::Graphic& front = *fader.mFront;

    struct Sample {
        float step; // update before looking
        float scale;
        float x;
        float y;
    };
    fader.fadeIn();
    // The steps add up to 0, 0.5 and 1 s of a one second fade. Half way the scale is 0.75 and the
    // centre (15, 10.5), the midpoint of both ends. The zero step checks that the front is already
    // at the source before any time passes.
    const Sample in[] = {{0.0f, 0.5f, 10.0f, 6.0f}, {0.5f, 0.75f, 15.0f, 10.5f}, {0.5f, 1.0f, 20.0f, 15.0f}};
    for (const Sample& s : in) {
        (void)fader.update(s.step);
        EXPECT_NEAR(front.mXScale, s.scale, 1e-4) << "in after " << s.step;
        EXPECT_NEAR(front.mYScale, s.scale, 1e-4) << "in after " << s.step;
        EXPECT_NEAR(front.mCenter.x, s.x, 1e-3) << "in after " << s.step;
        EXPECT_NEAR(front.mCenter.y, s.y, 1e-3) << "in after " << s.step;
    }
    EXPECT_TRUE(fader.isIdle());

    fader.repaintFront(&sublocation);
    fader.fadeOut();
    // The last sample is taken as the fade ends (the pictures released, the front as it was).
    const Sample out[] = {{0.5f, 0.75f, 15.0f, 10.5f}, {0.5f, 0.5f, 10.0f, 6.0f}};
    // The same path backwards: half way it passes through the same midpoint, and the end leaves
    // the front at the source point and scale.
    for (const Sample& s : out) {
        (void)fader.update(s.step);
        EXPECT_NEAR(front.mXScale, s.scale, 1e-4) << "out";
        EXPECT_NEAR(front.mCenter.x, s.x, 1e-3) << "out";
        EXPECT_NEAR(front.mCenter.y, s.y, 1e-3) << "out";
    }
    EXPECT_TRUE(fader.isIdle());
}

} // namespace
