/*
 * Draws and hit-tests a frame animation as a graphic with an offset, colour and optional
 * transform. Loading fills mAnimation and then repositions the graphic; update advances the
 * effectors before the frames, and draw picks the transformed or the plain path.
 */
#include "effects/animated_image_graphic.h"

#include "effects/image_graphics.h"
#include "effects/shared_images_manager.h"
#include "render/graphics/graphics.h"

namespace graphic {

void AnimatedImageGraphic::update(float dt) {
    updateEffectors(dt);
    mAnimation.update(dt);
}

boost::intrusive_ptr<Kit::Image> AnimatedImageGraphic::getImage() const {
    if (mAnimation.mFrames.empty()) return {};
    const AnimationFrame& first = mAnimation.mFrames.front();
    // The image stands for the frame only if the frame covers all of it: a 32 × 32 frame of a 64 ×
    // 64 sheet gives an empty pointer.
    if (!first.mImage || first.mX != 0 || first.mY != 0 || first.mW != first.mImage->mWidth ||
        first.mH != first.mImage->mHeight)
        return {};
    return first.mImage;
}

void AnimatedImageGraphic::play() {
    // Rewinding first makes each call start from the beginning, even in mid-play.
    mAnimation.rewind();
    mAnimation.play();
}

void AnimatedImageGraphic::draw(Kit::Graphics* g) {
    if (mAnimation.isEmpty()) return;
    g->SetColorizeImages(true);
    g->SetColor(drawColor());
    if (isTransformed())
        mAnimation.drawTransformed(g, getTransform());
    else
        mAnimation.draw(g, mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
    // Switched off again so that later drawing on the same Graphics is not tinted.
    g->SetColorizeImages(false);
}

bool AnimatedImageGraphic::hitTest(int x, int y, bool checkAlpha, int alphaThreshold) {
    if (mAnimation.isEmpty()) return false;
    screenToLocal(x, y);
    return mAnimation.hitTest(x, y, checkAlpha, alphaThreshold);
}

bool AnimatedImageGraphic::hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) {
    if (mAnimation.isEmpty()) return false;
    screenToLocal(x, y);
    return mAnimation.hitTestRect(x, y, w, h, checkAlpha, alphaThreshold);
}

void AnimatedImageGraphic::loadFile(const std::string& path, const std::string& elementName) {
    mAnimation.loadFile(path, elementName);
    // Comes after the load because new frames can change the size that the left-top position
    // depends on.
    leftTopFromCenter();
}

void AnimatedImageGraphic::load(const XmlNode& node) {
    mAnimation.load(node);
    leftTopFromCenter();
}

} // namespace graphic

namespace tb {

SharedAnimatedImageGraphic::SharedAnimatedImageGraphic() {
    // Set during construction so that later loads already have this source; without a manager the
    // animation keeps its default one.
    if (SharedImagesManager* manager = GetAppSharedImagesManager())
        mAnimation.setImageSource(&manager->mImages);
}

} // namespace tb
