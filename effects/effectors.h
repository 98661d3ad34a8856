#pragma once

// The concrete effectors: each writes one kind of value (alpha, scale, rotation, centre,
// offset, anchor, colour, animation start, a sound, a wandering offset) into its target under
// the window rule of graphic::Effector. Constructors take the window (start, end, forever)
// first, then the effector's own values, then the time modifier where there is one; clone
// copies every field (a modifier handle is shared).
//
// Notation in the comments: p is the linear progress through the window
// (Effector::linearProgress), q the modified progress (EffectorWithTimeModifier::progress),
// lerp(a, b, t) = a + (b − a)·t in single precision; float to int truncates toward zero.
//
// The moving-along-a-spline, particle and composite effectors have headers of their own.

#include "base/color.h"
#include "base/geometry.h"
#include "effects/effector.h"
#include "game/vectors.h"

#include <string>
#include <utility>

namespace graphic {

[[nodiscard]] inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
[[nodiscard]] inline Vec2f lerp(const Vec2f& a, const Vec2f& b, float t) {
    return Vec2f(lerp(a.x, b.x, t), lerp(a.y, b.y, t));
}
[[nodiscard]] inline Vec2f toVec2f(const FloatPair& pair) {
    return Vec2f(pair.first, pair.second);
}

// A value that runs over the window uses the window's own type: mStart is the value at the
// beginning, mEnd the value at the end; its mForever is never read.
using ValueRange = Effector::Range;

// Alpha: target setAlpha((int) lerp(from, to, p)). mMode is kept and cloned, read by nothing.
class AlphaEffector : public Effector {
public:
    AlphaEffector() = default;
    AlphaEffector(float start, float end, bool forever, float fromAlpha, float toAlpha, int mode = 0)
        : Effector(start, end, forever), mAlpha{fromAlpha, toAlpha, false}, mMode(mode) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new AlphaEffector(*this)); }

    ValueRange mAlpha;
    int mMode = 0;
};

// The same law as AlphaEffector; the class of the level "alpha" effect and the composite's
// "alpha" entry.
class AlphaEffectorEx : public Effector {
public:
    AlphaEffectorEx() = default;
    AlphaEffectorEx(float start, float end, bool forever, float fromAlpha, float toAlpha, int mode = 0)
        : Effector(start, end, forever), mAlpha{fromAlpha, toAlpha, false}, mMode(mode) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new AlphaEffectorEx(*this)); }

    ValueRange mAlpha;
    int mMode = 0;
};

// An alpha that swings back and forth without end: over [start, end) the alpha goes from
// "from" to "to" (or back, with the direction cleared); when the elapsed time reaches end the
// direction flips and end is taken off the elapsed time, so each swing lasts end seconds and
// the effector never finishes by itself. With forever set it only applies, never flips. The
// progress goes through the modifier when one is set. The scene puts one on the drop target
// while an object is dragged.
class BlinkEffector : public AlphaEffectorEx {
public:
    BlinkEffector() = default;
    BlinkEffector(float start, float end, bool forever, float fromAlpha, float toAlpha,
                  modifiers::ModifierPtr modifier = {})
        : AlphaEffectorEx(start, end, forever, fromAlpha, toAlpha), mModifier(std::move(modifier)) {}
    void process() override;
    // from + (to − from) × (p, or 1 − p with the direction cleared), truncated.
    void apply() override;
    // Same settings, time and direction; the modifier handle is shared.
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new BlinkEffector(*this)); }

    modifiers::ModifierPtr mModifier;
    // True: from → to; false: to → from.
    bool mDirection = true;
};

// Both scales: target setScale(lerp(from, to, p)). mFlag is kept and cloned, read by nothing.
class ScaleEffector : public Effector {
public:
    ScaleEffector() = default;
    ScaleEffector(float start, float end, bool forever, float fromScale, float toScale, bool flag = false)
        : Effector(start, end, forever), mScale{fromScale, toScale, false}, mFlag(flag) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new ScaleEffector(*this)); }

    ValueRange mScale;
    bool mFlag = false;
};

// setXScale(lerp(x from, x to, q)), then setYScale(lerp(y from, y to, q)). The two flags are
// kept and cloned, read by nothing.
class ScaleAdvEffector : public EffectorWithTimeModifier {
public:
    ScaleAdvEffector() = default;
    ScaleAdvEffector(float start, float end, bool forever, float xFrom, float xTo, bool xFlag, float yFrom,
                     float yTo, bool yFlag, modifiers::ModifierPtr modifier = {})
        : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), mXScale{xFrom, xTo, false},
          mYScale{yFrom, yTo, false}, mXFlag(xFlag), mYFlag(yFlag) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new ScaleAdvEffector(*this)); }

    ValueRange mXScale;
    ValueRange mYScale;
    bool mXFlag = false;
    bool mYFlag = false;
};

// Rotation in radians: target setRotation(lerp(from, to, p)), which the graphic brings into
// [0, 2π). mFlag is kept and cloned, read by nothing.
class RotateEffector : public Effector {
public:
    RotateEffector() = default;
    RotateEffector(float start, float end, bool forever, float fromRadians, float toRadians,
                   bool flag = false)
        : Effector(start, end, forever), mRotate{fromRadians, toRadians, false}, mFlag(flag) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new RotateEffector(*this)); }

    ValueRange mRotate;
    bool mFlag = false;
};

// A rotation like RotateEffector that also records where its target stood (offset + centre)
// when it was attached. Nothing in the game makes one; every argument has a default.
// mRotateCenter is kept and cloned, read by nothing.
class RelativeRotateEffector : public Effector {
public:
    explicit RelativeRotateEffector(float start = 0, float end = 0, bool forever = false,
                                    float fromRadians = 0, float toRadians = 0, Vec2f rotateCenter = {})
        : Effector(start, end, forever), mRotate{fromRadians, toRadians, false}, mRotateCenter(rotateCenter) {
    }
    // Also mCenterPos = the target's offset + centre (nothing more for no target).
    void setTarget(Graphic* target) override;
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override {
        return EffectorPtr(new RelativeRotateEffector(*this));
    }

    ValueRange mRotate;
    Vec2f mCenterPos;
    Vec2f mRotateCenter;
};

// Centre: target setCenter(lerp(mStart, mEnd, q)).
class MoveEffector : public EffectorWithTimeModifier {
public:
    MoveEffector() = default;
    MoveEffector(float start, float end, bool forever, Vec2f from, Vec2f to,
                 modifiers::ModifierPtr modifier = {})
        : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), mStart(from), mEnd(to) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new MoveEffector(*this)); }

    Vec2f mStart;
    Vec2f mEnd;
};

// A move given relative to where the target stands when the effector is attached: setTarget
// makes mStart = centre + relative start and mEnd = centre + relative end, the centre read as
// offset + centre − getOffset (the plain centre for every graphic of this library).
class RelativeMoveEffector : public MoveEffector {
public:
    RelativeMoveEffector() = default;
    RelativeMoveEffector(float start, float end, bool forever, modifiers::ModifierPtr modifier,
                         Vec2f relativeStart, Vec2f relativeEnd)
        : MoveEffector(start, end, forever, {}, {}, std::move(modifier)), mRelativeStart(relativeStart),
          mRelativeEnd(relativeEnd) {}
    // Nothing more for no target.
    void setTarget(Graphic* target) override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new RelativeMoveEffector(*this)); }

    Vec2f mRelativeStart;
    Vec2f mRelativeEnd;
};

// Offset: target setOffset(lerp(mStart, mEnd, q)).
class OffsetEffector : public EffectorWithTimeModifier {
public:
    OffsetEffector() = default;
    OffsetEffector(float start, float end, bool forever, Vec2f from, Vec2f to,
                   modifiers::ModifierPtr modifier = {})
        : EffectorWithTimeModifier(start, end, forever, std::move(modifier)), mStart(from), mEnd(to) {}
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new OffsetEffector(*this)); }

    Vec2f mStart;
    Vec2f mEnd;
};

// The target's anchor becomes mStart when the window starts and mEnd when it finishes,
// written directly (the placement is not recomputed); nothing in between. A composite runs
// anchor effectors before its other children.
class AnchorEffector : public Effector {
public:
    AnchorEffector() = default;
    AnchorEffector(float start, float end, bool forever, Vec2f startAnchor, Vec2f endAnchor)
        : Effector(start, end, forever), mStart(startAnchor), mEnd(endAnchor) {}
    void onStart() override;
    void onFinish() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new AnchorEffector(*this)); }

    Vec2f mStart;
    Vec2f mEnd;
};

// Colour: q once, then target setColor with each channel (int) lerp(from, to, q).
class ColorizeEffector : public EffectorWithTimeModifier {
public:
    ColorizeEffector() = default;
    ColorizeEffector(float start, float end, bool forever, const Kit::Color& from, const Kit::Color& to,
                     modifiers::ModifierPtr modifier = {});
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new ColorizeEffector(*this)); }

    ValueRange mRed;
    ValueRange mGreen;
    ValueRange mBlue;
    ValueRange mAlpha;
};

// When the window starts: target setFps(mFPS), play, setFrame(mStartFrame). An animation
// ignores speeds up to 0.001, so fps 0 keeps its speed and still plays it.
class AnimationEffector : public Effector {
public:
    AnimationEffector() = default;
    AnimationEffector(float start, float end, bool forever, float fps, int startFrame = 0)
        : Effector(start, end, forever), mFPS(fps), mStartFrame(startFrame) {}
    void onStart() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new AnimationEffector(*this)); }

    float mFPS = 0;
    int mStartFrame = 0;
};

// Plays the sound id once through the application's sound-effect system when the window
// starts; nothing else. Without an application object or its system nothing plays.
class SoundEffector : public Effector {
public:
    SoundEffector() = default;
    SoundEffector(float start, float end, bool forever, std::string sound)
        : Effector(start, end, forever), mSound(std::move(sound)) {}
    void onStart() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new SoundEffector(*this)); }

    std::string mSound;
};

// Wanders the target's offset inside mRect at a constant mSpeed (pixels per second): each leg
// runs from mOldPos to mTargetPos and takes length / mSpeed seconds; when a leg is done the
// next target is (rand() mod w + x, rand() mod h + y) with the runtime library's rand.
// Nothing in the game makes one. The rectangle is kept at least 1 × 1 and the speed above 0
// (the leg time divides by it): the constructor replaces a smaller size by 1 and a speed that
// is not above 0 by kDefaultSpeed, and apply reads a smaller size as 1. mCurPos is kept and
// cloned, read by nothing.
class FloatEffector : public Effector {
public:
    static constexpr float kDefaultSpeed = 1.0f;

    explicit FloatEffector(float start = 0, float end = 0, bool forever = false,
                           Kit::Rect rect = Kit::Rect(0, 0, 1, 1), float speed = kDefaultSpeed);
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new FloatEffector(*this)); }

    Kit::Rect mRect;
    Vec2f mCurPos;
    Vec2f mTargetPos;
    Vec2f mOldPos;
    float mLastTime = 0;
    float mSpeed = kDefaultSpeed;
};

} // namespace graphic
