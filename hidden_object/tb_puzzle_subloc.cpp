/*
 * Runs the puzzle lifecycle's step before the base sublocation's whenever the mini-game is shown,
 * hidden or skipped, and decides whether its end must still wait for a dialog.
 */
#include "hidden_object/tb_puzzle_subloc.h"

#include "boards/base_board.h"
#include "boards/board_seams.h"

namespace tb_ispy {

TbPuzzleSubloc::TbPuzzleSubloc(Ending ending, Repeat repeat) : PuzzleLifecycle(repeat), mEnding(ending) {}

void TbPuzzleSubloc::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (shown)
        takeScene(sceneInterface, true);
    else
        giveSceneBack();
    TbBaseSubloc::setShown(sceneInterface, shown);
}

void TbPuzzleSubloc::skip() {
    skipPuzzle();
    TbBaseSubloc::skip();
}

bool TbPuzzleSubloc::dialogHoldsEnd(Ending ending, const DialogSequenceInterface* dialogs) {
    if (dialogs == nullptr) return false;
    switch (ending) {
    case Ending::kAtOnce:
        return false;
    case Ending::kAfterRunningDialog:
        return dialogs->isActive() && !dialogs->isFinished();
    case Ending::kAfterDialogLetGo:
        return dialogs->isActive() || !dialogs->isFinished();
    }
    return false;
}

bool TbPuzzleSubloc::endHeldBack() {
    if (mEnding == Ending::kAtOnce) return false;
    if (!isEndDone()) {
        // The call that starts the end always holds it back, so the dialog player is first
        // consulted on the next call.
        end(currentBoard());
        return true;
    }
    // Without a board there is no dialog player, and nothing holds the end.
    const BaseBoard* board = currentBoard();
    return dialogHoldsEnd(mEnding, board != nullptr ? board->dialogs() : nullptr);
}

} // namespace tb_ispy
