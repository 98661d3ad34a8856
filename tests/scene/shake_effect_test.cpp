// The shake effect and its effector on the seeded generator: the swing, the phase speed, rise
// and decay, the end, restarts; and the shakers' pivot arithmetic.

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/shake_effect.h"

#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kShakeTwoPi = 6.2831855f;

float signedShakeRotation(float radians) {
    return radians > kShakeTwoPi / 2 ? radians - kShakeTwoPi : radians;
}

class ShakeEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ispy::registerSceneKeys();
        platform::SRand(7);
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "sign";
        layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(20, 10));
        mLayer = mLevel.addLayer(std::move(layer));
        auto owner = std::make_unique<ispy::Object>(&mLevel);
        owner->addLayer(mLayer);
        mOwner = mLevel.addObject(std::move(owner));
    }

    std::unique_ptr<ispy::ShakeEffect> make(const std::string& xml) {
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText(xml, "shake.xml"));
        auto effect = std::make_unique<ispy::ShakeEffect>();
        effect->load(mOwner, document.child("Effect"));
        return effect;
    }

    graphic::Graphic& target() { return *mLayer->Graphic; }

    ispy::Level mLevel;
    ispy::Layer* mLayer = nullptr;
    ispy::Object* mOwner = nullptr;
};

TEST_F(ShakeEffectTest, SwingsWithinTheAmplitudeAtAboutItsSpeed) {
    auto effect = make(R"(<Effect name="shake" amp="0.1" speed="10" rand="0"/>)");
    effect->start();
    ispy::ShakeEffector* shake = effect->getEffector();
    EXPECT_TRUE(shake->mTimeRange.mForever);
    float lowest = 0;
    float highest = 0;
    for (int i = 0; i < 1000; ++i) {
        const float phase = shake->mPhase;
        target().update(0.01f);
        // e alone varies the step by ±10 %: the phase speed stays within 9..11 per second.
        const float speed = (shake->mPhase - phase) / 0.01f;
        ASSERT_GE(speed, 9.0f - 1e-3f) << i;
        ASSERT_LE(speed, 11.0f + 1e-3f) << i;
        EXPECT_FLOAT_EQ(shake->mJitter, 0.0f); // rand 0 holds the jitter at 0
        lowest = std::min(lowest, signedShakeRotation(target().mRotation));
        highest = std::max(highest, signedShakeRotation(target().mRotation));
    }
    EXPECT_GE(lowest, -0.3142f);
    EXPECT_LE(highest, 0.3142f);
    EXPECT_LT(lowest, -0.31f);
    EXPECT_GT(highest, 0.31f);
    // Endless: never finished, yet done as far as the graphic is concerned.
    EXPECT_FALSE(effect->isFinished());
    EXPECT_TRUE(target().effectorsFinished());
    effect->finish(); // has no end to run to
    EXPECT_EQ(target().mEffectors.size(), 1u);
}

TEST_F(ShakeEffectTest, RisesDecaysAndEndsTheUpdateAfterItsMaxTimePassed) {
    auto effect = make(R"(<Effect name="shake" amp="0.1" speed="10" max_time="2" acc_time="0.5"/>)");
    effect->start();
    ispy::ShakeEffector* shake = effect->getEffector();
    struct Step {
        float elapsed;
        float amplitude;
    };
    // Steps of 0.25 s (exact in binary).
    const Step steps[] = {
        {0.25f, 0.05f}, {0.5f, 0.1f}, {0.75f, 0.1f * (1 - 0.25f / 1.5f)}, {1.25f, 0.05f}, {2.0f, 0.0f}};
    float elapsed = 0;
    for (const Step& step : steps) {
        while (elapsed < step.elapsed) {
            target().update(0.25f);
            elapsed += 0.25f;
        }
        SCOPED_TRACE(step.elapsed);
        EXPECT_FLOAT_EQ(shake->mElapsed, step.elapsed);
        EXPECT_NEAR(shake->currentAmplitude(), step.amplitude, 1e-6f);
    }
    target().update(0.25f); // passes 2 s: still active
    EXPECT_TRUE(shake->mActive);
    EXPECT_FALSE(effect->isFinished());
    const float rotation = target().mRotation;
    target().update(0.25f); // the next one ends it, leaving the rotation as it was
    EXPECT_FALSE(shake->mActive);
    EXPECT_TRUE(effect->isFinished());
    EXPECT_EQ(target().mRotation, rotation);
    EXPECT_TRUE(target().mEffectors.empty());
}

TEST_F(ShakeEffectTest, ADecayWithoutRoomHasEnded) {
    struct Case {
        const char* xml;
        float elapsed;
    };
    const Case cases[] = {
        {R"(<Effect name="shake" amp="0.1" speed="10" max_time="0.5" acc_time="0.5"/>)", 0.5f},
        {R"(<Effect name="shake" amp="0.1" speed="10" max_time="0"/>)", 0.25f},
        {R"(<Effect name="shake" amp="0.1" speed="10" max_time="0.25" acc_time="1" func="smooth"/>)", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto effect = make(c.xml);
        ispy::ShakeEffector* shake = effect->getEffector();
        shake->mElapsed = c.elapsed;
        EXPECT_EQ(shake->currentAmplitude(), 0.0f);
    }
}

TEST_F(ShakeEffectTest, RestartBeginsThirtyPercentIntoTheRiseOnlyWithRestart) {
    auto restarting =
        make(R"(<Effect name="shake" amp="0.1" speed="10" restart="1" max_time="2" acc_time="0.5"/>)");
    restarting->start();
    for (int i = 0; i < 4; ++i)
        target().update(0.25f);
    restarting->start();
    EXPECT_FLOAT_EQ(restarting->getEffector()->mElapsed, 0.15f);
    EXPECT_TRUE(restarting->getEffector()->mActive);
    EXPECT_EQ(target().mEffectors.size(), 1u);
    restarting->stop();

    auto plain = make(R"(<Effect name="shake" amp="0.1" speed="10" max_time="2" acc_time="0.5"/>)");
    plain->start();
    for (int i = 0; i < 4; ++i)
        target().update(0.25f);
    plain->start();
    EXPECT_FLOAT_EQ(plain->getEffector()->mElapsed, 1.0f);
}

TEST_F(ShakeEffectTest, ReadsItsAttributesWithTheirDefaults) {
    auto bare = make(R"(<Effect name="shake"/>)");
    const ispy::ShakeEffector* shake = bare->getEffector();
    EXPECT_EQ(shake->mAmplitude, 0.0f);
    EXPECT_EQ(shake->mSpeed, 0.0f);
    EXPECT_EQ(shake->mMaxTime, -1.0f);
    EXPECT_EQ(shake->mAccTime, 0.0f);
    EXPECT_FALSE(bare->mRestart);
    EXPECT_FALSE(shake->mActive);
    // An absent speed never moves the phase.
    bare->start();
    for (int i = 0; i < 10; ++i)
        target().update(0.1f);
    EXPECT_EQ(bare->getEffector()->mPhase, 0.0f);
    EXPECT_EQ(target().mRotation, 0.0f);
}

TEST(Shakers, DrawTheImageTurnedAboutItsPivot) {
    // A 10 × 6 picture whose top-left belongs at (20, 12), pivot (2, 3): the values loading
    // stores are x = 22, y = 15, cx = 5 − 2, cy = 3 − 3. Its pivot pixel is white, the rest
    // grey.
    std::vector<std::uint32_t> bits(60, 0xFF808080u);
    bits[3 * 10 + 2] = 0xFFFFFFFFu;
    ispy::Shaker shaker;
    shaker.mImage = effects_test::makeImage(10, 6, bits);
    shaker.mX = 22;
    shaker.mY = 15;
    shaker.mCx = 3;
    shaker.mCy = 0;
    shaker.mAmplitude = 0.5f;

    // The drawing filters at sub-pixel positions: the pivot is the brightest pixel, and edges
    // may move by a pixel.
    auto brightest = [](effects_test::Canvas& canvas) {
        std::pair<int, int> at{-1, -1};
        std::uint32_t best = 0;
        for (int y = 0; y < canvas.image->mHeight; ++y)
            for (int x = 0; x < canvas.image->mWidth; ++x) {
                const std::uint32_t red = (effects_test::pixelAt(*canvas.image, x, y) >> 16) & 0xFF;
                if (red > best) {
                    best = red;
                    at = {x, y};
                }
            }
        return at;
    };
    auto near = [](const Kit::Rect& box, const Kit::Rect& expected) {
        return std::abs(box.mX - expected.mX) <= 1 && std::abs(box.mY - expected.mY) <= 1 &&
               std::abs(box.mWidth - expected.mWidth) <= 1 && std::abs(box.mHeight - expected.mHeight) <= 1;
    };
    effects_test::Canvas still;
    shaker.mPhase = 0; // no swing
    shaker.draw(&still.g);
    EXPECT_TRUE(near(still.drawn(), Kit::Rect(20, 12, 10, 6)));
    const auto pivot = brightest(still);
    EXPECT_NEAR(pivot.first, 22, 1);
    EXPECT_NEAR(pivot.second, 15, 1);

    effects_test::Canvas turned;
    shaker.mPhase = 3.1415927f / 2; // a swing of π × 0.5: a quarter turn
    EXPECT_NEAR(shaker.angle(), 3.1415927f / 2, 1e-5f);
    shaker.draw(&turned.g);
    const Kit::Rect box = turned.drawn();
    EXPECT_NEAR(box.mWidth, 6, 2); // on its side (the rotating blit softens the edges)
    EXPECT_NEAR(box.mHeight, 10, 2);
    const auto turnedPivot = brightest(turned);
    EXPECT_NEAR(turnedPivot.first, 22, 1); // the pivot stays where it was
    EXPECT_NEAR(turnedPivot.second, 15, 1);

    effects_test::Canvas none;
    shaker.mImage = nullptr;
    shaker.draw(&none.g); // an image that did not load is skipped
    EXPECT_EQ(none.drawn().mWidth, 0);
}

} // namespace
