#include "effects/effector_stepping.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using effects_test::RecordingEffector;
using effects_test::SizedGraphic;
using graphic::EffectorPtr;

namespace {

// Counts its steps and writes its progress into the target's x scale, like a scale effector.
class CountingEffector : public graphic::Effector {
public:
    using Effector::Effector;
    void update(float dt) override {
        ++mUpdates;
        Effector::update(dt);
    }
    void apply() override { mTarget->mXScale = linearProgress(); }
    int mUpdates = 0;
};

// Claims never to finish, whatever its time says.
class StubbornEffector : public CountingEffector {
public:
    using CountingEffector::CountingEffector;
    [[nodiscard]] bool isFinished() const override { return false; }
};

} // namespace

TEST(StepEffectorsToEnd, OrdinaryWindowsStepExactlyAsTheUnboundedLoop) {
    // The reference is the plain loop the game has always run.
    const graphic::Effector::Range windows[] = {
        {2, 3, false}, {0.5f, 2.5f, false}, {0, 0, false}, {7, 7.005f, false}};
    for (const auto& window : windows) {
        SCOPED_TRACE(window.mEnd);
        SizedGraphic bounded(10, 10), reference(10, 10);
        auto* a = new RecordingEffector(window, nullptr);
        auto* b = new RecordingEffector(window, nullptr);
        EffectorPtr keepA(a), keepB(b);
        bounded.addEffector(keepA);
        reference.addEffector(keepB);
        graphic::stepEffectorsToEnd(bounded);
        while (!reference.effectorsFinished())
            reference.updateEffectors(0.01f);
        EXPECT_EQ(a->mLog, b->mLog);
        EXPECT_EQ(a->mElapsed, window.mEnd);
        EXPECT_EQ(bounded.mEffectors.size(), reference.mEffectors.size());
        EXPECT_EQ(bounded.mXScale, reference.mXScale);
    }
}

TEST(StepEffectorsToEnd, FarWindowsReachTheirEndValueWithinTheBound) {
    // 2000 s lies past the bound; 300 000 s past what 0.01 s steps of a float can reach
    // (the unbounded loop never ends there); an infinite end is read from "inf" in data.
    const float ends[] = {2000.0f, 300000.0f, 1e30f, std::numeric_limits<float>::infinity()};
    for (const float end : ends) {
        SCOPED_TRACE(end);
        SizedGraphic g(10, 10);
        auto* e = new CountingEffector(0, end, false);
        EffectorPtr held(e);
        g.addEffector(held);
        graphic::stepEffectorsToEnd(g);
        EXPECT_TRUE(held->isFinished());
        EXPECT_EQ(held->mElapsed, end);
        if (std::isfinite(end)) {
            EXPECT_EQ(g.mXScale, 1.0f); // the end value was applied
        }
        EXPECT_TRUE(g.mEffectors.empty());
        EXPECT_EQ(e->mUpdates, graphic::kMaxFinishSteps + 1);
    }
}

TEST(StepEffectorsToEnd, WhatStillDoesNotFinishIsDroppedAndTheRestKept) {
    SizedGraphic g(10, 10);
    auto* stubborn = new StubbornEffector(0, 1, false);
    EffectorPtr heldStubborn(stubborn);
    EffectorPtr nan(new CountingEffector(0, std::numeric_limits<float>::quiet_NaN(), false));
    EffectorPtr forever(new CountingEffector(0, 1, true));
    EffectorPtr near(new CountingEffector(0, 0.5f, false));
    for (const EffectorPtr& e : {heldStubborn, nan, forever, near})
        g.addEffector(e);
    graphic::stepEffectorsToEnd(g, 1000);
    ASSERT_EQ(g.mEffectors.size(), 1u);
    EXPECT_EQ(g.mEffectors[0], forever);
    EXPECT_TRUE(near->isFinished());
    EXPECT_EQ(stubborn->mUpdates, 1000 + 1);
    EXPECT_TRUE(g.effectorsFinished());
}

TEST(StepEffectorsToEnd, GraphicFinishEffectorsIsBoundedToo) {
    SizedGraphic g(10, 10);
    g.addEffector(EffectorPtr(new CountingEffector(1, 500000, false)));
    g.finishEffectors();
    EXPECT_TRUE(g.mEffectors.empty());
    EXPECT_EQ(g.mXScale, 1.0f);
}
