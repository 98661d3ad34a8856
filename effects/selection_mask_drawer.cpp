/*
 * Draws one mask image over a rectangle grown about its centre by scales fixed at construction;
 * the two drawers share that target and differ only in stretching whole or as nine-patch.
 */
#include "effects/selection_mask_drawer.h"

#include "effects/app_images.h"
#include "game/geometry_utils.h"
#include "render/graphics/graphics.h"

SelectionMaskDrawer::SelectionMaskDrawer(const std::string& maskPath, float width, float height)
    : SelectionMaskDrawer(loadImage(maskPath), width, height) {}

SelectionMaskDrawer::SelectionMaskDrawer(boost::intrusive_ptr<Kit::Image> mask, float width, float height)
    : mMask(std::move(mask)) {
    // A 120-pixel mask made for a width of 100 gives 1.2, so a 50-wide rectangle is covered 60
    // wide. Both divisors must be non-zero.
    if (mMask) {
        mScaleX = static_cast<float>(mMask->mWidth) / width;
        mScaleY = static_cast<float>(mMask->mHeight) / height;
    }
}

Kit::Rect SelectionMaskDrawer::target(int x, int y, int width, int height) const {
    return scaleRectAboutCenter(Kit::Rect(x, y, width, height), mScaleX, mScaleY);
}

void SelectionMaskDrawer::draw(Kit::Graphics* g, int x, int y, int width, int height) {
    if (!mMask) return;
    g->DrawImage(mMask.get(), target(x, y, width, height), Kit::Rect(0, 0, mMask->mWidth, mMask->mHeight));
}

void SelectionMaskTilingDrawer::draw(Kit::Graphics* g, int x, int y, int width, int height) {
    if (!mMask) return;
    g->DrawImageBox(target(x, y, width, height), mMask.get());
}
