#pragma once

// Kit::ScreenMemo: the still layers of the screen, drawn once and reused while unchanged.
//
// A board redraws the whole screen every frame in which anything on it moves: its background,
// the still layers of its scene, the dim of a dialog or the spotlight of a tutorial, then what
// moves. The memo watches the drawing operations of the software screen (DDImage) frame by
// frame. A run of them starts with an operation that covers the whole screen with opaque pixels
// (after it, nothing drawn before shows), or with opaque pieces that go on to tile it (a ground
// of tiles: from the piece that completes the tiling on, nothing drawn before shows; a run whose
// pieces leave a gap is no run), so the screen after the run's first n operations
// depends on those operations alone: their kind and parameters (rectangles, colours, modes,
// positions) and each source picture's content (its serial, Image::ContentSerial, and what
// decides how it draws). When a frame's run begins as the last frame's did, the memo holds the
// operations back while they match the last frame's, and once they reach the point where it
// kept a copy of the screen, it puts that copy back instead of drawing them. Where the frames
// diverge, it draws what it held back, in order, and keeps a copy of the screen at the new point
// for the next frame; an operation that changed its rectangle or colour, or any picture under
// it that changed, patches the frames there, so the cached layers are drawn again from that
// point on.
//
// Once the screen at the end of a run is known (a copy of it, kept while the runs go on; the
// patches a run drew again are read into it only before anything else is drawn there), a run
// that begins as the last one did is held back whole, past where it patches from the last: at its
// end the two runs' operations are lined up (matched by order, a few dropped or added in
// between), and the screen is drawn again only where their differences reach (each differing
// operation's box in both runs; of a fill that only moved or grew, the strips between its old
// and its new rectangle; of a picture stretched anew from the same pixels, its boxes but for
// what its see-through middle lands on), patch after patch, every operation of the run clipped to
// the patch. Patches that touch join where their box adds little. Elsewhere the copy of the last
// run's end holds the pixels already. Pictures stretched, turned, transformed or placed between
// pixels sample from where their clip starts: they keep their clip and write only inside the
// patch (the screen's write window). Operations that cannot be clipped with the same pixels
// inside the clip (lines, a stretch that copies surfaces or filters, a source reaching outside its
// picture) are drawn whole, inside one patch: the patches grow until each such operation they meet
// lies inside one. Each patch starts from the copy of the run's start when it stands before
// where the runs diverge; runs that keep diverging well past it (a ring breathing over a still
// board) get one frame drawn whole, which keeps the copy where they diverge. On the 3D screen
// every operation is drawn as it came, through the device's write window (D3DInterface::
// SetWriteWindow), which keeps the pixels each primitive writes inside the patch.
//
// Held back only what can be drawn later exactly as it would have been drawn now: memory images
// (never the screen itself). Whatever reaches a held picture's pixels, or the screen's, in the
// meantime, and the picture's destruction (Image::ContentTouched, which their destructors call
// first), makes the memo draw everything it holds first. Operations with arrays (spans,
// polygons, triangles) and anything drawn outside the operations end the run; textured
// triangles on the software screen count as drawn only inside their box (within their clip).
//
// Words: a run diverges from the last one at the first operation where they differ; a patch is
// a rectangle of the screen (changed, to go back, or to draw again). The work is split by what
// it does: recording the operations (memo_record.h), finding where a run differs from the last
// (memo_diff.h), drawing inside write windows and copying the screen (memo_draw.h), the copies
// of the screen at a run's start and end (memo_copies.h), and the patches handed to the present
// (memo_patches.h); this class runs the course of a run.
//
// Main thread only (the screen is drawn there); the software screen of 32-bit surfaces, or the
// 3D screen while the device draws it into a render target of the screen's own size (the copy
// is then the render target's pixels, read after the device's queue is drawn).

#include "base/geometry.h"
#include "render/display/memo_copies.h"
#include "render/display/memo_patches.h"
#include "render/display/memo_record.h"
#include "render/graphics/image.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace Kit {

class DDImage;
class MemoryImage;

class ScreenMemo {
public:
    // The operations the screen hands over (memo_record.h).
    using FillOp = memo::FillOp;
    using BltOp = memo::BltOp;
    using BltFOp = memo::BltFOp;
    using StretchOp = memo::StretchOp;
    using RotatedOp = memo::RotatedOp;
    using MatrixOp = memo::MatrixOp;
    using LineOp = memo::LineOp;
    using Params = memo::Params;

    // What a run's matching and reuse did, for tests and benchmarks.
    struct Counts {
        std::uint64_t reused = 0;       // copies put back in place of held-back operations
        std::uint64_t skipped = 0;      // operations not drawn thanks to them
        std::uint64_t kept = 0;         // copies of the screen kept
        std::uint64_t drawnLate = 0;    // held-back operations drawn after all
        std::uint64_t opacityReads = 0; // pictures' pixels read to learn whether all are opaque
        std::uint64_t diffed = 0;       // runs drawn only where they differ from the last
        std::uint64_t diffPixels = 0;   // the pixels those were drawn again in
    };

    explicit ScreenMemo(DDImage& screen);
    ~ScreenMemo();
    ScreenMemo(const ScreenMemo&) = delete;
    ScreenMemo& operator=(const ScreenMemo&) = delete;

    // An operation on the screen, before it is drawn. True: the memo took it (held back, or part
    // of what a copy put back stands for); false: the caller draws it now (the memo has drawn
    // whatever it held back first).
    bool Take(Image* source, const Params& params);
    // True while the screen draws an operation itself (nested operations pass straight through).
    [[nodiscard]] bool Busy() const { return mDepth > 0; }
    // An operation the memo does not know (arrays, direct pixel access): it ends the run, and it
    // may have drawn anywhere, or only inside `area` (an array whose box is known).
    void Barrier();
    void Barrier(const Rect& area);
    // The frame is complete (before the cursor and the present): whatever is held back is
    // drawn, and the copy is kept where the frame diverged from the last one.
    void EndFrame();
    // Forgets the runs and the copy (the screen's surface or size changed).
    void Forget();

    [[nodiscard]] const Counts& GetCounts() const {
        mCounts.opacityReads = mFacts.OpacityReads();
        return mCounts;
    }

    // The part of the screen that may have changed since the last call (every operation's box,
    // the copies put back), emptied by the call; false when that is not known (anything the
    // memo does not know reached the screen): then the whole screen may have changed.
    // `pieces`, when given, gets rectangles apart from each other inside `changed` that hold
    // all of it (up to memo::kApartPatches: the sides of a ring, not the middle between them).
    bool TakeChangedSincePresent(Rect& changed, std::vector<Rect>* pieces = nullptr);

    // Marks the screen's own drawing (see Busy); the screen uses it around every operation
    // that reaches its pixels.
    struct DrawScope {
        explicit DrawScope(ScreenMemo* memo) : mMemo(memo) {
            if (mMemo) ++mMemo->mDepth;
        }
        ~DrawScope() {
            if (mMemo) --mMemo->mDepth;
        }
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        ScreenMemo* mMemo;
    };

private:
    using SourceKey = memo::SourceKey;
    using Op = memo::Op;
    using Held = memo::Held;
    using Extent = memo::Extent;
    enum class State { Idle, Matching, Tracking, Diffing };

    // Take without the bookkeeping of what is drawn at once.
    bool TakeOp(Image* source, const Params& params);
    // Take of an operation that may start a run (the memo idle, the operation holdable).
    bool StartRun(Image* source, const Params& params);
    // Ends the run (the copy kept where it diverged).
    void EndRun();
    // The screen drawn on there, or anywhere, since the copy was kept or put back.
    void Damage(const Rect& area);
    void DamageAll();
    // Whether the operation may be held back and drawn later unchanged.
    [[nodiscard]] bool Holdable(const Image* source, const Params& params) const;
    // The part of the screen the operation writes with opaque pixels whatever was there
    // (memo::OpaqueArea), and whether that is the whole screen.
    [[nodiscard]] Rect OpaqueArea(const Image* source, const Params& params) const;
    [[nodiscard]] bool Covers(const Image* source, const Params& params) const;
    void Hold(Image* source, const Params& params);
    // Draws every held-back operation, in order.
    void DrawHeld();
    void Draw(Image* source, const Params& params);
    // Draws without counting the screen drawn on.
    void DrawRaw(Image* source, const Params& params);
    // Whether a run starting with this operation is drawn from its differences at its end.
    [[nodiscard]] bool DiffUsable(const Op& first) const;
    // Whether this run, held back to be drawn from its differences, is drawn whole instead to
    // keep the copy where it diverged (the copy stands too far before that, for a while now).
    [[nodiscard]] bool StartWanted();
    void RefreshStart();
    // A run held back past its divergence must be drawn now, in order (the copy put back where it
    // stands for the first of them); the run goes on drawn as it comes.
    void Settle();
    // The run, held back whole, drawn where it differs from the last; false when it could not be
    // (it is then drawn as it comes, from its start).
    bool DrawDifferences();
    // Puts the copy of the last run's end back where the screen was drawn on since.
    bool RestoreFinal();
    // The held operations from `first` on drawn again in the patches (each from the copy of the
    // run's start when `fromCopy`); false when not all could be.
    bool DrawPatches(const std::vector<Rect>& patches, const std::vector<Rect>& areas, std::size_t first,
                     bool fromCopy);
    // The runs diverge at operation `index` of this one: the copy is kept there when it is not
    // there already (and the run up to there is worth one).
    void Diverge(std::size_t index);
    void KeepCopy(std::size_t index);
    // Puts the copy of the run's start back, in place of the held-back operations it stands for.
    void PutCopyBack();
    [[nodiscard]] bool CopyFits() const;
    // A copy fits and stands after `index` operations or fewer (0: none).
    [[nodiscard]] bool CopyStandsBefore(std::size_t index) const;
    // The size of the picture the screen's operations draw.
    [[nodiscard]] Extent ScreenSize() const;
    // Whether the memo can keep and put back the 3D screen's pixels now.
    [[nodiscard]] bool Usable3D() const;
    // Whether the memo can read and write the screen's pixels whole now (on either route).
    [[nodiscard]] bool ScreenReadable() const;
    // The memo that hears image touches now (one screen draws at a time); the epoch counts the
    // changes of watcher, so that a memo can tell it missed touches meanwhile. The touch hook is
    // a plain function, so the one watcher is the process's.
    struct Watcher {
        std::atomic<ScreenMemo*> memo{nullptr};
        std::atomic<std::uint64_t> epoch{0};
    };
    static Watcher& TheWatcher();
    // Another memo heard touches since this one last became the watcher.
    [[nodiscard]] bool WatchLost() const;
    void Watch(bool on);
    static void OnTouch(const Image* image);
    // The patch drawn on counts as changed for the next present.
    void Shown(const Rect& patch);

    DDImage& mScreen;
    State mState = State::Idle;
    std::vector<Op> mLast;    // the last complete run
    std::vector<Op> mCurrent; // this frame's run so far
    std::vector<Held> mHeld;
    bool mDiverged = false;
    // The number of the run's operations after which the screen was covered (kNotCovered: not
    // yet), and how far its opaque patches cover the screen.
    static constexpr std::size_t kNotCovered = static_cast<std::size_t>(-1);
    std::size_t mCoveredAt = kNotCovered;
    memo::ScreenCover mCover;
    // The frames diverged before the screen was covered.
    bool mDivergedUncovered = false;
    // The copies of the screen at the last run's start and end, and where the screen left them.
    memo::ScreenCopies mCopies;
    // The patches changed since the last present, for the sink.
    memo::PresentDamage mPresent;
    bool mDiffRun = false; // this run is held back whole and drawn from its differences
    static constexpr std::size_t kNotDiverged = static_cast<std::size_t>(-1);
    std::size_t mDivergedAt = kNotDiverged; // where this run diverged from the last
    // Runs drawn from their differences whose divergence lies at least kRefreshGain operations
    // past the copy (or with no copy before it): after mStartWait of them in a row, one is drawn
    // whole to keep the copy there (RefreshStart); the wait doubles after each such run until
    // a run's differences start from the copy.
    static constexpr std::size_t kRefreshGain = 8;
    static constexpr int kFirstStartWait = 4;
    static constexpr int kLongestStartWait = 256;
    int mStartStale = 0;
    int mStartWait = kFirstStartWait;
    std::uint64_t mEpoch = 0; // the watch epoch in which this memo last became the watcher
    int mDepth = 0;
    std::thread::id mThread;
    // What the pictures' pixels say (mutable: read by const lookups).
    mutable memo::PictureFacts mFacts;
    mutable Counts mCounts; // mutable: the opacity reads are brought in by GetCounts
};

} // namespace Kit
