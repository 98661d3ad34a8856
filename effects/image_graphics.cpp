/*
 * Draws, hit-tests and groups still pictures. The single-image classes share one placement:
 * untransformed drawing starts at mOffset + mLeftTop, while scaled or rotated drawing goes through
 * a matrix, and hit tests undo the placement with screenToLocal before looking at pixels. A group
 * passes each setter on to its children through virtual calls, and moves them by the difference
 * between its old and new position, so it must read the old value before the base stores the new
 * one.
 */
#include "effects/image_graphics.h"

#include "effects/alpha_masks.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>

namespace graphic {

bool displayIs3D() {
    return Kit::GetImageHost()->Is3DAccelerated();
}

// mCenter stays and the corner follows the new size. With the centre at (100, 100), a 40 × 20
// image has its corner at (80, 90); a 60 × 60 one moves it to (70, 70).
void SharedImageGraphic::setImage(ImagePtr image) {
    mImage = std::move(image);
    leftTopFromCenter();
}

void SharedImageGraphic::draw(Kit::Graphics* g) {
    // Colorizing is on only around the image call, so that drawColor tints this picture and the
    // setting does not carry over to whatever draws next.
    g->SetColorizeImages(true);
    drawImage(g, mImage.get(), drawColor());
    g->SetColorizeImages(false);
}

void SharedImageGraphic::drawImage(Kit::Graphics* g, Kit::Image* image, const Kit::Color& color) {
    if (image == nullptr) return;
    g->SetColor(color);
    if (isTransformed()) {
        if (displayIs3D())
            g->DrawImageTransformF(image, getTransform(), -0.5f, -0.5f);
        else
            g->DrawImageTransform(image, getTransform(), -0.5f, -0.5f);
        return;
    }
    g->DrawImageF(image, mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
}

bool SharedImageGraphic::hitTest(int x, int y, bool checkAlpha, int alphaThreshold) {
    if (!mImage) return false;
    // Rewrites x and y in place, so from here on both are pixels of the unscaled image and can be
    // compared with its size.
    screenToLocal(x, y);
    if (x < 0 || y < 0 || x >= mImage->mWidth || y >= mImage->mHeight) return false;
    if (!checkAlpha) return true;
    auto* memory = dynamic_cast<Kit::MemoryImage*>(mImage.get());
    const std::uint32_t* bits = memory != nullptr ? memory->GetBits() : nullptr;
    // The alpha is the top byte of a 32-bit pixel, and pixels are stored row by row: in an image
    // 10 wide, (3, 2) is entry 23. Without pixels the alpha counts as 0, so a threshold of 0 or
    // more gives a miss.
    const int alpha =
        bits != nullptr ? static_cast<int>(bits[static_cast<std::size_t>(y) * mImage->mWidth + x] >> 24) : 0;
    return alphaThreshold < alpha;
}

bool SharedImageGraphic::hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) {
    if (!mImage) return false;
    screenToLocal(x, y);
    return IsOpaqueAt(mImage.get(), Kit::Rect(0, 0, mImage->mWidth, mImage->mHeight), Kit::Rect(x, y, w, h),
                      checkAlpha, alphaThreshold);
}

void NonScaledImageGraphic::draw(Kit::Graphics* g) {
    if (!mImage) return;
    g->SetColorizeImages(true);
    g->SetColor(drawColor());
    g->DrawImageF(mImage.get(), mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
    g->SetColorizeImages(false);
}

void ScaledWhenNeededImageGraphic::draw(Kit::Graphics* g) {
    if (!mImage) return;
    g->SetColorizeImages(true);
    g->SetColor(drawColor());
    // The same 0.0001 tolerance as isTransformed, but a rotation alone does not lead here.
    if (std::fabs(mXScale - 1.0f) >= 0.0001f || std::fabs(mYScale - 1.0f) >= 0.0001f) {
        Kit::Transform2D scaleOnly;
        scaleOnly.Scale(mXScale, mYScale);
        // The matrix holds no translation, so the centre is passed as the position, with the half
        // pixel that drawImage also subtracts.
        g->DrawImageTransformF(mImage.get(), scaleOnly, mOffset.x + mCenter.x - 0.5f,
                               mOffset.y + mCenter.y - 0.5f);
    } else {
        g->DrawImageF(mImage.get(), mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
    }
    g->SetColorizeImages(false);
}

// The rectangle is used as it stands: mCenter, mOffset, the scales and the rotation have no effect
// on it.
void FillRectGraphic::draw(Kit::Graphics* g) {
    g->SetColor(drawColor());
    g->FillRect(mRect);
}

void MetaGraphic::setAlpha(int alpha) {
    Graphic::setAlpha(alpha);
    for (Graphic* child : mChildren)
        child->setAlpha(alpha);
}

void MetaGraphic::setColor(const Kit::Color& color) {
    Graphic::setColor(color);
    for (Graphic* child : mChildren)
        child->setColor(color);
}

void MetaGraphic::setScale(float scale) {
    // The base's axis setters are named outright. Graphic::setScale would call the virtual ones,
    // and these would already scale the children once per axis before the loop below does.
    Graphic::setXScale(scale);
    Graphic::setYScale(scale);
    for (Graphic* child : mChildren)
        child->setScale(scale);
}

void MetaGraphic::setXScale(float scale) {
    Graphic::setXScale(scale);
    for (Graphic* child : mChildren)
        child->setXScale(scale);
}

void MetaGraphic::setYScale(float scale) {
    Graphic::setYScale(scale);
    for (Graphic* child : mChildren)
        child->setYScale(scale);
}

// Adding the same step to both fields keeps each child's placement invariant without needing its
// size.
void MetaGraphic::moveChildren(float dx, float dy) {
    for (Graphic* child : mChildren) {
        child->mCenter = Vec2f(child->mCenter.x + dx, child->mCenter.y + dy);
        child->mLeftTop = Vec2f(child->mLeftTop.x + dx, child->mLeftTop.y + dy);
    }
}

void MetaGraphic::setCenter(float x, float y) {
    // Must come before the base call, which overwrites mCenter. Going from (50, 50) to (60, 45)
    // moves the children by (10, −5), so their distances from each other stay.
    moveChildren(x - mCenter.x, y - mCenter.y);
    Graphic::setCenter(x, y);
}

void MetaGraphic::setLeftTop(float x, float y) {
    moveChildren(x - mLeftTop.x, y - mLeftTop.y);
    Graphic::setLeftTop(x, y);
}

void MetaGraphic::setOffset(float x, float y) {
    // The offset is handed on as an absolute value, unlike the centre, so a child's own earlier
    // offset is replaced.
    Graphic::setOffset(x, y);
    for (Graphic* child : mChildren)
        child->setOffset(x, y);
}

void MetaGraphic::setRotation(float radians) {
    Graphic::setRotation(radians);
    for (Graphic* child : mChildren)
        child->setRotation(radians);
}

int MetaGraphic::getWidth() const {
    return mChildren.empty() ? 0 : mChildren.front()->getWidth();
}
int MetaGraphic::getHeight() const {
    return mChildren.empty() ? 0 : mChildren.front()->getHeight();
}

// Drops the first matching entry and deletes nothing. A child has to leave the list before it is
// destroyed, since the setters and drawChildren follow these pointers unchecked.
void MetaGraphic::removeChild(Graphic* child) {
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) mChildren.erase(it);
}

// List order is paint order: later children cover earlier ones.
void MetaGraphic::drawChildren(Kit::Graphics* g) {
    for (Graphic* child : mChildren)
        child->draw(g);
}

} // namespace graphic
