/*
 * Checks how a composite runs several child effectors as one: when it ends, in which order its
 * children run, what a clone carries over and how XML entries become children. Chain parses a text
 * and builds a composite from its Chain element; the tests then inspect the children directly or
 * attach the composite to a SizedGraphic and step that. A composite also acts as a prototype whose
 * clones draw their own start delay. The random generator is shared state, so a test that predicts
 * a draw has to seed it right before.
 */
#include "effects/composite_effector.h"

#include "base/mersenne_twister.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/particle_effector.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using effects_test::SizedGraphic;
using graphic::CompositeEffector;
using graphic::EffectorPtr;
using CompositePtr = boost::intrusive_ptr<CompositeEffector>;

namespace {

// A chain built from one "Chain" element of the text.
struct Chain {
    // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does not
    // allow that. The text may hold further elements beside Chain, which a test can pass to
    // buildChain later.
    explicit Chain(const std::string& xml) {
        EXPECT_TRUE(doc.loadFromText(xml, "chain.xml"));
        composite->buildChain(doc.child("Chain"));
    }
    XmlDocument doc;
    CompositePtr composite{new CompositeEffector()};
};

// Records the target's anchor each time it applies.
class AnchorWatcher : public graphic::Effector {
public:
    using Effector::Effector;
    void apply() override { mSeen.push_back(mTarget->mAnchor); }
    std::vector<Vec2f> mSeen;
};

// A child used for its time range alone; the alpha values play no part in these checks.
EffectorPtr window(float start, float end) {
    return EffectorPtr(new graphic::AlphaEffector(start, end, false, 0, 255));
}

} // namespace

TEST(CompositeEffector, EndFollowsTheLatestChildAndClonesDrawTheirDelay) {
    CompositePtr c(new CompositeEffector());
    // Without children the end is 10. Adding a child has to drop that figure, otherwise the end
    // could not come down to 3 below.
    EXPECT_EQ(c->mTimeRange.mEnd, 10.0f);
    c->addChild(window(0, 1.5f));
    c->addChild(window(0.5f, 3));
    EXPECT_EQ(c->mTimeRange.mEnd, 3.0f);
    c->mStartDelay = {1, 3, false}; // "timeout" 1, "timeoutrand" 2

    // Draws the first delay by hand, then seeds again with the same number so that the first clone
    // draws the identical value. No other draw may come between the second seeding and that clone.
    Kit::SeedRand(99);
    const float firstDelay = Kit::RandFloat(2) + 1;
    Kit::SeedRand(99);
    std::vector<float> starts;
    for (int i = 0; i < 50; ++i) {
        const EffectorPtr copy = c->clone();
        // The reference count is not copied with the other fields: the new object belongs to the
        // returned handle alone.
        EXPECT_EQ(copy->use_count(), 1);
        const auto* clone = static_cast<CompositeEffector*>(copy.get());
        EXPECT_GE(clone->mTimeRange.mStart, 1.0f);
        EXPECT_LE(clone->mTimeRange.mStart, 3.0f);
        // The delay shifts the whole span: a drawn delay of 1.7 gives 1.7 to 4.7, since the latest
        // child ends at 3.
        EXPECT_FLOAT_EQ(clone->mTimeRange.mEnd, clone->mTimeRange.mStart + 3);
        EXPECT_EQ(clone->mEffectors.size(), 2u);
        // The range of the delay survives in the clone, not just the value drawn from it.
        EXPECT_EQ(clone->mStartDelay.mEnd, 3.0f);
        starts.push_back(clone->mTimeRange.mStart);
    }
    EXPECT_EQ(starts[0], firstDelay); // the framework's generator, not rand
    EXPECT_NE(starts[0], starts[1]);
    // Children below 0 count as 0.
    CompositePtr early(new CompositeEffector());
    // The child's end of -1 is raised to 0 before the composite's start is added, so the end is 2
    // + 0 = 2 and not 1.
    early->mTimeRange.mStart = 2;
    early->addChild(window(-3, -1));
    EXPECT_EQ(early->mTimeRange.mEnd, 2.0f);
}

TEST(CompositeEffector, CloneIsResetAndItsChildrenMoveBeforeTheDelayEnds) {
    Chain chain(
        R"(<Chain timeout="2"><Effect name="move_abs" start="0" end="1" src="0" dst="100"/></Chain>)");
    SizedGraphic original(10, 10);
    original.addEffector(chain.composite);
    // Gives composite and child a non-zero elapsed time; without this the zero checks on the clone
    // would pass even if it copied the running state.
    chain.composite->update(0.5f); // the prototype has run a while

    const EffectorPtr copy = chain.composite->clone();
    const auto* clone = static_cast<CompositeEffector*>(copy.get());
    EXPECT_EQ(clone->mElapsed, 0.0f);
    EXPECT_TRUE(clone->mActive);
    EXPECT_FALSE(clone->mStarted);
    EXPECT_EQ(clone->mEffectors[0]->mElapsed, 0.0f);
    EXPECT_TRUE(clone->mEffectors[0]->mActive);
    // With no timeoutrand the delay is exactly 2, and the child's end of 1 makes the composite's
    // end 2 + 1 = 3.
    EXPECT_FLOAT_EQ(clone->mTimeRange.mStart, 2);
    EXPECT_FLOAT_EQ(clone->mTimeRange.mEnd, 3);

    SizedGraphic g(10, 10);
    g.addEffector(copy);
    // Attaching the composite passes the target on to its children.
    EXPECT_EQ(clone->mEffectors[0]->mTarget, &g);
    // Halfway through the child's window from 0 to 1, so x is 50: the child counts time from the
    // attachment, not from the composite's start at 2.
    g.updateEffectors(0.5f);
    EXPECT_FLOAT_EQ(g.mCenter.x, 50); // long before the composite's own start
    EXPECT_FALSE(clone->mStarted);
    g.updateEffectors(0.5f);
    EXPECT_FLOAT_EQ(g.mCenter.x, 100);
    // Elapsed is now 0.5 + 0.5 + 1.5 = 2.5, past the child's end but short of 3; the last step
    // reaches 3 and the graphic drops the composite.
    g.updateEffectors(1.5f);
    EXPECT_EQ(g.mEffectors.size(), 1u); // finishes at 3, not when the child does
    g.updateEffectors(0.5f);
    EXPECT_TRUE(g.mEffectors.empty());
}

TEST(CompositeEffector, AnchorWrittenLastRunsFirst) {
    Chain chain(R"(<Chain>
        <Effect name="move_abs" start="0" end="1" src="5" dst="5"/>
        <Effect name="anchor" start="0" end="1" src_x="3" src_y="4" dst="9"/>
    </Chain>)");
    ASSERT_EQ(chain.composite->mEffectors.size(), 2u);
    // The anchor stands second in the text yet comes first in the list.
    EXPECT_NE(dynamic_cast<graphic::AnchorEffector*>(chain.composite->mEffectors[0].get()), nullptr);

    // A child added before the anchor sees the start anchor already in place when it first applies.
    CompositePtr c(new CompositeEffector());
    // Held by its own handle so that mSeen can still be read whatever the graphic does with the
    // composite.
    boost::intrusive_ptr<AnchorWatcher> watcher(new AnchorWatcher(0, 1, false));
    c->addChild(watcher);
    c->addChild(EffectorPtr(new graphic::AnchorEffector(0, 1, false, {3, 4}, {9, 9})));
    SizedGraphic g(10, 10);
    g.addEffector(c);
    g.updateEffectors(0.1f);
    ASSERT_FALSE(watcher->mSeen.empty());
    // The first record is what counts: had the watcher run before the anchor effector, it would
    // hold the graphic's initial anchor.
    EXPECT_EQ(watcher->mSeen.front(), Vec2f(3, 4));
    g.finishEffectors();
    EXPECT_EQ(g.mAnchor, Vec2f(9, 9));
}

TEST(CompositeEffector, BuildChainMakesTheNineEntriesAndSkipsOthers) {
    // The three entries to be skipped end at 9, later than the valid ones, so a wrongly accepted
    // one would also show in the composite's end. Names match by exact case: "Alpha" is not
    // "alpha".
    Chain chain(R"(<Chain timeout="0.5" timeoutrand="1.5">
        <Effect name="animation" start="0" end="1" fps="20" start_frame="2"/>
        <Effect name="move" start="0" end="1" src="0" dst_y="-50" func="dec"/>
        <Effect name="sparkle" start="0" end="9"/>
        <Effect start="0" end="9"/>
        <Effect name="move_abs" start="0" end="1" src="1" dst="2"/>
        <Effect name="scale" start="0" end="1" src="1" dst_x="2" dst_y="3" func="smooth"/>
        <Effect name="rotate" start="0" end="1" src="0" dst="180"/>
        <Effect name="anchor" start="0" end="1" src="1" dst="2"/>
        <Effect name="alpha" start="0" end="2" src="255" dst="0" func="inc"/>
        <Effect name="move_spline" start="0" end="4" func="smooth"><Point x="0.9" y="0"/><Point x="100.7" y="0"/><Point x="200" y="0"/></Effect>
        <Effect name="Alpha" start="0" end="9"/>
        <Effect name="particle" start="0" end="1" start_action="start" end_action="stop"/>
    </Chain>)");
    const CompositeEffector& c = *chain.composite;
    EXPECT_FLOAT_EQ(c.mStartDelay.mStart, 0.5f);
    EXPECT_FLOAT_EQ(c.mStartDelay.mEnd, 2.0f);
    std::vector<std::string> kinds;
    for (const EffectorPtr& e : c.mEffectors) {
        // typeid gives the dynamic type only for an expression of the polymorphic class itself;
        // applied to the handle it would name the same type for each child.
        const auto& effector = *e;
        kinds.push_back(typeid(effector).name());
    }
    // Text order, except that the anchor has moved to the front; the casts below rely on these
    // positions.
    const std::vector<std::string> want = {
        typeid(graphic::AnchorEffector).name(),       typeid(graphic::AnimationEffector).name(),
        typeid(graphic::RelativeMoveEffector).name(), typeid(graphic::MoveEffector).name(),
        typeid(graphic::ScaleAdvEffector).name(),     typeid(graphic::RotateEffector).name(),
        typeid(graphic::AlphaEffectorEx).name(),      typeid(graphic::MoveAlongSplineEffector).name(),
        typeid(graphic::ParticleEffector).name(),
    };
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(c.mTimeRange.mEnd, 4.0f); // latest child; "sparkle" and the nameless entry add nothing

    const auto& animation = static_cast<const graphic::AnimationEffector&>(*c.mEffectors[1]);
    EXPECT_EQ(animation.mFPS, 20.0f);
    EXPECT_EQ(animation.mStartFrame, 2);
    const auto& move = static_cast<const graphic::RelativeMoveEffector&>(*c.mEffectors[2]);
    // The entry gives dst_y alone, so the x part falls back to 0.
    EXPECT_EQ(move.mRelativeEnd, Vec2f(0, -50));
    EXPECT_NE(dynamic_cast<graphic::modifiers::SinDiminish*>(move.mModifier.get()), nullptr);
    const auto& scale = static_cast<const graphic::ScaleAdvEffector&>(*c.mEffectors[4]);
    EXPECT_EQ(scale.mYScale.mEnd, 3.0f);
    EXPECT_FALSE(scale.mXFlag);
    const auto& spline = static_cast<const graphic::MoveAlongSplineEffector&>(*c.mEffectors[7]);
    EXPECT_EQ(spline.mSpline.getPoint(1), Kit::Point(100, 0)); // truncated to whole pixels
    EXPECT_EQ(spline.mArcStart, 0.0f);
    // The entry names no arc limits, so the move spans the full length of the spline.
    EXPECT_FLOAT_EQ(spline.mArcEnd, spline.mSpline.getLength());
    EXPECT_EQ(spline.mMode, 1);
    const auto& particle = static_cast<const graphic::ParticleEffector&>(*c.mEffectors[8]);
    EXPECT_EQ(particle.mStart, graphic::ParticleEffector::kStart);
    EXPECT_EQ(particle.mEnd, graphic::ParticleEffector::kStop);
}

TEST(CompositeEffector, EntriesDriveTheTarget) {
    Chain chain(R"(<Chain>
        <Effect name="rotate" start="0" end="1" src="0" dst="180"/>
        <Effect name="alpha" start="0" end="2" src="255" dst="0" func="inc"/>
        <Effect name="move" start="0" end="1" src="0" dst_y="-50"/>
    </Chain>)");
    SizedGraphic g(10, 10);
    g.setCenter(200, 300);
    // Attached after the graphic is placed, because the relative move measures from the centre it
    // finds at that moment: 300 - 50 gives 250.
    g.addEffector(chain.composite);
    g.updateEffectors(1.0f);
    EXPECT_EQ(g.mRotation, 3.1415927f);
    // Halfway through 0 to 2 the value is 127.5, truncated to 127. With the "inc" curve it would
    // be about 180.
    EXPECT_EQ(g.mColor.mAlpha, 127); // linear: "func" is not read by the alpha entry
    EXPECT_EQ(g.mCenter, Vec2f(200, 250));
    g.finishEffectors();
    EXPECT_EQ(g.mColor.mAlpha, 0);
    EXPECT_TRUE(g.mEffectors.empty());
}

TEST(CompositeEffector, RebuildingReplacesTheChildren) {
    Chain chain(R"(<Chain><Effect name="alpha" start="0" end="1" src="0" dst="255"/></Chain>
                   <Other timeout="1"><Effect name="rotate" start="0" end="2"/></Other>
                   <Empty/>)");
    // The constructor has already built from Chain, so the single child left here shows that a
    // rebuild clears the list instead of appending.
    chain.composite->buildChain(chain.doc.child("Other"));
    ASSERT_EQ(chain.composite->mEffectors.size(), 1u);
    EXPECT_NE(dynamic_cast<graphic::RotateEffector*>(chain.composite->mEffectors[0].get()), nullptr);
    EXPECT_EQ(chain.composite->mStartDelay.mEnd, 1.0f);
    chain.composite->buildChain(chain.doc.child("Empty"));
    EXPECT_TRUE(chain.composite->mEffectors.empty());
    // The delay is reset as well; otherwise the 1 from Other would remain.
    EXPECT_EQ(chain.composite->mStartDelay.mStart, 0.0f);
}
