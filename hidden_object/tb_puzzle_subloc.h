#pragma once

// tb_ispy::TbPuzzleSubloc: the game's mini-game sublocation (TbBaseSubloc: goal, dialogs, the
// HUD's skip) with the puzzle lifecycle of ispy::PuzzleLifecycle. Shown, it takes the scene
// interface's modal slot and tells the interface's sublocation handler that it opened; hidden,
// it gives the slot back at once; then the game sublocation's setShown. Its skip is the
// puzzle's, then the game sublocation's.
//
// How its end waits is the puzzle's choice (Ending): at once, or after its ending dialog and
// any dialog of the scene's board. Two puzzles wait for that dialog by different rules: one
// only while the dialog player is running lines, the other until the player has let the board
// go as well, which takes one frame more after the last line and holds for a player that still
// has lines left while it is not on the board.
//
// Each puzzle reports its statistics record itself (reportStatistics from its destructor, while
// its board still lives). Everything runs on the main thread, except init, which the level
// loader runs.

#include "hidden_object/game_sublocations.h"
#include "hidden_object/puzzle_lifecycle.h"

class DialogSequenceInterface;

namespace tb_ispy {

class TbPuzzleSubloc : public TbBaseSubloc, public ispy::PuzzleLifecycle {
public:
    // What the end waits for before the sublocation closes.
    enum class Ending {
        // Nothing: no ending dialog, no waiting.
        kAtOnce,
        // The ending dialog starts (when one is named; nothing more that frame), then the end
        // waits while the scene board's dialog player is active with lines left.
        kAfterRunningDialog,
        // The ending dialog likewise, then the end waits while the player is active or has
        // lines left.
        kAfterDialogLetGo,
    };

    TbPuzzleSubloc(Ending ending, Repeat repeat);

    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    void skip() override;

    // Whether the scene board's dialog player (null: the board has none) holds the end back.
    [[nodiscard]] static bool dialogHoldsEnd(Ending ending, const DialogSequenceInterface* dialogs);

protected:
    // The puzzle's part of the HUD's skip.
    virtual void skipPuzzle() = 0;
    ispy::SubLocationBase& sublocation() override { return *this; }
    // The ending dialog, then the scene board's dialog, as Ending says.
    [[nodiscard]] bool endHeldBack() override;

private:
    Ending mEnding;
};

} // namespace tb_ispy
