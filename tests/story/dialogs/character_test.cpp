// Figures: the effectors their motions attach (windows, curves, values), busy and home, and the
// talk animations of an animated figure loaded from files on a headless game application.

#include "story/dialogs/animated_character.h"
#include "story/dialogs/character.h"

#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "story/dialogs/complex_animated_group.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using interface_test::makeImage;

// One line per attached effector: kind, window, curve and the values it goes between.
std::string curveName(const graphic::modifiers::ModifierPtr& modifier) {
    // A missing modifier has to be told first and gets a name of its own, so an effector without a
    // curve reads differently from one with an unexpected curve, which ends as "other".
    if (!modifier) return "linear";
    if (dynamic_cast<const graphic::modifiers::SinExpand*>(modifier.get())) return "expand";
    if (dynamic_cast<const graphic::modifiers::SinDiminish*>(modifier.get())) return "diminish";
    return "other";
}

// Turns the picture's effectors into text in the order they are attached. Comparing the whole
// vector therefore checks number, order, time window and values at once, and a leftover effector
// from an earlier motion shows as an extra line.
std::vector<std::string> describe(const graphic::Graphic& picture) {
    std::vector<std::string> lines;
    char text[200];
    for (const graphic::EffectorPtr& effector : picture.mEffectors) {
        const auto& range = effector->mTimeRange;
        if (const auto* move = dynamic_cast<const graphic::MoveEffector*>(effector.get())) {
            // Windows are printed with two decimals, while %g drops trailing zeros, so 1.0 reads
            // "1" and 0.8f reads "0.8". The string from curveName is a temporary that lives until
            // the end of the whole call, so its c_str stays valid for snprintf.
            std::snprintf(text, sizeof text, "move %.2f..%.2f %s (%g,%g)->(%g,%g)", range.mStart, range.mEnd,
                          curveName(move->mModifier).c_str(), move->mStart.x, move->mStart.y, move->mEnd.x,
                          move->mEnd.y);
        } else if (const auto* scale = dynamic_cast<const graphic::ScaleAdvEffector*>(effector.get())) {
            std::snprintf(text, sizeof text, "scale %.2f..%.2f %s (%g,%g)->(%g,%g)", range.mStart, range.mEnd,
                          curveName(scale->mModifier).c_str(), scale->mXScale.mStart, scale->mYScale.mStart,
                          scale->mXScale.mEnd, scale->mYScale.mEnd);
        } else if (const auto* colour = dynamic_cast<const graphic::ColorizeEffector*>(effector.get())) {
            std::snprintf(text, sizeof text, "colour %.2f..%.2f %s %g,%g,%g->%g,%g,%g", range.mStart,
                          range.mEnd, curveName(colour->mModifier).c_str(), colour->mRed.mStart,
                          colour->mGreen.mStart, colour->mBlue.mStart, colour->mRed.mEnd, colour->mGreen.mEnd,
                          colour->mBlue.mEnd);
        } else if (const auto* alpha = dynamic_cast<const graphic::AlphaEffectorEx*>(effector.get())) {
            // Alpha lines carry no curve name, so a modifier on an alpha effector would not be
            // seen by these tests.
            std::snprintf(text, sizeof text, "alpha %.2f..%.2f %g->%g", range.mStart, range.mEnd,
                          alpha->mAlpha.mStart, alpha->mAlpha.mEnd);
        } else {
            // An effector of an unexpected class still gives a line, so it cannot slip through a
            // comparison unnoticed.
            std::snprintf(text, sizeof text, "other");
        }
        lines.emplace_back(text);
    }
    return lines;
}

// A 40 × 20 figure walking between (500, 300) away and (100, 200) home in 2 s, dimming in 0.5 s
// to 0.8 × 0.9 and a grey tint.
class RecordingCharacter : public Character {
public:
    RecordingCharacter() : Character(makeImage(40, 20, 0xFFFFFFFFu), 1.0f) {
        // Walk and transition times differ so that a window tells its source: 0.00..2.00 comes
        // from the walk and 0.00..0.50 from the transition. The two dim scales differ as well,
        // which would reveal swapped axes.
        mWalkTime = 2.0f;
        mTransitionTime = 0.5f;
        mDimXScale = 0.8f;
        mDimYScale = 0.9f;
        mAwayPoint = Vec2f(500, 300);
        mHomePoint = Vec2f(100, 200);
        mTint = Kit::Color(128, 128, 128, 255);
    }
    // Keeps every report in order, so a test can see a repeated or missing change and not only the
    // final state.
    void busyChanged(bool busy) override { mBusyChanges.push_back(busy); }
    std::vector<bool> mBusyChanges;
};

// Steps by 0.01 s for at most 1000 steps, or 10 s, so a motion that never ends fails the checks
// that follow instead of hanging the run. One more update follows once the figure is idle, so the
// checks see it after an update made in that state.
void runUntilIdle(Character& figure) {
    for (int i = 0; i < 1000 && !figure.isIdle(); ++i)
        figure.update(0.01f);
    figure.update(0.01f);
}

} // namespace

// One figure goes through all four motions in turn, and each has to start from the values the one
// before left. The order of the calls is part of the test.
TEST(Character, MotionsAttachTheirEffectorsWithWindowsAndCurves) {
    RecordingCharacter figure;
    figure.appear();
    // The walk starts at the away point at half size and ends at home at full size. The figure is
    // opaque after 1 s, half of the 2 s walk.
    EXPECT_EQ(describe(*figure.picture()), (std::vector<std::string>{
                                               "move 0.00..2.00 diminish (500,300)->(100,200)",
                                               "scale 0.00..2.00 diminish (0.5,0.5)->(1,1)",
                                               "alpha 0.00..1.00 0->255",
                                           }));
    EXPECT_TRUE(figure.isAppearing());
    EXPECT_EQ(figure.mBusyChanges, std::vector<bool>{true});
    runUntilIdle(figure);
    EXPECT_FALSE(figure.isAppearing());
    EXPECT_FALSE(figure.isBusy());
    EXPECT_EQ(figure.mBusyChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(figure.isAtHome());

    figure.dim();
    EXPECT_EQ(describe(*figure.picture()), (std::vector<std::string>{
                                               "scale 0.00..0.50 expand (1,1)->(0.8,0.9)",
                                               "colour 0.00..0.50 expand 255,255,255->128,128,128",
                                           }));
    EXPECT_FALSE(figure.isBusy()) << "dimming is not a busy motion";
    runUntilIdle(figure);
    EXPECT_TRUE(figure.isDimmed());

    figure.highlight();
    // The start values are the dimmed ones, scale 0.8 by 0.9 and grey 128, so highlighting is the
    // way back from dim.
    EXPECT_EQ(describe(*figure.picture()), (std::vector<std::string>{
                                               "scale 0.00..0.50 expand (0.8,0.9)->(1,1)",
                                               "colour 0.00..0.50 expand 128,128,128->255,255,255",
                                           }));
    EXPECT_TRUE(figure.isBusy());
    runUntilIdle(figure);

    figure.disappear();
    // The colour runs from 255 to 255 because the figure was highlighted before. The second alpha
    // effector goes from 0 to 0 and starts at 0.99, just before the first ends at 1.00, so there
    // is no gap between them while the walk goes on to 2.00.
    EXPECT_EQ(describe(*figure.picture()), (std::vector<std::string>{
                                               "move 0.00..2.00 expand (100,200)->(500,300)",
                                               "scale 0.00..2.00 expand (1,1)->(0.5,0.5)",
                                               "colour 0.00..0.50 expand 255,255,255->255,255,255",
                                               "alpha 0.00..1.00 255->0",
                                               "alpha 0.99..2.00 0->0",
                                           }));
    EXPECT_TRUE(figure.isDisappearing());
    // Half-way the figure is already invisible and stays so until the walk ends.
    for (int i = 0; i < 150; ++i)
        figure.update(0.01f);
    // 150 steps of 0.01 s make 1.5 s, which is past the fade's end at 1.00 and before the walk's
    // end at 2.00.
    EXPECT_EQ(figure.picture()->mColor.mAlpha, 0);
    EXPECT_FALSE(figure.isIdle());
    runUntilIdle(figure);
    EXPECT_FALSE(figure.isDisappearing());
    EXPECT_EQ(figure.picture()->getAbsoluteCenter(), Vec2f(500, 300));
}

TEST(Character, WithoutReducingAppearOnlyFadesInAtHome) {
    RecordingCharacter figure;
    // Switched off before reset and appear, so both run under the setting. No move or scale line
    // may then show up, and the scale stays 1 from the start.
    figure.mReducingEnabled = false;
    figure.reset();
    figure.appear();
    EXPECT_TRUE(figure.isAtHome()) << "placed at once";
    EXPECT_EQ(describe(*figure.picture()), std::vector<std::string>{"alpha 0.00..1.00 0->255"});
    EXPECT_EQ(figure.picture()->mXScale, 1.0f);

    runUntilIdle(figure);
    figure.dim();
    // The dim scales are still 0.8 and 0.9 here, yet no scale effector is attached: the switch
    // covers dimming too.
    EXPECT_EQ(describe(*figure.picture()),
              std::vector<std::string>{"colour 0.00..0.50 expand 255,255,255->128,128,128"});
}

TEST(Character, DimWithUnitScalesChangesOnlyTheColour) {
    RecordingCharacter figure;
    // Reducing stays enabled in this test; the scales of 1 alone keep the size. The figure must
    // still count as dimmed, so that state cannot depend on a smaller picture.
    figure.mDimXScale = 1.0f;
    figure.mDimYScale = 1.0f;
    figure.placeAtHome();
    figure.dim();
    runUntilIdle(figure);
    EXPECT_TRUE(figure.isDimmed());
    EXPECT_EQ(figure.picture()->mXScale, 1.0f);
    EXPECT_EQ(figure.picture()->mYScale, 1.0f);
    EXPECT_TRUE(figure.isAtHome());
}

TEST(Character, DisappearAwayFromHomeDoesNothing) {
    RecordingCharacter figure;
    figure.placeAtHome();
    // Home is (100, 200). Being 0.2 off on x is too far, so disappear attaches nothing and reports
    // no busy change, while 0.05 off on both axes below still counts as home. The tolerance lies
    // somewhere between the two.
    figure.picture()->setCenter(100.2f, 200.0f); // 0.2 off on one axis
    figure.disappear();
    EXPECT_TRUE(figure.picture()->mEffectors.empty());
    EXPECT_FALSE(figure.isDisappearing());
    EXPECT_TRUE(figure.mBusyChanges.empty());

    figure.picture()->setCenter(100.05f, 199.95f);
    EXPECT_TRUE(figure.isAtHome());
    figure.disappear();
    EXPECT_TRUE(figure.isDisappearing());
}

TEST(Character, ResetHideAwayPlaceAtHomeAndFades) {
    RecordingCharacter figure;
    // Set by hand so that the reset has something to clear; whoever needs a speaker has to set the
    // flag after reset.
    figure.mSpeaker = true;
    figure.reset();
    EXPECT_FALSE(figure.mSpeaker);
    EXPECT_EQ(figure.picture()->getAbsoluteCenter(), Vec2f(500, 300));
    EXPECT_EQ(figure.picture()->mColor.mAlpha, 0);

    figure.appear();
    // Called in the middle of the walk-in. It has to end the motion at once, so idle and not busy
    // hold without an update in between, and the figure is back at the away point at half size
    // with alpha 0.
    figure.hideAway();
    EXPECT_TRUE(figure.isIdle());
    EXPECT_FALSE(figure.isBusy());
    EXPECT_EQ(figure.picture()->getAbsoluteCenter(), Vec2f(500, 300));
    EXPECT_EQ(figure.picture()->mXScale, 0.5f);
    EXPECT_EQ(figure.picture()->mColor.mAlpha, 0);

    figure.placeAtHome();
    EXPECT_TRUE(figure.isAtHome());
    EXPECT_EQ(figure.picture()->mXScale, 1.0f);

    // The fade is the only effector and its window is the time passed in, 0.3 s. Position and
    // scale stay as placeAtHome left them.
    figure.fadeIn(0.3f);
    EXPECT_TRUE(figure.isAppearing());
    EXPECT_EQ(describe(*figure.picture()), std::vector<std::string>{"alpha 0.00..0.30 0->255"});
    figure.finishNow();
    EXPECT_FALSE(figure.isAppearing());
    // A fade-out makes the figure busy without counting as appearing. It ends invisible but still
    // at home, unlike disappear, which walks away.
    figure.fadeOut(0.3f);
    EXPECT_FALSE(figure.isAppearing());
    EXPECT_TRUE(figure.isBusy());
    runUntilIdle(figure);
    EXPECT_EQ(figure.picture()->mColor.mAlpha, 0);
    EXPECT_TRUE(figure.isAtHome());
    // Half the 40 × 20 picture.
    EXPECT_EQ(figure.pictureOffset(), Vec2f(20, 10));
}

TEST(Character, WithoutPictureEveryMotionActsOnNothing) {
    // With a null picture there is nothing to attach effectors to, so the figure is idle right
    // after appear and one update is enough to find it not busy. dim leaves it undimmed, and draw
    // is called even without a canvas.
    Character figure(graphic::ImagePtr(), 1.0f);
    figure.appear();
    EXPECT_TRUE(figure.isIdle());
    figure.update(0.01f);
    EXPECT_FALSE(figure.isBusy());
    figure.dim();
    figure.disappear();
    EXPECT_TRUE(figure.isAtHome()) << "counts as at home, so a walk-in ends at once";
    EXPECT_FALSE(figure.isDimmed());
    EXPECT_EQ(figure.pictureOffset(), Vec2f(0, 0));
    figure.draw(nullptr);
}

namespace {

// An animated figure on a game application: a still picture and one group of two "talk" and
// two idle animations, each "Anim" with two frames and a short effect chain.
class AnimatedCharacterTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // The vectors hold one value per pixel: 64 for 8 × 8 and 16 for 4 × 4. The different sizes
        // let a test tell the still picture from an animation frame.
        interface_test::writePng("figs/still.png", 8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFFu));
        interface_test::writePng("figs/a.png", 4, 4, std::vector<std::uint32_t>(16, 0xFF0000FFu));
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before a test loads it. Each effect chain lasts 0.05 s, five steps of 0.01, so
        // animations change often within a short run.
        std::ofstream("figs/walker.xml") << R"(<Still path="figs/still.png"/>
<Animations>
  <Group>
    <Anim context="talk" offset="1, 2"><frame path="figs/a.png"/><frame path="figs/missing.png"/><frame path="figs/a.png"/>
      <ComplexEffect><Effect name="alpha" start="0" end="0.05" from="255" to="255"/></ComplexEffect></Anim>
    <Anim context="talk"><frame path="figs/a.png"/><ComplexEffect><Effect name="alpha" start="0" end="0.05" from="255" to="255"/></ComplexEffect></Anim>
    <Anim><frame path="figs/a.png"/><ComplexEffect><Effect name="alpha" start="0" end="0.05" from="255" to="255"/></ComplexEffect></Anim>
    <Anim context=""><frame path="figs/a.png"/><ComplexEffect><Effect name="alpha" start="0" end="0.05" from="255" to="255"/></ComplexEffect></Anim>
  </Group>
</Animations>)";
        // A fixed seed makes the random picks the same in each run.
        platform::SRand(7);
    }

    // The points are set before reset, which puts the figure at the away point, and the speaker
    // flag after it, because reset clears the flag. The walk of 0.2 s takes 20 steps of 0.01.
    static void place(AnimatedCharacter& figure) {
        figure.mWalkTime = 0.2f;
        figure.mAwayPoint = Vec2f(600, 300);
        figure.mHomePoint = Vec2f(200, 300);
        figure.reset();
        figure.mSpeaker = true;
    }
};

} // namespace

TEST_F(AnimatedCharacterTest, LoadsStillAndGroups) {
    AnimatedCharacter figure("figs/walker.xml", 1.0f);
    ASSERT_NE(figure.picture(), nullptr);
    // 8 is the width of the still picture; the frames are 4 wide.
    EXPECT_EQ(figure.picture()->getWidth(), 8);
    ASSERT_EQ(figure.groups().size(), 1u);
    const auto& animations = figure.groups()[0]->mAnimations;
    ASSERT_EQ(animations.size(), 4u);
    EXPECT_EQ(animations[0]->mContext, "talk");
    EXPECT_EQ(animations[0]->mOffset, Vec2f(1, 2));
    EXPECT_EQ(animations[0]->mGraphic->getAnimation().getLength(), 2) << "the missing frame is skipped";
    EXPECT_EQ(animations[0]->mEffects.size(), 1u);
    EXPECT_EQ(animations[2]->mContext, "");

    // A file that does not exist leaves a figure without picture and groups, and starting to talk
    // and updating must still work on it.
    AnimatedCharacter broken("figs/none.xml", 1.0f);
    EXPECT_EQ(broken.picture(), nullptr);
    EXPECT_TRUE(broken.groups().empty());
    broken.startTalk(1.0f);
    broken.update(0.01f);
}

TEST_F(AnimatedCharacterTest, TalkStartsWhenTheWalkInEndsAndFallsBackToIdle) {
    AnimatedCharacter figure("figs/walker.xml", 1.0f);
    place(figure);
    ComplexAnimatedGroup& group = *figure.groups()[0];
    // The talk is asked for before the walk-in begins, so it has to wait: the figure is not
    // animating until it is no longer busy.
    figure.startTalk(0.0f);
    figure.appear();
    EXPECT_FALSE(figure.isAnimating()) << "appearing";
    const ComplexEffectAnimation* before = group.mCurrent;
    for (int i = 0; i < 5; ++i)
        figure.update(0.01f);
    EXPECT_EQ(group.mCurrent, before) << "no animation advances during the walk-in";

    // The walk ends: busy drops and the group restarts with a "talk" animation.
    for (int i = 0; i < 100 && figure.isBusy(); ++i)
        figure.update(0.01f);
    ASSERT_TRUE(figure.isAnimating());
    ASSERT_NE(group.mCurrent, nullptr);
    // The first pick is a "talk" one even with a duration of 0; the duration affects only the
    // picks after it.
    EXPECT_EQ(group.mCurrent->mContext, "talk");
    EXPECT_EQ(group.mTalkDuration, 0.0f);

    // With a talk duration of 0 every later pick is an idle one.
    std::vector<std::string> contexts;
    const ComplexEffectAnimation* last = group.mCurrent;
    for (int i = 0; i < 200; ++i) {
        figure.update(0.01f);
        // A pick shows as a changed pointer, or, when the same animation is chosen again, as an
        // effector that has run for one 0.01 step at most. The limit of 0.011 leaves room for
        // rounding, and the size check comes first because element 0 is read after it.
        if (group.mCurrent != last || (group.mCurrent && group.mCurrent->mGraphic->mEffectors.size() == 1 &&
                                       group.mCurrent->mGraphic->mEffectors[0]->mElapsed < 0.011f)) {
            last = group.mCurrent;
            if (last) contexts.push_back(last->mContext);
        }
    }
    // Without this check the loop below would pass on an empty list, with no pick ever seen.
    ASSERT_FALSE(contexts.empty());
    for (const std::string& context : contexts)
        EXPECT_EQ(context, "");
}

TEST_F(AnimatedCharacterTest, ModesPickTheirContexts) {
    AnimatedCharacter figure("figs/walker.xml", 1.0f);
    place(figure);
    figure.placeAtHome();
    ComplexAnimatedGroup& group = *figure.groups()[0];
    // Each kind has two animations and the picks are random, so a single right pick could be luck;
    // ten rounds in both modes make a wrong choice likely to show.
    for (int round = 0; round < 10; ++round) {
        figure.talkForever();
        ASSERT_NE(group.mCurrent, nullptr);
        EXPECT_EQ(group.mCurrent->mContext, "talk");
        EXPECT_EQ(group.mode(), ComplexAnimatedGroup::kTalk);
        figure.stopTalk();
        ASSERT_NE(group.mCurrent, nullptr);
        EXPECT_EQ(group.mCurrent->mContext, "");
    }
    // The animations stand at the figure's left-top plus their offsets.
    const Vec2f leftTop = figure.picture()->mLeftTop;
    EXPECT_EQ(group.mAnimations[0]->mGraphic->mLeftTop, Vec2f(leftTop.x + 1, leftTop.y + 2));

    // Timed talk: "talk" after an idle one while the duration runs.
    group.mTalkDuration = 5.0f;
    group.mElapsed = 0;
    group.setMode(ComplexAnimatedGroup::kTimedTalk);
    // Puts an idle animation in place by hand, with 5 s of talk ahead and none elapsed. chooseNext
    // must then record the empty context as the previous one and pick "talk".
    group.mCurrent = group.mAnimations[2].get();
    group.chooseNext();
    EXPECT_EQ(group.mPreviousContext, "");
    ASSERT_NE(group.mCurrent, nullptr);
    EXPECT_EQ(group.mCurrent->mContext, "talk");
}

// A "Group" without any "Anim" picks nothing in every mode (no modulo of 0) and draws nothing.
TEST_F(AnimatedCharacterTest, AnEmptyGroupPicksAndDrawsNothing) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText("<Group/>", "group.xml"));
    ComplexAnimatedGroup group(doc.child("Group"));
    auto canvas = interface_test::makeImage(20, 20, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    // The current animation stays null in all three modes, so update and draw have to cope with
    // that as well as chooseNext. The mode is traced because a failure would otherwise not say
    // which round it came from.
    for (const int mode :
         {ComplexAnimatedGroup::kTimedTalk, ComplexAnimatedGroup::kTalk, ComplexAnimatedGroup::kIdle}) {
        SCOPED_TRACE(mode);
        group.setMode(mode);
        group.restartTalk(mode == ComplexAnimatedGroup::kTimedTalk ? 0.0f : 1.0f);
        group.chooseNext();
        for (int i = 0; i < 10; ++i)
            group.update(0.01f);
        group.draw(&g);
        EXPECT_EQ(group.mCurrent, nullptr);
    }
    // The canvas began as opaque black, so an unchanged pixel in its middle shows that drawing
    // left no mark there.
    EXPECT_EQ(interface_test::pixelAt(*canvas, 10, 10), 0xFF000000u);
}
