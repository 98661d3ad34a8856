/*
 * Builds a speaking figure from an XML description and runs its animation groups alongside the
 * inherited picture handling. Talk calls hand every group a position and a mode at once, whether
 * or not the figure is animating; updating and drawing then pass over the groups until it is.
 */
#include "story/dialogs/animated_character.h"

#include "game/app_images.h"
#include "game/xml_document.h"

AnimatedCharacter::AnimatedCharacter(const std::string& xmlPath, float baseScale)
    : Character(std::string(), baseScale) {
    XmlDocument doc;
    if (!doc.load(xmlPath)) return;
    if (const XmlNode still = doc.child("Still"); still.isValid()) {
        const std::string path = still.getString("path");
        if (!path.empty()) setPicture(getSharedImageByName(path));
    }
    // The node steps itself to its next sibling, so groups keep file order, which is also their
    // drawing order.
    for (XmlNode group = doc.child("Animations").child("Group"); group.isValid(); group.next())
        mGroups.push_back(std::make_unique<ComplexAnimatedGroup>(group));
}

AnimatedCharacter::~AnimatedCharacter() = default;

Vec2f AnimatedCharacter::leftTop() const {
    // Without a picture the groups are placed at the origin. Otherwise an offset of (100, 50) and
    // a left-top of (-20, -30) give (80, 20).
    if (!mPicture) return Vec2f(0, 0);
    return Vec2f(mPicture->mOffset.x + mPicture->mLeftTop.x, mPicture->mOffset.y + mPicture->mLeftTop.y);
}

bool AnimatedCharacter::isAnimating() const {
    return mPicture && mPicture->mColor.mAlpha != 0 && !mAppearing && !mDisappearing && mSpeaker && isIdle();
}

void AnimatedCharacter::update(float dt) {
    // The base goes first, so the check below sees this step's state.
    Character::update(dt);
    if (!isAnimating()) return;
    for (const auto& group : mGroups)
        group->update(dt);
}

void AnimatedCharacter::draw(Kit::Graphics* g) {
    if (isAnimating())
        for (const auto& group : mGroups)
            group->draw(g);
    Character::draw(g);
}

void AnimatedCharacter::reset() {
    Character::reset();
    mTalkDuration = 0;
    stopTalk();
}

void AnimatedCharacter::startTalk(float duration) {
    mTalkDuration = duration;
    setAllModes(ComplexAnimatedGroup::kTimedTalk);
}

void AnimatedCharacter::stopTalk() {
    setAllModes(ComplexAnimatedGroup::kIdle);
}

void AnimatedCharacter::talkForever() {
    setAllModes(ComplexAnimatedGroup::kTalk);
}

void AnimatedCharacter::setAllModes(int mode) {
    const Vec2f point = leftTop();
    for (const auto& group : mGroups) {
        group->place(point);
        group->setMode(mode);
        group->chooseNext();
    }
}

void AnimatedCharacter::busyChanged(bool busy) {
    if (busy || !isAnimating()) return;
    const Vec2f point = leftTop();
    for (const auto& group : mGroups) {
        group->place(point);
        // Uses the last startTalk duration, since stopTalk and talkForever leave it unchanged;
        // after a reset it is 0.
        group->restartTalk(mTalkDuration);
    }
}
