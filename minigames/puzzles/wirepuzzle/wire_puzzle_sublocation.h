#pragma once

// The wire puzzle inside a hidden-object scene, under two class keys, both on the puzzle
// lifecycle of hidden_object/ (the result's actions run at every end, since a lost puzzle starts
// over):
// - WirePuzzleSublocation ("wire_puzzle_subloc"): a plain sublocation (ispy::PuzzleSubloc).
//   Closing and reopening keeps the cells as the player left them; only a lost puzzle starts
//   over when it opens again.
// - GameWirePuzzle::WirePuzzleSublocation ("Level5Sirene"): a mini-game sublocation
//   (tb_ispy::TbPuzzleSubloc, no ending dialog) with goals, dialogs, the HUD's skip and the
//   objectives tab; it starts over every time it opens unless it was won, and its skip lets the
//   cells turn into the solution.
// Both take the scene's hint as a blinking solution.
//
// While shown, each is the scene interface's modal handler: it saves the handler it found and
// puts it back when hidden (only the handler in the slot gives it back, so stacked ones unwind
// in order). It passes moves and presses to the puzzle (releases and drags reach nothing), steps
// it, and draws the owner level under it. Once the puzzle has finished, the frame step closes
// the sublocation and runs the scene's "OnComplete" actions for a win, "OnFail" for a loss.
// Everything runs on the main thread.

#include "hidden_object/puzzle_lifecycle.h"
#include "hidden_object/tb_puzzle_subloc.h"

#include "game/creator_registry.h"

#include <memory>
#include <string>

class WirePuzzle;

namespace wirepuzzle_detail {

// The puzzle both sublocations hold, as their players and tests reach it.
class WirePuzzleHolder {
public:
    WirePuzzleHolder();
    virtual ~WirePuzzleHolder();
    WirePuzzleHolder(const WirePuzzleHolder&) = delete;
    WirePuzzleHolder& operator=(const WirePuzzleHolder&) = delete;

    [[nodiscard]] WirePuzzle* puzzle() const { return mPuzzle.get(); }

protected:
    std::unique_ptr<WirePuzzle> mPuzzle;
};

// The puzzle's side of the lifecycle over either sublocation kind: the puzzle of "config", its
// step, its end and result, and the moves it takes; as the puzzle widget it is drawn and gets
// the presses.
template <class Sublocation> class WireRoom : public Sublocation, public WirePuzzleHolder {
public:
    using Sublocation::Sublocation;

    void mouseMove(int x, int y) override;
    // The scene's hint, pressed while the close-up is open: without a solution it is refused
    // (true: nothing spent); with one the solution blinks, or keeps blinking when it already
    // does, and the hint counts as used (false).
    [[nodiscard]] bool accepts(const std::string& name) const override;

protected:
    // The puzzle of "config" and the "OnComplete" and "OnFail" lists.
    void loadPuzzle(ispy::Level* level, const XmlNode& node);
    void stepPuzzle(float seconds) override;
    [[nodiscard]] bool puzzleEnded() const override;
    [[nodiscard]] bool puzzleWon() const override;
    [[nodiscard]] Kit::Widget* puzzleWidget() const override;
};

extern template class WireRoom<ispy::PuzzleSubloc>;
extern template class WireRoom<tb_ispy::TbPuzzleSubloc>;

} // namespace wirepuzzle_detail

class WirePuzzleSublocation : public wirepuzzle_detail::WireRoom<ispy::PuzzleSubloc> {
public:
    WirePuzzleSublocation();

    // The base's init; skipping always allowed; the puzzle of "config"; the win and loss
    // objects; the skip time from "skip_time" (in place of the interface's "skiptime").
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: a lost puzzle starts over. Then the lifecycle's (the redirect) and the base's (the
    // sublocation handler).
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;
    // Finished and won: the next frame step closes it and runs the win actions.
    void skip() override;
};

namespace GameWirePuzzle {

class WirePuzzleSublocation : public wirepuzzle_detail::WireRoom<tb_ispy::TbPuzzleSubloc> {
public:
    WirePuzzleSublocation();
    // The statistics' sublocation-ended line (no extra values), then the puzzle and the objects.
    ~WirePuzzleSublocation() override;
    // The statistics' sublocation record, without counters.
    void writeStatistics() override;

    // The game sublocation's init; then the puzzle and the win and loss objects.
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override;
    // Shown: the board's interface drops the held item and shows "objectives"; the puzzle starts
    // over unless won. Then the lifecycle's (the redirect, the sublocation handler told it
    // opened) and the game sublocation's.
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override;

protected:
    // The puzzle solves itself (or is won at once without a solution); then the game
    // sublocation's skip.
    void skipPuzzle() override;
};

// The class registry's creators of "wire_puzzle_subloc" and "Level5Sirene".
[[nodiscard]] ClassRegistry::Creator plainWirePuzzleCreator();
[[nodiscard]] ClassRegistry::Creator gameWirePuzzleCreator();

} // namespace GameWirePuzzle
