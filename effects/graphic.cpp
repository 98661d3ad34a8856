/*
 * Keeps the placement, colour and effectors of a drawable object. Centre and top-left are stored
 * side by side, so the setters for either, and for the scales, recompute the other through
 * getWidth() and getHeight(); code that assigns these fields directly has to do the same. mOffset
 * is an extra shift, added only when a transform or screen position is worked out. Effectors are
 * given this object as target and are advanced by updateEffectors(), which drops the finished
 * ones.
 */
#include "effects/graphic.h"

#include "effects/effector_stepping.h"
#include "game/geometry_utils.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace graphic {

namespace {

// Below this many turns the angle is reduced turn by turn, which keeps the stored values of
// ordinary angles exactly as they always were.
constexpr float kLoopLimit = 256.0f * kTwoPi;

} // namespace

// The effectors are released in the body, while the other members of Graphic still exist.
Graphic::~Graphic() {
    mEffectors.clear();
}

// Width and height are unscaled: centre 100, width 40 and scale 2 give a left edge of 60.
void Graphic::leftTopFromCenter() {
    mLeftTop.x = mCenter.x - static_cast<float>(getWidth()) * mXScale * 0.5f;
    mLeftTop.y = mCenter.y - static_cast<float>(getHeight()) * mYScale * 0.5f;
}

void Graphic::centerFromLeftTop() {
    mCenter.x = mLeftTop.x + static_cast<float>(getWidth()) * mXScale * 0.5f;
    mCenter.y = mLeftTop.y + static_cast<float>(getHeight()) * mYScale * 0.5f;
}

void Graphic::setScale(float scale) {
    setXScale(scale);
    setYScale(scale);
}

// Scaling keeps the centre in place and moves the top-left corner.
void Graphic::setXScale(float scale) {
    mXScale = scale;
    leftTopFromCenter();
}

void Graphic::setYScale(float scale) {
    mYScale = scale;
    leftTopFromCenter();
}

void Graphic::setCenter(float x, float y) {
    mCenter = Vec2f(x, y);
    leftTopFromCenter();
}

void Graphic::setLeftTop(float x, float y) {
    mLeftTop = Vec2f(x, y);
    centerFromLeftTop();
}

// Stores the angle in the range from 0 up to, but not including, kTwoPi; a quarter turn back
// becomes three quarters forward. NaN and infinity become 0, as either would otherwise leave NaN
// in mRotation.
void Graphic::setRotation(float radians) {
    if (!std::isfinite(radians)) {
        mRotation = 0;
        return;
    }
    float r = radians;
    if (std::fabs(r) >= kLoopLimit) r = std::fmod(r, kTwoPi);
    while (r < 0)
        r += kTwoPi;
    // Must follow the loop above: a tiny negative angle plus kTwoPi can round to kTwoPi itself,
    // which this brings to 0.
    while (r >= kTwoPi)
        r -= kTwoPi;
    mRotation = r;
}

// At scale 1 and rotation 0 the anchor terms cancel, leaving a shift by mOffset, mCenter and (dx,
// dy).
Kit::Transform2D Graphic::getTransform(float dx, float dy) const {
    Kit::Transform2D t;
    t.Translate(mAnchor.x + dx, mAnchor.y + dy);
    t.Scale(mXScale, mYScale);
    t.RotateRad(mRotation);
    t.Translate(mOffset.x + mCenter.x - mAnchor.x, mOffset.y + mCenter.y - mAnchor.y);
    return t;
}

bool Graphic::isTransformed() const {
    return std::fabs(mXScale - 1.0f) >= 0.0001f || std::fabs(mYScale - 1.0f) >= 0.0001f ||
           std::fabs(mRotation) >= 0.0001f;
}

void Graphic::setText(const std::wstring& text) {
    setText(platform::WideToUtf8(text));
}

void Graphic::copyStateTo(Graphic& other) const {
    other.mLeftTop = mLeftTop;
    other.mCenter = mCenter;
    other.mRotation = mRotation;
    other.mAnchor = mAnchor;
    other.mColor = mColor;
    other.mXScale = mXScale;
    other.mYScale = mYScale;
    other.mOffset = mOffset;
    other.mEffectors = mEffectors;
}

// The target has to be set before process(), which runs at once and does not wait for the first
// update.
void Graphic::addEffector(EffectorPtr effector) {
    if (!effector) return;
    effector->setTarget(this);
    mEffectors.push_back(effector);
    effector->process();
}

// A null effector just clears the list.
void Graphic::setEffector(EffectorPtr effector) {
    mEffectors.clear();
    addEffector(std::move(effector));
}

void Graphic::removeEffector(const EffectorPtr& effector) {
    const auto it = std::find(mEffectors.begin(), mEffectors.end(), effector);
    if (it != mEffectors.end()) mEffectors.erase(it);
}

void Graphic::updateEffectors(float dt) {
    // Erases in place; the effector being updated is held by a local handle so that an
    // effector which removes itself (or others) from this list stays alive for its step.
    for (std::size_t i = 0; i < mEffectors.size();) {
        const EffectorPtr effector = mEffectors[i];
        effector->update(dt);
        // The index stays, because the next effector has moved into this slot.
        if (i >= mEffectors.size() || mEffectors[i] != effector) continue; // it left the list itself
        if (effector->isFinished())
            mEffectors.erase(mEffectors.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Endless effectors count as finished, since waiting for them would never end; an empty list is
// finished too.
bool Graphic::effectorsFinished() const {
    return std::all_of(mEffectors.begin(), mEffectors.end(),
                       [](const EffectorPtr& e) { return e->mTimeRange.mForever || e->isFinished(); });
}

void Graphic::finishEffectors() {
    stepEffectorsToEnd(*this);
}

// Only the returned copy is clamped; mColor may hold an alpha outside 0 to 255.
Kit::Color Graphic::drawColor() const {
    Kit::Color color = mColor;
    color.mAlpha = std::clamp(color.mAlpha, 0, 255);
    return color;
}

void Graphic::screenToLocal(int& x, int& y) const {
    if (isTransformed()) {
        Kit::TPoint<int> p(x, y);
        inverseTransformPoint(getTransform(), p);
        // The transform works from the centre, so half the size is added to count from the
        // top-left corner.
        x = p.mX + getWidth() / 2;
        y = p.mY + getHeight() / 2;
        return;
    }
    x -= static_cast<int>(mOffset.x + mLeftTop.x);
    y -= static_cast<int>(mOffset.y + mLeftTop.y);
}

// Covers the scaled size only; rotation is not considered.
Kit::Rect Graphic::getScreenRect() const {
    return Kit::Rect(Kit::truncToInt32(mOffset.x + mLeftTop.x), Kit::truncToInt32(mOffset.y + mLeftTop.y),
                     Kit::truncToInt32(static_cast<float>(getWidth()) * mXScale),
                     Kit::truncToInt32(static_cast<float>(getHeight()) * mYScale));
}

// The other's offset is folded into the position. Its centre is what counts, so graphics of
// different sizes end up centred on each other. Of the colour, only alpha is taken.
void Graphic::copyPlacement(const Graphic& other) {
    setLeftTop(other.mOffset.x + other.mLeftTop.x, other.mOffset.y + other.mLeftTop.y);
    mCenter = Vec2f(other.mCenter.x + other.mOffset.x, other.mCenter.y + other.mOffset.y);
    leftTopFromCenter();
    setRotation(other.mRotation);
    mColor.mAlpha = other.mColor.mAlpha;
    mXScale = other.mXScale;
    leftTopFromCenter();
    mYScale = other.mYScale;
    leftTopFromCenter();
}

} // namespace graphic
