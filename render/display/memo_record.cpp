/*
 * Works out, for each recorded drawing operation, the facts that decide whether a frame can be
 * reused: a comparable key for its picture, a box around what it may touch, and the pixels it
 * surely overwrites. The two areas err in opposite directions: AreaOf is generous, while
 * OpaqueArea comes out empty when opacity is not established. OpaqueArea asks PictureFacts, which
 * caches what it read under the picture's address and key. The resulting areas feed ScreenCover,
 * which must first be started at the screen's size and then merges spans row by row.
 */
#include "render/display/memo_record.h"

#include "base/matrix3.h"
#include "render/display/dd_surface_pixels.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kit::memo {

// A null source gives the default key, so operations without a picture compare by their parameters
// alone. Images that are not memory images leave the later fields at their defaults.
SourceKey KeyOf(const Image* source) {
    SourceKey key;
    if (source == nullptr) return key;
    key.image = source;
    key.serial = source->ContentSerial();
    key.width = source->mWidth;
    key.height = source->mHeight;
    if (const auto* memory = dynamic_cast<const MemoryImage*>(source)) {
        key.changes = memory->mChangeCount;
        key.hasAlpha = memory->mHasAlpha;
        key.hasTrans = memory->mHasTrans;
        key.bitsDirty = memory->mBitsDirty;
        key.palette = memory->mPalette != nullptr;
        key.isVolatile = memory->mVolatile;
    }
    return key;
}

namespace {

// Whole pixels around a floating box, two more on each side for filtering and rounding; a box
// that is no box (NaN) may be anywhere.
Rect Around(float left, float top, float right, float bottom) {
    // Clamped before the cast, because converting a value outside the int32 range is undefined.
    // The bound also leaves room for the margins: the widest result is 2000000004, which still
    // fits.
    const auto clampInt = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1.0e9, 1.0e9)); };
    // The comparisons are negated so that NaN, which fails every ordered comparison, ends up here;
    // so does a box with its edges reversed.
    if (!(left <= right) || !(top <= bottom)) return Rect(-1000000000, -1000000000, 2000000000, 2000000000);
    // For example, left 10.3 and right 20.5 give x0 = 8 and x1 = 23, a width of 15.
    const std::int32_t x0 = clampInt(std::floor(left)) - 2, y0 = clampInt(std::floor(top)) - 2;
    const std::int32_t x1 = clampInt(std::ceil(right)) + 2, y1 = clampInt(std::ceil(bottom)) + 2;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The box around a rectangle's corners transformed, then moved by (dx, dy).
Rect AroundCorners(const Matrix3& m, float x0, float y0, float x1, float y1, float dx, float dy) {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    // All four corners are needed: once turned or sheared, any of them can be the outermost.
    for (const auto& [cx, cy] :
         {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
        const TPoint<float> p = m.TransformPoint(TPoint<float>(cx, cy));
        const float px = p.mX + dx, py = p.mY + dy;
        left = first ? px : std::min(left, px);
        right = first ? px : std::max(right, px);
        top = first ? py : std::min(top, py);
        bottom = first ? py : std::max(bottom, py);
        first = false;
    }
    return Around(left, top, right, bottom);
}

Rect AreaOfRotated(const RotatedOp& p) {
    // Every corner stays within its distance of the centre, whichever way it turns.
    const float w = static_cast<float>(p.srcRect.mWidth), h = static_cast<float>(p.srcRect.mHeight);
    const float cx = p.x + p.centerX, cy = p.y + p.centerY;
    // The farther side on each axis gives the farthest corner. A 30 by 40 picture turned about its
    // corner (0, 0) has dx 30, dy 40 and r 50; about its middle (15, 20), r is 25.
    const float dx = std::max(std::fabs(p.centerX), std::fabs(w - p.centerX));
    const float dy = std::max(std::fabs(p.centerY), std::fabs(h - p.centerY));
    const float r = std::sqrt(dx * dx + dy * dy);
    return Around(cx - r, cy - r, cx + r, cy + r).Intersection(p.clipRect);
}

Rect AreaOfMatrix(const MatrixOp& p) {
    // The picture centred on the origin, or from its corner: both are counted.
    Matrix3 m;
    // The nine floats are copied as one block, so Matrix3 must keep its elements contiguous and in
    // the order of p.m.
    std::memcpy(&m.m[0][0], p.m, sizeof p.m);
    const float w = static_cast<float>(p.srcRect.mWidth), h = static_cast<float>(p.srcRect.mHeight);
    return AroundCorners(m, -w / 2, -h / 2, w / 2, h / 2, p.x, p.y)
        .Union(AroundCorners(m, 0, 0, w, h, p.x, p.y))
        .Intersection(p.clipRect);
}

} // namespace

// Whole-pixel fills and copies give their exact box; the floating kinds get a margin, cut back by
// the clip rectangle where they have one. Nothing here limits the result to the screen, so a
// caller that needs that must clip it.
Rect AreaOf(const Params& params) {
    Rect area;
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                area = p.rect;
            } else if constexpr (std::is_same_v<T, BltOp>) {
                area = Rect(p.x, p.y, p.srcRect.mWidth, p.srcRect.mHeight);
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                area = Around(p.x, p.y, p.x + static_cast<float>(p.srcRect.mWidth),
                              p.y + static_cast<float>(p.srcRect.mHeight))
                           .Intersection(p.clipRect);
            } else if constexpr (std::is_same_v<T, StretchOp>) {
                area = Around(static_cast<float>(p.destRect.mX), static_cast<float>(p.destRect.mY),
                              static_cast<float>(p.destRect.mX) + static_cast<float>(p.destRect.mWidth),
                              static_cast<float>(p.destRect.mY) + static_cast<float>(p.destRect.mHeight))
                           .Intersection(p.clipRect);
            } else if constexpr (std::is_same_v<T, RotatedOp>) {
                // RotatedOp derives from BltFOp, but the exact type comparison keeps it out of
                // that branch, which would ignore the turn.
                area = AreaOfRotated(p);
            } else if constexpr (std::is_same_v<T, MatrixOp>) {
                area = AreaOfMatrix(p);
            } else {
                // Lines may run in either direction, and Around takes a reversed box as being
                // anywhere, hence the min and max. A kind added to Params needs a branch of its
                // own above.
                area = Around(
                    static_cast<float>(std::min(p.x0, p.x1)), static_cast<float>(std::min(p.y0, p.y1)),
                    static_cast<float>(std::max(p.x0, p.x1)), static_cast<float>(std::max(p.y0, p.y1)));
            }
        },
        params);
    return area;
}

bool PictureFacts::Opaque(const MemoryImage& image) {
    // Pictures keep "has alpha" set whenever their pixels may hold any (a decoded picture
    // always does): whether every pixel is opaque is read from the pixels, once per content.
    const SourceKey key = KeyOf(&image);
    // An address alone is not enough, since its picture may have changed; the stored answer counts
    // only while the whole key is equal.
    if (const auto found = mOpaque.find(&image); found != mOpaque.end() && found->second.first == key)
        return found->second.second;
    // With none of the three flags set the picture is taken as opaque without reading a pixel; any
    // one of them leads to the scan.
    bool opaque = !image.mHasAlpha && !image.mHasTrans && !image.mBitsDirty;
    if (!opaque) {
        ++mOpacityReads;
        const std::size_t count = static_cast<std::size_t>(std::max(image.mWidth, 0)) *
                                  static_cast<std::size_t>(std::max(image.mHeight, 0));
        // Direct pixels take precedence over palette indices. An empty picture, or one with
        // neither, counts as not opaque, and the scan stops at the first pixel whose top byte is
        // not 0xFF.
        if (image.mBits) {
            opaque = count > 0;
            for (std::size_t i = 0; i < count && opaque; ++i)
                opaque = (image.mBits[i] >> 24) == 0xFF;
        } else if (image.mPalette && image.mPaletteIndices) {
            // Each palette entry is judged once, leaving one lookup per pixel. The palette must
            // have 256 entries.
            bool entries[256];
            for (int i = 0; i < 256; ++i)
                entries[i] = (image.mPalette[i] >> 24) == 0xFF;
            opaque = count > 0;
            for (std::size_t i = 0; i < count && opaque; ++i)
                opaque = entries[image.mPaletteIndices[i]];
        }
    }
    // One entry a picture: a scene draws dozens of them every frame, and an entry found gone
    // for each (a short list cycled through) would read a screen-sized picture's pixels again
    // at every frame.
    if (mOpaque.size() >= kEntries && mOpaque.find(&image) == mOpaque.end()) mOpaque.clear();
    // A changed picture overwrites its own entry, so it takes no second slot.
    mOpaque[&image] = {key, opaque};
    return opaque;
}

// The result is in the picture's own coordinates and contains its centre pixel. Growth is greedy,
// so it need not be the largest such rectangle; if the centre pixel is not fully see-through, it
// is empty.
Rect PictureFacts::SeeThroughMiddle(const MemoryImage& image) {
    const SourceKey key = KeyOf(&image);
    if (const auto found = mSeeThrough.find(&image); found != mSeeThrough.end() && found->second.first == key)
        return found->second.second;
    const std::int32_t w = image.mWidth, h = image.mHeight;
    bool entries[256] = {};
    const bool paletted = !image.mBits && image.mPalette && image.mPaletteIndices;
    if (paletted)
        for (int i = 0; i < 256; ++i)
            entries[i] = (image.mPalette[i] >> 24) == 0;
    const auto clear = [&](std::int32_t x, std::int32_t y) {
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        return paletted ? entries[image.mPaletteIndices[at]] : (image.mBits[at] >> 24) == 0;
    };
    Rect middle;
    // The order of these tests matters: clear() reads a pixel without checks of its own, so size
    // and pixel data must be known to exist first.
    if (w > 0 && h > 0 && (image.mBits || paletted) && clear(w / 2, h / 2)) {
        // Grown from the centre a column or row at a time, while the new edge is all see-through.
        std::int32_t x0 = w / 2, x1 = x0 + 1, y0 = h / 2, y1 = y0 + 1;
        const auto column = [&](std::int32_t x) {
            for (std::int32_t y = y0; y < y1; ++y)
                if (!clear(x, y)) return false;
            return true;
        };
        const auto row = [&](std::int32_t y) {
            for (std::int32_t x = x0; x < x1; ++x)
                if (!clear(x, y)) return false;
            return true;
        };
        // The bounds are captured by reference, so a row tested after the columns grew spans the
        // new width, corners included. In a 5 by 5 picture with a clear 3 by 3 middle, the first
        // pass grows from (2, 2) on all four sides, the second adds nothing, and the result is
        // Rect(1, 1, 3, 3).
        for (bool grown = true; grown;) {
            grown = false;
            if (x0 > 0 && column(x0 - 1)) grown = (--x0, true);
            if (x1 < w && column(x1)) grown = (++x1, true);
            if (y0 > 0 && row(y0 - 1)) grown = (--y0, true);
            if (y1 < h && row(y1)) grown = (++y1, true);
        }
        middle = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    if (mSeeThrough.size() >= kEntries && mSeeThrough.find(&image) == mSeeThrough.end()) mSeeThrough.clear();
    // Empty results are stored as well, which spares a picture without a clear middle another scan
    // while its entry stands.
    mSeeThrough[&image] = {key, middle};
    return middle;
}

// Callers treat the result as pixels whose earlier content no longer matters, so a case that
// cannot be shown to be opaque must come out empty.
Rect OpaqueArea(const Image* source, const Params& params, Extent screen, PictureFacts& facts) {
    // The part of the rectangle on the screen (empty when none is).
    const auto onScreen = [&](const Rect& r) {
        // Edges are added in 64 bits so that position plus size cannot overflow. On an 800 by 600
        // screen, Rect(-10, 5, 50, 20) becomes Rect(0, 5, 40, 20).
        const std::int64_t left = std::max<std::int64_t>(r.mX, 0), top = std::max<std::int64_t>(r.mY, 0);
        const std::int64_t right =
            std::min<std::int64_t>(static_cast<std::int64_t>(r.mX) + r.mWidth, screen.width);
        const std::int64_t bottom =
            std::min<std::int64_t>(static_cast<std::int64_t>(r.mY) + r.mHeight, screen.height);
        if (left >= right || top >= bottom) return Rect();
        return Rect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                    static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
    };
    if (const auto* fill = std::get_if<FillOp>(&params))
        return fill->mode == 0 && fill->color.mAlpha >= 255 ? onScreen(fill->rect) : Rect();
    // An opaque picture (or part of it) copied at a whole pixel, in its own colours.
    const auto* memory = dynamic_cast<const MemoryImage*>(source);
    if (memory == nullptr) return Rect();
    const auto opaqueCopy = [&](std::int32_t x, std::int32_t y, const Rect& part, const Color& color,
                                std::int32_t mode) {
        // A part reaching outside the picture is refused entirely, since the opacity answer speaks
        // only for pixels inside it.
        if (mode != 0 || !surface::IsWhite(color) || part.mX < 0 || part.mY < 0 ||
            static_cast<std::int64_t>(part.mX) + part.mWidth > memory->mWidth ||
            static_cast<std::int64_t>(part.mY) + part.mHeight > memory->mHeight)
            return Rect();
        const Rect area = onScreen(Rect(x, y, part.mWidth, part.mHeight));
        // The area is tested first, so a picture off the screen is not scanned. The answer covers
        // the whole picture: one translucent pixel outside the copied part still makes the area
        // empty.
        return area.mWidth > 0 && facts.Opaque(*memory) ? area : Rect();
    };
    if (const auto* blt = std::get_if<BltOp>(&params))
        return blt->mirror ? Rect() : opaqueCopy(blt->x, blt->y, blt->srcRect, blt->color, blt->mode);
    if (const auto* bltF = std::get_if<BltFOp>(&params)) {
        // Past this test the casts below lose nothing: 12.0 becomes 12, while 12.5 has already
        // returned empty.
        if (!IsWhole(bltF->x) || !IsWhole(bltF->y)) return Rect();
        const Rect area = opaqueCopy(static_cast<std::int32_t>(bltF->x), static_cast<std::int32_t>(bltF->y),
                                     bltF->srcRect, bltF->color, bltF->mode);
        // The second onScreen call turns an intersection without pixels into a plain empty Rect.
        return area.mWidth > 0 ? onScreen(area.Intersection(bltF->clipRect)) : Rect();
    }
    // Stretched, turned, matrix and line operations end here and never count as opaque cover.
    return Rect();
}

// Rows are cleared rather than freed, so their span storage serves the next run.
void ScreenCover::Start(Extent screen) {
    mRowsCovered = 0;
    mRows.resize(static_cast<std::size_t>(std::max(screen.height, 0)));
    for (auto& row : mRows)
        row.clear();
}

// The area must already lie on the screen, as OpaqueArea's results do, because each y indexes
// mRows directly.
void ScreenCover::Add(const Rect& area, Extent screen) {
    if (area.mWidth <= 0 || area.mHeight <= 0 || mRows.size() != static_cast<std::size_t>(screen.height))
        return;
    const std::int32_t left = area.mX, right = area.mX + area.mWidth;
    for (std::int32_t y = area.mY; y < area.mY + area.mHeight; ++y) {
        std::vector<std::pair<std::int32_t, std::int32_t>>& row = mRows[static_cast<std::size_t>(y)];
        // Skipping full rows also keeps mRowsCovered right: a row is counted once, when it becomes
        // full.
        if (row.size() == 1 && row[0].first == 0 && row[0].second == screen.width) continue;
        std::int32_t from = left, to = right;
        auto it = row.begin();
        // The strict comparison here and the <= below let spans that merely touch merge. In a row
        // 20 wide holding [0, 4) and [10, 20), adding [4, 10) leaves the single span [0, 20);
        // otherwise side-by-side tiles would never fill a row.
        while (it != row.end() && it->second < from)
            ++it;
        auto last = it;
        while (last != row.end() && last->first <= to) {
            from = std::min(from, last->first);
            to = std::max(to, last->second);
            ++last;
        }
        // Erasing invalidates the old iterators; the one returned marks where the merged span
        // keeps the row sorted.
        it = row.erase(it, last);
        row.insert(it, {from, to});
        if (row.size() == 1 && from == 0 && to == screen.width) ++mRowsCovered;
    }
}

} // namespace Kit::memo
