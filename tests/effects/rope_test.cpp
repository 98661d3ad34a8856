// The rope graphic: its simulation rules, hit tests and strip. Positions are never compared
// with fixed numbers; only what the rope must do.

#include "effects/rope.h"

#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kStep = 0.01f;

void run(graphic::Rope& rope, int steps) {
    for (int i = 0; i < steps; ++i)
        rope.update(kStep);
}

float meanY(const std::vector<Vec2f>& positions) {
    float sum = 0;
    for (const Vec2f& p : positions)
        sum += p.y;
    return sum / static_cast<float>(positions.size());
}

float distance(const Vec2f& a, const Vec2f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(Rope, WithBothEndsFreeItFallsAndKeepsFalling) {
    graphic::Rope rope{std::string()};
    rope.setup(10, 8, true, true, 0, 0, 70, 0);
    ASSERT_EQ(rope.bodyPositions().size(), 8u);
    float previous = meanY(rope.bodyPositions());
    for (int round = 0; round < 4; ++round) {
        run(rope, 20);
        const float now = meanY(rope.bodyPositions());
        EXPECT_GT(now, previous + 1.0f) << "round " << round;
        previous = now;
    }
}

TEST(Rope, AHeldEndFollowsItsTargetWithinAFewStepsWhileTheMiddleSags) {
    graphic::Rope rope{std::string()};
    rope.setStart(100, 100);
    rope.setEnd(290, 100);
    rope.setup(10, 20, false, false, 100, 100, 290, 100);
    run(rope, 100);
    std::vector<Vec2f> bodies = rope.bodyPositions();
    EXPECT_LT(distance(bodies.front(), Vec2f(100, 100)), 5.0f);
    EXPECT_LT(distance(bodies.back(), Vec2f(290, 100)), 5.0f);
    EXPECT_GT(bodies[10].y, 105.0f);

    // The end moves: the last body is there a few steps later (a body moves at most a couple
    // of pixels per step, however strong the pull).
    rope.setEnd(280, 110);
    run(rope, 10);
    bodies = rope.bodyPositions();
    EXPECT_LT(distance(bodies.back(), Vec2f(280, 110)), 5.0f);
    EXPECT_LT(distance(bodies.front(), Vec2f(100, 100)), 5.0f);
}

TEST(Rope, AFreeEndSwingsDownWhileTheHeldOneStays) {
    graphic::Rope rope{std::string()};
    rope.setStart(100, 100);
    rope.setup(10, 10, false, true, 100, 100, 0, 0);
    run(rope, 100);
    const std::vector<Vec2f> bodies = rope.bodyPositions();
    EXPECT_LT(distance(bodies.front(), Vec2f(100, 100)), 5.0f);
    // Laid out to the right, the free end has swung below its start.
    EXPECT_GT(bodies.back().y, 140.0f);
    EXPECT_TRUE(rope.bodyPositions().back().x < 190.0f);
}

TEST(Rope, AlphaZeroPausesTheSimulationAndItResumesFromThere) {
    graphic::Rope rope{std::string()};
    rope.setStart(100, 100);
    rope.setup(10, 10, false, true, 100, 100, 0, 0);
    run(rope, 5);
    rope.setAlpha(0);
    const std::vector<Vec2f> paused = rope.bodyPositions();
    run(rope, 30);
    const std::vector<Vec2f> still = rope.bodyPositions();
    for (std::size_t i = 0; i < paused.size(); ++i) {
        EXPECT_EQ(paused[i].x, still[i].x);
        EXPECT_EQ(paused[i].y, still[i].y);
    }
    rope.setAlpha(255);
    run(rope, 1);
    // One small step on from where it stopped, not a jump.
    const std::vector<Vec2f> resumed = rope.bodyPositions();
    EXPECT_NE(resumed.back().y, still.back().y);
    EXPECT_LT(distance(resumed.back(), still.back()), 10.0f);
}

TEST(Rope, HitTestsSkipTheLastBody) {
    graphic::Rope unset{std::string()};
    EXPECT_FALSE(unset.hitTest(0, 0, false, 0));
    EXPECT_FALSE(unset.hitTestRect(-100, -100, 200, 200, false, 0));

    // Before any step the bodies lie at x = 0, 10, 20 on y = 0.
    graphic::Rope rope{std::string()};
    rope.setup(10, 3, true, true, 0, 0, 0, 0);
    EXPECT_TRUE(rope.hitTest(0, 0, false, 0));
    EXPECT_TRUE(rope.hitTest(10, 19, false, 0));
    EXPECT_FALSE(rope.hitTest(10, 20, false, 0));             // strictly closer than the radius
    EXPECT_FALSE(rope.hitTest(45, 0, false, 0));              // near only the last body
    EXPECT_TRUE(rope.hitTestRect(25, -5, 10, 10, false, 0));  // overlaps the square round x = 10
    EXPECT_FALSE(rope.hitTestRect(30, -5, 10, 10, false, 0)); // touches only the last body's
}

TEST(Rope, TheStripEndsAtTheSecondToLastBodyWhenTheEndIsFree) {
    graphic::Rope rope(effects_test::makeImage(8, 4, 0xFFFFFFFFu));
    rope.setup(10, 6, true, true, 0, 0, 0, 0);
    const std::vector<Vec2f> samples = rope.stripSamples();
    ASSERT_GE(samples.size(), 2u);
    EXPECT_FLOAT_EQ(samples.front().x, 0.0f);
    EXPECT_FLOAT_EQ(samples.back().x, 40.0f); // body 4 of 0..5
    for (const Vec2f& sample : samples)
        EXPECT_LE(sample.x, 40.0f);

    // A held end: the curve ends on the target, not on the last body.
    rope.setEnd(60, 30);
    rope.setup(10, 6, true, false, 0, 0, 60, 30);
    EXPECT_FLOAT_EQ(rope.stripSamples().back().x, 60.0f);
    EXPECT_FLOAT_EQ(rope.stripSamples().back().y, 30.0f);
}

TEST(Rope, DrawsTheStripOnlyWithAnImage) {
    effects_test::Canvas withImage(80, 40);
    graphic::Rope rope(effects_test::makeImage(8, 4, 0xFFFFFFFFu));
    rope.mStartWidth = rope.mEndWidth = 8;
    rope.setup(10, 6, true, true, 5, 20, 0, 0);
    rope.draw(&withImage.g);
    EXPECT_GT(withImage.drawn().mWidth, 20);

    effects_test::Canvas without(80, 40);
    graphic::Rope bare{std::string()};
    bare.setup(10, 6, true, true, 5, 20, 0, 0);
    bare.draw(&without.g);
    EXPECT_EQ(without.drawn().mWidth, 0);
    EXPECT_TRUE(bare.stripSamples().empty());
}

TEST(Rope, SetupReplacesTheSimulation) {
    graphic::Rope rope{std::string()};
    rope.setup(10, 8, true, true, 0, 0, 0, 0);
    run(rope, 20);
    rope.setup(5, 3, true, true, 50, 50, 0, 0);
    const std::vector<Vec2f> bodies = rope.bodyPositions();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_FLOAT_EQ(bodies[2].x, 60.0f);
    EXPECT_FLOAT_EQ(bodies[2].y, 50.0f);
}

} // namespace
