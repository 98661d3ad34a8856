// The traffic-jam model on small "Parking" elements: refused grids, loading, drag limits, the
// drag itself, the release with its sounds and button rule, cursors, the solution check and the
// exit drive.

#include "minigames/puzzles/movepuzzle/traffic_jam.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A 6 × 6 grid at (0, 0), 40-pixel cells: the centre of column or row n is 40n + 20.
constexpr int kJamCell = 40;
int centre(int n) {
    return n * kJamCell + kJamCell / 2;
}

std::string jamParking(const std::string& cars, const std::string& extra = "exit_x=\"0\" exit_y=\"2\"") {
    return "<Parking size=\"6\" x=\"0\" y=\"0\" w=\"240\" h=\"240\" " + extra + ">" + cars + "</Parking>";
}

// A car of `length` cells at (x, y); images are one cell high and `length` cells long (one cell
// for a car shorter than that), the pivot in the middle of the first cell.
std::string car(int x, int y, int angle, int length, const std::string& extra = "") {
    return "<Car path=\"tj/car" + std::to_string(std::max(length, 1)) +
           ".png\" ox=\"20\" oy=\"20\" angle=\"" + std::to_string(angle) + "\" length=\"" +
           std::to_string(length) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" " +
           extra + "/>";
}

class TrafficJamTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        for (int length = 1; length <= 3; ++length)
            interface_test::writePng(
                "tj/car" + std::to_string(length) + ".png", length * kJamCell, kJamCell,
                std::vector<std::uint32_t>(static_cast<std::size_t>(length) * kJamCell * kJamCell,
                                           0xFF2040C0u));
    }
    bool load(TrafficJam& model, const std::string& xml) {
        const bool loaded = model.load(element(xml, "Parking"));
        (void)mApp->takeSounds();
        mApp->mCursors.clear();
        return loaded;
    }
    std::vector<int> takeCursors() {
        std::vector<int> out;
        out.swap(mApp->mCursors);
        return out;
    }
};

TEST_F(TrafficJamTest, RefusesGridsThatCannotBePlayed) {
    struct Case {
        const char* what;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"size 0",
         "<Parking size=\"0\" x=\"0\" y=\"0\" w=\"240\" h=\"240\">" + car(0, 0, 0, 1) + "</Parking>"},
        {"size above 64",
         "<Parking size=\"65\" x=\"0\" y=\"0\" w=\"6500\" h=\"6500\">" + car(0, 0, 0, 1) + "</Parking>"},
        {"cell below 1",
         "<Parking size=\"6\" x=\"0\" y=\"0\" w=\"5\" h=\"240\">" + car(0, 0, 0, 1) + "</Parking>"},
        {"exit column outside", jamParking(car(0, 0, 0, 1), "exit_x=\"6\" exit_y=\"2\"")},
        {"exit row outside", jamParking(car(0, 0, 0, 1), "exit_x=\"0\" exit_y=\"-1\"")},
        {"rectangle far out",
         "<Parking size=\"6\" x=\"99999999\" y=\"0\" w=\"240\" h=\"240\">" + car(0, 0, 0, 1) + "</Parking>"},
        {"no Parking", "<Other/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        data_test::DataLogCapture log;
        EXPECT_FALSE(load(model, c.xml));
        // One refusal line, naming the level file also when the element is missing.
        std::vector<std::string> refusals;
        for (const std::string& line : log.Lines())
            if (line.find("refused") != std::string::npos && line.find("Parking") != std::string::npos)
                refusals.push_back(line);
        ASSERT_EQ(refusals.size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_NE(refusals[0].find("traffic jam file \"test.xml\""), std::string::npos) << refusals[0];
        EXPECT_FALSE(model.isLoaded());
        EXPECT_TRUE(model.cars().empty());
        model.mouseDown(1, 20, 20);
        model.mouseDrag(60, 20);
        model.mouseUp(1);
        model.checkSolved();
        EXPECT_EQ(model.dragButton(), 0);
        EXPECT_EQ(model.heldCar(), nullptr);
        EXPECT_FALSE(model.isSolved());
        EXPECT_FALSE(model.isExitFinished());
        EXPECT_TRUE(takeCursors().empty());
        EXPECT_TRUE(mApp->takeSounds().empty());
    }
}

TEST_F(TrafficJamTest, LoadsTheParkingAndItsCars) {
    TrafficJam model;
    ASSERT_TRUE(load(model, jamParking(car(1, 1, 0, 2, "target=\"1\" sndMove=\"vroom\"") +
                                           car(2, 3, 1, 3, "needCursorChange=\"0\"") + car(2, 0, 3, 2) +
                                           car(4, 4, 2, 2, "target=\"1\"") + car(12, 0, 2, 6),
                                       "exit_x=\"1\" exit_y=\"4\" exit_dx=\"-3\" position=\"10; 20\"")));
    EXPECT_EQ(model.cellSize(), kJamCell);
    EXPECT_EQ(model.exitColumn(), 1);
    EXPECT_EQ(model.exitRow(), 4);
    EXPECT_EQ(model.exitOffset(), -3);
    EXPECT_EQ(model.position(), Kit::Point(10, 20));
    // The car anchored twelve columns right could never reach the grid and is left out; the later target
    // replaces the earlier.
    ASSERT_EQ(model.cars().size(), 4u);
    TrafficJam::Car* first = model.cars()[0].get();
    EXPECT_EQ(model.targetCar(), model.cars()[3].get());
    EXPECT_EQ(first->moveSound, "vroom");
    EXPECT_TRUE(first->needCursorChange);
    EXPECT_FALSE(model.cars()[1]->needCursorChange);
    EXPECT_EQ(first->extent, 1);
    EXPECT_EQ(first->px, centre(1));
    EXPECT_EQ(first->py, centre(1));
    EXPECT_FLOAT_EQ(first->mLeftTop.x, static_cast<float>(centre(1) - 20));
    // Anchor (w/2 − ox, h/2 − oy) for the 80 × 40 image; rotation a quarter turn per angle.
    EXPECT_FLOAT_EQ(first->mAnchor.x, 20.0f);
    EXPECT_FLOAT_EQ(first->mAnchor.y, 0.0f);
    EXPECT_FLOAT_EQ(model.cars()[1]->mRotation, 1.5707964f);
    // Covered cells by angle: 0 right, 1 up, 2 left, 3 down; the car at (2, 0) angle 3 overwrote
    // the angle-1 car's cell (2, 1).
    EXPECT_EQ(model.carAt(1, 1), first);
    EXPECT_EQ(model.carAt(2, 1), model.cars()[2].get());
    EXPECT_EQ(model.carAt(2, 0), model.cars()[2].get());
    EXPECT_EQ(model.carAt(2, 2), model.cars()[1].get());
    EXPECT_EQ(model.carAt(2, 3), model.cars()[1].get());
    EXPECT_EQ(model.carAt(3, 4), model.cars()[3].get());
    EXPECT_EQ(model.carAt(5, 4), nullptr);

    TrafficJam noPosition;
    ASSERT_TRUE(load(noPosition, jamParking(car(0, 0, 0, 1))));
    EXPECT_EQ(noPosition.position().mX, -1);
}

// A car that would lie over every cell an earlier car holds would leave that car drawn but never
// to be taken (every car on one square: nothing but the last moves, and a target beneath can
// never leave): it is left out, and a target is kept while the cars beneath it go; one line for
// the file each. Partial overlaps still play.
TEST_F(TrafficJamTest, CarsLyingWhollyOverEarlierOnesAreLeftOutWithOneLine) {
    const struct {
        const char* what;
        std::string cars;
        std::vector<int> kept; // file indices of the cars read
        int target;            // file index of the target, or -1
        std::vector<std::string> logged;
    } cases[] = {
        {"every car on one square",
         car(2, 2, 0, 2, "target=\"1\"") + car(2, 2, 0, 2) + car(2, 2, 0, 2) + car(2, 2, 0, 2),
         {0},
         0,
         {"3 cars lie wholly over earlier cars and are left out (the first: car 1 at column 2, row 2)"}},
        {"the target last on the square",
         car(2, 2, 0, 2) + car(2, 2, 0, 2) + car(2, 2, 0, 2, "target=\"1\""),
         {2},
         2,
         {"1 car lies wholly over earlier cars and is left out (the first: car 1",
          "1 car lies wholly under the target car and is left out"}},
        {"a short car on a long one's cell", car(1, 1, 0, 2) + car(2, 1, 0, 1), {0, 1}, -1, {}},
        {"a long car over a short one",
         car(2, 1, 0, 1) + car(1, 1, 0, 2),
         {0},
         -1,
         {"1 car lies wholly over"}},
        // A car of no length holds no cell: the target would drive through it.
        {"cars shorter than one cell",
         car(0, 2, 0, 2, "target=\"1\"") + car(3, 2, 0, 0) + car(4, 2, 0, -3) + car(1, 4, 0, 1),
         {0, 3},
         0,
         {"2 cars are shorter than one cell and left out (the first: car 1 at column 3, row 2, length 0)"}},
        // Left out, a short target would leave a puzzle that can only be skipped: it holds its
        // anchor cell.
        {"a target shorter than one cell",
         car(3, 2, 0, 0, "target=\"1\"") + car(1, 4, 0, -2) + car(4, 2, 0, 1),
         {0, 2},
         0,
         {"2 cars are shorter than one cell and left out but the target, read as one cell (the first: car 0 "
          "at column 3, row 2, length 0)"}},
        {"a lone target shorter than one cell",
         car(3, 2, 0, -1, "target=\"1\""),
         {0},
         0,
         {"1 car is shorter than one cell; the target is read as one cell (the first: car 0"}},
        // An angle outside 0..3 is no direction: the car would hold no cell and the target would
        // drive through it, the van blocking the exit row here.
        {"a van across the exit row at angle 7",
         car(3, 2, 0, 2, "target=\"1\"") + car(1, 0, 7, 3) + car(0, 4, 0, 2),
         {0, 2},
         0,
         {"1 car has an angle outside 0 to 3 and is left out (the first: car 1 at column 1, row 0, angle "
          "7)"}},
        {"angles below 0 and of four quarter turns",
         car(3, 2, 0, 2, "target=\"1\"") + car(1, 0, -1, 3) + car(4, 4, 4, 2) + car(0, 5, 3, 1),
         {0, 3},
         0,
         {"2 cars have an angle outside 0 to 3 and are left out (the first: car 1 at column 1, row 0, angle "
          "-1)"}},
        // A target at such an angle cannot be guessed; left out, the puzzle could only be skipped:
        // it is read at angle 0, as a car without an angle is.
        {"a target at angle 7",
         car(3, 2, 7, 2, "target=\"1\"") + car(1, 0, 3, 3) + car(0, 4, 5, 2),
         {0, 1},
         0,
         {"2 cars have an angle outside 0 to 3; all but the target are left out, the target is read at angle "
          "0 (the first: car 0 at column 3, row 2, angle 7)"}},
        {"a lone target at angle -2",
         car(3, 2, -2, 2, "target=\"1\""),
         {0},
         0,
         {"1 car has an angle outside 0 to 3; the target is read at angle 0 (the first: car 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        data_test::DataLogCapture log;
        ASSERT_TRUE(load(model, jamParking(c.cars)));
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.find("target car:") == std::string::npos) lines.push_back(line); // not "no target"
        ASSERT_EQ(lines.size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.logged[i]), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("traffic jam file \"test.xml\""), std::string::npos) << lines[i];
        }
        ASSERT_EQ(model.cars().size(), c.kept.size());
        // Every car read holds a cell of its own, so each can be taken.
        for (const auto& kept : model.cars()) {
            bool holds = false;
            for (int col = 0; col < 6; ++col)
                for (int row = 0; row < 6; ++row)
                    holds = holds || model.carAt(col, row) == kept.get();
            EXPECT_TRUE(holds);
        }
        if (c.target >= 0) {
            const auto at = std::find(c.kept.begin(), c.kept.end(), c.target) - c.kept.begin();
            EXPECT_EQ(model.targetCar(), model.cars()[static_cast<std::size_t>(at)].get());
        }
        // Every car read turns by whole quarters in 0..3 and is drawn so.
        for (const auto& kept : model.cars()) {
            EXPECT_GE(kept->angle, 0);
            EXPECT_LE(kept->angle, 3);
            EXPECT_FLOAT_EQ(kept->mRotation, static_cast<float>(kept->angle) * 1.5707964f);
        }
    }
}

TEST_F(TrafficJamTest, DragLimitsStopAtNeighboursAndTheGridEdge) {
    struct Case {
        const char* what;
        std::string cars;
        int column, row; // the pressed cell
        int smallest, largest;
    };
    const std::vector<Case> cases = {
        {"angle 0 free", car(2, 1, 0, 2), 2, 1, centre(0), centre(4)},
        {"angle 0 neighbour", car(2, 1, 0, 2) + car(0, 1, 0, 1), 3, 1, centre(1), centre(4)},
        {"angle 2 free", car(3, 1, 2, 2), 3, 1, centre(1), centre(5)},
        {"angle 2 neighbour", car(3, 1, 2, 2) + car(5, 1, 0, 1), 2, 1, centre(1), centre(4)},
        {"angle 1 free", car(1, 3, 1, 2), 1, 3, centre(1), centre(5)},
        {"angle 1 neighbour", car(1, 3, 1, 2) + car(1, 0, 0, 1), 1, 2, centre(2), centre(5)},
        {"angle 3 free", car(1, 2, 3, 2), 1, 2, centre(0), centre(4)},
        {"angle 3 neighbour", car(1, 2, 3, 2) + car(1, 5, 0, 1), 1, 3, centre(0), centre(3)},
        // Its own far cell taken by a later car and a neighbour at its anchor side: the limits
        // cross and become the anchor.
        {"crossed", car(2, 1, 0, 2) + car(3, 1, 0, 1) + car(1, 1, 0, 1), 2, 1, centre(2), centre(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        ASSERT_TRUE(load(model, jamParking(c.cars)));
        TrafficJam::Car* car0 = model.cars()[0].get();
        model.mouseDown(1, centre(c.column), centre(c.row));
        ASSERT_EQ(model.heldCar(), car0);
        EXPECT_EQ(model.dragMin(), c.smallest);
        EXPECT_EQ(model.dragMax(), c.largest);
        // Dragged far past both ends, the anchor stops at the limits.
        const bool vertical = car0->isVertical();
        for (int far : {-1000, 1000}) {
            model.mouseDrag(vertical ? centre(c.column) : centre(c.column) + far / 10,
                            vertical ? centre(c.row) + far / 10 : centre(c.row));
            model.mouseDrag(vertical ? centre(c.column) : (far < 0 ? 0 : 239),
                            vertical ? (far < 0 ? 0 : 239) : centre(c.row));
            const int at = vertical ? car0->py : car0->px;
            EXPECT_GE(at, c.smallest);
            EXPECT_LE(at, c.largest);
        }
    }
}

TEST_F(TrafficJamTest, DragFollowsThePointerAndReleaseSnapsToTheNearestCell) {
    TrafficJam model;
    ASSERT_TRUE(load(model, jamParking(car(2, 1, 0, 2) + car(2, 3, 3, 2))));
    TrafficJam::Car* horizontal = model.cars()[0].get();
    // Grabbed 5 pixels right of the anchor: the anchor keeps that distance to the pointer.
    model.mouseDown(1, centre(2) + 5, centre(1) + 7);
    model.mouseDrag(centre(2) + 5 + 13, centre(1) + 30);
    EXPECT_EQ(horizontal->px, centre(2) + 13);
    EXPECT_EQ(horizontal->py, centre(1));
    EXPECT_EQ(model.carAt(2, 1), nullptr); // off the grid while held
    model.mouseDrag(centre(2) + 5 + 34, centre(1));
    model.mouseUp(1);
    EXPECT_EQ(horizontal->px, centre(3)); // 134 lies in column 3, nearer 140 than 100
    EXPECT_EQ(model.carAt(3, 1), horizontal);
    EXPECT_EQ(model.carAt(4, 1), horizontal);
    EXPECT_EQ(model.carAt(2, 1), nullptr);

    TrafficJam::Car* vertical = model.cars()[1].get();
    model.mouseDown(1, centre(2), centre(4));
    model.mouseDrag(centre(2), centre(4) - 19);
    model.mouseUp(1);
    EXPECT_EQ(vertical->py, centre(3)); // 19 pixels up stays in row 3, the nearest centre
    EXPECT_EQ(model.carAt(2, 3), vertical);
    model.mouseDown(1, centre(2), centre(4));
    model.mouseDrag(centre(2), centre(4) - 21);
    model.mouseUp(1);
    EXPECT_EQ(vertical->py, centre(2));
    EXPECT_EQ(model.carAt(2, 3), vertical);
    EXPECT_EQ(model.carAt(2, 4), nullptr);
}

TEST_F(TrafficJamTest, ReleasePlaysTheMoveSoundAndCarRemoveOnlyForANewCell) {
    struct Case {
        const char* what;
        std::string extra;
        int move; // pixels dragged right
        std::vector<std::string> sounds;
    };
    const std::vector<Case> cases = {
        {"same cell", "sndMove=\"slide\"", 10, {"play slide"}},
        {"new cell", "sndMove=\"slide\"", 40, {"play slide", "play car_remove"}},
        {"no move sound", "", 40, {"play car_remove"}},
        {"no move sound, same cell", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        ASSERT_TRUE(load(model, jamParking(car(2, 1, 0, 2, c.extra))));
        model.mouseDown(1, centre(2), centre(1));
        model.mouseDrag(centre(2) + c.move, centre(1));
        model.mouseUp(1);
        EXPECT_EQ(mApp->takeSounds(), c.sounds);
    }
}

TEST_F(TrafficJamTest, OnlyTheMatchingButtonReleasesTheCar) {
    struct Case {
        const char* what;
        int press, wrong, right;
    };
    const std::vector<Case> cases = {
        {"left, right ignored", 1, -1, 1},
        {"double left, middle ignored", 2, 3, 1},
        {"right, left ignored", -1, 1, -1},
        {"middle, left ignored", 3, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        ASSERT_TRUE(load(model, jamParking(car(2, 1, 0, 2, "sndMove=\"slide\""))));
        model.mouseDown(c.press, centre(2), centre(1));
        model.mouseDrag(centre(3), centre(1));
        model.mouseUp(c.wrong);
        EXPECT_NE(model.heldCar(), nullptr);
        EXPECT_TRUE(mApp->takeSounds().empty());
        model.mouseUp(c.right);
        EXPECT_EQ(model.heldCar(), nullptr);
        EXPECT_EQ(model.dragButton(), 0);
        EXPECT_EQ(model.carAt(3, 1), model.cars()[0].get());
    }
    // A press on an empty cell records the button until its release.
    TrafficJam model;
    ASSERT_TRUE(load(model, jamParking(car(2, 1, 0, 2))));
    model.mouseDown(1, centre(0), centre(5));
    EXPECT_EQ(model.dragButton(), 1);
    model.mouseUp(-1);
    EXPECT_EQ(model.dragButton(), 1);
    model.mouseUp(1);
    EXPECT_EQ(model.dragButton(), 0);
}

// A release can fail to reach the puzzle (let go outside the window, or while another handler had
// the input): the next press must not wait for it. It ends the earlier drag as that release
// would have (the car held goes to the cell under its anchor, with its sounds) and starts its own:
// the green car of the car park, pressed again, moves at once.
TEST_F(TrafficJamTest, APressWhoseReleaseNeverCameDoesNotSwallowTheNextDrag) {
    struct Case {
        const char* what;
        int click; // the press whose release is lost
        int x, y;
        int dragged;                     // pixels the pointer then moved right
        int blueColumn;                  // where the blue car stands after all
        std::vector<std::string> sounds; // of the lost drag's end
    };
    const std::vector<Case> cases = {
        {"on an empty cell", 1, centre(0), centre(0), 0, 2, {}},
        {"on the green car itself", 1, centre(0), centre(4), 0, 2, {"play slide"}},
        {"on the blue car, dragged a cell",
         1,
         centre(2),
         centre(1),
         kJamCell,
         3,
         {"play move", "play car_remove"}},
        {"a double click on the blue car", 2, centre(3), centre(1), 0, 2, {"play move"}},
        {"the right button on the blue car, dragged",
         -1,
         centre(2),
         centre(1),
         2 * kJamCell,
         4,
         {"play move", "play car_remove"}},
        {"the middle button on an empty cell", 3, centre(5), centre(5), 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        ASSERT_TRUE(load(
            model, jamParking(car(2, 1, 0, 2, "sndMove=\"move\"") + car(0, 4, 0, 2, "sndMove=\"slide\""))));
        TrafficJam::Car* blue = model.cars()[0].get();
        TrafficJam::Car* green = model.cars()[1].get();
        model.mouseDown(c.click, c.x, c.y);
        model.mouseDrag(c.x + c.dragged, c.y);
        // The release never comes; the green car is dragged two bays right.
        model.mouseDown(1, centre(0), centre(4));
        EXPECT_EQ(mApp->takeSounds(), c.sounds);
        EXPECT_EQ(model.heldCar(), green) << "the press was swallowed";
        model.mouseDrag(centre(2), centre(4));
        model.mouseUp(1);
        EXPECT_EQ(green->px, centre(2));
        EXPECT_EQ(model.carAt(2, 4), green);
        EXPECT_EQ(model.carAt(3, 4), green);
        EXPECT_EQ(model.carAt(0, 4), nullptr);
        EXPECT_EQ(blue->px, centre(c.blueColumn));
        EXPECT_EQ(model.carAt(c.blueColumn, 1), blue);
        EXPECT_EQ(model.carAt(c.blueColumn + 1, 1), blue);
        EXPECT_EQ(model.heldCar(), nullptr);
        EXPECT_EQ(model.dragButton(), 0);
    }
}

TEST_F(TrafficJamTest, CursorsAndLeavingTheGridWhileDragging) {
    TrafficJam model;
    ASSERT_TRUE(load(model, jamParking(car(2, 1, 0, 2) + car(0, 4, 0, 1, "needCursorChange=\"0\""))));
    model.mouseDrag(centre(2), centre(1)); // over a car
    model.mouseDrag(centre(0), centre(4)); // over a car without cursor change
    model.mouseDrag(centre(5), centre(5)); // over nothing
    EXPECT_EQ(takeCursors(), (std::vector<int>{0, 1, 0, 0}));

    model.mouseDown(1, centre(2), centre(1));
    EXPECT_EQ(takeCursors(), (std::vector<int>{14}));
    model.mouseDrag(centre(2) + 25, centre(1));
    EXPECT_EQ(takeCursors(), (std::vector<int>{0, 2}));
    // Outside the grid rectangle the car freezes where it was, with the normal cursor.
    model.mouseDrag(300, centre(1));
    model.mouseDrag(centre(2) + 25, -5);
    EXPECT_EQ(model.heldCar()->px, centre(2) + 25);
    EXPECT_EQ(takeCursors(), (std::vector<int>{0, 0}));
    model.mouseUp(1);
    EXPECT_EQ(takeCursors(), (std::vector<int>{0}));

    // The car without cursor change leaves the cursor alone on grab and drag.
    model.mouseDown(1, centre(0), centre(4));
    model.mouseDrag(centre(1), centre(4));
    EXPECT_EQ(takeCursors(), (std::vector<int>{0}));
    model.mouseUp(1);
}

TEST_F(TrafficJamTest, TheExitRowDecidesTheSolution) {
    struct Case {
        const char* what;
        std::string cars;
        int exitColumn;
        bool solved;
        int driveColumns; // cells the target drives left
    };
    const std::string target = car(3, 2, 0, 2, "target=\"1\"");
    const std::vector<Case> cases = {
        {"free row", target, 0, true, 3},
        {"car between exit and target", target + car(1, 3, 1, 2), 0, false, 0},
        {"car one left of the exit column", target + car(1, 3, 1, 2), 2, true, 3},
        {"car behind the target", target + car(5, 2, 0, 1), 0, true, 3},
        {"vertical target", car(3, 3, 1, 2, "target=\"1\""), 0, false, 0},
        {"no target", car(3, 4, 0, 2), 0, false, 0},
        {"target shorter than one cell", car(3, 2, 0, 0, "target=\"1\"") + car(1, 3, 1, 2), 2, true, 3},
        // Read at angle 0, a target at an angle that is no direction covers its row rightwards.
        {"target at angle 7", car(3, 2, 7, 2, "target=\"1\""), 0, true, 3},
        {"car at angle 7 between exit and target", target + car(1, 2, 7, 1), 0, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJam model;
        ASSERT_TRUE(
            load(model, jamParking(c.cars, "exit_x=\"" + std::to_string(c.exitColumn) + "\" exit_y=\"2\"")));
        model.checkSolved();
        EXPECT_EQ(model.isSolved(), c.solved);
        if (model.targetCar() == nullptr) {
            model.update(2.0f);
            EXPECT_FALSE(model.isExitFinished());
            continue;
        }
        const float startX = model.targetCar()->getAbsoluteCenter().x;
        model.update(1.0f);
        EXPECT_FLOAT_EQ(model.targetCar()->getAbsoluteCenter().x,
                        startX - static_cast<float>(c.driveColumns * kJamCell));
        EXPECT_EQ(model.isExitFinished(), c.solved);
    }
}

TEST_F(TrafficJamTest, PlaySolvesAndTheTargetDrivesOutInOneSecondWithEaseIn) {
    TrafficJam model;
    ASSERT_TRUE(load(model, jamParking(car(3, 2, 0, 2, "target=\"1\"") + car(1, 2, 3, 2))));
    TrafficJam::Car* target = model.targetCar();
    // The blocker goes down two rows and out of the exit row.
    model.mouseDown(1, centre(1), centre(2));
    model.mouseDrag(centre(1), centre(4));
    model.mouseUp(1);
    ASSERT_TRUE(model.isSolved());
    const float startX = target->getAbsoluteCenter().x;
    EXPECT_FALSE(model.isExitFinished());
    model.update(0.5f);
    // Ease-in: at half time the car has gone 1 − cos(π/4) ≈ 29 % of the way.
    const float half = startX - target->getAbsoluteCenter().x;
    EXPECT_NEAR(half, 0.29f * 3 * kJamCell, 2.0f);
    model.update(0.49f);
    EXPECT_FALSE(model.isExitFinished());
    model.update(0.02f);
    EXPECT_TRUE(model.isExitFinished());
    // Flush with the grid's left edge: the car's first cell is column 0.
    EXPECT_FLOAT_EQ(target->mLeftTop.x, 0.0f);
}

} // namespace
