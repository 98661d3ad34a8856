#include "render/display/screen_memo.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/stretch_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace Kit {

using memo::AreaOf;
using memo::Empty;
using memo::Inside;
using memo::IsWhole;
using memo::Meet;
using memo::Minus;

namespace {

// The memo that watches image touches now (one screen draws at a time), and its thread; the
// epoch counts the changes of watcher, so that a memo can tell it missed touches meanwhile.
std::atomic<ScreenMemo*> gWatching{nullptr};
std::atomic<std::uint64_t> gWatchEpoch{0};

// A run that parts from the last one before this many operations is not worth a copy: putting
// a copy back costs about as much as drawing the one opaque picture that starts a run.
constexpr std::size_t kShortestReuse = 2;

// How far ahead the lining up of two runs looks for the next operation they share: any pair of
// operations skipped in both, or only in one of them further on.
constexpr std::size_t kLookAhead = 16;
constexpr std::size_t kLookFar = 512;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Copies the part's rows of 32-bit pixels between two pictures, each given by its first pixel's
// address and its row length in bytes.
void CopyRows(std::uint8_t* to, std::ptrdiff_t toPitch, const std::uint8_t* from, std::ptrdiff_t fromPitch,
              const Rect& part) {
    for (std::int32_t y = part.mY; y < part.mY + part.mHeight; ++y)
        std::memcpy(to + y * toPitch + part.mX * 4, from + y * fromPitch + part.mX * 4,
                    static_cast<std::size_t>(std::max(part.mWidth, 0)) * 4);
}

} // namespace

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
    const Extent screen = ScreenSize();
    const Rect part = area.Intersection(
        Rect(0, 0, std::max(screen.width, mCopyWidth), std::max(screen.height, mCopyHeight)));
    memo::AddApart(mDamage, part);
    memo::AddApart(mFinalDamage, part);
    // The copy of the run's end goes back over the whole piece the part joined (the last one):
    // it must hold the run's end there before the screen is drawn on.
    if (!mFinalStale.empty() && !mFinalDamage.empty()) ReadStale(&mFinalDamage.back());
    Shown(part);
}

void ScreenMemo::ReadStale(const Rect* area) {
    if (!mFinalValid) {
        mFinalStale.clear();
        return;
    }
    std::vector<Rect> read, left;
    for (const Rect& stale : mFinalStale) {
        if (area == nullptr) {
            read.push_back(stale);
        } else if (Meet(stale, *area)) {
            read.push_back(stale.Intersection(*area));
            Minus(stale, *area, [&](const Rect& r) { left.push_back(r); });
        } else {
            left.push_back(stale);
        }
    }
    mFinalStale = std::move(left);
    if (!read.empty() && !ReadScreen(mFinal, read)) {
        mFinalValid = false;
        mFinalStale.clear();
    }
}

void ScreenMemo::AddPart(std::vector<Rect>& parts, const Rect& part) {
    if (Empty(part)) return;
    // A part that meets or touches another joins it where their box adds little to what the two
    // cover (a strip beside a strip of the same length adds nothing): each part costs a pass over
    // the run, and a run of thin strips costs more than the few pixels between them. The grown
    // part may reach others, so it is tried again.
    const auto area = [](const Rect& r) { return static_cast<std::int64_t>(r.mWidth) * r.mHeight; };
    const auto touch = [](const Rect& a, const Rect& b) {
        return a.mX <= b.mX + b.mWidth && b.mX <= a.mX + a.mWidth && a.mY <= b.mY + b.mHeight &&
               b.mY <= a.mY + a.mHeight;
    };
    Rect grown = part;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!touch(grown, parts[i])) continue;
            const Rect box = grown.Union(parts[i]);
            const Rect both = grown.Intersection(parts[i]);
            const std::int64_t covered = area(grown) + area(parts[i]) - (Empty(both) ? 0 : area(both));
            if ((area(box) - covered) * 8 > covered) continue;
            grown = box;
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
    }
    // Otherwise only what no part holds yet is added, as pieces of its own: parts that merely
    // meet across a hole (the strips around a spotlight) are not joined into the box around them.
    // Scratch lists kept from call to call: a frame's differences add hundreds of parts.
    thread_local std::vector<Rect> pending;
    thread_local std::vector<Rect> next;
    pending.assign(1, grown);
    for (const Rect& held : parts) {
        if (pending.empty()) return;
        next.clear();
        for (const Rect& r : pending) {
            if (!Meet(r, held)) {
                next.push_back(r);
                continue;
            }
            Minus(r, held, [&](const Rect& rest) {
                if (!Empty(rest)) next.push_back(rest);
            });
        }
        pending.swap(next);
    }
    for (const Rect& r : pending) {
        if (parts.size() < kDiffParts)
            parts.push_back(r);
        else
            memo::AddApart(parts, r, kDiffParts);
    }
}

void ScreenMemo::DamageAll() {
    ReadStale(nullptr);
    const Extent screen = ScreenSize();
    mDamage.assign(1, Rect(0, 0, std::max(screen.width, mCopyWidth), std::max(screen.height, mCopyHeight)));
    mFinalDamage = mDamage;
    mPresent.MarkUnknown();
}

bool ScreenMemo::TakeChangedSincePresent(Rect& changed, std::vector<Rect>* pieces) {
    // Touches another watcher heard are not known here.
    if (gWatching.load(std::memory_order_acquire) != this ||
        gWatchEpoch.load(std::memory_order_acquire) != mEpoch) {
        Watch(true);
        DamageAll();
    }
    return mPresent.Take(changed, pieces);
}

void ScreenMemo::Shown(const Rect& part) {
    mPresent.Add(part);
}

std::vector<Rect> ScreenMemo::ChangedBy(const Op& op, const Image* held) const {
    const Rect area = AreaOf(op.params);
    // The nearest-sample stretch into the surface blends nothing where the picture is fully
    // see-through (normal mode; the additive one adds whatever colour such pixels keep).
    const auto* stretch = std::get_if<StretchOp>(&op.params);
    const auto* memory = dynamic_cast<const MemoryImage*>(held);
    if (stretch == nullptr || memory == nullptr || stretch->mode != 0 || !Clippable(held, op.params) ||
        !(memo::KeyOf(held) == op.source))
        return {area};
    const Rect middle = mFacts.SeeThroughMiddle(*memory);
    if (Empty(middle)) return {area};
    const StretchClip clip = stretch->mirror
                                 ? ClipStretchMirror(stretch->destRect, stretch->srcRect, stretch->clipRect)
                                 : ClipStretch(stretch->destRect, stretch->srcRect, stretch->clipRect);
    std::vector<Rect> pieces;
    Minus(area, DDImage::NearestStretchCover(clip, middle, stretch->mirror), [&](const Rect& r) {
        if (!Empty(r)) pieces.push_back(r);
    });
    return pieces;
}

bool ScreenMemo::Take(Image* source, const Params& params) {
    if (mDepth > 0) return false;
    if (TakeOp(source, params)) return true;
    Damage(AreaOf(params));
    return false;
}

bool ScreenMemo::TakeOp(Image* source, const Params& params) {
    if (mScreen.Check3D() ? !Usable3D() : mScreen.DrawsOnBits()) {
        // Drawn where the copy does not reach (the bits, another render target).
        Barrier();
        return false;
    }
    const bool holdable = Holdable(source, params);
    if (mState == State::Idle && holdable) {
        // A new run: nothing drawn before shows after this operation, or after it and the
        // operations that follow it once their opaque parts tile the screen (a ground of tiles).
        // (Inside a run, another such operation is one more of the run's.)
        const Rect area = OpaqueArea(source, params);
        if (area.mWidth <= 0) return false;
        mCoveredAt = kNotCovered;
        mCover.Start(ScreenSize());
        mCover.Add(area, ScreenSize());
        const Op op{params, memo::KeyOf(source)};
        mCurrent.push_back(op);
        if (mCover.Covered()) mCoveredAt = 1;
        mParted = false;
        mPartedUncovered = false;
        mPartAt = kNotParted;
        mState = State::Tracking;
        Watch(true);
        mDiffRun = DiffUsable(op);
        // The copy of the last run's end goes unused: keeping one at every run's end would only
        // cost.
        if (mFinalValid && !mDiffRun) PauseFinal();
        if (mDiffRun || (mCopyAt > 0 && !mLast.empty() && op == mLast.front() && CopyFits())) {
            mState = State::Matching;
            Hold(source, params);
            if (!mDiffRun && mCopyAt == 1) PutCopyBack();
            return true;
        }
        if (mLast.empty() || !(op == mLast.front())) Part(0);
        return false;
    }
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
    const bool same = !mParted && index < mLast.size() && op == mLast[index];
    if (mState == State::Matching) {
        if (same) {
            Hold(source, params);
            if (!mDiffRun && index + 1 == mCopyAt) PutCopyBack();
            return true;
        }
        if (mDiffRun) {
            // Held on to the run's end, where the differences are drawn.
            mParted = true;
            mPartAt = index;
            mState = State::Diffing;
            Hold(source, params);
            return true;
        }
        DrawHeld();
        mState = State::Tracking;
        Part(index);
        return false;
    }
    if (!same && !mParted) Part(index);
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
    if (mFinalPause > 0) --mFinalPause;
    if (mCoveredAt == kNotCovered) {
        // The run never covered the screen (a part redrawn, tiles that left a gap): what it
        // drew depends on what was there before, so it is no run; the last one and its copy
        // stay for the next frame.
        mCurrent.clear();
        mState = State::Idle;
        return;
    }
    // Nothing parted the run from the last one up to here: the copy goes to its end (a run
    // drawn from its differences needs none).
    if (!mParted && !diffDrawn) Part(mCurrent.size());
    // Parted before the screen was covered: the copy belonged to the last run, which this one
    // replaces.
    if (mPartedUncovered) mCopyAt = 0;
    // A run held back past its parting kept no copy there: one kept further on in the last run
    // is none of this one's.
    if (mPartAt != kNotParted && mPartAt < mCopyAt) mCopyAt = 0;
    mLast = std::move(mCurrent);
    mCurrent.clear();
    mState = State::Idle;
    // The copy of the run's end: kept up to date by a run drawn from its differences, taken
    // anew after any other.
    if (!diffDrawn) {
        if (mFinalPause == 0)
            KeepFinal();
        else
            mFinalValid = false;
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
    mCopyAt = 0;
    mFinalValid = false;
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
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                mScreen.FillRect(p.rect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltOp>) {
                if (p.mirror)
                    mScreen.BltMirror(source, p.x, p.y, p.srcRect, p.color, p.mode);
                else
                    mScreen.Blt(source, p.x, p.y, p.srcRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                mScreen.BltF(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, StretchOp>) {
                if (p.mirror)
                    mScreen.StretchBltMirror(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode,
                                             p.fast);
                else
                    mScreen.StretchBlt(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode, p.fast);
            } else if constexpr (std::is_same_v<T, RotatedOp>) {
                mScreen.BltRotated(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode, p.angle,
                                   p.centerX, p.centerY);
            } else if constexpr (std::is_same_v<T, MatrixOp>) {
                Matrix3 matrix;
                std::memcpy(&matrix.m[0][0], p.m, sizeof p.m);
                mScreen.BltMatrix(source, p.x, p.y, matrix, p.clipRect, p.color, p.mode, p.srcRect, p.blend);
            } else {
                if (p.antiAliased)
                    mScreen.DrawLineAA(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
                else
                    mScreen.DrawLine(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
            }
        },
        params);
}

void ScreenMemo::Part(std::size_t index) {
    mParted = true;
    if (index < mCoveredAt || mCoveredAt == kNotCovered) {
        // What the screen holds here still depends on what it held before the run: no copy.
        // Whether the run replaces the last one is known at its end.
        mPartedUncovered = true;
        return;
    }
    if (index < kShortestReuse) {
        mCopyAt = 0;
        return;
    }
    // After a copy was put back at mCopyAt, or when the last frame parted at the same place,
    // the copy there is this run's too.
    if (index != mCopyAt || !CopyFits()) KeepCopy(index);
}

bool ScreenMemo::CopyFits() const {
    // A copy of the other route's pixels is no copy of this one's: the two draw differently.
    const Extent screen = ScreenSize();
    return mCopyWidth == screen.width && mCopyHeight == screen.height && !mCopy.empty() &&
           mCopyOn3D == mScreen.Check3D();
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
    mCopyAt = 0;
    if (mScreen.Check3D()) {
        // What the 3D device still queues lands first: the copy is the screen after `index`
        // operations.
        DDInterface* display = mScreen.mDisplay;
        display->GetD3DInterface()->Flush();
        const std::int32_t w = display->GetWidth(), h = display->GetHeight();
        mCopy.resize(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)));
        if (!display->GetDevice()->ReadRenderTarget(mCopy.data(), w, h)) return;
        mCopyWidth = w;
        mCopyHeight = h;
        mCopyOn3D = true;
        mCopyAt = index;
        ++mCounts.kept;
        mDamage.clear();
        return;
    }
    if (!mScreen.LockSurface()) return;
    const platform::SurfaceDesc& d = mScreen.mLockedDesc;
    if (d.bits != nullptr && d.format.bitsPerPixel == 32) {
        const std::int32_t w = std::min(mScreen.mWidth, d.width), h = std::min(mScreen.mHeight, d.height);
        mCopy.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::int32_t y = 0; y < h; ++y)
            std::memcpy(mCopy.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                        static_cast<const std::uint8_t*>(d.bits) + static_cast<std::ptrdiff_t>(y) * d.pitch,
                        static_cast<std::size_t>(w) * 4);
        mCopyWidth = w;
        mCopyHeight = h;
        mCopyOn3D = false;
        mCopyAt = w == mScreen.mWidth && h == mScreen.mHeight ? index : 0;
        if (mCopyAt > 0) ++mCounts.kept;
        mDamage.clear();
    }
    (void)mScreen.UnlockSurface();
}

void ScreenMemo::PutCopyBack() {
    // Touches of the screen another watcher heard meanwhile are not known here.
    if (gWatching.load(std::memory_order_acquire) != this ||
        gWatchEpoch.load(std::memory_order_acquire) != mEpoch) {
        Watch(true);
        DamageAll();
    }
    // Outside the parts drawn over since the copy was kept or last put back, the screen holds
    // the copy's pixels already: only those go back.
    std::vector<Rect> parts;
    parts.reserve(mDamage.size());
    for (const Rect& piece : mDamage) {
        const Rect part = piece.Intersection(Rect(0, 0, mCopyWidth, mCopyHeight));
        if (part.mWidth > 0 && part.mHeight > 0) parts.push_back(part);
    }
    if (!WriteScreen(mCopy, mCopyWidth, parts)) {
        // The copy could not go back: what it stands for is drawn instead.
        DrawHeld();
        mState = State::Tracking;
        Part(mCurrent.size());
        return;
    }
    // The screen changed where the copy went back.
    for (const Rect& part : parts) {
        Shown(part);
        memo::AddApart(mFinalDamage, part);
    }
    mDamage.clear();
    ++mCounts.reused;
    // The copy stands for the first of the held-back operations.
    const std::size_t standsFor = std::min(mHeld.size(), mCopyAt);
    mCounts.skipped += standsFor;
    mHeld.erase(mHeld.begin(), mHeld.begin() + static_cast<std::ptrdiff_t>(standsFor));
    mState = State::Tracking;
}

void ScreenMemo::PauseFinal() {
    mFinalValid = false;
    mFinalPause = mNextPause;
    mNextPause = std::min(mNextPause * 2, kLongestPause);
}

bool ScreenMemo::DiffUsable(const Op& first) const {
    const Extent screen = ScreenSize();
    return mFinalValid && mFinalOn3D == mScreen.Check3D() && mFinalWidth == screen.width &&
           mFinalHeight == screen.height && !mLast.empty() && first == mLast.front();
}

void ScreenMemo::Settle() {
    const bool held = mState == State::Matching || mState == State::Diffing;
    mDiffRun = false;
    // This run replaces the last one drawn as it comes: the copy of the last run's end no longer
    // goes with the runs, and keeping one pauses (a picture that changes in the middle of every
    // frame would make each frame pay for a copy it never uses).
    PauseFinal();
    if (!held) return;
    const std::size_t parted = mPartAt == kNotParted ? mCurrent.size() : mPartAt;
    if (mCopyAt > 0 && mHeld.size() >= mCopyAt && parted >= mCopyAt && CopyFits()) PutCopyBack();
    DrawHeld();
    mState = State::Tracking;
}

bool ScreenMemo::StartWanted() {
    // Runs that part far in (a spotlight over a still board) draw the operations before the
    // parting again in every part unless the copy stands there; a copy kept elsewhere (an
    // earlier run parted elsewhere) is refreshed once the runs keep parting past it.
    const bool wanted =
        mPartAt != kNotParted && mPartAt >= mCoveredAt && mHeld.size() == mCurrent.size() &&
        mPartAt >= (mCopyAt > 0 && mPartAt >= mCopyAt && CopyFits() ? mCopyAt : 0) + kRefreshGain;
    if (!wanted) {
        mStartStale = 0;
        return false;
    }
    if (++mStartStale < mStartWait) return false;
    mStartStale = 0;
    // A refresh the next runs do not use (they part earlier again) waits longer before the next.
    mStartWait = std::min(mStartWait * 2, kLongestStartWait);
    return true;
}

void ScreenMemo::RefreshStart() {
    // Drawn whole once, as it comes: the copy is kept where the run parted from the last, and
    // the copy of the run's end at its end (EndRun), for the next runs' differences.
    const std::size_t at = mPartAt;
    mDiffRun = false;
    mFinalValid = false; // taken anew at the run's end (EndRun)
    mFinalStale.clear();
    if (mCopyAt > 0 && at >= mCopyAt && mHeld.size() >= mCopyAt && CopyFits()) PutCopyBack();
    std::vector<Held> held = std::move(mHeld);
    mHeld.clear();
    const std::size_t offset = mCurrent.size() - held.size();
    for (std::size_t k = 0; k < held.size(); ++k) {
        if (offset + k == at) Part(at);
        Draw(held[k].source, held[k].params);
    }
    mCounts.drawnLate += held.size();
    mState = State::Tracking;
}

std::vector<Rect> ScreenMemo::Differences(std::size_t from) const {
    const Extent screen = ScreenSize();
    const Rect whole(0, 0, screen.width, screen.height);
    std::vector<Rect> parts;
    const auto add = [&](const Rect& r) { AddPart(parts, r.Intersection(whole)); };
    const auto addArea = [&](const Op& op) { add(AreaOf(op.params)); };
    // Two operations in the same place of the runs: a fill that only moved or grew changes
    // the strips between its rectangles; a picture stretched anew from the same pixels (a
    // breathing spotlight) its boxes in both but for its see-through middle; anything else its
    // boxes in both.
    // The pictures of this run, held back with its operations.
    const auto heldAt = [&](std::size_t k) -> const Image* {
        return k < mHeld.size() ? mHeld[k].source : nullptr;
    };
    const auto substitute = [&](const Op& was, const Op& now, const Image* held) {
        const auto* a = std::get_if<FillOp>(&was.params);
        const auto* b = std::get_if<FillOp>(&now.params);
        if (a != nullptr && b != nullptr && a->color == b->color && a->mode == b->mode) {
            const Rect ra = a->rect.Intersection(whole), rb = b->rect.Intersection(whole);
            Minus(ra, rb, add);
            Minus(rb, ra, add);
            return;
        }
        // (Its see-through middle is worked out for the software route's nearest samples.)
        if (!mScreen.Check3D() && std::holds_alternative<StretchOp>(now.params) && was.source == now.source) {
            for (const Rect& r : ChangedBy(was, held))
                add(r);
            for (const Rect& r : ChangedBy(now, held))
                add(r);
            return;
        }
        addArea(was);
        addArea(now);
    };
    const std::vector<Op>& last = mLast;
    const std::vector<Op>& now = mCurrent;
    std::size_t i = from, j = from;
    while (i < last.size() && j < now.size()) {
        if (last[i] == now[j]) {
            ++i;
            ++j;
            continue;
        }
        // The same picture drawn the same way, moved or changed (a sprite, a spark): the two
        // stand in each other's place.
        if (last[i].params.index() == now[j].params.index() && last[i].source.image == now[j].source.image) {
            substitute(last[i], now[j], heldAt(j));
            ++i;
            ++j;
            continue;
        }
        // The nearest pair of operations the runs share again (fewest skipped in both).
        std::size_t skipLast = 0, skipNow = 0;
        bool found = false;
        for (std::size_t d = 1; d <= kLookAhead && !found; ++d)
            for (std::size_t a = 0; a <= d && !found; ++a)
                if (i + a < last.size() && j + d - a < now.size() && last[i + a] == now[j + d - a]) {
                    skipLast = a;
                    skipNow = d - a;
                    found = true;
                }
        if (!found) {
            // A burst added or dropped at once (a particle system's new sparks): the nearest
            // place further on where either run's operation comes again.
            std::size_t dropped = kNotFound, added = kNotFound;
            for (std::size_t a = kLookAhead + 1; a <= kLookFar && i + a < last.size(); ++a)
                if (last[i + a] == now[j]) {
                    dropped = a;
                    break;
                }
            for (std::size_t b = kLookAhead + 1; b <= kLookFar && j + b < now.size(); ++b)
                if (last[i] == now[j + b]) {
                    added = b;
                    break;
                }
            if (dropped == kNotFound && added == kNotFound)
                skipLast = skipNow = 1;
            else if (dropped <= added)
                skipLast = dropped;
            else
                skipNow = added;
        }
        const std::size_t paired = std::min(skipLast, skipNow);
        for (std::size_t k = 0; k < paired; ++k)
            substitute(last[i + k], now[j + k], heldAt(j + k));
        for (std::size_t k = paired; k < skipLast; ++k)
            addArea(last[i + k]);
        for (std::size_t k = paired; k < skipNow; ++k)
            addArea(now[j + k]);
        i += skipLast;
        j += skipNow;
    }
    for (; i < last.size(); ++i)
        addArea(last[i]);
    for (; j < now.size(); ++j)
        addArea(now[j]);
    return parts;
}

bool ScreenMemo::Clippable(const Image* source, const Params& params) {
    // Pictures stretched, turned, transformed or placed between pixels sample from where their
    // clip starts: they keep their clip and write only inside the part (the screen's write
    // window), which their software routes honour. The stretch's others (a surface copied,
    // filtered samples) do not, and lines have no clip.
    if (const auto* stretch = std::get_if<StretchOp>(&params))
        return (stretch->fast || stretch->mirror) && dynamic_cast<const MemoryImage*>(source) != nullptr &&
               (stretch->mirror || !DDImage::MayStretchAsSurfaceCopy(source, stretch->color, stretch->mode));
    if (std::holds_alternative<LineOp>(params)) return false;
    if (const auto* blt = std::get_if<BltOp>(&params)) {
        // A part reaching outside the picture is cut by the blit itself, which would move it.
        const Rect& r = blt->srcRect;
        return source != nullptr && r.mX >= 0 && r.mY >= 0 &&
               static_cast<std::int64_t>(r.mX) + r.mWidth <= source->mWidth &&
               static_cast<std::int64_t>(r.mY) + r.mHeight <= source->mHeight;
    }
    return true;
}

std::optional<ScreenMemo::Params> ScreenMemo::Clipped(const Params& params, const Rect& part) {
    std::optional<Params> clipped;
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                const Rect r = p.rect.Intersection(part);
                if (Empty(r)) return;
                T c = p;
                c.rect = r;
                clipped = c;
            } else if constexpr (std::is_same_v<T, BltOp>) {
                const Rect dest = Rect(p.x, p.y, p.srcRect.mWidth, p.srcRect.mHeight).Intersection(part);
                if (Empty(dest)) return;
                const std::int32_t left = dest.mX - p.x, top = dest.mY - p.y;
                // A mirrored blit shows the picture's right edge at its left.
                const std::int32_t srcX =
                    p.mirror ? p.srcRect.mX + p.srcRect.mWidth - left - dest.mWidth : p.srcRect.mX + left;
                T c = p;
                c.x = dest.mX;
                c.y = dest.mY;
                c.srcRect = Rect(srcX, p.srcRect.mY + top, dest.mWidth, dest.mHeight);
                clipped = c;
            } else if constexpr (std::is_same_v<T, LineOp>) {
                clipped = p;
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                // At a whole pixel a plain blit, clipped as one; between pixels drawn through the
                // screen's write window with its own clip.
                if (Empty(p.clipRect.Intersection(part))) return;
                T c = p;
                if (IsWhole(p.x) && IsWhole(p.y)) c.clipRect = p.clipRect.Intersection(part);
                clipped = c;
            } else {
                // Stretched, turned, transformed: through the write window, with their own clip.
                if (!Empty(p.clipRect.Intersection(part))) clipped = p;
            }
        },
        params);
    return clipped;
}

bool ScreenMemo::ReadScreen(std::vector<std::uint32_t>& to, const std::vector<Rect>& parts) {
    const Extent screen = ScreenSize();
    const std::int32_t w = screen.width, h = screen.height;
    if (to.size() != static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)))
        return false;
    DrawScope scope(this);
    if (mScreen.Check3D()) {
        // What the 3D device still queues lands first.
        DDInterface* display = mScreen.mDisplay;
        display->GetD3DInterface()->Flush();
        bool ok = display->GetDevice()->RenderTargetIs(w, h);
        for (const Rect& part : parts)
            ok = ok && display->GetDevice()->ReadRenderTarget(to.data(), w, h, part.mX, part.mY,
                                                              part.mX + part.mWidth, part.mY + part.mHeight);
        return ok;
    }
    if (!mScreen.LockSurface()) return false;
    const platform::SurfaceDesc& d = mScreen.mLockedDesc;
    const bool ok = d.bits != nullptr && d.format.bitsPerPixel == 32 && d.width >= w && d.height >= h;
    if (ok)
        for (const Rect& part : parts)
            CopyRows(reinterpret_cast<std::uint8_t*>(to.data()), static_cast<std::ptrdiff_t>(w) * 4,
                     static_cast<const std::uint8_t*>(d.bits), d.pitch, part.Intersection(Rect(0, 0, w, h)));
    (void)mScreen.UnlockSurface();
    return ok;
}

bool ScreenMemo::WriteScreen(const std::vector<std::uint32_t>& from, std::int32_t width,
                             const std::vector<Rect>& parts) {
    const std::int32_t height =
        width > 0 ? static_cast<std::int32_t>(from.size() / static_cast<std::size_t>(width)) : 0;
    DrawScope scope(this);
    if (mScreen.Check3D()) {
        // As the first held operation would, the pixels open the device's frame; anything still
        // queued (drawn before them, and covered by them) lands first.
        DDInterface* display = mScreen.mDisplay;
        D3DInterface* d3d = display->GetD3DInterface();
        if (!d3d->BeginFrame()) return false;
        d3d->Flush();
        platform::Device3D* device = display->GetDevice();
        bool ok = device->RenderTargetIs(width, height);
        for (const Rect& part : parts)
            ok = ok && device->WriteRenderTarget(from.data(), width, height, part.mX, part.mY,
                                                 part.mX + part.mWidth, part.mY + part.mHeight);
        return ok;
    }
    if (parts.empty()) return true;
    if (!mScreen.BeginSurfaceDraw()) return false;
    const platform::SurfaceDesc& d = mScreen.mLockedDesc;
    const bool ok =
        d.bits != nullptr && d.format.bitsPerPixel == 32 && d.width >= width && d.height >= height;
    if (ok)
        for (const Rect& part : parts)
            CopyRows(static_cast<std::uint8_t*>(d.bits), d.pitch,
                     reinterpret_cast<const std::uint8_t*>(from.data()),
                     static_cast<std::ptrdiff_t>(width) * 4, part.Intersection(Rect(0, 0, width, height)));
    (void)mScreen.UnlockSurface();
    mScreen.EndSurfaceRoute();
    return ok;
}

void ScreenMemo::KeepFinal() {
    mFinalValid = false;
    mFinalStale.clear();
    const Extent screen = ScreenSize();
    const std::int32_t w = screen.width, h = screen.height;
    if (w <= 0 || h <= 0 || (mScreen.Check3D() ? !Usable3D() : mScreen.DrawsOnBits())) return;
    mFinal.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (!ReadScreen(mFinal, {Rect(0, 0, w, h)})) return;
    mFinalWidth = w;
    mFinalHeight = h;
    mFinalOn3D = mScreen.Check3D();
    mFinalDamage.clear();
    mFinalValid = true;
}

bool ScreenMemo::DrawDifferences() {
    // Touches of the screen another watcher heard meanwhile are not known here: where the copy
    // of the run's end was still to be read from the screen, it is lost.
    if (gWatching.load(std::memory_order_acquire) != this ||
        gWatchEpoch.load(std::memory_order_acquire) != mEpoch) {
        if (!mFinalStale.empty()) {
            mFinalStale.clear();
            mFinalValid = false;
        }
        Watch(true);
        DamageAll();
    }
    const Extent screen = ScreenSize();
    // The write window is honoured on the surface's routes and by the 3D device.
    const bool on3D = mScreen.Check3D();
    if (!mFinalValid || mFinalOn3D != on3D || (on3D ? !Usable3D() : mScreen.DrawsOnBits()) ||
        mFinalWidth != screen.width || mFinalHeight != screen.height || mHeld.size() != mCurrent.size())
        return false;
    const Rect whole(0, 0, screen.width, screen.height);
    const std::size_t count = mHeld.size();
    const std::size_t from = mPartAt == kNotParted ? std::min(count, mLast.size()) : mPartAt;
    std::vector<Rect> parts = Differences(from);
    std::vector<Rect> areas(count);
    for (std::size_t i = 0; i < count; ++i)
        areas[i] = AreaOf(mHeld[i].params).Intersection(whole);
    // What cannot be clipped is drawn whole, inside one part: the parts grow to hold it. (The 3D
    // device's write window keeps every primitive's own pixels inside it: all can be.)
    for (bool widened = !on3D; widened;) {
        widened = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (Empty(areas[i]) || Clippable(mHeld[i].source, mHeld[i].params)) continue;
            bool meets = false, inside = false;
            for (const Rect& part : parts) {
                meets = meets || Meet(part, areas[i]);
                inside = inside || Inside(areas[i], part);
            }
            if (meets && !inside) {
                memo::AddApart(parts, areas[i], kDiffParts);
                widened = true;
            }
        }
    }
    // Back to the last run's end where the screen was drawn on since (the pointer, what came
    // after the run).
    if (!WriteScreen(mFinal, mFinalWidth, mFinalDamage)) return false;
    for (const Rect& part : mFinalDamage) {
        Shown(part);
        memo::AddApart(mDamage, part);
    }
    mFinalDamage.clear();
    // Each part drawn again, one after the other, from the copy of the run's start (or from its
    // first operation, which covers it), every operation clipped to it; a part drawn later starts
    // afresh wherever an earlier one's drawing reached into it.
    const bool fromCopy = mCopyAt > 0 && from >= mCopyAt && count >= mCopyAt && CopyFits();
    if (fromCopy) mStartWait = kFirstStartWait;
    const std::size_t first = fromCopy ? mCopyAt : 0;
    D3DInterface* d3d = on3D ? mScreen.mDisplay->GetD3DInterface() : nullptr;
    struct WindowScope {
        DDImage& screen;
        D3DInterface* d3d;
        ~WindowScope() {
            screen.mWriteWindow.reset();
            if (d3d != nullptr) d3d->SetWriteWindow(nullptr);
        }
    } window{mScreen, d3d};
    for (const Rect& part : parts) {
        if (fromCopy && !WriteScreen(mCopy, mCopyWidth, {part})) return false;
        if (d3d != nullptr)
            d3d->SetWriteWindow(&part);
        else
            mScreen.mWriteWindow = part;
        for (std::size_t i = first; i < count; ++i) {
            if (!Meet(areas[i], part)) continue;
            const Held& held = mHeld[i];
            if (on3D) {
                DrawRaw(held.source, held.params);
            } else if (!Clippable(held.source, held.params)) {
                if (Inside(areas[i], part)) DrawRaw(held.source, held.params);
            } else if (const std::optional<Params> clipped = Clipped(held.params, part)) {
                DrawRaw(held.source, *clipped);
            }
        }
        Shown(part);
        mCounts.diffPixels +=
            static_cast<std::uint64_t>(part.mWidth) * static_cast<std::uint64_t>(part.mHeight);
    }
    // The screen holds the run's end in the parts: read into the copy only before anything is
    // drawn there (Damage), most often never. It holds the run's end everywhere now, so the
    // pieces may grow past the parts.
    for (const Rect& part : parts)
        memo::AddApart(mFinalStale, part);
    // Against the copy of the run's start, the screen differs wherever the run drew after it.
    for (std::size_t i = first; i < count; ++i)
        memo::AddApart(mDamage, areas[i]);
    mNextPause = 1;
    if (parts.empty()) {
        ++mCounts.reused;
        mCounts.skipped += count;
    } else {
        ++mCounts.diffed;
    }
    mHeld.clear();
    mState = State::Tracking;
    return true;
}

void ScreenMemo::Watch(bool on) {
    if (on) {
        if (gWatching.exchange(this, std::memory_order_acq_rel) != this)
            gWatchEpoch.fetch_add(1, std::memory_order_acq_rel);
        mEpoch = gWatchEpoch.load(std::memory_order_acquire);
        SetImageTouchWatcher(&ScreenMemo::OnTouch);
    } else if (gWatching.load(std::memory_order_acquire) == this) {
        SetImageTouchWatcher(nullptr);
        gWatching.store(nullptr, std::memory_order_release);
    }
}

void ScreenMemo::OnTouch(const Image* image) {
    ScreenMemo* memo = gWatching.load(std::memory_order_acquire);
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
