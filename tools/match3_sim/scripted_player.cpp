/*
 * Acts as the player of a harness, one tick per step call. A step first updates the engine, and
 * goes on only when the grid is at rest: it notes the element count, then asks for a shuffle or
 * clicks the exchange chosen by chooseSwap. mResting separates a new rest from one that lasts
 * several ticks, so it is cleared whenever an action is taken.
 */
#include "tools/match3_sim/scripted_player.h"

#include <cmath>

namespace match3sim {

bool ScriptedPlayer::chooseSwap(const Match3Harness& harness, Swap& swap) {
    GameMatch3::Match3Grid& grid = *harness.grid;
    bool found = false;
    // Returns true, which ends the scan, just for a run that holds a key piece. The first plain
    // run is kept in swap as the fallback.
    const auto tryPair = [&](int ax, int ay, int bx, int by) {
        const std::vector<GameMatch3::Match3Element*> runs = grid.matchesAfterExchange(ax, ay, bx, by);
        if (runs.empty()) return false;
        if (!found) {
            swap = {ax, ay, bx, by};
            found = true;
        }
        for (const GameMatch3::Match3Element* e : runs)
            if (e->keyPiece != nullptr) {
                swap = {ax, ay, bx, by};
                return true;
            }
        return false;
    };
    // Pairing a cell with its right and lower neighbour alone tries each exchange once.
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if ((x + 1 < grid.width && tryPair(x, y, x + 1, y)) ||
                (y + 1 < grid.height && tryPair(x, y, x, y + 1)))
                return true;
    return found;
}

void ScriptedPlayer::step(Match3Harness& harness) {
    ++ticks;
    harness.update();
    if (!harness.isAtRest()) {
        mResting = false;
        return;
    }
    if (!mResting) {
        mResting = true;
        restCounts.push_back(harness.elementCount());
    }
    if (finished(harness)) return;
    if (!shuffled && static_cast<int>(harness.collected.size()) >= shuffleAfter &&
        GameMatch3::holdsKeyPiece(*harness.grid)) {
        waitingBeforeShuffle = static_cast<int>(harness.keyPieces->waitingPieces.size());
        if (harness.requestShuffle()) {
            shuffled = true;
            mResting = false;
        }
        // Also returns when the shuffle was refused; no move is made and the next resting tick
        // asks again.
        return;
    }
    // -1 means not recorded yet, so the count is taken once.
    if (shuffled && waitingAfterShuffle < 0 && harness.shufflesDone > 0)
        waitingAfterShuffle = static_cast<int>(harness.keyPieces->waitingPieces.size());
    Swap swap;
    if (!chooseSwap(harness, swap)) {
        if (harness.requestShuffle()) mResting = false;
        return;
    }
    const Vec2f a = harness.cellCenter(swap.columnA, swap.rowA);
    const Vec2f b = harness.cellCenter(swap.columnB, swap.rowB);
    harness.click(static_cast<int>(a.x), static_cast<int>(a.y));
    harness.click(static_cast<int>(b.x), static_cast<int>(b.y));
    ++moves;
    mResting = false;
}

} // namespace match3sim
