#pragma once

// GameFindSingle::FindSinglePuzzleSublocation: the find-single puzzle inside a hidden-object
// scene, as the sublocation class "FindSingle". It owns a complete find-single board that never
// enters the widget tree; the puzzle lifecycle (tb_ispy::TbPuzzleSubloc) makes it the scene
// interface's modal handler while it is shown, and it passes the frame step, the presses and the
// drawing to the board (the scene is drawn around the flask). Once the board has finished, the
// ending dialog (when one is configured) plays first; while a dialog of the scene's board is
// active and not finished the end waits; then the sublocation closes, gives the interface back
// and runs the scene's "OnComplete" actions ("OnFail" for a puzzle that ended without a win),
// once: a completed flask is no longer stepped.
//
// Everything runs on the main thread, except init, which the level loader runs.

#include "hidden_object/tb_puzzle_subloc.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

namespace GameFindSingle {

class FindSinglePuzzle;

class FindSinglePuzzleSublocation : public tb_ispy::TbPuzzleSubloc {
public:
    FindSinglePuzzleSublocation();
    // The statistics' sublocation-ended record with the board's counters, then the board, the
    // complete and fail objects.
    ~FindSinglePuzzleSublocation() override;
    // The statistics' sublocation record with the board's counters.
    void writeStatistics() override;

    // The game sublocation's init; the board loads the "config" file under the application's
    // default mini-game interface in sublocation mode; the "OnComplete" and "OnFail" lists.
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;

    [[nodiscard]] FindSinglePuzzle* board() const { return mBoard.get(); }
    // The flask has no hint to show: the scene's hint buttons are withheld while it is open, as
    // its own board withdraws them where it is a level of its own.
    [[nodiscard]] bool offersHint() const override { return false; }

protected:
    void stepPuzzle(float seconds) override;
    [[nodiscard]] bool puzzleEnded() const override;
    [[nodiscard]] bool puzzleWon() const override;
    // The board: drawn as a widget, it gets the presses.
    [[nodiscard]] Kit::Widget* puzzleWidget() const override;
    void skipPuzzle() override;

private:
    std::unique_ptr<FindSinglePuzzle> mBoard;
};

// The class registry's creator of "FindSingle" sublocations.
[[nodiscard]] ClassRegistry::Creator findSingleSublocationCreator();

} // namespace GameFindSingle
