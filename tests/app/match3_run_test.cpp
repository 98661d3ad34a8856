// The match-3 boards in the game: the factory's creators on the executable's wiring, and
// "Sample Match3" of data/ played headless through the input queue to its end, to its clock's end,
// and to the shuffle tip of a minute without a shuffle.

#include "tests/app/screen_check.h"
#include "tests/app/scripted_run.h"

#include "boards/level_finished_effect.h"
#include "boards/minigame_interface_hint.h"
#include "effects/four_state_button.h"
#include "effects/graphic.h"
#include "effects/text_graphics.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_factory2.h"
#include "game/texts.h"
#include "minigames/tiles/hud/interface_items.h"
#include "minigames/tiles/hud/interface_score.h"
#include "minigames/tiles/hud/interface_timer.h"
#include "minigames/tiles/hud/minigames_buttons.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include "base/mersenne_twister.h"
#include "platform/crt_random.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using tbapp_test::GameRunTest;

const std::string kSampleFile = "minigames/match3/sample_many.xml";

class Match3Factory : public GameRunTest {};

TEST_F(Match3Factory, Match3ManyAndTheBaseFactorysMatch3BuildTheMatch3Boards) {
    writeFile("m3_levels.xml", "<Level name=\"Many\" type=\"Match3Many\" xml_cfg_path=\"" + kSampleFile +
                                   "\" />\n<Level name=\"Plain\" type=\"Match3\" xml_cfg_path=\"" +
                                   kSampleFile + "\" />");
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    // The game's own factory has no row for "Match3Many" and falls back to the base slots.
    auto game = std::make_unique<LevelFactory2>(app.get(), "m3_levels.xml");
    std::unique_ptr<BoardInterface> many = game->createLevel("Many");
    auto* manyBoard = dynamic_cast<GameMatch3::Match3ManyBoard*>(many.get());
    ASSERT_NE(manyBoard, nullptr);
    EXPECT_TRUE(manyBoard->isLoaded());
    EXPECT_EQ(manyBoard->levelRecord().xml_cfg_path, kSampleFile);
    EXPECT_EQ(manyBoard->levelName(), "Many");
    EXPECT_NE(manyBoard->getEndPlaces(), nullptr);
    EXPECT_EQ(manyBoard->interfaceFile(), "interface/minigames.xml");
    LevelFactory base(app.get(), "m3_levels.xml");
    std::unique_ptr<BoardInterface> plain = base.createLevel("Plain");
    auto* plainBoard = dynamic_cast<GameMatch3::Match3Board*>(plain.get());
    ASSERT_NE(plainBoard, nullptr);
    EXPECT_EQ(dynamic_cast<GameMatch3::Match3ManyBoard*>(plain.get()), nullptr);
    EXPECT_TRUE(plainBoard->isLoaded());
    EXPECT_EQ(plainBoard->interfaceFile(), "interface/minigames.xml");
    many.reset();
    plain.reset();
    app->Shutdown();
}

using GameMatch3::Match3ManyBoard;

class Match3Run : public GameRunTest {
protected:
    // The game at the main menu, then "Sample Match3" entered by name and shown.
    std::unique_ptr<TbApp> startSample() {
        auto app = startActiveAtTheMainMenu();
        // The next level on the chain is not built ahead: its board's load would draw from the
        // shared generators on the loading thread while this run plays from its seeds.
        app->nextLevelPreload = false;
        // Both generators seeded here: the grid, the refills and the pieces' places follow.
        Kit::SeedRand(3);
        platform::SRand(3);
        app->goToLevel(kLevel, 0);
        EXPECT_TRUE(waitUntilShown(*app));
        return app;
    }
    // The fixture's wait for a shown level, for a board without scene: the board of the level
    // is current and nothing of the level change is left over it.
    static bool waitUntilShown(TbApp& app) {
        return stepUntilShown(app, kLevel, [&] { return board(app) != nullptr; });
    }
    static Match3ManyBoard* board(TbApp& app) {
        return dynamic_cast<Match3ManyBoard*>(app.getCurrentWidget());
    }

    static bool atRest(const Match3ManyBoard& b) {
        return b.getFalling()->fallingCount() == 0 && b.getRemover()->empty() &&
               !b.getSwapper()->isRunning() && !b.getShuffle()->active;
    }
    // The player's own search: the first neighbour pair, column by column, whose exchange makes a
    // run, preferring runs of a type whose place still has room.
    static bool findSwap(const Match3ManyBoard& b, int& ax, int& ay, int& bx, int& by) {
        GameMatch3::Match3Grid& cells = *b.getGrid();
        bool found = false;
        const auto tryPair = [&](int x0, int y0, int x1, int y1) {
            const std::vector<GameMatch3::Match3Element*> runs = cells.matchesAfterExchange(x0, y0, x1, y1);
            if (runs.empty()) return false;
            bool useful = false;
            for (const GameMatch3::Match3Element* e : runs)
                useful = useful || b.getEndPlaces()->hasRoom(e->type);
            if (useful || !found) {
                ax = x0;
                ay = y0;
                bx = x1;
                by = y1;
                found = true;
            }
            return useful;
        };
        for (int x = 0; x < cells.width; ++x)
            for (int y = 0; y < cells.height; ++y)
                if ((x + 1 < cells.width && tryPair(x, y, x + 1, y)) ||
                    (y + 1 < cells.height && tryPair(x, y, x, y + 1)))
                    return true;
        return found;
    }
    // The screen point of a cell's centre, from the board's geometry.
    static Kit::Point cellPoint(const Match3ManyBoard& b, int column, int row) {
        const Vec2f at = b.getGridDrawer()->geometry.cellCenter(column, row);
        return {static_cast<int>(at.x), static_cast<int>(at.y)};
    }
    // The shuffle button's middle.
    static Kit::Point shufflePoint(const Match3ManyBoard& b) {
        const MinigameInterfaceHint* hint = b.minigameHint();
        return {MinigameInterfaceHint::kLeft + hint->normalImage.getWidth() / 2,
                MinigameInterfaceHint::kTop + hint->normalImage.getHeight() / 2};
    }
    // The shuffle button pressed: a click on its middle through the input queue.
    void pressShuffle(TbApp& app, Match3ManyBoard& b) { click(app, shufflePoint(b)); }
    // A running help is clicked through; true when one ran.
    bool passHelp(TbApp& app, Match3ManyBoard& b) {
        if (b.help() == nullptr || !b.help()->isRunning()) return false;
        EXPECT_TRUE(clickThroughSequence(app, b.help()));
        return true;
    }
    // One swap by two clicks once the grid rests; the grid thrown away when no swap is left.
    // False when nothing could be done.
    bool playOneSwap(TbApp& app, Match3ManyBoard& b) {
        if (!stepUntil(
                app, [&] { return passHelp(app, b) || atRest(b) || b.isCompletionStarted(); }, 1000))
            return false;
        if (b.isCompletionStarted() || !atRest(b)) return true;
        int ax = 0, ay = 0, bx = 0, by = 0;
        if (!findSwap(b, ax, ay, bx, by)) {
            pressShuffle(app, b);
            return b.getShuffle()->active;
        }
        click(app, cellPoint(b, ax, ay));
        click(app, cellPoint(b, bx, by));
        return b.getSwapper()->isRunning();
    }
    static std::string digits(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%.7d", value);
        return text;
    }

    static constexpr const char* kLevel = "Sample Match3";
};

TEST_F(Match3Run, TheSampleIsPlayedToItsEndThenWonByTheCheatKey) {
    auto app = startSample();
    // --- 1. the factory's board, full and without a run; clock, counter and score ---
    Match3ManyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getMinigameKind(), "Match3");
    const GameMatch3::Match3Grid& grid = *b->getGrid();
    for (int x = 0; x < grid.width; ++x)
        EXPECT_EQ(grid.countInColumn(x), grid.height) << x;
    EXPECT_TRUE(grid.collectMatches().empty());
    drawFrame(*app);
    EXPECT_EQ(b->getClock()->digits(), "03:00");
    EXPECT_EQ(b->getItems()->text(), "00/30");
    // The goal, written above the grid: how to play and what wins.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), app->texts->getText("SAMPLE_MATCH3_GOAL"));
    const int startScore = app->profiles->getActive()->score;
    ASSERT_NE(b->getScore()->getScoreText(), nullptr);
    EXPECT_EQ(b->getScore()->getScoreText()->getText(), digits(startScore));
    // The journal that covered the load closes over the board before the first picture.
    ASSERT_TRUE(stepUntilJournalGone(*app));
    compareFrame(*app, "match3_start");

    // --- 2. swaps by two clicks: scores of n × 100, "+N" texts, places filling, the first piece ---
    int lastScore = b->getScore()->scoreValue;
    int lastFilled = 0;
    bool sawText = false;
    for (int move = 0; move < 20 && b->getKeyPieces()->releasedPieces.empty(); ++move) {
        ASSERT_TRUE(playOneSwap(*app, *b));
        ASSERT_TRUE(stepUntil(
            *app, [&] { return !b->getSwapper()->isRunning(); }, 100));
        sawText = sawText || !b->getScore()->getPointTexts().empty();
        ASSERT_TRUE(stepUntil(
            *app, [&] { return atRest(*b) || b->help()->isRunning(); }, 1000));
        const int gained = b->getScore()->scoreValue - lastScore;
        EXPECT_EQ(gained % 100, 0);
        lastScore = b->getScore()->scoreValue;
        EXPECT_GE(b->getEndPlaces()->totalFilled(), lastFilled);
        lastFilled = b->getEndPlaces()->totalFilled();
    }
    EXPECT_TRUE(sawText);
    EXPECT_GT(lastScore, startScore);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(b->getItems()->itemsDone, b->getEndPlaces()->totalFilled());
    ASSERT_FALSE(b->getKeyPieces()->releasedPieces.empty());
    // "FirstPart" comes once the piece rests; the clock stands while it shows.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->help()->isRunning(); }, 300));
    EXPECT_EQ(b->help()->currentName(), "FirstPart");
    // Its spot and its arrow are on the gem that holds the piece, wherever the piece came.
    {
        const auto* player = dynamic_cast<const TutorialSequence*>(b->help());
        ASSERT_NE(player, nullptr);
        std::optional<Vec2f> gem;
        for (int x = 0; x < b->getGrid()->width; ++x)
            for (int y = 0; y < b->getGrid()->height; ++y)
                if (const auto* e = b->getGrid()->getCell(x, y); e != nullptr && e->keyPiece != nullptr)
                    gem = b->getGridDrawer()->geometry.cellCenter(x, y);
        ASSERT_TRUE(gem.has_value());
        const ToolTipFrames& group = *player->groups(player->currentSequence())[0];
        const int gx = static_cast<int>(gem->x);
        const int gy = static_cast<int>(gem->y);
        EXPECT_TRUE(group.spot.Contains(gx, gy)) << gx << "," << gy;
        ASSERT_FALSE(group.frames.empty());
        EXPECT_EQ(group.frames.front()->x, gx);
        EXPECT_LE(std::abs(group.frames.front()->y - gy), b->getGridDrawer()->geometry.cellHeight / 2);
    }
    const float elapsed = b->getClock()->elapsedSeconds;
    seconds(*app, 0.5f);
    EXPECT_FLOAT_EQ(b->getClock()->elapsedSeconds, elapsed);
    compareFrame(*app, "match3_first_part");
    EXPECT_TRUE(clickThroughSequence(*app, b->help()));
    seconds(*app, 0.5f);
    EXPECT_GT(b->getClock()->elapsedSeconds, elapsed);

    // --- 3. the shuffle: refused while elements fall, accepted when the board is idle ---
    MinigameInterfaceHint* hint = b->minigameHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->usesLeft, 3);
    for (int move = 0; move < 20 && b->getFalling()->fallingCount() == 0; ++move) {
        ASSERT_TRUE(playOneSwap(*app, *b));
        stepUntil(
            *app, [&] { return b->getFalling()->fallingCount() > 0 || atRest(*b); }, 200);
    }
    ASSERT_GT(b->getFalling()->fallingCount(), 0);
    pressShuffle(*app, *b);
    EXPECT_EQ(hint->usesLeft, 3);
    EXPECT_FALSE(b->getShuffle()->active);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return passHelp(*app, *b) || atRest(*b); }, 1000))
        << "falling " << b->getFalling()->fallingCount() << " removing " << !b->getRemover()->empty()
        << " swap " << b->getSwapper()->isRunning() << " shuffle " << b->getShuffle()->active << " completed "
        << b->isCompletionStarted() << " interact " << b->canInteract() << " filled "
        << b->getEndPlaces()->totalFilled();
    ASSERT_TRUE(atRest(*b));
    pressShuffle(*app, *b);
    EXPECT_EQ(hint->usesLeft, 2);
    EXPECT_TRUE(b->getShuffle()->active);
    EXPECT_EQ(b->getGrid()->countInColumn(0), 0);
    EXPECT_EQ(b->stats().params.at(BaseBoard::kStatHintsUsed).value, 1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return atRest(*b); }, 500));
    EXPECT_EQ(b->getGrid()->countInColumn(0), b->getGrid()->height);
    EXPECT_FALSE(hint->usedUp);

    // --- 4. every place full: the win, the banner, the end pictures, the closing dialog ---
    (void)takePlays(*app);
    for (int move = 0; move < 400 && !b->isCompletionStarted(); ++move)
        ASSERT_TRUE(playOneSwap(*app, *b)) << move;
    ASSERT_TRUE(b->isCompletionStarted());
    EXPECT_TRUE(b->getEndPlaces()->allFull());
    EXPECT_TRUE(played(takePlays(*app), "level_win"));
    ASSERT_NE(b->levelFinishedEffect(), nullptr);
    EXPECT_TRUE(b->levelFinishedEffect()->isStarted());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->endPicturesShown(); }, 1500));
    for (const auto& text : b->getScore()->getPointTexts())
        EXPECT_TRUE(text->effectorsFinished());
    seconds(*app, 0.6f);
    compareFrame(*app, "match3_end_picture");
    ShowingPictures* pictures = b->getEndPictures();
    click(*app, 400, 300);
    EXPECT_EQ(pictures->currentIndex(), 1);
    seconds(*app, 0.6f);
    // The click after the last picture plays the level's closing dialog.
    click(*app, 400, 300);
    EXPECT_TRUE(pictures->isFinished());
    ASSERT_NE(b->dialogs(), nullptr);
    EXPECT_EQ(b->dialogs()->dialogName(b->dialogs()->currentDialog()), "Sample Match3_END");
    // The panels are drawn over the dialog's background and its bubble: the guide's bubble
    // stands over the grid, clear of both (their rectangles in the interface picture).
    seconds(*app, 1.5f);
    const auto* sequence = dynamic_cast<const DialogSequence*>(b->dialogs());
    ASSERT_NE(sequence, nullptr);
    ASSERT_FALSE(sequence->bubbles().empty());
    const Kit::Rect bubble = sequence->bubbles().back()->GetRect();
    for (const Kit::Rect& panel : {Kit::Rect(0, 408, 294, 205), Kit::Rect(770, 156, 247, 456)}) {
        const Kit::Rect common = bubble.Intersection(panel);
        EXPECT_TRUE(common.mWidth <= 0 || common.mHeight <= 0)
            << bubble.mX << "," << bubble.mY << " " << bubble.mWidth << "x" << bubble.mHeight;
    }
    compareFrame(*app, "match3_end_dialog");
    const std::vector<std::string> lines =
        clickThroughDialog(*app, [&] { return app->currentLevelName != kLevel; });
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kLevel));
    // The story chain goes on: the board (which writes its statistics line as it goes) leaves
    // once the next level is shown.
    const LevelRecord* sample = app->getLevelFactory()->findLevel(kLevel);
    ASSERT_NE(sample, nullptr);
    if (!sample->level_after.empty()) {
        ASSERT_TRUE(stepUntilShown(*app, sample->level_after));
    }
    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t end =
        statistics.find("<LevelEnd ", statistics.find(std::string("name=\"") + kLevel + "\""));
    ASSERT_NE(end, std::string::npos) << statistics;
    const std::string record = statistics.substr(end, statistics.find('\n', end) - end);
    EXPECT_NE(record.find("result=\"1\""), std::string::npos) << record;
    EXPECT_NE(record.find("time_left=\""), std::string::npos) << record;
    EXPECT_NE(record.find("hints_used=\"1\""), std::string::npos) << record;

    // --- 5. again, won by the cheat key: the grid stops with the places part full ---
    app->goToLevel(kLevel, 0);
    ASSERT_TRUE(waitUntilShown(*app));
    ASSERT_TRUE(stepUntilJournalGone(*app));
    b = board(*app);
    ASSERT_NE(b, nullptr);
    app->cheatWord = 1;
    windows().InjectKeyPress(platform::VK_TAB);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_TRUE(b->isCompletionStarted());
    EXPECT_FALSE(b->getEndPlaces()->allFull());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->endPicturesShown(); }, 1500));
    for (int i = 0; i < 2; ++i) {
        seconds(*app, 0.6f);
        click(*app, 400, 300);
    }
    EXPECT_TRUE(b->getEndPictures()->isFinished());
    EXPECT_FALSE(clickThroughDialog(*app, [&] { return app->currentLevelName != kLevel; }).empty());
    app->Shutdown();
}

// A minute of play without a shuffle brings the tip on the shuffle button. Its box leaves the
// score and the items counter beside the button in sight, and it offers fresh gems without
// claiming that the grid has no match left: the board never looks for one.
// The board swaps on two clicks and takes no drag (the juicer next door swaps on a drag), so
// what the player reads says how: the goal over the grid and the help the "?" shows. A drag from
// a gem to its neighbour swaps nothing; its press is a first click, and the click on the
// neighbour then swaps.
TEST_F(Match3Run, TheGoalAndTheHelpSayHowToSwapAndADragSwapsNothing) {
    auto app = startSample();
    Match3ManyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilJournalGone(*app));
    const auto saysHowToSwap = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text.find("click") != std::string::npos && text.find("beside") != std::string::npos;
    };
    EXPECT_TRUE(saysHowToSwap(b->goalText())) << b->goalText();
    ASSERT_NE(b->getButtons(), nullptr);
    FourStateButton* question = b->getButtons()->getHelpButton();
    ASSERT_NE(question, nullptr);
    click(*app, screenCentre(*question));
    const auto* help = dynamic_cast<const TutorialSequence*>(b->help());
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(waitUntil(*app, [&] { return help->isRunning() && help->currentGroup() == 0; }));
    const auto& groups = help->groups(help->currentSequence());
    ASSERT_FALSE(groups.empty());
    ASSERT_FALSE(groups.front()->frames.empty());
    EXPECT_TRUE(saysHowToSwap(groups.front()->frames.front()->text)) << groups.front()->frames.front()->text;
    ASSERT_TRUE(clickThroughSequence(*app, b->help()));
    ASSERT_TRUE(waitUntil(*app, [&] { return atRest(*b); }));

    int ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(findSwap(*b, ax, ay, bx, by));
    const GameMatch3::Match3Element* first = b->getGrid()->getCell(ax, ay);
    drag(*app, cellPoint(*b, ax, ay), cellPoint(*b, bx, by));
    seconds(*app, 0.5f);
    EXPECT_FALSE(b->getSwapper()->isRunning());
    EXPECT_EQ(b->getGrid()->getCell(ax, ay), first) << "the drag swapped";
    click(*app, cellPoint(*b, bx, by));
    EXPECT_TRUE(b->getSwapper()->isRunning()) << "the click on the neighbour did not swap";
}

TEST_F(Match3Run, TheShuffleTipLeavesTheScoreAndTheCounterInSight) {
    auto app = startSample();
    Match3ManyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilJournalGone(*app));
    const auto* player = dynamic_cast<const TutorialSequence*>(b->help());
    ASSERT_NE(player, nullptr);
    const auto shuffleTip = [&] { return player->isRunning() && b->help()->currentName() == "Shuffle"; };
    // The first piece's help, should it come on the way, is clicked through.
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            if (!shuffleTip() && player->isRunning()) (void)clickThroughSequence(*app, b->help());
            return shuffleTip();
        },
        7000));
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            auto& tips = const_cast<TutorialSequence*>(player)->holder();
            return !tips.tips().empty() && tips.tips().back().frame != nullptr && !tips.isTyping();
        },
        300));
    // At rest, the box and its arrow as the screen walk judges them: on the screen, beside the
    // spot, pointing into it.
    tbapp_test::ScreenCheck check;
    std::vector<std::string> faults;
    for (int i = 0; i < tbapp_test::ScreenCheck::kRestUpdates + 10; ++i) {
        tbapp_test::stepGame(*app, i);
        for (std::string& fault : check.look(*app))
            faults.push_back(std::move(fault));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    const ToolTipRequest& tip = const_cast<TutorialSequence*>(player)->holder().tips().back();
    EXPECT_EQ(tip.text.find("No match"), std::string::npos) << tip.text;
    const Kit::Rect box(tip.frame->mX, tip.frame->mY, tip.frame->mWidth, tip.frame->mHeight);
    const auto apart = [&](const Kit::Rect& r) {
        return r.mX + r.mWidth <= box.mX || box.mX + box.mWidth <= r.mX || r.mY + r.mHeight <= box.mY ||
               box.mY + box.mHeight <= r.mY;
    };
    ASSERT_NE(b->getScore()->getScoreText(), nullptr);
    ASSERT_NE(b->getItems()->getItemsText(), nullptr);
    EXPECT_TRUE(apart(b->getScore()->getScoreText()->getScreenRect())) << "the tip covers the score";
    EXPECT_TRUE(apart(b->getItems()->getItemsText()->getScreenRect()))
        << "the tip covers the counter " << b->getItems()->text();
    EXPECT_TRUE(clickThroughSequence(*app, b->help()));
    app->Shutdown();
}

// The clock running out, as a player who does not play sees it: the sample's file in the run's
// copy of data/ gives 2 s. At 00:00 "level_failed" plays and the help "TimeUp" says so over the
// clock, naming where the player goes; the grid takes no more swaps, and the one click that
// closes the help leaves the level for the main menu, uncompleted, its statistics line saying
// the time ran out.
TEST_F(Match3Run, TheClockRunningOutLosesTheLevel) {
    std::string file = readFile(kSampleFile);
    const std::size_t at = file.find("<leveltime time=\"180\"/>");
    ASSERT_NE(at, std::string::npos);
    file.replace(at, std::string("<leveltime time=\"180\"/>").size(), "<leveltime time=\"2\"/>");
    writeFile(kSampleFile, file);
    auto app = startSample();
    Match3ManyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilJournalGone(*app));
    (void)takePlays(*app);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->isFailed(); }, 600));
    EXPECT_TRUE(played(takePlays(*app), "level_failed"));
    drawFrame(*app);
    EXPECT_EQ(b->getClock()->digits(), "00:00");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->help()->isRunning(); }, 100));
    EXPECT_EQ(b->help()->currentName(), "TimeUp");
    // Its box stands on screen right of the clock, whose digits stay inside the dial.
    seconds(*app, 1.0f);
    compareFrame(*app, "match3_time_up");
    EXPECT_NE(app->texts->getText("SAMPLE_MATCH3_HELP_TIME_UP").find("main menu"), std::string::npos);
    // The grid stands still, its score with it, while the help is up.
    const int score = b->getScore()->scoreValue;
    std::vector<const GameMatch3::Match3Element*> cells;
    for (int x = 0; x < b->getGrid()->width; ++x)
        for (int y = 0; y < b->getGrid()->height; ++y)
            cells.push_back(b->getGrid()->getCell(x, y));
    seconds(*app, 1.0f);
    std::size_t i = 0;
    for (int x = 0; x < b->getGrid()->width; ++x)
        for (int y = 0; y < b->getGrid()->height; ++y)
            EXPECT_EQ(b->getGrid()->getCell(x, y), cells[i++]);
    EXPECT_EQ(b->getScore()->scoreValue, score);
    // One click closes the help and leaves the level (the board goes with it): uncompleted.
    const auto* help = dynamic_cast<const TutorialSequence*>(b->help());
    ASSERT_NE(help, nullptr);
    const Kit::Rect spot = help->groups(help->currentSequence())[0]->spot;
    click(*app, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
    runUpdates(
        *app, [&] { return app->currentLevelName != kLevel && board(*app) == nullptr; }, 3000);
    EXPECT_EQ(app->currentLevelName, "Main Menu");
    EXPECT_FALSE(app->profiles->getActive()->isLevelCompleted(kLevel));
    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t end =
        statistics.find("<LevelEnd ", statistics.find(std::string("name=\"") + kLevel + "\""));
    ASSERT_NE(end, std::string::npos) << statistics;
    const std::string record = statistics.substr(end, statistics.find('\n', end) - end);
    EXPECT_NE(record.find("result=\"2\""), std::string::npos) << record;
    app->Shutdown();
}

} // namespace
