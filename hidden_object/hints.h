#pragma once

// Object hints: something that points the player at one object of a hidden-object scene.
// ispy::BasicHint is the base, ispy::MagicWandHint the developer hint of the H hot key, and
// tb::ShowObjectAnimHint the game's visible hint (an animation over the object that may make
// the object pulse, then fades out).
//
// A hint deletes itself when its target is found or its animation has faded. Its owner (the
// scene interface) holds at most one current hint through ispy::HintOwner; deleting a hint
// always clears the owner's pointer when it still points at that hint.

#include "effects/animated_image_graphic.h"
#include "game/vectors.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Kit {
class Graphics;
}

namespace ispy {

class BasicHint;
class Object;
class Layer;

// Told when a hint ends (deleted for whatever reason).
class HintListener {
public:
    virtual ~HintListener() = default;
    virtual void hintEnded(BasicHint& hint) = 0;
};

// Holds the current hint and hands it the scene's input, updates and drawing. Every hint
// operation that can end the hint is called last, since the hint may be gone afterwards.
class HintOwner {
public:
    HintOwner() = default;
    HintOwner(const HintOwner&) = delete;
    HintOwner& operator=(const HintOwner&) = delete;
    // Deletes the current hint.
    virtual ~HintOwner();

    [[nodiscard]] BasicHint* getHint() const { return mHint; }
    // The old hint is deleted before the new one becomes current; the same hint again is
    // kept as it is. Null only deletes.
    void setHint(BasicHint* hint);

    void hintPointerMoved(int x, int y);
    void updateHint(float seconds);
    void drawHint(Kit::Graphics* g);
    // Whether the hint set the cursor (nothing else may then set it).
    [[nodiscard]] bool hintSetsCursor();
    // Every found object goes to the hint; finding its target ends it.
    void hintObjectFound(Object* object);
    // A right or middle button press deletes the hint (button: 1 left, 2 right, 3 middle).
    void hintMouseDown(int button);

private:
    friend class BasicHint;
    // From the hint's destructor: the pointer is only dropped, the hint is already going.
    void forgetHint(BasicHint* hint);

    BasicHint* mHint = nullptr;
};

class BasicHint {
public:
    BasicHint(HintOwner* owner, Object* target) : mOwner(owner), mTarget(target) {}
    BasicHint(const BasicHint&) = delete;
    BasicHint& operator=(const BasicHint&) = delete;
    // Tells the listener that the hint ends, then clears the owner's current hint when it
    // still is this one.
    virtual ~BasicHint();

    virtual void pointerMoved(int x, int y) {}
    virtual void update(float seconds) {}
    [[nodiscard]] virtual bool setsCursor() { return false; }
    // Finding the target deletes the hint: the caller must not touch it afterwards.
    virtual void objectFound(Object* object);
    virtual void draw(Kit::Graphics* g) {}
    [[nodiscard]] virtual bool isWand() const { return false; }
    virtual void setListener(HintListener* listener) { mListener = listener; }

    [[nodiscard]] HintOwner* getOwner() const { return mOwner; }
    [[nodiscard]] Object* getTarget() const { return mTarget; }

protected:
    HintOwner* mOwner = nullptr;
    Object* mTarget = nullptr;
    int mValue1 = 0;
    int mValue2 = 0;
    HintListener* mListener = nullptr;
};

// Tracks how close the pointer is to the target; draws nothing. It ends when the object is
// found or on a right or middle click.
class MagicWandHint : public BasicHint {
public:
    MagicWandHint(HintOwner* owner, Object* target);

    // The point (screen) goes to the target's level coordinates. Over the target's layer
    // (taken at construction) only the pointer is stored; elsewhere closeness becomes the
    // distance to the layer's position divided by the reach.
    void pointerMoved(int x, int y) override;
    [[nodiscard]] bool isWand() const override { return true; }

    [[nodiscard]] float getCloseness() const { return mCloseness; }
    [[nodiscard]] bool isOverObject() const { return mOverObject; }
    [[nodiscard]] Vec2f getLastPointer() const { return mLastPointer; }

private:
    Layer* mLayer = nullptr;
    float mCloseness = 0;
    float mReach = 300;
    // Kept with the wand's other settings; nothing is drawn, so nothing reads it yet.
    [[maybe_unused]] float mScale = 10;
    bool mOverObject = false;
    Vec2f mLastPointer;
};

} // namespace ispy

namespace tb {

class ShowObjectAnimHint : public ispy::BasicHint {
public:
    struct Params {
        // When null, the animation plays at mPosition.
        ispy::Object* mTarget = nullptr;
        Vec2f mPosition;
        // Further places (screen) where a copy of the animation plays and fades with the first:
        // a hint that shows more than one thing at once, such as a pair of tiles.
        std::vector<Vec2f> mMorePositions;
        std::string mAnimation;
        float mFadeOutTime = 0;
        float mRotation = 0;
        Vec2f mOffset;
        Vec2f mAnchor;
        float mPulseStart = 0;
        bool mPulse = true;
        float mPulseScale = 2.0f;
        int mPulseCount = 3;
        float mGrowTime = 0.5f;
        float mShrinkTime = 0.5f;
        float mPause = 0.1f;
    };

    ShowObjectAnimHint(ispy::HintOwner* owner, ispy::Object* target);
    ~ShowObjectAnimHint() override;

    // Loads and plays the animation over the target (or at the position) and schedules the
    // target's pulses on its current layer's graphic.
    void start(const Params& params);
    // Once the animation has played to its end, the graphic fades out over the fade-out
    // time; when the fade has finished the hint deletes itself (the caller must not touch it
    // afterwards).
    void update(float seconds) override;
    void draw(Kit::Graphics* g) override;

    [[nodiscard]] graphic::AnimatedImageGraphic* getGraphic() const { return mGraphic.get(); }
    // The copies at the further places, in their order.
    [[nodiscard]] const std::vector<boost::intrusive_ptr<SharedAnimatedImageGraphic>>&
    getMoreGraphics() const {
        return mMoreGraphics;
    }
    [[nodiscard]] int getState() const { return mState; }
    // The record the hint was last started with.
    [[nodiscard]] const Params& getParams() const { return mParams; }
    // Owned from now on, deleted with the hint.
    void setExtraObject(std::unique_ptr<ispy::Object> object);

private:
    std::unique_ptr<ispy::Object> mExtraObject;
    Params mParams;
    boost::intrusive_ptr<SharedAnimatedImageGraphic> mGraphic;
    std::vector<boost::intrusive_ptr<SharedAnimatedImageGraphic>> mMoreGraphics;
    int mState = 0;
    float mFadeOutTime = 0;
};

} // namespace tb
