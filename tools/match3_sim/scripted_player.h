#pragma once

// match3sim::ScriptedPlayer: plays a Match3Harness the way a patient person would. Whenever the
// grid is at rest it notes how many elements the grid holds, then clicks the two elements of a
// neighbour exchange that makes a run, preferring one whose run frees the resting key piece.
// Once, when `shuffleAfter` pieces are collected and one rests in the grid, it asks for a shuffle
// instead; it also shuffles when no exchange makes a run.

#include "tools/match3_sim/match3_harness.h"

#include <vector>

namespace match3sim {

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(int shuffleAfter = 2) : shuffleAfter(shuffleAfter) {}

    // One tick: the harness updates, then the player acts when the grid is at rest.
    void step(Match3Harness& harness);
    // Every piece collected and at rest.
    [[nodiscard]] bool finished(const Match3Harness& harness) const { return harness.allPiecesHome(); }
    // The neighbour exchange the player would make now: one that frees a resting piece when
    // there is one, else the first that makes a run.
    [[nodiscard]] static bool chooseSwap(const Match3Harness& harness, Swap& swap);

    int shuffleAfter;
    bool shuffled = false;
    // The grid's element count at each rest (a rest ends with the player's next move).
    std::vector<int> restCounts;
    int moves = 0;
    int ticks = 0;
    // Waiting pieces just before and just after the planned shuffle.
    int waitingBeforeShuffle = -1;
    int waitingAfterShuffle = -1;

private:
    bool mResting = false;
};

} // namespace match3sim
