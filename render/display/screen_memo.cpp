#include "render/display/screen_memo.h"

#include "render/display/dd_image.h"
#include "render/display/dd_surface_pixels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Kit {

namespace {

// The memo that watches image touches now (one screen draws at a time), and its thread.
std::atomic<ScreenMemo*> gWatching{nullptr};

// A run that parts from the last one before this many operations is not worth a copy: putting
// a copy back costs about as much as drawing the one opaque picture that starts a run.
constexpr std::size_t kShortestReuse = 2;

bool IsWhole(float v) { return static_cast<float>(static_cast<std::int32_t>(v)) == v; }

} // namespace

ScreenMemo::ScreenMemo(DDImage& screen) : mScreen(screen), mThread(std::this_thread::get_id()) {}

ScreenMemo::~ScreenMemo() { Watch(false); }

ScreenMemo::SourceKey ScreenMemo::KeyOf(const Image* source) const {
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

bool ScreenMemo::Holdable(const Image* source, const Params&) const {
    // A memory image tells the memo before it goes (its destructor touches it), so it can be
    // drawn before then; the screen itself changes under its own drawing.
    return source == nullptr || (source != &mScreen && dynamic_cast<const MemoryImage*>(source) != nullptr);
}

bool ScreenMemo::Covers(const Image* source, const Params& params) const {
    const std::int32_t w = mScreen.mWidth, h = mScreen.mHeight;
    const auto coversScreen = [&](const Rect& r) {
        return r.mX <= 0 && r.mY <= 0 && static_cast<std::int64_t>(r.mX) + r.mWidth >= w &&
               static_cast<std::int64_t>(r.mY) + r.mHeight >= h;
    };
    if (const auto* fill = std::get_if<FillOp>(&params))
        return fill->mode == 0 && fill->color.mAlpha >= 255 && coversScreen(fill->rect);
    // An opaque picture copied whole at a whole pixel, in its own colours.
    const auto* memory = dynamic_cast<const MemoryImage*>(source);
    if (memory == nullptr) return false;
    const auto opaqueCopy = [&](std::int32_t x, std::int32_t y, const Rect& part, const Color& color, std::int32_t mode) {
        return mode == 0 && surface::IsWhite(color) && part.mX >= 0 && part.mY >= 0 &&
               static_cast<std::int64_t>(part.mX) + part.mWidth <= memory->mWidth &&
               static_cast<std::int64_t>(part.mY) + part.mHeight <= memory->mHeight &&
               coversScreen(Rect(x, y, part.mWidth, part.mHeight)) && Opaque(*memory);
    };
    if (const auto* blt = std::get_if<BltOp>(&params))
        return !blt->mirror && opaqueCopy(blt->x, blt->y, blt->srcRect, blt->color, blt->mode);
    if (const auto* bltF = std::get_if<BltFOp>(&params))
        return IsWhole(bltF->x) && IsWhole(bltF->y) && coversScreen(bltF->clipRect) &&
               opaqueCopy(static_cast<std::int32_t>(bltF->x), static_cast<std::int32_t>(bltF->y), bltF->srcRect,
                          bltF->color, bltF->mode);
    return false;
}

bool ScreenMemo::Opaque(const MemoryImage& image) const {
    // Pictures keep "has alpha" set whenever their pixels may hold any (a decoded picture
    // always does): whether every pixel is opaque is read from the pixels, once per content.
    const SourceKey key = KeyOf(&image);
    for (const auto& [known, opaque] : mOpaque)
        if (known == key) return opaque;
    bool opaque = !image.mHasAlpha && !image.mHasTrans && !image.mBitsDirty;
    if (!opaque) {
        const std::size_t count = static_cast<std::size_t>(std::max(image.mWidth, 0)) *
                                  static_cast<std::size_t>(std::max(image.mHeight, 0));
        if (image.mBits) {
            opaque = count > 0;
            for (std::size_t i = 0; i < count && opaque; ++i) opaque = (image.mBits[i] >> 24) == 0xFF;
        } else if (image.mPalette && image.mPaletteIndices) {
            bool entries[256];
            for (int i = 0; i < 256; ++i) entries[i] = (image.mPalette[i] >> 24) == 0xFF;
            opaque = count > 0;
            for (std::size_t i = 0; i < count && opaque; ++i) opaque = entries[image.mPaletteIndices[i]];
        }
    }
    if (mOpaque.size() >= 8) mOpaque.erase(mOpaque.begin());
    mOpaque.emplace_back(key, opaque);
    return opaque;
}

bool ScreenMemo::Take(Image* source, const Params& params) {
    if (mDepth > 0) return false;
    if (mScreen.Check3D() || mScreen.DrawsOnBits()) {
        Barrier();
        return false;
    }
    const bool holdable = Holdable(source, params);
    if (mState == State::Idle && holdable && Covers(source, params)) {
        // Nothing drawn before shows after this: a new run. (Inside a run, another such
        // operation is one more of the run's.)
        const Op op{params, KeyOf(source)};
        mCurrent.push_back(op);
        mParted = false;
        mState = State::Tracking;
        Watch(true);
        if (mCopyAt > 0 && !mLast.empty() && op == mLast.front() && CopyFits()) {
            mState = State::Matching;
            Hold(source, params);
            if (mCopyAt == 1) PutCopyBack();
            return true;
        }
        if (mLast.empty() || !(op == mLast.front())) Part(0);
        return false;
    }
    if (mState == State::Idle) return false;
    if (!holdable) {
        Barrier();
        return false;
    }
    const Op op{params, KeyOf(source)};
    const std::size_t index = mCurrent.size();
    mCurrent.push_back(op);
    const bool same = !mParted && index < mLast.size() && op == mLast[index];
    if (mState == State::Matching) {
        if (same) {
            Hold(source, params);
            if (index + 1 == mCopyAt) PutCopyBack();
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
    if (mState == State::Idle) return;
    if (mState == State::Matching) DrawHeld();
    // Nothing parted the run from the last one up to here: the copy goes to its end.
    if (!mParted) Part(mCurrent.size());
    mLast = std::move(mCurrent);
    mCurrent.clear();
    mState = State::Idle;
    Watch(false);
}

void ScreenMemo::EndFrame() { Barrier(); }

void ScreenMemo::Forget() {
    if (mState == State::Matching) DrawHeld();
    mState = State::Idle;
    Watch(false);
    mLast.clear();
    mCurrent.clear();
    mHeld.clear();
    mCopyAt = 0;
}

void ScreenMemo::Hold(Image* source, const Params& params) { mHeld.push_back(Held{params, source}); }

void ScreenMemo::DrawHeld() {
    // Moved out first: drawing may touch images, which must not draw them twice.
    std::vector<Held> held = std::move(mHeld);
    mHeld.clear();
    for (const Held& h : held)
        Draw(h.source, h.params);
    mCounts.drawnLate += held.size();
}

void ScreenMemo::Draw(Image* source, const Params& params) {
    DrawScope scope(this);
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                mScreen.FillRect(p.rect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltOp>) {
                if (p.mirror) mScreen.BltMirror(source, p.x, p.y, p.srcRect, p.color, p.mode);
                else mScreen.Blt(source, p.x, p.y, p.srcRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                mScreen.BltF(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, StretchOp>) {
                if (p.mirror) mScreen.StretchBltMirror(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode, p.fast);
                else mScreen.StretchBlt(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode, p.fast);
            } else if constexpr (std::is_same_v<T, RotatedOp>) {
                mScreen.BltRotated(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode, p.angle, p.centerX, p.centerY);
            } else if constexpr (std::is_same_v<T, MatrixOp>) {
                Matrix3 matrix;
                std::memcpy(&matrix.m[0][0], p.m, sizeof p.m);
                mScreen.BltMatrix(source, p.x, p.y, matrix, p.clipRect, p.color, p.mode, p.srcRect, p.blend);
            } else {
                if (p.antiAliased) mScreen.DrawLineAA(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
                else mScreen.DrawLine(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
            }
        },
        params);
}

void ScreenMemo::Part(std::size_t index) {
    mParted = true;
    if (index < kShortestReuse) {
        mCopyAt = 0;
        return;
    }
    // After a copy was put back at mCopyAt, or when the last frame parted at the same place,
    // the copy there is this run's too.
    if (index != mCopyAt || !CopyFits()) KeepCopy(index);
}

bool ScreenMemo::CopyFits() const {
    return mCopyWidth == mScreen.mWidth && mCopyHeight == mScreen.mHeight && !mCopy.empty();
}

void ScreenMemo::KeepCopy(std::size_t index) {
    DrawScope scope(this);
    mCopyAt = 0;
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
        mCopyAt = w == mScreen.mWidth && h == mScreen.mHeight ? index : 0;
        if (mCopyAt > 0) ++mCounts.kept;
    }
    (void)mScreen.UnlockSurface();
}

void ScreenMemo::PutCopyBack() {
    DrawScope scope(this);
    bool put = false;
    if (mScreen.BeginSurfaceDraw()) {
        const platform::SurfaceDesc& d = mScreen.mLockedDesc;
        if (d.bits != nullptr && d.format.bitsPerPixel == 32 && d.width >= mCopyWidth && d.height >= mCopyHeight) {
            for (std::int32_t y = 0; y < mCopyHeight; ++y)
                std::memcpy(static_cast<std::uint8_t*>(d.bits) + static_cast<std::ptrdiff_t>(y) * d.pitch,
                            mCopy.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mCopyWidth),
                            static_cast<std::size_t>(mCopyWidth) * 4);
            put = true;
        }
        (void)mScreen.UnlockSurface();
        mScreen.EndSurfaceRoute();
    }
    if (!put) {
        // The copy could not go back: what it stands for is drawn instead.
        DrawHeld();
        mState = State::Tracking;
        Part(mCurrent.size());
        return;
    }
    ++mCounts.reused;
    mCounts.skipped += mHeld.size();
    mHeld.clear();
    mState = State::Tracking;
}

void ScreenMemo::Watch(bool on) {
    if (on) {
        gWatching.store(this, std::memory_order_release);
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
        // The screen is reached outside its operations: the run ends before that.
        memo->Barrier();
        return;
    }
    for (const Held& held : memo->mHeld) {
        if (held.source == image) {
            // A held-back picture is about to change, be read or go: drawn first, as it was.
            memo->DrawHeld();
            return;
        }
    }
}

} // namespace Kit
