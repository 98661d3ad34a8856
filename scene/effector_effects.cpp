/*
 * Builds the effectors that rotate, move, fade, scale or sound a graphic from elements of the
 * level data. A load reads the values and hands the effector over inactive; on a start, prepare
 * writes end points into it from those values and the target's present state, before it is
 * attached and takes its first step. The values held in the effect stay as loaded, so a second
 * start computes from the data again and not from the previous run.
 */
#include "scene/effector_effects.h"

#include "scene/layer.h"
#include "scene/object.h"
#include "scene/shake_effect.h"

#include "base/geometry.h"
#include "effects/natural_cubic_spline.h"
#include "effects/time_modifiers.h"
#include "game/creator_registry.h"
#include "game/xml_node.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace ispy {

namespace {

// Degrees to radians as value × 3.1415927 ÷ 180, in that order (single precision).
float toRadians(float degrees) {
    return degrees * 3.1415927f / 180.0f;
}

Vec2f pairOf(const XmlNode& node, const std::string& name) {
    return graphic::toVec2f(graphic::readScalePair(node, name));
}

bool hasAxisAttribute(const XmlNode& node, const std::string& name) {
    return node.hasAttribute(name + "_x") || node.hasAttribute(name + "_y");
}

// Where the effects measure from: the graphic's centre plus its offset.
Vec2f basePoint(const graphic::Graphic& graphic) {
    return Vec2f(graphic.mCenter.x + graphic.mOffset.x, graphic.mCenter.y + graphic.mOffset.y);
}

int truncPixel(float value) {
    return Kit::truncToInt32(value);
}

} // namespace

void RotateEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    // Presence decides, not the value: a "src" of 0 is an absolute start at angle 0, while without
    // "src" the angle is taken from the graphic at each start.
    mRelative = !node.hasAttribute("src");
    mFrom = toRadians(node.getFloat("src"));
    mTo = toRadians(node.getFloat("dst"));
    mDelta = toRadians(node.getFloat("delta"));
    mSpeed = toRadians(node.getFloat("speed"));
    mHasDelta = node.hasAttribute("delta");
    mHasSpeed = node.hasAttribute("speed");
    setEffector(
        EffectorHandle(new graphic::RotateEffector(range.mStart, range.mEnd, false, mFrom, mTo, false)));
    // With "src" both ends are known now, and prepare has nothing left to do. For src 30, delta 90
    // and speed 45 the turn ends at 120 degrees and the window lasts 90 ÷ 45 = 2 s.
    if (!mRelative) {
        if (mHasDelta) mTo = mFrom + mDelta;
        mEffector->mRotate.mEnd = mTo;
        setEndFromSpeed(mFrom, mTo);
    }
}

void RotateEffect::setEndFromSpeed(float from, float to) {
    // A speed of 0 would put the end at infinity: the window stays as read.
    if (!mHasSpeed || mSpeed == 0) return;
    mEffector->mTimeRange.mEnd = mEffector->mTimeRange.mStart + std::fabs(to - from) / mSpeed;
}

// The results go to the effector alone. With a delta of 0.5 rad a graphic standing at 1 turns to
// 1.5, and a second start from there turns to 2.
void RotateEffect::prepare() {
    if (!mRelative) return;
    const graphic::Graphic* target = targetGraphic();
    if (target == nullptr) return;
    const float from = target->mRotation;
    const float to = mHasDelta ? from + mDelta : mTo;
    mEffector->mRotate.mStart = from;
    mEffector->mRotate.mEnd = to;
    setEndFromSpeed(from, to);
}

void RotateEffect::finish() {
    if (mEffector) (void)graphic::jumpEffectorToEnd(*mEffector);
}

void MoveEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    mSrc = pairOf(node, "src");
    mDst = pairOf(node, "dst");
    mAbsoluteFlags = 0;
    if (node.getBool("abs")) {
        // Each end has its own flag, so a path may begin at a fixed point and end relative to the
        // graphic. One axis attribute is enough to make both coordinates of that end absolute.
        if (hasAxisAttribute(node, "src")) mAbsoluteFlags |= kAbsoluteSrc;
        if (hasAxisAttribute(node, "dst")) mAbsoluteFlags |= kAbsoluteDst;
    }
    setEffector(EffectorHandle(new graphic::MoveEffector(range.mStart, range.mEnd, false, mSrc, mDst,
                                                         graphic::modifierFromXml(node))));
}

void MoveEffect::prepare() {
    const graphic::Graphic* target = targetGraphic();
    if (target == nullptr) return;
    const Vec2f base = basePoint(*target);
    // For a base of (100, 50) and a source of (10, 0) the relative start is (110, 50). Both ends
    // are measured from where the graphic stands now, so the destination is not counted from the
    // source.
    mEffector->mStart = (mAbsoluteFlags & kAbsoluteSrc) != 0 ? mSrc : Vec2f(base.x + mSrc.x, base.y + mSrc.y);
    mEffector->mEnd = (mAbsoluteFlags & kAbsoluteDst) != 0 ? mDst : Vec2f(base.x + mDst.x, base.y + mDst.y);
}

void EnhancedMoveEffect::load(Object* owner, const XmlNode& node) {
    MoveEffect::load(owner, node);
    mSrcSpec = node.getString("src");
    mDstSpec = node.getString("dst");
}

// Replaces the base prepare, so the "abs" flags play no part here: the spec strings choose how
// each pair is read. The results are not checked, because a spec that fails leaves its end point
// at the former value.
void EnhancedMoveEffect::prepare() {
    if (mOwner == nullptr || mOwner->getLevel() == nullptr) return;
    Layer* layer = getTargetLayer();
    if (layer == nullptr || layer->getGraphic() == nullptr) return;
    const Vec2f base = basePoint(*layer->getGraphic());
    Level* level = mOwner->getLevel();
    resolveTargetPosition(mSrcSpec, mSrc, base, layer, level, mEffector->mStart);
    resolveTargetPosition(mDstSpec, mDst, base, layer, level, mEffector->mEnd);
}

void SplineMoveEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    const std::string defaultType = node.getString("type");
    mPoints.clear();
    im::NaturalCubicSpline spline;
    // Stays true for an element without points too, which then keeps an empty spline that prepare
    // does not touch.
    bool allAbsolute = true;
    for (XmlNode point = node.child("Point"); point.isValid(); point.next()) {
        SplinePoint entry{point.hasAttribute("type") ? std::string(point.getString("type")) : defaultType,
                          point.getFloat("x"), point.getFloat("y")};
        // In a mixed list this first spline lacks the relative points; mPoints keeps them all in
        // order for prepare.
        if (std::string_view(entry.mType).starts_with("abs:"))
            spline.addPoint(truncPixel(entry.mX), truncPixel(entry.mY), false, true);
        else
            allAbsolute = false;
        mPoints.push_back(std::move(entry));
    }
    // Recomputed once for all the points rather than after each of them.
    spline.rebuild();
    // A path of fixed points is final: nothing to resolve at start.
    if (allAbsolute) mPoints.clear();
    setEffector(EffectorHandle(new graphic::MoveAlongSplineEffector(
        range.mStart, range.mEnd, false, graphic::modifierFromXml(node), spline, 0, spline.getLength())));
}

void SplineMoveEffect::prepare() {
    if (mPoints.empty() || mOwner == nullptr || mOwner->getLevel() == nullptr) return;
    Layer* layer = getTargetLayer();
    if (layer == nullptr || layer->getGraphic() == nullptr) return;
    const Vec2f base = basePoint(*layer->getGraphic());
    im::NaturalCubicSpline& spline = mEffector->mSpline;
    // Points from the load or an earlier start must go first, or the new path would mix with the
    // old one.
    spline.clear();
    for (const SplinePoint& point : mPoints) {
        Vec2f at;
        if (resolveTargetPosition(point.mType, Vec2f(point.mX, point.mY), base, layer, mOwner->getLevel(),
                                  at))
            spline.addPoint(truncPixel(at.x), truncPixel(at.y), false, true);
    }
    spline.rebuild();
    // The new path may have another length, so the arc end is taken again after the rebuild, and
    // the position along it returns to the beginning.
    mEffector->mArcStart = 0;
    mEffector->mArcEnd = spline.getLength();
    mEffector->mArcCur = 0;
}

void AlphaEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    // −1 marks an absent value; prepare tests for below 0, so a negative "src" in the data acts as
    // absent too.
    mSrc = node.hasAttribute("src") ? node.getInt("src") : -1;
    mDst = node.hasAttribute("dst") ? node.getInt("dst") : -1;
    mDelta = node.getInt("delta");
    setEffector(EffectorHandle(new graphic::AlphaEffectorEx(
        range.mStart, range.mEnd, false, static_cast<float>(mSrc), static_cast<float>(mDst), 0)));
}

void AlphaEffect::prepare() {
    const graphic::Graphic* target = targetGraphic();
    if (target == nullptr) return;
    const int current = target->mColor.mAlpha;
    int from = mSrc;
    int to = mDst;
    // A delta overrides both "src" and "dst". From alpha 200 a delta of 100 gives 300, held to
    // 255; from 50 a delta of −80 gives 0. A delta of 0 counts as none.
    if (mDelta != 0) {
        from = current;
        // In 64 bits: both come from data and may be anywhere in the int range.
        to = static_cast<int>(std::clamp<long long>(static_cast<long long>(current) + mDelta, 0, 255));
    } else if (mSrc < 0) {
        from = current;
    }
    mEffector->mAlpha.mStart = static_cast<float>(from);
    mEffector->mAlpha.mEnd = static_cast<float>(to);
}

void ScaleEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    const Vec2f src = pairOf(node, "src");
    const Vec2f dst = pairOf(node, "dst");
    // Both pairs are final here: with no prepare of its own, the effect uses the same two scales
    // on every start.
    setEffector(
        EffectorHandle(new graphic::ScaleAdvEffector(range.mStart, range.mEnd, false, src.x, dst.x, false,
                                                     src.y, dst.y, false, graphic::modifierFromXml(node))));
}

void SoundEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    const graphic::Effector::Range range = graphic::Effector::rangeFromXml(node);
    // The effector plays the sound when its window begins; the common start must not.
    std::string sound = std::move(mSound);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    mSound.clear();
    setEffector(
        EffectorHandle(new graphic::SoundEffector(range.mStart, range.mEnd, false, std::move(sound))));
}

void CompositeEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    EffectorHandle composite(new graphic::CompositeEffector());
    composite->buildChain(node);
    setEffector(std::move(composite));
}

// The strings are the keys by which the registry finds a class, so they must match the level data.
void registerEffectorEffectKeys() {
    EffectRegistry& effects = EffectFactory();
    effects.registerClass<RotateEffect>("rotate");
    effects.registerClass<MoveEffect>("move");
    effects.registerClass<EnhancedMoveEffect>("move_ex");
    effects.registerClass<SplineMoveEffect>("move_spline");
    effects.registerClass<ScaleEffect>("scale");
    effects.registerClass<AlphaEffect>("alpha");
    effects.registerClass<ShakeEffect>("shake");
    effects.registerClass<SoundEffect>("sound");
    effects.registerClass<CompositeEffect>("composite");
}

} // namespace ispy
