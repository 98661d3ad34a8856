/*
 * Merges changed screen rectangles into a short list of boxes kept apart, and gathers such patches
 * between two presents. Each added patch also widens a single bounding box; taking hands the
 * record over and leaves it empty for the next present.
 */
#include "render/display/memo_patches.h"

#include <limits>

namespace Kit::memo {

void AddApart(std::vector<Rect>& patches, const Rect& patch, std::size_t limit) {
    if (Empty(patch)) return;
    Rect grown = patch;
    // Each repeated pass has removed one patch, so the loop ends; it searches from the start again
    // because the grown box may now meet patches it had passed.
    for (;;) {
        bool joined = false;
        for (std::size_t i = 0; i < patches.size(); ++i) {
            if (!Meet(patches[i], grown)) continue;
            grown = grown.Union(patches[i]);
            patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
        if (joined) continue;
        if (patches.size() < limit) break;
        // Full: the patch joins the one whose box grows least by it.
        std::size_t best = 0;
        std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const std::int64_t growth = PixelCount(patches[i].Union(grown)) - PixelCount(patches[i]);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = i;
            }
        }
        grown = grown.Union(patches[best]);
        patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(best));
    }
    patches.push_back(grown);
}

void PresentDamage::Add(const Rect& patch) {
    if (Empty(patch)) return;
    mBox = Empty(mBox) ? patch : mBox.Union(patch);
    AddApart(mPatches, patch);
}

bool PresentDamage::Take(Rect& box, std::vector<Rect>* patches) {
    const bool known = !mUnknown;
    box = mBox;
    mBox = Rect();
    if (patches != nullptr) patches->swap(mPatches);
    // After the swap this holds the caller's old contents, which must not count towards the next
    // present.
    mPatches.clear();
    mUnknown = false;
    return known;
}

} // namespace Kit::memo
