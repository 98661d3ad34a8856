/*
 * Adapts a complete puzzle board to the sublocation lifecycle. init builds and loads the board
 * from the node's "config" file, stepPuzzle feeds it time, and puzzleEnded and puzzleWon read back
 * its flags. Before init there is no board, so the methods that use it later check for null.
 */
#include "minigames/puzzles/findsingle/find_single_sublocation.h"

#include "minigames/puzzles/findsingle/find_single_puzzle.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "game/tb_app.h"

namespace GameFindSingle {

namespace {

// Board ticks are hundredths of a second.

} // namespace

FindSinglePuzzleSublocation::FindSinglePuzzleSublocation()
    : TbPuzzleSubloc(Ending::kAfterRunningDialog, Repeat::kOnce) {}

// The statistics are settled in the destructor's body, while mBoard still exists.
FindSinglePuzzleSublocation::~FindSinglePuzzleSublocation() {
    settleStatistics(true);
}

void FindSinglePuzzleSublocation::writeStatistics() {
    if (mBoard) reportStatistics(&mBoard->stats());
}

void FindSinglePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level,
                                       XmlNode node) {
    TbBaseSubloc::init(name, gate, level, node);
    const std::string config = node.getString("config");
    // One config file serves as dialog XML, tutorial XML and, below, as the level itself.
    mBoard = std::make_unique<FindSinglePuzzle>(boards::gameApp(), config, config);
    mBoard->loadLevel(config, currentMinigameInterface(), "subloc");
    loadEndActions(level, node);
}

void FindSinglePuzzleSublocation::skipPuzzle() {
    if (mBoard) mBoard->skipPuzzle();
}

// A completed flask is neither stepped nor ended again.
void FindSinglePuzzleSublocation::stepPuzzle(float seconds) {
    // UpdateF counts in ticks: at a hundredth of a second each, 0.05 seconds become 5.
    if (mBoard && !isCompleted()) mBoard->UpdateF(seconds / Kit::kTickSeconds);
}

bool FindSinglePuzzleSublocation::puzzleEnded() const {
    return mBoard && !isCompleted() && mBoard->isFinished();
}

bool FindSinglePuzzleSublocation::puzzleWon() const {
    return mBoard && mBoard->isWon();
}

Kit::Widget* FindSinglePuzzleSublocation::puzzleWidget() const {
    return mBoard.get();
}

ClassRegistry::Creator findSingleSublocationCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(
            static_cast<tb_ispy::TbBaseSubloc*>(new FindSinglePuzzleSublocation));
    };
}

} // namespace GameFindSingle
