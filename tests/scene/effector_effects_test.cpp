// The effector-driven level effects: what each key reads, how each start recomputes its end
// points from the target, restarts, stop, finish and terminate, and the start sound.

#include "scene/effector_effects.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "game/base_app.h"
#include "game/sound/recording_sound_system.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rotation attributes in the XML are in degrees while mRotation holds radians, so expected angles
// are written as degrees times this factor.
constexpr float kDegree = 3.1415927f / 180.0f;
constexpr float kTwoPi = 6.2831855f;

// A rotation of the graphic, brought to (−π, π].
float signedRotation(float radians) {
    // At most one full turn is taken off, so the input should lie below 3π. For example 315
    // degrees comes out as −45, while 90 or an angle that is already negative passes through
    // unchanged.
    return radians > kTwoPi / 2 ? radians - kTwoPi : radians;
}

// Builds a level with one layer, "door", and one object that holds it. Tests load an effect for
// that object with make(), start it, move time on with run() or jump ahead with finish(), then
// read the result from target(), the layer's graphic. Effects made in one test share this graphic,
// so a later one begins where an earlier one left it.
class EffectorEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any make(), because createEffect picks the class from the key name.
        ispy::registerSceneKeys();
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "door";
        layer->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(20, 10));
        // Relative expectations in the tests are offsets from this centre, for instance a "src" of
        // 10 gives (110, 60).
        layer->Graphic->setCenter(100, 50);
        // The unique_ptr is moved into the level, so the pointer kept for the tests is the one
        // addLayer returns. The level owns the layer; mLayer and mOwner just refer to it and to
        // the object.
        mLayer = mLevel.addLayer(std::move(layer));
        auto owner = std::make_unique<ispy::Object>(&mLevel);
        owner->setName("owner");
        owner->addLayer(mLayer);
        mOwner = mLevel.addObject(std::move(owner));
    }

    // The effect of the element's "name", loaded for the owner.
    template <class T = ispy::Effect> std::unique_ptr<T> make(const std::string& xml) {
        // Creates the effect as the base type, checks by dynamic_cast that it is a T and passes
        // ownership on under that type. If it is another type, the expectation fails, the effect
        // is destroyed here and the caller gets null.
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText(xml, "effect.xml"));
        const XmlNode node = document.child("Effect");
        std::unique_ptr<ispy::Effect> effect = ispy::createEffect(node.getString("name"), node, mOwner, 0, 0);
        auto* wanted = dynamic_cast<T*>(effect.get());
        EXPECT_NE(wanted, nullptr) << effect->getTypeName();
        if (wanted == nullptr) return nullptr;
        // Given up only once the cast has succeeded: the same object goes straight into the
        // returned unique_ptr, and without this call both pointers would delete it.
        effect.release();
        return std::unique_ptr<T>(wanted);
    }

    // Looks the graphic up through the layer at each call, so a test that replaces the layer's
    // graphic gets the new one.
    graphic::Graphic& target() { return *mLayer->Graphic; }
    // Frames of dt seconds as the layer's graphic runs them (the default step is exact in
    // binary, so windows end on the frame they should).
    void run(float seconds, float dt = 0.125f) {
        // Rounds to whole frames, so a time that is no multiple of dt is not kept exactly: 0.6 s
        // at 0.125 is 4.8 frames, which becomes 5 and runs 0.625 s.
        const long steps = std::lround(seconds / dt);
        for (long i = 0; i < steps; ++i)
            target().update(dt);
    }

    ispy::Level mLevel;
    ispy::Layer* mLayer = nullptr;
    ispy::Object* mOwner = nullptr;
};

TEST_F(EffectorEffectTest, EveryKeyMakesItsClassWithAnInactiveEffector) {
    struct Case {
        const char* name;
        const char* type;
    };
    // The last row repeats "move" in capitals to show that the key is matched without regard to
    // case.
    const Case cases[] = {
        {"rotate", "ispy::RotateEffect"},        {"move", "ispy::MoveEffect"},
        {"move_ex", "ispy::EnhancedMoveEffect"}, {"move_spline", "ispy::SplineMoveEffect"},
        {"alpha", "ispy::AlphaEffect"},          {"scale", "ispy::ScaleEffect"},
        {"sound", "ispy::SoundEffect"},          {"composite", "ispy::CompositeEffect"},
        {"shake", "ispy::ShakeEffect"},          {"MOVE", "ispy::MoveEffect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ispy::Effect> effect =
            make(std::string("<Effect name=\"") + c.name + "\" start=\"0\" end=\"1\"/>");
        ASSERT_TRUE(effect);
        // make() is called here with the base type, whose cast accepts any effect, so the type
        // name is what really checks the class.
        EXPECT_EQ(effect->getTypeName(), c.type);
        // Loaded, nothing is attached and the target is untouched.
        EXPECT_TRUE(target().mEffectors.empty());
    }
}

TEST_F(EffectorEffectTest, RotateWithSpeedSetsTheEndOfItsWindow) {
    auto effect =
        make<ispy::RotateEffect>(R"(<Effect name="rotate" src="0" dst="-90" speed="45" start="1"/>)");
    EXPECT_FLOAT_EQ(effect->getEffector()->mTimeRange.mStart, 1.0f);
    // The end is the start plus the size of the turn divided by the speed: 1 + 90 / 45 = 3. The
    // sign of the turn must not count, or −90 would put the end before the start.
    EXPECT_FLOAT_EQ(effect->getEffector()->mTimeRange.mEnd, 3.0f);
    effect->start();
    run(1.0f);
    // At 1 s the window is just opening, so the angle is still "src". One second later it has
    // turned 45 of the 90 degrees.
    EXPECT_NEAR(signedRotation(target().mRotation), 0.0f, 1e-4f);
    run(1.0f);
    EXPECT_NEAR(signedRotation(target().mRotation), -45 * kDegree, 1e-3f);
    EXPECT_FALSE(effect->isFinished());
    run(1.0f);
    EXPECT_NEAR(signedRotation(target().mRotation), -90 * kDegree, 1e-4f);
    EXPECT_TRUE(effect->isFinished());
    // An effect that reaches its end during updates also takes its effector off the graphic.
    EXPECT_TRUE(target().mEffectors.empty());

    // A speed of 0 leaves the end as read rather than at infinity.
    auto still = make<ispy::RotateEffect>(R"(<Effect name="rotate" src="0" dst="90" speed="0" end="2"/>)");
    EXPECT_FLOAT_EQ(still->getEffector()->mTimeRange.mEnd, 2.0f);
    still->start();
    still->finish();
    EXPECT_TRUE(still->isFinished());
    EXPECT_NEAR(target().mRotation, 90 * kDegree, 1e-4f);
}

TEST_F(EffectorEffectTest, RelativeRotateTurnsFurtherFromWhereTheGraphicStandsAtEachStart) {
    auto effect = make<ispy::RotateEffect>(R"(<Effect name="rotate" delta="30" end="1"/>)");
    target().setRotation(10 * kDegree);
    // Nothing resets the angle between rounds, so each start takes the previous end as its origin:
    // 10 + 30 = 40, then 70, then 100.
    for (float expected : {40.0f, 70.0f, 100.0f}) {
        effect->start();
        effect->finish();
        EXPECT_NEAR(target().mRotation, expected * kDegree, 1e-4f);
    }
    // With a speed the window follows the turn: 30 degrees at 15 per second take 2 s.
    auto timed = make<ispy::RotateEffect>(R"(<Effect name="rotate" delta="30" speed="15" start="0.5"/>)");
    timed->start();
    // Read after start(), when the graphic stands at 100 degrees. The length depends on the delta
    // alone: 0.5 + 30 / 15 = 2.5.
    EXPECT_FLOAT_EQ(timed->getEffector()->mTimeRange.mEnd, 2.5f);
}

TEST_F(EffectorEffectTest, MoveEndPointsAreAbsoluteOnlyWithAbsAndTheirAxisAttributes) {
    struct Case {
        const char* xml;
        Vec2f from;
        Vec2f to;
    };
    // A plain "src" or "dst" applies to both axes. In the last row "src_x" is absolute and the
    // axis not given counts as 0, while the plain "dst" of −10 stays relative and gives (90, 40).
    const Case cases[] = {
        // A plain "src" is relative even with "abs"; "dst_x"/"dst_y" are absolute.
        {R"(<Effect name="move" abs="1" src="10" dst_x="300" dst_y="200" end="1"/>)", Vec2f(110, 60),
         Vec2f(300, 200)},
        // Without "abs" both are relative.
        {R"(<Effect name="move" src="10" dst_x="300" dst_y="200" end="1"/>)", Vec2f(110, 60),
         Vec2f(400, 250)},
        {R"(<Effect name="move" abs="1" src_x="5" dst="-10" end="1"/>)", Vec2f(5, 0), Vec2f(90, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The previous case left the centre at its own end point, and the relative rows need (100,
        // 50) again.
        target().setCenter(100, 50);
        auto effect = make<ispy::MoveEffect>(c.xml);
        effect->start();
        EXPECT_EQ(effect->getEffector()->mStart, c.from);
        EXPECT_EQ(effect->getEffector()->mEnd, c.to);
        // start() already puts the graphic at the start point, before any frame has run.
        EXPECT_EQ(target().mCenter, c.from);
        effect->finish();
        EXPECT_EQ(target().mCenter, c.to);
    }
}

TEST_F(EffectorEffectTest, EnhancedMoveResolvesItsSpecsAtEachStart) {
    auto other = std::make_unique<ispy::Layer>();
    other->mName = "shelf";
    other->Graphic = graphic::GraphicPtr(new effects_test::SizedGraphic(4, 4));
    other->Graphic->setCenter(400, 300);
    mLevel.addLayer(std::move(other));
    auto effect = make<ispy::EnhancedMoveEffect>(
        R"(<Effect name="move_ex" src="rel" dst="layer:shelf" dst_x="5" dst_y="-5" end="1"/>)");
    effect->start();
    // "rel" with no offsets stands for the target's own centre at the time of the start.
    EXPECT_EQ(effect->getEffector()->mStart, Vec2f(100, 50));
    // The shelf's centre plus the axis offsets: 400 + 5 and 300 − 5.
    EXPECT_EQ(effect->getEffector()->mEnd, Vec2f(405, 295));
    effect->finish();
    EXPECT_EQ(target().mCenter, Vec2f(405, 295));
    // An unresolvable spec leaves its end point where it was.
    auto lost = make<ispy::EnhancedMoveEffect>(R"(<Effect name="move_ex" dst="obj:nobody" end="1"/>)");
    // A value that neither the loader nor the target's centre would give, so finding it again
    // after start() shows that the end point was not written.
    lost->getEffector()->mEnd = Vec2f(7, 8);
    lost->start();
    EXPECT_EQ(lost->getEffector()->mEnd, Vec2f(7, 8));
}

TEST_F(EffectorEffectTest, AbsoluteSplinesKeepTheirPathAndRelativePointsFollowTheTarget) {
    auto fixed = make<ispy::SplineMoveEffect>(R"(<Effect name="move_spline" type="abs:" end="1">
        <Point x="0" y="0"/><Point x="50" y="40"/><Point x="100.7" y="0"/></Effect>)");
    // With an absolute type the spline is complete after loading, and no points are kept for
    // working out again at a start.
    EXPECT_TRUE(fixed->mPoints.empty());
    const float length = fixed->getEffector()->mSpline.getLength();
    // The straight line between the ends is already 100 long, and the path also has to pass
    // through (50, 40).
    EXPECT_GT(length, 100.0f);
    for (Vec2f from : {Vec2f(0, 0), Vec2f(500, 500)}) {
        target().setCenter(from.x, from.y);
        fixed->start();
        fixed->finish();
        // The tolerance is tight enough to tell truncation apart: an end kept at 100.7 would be
        // off by 0.7 and fail.
        EXPECT_NEAR(target().mCenter.x, 100.0f, 0.5f); // truncated to whole pixels at load
        EXPECT_NEAR(target().mCenter.y, 0.0f, 0.5f);
        EXPECT_FLOAT_EQ(fixed->getEffector()->mSpline.getLength(), length);
    }

    auto following = make<ispy::SplineMoveEffect>(R"(<Effect name="move_spline" end="1">
        <Point type="abs:" x="0" y="0"/><Point type="abs:" x="50" y="40"/><Point x="20" y="10"/></Effect>)");
    // One relative point is enough for the whole list to be kept, the absolute points included,
    // since the spline must be rebuilt at each start.
    ASSERT_EQ(following->mPoints.size(), 3u);
    for (Vec2f from : {Vec2f(100, 50), Vec2f(300, 200)}) {
        target().setCenter(from.x, from.y);
        following->start();
        following->finish();
        EXPECT_NEAR(target().mCenter.x, from.x + 20, 0.5f);
        EXPECT_NEAR(target().mCenter.y, from.y + 10, 0.5f);
    }
}

TEST_F(EffectorEffectTest, AlphaDeltaIsHeldToTheAlphaRangeAndAMissingDstStaysMinusOne) {
    struct Case {
        const char* xml;
        int alpha;
        float from;
        float to;
    };
    // Starting from 60, a delta of −100 would give −40 and is held to 0, and +300 would give 360
    // and is held to 255.
    const Case cases[] = {
        {R"(<Effect name="alpha" delta="-100" end="1"/>)", 60, 60, 0},
        {R"(<Effect name="alpha" delta="300" end="1"/>)", 60, 60, 255},
        {R"(<Effect name="alpha" dst="200" end="1"/>)", 60, 60, 200}, // no src: the present alpha
        {R"(<Effect name="alpha" src="10" dst="200" end="1"/>)", 60, 10, 200},
        {R"(<Effect name="alpha" src="255" end="1"/>)", 60, 255, -1}, // no dst: toward −1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Set again for each case, because the rows without "src" begin at the present alpha and
        // the finish before has changed it.
        target().setAlpha(c.alpha);
        auto effect = make<ispy::AlphaEffect>(c.xml);
        effect->start();
        EXPECT_FLOAT_EQ(effect->getEffector()->mAlpha.mStart, c.from);
        EXPECT_FLOAT_EQ(effect->getEffector()->mAlpha.mEnd, c.to);
        effect->finish();
        // In the last row this expects −1 in the colour itself, so the graphic stores the alpha
        // without holding it to 0..255.
        EXPECT_EQ(target().mColor.mAlpha, static_cast<int>(c.to));
    }
}

TEST_F(EffectorEffectTest, ScaleAndCompositeRunWhatTheyRead) {
    auto scale = make<ispy::ScaleEffect>(R"(<Effect name="scale" src="1" dst_x="2" dst_y="3" end="1"/>)");
    scale->start();
    scale->finish();
    EXPECT_FLOAT_EQ(target().mXScale, 2.0f);
    EXPECT_FLOAT_EQ(target().mYScale, 3.0f);

    auto composite = make<ispy::CompositeEffect>(R"(<Effect name="composite">
        <Effect name="alpha" src="255" dst="0" end="1"/><Effect name="rotate" src="0" dst="90" end="2"/></Effect>)");
    ASSERT_EQ(composite->getEffector()->mEffectors.size(), 2u);
    composite->start();
    // After 1 s the alpha child has reached its end while the rotation is halfway. The composite
    // is finished only when its longest child is, at 2 s.
    run(1.0f);
    EXPECT_EQ(target().mColor.mAlpha, 0);
    EXPECT_FALSE(composite->isFinished());
    run(1.0f);
    EXPECT_TRUE(composite->isFinished());
    EXPECT_NEAR(target().mRotation, 90 * kDegree, 1e-4f);
}

TEST_F(EffectorEffectTest, ARunningEffectIsNotRestartedAndAFinishedOneRunsItsWholeWindowAgain) {
    auto effect = make<ispy::MoveEffect>(R"(<Effect name="move" dst_x="100" end="1"/>)");
    effect->start();
    run(0.5f);
    const float elapsed = effect->getEffector()->mElapsed;
    effect->start();
    // The second start() must neither reset the clock nor attach the effector again.
    EXPECT_FLOAT_EQ(effect->getEffector()->mElapsed, elapsed);
    EXPECT_EQ(target().mEffectors.size(), 1u);
    run(0.5f);
    EXPECT_TRUE(effect->isFinished());
    // Had the second start() prepared the end points afresh at the halfway centre of 150, the move
    // would end at 250.
    EXPECT_NEAR(target().mCenter.x, 200.0f, 1e-3f); // from 100 to 200, as prepared at the first start
    effect->start();
    EXPECT_FLOAT_EQ(effect->getEffector()->mElapsed, 0.0f);
    effect->finish();
    // The new run is prepared from the present centre, so it goes from 200 to 300.
    EXPECT_NEAR(target().mCenter.x, 300.0f, 1e-3f);
}

TEST_F(EffectorEffectTest, StopFinishAndTerminate) {
    auto effect = make<ispy::MoveEffect>(R"(<Effect name="move" dst_x="100" end="1"/>)");
    effect->start();
    run(0.5f);
    effect->stop();
    EXPECT_TRUE(target().mEffectors.empty());
    EXPECT_FALSE(effect->getEffector()->mActive);
    // Half of the way from 100 to 200; the stop keeps what has been covered.
    EXPECT_NEAR(target().mCenter.x, 150.0f, 1e-3f);
    // Finishing a stopped effect only runs its clock out: the target stays.
    effect->finish();
    EXPECT_TRUE(effect->isFinished());
    EXPECT_NEAR(target().mCenter.x, 150.0f, 1e-3f);

    // terminate(false) ends it where it stands; terminate(true) runs it to its end.
    auto ended = make<ispy::MoveEffect>(R"(<Effect name="move" dst_x="100" end="1"/>)");
    ended->start();
    run(0.5f);
    ended->terminate(false, &target());
    EXPECT_TRUE(ended->isFinished());
    EXPECT_TRUE(target().mEffectors.empty());
    // This move began at 150, where the stopped one left the graphic, and was heading for 250, so
    // half its window brings it to 200.
    EXPECT_NEAR(target().mCenter.x, 200.0f, 1e-3f);
    ended->start();
    run(0.5f);
    ended->terminate(true, &target());
    // Started again from 200, it is carried to its full end at 300 although half of the window had
    // not been run.
    EXPECT_NEAR(target().mCenter.x, 300.0f, 1e-3f);
    EXPECT_TRUE(target().mEffectors.empty());
}

TEST_F(EffectorEffectTest, FinishIsBoundedForAnEndFarAway) {
    auto effect = make<ispy::RotateEffect>(R"(<Effect name="rotate" src="0" dst="90" end="1e9"/>)");
    effect->start();
    // Must return without walking through the window frame by frame. Near 1e9 neighbouring floats
    // are 64 apart, so adding ordinary frame times to the clock would no longer move it.
    effect->finish();
    EXPECT_TRUE(effect->isFinished());
    EXPECT_NEAR(target().mRotation, 90 * kDegree, 1e-4f);
}

// Counts the angles written into it.
class RotationCountingGraphic : public effects_test::SizedGraphic {
public:
    using SizedGraphic::SizedGraphic;
    // Counts and then forwards, so the graphic still turns as usual and the test can check both
    // the angle and the number of writes.
    void setRotation(float radians) override {
        ++writes;
        SizedGraphic::setRotation(radians);
    }
    int writes = 0;
};

TEST_F(EffectorEffectTest, ARotationFinishesInOneStepHoweverFarItsEnd) {
    // The graphic pointer on the next line takes ownership. This raw pointer stays valid as long
    // as the layer keeps the graphic.
    auto* counting = new RotationCountingGraphic(20, 10);
    mLayer->Graphic = graphic::GraphicPtr(counting);
    // A speed of 0 leaves the far end as read.
    auto running =
        make<ispy::RotateEffect>(R"(<Effect name="rotate" src="0" dst="90" speed="0" end="1e7"/>)");
    running->start();
    // Taken after start(), so that angles written by the start itself do not count toward the
    // finish.
    const int writesAtStart = counting->writes;
    running->finish();
    EXPECT_TRUE(running->isFinished());
    EXPECT_NEAR(target().mRotation, 90 * kDegree, 1e-4f);
    EXPECT_EQ(counting->writes - writesAtStart, 1);

    // Stopped, it stays where it stands and only its clock reaches the end.
    auto stopped = make<ispy::RotateEffect>(R"(<Effect name="rotate" src="0" dst="-90" end="1e7"/>)");
    stopped->start();
    stopped->stop();
    const float angle = target().mRotation;
    const int writesAtStop = counting->writes;
    stopped->finish();
    EXPECT_TRUE(stopped->isFinished());
    EXPECT_FLOAT_EQ(stopped->getEffector()->mElapsed, 1e7f);
    // Compared exactly rather than within a tolerance, since a stopped effect must not write the
    // angle at all.
    EXPECT_EQ(target().mRotation, angle);
    EXPECT_EQ(counting->writes, writesAtStop);
}

TEST_F(EffectorEffectTest, WithoutATargetLayerAStartDoesNothing) {
    // No layer is called "gone", so the effect has no graphic to act on. start(), stop() and
    // finish() must all cope with that and leave the owner's own layer alone.
    auto effect = make<ispy::MoveEffect>(R"(<Effect name="move" target_layer="gone" dst_x="100" end="1"/>)");
    effect->start();
    EXPECT_FALSE(effect->getEffector()->mActive);
    EXPECT_TRUE(target().mEffectors.empty());
    effect->stop();
    effect->finish();
    EXPECT_EQ(target().mCenter, Vec2f(100, 50));
}

// Adds an application whose sound system records its calls, so tests can count and read what was
// played.
class EffectorEffectSoundTest : public EffectorEffectTest {
protected:
    void SetUp() override {
        EffectorEffectTest::SetUp();
        mApp = std::make_unique<BaseApp>("", mWiring);
        auto sounds = std::make_unique<RecordingSoundSystem>();
        // Taken before the move, because afterwards the application owns the recorder and the
        // local pointer is empty.
        mSounds = sounds.get();
        mApp->sfxSystem = std::move(sounds);
    }

    platform_test::TempFolder mFolder;
    // Declaration order matters here: this is built from mFolder's path, and mWiring has to exist
    // when the application is made. Members are destroyed in reverse, so the application goes
    // first and the folder last.
    platform_test::ScopedCurrentFolder mInFolder{mFolder.Path()};
    AppWiring mWiring;
    std::unique_ptr<BaseApp> mApp;
    RecordingSoundSystem* mSounds = nullptr;
};

TEST_F(EffectorEffectSoundTest, TheStartSoundAndEffectIdOnlyWhenTheWindowBeginsAtOnce) {
    struct Case {
        const char* xml;
        bool plays;
    };
    const Case cases[] = {
        {R"(<Effect name="move" sound="creak" effect_id="m" start="0" end="1"/>)", true},
        {R"(<Effect name="move" sound="creak" effect_id="m" start="0.5" end="1"/>)", false},
        // An empty window is applied at its end in the first step: neither.
        {R"(<Effect name="move" sound="creak" effect_id="m"/>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Named effects stay on the layer between cases; clearing them makes the size below count
        // this case alone.
        mLayer->NamedEffects.clear();
        const std::size_t before = mSounds->calls().size();
        auto effect = make(c.xml);
        effect->start();
        // Runs well past the second row's start at 0.5 s, which shows that the sound is not just
        // delayed but never played.
        run(1.0f);
        EXPECT_EQ(mSounds->calls().size() - before, c.plays ? 1u : 0u);
        EXPECT_EQ(mLayer->NamedEffects.size(), c.plays ? 1u : 0u);
    }

    // "sound" plays through its effector when its window begins, never through the common
    // start.
    auto sound = make<ispy::SoundEffect>(R"(<Effect name="sound" sound="bell" start="0.5" end="1"/>)");
    // The loaded effect leaves the common sound name empty, so start() has nothing to play by
    // itself.
    EXPECT_TRUE(sound->mSound.empty());
    const std::size_t before = mSounds->calls().size();
    sound->start();
    EXPECT_EQ(mSounds->calls().size(), before);
    // Rounded to five frames, 0.625 s, which is past the opening at 0.5 s.
    run(0.6f);
    // Exactly one call must have been added. It is an assertion that stops the test because back()
    // on an empty list is undefined.
    ASSERT_EQ(mSounds->calls().size(), before + 1);
    EXPECT_EQ(mSounds->calls().back(), "play bell");
}

} // namespace
