#pragma once

// The screen memo's two copies of the screen (screen_memo.h) and where the screen has left them.
//
// The copy of the run's start holds the screen after the first CopyAt() operations of the last
// run (0: none); the patches drawn on since it was kept or put back are all that a put-back has
// to write. The copy of the run's end holds the screen as the last run left it; the patches
// drawn on since are where it goes back before a run is drawn from its differences, and the
// patches a run drawn from its differences drew again are read into it only before anything
// else is drawn there (most often never). A run that could not use the copy of the run's end
// pauses keeping it for a while (doubled each time, up to kLongestPause runs; one again once it
// is used): a copy of the whole screen at every run's end would cost more than it saves.
//
// These only keep the pixels and the patches; when a copy is worth keeping or putting back is
// the memo's. The caller marks the screen's own drawing around every call given the screen
// (ScreenMemo::DrawScope), so that what these read and write is not taken by the memo again.
// Main thread only, as the memo.

#include "base/geometry.h"
#include "render/display/memo_patches.h"
#include "render/display/memo_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit {

class DDImage;

namespace memo {

class ScreenCopies {
public:
    // The screen drawn on in `area` (clipped to the screen and the copy of the run's start; the
    // patch is given back), or anywhere. The copy of the run's end reads first what it still
    // lacks there.
    Rect Damage(DDImage& screen, Extent size, const Rect& area);
    void DamageAll(DDImage& screen, Extent size);
    // The screen differs from the copy of the run's start in `patch` (the copy of the run's end
    // holds it there).
    void DamageStart(const Rect& patch) { AddApart(mDamage, patch); }

    // The copy of the run's start.
    [[nodiscard]] std::size_t CopyAt() const { return mCopyAt; }
    void DropCopy() { mCopyAt = 0; }
    [[nodiscard]] bool CopyFits(Extent size, bool on3D) const;
    [[nodiscard]] const std::vector<std::uint32_t>& Copy() const { return mCopy; }
    [[nodiscard]] std::int32_t CopyWidth() const { return mCopyWidth; }
    // Keeps the screen as the copy after `index` operations; true when it was kept.
    bool KeepCopy(DDImage& screen, std::size_t index);
    // Writes the copy back where the screen was drawn on since (`patches`: where it went back);
    // false when it could not go back.
    bool PutCopyBack(DDImage& screen, std::vector<Rect>& patches);

    // The copy of the run's end.
    [[nodiscard]] bool FinalKept() const { return mFinalValid; }
    [[nodiscard]] bool FinalFits(Extent size, bool on3D) const;
    // A run ended (whether or not it replaces the last one): one run less to wait.
    void RunOver() {
        if (mFinalPause > 0) --mFinalPause;
    }
    // Keeps the screen as the last run's end, unless keeping it pauses (`readable`: the memo can
    // read the screen whole now).
    void KeepFinalUnlessPaused(DDImage& screen, Extent size, bool readable);
    // The run's end is not the screen's after all (a run drawn whole, or the runs forgotten).
    void DropFinal();
    // Drops the copy of the run's end and waits a while before keeping one again.
    void PauseFinal();
    // Touches another watcher heard may have reached the patches still to be read.
    void LoseStale();
    // Writes the copy of the run's end back where the screen was drawn on since (`patches`:
    // where it went back); false when it could not go back.
    bool RestoreFinal(DDImage& screen, std::vector<Rect>& patches);
    // A run drawn from its differences drew the run's end again in `patches` and used the copy.
    void FinalDrawnIn(const std::vector<Rect>& patches);

private:
    // Reads into the copy of the run's end what it still lacks there (anywhere: null).
    void ReadStale(DDImage& screen, Extent size, const Rect* area);
    void KeepFinal(DDImage& screen, Extent size, bool readable);
    [[nodiscard]] Rect Bounds(Extent size) const;

    std::vector<std::uint32_t> mCopy;
    std::size_t mCopyAt = 0;
    std::int32_t mCopyWidth = 0, mCopyHeight = 0;
    bool mCopyOn3D = false; // the copy holds the 3D device's pixels
    // Where the screen may differ from the copy of the run's start.
    std::vector<Rect> mDamage;
    std::vector<std::uint32_t> mFinal;
    std::int32_t mFinalWidth = 0, mFinalHeight = 0;
    bool mFinalValid = false;
    bool mFinalOn3D = false;
    std::vector<Rect> mFinalDamage;
    // Where the screen holds the run's end and mFinal does not yet.
    std::vector<Rect> mFinalStale;
    static constexpr int kLongestPause = 64;
    int mFinalPause = 0; // runs to wait before keeping the copy of the run's end again
    int mNextPause = 1;  // the wait after the next run that does not use it
};

} // namespace memo
} // namespace Kit
