#pragma once

// The talk and idle animations of an animated figure (animated_character.h). A group holds
// short animations, each with a context word ("talk" for talking, "" for idling) and optional
// ready-made effector chains; it plays one at a time and, when the running one's effects have
// ended, picks the next by its mode. Random picks are the C runtime's rand() modulo the number
// of candidates (platform/crt_random.h), never the framework's generator.

#include "effects/animated_image_graphic.h"
#include "effects/composite_effector.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class XmlNode;

// One animation of a group, from an "Anim" element.
class ComplexEffectAnimation {
public:
    // "context"; "offset" (two floats); the "frame" children's "path" images in order (a path
    // that does not load is skipped), or else the animation's own settings from the element;
    // the animation is started; every "ComplexEffect" child becomes an effector chain.
    explicit ComplexEffectAnimation(const XmlNode& node);
    ComplexEffectAnimation(const ComplexEffectAnimation&) = delete;
    ComplexEffectAnimation& operator=(const ComplexEffectAnimation&) = delete;
    virtual ~ComplexEffectAnimation() = default;

    // Restarts the animation; with effects, a clone of one picked at random becomes the only
    // effector of the animation graphic.
    void start();

    boost::intrusive_ptr<graphic::AnimatedImageGraphic> mGraphic;
    std::vector<graphic::EffectorPtr> mEffects; // CompositeEffectors
    Vec2f mOffset;
    std::string mContext;
};

class ComplexAnimatedGroup {
public:
    // The mode picks what follows an animation.
    static constexpr int kTimedTalk = 0; // "talk" until the talk duration is reached, then idle
    static constexpr int kTalk = 1;
    static constexpr int kIdle = 2;

    ComplexAnimatedGroup() = default;
    // Every "Anim" child in order; mode timed talk.
    explicit ComplexAnimatedGroup(const XmlNode& node);
    ComplexAnimatedGroup(const ComplexAnimatedGroup&) = delete;
    ComplexAnimatedGroup& operator=(const ComplexAnimatedGroup&) = delete;
    virtual ~ComplexAnimatedGroup() = default;

    virtual void setMode(int mode) { mMode = mode; }
    [[nodiscard]] virtual int mode() const { return mMode; }

    // Every animation's left-top at the point plus its offset (parent coordinates).
    void place(const Vec2f& leftTop);
    // Remembers the running animation's context and picks the next by the mode (see the .cpp).
    void chooseNext();
    // Restarts talking for `talkDuration` seconds: a random "talk" animation (any when none).
    void restartTalk(float talkDuration);
    // Adds dt to the elapsed time and advances the running animation; picks the next when its
    // effects have ended.
    void update(float dt);
    void draw(Kit::Graphics* g);

    std::vector<std::unique_ptr<ComplexEffectAnimation>> mAnimations;
    ComplexEffectAnimation* mCurrent = nullptr;
    float mElapsed = 0;      // seconds of talking so far
    float mTalkDuration = 0; // seconds
    std::string mPreviousContext;
    int mMode = kTimedTalk;

private:
    // A uniform pick among the animations of that context (any context with `any`); null when
    // there is none.
    [[nodiscard]] ComplexEffectAnimation* pick(const std::string& context, bool any) const;
    void startCurrent();
};
