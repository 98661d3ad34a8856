/*
 * Plays the short animations of one figure, one at a time. The group's constructor builds them
 * from the XML and makes none current; chooseNext or restartTalk sets mCurrent, and start then
 * rewinds its graphic and gives it a clone of one effect chain. update advances that graphic and
 * calls chooseNext when the chain has ended, while place and draw touch the graphics alone.
 * mCurrent points into mAnimations, which owns the animations, so it must not outlive its entry
 * there.
 */
#include "story/dialogs/complex_animated_group.h"

#include "game/app_images.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"

ComplexEffectAnimation::ComplexEffectAnimation(const XmlNode& node)
    : mGraphic(new graphic::AnimatedImageGraphic) {
    if (const char* context = node.getString("context")) mContext = context;
    if (node.hasAttribute("offset")) {
        const FloatPair offset = parseFloatPair(node.getString("offset"));
        mOffset = Vec2f(offset.first, offset.second);
    }
    if (node.hasChild("frame")) {
        graphic::FrameAnimation& animation = mGraphic->getAnimation();
        for (XmlNode frame = node.child("frame"); frame.isValid(); frame.next()) {
            const char* path = frame.getString("path");
            if (auto image = getSharedImageByName(path ? path : "")) animation.addFrame(image);
        }
        animation.useAllFrames();
    } else {
        mGraphic->load(node);
    }
    mGraphic->play();
    for (XmlNode effect = node.child("ComplexEffect"); effect.isValid(); effect.next()) {
        auto chain = boost::intrusive_ptr<graphic::CompositeEffector>(new graphic::CompositeEffector);
        chain->buildChain(effect);
        mEffects.emplace_back(chain);
    }
}

void ComplexEffectAnimation::start() {
    mGraphic->rewind();
    mGraphic->play();
    if (mEffects.empty()) return;
    // The random number modulo the count gives an index within mEffects, for example 7 % 3 = 1;
    // the return above keeps an empty list from a division by zero.
    const auto index = static_cast<std::size_t>(platform::Rand()) % mEffects.size();
    // The clone is what runs; the stored chain stays as built and can be cloned again at the next
    // start.
    mGraphic->setEffector(mEffects[index]->clone());
}

ComplexAnimatedGroup::ComplexAnimatedGroup(const XmlNode& node) {
    for (XmlNode anim = node.child("Anim"); anim.isValid(); anim.next())
        mAnimations.push_back(std::make_unique<ComplexEffectAnimation>(anim));
}

void ComplexAnimatedGroup::place(const Vec2f& leftTop) {
    for (const auto& animation : mAnimations)
        animation->mGraphic->setLeftTop(leftTop.x + animation->mOffset.x, leftTop.y + animation->mOffset.y);
}

ComplexEffectAnimation* ComplexAnimatedGroup::pick(const std::string& context, bool any) const {
    std::vector<ComplexEffectAnimation*> candidates;
    for (const auto& animation : mAnimations)
        if (any || animation->mContext == context) candidates.push_back(animation.get());
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(platform::Rand()) % candidates.size()];
}

void ComplexAnimatedGroup::startCurrent() {
    if (mCurrent) mCurrent->start();
}

// Mode talk: a "talk" animation; idle: one without context; timed talk: idle once the talk
// duration is reached, else "talk" after an idle one and anything after a talking one, and
// anything when that finds none.
void ComplexAnimatedGroup::chooseNext() {
    // Read before mCurrent is cleared: the timed talk below decides by the context that has just
    // ended.
    mPreviousContext = mCurrent ? mCurrent->mContext : std::string();
    mCurrent = nullptr;
    switch (mMode) {
    case kTalk:
        mCurrent = pick("talk", false);
        break;
    case kIdle:
        mCurrent = pick("", false);
        break;
    default:
        if (mElapsed >= mTalkDuration)
            mCurrent = pick("", false);
        else if (mPreviousContext.empty())
            mCurrent = pick("talk", false);
        else
            mCurrent = pick("", true);
        if (!mCurrent) mCurrent = pick("", true);
        break;
    }
    startCurrent();
}

void ComplexAnimatedGroup::restartTalk(float talkDuration) {
    mTalkDuration = talkDuration;
    mElapsed = 0;
    mPreviousContext.clear();
    mCurrent = pick("talk", false);
    if (!mCurrent) mCurrent = pick("", true);
    startCurrent();
}

void ComplexAnimatedGroup::update(float dt) {
    // Talk and idle mode may find no candidate. The clock then stands still too, until chooseNext
    // or restartTalk is called from outside.
    if (!mCurrent) return;
    mElapsed += dt;
    mCurrent->mGraphic->update(dt);
    // An animation without effect chains has no end here and plays on until another is chosen from
    // outside. The talk time, too, is looked at only when a chain ends.
    if (!mCurrent->mEffects.empty() && mCurrent->mGraphic->effectorsFinished()) chooseNext();
}

void ComplexAnimatedGroup::draw(Kit::Graphics* g) {
    if (mCurrent) mCurrent->mGraphic->draw(g);
}
