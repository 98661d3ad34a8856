#pragma once

// GameMatch3::Match3Engine: the match-3 engine's parts in one object, built, stepped and drawn in
// one order: the grid with its element pictures and geometry, the swapper with its drawer, the
// selection, the remover, the falling set, the refill, the shuffle-out and the key pieces, with
// the match explosions and the collected pieces. It is each part's handler and plays the flow
// every match-3 board shares: a finished swap is checked and goes back when it made no run;
// matched elements explode and fade; when a fade is over the elements above fall, the refill
// drops new ones and a key piece is placed; every landing is checked again; a freed key piece
// flies home. The boards (`match3_boards/`, the juicer) and the simulator's harness
// (`tools/match3_sim/`) derive from it and add what they mean by a check, a collected piece, the
// end of a shuffle and a sound.
//
// Random numbers: the initial fill and the refill draw from the type table (Kit::RandFloat); a
// freed piece's side, the key-piece placement and the random move come from platform::Rand.

#include "base/geometry.h"
#include "effects/particles_wrapper.h"
#include "game/vectors.h"
#include "minigames/tiles/match3/grid_swapper.h"
#include "minigames/tiles/match3/key_pieces.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_elements_adder.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "minigames/tiles/match3/match3_shuffle_remover.h"

#include <memory>
#include <string>
#include <vector>

class XmlDocument;

namespace Kit {
class Graphics;
}

namespace GameMatch3 {

// What one check for runs found.
struct Match3Matches {
    int count = 0;
    // The sum of the matched cells' centres (the score is shown at their mean).
    Vec2f centreSum;
    // A matched element carried a key piece.
    bool keyPieceFreed = false;
};

// How findMove picks among the moves: the first that moves no special element (else the first),
// or one at random (platform::Rand).
enum class MoveMode { Best, Random };

class Match3Engine : public GridSwapperHandler,
                     public Match3MatchHandler,
                     public Match3FallingElementsHandler,
                     public Match3RemoverHandler,
                     public Match3ShuffleRemoverHandler {
public:
    // Initial-fill passes that redraw the cells of runs.
    static constexpr int kMaxInitialRedraws = 100000;
    // Random columns tried before the key-piece placement scans its row.
    static constexpr int kPlacementTries = 10000;

    Match3Engine() = default;
    // Deletes what the grid and a running swap still hold.
    virtual ~Match3Engine();
    Match3Engine(const Match3Engine&) = delete;
    Match3Engine& operator=(const Match3Engine&) = delete;

    // --- building, in this order ----------------------------------------------------------------
    // The key-piece boards' whole build from their level document (the level file `levelPath`):
    // the key pieces, the types ("type", "coeff" of every "Element") into `types`, the grid,
    // the fill without runs (at most maxInitialRedraws redraws) and the parts.
    void buildKeyPieceGame(const std::string& levelPath, const XmlDocument& document,
                           Match3ElementTypes& types, int maxInitialRedraws);
    // The level's pieces ("KeyPieces") and the two adders ("NewKeyPieceInFalling",
    // "NewKeyPieceInGrid" "coeff"); a file that does not load gives no piece.
    void buildKeyPieces(const std::string& levelPath, const XmlDocument& document);
    // The grid ("Grid" size, 0 × 0 outside 1 to 64), the element pictures ("Element") and the
    // geometry ("Grid" "x", "y", "cel_width", "cel_height").
    void buildGrid(const XmlDocument& document);
    // Every empty cell from the table, then the cells of runs drawn again until none is left or
    // maxRedraws passes are spent.
    void fillWithoutRuns(const Match3ElementTypes& types, int maxRedraws);
    // After the grid: the swapper ("Swapper" "anim_time"), its drawer, the selection
    // ("Selection"), the remover ("Remover" "anim_time"), the falling set ("FallingElements"),
    // the refill (from `types`, with the falling key-piece adder when there is one), the
    // shuffle-out and the explosions ("Particles", one per type of `types`). The table stays
    // the caller's and must outlive the engine's parts.
    void buildParts(const XmlDocument& document, const Match3ElementTypes& types);

    // --- a step and a frame -----------------------------------------------------------------------
    // The resting elements, the swap, the swap's elements, the fades, the falls, the end of a
    // finished shuffle-out, the shuffle-out's flights. Needs the parts.
    void updateParts(float dt);
    // The collected pieces' flights; a landed piece's particles stop emitting.
    void updateCollected(float dt);
    // The match explosions; the stopped ones go.
    void updateMatchEffects(float dt);
    // The resting elements, the swap, the selection's frame (unless drawsSelectionFrame is off),
    // the fades, the falling elements, the shuffle-out. The fades go to `g`, the rest to
    // `clipped` when given (a board that clips its grid), else to `g`.
    void drawParts(Kit::Graphics* g, Kit::Graphics* clipped = nullptr);
    // The collected pieces (their particles, then their pictures).
    void drawCollected(Kit::Graphics* g);
    void drawMatchEffects(Kit::Graphics* g);

    // --- play -------------------------------------------------------------------------------------
    // Runs found, exploded and handed to the remover; onMatchesChecked hears what was found.
    // 0 without a grid.
    int checkMatches();
    // The element under a screen point; null outside the grid or without one.
    [[nodiscard]] Match3Element* elementAt(int x, int y) const;
    // Two different neighbours, neither falling nor above (or in) a fading cell of its column.
    [[nodiscard]] bool mayMove(const Match3Element* a, const Match3Element* b) const;
    // "swap", then the forward swap of the two elements.
    void startSwap(Match3Element* from, Match3Element* to);
    // A click on an element (null: on no element). None, or the selected one: deselected. With
    // nothing selected: selected, "select". Else a neighbour that may move swaps with the
    // selected one; the selection goes either way. Whether a swap started.
    bool clickElement(Match3Element* clicked);
    // The selection cleared, a running swap completed, every element flown away; the refill is
    // the handler's onShuffleDone.
    void startShuffle();
    // The next key piece into an element of the row that follows the collected share, unless an
    // element already carries one. No piece in the level or no column: only marks the attempt.
    // Whether a piece was placed.
    virtual bool placeKeyPiece();
    // A move after which an element stands in a run of exactly `length`, picked by `mode`
    // (specialType marks the moves Best puts last); false when the grid offers none.
    [[nodiscard]] bool findMove(MoveMode mode, int length, const std::string& specialType,
                                Kit::TPoint<int>& first, Kit::TPoint<int>& second) const;

    // --- state ------------------------------------------------------------------------------------
    // Nothing falls and nothing fades.
    [[nodiscard]] bool isSettled() const;
    // Settled, no swap running, no shuffle-out flying.
    [[nodiscard]] bool isAtRest() const;
    // Every collected piece's flight has ended.
    [[nodiscard]] bool collectedAtRest() const;
    // Every piece collected and at rest (true for a level without pieces).
    [[nodiscard]] bool allPiecesHome() const;

    // --- the parts' handlers ----------------------------------------------------------------------
    // The swap completed; without a run it goes back.
    void onSwapFinished() override;
    // The selection goes from a matched element, which explodes at its cell's centre (placed
    // there first with placeMatchedAtCellCentre), leaves its cell and fades.
    void onMatch(int column, int row, Match3Element* element) override;
    void onAllFallen() override { checkMatches(); }
    // The elements above the gaps fall (each column's j-th falling element waiting 0.1 × j s),
    // the refill drops new ones, then placeKeyPiece. Nothing without a grid.
    void onAllRemoved() override;
    // The freed piece flies home (to the left or the right side by platform::Rand) with its
    // particles and is collected; then onKeyPieceCollected.
    void onKeyPieceReleased(KeyPiece* piece) override;
    void onElementRemoved(Match3Element* element) override { (void)element; }

    // The parts (null until built). The key pieces come first: the elements point to them, so
    // they go last.
    std::unique_ptr<KeyPieces> keyPieces;
    std::unique_ptr<NewKeyPieceInFalling> fallingKeyPieceAdder;
    std::unique_ptr<NewKeyPieceInFalling> gridKeyPieceAdder;
    std::unique_ptr<Match3Grid> grid;
    std::unique_ptr<Match3Drawer> elementDrawer;
    std::unique_ptr<Match3GridDrawer> gridDrawer;
    std::unique_ptr<GridSwapper> swapper;
    std::unique_ptr<Match3SwapperDrawer> swapperDrawer;
    std::unique_ptr<Match3Selection> selection;
    std::unique_ptr<Match3Remover> remover;
    std::unique_ptr<Match3FallingElements> falling;
    std::unique_ptr<Match3ElementsAdder> adder;
    std::unique_ptr<Match3ShuffleRemover> shuffleRemover;
    std::unique_ptr<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>> explosions;
    std::vector<ParticlesWrapperPtr> matchEffects;
    std::vector<KeyPiece*> collected;
    bool keyPiecePlaced = false;
    // The board draws no selection frame (the selected element's sparkle marks it).
    bool drawsSelectionFrame = true;
    // A matched element is placed at its cell's centre before it explodes (an element that
    // landed since the last draw has not been placed yet).
    bool placeMatchedAtCellCentre = false;

protected:
    // What the last check found (count, centres, a freed piece).
    virtual void onMatchesChecked(const Match3Matches& matches) { (void)matches; }
    // The piece is collected (in `collected`) and on its way home.
    virtual void onKeyPieceCollected(KeyPiece* piece) { (void)piece; }
    // A sound of the flow: "select", "swap". The engine plays none itself.
    virtual void playSound(const std::string& id) { (void)id; }

private:
    Match3Matches mMatches;
};

} // namespace GameMatch3
