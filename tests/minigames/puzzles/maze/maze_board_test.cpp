// The maze board on the headless game application with the board base's recording players, on
// small level files and the tile set of data/images/maze/: the hint (two steps, once at a
// time, from where the party stands), the solved test, a refused maze, and the board standing
// while it is not playable. Time is the board's own: UpdateF(1) is one tick of 0.01 s.

#include "minigames/puzzles/maze/maze_board.h"

#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameMaze::Maze;
using GameMaze::MazeBoard;

constexpr int kBoardCell = Maze::kCellSize;

constexpr const char* kInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
)";

constexpr const char* kHero = R"(<Heroes><Hero><Look path="minigames/maze/hero_a_n.png"/></Hero></Heroes>)";

// The board with the application's notice of the level's end kept from the application, which
// would change the level under the test's board.
class TestMazeBoard : public MazeBoard {
public:
    using MazeBoard::MazeBoard;
    void onLoadingStartEffectsDone() override { ++notices; }
    int notices = 0;
};

class MazeBoardTest : public board_test::BoardTest {
protected:
    void TearDown() override {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
        BoardTest::TearDown();
    }
    MazeBoard& load(const std::string& mazeXml) {
        std::filesystem::create_directories("mz");
        writeFile("mz/level.xml", mazeXml + "<Recharge skip=\"20\"/>");
        writeFile("mz/iface.xml", kInterface);
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        board = std::make_unique<TestMazeBoard>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("mz/level.xml", "mz/iface.xml", "minigame");
        mApp->currentWidget = board.get();
        mApp->GetWidgetManager()->AddWidget(board.get());
        (void)mApp->takeSounds();
        return *board;
    }
    static std::string maze(int width, int height, const std::string& rows, int sx, int sy, int ex, int ey) {
        std::string text = "<Maze width=\"" + std::to_string(width) + "\" height=\"" +
                           std::to_string(height) + "\" speed=\"220\"><Gates start_x=\"" +
                           std::to_string(sx) + "\" start_y=\"" + std::to_string(sy) + "\" exit_x=\"" +
                           std::to_string(ex) + "\" exit_y=\"" + std::to_string(ey) + "\"/><Cells>";
        for (std::size_t at = 0; at < rows.size(); at += static_cast<std::size_t>(width))
            text += "<Row walls=\"" + rows.substr(at, static_cast<std::size_t>(width)) + "\"/>";
        return text + "</Cells>" + kHero + "</Maze>";
    }
    void play(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1.0f);
        }
    }
    void clickCell(int column, int row) {
        Maze& m = board->maze();
        board->MouseDown(kBoardCell * column + kBoardCell / 2 - m.partyX() + 512,
                         kBoardCell * row + kBoardCell / 2 - m.partyY() + 384, 1);
    }
    static bool played(const std::vector<std::string>& sounds, const std::string& id) {
        return std::find(sounds.begin(), sounds.end(), "play " + id) != sounds.end();
    }
    void drawOnce() {
        Kit::MemoryImage screen;
        screen.Create(1024, 768);
        Kit::Graphics g(&screen);
        board->drawBoard(&g);
    }

    std::unique_ptr<TestMazeBoard> board;
};

TEST_F(MazeBoardTest, TheHintShowsTwoStepsAroundACornerOnceAtATime) {
    // From (1, 0): east to the corner (2, 0), then down to the exit (2, 1).
    MazeBoard& b = load(maze(3, 2, "EC9FF7", 1, 0, 2, 1));
    ASSERT_TRUE(b.maze().isLoaded());
    b.useHint("");
    ASSERT_EQ(b.hintPath().size(), 2u);
    const Maze::Segment& first = b.hintPath().front();
    const Maze::Segment& second = b.hintPath().back();
    EXPECT_EQ(first.startX, b.maze().partyX());
    EXPECT_EQ(first.endX, 2 * kBoardCell + kBoardCell / 2);
    EXPECT_EQ(first.endY, kBoardCell / 2);
    EXPECT_EQ(second.endX, 2 * kBoardCell + kBoardCell / 2);
    EXPECT_EQ(second.endY, kBoardCell + kBoardCell / 2); // the marker's centre: the second cell's
    EXPECT_FLOAT_EQ(b.hintTimer(), MazeBoard::kHintDuration);
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_TRUE(played(sounds, "hint_minigame"));
    EXPECT_EQ(b.stats().get(BaseBoard::kStatHintsUsed), 1);
    drawOnce();

    // A second hint while the first shows: nothing, and no cost.
    b.useHint("");
    EXPECT_TRUE(mApp->takeSounds().empty());
    EXPECT_EQ(b.stats().get(BaseBoard::kStatHintsUsed), 1);
    EXPECT_EQ(b.hintPath().size(), 2u);

    // Five seconds later the path is gone; the party never moved.
    play(499);
    EXPECT_FALSE(b.hintPath().empty());
    play(2);
    EXPECT_TRUE(b.hintPath().empty());
    EXPECT_EQ(b.maze().partyColumn(), 1);
}

TEST_F(MazeBoardTest, AHintWhileWalkingStartsAtThePartyAndStaysWhereItWasDrawn) {
    // A long corridor with the exit at its end; the hint's two steps merge into one run.
    MazeBoard& b = load(maze(6, 1, "ECCCCD", 0, 0, 5, 0));
    clickCell(3, 0);
    play(50);
    const int x = b.maze().partyX();
    ASSERT_GT(x, kBoardCell / 2);
    b.useHint("");
    ASSERT_EQ(b.hintPath().size(), 1u);
    const Maze::Segment hint = b.hintPath().front();
    EXPECT_EQ(hint.startX, x);
    play(50);
    EXPECT_GT(b.maze().partyX(), x);
    EXPECT_EQ(b.hintPath().front().startX, hint.startX);
    EXPECT_EQ(b.hintPath().front().endX, hint.endX);
}

TEST_F(MazeBoardTest, ThePuzzleIsDoneOnlyWhenThePartyStopsInTheExit) {
    MazeBoard& b = load(maze(5, 1, "ECCCD", 0, 0, 2, 0));
    // Straight through the exit to (3, 0): not done, not even while inside the exit cell.
    clickCell(3, 0);
    for (int i = 0; i < 400 && !b.maze().moveQueue().empty(); ++i) {
        play(1);
        EXPECT_FALSE(b.isSolved());
    }
    EXPECT_EQ(b.maze().partyColumn(), 3);
    EXPECT_FALSE(b.isSolved());
    // Back into the exit: done on the frame the party stops there.
    clickCell(2, 0);
    for (int i = 0; i < 400 && !b.maze().moveQueue().empty(); ++i) {
        EXPECT_FALSE(b.isSolved());
        play(1);
    }
    EXPECT_TRUE(b.isSolved());
    EXPECT_FALSE(played(mApp->takeSounds(), "skip_puzzle"));
    play(1);
    EXPECT_TRUE(b.isFinishAfterSkipStarted());
}

TEST_F(MazeBoardTest, ARefusedMazeNeverReadsAsSolvedButTheSkipEndsIt) {
    MazeBoard& b = load(maze(0, 4, "", 0, 0, 0, 0));
    EXPECT_FALSE(b.maze().isLoaded());
    play(10);
    clickCell(1, 0);
    b.useHint("");
    play(10);
    EXPECT_FALSE(b.isSolved());
    EXPECT_TRUE(b.hintPath().empty());
    EXPECT_EQ(b.stats().get(BaseBoard::kStatHintsUsed), 0);
    drawOnce();
    b.skipPuzzle();
    EXPECT_TRUE(played(mApp->takeSounds(), "skip_puzzle"));
    play(1);
    EXPECT_TRUE(b.isFinishAfterSkipStarted());
}

TEST_F(MazeBoardTest, WhileNotPlayableTheMazeStandsAndTheHintWaits) {
    MazeBoard& b = load(maze(6, 1, "ECCCCD", 0, 0, 5, 0));
    b.useHint("");
    clickCell(2, 0);
    ASSERT_FALSE(b.maze().moveQueue().empty());
    b.pause(0);
    ASSERT_FALSE(b.isPlayable());
    const float timer = b.hintTimer();
    play(100);
    EXPECT_EQ(b.maze().partyX(), kBoardCell / 2);
    EXPECT_FLOAT_EQ(b.hintTimer(), timer);
    b.updateBoard(0.5f);
    EXPECT_EQ(b.maze().partyX(), kBoardCell / 2);
}

} // namespace
