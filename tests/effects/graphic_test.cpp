#include "effects/graphic.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using effects_test::RecordingEffector;
using effects_test::SizedGraphic;
using graphic::EffectorPtr;
using Log = std::vector<std::string>;

namespace {

// Where the graphic's transform puts a point given relative to the picture's centre.
Vec2f mapPoint(const graphic::Graphic& g, float x, float y) {
    const Kit::Vector3 v = g.getTransform().GetMatrix() * Kit::Vector3{x, y, 1};
    return Vec2f(v.x, v.y);
}

} // namespace

TEST(GraphicPlacement, CenterScaleAndLeftTopKeepTheInvariant) {
    SizedGraphic g(100, 40);
    g.setCenter(50, 50);
    EXPECT_EQ(g.mLeftTop, Vec2f(0, 30));
    g.setScale(2);
    EXPECT_EQ(g.mLeftTop, Vec2f(-50, 10));
    EXPECT_EQ(g.mCenter, Vec2f(50, 50));
    g.setLeftTop(0, 0);
    EXPECT_EQ(g.mCenter, Vec2f(100, 40));
}

TEST(GraphicPlacement, SizeZeroPutsLeftTopOnCenter) {
    graphic::Graphic g;
    g.setCenter(7, 9);
    EXPECT_EQ(g.mLeftTop, Vec2f(7, 9));
}

TEST(GraphicPlacement, Rotation) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float in;
        float out;
    };
    const Case cases[] = {
        {"negative", -0.1f, 6.1831855f},
        {"past a turn", 7.0f, 0.7168145f},
        {"one turn", 6.2831855f, 0.0f},
        {"several turns back", -20.0f, -20.0f + 4 * 6.2831855f},
        {"huge", 1.0e30f, std::fmod(1.0e30f, 6.2831855f)},
        {"huge negative", -3.0e9f, std::fmod(-3.0e9f, 6.2831855f) + 6.2831855f},
        {"infinite", inf, 0.0f},
        {"minus infinite", -inf, 0.0f},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphic::Graphic g;
        g.setRotation(c.in);
        EXPECT_NEAR(g.mRotation, c.out, 1e-4);
        EXPECT_GE(g.mRotation, 0.0f);
        EXPECT_LT(g.mRotation, graphic::kTwoPi);
    }
}

TEST(GraphicPlacement, TransformedThreshold) {
    graphic::Graphic g;
    EXPECT_FALSE(g.isTransformed());
    g.mXScale = 1.00005f;
    EXPECT_FALSE(g.isTransformed());
    g.mXScale = 1.0001f;
    EXPECT_TRUE(g.isTransformed());
    g.mXScale = 1;
    g.setRotation(0.001f);
    EXPECT_TRUE(g.isTransformed());
}

TEST(GraphicTransform, AnchorIsThePivot) {
    SizedGraphic g(100, 40);
    g.setCenter(200, 100);
    g.mOffset = Vec2f(5, 0);
    // Without scale and rotation the centre lands at offset + centre whatever the anchor.
    g.mAnchor = Vec2f(0, 20);
    EXPECT_NEAR(mapPoint(g, 0, 0).x, 205, 1e-3);
    EXPECT_NEAR(mapPoint(g, 0, 0).y, 100, 1e-3);
    // Scaled by 2 about the middle of the top edge (picture point (0, −20)): that point stays
    // at offset + centre − anchor, the centre moves down by 20.
    g.setScale(2);
    const Vec2f pivot = mapPoint(g, 0, -20);
    EXPECT_NEAR(pivot.x, 205, 1e-3);
    EXPECT_NEAR(pivot.y, 80, 1e-3);
    EXPECT_NEAR(mapPoint(g, 0, 0).y, 120, 1e-3);
    // Scale, then rotation: the picture point (10, 0) from the pivot, scaled to (20, 0), turns
    // a quarter (the framework's positive angles turn counter-clockwise on screen) to (0, −20).
    g.setRotation(1.5707964f);
    const Vec2f turned = mapPoint(g, 10, -20);
    EXPECT_NEAR(turned.x, 205, 1e-3);
    EXPECT_NEAR(turned.y, 60, 1e-3);
}

TEST(GraphicTransform, ExtraShiftMovesThePictureAgainstItsPivot) {
    SizedGraphic g(10, 10);
    g.setCenter(50, 50);
    g.setScale(2);
    const Kit::Vector3 v = g.getTransform(3, 0).GetMatrix() * Kit::Vector3{0, 0, 1};
    EXPECT_NEAR(v.x, 56, 1e-3); // (0 + 3) × 2 + 50
}

TEST(GraphicTransform, ScreenToLocalAndScreenRect) {
    SizedGraphic g(100, 40);
    g.setLeftTop(10.7f, 20.2f);
    g.mOffset = Vec2f(1, 1);
    int x = 20, y = 30;
    g.screenToLocal(x, y);
    EXPECT_EQ(x, 9); // 20 − (int)11.7
    EXPECT_EQ(y, 9);
    EXPECT_EQ(g.getScreenRect(), Kit::Rect(11, 21, 100, 40));
    g.setScale(2);
    EXPECT_EQ(g.getScreenRect().mWidth, 200);
    // Transformed: the centre of the scaled picture is the local centre.
    int cx = static_cast<int>(g.mCenter.x + 1), cy = static_cast<int>(g.mCenter.y + 1);
    g.screenToLocal(cx, cy);
    EXPECT_NEAR(cx, 50, 1);
    EXPECT_NEAR(cy, 20, 1);
}

TEST(GraphicEffectors, AddAppliesAtOnceAndEmptyWindowFinishes) {
    SizedGraphic g(10, 10);
    auto* running = new RecordingEffector(0, 1, false, nullptr);
    g.addEffector(EffectorPtr(running));
    EXPECT_EQ(running->mLog, (Log{"start", "apply 0.00"}));
    EXPECT_EQ(running->mTarget, &g);
    auto* instant = new RecordingEffector(0, 0, false, nullptr);
    EffectorPtr held(instant);
    g.addEffector(held);
    EXPECT_EQ(instant->mLog, (Log{"apply 0.00", "finish"}));
    EXPECT_TRUE(instant->isFinished());
    g.updateEffectors(0.1f);
    EXPECT_EQ(g.mEffectors.size(), 1u);
    EXPECT_EQ(held->use_count(), 1);
}

TEST(GraphicEffectors, RemovedInThePassThatFinishesIt) {
    SizedGraphic g(10, 10);
    auto* first = new RecordingEffector(0, 0.5f, false, nullptr);
    auto* second = new RecordingEffector(0, 5, false, nullptr);
    g.addEffector(EffectorPtr(first));
    g.addEffector(EffectorPtr(second));
    EffectorPtr keepFirst(first);
    g.updateEffectors(1);
    ASSERT_EQ(g.mEffectors.size(), 1u);
    EXPECT_EQ(g.mEffectors[0].get(), second);
    EXPECT_EQ(second->mElapsed, 1.0f); // still updated in that pass
    EXPECT_EQ(keepFirst->use_count(), 1);
}

TEST(GraphicEffectors, FinishStepsByHundredths) {
    SizedGraphic g(10, 10);
    auto* e = new RecordingEffector(2, 3, false, nullptr);
    EffectorPtr held(e);
    g.addEffector(held);
    g.finishEffectors();
    EXPECT_TRUE(held->isFinished());
    EXPECT_EQ(held->mElapsed, 3.0f);
    EXPECT_TRUE(g.mEffectors.empty());
    // Applied once per 0.01 step inside the window, then once more at the end.
    EXPECT_GT(e->mLog.size(), 95u);
    EXPECT_LT(e->mLog.size(), 106u);
    EXPECT_EQ(e->mLog.back(), "finish");
}

TEST(GraphicEffectors, ForeverCountsAsFinished) {
    SizedGraphic g(10, 10);
    g.addEffector(EffectorPtr(new RecordingEffector(0, 1, true, nullptr)));
    EXPECT_TRUE(g.effectorsFinished());
    g.finishEffectors();
    EXPECT_EQ(g.mEffectors.size(), 1u);
    g.mEffectors.clear();
    EXPECT_TRUE(g.effectorsFinished());
}

TEST(GraphicEffectors, SetAndRemove) {
    SizedGraphic g(10, 10);
    EffectorPtr a(new RecordingEffector(0, 5, false, nullptr));
    EffectorPtr b(new RecordingEffector(0, 5, false, nullptr));
    g.addEffector(a);
    g.setEffector(b);
    ASSERT_EQ(g.mEffectors.size(), 1u);
    EXPECT_EQ(a->use_count(), 1);
    g.removeEffector(a); // absent: nothing
    EXPECT_EQ(g.mEffectors.size(), 1u);
    g.removeEffector(b);
    EXPECT_TRUE(g.mEffectors.empty());
    EXPECT_EQ(b->use_count(), 1);
}

TEST(GraphicState, CopyStateSharesEffectorsAimedAtTheSource) {
    SizedGraphic source(10, 10), other(20, 20);
    source.setCenter(5, 6);
    source.mColor = Kit::Color(1, 2, 3, 4);
    EffectorPtr e(new RecordingEffector(0, 5, false, nullptr));
    source.addEffector(e);
    source.copyStateTo(other);
    EXPECT_EQ(other.mCenter, source.mCenter);
    EXPECT_EQ(other.mColor, source.mColor);
    ASSERT_EQ(other.mEffectors.size(), 1u);
    EXPECT_EQ(other.mEffectors[0], e);
    EXPECT_EQ(e->use_count(), 3);
    EXPECT_EQ(e->mTarget, &source);
}

TEST(GraphicState, CopyPlacementFoldsTheOffset) {
    SizedGraphic source(10, 10), g(10, 10);
    source.setCenter(50, 50);
    source.mOffset = Vec2f(3, 4);
    source.mAnchor = Vec2f(1, 1);
    source.setRotation(1);
    source.mColor = Kit::Color(9, 9, 9, 77);
    source.mXScale = 2;
    g.copyPlacement(source);
    EXPECT_EQ(g.mCenter, Vec2f(53, 54));
    EXPECT_EQ(g.mOffset, Vec2f(0, 0));
    EXPECT_EQ(g.mAnchor, Vec2f(0, 0));
    EXPECT_EQ(g.mColor, Kit::Color(255, 255, 255, 77));
    EXPECT_EQ(g.mLeftTop, Vec2f(43, 49));
    EXPECT_FLOAT_EQ(g.mRotation, 1);
}

namespace {

struct CountedGraphic : graphic::Graphic {
    explicit CountedGraphic(int* deletions) : mDeletions(deletions) {}
    ~CountedGraphic() override { ++*mDeletions; }
    int* mDeletions;
};

} // namespace

TEST(GraphicCounting, NewGraphicStartsAtZeroAndLastHandleDeletes) {
    int deletions = 0;
    auto* g = new CountedGraphic(&deletions);
    EXPECT_EQ(g->use_count(), 0);
    {
        graphic::GraphicPtr handle(g);
        EXPECT_EQ(g->use_count(), 1);
        const graphic::GraphicPtr& same = handle; // an alias, so the compiler sees no self-assignment
        handle = same;
        EXPECT_EQ(g->use_count(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(GraphicCounting, DestroyingAGraphicReleasesItsEffectors) {
    EffectorPtr e(new RecordingEffector(0, 5, false, nullptr));
    {
        graphic::GraphicPtr g(new SizedGraphic(1, 1));
        g->addEffector(e);
        EXPECT_EQ(e->use_count(), 2);
    }
    EXPECT_EQ(e->use_count(), 1);
}
