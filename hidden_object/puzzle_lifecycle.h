#pragma once

// ispy::PuzzleLifecycle: what every puzzle played as a sublocation of a hidden-object scene does
// the same way, whatever its sublocation kind. While the sublocation is shown it holds the scene
// interface's modal-input slot (ModalRedirect: the handler it found there comes back when it is
// hidden), so the interface hands it the frame step, the mouse and the drawing. Its frame step
// steps the puzzle; once the puzzle has ended and nothing holds the end back (the game's kind
// waits for its ending dialog), the sublocation hides itself, tells the interface that it is no
// longer shown and runs the scene's "OnComplete" actions for a win, "OnFail" for a loss: at the
// first end only, or at every end for a puzzle that starts over when it is shown again.
//
// The puzzle supplies its step, when it has ended and how, its drawing and the input it takes.
// A puzzle that is a widget kept outside the widget tree (a whole mini-game board, the wire
// puzzle) names it, and by default it is drawn as a widget and gets the presses; releases are
// taken and reach nothing, moves and drags are ignored.
//
// ispy::PuzzleSubloc: the plain sublocation kind with this lifecycle (the base tells the
// interface's sublocation handler that it opened or closed).
//
// Everything runs on the main thread.

#include "hidden_object/interface.h"
#include "hidden_object/modal_redirect.h"
#include "scene/sublocation_base.h"

#include "game/xml_node.h"

#include <memory>

namespace Kit {
class Graphics;
class Widget;
} // namespace Kit

namespace ispy {

class Level;
class Object;
class SceneInterface;

class PuzzleLifecycle : public ModalInputHandler {
public:
    // What an end after the first does.
    enum class Repeat {
        kOnce,     // the sublocation closes again, the actions do not run again
        kEveryEnd, // the actions run at every end
    };

    explicit PuzzleLifecycle(Repeat repeat);
    ~PuzzleLifecycle() override;
    PuzzleLifecycle(const PuzzleLifecycle&) = delete;
    PuzzleLifecycle& operator=(const PuzzleLifecycle&) = delete;

    // --- the modal handler ---------------------------------------------------------------------
    // The puzzle's step; once it has ended and nothing holds the end back, the sublocation
    // hides itself, the interface hears it, and the result's actions run.
    void update(float seconds) override;
    void mouseMove(int, int) override {}
    void mouseDrag(int, int) override {}
    // The puzzle's widget gets the press; taken in every case.
    bool mouseDown(int x, int y, int clickCount) override;
    bool mouseUp(int, int, int) override { return true; }
    // The owner level (the scene stays visible around the puzzle), then the puzzle; nothing
    // without a drawing context.
    void draw(Kit::Graphics* g) override;
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    // The puzzle sets its own cursors.
    void updateCursor() override {}

    // --- state, for tests ------------------------------------------------------------------------
    [[nodiscard]] Object* completeObject() const { return mCompleteObject.get(); }
    [[nodiscard]] Object* failObject() const { return mFailObject.get(); }
    // The puzzle has ended and its sublocation closed at least once.
    [[nodiscard]] bool isCompleted() const { return mCompleted; }
    // Whether the interface's modal handler is this one's to give back.
    [[nodiscard]] bool holdsRedirect() const { return mRedirect.holds(); }

protected:
    // --- what the puzzle supplies ----------------------------------------------------------------
    // The sublocation whose input part this is.
    [[nodiscard]] virtual SubLocationBase& sublocation() = 0;
    // One frame step of the puzzle.
    virtual void stepPuzzle(float seconds) = 0;
    // The puzzle has ended (asked after each step).
    [[nodiscard]] virtual bool puzzleEnded() const = 0;
    // The end is a win ("OnComplete") rather than a loss ("OnFail"); asked once the
    // sublocation has closed.
    [[nodiscard]] virtual bool puzzleWon() const { return true; }
    // The puzzle as a widget outside the widget tree, or null. Not owned.
    [[nodiscard]] virtual Kit::Widget* puzzleWidget() const { return nullptr; }
    // Draws the puzzle over the owner level: here its widget.
    virtual void drawPuzzle(Kit::Graphics* g);
    // Something keeps the ended puzzle on screen this frame. Nothing here.
    [[nodiscard]] virtual bool endHeldBack() { return false; }

    // The "OnComplete" and "OnFail" lists of the element, each held by an object of the level.
    void loadEndActions(Level* level, const XmlNode& node);
    // Takes the modal slot of the scene when it is the hidden-object interface; with
    // `tellOpened`, its sublocation handler then hears that the sublocation opened.
    void takeScene(SceneInterface* sceneInterface, bool tellOpened);
    // Gives the slot back to the handler found there, while this one is still in it.
    void giveSceneBack() { mRedirect.giveBack(this); }

    ModalRedirect mRedirect;

private:
    std::unique_ptr<Object> mCompleteObject;
    std::unique_ptr<Object> mFailObject;
    Repeat mRepeat;
    bool mCompleted = false;
};

class PuzzleSubloc : public SubLocationBase, public PuzzleLifecycle {
public:
    explicit PuzzleSubloc(Repeat repeat);

    // Shown: the modal slot is taken. Hidden: it is given back at once. Then the base's (the
    // sublocation handler hears it).
    void setShown(SceneInterface* sceneInterface, bool shown) override;

protected:
    SubLocationBase& sublocation() override { return *this; }
};

} // namespace ispy
