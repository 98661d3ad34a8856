// The word seek in the game: the factory's creator on the executable's wiring, and "Sample Words"
// of data/ played headless through the input queue: the board's tutorial, the help, the hint
// spotlight, every word dragged, the page change, the clue dialog and the end of the level; then
// again, skipped.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/level_finished_effect.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "effects/graphic.h"
#include "game/level_factory2.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "minigames/tiles/word_seek/word_seek_board.h"

#include "base/mersenne_twister.h"
#include "platform/crt_random.h"
#include "platform/headless_window_system.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GameWordSeek::WordPlacement;
using GameWordSeek::WordSeekBoard;
using GameWordSeek::WordSeekSelection;
using tbapp_test::GameRunTest;

constexpr const char* kWordsLevel = "Sample Words";

TEST_F(GameRunTest, TBWordSeekBuildsTheWordSeekBoardWithItsInterface) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    LevelFactory2 factory(app.get(), "./levels.xml");
    std::unique_ptr<BoardInterface> built = factory.createLevel(kWordsLevel);
    auto* board = dynamic_cast<WordSeekBoard*>(built.get());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->interfacePath(), "interface/iface_xmls/iface_wordseek.xml");
    ASSERT_NE(board->getField(), nullptr);
    EXPECT_EQ(board->getField()->pages, 2);
    EXPECT_EQ(board->getWords().size(), 5u);
    EXPECT_NE(board->clue(), nullptr);
    EXPECT_NE(board->getGeneralHint(), nullptr);
    built.reset();
    app->Shutdown();
}

class WordSeekRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startSample() {
        auto app = startActiveAtTheMainMenu();
        // The next level on the chain is not built ahead: its board's load would draw from the
        // shared generators on the loading thread while this run plays from its seeds.
        app->nextLevelPreload = false;
        // Both generators seeded here: the filler, the placements and the reading orders follow.
        Kit::SeedRand(5);
        platform::SRand(5);
        app->goToLevel(kWordsLevel, 0);
        EXPECT_TRUE(waitUntilShown(*app));
        EXPECT_TRUE(stepUntilJournalGone(*app));
        return app;
    }
    static bool waitUntilShown(TbApp& app) {
        return stepUntilShown(app, kWordsLevel, [&] { return board(app) != nullptr; });
    }
    static WordSeekBoard* board(TbApp& app) { return dynamic_cast<WordSeekBoard*>(app.getCurrentWidget()); }

    // A cell's centre on screen, from the field's geometry.
    static Kit::Point cellPoint(const WordSeekBoard& b, int column, int row) {
        const GameWordSeek::WordSeekField& f = *b.getField();
        return {f.area.mX + static_cast<int>(f.cellWidth() * (static_cast<float>(column) + 0.5f)),
                f.area.mY + static_cast<int>(f.cellHeight() * (static_cast<float>(row) + 0.5f))};
    }
    // The left button pressed on one cell, moved to another and released, through the queue.
    void dragCells(TbApp& app, const WordSeekBoard& b, int c0, int r0, int c1, int r1) {
        const Kit::Point from = cellPoint(b, c0, r0);
        const Kit::Point to = cellPoint(b, c1, r1);
        moveTo(app, from.mX, from.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, true);
        pump(app);
        tbapp_test::stepGame(app, 0);
        moveTo(app, (from.mX + to.mX) / 2, (from.mY + to.mY) / 2);
        moveTo(app, to.mX, to.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, false);
        pump(app);
        tbapp_test::stepGame(app, 0);
    }
    void dragPlacement(TbApp& app, const WordSeekBoard& b, const WordPlacement& p, bool backwards) {
        if (backwards)
            dragCells(app, b, p.endColumn, p.endRow, p.startColumn, p.startRow);
        else
            dragCells(app, b, p.startColumn, p.startRow, p.endColumn, p.endRow);
    }
    static bool isReversed(const WordSeekBoard& b, int page, const WordPlacement& p) {
        const std::wstring& w = p.entry.word;
        return b.getField()->letterAt(page, p.startColumn, p.startRow) == std::wstring(1, w.back()) &&
               w.front() != w.back();
    }
    static std::string tabText(const WordSeekBoard& b, bool pages) {
        const graphic::Graphic* line = pages ? b.getInfoTab()->pagesLine() : b.getInfoTab()->wordsLeftLine();
        return line != nullptr ? line->getText() : std::string();
    }
    static std::string statisticsLine(TbApp& app) {
        const std::string statistics = readFile(app.profiles->getFolder() + "statistics.xml");
        const std::size_t end =
            statistics.find("<LevelEnd ", statistics.find(std::string("name=\"") + kWordsLevel + "\""));
        if (end == std::string::npos) return std::string();
        return statistics.substr(end, statistics.find('\n', end) - end);
    }
    // The clue dialog's continue button pressed, then the slide-out waited for.
    void closeClue(TbApp& app, WordSeekBoard& b) {
        FourStateButton* button = b.clue()->button();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(stepUntil(
            app, [&] { return !b.clue()->isAppearing(); }, 300));
        click(app, screenCentre(*button));
        ASSERT_TRUE(stepUntil(
            app, [&] { return b.clue()->mWidgetManager == nullptr; }, 300));
    }
};

TEST_F(WordSeekRun, TheSampleIsPlayedThroughThenSkipped) {
    auto app = startSample();
    WordSeekBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    // --- 1. the factory's board: the tab selected with its lines, the skip disabled ---
    EXPECT_EQ(b->getMinigameKind(), "Wordseek");
    ASSERT_NE(b->getInfoTab(), nullptr);
    EXPECT_EQ(b->tabControl().mCurrent, b->getInfoTab()->button());
    EXPECT_EQ(tabText(*b, true), "Page 1/2");
    EXPECT_EQ(tabText(*b, false), "Words to find: 5");
    ASSERT_NE(b->skipButton(), nullptr);
    EXPECT_FALSE(b->skipButton()->isReady());
    ASSERT_EQ(b->getField()->wordsPerPage, (std::vector<int>{3, 2}));
    compareFrame(*app, "word_seek_start");

    // --- the board's tutorial, which a new profile sees, clicked through as a player would ---
    TutorialSequence* tutorial = b->getOwnTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return tutorial->currentGroup() == 0; }, 100));
    const WordPlacement& tutorialWord = *b->getField()->pagePlacements[0][0];
    // Its second group lights the first word of the page.
    WordSeekSelection lit(*b->getField());
    lit.startColumn = tutorialWord.startColumn;
    lit.startRow = lit.endRow = tutorialWord.startRow;
    lit.endColumn = tutorialWord.endColumn;
    EXPECT_EQ(tutorial->groups(0)[1]->spot, lit.pixelRect());
    EXPECT_TRUE(clickThroughSequence(*app, tutorial));
    // The word's frame stays at its right end until the first find.
    ASSERT_EQ(tutorial->frameCount(), 1);
    EXPECT_EQ(tutorial->holder().tips().back().anchorX, lit.pixelRect().mX + lit.pixelRect().mWidth);
    // It stands clear of the word (a drag starts on its first letter) and of every picture on
    // the shelf, whichever cell the word was laid in.
    {
        const Kit::Widget* tip = tutorial->holder().tips().back().frame;
        ASSERT_NE(tip, nullptr);
        const Kit::Rect box(tip->mX, tip->mY, tip->mWidth, tip->mHeight);
        const auto overlaps = [&](const Kit::Rect& r) {
            return box.Intersection(r).mWidth > 0 && box.Intersection(r).mHeight > 0;
        };
        // Nor does it stand on the word's row: a drag along the row never starts on it.
        const Kit::Rect area = b->getField()->area;
        const Kit::Rect row(area.mX, lit.pixelRect().mY, area.mWidth, lit.pixelRect().mHeight);
        EXPECT_FALSE(overlaps(row));
        for (const GameWordSeek::WordEntry& entry : b->getField()->wordList()) {
            const std::string word(entry.word.begin(), entry.word.end());
            const graphic::Graphic* picture = b->getPictures()->hidden(word);
            ASSERT_NE(picture, nullptr) << word;
            EXPECT_FALSE(overlaps(picture->getScreenRect())) << word;
        }
    }

    // --- 2. 5 s without a find bring the help once ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->help()->isRunning(); }, 700));
    EXPECT_FALSE(b->isReminderArmed());
    EXPECT_TRUE(clickThroughSequence(*app, b->help()));

    // --- 3. the hint once recharged: the spotlight on the page's first unfound word ---
    HintButton* hint = b->findButtonById(C2MinigameBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 2000));
    click(*app, screenCentre(*hint));
    GeneralHint* spot = b->getGeneralHint();
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(spot->isShown());
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), 1);
    const WordPlacement& first = *b->getField()->pagePlacements[0][0];
    ASSERT_EQ(spot->rects.size(), 1u);
    EXPECT_EQ(spot->rects[0].mX,
              static_cast<int>(b->getField()->cellWidth() * first.startColumn) + b->getField()->area.mX - 3);
    seconds(*app, 0.6f);
    compareFrame(*app, "word_seek_hint");

    // --- 4. every word of the first page dragged; at least one placement is reversed ---
    (void)takePlays(*app);
    bool sawReversed = false;
    int left = 5;
    for (const auto& p : b->getField()->pagePlacements[0]) {
        const bool reversed = isReversed(*b, 0, *p);
        sawReversed = sawReversed || reversed;
        // One word from its last cell back to its first, the others from their first.
        dragPlacement(*app, *b, *p, p.get() == b->getField()->pagePlacements[0][1].get());
        EXPECT_TRUE(p->found);
        EXPECT_FALSE(spot->isShown());
        --left;
        EXPECT_TRUE(played(takePlays(*app), "combination_right"));
        if (p.get() == &tutorialWord) {
            // The first find ends the word's frame and explains the pictures.
            EXPECT_EQ(tutorial->currentSequence(), 2);
            EXPECT_TRUE(clickThroughSequence(*app, tutorial));
        }
        if (left >= 2) {
            EXPECT_EQ(tabText(*b, false), "Words to find: " + std::to_string(left));
        }
    }
    EXPECT_TRUE(sawReversed) << "the seed gives a reversed placement";
    EXPECT_EQ(b->getFoundCount(), 3);

    // --- 5. the page turns: the tab at once, the letters once the flashes end ---
    EXPECT_EQ(tabText(*b, true), "Page 2/2");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getDrawer()->pageChangeState() == 1; }, 300));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getField()->currentPage == 1; }, 500));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getDrawer()->pageChangeState() == 0; }, 500));
    for (const auto& p : b->getField()->pagePlacements[1])
        dragPlacement(*app, *b, *p, false);
    EXPECT_EQ(b->getFoundCount(), 5);
    EXPECT_TRUE(b->isLocked());
    EXPECT_TRUE(played(takePlays(*app), "puzzle_win"));
    EXPECT_EQ(tabText(*b, false), "All words found!");

    // --- 6. the clue dialog, then the end of the level ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getPhase() == "end"; }, 500));
    ASSERT_NE(b->clue(), nullptr);
    EXPECT_EQ(b->clue()->panelPosition(), Kit::Point(242, 100));
    EXPECT_EQ(b->pauseCount(), 1);
    EXPECT_TRUE(played(takePlays(*app), "clue_found"));
    seconds(*app, 1.0f);
    compareFrame(*app, "word_seek_clue");
    closeClue(*app, *b);
    EXPECT_EQ(b->pauseCount(), 0);
    EXPECT_TRUE(played(takePlays(*app), "level_win"));
    ASSERT_NE(b->levelFinishedEffect(), nullptr);
    // The chain goes on to the next level, whose load the journal covers until it is closed.
    runUpdates(
        *app,
        [&] {
            closeWaitingJournal(*app);
            return app->currentLevelName != kWordsLevel;
        },
        3000);
    ASSERT_NE(app->currentLevelName, kWordsLevel);
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kWordsLevel));
    EXPECT_NE(statisticsLine(*app).find("result=\"1\""), std::string::npos) << statisticsLine(*app);

    // --- 7. again, skipped once the skip has recharged ---
    Kit::SeedRand(5);
    platform::SRand(5);
    app->goToLevel(kWordsLevel, 0);
    ASSERT_TRUE(waitUntilShown(*app));
    ASSERT_TRUE(stepUntilJournalGone(*app));
    b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            if (b->help()->isRunning()) clickThroughSequence(*app, b->help());
            if (b->getOwnTutorial()->isRunning()) clickThroughSequence(*app, b->getOwnTutorial());
            return b->skipButton()->isReady();
        },
        3000));
    (void)takePlays(*app);
    click(*app, screenCentre(*b->skipButton()));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_EQ(b->getFoundCount(), 5);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getPhase() == "end"; }, 1500));
    EXPECT_EQ(b->getField()->currentPage, 1);
    EXPECT_EQ(b->getDrawer()->pageChangeState(), 0);
    closeClue(*app, *b);
    // The chain goes on to the next level, whose load the journal covers until it is closed.
    runUpdates(
        *app,
        [&] {
            closeWaitingJournal(*app);
            return app->currentLevelName != kWordsLevel;
        },
        3000);
    ASSERT_NE(app->currentLevelName, kWordsLevel);
    app->Shutdown();
}

// The board's tutorial is open from the level's first frame and, modal, takes the input while
// its box shows: a first drag then finds nothing and the box stays.
TEST_F(WordSeekRun, ADragWhileTheTutorialBoxShowsFindsNothing) {
    auto app = startSample();
    WordSeekBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    TutorialSequence* tutorial = b->getOwnTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->isRunning());
    EXPECT_EQ(tutorial->currentGroup(), 0);
    const WordPlacement& word = *b->getField()->pagePlacements[0][0];
    dragPlacement(*app, *b, word, false);
    EXPECT_FALSE(word.found);
    EXPECT_EQ(b->getFoundCount(), 0);
    EXPECT_TRUE(tutorial->isRunning());
    app->Shutdown();
}

// The first drag right after the tutorial's last box is clicked away, with no update in
// between, finds its word.
TEST_F(WordSeekRun, TheFirstDragRightAfterTheTutorialFindsItsWord) {
    auto app = startSample();
    WordSeekBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    TutorialSequence* tutorial = b->getOwnTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(clickThroughSequence(*app, tutorial));
    const WordPlacement& word = *b->getField()->pagePlacements[0][0];
    dragPlacement(*app, *b, word, false);
    EXPECT_TRUE(word.found);
    EXPECT_EQ(b->getFoundCount(), 1);
    app->Shutdown();
}

// The word's tip stays over the letters during play: a player who presses on the part of it that
// lies over the word's last letter and drags back to the first finds the word, as on any letter.
TEST_F(WordSeekRun, ADragThatStartsOnTheWordsTipFindsTheWord) {
    auto app = startSample();
    WordSeekBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    TutorialSequence* tutorial = b->getOwnTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(clickThroughSequence(*app, tutorial));
    ASSERT_EQ(tutorial->frameCount(), 1);
    const GameWordSeek::WordSeekField& f = *b->getField();
    const WordPlacement& word = *f.pagePlacements[0][0];
    // The word's cells on screen, exactly (no margin): a press inside lands on one of its letters.
    const int left = f.area.mX + static_cast<int>(f.cellWidth() * static_cast<float>(word.startColumn));
    const int right = f.area.mX + static_cast<int>(f.cellWidth() * static_cast<float>(word.endColumn + 1));
    const int top = f.area.mY + static_cast<int>(f.cellHeight() * static_cast<float>(word.startRow));
    const int bottom = f.area.mY + static_cast<int>(f.cellHeight() * static_cast<float>(word.startRow + 1));
    const Kit::Rect cells(left, top, right - left, bottom - top);
    // Where the tip (its arrow or its frame) covers the word.
    Kit::Rect under;
    for (const Kit::Widget* part :
         {tutorial->holder().tips().back().arrow, tutorial->holder().tips().back().frame}) {
        if (part == nullptr) continue;
        const Kit::Point at = const_cast<Kit::Widget*>(part)->GetAbsPos();
        under = Kit::Rect(at.mX, at.mY, part->mWidth, part->mHeight).Intersection(cells);
        if (under.mWidth > 0 && under.mHeight > 0) break;
    }
    ASSERT_GT(under.mWidth, 0) << "the tip covers no letter of the word";
    ASSERT_GT(under.mHeight, 0) << "the tip covers no letter of the word";
    const Kit::Point press(under.mX + under.mWidth / 2, under.mY + under.mHeight / 2);
    const Kit::Point far = press.mX - left > right - press.mX ? cellPoint(*b, word.startColumn, word.startRow)
                                                              : cellPoint(*b, word.endColumn, word.endRow);
    drag(*app, press, far);
    EXPECT_TRUE(word.found);
    EXPECT_EQ(b->getFoundCount(), 1);
    // The first find hides the tip and explains the pictures.
    EXPECT_EQ(tutorial->currentSequence(), 2);
    app->Shutdown();
}

} // namespace
