#pragma once

// GameJigSaw::JigSawSublocation: a whole jigsaw board inside a hidden-object scene, as the
// sublocation class "C2JigSaw". It owns a jigsaw board loaded from its "config" level file in
// sublocation mode, sized to the logical screen and never part of the widget tree: while the
// sublocation is shown it is the scene interface's modal handler, so the interface hands it the
// frame step, the mouse and the drawing, and it passes them to the board (the scene is drawn
// under the puzzle). Once the board reports its puzzle solved (played out, or the skip's
// animated solve), the ending dialog (when one is configured) plays first; when it and any
// dialog of the scene's board are over, the sublocation closes, gives the interface back and
// runs the scene's "OnComplete" actions, once. "OnFail" is read and kept: a jigsaw cannot fail.
//
// The scene's hint goes to the board's connect hint and always counts as used, so the HUD's
// hint button recharges also when the board had nothing to show.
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

namespace GameJigSaw {

class JigSawIspy;

class JigSawSublocation : public tb_ispy::TbBaseSubloc, public ispy::ModalInputHandler {
public:
    JigSawSublocation();
    // The statistics' sublocation-ended record with the board's counters, then the board and
    // the complete and fail objects.
    ~JigSawSublocation() override;

    // A new board over the whole logical screen loads the "config" level file under the
    // application's default mini-game interface in sublocation mode and gets the application's
    // widget manager; "modal" (absent: false); the "OnComplete" and "OnFail" lists; then the
    // game sublocation's init (goal, dialogs, skip settings).
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: the interface's modal handler is saved and this one put in, and its sublocation
    // handler told that it opened. Hidden: the saved handler comes back at once. Then the game
    // sublocation's setShown.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // The board's skip (its animated solve), then the game sublocation's.
    void skip() override;
    // The board's connect hint, when it has one to give; false in every case, so the hint
    // counts as used.
    [[nodiscard]] bool accepts(const std::string& name) const override;

    // --- the modal handler ------------------------------------------------------------------------
    // The board's frame step; once it is solved, the ending dialog, then closing and "OnComplete".
    void update(float seconds) override;
    void mouseMove(int x, int y) override;
    void mouseDrag(int x, int y) override;
    bool mouseDown(int x, int y, int clickCount) override;
    bool mouseUp(int x, int y, int clickCount) override;
    // The owner level, then the board.
    void draw(Kit::Graphics* g) override;
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    // The board sets its own cursors.
    void updateCursor() override {}

    // --- state, for tests -------------------------------------------------------------------------------
    [[nodiscard]] JigSawIspy* board() const { return mBoard.get(); }
    [[nodiscard]] const std::string& config() const { return mConfig; }
    [[nodiscard]] ispy::Object* completeObject() const { return mCompleteObject.get(); }
    [[nodiscard]] ispy::Object* failObject() const { return mFailObject.get(); }
    [[nodiscard]] bool isCompleted() const { return mCompleted; }
    [[nodiscard]] bool holdsRedirect() const { return mRedirect.holds(); }

private:
    // A dialog of the scene's board is running or has lines left.
    [[nodiscard]] static bool sceneDialogPending();

    std::unique_ptr<JigSawIspy> mBoard;
    ispy::ModalRedirect mRedirect;
    std::unique_ptr<ispy::Object> mCompleteObject;
    std::unique_ptr<ispy::Object> mFailObject;
    std::string mConfig;
    bool mCompleted = false;
};

// The class registry's creator of "C2JigSaw" sublocations.
[[nodiscard]] ClassRegistry::Creator jigSawSublocationCreator();

} // namespace GameJigSaw
