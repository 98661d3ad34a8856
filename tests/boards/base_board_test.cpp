// The board base's life cycle and its level end: the tutorial delay, the help reminder, the
// pause counter, the interface flags, keys and focus; the win, the effect, the time-out, the
// restart key and the statistics record.

#include "tests/boards/board_test_support.h"

#include "boards/level_finished_effect.h"
#include "boards/pause_widget.h"

#include "framework/widgets/widget_manager.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

namespace board_test {
namespace {

using Calls = std::vector<std::string>;

constexpr const char* kTutorialWithoutDelay =
    R"(<Tutorial><Sequence name="intro"><Frames/></Sequence></Tutorial>)";

// Updates until the tutorial player is asked to start (or the bound); the number of updates.
int updatesUntilTutorial(BaseBoard& board, int bound) {
    for (int i = 1; i <= bound; ++i) {
        board.Update();
        for (const std::string& line : calls())
            if (line.rfind("tutorial 0", 0) == 0 || line == "tutorial finished") return i;
    }
    return -1;
}

TEST_F(BoardTest, TutorialStartsWhenItsDelayHasRunOutInInteractiveUnpausedUpdates) {
    struct Case {
        const char* name;
        const char* tutorial;
        int updates; // 0.01 s each
    };
    const Case kCases[] = {
        {"no delay attribute: 2 s", kTutorialWithoutDelay, 200},
        {"delay 0.5 s", R"(<Tutorial delay="0.5"><Sequence name="intro"><Frames/></Sequence></Tutorial>)",
         50},
        {"no tutorial file: 1 s", "", 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        auto board = makeBoard("", c.tutorial);
        // Paused updates do not count down.
        board->pause(0);
        updates(*board, 300);
        EXPECT_TRUE(calls().empty());
        board->resume();
        const int at = updatesUntilTutorial(*board, 400);
        EXPECT_NEAR(at, c.updates, 1);
        EXPECT_FLOAT_EQ(board->tutorialDelay(), -1.0f);
    }
}

TEST_F(BoardTest, TutorialAskedWhileTheBoardCannotInteractWaitsTwoSecondsMore) {
    auto board = makeBoard("", kTutorialWithoutDelay);
    lastTutorial->running = true; // a running tutorial: no interaction
    board->startTutorial(0, nullptr);
    EXPECT_FLOAT_EQ(board->tutorialDelay(), 2.0f);
    EXPECT_TRUE(takeCalls().empty());
    // With tips off in the profile nothing starts; the finished hook runs instead.
    lastTutorial->running = false;
    profile().disableTips = true;
    board->startTutorial(0, nullptr);
    EXPECT_EQ(takeCalls(), (Calls{"tutorial finished"}));
}

TEST_F(BoardTest, HelpReminderComesNinetySecondsOfClockTimeAfterTheLastHelpUse) {
    auto board = makeBoard("", R"(<Help><Sequence name="a"><Frames/></Sequence></Help>)");
    FakeClock clock;
    FakeButtons buttons;
    board->setClock(&clock);
    board->setInterfaceWidget(&buttons);
    // The mark is 0 while no help was used: the time left only falls, so no reminder.
    clock.elapsed = 200.0f;
    updates(*board, 5);
    EXPECT_EQ(buttons.help.mParticles, nullptr);
    // The help use marks 100 s left; 90 s of clock time later nothing yet, then the reminder.
    board->resetHelpReminder();
    EXPECT_FLOAT_EQ(board->helpMark(), 100.0f);
    clock.elapsed = 290.0f;
    board->Update();
    EXPECT_EQ(buttons.help.mParticles, nullptr);
    clock.elapsed = 290.5f;
    board->Update();
    ASSERT_NE(buttons.help.mParticles, nullptr);
    EXPECT_FALSE(buttons.help.mParticles->isStopped());
    auto* reminder = dynamic_cast<ParticlesAutoStopWrapper*>(buttons.help.mParticles.get());
    ASSERT_NE(reminder, nullptr);
    EXPECT_FLOAT_EQ(reminder->getStopTime(), 3.0f);
    // Reset: the particles stop spawning; the reminder may restart them later.
    board->resetHelpReminder();
    EXPECT_TRUE(buttons.help.mParticles->isStopped());
    board->setInterfaceWidget(nullptr);
}

TEST_F(BoardTest, PauseCounterHasNoLowerBound) {
    auto board = makeBoard("", "");
    FakeClock clock;
    board->setClock(&clock);
    board->pause(0);
    EXPECT_EQ(clock.pauses, 1);
    board->pause(0);
    EXPECT_EQ(clock.pauses, 1);
    board->resume();
    EXPECT_EQ(clock.pauses, 1);
    clock.lowTime = true;
    board->resume();
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_FALSE(clock.lowTime);
    EXPECT_TRUE(board->pauseOverlay()->isFadingOut());
    // Two resumes after one pause leave −1; the next pause does not pause the clock.
    board->pause(0);
    board->resume();
    board->resume();
    EXPECT_EQ(board->pauseCount(), -1);
    board->pause(0);
    EXPECT_EQ(board->pauseCount(), 0);
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_TRUE(board->isRunning());
    // The input and draw locks never go below 0.
    board->lockInput(false);
    board->lockDrawing(false);
    EXPECT_EQ(board->inputLockCount(), 0);
    EXPECT_EQ(board->drawLockCount(), 0);
}

TEST_F(BoardTest, InterfaceFlagsAreRequestedUntilTheInterfaceAppliesThem) {
    auto board = makeBoard("", "");
    board->setInterfaceFlags(2, true);
    EXPECT_FALSE(board->hasInterfaceFlags(2));
    EXPECT_EQ(board->interfaceFlagWord(), 2 << 16);
    board->setInterfaceFlagWord(board->interfaceFlagWord() | 2);
    EXPECT_TRUE(board->hasInterfaceFlags(2 | 8));
    board->setInterfaceFlags(2, false);
    EXPECT_EQ(board->interfaceFlagWord(), 2);
}

TEST_F(BoardTest, MenuKeysAskForTheMenuOnlyWhileRunning) {
    struct Case {
        const char* name;
        int key;
        bool paused;
        bool menu;
    };
    const Case kCases[] = {
        {"Enter", 13, false, true},
        {"Space", 32, false, true},
        {"right button", 2, false, true},
        {"Enter paused", 13, true, false},
        {"Escape outside developer mode", 27, false, true},
        {"Escape paused", 27, true, false},
        {"other key", 65, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto board = makeBoard("", "");
        if (c.paused) board->pause(0);
        (void)takeCalls();
        board->KeyDown(c.key);
        EXPECT_EQ(takeCalls(), c.menu ? Calls{"menu interface/game_menu.xml"} : Calls{});
    }
}

TEST_F(BoardTest, TheDeveloperKeysOpenTheShopAndTheRectangleEditorOnlyInDeveloperMode) {
    boardSeamCreators().createRectEditor = [](BaseApp*) -> Kit::Widget* {
        calls().push_back("rect editor");
        return nullptr;
    };
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        developerMode = developer;
        auto board = makeBoard("", "");
        (void)takeCalls();
        board->KeyDown(117); // F6
        board->KeyDown(118); // F7
        EXPECT_EQ(takeCalls(), developer ? (Calls{"shop interface/shop.xml", "rect editor"}) : Calls{});
    }
    developerMode = false;
}

TEST_F(BoardTest, FocusPausesAndResumesOnlyWhileInputIsNotLocked) {
    auto board = makeBoard("", "");
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    manager->AddWidget(board.get());
    EXPECT_EQ(takeCalls(), (Calls{"gameplay"})); // no start dialog
    EXPECT_NE(board->pauseOverlay()->mWidgetManager, nullptr);
    EXPECT_NE(board->onTopLayer()->mWidgetManager, nullptr);
    manager->SetFocus(board.get());
    board->LostFocus();
    EXPECT_EQ(board->pauseCount(), 1);
    board->GotFocus();
    EXPECT_EQ(board->pauseCount(), 0);
    board->lockInput(true);
    board->LostFocus();
    EXPECT_EQ(board->pauseCount(), 0);
    board->pause(0);
    board->GotFocus();
    EXPECT_EQ(board->pauseCount(), 1);
    board->lockInput(false);
    manager->RemoveWidget(board.get());
    EXPECT_EQ(board->pauseOverlay()->mWidgetManager, nullptr);
    EXPECT_EQ(board->onTopLayer()->mWidgetManager, nullptr);
}

TEST_F(BoardTest, CompletionDuringAZoomIsIgnoredButCancelsTheTutorial) {
    auto board = makeBoard("", kTutorialWithoutDelay);
    board->startZoom(Kit::Rect(0, 0, 100, 100), Kit::Rect(0, 0, 200, 200), 0.1f, 0.1f, nullptr);
    board->levelCompleted();
    EXPECT_FLOAT_EQ(board->tutorialDelay(), -1.0f);
    EXPECT_FALSE(board->isCompletionStarted());
    EXPECT_EQ(board->levelFinishedEffect(), nullptr);
    updates(*board, 200); // the zoom ends; the tutorial stays off
    EXPECT_EQ(board->zoom(), nullptr);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(BoardTest, WinPlaysTheEffectAndASecondPlayRestartsTheSameEffect) {
    auto board = makeBoard("", "");
    FakeClock clock;
    board->setClock(&clock);
    // Flag 1 applied and requested, flag 2 only requested: only the applied one is withdrawn.
    board->setInterfaceFlagWord((1 << 16) | (2 << 16) | 1);
    (void)mApp->takeSounds();
    board->levelCompleted();
    EXPECT_EQ(board->interfaceFlagWord(), (2 << 16) | 1);
    EXPECT_TRUE(board->isCompletionStarted());
    EXPECT_EQ(clock.pauses, 1);
    EXPECT_EQ(takeCalls(), (Calls{"completed"}));
    LevelFinishedEffectBase* effect = board->levelFinishedEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isStarted());
    EXPECT_FALSE(board->isPlayable());
    // Centred on the screen (the board is no hidden-object board).
    EXPECT_FLOAT_EQ(effect->positionX(), 512.0f);
    EXPECT_FLOAT_EQ(effect->positionY(), 384.0f);
    updates(*board, 360);
    EXPECT_FALSE(effect->isStarted());
    board->levelCompleted(); // a second completion does nothing
    EXPECT_FALSE(effect->isStarted());
    board->playLevelWin();
    EXPECT_EQ(board->levelFinishedEffect(), effect);
    EXPECT_TRUE(effect->isStarted());
    const Calls sounds = mApp->takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play level_win"), 2);
}

TEST_F(BoardTest, TimeOutFailsTheLevelAndLeavingSetsResultOne) {
    auto board =
        makeBoard(R"(<Characters/><Dialog><Sequence name="L_BEGIN"/><Sequence name="L_END"/></Dialog>)", "");
    FakeClock clock;
    board->setClock(&clock);
    (void)mApp->takeSounds();
    clock.elapsed = 120.6f;
    board->onTimeRanOut();
    EXPECT_EQ(mApp->takeSounds(), (Calls{"play level_failed"}));
    EXPECT_TRUE(board->isFailed());
    EXPECT_EQ(board->stats().get(BaseBoard::kStatResult), 2);
    // Winning and the menu request do nothing now.
    board->levelCompleted();
    board->playLevelWin();
    board->KeyDown(13);
    EXPECT_FALSE(board->isCompletionStarted());
    EXPECT_EQ(board->levelFinishedEffect(), nullptr);
    (void)takeCalls();
    // A focus gain starts the end dialog; its end leaves the level with result 1.
    board->GotFocus();
    EXPECT_EQ(takeCalls(), (Calls{"dialog L_END"}));
    lastDialogs->finish();
    EXPECT_EQ(board->stats().get(BaseBoard::kStatResult), 1);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatTimeLeft), 179);
    deleteQueued();
}

TEST_F(BoardTest, ClickAfterATimeOutGoesToTheLevelMap) {
    auto board = makeBoard("", "");
    board->onTimeRanOut();
    board->MouseDown(5, 5, -1); // any button
    ASSERT_FALSE(mApp->mLevelRequests.empty());
    EXPECT_EQ(mApp->mLevelRequests.front(), "LEVEL MAP");
    deleteQueued();
}

TEST_F(BoardTest, CtrlRClosesTheGameMenuReloadsAndRestartsTheLevel) {
    auto board = makeBoard("", "");
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    manager->AddWidget(board.get());
    auto* menu = new CommonMenuWidget(mApp.get());
    manager->AddWidget(menu);
    setOpenGameMenu(menu);
    mApp->currentLevelName = "Level A";
    EXPECT_FALSE(board->handleHotKey(82)); // without Control
    manager->KeyDown(platform::VK_CONTROL);
    EXPECT_FALSE(board->handleHotKey(83));
    EXPECT_TRUE(board->handleHotKey(82));
    manager->KeyUp(platform::VK_CONTROL);
    EXPECT_EQ(openGameMenu(), nullptr);
    EXPECT_FALSE(manager->HasWidget(menu));
    ASSERT_FALSE(mApp->mLevelRequests.empty());
    EXPECT_EQ(mApp->mLevelRequests.front(), "Level A");
    manager->RemoveWidget(board.get());
    deleteQueued();
}

TEST_F(BoardTest, FinishLevelRunsOncePerBoard) {
    // Two roads to the end of one level (a continue press and the frame update's completion)
    // both reach finishLevel; the application hears of the end once.
    struct CountingBoard : TestBoard {
        using TestBoard::TestBoard;
        void onLoadingStartEffectsDone() override { ++left; }
        int left = 0;
    };
    CountingBoard board(mApp.get(), "", "");
    board.finishLevel();
    board.finishLevel();
    board.resumeAndFinish();
    EXPECT_EQ(board.left, 1);
}

TEST_F(BoardTest, AFocusGainAfterTheBoardLeftItsLevelOnlyResumesIt) {
    // The end dialog a focus loss kept back starts on the focus gain (won or timed out). Once
    // the board has told the application that its level is over, a later focus round (Alt+Enter
    // while the level's end transition runs) resumes it and tells the application nothing more.
    struct LeavingBoard : TestBoard {
        using TestBoard::TestBoard;
        void onLoadingStartEffectsDone() override { ++left; }
        int left = 0;
    };
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "timed out" : "won");
        LeavingBoard board(mApp.get(), "", "");
        Kit::WidgetManager* manager = mApp->GetWidgetManager();
        manager->AddWidget(&board);
        manager->SetFocus(&board);
        if (failed) {
            board.onTimeRanOut();
            board.GotFocus(); // no end dialog: the level is left at once
        } else {
            board.levelCompleted();
            board.finishLevel();
        }
        EXPECT_EQ(board.left, 1);
        board.LostFocus();
        EXPECT_EQ(board.pauseCount(), 1);
        board.GotFocus();
        EXPECT_EQ(board.pauseCount(), 0);
        EXPECT_EQ(board.left, 1);
        manager->RemoveWidget(&board);
    }
    deleteQueued();
}

TEST_F(BoardTest, ABoardDeletedAfterTheNextOneWasShownLeavesThatOnesMenuOpen) {
    // The board the level change replaced is deleted after the update in which the next one was
    // shown, maybe after a key opened the next one's menu: that menu, which paused the next board
    // and hands the focus back to it, stays. A board's own menu goes with it.
    auto old = makeBoard("", "");
    mApp->setCurrentWidget(std::make_unique<TestBoard>(mApp.get(), "", ""));
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    auto* menu = new CommonMenuWidget(mApp.get());
    manager->AddWidget(menu);
    setOpenGameMenu(menu);
    old.reset();
    EXPECT_EQ(openGameMenu(), menu);
    EXPECT_TRUE(manager->HasWidget(menu));
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    EXPECT_EQ(openGameMenu(), nullptr);
    EXPECT_FALSE(manager->HasWidget(menu));
    deleteQueued();
}

TEST_F(BoardTest, TheReportedResultSaysHowTheBoardWasLeft) {
    auto statistics = std::make_unique<RecordingStatistics>();
    RecordingStatistics* recorded = statistics.get();
    mApp->statistics = std::move(statistics);
    struct Case {
        const char* name;
        void (*leave)(BaseApp& app, std::unique_ptr<TestBoard>& board);
        int result;
    };
    const Case cases[] = {
        {"deleted while playing", [](BaseApp&, std::unique_ptr<TestBoard>&) {}, 0},
        {"left through its end",
         [](BaseApp&, std::unique_ptr<TestBoard>& board) { board->beginLeaveLevel(); }, 1},
        {"the clock ran out", [](BaseApp&, std::unique_ptr<TestBoard>& board) { board->onTimeRanOut(); }, 2},
        {"left for the main menu",
         [](BaseApp& app, std::unique_ptr<TestBoard>& board) {
             // The application owns its current board and deletes it after the update.
             app.currentWidget = board.release();
             app.showMainMenu();
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded->ended.clear();
        auto board = makeBoard("", "");
        board->shownAsLevel = true;
        c.leave(*mApp, board);
        board.reset();
        deleteQueued();
        ASSERT_EQ(recorded->ended.size(), 1u);
        EXPECT_EQ(recorded->ended[0].at(BaseBoard::kStatResult).value, c.result);
    }
}

TEST_F(BoardTest, StatisticsReachTheStatisticsObjectWhenTheBoardIsDeleted) {
    auto statistics = std::make_unique<RecordingStatistics>();
    RecordingStatistics* recorded = statistics.get();
    mApp->statistics = std::move(statistics);
    // A board built but never shown as the application's level (a preload dropped at a close, a
    // load replaced, a level refused) ended no level: no line.
    auto board = makeBoard("", "");
    board->onHelp();
    board.reset();
    EXPECT_TRUE(recorded->ended.empty());
    // Shown by the application, it reports when it is deleted.
    mApp->setCurrentWidget(makeBoard("", ""));
    auto* shown = dynamic_cast<TestBoard*>(mApp->getCurrentWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->shownAsLevel);
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    EXPECT_EQ(recorded->ended.size(), 1u);
    recorded->ended.clear();
    board = makeBoard("", "");
    board->shownAsLevel = true;
    board->onHelp();
    board.reset();
    ASSERT_EQ(recorded->ended.size(), 1u);
    std::vector<std::pair<int, std::string>> keys;
    for (const auto& [key, param] : recorded->ended[0])
        keys.emplace_back(key, param.name);
    EXPECT_EQ(
        keys,
        (std::vector<std::pair<int, std::string>>{
            {0, "time_left"}, {1, "hints_used"}, {2, "help_pressed"}, {3, "result"}, {4, "penalty_count"}}));
    EXPECT_EQ(recorded->ended[0].at(2).value, 1);
    // A board that must not report clears its flag.
    board = makeBoard("", "");
    board->shownAsLevel = true;
    board->reportStatistics = false;
    board.reset();
    EXPECT_EQ(recorded->ended.size(), 1u);
    // Reported early (a level change, before the next level's start line): once only.
    board = makeBoard("", "");
    board->shownAsLevel = true;
    board->reportStatisticsNow();
    EXPECT_EQ(recorded->ended.size(), 2u);
    EXPECT_FALSE(board->reportStatistics);
    board->reportStatisticsNow();
    board.reset();
    EXPECT_EQ(recorded->ended.size(), 2u);
}

} // namespace
} // namespace board_test
