// The cut-scene board on a headless game application started on a copy of data/, with a player
// driven by the board's own clock: the phrase jumps by a click, the space key and the Next
// button, the sounds they start and stop, the end of a video against Skip (the end-of-movie
// operation a board may replace), and a subtitle width bounded by the screen.

#include "boards/movie_board_ex.h"

#include "effects/four_state_button.h"
#include "effects/text_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "media/video_player.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A video of `length` seconds on the board's clock only.
class ScriptedVideo : public VideoPlayer {
public:
    explicit ScriptedVideo(double length) : mLength(length) {}
    void update(float seconds) override { time += seconds; }
    void seek(float seconds) override { time = seconds; }
    [[nodiscard]] bool isFinished() override { return time >= mLength; }
    [[nodiscard]] double getDuration() override { return mLength; }
    [[nodiscard]] double getTime() override { return time; }
    void restart() override { time = 0; }
    void draw(Kit::Graphics* /*g*/) override {}
    void setRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override {}

    double time = 0;

private:
    double mLength;
};

class MovieApp : public interface_test::TestApp {
public:
    using TestApp::TestApp;
    void levelFinished() override { ++levelsFinished; }
    int levelsFinished = 0;
};

// A board that goes on after its video, as the final movie does.
class EndingBoard : public MovieBoardEx {
public:
    using MovieBoardEx::MovieBoardEx;
    void movieEnded() override { ++ends; }
    int ends = 0;
};

class MovieBoardTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
        mApp = std::make_unique<MovieApp>(mWiring);
        mApp->mLogFileName = "movie.log";
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        if (mApp) {
            mApp->setCurrentWidget(nullptr);
            frame();
            mApp->Shutdown();
            mApp.reset();
        }
        HeadlessAppTest::TearDown();
    }
    // The board of this kind on a description, with a scripted video of `length` seconds, shown
    // as the current board.
    template <class Board = MovieBoardEx> Board& show(const std::string& description, double length = 10.0) {
        writeFile("movies/case.xml", description);
        auto board = std::make_unique<Board>(mApp.get(), std::string(), std::string(), std::string());
        board->loadMovie("movies/case.xml", "Case");
        auto video = std::make_unique<ScriptedVideo>(length);
        mVideo = video.get();
        board->setPlayer(std::move(video));
        Board& shown = *board;
        mApp->setCurrentWidget(std::move(board));
        frame();
        (void)mApp->takeSounds();
        return shown;
    }
    void frame() {
        mManager->UpdateFrame();
        mManager->UpdateFrameF(1.0f);
        mApp->DeleteQueuedWidgets();
    }
    void seconds(float count) {
        for (int i = 0; i < static_cast<int>(count * 100.0f + 0.5f); ++i)
            frame();
    }
    void click(int x, int y) {
        mManager->MouseMove(x, y);
        mManager->MouseDown(x, y, 1);
        mManager->MouseUp(x, y, 1);
    }
    // The sound calls since the last look, of the phrase sounds only.
    std::vector<std::string> phraseCalls() {
        std::vector<std::string> calls;
        for (const std::string& call : mApp->takeSounds())
            if (call.find("MoviePhrase#") != std::string::npos) calls.push_back(call);
        return calls;
    }

    AppWiring mWiring;
    std::unique_ptr<MovieApp> mApp;
    Kit::WidgetManager* mManager = nullptr;
    ScriptedVideo* mVideo = nullptr;
};

const char* kTwoPhrases = R"(<Movie type="video" path="movies/none.avi"/>
<Texts><Text text="A" start="1" end="2"/><Text text="B" start="2.5" end="3"/></Texts>
<Sounds><Sound path="sounds/orvelaine_phrase_1.ogg" start="0.5"/><Sound path="sounds/orvelaine_phrase_2.ogg" start="1"/>
<Sound path="sounds/orvelaine_phrase_3.ogg" start="1.2"/></Sounds>)";

// Before the first phrase, in it and in the last one: where a jump lands, which sounds pass
// (stopped) and which start at once; the video follows the movie time.
TEST_F(MovieBoardTest, EachJumpGoesToTheNextPhraseStartAndSetsItsSounds) {
    MovieBoardEx& board = show(kTwoPhrases);
    seconds(0.1f);
    // A click before the first phrase: its start; the sound due then starts, the earlier one
    // never plays, the later one waits.
    click(500, 400);
    EXPECT_FLOAT_EQ(board.movieTime(), 1.0f);
    EXPECT_DOUBLE_EQ(mVideo->time, 1.0);
    EXPECT_EQ(board.sounds()[0].state, MovieSound::kPassed);
    EXPECT_EQ(board.sounds()[1].state, MovieSound::kStarted);
    EXPECT_EQ(board.sounds()[2].state, MovieSound::kWaiting);
    std::vector<std::string> calls = phraseCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play MoviePhrase#1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play MoviePhrase#0"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play MoviePhrase#2"), 0);
    // The first phrase shows; the space key jumps to the second, passing the started sounds.
    frame();
    ASSERT_TRUE(board.phrases()[0].shown);
    mManager->KeyDown(MovieBoardEx::kKeySpace);
    EXPECT_FLOAT_EQ(board.movieTime(), 2.5f);
    EXPECT_TRUE(board.phrases()[0].fading);
    for (const MovieSound& sound : board.sounds())
        EXPECT_EQ(sound.state, MovieSound::kPassed);
    calls = phraseCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stop MoviePhrase#1"), calls.end());
    // In the last phrase a jump goes to its end, and then nothing.
    frame();
    click(500, 400);
    EXPECT_FLOAT_EQ(board.movieTime(), 3.0f);
    EXPECT_DOUBLE_EQ(mVideo->time, 3.0);
    frame();
    const float after = board.movieTime();
    click(500, 400);
    EXPECT_FLOAT_EQ(board.movieTime(), after);
}

// The Next button (sliding in from the start) is the same jump; once no phrase is left it
// slides away.
TEST_F(MovieBoardTest, TheNextButtonJumpsAndLeavesWithTheLastPhrase) {
    MovieBoardEx& board = show(kTwoPhrases);
    FourStateButton* next = board.nextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->mWidgetManager, nullptr);
    EXPECT_NE(board.slides().findSlide(next), nullptr);
    board.ButtonDepress(MovieBoardEx::kNextButtonId);
    EXPECT_FLOAT_EQ(board.movieTime(), 1.0f);
    frame();
    board.ButtonDepress(MovieBoardEx::kNextButtonId);
    EXPECT_FLOAT_EQ(board.movieTime(), 2.5f);
    EXPECT_TRUE(board.nextButtonWithdrawn());
    for (int i = 0; i < 300 && next->mWidgetManager != nullptr; ++i)
        frame();
    EXPECT_EQ(next->mWidgetManager, nullptr);
}

// The end of the video goes through the end-of-movie operation, which a board may replace;
// Skip always finishes.
TEST_F(MovieBoardTest, TheVideosEndCallsTheEndOfMovieAndSkipFinishes) {
    MovieBoardEx& plain = show(R"(<Movie type="video" path="movies/none.avi"/>)", 0.5);
    seconds(0.6f);
    EXPECT_TRUE(plain.isFinished());
    EXPECT_EQ(mApp->levelsFinished, 1);

    EndingBoard& ending = show<EndingBoard>(R"(<Movie type="video" path="movies/none.avi"/>)", 0.5);
    seconds(0.6f);
    EXPECT_TRUE(ending.isFinished());
    EXPECT_EQ(ending.ends, 1);
    EXPECT_EQ(mApp->levelsFinished, 1);
    ending.ButtonDepress(MovieBoardEx::kSkipButtonId);
    EXPECT_EQ(mApp->levelsFinished, 2);
    EXPECT_EQ(ending.ends, 1);
}

// A subtitle is an image as wide as its rectangle: a width past the screen is cut to the
// screen's, with a log line; one within it is kept.
TEST_F(MovieBoardTest, ASubtitleWiderThanTheScreenIsBoundToIt) {
    struct Case {
        const char* width;
        int used;
        bool logged;
    };
    const Case cases[] = {
        {"16777216", 1024, true}, {"2000", 1024, true}, {"1024", 1024, false}, {"600", 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        writeFile("movie.log", "");
        MovieBoardEx& board =
            show(std::string(R"(<Movie type="video" path="movies/none.avi"/><Font><rect w=")") + c.width +
                 R"("/></Font><Texts><Text text="A" start="0" end="1"/></Texts>)");
        ASSERT_NE(board.subtitle(), nullptr);
        EXPECT_EQ(board.subtitle()->mWidth, c.used);
        frame();
        ASSERT_TRUE(board.phrases()[0].shown);
        EXPECT_LE(board.subtitle()->getWidth(), 1024);
        const std::string log = readFile("movie.log");
        EXPECT_EQ(log.find("subtitle width") != std::string::npos, c.logged) << log;
        if (c.logged) {
            EXPECT_NE(log.find("1024 used"), std::string::npos) << log;
        }
    }
}

} // namespace

// The video's "rect": four whole numbers within the data range. A value outside (the four
// INT_MIN that once stopped the final movie on an overflow in the stretch) or a rectangle that
// is not four numbers gives (0, 0, 0, 0), the video not shown, with one line naming the value
// and the file.
TEST_F(MovieBoardTest, AMovieRectOutsideTheDataRangeIsRefusedWithOneLine) {
    const struct {
        const char* rect;
        Kit::Rect expected;
        const char* logged; // the value the one line names, or null for none
    } cases[] = {
        {"10 20 300 200", Kit::Rect(10, 20, 300, 200), nullptr},
        {"-16777216;16777216, 5 6", Kit::Rect(-16777216, 16777216, 5, 6), nullptr},
        {"-2147483648 -2147483648 -2147483648 -2147483648", Kit::Rect(), "\"-2147483648\""},
        {"1000000000 1000000000 1000000000 1000000000", Kit::Rect(), "\"1000000000\""},
        {"0 0 99999999999999999999999 10", Kit::Rect(), "\"99999999999999999999999\""},
        {"1 2", Kit::Rect(), "\"1 2\""},
        {"1 2 3 4 5", Kit::Rect(), "\"1 2 3 4 5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rect);
        writeFile("movies/case.xml",
                  std::string(R"(<Movie type="video" path="movies/none.avi" rect=")") + c.rect + R"("/>)");
        data_test::DataLogCapture log;
        MovieBoardEx board(mApp.get(), std::string(), std::string(), std::string());
        board.loadMovie("movies/case.xml", "Case");
        ASSERT_NE(board.player(), nullptr);
        EXPECT_EQ(board.player()->getRect(), c.expected);
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.find("\"rect\"") != std::string::npos) lines.push_back(line);
        if (c.logged == nullptr) {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("movies/case.xml"), std::string::npos) << lines[0];
    }
}
