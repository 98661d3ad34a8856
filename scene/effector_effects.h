#pragma once

// The level effects driven by one effector ("rotate", "move", "move_ex", "move_spline",
// "alpha", "scale", "sound", "composite"). They differ in what they read from their element
// and in how prepare recomputes the effector's end points at each start. Angles are read in
// degrees and held in radians; positions are scene units; times seconds.

#include "scene/effector_effect.h"

#include "effects/composite_effector.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "game/vectors.h"

#include <string>
#include <vector>

namespace ispy {

// "rotate": "src", "dst", "delta", "speed" in degrees; "start", "end". Without "src" the
// rotation is relative: each start turns from wherever the graphic stands (to from + delta
// with "delta", else to "dst"). With "speed" the end of the window is start + |to − from| ÷
// speed; a speed of 0 leaves the end as read.
class RotateEffect : public EffectorEffect<graphic::RotateEffector> {
public:
    void load(Object* owner, const XmlNode& node) override;
    void prepare() override;
    // One step to the end of the window, however far away: a rotation's steps write nothing
    // but the angle, which the last one overwrites (a stopped one writes nothing at all), so
    // the end state is the one tick-by-tick stepping would reach.
    void finish() override;

    float mFrom = 0;
    float mTo = 0;
    float mDelta = 0;
    float mSpeed = 0;
    bool mRelative = false;
    bool mHasDelta = false;
    bool mHasSpeed = false;

private:
    void setEndFromSpeed(float from, float to);
};

// "move": pairs "src" and "dst"; "abs"; "start", "end", "func". An end point is absolute only
// when "abs" is true and it was given by its "_x"/"_y" attributes; otherwise it is added to
// the graphic's centre + offset at each start.
class MoveEffect : public EffectorEffect<graphic::MoveEffector> {
public:
    static constexpr int kAbsoluteSrc = 1;
    static constexpr int kAbsoluteDst = 2;

    void load(Object* owner, const XmlNode& node) override;
    void prepare() override;

    Vec2f mSrc;
    Vec2f mDst;
    int mAbsoluteFlags = 0;
};

// "move_ex": as "move", with "src" and "dst" also held as position specs (kind[,extra][:name])
// resolved at each start with the pairs of "src_x"/"src_y" and "dst_x"/"dst_y"; an
// unresolvable spec leaves that end point where it was.
class EnhancedMoveEffect : public MoveEffect {
public:
    void load(Object* owner, const XmlNode& node) override;
    void prepare() override;

    std::string mSrcSpec;
    std::string mDstSpec;
};

// "move_spline": "Point" children ("type", else the element's "type"; "x", "y"); "start",
// "end", "func". Points whose type begins with "abs:" go into the spline at load; when all of
// them do, the path is final. Otherwise each start resolves every point as a position spec
// against the target and rebuilds the spline (a point that does not resolve is left out).
class SplineMoveEffect : public EffectorEffect<graphic::MoveAlongSplineEffector> {
public:
    struct SplinePoint {
        std::string mType;
        float mX = 0;
        float mY = 0;
    };

    void load(Object* owner, const XmlNode& node) override;
    void prepare() override;

    std::vector<SplinePoint> mPoints;
};

// "alpha": "src", "dst" (−1 when absent), "delta" (0); "start", "end"; no modifier. With a
// delta each start fades from the present alpha by delta, held to 0..255; otherwise a src
// below 0 starts from the present alpha. A dst below 0 stays −1 (the graphics hold the alpha
// they draw with to 0..255).
class AlphaEffect : public EffectorEffect<graphic::AlphaEffectorEx> {
public:
    void load(Object* owner, const XmlNode& node) override;
    void prepare() override;

    int mSrc = -1;
    int mDst = -1;
    int mDelta = 0;
};

// "scale": pairs "src" and "dst"; "start", "end", "func".
class ScaleEffect : public EffectorEffect<graphic::ScaleAdvEffector> {
public:
    void load(Object* owner, const XmlNode& node) override;
};

// "sound": the effector plays "sound" when its window begins; the effect's own sound is
// emptied so the common start plays nothing.
class SoundEffect : public EffectorEffect<graphic::SoundEffector> {
public:
    void load(Object* owner, const XmlNode& node) override;
};

// "composite": the composite effector's chain built from this same element.
class CompositeEffect : public EffectorEffect<graphic::CompositeEffector> {
public:
    void load(Object* owner, const XmlNode& node) override;
};

// "rotate", "move", "move_ex", "move_spline", "scale", "alpha", "shake", "sound" and
// "composite" in the effect registry.
void registerEffectorEffectKeys();

} // namespace ispy
