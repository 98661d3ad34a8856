/*
 * Runs four timed effects that share one life cycle: load reads the settings, start resets the
 * clock and attaches the effect to its target layer, and update then moves the clock by each time
 * step. The particle effect passes time and drawing on to its own particle system once a delay is
 * over. The others act when their clock crosses a loaded time, so load must come before start.
 */
#include "scene/self_clocked_effects.h"

#include "scene/layer.h"

#include "effects/animated_image_graphic.h"
#include "effects/graphic.h"
#include "framework/app/kit_app_base.h"

#include <memory>

namespace ispy {

namespace {

// Gives null for a missing layer, a layer without a graphic and a graphic of another type, so
// callers need only one check.
graphic::AnimatedImageGraphic* animationOf(Layer* layer) {
    return layer != nullptr ? dynamic_cast<graphic::AnimatedImageGraphic*>(layer->getGraphic()) : nullptr;
}

} // namespace

// --- particle --------------------------------------------------------------------------------

void ParticleEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    mPath = node.getString("path");
    if (node.hasAttribute("stop")) {
        mStopTime = node.getFloat("stop");
        // start treats a stop time as set only when it is above 0, so a loaded 0 would otherwise
        // mean endless emission.
        if (mStopTime <= 0) mStopTime = 1;
    } else {
        mStopTime = -1;
    }
    mStartDelay = node.getFloat("start");
    mAlign = 0;
    if (node.hasAttribute("align")) {
        // Matching is by substring, so a value holding both words sets both bits. A value with
        // neither sets none, and start still places the system by the layer because it tests only
        // the screen bit.
        const std::string align = node.getString("align");
        if (align.find("screen") != std::string::npos) mAlign |= kScreenAligned;
        if (align.find("layer") != std::string::npos) mAlign |= kLayerAligned;
    } else {
        mAlign = kLayerAligned;
    }
    // Following the layer graphic only means something for a system placed by its layer.
    if ((mAlign & kScreenAligned) == 0 && node.getBool("linked")) mAlign |= kLinked;
    mX = node.getFloat("x");
    mY = node.getFloat("y");
    // The offset is folded into the position here, so setOffset must come before load. mX and mY
    // were just read afresh, so loading again does not add it twice.
    if ((mAlign & kScreenAligned) != 0) {
        mX += mOffsetX;
        mY += mOffsetY;
    }
}

void ParticleEffect::start() {
    if (mOwner == nullptr) return;
    // Running particles are not restarted.
    if (mWrapper && !mWrapper->isFinished()) return;
    Layer* layer = getTargetLayer();
    if (layer == nullptr) return;
    Effect::start();
    mElapsed = 0;
    if (mStopTime > 0)
        mWrapper = ParticlesWrapperPtr(new ParticlesAutoStopWrapper(mPath, mStopTime));
    else
        mWrapper = ParticlesWrapperPtr(new ParticlesWrapper(mPath));
    if ((mAlign & kScreenAligned) != 0) {
        mWrapper->setPosition(static_cast<float>(Kit::AppScreenWidth() / 2) + mX,
                              static_cast<float>(Kit::AppScreenHeight() / 2) + mY);
    } else if (const graphic::Graphic* graphic = layer->getGraphic()) {
        const Vec2f centre = graphic->getAbsoluteCenter();
        mWrapper->setPosition(centre.x + mX, centre.y + mY);
    }
    // Attached last, so the layer receives an effect whose system already exists and whose clock
    // is at 0.
    layer->attachEffect(this);
}

void ParticleEffect::update(float dt) {
    mElapsed += dt;
    if (mElapsed < mStartDelay || !mWrapper) return;
    if ((mAlign & kLinked) != 0) {
        Layer* layer = getTargetLayer();
        if (const graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr) {
            const Vec2f centre = graphic->getAbsoluteCenter();
            mWrapper->setPosition(centre.x + mX, centre.y + mY);
        }
    }
    mWrapper->update(dt);
}

void ParticleEffect::draw(Kit::Graphics* g) {
    // The comparison is strict, so even without a delay nothing is drawn between start and the
    // first update, while the clock is still 0.
    if (mWrapper && mStartDelay < mElapsed) mWrapper->draw(g);
}

bool ParticleEffect::isFinished() {
    // The wrapper's own state counts only after the delay, so a system still waiting to begin is
    // not reported as finished.
    return !mWrapper || (mStartDelay < mElapsed && mWrapper->isFinished());
}

void ParticleEffect::stop() {
    if (!mWrapper) return;
    mElapsed = 0;
    mWrapper->killParticles();
    mWrapper->stop();
}

void ParticleEffect::finish() {
    if (!mWrapper) return;
    mElapsed = 0;
    mWrapper->stop();
}

// --- animate ---------------------------------------------------------------------------------

void AnimateEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    mStartTime = node.getFloat("start");
    mHasEnd = node.hasAttribute("end");
    mEndTime = node.getFloat("end");
}

void AnimateEffect::start() {
    Effect::start();
    mElapsed = 0;
    Layer* layer = getTargetLayer();
    graphic::AnimatedImageGraphic* animation = animationOf(layer);
    if (animation == nullptr) return;
    if (animation->isLoop()) {
        animation->play();
    } else {
        animation->stop();
        animation->rewind();
    }
    layer->attachEffect(this);
}

void AnimateEffect::update(float dt) {
    const float previous = mElapsed;
    mElapsed += dt;
    graphic::AnimatedImageGraphic* animation = animationOf(getTargetLayer());
    if (animation == nullptr) return;
    // Testing both ends of the step makes play fire in one update only. With a start of 0.5, a
    // step from 0.48 to 0.51 plays, and the next begins at 0.51, already past it.
    if (previous <= mStartTime && mStartTime < mElapsed)
        animation->play();
    else if (mHasEnd && previous <= mEndTime && mEndTime < mElapsed)
        animation->stop();
}

// --- visible ---------------------------------------------------------------------------------

void VisibilityEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    mVisible = node.getBool("visible");
    mTime = node.getFloat("time");
}

void VisibilityEffect::start() {
    Effect::start();
    mElapsed = 0;
    if (Layer* layer = getTargetLayer()) layer->attachEffect(this);
}

void VisibilityEffect::update(float dt) {
    // After the switch this leaves Visible alone, so later changes by others survive. With a time
    // of 1 and steps of 0.4 the clock reads 0.4, 0.8, 1.2, and the layer changes at 1.2.
    if (mTime < mElapsed) return;
    mElapsed += dt;
    if (mTime <= mElapsed) {
        if (Layer* layer = getTargetLayer()) layer->Visible = mVisible;
    }
}

// --- cursorchange ----------------------------------------------------------------------------

void CursorChangeEffect::setOwner(Object* owner) {
    Effect::setOwner(owner);
    // The action base holds an owner pointer of its own, apart from the effect's, so both must be
    // set.
    Action::mOwner = owner;
}

void CursorChangeEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    Action::mOwner = owner;
    CursorChangeAction::load(node);
    mDelay = node.getFloat("delay");
}

void CursorChangeEffect::start() {
    mCountdown = mDelay;
    if (Layer* layer = getTargetLayer()) layer->attachEffect(this);
}

void CursorChangeEffect::update(float dt) {
    // Once below 0 the countdown stays there, so the action runs once per start or reset. A delay
    // of 0 still waits for an update: 0 − 0.02 = −0.02.
    if (mCountdown < 0) return;
    mCountdown -= dt;
    if (mCountdown < 0) execute();
}

void CursorChangeEffect::reset() {
    CursorChangeAction::reset();
    mCountdown = mDelay;
}

} // namespace ispy
