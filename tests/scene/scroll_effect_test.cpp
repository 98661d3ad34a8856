// The scroll effect: wrapping at its bounds, tiling along cycling axes without a seam, bounds
// that do not drift over restarts, layer groups scrolled and tiled as one, and pictures
// without size or far-off positions that must not stall the tiling.

#include "scene/scroll_effect.h"

#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "game/xml_document.h"
#include "tests/effects/effects_test_support.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Remembers where it was drawn (its top-left, offset included).
class TileGraphic : public effects_test::SizedGraphic {
public:
    using SizedGraphic::SizedGraphic;
    void draw(Kit::Graphics*) override { mDrawn.push_back(Vec2f(mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y)); }
    std::vector<Vec2f> mDrawn;
};

class ScrollEffectTest : public ::testing::Test {
protected:
    ScrollEffectTest() {
        ispy::registerSceneKeys();
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName("owner");
        mOwner = mLevel.addObject(std::move(object));
    }

    // A layer whose picture is width × height with its top-left at (x, y).
    TileGraphic* addLayer(const std::string& name, int width, int height, float x = 0, float y = 0) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        auto* tile = new TileGraphic(width, height);
        layer->Graphic = graphic::GraphicPtr(tile);
        tile->setLeftTop(x, y);
        mLayers.push_back(mLevel.addLayer(std::move(layer)));
        return tile;
    }

    std::unique_ptr<ispy::ScrollEffect> make(const std::string& attributes) {
        XmlDocument doc;
        XmlNode node = scene_test::parseElement(doc, "<Effect name=\"scroll\" " + attributes + "/>", "Effect");
        std::unique_ptr<ispy::Effect> made = ispy::createEffect("scroll", node, mOwner, 0, 0);
        return std::unique_ptr<ispy::ScrollEffect>(dynamic_cast<ispy::ScrollEffect*>(made.release()));
    }

    ispy::Level mLevel;
    ispy::Object* mOwner = nullptr;
    std::vector<ispy::Layer*> mLayers;
};

std::vector<float> xs(const std::vector<Vec2f>& points) {
    std::vector<float> out;
    for (const Vec2f& p : points) out.push_back(p.x);
    return out;
}

TEST_F(ScrollEffectTest, CyclingLeftTilesTheScreenAndWrapsBelowMinusWidth) {
    TileGraphic* clouds = addLayer("clouds", 800, 100, 0, 20);
    auto scroll = make(R"(target_layer="clouds" speed_x="-50" cycle_x="1")");
    ASSERT_NE(scroll, nullptr);
    scroll->start();
    EXPECT_FALSE(mLayers[0]->Draw);  // the effect draws the tiles
    EXPECT_EQ(scroll->mFromX, -800);
    EXPECT_EQ(scroll->mToX, 0);
    mLayers[0]->update(1.0f);
    mLayers[0]->draw(nullptr);
    EXPECT_EQ(xs(clouds->mDrawn), (std::vector<float>{-50, 750}));
    EXPECT_EQ(clouds->mDrawn[0].y, 20);
    for (int i = 0; i < 15; ++i) mLayers[0]->update(1.0f);
    EXPECT_EQ(scroll->mPosX, -800);  // not below yet
    clouds->mDrawn.clear();
    mLayers[0]->draw(nullptr);
    EXPECT_EQ(xs(clouds->mDrawn), (std::vector<float>{-800, 0, 800}));
    mLayers[0]->update(0.1f);
    EXPECT_EQ(scroll->mPosX, 0);  // jumped to the other bound, overshoot dropped
    EXPECT_FALSE(scroll->isFinished());
}

TEST_F(ScrollEffectTest, AxesAndBounds) {
    struct Case {
        const char* attributes;
        float seconds;
        bool cycleX, cycleY;
        float fromX, toX, posX;
    };
    // The picture is 200 × 100 with its top-left at (20, 30).
    const Case cases[] = {
        // Moving right wraps from beyond 0 back to −width (the picture starts at 20, beyond).
        {R"(speed_x="50" cycle_x="1")", 1.0f, true, false, -200, 0, -200},
        // "cycle" sets both axes whatever "cycle_x" says.
        {R"(speed_x="-10" cycle="1" cycle_x="0")", 0.5f, true, true, -200, 0, 15},
        // "cycle" 0 leaves the axis attributes in charge.
        {R"(speed_x="10" cycle="0" cycle_y="1")", 0.5f, false, true, 20, 20, 20},
        // Without cycling the bounds follow the picture: [20, 320]; passing 320 jumps to 20.
        {R"(speed_x="100" from_x="0" to_x="300")", 3.1f, false, false, 20, 320, 20},
        {R"(speed_x="100" from_x="0" to_x="300")", 2.9f, false, false, 20, 320, 310},
        // Bounds are ordered low to high; moving left below the lower one jumps to the upper.
        {R"(speed_x="-100" from_x="300" to_x="0")", 0.3f, false, false, 20, 320, 320},
        // A cycling axis without speed keeps both bounds at 0.
        {R"(cycle_x="1")", 1.0f, true, false, 0, 0, 20},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string name = "strip" + std::to_string(n++);
        addLayer(name, 200, 100, 20, 30);
        auto scroll = make("target_layer=\"" + name + "\" " + c.attributes);
        scroll->start();
        EXPECT_EQ(scroll->mCycleX, c.cycleX);
        EXPECT_EQ(scroll->mCycleY, c.cycleY);
        EXPECT_EQ(scroll->mFromX, c.fromX);
        EXPECT_EQ(scroll->mToX, c.toX);
        scroll->update(c.seconds);
        EXPECT_NEAR(scroll->mPosX, c.posX, 1e-3);
    }
}

TEST_F(ScrollEffectTest, WithoutCyclingOnlyThePositionIsSetAndRestartsDoNotDrift) {
    TileGraphic* sign = addLayer("sign", 50, 50, 20, 30);
    auto scroll = make(R"(target_layer="sign" speed_x="100" from_x="0" to_x="300")");
    scroll->start();
    EXPECT_TRUE(mLayers[0]->Draw);
    scroll->update(1.0f);
    scroll->draw(nullptr);
    EXPECT_TRUE(sign->mDrawn.empty());
    EXPECT_EQ(sign->mLeftTop, Vec2f(120, 30));
    // Started again where the picture now stands: bounds from the loaded values, not from
    // the ones already moved.
    scroll->start();
    EXPECT_EQ(scroll->mFromX, 120);
    EXPECT_EQ(scroll->mToX, 420);
    EXPECT_EQ(scroll->mPosX, 120);
    // stop takes the position back from the picture and keeps the effect attached.
    scroll->update(0.5f);
    sign->setLeftTop(7, 8);
    scroll->stop();
    EXPECT_EQ(scroll->mPosX, 7);
    EXPECT_EQ(scroll->mPosY, 8);
    EXPECT_EQ(mLayers[0]->AssignedEffects, std::vector<ispy::Effect*>{scroll.get()});
}

TEST_F(ScrollEffectTest, MissingLayerEmptyPictureAndFarPositionsDrawNothingOrTheSameTiles) {
    auto nowhere = make(R"(target_layer="nowhere" speed_x="-50" cycle="1")");
    nowhere->start();
    nowhere->update(1.0f);
    nowhere->draw(nullptr);

    TileGraphic* empty = addLayer("empty", 0, 0);
    auto none = make(R"(target_layer="empty" speed_x="-50" cycle="1")");
    none->start();
    none->update(1.0f);
    mLayers.back()->draw(nullptr);  // would never leave the loop
    EXPECT_TRUE(empty->mDrawn.empty());

    TileGraphic* strip = addLayer("strip", 300, 10);
    auto scroll = make(R"(target_layer="strip" cycle_x="1")");
    scroll->start();
    for (float pos : {-100.0f, -1.0e9f + 200.0f, 1.0e9f - 100.0f, 900.0f}) {
        SCOPED_TRACE(pos);
        strip->mDrawn.clear();
        scroll->mPosX = pos;
        scroll->draw(nullptr);
        // Every tile that reaches the 1024-wide screen, once.
        std::vector<float> visible;
        for (const Vec2f& p : strip->mDrawn)
            if (p.x + 300 > 0) visible.push_back(p.x);
        ASSERT_FALSE(visible.empty());
        EXPECT_LE(strip->mDrawn.size(), 6u);
        EXPECT_GT(visible.front(), -300);
        EXPECT_LE(visible.front(), 0);
        EXPECT_GE(visible.back() + 300, 1024);
    }
    strip->mDrawn.clear();
    scroll->mPosX = -1.0e9f;
    scroll->draw(nullptr);
    EXPECT_EQ(strip->mDrawn.size(), 5u);
}

TEST_F(ScrollEffectTest, AGroupScrollsAndTilesAsOne) {
    TileGraphic* back = addLayer("back", 400, 50, 0, 0);
    TileGraphic* front = addLayer("front", 400, 20, 100, 10);
    auto owned = std::make_unique<ispy::LayerGroup>();
    owned->setName("both");
    ispy::LayerGroup* group = owned.get();
    mLevel.addLayer(std::move(owned));
    group->addLayer(mLayers[0], true);
    group->addLayer(mLayers[1], true);

    auto scroll = make(R"(target_layer="both" speed_x="-100" cycle_x="1")");
    scroll->start();
    ASSERT_EQ(scroll->getMemberDrawers().size(), 2u);
    EXPECT_FALSE(mLayers[0]->Draw);
    EXPECT_FALSE(mLayers[1]->Draw);
    EXPECT_EQ(scroll->mToX, 0);
    EXPECT_EQ(scroll->mFromX, -400);
    group->update(0.5f);
    group->draw(nullptr);  // the group itself draws no tiles
    EXPECT_TRUE(back->mDrawn.empty());
    mLayers[0]->draw(nullptr);
    mLayers[1]->draw(nullptr);
    // Both move by the same amount and keep their distance.
    EXPECT_EQ(xs(back->mDrawn), (std::vector<float>{-50, 350, 750}));
    EXPECT_EQ(xs(front->mDrawn), (std::vector<float>{50, 450, 850}));
    EXPECT_EQ(front->mDrawn[0].y, 10);

    // A restart keeps the member drawers, each held once by its member.
    scroll->start();
    EXPECT_EQ(scroll->getMemberDrawers().size(), 2u);
    EXPECT_EQ(mLayers[0]->AssignedEffects.size(), 1u);
    EXPECT_EQ(mLayers[1]->AssignedEffects.size(), 1u);
    // The drawers go with the effect; the members must no longer draw through them.
    mLayers[0]->AssignedEffects.clear();
    mLayers[1]->AssignedEffects.clear();
    group->AssignedEffects.clear();
}

} // namespace
