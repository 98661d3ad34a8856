// Effect layers (particles, shakers, scrollers) and effect objects, and the level loader's
// `Effect` elements, on a headless application that loads the pictures.

#include "scene/effect_layer.h"
#include "scene/effect_object.h"
#include "scene/effector_effects.h"
#include "scene/level.h"
#include "scene/scene_keys.h"

#include "effects/particle_system.h"
#include "game/xml_document.h"
#include "render/images/image_lib.h"
#include "tests/effects/effects_test_support.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using LoggingApp = kit_test::LoggingDisplayApp;

// Squares spawned one per 0.01 s, living 0.5 s, at most twenty, staying where they are born.
constexpr const char* kFountain =
    "<System><ParticleEmitter><GeneralSettings name=\"f\" maxParticles=\"20\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.5\" maxLifeTime=\"0.5\"/>"
    "<VisualParams partType=\"0\" startSize0=\"2\" startSize1=\"2\" endSize=\"2\" color1A=\"1\" color2A=\"1\""
    " color3A=\"1\"/><MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter></System>";

int liveParticles(const ParticlesWrapper& wrapper) {
    int live = 0;
    if (wrapper.getSystem())
        for (const auto& emitter : wrapper.getSystem()->emitters())
            live += emitter->liveCount();
    return live;
}

class EffectLayerTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ispy::registerSceneKeys();
        ASSERT_TRUE(ImageLib::WritePNGImage("sign.png", ImageLib::Image(10, 6)));
        ASSERT_TRUE(ImageLib::WritePNGImage("strip.png", ImageLib::Image(100, 20)));
        std::filesystem::create_directories("ps");
        std::ofstream("ps/fountain.ps", std::ios::binary) << kFountain;
        mApp = std::make_unique<LoggingApp>();
        mApp->Init();
    }
    // The application goes before the window system it runs on.
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

    // An effect layer loaded from the element with the offset (10, 20).
    std::unique_ptr<ispy::EffectLayer> load(const std::string& xml) {
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText(xml, "effect.xml"));
        auto layer = std::make_unique<ispy::EffectLayer>();
        layer->setName("Effect0");
        layer->load(document.child("Effect"), 10, 20);
        return layer;
    }

    std::unique_ptr<LoggingApp> mApp;
};

TEST_F(EffectLayerTest, ShakersStoreTheirPivotArithmetic) {
    struct Case {
        const char* attributes;
        int x, y, cx, cy;
    };
    // A 10 × 6 picture at (90, 45) + offset (10.5, 5.5) → top-left (100, 50).
    const Case cases[] = {
        {"", 100, 50, 5, 3}, // about the top-left corner
        {R"(cx="2" cy="1")", 102, 51, 3, 2},
        {R"(cx="2" cy="1" rotate_by_center="1")", 105, 53, 0, 0}, // about the centre
        {R"(cy="4")", 100, 50, 5, 3},                             // "cy" alone is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(std::string(R"(<Shakers><Shaker path="sign.png" x="90" y="45" )") +
                                              c.attributes + "/></Shakers>",
                                          "shakers.xml"));
        ispy::Shakers shakers;
        ispy::loadShakers(shakers, document.child("Shakers"), 10.5f, 5.5f);
        ASSERT_EQ(shakers.size(), 1u);
        const ispy::Shaker& shaker = *shakers[0];
        ASSERT_TRUE(shaker.mImage);
        EXPECT_EQ(shaker.mX, c.x);
        EXPECT_EQ(shaker.mY, c.y);
        EXPECT_EQ(shaker.mCx, c.cx);
        EXPECT_EQ(shaker.mCy, c.cy);
    }
}

TEST_F(EffectLayerTest, ScrollersReadTheirBoundsAndCycles) {
    auto layer = load(R"(<Effect name="clouds"><Scrollers>
        <Scroller path="strip.png" cycle="1" speed_x="-50" pos_x="5" pos_y="6"/>
        <Scroller path="strip.png" cycle="0" cycle_x="1" speed_x="30" from_y="300" to_y="100"/>
        <Scroller path="strip.png" from_x="-40" to_x="60" speed_x="-10"/>
        <Scroller path="missing.png" cycle="1" speed_x="10" speed_y="10"/>
    </Scrollers></Effect>)");
    EXPECT_EQ(layer->getName(), "clouds");
    ASSERT_TRUE(layer->mScrollers);
    ASSERT_EQ(layer->mScrollers->size(), 4u);
    struct Expected {
        bool cycleX, cycleY;
        float fromX, toX, fromY, toY, posX, posY;
    };
    const Expected expected[] = {
        // Cycling: from 0 toward −width when moving (swapped into order), 0 and 0 when not.
        {true, true, -100, 0, 0, 0, 15, 26},
        // "cycle"="0" still reads the axis attributes; bounds get the offset, then order.
        {true, false, -100, 0, 120, 320, 10, 20},
        {false, false, -30, 70, 20, 20, 10, 20},
        // No picture: no size to cycle over.
        {true, true, 0, 0, 0, 0, 10, 20},
    };
    for (std::size_t i = 0; i < layer->mScrollers->size(); ++i) {
        SCOPED_TRACE(i);
        const ispy::EffectLayer::Scroller& s = *(*layer->mScrollers)[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.mCycleX, e.cycleX);
        EXPECT_EQ(s.mCycleY, e.cycleY);
        EXPECT_EQ(s.mFromX, e.fromX);
        EXPECT_EQ(s.mToX, e.toX);
        EXPECT_EQ(s.mFromY, e.fromY);
        EXPECT_EQ(s.mToY, e.toY);
        EXPECT_EQ(s.mPosX, e.posX);
        EXPECT_EQ(s.mPosY, e.posY);
    }
    EXPECT_FALSE((*layer->mScrollers)[3]->mImage);
}

TEST(EffectLayerScroller, WrapsPerAxisBySpeedDirection) {
    struct Case {
        float speed;
        float pos;
        float dt;
        float after;
    };
    // Bounds [−30, 70].
    const Case cases[] = {
        {-10, -25, 0.5f, -30}, // reaches from, not below it: stays
        {-10, -21, 1, 70},     // below from with a negative speed: to
        {10, 65, 1, -30},      // beyond to with a positive speed: from
        {10, -35, 1, -25},     // below from while moving up: no wrap
        {0, 500, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ispy::EffectLayer::Scroller scroller;
        scroller.mFromX = scroller.mFromY = -30;
        scroller.mToX = scroller.mToY = 70;
        scroller.mSpeedX = scroller.mSpeedY = c.speed;
        scroller.mPosX = scroller.mPosY = c.pos;
        scroller.update(c.dt);
        EXPECT_EQ(scroller.mPosX, c.after);
        EXPECT_EQ(scroller.mPosY, c.after);
    }
}

TEST(EffectLayerScroller, TilesCoverTheScreenFromAnyPositionAndSkipAnAxisWithoutSize) {
    // A 4 × 3 picture, cycling on both axes, tiles a 1024 × 768 screen whatever its position
    // (a canvas of that size, only the corner checked for cost).
    ispy::EffectLayer::Scroller scroller;
    scroller.mImage = effects_test::makeImage(4, 3, 0xFFFFFFFFu);
    scroller.mCycleX = scroller.mCycleY = true;
    for (float pos : {0.0f, -2.5f, 1.0e6f, -1.0e7f, 7.0f}) {
        SCOPED_TRACE(pos);
        effects_test::Canvas canvas(1024, 768);
        scroller.mPosX = pos;
        scroller.mPosY = pos;
        scroller.draw(&canvas.g);
        EXPECT_EQ(canvas.drawn(), Kit::Rect(0, 0, 1024, 768));
    }
    // One axis cycling: a row at pos_y.
    scroller.mCycleY = false;
    scroller.mPosX = -1;
    scroller.mPosY = 10;
    effects_test::Canvas row(1024, 768);
    scroller.draw(&row.g);
    EXPECT_EQ(row.drawn(), Kit::Rect(0, 10, 1024, 3));
    // A picture without size on a cycling axis draws nothing (and ends).
    scroller.mImage = effects_test::makeImage(0, 0, 0xFFFFFFFFu);
    effects_test::Canvas empty(1024, 768);
    scroller.draw(&empty.g);
    EXPECT_EQ(empty.drawn().mWidth, 0);
}

TEST_F(EffectLayerTest, ParticlesOnTheScreenCentreNeverHitAndStopTwoWays) {
    auto layer =
        load(R"(<Effect name="fountain" particles="ps/fountain.ps" screen="1" x="-12" y="16" visible="0"/>)");
    EXPECT_FALSE(layer->Visible);
    ParticlesWrapper* particles = layer->getParticles();
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(particles->getSystem(), nullptr);
    ASSERT_EQ(particles->getSystem()->emitters().size(), 1u);
    // (512, 384) + (x, y) + the level offset.
    EXPECT_EQ(particles->getSystem()->getX(), 510.0f);
    EXPECT_EQ(particles->getSystem()->getY(), 420.0f);
    EXPECT_EQ(layer->getPosition(), Vec2f(510, 420));
    int left = -1;
    int right = -1;
    layer->getHorizontalExtent(left, right);
    EXPECT_EQ(left, 510);
    EXPECT_EQ(right, 510);

    for (int i = 0; i < 10; ++i)
        layer->update(0.01f);
    EXPECT_GT(liveParticles(*particles), 0);
    EXPECT_FALSE(layer->isIdle());
    // Never hit, wherever the particles are.
    layer->Visible = true;
    for (int x = 500; x < 520; ++x)
        EXPECT_FALSE(layer->hitTest(x, 420));

    // The cloud moves rigidly with the offset.
    const Particle first = particles->getSystem()->emitters()[0]->particleFromFront(0);
    layer->setOffset(5, -5);
    const Particle& moved = particles->getSystem()->emitters()[0]->particleFromFront(0);
    EXPECT_EQ(moved.x, first.x + 5);
    EXPECT_EQ(moved.y, first.y - 5);
    EXPECT_EQ(particles->getSystem()->getX(), 515.0f);

    layer->stopEffects(false); // the cloud empties at once
    EXPECT_EQ(liveParticles(*particles), 0);
    layer->update(0.01f);
    EXPECT_GT(liveParticles(*particles), 0); // still emitting

    layer->stopEffects(true); // no more spawning; the live ones die out
    const int live = liveParticles(*particles);
    EXPECT_GT(live, 0);
    layer->update(0.01f);
    EXPECT_LE(liveParticles(*particles), live);
    for (int i = 0; i < 60; ++i)
        layer->update(0.01f);
    EXPECT_EQ(liveParticles(*particles), 0);
    EXPECT_TRUE(layer->isIdle());
}

TEST_F(EffectLayerTest, WithoutParticlesTheExtentIsLeftAndTheLayerIsIdle) {
    auto layer =
        load(R"(<Effect><Shakers><Shaker path="sign.png" amp="0.1" speed="5" rnd="1"/></Shakers></Effect>)");
    EXPECT_EQ(layer->getName(), "");
    ASSERT_TRUE(layer->mShakers);
    ASSERT_EQ(layer->mShakers->size(), 1u);
    int left = 7;
    int right = 9;
    layer->getHorizontalExtent(left, right);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 9);
    layer->update(0.5f);
    EXPECT_NE((*layer->mShakers)[0]->mPhase, 0.0f);
    EXPECT_TRUE(layer->isIdle());
    EXPECT_FALSE(layer->getImage());
    layer->stopEffects(true); // nothing to stop
}

TEST_F(EffectLayerTest, TheLoaderNamesEffectObjectsAndLayersByElementPosition) {
    std::ofstream("ambience.xml") << R"(<Layer name="sky" path="strip.png"/><Layer name="hill"/>)";
    std::ofstream("ambience_meta.xml") << R"(
        <Offset x="10" y="20"/>
        <Effect layer="sky"><Effect name="move" dst_x="5" end="1" effect_id="drift"/></Effect>
        <Effect name="clouds" before="hill"><Scrollers><Scroller path="strip.png" cycle="1"/></Scrollers></Effect>
        <Effect layer="sky" effect="alpha" dst="0" end="2"/>
        <Effect layer="nowhere"><Effect name="move" dst_x="5" end="1"/><Effect name="move" target_layer="hill" dst_x="5" end="1"/></Effect>
        <Effect/>
    )";
    ispy::Level level;
    XmlDocument meta;
    testing::internal::CaptureStdout();
    level.load("ambience.xml", meta, true);
    (void)testing::internal::GetCapturedStdout();

    std::vector<std::string> layers;
    for (const auto& layer : level.getLayers())
        layers.push_back(layer->getName());
    EXPECT_EQ(layers, (std::vector<std::string>{"sky", "clouds", "hill", "", "[top]"}));
    std::vector<std::string> objects;
    for (const auto& object : level.getObjects())
        objects.push_back(object->getName());
    EXPECT_EQ(objects,
              (std::vector<std::string>{"EffectObject0", "EffectObject2", "EffectObject3", "[top]"}));
    EXPECT_NE(dynamic_cast<ispy::EffectLayer*>(level.findLayer("clouds")), nullptr);

    // Their effects were started at once: the sky moves and fades.
    ispy::Layer* sky = level.findLayer("sky");
    EXPECT_EQ(sky->getGraphic()->mEffectors.size(), 2u);
    EXPECT_EQ(sky->NamedEffects.size(), 1u);
    auto* first = dynamic_cast<ispy::EffectObject*>(level.findObject("EffectObject0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLayers(), (std::vector<ispy::Layer*>{sky}));
    ASSERT_EQ(first->mEffects.size(), 1u);
    EXPECT_EQ(first->mEffects[0]->getTypeName(), "ispy::MoveEffect");

    // A "layer" naming no layer: an object without layers; its effects find no target unless
    // they name one.
    auto* lost = dynamic_cast<ispy::EffectObject*>(level.findObject("EffectObject3"));
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->getLayers().empty());
    ASSERT_EQ(lost->mEffects.size(), 2u);
    auto* untargeted = dynamic_cast<ispy::MoveEffect*>(lost->mEffects[0].get());
    ASSERT_NE(untargeted, nullptr);
    EXPECT_FALSE(untargeted->getEffector()->mActive);
    EXPECT_EQ(level.findLayer("hill")->getGraphic()->mEffectors.size(), 1u);
}

} // namespace
