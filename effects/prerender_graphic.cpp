/*
 * Gives callers an off-screen image to draw into and shows that image as a graphic. The surface
 * owns the image and a drawing context bound to it; the wrapper graphic owns the surface and an
 * inner graphic made on the same image. The placement and colour setters store each value twice,
 * in the wrapper's base and in the inner graphic, because sizes and drawing come from the inner
 * one.
 */
#include "effects/prerender_graphic.h"

#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"

#include "base/data_number.h"

#include <algorithm>
#include <string>

namespace graphic {

PrerenderSurface::PrerenderSurface(int width, int height) : mImage(new Kit::MemoryImage()) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Sizes come from data (a text's lines times its spacing, a rectangle): one no image may
    // have gives a one-pixel surface, and the drawing into it is clipped away.
    if (!ImageLib::IsAllowedImageSize(width, height)) {
        // Built before the sizes are overwritten, so the log shows the refused size, already
        // raised to at least 1 on each side.
        Kit::LogDataProblem("surface of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels refused: larger than an image may be; 1 x 1 used");
        width = height = 1;
    }
    mImage->Create(width, height);
    mImage->SetImageMode(true, true);
    // The context works on a raw pointer to the image. Members are destroyed in reverse order, so
    // the context goes before this reference to the image is dropped.
    mGraphics = std::make_unique<Kit::Graphics>(mImage.get());
    mImage->Clear();
    // This stays the context's current colour after construction, so a caller sets its own before
    // drawing.
    mGraphics->SetColor(Kit::Color(0, 0, 0, 0));
    mGraphics->FillRect(0, 0, mImage->mWidth, mImage->mHeight);
}

// Defined here because the header only forward-declares the context type, which unique_ptr must
// see complete to delete.
PrerenderSurface::~PrerenderSurface() = default;

// The inner graphic is built from the surface's image, so mSurface has to stay declared before
// mInner.
ImageForPrerenderGraphic::ImageForPrerenderGraphic(int width, int height)
    : mSurface(std::make_unique<PrerenderSurface>(width, height)),
      mInner(std::make_unique<ImageGraphic>(ImagePtr(mSurface->mImage.get()))) {}

ImageForPrerenderGraphic::~ImageForPrerenderGraphic() = default;

void ImageForPrerenderGraphic::setColor(const Kit::Color& color) {
    Graphic::setColor(color);
    mInner->setColor(color);
}

void ImageForPrerenderGraphic::setXScale(float scale) {
    Graphic::setXScale(scale);
    mInner->setXScale(scale);
}

void ImageForPrerenderGraphic::setYScale(float scale) {
    Graphic::setYScale(scale);
    mInner->setYScale(scale);
}

void ImageForPrerenderGraphic::setCenter(float x, float y) {
    Graphic::setCenter(x, y);
    mInner->setCenter(x, y);
}

void ImageForPrerenderGraphic::setLeftTop(float x, float y) {
    Graphic::setLeftTop(x, y);
    mInner->setLeftTop(x, y);
}

void ImageForPrerenderGraphic::setRotation(float radians) {
    Graphic::setRotation(radians);
    mInner->setRotation(radians);
}

int ImageForPrerenderGraphic::getWidth() const {
    return mInner->getWidth();
}
int ImageForPrerenderGraphic::getHeight() const {
    return mInner->getHeight();
}

void ImageForPrerenderGraphic::draw(Kit::Graphics* g) {
    mInner->draw(g);
}

void ImageForPrerenderGraphic::setAnchor(float x, float y) {
    mAnchor = Vec2f(x, y);
    mInner->mAnchor = Vec2f(x, y);
}

// Answers from the inner copy, so a write to mAnchor that bypasses setAnchor does not show here.
Vec2f ImageForPrerenderGraphic::getAnchor() const {
    return mInner->mAnchor;
}

} // namespace graphic
