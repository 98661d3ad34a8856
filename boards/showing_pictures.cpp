/*
 * Steps through a list of pictures with cross-fades, one next call at a time. mCurrentIndex names
 * the shown picture and the one before it is the outgoing one. next starts opposite fades on that
 * pair, update advances them and draw paints them. A call on the last picture, once its fade is
 * done, ends the show and tells the handler.
 */
#include "boards/showing_pictures.h"

#include "boards/board_app.h"
#include "effects/app_images.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

ShowingPictures::ShowingPictures(const XmlNode& node, ShowingPicturesHandler* handler)
    : mBackgroundColor(readColor(node, "color")), mFadeTime(node.getFloat("anim_time")), mHandler(handler) {
    for (XmlNode child = node.child("picture"); child.isValid(); child.next()) {
        graphic::GraphicPtr picture(createImageGraphic(child.getString("path")));
        // Pictures start transparent; the fade started by next makes them visible.
        picture->setAlpha(0);
        picture->setLeftTop(static_cast<float>(child.getInt("x")), static_cast<float>(child.getInt("y")));
        mPictures.push_back(std::move(picture));
    }
    mCaption = graphic::GraphicPtr(createImageGraphic(kCaptionPath));
    mCaption->setLeftTop(kCaptionX, kCaptionY);
}

ShowingPictures::~ShowingPictures() = default;

void ShowingPictures::next() {
    if (mFinished || mCurrentIndex >= pictureCount()) return;
    if (isFading()) {
        // A click during a cross-fade only completes it, so no picture is skipped unseen.
        for (graphic::Graphic* picture : {current(), outgoing()}) {
            if (picture != nullptr) picture->finishEffectors();
        }
        return;
    }
    if (mCurrentIndex + 1 >= pictureCount()) {
        // Set before the handler runs, so a next call made from inside it returns at once. With
        // three pictures this is reached at index 2.
        mFinished = true;
        if (mHandler != nullptr) mHandler->onPicturesFinished();
        return;
    }
    ++mCurrentIndex;
    graphic::Graphic* incoming = current();
    // Old effectors go first, so the new fade alone decides the alpha and what isFading reports.
    incoming->mEffectors.clear();
    incoming->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, mFadeTime, false, 0, 255)));
    // Index 0 has no predecessor: outgoing gives null and the first picture fades in alone over
    // the background.
    if (graphic::Graphic* previous = outgoing()) {
        previous->mEffectors.clear();
        previous->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, mFadeTime, false, 255, 0)));
    }
}

void ShowingPictures::update(float dt) {
    mClock += dt;
    // These two are enough, as next does not advance until both have finished fading.
    for (graphic::Graphic* picture : {current(), outgoing()}) {
        if (picture != nullptr) picture->updateEffectors(dt);
    }
}

void ShowingPictures::draw(Kit::Graphics* g) {
    graphic::Graphic* shown = current();
    // Without a current picture not even the background is drawn.
    if (shown == nullptr) return;
    g->SetColor(mBackgroundColor);
    g->FillRect(0, 0, boards::screenWidth(), boards::screenHeight());
    shown->draw(g);
    // The outgoing picture fades out above the incoming one.
    if (graphic::Graphic* previous = outgoing()) previous->draw(g);
    if (!mFinished && mCaption != nullptr) mCaption->draw(g);
}

bool ShowingPictures::isFading() const {
    const graphic::Graphic* shown = current();
    const graphic::Graphic* previous = outgoing();
    return (shown != nullptr && !shown->effectorsFinished()) ||
           (previous != nullptr && !previous->effectorsFinished());
}

graphic::Graphic* ShowingPictures::picture(int index) const {
    // outgoing passes -1 at index 0. The range test comes before the cast, which would turn -1
    // into a huge index.
    return index >= 0 && index < pictureCount() ? mPictures[static_cast<std::size_t>(index)].get() : nullptr;
}

graphic::Graphic* ShowingPictures::current() const {
    return picture(mCurrentIndex);
}

graphic::Graphic* ShowingPictures::outgoing() const {
    return picture(mCurrentIndex - 1);
}
