// The splash screen on a headless application: fades and timing per splash, the logo and title
// animation, the loading bar and its thumb, clicks, and the hand-over to the main menu, with the
// loader's finished state in the test's hand.

#include "menus/splash_screen.h"

#include "tests/boards/interface_test_support.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using interface_test::TestApp;

class SplashApp : public TestApp {
public:
    using TestApp::TestApp;
    void showMainMenu() override { ++menusShown; }
    int menusShown = 0;
};

// The loader's state as the test sets it.
class TestSplash : public SplashScreen {
public:
    TestSplash(const std::string& file, BaseApp* app) : SplashScreen(file, app) {}
    bool loaded = false;

protected:
    [[nodiscard]] bool loaderFinished() const override { return loaded; }
};

class SplashScreenTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
        // "Main Menu" names no board here: the loading thread ends at once.
        writeFile("levels.xml", R"(<Level name="Main Menu" type="Nothing" />)");
        mApp = std::make_unique<SplashApp>(mWiring);
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        (void)mApp->takeSounds();
    }
    void TearDown() override {
        mSplash.reset();
        if (mApp) {
            mApp->Shutdown();
            mApp.reset();
        }
        HeadlessAppTest::TearDown();
    }

    TestSplash& make(const std::string& text) {
        writeFile("splash_test.xml", text);
        mApp->mCursors.clear();
        mSplash = std::make_unique<TestSplash>("splash_test.xml", mApp.get());
        return *mSplash;
    }
    // `count` updates; stops early at the hand-over.
    void step(int count) {
        for (int i = 0; i < count && !mSplash->finished(); ++i)
            mSplash->Update();
    }
    // Updates until the splash index reaches `target`; the number taken (-1: not within 2000).
    int stepsTo(int target) {
        for (int i = 0; i < 2000; ++i) {
            if (mSplash->index >= target || mSplash->finished()) return i;
            mSplash->Update();
        }
        return -1;
    }
    int count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    AppWiring mWiring;
    std::unique_ptr<SplashApp> mApp;
    std::unique_ptr<TestSplash> mSplash;
};

constexpr const char* kThree = R"(<Splash path="interface/dialog_panel" time="1.6" noFadeOut="1" />
<Splash path="interface/menu_panel" time="0.8" />
<Splash path="interface/loading_panel" time="0.5" />
)";

TEST_F(SplashScreenTest, EachSplashFadesInWaitsItsTimeAndFadesOutUnlessNoFadeOut) {
    TestSplash& splash = make(kThree);
    ASSERT_EQ(splash.splashCount(), 3u);
    EXPECT_EQ(splash.fadeOut, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(splash.loaderPhase, SplashScreen::kLoaderNone);
    EXPECT_EQ(mApp->mCursors, (std::vector<int>{SplashScreen::kCursor}));
    EXPECT_EQ(count(mApp->takeSounds(), "loadSound sounds/puzzlematch.ogg pulse "), 3);
    // Black at first, white once the fade-in has run.
    EXPECT_EQ(splash.images[0]->mColor.mRed, 0);
    step(152);
    EXPECT_EQ(splash.images[0]->mColor.mRed, 255);

    // "noFadeOut": replaced at its time (1.6 s), still white, no fade.
    const int first = 152 + stepsTo(1);
    EXPECT_GE(first, 159);
    EXPECT_LE(first, 162);
    EXPECT_EQ(splash.images[0]->mColor.mRed, 255);

    // 0.8 s, below the 1.5 s fade-in: the fade-out starts at 0.8 s and the splash goes once
    // both have ended (1.8 s), not at its time nor at the end of the fade-in.
    const int second = stepsTo(2);
    EXPECT_GE(second, 178);
    EXPECT_LE(second, 183);
    EXPECT_EQ(splash.images[1]->mColor.mRed, 0);

    // The last one waits for the loader before it fades out.
    step(400);
    EXPECT_EQ(splash.index, 2);
    EXPECT_FALSE(splash.fadeStarted);
    splash.loaded = true;
    const int last = stepsTo(3);
    EXPECT_GE(last, 99);
    EXPECT_LE(last, 103);
    EXPECT_TRUE(splash.finished());
    EXPECT_EQ(mApp->menusShown, 1);
    EXPECT_EQ(mApp->mCursors.back(), 0);
    step(10);
    EXPECT_EQ(mApp->menusShown, 1);
}

TEST_F(SplashScreenTest, ClicksWithoutALoaderDoNothing) {
    TestSplash& splash = make(kThree);
    step(20);
    const float elapsed = splash.elapsed;
    splash.MouseDown(10, 10, 1);
    EXPECT_FLOAT_EQ(splash.elapsed, elapsed);
    EXPECT_FALSE(splash.images[0]->effectorsFinished());
}

TEST_F(SplashScreenTest, OnlyALaterSplashSpinsItsLogoInAndPulsesItsTitle) {
    TestSplash& splash = make(
        R"(<Splash path="interface/dialog_panel" time="0.2" logo="interface/dialog_decal" text="interface/click_anywhere" />
<Splash path="interface/menu_panel" time="4" logo="interface/dialog_decal" text="interface/click_anywhere" />
)");
    splash.loaded = true;
    (void)mApp->takeSounds();
    // Its fade-out (from 0.2 s, a second long) ends before its fade-in: 1.5 s.
    const int first = stepsTo(1);
    EXPECT_GE(first, 149);
    EXPECT_LE(first, 152);
    // The first splash's logo never grew; its title faded in and out but never pulsed.
    EXPECT_FLOAT_EQ(splash.logos[0]->mXScale, 0.0f);
    EXPECT_FLOAT_EQ(splash.texts[0]->mXScale, 1.0f);
    EXPECT_EQ(splash.animStage, 0);
    EXPECT_EQ(splash.texts[1]->getAbsoluteCenter().x, 512.0f);
    EXPECT_EQ(splash.texts[1]->getAbsoluteCenter().y, 384.0f + 175.0f);

    // The second: after its fade-in the logo spins in over a second, then the title pulses twice.
    for (int i = 0; i < 200 && splash.animStage == 0; ++i)
        splash.Update();
    EXPECT_EQ(splash.animStage, 1);
    EXPECT_TRUE(splash.images[1]->effectorsFinished());
    EXPECT_EQ(splash.logos[1]->getAbsoluteCenter().x, 512.0f + 30.0f);
    step(50);
    EXPECT_GT(splash.logos[1]->mXScale, 0.2f);
    EXPECT_LT(splash.logos[1]->mXScale, 0.8f);
    EXPECT_GT(std::fabs(splash.logos[1]->mRotation), 0.1f);
    step(60);
    EXPECT_EQ(splash.animStage, 2);
    EXPECT_GT(splash.texts[1]->mXScale, 1.0f);
    step(70);
    EXPECT_EQ(splash.animStage, 3);
    step(70);
    EXPECT_FLOAT_EQ(splash.logos[1]->mXScale, 1.0f);
    // Two whole turns: upright again.
    EXPECT_NEAR(std::remainder(splash.logos[1]->mRotation, 6.2831853f), 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(splash.texts[1]->mXScale, 1.0f);
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_EQ(sounds, (std::vector<std::string>{"play object_fly", "play pulse", "play pulse"}));
    // Never again, whatever follows.
    ASSERT_TRUE(stepsTo(2) > 0);
    EXPECT_TRUE(splash.finished());
}

TEST_F(SplashScreenTest, TheLoaderShowsOnTheLastSplashItsThumbRunsAndWrapsThenItFadesOut) {
    TestSplash& splash = make(R"(<Splash path="interface/dialog_panel" time="0.1" />
<Loader loader="interface/loading_panel" l_pos="100, 600" thumb="interface/slider_thumb" thumb_rect="120, 610, 7, 10" />
)");
    EXPECT_EQ(splash.loaderPhase, SplashScreen::kLoaderWaiting);
    EXPECT_TRUE(splash.loaderVisible);
    EXPECT_EQ(splash.loaderImage->mLeftTop.x, 100.0f);
    EXPECT_EQ(splash.loaderImage->mColor.mAlpha, 0);
    step(12);
    EXPECT_EQ(splash.loaderPhase, SplashScreen::kLoaderFadingIn);
    step(60);
    ASSERT_EQ(splash.loaderPhase, SplashScreen::kLoaderLoading);
    EXPECT_EQ(splash.loaderImage->mColor.mAlpha, 255);
    // 2 px a tick along a 7 px track, back to its left end once past it.
    int previous = static_cast<int>(splash.thumbImage->mLeftTop.x);
    int wraps = 0;
    for (int i = 0; i < 12; ++i) {
        splash.Update();
        const int x = static_cast<int>(splash.thumbImage->mLeftTop.x);
        if (previous == 126) {
            EXPECT_EQ(x, 120);
            ++wraps;
        } else {
            EXPECT_EQ(x, previous + 2);
        }
        previous = x;
    }
    EXPECT_EQ(wraps, 3);
    // The splash stands still meanwhile.
    const float elapsed = splash.elapsed;
    step(30);
    EXPECT_FLOAT_EQ(splash.elapsed, elapsed);

    splash.loaded = true;
    splash.Update();
    EXPECT_EQ(splash.loaderPhase, SplashScreen::kLoaderNone);
    step(150);
    EXPECT_TRUE(splash.finished());
    EXPECT_EQ(splash.thumbImage->mColor.mRed, 0);
    EXPECT_EQ(mApp->menusShown, 1);
}

TEST_F(SplashScreenTest, AClickWithALoaderJumpsToTheEndOfTheSplashAndAHiddenLoaderIsKept) {
    TestSplash& splash = make(
        R"(<Splash path="interface/dialog_panel" time="5" logo="interface/dialog_decal" text="interface/click_anywhere" />
<Splash path="interface/menu_panel" time="5" />
<Loader loader="interface/loading_panel" l_pos="0 0" thumb="interface/slider_thumb" thumb_rect="0 0 10 10" visible="0" />
)");
    EXPECT_FALSE(splash.loaderVisible);
    step(5);
    splash.MouseDown(10, 10, 1);
    EXPECT_FLOAT_EQ(splash.elapsed, 5.0f);
    EXPECT_TRUE(splash.images[0]->effectorsFinished());
    EXPECT_FLOAT_EQ(splash.logos[0]->mXScale, 1.0f);
    EXPECT_EQ(splash.animStage, 3);
    // The fade-out starts at the next update.
    splash.Update();
    EXPECT_TRUE(splash.fadeStarted);
}

TEST_F(SplashScreenTest, WithoutSplashesItHandsOverOnceTheLoaderHasFinished) {
    for (const char* text : {"<Loader loader=\"interface/loading_panel\" />", "<Splash "}) {
        SCOPED_TRACE(text);
        TestSplash& splash = make(text);
        EXPECT_EQ(splash.splashCount(), 0u);
        step(20);
        EXPECT_FALSE(splash.finished());
        splash.loaded = true;
        splash.Update();
        EXPECT_TRUE(splash.finished());
    }
    EXPECT_EQ(mApp->menusShown, 2);
    // A missing file too.
    mSplash = std::make_unique<TestSplash>("no_such_splash.xml", mApp.get());
    mSplash->loaded = true;
    mSplash->Update();
    EXPECT_EQ(mApp->menusShown, 3);
}

} // namespace
