#pragma once

// GameJigSaw::JigSawSublocation: a whole jigsaw board inside a hidden-object scene, as the
// sublocation class "C2JigSaw". It owns a jigsaw board loaded from its "config" level file in
// sublocation mode, sized to the logical screen and never part of the widget tree; the puzzle
// lifecycle (tb_ispy::TbPuzzleSubloc) makes it the scene interface's modal handler while it is
// shown, and it passes the frame step, the mouse and the drawing to the board (the scene is drawn
// under the puzzle). Once the board reports its puzzle solved (played out, or the skip's animated
// solve), the ending dialog (when one is configured) plays first; the end waits while a dialog
// of the scene's board is active or has lines left; then the sublocation closes, gives the
// interface back and runs the scene's "OnComplete" actions, once (opened again, it closes at its
// first frame). "OnFail" is read and kept: a jigsaw cannot fail.
//
// The scene's hint goes to the board's connect hint and counts as used only when a join was
// shown; with nothing to show the HUD's hint button stays usable.
//
// Everything runs on the main thread, except init, which the level loader runs.

#include "hidden_object/tb_puzzle_subloc.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

namespace GameJigSaw {

class JigSawIspy;

class JigSawSublocation : public tb_ispy::TbPuzzleSubloc {
public:
    JigSawSublocation();
    // The statistics' sublocation-ended record with the board's counters, then the board and
    // the complete and fail objects.
    ~JigSawSublocation() override;
    // The statistics' sublocation record with the board's counters.
    void writeStatistics() override;

    // A new board over the whole logical screen loads the "config" level file under the
    // application's default mini-game interface in sublocation mode and gets the application's
    // widget manager; "modal" (absent: false); the "OnComplete" and "OnFail" lists; then the
    // game sublocation's init (goal, dialogs, skip settings).
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // The board's connect hint, when it has one to give: false (the hint counts as used) when it
    // started, true (the HUD's button stays usable) when there was no join to show.
    [[nodiscard]] bool accepts(const std::string& name) const override;

    // --- the modal handler: moves, drags and releases go to the board unchanged --------------------
    void mouseMove(int x, int y) override;
    void mouseDrag(int x, int y) override;
    bool mouseUp(int x, int y, int clickCount) override;

    // --- state, for tests -------------------------------------------------------------------------------
    [[nodiscard]] JigSawIspy* board() const { return mBoard.get(); }
    [[nodiscard]] const std::string& config() const { return mConfig; }

protected:
    // The board's frame step.
    void stepPuzzle(float seconds) override;
    // The board's solved flag.
    [[nodiscard]] bool puzzleEnded() const override;
    // The board: drawn as a widget, it gets the presses.
    [[nodiscard]] Kit::Widget* puzzleWidget() const override;
    // The board's skip: its animated solve.
    void skipPuzzle() override;

private:
    std::unique_ptr<JigSawIspy> mBoard;
    std::string mConfig;
};

// The class registry's creator of "C2JigSaw" sublocations.
[[nodiscard]] ClassRegistry::Creator jigSawSublocationCreator();

} // namespace GameJigSaw
