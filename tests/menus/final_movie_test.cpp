// The final movie on a headless application started on a copy of data/: the loop under the
// credits with a scripted player and with the generated test video, the credits' close that
// finishes the level once, focus changes, and quitting while the credits fade in.

#include "menus/final_movie.h"

#include "effects/four_state_button.h"
#include "effects/prerender_graphic.h"
#include "framework/widgets/widget_manager.h"
#include "media/video_player.h"
#include "menus/menu_widget_opener.h"
#include "platform/window_messages.h"
#include "render/images/memory_image.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class MovieApp : public interface_test::TestApp {
public:
    using TestApp::TestApp;
    void levelFinished() override { ++levelsFinished; }
    int levelsFinished = 0;
};

// A video of `length` seconds on the board's clock only.
class ScriptedVideo : public VideoPlayer {
public:
    explicit ScriptedVideo(double length) : mLength(length) {}
    void update(float seconds) override { time += seconds; }
    void seek(float seconds) override {
        time = seconds;
        ++seeks;
    }
    [[nodiscard]] bool isFinished() override { return time >= mLength; }
    [[nodiscard]] double getDuration() override { return mLength; }
    [[nodiscard]] double getTime() override { return time; }
    void restart() override {
        time = 0;
        ++restarts;
    }
    void draw(Kit::Graphics* /*g*/) override {}
    void setRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override {}

    double time = 0;
    int seeks = 0;
    int restarts = 0;

private:
    double mLength;
};

class FinalMovieTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
        mApp = std::make_unique<MovieApp>(mWiring);
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        mApp->windowAnimationTime = 0.1f;
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        if (mApp) {
            mApp->setCurrentWidget(nullptr);
            for (int i = 0; i < 3; ++i)
                frame();
            menu_test::dropOpenBoxes(*mApp);
            mApp->Shutdown();
            mApp.reset();
        }
        HeadlessAppTest::TearDown();
    }
    // The board on a description with these loop times, shown; with a scripted player of that
    // length unless `length` is 0 (the description's own video).
    tb::FinalMovie& show(const std::string& params, double length, bool skipMovie = false) {
        writeFile("final_test.xml",
                  std::string(R"(<Movie type="video" path="movies/sample.avi" skipPhrase="0" skipMovie=")") +
                      (skipMovie ? "1" : "0") + "\"/>" + params);
        auto board = std::make_unique<tb::FinalMovie>(mApp.get(), "final_test.xml", "", "");
        board->loadMovie("final_test.xml", "FinalMovie");
        if (length > 0) {
            auto video = std::make_unique<ScriptedVideo>(length);
            mVideo = video.get();
            board->setPlayer(std::move(video));
        }
        tb::FinalMovie& shown = *board;
        mApp->setCurrentWidget(std::move(board));
        return shown;
    }
    // One update tick and its fractional update.
    void frame() {
        mManager->UpdateFrame();
        mManager->UpdateFrameF(1.0f);
        mApp->DeleteQueuedWidgets();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    [[nodiscard]] bool creditsOnBoard(tb::FinalMovie& board) { return board.credits()->mParent == &board; }

    AppWiring mWiring;
    std::unique_ptr<MovieApp> mApp;
    Kit::WidgetManager* mManager = nullptr;
    ScriptedVideo* mVideo = nullptr;
};

TEST_F(FinalMovieTest, CreditsAreReadyWithTheirCloseButtonHiddenAndParamsDefaultToZero) {
    tb::FinalMovie& board = show("", 5.0);
    ASSERT_NE(board.credits(), nullptr);
    EXPECT_EQ(board.credits()->finishHandler, &board);
    EXPECT_TRUE(board.credits()->forceFinalSong);
    EXPECT_FALSE(board.options().drawLoadingText); // no Skip for it to give way to
    ISpyButton* close = board.credits()->findButton(Credits::kCloseButton);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->visibility);
    EXPECT_EQ(board.loopTimeStart(), 0.0f);
    // Without loop times the credits come at once and the whole video runs under them.
    EXPECT_EQ(board.loopTimeEnd(), std::numeric_limits<float>::infinity());
    frame();
    EXPECT_TRUE(board.creditsShown());
    EXPECT_EQ(mVideo->seeks, 0);
}

TEST_F(FinalMovieTest, TheStretchLoopsUnderTheCreditsFromLoopTimeStart) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="1" loopTimeEnd="1.5"/>)", 4.0);
    frames(90);
    EXPECT_FALSE(board.creditsShown());
    frames(15);
    EXPECT_TRUE(board.creditsShown());
    // Faded in over the window-animation time, then a child of the board.
    frames(20);
    EXPECT_TRUE(creditsOnBoard(board));
    // The video never passes loopTimeEnd and keeps returning to loopTimeStart.
    double latest = 0;
    for (int i = 0; i < 200; ++i) {
        frame();
        latest = std::max(latest, mVideo->time);
        EXPECT_GE(mVideo->time, 1.0 - 1e-6);
    }
    EXPECT_LE(latest, 1.5 + 0.011);
    EXPECT_GE(mVideo->seeks, 3);
    EXPECT_FALSE(board.isFinished());
}

TEST_F(FinalMovieTest, AVideoShorterThanLoopTimeStartShowsTheCreditsAtItsEndAndIsReopenedThere) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="3" loopTimeEnd="4"/>)", 2.0);
    frames(195);
    EXPECT_FALSE(board.creditsShown());
    frames(10);
    EXPECT_TRUE(board.creditsShown());
    EXPECT_GE(mVideo->restarts, 1);
    EXPECT_GE(mVideo->time, 3.0);
    // The board goes on updating: sought past its end, the video is reopened at every frame.
    EXPECT_FALSE(board.isFinished());
    const int restarts = mVideo->restarts;
    frames(10);
    EXPECT_EQ(mVideo->restarts, restarts + 10);
}

// A loop end not after its start would seek back at every frame and hold the picture: refused
// with one line naming the value and the file, the stretch runs from loopTimeStart to the video's
// end instead.
TEST_F(FinalMovieTest, LoopTimeEndNotAfterLoopTimeStartIsRefusedAndTheVideoLoopsToItsEnd) {
    for (const char* end : {"0.2", "0.5"}) {
        SCOPED_TRACE(end);
        data_test::DataLogCapture log;
        tb::FinalMovie& board =
            show(std::string(R"(<FinalMovieParams loopTimeStart="0.5" loopTimeEnd=")") + end + "\"/>", 4.0);
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.find("loopTime") != std::string::npos) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(log.Lines());
        for (const std::string& piece :
             {std::string("\"") + end + "\" of \"loopTimeEnd\"", std::string("\"final_test.xml\""),
              std::string("not after loopTimeStart 0.5")})
            EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
        EXPECT_EQ(board.loopTimeEnd(), std::numeric_limits<float>::infinity());
        frames(80);
        EXPECT_GT(mVideo->time, 0.7);
        EXPECT_EQ(mVideo->seeks, 0);
        // At its end the video is reopened at loopTimeStart.
        frames(340);
        EXPECT_GE(mVideo->restarts, 1);
        EXPECT_GE(mVideo->time, 0.5);
        EXPECT_LT(mVideo->time, 4.0);
    }
}

TEST_F(FinalMovieTest, AClickOnTheCreditsFinishesTheLevelOnceAndTheyStayInPlace) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="0.1" loopTimeEnd="1"/>)", 4.0);
    frames(40);
    ASSERT_TRUE(creditsOnBoard(board));
    Credits* credits = board.credits();
    credits->MouseDown(500, 400, 1);
    credits->MouseDown(500, 400, 1);
    board.creditsFinished();
    EXPECT_EQ(mApp->levelsFinished, 1);
    EXPECT_FALSE(credits->animatedClose);
    frames(30);
    EXPECT_TRUE(creditsOnBoard(board));
    EXPECT_EQ(mApp->levelsFinished, 1);
}

// Escape does what a click does: nothing while only the picture shows (a click on it does
// nothing either), then, with the credits on the board (which took the focus as they joined),
// it closes them and the level finishes, once; the credits keep scrolling meanwhile.
TEST_F(FinalMovieTest, EscapeClosesTheCreditsAsAClickDoes) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="0.5" loopTimeEnd="1"/>)", 4.0);
    frames(10);
    mManager->SetFocus(&board);
    mManager->KeyDown(platform::VK_ESCAPE);
    mManager->KeyUp(platform::VK_ESCAPE);
    frames(2);
    EXPECT_EQ(mApp->levelsFinished, 0);
    frames(70);
    ASSERT_TRUE(creditsOnBoard(board));
    const float scrolled = board.credits()->layer->position;
    frames(10);
    EXPECT_GT(board.credits()->layer->position, scrolled);
    mManager->KeyDown(platform::VK_ESCAPE);
    mManager->KeyUp(platform::VK_ESCAPE);
    EXPECT_EQ(mApp->levelsFinished, 1);
    EXPECT_FALSE(board.credits()->animatedClose);
    mManager->KeyDown(platform::VK_ESCAPE);
    frames(5);
    EXPECT_EQ(mApp->levelsFinished, 1);
}

// Once the credits' column has run out the picture does not stand dimmed under the empty credits:
// with the final song it fades to black over the song's fade, and is black when the credits close
// with the song's end and the level finishes; without a song (the credits name none) the credits
// close as the column ends, and the picture is black at once.
TEST_F(FinalMovieTest, AfterTheColumnThePictureFadesOutWithTheSong) {
    for (const bool withSong : {true, false}) {
        SCOPED_TRACE(withSong ? "with the song" : "without a song");
        mApp->levelsFinished = 0;
        tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="0.1" loopTimeEnd="1"/>)", 4.0);
        Credits* credits = board.credits();
        if (!withSong) credits->finalSongPath.clear();
        frames(40);
        ASSERT_TRUE(creditsOnBoard(board));
        ASSERT_NE(credits->layer, nullptr);
        ASSERT_EQ(credits->songPlaying, withSong);
        frames(10);
        EXPECT_EQ(board.pictureFade(), 0.0f);
        // The column run out.
        credits->layer->position = credits->layer->contentHeight + 100.0f;
        credits->layer->scrollOffset = credits->layer->position;
        frames(2);
        ASSERT_TRUE(credits->endReached);
        if (withSong) {
            EXPECT_LT(board.pictureFade(), 0.05f) << "the fade has only begun";
            EXPECT_EQ(mApp->levelsFinished, 0);
            frames(static_cast<int>(credits->songFadeTime * 50.0f) - 2); // half the song's fade
            EXPECT_NEAR(board.pictureFade(), 0.5f, 0.05f);
            EXPECT_EQ(mApp->levelsFinished, 0);
            for (int i = 0; i < 400 && mApp->levelsFinished == 0; ++i)
                frame();
        }
        // With the song at its end; without one in the frames the column ended in.
        EXPECT_EQ(mApp->levelsFinished, 1);
        EXPECT_GE(board.pictureFade(), 0.99f);
    }
}

// Skip leaves the level at once, as on any cut-scene: only the video's own end brings the
// credits.
TEST_F(FinalMovieTest, SkipLeavesTheLevelWithoutTheCredits) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="8" loopTimeEnd="9"/>)", 10.0, true);
    FourStateButton* skip = board.skipButton();
    ASSERT_NE(skip, nullptr);
    // The loading text gives way to the button; its slide in lasts a second.
    for (int i = 0;
         i < 600 && !(skip->mWidgetManager != nullptr && board.slides().findSlide(skip) == nullptr); ++i)
        frame();
    ASSERT_NE(skip->mWidgetManager, nullptr);
    const int x = skip->mX + skip->mWidth / 2;
    const int y = skip->mY + skip->mHeight / 2;
    mManager->MouseMove(x, y);
    mManager->MouseDown(x, y, 1);
    mManager->MouseUp(x, y, 1);
    EXPECT_EQ(mApp->levelsFinished, 1);
    EXPECT_FALSE(board.creditsShown());
    frames(5);
    EXPECT_FALSE(board.creditsShown());
    EXPECT_EQ(mApp->levelsFinished, 1);
}

TEST_F(FinalMovieTest, LosingTheFocusDoesNotPause) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="3" loopTimeEnd="4"/>)", 5.0);
    frames(10);
    board.LostFocus();
    EXPECT_TRUE(board.isPlayable());
    const double before = mVideo->time;
    frames(10);
    EXPECT_GT(mVideo->time, before);
    board.GotFocus();
    EXPECT_TRUE(board.isPlayable());
}

// The board goes (the game quits) while the opener still fades the credits in: the opener is
// cancelled and nothing is touched after it is gone.
TEST_F(FinalMovieTest, QuittingWhileTheCreditsFadeInIsClean) {
    mApp->windowAnimationTime = 1.0f;
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="0" loopTimeEnd="1"/>)", 4.0);
    frames(3);
    ASSERT_TRUE(board.creditsShown());
    ASSERT_FALSE(creditsOnBoard(board));
    mApp->setCurrentWidget(nullptr);
    frames(5);
    for (Kit::Widget* widget : mManager->mWidgets)
        EXPECT_EQ(dynamic_cast<tb::MenuWidgetOpener*>(widget), nullptr);
}

// The generated clip (4 s): past its end the credits have shown and the video runs on in the
// loop from 2 s.
TEST_F(FinalMovieTest, WithTheTestVideoTheCreditsComeAndTheVideoLoops) {
    tb::FinalMovie& board = show(R"(<FinalMovieParams loopTimeStart="2" loopTimeEnd="3"/>)", 0);
    ASSERT_NE(board.player(), nullptr);
    ASSERT_NEAR(board.player()->getDuration(), 4.0, 0.1);
    frames(220);
    EXPECT_TRUE(board.creditsShown());
    for (int i = 0; i < 300; ++i) {
        frame();
        ASSERT_LE(board.player()->getTime(), 3.0 + 0.011);
    }
    EXPECT_GE(board.player()->getTime(), 2.0 - 1e-6);
    EXPECT_FALSE(board.isFinished());
}

// The game's own closing video (data/movies/final_movie.xml): what plays under the credits is a
// lit picture that fills most of the screen, not a small dark frame on black.
TEST_F(FinalMovieTest, TheGamesClosingVideoShowsALitPictureUnderTheCredits) {
    if (!std::filesystem::exists("movies/final.avi")) GTEST_SKIP() << "data/movies/final.avi not generated";
    auto owned = std::make_unique<tb::FinalMovie>(mApp.get(), "movies/final_movie.xml", "", "");
    owned->loadMovie("movies/final_movie.xml", "FinalMovie");
    tb::FinalMovie& board = *owned;
    mApp->setCurrentWidget(std::move(owned));
    ASSERT_NE(board.player(), nullptr);
    for (int i = 0; i < 2000 && !board.creditsShown(); ++i)
        frame();
    ASSERT_TRUE(board.creditsShown());
    graphic::PrerenderSurface screen(1024, 768);
    std::uint64_t light = 0;
    std::size_t covered = 0;
    const auto measure = [&] {
        screen.mImage->Clear();
        board.player()->draw(screen.mGraphics.get());
        light = 0;
        covered = 0;
        const std::uint32_t* bits = screen.mImage->GetBits();
        for (std::size_t i = 0; i < 1024u * 768u; ++i) {
            const std::uint32_t p = bits[i];
            if ((p >> 24) == 0) continue;
            ++covered;
            light += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    };
    // The picture of the moment reached: the engine's front picture is of that moment (its time
    // at the clock or after it, within a frame of 25 per second). Not yet, on a loaded machine:
    // the decoder runs on threads of its own, and the picture shown may still be none or one of
    // an earlier moment (the night the clip opens with). The clock stands still while the test
    // waits (no update), so the decoder reaches it, and from then on the front picture stays;
    // the wait is bound by a real time only a hang reaches.
    VideoPlayer* video = board.player();
    const auto showsTheMomentReached = [&] {
        movie::PlayerImpl2* engine = video->engine();
        return engine != nullptr && engine->frontTime() >= video->getTime() - 0.04;
    };
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        frames(100);
        const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!showsTheMomentReached() && std::chrono::steady_clock::now() < hang)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(showsTheMomentReached())
            << "the decoder reached the clock within a minute: front picture " << video->engine()->frontTime()
            << " s, clock " << video->getTime() << " s";
        measure();
        EXPECT_GE(covered, 1024u * 768u / 3) << "the picture covers a third of the screen at least";
        ASSERT_GT(covered, 0u);
        EXPECT_GE(light / covered / 3, 90u) << "the picture under the credits is lit";
    }
}

} // namespace
