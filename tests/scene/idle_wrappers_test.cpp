// The idle wrappers and the object's `Idle` element: pauses with their random spread, the
// first delay, lifetimes (and the tiny ones that mean none), groups that wait for their
// longest effect, and idle effects without timing that run once.

#include "scene/idle_wrappers.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The time of the running test, in seconds.
float gNow = 0;

// Runs for "length" seconds of updates after each start; records when it started and
// finished.
class TimedEffect : public ispy::Effect {
public:
    void load(ispy::Object* owner, const XmlNode& node) override {
        Effect::load(owner, node);
        mLength = node.getFloat("length");
    }
    void start() override {
        mStarts.push_back(gNow);
        mElapsed = 0;
        mRunning = true;
    }
    void update(float dt) override {
        if (mRunning) mElapsed += dt;
    }
    [[nodiscard]] bool isFinished() override { return !mRunning || mElapsed >= mLength - 1e-4f; }
    void finish() override {
        ++mFinishes;
        mElapsed = mLength;
    }

    float mLength = 0;
    float mElapsed = 0;
    bool mRunning = false;
    int mFinishes = 0;
    std::vector<float> mStarts;
};

class IdleWrappers : public ::testing::Test {
protected:
    IdleWrappers() {
        ispy::registerSceneKeys();
        EffectFactory().registerCreator("idle_test",
                                        [] { return std::unique_ptr<ispy::Effect>(new TimedEffect); });
        auto layer = std::make_unique<ispy::Layer>();
        layer->setName("bottle");
        mLayer = mLevel.addLayer(std::move(layer));
        platform::SRand(7);
        gNow = 0;
    }

    // The object "bottle" loaded from its `Effects` element's `Idle` child.
    ispy::Object* load(const std::string& idle) {
        XmlDocument doc;
        XmlNode node =
            scene_test::parseElement(doc,
                                     R"(<Object name="bottle"><Layer name="bottle" active="1"/><Effects>)" +
                                         idle + "</Effects></Object>",
                                     "Object");
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->load(&mLevel, node);
        return mLevel.addObject(std::move(object));
    }

    // Layer updates of 0.01 s for `seconds`.
    void run(float seconds) {
        const int steps = static_cast<int>(seconds * 100 + 0.5f);
        for (int i = 0; i < steps; ++i) {
            gNow += 0.01f;
            mLayer->update(0.01f);
        }
    }

    ispy::Level mLevel;
    ispy::Layer* mLayer = nullptr;
};

TimedEffect& wrappedIn(const std::unique_ptr<ispy::Effect>& effect) {
    auto* wrapper = dynamic_cast<ispy::EffectIdleWrapper*>(effect.get());
    EXPECT_NE(wrapper, nullptr);
    return dynamic_cast<TimedEffect&>(*wrapper->getWrapped());
}

TEST_F(IdleWrappers, PausesSpreadAroundTheTimeout) {
    ispy::Object* bottle =
        load(R"(<Idle timeout="3" timeoutrand="1"><Effect name="idle_test" length="0.5"/></Idle>)");
    ASSERT_EQ(bottle->IdleEffects.size(), 1u);
    TimedEffect& glint = wrappedIn(bottle->IdleEffects[0]);
    bottle->startIdleEffects();
    EXPECT_EQ(mLayer->AssignedEffects, std::vector<ispy::Effect*>{bottle->IdleEffects[0].get()});
    run(200);
    ASSERT_GT(glint.mStarts.size(), 30u);
    std::vector<float> pauses;
    for (std::size_t i = 1; i < glint.mStarts.size(); ++i)
        pauses.push_back(glint.mStarts[i] - glint.mStarts[i - 1] - 0.5f);
    EXPECT_GE(*std::min_element(pauses.begin(), pauses.end()), 2.0f - 0.03f);
    EXPECT_LE(*std::max_element(pauses.begin(), pauses.end()), 4.0f + 0.03f);
    EXPECT_GT(*std::max_element(pauses.begin(), pauses.end()) -
                  *std::min_element(pauses.begin(), pauses.end()),
              1.0f);
    EXPECT_FALSE(bottle->IdleEffects[0]->isFinished());
    EXPECT_EQ(glint.mFinishes, 0); // no ttl: runs end by themselves
}

TEST_F(IdleWrappers, FirstDelayAndLifetime) {
    struct Case {
        const char* idle;
        float ttl;
        float firstStart;
        float secondStart;
    };
    const Case cases[] = {
        // No delay: the first update after start; timeout 1 after a run of 0.5.
        {R"(<Idle timeout="1"><Effect name="idle_test" length="0.5"/></Idle>)", -1, 0.01f, 1.51f},
        {R"(<Idle timeout="1" delay="2"><Effect name="idle_test" length="0.5"/></Idle>)", -1, 2.01f, 3.51f},
        // A ttl this small means no limit.
        {R"(<Idle ttl="0.005"><Effect name="idle_test" length="0.5"/></Idle>)", -1, 0.01f, 0.51f},
        // A ttl cuts a long run short: finished after 1 s, started again (no timeout) next.
        {R"(<Idle ttl="1"><Effect name="idle_test" length="5"/></Idle>)", 1, 0.01f, 1.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        gNow = 0;
        ispy::Object* bottle = load(c.idle);
        ASSERT_EQ(bottle->IdleEffects.size(), 1u);
        auto& wrapper = dynamic_cast<ispy::EffectIdleWrapper&>(*bottle->IdleEffects[0]);
        EXPECT_EQ(wrapper.mTtl, c.ttl);
        TimedEffect& effect = wrappedIn(bottle->IdleEffects[0]);
        bottle->startIdleEffects();
        // An update or two either way: the times count in single-precision steps of 0.01 s.
        run(c.secondStart + 0.025f);
        ASSERT_EQ(effect.mStarts.size(), 2u);
        EXPECT_NEAR(effect.mStarts[0], c.firstStart, 0.025f);
        EXPECT_NEAR(effect.mStarts[1], c.secondStart, 0.025f);
        mLayer->AssignedEffects.clear();
    }
}

TEST_F(IdleWrappers, AGroupWaitsForItsLongestEffect) {
    ispy::Object* bottle = load(R"(<Idle><Group timeout="1"><Effect name="idle_test" length="0.5"/>)"
                                R"(<Effect name="idle_test" length="2"/></Group></Idle>)");
    ASSERT_EQ(bottle->IdleEffects.size(), 1u);
    auto* group = dynamic_cast<ispy::GroupIdleWrapper*>(bottle->IdleEffects[0].get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getEffects().size(), 2u);
    auto& shortOne = dynamic_cast<TimedEffect&>(*group->getEffects()[0]);
    auto& longOne = dynamic_cast<TimedEffect&>(*group->getEffects()[1]);
    EXPECT_EQ(shortOne.getOwner(), bottle);
    bottle->startIdleEffects();
    run(2.98f);
    EXPECT_EQ(shortOne.mStarts.size(), 1u);
    run(0.05f);
    // Both start again together one timeout after the longer one ended.
    EXPECT_EQ(shortOne.mStarts, longOne.mStarts);
    ASSERT_EQ(longOne.mStarts.size(), 2u);
    EXPECT_NEAR(longOne.mStarts[1], 3.01f, 0.015f);
}

TEST_F(IdleWrappers, IdleEffectsWithoutTimingArePlainAndRunOnce) {
    ispy::Object* bottle = load(
        R"(<Idle effect="idle_test" length="0.3" delay="2"><Effect name="idle_test" length="0.5"/></Idle>)");
    ASSERT_EQ(bottle->IdleEffects.size(), 2u);
    for (const auto& effect : bottle->IdleEffects) {
        EXPECT_NE(dynamic_cast<TimedEffect*>(effect.get()), nullptr);
        EXPECT_EQ(effect->getOwner(), bottle);
    }
    bottle->startIdleEffects();
    EXPECT_EQ(dynamic_cast<TimedEffect&>(*bottle->IdleEffects[0]).mStarts.size(), 1u);
    EXPECT_TRUE(mLayer->AssignedEffects.empty()); // nothing to time them
}

TEST_F(IdleWrappers, StopFinishAndDestructionKeepTheLayersListRight) {
    ispy::Object* bottle = load(R"(<Idle timeout="1" ttl="2"><Effect name="idle_test" length="5"/></Idle>)");
    ispy::Effect* wrapper = bottle->IdleEffects[0].get();
    TimedEffect& effect = wrappedIn(bottle->IdleEffects[0]);
    bottle->startIdleEffects();
    run(0.5f);
    wrapper->stop(); // the effect stops, the wrapper stays on its layer
    EXPECT_EQ(mLayer->AssignedEffects, std::vector<ispy::Effect*>{wrapper});
    wrapper->finish();
    EXPECT_EQ(effect.mFinishes, 1);
    EXPECT_TRUE(mLayer->AssignedEffects.empty());
    bottle->startIdleEffects();
    mLayer->stopEffects(false); // the layer's stop-all finishes it and takes it off
    EXPECT_EQ(effect.mFinishes, 2);
    EXPECT_TRUE(mLayer->AssignedEffects.empty());
    bottle->startIdleEffects();
    bottle->releaseData(); // deleted: off the layer
    EXPECT_TRUE(mLayer->AssignedEffects.empty());
}

TEST(IdleJitter, StaysWithinItsSpread) {
    platform::SRand(1);
    float low = 1, high = -1;
    for (int i = 0; i < 2000; ++i) {
        const float j = ispy::idleJitter(1.0f);
        low = std::min(low, j);
        high = std::max(high, j);
    }
    EXPECT_GE(low, -1.0f);
    EXPECT_LT(high, 1.0f);
    EXPECT_LT(low, -0.9f);
    EXPECT_GT(high, 0.9f);
}

} // namespace
