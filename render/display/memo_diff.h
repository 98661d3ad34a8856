#pragma once

// Finding where a run of the screen's operations differs from the last run (screen_memo.h): the
// two runs lined up (matched by order, a few operations dropped or added in between), and the
// patches of the screen where their pictures may differ: each differing operation's box in both
// runs; of a fill that only moved or grew, the strips between its old and its new rectangle; of
// a picture stretched anew from the same pixels, its boxes but for what its see-through middle
// lands on. Patches that touch join where their box adds little.

#include "render/display/memo_record.h"

#include <cstddef>
#include <vector>

namespace Kit::memo {

// The most patches a run's differences are drawn in.
constexpr std::size_t kMostDiffPatches = 64;

// Patches of the screen to draw again: a patch that meets or touches another joins it where
// their box covers little more than the two, otherwise what the list does not hold yet of it is
// added as patches of its own (up to kMostDiffPatches).
class DiffPatches {
public:
    void Add(const Rect& patch);
    [[nodiscard]] std::vector<Rect> Take() { return std::move(mPatches); }

private:
    std::vector<Rect> mPatches;
    // Scratch lists kept from call to call: a frame's differences add hundreds of patches.
    std::vector<Rect> mPending, mNext;
};

// Two runs to line up: the last complete one and this one, with this one's held operations
// (their pictures), on a screen of `whole`.
struct RunPair {
    const std::vector<Op>& last;
    const std::vector<Op>& now;
    const std::vector<Held>& held;
    Rect whole;
    bool on3D = false;
};
// The patches where this run's picture may differ from the last's, from operation `from` on
// (the ones before are the same).
[[nodiscard]] std::vector<Rect> Differences(const RunPair& runs, std::size_t from, PictureFacts& facts);

// The screen pixels an operation may change: its area, less what a stretched picture's
// see-through middle leaves as it was (`held` must be the operation's own picture).
[[nodiscard]] std::vector<Rect> ChangedBy(const Op& op, const Image* held, PictureFacts& facts);

} // namespace Kit::memo
