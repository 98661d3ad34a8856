// The wire puzzle's rules on small configurations written by the tests: wire names and lists,
// turning, the current, the lamp check and its timings, the solution, reset, the layout log,
// and configurations outside the limits (refused grids, short and long cell lists, bad wire
// names, lamps away from the grid, result times of 0).

#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "base/logger.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "tests/boards/interface_test_support.h"
#include "tests/support/game_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A configuration of `columns` × `rows` 20-pixel cells at (100, 50); `cells` are "Cell"
// elements; `lamps` are "Lamp" elements.
std::string config(int columns, int rows, const std::string& cells, const std::string& lamps,
                   const std::string& extra = "",
                   const std::string& times = "fail_time=\"1\" complete_time=\"1\"") {
    return "<Layout cx=\"100\" cy=\"50\" sx=\"" + std::to_string(columns) + "\" sy=\"" +
           std::to_string(rows) + "\" cw=\"20\" ch=\"20\" sound=\"turn\"/>" + cells +
           "<Lamps complete_sound=\"won\" fail_sound=\"lost\" " + times + ">" + lamps + "</Lamps>" + extra;
}

std::string cell(const std::string& red, const std::string& white) {
    return "<Cell red=\"" + red + "\" white=\"" + white + "\"/>";
}

std::string lamp(int column, int row, bool win) {
    return "<Lamp cx=\"" + std::to_string(column) + "\" cy=\"" + std::to_string(row) +
           "\" x=\"0\" y=\"0\" win=\"" + (win ? "1" : "0") + "\"/>";
}

std::vector<int> types(const WirePuzzle::Cell& cell) {
    std::vector<int> result;
    for (const int wire : cell.wires)
        result.push_back(wire & kWireTypeMask);
    return result;
}

class WirePuzzleTest : public interface_test::InterfaceAppTest {
protected:
    std::unique_ptr<WirePuzzle> make(const std::string& text) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(mDocuments.back()->loadFromText("<?xml version=\"1.0\"?>" + text, "wires.xml")) << text;
        return std::make_unique<WirePuzzle>(*mDocuments.back());
    }
    // A press on the centre of a cell.
    static void press(WirePuzzle& puzzle, int column, int row) {
        puzzle.MouseDown(puzzle.gridX() + column * puzzle.cellWidth() + 5,
                         puzzle.gridY() + row * puzzle.cellHeight() + 5, 1);
    }
    static void steps(WirePuzzle& puzzle, int count, float seconds) {
        for (int i = 0; i < count; ++i)
            puzzle.update(seconds);
    }
    bool played(const std::string& id) {
        const std::vector<std::string> sounds = mApp->takeSounds();
        return std::any_of(sounds.begin(), sounds.end(),
                           [&](const std::string& s) { return s.find(id) != std::string::npos; });
    }
    // Every pending check and turn run out.
    static void settle(WirePuzzle& puzzle) { steps(puzzle, 8, 0.25f); }
};

TEST_F(WirePuzzleTest, WireNamesTurnsAndLists) {
    for (int type = 0; type < kWireTypeCount; ++type) {
        const std::string name = wireTypeName(type);
        EXPECT_EQ(parseWireType(name), type);
        EXPECT_EQ(parseWireType(std::string{name[1], name[0]}), type);
        int turned = type;
        for (int i = 0; i < 4; ++i)
            turned = rotateWireType(turned);
        EXPECT_EQ(turned, type) << name;
    }
    EXPECT_EQ(rotateWireType(WireNS), WireWE);
    EXPECT_EQ(rotateWireType(WireNE), WireES);
    EXPECT_EQ(rotateWireType(WireWN), WireNE);
    for (const char* bad : {"", "ns", "N", "NSE", " NS", "NN"})
        EXPECT_EQ(parseWireType(bad), -1) << bad;

    struct Case {
        const char* text;
        std::vector<int> wires;
    };
    const std::vector<Case> cases = {
        {"NS, EW;NE", {WireNS, WireWE, WireNE}},
        {"  SW\t;;, WN ", {WireSW, WireWN}},
        {"ns, we", {}},
        {"XX YY", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWireList(c.text, ", ;"), c.wires) << c.text;
}

TEST_F(WirePuzzleTest, CellTextsGiveTheirWiresAndOnlyEmptyTextsRollRandomOnes) {
    auto puzzle = make(config(3, 1, cell("NS, EW;NE", "ns") + cell("XX", "WE") + cell("", ""), ""));
    ASSERT_FALSE(puzzle->isRefused());
    EXPECT_EQ(types(puzzle->redCells()[0]), (std::vector<int>{WireNS, WireWE, WireNE}));
    // Names that are not type names give no wire, and no random one either.
    EXPECT_TRUE(puzzle->whiteCells()[0].wires.empty());
    EXPECT_TRUE(puzzle->redCells()[1].wires.empty());
    const std::size_t randomRed = puzzle->redCells()[2].wires.size();
    EXPECT_TRUE(randomRed == 1 || randomRed == 2);
    EXPECT_EQ(puzzle->whiteCells()[2].wires.size(), 1u);
    // Positions: column n % columns, row n / columns from the grid's corner.
    EXPECT_EQ(puzzle->redCells()[2].x, 140);
    EXPECT_EQ(puzzle->whiteCells()[2].y, 50);
}

TEST_F(WirePuzzleTest, CurrentFlowsThroughSharedSidesOnly) {
    // Row 0: a crossing "NS" + "WE" cell passes west to east without lighting the north lamp.
    auto crossing = make(config(1, 1, cell("NS WE", "NS WE"), lamp(0, -1, true) + lamp(1, 0, false)));
    const WirePuzzle::Cell& cross = crossing->whiteCells()[0];
    EXPECT_EQ(cross.connected, kSideWest | kSideEast);
    EXPECT_EQ(cross.wires[0] & kWireConducting, 0);
    EXPECT_NE(cross.wires[1] & kWireConducting, 0);
    crossing->checkLamps();
    EXPECT_FALSE(crossing->lamps()[0].lit);
    EXPECT_TRUE(crossing->lamps()[1].lit);

    // Cell (0, 1) "WN" feeds (0, 0) from the south; its "NS" and "NE" share the north side, so
    // current reaches the lamp above and the "WE" east of it.
    auto fed = make(config(2, 2, cell("NS NE", "") + cell("WE", "") + cell("WN", "") + cell("NS", ""),
                           lamp(0, -1, false) + lamp(2, 0, false) + lamp(2, 1, false)));
    const std::vector<WirePuzzle::Cell>& red = fed->redCells();
    EXPECT_EQ(red[0].connected, kSideWest | kSideNorth | kSideSouth | kSideEast);
    EXPECT_NE(red[0].wires[0] & kWireConducting, 0);
    EXPECT_NE(red[0].wires[1] & kWireConducting, 0);
    EXPECT_NE(red[1].wires[0] & kWireConducting, 0);
    EXPECT_EQ(red[3].connected, 0);
    fed->checkLamps();
    EXPECT_TRUE(fed->lamps()[0].lit);
    EXPECT_TRUE(fed->lamps()[1].lit);
    EXPECT_FALSE(fed->lamps()[2].lit);
}

TEST_F(WirePuzzleTest, ClicksTurnCellsAQuarterAndATurningCellCarriesNoCurrent) {
    auto puzzle = make(config(2, 1, cell("NE SW", "WE") + cell("NS", "WE"), lamp(2, 0, true)));
    settle(*puzzle);
    ASSERT_TRUE(puzzle->lamps()[0].lit);
    puzzle->reset();
    (void)mApp->takeSounds();

    press(*puzzle, 0, 0);
    EXPECT_EQ(puzzle->redCells()[0].turning, 1);
    EXPECT_EQ(puzzle->whiteCells()[0].turning, 1);
    EXPECT_TRUE(played("turn"));
    // A second press on the turning cell does nothing; the other cell turns alongside.
    puzzle->update(0.1f);
    press(*puzzle, 0, 0);
    EXPECT_FLOAT_EQ(puzzle->redCells()[0].turnTime, 0.1f);
    press(*puzzle, 1, 0);
    EXPECT_EQ(puzzle->redCells()[1].turning, 1);
    // While it turns the cell passes nothing.
    puzzle->recomputeCurrent();
    EXPECT_EQ(puzzle->whiteCells()[0].connected, 0);
    puzzle->checkLamps();
    EXPECT_FALSE(puzzle->lamps()[0].lit);

    // The red turn ends first; the white one in the step after.
    puzzle->update(0.15f);
    EXPECT_EQ(types(puzzle->redCells()[0]), (std::vector<int>{WireES, WireWN}));
    EXPECT_EQ(puzzle->whiteCells()[0].turning, 1);
    puzzle->update(0.15f);
    EXPECT_EQ(types(puzzle->whiteCells()[0]), std::vector<int>{WireNS});
    // Three more turns give the start again.
    for (int i = 0; i < 3; ++i) {
        press(*puzzle, 0, 0);
        steps(*puzzle, 2, 0.25f);
    }
    EXPECT_EQ(types(puzzle->redCells()[0]), (std::vector<int>{WireNE, WireSW}));
}

TEST_F(WirePuzzleTest, TheLampCheckComesHalfASecondAfterTheTurnAlsoWhenAStepLandsOnZero) {
    // "WE" turned to "NS" and back: the white current reaches the winning lamp only again after
    // the second turn.
    auto puzzle = make(config(1, 1, cell("NS", "NS"), lamp(1, 0, true)));
    settle(*puzzle);
    ASSERT_FALSE(puzzle->lamps()[0].lit);
    press(*puzzle, 0, 0);
    steps(*puzzle, 2, 0.25f); // the red turn ends, then the white one; the check is due 0.5 s later
    EXPECT_EQ(puzzle->whiteCells()[0].turning, 0);
    EXPECT_FALSE(puzzle->lamps()[0].lit);
    EXPECT_FLOAT_EQ(puzzle->checkDelay(), 0.25f);
    puzzle->update(0.25f); // exactly 0: the check runs
    EXPECT_TRUE(puzzle->lamps()[0].lit);
    EXPECT_FALSE(puzzle->takesInput());
    EXPECT_FLOAT_EQ(puzzle->resultTimer(), 0.75f);
    // The result timer landing exactly on 0 finishes too.
    steps(*puzzle, 2, 0.25f);
    EXPECT_FALSE(puzzle->isFinished());
    puzzle->update(0.25f);
    EXPECT_TRUE(puzzle->isFinished());
    EXPECT_TRUE(puzzle->isWon());
}

TEST_F(WirePuzzleTest, TheLastLampLitInFileOrderDecides) {
    const std::string cells = cell("WE", "WE");
    struct Case {
        std::string lamps;
        bool won;
        const char* sound;
    };
    const std::vector<Case> cases = {
        {lamp(1, 0, true) + lamp(1, 0, false), false, "lost"},
        {lamp(1, 0, false) + lamp(1, 0, true), true, "won"},
    };
    for (const Case& c : cases) {
        auto puzzle = make(config(1, 1, cells, c.lamps, "", "fail_time=\"2\" complete_time=\"3\""));
        (void)mApp->takeSounds();
        puzzle->checkLamps();
        EXPECT_TRUE(puzzle->lamps()[0].lit && puzzle->lamps()[1].lit);
        EXPECT_EQ(puzzle->isWon(), c.won);
        EXPECT_FLOAT_EQ(puzzle->resultTimer(), c.won ? 3.0f : 2.0f);
        EXPECT_TRUE(played(c.sound)) << c.sound;
    }
}

TEST_F(WirePuzzleTest, SolutionPartsFillCellsInOrderAndAutoSolveTurnsUntilTheLampsDecide) {
    // Both colours of a cell turn together, so the solution is one turn of cells 0 and 1.
    auto puzzle =
        make(config(2, 2, cell("NS", "NS") + cell("NS", "NS") + cell("XX", "WE") + cell("XX", "WE"),
                    lamp(2, 0, true), "<Solution redWires=\"WE;;WE;\" whiteWires=\"WE;WE;WE;WE;WE;NS\"/>"));
    ASSERT_TRUE(puzzle->hasSolution());
    EXPECT_EQ(types(puzzle->redSolution()[0]), std::vector<int>{WireWE});
    EXPECT_EQ(types(puzzle->redSolution()[1]), std::vector<int>{WireWE});
    EXPECT_TRUE(puzzle->redSolution()[2].wires.empty());
    // Parts beyond the grid are skipped; the solution has its own current.
    EXPECT_EQ(puzzle->whiteSolution().size(), 4u);
    EXPECT_NE(puzzle->whiteSolution()[1].wires[0] & kWireConducting, 0);
    // No template: the hint blinks 4 times over 2 s.
    EXPECT_EQ(puzzle->hintTemplate(), nullptr);
    EXPECT_EQ(puzzle->showSolutionHint("hint"), 0);
    EXPECT_EQ(puzzle->runningHint()->blinkCount(), 4);
    EXPECT_FLOAT_EQ(puzzle->runningHint()->duration(), 2.0f);
    EXPECT_EQ(puzzle->showSolutionHint("hint"), 1);

    // Cells 0 and 1 differ from the solution and turn until they match; the lamp decides.
    settle(*puzzle);
    ASSERT_FALSE(puzzle->isFinished());
    puzzle->solve();
    EXPECT_FALSE(puzzle->takesInput());
    for (int i = 0; i < 40 && !puzzle->isFinished(); ++i)
        puzzle->update(0.1f);
    EXPECT_TRUE(puzzle->isFinished());
    EXPECT_TRUE(puzzle->isWon());
    EXPECT_TRUE(puzzle->whiteCells()[0].sameWires(puzzle->whiteSolution()[0]));
    EXPECT_TRUE(puzzle->whiteCells()[1].sameWires(puzzle->whiteSolution()[1]));
}

TEST_F(WirePuzzleTest, ResetRestoresTheRolledStartAndClearsTheResult) {
    platform::SRand(7);
    auto puzzle = make(config(2, 1, cell("", "") + cell("", ""), lamp(2, 0, false), "",
                              "fail_time=\"0.5\" complete_time=\"1\""));
    const std::vector<WirePuzzle::Cell> red = puzzle->redInitial();
    const std::vector<WirePuzzle::Cell> white = puzzle->whiteInitial();
    press(*puzzle, 0, 0);
    press(*puzzle, 1, 0);
    settle(*puzzle);
    puzzle->showSolutionHint("hint");
    puzzle->reset();
    EXPECT_FALSE(puzzle->isFinished());
    EXPECT_FALSE(puzzle->isWon());
    EXPECT_FLOAT_EQ(puzzle->resultTimer(), 0.0f);
    EXPECT_EQ(puzzle->runningHint(), nullptr);
    EXPECT_FALSE(puzzle->lamps()[0].lit);
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_EQ(types(puzzle->redCells()[n]), types(red[n]));
        EXPECT_EQ(types(puzzle->whiteCells()[n]), types(white[n]));
    }
}

TEST_F(WirePuzzleTest, TheLayoutLogHasTheSolutionFormAndLoadsAsASolvedPuzzle) {
    auto puzzle = make(config(2, 1, cell("NS", "WE") + cell("WE,NE", "SN"), lamp(2, 0, true)));
    EXPECT_EQ(puzzle->layoutText(), "redWires=\"NS;WE,NE;\"\nwhiteWires=\"WE;NS;\"\n");
    // A won result writes the lines to the product log when it finishes.
    mApp->mLogFileName = "wires.log";
    press(*puzzle, 1, 0);
    settle(*puzzle);
    ASSERT_TRUE(puzzle->isFinished());
    std::ifstream in("wires.log");
    std::stringstream log;
    log << in.rdbuf();
    const std::string logged = puzzle->layoutText();
    EXPECT_NE(log.str().find(logged), std::string::npos) << log.str();
    // The two lines pasted as "Solution" describe the finished layout.
    const std::string lines = logged.substr(0, logged.size() - 1);
    auto solved = make(config(2, 1, cell("NS", "WE") + cell("WE,NE", "SN"), lamp(2, 0, true),
                              "<Solution " + lines.substr(0, lines.find('\n')) + " " +
                                  lines.substr(lines.find('\n') + 1) + "/>"));
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_TRUE(puzzle->redCells()[n].sameWires(solved->redSolution()[n]));
        EXPECT_TRUE(puzzle->whiteCells()[n].sameWires(solved->whiteSolution()[n]));
    }
}

TEST_F(WirePuzzleTest, ResultTimesOfZeroStillFinishOnTheNextFrame) {
    struct Case {
        const char* times;
        bool win;
    };
    const std::vector<Case> cases = {
        {"fail_time=\"1\"", true}, // no complete_time
        {"", true},
        {"complete_time=\"1\"", false},
        {"fail_time=\"-1\" complete_time=\"-1\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        auto puzzle = make(config(1, 1, cell("WE", "WE"), lamp(1, 0, c.win), "", c.times));
        puzzle->update(0.25f);
        EXPECT_FALSE(puzzle->isFinished());
        puzzle->update(0.25f); // the check lights the lamp; the result finishes in this step
        EXPECT_TRUE(puzzle->lamps()[0].lit);
        EXPECT_TRUE(puzzle->isFinished());
        EXPECT_EQ(puzzle->isWon(), c.win);
    }
}

TEST_F(WirePuzzleTest, GridsOutsideTheLimitsAreRefusedAndEndOnlyByTheSkip) {
    const std::vector<std::string> layouts = {
        "sx=\"2\" sy=\"1\" cw=\"0\" ch=\"20\"",
        "sx=\"2\" sy=\"1\" cw=\"20\" ch=\"0\"",
        "sx=\"0\" sy=\"1\" cw=\"20\" ch=\"20\"",
        "sx=\"2\" sy=\"-1\" cw=\"20\" ch=\"20\"",
        "sx=\"100000\" sy=\"100000\" cw=\"20\" ch=\"20\"",
    };
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        auto puzzle = make(
            "<Layout cx=\"0\" cy=\"0\" " + layout + "/>" + cell("WE", "WE") + cell("WE", "WE") +
            "<Solution redWires=\"WE;WE\" whiteWires=\"WE;WE\"/><Lamps fail_time=\"1\" complete_time=\"1\">" +
            lamp(2, 0, true) + lamp(0, -1, true) + "</Lamps>");
        EXPECT_TRUE(puzzle->isRefused());
        EXPECT_TRUE(puzzle->redCells().empty());
        EXPECT_TRUE(puzzle->whiteSolution().empty());
        EXPECT_FALSE(puzzle->hasSolution());
        puzzle->MouseDown(5, 5, 1);
        puzzle->MouseMove(5, 5);
        EXPECT_EQ(puzzle->hoverRect().mWidth, 0);
        settle(*puzzle);
        EXPECT_FALSE(puzzle->lamps()[0].lit);
        EXPECT_FALSE(puzzle->lamps()[1].lit);
        EXPECT_FALSE(puzzle->isFinished());
        puzzle->solve();
        EXPECT_TRUE(puzzle->isFinished());
        EXPECT_TRUE(puzzle->isWon());
    }
}

TEST_F(WirePuzzleTest, ShortAndLongListsBadWireNamesAndLampsAwayFromTheGrid) {
    // Two of four cells given, and a third "Cell" too many for a 1 × 1 grid.
    auto shortList = make(config(2, 2, cell("WE", "WE") + cell("WE", "WE"), lamp(2, 1, true)));
    ASSERT_EQ(shortList->redCells().size(), 4u);
    EXPECT_TRUE(shortList->redCells()[3].wires.empty());
    EXPECT_EQ(shortList->redCells()[3].x, 120);
    EXPECT_EQ(shortList->redCells()[3].y, 70);
    press(*shortList, 1, 1);
    settle(*shortList);
    EXPECT_FALSE(shortList->lamps()[0].lit);
    auto longList = make(config(1, 1, cell("WE", "WE") + cell("NS", "NS") + cell("NS", "NS"), ""));
    EXPECT_EQ(longList->redCells().size(), 1u);
    EXPECT_EQ(types(longList->redCells()[0]), std::vector<int>{WireWE});

    // A "Wire" without a type name fills nothing.
    auto wires = make(config(1, 1, cell("WE", "WE"), "",
                             "<Wire dir=\"XY\" red=\"missing.png\"/><Wire dir=\"\" white=\"missing.png\"/>"));
    for (int type = 0; type < kWireTypeCount; ++type) {
        EXPECT_EQ(wires->redImages()[type].normal, nullptr);
        EXPECT_EQ(wires->whiteImages()[type].normal, nullptr);
    }

    // Past the 64th "Wire" element the rest are ignored, with one log line that says so.
    std::string many;
    for (int i = 0; i < 64; ++i)
        many += "<Wire dir=\"XY\"/>";
    many += "<Wire dir=\"WE\" red=\"images/rope.png\"/><Wire dir=\"NS\" red=\"images/rope.png\"/>";
    auto tooMany = make(config(1, 1, cell("WE", "WE"), "", many));
    EXPECT_EQ(tooMany->redImages()[WireWE].normal, nullptr);
    EXPECT_EQ(tooMany->redImages()[WireNS].normal, nullptr);
    const auto lines = [] {
        const std::string log = test_support::GameLogText();
        int count = 0;
        for (std::size_t at = log.find("Wire elements are read"); at != std::string::npos;
             at = log.find("Wire elements are read", at + 1))
            ++count;
        return count;
    };
    EXPECT_NE(test_support::GameLogText().find("only the first 64 Wire elements are read: 2 more ignored"),
              std::string::npos);
    // Exactly 64 are all read, silently.
    const int before = lines();
    EXPECT_GE(before, 1);
    auto sixtyFour = make(config(1, 1, cell("WE", "WE"), "", many.substr(0, many.find("<Wire dir=\"WE\""))));
    EXPECT_EQ(lines(), before);

    // Every lamp that would read a cell past the grid stays dark, whatever the current does.
    auto lamps = make(config(2, 1, cell("WN", "WN") + cell("NS", "NS"),
                             lamp(-1, -1, true) + lamp(2, -1, true) + lamp(2, 1, true) + lamp(2, -5, true) +
                                 lamp(5, 1, true) + lamp(0, 0, true) + lamp(0, -1, true)));
    lamps->checkLamps();
    for (std::size_t i = 0; i + 1 < lamps->lamps().size(); ++i)
        EXPECT_FALSE(lamps->lamps()[i].lit) << i;
    EXPECT_TRUE(lamps->lamps().back().lit);
}

} // namespace
