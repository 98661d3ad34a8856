// The scroll effect: wrapping at its bounds, tiling along cycling axes without a seam, bounds
// that do not drift over restarts, layer groups scrolled and tiled as one, and pictures
// without size or far-off positions that must not stall the tiling.

#include "scene/scroll_effect.h"

#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "tests/effects/effects_test_support.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Remembers where it was drawn (its top-left, offset included).
class TileGraphic : public effects_test::SizedGraphic {
public:
    using SizedGraphic::SizedGraphic;
    void draw(Kit::Graphics*) override {
        mDrawn.push_back(Vec2f(mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y));
    }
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
        XmlNode node =
            scene_test::parseElement(doc, "<Effect name=\"scroll\" " + attributes + "/>", "Effect");
        std::unique_ptr<ispy::Effect> made = ispy::createEffect("scroll", node, mOwner, 0, 0);
        return std::unique_ptr<ispy::ScrollEffect>(dynamic_cast<ispy::ScrollEffect*>(made.release()));
    }

    ispy::Level mLevel;
    ispy::Object* mOwner = nullptr;
    std::vector<ispy::Layer*> mLayers;
};

std::vector<float> xs(const std::vector<Vec2f>& points) {
    std::vector<float> out;
    for (const Vec2f& p : points)
        out.push_back(p.x);
    return out;
}

TEST_F(ScrollEffectTest, CyclingLeftTilesTheScreenAndWrapsBelowMinusWidth) {
    TileGraphic* clouds = addLayer("clouds", 800, 100, 0, 20);
    auto scroll = make(R"(target_layer="clouds" speed_x="-50" cycle_x="1")");
    ASSERT_NE(scroll, nullptr);
    scroll->start();
    EXPECT_FALSE(mLayers[0]->Draw); // the effect draws the tiles
    EXPECT_EQ(scroll->mFromX, -800);
    EXPECT_EQ(scroll->mToX, 0);
    mLayers[0]->update(1.0f);
    mLayers[0]->draw(nullptr);
    EXPECT_EQ(xs(clouds->mDrawn), (std::vector<float>{-50, 750}));
    EXPECT_EQ(clouds->mDrawn[0].y, 20);
    for (int i = 0; i < 15; ++i)
        mLayers[0]->update(1.0f);
    EXPECT_EQ(scroll->mPosX, -800); // not below yet
    clouds->mDrawn.clear();
    mLayers[0]->draw(nullptr);
    EXPECT_EQ(xs(clouds->mDrawn), (std::vector<float>{-800, 0, 800}));
    mLayers[0]->update(0.1f);
    EXPECT_EQ(scroll->mPosX, 0); // jumped to the other bound, overshoot dropped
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
    mLayers.back()->draw(nullptr); // would never leave the loop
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
    group->draw(nullptr); // the group itself draws no tiles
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

namespace {

// The tiling in its plain form, kept as the reference for the clipped one: every tile from
// the first that can reach the screen up to its far edge (1024 × 768 without an application),
// a whole picture size at a time.
double referenceFirstTile(float pos, int size, float offset, float scale) {
    const double p = pos;
    const double s = size;
    if (p > 0) {
        double r = std::fmod(p, s);
        if (r > 0) r -= s;
        return r;
    }
    const double reach = std::min(16384.0, std::fabs(static_cast<double>(offset)) +
                                               s * std::max(1.0, std::fabs(static_cast<double>(scale))));
    const double limit = -reach;
    if (p < limit) return limit - std::fmod(limit - p, s);
    return p;
}

void referenceTiling(const ispy::ScrollEffect& scroll, graphic::Graphic& picture, Kit::Graphics* g) {
    const double x0 =
        scroll.mCycleX ? referenceFirstTile(scroll.mPosX, scroll.mWidth, picture.mOffset.x, picture.mXScale)
                       : scroll.mPosX;
    const double y0 =
        scroll.mCycleY ? referenceFirstTile(scroll.mPosY, scroll.mHeight, picture.mOffset.y, picture.mYScale)
                       : scroll.mPosY;
    for (double y = y0; y < (scroll.mCycleY ? 768.0 : y0 + 1); y += scroll.mCycleY ? scroll.mHeight : 1)
        for (double x = x0; x < (scroll.mCycleX ? 1024.0 : x0 + 1); x += scroll.mCycleX ? scroll.mWidth : 1) {
            picture.setLeftTop(static_cast<float>(x), static_cast<float>(y));
            picture.draw(g);
        }
}

// A picture graphic that counts its draws.
class CountedPicture : public graphic::SharedImageGraphic {
public:
    using SharedImageGraphic::SharedImageGraphic;
    void draw(Kit::Graphics* g) override {
        ++mDraws;
        SharedImageGraphic::draw(g);
    }
    int mDraws = 0;
};

} // namespace

TEST_F(ScrollEffectTest, ClippedTilingDrawsTheSamePixelsAsEveryTile) {
    // A 7 × 5 picture of distinct, partly transparent pixels, so a tile drawn one pixel off or
    // left out shows.
    std::vector<std::uint32_t> bits;
    for (std::uint32_t i = 0; i < 35; ++i)
        bits.push_back((i % 4 == 3 ? 0x80000000u : 0xFF000000u) | (i * 0x070503u));
    struct Case {
        const char* name;
        const char* cycle;
        float posX, posY;
        float offsetX, offsetY;
        float scale;
        float rotation;
        int transX, transY; // the context's translation
        Kit::Rect clip;     // within the 48 × 36 canvas
    };
    const Case cases[] = {
        {"both axes", R"(cycle="1")", -3, -2, 0, 0, 1, 0, 0, 0, {0, 0, 48, 36}},
        {"x only, sub-pixel", R"(cycle_x="1")", -2.5f, 4.25f, 0, 0, 1, 0, 0, 0, {0, 0, 48, 36}},
        {"y only", R"(cycle_y="1")", 10, 3, 0, 0, 1, 0, 0, 0, {0, 0, 48, 36}},
        {"far position, large offset", R"(cycle="1")", -9000, -3000, 8000, 2950, 1, 0, 0, 0, {0, 0, 48, 36}},
        {"negative offset", R"(cycle="1")", 5, 6, -900, -700, 1, 0, 0, 0, {0, 0, 48, 36}},
        {"scaled", R"(cycle="1")", -1, -1, 3, 2, 2.5f, 0, 0, 0, {0, 0, 48, 36}},
        {"scaled down", R"(cycle_x="1")", 0, 3, 0, 0, 0.5f, 0, 0, 0, {0, 0, 48, 36}},
        {"rotated", R"(cycle="1")", -4, -4, 0, 0, 1, 0.6f, 0, 0, {0, 0, 48, 36}},
        {"rotated and scaled", R"(cycle="1")", 3, -7, 10, -5, 1.7f, 2.2f, 0, 0, {0, 0, 48, 36}},
        {"translated context, narrow clip", R"(cycle="1")", -6, 2, 0, 0, 1, 0, -600, -500, {10, 5, 20, 9}},
        {"translated forward", R"(cycle="1")", -6, 2, 1, 1, 1, 0.3f, 17, 11, {3, 2, 40, 30}},
        {"empty clip", R"(cycle="1")", 0, 0, 0, 0, 1, 0, 0, 0, {0, 0, 0, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "pattern" + std::to_string(index++);
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        auto* picture = new graphic::SharedImageGraphic(effects_test::makeImage(7, 5, bits));
        layer->Graphic = graphic::GraphicPtr(picture);
        picture->setLeftTop(0, 0);
        picture->setOffset(c.offsetX, c.offsetY);
        picture->setScale(c.scale);
        picture->setRotation(c.rotation);
        mLevel.addLayer(std::move(layer));
        auto scroll = make("target_layer=\"" + name + "\" " + c.cycle);
        scroll->start();
        scroll->mPosX = c.posX;
        scroll->mPosY = c.posY;

        effects_test::Canvas clipped(48, 36), reference(48, 36);
        for (effects_test::Canvas* canvas : {&clipped, &reference}) {
            canvas->g.Translate(c.transX, c.transY);
            canvas->g.SetClipRect(c.clip.mX - c.transX, c.clip.mY - c.transY, c.clip.mWidth, c.clip.mHeight);
        }
        scroll->draw(&clipped.g);
        const Vec2f left(picture->mLeftTop);
        referenceTiling(*scroll, *picture, &reference.g);
        // The picture is left where the last tile put it, as before.
        EXPECT_EQ(left.x, picture->mLeftTop.x);
        EXPECT_EQ(left.y, picture->mLeftTop.y);
        int differing = 0, shown = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x) {
                differing += effects_test::pixelAt(*clipped.image, x, y) !=
                             effects_test::pixelAt(*reference.image, x, y);
                shown += effects_test::pixelAt(*reference.image, x, y) != 0xFF000000u;
            }
        EXPECT_EQ(differing, 0);
        // Every case with a clip draws something to compare.
        if (c.clip.mWidth > 0) {
            EXPECT_GT(shown, 0);
        }
    }
}

TEST_F(ScrollEffectTest, ASmallPictureFarOffScreenIsDrawnOnlyWhereItShows) {
    // A 2 × 2 picture with an offset of 16000 at a position far to the left and top: the
    // tiles start 16002 pixels out and run to the screen's edges, some 8500 × 8400 of them,
    // of which the offset brings only those of the first 10 columns and 5 rows onto the
    // canvas.
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = "dot";
    auto* dot = new CountedPicture(effects_test::makeImage(2, 2, 0xFFFFFFFFu));
    layer->Graphic = graphic::GraphicPtr(dot);
    dot->setOffset(16000, 16000);
    mLevel.addLayer(std::move(layer));
    auto scroll = make(R"(target_layer="dot" cycle="1")");
    scroll->start();
    scroll->mPosX = scroll->mPosY = -20000;
    effects_test::Canvas canvas(20, 10);
    scroll->draw(&canvas.g);
    // The same pixels as drawing, of every tile, those whose two pixels square meets the
    // canvas.
    effects_test::Canvas reference(20, 10);
    graphic::SharedImageGraphic plain(effects_test::makeImage(2, 2, 0xFFFFFFFFu));
    plain.setOffset(16000, 16000);
    for (double y = -16002; y < 768; y += 2)
        for (double x = -16002; x < 1024; x += 2)
            if (x + 16002 > 0 && x + 16000 < 20 && y + 16002 > 0 && y + 16000 < 10) {
                plain.setLeftTop(static_cast<float>(x), static_cast<float>(y));
                plain.draw(&reference.g);
            }
    EXPECT_NE(reference.drawn(), Kit::Rect());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(effects_test::pixelAt(*canvas.image, x, y),
                      effects_test::pixelAt(*reference.image, x, y));
        }
    // The 50 tiles that show and a margin of a few around them.
    EXPECT_GE(dot->mDraws, 50);
    EXPECT_LE(dot->mDraws, 15 * 10);
    EXPECT_EQ(dot->mLeftTop.x, 1022); // the last tile, as when every tile is drawn
    EXPECT_EQ(dot->mLeftTop.y, 766);
}
