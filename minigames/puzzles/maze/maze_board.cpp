/*
 * Passes loading, frame steps, drawing and presses on to the maze and lays a timed hint over it.
 * useHint fills the hint path and starts the timer, updateBoard runs it down and empties the path,
 * and drawBoard hands over the path drawer while time is left. The path and the timer therefore
 * have to change together. The solved mark is set in updateBoard, after the maze has moved the
 * party for that frame.
 */
#include "minigames/puzzles/maze/maze_board.h"

#include "boards/board_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace GameMaze {

namespace {

// The hint shows this many unit steps.
constexpr std::size_t kHintSteps = 2;

} // namespace

MazeBoard::MazeBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml), mMaze(std::make_unique<Maze>()),
      mHintDrawer(std::make_unique<HintPathDrawer>(*this)) {}

MazeBoard::~MazeBoard() {
    mMaze.reset();
    mHintDrawer.reset();
    mHintPath.clear();
}

void MazeBoard::loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) {
    mMaze->setBaseFolder(kTileFolder);
    mMaze->setScreenSize(boards::screenWidth(), boards::screenHeight());
    mMaze->load(level);
    C2MinigameBoard::loadBoard(level, interfaceDocument);
}

void MazeBoard::drawBoard(Kit::Graphics* g) {
    mMaze->draw(g, mHintTimer > 0.0f ? mHintDrawer.get() : nullptr);
    mMaze->drawMinimap(g);
}

void MazeBoard::updateBoard(float seconds) {
    if (!isPlayable()) return;
    mMaze->update(seconds);
    // Once below zero the timer stays there, so the path is cleared one time per hint.
    if (mHintTimer >= 0.0f) {
        mHintTimer -= seconds;
        if (mHintTimer < 0.0f) mHintPath.clear();
    }
    // Solved once the party has stopped in the exit; a refused maze has no cells and no exit.
    if (!mSkipped && mMaze->isLoaded() && mMaze->moveQueue().empty() &&
        mMaze->partyColumn() == mMaze->exitColumn() && mMaze->partyRow() == mMaze->exitRow())
        mSkipped = true;
}

void MazeBoard::useHint(const std::string& name) {
    if (!mHintPath.empty()) return;
    const int column = mMaze->partyColumn();
    const int row = mMaze->partyRow();
    // Searching from the party's own cell with no entry direction and bounds of 0 leaves all four
    // directions and the whole grid open. In the exit cell the search succeeds with an empty path,
    // hence the second test.
    if (!mMaze->findPath(mHintPath, column, row, column, row, mMaze->exitColumn(), mMaze->exitRow(), 0, 0,
                         0) ||
        mHintPath.empty()) {
        mHintPath.clear();
        return;
    }
    // The cut has to come before buildSegments, which merges unit steps and so breaks the count of
    // cells.
    if (mHintPath.size() > kHintSteps)
        mHintPath.erase(std::next(mHintPath.begin(), kHintSteps), mHintPath.end());
    mMaze->buildSegments(mHintPath);
    mHintTimer = mHintDuration;
    C2MinigameBoard::useHint(name);
}

void MazeBoard::MouseDown(int x, int y, int signedClickCount) {
    if (tb::SmallHintContainer::clickTest(x, y)) return;
    mMaze->mouseDown(x, y);
    BaseBoard::MouseDown(x, y, signedClickCount);
}

void MazeBoard::HintPathDrawer::draw(Kit::Graphics* g) {
    Kit::Graphics copy(*g);
    copy.SetColorizeImages(true);
    const float timer = mBoard.mHintTimer;
    // The fraction of the timer drives half a sine wave: 4.5 seconds left gives alpha 200, 4.25
    // gives 141, and a whole second gives 0.
    const float f = timer - static_cast<float>(static_cast<int>(timer));
    copy.SetColor(
        Kit::Color(255, 255, 255, static_cast<int>(std::sin(f * std::numbers::pi_v<float>) * 200.0f)));
    mBoard.mMaze->drawPath(mBoard.mHintPath, &copy, false);
}

} // namespace GameMaze
