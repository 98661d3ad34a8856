/*
 * Checks the base effector's time window, cloning, progress and XML readers, together with the
 * curves that shape progress. The window tests feed time steps to a RecordingEffector without a
 * target and compare its log, in which the number after "apply" is the elapsed time and the order
 * of entries is the order of the calls. Elapsed time becomes linear progress, which an optional
 * modifier then bends; an empty modifier handle means linear.
 */
#include "effects/effector.h"
#include "effects/time_modifiers.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using effects_test::RecordingEffector;
using graphic::EffectorPtr;
using graphic::modifiers::ModifierPtr;
using Log = std::vector<std::string>;

// Both ends of the window are inclusive: at 1.0 the effector starts and applies in the same step,
// and at 2.0 it applies once more before it finishes. Finishing clears the started and active
// flags.
TEST(EffectorWindow, StepsThroughWindow) {
    RecordingEffector e(1, 2, false, nullptr);
    e.update(0.5f);
    EXPECT_TRUE(e.mLog.empty());
    e.update(0.5f);
    EXPECT_EQ(e.mLog, (Log{"start", "apply 1.00"}));
    e.update(0.5f);
    e.update(0.5f);
    EXPECT_EQ(e.mLog, (Log{"start", "apply 1.00", "apply 1.50", "apply 2.00", "finish"}));
    EXPECT_TRUE(e.isFinished());
    EXPECT_FALSE(e.mStarted);
    EXPECT_FALSE(e.mActive);
}

TEST(EffectorWindow, WindowPassedInOneStepFinishesWithoutStart) {
    RecordingEffector e(0, 1, false, nullptr);
    // Time is clamped to the end, so the step of 5 applies at 1. Code that relies on the start
    // call has to allow for this case, in which one step crosses the whole window.
    e.update(5);
    EXPECT_EQ(e.mElapsed, 1.0f);
    EXPECT_EQ(e.mLog, (Log{"apply 1.00", "finish"}));
}

TEST(EffectorWindow, ReversedWindowFinishesAtItsEnd) {
    // At 0.5 neither limit is met; at 1.0 the end is, so the effector applies once and finishes
    // without ever reaching its start at 3.
    RecordingEffector e(3, 1, false, nullptr);
    e.update(0.5f);
    EXPECT_TRUE(e.mLog.empty());
    e.update(0.5f);
    EXPECT_EQ(e.mLog, (Log{"apply 1.00", "finish"}));
    EXPECT_TRUE(e.isFinished());
}

TEST(EffectorWindow, ForeverAppliesPastItsEnd) {
    RecordingEffector e(0, 1, true, nullptr);
    e.update(3);
    e.update(3);
    EXPECT_EQ(e.mLog, (Log{"start", "apply 3.00", "apply 6.00"}));
    EXPECT_FALSE(e.isFinished());
    // Progress is (6 - 0) / (1 - 0) = 6.
    EXPECT_FLOAT_EQ(e.progress(), 6.0f); // linear progress is not clamped
}

TEST(EffectorWindow, InactiveEffectorDoesNothing) {
    RecordingEffector e(0, 1, false, nullptr);
    e.mActive = false;
    e.update(0.5f);
    EXPECT_TRUE(e.mLog.empty());
}

TEST(EffectorClone, CopiesEveryFieldWithOneHolder) {
    effects_test::SizedGraphic target(10, 10);
    EffectorPtr original(new RecordingEffector(0, 4, false, ModifierPtr(new graphic::modifiers::FullArc)));
    original->setTarget(&target);
    // Runs the original first so that the elapsed time and the started flag differ from their
    // initial values and a lost field would show.
    original->update(1);
    const EffectorPtr copy = original->clone();
    EXPECT_EQ(copy->use_count(), 1);
    auto* c = static_cast<RecordingEffector*>(copy.get());
    EXPECT_EQ(c->mTarget, &target);
    EXPECT_EQ(c->mElapsed, 1.0f);
    EXPECT_TRUE(c->mStarted);
    EXPECT_EQ(c->mModifier, static_cast<RecordingEffector*>(original.get())->mModifier); // shared
    // One holder is the original and the other is the copy; the curve object itself is not
    // duplicated.
    EXPECT_EQ(c->mModifier->use_count(), 2);
}

// A window of length zero would make the linear formula divide by zero. Progress is 1 instead, and
// a modifier still receives that 1.
TEST(EffectorProgress, EmptyWindowIsOne) {
    RecordingEffector linear(2, 2, false, nullptr);
    EXPECT_EQ(linear.progress(), 1.0f);
    RecordingEffector curved(2, 2, false, ModifierPtr(new graphic::modifiers::SinExpand));
    EXPECT_FLOAT_EQ(curved.progress(), 1.0f);
}

TEST(EffectorProgress, PassesThroughTheModifier) {
    RecordingEffector e(1, 3, false, ModifierPtr(new graphic::modifiers::FullArc));
    // Linear progress is (2 - 1) / (3 - 1) = 0.5, which FullArc maps to itself.
    e.mElapsed = 2;
    EXPECT_NEAR(e.progress(), 0.5f, 1e-6);
}

TEST(TimeModifiers, Curves) {
    using namespace graphic::modifiers;
    const BaseModifier linear;
    const SinExpand inc;
    const SinDiminish dec;
    const FullArc smooth;
    const InvFullArc invSmooth;
    struct Case {
        const char* name;
        const BaseModifier& curve;
        float t;
        float expected;
    };
    // inc and smooth stop at 1 for later times, while linear returns 2 for 2. Below 0 inc goes on,
    // so -1 gives 1 - cos(-π/2) = 1. The inv_smooth value 0.35355 is sin(π/4) / 2 and 0.64645 is 1
    // minus that, so the two quarters mirror each other.
    const Case cases[] = {
        {"linear 0.3", linear, 0.3f, 0.3f},
        {"linear unclamped", linear, 2.0f, 2.0f},
        {"inc start", inc, 0.0f, 0.0f},
        {"inc middle", inc, 0.5f, 1.0f - std::cos(0.25f * 3.1415927f)},
        {"inc end", inc, 1.0f, 1.0f},
        {"inc stops at 1", inc, 2.0f, 1.0f},
        {"inc no lower limit", inc, -1.0f, 1.0f - std::cos(-1.5707964f)},
        {"dec middle", dec, 0.5f, std::sin(0.25f * 3.1415927f)},
        {"dec end", dec, 1.0f, 1.0f},
        {"smooth quarter", smooth, 0.25f, (1.0f - std::cos(0.25f * 3.1415927f)) / 2.0f},
        {"smooth end", smooth, 1.0f, 1.0f},
        {"smooth stops at 1", smooth, 1.5f, 1.0f},
        {"inv_smooth 0", invSmooth, 0.0f, 0.0f},
        {"inv_smooth 0.25", invSmooth, 0.25f, 0.35355f},
        {"inv_smooth 0.5", invSmooth, 0.5f, 0.5f},
        {"inv_smooth 0.75", invSmooth, 0.75f, 0.64645f},
        {"inv_smooth 1", invSmooth, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.apply(c.t), c.expected, 1e-4);
    }
}

TEST(TimeModifiers, CloneKeepsTheCurveWithOneHolder) {
    // The original lives on the stack and no handle holds it; the clone needs a count of its own.
    const graphic::modifiers::InvFullArc original;
    const ModifierPtr copy = original.clone();
    EXPECT_EQ(copy->use_count(), 1);
    EXPECT_NEAR(copy->apply(0.25f), 0.35355f, 1e-4);
}

namespace {

XmlDocument parse(const char* text) {
    XmlDocument doc;
    // EXPECT is used because ASSERT does not compile in a function that returns a value.
    EXPECT_TRUE(doc.loadFromText(text, "test.xml"));
    return doc;
}

} // namespace

TEST(ModifierFromXml, ExactNamesOnly) {
    struct Case {
        const char* xml;
        float atQuarter; // apply(0.25), or -1 for the linear (empty) handle
    };
    const Case cases[] = {
        {"<E func=\"inc\"/>", 1.0f - std::cos(0.125f * 3.1415927f)},
        {"<E func=\"dec\"/>", std::sin(0.125f * 3.1415927f)},
        {"<E func=\"smooth\"/>", (1.0f - std::cos(0.25f * 3.1415927f)) / 2.0f},
        {"<E func=\"inv_smooth\"/>", 0.35355f},
        {"<E func=\"INC\"/>", -1},
        {"<E func=\"Smooth\"/>", -1},
        {"<E func=\"bounce\"/>", -1},
        {"<E/>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument doc = parse(c.xml);
        const ModifierPtr m = graphic::modifierFromXml(doc.child("E"));
        // The marker -1 cannot clash with a real expectation, as the four curves give positive
        // values at 0.25.
        if (c.atQuarter < 0) {
            EXPECT_FALSE(m);
        } else {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->use_count(), 1);
            EXPECT_NEAR(m->apply(0.25f), c.atQuarter, 1e-4);
        }
    }
}

TEST(EffectorReaders, RangeAndScalePairs) {
    // E gives one value for both axes, F gives the x part only and G gives nothing: a plain
    // attribute fills both axes, and a missing part reads as 0.
    XmlDocument doc = parse("<E start=\"0.5\" end=\"2\" scale=\"2\"/><F src_x=\"10\"/><G/>");
    const graphic::Effector::Range r = graphic::Effector::rangeFromXml(doc.child("E"));
    EXPECT_EQ(r.mStart, 0.5f);
    EXPECT_EQ(r.mEnd, 2.0f);
    EXPECT_FALSE(r.mForever);
    EXPECT_EQ(graphic::readScalePair(doc.child("E"), "scale"), (FloatPair{2, 2}));
    EXPECT_EQ(graphic::readScalePair(doc.child("F"), "src"), (FloatPair{10, 0}));
    EXPECT_EQ(graphic::readScalePair(doc.child("G"), "scale"), (FloatPair{0, 0}));
    const graphic::Effector::Range none = graphic::Effector::rangeFromXml(doc.child("G"));
    EXPECT_EQ(none.mStart, 0.0f);
    EXPECT_EQ(none.mEnd, 0.0f);
}
