#pragma once

// The level effects that keep their own clock instead of driving an effector: "particle" runs
// a particle system near its target layer or on the screen, "animate" plays and stops the
// frame animation of the target layer, "visible" shows or hides the target layer after a
// delay and "cursorchange" performs a cursor-change action after a delay. Each attaches
// itself to its target layer when it starts, so the layer updates and draws it and drops it
// once it reports finished. Without a target layer none of them does anything.

#include "scene/effect.h"
#include "scene/effect_actions.h"

#include "effects/particles_wrapper.h"

#include <string>

namespace ispy {

class ParticleEffect : public Effect {
public:
    // Bits of mAlign.
    enum Align : int { kLayerAligned = 1, kScreenAligned = 4, kLinked = 8 };

    ParticleEffect() = default;

    void draw(Kit::Graphics* g) override;
    void update(float dt) override;
    // No wrapper, or the start delay has passed and the particles are done (emission
    // stopped and none alive).
    [[nodiscard]] bool isFinished() override;
    // Nothing without an owner, while the last particles still live, or without a target
    // layer. Otherwise the common start and a new system (auto-stopping when a stop time is
    // set), placed at the screen's centre (screen-aligned) or the target graphic's absolute
    // centre, plus (x, y); then the effect attaches itself to the target layer.
    void start() override;
    // "path"; "stop" (a value at or below 0 becomes 1; absent: −1, emit until stopped);
    // "start" (delay); "align" ("screen" wins over "layer"; absent: layer); "linked" (follow
    // the layer graphic, with layer alignment only); "x", "y" (a screen-aligned system gets
    // the level offset added here).
    void load(Object* owner, const XmlNode& node) override;
    // The particles die at once and emission stops.
    void stop() override;
    // Emission stops; live particles run out.
    void finish() override;
    void setOffset(float x, float y) override {
        mOffsetX = x;
        mOffsetY = y;
    }

    [[nodiscard]] ParticlesWrapper* getWrapper() const { return mWrapper.get(); }

    std::string mPath;
    float mX = 0;
    float mY = 0;
    int mAlign = kLayerAligned;
    ParticlesWrapperPtr mWrapper;
    float mStartDelay = 0;
    float mElapsed = 0;
    float mStopTime = -1;
    float mOffsetX = 0;
    float mOffsetY = 0;
};

// Acts on a target graphic that is a frame animation only.
class AnimateEffect : public Effect {
public:
    // p = elapsed; elapsed += dt; the animation plays (from its start) when "start" falls in
    // (p, elapsed], else stops when "end" does.
    void update(float dt) override;
    // Without "end" at once (after the first update); otherwise once "end" has passed.
    [[nodiscard]] bool isFinished() override { return !mHasEnd || mEndTime < mElapsed; }
    // The common start; elapsed 0. On an animated target: a looping animation plays at once,
    // a non-looping one is stopped and rewound to its first frame (its last when reversed);
    // then the effect attaches itself to the target layer. Any other target: nothing more.
    void start() override;
    // "start" (0 when absent); "end", whose presence sets hasEnd.
    void load(Object* owner, const XmlNode& node) override;
    void stop() override { mElapsed = 0; }

    float mStartTime = 0;
    float mEndTime = 0;
    float mElapsed = 0;
    bool mHasEnd = false;
};

class VisibilityEffect : public Effect {
public:
    // While the delay has not passed: elapsed += dt, and once it has, the target layer's
    // Visible becomes the loaded value (at the earliest in the first update after start).
    void update(float dt) override;
    [[nodiscard]] bool isFinished() override { return mTime <= mElapsed; }
    // The common start; elapsed 0; attached to the target layer when there is one.
    void start() override;
    // "visible" (false when absent) and "time" (the delay).
    void load(Object* owner, const XmlNode& node) override;
    void stop() override { mElapsed = 0; }

    bool mVisible = true;
    float mTime = 0;
    float mElapsed = 0;
};

// Both an effect and the cursor-change action: the action's work, done after a delay.
class CursorChangeEffect : public Effect, public CursorChangeAction {
public:
    // The owner of the effect is also the action's.
    void setOwner(Object* owner) override;
    // While the countdown is not below 0 it runs down by dt; when it falls below 0 the action
    // executes.
    void update(float dt) override;
    [[nodiscard]] bool isFinished() override { return mCountdown < 0; }
    // countdown = delay; attached to the target layer when there is one. No common start:
    // no sound plays and no effect id is registered.
    void start() override;
    // The common load, then the action's own from the same element, then "delay".
    void load(Object* owner, const XmlNode& node) override;
    // The action's load (as the action registry's "cursorchange" reads it).
    void load(XmlNode node) override { CursorChangeAction::load(node); }
    void stop() override { mCountdown = mDelay; }
    // The action is skipped.
    void finish() override { mCountdown = -1; }
    // The action's reset; the countdown starts again from the delay.
    void reset() override;

    float mDelay = 0;
    // Below 0: not counting (nothing to do).
    float mCountdown = -1;
};

} // namespace ispy
