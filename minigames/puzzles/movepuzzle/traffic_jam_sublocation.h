#pragma once

// GameMovePuzzle::TrafficJamSubLocation: the traffic-jam puzzle inside a hidden-object scene, as
// the sublocation class "TrafficJam", on the puzzle lifecycle (tb_ispy::TbPuzzleSubloc). It owns
// a move-puzzle board that is never shown as a widget: while the sublocation is shown it is the
// scene interface's modal handler, so the interface hands it its update, mouse and drawing calls;
// it feeds the board time and mouse events in puzzle coordinates, draws the puzzle at its offset,
// and once the exit drive is over it closes itself and runs the scene's "OnComplete" actions,
// once, without an ending dialog. It is also a traffic-jam room of the Sokoban-rooms board, which
// can solve it at once and watches its skip state.
//
// A shown sublocation saves the interface's modal handler and puts itself in; it puts the saved
// one back when it is hidden, at once or, with "end_fade", when the fade-out has finished.
// Everything runs on the main thread.

#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/tb_puzzle_subloc.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

namespace GameMovePuzzle {

class MovePuzzle;

class TrafficJamSubLocation : public tb_ispy::TbPuzzleSubloc, public tb_ispy::TrafficJamRoom {
public:
    TrafficJamSubLocation();
    // The statistics' sublocation-ended record with the board's counters, then the board and the
    // complete and fail objects.
    ~TrafficJamSubLocation() override;
    // The statistics' sublocation record with the board's counters.
    void writeStatistics() override;

    // The game sublocation's init; then "start_fade" and "end_fade"; a new board loads the
    // "Parking" of the "config" file, else the element's own "Parking", and is put in
    // sublocation mode; the offset; the "OnComplete" and "OnFail" lists; the named objects that
    // the owner level knows; "modal" (absent: false).
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: with "start_fade" the fader prepares and fades in; the interface's modal handler is
    // saved and this one put in; the interface's sublocation handler is told it opened. Hidden:
    // the named objects' layers are hidden in the scene; with "end_fade" the fader fades out and
    // the saved handler comes back when that fade has finished, otherwise at once; the
    // sublocation handler is told it closed. Then the game sublocation's setShown.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // The puzzle at its offset, without the fader (the fader's picture of the close-up).
    void drawContent(Kit::Graphics* g) override;

    // --- the modal handler ---------------------------------------------------------------------
    // Input is in puzzle coordinates (the screen point minus the offset) and reaches the model
    // only while the board takes input.
    void mouseMove(int x, int y) override;
    // Ignored while the held car is the target: it can be grabbed here but does not follow.
    void mouseDrag(int x, int y) override;
    bool mouseDown(int x, int y, int clickCount) override;
    // Takes every release.
    bool mouseUp(int x, int y, int clickCount) override;
    // The fader; when no fade runs, the puzzle at its offset.
    void draw(Kit::Graphics* g) override;

    // --- the traffic-jam room ------------------------------------------------------------------
    // The board's skip state (0, 1 counting down, 2 over); 0 without a board.
    [[nodiscard]] int puzzleState() const override;
    void skipPuzzleAtOnce() override;
    [[nodiscard]] bool isRoomCompleted() const override { return isCompleted(); }

    // --- state, for tests ------------------------------------------------------------------------
    [[nodiscard]] MovePuzzle* board() const { return mBoard.get(); }
    [[nodiscard]] int puzzleX() const { return mPuzzleX; }
    [[nodiscard]] int puzzleY() const { return mPuzzleY; }
    [[nodiscard]] bool hasStartFade() const { return mStartFade; }
    [[nodiscard]] bool hasEndFade() const { return mEndFade; }

protected:
    // The fader advances (a finished fade-in tells the handler again that it opened, a finished
    // fade-out gives the interface back); then the board's model update.
    void stepPuzzle(float seconds) override;
    // Not completed yet, no fade running and the exit over.
    [[nodiscard]] bool puzzleEnded() const override;
    // The board's skip (solved, no drive): the next update completes the puzzle.
    void skipPuzzle() override;

private:
    [[nodiscard]] bool fadeRunning() const;
    // A board that was solved at once takes no more input.
    [[nodiscard]] bool takesInput() const;

    std::unique_ptr<MovePuzzle> mBoard;
    int mPuzzleX = 0;
    int mPuzzleY = 0;
    bool mStartFade = false;
    bool mEndFade = false;
};

// The class registry's creator of "TrafficJam" sublocations.
[[nodiscard]] ClassRegistry::Creator trafficJamSubLocationCreator();

} // namespace GameMovePuzzle
