// Object hints on a small owner: what ends a hint (its target found, a right or middle click,
// a replacement, its own fade), the order of deletion against the owner's pointer, the object
// pulses of the show-object hint and the magic wand's closeness.

#include "hidden_object/hints.h"

#include "effects/frame_animation.h"
#include "effects/image_graphics.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records every hint end with what the owner held at that moment.
class RecordingHintsListener : public ispy::HintListener {
public:
    explicit RecordingHintsListener(ispy::HintOwner& owner) : mOwner(owner) {}
    void hintEnded(ispy::BasicHint& hint) override {
        mEnded.push_back(&hint);
        mOwnerHeld.push_back(mOwner.getHint());
    }
    ispy::HintOwner& mOwner;
    std::vector<ispy::BasicHint*> mEnded;
    std::vector<ispy::BasicHint*> mOwnerHeld;
};

// A level with "lamp" (a 100 × 60 opaque picture centred at (200, 150)) and "cup".
class HintTest : public ::testing::Test {
protected:
    HintTest() {
        mLamp = addObject("lamp", 200, 150);
        mCup = addObject("cup", 400, 300);
    }

    ispy::Object* addObject(const std::string& name, float x, float y) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic.reset(new graphic::SharedImageGraphic(effects_test::makeImage(100, 60, 0xFF808080u)));
        layer->Graphic->setCenter(x, y);
        ispy::Layer* added = mLevel.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName(name);
        object->addLayer(added);
        return mLevel.addObject(std::move(object));
    }

    // The lamp's picture, where the pulses land.
    graphic::Graphic& lampGraphic() { return *mLamp->currentLayer()->getGraphic(); }

    // A show-object hint over the lamp, current in the owner; no animation file, so the
    // animation has ended at the first update.
    tb::ShowObjectAnimHint* showLamp(tb::ShowObjectAnimHint::Params params) {
        auto* hint = new tb::ShowObjectAnimHint(&mOwner, mLamp);
        hint->setListener(&mListener);
        params.mTarget = mLamp;
        hint->start(params);
        mOwner.setHint(hint);
        return hint;
    }

    ispy::Level mLevel;
    ispy::Object* mLamp = nullptr;
    ispy::Object* mCup = nullptr;
    // Declared before the owner, so it outlives the hint the owner deletes last.
    RecordingHintsListener mListener{mOwner};
    ispy::HintOwner mOwner;
};

TEST_F(HintTest, FindingAnotherObjectKeepsTheHintFindingItsTargetDeletesIt) {
    for (bool wand : {false, true}) {
        SCOPED_TRACE(wand ? "wand" : "basic");
        ispy::BasicHint* hint =
            wand ? new ispy::MagicWandHint(&mOwner, mLamp) : new ispy::BasicHint(&mOwner, mLamp);
        hint->setListener(&mListener);
        mOwner.setHint(hint);
        mOwner.hintObjectFound(mCup);
        mOwner.hintObjectFound(nullptr);
        EXPECT_EQ(mOwner.getHint(), hint);
        mOwner.hintObjectFound(mLamp);
        EXPECT_EQ(mOwner.getHint(), nullptr);
        ASSERT_FALSE(mListener.mEnded.empty());
        EXPECT_EQ(mListener.mEnded.back(), hint);
    }
    EXPECT_EQ(mListener.mEnded.size(), 2u);
}

TEST_F(HintTest, SecondHintReplacesTheFirstWhichIsDeletedFirst) {
    auto* first = new ispy::BasicHint(&mOwner, mLamp);
    first->setListener(&mListener);
    mOwner.setHint(first);
    auto* second = new ispy::BasicHint(&mOwner, mCup);
    mOwner.setHint(second);
    // The first ended while the owner held nothing: the second was not yet current.
    ASSERT_EQ(mListener.mEnded.size(), 1u);
    EXPECT_EQ(mListener.mEnded[0], first);
    EXPECT_EQ(mListener.mOwnerHeld[0], nullptr);
    EXPECT_EQ(mOwner.getHint(), second);
    // The same hint again stays.
    mOwner.setHint(second);
    EXPECT_EQ(mOwner.getHint(), second);
}

TEST_F(HintTest, RightOrMiddleClickDeletesTheHintLeftDoesNot) {
    for (int button : {2, 3}) {
        auto* hint = new ispy::BasicHint(&mOwner, mLamp);
        hint->setListener(&mListener);
        mOwner.setHint(hint);
        mOwner.hintMouseDown(1);
        EXPECT_EQ(mOwner.getHint(), hint);
        mOwner.hintMouseDown(button);
        EXPECT_EQ(mOwner.getHint(), nullptr) << button;
    }
    EXPECT_EQ(mListener.mEnded.size(), 2u);
    mOwner.hintMouseDown(2); // nothing current: nothing happens
}

TEST_F(HintTest, HintDeletedDirectlyLeavesTheOwnerEmptyAndOwnerDeletesItsHint) {
    auto* hint = new ispy::BasicHint(&mOwner, mLamp);
    mOwner.setHint(hint);
    delete hint;
    EXPECT_EQ(mOwner.getHint(), nullptr);
    {
        ispy::HintOwner owner;
        RecordingHintsListener listener(owner);
        auto* held = new ispy::BasicHint(&owner, mLamp);
        held->setListener(&mListener);
        owner.setHint(held);
    }
    EXPECT_EQ(mListener.mEnded.size(), 1u);
}

TEST_F(HintTest, ThreePulsesOfHalfSecondGrowAndShrinkWithPauses) {
    tb::ShowObjectAnimHint::Params params; // count 3, grow and shrink 0.5, pause 0.1, scale 2
    params.mFadeOutTime = 100;             // keeps the hint alive through the pulses
    showLamp(params);
    graphic::Graphic& lamp = lampGraphic();
    // Pulses at 0–1.0, 1.1–2.1 and 2.2–3.2 s: top (2.0) at their middles, 1.0 at the edges
    // and in the pauses.
    struct Sample {
        float at;
        float scale;
    };
    const Sample samples[] = {{0.25f, 1.5f}, {0.5f, 2.0f}, {1.0f, 1.0f}, {1.05f, 1.0f},
                              {1.35f, 1.5f}, {1.6f, 2.0f}, {2.1f, 1.0f}, {2.15f, 1.0f},
                              {2.7f, 2.0f},  {3.2f, 1.0f}, {4.0f, 1.0f}};
    float now = 0;
    for (const Sample& s : samples) {
        lamp.update(s.at - now);
        mOwner.updateHint(s.at - now);
        now = s.at;
        EXPECT_NEAR(lamp.mXScale, s.scale, 0.02f) << "at " << s.at;
        EXPECT_NEAR(lamp.mYScale, s.scale, 0.02f) << "at " << s.at;
    }
    EXPECT_TRUE(lamp.effectorsFinished());
}

TEST_F(HintTest, PulseStartDelaysAndNoPulseLeavesTheObject) {
    tb::ShowObjectAnimHint::Params params;
    params.mPulseStart = 1.0f;
    params.mPulseCount = 1;
    showLamp(params);
    graphic::Graphic& lamp = lampGraphic();
    lamp.update(0.5f);
    EXPECT_FLOAT_EQ(lamp.mXScale, 1.0f);
    lamp.update(1.0f);
    EXPECT_NEAR(lamp.mXScale, 2.0f, 0.02f);

    lamp.mEffectors.clear();
    params.mPulse = false;
    showLamp(params);
    EXPECT_TRUE(lamp.mEffectors.empty());
}

TEST_F(HintTest, ZeroFadeOutRemovesTheHintAtTheFirstUpdateAfterTheAnimation) {
    tb::ShowObjectAnimHint::Params params;
    params.mPulse = false;
    tb::ShowObjectAnimHint* hint = showLamp(params);
    // Placed at the lamp's position, offset and anchor from the parameters.
    EXPECT_FLOAT_EQ(hint->getGraphic()->mCenter.x, 200);
    EXPECT_FLOAT_EQ(hint->getGraphic()->mCenter.y, 150);
    // The update that finds the animation ended starts the fade (over at once); the next
    // one removes the hint.
    mOwner.updateHint(0.01f);
    ASSERT_EQ(mOwner.getHint(), hint);
    EXPECT_EQ(hint->getState(), 1);
    mOwner.updateHint(0.01f);
    EXPECT_EQ(mOwner.getHint(), nullptr);
    EXPECT_EQ(mListener.mEnded.size(), 1u);
}

TEST_F(HintTest, FadeOutRunsItsTimeBeforeTheHintGoes) {
    tb::ShowObjectAnimHint::Params params;
    params.mPulse = false;
    params.mFadeOutTime = 0.5f;
    tb::ShowObjectAnimHint* hint = showLamp(params);
    mOwner.updateHint(0.01f);
    ASSERT_EQ(mOwner.getHint(), hint);
    EXPECT_EQ(hint->getState(), 1);
    mOwner.updateHint(0.25f);
    ASSERT_EQ(mOwner.getHint(), hint);
    EXPECT_NEAR(hint->getGraphic()->mColor.mAlpha, 127, 2);
    mOwner.updateHint(0.3f);
    EXPECT_EQ(mOwner.getHint(), nullptr);
}

TEST_F(HintTest, HintWaitsForTheAnimationToPlayOnceThenFades) {
    tb::ShowObjectAnimHint::Params params;
    params.mPulse = false;
    params.mFadeOutTime = 0.5f;
    tb::ShowObjectAnimHint* hint = showLamp(params);
    // Three frames at 10 per second, played once, as an animation file with "once" gives.
    graphic::FrameAnimation& animation = hint->getGraphic()->getAnimation();
    for (int i = 0; i < 3; ++i)
        animation.addFrame(effects_test::makeImage(8, 8, 0xFFFFFFFFu));
    animation.useAllFrames();
    animation.setFlag(graphic::FrameAnimation::kLoop, false);
    animation.setFps(10);
    hint->getGraphic()->play();
    float played = 0;
    while (hint->getState() == 0 && played < 5) {
        mOwner.updateHint(0.05f);
        played += 0.05f;
        ASSERT_EQ(mOwner.getHint(), hint);
    }
    EXPECT_GT(played, 0.15f);
    EXPECT_LT(played, 0.45f);
    EXPECT_EQ(hint->getGraphic()->mColor.mAlpha, 255);
    mOwner.updateHint(0.45f);
    ASSERT_EQ(mOwner.getHint(), hint);
    mOwner.updateHint(0.1f);
    EXPECT_EQ(mOwner.getHint(), nullptr);
    EXPECT_EQ(mListener.mEnded.size(), 1u);
}

TEST_F(HintTest, WithoutTargetTheAnimationPlaysAtThePosition) {
    tb::ShowObjectAnimHint::Params params;
    params.mPosition = Vec2f(30, 40);
    params.mOffset = Vec2f(5, 6);
    auto* hint = new tb::ShowObjectAnimHint(&mOwner, nullptr);
    hint->start(params);
    mOwner.setHint(hint);
    EXPECT_FLOAT_EQ(hint->getGraphic()->mCenter.x, 30);
    EXPECT_FLOAT_EQ(hint->getGraphic()->mCenter.y, 40);
    EXPECT_FLOAT_EQ(hint->getGraphic()->mOffset.x, 5);
    EXPECT_FLOAT_EQ(hint->getGraphic()->mOffset.y, 6);
    mOwner.hintObjectFound(mLamp); // no target: nothing found ends it
    EXPECT_EQ(mOwner.getHint(), hint);
}

TEST_F(HintTest, MagicWandMeasuresClosenessOffTheObject) {
    auto* wand = new ispy::MagicWandHint(&mOwner, mLamp);
    mOwner.setHint(wand);
    EXPECT_TRUE(wand->isWand());
    EXPECT_FALSE(mOwner.hintSetsCursor());
    mOwner.hintPointerMoved(200, 150);
    EXPECT_TRUE(wand->isOverObject());
    EXPECT_FLOAT_EQ(wand->getCloseness(), 0);
    mOwner.hintPointerMoved(200, 750); // 600 below the centre: twice the reach
    EXPECT_FALSE(wand->isOverObject());
    EXPECT_FLOAT_EQ(wand->getCloseness(), 2.0f);
    EXPECT_FLOAT_EQ(wand->getLastPointer().y, 750);
}

} // namespace
