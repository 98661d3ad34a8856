// The effects with their own clock: particles placed on the screen or by their layer, started
// once while they live and stopped after a set time; a frame animation played and stopped on
// schedule; a layer shown or hidden after a delay; the cursor changed after a delay.

#include "scene/self_clocked_effects.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "effects/animated_image_graphic.h"
#include "effects/particle_system.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/platform/temp_folder.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

// One square per update (0.01 s), each living 0.05 s, at most five.
constexpr const char* kSquares =
    "<System><ParticleEmitter><GeneralSettings name=\"sq\" maxParticles=\"5\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.05\" maxLifeTime=\"0.05\"/>"
    "<VisualParams partType=\"0\" startSize0=\"4\" startSize1=\"4\" endSize=\"4\" color1A=\"1\" color2A=\"1\""
    " color3A=\"1\" dtColor=\"0.5\" dtAlpha=\"0.5\"/><MovingAandDynamic "
    "posType=\"1\"/></ParticleEmitter></System>";

// A level with a layer "lamp" (a 10 × 10 picture centred at (100, 50)) owned by the object
// "lamp", and a second layer "sign".
class ClockedEffects : public ::testing::Test {
protected:
    // The initialiser changes into the temporary folder before the body runs, so the relative name
    // "sq.ps" is written there and the same name in an effect's `path` finds it.
    ClockedEffects() : mInFolder(mFolder.Path()) {
        ispy::registerSceneKeys();
        std::ofstream("sq.ps", std::ios::binary) << kSquares;
        mLamp = addLayer("lamp", graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10)));
        mLamp->Graphic->setCenter(100, 50);
        mSign = addLayer("sign", graphic::GraphicPtr(new effects_test::SizedGraphic(10, 10)));
        // The object gets only the lamp layer, so an effect without `target_layer` ends up on
        // `mLamp`. "sign" has no owner here and is reached by name alone.
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName("lamp");
        object->addLayer(mLamp);
        mOwner = mLevel.addObject(std::move(object));
    }

    // The level takes ownership. The returned pointer is borrowed and good for as long as `mLevel`
    // holds the layer.
    ispy::Layer* addLayer(const std::string& name, graphic::GraphicPtr graphic) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic = std::move(graphic);
        return mLevel.addLayer(std::move(layer));
    }

    // The effect of the `Effect` element in `xml`, made by its "name", owned by the lamp and
    // placed with the level offset (ox, oy).
    std::unique_ptr<ispy::Effect> make(const std::string& xml, float ox = 0, float oy = 0) {
        // The document lives only for this call, so an effect has to take what it needs from the
        // node while it is being created; the tests start it after the document is gone.
        XmlDocument doc;
        XmlNode node = scene_test::parseElement(doc, xml, "Effect");
        return ispy::createEffect(node.getString("name"), node, mOwner, ox, oy);
    }

    // One layer update of `step` seconds, `times` times.
    void run(ispy::Layer* layer, float seconds, float step = 0.01f) {
        // Stopping half a step early keeps rounding in `t` from adding or losing an update: 0.9 s
        // at 0.01 s gives 90 updates, and 0.02 s gives 2.
        for (float t = 0; t < seconds - step / 2; t += step)
            layer->update(step);
    }

    // Declaration order matters: the folder must exist before it becomes the current one.
    // Destruction runs backwards, so the level goes first, then the current folder is restored,
    // and the temporary folder goes last.
    platform_test::TempFolder mFolder;
    platform_test::ScopedCurrentFolder mInFolder;
    ispy::Level mLevel;
    ispy::Layer* mLamp = nullptr;
    ispy::Layer* mSign = nullptr;
    ispy::Object* mOwner = nullptr;
};

// Compares addresses only; the effect itself is not touched.
bool attached(const ispy::Layer* layer, const ispy::Effect* effect) {
    return std::find(layer->AssignedEffects.begin(), layer->AssignedEffects.end(), effect) !=
           layer->AssignedEffects.end();
}

// Both effects sit on the lamp layer, so each `run` advances them together and the endless one
// serves as the control. The timed one still emits after 0.9 s and has stopped by 1.1 s.
TEST_F(ClockedEffects, ParticleStopTimeZeroEmitsForOneSecondAndNoStopEmitsOn) {
    auto timed = make(R"(<Effect name="particle" path="sq.ps" stop="0"/>)");
    auto endless = make(R"(<Effect name="particle" path="sq.ps"/>)");
    auto& particles = dynamic_cast<ispy::ParticleEffect&>(*timed);
    // `stop="0"` does not mean an immediate stop: it is stored as 1 s. A missing attribute is
    // stored as -1, which sets no end.
    EXPECT_EQ(particles.mStopTime, 1.0f);
    EXPECT_EQ(dynamic_cast<ispy::ParticleEffect&>(*endless).mStopTime, -1.0f);
    timed->start();
    endless->start();
    ASSERT_NE(particles.getWrapper(), nullptr);
    ASSERT_TRUE(attached(mLamp, timed.get()));
    run(mLamp, 0.9f);
    EXPECT_FALSE(particles.getWrapper()->isStopped());
    run(mLamp, 0.2f);
    EXPECT_TRUE(particles.getWrapper()->isStopped());
    // The last squares die out, then the layer drops the effect.
    run(mLamp, 0.2f);
    // A square lives 0.05 s, so the 0.2 s run since emission was seen stopped outlasts the last of
    // them. Finished therefore means no particles left, not merely no emission.
    EXPECT_TRUE(timed->isFinished());
    EXPECT_FALSE(attached(mLamp, timed.get()));
    EXPECT_FALSE(dynamic_cast<ispy::ParticleEffect&>(*endless).getWrapper()->isStopped());
    EXPECT_TRUE(attached(mLamp, endless.get()));
}

// Screen alignment starts from the middle of the screen and adds the level offset and then x and
// y: 512 + 30 + 5 = 547. Layer placement starts from the layer's centre and leaves the level
// offset out: 100 + 5 = 105. When both words are given, the screen wins.
TEST_F(ClockedEffects, ParticlePositionsOnTheScreenOrByTheLayer) {
    struct Case {
        const char* xml;
        float x, y;
    };
    // Level offset (30, 40). No application: the logical 1024 × 768 screen.
    const Case cases[] = {
        {R"(<Effect name="particle" path="sq.ps" align="screen"/>)", 512 + 30, 384 + 40},
        {R"(<Effect name="particle" path="sq.ps" align="layer,screen" x="5" y="-5"/>)", 512 + 35, 384 + 35},
        {R"(<Effect name="particle" path="sq.ps" x="5" y="-5"/>)", 105, 45},
        {R"(<Effect name="particle" path="sq.ps" align="layer"/>)", 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto effect = make(c.xml, 30, 40);
        effect->start();
        const ParticleSystem* system = dynamic_cast<ispy::ParticleEffect&>(*effect).getWrapper()->getSystem();
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getX(), c.x);
        EXPECT_FLOAT_EQ(system->getY(), c.y);
        // The list holds plain pointers and `effect` dies at the end of this pass, so its entry is
        // removed first and the next case starts with an empty layer.
        mLamp->AssignedEffects.clear();
    }
}

// All three start while the lamp's centre is at x = 100. After the move to 200 the linked one is
// at 200 + 1, the loose one stays at 100 + 1, and the screen-aligned one stays at 512 although it
// asks to be linked.
TEST_F(ClockedEffects, ParticleFollowsItsLayerOnlyWhenLinked) {
    auto linked = make(R"(<Effect name="particle" path="sq.ps" linked="1" x="1"/>)");
    auto loose = make(R"(<Effect name="particle" path="sq.ps" x="1"/>)");
    auto screen = make(R"(<Effect name="particle" path="sq.ps" align="screen" linked="1"/>)");
    for (auto* e : {linked.get(), loose.get(), screen.get()})
        e->start();
    mLamp->Graphic->setCenter(200, 70);
    mLamp->update(0.01f);
    EXPECT_FLOAT_EQ(dynamic_cast<ispy::ParticleEffect&>(*linked).getWrapper()->getSystem()->getX(), 201);
    EXPECT_FLOAT_EQ(dynamic_cast<ispy::ParticleEffect&>(*loose).getWrapper()->getSystem()->getX(), 101);
    EXPECT_FLOAT_EQ(dynamic_cast<ispy::ParticleEffect&>(*screen).getWrapper()->getSystem()->getX(), 512);
}

TEST_F(ClockedEffects, ParticleStartsAgainOnlyOnceItsParticlesAreGone) {
    auto effect = make(R"(<Effect name="particle" path="sq.ps" sound="fizz"/>)");
    auto& particles = dynamic_cast<ispy::ParticleEffect&>(*effect);
    effect->start();
    ParticlesWrapper* first = particles.getWrapper();
    run(mLamp, 0.1f);
    effect->start(); // still emitting: ignored
    EXPECT_EQ(particles.getWrapper(), first);
    // The elapsed time shows that the second start did not rewind the running system either; the
    // same pointer alone would not prove that.
    EXPECT_NEAR(first->getElapsed(), 0.1f, 1e-4);

    effect->finish(); // emission stops, the squares run out
    EXPECT_FALSE(effect->isFinished());
    // Updates the effect directly, so the result does not depend on the layer still holding it.
    // Ten steps make 0.1 s, twice the life of a square.
    for (int i = 0; i < 10; ++i)
        particles.update(0.01f);
    EXPECT_TRUE(effect->isFinished());
    effect->start();
    EXPECT_NE(particles.getWrapper(), nullptr);
    EXPECT_FALSE(particles.getWrapper()->isStopped());
    // The earlier run had already counted past 0.1 s, so zero here means that a new run has begun.
    EXPECT_EQ(particles.getWrapper()->getElapsed(), 0.0f);

    effect->stop(); // killed at once
    // Checked without an update in between: `stop` acts in the call itself, while `finish` above
    // left the squares to run out.
    EXPECT_TRUE(particles.getWrapper()->isStopped());
}

// An unknown target layer or a null owner makes `start` create no particles. With the unknown
// layer the effect also counts as finished, so nothing waits for it.
TEST_F(ClockedEffects, ParticleWithoutOwnerOrLayerDoesNothingAndWaitsForItsDelay) {
    auto missing = make(R"(<Effect name="particle" path="sq.ps" target_layer="nowhere"/>)");
    missing->start();
    EXPECT_EQ(dynamic_cast<ispy::ParticleEffect&>(*missing).getWrapper(), nullptr);
    EXPECT_TRUE(missing->isFinished());
    missing->setOwner(nullptr);
    missing->start();
    EXPECT_EQ(dynamic_cast<ispy::ParticleEffect&>(*missing).getWrapper(), nullptr);

    auto delayed = make(R"(<Effect name="particle" path="sq.ps" start="0.5" target_layer="sign"/>)");
    delayed->start();
    ASSERT_TRUE(attached(mSign, delayed.get()));
    run(mSign, 0.4f);
    // The wrapper exists and the effect is attached from the start; only its clock is held back.
    // At 0.4 s the 0.5 s delay still holds, at 0.6 s it is over.
    EXPECT_EQ(dynamic_cast<ispy::ParticleEffect&>(*delayed).getWrapper()->getElapsed(), 0.0f);
    run(mSign, 0.2f);
    EXPECT_GT(dynamic_cast<ispy::ParticleEffect&>(*delayed).getWrapper()->getElapsed(), 0.0f);
}

// Four frames at 10 per second, not looping.
graphic::GraphicPtr onceAnimation() {
    auto* animation = new graphic::AnimatedImageGraphic();
    for (int i = 0; i < 4; ++i)
        animation->mAnimation.addFrame(effects_test::makeImage(4, 4, 0xFFFFFFFFu));
    animation->mAnimation.useAllFrames();
    // Four frames at this rate last 0.4 s, so without looping the animation would end by itself
    // long before an `end` that comes 3 s after its start.
    animation->setFps(10);
    animation->setLoop(false);
    return graphic::GraphicPtr(animation);
}

// Both times count from `start`: with 2 and 5 the animation is still at 1.99 s, plays at 2.01 s
// and at 4.99 s, and is stopped at 5.01 s, when the layer also drops the effect.
TEST_F(ClockedEffects, AnimateShowsTheFirstFrameThenPlaysAndStopsOnSchedule) {
    ispy::Layer* layer = addLayer("door", onceAnimation());
    auto* animation = dynamic_cast<graphic::AnimatedImageGraphic*>(layer->getGraphic());
    // Puts the animation on another frame and in motion, so that the rewind and the halt made by
    // `start` can be seen.
    animation->setFrame(2);
    animation->startPlaying();
    auto effect = make(R"(<Effect name="animate" target_layer="door" start="2" end="5"/>)");
    effect->start();
    EXPECT_TRUE(animation->isStopped());
    EXPECT_EQ(animation->getCurrentFrame(), 0);
    run(layer, 1.99f);
    EXPECT_TRUE(animation->isStopped());
    run(layer, 0.02f);
    EXPECT_FALSE(animation->isStopped());
    animation->setLoop(true); // keeps playing until told to stop
    run(layer, 2.98f);
    EXPECT_FALSE(animation->isStopped());
    EXPECT_TRUE(attached(layer, effect.get()));
    run(layer, 0.02f);
    EXPECT_TRUE(animation->isStopped());
    EXPECT_FALSE(attached(layer, effect.get()));

    // Looping: plays at once. Without "end" the layer drops it after one update.
    auto looping = make(R"(<Effect name="animate" target_layer="door" start="3"/>)");
    // Stopped first, so that playing afterwards can only come from `start`. The animation still
    // loops from above, which is why the 3 s delay is passed over.
    animation->stop();
    looping->start();
    EXPECT_FALSE(animation->isStopped());
    layer->update(0.01f);
    EXPECT_FALSE(attached(layer, looping.get()));

    // Not an animation: nothing, not attached.
    auto still = make(R"(<Effect name="animate" target_layer="sign" end="1"/>)");
    still->start();
    EXPECT_FALSE(attached(mSign, still.get()));
}

// Without `visible` the effect hides the layer, and without `time` it acts on the first update,
// not inside `start`. The second half relies on the layer left hidden by the first: it is still
// hidden at 0.49 s and shown by 0.51 s.
TEST_F(ClockedEffects, VisibleChangesTheLayerAfterItsDelay) {
    auto hide = make(R"(<Effect name="visible" target_layer="sign"/>)");
    hide->start();
    EXPECT_TRUE(mSign->Visible);
    mSign->update(0.01f); // the first update after start
    EXPECT_FALSE(mSign->Visible);
    EXPECT_FALSE(attached(mSign, hide.get()));

    auto show = make(R"(<Effect name="visible" target_layer="sign" visible="1" time="0.5"/>)");
    show->start();
    run(mSign, 0.49f);
    EXPECT_FALSE(mSign->Visible);
    run(mSign, 0.02f);
    EXPECT_TRUE(mSign->Visible);
    EXPECT_FALSE(attached(mSign, show.get()));
}

class CountingCursors : public CursorService {
public:
    [[nodiscard]] Kit::Widget* widget() override { return nullptr; }
    void loadCursors(const XmlNode&) override {}
    void setCursor(int, bool) override {}
    void showCursor(bool) override {}
    void setCustomCursors(bool) override {}
    [[nodiscard]] int currentCursor() const override { return 2; }
    [[nodiscard]] bool isLocked() const override { return mLocked; }
    void takeLock(int) override { mLocked = true; }
    void releaseLock() override { mLocked = false; }
    bool mLocked = false;
};

// Separate from the fixture above, which runs without an application: this test builds a `BaseApp`
// to carry the cursor and sound services.
class CursorChangeEffectTest : public kit_test::HeadlessAppTest {};

// `show="0"` takes the cursor lock and `show="1"` releases it, in both cases from an update and
// not from `start`.
TEST_F(CursorChangeEffectTest, ActsAfterItsDelayWithoutTheCommonStart) {
    ispy::registerSceneKeys();
    scene_test::ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    auto look = std::make_unique<ispy::Layer>();
    look->setName("owner");
    ispy::Layer* layer = scene.level.addLayer(std::move(look));
    owner->addLayer(layer);
    AppWiring wiring;
    BaseApp app("", wiring);
    auto service = std::make_unique<CountingCursors>();
    // The plain pointer is taken before the service moves into the application, which owns it from
    // then on; the test reads the lock through it.
    CountingCursors* cursors = service.get();
    app.cursors = std::move(service);
    auto sounds = std::make_unique<scene_test::RecordingSounds>();
    scene_test::RecordingSounds* played = sounds.get();
    app.sfxSystem = std::move(sounds);

    XmlDocument doc;
    XmlNode now =
        scene_test::parseElement(doc, R"(<Effect name="cursorchange" show="0" effect_id="hide"/>)", "Effect");
    auto immediate = ispy::createEffect("cursorchange", now, owner, 0, 0);
    immediate->start();
    // The element has an `effect_id`, yet no named effect appears on the layer: this effect's
    // `start` skips that registration.
    EXPECT_TRUE(layer->NamedEffects.empty());
    EXPECT_FALSE(cursors->mLocked);
    layer->update(0.01f);
    EXPECT_TRUE(cursors->mLocked);
    EXPECT_TRUE(immediate->isFinished());
    EXPECT_FALSE(attached(layer, immediate.get()));

    XmlDocument doc2;
    XmlNode later = scene_test::parseElement(
        doc2, R"(<Effect name="cursorchange" show="1" delay="0.5" sound="s"/>)", "Effect");
    auto delayed = ispy::createEffect("cursorchange", later, owner, 0, 0);
    auto& change = dynamic_cast<ispy::CursorChangeEffect&>(*delayed);
    delayed->start();
    // 49 steps reach 0.49 s, just short of the delay, so the lock taken by the first effect must
    // still be held. The next step of 0.02 s passes 0.5 s and releases it.
    for (int i = 0; i < 49; ++i)
        layer->update(0.01f);
    EXPECT_TRUE(cursors->mLocked);
    layer->update(0.02f);
    EXPECT_FALSE(cursors->mLocked);
    // The action's own sound plays when it executes; the effect's start played none.
    EXPECT_EQ(played->mCalls, std::vector<std::string>{"play s"});

    // finish skips the action; stop and the action's reset rearm the countdown.
    cursors->mLocked = true;
    delayed->start();
    delayed->finish();
    EXPECT_TRUE(delayed->isFinished());
    // The step is longer than the whole delay, so an action still pending would have released the
    // lock here.
    delayed->update(1.0f);
    EXPECT_TRUE(cursors->mLocked);
    change.reset();
    EXPECT_FALSE(delayed->isFinished());
    // After the reset the countdown starts afresh, and one step of 1 s covers the 0.5 s delay, so
    // the action runs in this call.
    delayed->update(1.0f);
    EXPECT_FALSE(cursors->mLocked);
    // The same object is the registry's "cursorchange" action type.
    ispy::Action& action = change;
    // The action has already executed, but without `once` it stays active and can run again.
    EXPECT_TRUE(action.Active);
}

} // namespace
