// The garage of "Sample Rooms" on data/, played headless on the executable's wiring through the
// input queue: its door opens the traffic-jam room over the darkened corridor, two drags read
// from the loaded puzzle free the red car, the driver walks out in its place, the room fades out
// and runs its "OnComplete" once, and the guide's closing line ends the level. Then again, solved at
// once by the HUD skip: the room ignores input, the other cars fade, the driver walks after a
// second, and five seconds after the skip the rooms board ends the level. Solved by hand, the
// garage ends the level too; closed unsolved, it gives the corridor its skip button back, which
// then ends the level. A level ended by the garage closes with the guide's line. The "?" in the
// garage says how its cars move.

#include "tests/app/scripted_run.h"

#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/animated_image_graphic.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/interface.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "minigames/puzzles/movepuzzle/traffic_jam_sublocation.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/sublocation_fader.h"
#include "story/tutorial/tutorial_sequence.h"

#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using GameMovePuzzle::TrafficJamSubLocation;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

constexpr const char* kRoomsLevel = "Sample Rooms";

class TrafficJamRoomRun : public GameRunTest {
protected:
    // The game at the main menu, then "Sample Rooms" entered by name and shown.
    std::unique_ptr<TbApp> startRooms() {
        auto app = startActiveAtTheMainMenu();
        enterLevelAlone(*app, kRoomsLevel);
        return app;
    }
    static C2ISpySokobanRooms* rooms(TbApp& app) {
        return dynamic_cast<C2ISpySokobanRooms*>(app.getCurrentWidget());
    }
    // The garage door clicked; the room opened with its fade and the fade waited out.
    TrafficJamSubLocation* openGarage(TbApp& app) {
        C2ISpySokobanRooms* board = rooms(app);
        if (board == nullptr) return nullptr;
        ispy::Level* level = board->getInterface()->getCurrentLevel();
        auto* garage = dynamic_cast<TrafficJamSubLocation*>(level->findSublocation("garage"));
        if (garage == nullptr) return nullptr;
        click(app, pointOn(level->findObject("garage_door")));
        EXPECT_EQ(board->getInterface()->topSublocation(), garage);
        EXPECT_EQ(board->getInterface()->getModalHandler(), static_cast<ispy::ModalInputHandler*>(garage));
        EXPECT_EQ(garage->mFader->mState, ispy::SublocationFader::kFadingIn);
        EXPECT_TRUE(stepUntil(
            app, [&] { return garage->mFader->isIdle(); }, 200));
        return garage;
    }
    // The screen point of a cell's centre in the room, from the loaded puzzle.
    static Kit::Point cellPoint(const TrafficJamSubLocation& room, int column, int row) {
        const GameMovePuzzle::MovePuzzle& puzzle = *room.board();
        return {room.puzzleX() + puzzle.columnCentre(column), room.puzzleY() + puzzle.rowCentre(row)};
    }
    // The top-left cell a car covers (rows first), or (−1, −1).
    static std::pair<int, int> topLeftCell(const GameMovePuzzle::MovePuzzle& puzzle,
                                           const TrafficJam::Car* car) {
        for (int r = 0; r < puzzle.gridSize(); ++r)
            for (int c = 0; c < puzzle.gridSize(); ++c)
                if (puzzle.carAt(c, r) == car) return {c, r};
        return {-1, -1};
    }
    // The two drags read from the loaded puzzle: the car under the truck moves right, the truck
    // down out of the exit row. Whether the puzzle is solved.
    bool solveByHand(TbApp& app, TrafficJamSubLocation& garage) {
        GameMovePuzzle::MovePuzzle& puzzle = *garage.board();
        TrafficJam::Car* target = puzzle.targetCar();
        const int exitRow = puzzle.exitRow();
        TrafficJam::Car* truck = nullptr;
        for (int c = puzzle.exitColumn(); c < puzzle.gridSize() && truck == nullptr; ++c)
            if (puzzle.carAt(c, exitRow) != nullptr && puzzle.carAt(c, exitRow) != target)
                truck = puzzle.carAt(c, exitRow);
        if (truck == nullptr) return false;
        const auto [truckColumn, truckTop] = topLeftCell(puzzle, truck);
        const int truckNewTop = exitRow + 1;
        TrafficJam::Car* blocker = nullptr;
        for (int r = truckNewTop; r < truckNewTop + truck->extent + 1 && blocker == nullptr; ++r)
            blocker = puzzle.carAt(truckColumn, r);
        if (blocker == nullptr) return false;
        const auto [blockerColumn, blockerRow] = topLeftCell(puzzle, blocker);
        drag(app, cellPoint(garage, blockerColumn, blockerRow),
             cellPoint(garage, truckColumn + 1, blockerRow), 4);
        drag(app, cellPoint(garage, truckColumn, truckTop), cellPoint(garage, truckColumn, truckNewTop), 4);
        return puzzle.isSolved();
    }
    bool levelCompleted(TbApp& app) { return app.profiles->getActive()->isLevelCompleted(kRoomsLevel); }
};

TEST_F(TrafficJamRoomRun, TheGarageIsSolvedByTwoDragsAndTheDriverWalksOut) {
    auto app = startRooms();
    C2ISpySokobanRooms* board = rooms(*app);
    ASSERT_NE(board, nullptr);
    ispy::Interface* scene = board->getInterface();
    ispy::Level* level = scene->getCurrentLevel();
    ASSERT_NE(level, nullptr);

    // --- 1. the door opens the room over the darkened corridor ---
    TrafficJamSubLocation* garage = openGarage(*app);
    ASSERT_NE(garage, nullptr);
    GameMovePuzzle::MovePuzzle& puzzle = *garage->board();
    ASSERT_TRUE(puzzle.isLoaded());
    // Centred by its 600 × 400 yard.
    EXPECT_EQ(garage->puzzleX(), (1024 - 600) / 2);
    EXPECT_EQ(garage->puzzleY(), (768 - 400) / 2);
    ASSERT_NE(puzzle.characterAnimation(), nullptr);
    ASSERT_EQ(puzzle.namedObjects().size(), 1u);

    // --- 2. the drags: the car under the truck moves right, the truck down out of the exit row ---
    TrafficJam::Car* target = puzzle.targetCar();
    ASSERT_NE(target, nullptr);
    const int exitRow = puzzle.exitRow();
    TrafficJam::Car* truck = nullptr;
    for (int c = puzzle.exitColumn(); c < puzzle.gridSize() && truck == nullptr; ++c)
        if (puzzle.carAt(c, exitRow) != nullptr && puzzle.carAt(c, exitRow) != target)
            truck = puzzle.carAt(c, exitRow);
    ASSERT_NE(truck, nullptr);
    ASSERT_TRUE(truck->isVertical());
    const auto [truckColumn, truckTop] = topLeftCell(puzzle, truck);
    ASSERT_GE(truckTop, 0);
    const int truckLength = truck->extent + 1;
    // The truck must end below the exit row; the car in its way there moves right.
    const int truckNewTop = exitRow + 1;
    TrafficJam::Car* blocker = nullptr;
    for (int r = truckNewTop; r < truckNewTop + truckLength && blocker == nullptr; ++r)
        blocker = puzzle.carAt(truckColumn, r);
    ASSERT_NE(blocker, nullptr);
    ASSERT_FALSE(blocker->isVertical());
    const auto [blockerColumn, blockerRow] = topLeftCell(puzzle, blocker);
    (void)takePlays(*app);
    drag(*app, cellPoint(*garage, blockerColumn, blockerRow), cellPoint(*garage, truckColumn + 1, blockerRow),
         4);
    EXPECT_EQ(puzzle.carAt(truckColumn, blockerRow), nullptr);
    EXPECT_FALSE(puzzle.isSolved());
    drag(*app, cellPoint(*garage, truckColumn, truckTop), cellPoint(*garage, truckColumn, truckNewTop), 4);
    EXPECT_EQ(puzzle.carAt(truckColumn, exitRow), nullptr);
    ASSERT_TRUE(puzzle.isSolved());

    // --- 3. the driver walks out in the red car's place; the room fades out, then completes ---
    graphic::AnimatedImageGraphic* driver = puzzle.characterAnimation();
    const float driverStart = driver->getAbsoluteCenter().x;
    const float targetStart = target->getAbsoluteCenter().x;
    ASSERT_TRUE(stepUntil(
        *app, [&] { return garage->isCompleted(); }, 300));
    EXPECT_FLOAT_EQ(target->getAbsoluteCenter().x, targetStart);
    EXPECT_LT(driver->getAbsoluteCenter().x, driverStart - puzzle.cellSize());
    EXPECT_EQ(scene->topSublocation(), nullptr);
    EXPECT_FALSE(level->findLayer("garage_oil")->Visible);
    // "OnComplete" ran once; the garage was the level's only puzzle, so the level ends with the
    // guide's closing line over the corridor (TheGarageSolvedByHandEndsTheLevel clicks it
    // through), however long it stands.
    EXPECT_TRUE(level->getFlags().checkCondition("garage_cleared"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->dialogs() != nullptr && board->dialogs()->isShowing(); }, 300));
    seconds(*app, 1.0f);
    EXPECT_TRUE(level->getFlags().checkCondition("garage_cleared"));
    app->Shutdown();
}

TEST_F(TrafficJamRoomRun, TheHudSkipSolvesTheOpenGarageAtOnceAndTheLevelEnds) {
    auto app = startRooms();
    C2ISpySokobanRooms* board = rooms(*app);
    ASSERT_NE(board, nullptr);
    ispy::Interface* scene = board->getInterface();
    // The player looks round first: the corridor's skip has recharged when the garage opens.
    RechargeSkipButton* skip = board->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 800));
    TrafficJamSubLocation* garage = openGarage(*app);
    ASSERT_NE(garage, nullptr);
    GameMovePuzzle::MovePuzzle& puzzle = *garage->board();

    // --- 1. the HUD skip, offered with the room's own recharge (disabled until it has run) ---
    EXPECT_TRUE(skip->mDisabled);
    ASSERT_TRUE(stepUntil(
        *app,
        [&] { return skip->isReady() && !skip->mDisabled && board->animator().findSlide(skip) == nullptr; },
        800));
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(board->isRoomSkipped());
    EXPECT_EQ(garage->puzzleState(), GameMovePuzzle::MovePuzzle::kSkipCounting);
    EXPECT_TRUE(puzzle.isSolved());

    // --- 2. input to the room is ignored; the other cars fade; the driver walks after 1 s ---
    std::vector<TrafficJam::Car*> others;
    for (const TrafficJam::CarPtr& car : puzzle.cars())
        if (car.get() != puzzle.targetCar()) others.push_back(car.get());
    ASSERT_FALSE(others.empty());
    TrafficJam::Car* other = others.front();
    const int otherX = other->px;
    const int otherY = other->py;
    const Kit::Point at{garage->puzzleX() + other->px, garage->puzzleY() + other->py};
    drag(*app, at, {at.mX + puzzle.cellSize(), at.mY + puzzle.cellSize()}, 4);
    EXPECT_EQ(puzzle.heldCar(), nullptr);
    EXPECT_EQ(other->px, otherX);
    EXPECT_EQ(other->py, otherY);
    graphic::AnimatedImageGraphic* driver = puzzle.characterAnimation();
    ASSERT_NE(driver, nullptr);
    const float driverStart = driver->getAbsoluteCenter().x;
    seconds(*app, 1.1f);
    for (TrafficJam::Car* car : others)
        EXPECT_EQ(car->mColor.mAlpha, 0);
    seconds(*app, 0.5f);
    EXPECT_LT(driver->getAbsoluteCenter().x, driverStart);

    // --- 3. the room stays open until the skip state reads 2; then the level ends ---
    seconds(*app, 2.0f);
    EXPECT_EQ(scene->topSublocation(), garage);
    EXPECT_FALSE(board->hasHandedOver());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->hasHandedOver(); }, 300));
    EXPECT_EQ(garage->puzzleState(), GameMovePuzzle::MovePuzzle::kSkipOver);
    runUpdates(*app, [&] { return app->profiles->getActive()->isLevelCompleted(kRoomsLevel); });
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kRoomsLevel));
    app->Shutdown();
}

} // namespace

namespace {

// Solved by hand, the garage closes and the level ends by itself: nothing else is left to do in
// it. The corridor's skip button, which the garage took while it was open, is back meanwhile.
TEST_F(TrafficJamRoomRun, TheGarageSolvedByHandEndsTheLevel) {
    auto app = startRooms();
    C2ISpySokobanRooms* board = rooms(*app);
    ASSERT_NE(board, nullptr);
    TrafficJamSubLocation* garage = openGarage(*app);
    ASSERT_NE(garage, nullptr);
    ASSERT_TRUE(solveByHand(*app, *garage));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return garage->isCompleted(); }, 300));
    runUpdates(*app, [&] { return levelCompleted(*app); });
    EXPECT_TRUE(levelCompleted(*app));
    EXPECT_FALSE(board->isRoomSkipped());
    // The level does not end without a word: the guide's closing line, clicked through, then
    // the next level.
    const std::vector<std::string> lines = clickThroughDialog(*app, [&] {
        closeWaitingJournal(*app);
        return app->currentLevelName != kRoomsLevel;
    });
    EXPECT_EQ(lines, std::vector<std::string>{app->texts->getText("SAMPLE_ROOMS_DIALOG_END")});
    EXPECT_NE(app->currentLevelName, kRoomsLevel);
    app->Shutdown();
}

// The "?" with the garage open says how its cars move: the garage's own help, its spot over the
// grid of cars, its tip beside the grid; clicked through, the garage is played on.
TEST_F(TrafficJamRoomRun, TheHelpInTheGarageSaysTheCarsAreDragged) {
    auto app = startRooms();
    C2ISpySokobanRooms* board = rooms(*app);
    ASSERT_NE(board, nullptr);
    TrafficJamSubLocation* garage = openGarage(*app);
    ASSERT_NE(garage, nullptr);
    TbButton* help = nullptr;
    for (const std::unique_ptr<TbButton>& button : board->buttons())
        if (button->mId == C2ISpyBoard::kButtonHelp) help = button.get();
    ASSERT_NE(help, nullptr) << "the rooms have no \"?\"";
    ASSERT_TRUE(help->mVisible);
    click(*app, screenCentre(*help));
    auto* player = dynamic_cast<TutorialSequence*>(board->help());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return player->currentGroup() == 0 && !player->holder().tips().empty(); }, 200));
    EXPECT_EQ(player->sequenceName(player->currentSequence()), "garage_help");
    EXPECT_EQ(player->holder().tips().back().text, app->texts->getText("SAMPLE_ROOMS_HELP_CARS"));
    const Kit::Rect& spot = player->groups(player->currentSequence()).front()->spot;
    const GameMovePuzzle::MovePuzzle& puzzle = *garage->board();
    const Kit::Widget& tip = *player->holder().tips().back().frame;
    for (const auto& [column, row] :
         {std::pair{0, 0}, std::pair{puzzle.gridSize() - 1, puzzle.gridSize() - 1}}) {
        const Kit::Point cell = cellPoint(*garage, column, row);
        EXPECT_TRUE(spot.Contains(cell.mX, cell.mY)) << column << ", " << row;
        EXPECT_FALSE(Kit::Rect(tip.mX, tip.mY, tip.mWidth, tip.mHeight).Contains(cell.mX, cell.mY));
    }
    // The whole box shows, its border and its "Click to continue" too: on the screen and inside
    // every widget it is drawn in (each clips what it draws to its own rectangle).
    seconds(*app, 1.5f);
    const Kit::Point at = const_cast<Kit::Widget&>(tip).GetAbsPos();
    const Kit::Rect box(at.mX, at.mY, tip.mWidth, tip.mHeight);
    EXPECT_EQ(box.Intersection(Kit::Rect(0, 0, 1024, 768)), box)
        << box.mX << ", " << box.mY << " " << box.mWidth << " x " << box.mHeight;
    for (Kit::WidgetContainer* holder = tip.mParent; holder != nullptr && holder->mParent != nullptr;
         holder = holder->mParent) {
        auto* widget = dynamic_cast<Kit::Widget*>(holder);
        if (widget == nullptr) continue;
        const Kit::Point from = widget->GetAbsPos();
        const Kit::Rect clip(from.mX, from.mY, widget->mWidth, widget->mHeight);
        EXPECT_EQ(box.Intersection(clip), box) << "cut by a holder at " << clip.mX << ", " << clip.mY << " "
                                               << clip.mWidth << " x " << clip.mHeight;
    }
    EXPECT_TRUE(clickThroughSequence(*app, board->help()));
    EXPECT_EQ(board->getInterface()->topSublocation(), garage);
    ASSERT_TRUE(solveByHand(*app, *garage));
    app->Shutdown();
}

// The garage closed by the close-up's close button, unsolved: the skip button it took comes
// back to the corridor with the corridor's recharge, and there it ends the level (recharge
// mode). A skip during the driver's walk-out, after solving by hand, ends it too.
TEST_F(TrafficJamRoomRun, TheCorridorGetsItsSkipBackAndAPressEndsTheLevel) {
    auto app = startRooms();
    C2ISpySokobanRooms* board = rooms(*app);
    ASSERT_NE(board, nullptr);
    RechargeSkipButton* skip = board->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady(); }, 800));
    const float corridorRecharge = skip->getRechargeTime();
    TrafficJamSubLocation* garage = openGarage(*app);
    ASSERT_NE(garage, nullptr);
    // The close-up's close button (HUD button 13) leaves the garage unsolved.
    TbButton* close = nullptr;
    for (const std::unique_ptr<TbButton>& button : board->buttons())
        if (button->mId == C2ISpyBoard::kButtonCloseSublocation) close = button.get();
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return close->mVisible && board->animator().findSlide(close) == nullptr; }, 300));
    click(*app, screenCentre(*close));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->getInterface()->getModalHandler() == nullptr; }, 300));
    EXPECT_FALSE(garage->isCompleted());
    ASSERT_TRUE(stepUntil(
        *app,
        [&] { return skip->mVisible && skip->isReady() && board->animator().findSlide(skip) == nullptr; },
        800));
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), corridorRecharge);
    click(*app, screenCentre(*skip));
    runUpdates(*app, [&] { return levelCompleted(*app); });
    EXPECT_TRUE(levelCompleted(*app));
    app->Shutdown();
}

} // namespace
