// The game going from board to board by level name, headless, with the executable's wiring and
// its stand-in waiting screens: the transition, the loading thread, the journal or the loading
// screen, the hand-over, the preload of the next level, and the rules around them.

#include "tests/app/build_gate.h"
#include "tests/app/scripted_run.h"
#include "tests/app/tb_app_fixture.h"
#include "tests/support/game_log.h"

#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/loading_board.h"

#include "framework/widgets/widget_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tbapp_test::TbAppTest;
namespace fs = std::filesystem;

// A transition that has covered the screen after the given number of updates. The widget is
// the transition, as the application expects.
class TestTransition final : public Kit::Widget, public LevelTransition {
public:
    explicit TestTransition(int updates) : mUpdates(updates) {}
    Kit::Widget* widget() override { return this; }
    void setTarget(const std::string& levelName, std::uint8_t option, bool cameFromMovie) override {
        mLevelName = levelName;
        mOption = option;
        mCameFromMovie = cameFromMovie;
    }
    const std::string& levelName() const override { return mLevelName; }
    std::uint8_t option() const override { return mOption; }
    bool cameFromMovie() const override { return mCameFromMovie; }
    void start() override { mRunning = true; }
    bool isFinished() const override { return mDone >= mUpdates; }
    void Update() override { mDone += mRunning ? 1 : 0; }

private:
    int mUpdates;
    int mDone = 0;
    bool mRunning = false;
    std::string mLevelName;
    std::uint8_t mOption = 0;
    bool mCameFromMovie = false;
};

// What the application asks of the boards above it (the main menu's buttons, the hint button).
class RecordingBoards final : public BoardOperations {
public:
    bool hasInGameInterface(Kit::Widget*) override { return inGameInterface; }
    float hintCharge(Kit::Widget*) override { return charge; }
    void setSkipSceneFlag(Kit::Widget*, bool on) override { calls.push_back(on ? "skip scene" : "no skip"); }
    void pressMainMenuButton(Kit::Widget*, int id) override {
        calls.push_back("press " + std::to_string(id));
    }

    std::vector<std::string> calls;
    bool inGameInterface = false;
    float charge = -1.0f;
};

using tbapp_test::buildGate;

// The level "Slow One" (and the main menu while `holdsMainMenu`) is built only while the gate is
// open, so a test can hold a load on the loading thread. Its boards are plain boards.
std::atomic<bool>& holdsMainMenu() {
    static std::atomic<bool> holds{false};
    return holds;
}
BoardCreators withSlowBoard() {
    return tbapp_test::withGatedSlot(
        BoardSlot::MainMenu,
        [](const std::string& level) {
            return level == "Slow One" || (level == "Main Menu" && holdsMainMenu());
        },
        tbapp_test::makePlainBoard);
}
struct GateOpener {
    ~GateOpener() { holdsMainMenu() = false; }
    tbapp_test::GateOpener opener;
};
// Closes the gate and starts a load of "Slow One" that stays in its build.
void holdSlowLoad(TbApp& app) {
    ASSERT_TRUE(tbapp_test::holdLoad(app, "Slow One"));
}

// A scene board that records the saved-state paths it is given.
struct StatePaths {
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
};
class StateBoard final : public tbapp_test::PlainBoard {
public:
    explicit StateBoard(StatePaths& paths) : mPaths(paths) {}
    void saveState(const std::string& path) override { mPaths.saved.push_back(path); }
    void loadState(const std::string& path) override { mPaths.loaded.push_back(path); }

private:
    StatePaths& mPaths;
};

class LevelSwitching : public TbAppTest {
protected:
    // The level-change lines of the product log.
    static std::vector<std::string> changeLines() {
        std::vector<std::string> lines;
        for (const std::string& line : logLines())
            if (line.rfind("QD: Changing", 0) == 0 || line == "QD: Level changed" ||
                line == "QD: Transition effect finished" || line == "QD: level finished")
                lines.push_back(line);
        return lines;
    }
    void useTestTransition(int updates = 5) {
        mWiring.createTransition = [updates](const std::string&, std::function<void()>) {
            return std::unique_ptr<LevelTransition>(new TestTransition(updates));
        };
    }
};

TEST_F(LevelSwitching, TheGameRunsFromItsFirstBoardToTheMainMenuAndAlongTheStoryChain) {
    // data/ as it is, with the story chain starting at the test market (the tests' own board) and
    // ending at the harbour: the levels are not played, only won, by this walk.
    useGameData();
    {
        std::string levels = tbapp_test::withTestMarketFirst(readFile("levels.xml"));
        const std::string link = R"( level_after="Sample Hall")";
        const std::size_t at = levels.find(link);
        ASSERT_NE(at, std::string::npos);
        writeFile("levels.xml", levels.erase(at, link.size()));
    }
    const std::string first = tbapp_test::kTestMarket;
    const std::string second = "(02)_Tollamberine_02_Harbour";
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    auto* journal = dynamic_cast<tb::TbJournal*>(app.journal.get());
    ASSERT_NE(journal, nullptr);

    // The main menu records itself as the level asked for when it is shown, so leaving it
    // for the first level goes through the transition.
    // The level-option byte travels with the request, to the next level's preload and on.
    EXPECT_EQ(app.requestedLevelName, "Main Menu");
    app.goToLevel(first, 3);
    EXPECT_NE(app.transition, nullptr);
    EXPECT_EQ(app.loadingScreen, nullptr);
    ASSERT_TRUE(stepUntilShown(app, first));
    // The next level of the chain is loaded in the background, slowly and late.
    EXPECT_EQ(app.levelLoader->getLevelName(), second);
    EXPECT_EQ(app.levelLoader->getPriority(), 1);
    EXPECT_FLOAT_EQ(app.levelLoader->getDelaySeconds(), 10.0f);
    EXPECT_EQ(app.levelLoader->getOption(), 3);

    // Winning leads on along the chain: the transition covers the board first...
    app.levelFinished();
    ASSERT_NE(app.transition, nullptr);
    EXPECT_EQ(app.transition->widget()->mWidgetManager, app.GetWidgetManager());
    EXPECT_EQ(shownTitle(app), first);
    EXPECT_EQ(app.transition->levelName(), second);
    // ...then the journal waits for the loading thread and hands the level over.
    runUpdates(app, [&] { return app.journalShown; });
    ASSERT_TRUE(app.journalShown);
    EXPECT_TRUE(journal->isShown());
    EXPECT_EQ(app.transition, nullptr);
    ASSERT_TRUE(stepUntilShown(app, second));
    // The book closes over the level it handed over.
    runUpdates(
        app, [&] { return !journal->isShown(); }, 200);
    EXPECT_FALSE(journal->isShown());
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(first));
    EXPECT_EQ(app.levelFactory->findLevel(second)->option, 3);
    // The end of the chain is the hub, loaded behind the loading screen (or shown at once when
    // the loading thread has already built it).
    app.levelFinished();
    EXPECT_EQ(app.transition, nullptr);
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(second));

    EXPECT_EQ(changeLines(),
              (std::vector<std::string>{"QD: Changing level to: " + first, "QD: Level changed",
                                        "QD: Transition effect finished", "QD: Changing level to: " + second,
                                        "QD: Level changed", "QD: level finished",
                                        "QD: Transition effect finished", "QD: Changing level to: Main Menu",
                                        "QD: Level changed", "QD: level finished"}));
}

TEST_F(LevelSwitching, WithoutATransitionTheLevelChangesAtOnce) {
    // No transition slot, no transition file, or a brush that never moves on to the right edge.
    enum Kind { NoSlot, NoFile, StandingBrush };
    for (const Kind kind : {NoSlot, NoFile, StandingBrush}) {
        SCOPED_TRACE(kind);
        const std::string file = "interface/transitions/transition_quendal.xml";
        quendal::fillAppWiring(mWiring);
        ASSERT_TRUE(mWiring.createTransition);
        if (kind == NoSlot) mWiring.createTransition = nullptr;
        if (kind == NoFile) fs::remove(file);
        if (kind == StandingBrush)
            writeFile(
                file,
                R"(<Transition type="BrushAway" brushImg="interface/transitions/brush.png" brushPos="-400 0" brushOffset="0 0"/>)");
        auto app = startAtTheMainMenu();
        app->goToLevel("Level One", 0);
        EXPECT_EQ(app->transition, nullptr);
        EXPECT_TRUE(app->journalShown);
        EXPECT_TRUE(stepUntilShown(*app, "Level One"));
        const std::vector<std::string> lines = changeLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "QD: Transition effect finished"), 0);
    }
}

TEST_F(LevelSwitching, AWaitingScreenShowsTheLevelAskedForNotAnotherLoadStillRunning) {
    BoardCreators creators = withSlowBoard();
    mWiring.boards = &creators;
    writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Level Three" type="TestBoard" />
<Level name="Slow One" type="MainMenu" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    GateOpener opener;

    // The journal (from the main menu) and the loading screen (to an unrelated level) each
    // show their own level while a load of another one is still being built.
    holdSlowLoad(*app);
    app->goToLevel("Level One", 0);
    runUpdates(*app, [&] { return app->journalShown; });
    EXPECT_TRUE(app->journalShown);
    EXPECT_TRUE(stepUntilShown(*app, "Level One"));
    buildGate().open = true;

    holdSlowLoad(*app);
    app->goToLevel("Level Three", 0);
    EXPECT_NE(app->loadingScreen, nullptr);
    EXPECT_TRUE(stepUntilShown(*app, "Level Three"));
    buildGate().open = true;

    // A load of the very level asked for is waited for and handed over, not started again.
    holdSlowLoad(*app);
    app->goToLevel("Slow One", 0);
    stepUpdates(*app, 50);
    EXPECT_EQ(app->currentLevelName, "Level Three");
    EXPECT_NE(app->loadingScreen, nullptr);
    buildGate().open = true;
    EXPECT_TRUE(stepUntilShown(*app, "Slow One"));
    EXPECT_EQ(buildGate().builds, 1);
}

TEST_F(LevelSwitching, TheWayToALevelFollowsItsRelationToTheOneShown) {
    useTestTransition();
    writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Level Three" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    enum Way { Transition, LoadingScreen, AtOnce };
    struct Case {
        const char* name;
        Way way;
        const char* shown;
    };
    const Case cases[] = {
        {"Level One", Transition, "Level One"},        // from the main menu
        {"Level Two", Transition, "Level Two"},        // the level after
        {"Level Three", LoadingScreen, "Level Three"}, // unrelated
        {"Level Three", AtOnce, "Level Three"},        // the same again: rebuilt
        {"Nowhere", AtOnce, "Main Menu"},              // not in the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::Widget* before = app->currentWidget;
        app->goToLevel(c.name, 0);
        EXPECT_EQ(app->transition != nullptr, c.way == Transition);
        EXPECT_EQ(app->loadingScreen != nullptr, c.way == LoadingScreen);
        if (c.way == AtOnce) {
            EXPECT_NE(app->currentWidget, before);
            EXPECT_EQ(app->currentLevelName, c.shown);
        }
        EXPECT_TRUE(stepUntilShown(*app, c.shown));
    }
}

// Leaving the first story level with the pet feature on is handed over to the pet screens (its
// first cut-scene, which the level's script starts, shows the loaded level when it ends): no
// transition plays, the next level loads behind. With the feature off the transition plays as
// from any other level. The executable's wiring is used as it is.
TEST_F(LevelSwitching, LeavingTheFirstStoryLevelHandsOverToThePetScreensWhenThePetIsOn) {
    ASSERT_TRUE(mWiring.createPetData);
    const std::string first = "(01)_Tollamberine_01_Fruits";
    writeFile("levels.xml",
              R"(<Level name="(01)_Tollamberine_01_Fruits" type="TestBoard" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
)");
    useTestTransition();
    for (const bool petOn : {true, false}) {
        SCOPED_TRACE(petOn ? "pet on" : "pet off");
        if (petOn)
            switchPetOn();
        else
            writeFile("globals.xml", R"(<Tama featureOn="0" /><WindowAnimation time="0.005" />)");
        auto app = startAtTheMainMenu();
        ASSERT_EQ(app->isPetFeatureOn(), petOn);
        app->goToLevel(first, 0);
        ASSERT_TRUE(stepUntilShown(*app, first));
        (void)app->levelLoader->stop();
        app->goToLevel("Level Two", 0);
        if (!petOn) {
            ASSERT_NE(app->transition, nullptr);
            EXPECT_TRUE(stepUntilShown(*app, "Level Two"));
        } else {
            EXPECT_NE(app->petData, nullptr);
            // The pet screens take over: no transition, the next level loads behind them.
            EXPECT_EQ(app->transition, nullptr);
            EXPECT_EQ(app->levelLoader->getLevelName(), "Level Two");
            // A loader that has already built the level hands its priority back.
            EXPECT_TRUE(app->levelLoader->getPriority() == 5 || app->levelLoader->isFinished());
            EXPECT_EQ(app->currentLevelName, first);
        }
    }
}

TEST_F(LevelSwitching, TheMinigamesBoardIsTheMainMenuWithItsListOpenWhenTheMenuIsLoaded) {
    auto boards = std::make_shared<RecordingBoards>();
    mWiring.boardOperations = boards;
    BoardCreators creators = withSlowBoard();
    mWiring.boards = &creators;
    auto app = startAtTheMainMenu();
    GateOpener opener;
    boards->calls.clear();

    // The loader holds a finished main menu: shown at once, with the mini-games list.
    ASSERT_TRUE(app->levelLoader->start("Main Menu", 0, 5, 0.0f));
    runUpdates(*app, [&] { return app->levelLoader->isFinished(); });
    Kit::Widget* before = app->currentWidget;
    app->goToLevel("Minigames Board", 0);
    EXPECT_NE(app->currentWidget, before);
    EXPECT_EQ(shownTitle(*app), "Main Menu");
    EXPECT_EQ(app->loadingScreen, nullptr);
    EXPECT_EQ(boards->calls, (std::vector<std::string>{"skip scene", "press 155"}));

    // Otherwise the menu is loaded behind the loading screen, and no button is pressed. The
    // menu's build is held meanwhile: its load's delay passes at once on the stepped clock, and
    // a load finished before the screen would be handed over directly.
    boards->calls.clear();
    buildGate().close();
    holdsMainMenu() = true;
    app->goToLevel("Minigames Board", 0);
    EXPECT_NE(app->loadingScreen, nullptr);
    buildGate().open = true;
    EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
    EXPECT_TRUE(boards->calls.empty());
}

TEST_F(LevelSwitching, TheNextLevelIsPreloadedOnlyWhenSwitchedOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        writeFile("globals.xml", std::string(R"(<Tama featureOn="1" /><NextLevelPreload featureOn=")") +
                                     (on ? "1" : "0") + R"("/>)");
        auto app = startAtTheMainMenu();
        app->goToLevel("Level One", 0);
        ASSERT_TRUE(stepUntilShown(*app, "Level One"));
        EXPECT_EQ(app->levelLoader->getLevelName(), on ? "Level Two" : "");
    }
}

TEST_F(LevelSwitching, ThePreloadWaitsLongerAfterAnyLevelThanAfterAMovieAndSkipsTheSurvey) {
    writeFile("levels.xml", R"(<Level name="Film" type="Movie" level_after="Level Two" />
<Level name="Level One" type="TestBoard" level_after="Level Two" />
<Level name="Before Survey" type="TestBoard" level_after="Survey" />
<Level name="Intro MOVIE" type="TestBoard" level_after="Level Two" />
<Level name="Last" type="TestBoard" />
<Level name="Level Two" type="TestBoard" />
<Level name="Survey" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
)");
    struct Case {
        const char* current;
        const char* loading;
        float delay;
    };
    const Case cases[] = {
        {"Film", "Level Two", 5.0f}, {"Level One", "Level Two", 10.0f},
        {"Before Survey", "", 0.0f}, {"Intro MOVIE", "", 0.0f},
        {"Last", "", 0.0f},
    };
    auto app = startAtTheMainMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        (void)app->levelLoader->stop();
        app->requestedLevelName = c.current;
        app->levelFactory->currentLevel = c.current;
        app->preloadNextLevel();
        EXPECT_EQ(app->levelLoader->getLevelName(), c.loading);
        if (*c.loading != '\0') {
            EXPECT_FLOAT_EQ(app->levelLoader->getDelaySeconds(), c.delay);
            EXPECT_EQ(app->levelLoader->getPriority(), 1);
        }
    }
}

TEST_F(LevelSwitching, WithThePetOffAPetLevelIsSteppedOverAndCompleted) {
    const std::string pet = "(03)_Tamagochi_Animal_Cat";
    writeFile("globals.xml", R"(<Tama featureOn="0" />)");
    writeFile("levels.xml",
              R"(<Level name="Level One" type="TestBoard" level_after="(03)_Tamagochi_Animal_Cat" />
<Level name="(03)_Tamagochi_Animal_Cat" type="TestBoard" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    EXPECT_EQ(app->levelLoader->getLevelName(), "Level Two");
    app->levelFinished();
    ASSERT_TRUE(stepUntilShown(*app, "Level Two"));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(pet));
    for (const std::string& line : changeLines())
        EXPECT_EQ(line.find(pet), std::string::npos) << line;

    // A chain of pet levels that loops ends instead of stepping for ever.
    writeFile(
        "levels.xml",
        R"(<Level name="(04)_Tamagochi_Animal_Dog" type="TestBoard" level_after="(05)_Tamagochi_Animal_Owl" />
<Level name="(05)_Tamagochi_Animal_Owl" type="TestBoard" level_after="(04)_Tamagochi_Animal_Dog" />
<Level name="Main Menu" type="MainMenu" />
)");
    app.reset();
    app = startAtTheMainMenu();
    app->goToLevel("(04)_Tamagochi_Animal_Dog", 0);
    EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
}

TEST_F(LevelSwitching, WinningALevelFromTheMinigamesListReturnsToTheListAndKeepsTheHintChargeOtherwise) {
    auto boards = std::make_shared<RecordingBoards>();
    boards->inGameInterface = true;
    boards->charge = 0.4f;
    mWiring.boardOperations = boards;
    auto app = startAtTheMainMenu();
    GameProfile* active = app->profiles->getActive();

    app->returnLevel = "Minigames Board";
    app->startLevelWithReturn("Level One", "Level Two");
    EXPECT_EQ(app->currentLevelName, "Level One");
    EXPECT_EQ(app->minigameReturnLevel, "Level Two");
    app->levelFinished();
    EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
    EXPECT_FLOAT_EQ(active->hintProgress, 0.0f);
    EXPECT_TRUE(active->isLevelCompleted("Level One"));

    // A story level keeps the hint button's charge and goes on along the chain.
    app->returnLevel.clear();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    app->levelFinished();
    EXPECT_FLOAT_EQ(active->hintProgress, 0.4f);
    EXPECT_TRUE(stepUntilShown(*app, "Level Two"));
}

TEST_F(LevelSwitching, ANewGameStartsAtTheFirstLevelNotCompleted) {
    auto app = startAtTheMainMenu();
    GameProfile* active = app->profiles->getActive();
    active->setLevelCompleted("Level One", true);
    app->startNewGame();
    EXPECT_EQ(app->requestedLevelName, "Level Two");
    EXPECT_TRUE(stepUntilShown(*app, "Level Two"));

    // With the whole story played the game's message box says so (the framework's box is not
    // asked).
    active->setLevelCompleted("Level Two", true);
    platform::GetHeadlessMessageBoxSink().Reset();
    app->startNewGame();
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty());
    MessageDlg* box = nullptr;
    for (Kit::Widget* widget : app->GetWidgetManager()->mWidgets)
        if (auto* found = dynamic_cast<MessageDlg*>(widget)) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question().text, app->texts->getText("PLAYER_GAME_OVER"));
    EXPECT_EQ(app->requestedLevelName, "Level Two");
    // Answered, it goes (and is deleted) before the game ends.
    runUpdates(
        *app, [&] { return !box->isAppearing(); }, 200);
    box->ButtonDepress(0);
    runUpdates(
        *app,
        [&] {
            for (Kit::Widget* widget : app->GetWidgetManager()->mWidgets)
                if (widget == box) return false;
            return true;
        },
        200);
}

TEST_F(LevelSwitching, TheExitScreenEndsALevelChangeUnderWay) {
    // Closed while the transition runs, or while the journal waits for the level.
    for (const bool journalOpen : {false, true}) {
        SCOPED_TRACE(journalOpen);
        auto app = startAtTheMainMenu();
        app->goToLevel("Level Two", 0);
        ASSERT_NE(app->transition, nullptr);
        if (journalOpen) runUpdates(*app, [&] { return app->journalShown; });
        ASSERT_EQ(app->journalShown, journalOpen);
        app->Shutdown();
        ASSERT_NE(dynamic_cast<PreExitWindow*>(app->getCurrentWidget()), nullptr);
        EXPECT_EQ(app->transition, nullptr);
        EXPECT_FALSE(app->journalShown);
        EXPECT_FALSE(dynamic_cast<tb::TbJournal*>(app->journal.get())->isShown());
        // The level asked for never replaces it: the game ends when its video has run.
        runUpdates(*app, [&] { return app->mShutdown.load(); });
        EXPECT_TRUE(app->mShutdown);
        EXPECT_EQ(app->currentLevelName, "Main Menu");
    }
}

// A quit (a signal's) while the level being loaded parses a large story file ends the run
// without waiting for the parse, which has no way to stop part-way (a 30 MB file held a SIGTERM
// for 8 s and more, and the log named a later file), with the settings saved as on any end, and
// the log names the story file. The parse is held until the run has ended, so the quit comes
// while it runs, and the run's end is seen to come while it still does.
TEST_F(LevelSwitching, AQuitWhileALargeStoryFileIsParsedEndsTheRunWithoutWaitingForIt) {
    useGameData();
    writeFile("levels.xml", R"(<Level name="Main Menu" type="MainMenu" />
<Level name="Sample Hall" type="C2ISpy" xml_cfg_path="levels/sample_hall.xml" story_path="levels/sample_hall_story.xml" />
)");
    {
        std::string story = readFile("levels/sample_hall_story.xml");
        const std::string sequence = R"(<Sequence name="Sample Hall_BEGIN">)";
        const std::size_t at = story.find(sequence);
        ASSERT_NE(at, std::string::npos);
        std::string frames;
        while (frames.size() < XmlDocument::kBackgroundParseSize)
            frames +=
                R"(<Frames><Frame x="128" y="330" w="360" h="120" text="SAMPLE_HALL_DIALOG_BEGIN" char="0"/></Frames>)"
                "\n";
        writeFile("levels/sample_hall_story.xml", story.insert(at + sequence.size(), frames));
    }
    std::mutex lock;
    std::condition_variable changed;
    bool parseBegun = false;
    bool runEnded = false;
    XmlDocument::setBackgroundParseHook([&] {
        std::unique_lock<std::mutex> guard(lock);
        parseBegun = true;
        changed.wait_for(guard, std::chrono::seconds(120), [&] { return runEnded; });
    });
    const auto begun = [&] {
        const std::lock_guard<std::mutex> guard(lock);
        return parseBegun;
    };
    {
        const tbapp_test::LoaderWaitsOff noWaits;
        auto app = startAtTheMainMenu();
        app->nextLevelPreload = false;
        app->goToLevel("Sample Hall", 0);
        // (A build that parsed the file itself ends with its board.)
        const auto built = [&] {
            return app->currentLevelName == "Sample Hall" ||
                   (app->levelLoader->getLevelName() == "Sample Hall" &&
                    app->levelLoader->getResult() != nullptr);
        };
        ASSERT_TRUE(tbapp_test::stepGameUntilHang(*app, [&] { return begun() || built(); }));
        EXPECT_TRUE(begun()) << "the story file is parsed on a thread of its own";
        std::thread watcher([&] { app->requestQuit(); });
        watcher.join();
        ASSERT_TRUE(tbapp_test::stepGameUntilHang(*app, [&] { return app->mShutdown.load(); }));
        EXPECT_EQ(XmlDocument::backgroundParsesRunning(), 1) << "the run ended while the parse ran";
        app.reset();
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        runEnded = true;
    }
    changed.notify_all();
    XmlDocument::setBackgroundParseHook(nullptr);
    EXPECT_NE(readFile("quendal.log")
                  .find("Loading thread abandoned at quit: Sample Hall (reading "
                        "\"levels/sample_hall_story.xml\" cut short)"),
              std::string::npos);
    EXPECT_NE(settings().find("tpt=dw:"), std::string::npos) << settings();
    EXPECT_NE(settings().find("InProgress=dw:0"), std::string::npos) << settings();
    const auto hang = std::chrono::steady_clock::now() + tbapp_test::kHangBound;
    while (XmlDocument::backgroundParsesRunning() != 0 && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(XmlDocument::backgroundParsesRunning(), 0);
}

TEST_F(LevelSwitching, SavedLevelStateStaysInsideTheProfilesFolder) {
    writeFile("levels.xml", R"(<Level name="Scene" type="ISpy" xml_cfg_path="levels/scene.xml" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    const std::string folder = app->profiles->getFolder();
    const fs::path outside = fs::path(folder).parent_path().parent_path();
    const auto entriesOutside = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entriesOutside();
    struct Case {
        const char* player;
        const char* levelFile;
        bool kept;
    };
    const Case cases[] = {
        {"Ann", "levels/scene.xml", true},   {"Ann", "levels\\scene.xml", true},
        {"..", "scene.xml", false},          {"Ann", "../../scene.xml", false},
        {"Ann/../../x", "scene.xml", false}, {"Ann", "..\\..\\..\\scene.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player) + " " + c.levelFile);
        StatePaths paths;
        app->profiles->getActive()->playerName = c.player;
        for (LevelRecord& record : app->levelFactory->records())
            if (record.name == "Scene") record.xml_cfg_path = c.levelFile;
        // Shown with its board, as a waiting screen hands it over.
        app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(paths));
        ASSERT_EQ(app->currentLevelName, "Scene");
        app->saveLevelState();
        const std::string path = folder + c.player + "/" + c.levelFile;
        if (c.kept) {
            EXPECT_EQ(paths.loaded, std::vector<std::string>{path});
            EXPECT_EQ(paths.saved, std::vector<std::string>{path});
            EXPECT_TRUE(fs::is_directory(folder + "Ann/levels"));
        } else {
            EXPECT_TRUE(paths.loaded.empty());
            EXPECT_TRUE(paths.saved.empty());
            const std::string log = readFile("quendal.log");
            EXPECT_NE(log.find("Level state path leaves the profiles folder, skipped: " + path),
                      std::string::npos);
        }
        app->goToLevel("Main Menu", 0);
        ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    }
    EXPECT_EQ(entriesOutside(), before);
}

} // namespace

namespace {

// The levels a state is kept for: every type the factory builds on its hidden-object board, and
// the plain type "ISpy"; none else.
TEST_F(LevelSwitching, LevelStateIsKeptForTheHiddenObjectBoardsLevels) {
    writeFile("levels.xml", R"(<Level name="Scene" type="C2ISpy" xml_cfg_path="levels/scene.xml" />
<Level name="Variant" type="XC2ISpyY" xml_cfg_path="levels/variant.xml" />
<Level name="Plain" type="ISpy" xml_cfg_path="levels/plain.xml" />
<Level name="Rooms" type="SokobanRooms" xml_cfg_path="levels/rooms.xml" />
<Level name="Juicer" type="Match3" xml_cfg_path="levels/juicer.xml" />
<Level name="Board" type="TestBoard" xml_cfg_path="levels/board.xml" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    const struct {
        const char* level;
        bool kept;
    } cases[] = {{"Scene", true},  {"Variant", true}, {"Plain", true},
                 {"Rooms", false}, {"Juicer", false}, {"Board", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        StatePaths paths;
        app->loadLevelNow(c.level, 0, std::make_unique<StateBoard>(paths));
        app->saveLevelState();
        EXPECT_EQ(paths.loaded.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(paths.saved.size(), c.kept ? 1u : 0u);
    }
}

// The rule that keeps a state from going stale: it is written only for the level installed
// last while its own board is shown, the profile has not completed it and it is no replay; it
// stays on disk while the level it was handed to plays (a crash then loses nothing) until a
// newer state replaces it; it goes when the level is completed or restarted.
TEST_F(LevelSwitching, LevelStateIsKeptOnlyForTheUnfinishedLevelShown) {
    writeFile(
        "levels.xml",
        R"(<Level name="Scene" type="C2ISpy" xml_cfg_path="levels/tollamberine_01_fruits.xml" story_path="levels/tollamberine_01_fruits_story.xml" />
<Level name="Main Menu" type="MainMenu" />
)");
    auto app = startAtTheMainMenu();
    const std::string path = app->profiles->getFolder() + app->profiles->getActive()->playerName +
                             "/levels/tollamberine_01_fruits.xml";
    const auto keep = [&] {
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, "a state");
    };

    // Installed: the file is handed to the board, and stays.
    keep();
    StatePaths paths;
    app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(paths));
    EXPECT_EQ(paths.loaded, std::vector<std::string>{path});
    EXPECT_TRUE(fs::exists(path));
    // Written while the level's own board is shown.
    app->saveLevelState();
    EXPECT_EQ(paths.saved, std::vector<std::string>{path});
    // A replay (a return level) neither writes nor reads it.
    app->returnLevel = "Main Menu";
    app->saveLevelState();
    EXPECT_EQ(paths.saved.size(), 1u);
    keep();
    StatePaths replay;
    app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(replay));
    app->saveLevelState();
    EXPECT_TRUE(replay.loaded.empty());
    EXPECT_TRUE(replay.saved.empty());
    EXPECT_TRUE(fs::exists(path)) << "the story's state stays";
    app->returnLevel.clear();

    // Another screen shown over the level (the exit screen at the run's end): not the level.
    StatePaths covered;
    app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(covered));
    app->setCurrentWidget(std::make_unique<tbapp_test::PlainBoard>());
    app->saveLevelState();
    EXPECT_TRUE(covered.saved.empty());

    // Completed: the state goes, and none is written again.
    StatePaths won;
    keep();
    app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(won));
    keep();
    app->completeCurrentLevel();
    EXPECT_FALSE(fs::exists(path));
    app->saveLevelState();
    EXPECT_TRUE(won.saved.empty());
    app->profiles->getActive()->setLevelCompleted("Scene", false);

    // Restarted on purpose: the state the in-game menu wrote before asking does not come back.
    // The real board is built; a state it read would be this damaged one, and logged.
    StatePaths restarted;
    app->loadLevelNow("Scene", 0, std::make_unique<StateBoard>(restarted));
    keep();
    app->restartCurrentLevel();
    ASSERT_NE(dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget()), nullptr);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(test_support::GameLogText().find("LevelState"), std::string::npos);
    app->setCurrentWidget(std::make_unique<tbapp_test::PlainBoard>());
}

} // namespace
