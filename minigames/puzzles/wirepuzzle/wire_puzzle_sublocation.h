#pragma once

// The wire puzzle inside a hidden-object scene, under two class keys:
// - WirePuzzleSublocation ("wire_puzzle_subloc"): a plain sublocation. Closing and reopening
//   keeps the cells as the player left them; only a lost puzzle starts over when it opens again.
// - GameWirePuzzle::WirePuzzleSublocation ("Level5Sirene"): a mini-game sublocation with goals,
//   dialogs, the HUD's skip and the objectives tab; it starts over every time it opens unless it
//   was won, its skip lets the cells turn into the solution, and it takes the scene's hint as a
//   blinking solution.
//
// While shown, each is the scene interface's modal handler: it saves the handler it found and
// puts it back when hidden (only the handler in the slot gives it back, so stacked ones unwind
// in order). It passes moves and presses to the puzzle (releases and drags reach nothing), steps
// it, and draws the owner level under it. Once the puzzle has finished, the frame step closes
// the sublocation and runs the scene's "OnComplete" actions for a win, "OnFail" for a loss.
// Everything runs on the main thread.

#include "hidden_object/game_sublocations.h"
#include "hidden_object/interface.h"
#include "hidden_object/modal_redirect.h"
#include "scene/sublocation_base.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

class WirePuzzle;
namespace ispy {
class Object;
}

namespace wirepuzzle_detail {

// The input part both classes share: the redirect, the frame step, input and drawing.
class WireInput : public ispy::ModalInputHandler {
public:
    WireInput();
    ~WireInput() override;
    WireInput(const WireInput&) = delete;
    WireInput& operator=(const WireInput&) = delete;

    // The puzzle steps; once it has finished the sublocation closes and the result's actions run.
    void update(float seconds) override;
    void mouseMove(int x, int y) override;
    bool mouseDown(int x, int y, int clickCount) override;
    // Releases and drags reach nothing; the press was taken.
    bool mouseUp(int, int, int) override { return true; }
    void mouseDrag(int, int) override {}
    // The owner level, then the puzzle.
    void draw(Kit::Graphics* g) override;
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    void updateCursor() override {}

    [[nodiscard]] WirePuzzle* puzzle() const { return mPuzzle.get(); }
    [[nodiscard]] ispy::Object* winObject() const { return mWinObject.get(); }
    [[nodiscard]] ispy::Object* lossObject() const { return mLossObject.get(); }
    // Whether the interface's modal handler is this one's to give back.
    [[nodiscard]] bool holdsRedirect() const { return mRedirect.holds(); }

protected:
    // The puzzle of "config" and the "OnComplete" and "OnFail" lists.
    void loadPuzzle(ispy::Level* level, const XmlNode& node);
    void takeRedirect(ispy::SceneInterface* sceneInterface);
    // The owning sublocation (hides itself through its own setShown).
    [[nodiscard]] virtual ispy::SubLocationBase* self() = 0;
    void destroyPuzzle();

    std::unique_ptr<WirePuzzle> mPuzzle;
    ispy::ModalRedirect mRedirect;
    ispy::Level* mLevel = nullptr;
    std::unique_ptr<ispy::Object> mWinObject;
    std::unique_ptr<ispy::Object> mLossObject;
};

} // namespace wirepuzzle_detail

class WirePuzzleSublocation : public ispy::SubLocationBase, public wirepuzzle_detail::WireInput {
public:
    WirePuzzleSublocation();
    ~WirePuzzleSublocation() override;

    // The base's init; skipping always allowed; the puzzle of "config"; the win and loss
    // objects; the skip time from "skip_time" (in place of the interface's "skiptime").
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: a lost puzzle starts over; the redirect is taken. Hidden: it goes back. Then the
    // base tells the sublocation handler.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // Finished and won: the next frame step closes it and runs the win actions.
    void skip() override;

protected:
    ispy::SubLocationBase* self() override { return this; }
};

namespace GameWirePuzzle {

class WirePuzzleSublocation : public tb_ispy::TbBaseSubloc, public wirepuzzle_detail::WireInput {
public:
    WirePuzzleSublocation();
    // The statistics' sublocation-ended line (no extra values), then the objects and the puzzle.
    ~WirePuzzleSublocation() override;

    // The game sublocation's init; then the puzzle and the win and loss objects.
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: the board's interface drops the held item and shows "objectives"; the puzzle starts
    // over unless won; the redirect is taken and the sublocation handler told it opened. Hidden:
    // the redirect goes back. Then the game sublocation's setShown.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // The puzzle solves itself (or is won at once without a solution), then the game
    // sublocation's skip.
    void skip() override;
    // Without a solution the hint is refused (true: nothing spent); with one the solution blinks,
    // or keeps blinking when it already does, and the hint counts as used (false).
    [[nodiscard]] bool accepts(const std::string& name) const override;

protected:
    ispy::SubLocationBase* self() override { return this; }
};

} // namespace GameWirePuzzle

namespace GameWirePuzzle {

// The class registry's creators of "wire_puzzle_subloc" and "Level5Sirene".
[[nodiscard]] ClassRegistry::Creator plainWirePuzzleCreator();
[[nodiscard]] ClassRegistry::Creator gameWirePuzzleCreator();

} // namespace GameWirePuzzle
