#pragma once

// GameFindSingle::FindSinglePuzzleSublocation: the find-single puzzle inside a hidden-object
// scene, as the sublocation class "FindSingle". It owns a complete find-single board that never
// enters the widget tree: while the sublocation is shown it is the scene interface's modal
// handler, so the interface hands it the frame step, the mouse and the drawing, and it passes
// them to the board (the scene is drawn around the flask). Once the board has finished, the
// ending dialog (when one is configured) plays first; when it and any dialog running on the
// scene's board are over, the sublocation closes, gives the interface back and runs the scene's
// "OnComplete" actions ("OnFail" for a puzzle that ended without a win), once.
//
// Everything runs on the main thread, except init, which the level loader runs.

#include "hidden_object/game_sublocations.h"
#include "hidden_object/interface.h"
#include "hidden_object/modal_redirect.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

namespace ispy {
class Object;
}

namespace GameFindSingle {

class FindSinglePuzzle;

class FindSinglePuzzleSublocation : public tb_ispy::TbBaseSubloc, public ispy::ModalInputHandler {
public:
    FindSinglePuzzleSublocation();
    // The statistics' sublocation-ended record with the board's counters, then the complete and
    // fail objects and the board.
    ~FindSinglePuzzleSublocation() override;

    // The game sublocation's init; the board loads the "config" file under the application's
    // default mini-game interface in sublocation mode; the "OnComplete" and "OnFail" lists.
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: the interface's modal handler is saved and this one put in, and its sublocation
    // handler told that it opened. Hidden: the saved handler comes back at once. Then the game
    // sublocation's setShown.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // The board's skip, then the game sublocation's.
    void skip() override;

    // --- the modal handler ------------------------------------------------------------------------
    void update(float seconds) override;
    void mouseMove(int, int) override {}
    void mouseDrag(int, int) override {}
    bool mouseDown(int x, int y, int clickCount) override;
    bool mouseUp(int, int, int) override { return true; }
    // The owner level, then the board as a widget.
    void draw(Kit::Graphics* g) override;
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    void updateCursor() override {}

    // --- state, for tests -------------------------------------------------------------------------------
    [[nodiscard]] FindSinglePuzzle* board() const { return mBoard.get(); }
    [[nodiscard]] bool isCompleted() const { return mCompleted; }
    [[nodiscard]] bool holdsRedirect() const { return mRedirect.holds(); }

private:
    [[nodiscard]] static bool sceneDialogRunning();

    std::unique_ptr<FindSinglePuzzle> mBoard;
    ispy::ModalRedirect mRedirect;
    std::unique_ptr<ispy::Object> mCompleteObject;
    std::unique_ptr<ispy::Object> mFailObject;
    bool mCompleted = false;
};

// The class registry's creator of "FindSingle" sublocations.
[[nodiscard]] ClassRegistry::Creator findSingleSublocationCreator();

} // namespace GameFindSingle
