#include "render/display/screen_memo.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/memo_diff.h"
#include "render/display/memo_draw.h"

#include <algorithm>
#include <atomic>

namespace Kit {

using memo::AreaOf;

namespace {

// A run that patches from the last one before this many operations is not worth a copy: putting
// a copy back costs about as much as drawing the one opaque picture that starts a run.
constexpr std::size_t kShortestReuse = 2;

} // namespace

ScreenMemo::Watcher& ScreenMemo::TheWatcher() {
    // The one static of the memo: the image touch hook is a plain function with no memo to
    // reach, so the memo that hears it now is the process's.
    static Watcher watcher;
    return watcher;
}

bool ScreenMemo::WatchLost() const {
    const Watcher& watcher = TheWatcher();
    return watcher.memo.load(std::memory_order_acquire) != this ||
           watcher.epoch.load(std::memory_order_acquire) != mEpoch;
}

ScreenMemo::ScreenMemo(DDImage& screen) : mScreen(screen), mThread(std::this_thread::get_id()) {
    Watch(true);
}

ScreenMemo::~ScreenMemo() {
    Watch(false);
}

bool ScreenMemo::Holdable(const Image* source, const Params&) const {
    // A memory image tells the memo before it goes (its destructor touches it), so it can be
    // drawn before then; the screen itself changes under its own drawing.
    return source == nullptr || (source != &mScreen && dynamic_cast<const MemoryImage*>(source) != nullptr);
}

ScreenMemo::Extent ScreenMemo::ScreenSize() const {
    // The 3D screen draws the application's picture into a target of the application's size,
    // whatever the size of the display surface the screen image stands for.
    if (mScreen.Check3D()) return {mScreen.mDisplay->GetWidth(), mScreen.mDisplay->GetHeight()};
    return {mScreen.mWidth, mScreen.mHeight};
}

Rect ScreenMemo::OpaqueArea(const Image* source, const Params& params) const {
    return memo::OpaqueArea(source, params, ScreenSize(), mFacts);
}

bool ScreenMemo::Covers(const Image* source, const Params& params) const {
    const Extent screen = ScreenSize();
    const Rect area = OpaqueArea(source, params);
    return area.mX == 0 && area.mY == 0 && area.mWidth == screen.width && area.mHeight == screen.height;
}

void ScreenMemo::Damage(const Rect& area) {
    Rect patch;
    {
        DrawScope scope(this);
        patch = mCopies.Damage(mScreen, ScreenSize(), area);
    }
    Shown(patch);
}

void ScreenMemo::DamageAll() {
    {
        DrawScope scope(this);
        mCopies.DamageAll(mScreen, ScreenSize());
    }
    mPresent.MarkUnknown();
}

bool ScreenMemo::TakeChangedSincePresent(Rect& changed, std::vector<Rect>* pieces) {
    // Touches another watcher heard are not known here.
    if (WatchLost()) {
        Watch(true);
        DamageAll();
    }
    return mPresent.Take(changed, pieces);
}

void ScreenMemo::Shown(const Rect& patch) {
    mPresent.Add(patch);
}

bool ScreenMemo::Take(Image* source, const Params& params) {
    if (mDepth > 0) return false;
    if (TakeOp(source, params)) return true;
    Damage(AreaOf(params));
    return false;
}

bool ScreenMemo::TakeOp(Image* source, const Params& params) {
    if (!ScreenReadable()) {
        // Drawn where the copy does not reach (the bits, another render target).
        Barrier();
        return false;
    }
    const bool holdable = Holdable(source, params);
    if (mState == State::Idle && holdable) return StartRun(source, params);
    if (mState == State::Idle) return false;
    if (!holdable) {
        EndRun();
        return false;
    }
    if (mCoveredAt == kNotCovered && Covers(source, params)) {
        // An operation that covers the screen alone, in a run not yet covered: the run starts
        // here instead, as if nothing had come before.
        EndRun();
        return TakeOp(source, params);
    }
    const Op op{params, memo::KeyOf(source)};
    const std::size_t index = mCurrent.size();
    mCurrent.push_back(op);
    if (mCoveredAt == kNotCovered) {
        mCover.Add(OpaqueArea(source, params), ScreenSize());
        if (mCover.Covered()) mCoveredAt = index + 1;
    }
    if (mState == State::Diffing) {
        Hold(source, params);
        return true;
    }
    const bool same = !mDiverged && index < mLast.size() && op == mLast[index];
    if (mState == State::Matching) {
        if (same) {
            Hold(source, params);
            if (!mDiffRun && index + 1 == mCopies.CopyAt()) PutCopyBack();
            return true;
        }
        if (mDiffRun) {
            // Held on to the run's end, where the differences are drawn.
            mDiverged = true;
            mDivergedAt = index;
            mState = State::Diffing;
            Hold(source, params);
            return true;
        }
        DrawHeld();
        mState = State::Tracking;
        Diverge(index);
        return false;
    }
    if (!same && !mDiverged) Diverge(index);
    return false;
}

bool ScreenMemo::StartRun(Image* source, const Params& params) {
    // A new run: nothing drawn before shows after this operation, or after it and the
    // operations that follow it once their opaque patches tile the screen (a ground of tiles).
    // (Inside a run, another such operation is one more of the run's.)
    const Rect area = OpaqueArea(source, params);
    if (area.mWidth <= 0) return false;
    mCoveredAt = kNotCovered;
    mCover.Start(ScreenSize());
    mCover.Add(area, ScreenSize());
    const Op op{params, memo::KeyOf(source)};
    mCurrent.push_back(op);
    if (mCover.Covered()) mCoveredAt = 1;
    mDiverged = false;
    mDivergedUncovered = false;
    mDivergedAt = kNotDiverged;
    mState = State::Tracking;
    Watch(true);
    mDiffRun = DiffUsable(op);
    // The copy of the last run's end goes unused: keeping one at every run's end would only
    // cost.
    if (mCopies.FinalKept() && !mDiffRun) mCopies.PauseFinal();
    if (mDiffRun || (mCopies.CopyAt() > 0 && !mLast.empty() && op == mLast.front() && CopyFits())) {
        mState = State::Matching;
        Hold(source, params);
        if (!mDiffRun && mCopies.CopyAt() == 1) PutCopyBack();
        return true;
    }
    if (mLast.empty() || !(op == mLast.front())) Diverge(0);
    return false;
}

void ScreenMemo::Barrier() {
    // What is held back is drawn first; what the operation then draws, and where, is not known.
    EndRun();
    DamageAll();
}

void ScreenMemo::Barrier(const Rect& area) {
    EndRun();
    Damage(area);
}

void ScreenMemo::EndRun() {
    if (mState == State::Idle) return;
    bool diffDrawn = false;
    if (mDiffRun && (mState == State::Matching || mState == State::Diffing)) {
        if (mCoveredAt != kNotCovered && StartWanted())
            RefreshStart();
        else if (mCoveredAt != kNotCovered && DrawDifferences())
            diffDrawn = true;
        else
            Settle();
    } else if (mState == State::Matching) {
        DrawHeld();
    }
    mDiffRun = false;
    mCopies.RunOver();
    if (mCoveredAt == kNotCovered) {
        // The run never covered the screen (a patch redrawn, tiles that left a gap): what it
        // drew depends on what was there before, so it is no run; the last one and its copy
        // stay for the next frame.
        mCurrent.clear();
        mState = State::Idle;
        return;
    }
    // Nothing diverged the run from the last one up to here: the copy goes to its end (a run
    // drawn from its differences needs none).
    if (!mDiverged && !diffDrawn) Diverge(mCurrent.size());
    // Parted before the screen was covered: the copy belonged to the last run, which this one
    // replaces.
    if (mDivergedUncovered) mCopies.DropCopy();
    // A run held back past its divergence kept no copy there: one kept further on in the last run
    // is none of this one's.
    if (mDivergedAt != kNotDiverged && mDivergedAt < mCopies.CopyAt()) mCopies.DropCopy();
    mLast = std::move(mCurrent);
    mCurrent.clear();
    mState = State::Idle;
    // The copy of the run's end: kept up to date by a run drawn from its differences, taken
    // anew after any other.
    if (!diffDrawn) {
        DrawScope scope(this);
        mCopies.KeepFinalUnlessPaused(mScreen, ScreenSize(), ScreenReadable());
    }
}

void ScreenMemo::EndFrame() {
    EndRun();
}

void ScreenMemo::Forget() {
    if (mState == State::Matching) DrawHeld();
    mState = State::Idle;
    DamageAll();
    mLast.clear();
    mCurrent.clear();
    mHeld.clear();
    mCopies.DropCopy();
    mCopies.DropFinal();
    mDiffRun = false;
}

void ScreenMemo::Hold(Image* source, const Params& params) {
    mHeld.push_back(Held{params, source});
}

void ScreenMemo::DrawHeld() {
    // Moved out first: drawing may touch images, which must not draw them twice.
    std::vector<Held> held = std::move(mHeld);
    mHeld.clear();
    for (const Held& h : held)
        Draw(h.source, h.params);
    mCounts.drawnLate += held.size();
}

void ScreenMemo::Draw(Image* source, const Params& params) {
    Damage(AreaOf(params));
    DrawRaw(source, params);
}

void ScreenMemo::DrawRaw(Image* source, const Params& params) {
    DrawScope scope(this);
    memo::DrawOp(mScreen, source, params);
}

void ScreenMemo::Diverge(std::size_t index) {
    mDiverged = true;
    if (index < mCoveredAt || mCoveredAt == kNotCovered) {
        // What the screen holds here still depends on what it held before the run: no copy.
        // Whether the run replaces the last one is known at its end.
        mDivergedUncovered = true;
        return;
    }
    if (index < kShortestReuse) {
        mCopies.DropCopy();
        return;
    }
    // After a copy was put back where it stands, or when the last frame diverged at the same place,
    // the copy there is this run's too.
    if (index != mCopies.CopyAt() || !CopyFits()) KeepCopy(index);
}

bool ScreenMemo::CopyFits() const {
    return mCopies.CopyFits(ScreenSize(), mScreen.Check3D());
}

bool ScreenMemo::CopyStandsBefore(std::size_t index) const {
    return mCopies.CopyAt() > 0 && index >= mCopies.CopyAt() && CopyFits();
}

bool ScreenMemo::ScreenReadable() const {
    return mScreen.Check3D() ? Usable3D() : !mScreen.DrawsOnBits();
}

bool ScreenMemo::Usable3D() const {
    // The 3D screen's pixels are the device's render target, read and written whole: only when
    // it is the screen's own size (the widescreen target, or an unscaled back buffer), and not
    // in the outline mode, whose frames begin with a clear of their own.
    const DDInterface* display = mScreen.mDisplay;
    const platform::Device3D* device = display != nullptr ? display->GetDevice() : nullptr;
    return device != nullptr && display->GetD3DInterface() != nullptr && !display->IsPresentationScaled() &&
           !GetRenderOptions().mWireframe &&
           device->RenderTargetIs(display->GetWidth(), display->GetHeight());
}

void ScreenMemo::KeepCopy(std::size_t index) {
    DrawScope scope(this);
    if (mCopies.KeepCopy(mScreen, index)) ++mCounts.kept;
}

void ScreenMemo::PutCopyBack() {
    // Touches of the screen another watcher heard meanwhile are not known here.
    if (WatchLost()) {
        Watch(true);
        DamageAll();
    }
    std::vector<Rect> patches;
    bool putBack = false;
    {
        DrawScope scope(this);
        putBack = mCopies.PutCopyBack(mScreen, patches);
    }
    if (!putBack) {
        // The copy could not go back: what it stands for is drawn instead.
        DrawHeld();
        mState = State::Tracking;
        Diverge(mCurrent.size());
        return;
    }
    for (const Rect& patch : patches)
        Shown(patch);
    ++mCounts.reused;
    // The copy stands for the first of the held-back operations.
    const std::size_t standsFor = std::min(mHeld.size(), mCopies.CopyAt());
    mCounts.skipped += standsFor;
    mHeld.erase(mHeld.begin(), mHeld.begin() + static_cast<std::ptrdiff_t>(standsFor));
    mState = State::Tracking;
}

bool ScreenMemo::DiffUsable(const Op& first) const {
    return mCopies.FinalFits(ScreenSize(), mScreen.Check3D()) && !mLast.empty() && first == mLast.front();
}

void ScreenMemo::Settle() {
    const bool held = mState == State::Matching || mState == State::Diffing;
    mDiffRun = false;
    // This run replaces the last one drawn as it comes: the copy of the last run's end no longer
    // goes with the runs, and keeping one pauses (a picture that changes in the middle of every
    // frame would make each frame pay for a copy it never uses).
    mCopies.PauseFinal();
    if (!held) return;
    const std::size_t diverged = mDivergedAt == kNotDiverged ? mCurrent.size() : mDivergedAt;
    if (CopyStandsBefore(diverged) && mHeld.size() >= mCopies.CopyAt()) PutCopyBack();
    DrawHeld();
    mState = State::Tracking;
}

bool ScreenMemo::StartWanted() {
    // Runs that diverge far in (a spotlight over a still board) draw the operations before the
    // divergence again in every patch unless the copy stands there; a copy kept elsewhere (an
    // earlier run diverged elsewhere) is refreshed once the runs keep diverging past it.
    const bool wanted = mDivergedAt != kNotDiverged && mDivergedAt >= mCoveredAt &&
                        mHeld.size() == mCurrent.size() &&
                        mDivergedAt >= (CopyStandsBefore(mDivergedAt) ? mCopies.CopyAt() : 0) + kRefreshGain;
    if (!wanted) {
        mStartStale = 0;
        return false;
    }
    if (++mStartStale < mStartWait) return false;
    mStartStale = 0;
    // A refresh the next runs do not use (they diverge earlier again) waits longer before the next.
    mStartWait = std::min(mStartWait * 2, kLongestStartWait);
    return true;
}

void ScreenMemo::RefreshStart() {
    // Drawn whole once, as it comes: the copy is kept where the run diverged from the last, and
    // the copy of the run's end at its end (EndRun), for the next runs' differences.
    const std::size_t at = mDivergedAt;
    mDiffRun = false;
    mCopies.DropFinal(); // taken anew at the run's end (EndRun)
    if (CopyStandsBefore(at) && mHeld.size() >= mCopies.CopyAt()) PutCopyBack();
    std::vector<Held> held = std::move(mHeld);
    mHeld.clear();
    const std::size_t offset = mCurrent.size() - held.size();
    for (std::size_t k = 0; k < held.size(); ++k) {
        if (offset + k == at) Diverge(at);
        Draw(held[k].source, held[k].params);
    }
    mCounts.drawnLate += held.size();
    mState = State::Tracking;
}

bool ScreenMemo::DrawDifferences() {
    // Touches of the screen another watcher heard meanwhile are not known here: where the copy
    // of the run's end was still to be read from the screen, it is lost.
    if (WatchLost()) {
        mCopies.LoseStale();
        Watch(true);
        DamageAll();
    }
    const Extent screen = ScreenSize();
    // The write window is honoured on the surface's routes and by the 3D device.
    const bool on3D = mScreen.Check3D();
    if (!mCopies.FinalFits(screen, on3D) || !ScreenReadable() || mHeld.size() != mCurrent.size())
        return false;
    const Rect whole(0, 0, screen.width, screen.height);
    const std::size_t count = mHeld.size();
    const std::size_t from = mDivergedAt == kNotDiverged ? std::min(count, mLast.size()) : mDivergedAt;
    std::vector<Rect> patches = memo::Differences({mLast, mCurrent, mHeld, whole, on3D}, from, mFacts);
    std::vector<Rect> areas(count);
    for (std::size_t i = 0; i < count; ++i)
        areas[i] = AreaOf(mHeld[i].params).Intersection(whole);
    // What cannot be clipped is drawn whole, inside one patch. (The 3D device's write window
    // keeps every primitive's own pixels inside it: all can be.)
    if (!on3D) memo::WidenForWhole(patches, mHeld, areas, memo::kMostDiffPatches);
    if (!RestoreFinal()) return false;
    // Each patch drawn again from the copy of the run's start (or from its first operation,
    // which covers it).
    const bool fromCopy = CopyStandsBefore(from) && count >= mCopies.CopyAt();
    if (fromCopy) mStartWait = kFirstStartWait;
    const std::size_t first = fromCopy ? mCopies.CopyAt() : 0;
    if (!DrawPatches(patches, areas, first, fromCopy)) return false;
    mCopies.FinalDrawnIn(patches);
    // Against the copy of the run's start, the screen differs wherever the run drew after it.
    for (std::size_t i = first; i < count; ++i)
        mCopies.DamageStart(areas[i]);
    if (patches.empty()) {
        ++mCounts.reused;
        mCounts.skipped += count;
    } else {
        ++mCounts.diffed;
    }
    mHeld.clear();
    mState = State::Tracking;
    return true;
}

bool ScreenMemo::RestoreFinal() {
    std::vector<Rect> patches;
    {
        DrawScope scope(this);
        if (!mCopies.RestoreFinal(mScreen, patches)) return false;
    }
    for (const Rect& patch : patches)
        Shown(patch);
    return true;
}

bool ScreenMemo::DrawPatches(const std::vector<Rect>& patches, const std::vector<Rect>& areas,
                             std::size_t first, bool fromCopy) {
    std::size_t drawn = 0;
    {
        DrawScope scope(this);
        drawn = memo::DrawInPatches(mScreen,
                                    {mHeld, areas, first, fromCopy ? &mCopies.Copy() : nullptr,
                                     mCopies.CopyWidth(), mScreen.Check3D()},
                                    patches);
    }
    for (std::size_t k = 0; k < drawn; ++k) {
        Shown(patches[k]);
        mCounts.diffPixels +=
            static_cast<std::uint64_t>(patches[k].mWidth) * static_cast<std::uint64_t>(patches[k].mHeight);
    }
    return drawn == patches.size();
}

void ScreenMemo::Watch(bool on) {
    if (on) {
        Watcher& watcher = TheWatcher();
        if (watcher.memo.exchange(this, std::memory_order_acq_rel) != this)
            watcher.epoch.fetch_add(1, std::memory_order_acq_rel);
        mEpoch = watcher.epoch.load(std::memory_order_acquire);
        SetImageTouchWatcher(&ScreenMemo::OnTouch);
    } else if (TheWatcher().memo.load(std::memory_order_acquire) == this) {
        SetImageTouchWatcher(nullptr);
        TheWatcher().memo.store(nullptr, std::memory_order_release);
    }
}

void ScreenMemo::OnTouch(const Image* image) {
    ScreenMemo* memo = TheWatcher().memo.load(std::memory_order_acquire);
    // Other threads (the loading thread making its pictures) never touch what the screen shows.
    if (memo == nullptr || std::this_thread::get_id() != memo->mThread || memo->mDepth > 0) return;
    if (image == &memo->mScreen) {
        // The screen is reached outside its operations: the run ends before that, and whatever
        // happens to its pixels is not known.
        memo->Barrier();
        return;
    }
    for (const Held& held : memo->mHeld) {
        if (held.source == image) {
            // A held-back picture is about to change, be read or go: drawn first, as it was.
            if (memo->mDiffRun)
                memo->Settle();
            else
                memo->DrawHeld();
            return;
        }
    }
}

} // namespace Kit
