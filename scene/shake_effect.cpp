/*
 * Swings graphics and pictures by the sine of a running phase. ShakeEffect loads its settings into
 * a ShakeEffector, whose update advances the clock and a randomly wavering phase, then sets the
 * target's rotation; with a duration set, the amplitude ramps up and decays. Shakers are separate
 * pictures of constant amplitude, kept in a list that is loaded, updated and drawn by the
 * functions at the end.
 */
#include "scene/shake_effect.h"

#include "base/geometry.h"
#include "base/transform2d.h"
#include "effects/graphic.h"
#include "game/app_images.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"

#include <cmath>
#include <string>

namespace ispy {

namespace {

constexpr float kPi = 3.1415927f;

// "inc", "dec" and "smooth" choose their curve; anything else keeps the linear one.
graphic::modifiers::ModifierPtr shakeModifier(const std::string& name) {
    using namespace graphic::modifiers;
    if (name == "inc") return ModifierPtr(new SinExpand());
    if (name == "dec") return ModifierPtr(new SinDiminish());
    if (name == "smooth") return ModifierPtr(new FullArc());
    return ModifierPtr(new BaseModifier());
}

} // namespace

// The jitter wanders a little on each call but stays within speed × randomness. With speed 10,
// randomness 0.2, jitter 0.45, e 0.05 and dt 0.02, the limit is 2, the jitter becomes 0.5 and the
// phase grows by 0.021 × 10.5 = 0.2205.
void shakeOscillatorStep(float dt, float speed, float randomness, float& jitter, float& phase) {
    const float e = static_cast<float>(platform::Rand() % 200 - 100) / 1000.0f;
    jitter += e;
    const float limit = speed * randomness;
    if (jitter > limit)
        jitter = limit;
    else if (jitter < -limit)
        jitter = -limit;
    phase += (dt + e * dt) * (speed + jitter);
}

ShakeEffector::ShakeEffector() : Effector(0, 1, true), mModifier(new graphic::modifiers::BaseModifier()) {}

void ShakeEffector::update(float dt) {
    // Checked before the clock advances, so the step that passes mMaxTime still sets a rotation
    // and the following update clears mActive.
    if (mMaxTime > 0 && mElapsed > mMaxTime) {
        mActive = false;
        return;
    }
    mElapsed += dt;
    shakeOscillatorStep(dt, mSpeed, mRand, mJitter, mPhase);
    apply();
}

float ShakeEffector::currentAmplitude() const {
    if (mMaxTime < 0) return mAmplitude;
    const float t = mElapsed;
    // An mAccTime of 0 skips this branch, as the clock is not negative, so there is no division by
    // zero.
    if (t < mAccTime) return mAmplitude * t / mAccTime;
    const float interval = mMaxTime - mAccTime;
    // A decay with no room (maxTime equal to accTime, or 0) has ended: the curve's end value.
    const float progress = interval > 0 ? (t - mAccTime) / interval : 1.0f;
    const float shaped = mModifier ? mModifier->apply(progress) : progress;
    return mAmplitude * (1 - shaped);
}

void ShakeEffector::apply() {
    if (mTarget != nullptr) mTarget->setRotation(kPi * currentAmplitude() * std::sin(mPhase));
}

bool ShakeEffector::isFinished() const {
    return mMaxTime >= 0 && mElapsed > mMaxTime && !mActive;
}

void ShakeEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    EffectorHandle shake(new ShakeEffector());
    shake->mAmplitude = node.getFloat("amp");
    shake->mRand = node.getFloat("rand");
    shake->mSpeed = node.getFloat("speed");
    mRestart = node.getBool("restart");
    // A negative duration marks an endless shake: the amplitude stays constant, without ramp or
    // decay, and isFinished stays false.
    shake->mMaxTime = node.hasAttribute("max_time") ? node.getFloat("max_time") : -1.0f;
    shake->mAccTime = node.getFloat("acc_time");
    shake->mModifier = shakeModifier(node.getString("func"));
    setEffector(std::move(shake));
}

void ShakeEffect::start() {
    if (!mEffector) return;
    if (mRestart && mEffector->mMaxTime > 0) {
        // Cleared first, so that finding it set after the base start proves the effector was
        // really started.
        mEffector->mActive = false;
        EffectorEffect::start();
        if (!mEffector->mActive) return; // no target layer: nothing was started
        // Begins partway up the ramp, so a restarted shake shows at once: with mAccTime 0.5 the
        // clock starts at 0.15, at 30% of the amplitude. The update with a zero step sets the
        // rotation without moving the phase.
        mEffector->mElapsed = 0.3f * mEffector->mAccTime;
        mEffector->update(0);
        return;
    }
    EffectorEffect::start();
}

float Shaker::angle() const {
    // The amplitude is a fraction of a half turn: 0.05 swings up to 0.157 radians, or 9 degrees,
    // to either side.
    return kPi * mAmplitude * std::sin(mPhase);
}

void Shaker::draw(Kit::Graphics* g) const {
    if (!mImage) return;
    Kit::Transform2D transform;
    // Shifting by the pivot-to-centre distance before rotating makes the picture swing about its
    // pivot instead of its centre.
    transform.Translate(static_cast<float>(mCx), static_cast<float>(mCy));
    transform.RotateRad(angle());
    g->DrawImageTransformF(mImage.get(), transform, static_cast<float>(mX), static_cast<float>(mY));
}

// Appends to the list without clearing it. An entry without an image is kept but draws nothing.
void loadShakers(Shakers& list, const XmlNode& element, float offsetX, float offsetY) {
    for (XmlNode node = element.child("Shaker"); node.isValid(); node.next()) {
        auto shaker = std::make_unique<Shaker>();
        if (node.hasAttribute("path")) shaker->mImage = loadImageEx(node.getString("path"), false);
        const int width = shaker->mImage ? shaker->mImage->mWidth : 0;
        const int height = shaker->mImage ? shaker->mImage->mHeight : 0;
        const int left = Kit::truncToInt32(static_cast<double>(node.getInt("x")) + offsetX);
        const int top = Kit::truncToInt32(static_cast<double>(node.getInt("y")) + offsetY);
        int pivotX = 0;
        int pivotY = 0;
        if (node.hasAttribute("cx")) {
            pivotX = node.getInt("cx");
            pivotY = node.getInt("cy");
        }
        // Overrides cx and cy when both forms are given.
        if (node.getBool("rotate_by_center")) {
            pivotX = width / 2;
            pivotY = height / 2;
        }
        shaker->mX = Kit::truncToInt32(static_cast<double>(left) + pivotX);
        shaker->mY = Kit::truncToInt32(static_cast<double>(top) + pivotY);
        // Distance from pivot to picture centre. With left 10, width 100 and pivot 20, mX is 30
        // and mCx is 30, which puts the unrotated centre at 60, the same as 10 + 50.
        shaker->mCx = Kit::truncToInt32(static_cast<double>(width / 2) - pivotX);
        shaker->mCy = Kit::truncToInt32(static_cast<double>(height / 2) - pivotY);
        shaker->mAmplitude = node.getFloat("amp");
        shaker->mRnd = node.getFloat("rnd");
        shaker->mSpeed = node.getFloat("speed");
        list.push_back(std::move(shaker));
    }
}

void updateShakers(Shakers& list, float dt) {
    for (const std::unique_ptr<Shaker>& shaker : list)
        shaker->update(dt);
}

void drawShakers(const Shakers& list, Kit::Graphics* g) {
    for (const std::unique_ptr<Shaker>& shaker : list)
        shaker->draw(g);
}

} // namespace ispy
