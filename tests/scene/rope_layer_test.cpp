// The rope layer: what it reads from level data and how its ends follow their positions.

#include "scene/rope_layer.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"

#include "effects/rope.h"
#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// Loads a rope against the level without adding it; the caller does that where it matters. The
// checks are EXPECTs because gtest's ASSERT cannot be used in a function that returns a value. The
// document dies on return, so the layer must not need its node afterwards.
std::unique_ptr<ispy::RopeLayer> loadRope(ispy::Level& level, const std::string& xml) {
    XmlDocument document;
    EXPECT_TRUE(document.loadFromText(xml, "rope.xml"));
    auto rope = std::make_unique<ispy::RopeLayer>();
    const XmlNode node = document.child("Layer");
    EXPECT_TRUE(rope->loadInLevel(&level, &node, Vec2f(5, 5)));
    return rope;
}

float distance(const Vec2f& a, const Vec2f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(RopeLayer, IsRegistered) {
    ispy::registerSceneKeys();
    // The creator passed in yields a null object, so a RopeLayer can only come from the registry.
    auto product =
        getClassRegistry().create("rope_layer", [] { return std::unique_ptr<im::FactoryObject>(); });
    EXPECT_NE(dynamic_cast<ispy::RopeLayer*>(product.get()), nullptr);
}

TEST(RopeLayer, SegmentLengthAndCountDefaultsAndBounds) {
    struct Case {
        const char* attributes;
        float length;
        int count;
    };
    // Zero counts as not given and falls back to 10 and 30. A negative length also gives the
    // default, but a negative count becomes 1. Huge values stop at the layer's own limits, so
    // level data cannot ask for an unbounded number of bodies.
    const Case cases[] = {
        {"", 10.0f, 30},
        {R"(seg_length="0" seg_count="0")", 10.0f, 30},
        {R"(seg_length="-4" seg_count="-3")", 10.0f, 1},
        {R"(seg_length="6.5" seg_count="12")", 6.5f, 12},
        {R"(seg_length="1e30" seg_count="100000")", ispy::RopeLayer::kMaxSegmentLength,
         ispy::RopeLayer::kMaxSegments},
    };
    for (const Case& c : cases) {
        ispy::Level level;
        auto layer = loadRope(level, std::string("<Layer name=\"r\" ") + c.attributes + "/>");
        EXPECT_EQ(layer->getName(), "r");
        EXPECT_FLOAT_EQ(layer->getRope()->mSegmentLength, c.length) << c.attributes;
        EXPECT_EQ(layer->getRope()->mSegmentCount, c.count) << c.attributes;
        // There is one body per segment, so the limit on the count also limits the simulation's
        // size.
        EXPECT_EQ(layer->getRope()->bodyPositions().size(), static_cast<std::size_t>(c.count))
            << c.attributes;
    }
}

TEST(RopeLayer, ReadsEndsWidthsAndFlags) {
    ispy::Level level;
    auto layer = loadRope(level, R"(<Layer name="r" seg_count="4" visible="0" alpha="0" transparent="1">
        <Start type="abs" x="10" y="20" width="6"/><End type="free:" x="50" y="60" width="2"/></Layer>)");
    graphic::Rope* rope = layer->getRope();
    EXPECT_EQ(layer->mStartType, "abs");
    EXPECT_EQ(layer->mEndType, "free:");
    EXPECT_FLOAT_EQ(rope->mStartWidth, 6.0f);
    EXPECT_FLOAT_EQ(rope->mEndWidth, 2.0f);
    EXPECT_FALSE(rope->mStartFree);
    // The type "free:" releases an end, while "abs" above holds it.
    EXPECT_TRUE(rope->mEndFree);
    EXPECT_TRUE(layer->Transparent);
    // Hidden, and still set up: laid out from the start as read.
    EXPECT_FALSE(layer->Visible);
    ASSERT_EQ(rope->bodyPositions().size(), 4u);
    // The bodies start at x = 10 and lie one default segment of 10 apart, so the fourth is at 10 +
    // 3 × 10 = 40.
    EXPECT_FLOAT_EQ(rope->bodyPositions()[3].x, 40.0f);
    EXPECT_EQ(rope->mColor.mAlpha, 0);
    // Without "path" the rope has no image and draws nothing.
    EXPECT_FALSE(rope->hasRopeImage());
    effects_test::Canvas canvas(60, 40);
    // Shown again so that an empty canvas cannot be put down to the hidden flag.
    layer->Visible = true;
    layer->draw(&canvas.g);
    EXPECT_EQ(canvas.drawn().mWidth, 0);
}

TEST(RopeLayer, AHeldEndFollowsAMovingLayerAndTheFreeEndSwings) {
    ispy::Level level;
    auto hook = std::make_unique<ispy::Layer>();
    hook->setName("hook");
    hook->Graphic->setCenter(20, 10);
    // The level takes ownership; the returned pointer is kept so the hook can be moved later.
    ispy::Layer* hookLayer = level.addLayer(std::move(hook));
    auto owned = loadRope(level, R"(<Layer name="r" seg_count="10">
        <Start type="layer:hook" x="0" y="0"/><End type="free:" x="0" y="0"/></Layer>)");
    ispy::RopeLayer* layer = static_cast<ispy::RopeLayer*>(level.addLayer(std::move(owned)));

    // One second of simulation in small steps, enough for the free end to fall.
    for (int i = 0; i < 100; ++i)
        level.update(0.01f);
    std::vector<Vec2f> bodies = layer->getRope()->bodyPositions();
    // The rope is simulated, so the end is checked to within 5 pixels, half a default segment, and
    // not exactly.
    EXPECT_LT(distance(bodies.front(), Vec2f(20, 10)), 5.0f);
    // y grows downwards: the rope hangs from y = 10, and its free end must have dropped past 40.
    EXPECT_GT(bodies.back().y, 40.0f);
    // The layer is hit where the rope is (not at its last body).
    EXPECT_TRUE(layer->hitTest(static_cast<int>(bodies.front().x), static_cast<int>(bodies.front().y)));

    hookLayer->Graphic->setCenter(30, 0);
    // The hook moved by about 14 pixels, and the held end has 0.2 seconds to catch up.
    for (int i = 0; i < 20; ++i)
        level.update(0.01f);
    // bodies is a copy, so it has to be fetched again after the updates.
    bodies = layer->getRope()->bodyPositions();
    EXPECT_LT(distance(bodies.front(), Vec2f(30, 0)), 5.0f);
}

} // namespace

namespace {

// Ends given as offsets from layers far from the origin: the first update lays the rope out
// between them, so it hangs there at once instead of crawling in from the bare offsets.
TEST(RopeLayer, EndsOnLayersAreWhereTheRopeStartsOut) {
    ispy::Level level;
    // The posts stand 200 apart and the rope is 20 × 12 = 240 long, so it can reach both ends with
    // some slack.
    for (const auto& [name, x] : {std::pair<const char*, float>{"left", 600}, {"right", 800}}) {
        auto post = std::make_unique<ispy::Layer>();
        post->setName(name);
        post->Graphic->setCenter(x, 500);
        level.addLayer(std::move(post));
    }
    auto owned = loadRope(level, R"(<Layer name="r" seg_count="20" seg_length="12">
        <Start type="layer:left" x="0" y="-70"/><End type="layer:right" x="0" y="-70"/></Layer>)");
    ispy::RopeLayer* layer = static_cast<ispy::RopeLayer*>(level.addLayer(std::move(owned)));

    level.update(0.01f);
    std::vector<Vec2f> bodies = layer->getRope()->bodyPositions();
    ASSERT_EQ(bodies.size(), 20u);
    // The post's centre at 500 plus the offset of -70 gives y = 430. A single update has to be
    // enough here.
    EXPECT_LT(distance(bodies.front(), Vec2f(600, 430)), 5.0f);
    for (int i = 0; i < 20; ++i)
        level.update(0.01f);
    bodies = layer->getRope()->bodyPositions();
    EXPECT_LT(distance(bodies.front(), Vec2f(600, 430)), 5.0f);
    // The far end is checked only after 20 more steps, when both ends must still be held in place.
    EXPECT_LT(distance(bodies.back(), Vec2f(800, 430)), 5.0f);
}

// A rope merged into another level resolves its ends there once the level it came from is gone.
TEST(RopeLayer, AMergedRopeResolvesItsEndsInTheLevelItJoined) {
    ispy::Level level;
    auto hook = std::make_unique<ispy::Layer>();
    hook->setName("hook");
    hook->Graphic->setCenter(300, 200);
    level.addLayer(std::move(hook));
    {
        // The inner scope destroys the source level before the update below, so a rope still
        // looking up its ends there would use a dead level.
        ispy::Level other;
        // This level has no layer named "hook", yet loading must succeed: the name is resolved
        // later, during an update.
        other.addLayer(loadRope(other, R"(<Layer name="r" seg_count="5">
            <Start type="layer:hook" x="0" y="0"/><End type="free:" x="0" y="0"/></Layer>)"));
        level.mergeLevel(other);
    }
    auto* layer = dynamic_cast<ispy::RopeLayer*>(level.findLayer("r"));
    ASSERT_NE(layer, nullptr);
    // Merging must also repoint the layer's level, since the hook can only be found in the one it
    // joined.
    EXPECT_EQ(layer->mLevel, &level);
    level.update(0.01f);
    EXPECT_LT(distance(layer->getRope()->bodyPositions().front(), Vec2f(300, 200)), 5.0f);
}

} // namespace
