#include "render/display/memo_diff.h"

#include "render/display/dd_image.h"
#include "render/display/memo_draw.h"
#include "render/display/memo_patches.h"
#include "render/images/memory_image.h"
#include "render/images/stretch_clip.h"

#include <algorithm>

namespace Kit::memo {

namespace {

// How far ahead the lining up of two runs looks for the next operation they share: any pair of
// operations skipped in both, or only in one of them further on.
constexpr std::size_t kLookAhead = 16;
constexpr std::size_t kLookFar = 512;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

[[nodiscard]] bool Touch(const Rect& a, const Rect& b) {
    return a.mX <= b.mX + b.mWidth && b.mX <= a.mX + a.mWidth && a.mY <= b.mY + b.mHeight &&
           b.mY <= a.mY + a.mHeight;
}

// The operations each run skips before they share one again.
struct Skip {
    std::size_t last = 0, now = 0;
};

// The two runs lined up from (i, j), the patches where they differ gathered on the way.
class Aligner {
public:
    Aligner(const RunPair& runs, PictureFacts& facts) : mRuns(runs), mFacts(facts) {}

    std::vector<Rect> Run(std::size_t from) {
        const std::vector<Op>& last = mRuns.last;
        const std::vector<Op>& now = mRuns.now;
        std::size_t i = from, j = from;
        while (i < last.size() && j < now.size()) {
            if (last[i] == now[j]) {
                ++i;
                ++j;
                continue;
            }
            // The same picture drawn the same way, moved or changed (a sprite, a spark): the two
            // stand in each other's place.
            if (last[i].params.index() == now[j].params.index() &&
                last[i].source.image == now[j].source.image) {
                Substitute(last[i], now[j], HeldAt(j));
                ++i;
                ++j;
                continue;
            }
            const Skip skip = NextShared(i, j);
            const std::size_t paired = std::min(skip.last, skip.now);
            for (std::size_t k = 0; k < paired; ++k)
                Substitute(last[i + k], now[j + k], HeldAt(j + k));
            for (std::size_t k = paired; k < skip.last; ++k)
                AddArea(last[i + k]);
            for (std::size_t k = paired; k < skip.now; ++k)
                AddArea(now[j + k]);
            i += skip.last;
            j += skip.now;
        }
        for (; i < last.size(); ++i)
            AddArea(last[i]);
        for (; j < now.size(); ++j)
            AddArea(now[j]);
        return mPatches.Take();
    }

private:
    void Add(const Rect& r) { mPatches.Add(r.Intersection(mRuns.whole)); }
    void AddArea(const Op& op) { Add(AreaOf(op.params)); }
    // The pictures of this run, held back with its operations.
    [[nodiscard]] const Image* HeldAt(std::size_t k) const {
        return k < mRuns.held.size() ? mRuns.held[k].source : nullptr;
    }

    // Two operations in the same place of the runs: a fill that only moved or grew changes the
    // strips between its rectangles; a picture stretched anew from the same pixels (a breathing
    // spotlight) its boxes in both but for its see-through middle; anything else its boxes in
    // both.
    void Substitute(const Op& was, const Op& now, const Image* held) {
        const auto* a = std::get_if<FillOp>(&was.params);
        const auto* b = std::get_if<FillOp>(&now.params);
        const auto add = [this](const Rect& r) { Add(r); };
        if (a != nullptr && b != nullptr && a->color == b->color && a->mode == b->mode) {
            const Rect ra = a->rect.Intersection(mRuns.whole), rb = b->rect.Intersection(mRuns.whole);
            Minus(ra, rb, add);
            Minus(rb, ra, add);
            return;
        }
        // (Its see-through middle is worked out for the software route's nearest samples.)
        if (!mRuns.on3D && std::holds_alternative<StretchOp>(now.params) && was.source == now.source) {
            for (const Rect& r : ChangedBy(was, held, mFacts))
                Add(r);
            for (const Rect& r : ChangedBy(now, held, mFacts))
                Add(r);
            return;
        }
        AddArea(was);
        AddArea(now);
    }

    // The nearest pair of operations the runs share again (fewest skipped in both); failing
    // that, a burst added or dropped at once (a particle system's new sparks): the nearest place
    // further on where either run's operation comes again; failing that, one of each.
    [[nodiscard]] Skip NextShared(std::size_t i, std::size_t j) const {
        const std::vector<Op>& last = mRuns.last;
        const std::vector<Op>& now = mRuns.now;
        for (std::size_t d = 1; d <= kLookAhead; ++d)
            for (std::size_t a = 0; a <= d; ++a)
                if (i + a < last.size() && j + d - a < now.size() && last[i + a] == now[j + d - a])
                    return Skip{a, d - a};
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
        if (dropped == kNotFound && added == kNotFound) return Skip{1, 1};
        if (dropped <= added) return Skip{dropped, 0};
        return Skip{0, added};
    }

    const RunPair& mRuns;
    PictureFacts& mFacts;
    DiffPatches mPatches;
};

} // namespace

void DiffPatches::Add(const Rect& patch) {
    if (Empty(patch)) return;
    // Each patch costs a pass over the run, and a run of thin strips costs more than the few
    // pixels between them (a strip beside a strip of the same length adds nothing). The grown
    // patch may reach others, so it is tried again.
    Rect grown = patch;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < mPatches.size(); ++i) {
            if (!Touch(grown, mPatches[i])) continue;
            const Rect box = grown.Union(mPatches[i]);
            const Rect both = grown.Intersection(mPatches[i]);
            const std::int64_t covered =
                PixelCount(grown) + PixelCount(mPatches[i]) - (Empty(both) ? 0 : PixelCount(both));
            if ((PixelCount(box) - covered) * 8 > covered) continue;
            grown = box;
            mPatches.erase(mPatches.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
    }
    // Otherwise only what no patch holds yet is added: patches that merely meet across a hole
    // (the strips around a spotlight) are not joined into the box around them.
    mPending.assign(1, grown);
    for (const Rect& held : mPatches) {
        if (mPending.empty()) return;
        mNext.clear();
        for (const Rect& r : mPending) {
            if (!Meet(r, held)) {
                mNext.push_back(r);
                continue;
            }
            Minus(r, held, [&](const Rect& rest) {
                if (!Empty(rest)) mNext.push_back(rest);
            });
        }
        mPending.swap(mNext);
    }
    for (const Rect& r : mPending) {
        if (mPatches.size() < kMostDiffPatches)
            mPatches.push_back(r);
        else
            AddApart(mPatches, r, kMostDiffPatches);
    }
}

std::vector<Rect> Differences(const RunPair& runs, std::size_t from, PictureFacts& facts) {
    return Aligner(runs, facts).Run(from);
}

std::vector<Rect> ChangedBy(const Op& op, const Image* held, PictureFacts& facts) {
    const Rect area = AreaOf(op.params);
    // The nearest-sample stretch into the surface blends nothing where the picture is fully
    // see-through (normal mode; the additive one adds whatever colour such pixels keep).
    const auto* stretch = std::get_if<StretchOp>(&op.params);
    const auto* memory = dynamic_cast<const MemoryImage*>(held);
    if (stretch == nullptr || memory == nullptr || stretch->mode != 0 || !Clippable(held, op.params) ||
        !(KeyOf(held) == op.source))
        return {area};
    const Rect middle = facts.SeeThroughMiddle(*memory);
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

} // namespace Kit::memo
