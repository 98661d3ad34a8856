// Layer texts on the game's application (its fonts and texts): placement modes, the four
// colours, moving between layers, wrapping, following a moving layer, and the level loader's
// `LayerText` step.

#include "scene/layer_text_effect.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"

#include "effects/text_graphics.h"
#include "tests/boards/interface_test_support.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

class LayerTextTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "sign";
        layer->Graphic.reset(new effects_test::SizedGraphic(40, 20));
        // With a size of 40 by 20 this puts the centre at (120, 60), the point the placement tests
        // count from.
        layer->Graphic->setLeftTop(100, 50);
        // The level takes ownership; the raw pointer kept here is valid as long as mLevel holds
        // the layer.
        mSign = mLevel.addLayer(std::move(layer));
        auto other = std::make_unique<ispy::Layer>();
        other->mName = "door";
        other->Graphic.reset(new effects_test::SizedGraphic(10, 10));
        mDoor = mLevel.addLayer(std::move(other));
    }
    void TearDown() override {
        // The texts use the application's fonts, so they go before the base class tears it down.
        // As members they would otherwise live until the fixture is destroyed, after TearDown.
        mTexts.clear();
        InterfaceAppTest::TearDown();
    }

    // Builds a text from an attribute string pasted into a `LayerText` element. mTexts owns it,
    // and the returned pointer survives later calls because the vector moves the unique_ptrs and
    // not the texts.
    ISpyLayerTextEffect* make(const std::string& attributes) {
        mTexts.push_back(
            std::make_unique<ISpyLayerTextEffect>(element("<LayerText " + attributes + "/>", "LayerText")));
        return mTexts.back().get();
    }

    // Adds the graphic's offset to its left top, since a placement may be held in either part; the
    // scale is not taken into account.
    [[nodiscard]] static Vec2f leftTop(const ISpyLayerTextEffect& text) {
        const graphic::Graphic* g = text.getTextGraphic();
        return Vec2f(g->mLeftTop.x + g->mOffset.x, g->mLeftTop.y + g->mOffset.y);
    }

    ispy::Level mLevel;
    ispy::Layer* mSign = nullptr;
    ispy::Layer* mDoor = nullptr;
    std::vector<std::unique_ptr<ISpyLayerTextEffect>> mTexts;
};

TEST_F(LayerTextTest, PosWinsOverAbsPosAndPlacesFromTheLayersTopLeft) {
    ISpyLayerTextEffect* both = make(R"(text=":lvl:Exit" abs_pos="7,8" pos="5,6")");
    EXPECT_EQ(both->getMode(), ISpyLayerTextEffect::kLayerTopLeft);
    both->placeAtLayer(mSign);
    EXPECT_TRUE(both->isPlaced());
    // The sign's left top (100, 50) plus `pos` (5, 6); the `abs_pos` of (7, 8) plays no part.
    EXPECT_EQ(leftTop(*both), Vec2f(105, 56));

    ISpyLayerTextEffect* absolute = make(R"(text=":lvl:Exit" abs_pos="7,8")");
    EXPECT_EQ(absolute->getMode(), ISpyLayerTextEffect::kAbsolute);
    absolute->setLayer(mSign, 0);
    effects_test::Canvas canvas(200, 100);
    // An absolute text is checked after a draw and lands on (7, 8) itself, without the sign's
    // (100, 50) being added.
    absolute->draw(&canvas.g);
    EXPECT_EQ(leftTop(*absolute), Vec2f(7, 8));
    EXPECT_EQ(absolute->getText(), "Exit");
    absolute->placeAtLayer(nullptr);
    EXPECT_FALSE(absolute->isPlaced());
}

TEST_F(LayerTextTest, ColoursDefaultToTheNormalOneAndSettingTheSameLayerKeepsTheState) {
    ISpyLayerTextEffect* text =
        make(R"(text=":lvl:Go" color="FF0000FF" color_o="00FF00FF" color_d="0000FFFF")");
    EXPECT_EQ(text->getColor(1), Kit::Color(0, 255, 0, 255));
    // State 2 has no attribute in this element, so it falls back to the normal colour. `color_o`
    // fills state 1 and `color_d` state 3, written as red, green, blue, alpha.
    EXPECT_EQ(text->getColor(2), text->getColor(0));
    EXPECT_EQ(text->getColor(3), Kit::Color(0, 0, 255, 255));

    text->setLayer(mSign, 1);
    EXPECT_EQ(text->getColorState(), 1);
    ASSERT_EQ(mSign->AssignedEffects.size(), 1u);
    // Already on this layer, so the call changes nothing and the new state 2 is ignored; the draw
    // below still uses the green of state 1.
    text->setLayer(mSign, 2);
    EXPECT_EQ(text->getColorState(), 1);
    effects_test::Canvas canvas(200, 100);
    text->draw(&canvas.g);
    EXPECT_EQ(text->getTextGraphic()->mColor, Kit::Color(0, 255, 0, 255));

    // Another layer takes it off the first; none takes it off altogether.
    text->setLayer(mDoor, 3);
    EXPECT_TRUE(mSign->AssignedEffects.empty());
    EXPECT_EQ(mDoor->AssignedEffects.size(), 1u);
    EXPECT_EQ(text->getColorState(), 3);
    text->setLayer(nullptr, 0);
    EXPECT_TRUE(mDoor->AssignedEffects.empty());
    // A text without a layer is still not finished, so a layer's update would not drop it as it
    // drops finished effects.
    EXPECT_FALSE(text->isFinished());
}

TEST_F(LayerTextTest, WidthWrapsTheTextAndZeroKeepsItsLines) {
    const std::string words = R"(text=":lvl:one two three four five six seven eight nine ten eleven twelve")";
    ISpyLayerTextEffect* wrapped = make(words + R"( width="200")");
    // Width 0 means no wrapping, so this one stays on a single line and its height serves as the
    // line height for the comparison.
    ISpyLayerTextEffect* asWritten = make(words + R"( width="0")");
    const int lineHeight = asWritten->getTextGraphic()->getHeight();
    ASSERT_GT(lineHeight, 0);
    // Guards the test itself: if the words fitted into 200 pixels, the wrapped text would prove
    // nothing.
    EXPECT_GT(asWritten->getTextGraphic()->getWidth(), 200);
    EXPECT_LE(wrapped->getTextGraphic()->getWidth(), 200);
    EXPECT_GE(wrapped->getTextGraphic()->getHeight(), 2 * lineHeight);
}

TEST_F(LayerTextTest, WithLayerFollowsAMovingLayerAndAPlacedTextStays) {
    ISpyLayerTextEffect* following = make(R"(text=":lvl:A" with_layer="1" offset="0,3")");
    ISpyLayerTextEffect* placedOnce = make(R"(text=":lvl:B")");
    ISpyLayerTextEffect* label = make(R"(text=":lvl:C")");
    // All three are attached to the sign so that its draw reaches them, but `label` is left out of
    // the placing that follows.
    for (ISpyLayerTextEffect* text : {following, placedOnce, label})
        text->setLayer(mSign, 0);
    following->placeAtLayer(mSign);
    placedOnce->placeAtLayer(mSign);
    // The sign's centre (120, 60) plus the text's own offset (0, 3).
    EXPECT_EQ(following->getTextGraphic()->getAbsoluteCenter(), Vec2f(120, 63));

    mSign->moveBy(30, 10);
    effects_test::Canvas canvas(300, 200);
    // Moving the layer alone is not what is checked: positions are read after the layer's draw.
    // The centre is then (150, 70), and the follower keeps its offset at (150, 73).
    mSign->draw(&canvas.g);
    EXPECT_EQ(following->getTextGraphic()->getAbsoluteCenter(), Vec2f(150, 73));
    EXPECT_EQ(placedOnce->getTextGraphic()->getAbsoluteCenter(), Vec2f(120, 60));
    // Never placed: centred on its layer at every draw.
    EXPECT_EQ(label->getTextGraphic()->getAbsoluteCenter(), Vec2f(150, 70));
    mSign->moveBy(-100, 0);
    mSign->draw(&canvas.g);
    EXPECT_EQ(label->getTextGraphic()->getAbsoluteCenter(), Vec2f(50, 70));
}

TEST_F(LayerTextTest, TheLoaderAttachesTextsToNamedLayersAndSkipsMissingOnes) {
    std::ofstream("lbl.xml") << R"(<Layer name="board"/>)";
    // The texts come from a companion file named after the level, "lbl" plus "_meta". Both streams
    // are temporaries, so they are flushed and closed at the end of their statements, before the
    // level reads the files.
    std::ofstream("lbl_meta.xml")
        << R"(<LayerText layer="board" text=":lvl:Menu"/><LayerText layer="nowhere" text=":lvl:X"/>)";
    ispy::registerSceneKeys();
    ispy::Level level;
    XmlDocument meta;
    level.load("lbl.xml", meta, true);
    // The entry for "nowhere" is skipped without failing the load, leaving the one for "board".
    ASSERT_EQ(level.getTextEffects().size(), 1u);
    ISpyLayerTextEffect* text = level.findTextEffect("board");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "Menu");
    EXPECT_EQ(text->getColorState(), 0);
    ispy::Layer* board = level.findLayer("board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->AssignedEffects, (std::vector<ispy::Effect*>{text}));
    EXPECT_EQ(level.findTextEffect("nowhere"), nullptr);

    // A merge takes the texts over.
    ispy::Level merged;
    merged.mergeLevel(level);
    EXPECT_TRUE(level.getTextEffects().empty());
    // The same object is found under the same layer name, so the merge moves the text and does not
    // build a copy.
    EXPECT_EQ(merged.findTextEffect("board"), text);
}

} // namespace
