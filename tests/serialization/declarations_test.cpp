// The effector, modifier and graphic declarations: round trips in the three archive kinds,
// the loaded state that matters to play, element-name goldens and save-load-save identity.

#include "tests/serialization/archive_test_support.h"

#include "effects/particle_graphic.h"
#include "framework/app/kit_app_base.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "render/fonts/image_font.h"
#include "serialization/access.h"
#include "tests/framework/app_test_support.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/game_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <typeinfo>

using ser_test::Kind;
using ser_test::kKinds;
using namespace graphic;

namespace {

// The dynamic type of what a pointer points at; read through a reference, because typeid of an
// expression that calls a function (a smart pointer's operator*) draws a warning.
template <class Pointer> const std::type_info& dynamicType(const Pointer& pointer) {
    const auto& object = *pointer;
    return typeid(object);
}

modifiers::ModifierPtr sinExpand() {
    return modifiers::ModifierPtr(new modifiers::SinExpand);
}

// Builds three points, and the tests below rely on them: X values 10, 30, 50, Y values 20, 40, 10,
// granularity 7 and the closed flag. Only the last addPoint passes true as its third argument.
im::NaturalCubicSpline twoPointSpline() {
    im::NaturalCubicSpline spline;
    spline.setGranularity(7);
    spline.setClosed(true);
    spline.addPoint(10, 20, false, true);
    spline.addPoint(30, 40, false, true);
    spline.addPoint(50, 10, true, true);
    return spline;
}

// Every effector class with values off its defaults.
std::vector<std::pair<const char*, std::function<EffectorPtr()>>> effectorCases() {
    // Each entry is a factory, not a finished object, so each archive kind starts from a fresh
    // effector that no earlier pass has changed. The names only label failures; the identity test
    // at the end ignores them.
    return {
        {"Alpha", [] { return EffectorPtr(new AlphaEffector(0.5f, 2, false, 10, 200)); }},
        {"AlphaEx", [] { return EffectorPtr(new AlphaEffectorEx(0.25f, 3, true, 20, 100)); }},
        {"Rotate", [] { return EffectorPtr(new RotateEffector(0, 1.5f, false, 0.5f, 2.5f)); }},
        {"Scale", [] { return EffectorPtr(new ScaleEffector(1, 2, false, 0.5f, 1.5f)); }},
        {"RelRotate",
         [] {
             auto* e = new RelativeRotateEffector(0, 1, false, 1, 2, Vec2f(3, 4));
             e->mCenterPos = Vec2f(5, 6);
             return EffectorPtr(e);
         }},
        {"Anchor", [] { return EffectorPtr(new AnchorEffector(0, 1, false, Vec2f(1, 2), Vec2f(3, 4))); }},
        {"Float",
         [] {
             // All the numbers differ from each other here, so a load that put one member's value
             // into another would change the bytes of the second save.
             auto* e = new FloatEffector(0, 9, false, Kit::Rect(1, 2, 30, 40), 7);
             e->mCurPos = Vec2f(1, 1);
             e->mTargetPos = Vec2f(2, 3);
             e->mOldPos = Vec2f(4, 5);
             e->mLastTime = 0.75f;
             return EffectorPtr(e);
         }},
        {"Animation", [] { return EffectorPtr(new AnimationEffector(0, 1, false, 24, 5)); }},
        {"Sound", [] { return EffectorPtr(new SoundEffector(0.5f, 1, false, "no_such_sound")); }},
        {"Particle",
         [] {
             auto* e = new ParticleEffector(0, 1, false, "stop", "start");
             e->mEnd = 7;
             return EffectorPtr(e);
         }},
        {"Composite",
         [] {
             // A composite inside a composite makes the archive follow effector pointers two
             // levels down, and the move effector beside the inner one shows whether siblings of
             // different classes keep their order.
             auto* c = new CompositeEffector;
             c->mStartDelay = {0.5f, 1.5f, true};
             auto* inner = new CompositeEffector;
             inner->addChild(EffectorPtr(new AlphaEffector(0, 1, false, 0, 9)));
             c->addChild(EffectorPtr(inner));
             c->addChild(EffectorPtr(new MoveEffector(0, 2, false, {1, 2}, {3, 4})));
             return EffectorPtr(c);
         }},
        {"Move",
         [] { return EffectorPtr(new MoveEffector(0, 1, false, Vec2f(1, 2), Vec2f(3, 4), sinExpand())); }},
        {"Offset", [] { return EffectorPtr(new OffsetEffector(0, 1, false, Vec2f(-1, 2), Vec2f(3, -4))); }},
        {"ScaleAdv",
         [] {
             return EffectorPtr(new ScaleAdvEffector(0, 1, false, 1, 2, false, 3, 4, false, sinExpand()));
         }},
        {"Colorize",
         [] {
             return EffectorPtr(
                 new ColorizeEffector(0, 1, false, Kit::Color(1, 2, 3, 4), Kit::Color(5, 6, 7, 8)));
         }},
        {"Spline",
         [] {
             auto* e = new MoveAlongSplineEffector(0, 2, false, {}, twoPointSpline(), 1, 5);
             e->mArcCur = 2;
             e->mArcSpeed = 0.5f;
             e->mMode = 2;
             return EffectorPtr(e);
         }},
        {"RelMove",
         [] {
             // mStart and mEnd differ from the points (1, 2) and (3, 4) given to the constructor,
             // so values rebuilt from those points instead of read from the archive would show.
             auto* e = new RelativeMoveEffector(0, 1, false, {}, Vec2f(1, 2), Vec2f(3, 4));
             e->mStart = Vec2f(10, 20);
             e->mEnd = Vec2f(30, 40);
             return EffectorPtr(e);
         }},
        {"Blink",
         [] {
             auto* e = new BlinkEffector(0, 1, false, 0, 255);
             e->mDirection = false;
             return EffectorPtr(e);
         }},
        {"MegaScale",
         [] {
             auto* e = new MegaScaleEffector(1, 2, 0.5f);
             e->mRising = false;
             return EffectorPtr(e);
         }},
    };
}

// Saves through the pointer, so the archive has to record the dynamic type, and loads into a null
// pointer, so loading itself creates the object. The result is a new effector, and changing it
// leaves the saved one alone.
EffectorPtr roundTrip(Kind kind, const EffectorPtr& saved) {
    EffectorPtr loaded;
    ser_test::load(kind, ser_test::save(kind, saved), loaded);
    return loaded;
}

} // namespace

// Nineteen factories times three kinds give 57 round trips. Only the base members are compared one
// by one; the rest is covered by saving the loaded object again and comparing bytes.
TEST(Effectors, EveryClassRoundTripsInEveryKind) {
    for (const auto& [name, make] : effectorCases()) {
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(name) + " " + ser_test::kindName(kind));
            const EffectorPtr saved = make();
            // The factories leave the base's progress as constructed, so it is set here. 0.3 has
            // no exact binary form, so the exact comparison below holds only if the xml and text
            // archives write enough digits to restore the same float.
            saved->mElapsed = 0.3f;
            saved->mStarted = true;
            const std::string data = ser_test::save(kind, saved);
            EffectorPtr loaded;
            ser_test::load(kind, data, loaded);
            // Fatal, because the checks after it dereference the pointer.
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(dynamicType(loaded), dynamicType(saved));
            // Loading must leave just the reference held by loaded; one too many would keep the
            // object alive after the pointer is gone.
            EXPECT_EQ(loaded->use_count(), 1);
            EXPECT_EQ(loaded->mTarget, nullptr); // loaded on its own: no target
            EXPECT_EQ(loaded->mElapsed, 0.3f);
            EXPECT_TRUE(loaded->mStarted);
            // Every declared member: the loaded object writes the same archive again.
            EXPECT_EQ(ser_test::save(kind, loaded), data);
        }
    }
}

TEST(Effectors, ValuesThatMatterAfterLoading) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The Forever flag of a value range and of the window are kept, with their bounds.
        auto alpha = roundTrip(kind, EffectorPtr(new AlphaEffector(1, 4, true, 10, 20)));
        // The true given to the constructor is the window's flag, not this one. The range's own
        // flag is set on an effector that was already loaded once, so the bounds 10 and 20 checked
        // below have passed through two round trips.
        static_cast<AlphaEffector&>(*alpha).mAlpha.mForever = true;
        const EffectorPtr alphaBack = roundTrip(kind, alpha);
        auto& a = static_cast<AlphaEffector&>(*alphaBack);
        EXPECT_EQ(a.mAlpha.mStart, 10);
        EXPECT_EQ(a.mAlpha.mEnd, 20);
        EXPECT_TRUE(a.mAlpha.mForever);
        EXPECT_EQ(a.mTimeRange.mStart, 1);
        EXPECT_EQ(a.mTimeRange.mEnd, 4);
        EXPECT_TRUE(a.mTimeRange.mForever);

        auto particle = roundTrip(kind, EffectorPtr(new ParticleEffector(0, 1, false, "x", "y")));
        static_cast<ParticleEffector&>(*particle).mEnd = 7;
        auto loadedParticle = roundTrip(kind, particle);
        EXPECT_EQ(static_cast<ParticleEffector&>(*loadedParticle).mEnd, 7);
        ParticleGraphic particles(nullptr);
        // An effector loaded on its own has no target, so update needs one assigned first. The
        // window is 0 to 1, so a step of 2 passes its end and the effector must turn inactive.
        loadedParticle->mTarget = &particles;
        loadedParticle->update(2); // finishes; an unknown action leaves the system alone
        EXPECT_FALSE(loadedParticle->mActive);

        auto spline = roundTrip(
            kind, EffectorPtr(new MoveAlongSplineEffector(0, 1, false, {}, twoPointSpline(), 0, 1)));
        auto& s = static_cast<MoveAlongSplineEffector&>(*spline).mSpline;
        EXPECT_EQ(quendal::ser::Access::xs(s), (std::vector<float>{10, 30, 50}));
        EXPECT_EQ(quendal::ser::Access::ys(s), (std::vector<float>{20, 40, 10}));
        EXPECT_EQ(s.getGranularity(), 7);
        EXPECT_TRUE(s.isClosed());
        // Compared with a freshly built spline: the loaded one must yield the same curve, not just
        // the same control points and settings.
        EXPECT_EQ(s.getSamples(), twoPointSpline().getSamples());

        const EffectorPtr animBack = roundTrip(kind, EffectorPtr(new AnimationEffector(0, 1, false, 24, 5)));
        auto& anim = static_cast<AnimationEffector&>(*animBack);
        EXPECT_EQ(anim.mFPS, 24);
        // The constructor was given 5 as its last argument, yet mStartFrame is expected to be 0
        // after loading, while the 24 for mFPS is kept.
        EXPECT_EQ(anim.mStartFrame, 0);
    }
}

namespace {

// Notes each id instead of playing it, so a sound effector that runs its start step leaves an
// entry in mPlayed.
class RecordingSounds : public AbstractSoundSystem {
public:
    void play(std::string id) override { mPlayed.push_back(std::move(id)); }
    std::vector<std::string> mPlayed;
};

} // namespace

TEST(Effectors, ARunningEffectorResumesWithoutItsStartStepAndAFinishedOneStaysFinished) {
    // The order of these locals matters: inFolder takes its path from folder, and destruction runs
    // backwards, so app goes first, then inFolder, then folder.
    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    BaseApp app("", wiring);
    auto sounds = std::make_unique<RecordingSounds>();
    // Moving the unique_ptr hands over ownership without moving the object, so this pointer stays
    // valid for as long as the app keeps the sound system.
    RecordingSounds* played = sounds.get();
    app.sfxSystem = std::move(sounds);

    const EffectorPtr running(new SoundEffector(0, 2, false, "click"));
    // Halfway through the window 0 to 2 and already started. The later step of 0.5 would bring it
    // to 1.5, still inside the window, so an update that repeated the start step would be heard as
    // a "click" entry.
    running->mElapsed = 1;
    running->mStarted = true;
    const EffectorPtr finished(new SoundEffector(0, 2, false, "click"));
    // Elapsed equals the window's end and the effector is inactive. mStarted is left as
    // constructed, so it is the stored mActive that has to keep the loaded copy from starting.
    finished->mElapsed = 2;
    finished->mActive = false;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        EffectorPtr a = roundTrip(kind, running);
        EXPECT_TRUE(a->mActive);
        EXPECT_TRUE(a->mStarted);
        EXPECT_EQ(a->mElapsed, 1);
        a->update(0.5f);
        EffectorPtr b = roundTrip(kind, finished);
        EXPECT_FALSE(b->mActive);
        b->update(0.5f);
        EXPECT_FALSE(b->mActive);
    }
    // One check after the loop covers both effectors in all three kinds, since the recorder is
    // shared and never cleared.
    EXPECT_TRUE(played->mPlayed.empty());
}

TEST(Effectors, DefaultConstructionsSaveNoNaNAndReadBackToTheSameBytes) {
    // Default construction is used throughout except for MegaScaleEffector, which gets three
    // zeros. A member left unset by a constructor could hold any bit pattern, and the checks below
    // look for what that would do to an archive.
    const std::vector<EffectorPtr> defaults{
        EffectorPtr(new AlphaEffector),
        EffectorPtr(new AlphaEffectorEx),
        EffectorPtr(new RotateEffector),
        EffectorPtr(new ScaleEffector),
        EffectorPtr(new RelativeRotateEffector),
        EffectorPtr(new AnchorEffector),
        EffectorPtr(new FloatEffector),
        EffectorPtr(new AnimationEffector),
        EffectorPtr(new SoundEffector),
        EffectorPtr(new ParticleEffector),
        EffectorPtr(new CompositeEffector),
        EffectorPtr(new MoveEffector),
        EffectorPtr(new OffsetEffector),
        EffectorPtr(new ScaleAdvEffector),
        EffectorPtr(new ColorizeEffector),
        EffectorPtr(new MoveAlongSplineEffector),
        EffectorPtr(new RelativeMoveEffector),
        EffectorPtr(new BlinkEffector),
        EffectorPtr(new MegaScaleEffector(0, 0, 0)),
    };
    for (const EffectorPtr& e : defaults) {
        SCOPED_TRACE(dynamicType(e).name());
        const std::string text = ser_test::save(Kind::Text, e);
        // Stream output spells a NaN as letters, and stream input does not read those letters back
        // as a number. The text form is searched because a binary archive would hold only the raw
        // bits.
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        for (Kind kind : kKinds) {
            const std::string data = ser_test::save(kind, e);
            EXPECT_EQ(ser_test::save(kind, roundTrip(kind, e)), data);
        }
    }
}

TEST(Graphics, EffectorsComeBackInOrderAimedAtTheGraphicWithoutTheirTargetStep) {
    const GraphicPtr saved(new AnimatedImageGraphic);
    saved->mCenter = Vec2f(100, 100);
    saved->mLeftTop = Vec2f(-7, 3); // disagrees with size and scale: kept as stored
    auto* composite = new CompositeEffector;
    auto* inner = new CompositeEffector;
    // Start and end are the same point, so the centre must land on (50, 60) whatever the elapsed
    // time. The alpha range 100 to 100 below works the same way, which lets the test check exact
    // results after a single step.
    inner->addChild(EffectorPtr(new MoveEffector(0, 1, false, Vec2f(50, 60), Vec2f(50, 60))));
    composite->addChild(EffectorPtr(inner));
    composite->mEffectors.push_back(EffectorPtr(new AlphaEffector(0, 1, false, 100, 100)));
    // The window opens at 5, as does the one of relRotate, so the update of 0.5 below does not
    // reach either and the centre is moved by the composite alone. mStart, mEnd and mCenterPos get
    // values of their own, which would be lost if loading ran the step that normally follows a new
    // target.
    auto* relMove = new RelativeMoveEffector(5, 6, false, {}, Vec2f(1, 2), Vec2f(3, 4));
    relMove->mStart = Vec2f(11, 12);
    relMove->mEnd = Vec2f(13, 14);
    auto* relRotate = new RelativeRotateEffector(5, 6, false, 0, 1);
    relRotate->mCenterPos = Vec2f(21, 22);
    // Put straight into the list, so the targets checked after loading have to come from the load
    // itself.
    saved->mEffectors = {EffectorPtr(composite), EffectorPtr(relMove), EffectorPtr(relRotate)};

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        GraphicPtr g;
        ser_test::load(kind, ser_test::save(kind, saved), g);
        ASSERT_EQ(g->mEffectors.size(), 3u);
        EXPECT_EQ(dynamicType(g->mEffectors[0]), typeid(CompositeEffector));
        EXPECT_EQ(dynamicType(g->mEffectors[1]), typeid(RelativeMoveEffector));
        EXPECT_EQ(dynamicType(g->mEffectors[2]), typeid(RelativeRotateEffector));
        for (const EffectorPtr& e : g->mEffectors) {
            EXPECT_EQ(e->mTarget, g.get());
            // The graphic's list must be the only owner; being aimed at the graphic adds no
            // reference to the effector.
            EXPECT_EQ(e->use_count(), 1);
        }
        EXPECT_EQ(g->mCenter, Vec2f(100, 100));
        EXPECT_EQ(g->mLeftTop, Vec2f(-7, 3));
        auto& m = static_cast<RelativeMoveEffector&>(*g->mEffectors[1]);
        EXPECT_EQ(m.mStart, Vec2f(11, 12));
        EXPECT_EQ(m.mEnd, Vec2f(13, 14));
        EXPECT_EQ(static_cast<RelativeRotateEffector&>(*g->mEffectors[2]).mCenterPos, Vec2f(21, 22));
        // Nested children are aimed too: the first update moves and fades the graphic.
        auto& c = static_cast<CompositeEffector&>(*g->mEffectors[0]);
        EXPECT_EQ(c.mEffectors[0]->mTarget, g.get());
        EXPECT_EQ(static_cast<CompositeEffector&>(*c.mEffectors[0]).mEffectors[0]->mTarget, g.get());
        // Lies inside both children's windows of 0 to 1, so one step is enough to show that each
        // has a working target, at both levels of nesting.
        g->update(0.5f);
        EXPECT_EQ(g->mCenter, Vec2f(50, 60));
        EXPECT_EQ(g->mColor.mAlpha, 100);
    }
}

TEST(Graphics, ImagesChildrenAndFramesAreNotWritten) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        auto* image = new ImageGraphic;
        // A plain member that must survive, to set against the image that must not.
        image->mXScale = 2;
        auto* meta = new MetaGraphic;
        // The image is both a child of meta and an entry of its own in saved. After loading, the
        // entry is back with its scale while meta's child list is empty.
        meta->mChildren.push_back(image);
        auto* animated = new AnimatedImageGraphic;
        animated->mAnimation.mSequence = {0, 3, 9};
        animated->mAnimation.mFlags = FrameAnimation::kLoop | FrameAnimation::kPingPong;
        animated->mAnimation.mCurFrame = 2;
        animated->mAnimation.mPrevFrame = 1;
        animated->mAnimation.mFPS = 24;
        animated->mAnimation.mHold = 0.25f;
        // From here the list owns the objects; the raw pointers above stay usable because it lives
        // until the end of the loop body, after the comparisons with animated.
        const std::vector<GraphicPtr> saved{GraphicPtr(image), GraphicPtr(new SharedImageGraphic),
                                            GraphicPtr(meta), GraphicPtr(animated),
                                            GraphicPtr(new Rope(std::string()))};
        std::vector<GraphicPtr> loaded;
        ser_test::load(kind, ser_test::save(kind, saved), loaded);
        ASSERT_EQ(loaded.size(), 5u);
        EXPECT_FALSE(loaded[0]->hasImage());
        EXPECT_EQ(loaded[0]->mXScale, 2);
        EXPECT_FALSE(loaded[1]->hasImage());
        EXPECT_TRUE(static_cast<MetaGraphic&>(*loaded[2]).mChildren.empty());
        const FrameAnimation& a = static_cast<AnimatedImageGraphic&>(*loaded[3]).mAnimation;
        EXPECT_EQ(a.mSequence, animated->mAnimation.mSequence);
        EXPECT_EQ(a.mFlags, animated->mAnimation.mFlags);
        EXPECT_EQ(a.mCurFrame, 2);
        EXPECT_EQ(a.mPrevFrame, 1);
        EXPECT_EQ(a.mHold, 0.25f);
        // Only mFPS was set above, to 24, so loading has to work out the matching delay of 1/24
        // second itself.
        EXPECT_FLOAT_EQ(a.mFrameDelay, 1.0f / 24);
        EXPECT_TRUE(a.mFrames.empty());
        // The sequence names frames the list lacks: nothing is drawn or indexed past either list.
        EXPECT_EQ(a.currentFrame(), nullptr);
        // With no frames in the list, a whole second of playing must pass without an index into
        // it.
        loaded[3]->update(1);
        const auto& rope = static_cast<Rope&>(*loaded[4]);
        EXPECT_EQ(rope.mStartWidth, 4.0f);
        EXPECT_EQ(rope.mEndWidth, 4.0f);
        EXPECT_EQ(rope.mHitRadius, 20.0f);
    }
}

namespace {

// An initialised application on a copy of the sample data: its font table names fonts.
class TextGraphics : public kit_test::HeadlessAppTest {};

} // namespace

TEST(Graphics, ALoadedAnimationOutsideItsListsAndBelowTheFpsFloorIsSafe) {
    AnimatedImageGraphic saved;
    FrameAnimation& a = saved.mAnimation;
    a.mSequence = {4, -1};
    // The largest 32-bit int, so a plain increment would overflow. mPrevFrame lies at the other
    // end, and the sequence names frames 4 and -1, neither of which exists in an empty frame list.
    a.mCurFrame = 2147483647;
    a.mPrevFrame = -2147483647;
    // Taken at its word this would mean 1 / 0.0005 = 2000 seconds a frame. The check below expects
    // the delay to stay at 1/12 instead.
    a.mFPS = 0.0005f;
    a.mFlags |= FrameAnimation::kPlaying;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        GraphicPtr loaded;
        // The pointer takes ownership and deletes its object, so each pass wraps a heap copy and
        // never the local saved.
        ser_test::load(kind, ser_test::save(kind, GraphicPtr(new AnimatedImageGraphic(saved))), loaded);
        auto& g = static_cast<AnimatedImageGraphic&>(*loaded);
        EXPECT_FLOAT_EQ(g.mAnimation.mFrameDelay, 1.0f / 12); // the frame time stays as it was
        EXPECT_EQ(g.mAnimation.mCurFrame, 2147483647);
        // Twenty steps of 0.5 make 10 seconds, which is 120 frame times at 1/12 second, so
        // advancing gets many chances to leave the lists. The stored frame number is kept as
        // loaded before this loop, not corrected by the load.
        for (int i = 0; i < 20; ++i) {
            g.update(0.5f);
            EXPECT_FALSE(g.hitTest(0, 0, true, 0));
            EXPECT_EQ(g.mAnimation.currentFrame(), nullptr);
        }
    }
}

// A text's font name is read by the binary archive's bounded string reader, as every declared
// string is: a forged length is refused before anything is allocated, and the text keeps the
// font it had.
TEST_F(TextGraphics, AForgedFontNameLengthInABinaryArchiveIsRefused) {
    // The data has to be in the current folder before Init, since getFont below depends on the
    // fonts that the application knows by then.
    test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
    AppWiring wiring;
    BaseApp app("", wiring);
    app.Init();
    const std::string fontName = "fonts/Windsor15.txt";
    Kit::ImageFont* registered = app.getFont(fontName);
    ASSERT_NE(registered, nullptr);
    // The text gets its own copy, so the registered font stays with the application. The copy is
    // still saved under the registered name, which the search for fontName below confirms.
    ScaledImageText saved(new Kit::ImageFont(*registered));
    saved.setText("Hello");
    std::string data = ser_test::save(Kind::Binary, saved);
    // The stored name, with its length in the eight bytes before it.
    const std::size_t at = data.find(fontName);
    ASSERT_NE(at, std::string::npos);
    // at is unsigned, so without this check the subtraction below could wrap round and read
    // outside the data.
    ASSERT_GE(at, sizeof(std::size_t));
    std::size_t length = 0;
    std::memcpy(&length, data.data() + at - sizeof length, sizeof length);
    // Proves that these eight bytes really are the name's length, 19, before the loop overwrites
    // them; otherwise the test would damage something else and could pass for the wrong reason.
    ASSERT_EQ(length, fontName.size());
    // Two sizes of lie: 2^40 bytes, more than an ordinary machine can provide, and 1,048,577, one
    // more than 2^20, which a plain allocation would grant. The shift by 40 needs a 64-bit size_t,
    // as does the eight-byte length.
    for (const std::size_t forged : {std::size_t{1} << 40, (std::size_t{1} << 20) + 1}) {
        SCOPED_TRACE(forged);
        std::string damaged = data;
        std::memcpy(damaged.data() + at - sizeof forged, &forged, sizeof forged);
        ScaledImageText loaded;
        try {
            ser_test::load(Kind::Binary, damaged, loaded);
            // Reached only when load throws nothing. It records the failure without leaving the
            // function, so the font check after the handlers still runs.
            ADD_FAILURE() << "loaded";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::input_stream_error);
        }
        EXPECT_EQ(loaded.mFont, nullptr);
    }
    // saved is a local that outlives the Shutdown call, so it has to let go of its resources while
    // the application is still up.
    saved.releaseResources();
    app.Shutdown();
}

TEST_F(TextGraphics, ATextKeepsItsFontByNameAndRendersAgain) {
    test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
    AppWiring wiring;
    BaseApp app("", wiring);
    app.Init();
    const std::string fontName = "fonts/Windsor15.txt";
    Kit::ImageFont* registered = app.getFont(fontName);
    ASSERT_NE(registered, nullptr);
    // The table must work both ways, font to name for saving and name to font for loading; if it
    // did not, the failures below would say nothing about the archives.
    ASSERT_EQ(app.getFontName(registered), fontName);

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        auto* plain = new ScaledImageText(new Kit::ImageFont(*registered));
        plain->setText("Hello");
        auto* multi = new ScaledMultilineImageText(new Kit::ImageFont(*registered));
        multi->mAlign = 1;
        multi->mLineSpacing = 3;
        multi->mColorize = true;
        multi->setText("Two words");
        // With no name to store, its Font element is empty, and the loaded text is expected to
        // have neither font nor image.
        auto* orphan = new ScaledImageText(new Kit::ImageFont); // not in the font table
        orphan->setText("x");
        const std::vector<GraphicPtr> saved{GraphicPtr(plain), GraphicPtr(multi), GraphicPtr(orphan)};
        const std::string data = ser_test::save(kind, saved);
        // Only xml has tags to search for; the other kinds are covered by the checks on the loaded
        // objects.
        if (kind == Kind::Xml) {
            EXPECT_NE(data.find("<Font>" + fontName + "</Font>"), std::string::npos);
            EXPECT_NE(data.find("<Font></Font>"), std::string::npos);
        }

        std::vector<GraphicPtr> loaded;
        ser_test::load(kind, data, loaded);
        auto& p = static_cast<ScaledImageText&>(*loaded[0]);
        ASSERT_NE(p.mFont, nullptr);
        // The loaded text must have a font object of its own, not a pointer to the one used by the
        // saved text.
        EXPECT_NE(p.mFont, plain->mFont);
        // The archive gives a font name, not an image, so having an image again means the text was
        // rendered while loading. The equal mOWidth shows that the same words in the same font
        // came out equally wide.
        EXPECT_TRUE(p.hasImage());
        EXPECT_EQ(p.mOWidth, plain->mOWidth);
        auto& m = static_cast<ScaledMultilineImageText&>(*loaded[1]);
        EXPECT_TRUE(m.hasImage());
        EXPECT_EQ(m.mRect, multi->mRect);
        EXPECT_EQ(m.mAlign, 1);
        EXPECT_EQ(m.mLineSpacing, 3);
        EXPECT_TRUE(m.mColorize);
        auto& o = static_cast<ScaledImageText&>(*loaded[2]);
        EXPECT_EQ(o.mFont, nullptr);
        EXPECT_FALSE(o.hasImage());
        // Both lists end with this pass, and their objects release what they hold here, before
        // they are destroyed and well before Shutdown.
        for (const GraphicPtr& g : saved)
            g->releaseResources();
        for (const GraphicPtr& g : loaded)
            g->releaseResources();
    }
    app.Shutdown();
}

TEST(Goldens, ElementNames) {
    // Xml loading expects the same element names in the same order, so a change to these goldens
    // means that xml saved earlier no longer loads. Saved by value, the effector's base part sits
    // in an element of its own, Effector.
    const std::string alpha =
        ser_test::elementNames(ser_test::save(Kind::Xml, AlphaEffector(0, 1, false, 0, 1)));
    EXPECT_EQ(
        alpha,
        "boost_serialization Item Effector TimeRange Start End Forever Elapsed Active Started Alpha Start "
        "End Forever");

    Graphic graphic;
    // Held by pointer, this plain Effector appears as intrusive_ptr inside item, with TimeRange
    // directly below it and no Effector element, unlike the alpha golden above.
    graphic.mEffectors.push_back(EffectorPtr(new Effector));
    EXPECT_EQ(
        ser_test::elementNames(ser_test::save(Kind::Xml, graphic)),
        "boost_serialization Item Center X Y LeftTop X Y Offset X Y Anchor X Y Color R G B A XScale YScale "
        "Rotation Effectors count item_version item intrusive_ptr TimeRange Start End Forever Elapsed Active "
        "Started");

    // Three items for three points. The samples have no element, so a loaded spline must work them
    // out from what is listed here.
    EXPECT_EQ(
        ser_test::elementNames(ser_test::save(Kind::Xml, twoPointSpline())),
        "boost_serialization Item Closed Granularity Points count item_version item X Y item X Y item X Y");
}

TEST(Goldens, AFloatEffectorsTextAndBinaryForms) {
    // Each value from 1 to 12 is used once, so its place in the output tells which member was
    // written there. The 5 passed last to the constructor comes at the very end, after the 12 of
    // mLastTime.
    FloatEffector e(0, 1, false, Kit::Rect(1, 2, 3, 4), 5);
    e.mCurPos = Vec2f(6, 7);
    e.mTargetPos = Vec2f(8, 9);
    e.mOldPos = Vec2f(10, 11);
    e.mLastTime = 12;
    // After the base: four ints, six floats, two floats.
    const std::string text = ser_test::save(Kind::Text, e);
    // The leading space keeps the 1 from matching the tail of a longer number. Floats are expected
    // with nine digits after the point, enough to restore the same float.
    EXPECT_NE(
        text.find(" 1 2 3 4 6.000000000e+00 7.000000000e+00 8.000000000e+00 9.000000000e+00 1.000000000e+01 "
                  "1.100000000e+01 1.200000000e+01 5.000000000e+00"),
        std::string::npos)
        << text;
    const std::string binary = ser_test::save(Kind::Binary, e);
    const std::int32_t ints[] = {1, 2, 3, 4};
    const float floats[] = {6, 7, 8, 9, 10, 11, 12, 5};
    // Keeps tail from pointing before the start of the string when the archive is too short.
    ASSERT_GE(binary.size(), sizeof ints + sizeof floats);
    // Four ints and eight floats of four bytes each make 48 bytes, and they must be the last ones
    // in the archive. memcmp compares them with the values in memory, so the archive has to hold
    // them in the machine's own byte order.
    const char* tail = binary.data() + binary.size() - sizeof ints - sizeof floats;
    EXPECT_EQ(std::memcmp(tail, ints, sizeof ints), 0);
    EXPECT_EQ(std::memcmp(tail + sizeof ints, floats, sizeof floats), 0);
}

TEST(Identity, SaveLoadSaveIsByteIdenticalForAGraphicHoldingEveryEffectorKind) {
    const GraphicPtr g(new AnimatedImageGraphic);
    // One modifier is held by both effectors added last, so the loaded graphic must reproduce that
    // sharing in whatever way the first save recorded it.
    const modifiers::ModifierPtr shared(new modifiers::InvFullArc);
    // With the two added after the loop, the graphic holds 21 effectors in a single archive, so
    // class records and object numbering must also agree across them, which separate round trips
    // cannot show.
    for (const auto& entry : effectorCases())
        g->mEffectors.push_back(entry.second());
    g->mEffectors.push_back(EffectorPtr(new MoveEffector(0, 1, false, {}, {}, shared)));
    g->mEffectors.push_back(EffectorPtr(new OffsetEffector(0, 1, false, {}, {}, shared)));
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string first = ser_test::save(kind, g);
        GraphicPtr loaded;
        ser_test::load(kind, first, loaded);
        EXPECT_EQ(ser_test::save(kind, loaded), first);
    }
}
