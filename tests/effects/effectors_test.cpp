/*
 * Runs the concrete effectors against small graphics and checks the field or call each one
 * produces at chosen times. runTo attaches an effector on first use and then updates it directly,
 * so the graphic's own list is swept only when a test steps the graphic itself. Value effectors
 * are compared halfway and at the end; the sound, animation and particle ones are judged by what a
 * recorder or wrapper has seen. The wandering test depends on the shared random generator and
 * seeds it before the draws it predicts.
 */
#include "effects/effectors.h"

#include "effects/animated_image_graphic.h"
#include "effects/move_along_spline_effector.h"
#include "effects/natural_cubic_spline.h"
#include "effects/particle_effector.h"
#include "effects/particle_graphic.h"
#include "effects/particle_system.h"
#include "effects/particles_wrapper.h"
#include "effects/time_modifiers.h"
#include "game/base_app.h"
#include "platform/crt_random.h"
#include "tests/effects/effects_test_support.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using effects_test::SizedGraphic;
using graphic::EffectorPtr;
using graphic::modifiers::ModifierPtr;

namespace {

// A graphic that records the animation calls the effectors make.
class AnimationRecorder : public SizedGraphic {
public:
    AnimationRecorder() : SizedGraphic(10, 10) {}
    // The three overrides share one list, so a test sees the order of the calls as well as their
    // arguments.
    void setFrame(int frame) override { mCalls.push_back("frame " + std::to_string(frame)); }
    // Cuts the speed to a whole number, so a fraction would not show in the log.
    void setFps(float fps) override { mCalls.push_back("fps " + std::to_string(static_cast<int>(fps))); }
    void play() override { mCalls.push_back("play"); }
    std::vector<std::string> mCalls;
};

// Attaches the effector to the graphic and steps it to the elapsed time in one update.
void runTo(graphic::Graphic& target, const EffectorPtr& effector, float elapsed) {
    // Attaches on the first call only, so later calls with the same effector carry on from where
    // it stands.
    if (effector->mTarget != &target) target.addEffector(effector);
    // The given time is absolute: going from 0.5 to 1.5 passes a step of 1, so successive calls
    // have to give rising times. The update bypasses the graphic, which leaves a finished effector
    // in its list.
    effector->update(elapsed - effector->mElapsed);
}

} // namespace

TEST(AlphaEffectors, TruncateHalfwayAndWriteTheEndValue) {
    // Makers instead of ready objects, so that each row gets an effector that has not run yet.
    const std::vector<std::function<EffectorPtr()>> makers = {
        [] { return EffectorPtr(new graphic::AlphaEffector(0, 1, false, 0, 255)); },
        [] { return EffectorPtr(new graphic::AlphaEffectorEx(0, 1, false, 0, 255, 0)); },
    };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        SizedGraphic g(10, 10);
        const EffectorPtr e = makers[i]();
        runTo(g, e, 0.5f);
        EXPECT_EQ(g.mColor.mAlpha, 127); // 127.5 truncated
        runTo(g, e, 1.0f);
        EXPECT_EQ(g.mColor.mAlpha, 255);
        EXPECT_TRUE(e->isFinished());
        // A step of zero is enough for the graphic to drop an effector that has already finished.
        g.updateEffectors(0);
        EXPECT_TRUE(g.mEffectors.empty());
    }
}

// One value effector per row: the field it writes, read halfway through [0, 2] (q = 0.5 for
// the linear ones) and at the end.
TEST(ValueEffectors, WriteTheirFieldOverTheWindow) {
    struct Case {
        const char* name;
        std::function<EffectorPtr()> make;
        // Returns the fields as a list so that rows with one, two or four values share the same
        // loop.
        std::function<std::vector<float>(const graphic::Graphic&)> read;
        std::vector<float> half;
        std::vector<float> end;
    };
    const auto scales = [](const graphic::Graphic& g) { return std::vector<float>{g.mXScale, g.mYScale}; };
    const auto center = [](const graphic::Graphic& g) {
        return std::vector<float>{g.mCenter.x, g.mCenter.y};
    };
    const auto offset = [](const graphic::Graphic& g) {
        return std::vector<float>{g.mOffset.x, g.mOffset.y};
    };
    const auto color = [](const graphic::Graphic& g) {
        return std::vector<float>{static_cast<float>(g.mColor.mRed), static_cast<float>(g.mColor.mGreen),
                                  static_cast<float>(g.mColor.mBlue), static_cast<float>(g.mColor.mAlpha)};
    };
    const Case cases[] = {
        {"scale both axes",
         [] { return EffectorPtr(new graphic::ScaleEffector(0, 2, false, 1, 3)); },
         scales,
         {2, 2},
         {3, 3}},
        {"scale each axis",
         [] { return EffectorPtr(new graphic::ScaleAdvEffector(0, 2, false, 1, 2, false, 1, 0, false)); },
         scales,
         {1.5f, 0.5f},
         {2, 0}},
        {"move",
         [] {
             // Halfway is x = 10 + (30 - 10) / 2 = 20 and y = 20 + (60 - 20) / 2 = 40.
             return EffectorPtr(new graphic::MoveEffector(0, 2, false, {10, 20}, {30, 60}));
         },
         center,
         {20, 40},
         {30, 60}},
        {"offset",
         [] {
             return EffectorPtr(new graphic::OffsetEffector(0, 2, false, {0, 0}, {-8, 4}));
         },
         offset,
         {-4, 2},
         {-8, 4}},
        {"colorize truncates each channel",
         [] {
             // Halfway, red is 127.5 and becomes 127, and blue is 10.5 and becomes 10; rounding up
             // would give 128 and 11.
             return EffectorPtr(new graphic::ColorizeEffector(0, 2, false, Kit::Color(0, 255, 10, 255),
                                                              Kit::Color(255, 0, 11, 0)));
         },
         color,
         {127, 127, 10, 127},
         {255, 0, 11, 0}},
        {"rotate is normalised by the graphic",
         [] { return EffectorPtr(new graphic::RotateEffector(0, 2, false, -1, -3)); },
         [](const graphic::Graphic& g) { return std::vector<float>{g.mRotation}; },
         {-2 + graphic::kTwoPi},
         {-3 + graphic::kTwoPi}},
    };
    // The rotation row expects -2 + 2π and -3 + 2π, because the graphic brings a negative angle
    // into the positive range when it stores it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizedGraphic g(10, 10);
        const EffectorPtr e = c.make();
        runTo(g, e, 1.0f);
        const std::vector<float> half = c.read(g);
        // Stops the test on a length mismatch, since the loop below indexes both lists.
        ASSERT_EQ(half.size(), c.half.size());
        for (std::size_t i = 0; i < half.size(); ++i)
            EXPECT_FLOAT_EQ(half[i], c.half[i]) << i;
        // Goes well past the end at 2: time is clamped there, so the exact end value is expected
        // and not an extrapolated one.
        runTo(g, e, 5.0f);
        const std::vector<float> end = c.read(g);
        for (std::size_t i = 0; i < end.size(); ++i)
            EXPECT_FLOAT_EQ(end[i], c.end[i]) << i;
        EXPECT_TRUE(e->isFinished());
    }
}

TEST(ValueEffectors, ModifierShapesTheMoveButNotTheAlpha) {
    SizedGraphic g(10, 10);
    const EffectorPtr move(new graphic::MoveEffector(0, 2, false, {0, 0}, {100, 0},
                                                     ModifierPtr(new graphic::modifiers::FullArc)));
    // At a quarter of the time FullArc gives (1 - cos(π/4)) / 2, about 0.146, so x is about 14.6
    // where a linear move would be at 25.
    runTo(g, move, 0.5f);
    EXPECT_NEAR(g.mCenter.x, 100 * (1 - std::cos(3.1415927f * 0.25f)) / 2, 1e-3); // slow start
    runTo(g, move, 1.0f);
    EXPECT_FLOAT_EQ(g.mCenter.x, 50);
    runTo(g, move, 2.0f);
    EXPECT_FLOAT_EQ(g.mCenter.x, 100);
    EXPECT_TRUE(move->isFinished());
}

// Each temporary clone lives until the end of its statement, long enough for the field to be read
// through the raw pointer.
TEST(ValueEffectors, UnreadFlagsAreKeptByClone) {
    const graphic::AlphaEffector alpha(0, 1, false, 0, 255, 7);
    EXPECT_EQ(static_cast<graphic::AlphaEffector*>(alpha.clone().get())->mMode, 7);
    const graphic::AlphaEffectorEx alphaEx(0, 1, false, 0, 255, 3);
    EXPECT_EQ(static_cast<graphic::AlphaEffectorEx*>(alphaEx.clone().get())->mMode, 3);
    const graphic::ScaleEffector scale(0, 1, false, 1, 2, true);
    EXPECT_TRUE(static_cast<graphic::ScaleEffector*>(scale.clone().get())->mFlag);
    const graphic::RotateEffector rotate(0, 1, false, 0, 1, true);
    EXPECT_TRUE(static_cast<graphic::RotateEffector*>(rotate.clone().get())->mFlag);
    const graphic::ScaleAdvEffector scaleAdv(0, 1, false, 1, 2, true, 1, 2, false,
                                             ModifierPtr(new graphic::modifiers::SinExpand));
    const EffectorPtr copy = scaleAdv.clone();
    const auto* c = static_cast<graphic::ScaleAdvEffector*>(copy.get());
    // The two flags are given opposite values so that a mix-up of the axes is caught.
    EXPECT_TRUE(c->mXFlag);
    EXPECT_FALSE(c->mYFlag);
    EXPECT_EQ(c->mModifier, scaleAdv.mModifier);
    EXPECT_EQ(c->mXScale.mEnd, 2.0f);
}

TEST(RelativeMoveEffector, StartsWhereTheTargetIsWhenAttached) {
    const EffectorPtr e(new graphic::RelativeMoveEffector(0, 1, false, nullptr, {0, 0}, {0, -50}));
    SizedGraphic g(10, 10);
    g.setCenter(200, 300); // placed after the effector was made
    // The effector reads the centre when it is attached and writes its start position at once,
    // before a time step. That is why the graphic can be placed after the effector is made, but
    // must be placed before it is added.
    g.addEffector(e);
    EXPECT_FLOAT_EQ(g.mCenter.x, 200);
    EXPECT_FLOAT_EQ(g.mCenter.y, 300);
    e->update(0.5f);
    // Half of the way: 300 - 50 * 0.5 = 275.
    EXPECT_FLOAT_EQ(g.mCenter.y, 275);
    e->update(0.5f);
    EXPECT_FLOAT_EQ(g.mCenter.x, 200);
    EXPECT_FLOAT_EQ(g.mCenter.y, 250);
    // The offset is not part of the centre it starts from.
    SizedGraphic shifted(10, 10);
    shifted.setCenter(10, 10);
    shifted.setOffset(100, 100);
    const EffectorPtr again(new graphic::RelativeMoveEffector(0, 1, false, nullptr, {5, 0}, {5, 0}));
    shifted.addEffector(again);
    // 10 + 5 = 15; counting the offset of 100 as well would give 115.
    EXPECT_FLOAT_EQ(shifted.mCenter.x, 15);
}

TEST(RelativeRotateEffector, RecordsWhereItsTargetStandsAndRotates) {
    const graphic::RelativeRotateEffector defaults;
    EXPECT_EQ(defaults.mRotate.mStart, 0.0f);
    EXPECT_FALSE(defaults.mTimeRange.mForever);
    SizedGraphic g(10, 10);
    g.setCenter(40, 50);
    g.setOffset(1, 2);
    const EffectorPtr e(new graphic::RelativeRotateEffector(0, 1, false, 0, 2, {7, 8}));
    runTo(g, e, 0.5f);
    const auto* r = static_cast<graphic::RelativeRotateEffector*>(e.get());
    // Centre plus offset: (40 + 1, 50 + 2). Here the offset does count, unlike in
    // RelativeMoveEffector.
    EXPECT_EQ(r->mCenterPos, Vec2f(41, 52));
    EXPECT_FLOAT_EQ(g.mRotation, 1);
    const EffectorPtr copy = e->clone();
    EXPECT_EQ(static_cast<graphic::RelativeRotateEffector*>(copy.get())->mRotateCenter, Vec2f(7, 8));
}

TEST(AnchorEffector, ChangesTheAnchorOnlyAtStartAndEnd) {
    SizedGraphic g(10, 10);
    const EffectorPtr e(new graphic::AnchorEffector(0.5f, 1.5f, false, {5, 6}, {-5, -6}));
    runTo(g, e, 0.25f);
    EXPECT_EQ(g.mAnchor, Vec2f(0, 0));
    runTo(g, e, 0.5f);
    EXPECT_EQ(g.mAnchor, Vec2f(5, 6));
    // Three quarters of the way through, a blended x would be 5 - 10 * 0.75 = -2.5; the anchor
    // still holds its start value.
    runTo(g, e, 1.25f);
    EXPECT_EQ(g.mAnchor, Vec2f(5, 6));
    runTo(g, e, 1.5f);
    EXPECT_EQ(g.mAnchor, Vec2f(-5, -6));
    EXPECT_FLOAT_EQ(g.mCenter.x, 0); // written directly, placement untouched
}

TEST(AnimationEffector, SetsSpeedPlaysThenSetsTheFrameWhenItStarts) {
    AnimationRecorder recorder;
    const EffectorPtr e(new graphic::AnimationEffector(1, 2, false, 25, 3));
    runTo(recorder, e, 0.5f);
    EXPECT_TRUE(recorder.mCalls.empty());
    runTo(recorder, e, 1.5f);
    // A further step in the window and the finish add no calls, so the log stays at three entries.
    runTo(recorder, e, 2.0f);
    // The order is part of the check: play comes before the frame is set, so the chosen frame is
    // the last word on where the animation stands.
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string>{"fps 25", "play", "frame 3"}));

    // Fps 0 keeps the animation's own speed, and the animation still plays from the frame.
    graphic::AnimatedImageGraphic animated;
    for (int i = 0; i < 4; ++i)
        animated.mAnimation.addFrame(effects_test::makeImage(4, 4, 0xFF000000u + i));
    animated.mAnimation.mSequence = {0, 1, 2, 3};
    animated.mAnimation.setFps(10);
    // Stopped beforehand, so that a running animation afterwards can only come from the effector.
    animated.stop();
    runTo(animated, EffectorPtr(new graphic::AnimationEffector(0, 1, false, 0, 2)), 0.1f);
    EXPECT_FLOAT_EQ(animated.mAnimation.mFPS, 10);
    EXPECT_FALSE(animated.isStopped());
    EXPECT_EQ(animated.getCurrentFrame(), 2);
}

namespace {

class RecordingSounds : public AbstractSoundSystem {
public:
    void play(std::string id) override { mPlayed.push_back(std::move(id)); }
    std::vector<std::string> mPlayed;
};

} // namespace

TEST(SoundEffector, PlaysThroughTheApplicationsSystemWhenItStarts) {
    // Without an application object nothing plays and nothing fails.
    SizedGraphic g(10, 10);
    runTo(g, EffectorPtr(new graphic::SoundEffector(0, 1, false, "click")), 2);

    platform_test::TempFolder folder;
    // Locals are destroyed in reverse order, so the application goes first, then the change of
    // current folder, and the temporary folder last.
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    BaseApp app("", wiring);
    auto sounds = std::make_unique<RecordingSounds>();
    // Taken before the move, which leaves sounds empty. The pointer stays usable only as long as
    // app keeps the sound system.
    RecordingSounds* played = sounds.get();
    app.sfxSystem = std::move(sounds);

    const EffectorPtr e(new graphic::SoundEffector(0.5f, 1, false, "mahjong_deal"));
    runTo(g, e, 0.25f);
    EXPECT_TRUE(played->mPlayed.empty());
    runTo(g, e, 0.5f);
    runTo(g, e, 0.75f);
    runTo(g, e, 1.0f);
    // One entry, although the effector was stepped three times from its start to its end.
    EXPECT_EQ(played->mPlayed, (std::vector<std::string>{"mahjong_deal"}));
    EXPECT_EQ(static_cast<graphic::SoundEffector*>(e->clone().get())->mSound, "mahjong_deal");
}

TEST(FloatEffector, DefaultsKeepARectOfOnePixelAndASpeedAboveZero) {
    struct Case {
        const char* name;
        Kit::Rect rect;
        float speed;
        Kit::Rect wantRect;
        float wantSpeed;
    };
    // Width, height and speed are corrected one by one: the rectangle of -5 × 2 becomes 1 × 2 and
    // keeps its valid height. A size of 0 could not serve as the modulus when a target is drawn,
    // and at a speed of 0 no leg would ever be completed.
    const Case cases[] = {
        {"given", Kit::Rect(1, 2, 30, 40), 5, Kit::Rect(1, 2, 30, 40), 5},
        {"empty rect, zero speed", Kit::Rect(3, 4, 0, 0), 0, Kit::Rect(3, 4, 1, 1),
         graphic::FloatEffector::kDefaultSpeed},
        {"negative", Kit::Rect(0, 0, -5, 2), -1, Kit::Rect(0, 0, 1, 2),
         graphic::FloatEffector::kDefaultSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const graphic::FloatEffector e(0, 1, false, c.rect, c.speed);
        EXPECT_EQ(e.mRect, c.wantRect);
        EXPECT_EQ(e.mSpeed, c.wantSpeed);
    }
    // The default object is held to the same lower limits; its exact figures are left open.
    const graphic::FloatEffector defaults;
    EXPECT_GE(defaults.mRect.mWidth, 1);
    EXPECT_GE(defaults.mRect.mHeight, 1);
    EXPECT_GT(defaults.mSpeed, 0);
}

TEST(FloatEffector, WandersInsideItsRectAtConstantSpeed) {
    platform::SRand(7);
    // Repeats the draw by hand, x before y as the effector does it, then seeds again so that the
    // effector receives the same two numbers. The remainder gives x from 100 to 149 and y from 200
    // to 219.
    const int firstX = platform::Rand() % 50 + 100;
    const int firstY = platform::Rand() % 20 + 200;
    platform::SRand(7);

    SizedGraphic g(10, 10);
    const EffectorPtr e(new graphic::FloatEffector(0, 0, true, Kit::Rect(100, 200, 50, 20), 10));
    g.addEffector(e); // from (0, 0) the first leg is empty: a target is drawn at once
    const auto* f = static_cast<graphic::FloatEffector*>(e.get());
    EXPECT_EQ(f->mTargetPos, Vec2f(static_cast<float>(firstX), static_cast<float>(firstY)));
    EXPECT_EQ(g.mOffset, Vec2f(0, 0));
    // The first leg takes its distance divided by the speed of 10, so half of that time must bring
    // the offset halfway from (0, 0) to the target.
    const float legTime = Vec2f(static_cast<float>(firstX), static_cast<float>(firstY)).length() / 10;
    e->update(legTime / 2);
    EXPECT_NEAR(g.mOffset.x, firstX / 2.0f, 1e-3);
    EXPECT_NEAR(g.mOffset.y, firstY / 2.0f, 1e-3);
    // Simulates 1000 s. A leg between two points of the rectangle is under 53 long, so under 5.3 s
    // at speed 10, and many targets are drawn along the way.
    for (int i = 0; i < 2000; ++i) {
        e->update(0.5f);
        if (f->mOldPos == f->mTargetPos) continue;
        EXPECT_GE(f->mTargetPos.x, 100);
        EXPECT_LT(f->mTargetPos.x, 150);
        EXPECT_GE(f->mTargetPos.y, 200);
        EXPECT_LT(f->mTargetPos.y, 220);
    }
    EXPECT_FALSE(e->isFinished());
    // A rectangle emptied after construction is read as 1 × 1.
    graphic::FloatEffector emptied(0, 0, true, Kit::Rect(5, 5, 10, 10), 10);
    // Set after construction, when the constructor's correction no longer applies, so the update
    // itself has to cope with the zeros. A width read as 1 leaves x = 5 as the only target.
    emptied.mRect.mWidth = 0;
    emptied.mSpeed = 0;
    emptied.setTarget(&g);
    for (int i = 0; i < 50; ++i)
        emptied.update(1);
    EXPECT_GE(g.mOffset.x, 5);
}

namespace {

// A straight spline of length 250 along y = 10.
im::NaturalCubicSpline straightSpline() {
    // Evenly spaced points on one line make the arc length equal to the x coordinate, so a length
    // of 125 is simply the middle point.
    im::NaturalCubicSpline spline;
    spline.addPoint(0, 10, true, true);
    spline.addPoint(125, 10, true, true);
    spline.addPoint(250, 10, true, true);
    return spline;
}

} // namespace

TEST(MoveAlongSplineEffector, SpeedFormFinishesWhenItReachesTheEnd) {
    const im::NaturalCubicSpline spline = straightSpline();
    ASSERT_FLOAT_EQ(spline.getLength(), 250);
    SizedGraphic g(10, 10);
    // The end of -1 stands for the full length, as the final x of 250 shows. At 100 per second the
    // trip takes 250 / 100 = 2.5 s.
    const EffectorPtr e(new graphic::MoveAlongSplineEffector(spline, 0, -1, 100));
    g.addEffector(e);
    // Attaching alone already places the graphic at the start of the spline.
    EXPECT_FLOAT_EQ(g.mCenter.x, 0);
    EXPECT_FLOAT_EQ(g.mCenter.y, 10);
    int updates = 0;
    // The count limit keeps the test from hanging if the effector does not finish.
    while (!e->isFinished() && updates < 1000) {
        g.updateEffectors(0.01f);
        ++updates;
    }
    // One update of slack allows for the rounding error that builds up when 0.01 is added many
    // times.
    EXPECT_NEAR(updates, 250, 1); // 2.5 s of 0.01 s updates
    EXPECT_FLOAT_EQ(g.mCenter.x, 250);
    EXPECT_TRUE(g.mEffectors.empty());
    const auto* s = static_cast<graphic::MoveAlongSplineEffector*>(e.get());
    EXPECT_EQ(s->mArcCur, s->mArcEnd);
    EXPECT_FALSE(s->mStarted);
}

TEST(MoveAlongSplineEffector, TimedFormMovesCentreOffsetOrNothingByMode) {
    struct Case {
        int mode;
        Vec2f center;
        Vec2f offset;
    };
    const Case cases[] = {{1, {125, 10}, {0, 0}}, {2, {0, 0}, {125, 10}}, {3, {0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SizedGraphic g(10, 10);
        // Keeps the concrete type, because the mode and the arc fields are used directly. Neither
        // arc limit is a valid length: -5 becomes 0 and -1 becomes the full length.
        const boost::intrusive_ptr<graphic::MoveAlongSplineEffector> e(
            new graphic::MoveAlongSplineEffector(0, 2, false, nullptr, straightSpline(), -5, -1));
        EXPECT_EQ(e->mArcStart, 0.0f);
        EXPECT_FLOAT_EQ(e->mArcEnd, 250);
        // Set before runTo attaches the effector, so that no placement happens in another mode.
        e->mMode = c.mode;
        runTo(g, e, 1.0f);
        // Half of 2 s gives half of 250. The arc position advances in mode 3 too, although neither
        // centre nor offset is written.
        EXPECT_FLOAT_EQ(e->mArcCur, 125);
        EXPECT_NEAR(g.mCenter.x, c.center.x, 1e-3);
        EXPECT_NEAR(g.mCenter.y, c.center.y, 1e-3);
        EXPECT_NEAR(g.mOffset.x, c.offset.x, 1e-3);
        EXPECT_NEAR(g.mOffset.y, c.offset.y, 1e-3);
        runTo(g, e, 2.0f);
        EXPECT_TRUE(e->isFinished());
    }
}

TEST(Graphic, AbsoluteCenterAddsTheOffset) {
    SizedGraphic g(10, 10);
    g.setCenter(3, 4);
    g.setOffset(-1, 10);
    // 3 - 1 = 2 and 4 + 10 = 14.
    EXPECT_EQ(g.getAbsoluteCenter(), Vec2f(2, 14));
}

TEST(ParticleEffector, ActionsFromText) {
    // The match is by exact case, and text that is not recognised, such as "Start", falls back to
    // kNothing instead of failing.
    const std::pair<const char*, int> cases[] = {{"start", graphic::ParticleEffector::kStart},
                                                 {"stop", graphic::ParticleEffector::kStop},
                                                 {"Start", graphic::ParticleEffector::kNothing},
                                                 {"", graphic::ParticleEffector::kNothing}};
    for (const auto& [text, action] : cases)
        EXPECT_EQ(graphic::ParticleEffector::actionFromText(text), action) << text;
}

TEST(ParticleEffector, RestartsAtItsStartAndStopsWhenItFinishes) {
    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    // One square per update, living 0.05 s.
    std::ofstream("dots.ps")
        << "<System><ParticleEmitter><GeneralSettings name=\"dots\" maxParticles=\"5\""
           " timeForGenerate=\"0\" numGenerateParticle=\"1\" minLifeTime=\"0.05\""
           " maxLifeTime=\"0.05\"/><VisualParams partType=\"0\" startSize0=\"4\"/>"
           "<MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter></System>";
    // Keeps whatever loading prints out of the test's own output.
    testing::internal::CaptureStdout();
    graphic::ParticleGraphic g(ParticlesWrapperPtr(new ParticlesWrapper("dots.ps")));
    (void)testing::internal::GetCapturedStdout();
    ParticlesWrapper& wrapper = *g.getWrapper();
    // ASSERT here and below, because the next lines dereference the system and its first emitter.
    ASSERT_NE(wrapper.getSystem(), nullptr);
    ASSERT_EQ(wrapper.getSystem()->emitters().size(), 1u);
    // Makes a live particle before the stop, so that the zero count after the restart shows that
    // the system was cleared.
    g.update(0.01f);
    EXPECT_GT(wrapper.getSystem()->emitters()[0]->liveCount(), 0);
    wrapper.stop();

    const EffectorPtr e(new graphic::ParticleEffector(0.5f, 1, false, "start", "stop"));
    g.addEffector(e);
    // Attaching does not trigger the start action; that waits for the window to open at 0.5.
    EXPECT_TRUE(wrapper.isStopped());
    g.update(0.5f); // the wrapper first, then the effector starts
    EXPECT_FALSE(wrapper.isStopped());
    // Zero, because the wrapper had already had its update in this step when the effector
    // restarted it; the 0.5 s does not count towards the new run.
    EXPECT_EQ(wrapper.getElapsed(), 0.0f);
    EXPECT_EQ(wrapper.getSystem()->emitters()[0]->liveCount(), 0);
    g.update(0.01f);
    EXPECT_GT(wrapper.getSystem()->emitters()[0]->liveCount(), 0);
    // The effector's time is 0.5 + 0.01 + 0.6 = 1.11, past its end at 1, so it finishes and stops
    // the wrapper.
    g.update(0.6f);
    EXPECT_TRUE(wrapper.isStopped());
    EXPECT_TRUE(g.mEffectors.empty());

    // "nothing" at both ends leaves the wrapper as it is.
    g.addEffector(EffectorPtr(new graphic::ParticleEffector(0, 0.5f, false, "fade", "")));
    g.update(0.5f);
    EXPECT_TRUE(wrapper.isStopped());
    EXPECT_TRUE(g.mEffectors.empty());
}

TEST(ParticleEffector, OtherTargetsAreLeftAloneAndStillFinish) {
    SizedGraphic g(10, 10);
    g.setCenter(5, 6);
    // The target is a plain SizedGraphic, so the two actions have nothing to act on. The
    // effector's time must run on all the same, or it would stay in the graphic's list.
    const EffectorPtr e(new graphic::ParticleEffector(0, 1, false, "start", "stop"));
    g.addEffector(e);
    g.updateEffectors(0.5f);
    EXPECT_TRUE(e->mStarted);
    g.updateEffectors(0.5f);
    EXPECT_TRUE(e->isFinished());
    EXPECT_TRUE(g.mEffectors.empty());
    EXPECT_EQ(g.mCenter, Vec2f(5, 6));
    const EffectorPtr cloned = e->clone();
    EXPECT_EQ(static_cast<graphic::ParticleEffector*>(cloned.get())->mEnd, graphic::ParticleEffector::kStop);
}

namespace {

// Counts its start notifications.
class CountingBlink : public graphic::BlinkEffector {
public:
    using BlinkEffector::BlinkEffector;
    // Counts calls of the start hook, so a turn that went through the start again would raise the
    // number above one.
    void onStart() override { ++mStarts; }
    int mStarts = 0;
};

} // namespace

// The drag target's blink (0–0.5 s, 0 → 255), stepped by its graphic: up, down, up again,
// never finished, started once.
TEST(BlinkEffector, SwingsUpAndDownWithoutEnd) {
    SizedGraphic g(10, 10);
    boost::intrusive_ptr<CountingBlink> blink(new CountingBlink(0, 0.5f, false, 0, 255));
    g.addEffector(blink);
    // Alpha after each step of 0.125 s (steps exact in binary, so the ends are hit exactly).
    const std::vector<int> expected = {63, 127, 191, 255, 191, 127, 63, 0, 63, 127, 191, 255};
    // Twelve steps cover 1.5 s, which is three swings of 0.5 s. One step is a quarter of a swing:
    // 255 * 0.25 = 63.75 is truncated to 63.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        g.update(0.125f);
        EXPECT_EQ(g.mColor.mAlpha, expected[i]);
    }
    EXPECT_FALSE(blink->isFinished());
    EXPECT_EQ(blink->mStarts, 1);
    EXPECT_FALSE(blink->mDirection); // at 1.5 s it had just turned down again
    EXPECT_FLOAT_EQ(blink->mElapsed, 0.0f);
}

// A step longer than a whole swing (a stalled frame) shows the swing's end, never an alpha
// outside 0..255.
TEST(BlinkEffector, LongStepStaysWithinItsAlphaRange) {
    SizedGraphic g(10, 10);
    boost::intrusive_ptr<graphic::BlinkEffector> blink(new graphic::BlinkEffector(0, 0.5f, false, 0, 255));
    g.addEffector(blink);
    g.update(1.7f);
    EXPECT_EQ(g.mColor.mAlpha, 0); // turned down once; 1.2 s is past the 0.5 s window
    // The step after the stall must stay in range too; only the limits are fixed here, not the
    // value.
    g.update(0.1f);
    EXPECT_GE(g.mColor.mAlpha, 0);
    EXPECT_LE(g.mColor.mAlpha, 255);
}

TEST(BlinkEffector, WaitsForItsStartAppliesForeverAndClonesItsDirection) {
    {
        SizedGraphic g(10, 10);
        // 7 is neither 0 nor 100, so an early write of either end would show.
        g.mColor.mAlpha = 7;
        const EffectorPtr late(new graphic::BlinkEffector(0.5f, 1.0f, false, 0, 100));
        g.addEffector(late);
        g.update(0.25f);
        EXPECT_EQ(g.mColor.mAlpha, 7); // before the window nothing is written
        // Elapsed is 0.75, the middle of 0.5 to 1.0, which gives 100 * 0.5 = 50. Progress counts
        // from the window's start, not from 0.
        g.update(0.5f);
        EXPECT_EQ(g.mColor.mAlpha, 50);
    }
    {
        // Forever: applied on every step, never turned; past its window it holds the end.
        SizedGraphic g(10, 10);
        boost::intrusive_ptr<graphic::BlinkEffector> forever(
            new graphic::BlinkEffector(0, 1.0f, true, 0, 100));
        g.addEffector(forever);
        g.update(0.5f);
        EXPECT_EQ(g.mColor.mAlpha, 50);
        // Elapsed is now 1.5 in a window of 1.0. Unclamped linear progress would give 150, so the
        // blink has to limit it to reach exactly 100.
        g.update(1.0f);
        EXPECT_EQ(g.mColor.mAlpha, 100);
        EXPECT_TRUE(forever->mDirection);
    }
    {
        // The modifier shapes the swing; a clone keeps the window, alphas, time and direction.
        SizedGraphic g(10, 10);
        boost::intrusive_ptr<graphic::BlinkEffector> eased(
            new graphic::BlinkEffector(0, 1.0f, false, 0, 200, ModifierPtr(new graphic::modifiers::FullArc)));
        g.addEffector(eased);
        g.update(1.0f);  // turned down
        g.update(0.25f); // FullArc(0.25) = (1 − cos(π/4)) / 2
        // The swing runs downwards, hence the outer 1 minus the curve: 200 * (1 - 0.146) is about
        // 170.7 and is truncated to 170.
        EXPECT_EQ(g.mColor.mAlpha, static_cast<int>(200 * (1 - (1 - std::cos(3.1415927f * 0.25f)) / 2)));
        const EffectorPtr copy = eased->clone();
        const auto* blink = dynamic_cast<const graphic::BlinkEffector*>(copy.get());
        ASSERT_NE(blink, nullptr);
        EXPECT_FALSE(blink->mDirection);
        // Only 0.25, though 1.25 s have passed, because the turn took the full window of 1 s off
        // the elapsed time. The copy keeps its running state, whereas the clone of a composite
        // starts afresh.
        EXPECT_FLOAT_EQ(blink->mElapsed, 0.25f);
        EXPECT_FLOAT_EQ(blink->mTimeRange.mEnd, 1.0f);
        EXPECT_FLOAT_EQ(blink->mAlpha.mEnd, 200.0f);
        // The same curve object, not a copy of it: original and clone share it.
        EXPECT_EQ(blink->mModifier, eased->mModifier);
    }
}
