// The key-piece board on small fixture levels: clicks and swaps, scoring and its sounds, the
// key pieces' placement rows and the last piece, the shuffle and the help prompts, the end, and
// the faults (no pieces, no columns, a level file that does not load).

#include "tests/minigames/tiles/match3_boards/match3_board_test_support.h"

#include "boards/level_finished_effect.h"
#include "boards/minigame_interface_hint.h"
#include "minigames/tiles/hud/interface_items.h"
#include "minigames/tiles/hud/interface_score.h"
#include "minigames/tiles/hud/interface_timer.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace match3_board_test {
namespace {

using GameMatch3::Match3Board;

// No run anywhere, and swapping (0, 0) with (1, 0) makes none either.
const std::vector<std::string> kQuiet = {"abcdab", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"};

// Lets a test hand the board collected pieces without playing for them.
class CollectingBoard : public Match3Board {
public:
    using Match3Board::Match3Board;
    // The piece is added to both lists, the board's own and the key-piece holder's, so that code
    // reading either one sees the same collected share.
    void collect(GameMatch3::KeyPiece* piece) {
        collected.push_back(piece);
        keyPieces->collectedPieces.push_back(piece);
    }
};

TEST_F(Match3BoardTest, ClicksOutsideTheGridOrWithOtherButtonsSelectNothing) {
    auto board = makeLevel(Level{});
    setGrid(*board, kQuiet);
    (void)mApp->takeSounds();
    // 10 pixels left of the grid is column −1, not column 0.
    board->MouseDown(90, cellY(0), 1);
    // C++ integer division truncates toward zero, so −10 divided by a larger cell size gives 0. A
    // click just left of the grid would then land in column 0 unless negative offsets are handled
    // before the division.
    EXPECT_EQ(board->getSelection()->selected, nullptr);
    // The last argument of MouseDown is a signed click count that also tells the button. A count
    // of 1 selects, as the end of the test shows, while −1 and 3 on the very same cell must leave
    // the selection empty.
    for (const int clicks : {-1, 3}) {
        board->MouseDown(cellX(0), cellY(0), clicks);
        EXPECT_EQ(board->getSelection()->selected, nullptr) << clicks;
    }
    // Reading the played sounds also empties the record, so the comparison further down sees just
    // what the valid click added.
    EXPECT_TRUE(playedSounds().empty());
    board->MouseDown(cellX(0), cellY(0), 1);
    EXPECT_EQ(board->getSelection()->selected, board->getGrid()->getCell(0, 0));
    EXPECT_EQ(playedSounds(), std::vector<std::string>{"select"});
    // The same element again deselects it.
    board->MouseDown(cellX(0), cellY(0), 1);
    EXPECT_EQ(board->getSelection()->selected, nullptr);
}

// The elements travel there and back, yet the sound may be heard just once. A swap that makes no
// run must also leave the letters, the score and the selection as they were before the first
// click.
TEST_F(Match3BoardTest, ASwapWithoutARunPlaysSwapOnceAndReturns) {
    auto board = makeLevel(Level{});
    setGrid(*board, kQuiet);
    (void)mApp->takeSounds();
    board->MouseDown(cellX(0), cellY(0), 1);
    board->MouseDown(cellX(1), cellY(0), 1);
    EXPECT_TRUE(board->getSwapper()->isRunning());
    // The selection is dropped as soon as the second click starts the swap, not when the swap
    // ends.
    EXPECT_EQ(board->getSelection()->selected, nullptr);
    ASSERT_TRUE(updateUntil(*board, [&] { return atRest(*board); }));
    EXPECT_EQ(letters(*board), kQuiet);
    EXPECT_EQ(board->getSelection()->selected, nullptr);
    const std::vector<std::string> played = playedSounds();
    // The two clicks may have left other sounds in the record, such as "select", so "swap" is
    // counted instead of comparing the whole list.
    EXPECT_EQ(std::count(played.begin(), played.end(), "swap"), 1);
    EXPECT_EQ(board->getScore()->scoreValue, 0);
}

TEST_F(Match3BoardTest, ANonAdjacentClickOnlyClearsTheSelection) {
    auto board = makeLevel(Level{});
    setGrid(*board, kQuiet);
    board->MouseDown(cellX(0), cellY(0), 1);
    // Columns 0 and 2 are two apart, so no swap may start. The second click does not move the
    // selection to the new element either; it leaves nothing selected.
    board->MouseDown(cellX(2), cellY(0), 1);
    EXPECT_FALSE(board->getSwapper()->isRunning());
    EXPECT_EQ(board->getSelection()->selected, nullptr);
}

TEST_F(Match3BoardTest, MatchesScoreAHundredPerElementWithTheirSound) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool withPiece;
        int points;
        const char* sound;
    };
    // The total number of matched elements picks the sound, not the longest run: two runs of three
    // make six elements and play "match4". A key piece in the match replaces either sound with
    // "match_key" and leaves the points unchanged.
    const std::vector<Case> cases = {
        {"run of three", {"aaabcd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"}, false, 300, "match3"},
        {"run of four", {"aaaacd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"}, false, 400, "match4"},
        {"two runs of three",
         {"aaabcd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdbbbd"},
         false,
         600,
         "match4"},
        {"run of four with a piece",
         {"aaaacd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"},
         true,
         400,
         "match_key"},
        {"run of three with a piece",
         {"aaabcd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"},
         true,
         300,
         "match_key"},
    };
    for (const Case& c : cases) {
        auto board = makeLevel(Level{});
        setGrid(*board, c.rows);
        if (c.withPiece) {
            GameMatch3::KeyPiece* piece = board->getKeyPieces()->takeRandomPiece();
            ASSERT_NE(piece, nullptr);
            // Cell (0, 0) is part of the top run in both cases that carry a piece, so the match is
            // bound to take the piece with it.
            board->getGrid()->getCell(0, 0)->setKeyPiece(piece);
        }
        (void)mApp->takeSounds();
        // checkMatches returns the number of matched elements, so a case worth 600 points must
        // return 6. Score, sound and collected pieces are all checked without an Update in
        // between: they have to be settled inside this one call.
        EXPECT_EQ(board->checkMatches(), c.points / 100) << c.name;
        EXPECT_EQ(board->getScore()->scoreValue, c.points) << c.name;
        EXPECT_EQ(playedSounds(), std::vector<std::string>{c.sound}) << c.name;
        EXPECT_EQ(board->getCollected().size(), c.withPiece ? 1u : 0u) << c.name;
    }
}

TEST_F(Match3BoardTest, ASwapIntoARunScoresAndRefillsWithoutRuns) {
    auto board = makeLevel(Level{});
    // Exchanging the first two cells puts "a" at the top of column 0, above the "a" cells of rows
    // 1 and 2. The run is therefore vertical: three elements, 300 points.
    setGrid(*board, {"bacdab", "acabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"});
    board->MouseDown(cellX(0), cellY(0), 1);
    board->MouseDown(cellX(1), cellY(0), 1);
    ASSERT_TRUE(updateUntil(*board, [&] { return !board->getSwapper()->isRunning(); }));
    // The score is read as soon as the swapper stops, before the removal, fall and refill have
    // come to rest.
    EXPECT_EQ(board->getScore()->scoreValue, 300);
    ASSERT_TRUE(updateUntil(*board, [&] { return atRest(*board); }));
    // New elements must not form runs of their own, so a settled grid after a refill has nothing
    // left to match.
    EXPECT_EQ(board->getGrid()->collectMatches().size(), 0u);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(board->getGrid()->countInColumn(x), 6) << x;
    // The refill placed the level's one piece.
    EXPECT_TRUE(board->isKeyPiecePlaced());
}

TEST_F(Match3BoardTest, PiecesAppearInTheRowOfTheCollectedShare) {
    Level level;
    level.height = 8;
    level.pieces = 5;
    level.maxAtATime = 5;
    auto board = makeLevel<CollectingBoard>(level);
    std::vector<int> rows;
    for (int round = 0; round < 5; ++round) {
        // Each round places one piece, finds its carrier, notes the row and then collects the
        // piece, so the collected count rises from 0 to 4 over the five placements.
        board->placeKeyPiece();
        GameMatch3::Match3Element* carrier = nullptr;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 8; ++y)
                if (GameMatch3::Match3Element* e = board->getGrid()->getCell(x, y);
                    e != nullptr && e->keyPiece)
                    carrier = e;
        ASSERT_NE(carrier, nullptr) << round;
        rows.push_back(carrier->row);
        GameMatch3::KeyPiece* piece = carrier->keyPiece;
        // The piece is taken off its carrier before it is collected. Otherwise the next round's
        // search, which keeps the last carrier it meets, could find this old one instead of the
        // new.
        carrier->setKeyPiece(nullptr);
        board->collect(piece);
    }
    // The rows are the whole part of (height − 1) × collected / pieces. With 8 rows and 5 pieces
    // that is 7 × 0/5 = 0, 7 × 1/5 = 1.4, 2.8, 4.2 and 5.6, giving 0, 1, 2, 4 and 5.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 4, 5}));
}

TEST_F(Match3BoardTest, TheLastPiecePausesTheClockAtOnceAndWinsWhenItHasLanded) {
    auto board = makeLevel(Level{});
    board->placeKeyPiece();
    GameMatch3::KeyPiece* piece = board->getKeyPieces()->releasedPieces.at(0);
    // The clock needs to have run for a while first; with an elapsed time of zero, the comparison
    // at the end could not tell a paused clock from one that never started.
    updates(*board, 10);
    const float elapsed = board->getClock()->elapsedSeconds;
    EXPECT_GT(elapsed, 0.0f);
    board->onKeyPieceReleased(piece);
    EXPECT_EQ(board->getClock()->pauseCount(), 1);
    board->Update();
    EXPECT_FALSE(board->isCompletionStarted());
    ASSERT_TRUE(updateUntil(
        *board, [&] { return piece->graphic->effectorsFinished(); }, 400));
    // The end of the piece's flight does not itself complete the level. The board notices it in
    // its next Update, which is why completion is checked on both sides of that call.
    EXPECT_FALSE(board->isCompletionStarted());
    board->Update();
    EXPECT_TRUE(board->isCompletionStarted());
    // The time still equals the value read before the release, so the pause covered the whole
    // flight and not just its first moment.
    EXPECT_FLOAT_EQ(board->getClock()->elapsedSeconds, elapsed);
    EXPECT_EQ(board->getItems()->itemsDone, 1);
    EXPECT_EQ(board->getItems()->itemsTotal, 1);
}

// At 00:00 the level is lost, once: "level_failed", the statistic "result" 2 and the help
// "TimeUp"; the grid stands still (nothing falls, matches or scores), the shuffle is refused, a
// click goes to the level map instead of the grid, and a later win does nothing. Without a
// "TimeUp" help the loss is the same, without a help.
TEST_F(Match3BoardTest, TheClockRunningOutLosesTheLevelOnce) {
    for (const bool withHelp : {true, false}) {
        SCOPED_TRACE(withHelp);
        Level level;
        level.time = 1.0f;
        level.help = withHelp;
        auto board = makeLevel(level, withHelp ? "timed.xml" : "timed_without_help.xml");
        setGrid(*board, kQuiet);
        (void)takeCalls();
        (void)mApp->takeSounds();
        // At 100 updates a second, 97 updates are 0.97 s of the 1 second allowed. That leaves a
        // few updates in which to start a swap before the time is up.
        updates(*board, 97);
        EXPECT_FALSE(board->isFailed());
        EXPECT_EQ(board->stats().get(BaseBoard::kStatResult), 0);
        // A swap into a run is under way when the time runs out.
        setGrid(*board, {"aabacd", "cdcdab", "abcdcd", "cdabab", "abcdcd", "cdabab"});
        board->MouseDown(cellX(3), cellY(0), 1);
        board->MouseDown(cellX(2), cellY(0), 1);
        ASSERT_TRUE(board->getSwapper()->isRunning());
        ASSERT_TRUE(updateUntil(
            *board, [&] { return board->isFailed(); }, 6));
        // The swapper still counts as running because the loss freezes the swap midway instead of
        // finishing or undoing it.
        EXPECT_TRUE(board->getSwapper()->isRunning());
        EXPECT_EQ(board->getClock()->getTimeLeft(), 0.0f);
        EXPECT_EQ(board->stats().get(BaseBoard::kStatResult), 2);
        std::vector<std::string> sounds = playedSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "level_failed"), 1);
        EXPECT_EQ(helpCalls(),
                  withHelp ? std::vector<std::string>{"help 0 TimeUp"} : std::vector<std::string>{});
        // The help is closed first, so that the stillness checked below comes from the lost level
        // and not from an open help.
        if (withHelp) lastHelp->finish();
        // Still once, however long the board stays; nothing moves or scores.
        const std::vector<std::string> grid = letters(*board);
        const int score = board->getScore()->scoreValue;
        updates(*board, 300);
        EXPECT_EQ(letters(*board), grid);
        EXPECT_EQ(board->getScore()->scoreValue, score);
        sounds = playedSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "level_failed"), 0);
        EXPECT_TRUE(helpCalls().empty());
        EXPECT_FALSE(board->onHintButtonPressed());
        // A click leaves for the level map and selects nothing.
        mApp->mLevelRequests.clear();
        board->MouseDown(cellX(0), cellY(1), 1);
        EXPECT_EQ(board->getSelection()->selected, nullptr);
        // This has to be an ASSERT: calling front() on an empty vector is undefined behaviour, so
        // the test must stop here if no request was made.
        ASSERT_FALSE(mApp->mLevelRequests.empty());
        EXPECT_EQ(mApp->mLevelRequests.front(), "LEVEL MAP");
        board->levelCompleted();
        EXPECT_FALSE(board->isCompletionStarted());
    }
}

TEST_F(Match3BoardTest, AShuffleIsRefusedWhileBusyAndTheButtonStaysAsItWas) {
    auto board = makeLevel(Level{});
    MinigameInterfaceHint* hint = board->minigameHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->usesLeft, 3);
    // Removal running (and, after it, the fall).
    setGrid(*board, {"aaabcd", "cdabcd", "abcdab", "cdabcd", "abcdab", "cdabcd"});
    // Calling checkMatches directly starts the removal without a swap, so the first refusal below
    // is owed to the removal alone. The second comes once elements are falling.
    ASSERT_EQ(board->checkMatches(), 3);
    EXPECT_FALSE(board->onHintButtonPressed());
    ASSERT_TRUE(updateUntil(*board, [&] { return board->getFalling()->fallingCount() > 0; }));
    EXPECT_FALSE(board->onHintButtonPressed());
    // A refused press must change nothing on the button: it stays usable and no shuffle is left
    // active.
    EXPECT_FALSE(hint->usedUp);
    EXPECT_FALSE(board->getShuffle()->active);
    // A failed board.
    auto failed = makeLevel(Level{}, "failed.xml");
    failed->onTimeRanOut();
    EXPECT_FALSE(failed->onHintButtonPressed());
    EXPECT_FALSE(failed->minigameHint()->usedUp);
    // A completed board.
    auto won = makeLevel(Level{}, "won.xml");
    won->levelCompleted();
    EXPECT_FALSE(won->onHintButtonPressed());
    // The statistic may have no entry if no shuffle was ever accepted, and at() would throw on a
    // missing key. A missing entry therefore counts as 0.
    EXPECT_EQ(won->stats().params.count(BaseBoard::kStatHintsUsed)
                  ? won->stats().params.at(BaseBoard::kStatHintsUsed).value
                  : 0,
              0);
}

TEST_F(Match3BoardTest, AnAcceptedShuffleHoldsTheButtonUntilTheGridIsRefilled) {
    // The two values are a button with uses left and one whose last use was just spent; they
    // differ only in what happens to the button once the shuffle ends.
    for (const int usesLeftAfter : {2, 0}) {
        auto board = makeLevel(Level{});
        MinigameInterfaceHint* hint = board->minigameHint();
        board->MouseDown(cellX(0), cellY(0), 1);
        // An element is selected beforehand because the shuffle empties the grid, and the
        // selection must not go on pointing at an element that has been taken out.
        ASSERT_NE(board->getSelection()->selected, nullptr);
        ASSERT_TRUE(board->onHintButtonPressed());
        hint->usesLeft = usesLeftAfter; // as the button counts an accepted press
        // The button is marked used up during the shuffle even with 2 uses left, so here the flag
        // acts as a hold against a second press.
        EXPECT_TRUE(hint->usedUp);
        EXPECT_EQ(board->getSelection()->selected, nullptr);
        EXPECT_TRUE(board->getShuffle()->active);
        EXPECT_EQ(board->getGrid()->countInColumn(0), 0);
        EXPECT_EQ(board->stats().params.at(BaseBoard::kStatHintsUsed).value, 1);
        ASSERT_TRUE(updateUntil(*board, [&] { return !board->getShuffle()->active; }));
        // When the shuffle ends, the hold is lifted only if uses remain: with 2 left the flag goes
        // back to false, with 0 it stays true.
        EXPECT_EQ(hint->usedUp, usesLeftAfter == 0) << usesLeftAfter;
        EXPECT_FALSE(board->isShufflePromptPending());
        // The shuffle stops being active once the grid is refilled, while the new elements may
        // still be falling, hence a second wait for rest.
        ASSERT_TRUE(updateUntil(*board, [&] { return atRest(*board); }));
        EXPECT_EQ(board->getGrid()->countInColumn(0), 6);
        // The whole grid was falling at the refill: no element took the piece yet.
        EXPECT_FALSE(board->isKeyPiecePlaced());
    }
}

TEST_F(Match3BoardTest, TheShuffleHelpComesOnceAfterSixtySecondsOfPlayAndNeverAfterAShuffle) {
    Level level;
    level.extra = "<Characters/>";
    auto board = makeLevel(level);
    setGrid(*board, kQuiet);
    // A running dialog stops the count.
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->current = 0;
    lastDialogs->running = true;
    updates(*board, 500);
    // The 500 updates spent under the dialog must not use up a single tick of the count.
    EXPECT_EQ(board->shufflePromptTicksLeft(), GameMatch3::Match3Board::kShufflePromptTicks);
    lastDialogs->running = false;
    (void)takeCalls();
    // These 5999 updates leave one tick of the 6000, so the help has to come with the single
    // Update that follows, neither earlier nor later.
    updates(*board, 5999);
    EXPECT_TRUE(helpCalls().empty());
    board->Update();
    EXPECT_EQ(helpCalls(), std::vector<std::string>{"help 0 Shuffle"});
    lastHelp->finish();
    // 7000 updates are longer than a whole count of 6000, so a count that started over would show
    // itself here.
    updates(*board, 7000);
    EXPECT_TRUE(helpCalls().empty());

    auto shuffled = makeLevel(Level{}, "shuffled.xml");
    ASSERT_TRUE(shuffled->onHintButtonPressed());
    ASSERT_TRUE(updateUntil(*shuffled, [&] { return !shuffled->getShuffle()->active; }));
    (void)takeCalls();
    for (int i = 0; i < 7000; ++i) {
        shuffled->Update();
        // Other helps may open during this long stretch. Each is closed at once so that none stays
        // in the way of a shuffle help, and the check below looks for that one name instead of
        // expecting no calls.
        if (lastHelp->running) lastHelp->finish();
    }
    for (const std::string& call : helpCalls())
        EXPECT_EQ(call.find("Shuffle"), std::string::npos) << call;
}

TEST_F(Match3BoardTest, TheFirstPartHelpComesOnceThePlacedPieceRests) {
    auto board = makeLevel(Level{});
    board->placeKeyPiece();
    (void)takeCalls();
    board->Update();
    EXPECT_TRUE(helpCalls().empty()); // the piece is still appearing
    ASSERT_TRUE(updateUntil(
        *board, [&] { return !board->isFirstPartPending(); }, 300));
    EXPECT_EQ(helpCalls(), std::vector<std::string>{"help 0 FirstPart"});
}

TEST_F(Match3BoardTest, ALevelWithoutPiecesIsWonAtItsFirstUpdateAndTheGridStopsThen) {
    Level level;
    level.pieces = 0;
    auto board = makeLevel(level);
    setGrid(*board, kQuiet);
    board->Update();
    EXPECT_TRUE(board->isCompletionStarted());
    // Once completion has started, even a valid click on a filled cell selects nothing.
    board->MouseDown(cellX(0), cellY(0), 1);
    EXPECT_EQ(board->getSelection()->selected, nullptr);
    const std::vector<std::string> before = letters(*board);
    updates(*board, 100);
    EXPECT_EQ(letters(*board), before);
}

TEST_F(Match3BoardTest, TheFinishEffectLeadsThroughTheEndPicturesToTheClosingDialog) {
    Level level;
    level.pieces = 0;
    level.extra = R"(<Characters/><Dialog><Sequence name="m3_END"/></Dialog>)";
    auto board = makeLevel(level);
    board->Update();
    ASSERT_TRUE(board->isCompletionStarted());
    (void)takeCalls();
    // The end of the effect is reported by hand, so the test need not play it through.
    board->onLevelFinishedEffectDone();
    ShowingPictures* pictures = board->getEndPictures();
    EXPECT_EQ(pictures->currentIndex(), 0);
    EXPECT_TRUE(takeCalls().empty());
    updates(*board, 60); // the fade is over
    // The position lies over a grid cell, but while the end pictures show, the click turns to the
    // next picture.
    board->MouseDown(cellX(0), cellY(0), 1);
    EXPECT_EQ(pictures->currentIndex(), 1);
    updates(*board, 60);
    EXPECT_TRUE(takeCalls().empty());
    // A click on the last picture finishes the series, and the dialog starts within that same
    // click, with no Update in between.
    board->MouseDown(cellX(0), cellY(0), 1);
    EXPECT_TRUE(pictures->isFinished());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"dialog m3_END"});
}

TEST_F(Match3BoardTest, PlacementWithoutPiecesOrColumnsOnlyMarksTheAttempt) {
    Level noPieces;
    noPieces.keyPieces = false;
    Level noColumns;
    noColumns.width = 0;
    for (const Level& level : {noPieces, noColumns}) {
        auto board = makeLevel(level);
        board->placeKeyPiece();
        // The flag records that placement was tried, not that a piece is on the grid: it is set
        // although no piece was released.
        EXPECT_TRUE(board->isKeyPiecePlaced());
        board->onAllRemoved(); // a refill places again
        EXPECT_TRUE(board->getKeyPieces()->releasedPieces.empty());
    }
}

TEST_F(Match3BoardTest, ALevelFileThatDoesNotLoadEndsByTheOrdinaryPath) {
    auto board = std::make_unique<Match3Board>(mApp.get(), "missing.xml", "interface/minigames.xml");
    board->Resize(0, 0, 800, 600);
    EXPECT_FALSE(board->isLoaded());
    // With no level loaded there is no clock. The calls that follow must cope with that, including
    // the time-left counter, which reads 0.
    EXPECT_EQ(board->getClock(), nullptr);
    board->MouseMove(200, 200);
    board->MouseDown(200, 200, 1);
    EXPECT_FALSE(board->onHintButtonPressed());
    EXPECT_EQ(board->checkMatches(), 0);
    board->placeKeyPiece();
    // As with a level that has no pieces, the first Update starts completion, so a failed load
    // does not leave the player on a dead board.
    board->Update();
    EXPECT_TRUE(board->isCompletionStarted());
    auto canvas = interface_test::makeImage(800, 600, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    board->Draw(&g);
    EXPECT_EQ(board->getCounter(GameMatch3::Match3Board::kCounterTimeLeft), 0);
    // No pictures, no dialog: the level is left at once, as won.
    board->onLevelFinishedEffectDone();
    // A result of 1 stands for a won level, as against the 2 recorded when the time runs out.
    EXPECT_EQ(board->stats().params.at(BaseBoard::kStatResult).value, 1);
}

} // namespace
} // namespace match3_board_test
