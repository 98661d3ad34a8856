// "Sample Workshop" on data/, played headless on the executable's wiring through the input queue:
// the fuse box's plain wire puzzle is turned into its solution (read from its configuration),
// closed half-way by the board's close button and reopened as it was left; its layout lines in
// the product log solve a copy of it. The alarm's mini-game wire puzzle is lost by its one bad
// click, starts over, shows its blinking solution as the hint and is skipped into place; with
// both puzzles done the level ends, and the statistics hold the alarm's line only. A second run
// skips the fuse box through the HUD; another presses the "?" in each close-up; another presses
// the alarm's skip while it charges.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_button.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::GameRunTest;

constexpr const char* kWorkshopLevel = "Sample Workshop";
constexpr const char* kFuseConfig = "levels/sample_workshop/fuse_box.xml";

class WorkshopRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startWorkshop() {
        auto app = startActiveAtTheMainMenu();
        enterLevelAlone(*app, kWorkshopLevel);
        return app;
    }
    static C2ISpyBoard* board(TbApp& app) { return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()); }

    // The cell turned a quarter `turns` times.
    static WirePuzzle::Cell turned(WirePuzzle::Cell cell, int turns) {
        for (int& wire : cell.wires)
            for (int i = 0; i < turns; ++i)
                wire = rotateWireType(wire & kWireTypeMask);
        return cell;
    }
    // Per cell, the quarter turns from the start layout to the configuration's "Solution" (both
    // colours turn together); -1 where none fits.
    static std::vector<int> solutionTurns(const WirePuzzle& puzzle) {
        std::vector<int> turns;
        for (std::size_t n = 0; n < puzzle.redInitial().size(); ++n) {
            int found = -1;
            for (int k = 0; k < 4 && found < 0; ++k)
                if (turned(puzzle.redInitial()[n], k).sameWires(puzzle.redSolution()[n]) &&
                    turned(puzzle.whiteInitial()[n], k).sameWires(puzzle.whiteSolution()[n]))
                    found = k;
            turns.push_back(found);
        }
        return turns;
    }
    static Kit::Point cellCentre(const WirePuzzle& puzzle, std::size_t index) {
        const int n = static_cast<int>(index);
        return {puzzle.gridX() + (n % puzzle.columns()) * puzzle.cellWidth() + puzzle.cellWidth() / 2,
                puzzle.gridY() + (n / puzzle.columns()) * puzzle.cellHeight() + puzzle.cellHeight() / 2};
    }
    // A click on the cell, then the quarter turn of both colours waited out.
    void turnCell(TbApp& app, const WirePuzzle& puzzle, std::size_t index) {
        click(app, cellCentre(puzzle, index));
        EXPECT_EQ(puzzle.redCells()[index].turning, 1);
        EXPECT_TRUE(stepUntil(
            app,
            [&] { return puzzle.redCells()[index].turning == 0 && puzzle.whiteCells()[index].turning == 0; },
            40));
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    void waitForReady(TbApp& app, C2ISpyBoard& b, Kit::Widget& button, const std::function<bool()>& ready) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return ready() && button.mVisible && b.animator().findSlide(&button) == nullptr; },
            3500));
    }
};

TEST_F(WorkshopRun, BothWirePuzzlesArePlayedAndTheLevelEnds) {
    auto app = startWorkshop();
    // --- 1. the factory's board with the two wire-puzzle sublocations ---
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Interface* scene = b->getInterface();
    ispy::Level* level = b->getLevel();
    ASSERT_NE(level, nullptr);
    auto* fuse = dynamic_cast<WirePuzzleSublocation*>(level->findSublocation("fuse_box"));
    auto* alarm = dynamic_cast<GameWirePuzzle::WirePuzzleSublocation*>(level->findSublocation("alarm"));
    ASSERT_NE(fuse, nullptr);
    ASSERT_NE(alarm, nullptr);
    tb_ispy::TaskShower* panel = b->taskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->countTasks(true), 2);
    const ispy::Flags& flags = level->getFlags();

    // --- 2. the fuse box: one turn, closed by the board, reopened as left, then solved ---
    click(*app, pointOn(level->findObject("fuse_box")));
    ASSERT_EQ(scene->topSublocation(), fuse);
    EXPECT_EQ(scene->getModalHandler(), static_cast<ispy::ModalInputHandler*>(fuse));
    const WirePuzzle& puzzle = *fuse->puzzle();
    ASSERT_TRUE(puzzle.hasSolution());
    EXPECT_NE(puzzle.finalEffect(), nullptr);
    std::vector<int> turns = solutionTurns(puzzle);
    std::size_t first = 0;
    while (first < turns.size() && turns[first] <= 0)
        ++first;
    ASSERT_LT(first, turns.size());
    turnCell(*app, puzzle, first);
    --turns[first];
    const WirePuzzle::Cell afterOneTurn = puzzle.redCells()[first];
    b->ButtonDepress(C2ISpyBoard::kButtonCloseSublocation);
    EXPECT_EQ(scene->topSublocation(), nullptr);
    EXPECT_EQ(scene->getModalHandler(), nullptr);
    click(*app, pointOn(level->findObject("fuse_box")));
    ASSERT_EQ(scene->topSublocation(), fuse);
    EXPECT_TRUE(puzzle.redCells()[first].sameWires(afterOneTurn));
    bool pictured = false;
    for (std::size_t n = 0; n < turns.size(); ++n) {
        ASSERT_GE(turns[n], 0) << n;
        for (int k = 0; k < turns[n]; ++k) {
            if (pictured) {
                turnCell(*app, puzzle, n);
                continue;
            }
            // Half-way through this turn, beside the glowing current of the first one.
            click(*app, cellCentre(puzzle, n));
            seconds(*app, 0.09f);
            ASSERT_EQ(puzzle.whiteCells()[n].turning, 1);
            compareFrame(*app, "workshop_wire_turning");
            ASSERT_TRUE(stepUntil(
                *app, [&] { return puzzle.whiteCells()[n].turning == 0; }, 40));
            pictured = true;
        }
    }
    for (std::size_t n = 0; n < turns.size(); ++n) {
        EXPECT_TRUE(puzzle.redCells()[n].sameWires(puzzle.redSolution()[n])) << n;
        EXPECT_TRUE(puzzle.whiteCells()[n].sameWires(puzzle.whiteSolution()[n])) << n;
    }
    // The winning lamp lights 0.5 s after the last turn has ended, and flashes.
    EXPECT_FALSE(puzzle.lamps()[0].lit);
    seconds(*app, 0.4f);
    EXPECT_FALSE(puzzle.lamps()[0].lit);
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return puzzle.lamps()[0].lit; }, 20));
    EXPECT_TRUE(puzzle.isWon());
    EXPECT_GT(puzzle.resultTimer(), 0.0f);
    EXPECT_FALSE(puzzle.lamps()[1].lit);
    // After complete_time the puzzle closes and "OnComplete" runs, once.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->topSublocation() == nullptr; }, 150));
    // The won box does not go without a sign: the green lamp over it lights in the scene (the
    // alarm's is still dark).
    EXPECT_FALSE(level->findLayer("fuse_box_lamp")->Visible);
    seconds(*app, 0.2f);
    EXPECT_TRUE(flags.checkCondition("fuses_fixed"));
    EXPECT_FALSE(level->findObject("fuse_box")->Active);
    seconds(*app, 0.5f);
    EXPECT_TRUE(level->findLayer("fuse_box_lamp")->Visible);
    EXPECT_FALSE(level->findLayer("alarm_lamp")->Visible);
    const std::string log = readFile("quendal.log");
    ASSERT_EQ(count(log, "redWires=\""), 1) << log;
    // The two lines pasted as "Solution" into a copy of the configuration solve it.
    const std::size_t red = log.find("redWires=\"");
    const std::size_t white = log.find("whiteWires=\"", red);
    const std::string redLine = log.substr(red, log.find('\n', red) - red);
    const std::string whiteLine = log.substr(white, log.find('\n', white) - white);
    std::string config = readFile(kFuseConfig);
    const std::size_t solution = config.find("<Solution ");
    ASSERT_NE(solution, std::string::npos);
    config.replace(solution, config.find("/>", solution) + 2 - solution,
                   "<Solution " + redLine + " " + whiteLine + "/>");
    std::ofstream("fuse_copy.xml") << config;
    WirePuzzle copy("fuse_copy.xml");
    ASSERT_TRUE(copy.hasSolution());
    copy.solve();
    for (int i = 0; i < 400 && !copy.isFinished(); ++i)
        copy.update(0.01f);
    EXPECT_TRUE(copy.isFinished());
    EXPECT_TRUE(copy.isWon());

    // --- 3. the alarm: lost by one click, started over, the hint, then skipped into place ---
    const int layoutsLogged = count(readFile("quendal.log"), "redWires=\"");
    click(*app, pointOn(level->findObject("alarm_panel")));
    ASSERT_EQ(scene->topSublocation(), alarm);
    const WirePuzzle& siren = *alarm->puzzle();
    (void)takePlays(*app);
    turnCell(*app, siren, 0);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return siren.lamps()[1].lit; }, 80));
    EXPECT_FALSE(siren.isWon());
    EXPECT_NE(siren.siren(), nullptr);
    EXPECT_TRUE(played(takePlays(*app), "wrong_click"));
    EXPECT_FALSE(flags.checkCondition("alarm_sounded"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->topSublocation() == nullptr; }, 200));
    seconds(*app, 0.2f);
    EXPECT_TRUE(flags.checkCondition("alarm_sounded"));
    // The close-up does not close without a word: a small hint says what happened.
    ASSERT_NE(b->getShower(), nullptr);
    EXPECT_NE(b->getShower()->getText().find("siren"), std::string::npos) << b->getShower()->getText();
    seconds(*app, 1.0f);
    compareFrame(*app, "workshop_siren_sounded");
    EXPECT_EQ(count(readFile("quendal.log"), "redWires=\""), layoutsLogged + 1);
    click(*app, pointOn(level->findObject("alarm_panel")));
    ASSERT_EQ(scene->topSublocation(), alarm);
    for (std::size_t n = 0; n < siren.redCells().size(); ++n)
        EXPECT_TRUE(siren.redCells()[n].sameWires(siren.redInitial()[n])) << n;
    EXPECT_FALSE(siren.lamps()[1].lit);

    HintButton* hint = b->findButtonById(C2ISpyBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    waitForReady(*app, *b, *hint, [&] { return hint->isReady(); });
    click(*app, screenCentre(*hint));
    WirePuzzleShowSolutionHint* blink = siren.runningHint();
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->blinkCount(), 4);
    EXPECT_FALSE(hint->isReady());
    int brightest = 0;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            if (siren.runningHint() != nullptr) brightest = std::max(brightest, siren.runningHint()->alpha());
            return siren.runningHint() == nullptr;
        },
        500));
    EXPECT_GT(brightest, 128);

    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    waitForReady(*app, *b, *skip, [&] { return skip->isReady(); });
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(alarm->mSkipped);
    EXPECT_EQ(siren.autoSolve(), 1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->topSublocation() == nullptr; }, 300));
    EXPECT_TRUE(siren.isWon());
    EXPECT_TRUE(siren.lamps()[0].lit);

    // --- 4. both flags: the last task completes and the level ends ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->isFinished(); }, 600));
    EXPECT_TRUE(flags.checkCondition("alarm_fixed & fuses_fixed"));
    EXPECT_TRUE(level->findLayer("alarm_lamp")->Visible);
    FourStateButton* cont = continueShown(*app, *b);
    continueToTheNextLevel(*app, cont, kWorkshopLevel);
    // The workshop's board, and with it the sublocations, are gone once the next level shows.
    const std::string statisticsFile = app->profiles->getFolder() + "statistics.xml";
    EXPECT_TRUE(stepUntil(
        *app, [&] { return readFile(statisticsFile).find("<Subloc ") != std::string::npos; }, 300));
    const std::string statistics = readFile(statisticsFile);
    EXPECT_EQ(count(statistics, "<Subloc name=\"alarm\" skipped=\"1\""), 1) << statistics;
    EXPECT_EQ(count(statistics, "<Subloc name=\"fuse_box\""), 0) << statistics;
    app->Shutdown();
}

TEST_F(WorkshopRun, TheHudSkipEndsTheFuseBoxOnTheNextFrame) {
    auto app = startWorkshop();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Level* level = b->getLevel();
    auto* fuse = dynamic_cast<WirePuzzleSublocation*>(level->findSublocation("fuse_box"));
    ASSERT_NE(fuse, nullptr);
    click(*app, pointOn(level->findObject("fuse_box")));
    ASSERT_EQ(b->getInterface()->topSublocation(), fuse);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    waitForReady(*app, *b, *skip, [&] { return skip->isReady(); });
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(fuse->puzzle()->isWon());
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(b->getInterface()->topSublocation(), nullptr);
    seconds(*app, 0.2f);
    EXPECT_TRUE(level->getFlags().checkCondition("fuses_fixed"));
    EXPECT_FALSE(level->findObject("fuse_box")->Active);
    app->Shutdown();
}

// The "?" in each close-up plays the close-up's own help; its tip leaves the close-up's cross,
// which it names, in sight and free to click.
TEST_F(WorkshopRun, EachCloseUpsHelpLeavesTheCrossItNamesInSight) {
    auto app = startWorkshop();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Interface* scene = b->getInterface();
    ispy::Level* level = b->getLevel();
    TbButton* close = nullptr;
    TbButton* help = nullptr;
    for (const std::unique_ptr<TbButton>& button : b->buttons()) {
        if (button->mId == C2ISpyBoard::kButtonCloseSublocation) close = button.get();
        if (button->mId == C2ISpyBoard::kButtonHelp) help = button.get();
    }
    ASSERT_TRUE(close != nullptr && help != nullptr);
    auto* player = dynamic_cast<TutorialSequence*>(b->help());
    ASSERT_NE(player, nullptr);
    for (const char* closeUp : {"fuse_box", "alarm"}) {
        SCOPED_TRACE(closeUp);
        const char* gate = std::string(closeUp) == "alarm" ? "alarm_panel" : "fuse_box";
        click(*app, pointOn(level->findObject(gate)));
        ASSERT_EQ(scene->topSublocation(), level->findSublocation(closeUp));
        waitForReady(*app, *b, *close, [] { return true; });
        click(*app, screenCentre(*help));
        ASSERT_TRUE(stepUntil(
            *app,
            [&] {
                return player->isRunning() && !player->holder().tips().empty() &&
                       player->holder().tips().back().frame != nullptr && !player->holder().isTyping();
            },
            300));
        EXPECT_EQ(player->sequenceName(player->currentSequence()), std::string(closeUp) + "_help");
        seconds(*app, 1.0f);
        const Kit::Widget& tip = *player->holder().tips().back().frame;
        const Kit::Point cross = close->GetAbsPos();
        EXPECT_TRUE(close->mVisible);
        const bool apart = tip.mX + tip.mWidth <= cross.mX || cross.mX + close->mWidth <= tip.mX ||
                           tip.mY + tip.mHeight <= cross.mY || cross.mY + close->mHeight <= tip.mY;
        EXPECT_TRUE(apart) << "the tip covers the cross";
        EXPECT_TRUE(clickThroughSequence(*app, b->help()));
        click(*app, screenCentre(*close));
        ASSERT_TRUE(stepUntil(
            *app, [&] { return scene->topSublocation() == nullptr; }, 300));
    }
    app->Shutdown();
}

// The alarm's skip pressed while it charges: the band at the top of the scene says that it is
// charging, and the puzzle stays open and unskipped. Charged, the same press skips it.
TEST_F(WorkshopRun, TheSkipPressedWhileItChargesSaysSo) {
    auto app = startWorkshop();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Interface* scene = b->getInterface();
    ispy::Level* level = b->getLevel();
    auto* alarm = dynamic_cast<GameWirePuzzle::WirePuzzleSublocation*>(level->findSublocation("alarm"));
    ASSERT_NE(alarm, nullptr);
    click(*app, pointOn(level->findObject("alarm_panel")));
    ASSERT_EQ(scene->topSublocation(), alarm);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    waitForReady(*app, *b, *skip, [] { return true; });
    ASSERT_FALSE(skip->isReady());
    ispy::SmallHintShower* band = b->getShower();
    ASSERT_NE(band, nullptr);
    const std::string charging = app->resolveText("SKIP_CHARGING");
    ASSERT_EQ(band->getText().find(charging), std::string::npos);
    click(*app, screenCentre(*skip));
    seconds(*app, 0.2f);
    // The band breaks its lines where they are full: the words are compared without the spaces.
    const auto words = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    EXPECT_NE(words(band->getText()).find(words(charging)), std::string::npos)
        << "the press said nothing: " << band->getText();
    EXPECT_FALSE(alarm->mSkipped);
    EXPECT_EQ(scene->topSublocation(), alarm);
    waitForReady(*app, *b, *skip, [&] { return skip->isReady(); });
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(alarm->mSkipped);
    app->Shutdown();
}

// The fuse box lost: the first cell of its bottom row leads the red current to the failing lamp;
// the close-up closes and a small hint says what happened, in the band at the top of the scene.
TEST_F(WorkshopRun, ALostFuseBoxClosesWithAWord) {
    auto app = startWorkshop();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ispy::Interface* scene = b->getInterface();
    ispy::Level* level = b->getLevel();
    auto* fuse = dynamic_cast<WirePuzzleSublocation*>(level->findSublocation("fuse_box"));
    ASSERT_NE(fuse, nullptr);
    click(*app, pointOn(level->findObject("fuse_box")));
    ASSERT_EQ(scene->topSublocation(), fuse);
    const WirePuzzle& puzzle = *fuse->puzzle();
    turnCell(*app, puzzle, static_cast<std::size_t>(puzzle.columns()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->topSublocation() == nullptr; }, 300));
    seconds(*app, 0.2f);
    EXPECT_TRUE(level->getFlags().checkCondition("fuses_sparked"));
    ASSERT_NE(b->getShower(), nullptr);
    EXPECT_NE(b->getShower()->getText().find("Sparks!"), std::string::npos) << b->getShower()->getText();
    seconds(*app, 1.0f);
    compareFrame(*app, "workshop_fuses_sparked");
    // The band goes up and leaves its tab at the top of the scene; a click on the tab opens it
    // again with the same word.
    auto* band = dynamic_cast<tb::TbSmallHintShower*>(b->getShower());
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return band->mState == tb::TbSmallHintShower::Hidden; }, 2000));
    EXPECT_FALSE(level->findLayer("fuse_box_lamp")->Visible);
    click(*app, 512, 6);
    EXPECT_TRUE(band->mState == tb::TbSmallHintShower::Opening || band->mState == tb::TbSmallHintShower::Open)
        << band->mState;
    EXPECT_NE(band->getText().find("Sparks!"), std::string::npos) << band->getText();
    app->Shutdown();
}

} // namespace
