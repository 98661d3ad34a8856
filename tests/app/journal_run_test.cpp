// The journal in the whole game, headless, on the executable's wiring and the sample journal of
// data/: covering a level load along the story chain (a board held in its build by a gate), the
// loader's start delay and priorities while it waits, the close button that works only once the
// load is over, the minimum time has passed and the loading animation has played out, and the
// hand-over of the loaded board (the level under the book paused until it goes); the journal a level opens
// over a board in play, which pauses the board until it is closed; Escape, which closes the book only when a
// click could; the disabled look of turn buttons with nowhere to turn; and the book opened again while it
// closes after a load. On data/ as it is, the story's levels played to their ends fill the book: each one's
// page is there in the book that covers the next level's load, opened on it; and after a restart
// the book opens on the page it was left on.

#include "tests/app/build_gate.h"
#include "tests/app/scripted_run.h"

#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "hidden_object/c2_ispy_board.h"
#include "platform/window_messages.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using tbapp_test::TbAppTest;

using tbapp_test::buildGate;
using tbapp_test::GateOpener;

class JournalRun : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        writeFile("levels.xml", R"(<Level name="Level One" type="TestBoard" level_after="Held Two" />
<Level name="Held Two" type="MainMenu" />
<Level name="Main Menu" type="MainMenu" />
<Level name="PreExitScreen" type="PreExitScreen" />
)");
        mCreators = tbapp_test::withGatedSlot(
            BoardSlot::MainMenu, [](const std::string& level) { return level == "Held Two"; },
            tbapp_test::makePlainBoard);
        mWiring.boards = &mCreators;
        // The journal opens at once, without the brush-away transition in front of it.
        mWiring.createTransition = nullptr;
        buildGate().open = true;
        buildGate().builds = 0;
    }

    static tb::TbJournal& journalOf(TbApp& app) { return *dynamic_cast<tb::TbJournal*>(app.journal.get()); }

    BoardCreators mCreators;
};

TEST_F(JournalRun, TheJournalCoversALevelLoadUntilThePlayerClosesIt) {
    auto app = startAtTheMainMenu();
    GateOpener opener;
    // The next level's preload is held from the start.
    buildGate().close();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    tb::TbJournal& journal = journalOf(*app);
    app->profiles->getActive()->journalValue = 10.0f;
    auto* levelOne = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(levelOne, nullptr);

    // Winning leads on to a level whose board is held in its build.
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    ASSERT_EQ(levelOne->pauseCount(), 0);
    app->levelFinished();
    ASSERT_TRUE(app->journalShown);
    ASSERT_TRUE(journal.isShown());
    EXPECT_TRUE(journal.isLoadingMode());
    EXPECT_FALSE(journal.canClose());
    // The level the book covers stops under it while the next one loads: the book pauses it, as
    // well as the focus the book took.
    EXPECT_EQ(levelOne->pauseCount(), 2);
    EXPECT_FALSE(levelOne->isPlayable());
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    // Once open, the loader's start delay is over and it works at full priority.
    runUpdates(
        *app, [&] { return buildGate().builds > 0; }, 200);
    EXPECT_EQ(buildGate().builds, 1);
    EXPECT_FALSE(app->levelLoader->isFinished());
    EXPECT_FALSE(app->levelLoader->isDelaying());
    stepUpdates(*app, 1);
    EXPECT_EQ(app->levelLoader->getPriority(), 5);

    // A page turn's flip animation lowers it while it plays.
    journal.ButtonDepress(C2Journal::kNext);
    ASSERT_TRUE(journal.isFlipping());
    stepUpdates(*app, 1);
    EXPECT_EQ(app->levelLoader->getPriority(), 1);
    runUpdates(
        *app, [&] { return !journal.isFlipping(); }, 200);
    stepUpdates(*app, 1);
    EXPECT_EQ(app->levelLoader->getPriority(), 5);

    // Well past the minimum time the close button still waits for the load.
    stepUpdates(*app, 300);
    EXPECT_FALSE(app->levelLoader->isFinished());
    EXPECT_EQ(journal.loadingState(), 0);
    EXPECT_FALSE(journal.canClose());
    EXPECT_FALSE(closeWaitingJournal(*app));

    // The load ends; the animation plays out and the menu plate slides in before it works.
    buildGate().open = true;
    runUpdates(
        *app, [&] { return app->levelLoader->isFinished(); }, 500);
    stepUpdates(*app, 1);
    EXPECT_GE(journal.loadingState(), 1);
    EXPECT_FALSE(journal.canClose());
    runUpdates(
        *app, [&] { return journal.canClose(); }, 500);
    EXPECT_EQ(journal.loadingState(), 4);
    EXPECT_EQ(app->currentLevelName, "Level One");

    // The close hands the loaded board over, once, and the book closes over it.
    ASSERT_TRUE(closeWaitingJournal(*app));
    EXPECT_EQ(app->currentLevelName, "Held Two");
    EXPECT_EQ(shownTitle(*app), "Held Two");
    EXPECT_FALSE(app->journalShown);
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    EXPECT_FALSE(journal.isShown());
    EXPECT_EQ(shownTitle(*app), "Held Two");
    EXPECT_EQ(buildGate().builds, 1);
    EXPECT_TRUE(stepUntilShown(*app, "Held Two"));
}

// Escape does what a click may do at that moment: nothing while the book waits for the load (the
// wait is never cut short), the hand-over once the close button works, and a plain close in play.
TEST_F(JournalRun, EscapeClosesTheBookOnlyWhenAClickCouldClose) {
    auto app = startAtTheMainMenu();
    windows().InjectActivation(true);
    pump(*app);
    GateOpener opener;
    buildGate().close();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    tb::TbJournal& journal = journalOf(*app);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    const auto escape = [&] {
        windows().InjectKeyPress(platform::VK_ESCAPE);
        pump(*app);
        tbapp_test::stepGame(*app, 0);
    };

    app->levelFinished();
    ASSERT_TRUE(journal.isShown());
    // Opening, then open while the load is held: the book stays.
    escape();
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    escape();
    EXPECT_TRUE(journal.isShown());
    EXPECT_TRUE(journal.isLoadingMode());
    EXPECT_EQ(journal.appearState(), C2Journal::kOpen);
    EXPECT_EQ(app->currentLevelName, "Level One");

    // Loaded, but the animation still plays out: still nothing.
    buildGate().open = true;
    runUpdates(
        *app, [&] { return app->levelLoader->isFinished(); }, 500);
    stepUpdates(*app, 1);
    ASSERT_FALSE(journal.canClose());
    escape();
    EXPECT_TRUE(journal.isLoadingMode());
    EXPECT_EQ(app->currentLevelName, "Level One");

    // Once the close button works, Escape hands the loaded board over as the button does.
    runUpdates(
        *app, [&] { return journal.canClose(); }, 500);
    escape();
    EXPECT_FALSE(journal.isLoadingMode());
    EXPECT_EQ(app->currentLevelName, "Held Two");
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);
    EXPECT_TRUE(stepUntilShown(*app, "Held Two"));
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);

    // Opened in play, Escape closes it at once.
    app->onJournalShown();
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    escape();
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    EXPECT_FALSE(app->journalShown);
    // The board has the keys back.
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, app->getCurrentWidget());
}

// With no other spread the player may reach, the book shows every turn button in its disabled
// look.
TEST_F(JournalRun, WithNoSpreadToTurnToEveryTurnButtonShowsItsDisabledLook) {
    auto app = startAtTheMainMenu();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    tb::TbJournal& journal = journalOf(*app);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    app->profiles->getActive()->journalValue = 0.0f;
    app->onJournalShown();
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    ASSERT_EQ(journal.currentSpread(), 0);
    for (const auto& [id, look] :
         {std::pair{C2Journal::kPrevious, "prev_disabled"}, std::pair{C2Journal::kNext, "next_disabled"},
          std::pair{C2Journal::kBackFour, "back4_disabled"},
          std::pair{C2Journal::kForwardFour, "forward4_disabled"}}) {
        SCOPED_TRACE(id);
        ASSERT_NE(journal.button(id), nullptr);
        ASSERT_NE(journal.button(id)->shownLayer(), nullptr);
        EXPECT_EQ(journal.button(id)->shownLayer()->getName(), look);
    }
}

TEST_F(JournalRun, TheJournalOpenedInPlayPausesTheBoardUntilItIsClosed) {
    auto app = startAtTheMainMenu();
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->pauseCount(), 0);
    tb::TbJournal& journal = journalOf(*app);
    // The book that covered the load has closed.
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);

    // What the HUD's journal button and the "journal" action with "show" do.
    app->onJournalShown();
    EXPECT_TRUE(app->journalShown);
    ASSERT_TRUE(journal.isShown());
    EXPECT_FALSE(journal.isLoadingMode());
    EXPECT_FALSE(board->isRunning());
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    // Open in play, the close button works at once.
    ASSERT_TRUE(journal.canClose());
    const Kit::Point at = journal.buttonCentre(C2Journal::kClose);
    Kit::WidgetManager* tree = app->GetWidgetManager();
    tree->MouseMove(at.mX, at.mY);
    tree->MouseDown(at.mX, at.mY, 1);
    tree->MouseUp(at.mX, at.mY, 1);
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    EXPECT_FALSE(journal.isShown());
    EXPECT_FALSE(app->journalShown);
    EXPECT_EQ(board->pauseCount(), 0);
    EXPECT_TRUE(board->isRunning());
    EXPECT_EQ(app->getCurrentWidget(), board);
    EXPECT_EQ(app->GetDialog(C2Journal::kDialogId), nullptr);
}

// The HUD's journal button pressed while the book that covered the load is still closing over
// the new board: the book turns round and opens again, in play, pausing that board until it is
// closed (the press is not lost under the closing book); the keys and the mouse are the book's
// again: Escape and its close button close it.
TEST_F(JournalRun, APressWhileTheBookClosesAfterALoadOpensItAgain) {
    auto app = startAtTheMainMenu();
    windows().InjectActivation(true);
    pump(*app);
    app->goToLevel("Level One", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Level One"));
    tb::TbJournal& journal = journalOf(*app);
    ASSERT_TRUE(journal.isShown());
    ASSERT_EQ(journal.appearState(), C2Journal::kClosing);
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->pauseCount(), 0);
    stepUpdates(*app, 5);
    ASSERT_EQ(journal.appearState(), C2Journal::kClosing);
    const Kit::Rect halfClosed = journal.snapshotRect(1.0f - journal.appearTimer() / journal.appearTime());

    app->onJournalShown();
    EXPECT_TRUE(app->journalShown);
    EXPECT_EQ(journal.appearState(), C2Journal::kOpening);
    EXPECT_FALSE(journal.isLoadingMode());
    EXPECT_FALSE(board->isRunning());
    // It opens from where it had closed to, not from nothing.
    const Kit::Rect reopened = journal.snapshotRect(journal.appearTimer() / journal.appearTime());
    EXPECT_NEAR(reopened.mX, halfClosed.mX, 1);
    EXPECT_NEAR(reopened.mWidth, halfClosed.mWidth, 1);
    EXPECT_NE(halfClosed, journal.snapshotRect(1.0f)); // part way, not the open book
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    EXPECT_TRUE(journal.isShown());
    EXPECT_TRUE(app->journalShown);
    EXPECT_FALSE(board->isRunning());
    ASSERT_TRUE(journal.canClose());
    Kit::WidgetManager* tree = app->GetWidgetManager();
    EXPECT_EQ(tree->mFocusWidget, &journal);

    // Escape closes it.
    windows().InjectKeyPress(platform::VK_ESCAPE);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);

    // Reopened while closing once more, the mouse finds its close button.
    app->onJournalShown();
    runUpdates(
        *app, [&] { return journal.appearState() == C2Journal::kOpen; }, 200);
    ASSERT_TRUE(journal.canClose());
    EXPECT_EQ(tree->mFocusWidget, &journal);
    const Kit::Point at = journal.buttonCentre(C2Journal::kClose);
    injectClick(*app, at.mX, at.mY);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(journal.appearState(), C2Journal::kClosing);
    runUpdates(
        *app, [&] { return !journal.isShown(); }, 200);
    EXPECT_FALSE(app->journalShown);
    EXPECT_EQ(board->pauseCount(), 0);
    EXPECT_TRUE(board->isRunning());
    EXPECT_EQ(app->getCurrentWidget(), board);
    EXPECT_EQ(tree->mFocusWidget, board);
}

// The story played on data/ with the pet off: each level's end raises the journal value, and the
// book covering the next level's load opens on the spread with that level's page and shows it.
class StoryJournalRun : public tbapp_test::GameRunTest {
protected:
    // Waits for the book that covers the next level's load to be open, checks that it shows the
    // page of the level just finished (its blocks of `level`), closes it once it may be closed
    // and waits for `next` to be shown.
    void expectThePageWhileLoading(TbApp& app, float level, const std::string& next) {
        tb::TbJournal* journal = journalOf(app);
        ASSERT_NE(journal, nullptr);
        runUpdates(
            app, [&] { return journal->isShown() && journal->appearState() == C2Journal::kOpen; }, 600);
        ASSERT_TRUE(journal->isShown());
        EXPECT_TRUE(journal->isLoadingMode());
        EXPECT_FLOAT_EQ(app.profiles->getActive()->journalValue, level);
        EXPECT_FLOAT_EQ(journal->shownValue(), level);
        const auto& spreads = journal->spreads();
        ASSERT_GE(journal->currentSpread(), 0);
        ASSERT_LT(journal->currentSpread(), static_cast<int>(spreads.size()));
        int pageBlocks = 0;
        for (const C2Journal::Block& block :
             spreads[static_cast<std::size_t>(journal->currentSpread())].blocks) {
            if (block.level != level) continue;
            ++pageBlocks;
            // What the page layer draws: blocks up to the shown value.
            EXPECT_LE(block.level, journal->shownValue() + 0.05f);
        }
        EXPECT_GE(pageBlocks, 2) << "the title and the text of the level's page";
        // The pending value was taken: the next opening in play starts on this page too.
        EXPECT_LT(app.profiles->getActive()->journalShowValue, 0.0f);
        EXPECT_EQ(app.profiles->getActive()->journalPage, journal->currentSpread());
        EXPECT_TRUE(stepUntilShown(app, next));
    }
    // The board's start dialog, its tutorial if any, its tasks' objects and its end: the
    // continue button, then the end dialog, clicked through until the level goes.
    void playToTheEnd(TbApp& app, const std::string& level) {
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        ASSERT_NE(board, nullptr);
        (void)clickThroughDialog(app, [&] { return board->gameplayStartDone(); });
        ASSERT_TRUE(board->gameplayStartDone());
        std::set<const ispy::Object*> clicked;
        for (int i = 0; i < 60 && !board->isFinished(); ++i) {
            if (board->tutorial() != nullptr && board->tutorial()->isRunning())
                (void)clickThroughSequence(app, board->tutorial());
            if (board->isPlayable()) {
                if (const std::optional<Kit::Point> at = nextTaskClick(app, *board, clicked)) click(app, *at);
            }
            tbapp_test::stepUpdatesUnless(app, 60, [&] { return board->isFinished(); });
        }
        ASSERT_TRUE(board->isFinished()) << level;
        FourStateButton* cont = continueShown(app, *board);
        ASSERT_NE(cont, nullptr);
        click(app, screenCentre(*cont));
        tb::TbJournal* journal = journalOf(app);
        (void)clickThroughDialog(app, [&] { return journal != nullptr && journal->isShown(); });
        ASSERT_TRUE(journal != nullptr && journal->isShown()) << level;
    }
};

TEST_F(StoryJournalRun, EachStoryLevelAddsItsPageShownWhileTheNextLevelLoads) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_FALSE(app->isPetFeatureOn());
    const std::string market = "(01)_Tollamberine_01_Fruits";
    const std::string verandah = "(02)_Tollamberine_03_Verandah";
    app->goToLevel(market, 0);
    ASSERT_TRUE(stepUntilShown(*app, market));
    EXPECT_FLOAT_EQ(app->profiles->getActive()->journalValue, 0.0f);

    playToTheEnd(*app, market);
    expectThePageWhileLoading(*app, 1.0f, verandah);
    playToTheEnd(*app, verandah);
    const std::string harbour = "(02)_Tollamberine_02_Harbour";
    expectThePageWhileLoading(*app, 2.0f, harbour);
    playToTheEnd(*app, harbour);
    const LevelRecord* record = app->levelFactory->findLevel(harbour);
    ASSERT_NE(record, nullptr);
    expectThePageWhileLoading(*app, 3.0f, record->level_after);
}

} // namespace

namespace {

// The book opens where the player left it (the profile's last page) once no new page waits to be
// shown, also after a restart: the page the hall's load opened it on is kept in the profile, and
// the book opened from the hall's interface in the next run shows it again.
class StoryJournalRestart : public tbapp_test::GameRunTest {};

TEST_F(StoryJournalRestart, AfterARestartTheBookOpensOnThePageItWasLeftOn) {
    const std::string hall = "Sample Hall";
    int newest = -1;
    {
        auto app = startActiveAtTheMainMenu();
        GameProfile* player = app->profiles->getActive();
        const LevelRecord* record = app->levelFactory->findLevel(hall);
        ASSERT_NE(record, nullptr);
        std::vector<std::string> before;
        app->levelFactory->collectLevelsBefore(hall, before);
        for (const std::string& level : before)
            player->setLevelCompleted(level, true);
        // The harbour's end gave its page: the book covering the hall's load opens on it.
        player->journalValue = 3.0f;
        player->journalShowValue = 3.0f;
        app->goToLevel(hall, 0);
        tb::TbJournal* journal = nullptr;
        runUpdates(
            *app,
            [&] {
                journal = journalOf(*app);
                return journal != nullptr && journal->isShown() && journal->appearState() == C2Journal::kOpen;
            },
            600);
        ASSERT_NE(journal, nullptr);
        newest = journal->currentSpread();
        EXPECT_GT(newest, 0);
        ASSERT_TRUE(stepUntilShown(*app, hall));
        EXPECT_EQ(player->journalPage, newest);
        app->Shutdown();
    }
    auto app = startActiveAtTheMainMenu();
    EXPECT_EQ(app->profiles->getActive()->journalPage, newest);
    app->goToLevel(hall, 0);
    ASSERT_TRUE(stepUntilShown(*app, hall));
    ASSERT_TRUE(stepUntilJournalGone(*app));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    board->ButtonDepress(C2ISpyBoard::kButtonJournal);
    tb::TbJournal* journal = journalOf(*app);
    ASSERT_NE(journal, nullptr);
    runUpdates(
        *app, [&] { return journal->isShown() && journal->appearState() == C2Journal::kOpen; }, 300);
    EXPECT_EQ(journal->currentSpread(), newest);
    app->Shutdown();
}

} // namespace
