// The mini-game board base with a test board on the headless game application: the load order,
// the constructor's rules, the skip path with and without the continue button, the button ids,
// the game menu, the dialogs, the journal progress and the statistics. Time is the board's own:
// Update is one tick (0.01 s) and UpdateF(100) one second of interface and recharge time.

#include "hidden_object/minigame_board.h"

#include "boards/hint_button.h"
#include "boards/level_finished_effect.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "game/level_factory.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/board_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using board_test::BoardTest;
using board_test::calls;

constexpr float kSecond = 100.0f; // update fraction of one second

// The interface of the tests: a skip button (own recharge 60 s), a continue button, a hint
// button with id 23 and a menu button.
constexpr const char* kMinigameInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
    <Progress background="interface/tb_ispy/skip/bg.png" progress="interface/tb_ispy/skip/progress.png"
              foreground="interface/tb_ispy/skip/fg.png" x="4" y="4" time="60"/>
</SkipButton>
<ContinueButton id="121" x="804" y="674">
    <path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>
</ContinueButton>
<HintButton hint_type="ShowObject" id="23" x="912" y="670" time="30">
    <Normal path="interface/tb_ispy/hint/button.png"/>
</HintButton>
<Button id="10" x="812" y="12"><Normal path="interface/btn_normal.png"/></Button>
)";
constexpr const char* kInterfaceWithoutContinue = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
)";

// A mini-game that records what the base asks of it.
class MiniTestBoard : public C2MinigameBoard {
public:
    using C2MinigameBoard::C2MinigameBoard;
    void readLevelSettings(const std::string& levelPath, const XmlDocument&) override {
        calls().push_back("settings " + levelPath + (skipButton() == nullptr ? " before interface" : ""));
    }
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override {
        calls().push_back("load board");
        C2MinigameBoard::loadBoard(level, interfaceDocument);
    }
    void updateBoard(float seconds) override { boardSeconds += seconds; }
    [[nodiscard]] bool canFinishAfterSkip() override { return finishAllowed; }
    void onLevelCompleted() override { calls().push_back("completed"); }
    void onCharDialogFinished() override {
        calls().push_back("char dialog finished");
        C2MinigameBoard::onCharDialogFinished();
    }
    // Recorded only: the base's end dialog would hand the board to the application's level
    // change, and the tests own their boards.
    void finishLevel() override { calls().push_back("finish level"); }
    void setPetViewOpen(bool open) { mPetViewOpen = open; }
    float boardSeconds = 0.0f;
    bool finishAllowed = true;
};

// A dialog player whose dialogs show a screen capture behind them.
class CaptureDialogs : public board_test::FakeDialogs {
public:
    CaptureDialogs() : capture(new graphic::ScreenshotImage(-1, -1)) {
        const std::vector<std::uint32_t> pixels(4, 0xFF102030u);
        capture->buildFrom(pixels.data(), 2, 2);
    }
    [[nodiscard]] graphic::Graphic* backgroundGraphic() override { return capture.get(); }
    void startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler, bool useScreenshot,
                     bool useDarkFill) override {
        dims.emplace_back(useScreenshot, useDarkFill);
        FakeDialogs::startDialog(parent, index, handler, useScreenshot, useDarkFill);
    }
    boost::intrusive_ptr<graphic::ScreenshotImage> capture;
    // Each start's (darkened capture, dark fill).
    std::vector<std::pair<bool, bool>> dims;
};

class MinigameBoardTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The headless window is not the active one; the interface runs only in an active one.
        mApp->mActive = true;
    }
    void TearDown() override {
        closeOpenGameMenu();
        removeBoard();
        BoardTest::TearDown();
    }
    // A mini-game board without a level of its own whose dialog player is a CaptureDialogs,
    // handed back in `player`.
    MiniTestBoard& loadWithCaptureDialogs(CaptureDialogs*& player) {
        boardSeamCreators().createDialogSequence = [&player] {
            auto dialogs = std::make_unique<CaptureDialogs>();
            player = dialogs.get();
            return std::unique_ptr<DialogSequenceInterface>(std::move(dialogs));
        };
        return load("<Other/>", kMinigameInterface, "minigame", true, R"(<Characters/>)");
    }
    // A board loaded from a level file with `levelXml` over the interface `interfaceXml`,
    // current in the application and, with `add`, in its widget manager.
    MiniTestBoard& load(const std::string& levelXml, const std::string& interfaceXml = kMinigameInterface,
                        const std::string& levelName = "minigame", bool add = true,
                        const std::string& dialogXml = "") {
        writeFile("mini_level.xml", levelXml);
        writeFile("mini_iface.xml", interfaceXml);
        if (!dialogXml.empty()) writeFile("mini_dialogs.xml", dialogXml);
        board = std::make_unique<MiniTestBoard>(mApp.get(), dialogXml.empty() ? "" : "mini_dialogs.xml", "");
        board->Resize(0, 0, 1024, 768);
        lastDialogs = dynamic_cast<board_test::FakeDialogs*>(board->dialogs());
        board->loadLevel("mini_level.xml", "mini_iface.xml", levelName);
        // The application's current board, its level started.
        mApp->currentWidget = board.get();
        board->shownAsLevel = true;
        if (add) mApp->GetWidgetManager()->AddWidget(board.get());
        return *board;
    }
    void removeBoard() {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
    }
    // `count` seconds of play: the board's ticks, its interface and the skip button's recharge.
    void play(float seconds) {
        const int ticks = static_cast<int>(seconds * 100.0f + 0.5f);
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1.0f);
            if (RechargeSkipButton* skip = board->skipButton()) skip->UpdateF(1.0f);
        }
    }
    std::vector<std::string> countOf(const std::vector<std::string>& log, const std::string& line) {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry == line) found.push_back(entry);
        return found;
    }

    std::unique_ptr<MiniTestBoard> board;
};

// --- loading and the constructor ---------------------------------------------------------------------

TEST_F(MinigameBoardTest, LoadsInOrderAndReadsGoalAndRecharge) {
    MiniTestBoard& b = load(R"(<Goal id="HARBOUR_GOAL"/><Recharge skip="30" continue="1"/>)",
                            kMinigameInterface, "minigame", false);
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"settings mini_level.xml before interface", "load board"}));
    EXPECT_EQ(b.getGoalText(), "Find the keeper's key");
    EXPECT_FLOAT_EQ(b.skipRechargeTime(), 30.0f);
    EXPECT_TRUE(b.continueFlag);
    EXPECT_EQ(b.interfacePath(), "mini_iface.xml");
    EXPECT_FALSE(b.isSublocation());
    EXPECT_EQ(b.tabControl().mContainer, &b);
    EXPECT_EQ(b.getBoard(), &b);
    EXPECT_EQ(b.getLevel(), nullptr);
}

// The factory refuses a level whose board reports a failure, so a missing or damaged level file
// must be reported rather than played as an empty board; a missing interface file is not a
// failure (its defaults hold), and a later good load clears the report.
TEST_F(MinigameBoardTest, AMissingOrDamagedLevelFileIsReportedAsTheLoadFailure) {
    MiniTestBoard& b = load(R"(<Goal id="HARBOUR_GOAL"/>)", kMinigameInterface, "minigame", false);
    EXPECT_EQ(b.levelLoadFailure(), "");

    writeFile("cut_level.xml", "<Goal id=\"HARBOUR_GOAL\"");
    b.loadLevel("cut_level.xml", "mini_iface.xml", "minigame");
    EXPECT_EQ(b.levelLoadFailure(), "cut_level.xml is damaged");

    b.loadLevel("no_such_level.xml", "mini_iface.xml", "minigame");
    EXPECT_EQ(b.levelLoadFailure(), "no_such_level.xml is missing");

    b.loadLevel("mini_level.xml", "no_such_iface.xml", "minigame");
    EXPECT_EQ(b.levelLoadFailure(), "");
}

TEST_F(MinigameBoardTest, ContinueFlagFollowsTheInterfaceUnlessRechargeSetsIt) {
    struct Case {
        const char* name;
        const char* level;
        const char* interfaceXml;
        bool flag;
    };
    const Case cases[] = {
        {"no Recharge, continue button", "<Other/>", kMinigameInterface, true},
        {"no Recharge, no continue button", "<Other/>", kInterfaceWithoutContinue, false},
        {"continue=0 over a continue button", R"(<Recharge continue="0"/>)", kMinigameInterface, false},
        {"continue=yes reads false", R"(<Recharge continue="yes"/>)", kMinigameInterface, false},
        {"Recharge without continue keeps the interface's", R"(<Recharge skip="5"/>)", kMinigameInterface,
         true},
        {"level file that does not load", "<broken", kMinigameInterface, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniTestBoard& b = load(c.level, c.interfaceXml, "minigame", false);
        EXPECT_EQ(b.continueFlag, c.flag);
        removeBoard();
    }
}

// The level's "Recharge": a skip time below 0 or that is no number is refused for the 0 a
// missing one gives, one above the data bound is held at it; a "continue" other than "0" or "1"
// reads off. Each leaves one line naming the value and the level file.
TEST_F(MinigameBoardTest, RechargeValuesOutsideTheirRangeAreRefusedWithOneLineEach) {
    const struct {
        const char* level;
        float skip;
        bool flag;
        std::vector<std::string> logged; // the values named, one line each
    } cases[] = {
        {R"(<Recharge skip="20" continue="1"/>)", 20.0f, true, {}},
        {R"(<Recharge skip="0" continue="0"/>)", 0.0f, false, {}},
        {R"(<Recharge skip="-1" continue="nan"/>)", 0.0f, false, {"\"-1\"", "\"nan\""}},
        {R"(<Recharge skip="nan" continue="yes"/>)", 0.0f, false, {"\"nan\"", "\"yes\""}},
        // A huge time means "no skip": held at the data bound, never the 0 of a skip ready at once.
        {R"(<Recharge skip="1e40" continue="2"/>)", 16777216.0f, false, {"\"1e40\"", "\"2\""}},
        {R"(<Recharge skip="16777217" continue="1"/>)", 16777216.0f, true, {"\"16777217\""}},
        {R"(<Recharge skip="inf" continue="0"/>)", 16777216.0f, false, {"\"inf\""}},
        {R"(<Recharge skip="-inf" continue="0"/>)", 0.0f, false, {"\"-inf\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        data_test::DataLogCapture log;
        MiniTestBoard& b = load(c.level, kMinigameInterface, "minigame", false);
        EXPECT_FLOAT_EQ(b.skipRechargeTime(), c.skip);
        EXPECT_EQ(b.continueFlag, c.flag);
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
            EXPECT_NE(log.Lines()[i].find("mini_level.xml"), std::string::npos) << log.Lines()[i];
        }
        removeBoard();
    }
}

TEST_F(MinigameBoardTest, ReturnLevelGivesNoDialogsNoTutorialAndTheDelayIsAlwaysZero) {
    writeFile("mini_story.xml", R"(<Characters/><Sequence name="mini_START"/>)");
    writeFile("mini_tutorial.xml", R"(<Tutorial delay="5"><Sequence name="first"/></Tutorial>)");
    {
        MiniTestBoard plain(mApp.get(), "mini_story.xml", "mini_tutorial.xml");
        EXPECT_NE(plain.dialogs(), nullptr);
        EXPECT_NE(plain.tutorial(), nullptr);
        EXPECT_FLOAT_EQ(plain.tutorialDelay(), 0.0f);
        (void)takeCalls();
        updates(plain, 700);
        for (const std::string& line : takeCalls())
            EXPECT_EQ(line.rfind("tutorial", 0), std::string::npos) << line;
    }
    mApp->returnLevel = "Minigames Board";
    MiniTestBoard fromList(mApp.get(), "mini_story.xml", "mini_tutorial.xml");
    EXPECT_EQ(fromList.dialogs(), nullptr);
    EXPECT_EQ(fromList.tutorial(), nullptr);
    EXPECT_FLOAT_EQ(fromList.tutorialDelay(), 0.0f);
    mApp->returnLevel.clear();
}

// --- gameplay start and the skip path ----------------------------------------------------------------

TEST_F(MinigameBoardTest, SkipButtonSlidesInDisabledAndIsUsableAfterThirtySecondsOfPlay) {
    MiniTestBoard& b = load(R"(<Recharge skip="30"/>)");
    ASSERT_TRUE(b.isGameplayStarted());
    RechargeSkipButton* skip = b.skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->mVisible);
    // Requested, applied only by the next interface update, which starts the slide in.
    EXPECT_FALSE(b.hasInterfaceFlags(C2InterfaceElements::kFlagSkip));
    play(0.01f);
    EXPECT_TRUE(b.hasInterfaceFlags(C2InterfaceElements::kFlagSkip));
    ASSERT_NE(b.animator().findSlide(skip), nullptr);
    EXPECT_TRUE(b.animator().findSlide(skip)->show);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 30.0f);
    EXPECT_FALSE(skip->isReady());
    EXPECT_TRUE(skip->mDisabled);
    // An inactive window does not hold the interface's slides still: a button frozen on its way
    // in would stay cut off at the screen's edge.
    const int slidX = skip->mX;
    mApp->mActive = false;
    play(0.5f);
    EXPECT_NE(skip->mX, slidX) << "the slide goes on";
    mApp->mActive = true;
    play(19.5f);
    // Paused time does not count.
    b.pause(0);
    for (int i = 0; i < 2000; ++i)
        skip->UpdateF(1.0f);
    b.resume();
    EXPECT_FALSE(skip->isReady());
    play(9.0f);
    EXPECT_FALSE(skip->isReady());
    play(1.1f);
    EXPECT_TRUE(skip->isReady());
    EXPECT_FALSE(skip->mDisabled);
    EXPECT_EQ(skip->mX, 20);
}

TEST_F(MinigameBoardTest, WithoutRechargeTheSkipButtonKeepsItsOwnRecharge) {
    MiniTestBoard& b = load("<Other/>");
    RechargeSkipButton* skip = b.skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_FLOAT_EQ(b.skipRechargeTime(), 0.0f);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 60.0f);
    EXPECT_FLOAT_EQ(skip->getElapsed(), 0.0f);
}

TEST_F(MinigameBoardTest, SkipWithContinueFlagSlidesContinueInAndSkipOutThenContinueFinishes) {
    struct Case {
        const char* name;
        bool nextPart;
        const char* expected;
    };
    const Case cases[] = {{"next part", true, "finish level"}, {"last part", false, "completed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("levels_test.xml",
                  R"(<Level name="Mini" type="Maze" next_part="Mini 2"/><Level name="Solo" type="Maze"/>)");
        mApp->levelFactory = std::make_unique<LevelFactory>(nullptr, "levels_test.xml");
        mApp->currentLevelName = c.nextPart ? "Mini" : "Solo";
        MiniTestBoard& b = load(R"(<Recharge skip="0"/>)");
        play(1.5f);
        RechargeSkipButton* skip = b.skipButton();
        FourStateButton* cont = b.continueButton();
        ASSERT_NE(cont, nullptr);
        EXPECT_FALSE(cont->mVisible);
        (void)takeCalls();
        (void)mApp->takeSounds();
        b.ButtonDepress(C2MinigameBoard::kButtonSkip);
        EXPECT_TRUE(b.isSkipPressed());
        EXPECT_TRUE(b.wasSkipped());
        EXPECT_EQ(countOf(mApp->takeSounds(), "play skip_puzzle").size(), 1u);
        EXPECT_TRUE(skip->mDisabled);
        play(0.01f);
        EXPECT_TRUE(b.isFinishAfterSkipStarted());
        const auto* in = b.animator().findSlide(cont);
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(in->show);
        EXPECT_GE(in->startX, 1024);
        const auto* out = b.animator().findSlide(skip);
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(out->show);
        EXPECT_TRUE(takeCalls().empty());
        play(1.1f);
        EXPECT_EQ(cont->mX, 804);
        EXPECT_FALSE(skip->mVisible);
        // Nothing more happens until the player clicks continue.
        EXPECT_TRUE(takeCalls().empty());
        b.ButtonDepress(C2MinigameBoard::kButtonContinue);
        const std::vector<std::string> log = takeCalls();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.expected);
        ASSERT_NE(b.animator().findSlide(cont), nullptr);
        EXPECT_FALSE(b.animator().findSlide(cont)->show);
        removeBoard();
    }
}

TEST_F(MinigameBoardTest, SkipWithoutContinueFinishesAtOnce) {
    // continue="0" over a continue button; continue="1" over an interface without one (a click
    // on a button that does not exist would never come).
    struct Case {
        const char* name;
        const char* level;
        const char* interfaceXml;
    };
    const Case cases[] = {
        {"continue=0", R"(<Recharge continue="0"/>)", kMinigameInterface},
        {"continue=1 without a continue button", R"(<Recharge continue="1"/>)", kInterfaceWithoutContinue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniTestBoard& b = load(c.level, c.interfaceXml);
        (void)takeCalls();
        b.skipPuzzle();
        play(0.05f);
        EXPECT_EQ(countOf(takeCalls(), "completed").size(), 1u);
        if (FourStateButton* cont = b.continueButton()) {
            EXPECT_FALSE(cont->mVisible);
        }
        removeBoard();
    }
}

TEST_F(MinigameBoardTest, SkipWhileNotPlayableFinishesOnceWhenPlayableAgain) {
    MiniTestBoard& b = load(R"(<Recharge continue="0"/>)");
    (void)takeCalls();
    b.pause(0);
    b.skipPuzzle();
    play(1.0f);
    EXPECT_FALSE(b.isFinishAfterSkipStarted());
    EXPECT_TRUE(countOf(takeCalls(), "completed").empty());
    b.resume();
    // A board that cannot finish yet waits too.
    b.finishAllowed = false;
    play(0.5f);
    EXPECT_FALSE(b.isFinishAfterSkipStarted());
    b.finishAllowed = true;
    play(2.0f);
    EXPECT_EQ(countOf(takeCalls(), "completed").size(), 1u);
}

TEST_F(MinigameBoardTest, FailedBoardGoesToTheLevelMapOnlyWhenNotSkipped) {
    // A skipped board that ran out of time finishes by the skip path, not to the map.
    MiniTestBoard& skipped = load("<Other/>");
    skipped.finishAllowed = false;
    skipped.skipPuzzle();
    skipped.onTimeRanOut();
    mApp->mLevelRequests.clear();
    skipped.Update();
    EXPECT_TRUE(mApp->mLevelRequests.empty());
    removeBoard();

    MiniTestBoard& b = load("<Other/>");
    b.onTimeRanOut();
    mApp->mLevelRequests.clear();
    b.Update();
    ASSERT_FALSE(mApp->mLevelRequests.empty());
    EXPECT_EQ(mApp->mLevelRequests.front(), "LEVEL MAP");
    // The level change took the board: the application deletes it.
    (void)board.release();
}

// --- buttons ---------------------------------------------------------------------------------------------

TEST_F(MinigameBoardTest, HintIdReachesUseHintOnlyThroughAHintButtonWithThatId) {
    MiniTestBoard& b = load("<Other/>");
    HintButton* hint = b.findButtonById(23);
    ASSERT_NE(hint, nullptr);
    hint->finishRecharge();
    (void)mApp->takeSounds();
    b.ButtonDepress(C2MinigameBoard::kButtonHint);
    EXPECT_EQ(b.stats().get(BaseBoard::kStatHintsUsed), 1);
    EXPECT_EQ(countOf(mApp->takeSounds(), "play hint_minigame").size(), 1u);
    EXPECT_FALSE(hint->isReady());
    removeBoard();

    MiniTestBoard& other = load("<Other/>", kInterfaceWithoutContinue);
    other.ButtonDepress(C2MinigameBoard::kButtonHint);
    EXPECT_EQ(other.stats().get(BaseBoard::kStatHintsUsed), 0);
    EXPECT_TRUE(countOf(mApp->takeSounds(), "play hint_minigame").empty());
}

TEST_F(MinigameBoardTest, GameMenuOpensEvenWhileADialogRunsButNeverASecondOne) {
    boardSeamCreators().createGameMenu = [](BaseApp* app, const std::string& path) -> CommonMenuWidget* {
        calls().push_back("menu " + path);
        return new board_test::RecordingMenu(app);
    };
    MiniTestBoard& b = load("<Other/>");
    b.pause(0);
    ASSERT_FALSE(b.canInteract());
    (void)takeCalls();
    b.ButtonDepress(C2MinigameBoard::kButtonMenu);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"menu interface/game_menu.xml"}));
    CommonMenuWidget* first = openGameMenu();
    ASSERT_NE(first, nullptr);
    b.ButtonDepress(C2MinigameBoard::kButtonMenu);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(openGameMenu(), first);
}

TEST_F(MinigameBoardTest, OtherIdsAndHelpWithoutASequenceDoNothing) {
    MiniTestBoard& b = load("<Other/>");
    (void)takeCalls();
    for (const int id : {11, 13, 99, 0})
        b.ButtonDepress(id);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(b.wasSkipped());
}

// --- dialogs
// -------------------------------------------------------------------------------------------------

TEST_F(MinigameBoardTest, CharacterDialogHoldsTheSkipButtonWithoutTouchingItsRecharge) {
    scriptDialogs = {{"talk", 1}};
    MiniTestBoard& b =
        load(R"(<Recharge skip="30"/>)", kMinigameInterface, "minigame", true, R"(<Characters/>)");
    ASSERT_NE(lastDialogs, nullptr);
    RechargeSkipButton* skip = b.skipButton();
    play(10.0f);
    const float elapsed = skip->getElapsed();
    b.startCharDialogNamed("talk");
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_FLOAT_EQ(skip->getElapsed(), elapsed);
    lastDialogs->finish();
    EXPECT_FLOAT_EQ(skip->getElapsed(), elapsed);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 30.0f);
    play(21.0f);
    EXPECT_TRUE(skip->isReady());
    EXPECT_FALSE(skip->mDisabled);
}

TEST_F(MinigameBoardTest, DialogEndIsCalledAtOnceOnlyWhenTheDialogIsNotRunning) {
    MiniTestBoard& b = load("<Other/>", kMinigameInterface, "minigame", true, R"(<Characters/>)");
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->names = {"running", "quiet"};
    // A dialog that runs: its player calls the handler later, the board does not.
    (void)takeCalls();
    b.startCharDialog(0, nullptr, 0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"dialog running"}));
    lastDialogs->finish();
    // A dialog over as soon as it started: the board's own end at once.
    lastDialogs->startsRunning = false;
    b.startCharDialog(1, nullptr, 0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"dialog quiet", "char dialog finished"}));
}

TEST_F(MinigameBoardTest, DialogStartAndEndDialogReleaseTheScreenCapture) {
    CaptureDialogs* player = nullptr;
    MiniTestBoard& b = loadWithCaptureDialogs(player);
    ASSERT_NE(player, nullptr);
    // An end dialog of its own, so the end dialog runs instead of leaving the level.
    player->names = {"mini_END"};
    ASSERT_NE(player->capture->getImage(), nullptr);
    b.startCharDialog(0, nullptr, 0);
    EXPECT_EQ(player->capture->getImage(), nullptr);
    player->finish();
    player->capture->buildFrom(std::vector<std::uint32_t>(4, 0xFF000000u).data(), 2, 2);
    b.startEndDialog();
    EXPECT_EQ(player->capture->getImage(), nullptr);
}

// A mini-game's lines dim the board behind them as every other board's do: a darkened capture
// of the screen in mode 0 (the opening and closing lines, a call), a dark fill in mode 1.
TEST_F(MinigameBoardTest, DialogsDimTheBoardAsOnEveryOtherBoard) {
    CaptureDialogs* player = nullptr;
    MiniTestBoard& b = loadWithCaptureDialogs(player);
    ASSERT_NE(player, nullptr);
    player->names = {"mini_END", "talk"};
    b.startCharDialog(1, nullptr, 1);
    player->finish();
    b.startEndDialog();
    EXPECT_EQ(player->dims, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
}

TEST_F(MinigameBoardTest, PetViewStopsInteractionAndHelpClearsTheRequestedName) {
    writeFile("mini_tutorial.xml", R"(<Help><Sequence name="mini_help"/></Help>)");
    MiniTestBoard& b = load("<Other/>");
    ASSERT_TRUE(b.canInteract());
    b.setPetViewOpen(true);
    EXPECT_FALSE(b.canInteract());
    EXPECT_FALSE(b.isPlayable());
    b.setPetViewOpen(false);
    EXPECT_TRUE(b.canInteract());
    removeBoard();

    // With a help sequence, id 11 clears the requested help name and runs the help action.
    board = std::make_unique<MiniTestBoard>(mApp.get(), "", "mini_tutorial.xml");
    auto* help = dynamic_cast<board_test::FakeTutorial*>(board->help());
    ASSERT_NE(help, nullptr);
    help->role = "help";
    help->startsRunning = false;
    help->setCurrentName("old");
    (void)takeCalls();
    board->ButtonDepress(C2MinigameBoard::kButtonHelp);
    EXPECT_EQ(help->currentName(), "");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"help 0"}));
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHelpPressed), 1);
}

// --- level end
// ------------------------------------------------------------------------------------------------

TEST_F(MinigameBoardTest, JournalProgressRaisesTheStoredValueWithinAHundredth) {
    struct Case {
        const char* name;
        float stored;
        float expected;
    };
    const Case cases[] = {
        {"0.5 over 0.505", 0.505f, 0.5f}, {"0.5 over 0.6", 0.6f, 0.6f}, {"0.5 over 0.2", 0.2f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile().journalValue = c.stored;
        profile().journalShowValue = c.stored;
        MiniTestBoard& b = load(R"(<JournalProgress setTo="0.5"/>)");
        (void)takeCalls();
        b.onLevelFinishedEffectDone();
        EXPECT_FLOAT_EQ(profile().journalValue, c.expected);
        EXPECT_FLOAT_EQ(profile().journalShowValue, c.expected);
        EXPECT_EQ(takeCalls().front(), "finish level");
        removeBoard();
    }
}

TEST_F(MinigameBoardTest, LevelFinishedEffectSitsAtTheScreenCentre) {
    MiniTestBoard& b = load("<Other/>");
    b.createLevelFinishedEffect();
    auto* effect = dynamic_cast<TbLevelFinishedEffect*>(b.levelFinishedEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->positionX(), 512.0f);
    EXPECT_FLOAT_EQ(effect->positionY(), 384.0f);
}

TEST_F(MinigameBoardTest, StatisticsAreReportedExceptForASublocationMinigame) {
    auto statistics = std::make_unique<board_test::RecordingStatistics>();
    board_test::RecordingStatistics* recorded = statistics.get();
    mApp->statistics = std::move(statistics);
    load("<Other/>", kMinigameInterface, "minigame", false);
    removeBoard();
    EXPECT_EQ(recorded->ended.size(), 1u);
    MiniTestBoard& sub = load("<Other/>", kMinigameInterface, "cellar_subloc_lock", false);
    EXPECT_TRUE(sub.isSublocation());
    // No kept board in this application: no skip button at all.
    EXPECT_EQ(sub.getSkipButton(), nullptr);
    removeBoard();
    EXPECT_EQ(recorded->ended.size(), 1u);
    // A board that a scene drives is put in sublocation mode by its owner, whatever its name.
    MiniTestBoard& driven = load("<Other/>", kMinigameInterface, "minigame", false);
    ASSERT_NE(driven.getSkipButton(), nullptr);
    driven.setSublocation(true);
    EXPECT_EQ(driven.getSkipButton(), nullptr);
    removeBoard();
    EXPECT_EQ(recorded->ended.size(), 1u);
}

// --- the interface on the board
// ---------------------------------------------------------------------------------

TEST_F(MinigameBoardTest, InterfaceJoinsAndLeavesWithTheBoard) {
    MiniTestBoard& b = load("<Other/>");
    ASSERT_NE(b.skipButton(), nullptr);
    EXPECT_EQ(b.skipButton()->mParent, &b);
    EXPECT_EQ(b.continueButton()->mParent, &b);
    EXPECT_EQ(b.drawer()->mParent, &b);
    mApp->GetWidgetManager()->RemoveWidget(&b);
    EXPECT_EQ(b.skipButton()->mParent, nullptr);
    EXPECT_EQ(b.continueButton()->mParent, nullptr);
    EXPECT_EQ(b.drawer()->mParent, nullptr);
}

TEST_F(MinigameBoardTest, BoardStepsOnlyWhilePlayable) {
    MiniTestBoard& b = load("<Other/>");
    play(1.0f);
    EXPECT_NEAR(b.boardSeconds, 1.0f, 1e-3f);
    b.pause(0);
    play(1.0f);
    EXPECT_NEAR(b.boardSeconds, 1.0f, 1e-3f);
}

} // namespace
