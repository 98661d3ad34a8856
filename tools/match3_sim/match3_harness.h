#pragma once

// match3sim::Match3Harness: the match-3 engine's machines wired as a match-3 board wires them,
// without the board itself (no background, clock, score, dialogs or end pictures): it builds
// everything from one level file, fills the grid without runs, takes the two clicks of a swap,
// checks for runs after every swap and every landing, refills, places a key piece after each
// refill, flies collected pieces home and shuffles on request. The simulator and the engine's
// tests play it; it is no game feature.

#include "effects/particles_wrapper.h"
#include "game/xml_document.h"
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

namespace Kit {
class Graphics;
}

namespace match3sim {

// A neighbour exchange: the cells of its two elements.
struct Swap {
    int columnA = 0;
    int rowA = 0;
    int columnB = 0;
    int rowB = 0;
};

class Match3Harness : public GridSwapperHandler,
                      public GameMatch3::Match3MatchHandler,
                      public GameMatch3::Match3FallingElementsHandler,
                      public GameMatch3::Match3RemoverHandler,
                      public GameMatch3::Match3ShuffleRemoverHandler {
public:
    // Builds and fills the grid from the level file; a file that does not load leaves an empty
    // 0 × 0 grid (nothing to play). The initial fill redraws the cells of runs at most
    // maxInitialRedraws times (the board's bound is 100000; the fuzz harness keeps it small).
    explicit Match3Harness(const std::string& levelPath, int maxInitialRedraws = 100000);
    ~Match3Harness();
    Match3Harness(const Match3Harness&) = delete;
    Match3Harness& operator=(const Match3Harness&) = delete;

    // One 0.01-s tick of every machine, in the board's order.
    void update();
    // Resting, swapping, selected, fading, falling and flying elements, then the collected
    // pieces and the match explosions.
    void draw(Kit::Graphics* g);
    // A left click in screen pixels: select, deselect, or swap with the selected neighbour.
    // Ignored while a swap runs.
    void click(int x, int y);
    // Refused (false) while anything fades or falls; else the selection is cleared, a running
    // swap completed and every element flies away.
    bool requestShuffle();

    // Nothing falls, fades, swaps or flies away.
    [[nodiscard]] bool isAtRest() const;
    // The first neighbour pair, column by column, whose exchange makes a run.
    [[nodiscard]] bool findSwap(Swap& swap) const;
    [[nodiscard]] int elementCount() const;
    // Every piece collected and at its place.
    [[nodiscard]] bool allPiecesHome() const;
    // The screen centre of a cell.
    [[nodiscard]] Vec2f cellCenter(int column, int row) const;

    // GridSwapperHandler and the match-3 handlers.
    void onSwapFinished() override;
    void onMatch(int column, int row, GameMatch3::Match3Element* element) override;
    void onAllFallen() override;
    void onAllRemoved() override;
    void onKeyPieceReleased(GameMatch3::KeyPiece* piece) override;
    void onElementRemoved(GameMatch3::Match3Element* element) override;
    void onShuffleDone() override;

    // Runs removed and counted (n per check).
    int checkMatches();
    // A waiting piece into an element of the row that follows the collected share, when no
    // element carries one.
    void placeKeyPiece();

    XmlDocument document;
    std::unique_ptr<GameMatch3::KeyPieces> keyPieces;
    std::unique_ptr<GameMatch3::NewKeyPieceInFalling> fallingKeyPieceAdder;
    std::unique_ptr<GameMatch3::NewKeyPieceInFalling> gridKeyPieceAdder;
    Match3ElementTypes types;
    std::unique_ptr<GameMatch3::Match3Grid> grid;
    std::unique_ptr<GameMatch3::Match3Drawer> drawer;
    std::unique_ptr<GameMatch3::Match3GridDrawer> gridDrawer;
    std::unique_ptr<GridSwapper> swapper;
    std::unique_ptr<GameMatch3::Match3SwapperDrawer> swapperDrawer;
    std::unique_ptr<GameMatch3::Match3Selection> selection;
    std::unique_ptr<GameMatch3::Match3Remover> remover;
    std::unique_ptr<GameMatch3::Match3FallingElements> falling;
    std::unique_ptr<GameMatch3::Match3ElementsAdder> adder;
    std::unique_ptr<Match3ShuffleRemover> shuffle;
    std::unique_ptr<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>> explosions;
    std::vector<ParticlesWrapperPtr> matchEffects;
    std::vector<GameMatch3::KeyPiece*> collected;

    // What happened, for the tests and the simulator's log: the number of runs checked, the
    // grid's element count each time it came to rest, pieces placed and collected, shuffles.
    int checks = 0;
    int matched = 0;
    int piecesPlaced = 0;
    int shufflesDone = 0;
    bool keyPiecePlaced = false;
};

} // namespace match3sim
