// The sample cut-scene of data/ ("Sample Movie", movies/sample_movie.xml) played on the game's
// own path, headless: reached by name from the main menu, its subtitles, phrase sounds, the
// Next jumps, the Skip button once the main menu is loaded behind it, and the end of the video.
// The clip is generated at build time (tools/video_gen); without it the runs skip.

#include "tests/app/build_gate.h"
#include "tests/app/scripted_run.h"

#include "boards/movie_board_ex.h"
#include "effects/text_graphics.h"
#include "game/level_loader.h"
#include "game/sound/abstract_sound_system.h"
#include "media/video_player.h"
#include "menus/dialogs/menu_board.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SampleMovieRun : public tbapp_test::ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, fs::current_path());
    }

    // The game at the main menu, then the cut-scene shown.
    MovieBoardEx* startMovie(TbApp& app) {
        app.Init();
        app.LoadingThreadCompleted();
        EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
        app.goToLevel("Sample Movie", 0);
        EXPECT_TRUE(stepUntilShown(app, "Sample Movie"));
        return dynamic_cast<MovieBoardEx*>(app.getCurrentWidget());
    }

    static std::string productLog() { return readFile("quendal.log"); }
};

#define REQUIRE_SAMPLE_CLIP()                                                                                \
    do {                                                                                                     \
        if (!fs::exists(std::string(PROJECT_DATA_DIR) + "/movies/sample.avi"))                               \
            GTEST_SKIP() << "data/movies/sample.avi not generated: install Debian's ffmpeg and rebuild";     \
    } while (0)

TEST_F(SampleMovieRun, PhrasesSoundsAndNextClicksThenTheEndLeadsToTheMainMenu) {
    REQUIRE_SAMPLE_CLIP();
    TbApp app("-nologo", mWiring);
    MovieBoardEx* board = startMovie(app);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->player(), nullptr);
    EXPECT_EQ(board->player()->getSize(), std::make_pair(320, 240));
    EXPECT_EQ(board->player()->getRect().mX, 352);
    ASSERT_EQ(board->phrases().size(), 3u);
    ASSERT_EQ(board->sounds().size(), 2u);
    EXPECT_EQ(board->sounds()[1].id, "MoviePhrase#1");
    (void)takePlays(app);

    // The first phrase and its sound at 0.2 s; the Next button slid in.
    seconds(app, 0.3f);
    EXPECT_EQ(board->subtitle()->getText(), board->phrases()[0].text);
    EXPECT_TRUE(played(takePlays(app), "orvelaine_phrase_1"));
    seconds(app, 1.0f);
    ASSERT_NE(board->nextButton(), nullptr);
    EXPECT_TRUE(board->nextButton()->mWidgetManager != nullptr);
    EXPECT_EQ(board->nextButton()->mX, 800);

    // A click on the board jumps to the next phrase and starts its sound there.
    click(app, 100, 300);
    EXPECT_FLOAT_EQ(board->movieTime(), 1.5f + 0.01f);
    EXPECT_EQ(board->sounds()[0].state, MovieSound::kPassed);
    EXPECT_EQ(board->sounds()[1].state, MovieSound::kStarted);
    EXPECT_TRUE(played(takePlays(app), "orvelaine_phrase_2"));
    EXPECT_EQ(board->subtitle()->getText(), board->phrases()[1].text);

    // Space jumps to the last phrase; the Next button then goes, and a click during the last
    // phrase jumps to its end.
    windows().InjectKeyPress(MovieBoardEx::kKeySpace);
    pump(app);
    tbapp_test::stepGame(app, 0);
    EXPECT_NEAR(board->movieTime(), 2.8f, 0.02f);
    EXPECT_EQ(board->subtitle()->getText(), board->phrases()[2].text);
    EXPECT_FALSE(board->nextButtonWithdrawn());
    click(app, 100, 300);
    EXPECT_NEAR(board->movieTime(), 3.9f, 0.02f);
    EXPECT_TRUE(board->nextButtonWithdrawn());
    const float afterLast = board->movieTime();
    click(app, 100, 300);
    EXPECT_NEAR(board->movieTime(), afterLast, 0.02f);

    // The video runs out; the board logs it and the game goes on to the main menu.
    EXPECT_TRUE(stepUntilShown(app, "Main Menu", 6000));
    EXPECT_NE(productLog().find("Movie play: finished"), std::string::npos);
}

TEST_F(SampleMovieRun, SkipComesOnceTheNextLevelIsLoadedAndLeavesTheMovie) {
    // The main menu is preloaded five seconds into the cut-scene, and the sample clip lasts four:
    // it ends first, and a player never sees Skip there. A ten-second clip plays under the
    // sample's description here.
    const std::string longClip = std::string(VIDEO_TEST_CLIPS_DIR) + "/long.avi";
    if (!fs::exists(longClip))
        GTEST_SKIP() << "the test clips were not generated: install Debian's ffmpeg and rebuild";
    fs::copy_file(longClip, "movies/long.avi", fs::copy_options::overwrite_existing);
    std::string description = readFile("movies/sample_movie.xml");
    const std::string clip = "movies/sample.avi";
    ASSERT_NE(description.find(clip), std::string::npos);
    description.replace(description.find(clip), clip.size(), "movies/long.avi");
    writeFile("movies/sample_movie.xml", description);

    TbApp app("-nologo", mWiring);
    MovieBoardEx* board = startMovie(app);
    ASSERT_NE(board, nullptr);
    // The loading text stands in for the Skip button for two seconds at least, and until the
    // main menu, preloaded five seconds after the start, is ready; then it fades and Skip
    // slides in.
    seconds(app, 4.9f);
    ASSERT_EQ(app.getCurrentWidget(), board);
    EXPECT_EQ(board->skipButton()->mWidgetManager, nullptr);
    EXPECT_EQ(board->loadingText()->mColor.mAlpha, 255);
    EXPECT_FALSE(app.levelLoader->isFinished());
    ASSERT_TRUE(stepUntil(
        app, [&] { return board->skipButton()->mWidgetManager != nullptr; }, 200));
    EXPECT_GE(board->movieTime(), 5.0f);
    EXPECT_LE(board->loadingText()->mColor.mAlpha, 1);
    seconds(app, 1.0f); // the slide ends at the button's place
    ASSERT_EQ(app.getCurrentWidget(), board);
    click(app, centreOf(*board->skipButton()));
    EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
    EXPECT_EQ(productLog().find("Movie play: finished"), std::string::npos);
}

// In developer mode the game opens on the level list; the cut-scene's row starts it. Nothing
// is preloaded, so Skip comes once the loading-text time has passed, and the end of the video
// leaves the level through the level-finished path, which in this mode shows the list again.
TEST_F(SampleMovieRun, FromTheDeveloperLevelListItPlaysToItsEnd) {
    REQUIRE_SAMPLE_CLIP();
    TbApp app("-developer", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    auto* board = dynamic_cast<MenuBoard*>(app.getCurrentWidget());
    ASSERT_NE(board, nullptr);
    Kit::ListWidget* list = board->levelList();
    const auto row = std::find(list->mLines.begin(), list->mLines.end(), "Sample Movie");
    ASSERT_NE(row, list->mLines.end());
    // Rows start 4 pixels below the list's top.
    const int index = static_cast<int>(row - list->mLines.begin());
    click(app, list->mX + 10, list->mY + 4 + index * list->GetItemHeight() + list->GetItemHeight() / 2);
    ASSERT_TRUE(stepUntilShown(app, "Sample Movie"));
    auto* movie = dynamic_cast<MovieBoardEx*>(app.getCurrentWidget());
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return movie->skipButton()->mWidgetManager != nullptr; }, 400));
    EXPECT_GE(movie->movieTime(), 2.0f);
    EXPECT_LT(movie->movieTime(), 3.0f);
    // The clip lasts 4 s.
    const auto playing = [&]() -> VideoPlayer* {
        auto* shown = dynamic_cast<MovieBoardEx*>(app.getCurrentWidget());
        return shown != nullptr ? shown->player() : nullptr;
    };
    EXPECT_TRUE(stepWithVideoUntil(
        app, playing, [&] { return dynamic_cast<MenuBoard*>(app.getCurrentWidget()) != nullptr; }, 600));
    EXPECT_NE(productLog().find("Movie play: finished"), std::string::npos);
    developerMode = false;
}

// Cut-scenes built from descriptions of their own (written into the sandbox), on the game's
// application, shown as the current board.
class MovieBoardCases : public SampleMovieRun {
protected:
    // The board on a description written as movies/case.xml.
    static std::unique_ptr<MovieBoardEx> makeBoard(TbApp& app, const std::string& description) {
        writeFile("movies/case.xml", description);
        auto board = std::make_unique<MovieBoardEx>(&app, std::string(), std::string(), std::string());
        board->loadMovie("movies/case.xml", "Case");
        return board;
    }
    // The same, shown: the board becomes the application's current widget.
    static MovieBoardEx* showBoard(TbApp& app, const std::string& description) {
        std::unique_ptr<MovieBoardEx> board = makeBoard(app, description);
        MovieBoardEx* shown = board.get();
        app.setCurrentWidget(std::move(board));
        tbapp_test::stepGame(app, 0);
        return shown;
    }
};

TEST_F(MovieBoardCases, DescriptionOptionsAndRectangles) {
    REQUIRE_SAMPLE_CLIP();
    struct Case {
        const char* movie;
        bool skipPhrase, skipMovie, hasPlayer;
        Kit::Rect rect;
    };
    const Case cases[] = {
        {R"(<Movie type="video" path="movies/sample.avi"/>)", true, true, true, {0, 90, 320, 240}},
        {R"(<Movie type="video" path="movies/sample.avi" rect="1 2" skipPhrase="0"/>)",
         false,
         true,
         true,
         {0, 0, 0, 0}},
        {R"(<Movie type="video" path="movies/sample.avi" rect="10,20;30 40" skipPhrase="abc" skipMovie="0"/>)",
         false,
         false,
         true,
         {10, 20, 30, 40}},
        {R"(<Movie type="video" path="movies/sample.avi" rect="5 6 -1 -1" skipPhrase="2"/>)",
         true,
         true,
         true,
         {5, 6, 320, 240}},
        {R"(<Movie type="slides" path="movies/sample.avi"/>)", true, true, false, {}},
    };
    TbApp app("-nologo", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        std::unique_ptr<MovieBoardEx> board = makeBoard(app, c.movie);
        EXPECT_EQ(board->options().skipPhrase, c.skipPhrase);
        EXPECT_EQ(board->options().skipMovie, c.skipMovie);
        ASSERT_EQ(board->player() != nullptr, c.hasPlayer);
        if (!c.hasPlayer) continue;
        const Kit::Rect rect = board->player()->getRect();
        EXPECT_EQ(rect.mX, c.rect.mX);
        EXPECT_EQ(rect.mY, c.rect.mY);
        EXPECT_EQ(rect.mWidth, c.rect.mWidth);
        EXPECT_EQ(rect.mHeight, c.rect.mHeight);
    }
    // The shared configuration: its fade, loading-text time, overlay and subtitle font.
    std::unique_ptr<MovieBoardEx> board = makeBoard(app, R"(<Movie type="video" path="movies/sample.avi"/>)");
    EXPECT_FLOAT_EQ(board->soundFadeDuration(), 0.5f);
    EXPECT_FLOAT_EQ(board->loadingTextTime(), 2.0f);
    EXPECT_EQ(board->overlay()->getWidth(), 1024);
    EXPECT_EQ(board->skipButton()->mWidth, 200);
    // Without the configuration: empty texts, zero times, the 0.5 s sound fade.
    fs::remove("movies/config.xml");
    board = makeBoard(app, R"(<Movie type="video" path="movies/sample.avi"/>)");
    EXPECT_FLOAT_EQ(board->soundFadeDuration(), 0.5f);
    EXPECT_FLOAT_EQ(board->loadingTextTime(), 0.0f);
    EXPECT_EQ(board->skipButton()->mWidth, 0);
}

TEST_F(MovieBoardCases, WithoutSkipPhraseThereIsNoNextButtonAndNoJumps) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi" skipPhrase="0"/>
<Texts><Text text="A" start="1" end="2"/></Texts>)");
    seconds(*app, 1.2f);
    EXPECT_EQ(board->nextButton()->mWidgetManager, nullptr);
    const float before = board->movieTime();
    click(*app, 100, 300);
    windows().InjectKeyPress(MovieBoardEx::kKeySpace);
    pump(*app);
    EXPECT_NEAR(board->movieTime(), before + 0.01f, 1e-4);
}

TEST_F(MovieBoardCases, AClickBeforeTheFirstPhraseJumpsToItsStartAndStartsItsSound) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi"/>
<Texts><Text text="A" start="1" end="2"/><Text text="B" start="2.5" end="3"/></Texts>
<Sounds><Sound path="sounds/orvelaine_phrase_1.ogg" start="0.5"/><Sound path="sounds/orvelaine_phrase_2.ogg" start="1"/>
<Sound path="sounds/orvelaine_phrase_3.ogg" start="1.2"/></Sounds>)");
    seconds(*app, 0.1f);
    (void)takePlays(*app);
    // A click on the picture (through the input queue). Each sound starting before the new time
    // has passed (and is stopped); the one starting at it starts at once; the later one waits.
    click(*app, 500, 400);
    // The click's update has run once since the jump.
    EXPECT_NEAR(board->movieTime(), 1.01f, 1e-4);
    EXPECT_EQ(board->sounds()[0].state, MovieSound::kPassed);
    EXPECT_EQ(board->sounds()[1].state, MovieSound::kStarted);
    EXPECT_EQ(board->sounds()[2].state, MovieSound::kWaiting);
    // The clip jumped with it. Its engine serves the seek on its own threads: wait for them to
    // show the first picture after the jump, with the game's clock standing still. A seek lands
    // on the key picture at or after its target (the sample clip has one every 0.48 s), and that
    // picture moves the clip's clock to one tick (0.04 s) before it; the click's update may have
    // added its 0.01 s after that. Never a skip of a second further on, as a slow machine's
    // engine once did.
    ASSERT_NE(board->player()->engine(), nullptr);
    waitForVideo(*board->player());
    const double landed = board->player()->engine()->frontTime();
    EXPECT_GE(landed, 1.0);
    EXPECT_LT(landed, 1.0 + 0.48);
    EXPECT_GE(board->player()->getTime(), landed - 0.04 - 1e-4);
    EXPECT_LE(board->player()->getTime(), landed - 0.04 + 0.01 + 1e-4);
    // The sink heard the second phrase start, and neither the first (not yet due when the click
    // came, then passed over) nor the third.
    const std::vector<std::string> plays = takePlays(*app);
    EXPECT_TRUE(played(plays, "orvelaine_phrase_2")) << ::testing::PrintToString(plays);
    EXPECT_FALSE(played(plays, "orvelaine_phrase_1"));
    EXPECT_FALSE(played(plays, "orvelaine_phrase_3"));
}

TEST_F(MovieBoardCases, AShortPhraseStartsFadingInTheUpdateThatShowsIt) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    // The configuration's disappear time is 0.5 s; the phrase lasts 0.3 s.
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi"/>
<Texts><Text text="A" start="0.5" end="0.8"/></Texts>)");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->phrases()[0].shown; }, 200));
    EXPECT_TRUE(board->phrases()[0].fading);
    EXPECT_EQ(board->subtitle()->mEffectors.size(), 2u);
}

TEST_F(MovieBoardCases, SkipMovieZeroFadesTheLoadingTextButNeverShowsSkip) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi" skipMovie="0"/>)");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->loadingText()->mColor.mAlpha <= 1; }, 400));
    seconds(*app, 1.0f);
    EXPECT_EQ(board->skipButton()->mWidgetManager, nullptr);
}

TEST_F(MovieBoardCases, TheLoadingTextStaysWhileTheLoaderIsBusy) {
    REQUIRE_SAMPLE_CLIP();
    BoardCreators creators = tbapp_test::withGatedSlot(
        BoardSlot::MainMenu, [](const std::string& level) { return level == "Main Menu"; });
    mWiring.boards = &creators;
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    tbapp_test::GateOpener opener;
    // A load held in its build: busy for as long as the test holds it.
    ASSERT_TRUE(tbapp_test::holdLoad(*app, "Main Menu"));
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi" skipMovie="1"/>)");
    seconds(*app, 2.0f);
    EXPECT_GT(board->movieTime(), 1.5f);
    EXPECT_EQ(board->loadingText()->mColor.mAlpha, 255);
    EXPECT_EQ(board->skipButton()->mWidgetManager, nullptr);
    // Let go and called off: the loader is idle again.
    tbapp_test::buildGate().open = true;
    app->levelLoader->cancel();
    EXPECT_TRUE(stepUntil(
        *app, [&] { return board->loadingText()->mColor.mAlpha <= 1; }, 400));
}

TEST_F(MovieBoardCases, AMovieThatIsNoVideoNeverEndsAndOneThatDoesNotOpenEndsAtOnce) {
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* still = showBoard(*app, R"(<Movie type="slides"/>)");
    seconds(*app, 2.0f);
    EXPECT_FALSE(still->isFinished());
    EXPECT_FLOAT_EQ(still->movieTime(), 0.0f);

    // It leaves at its first playable update, through the level-finished path (the board is
    // then deleted).
    MovieBoardEx* broken = showBoard(*app, R"(<Movie type="video" path="movies/missing.avi"/>)");
    EXPECT_NE(productLog().find("Movie play: finished"), std::string::npos);
    // The hub it leads to is built on the loading thread behind the loading screen: waited for.
    tbapp_test::stepGameUntil(
        *app, [&] { return app->getCurrentWidget() != broken; }, 1000);
    EXPECT_NE(app->getCurrentWidget(), broken);
}

TEST_F(MovieBoardCases, AClickInTheLastPhraseJumpsToItsEndAndThenNothingAndOnlySpaceIsAKey) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi"/>
<Texts><Text text="A" start="0.2" end="0.5"/><Text text="B" start="0.6" end="1.5"/></Texts>)");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->movieTime() >= 0.7f; }, 100));

    // Enter and Escape neither jump nor open the board base's menu.
    const float before = board->movieTime();
    for (int key : {13, 27}) {
        windows().InjectKeyPress(key);
        pump(*app);
    }
    EXPECT_FLOAT_EQ(board->movieTime(), before);
    EXPECT_EQ(app->getCurrentWidget(), board);
    EXPECT_TRUE(board->isPlayable());

    // In the last phrase a click goes to its end (and clears the subtitle); a further one finds
    // no phrase to go to.
    click(*app, 100, 300);
    EXPECT_NEAR(board->movieTime(), 1.5f + 0.01f, 1e-4);
    EXPECT_TRUE(board->phrases()[1].fading);
    EXPECT_EQ(board->subtitle()->getText(), "");
    click(*app, 100, 300);
    EXPECT_NEAR(board->movieTime(), 1.5f + 0.02f, 1e-4);
    // The space key is the only key that jumps, and here it finds nothing either.
    windows().InjectKeyPress(MovieBoardEx::kKeySpace);
    pump(*app);
    EXPECT_NEAR(board->movieTime(), 1.5f + 0.02f, 1e-4);
}

TEST_F(MovieBoardCases, TheNextButtonSlidesInOnTheCosineEaseOverOneSecond) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi"/>
<Texts><Text text="A" start="3" end="3.5"/></Texts>)");
    FourStateButton* next = board->nextButton();
    ASSERT_NE(next->mWidgetManager, nullptr);
    // From the right screen edge to the configuration's x = 800; the slide's time is the
    // movie's, as both move by the same steps.
    for (int step = 0; step < 110; ++step) {
        const float t = board->movieTime();
        const float k = t >= 1.0f ? 1.0f : (1.0f - std::cos(3.14159265358979f * t)) / 2.0f;
        SCOPED_TRACE(t);
        EXPECT_NEAR(next->mX, 1024.0f + (800.0f - 1024.0f) * k, 1.0f);
        EXPECT_EQ(next->mY, 10);
        tbapp_test::stepGame(*app, 0);
    }
    EXPECT_EQ(next->mX, 800);
}

// A board that embeds a cut-scene is told of its end in place of the level-finished path.
class RecordingFinishListener : public MovieFinishListener {
public:
    void movieFinished(MovieBoardEx* board) override { finished.push_back(board); }
    std::vector<MovieBoardEx*> finished;
};

TEST_F(MovieBoardCases, AFinishListenerIsAllThatFinishCallsAndTheBoardUnloadsItsPhraseSounds) {
    REQUIRE_SAMPLE_CLIP();
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    MovieBoardEx* board = showBoard(*app, R"(<Movie type="video" path="movies/sample.avi"/>
<Sounds><Sound path="sounds/orvelaine_phrase_1.ogg" start="0.1"/><Sound path="sounds/orvelaine_phrase_2.ogg" start="0.2"/></Sounds>)");
    AbstractSoundSystem* sounds = app->sfxSystem.get();
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->hasSound("MoviePhrase#0"));
    EXPECT_TRUE(sounds->hasSound("MoviePhrase#1"));

    RecordingFinishListener listener;
    board->setFinishListener(&listener);
    board->finish();
    EXPECT_EQ(listener.finished, std::vector<MovieBoardEx*>{board});
    seconds(*app, 0.5f);
    EXPECT_EQ(app->getCurrentWidget(), board);

    // Gone with the board: every phrase sound, started or not.
    app->setCurrentWidget(nullptr);
    tbapp_test::stepGame(*app, 0);
    EXPECT_FALSE(sounds->hasSound("MoviePhrase#0"));
    EXPECT_FALSE(sounds->hasSound("MoviePhrase#1"));
}

} // namespace
