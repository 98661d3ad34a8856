#include "render/display/memo_copies.h"

#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/memo_draw.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Kit::memo {

Rect ScreenCopies::Bounds(Extent size) const {
    return Rect(0, 0, std::max(size.width, mCopyWidth), std::max(size.height, mCopyHeight));
}

Rect ScreenCopies::Damage(DDImage& screen, Extent size, const Rect& area) {
    const Rect patch = area.Intersection(Bounds(size));
    AddApart(mDamage, patch);
    AddApart(mFinalDamage, patch);
    // The copy of the run's end goes back over the whole piece the patch joined (the last one):
    // it must hold the run's end there before the screen is drawn on.
    if (!mFinalStale.empty() && !mFinalDamage.empty()) ReadStale(screen, size, &mFinalDamage.back());
    return patch;
}

void ScreenCopies::DamageAll(DDImage& screen, Extent size) {
    ReadStale(screen, size, nullptr);
    mDamage.assign(1, Bounds(size));
    mFinalDamage = mDamage;
}

void ScreenCopies::ReadStale(DDImage& screen, Extent size, const Rect* area) {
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
    if (!read.empty() && !ReadScreen(screen, size, mFinal, read)) {
        mFinalValid = false;
        mFinalStale.clear();
    }
}

bool ScreenCopies::CopyFits(Extent size, bool on3D) const {
    // A copy of the other route's pixels is no copy of this one's: the two draw differently.
    return mCopyWidth == size.width && mCopyHeight == size.height && !mCopy.empty() && mCopyOn3D == on3D;
}

bool ScreenCopies::KeepCopy(DDImage& screen, std::size_t index) {
    mCopyAt = 0;
    if (screen.Check3D()) {
        // What the 3D device still queues lands first: the copy is the screen after `index`
        // operations.
        DDInterface* display = screen.mDisplay;
        display->GetD3DInterface()->Flush();
        const std::int32_t w = display->GetWidth(), h = display->GetHeight();
        mCopy.resize(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)));
        if (!display->GetDevice()->ReadRenderTarget(mCopy.data(), w, h)) return false;
        mCopyWidth = w;
        mCopyHeight = h;
        mCopyOn3D = true;
        mCopyAt = index;
        mDamage.clear();
        return true;
    }
    if (!screen.LockSurface()) return false;
    const platform::SurfaceDesc& d = screen.mLockedDesc;
    if (d.bits != nullptr && d.format.bitsPerPixel == 32) {
        const std::int32_t w = std::min(screen.mWidth, d.width), h = std::min(screen.mHeight, d.height);
        mCopy.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::int32_t y = 0; y < h; ++y)
            std::memcpy(mCopy.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                        static_cast<const std::uint8_t*>(d.bits) + static_cast<std::ptrdiff_t>(y) * d.pitch,
                        static_cast<std::size_t>(w) * 4);
        mCopyWidth = w;
        mCopyHeight = h;
        mCopyOn3D = false;
        mCopyAt = w == screen.mWidth && h == screen.mHeight ? index : 0;
        mDamage.clear();
    }
    (void)screen.UnlockSurface();
    return mCopyAt > 0;
}

bool ScreenCopies::PutCopyBack(DDImage& screen, std::vector<Rect>& patches) {
    // Outside the patches drawn over since the copy was kept or last put back, the screen holds
    // the copy's pixels already: only those go back.
    patches.clear();
    patches.reserve(mDamage.size());
    for (const Rect& piece : mDamage) {
        const Rect patch = piece.Intersection(Rect(0, 0, mCopyWidth, mCopyHeight));
        if (patch.mWidth > 0 && patch.mHeight > 0) patches.push_back(patch);
    }
    if (!WriteScreen(screen, mCopy, mCopyWidth, patches)) return false;
    // The screen changed where the copy went back.
    for (const Rect& patch : patches)
        AddApart(mFinalDamage, patch);
    mDamage.clear();
    return true;
}

bool ScreenCopies::FinalFits(Extent size, bool on3D) const {
    return mFinalValid && mFinalOn3D == on3D && mFinalWidth == size.width && mFinalHeight == size.height;
}

void ScreenCopies::KeepFinalUnlessPaused(DDImage& screen, Extent size, bool readable) {
    if (mFinalPause == 0)
        KeepFinal(screen, size, readable);
    else
        mFinalValid = false;
}

void ScreenCopies::KeepFinal(DDImage& screen, Extent size, bool readable) {
    mFinalValid = false;
    mFinalStale.clear();
    const std::int32_t w = size.width, h = size.height;
    if (w <= 0 || h <= 0 || !readable) return;
    mFinal.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (!ReadScreen(screen, size, mFinal, {Rect(0, 0, w, h)})) return;
    mFinalWidth = w;
    mFinalHeight = h;
    mFinalOn3D = screen.Check3D();
    mFinalDamage.clear();
    mFinalValid = true;
}

void ScreenCopies::DropFinal() {
    mFinalValid = false;
    mFinalStale.clear();
}

void ScreenCopies::PauseFinal() {
    mFinalValid = false;
    mFinalPause = mNextPause;
    mNextPause = std::min(mNextPause * 2, kLongestPause);
}

void ScreenCopies::LoseStale() {
    // Where the copy of the run's end was still to be read from the screen, it is lost.
    if (!mFinalStale.empty()) DropFinal();
}

bool ScreenCopies::RestoreFinal(DDImage& screen, std::vector<Rect>& patches) {
    // Back to the last run's end where the screen was drawn on since (the pointer, what came
    // after the run).
    if (!WriteScreen(screen, mFinal, mFinalWidth, mFinalDamage)) return false;
    patches = std::move(mFinalDamage);
    mFinalDamage.clear();
    for (const Rect& patch : patches)
        AddApart(mDamage, patch);
    return true;
}

void ScreenCopies::FinalDrawnIn(const std::vector<Rect>& patches) {
    // The screen holds the run's end in the patches: read into the copy only before anything is
    // drawn there (Damage), most often never. It holds the run's end everywhere now, so the
    // pieces may grow past the patches.
    for (const Rect& patch : patches)
        AddApart(mFinalStale, patch);
    mNextPause = 1;
}

} // namespace Kit::memo
