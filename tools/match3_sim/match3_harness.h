#pragma once

// match3sim::Match3Harness: the match-3 engine object (minigames/tiles/match3/match3_engine.h), the
// same the boards derive from, without a board's HUD (no background, clock, score, sounds, dialogs
// or end pictures): it builds everything from one level file as the key-piece boards do, takes
// the two clicks of a swap, shuffles on request and counts what happened. The simulator and the
// engine's tests play it; it is no game feature.

#include "game/xml_document.h"
#include "minigames/tiles/match3/match3_engine.h"

#include <string>

namespace match3sim {

// A neighbour exchange: the cells of its two elements.
struct Swap {
    int columnA = 0;
    int rowA = 0;
    int columnB = 0;
    int rowB = 0;
};

class Match3Harness : public GameMatch3::Match3Engine {
public:
    // Builds and fills the grid from the level file as the key-piece boards do; a file that
    // does not load leaves an empty 0 × 0 grid (nothing to play). The initial fill redraws the
    // cells of runs at most maxInitialRedraws times (the fuzz harness keeps it small).
    explicit Match3Harness(const std::string& levelPath, int maxInitialRedraws = kMaxInitialRedraws);
    ~Match3Harness() override;

    // One 0.01-s tick of the engine: the parts, the collected pieces, the match explosions.
    void update();
    // The engine's parts, then the collected pieces and the match explosions.
    void draw(Kit::Graphics* g);
    // A left click in screen pixels: the engine's click on the element under it. Ignored while
    // a swap runs.
    void click(int x, int y);
    // Refused (false) while anything fades or falls; else the engine's shuffle.
    bool requestShuffle();

    [[nodiscard]] int elementCount() const { return grid->elementCount(); }
    // The screen centre of a cell.
    [[nodiscard]] Vec2f cellCenter(int column, int row) const;

    // The refill, counted.
    void onShuffleDone() override;
    // The engine's placement, counted; nothing while the grid holds no element (a level without
    // element types fills nothing, and the placement's random tries could never find one after
    // every shuffle).
    bool placeKeyPiece() override;

    XmlDocument document;
    Match3ElementTypes types;

    // What happened, for the tests and the simulator's log: the checks for runs, the elements
    // matched, pieces placed, shuffles.
    int checks = 0;
    int matched = 0;
    int piecesPlaced = 0;
    int shufflesDone = 0;

protected:
    void onMatchesChecked(const GameMatch3::Match3Matches& matches) override;
};

} // namespace match3sim
