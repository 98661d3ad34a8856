// The composite-on effects and the layer text: layers by name through the registered level,
// the prototype's and the running effector's references, the doubled "Assign", the colours'
// fixed array and placing again after a load.

#include "tests/serialization/archive_test_support.h"

#include "effects/composite_effector.h"
#include "effects/effectors.h"
#include "effects/text_graphics.h"
#include "game/xml_document.h"
#include "scene/composite_group_effect.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/level.h"
#include "serialization/in_place.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

// Saves the effect itself through the inPlace wrapper, not through a pointer to it. The data is
// read back by loadTextEffect into an effect the caller already has, while savePointer is the
// partner of throughPointer, which gets a new object from the archive.
std::string saveTextEffect(Kind kind, ispy::Level* level, ispy::Effect* effect) {
    return ser_test::saveIn(kind, level, quendal::ser::inPlace(effect));
}

// Fills the given effect and leaves its ownership with the caller, so whatever the data does not
// set keeps its earlier value. Several tests rely on this to tell a value that was read from one
// that was kept.
void loadTextEffect(Kind kind, const std::string& data, ispy::Level* level, ispy::Effect* effect) {
    auto item = quendal::ser::inPlace(effect);
    ser_test::loadIn(kind, data, level, item);
}

// The effect saved through a pointer to the effect base.
std::string savePointer(Kind kind, ispy::Level* level, ispy::Effect* effect) {
    return ser_test::saveIn(kind, level, effect);
}

// The order matters: the load sets the raw pointer, adoptPendingAt is called on that same
// variable, and only then does the unique_ptr take it. The caller owns the result, whose class is
// that of the saved effect and not just the base.
std::unique_ptr<ispy::Effect> throughPointer(Kind kind, const std::string& data, ispy::Level* level) {
    ispy::Effect* loaded = nullptr;
    ser_test::loadIn(kind, data, level, loaded);
    quendal::ser::adoptPendingAt(loaded);
    return std::unique_ptr<ispy::Effect>(loaded);
}

// A level of two named layers with sized pictures: "sign" (40 × 20 at 100, 50) and "door".
class TextLevel : public ::testing::Test {
protected:
    void SetUp() override {
        mSign = addLayer("sign", 40, 20, 100, 50);
        mDoor = addLayer("door", 10, 10, 0, 0);
    }

    // Name, picture and position are set while the layer is still held here. The level then takes
    // it over, and the returned raw pointer is good only as long as the level keeps the layer.
    ispy::Layer* addLayer(const std::string& name, int width, int height, float left, float top) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic.reset(new effects_test::SizedGraphic(width, height));
        layer->Graphic->setLeftTop(left, top);
        return mLevel.addLayer(std::move(layer));
    }

    // The attributes are pasted into the element as they are, so values bring their own quotes:
    // offset="2,3" gives <LayerText text="hi" offset="2,3"/>. The parse is checked with
    // EXPECT_TRUE because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    std::unique_ptr<ISpyLayerTextEffect> text(const std::string& attributes) {
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText("<LayerText text=\"hi\" " + attributes + "/>", "test.xml"));
        return std::make_unique<ISpyLayerTextEffect>(document.child("LayerText"));
    }

    // Gives null both for no effect and for an effect of another class, so one ASSERT_NE on the
    // result covers the two cases.
    static ISpyLayerTextEffect* asText(const std::unique_ptr<ispy::Effect>& effect) {
        return dynamic_cast<ISpyLayerTextEffect*>(effect.get());
    }

    // The graphic's offset counts towards the position, so both parts are summed before comparing.
    // The text must have a graphic, as the pointer is used unchecked.
    static Vec2f leftTop(const ISpyLayerTextEffect& t) {
        const graphic::Graphic* g = t.getTextGraphic();
        return Vec2f(g->mLeftTop.x + g->mOffset.x, g->mLeftTop.y + g->mOffset.y);
    }

    ispy::Level mLevel;
    // These point at layers held by mLevel. GoogleTest builds a new fixture for each test, so
    // changes to a layer do not reach the next test.
    ispy::Layer* mSign = nullptr;
    ispy::Layer* mDoor = nullptr;
};

// Replaces the n-th (from 0) occurrence of `from` after `after`.
std::string replaceNth(std::string text, const std::string& after, const std::string& from,
                       const std::string& to, int n) {
    std::size_t at = text.find(after);
    // The first search starts at the marker itself and later ones a character past the last match,
    // so n = 0 takes one search and n = 1 takes two. A marker or match that is not found ends the
    // loop with npos, which records a failure and returns the text unchanged.
    for (int i = 0; i <= n && at != std::string::npos; ++i)
        at = text.find(from, i == 0 ? at : at + 1);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace

// Both stored flags are edited in turn to show which one decides. Only the saved text is changed,
// and each variant goes into a fresh text without attributes, so the layer, the state and the
// placing can come only from the data.
TEST_F(TextLevel, AssignIsWrittenTwiceAndTheSecondValueIsKept) {
    auto saved = text("pos=\"5,6\" with_layer=\"1\"");
    saved->setLayer(mSign, 1);
    saved->placeAtLayer(mSign);
    ASSERT_TRUE(saved->isPlaced());
    const std::string xml = saveTextEffect(Kind::Xml, &mLevel, saved.get());
    // Searching backwards from position 0 can match only at the very start, so this compares a
    // prefix. The element names after Preview are left open here.
    EXPECT_EQ(ser_test::elementNames(xml).rfind(
                  "boost_serialization Item Effect Object State Text Assign Offset X Y "
                  "Colors count item R G B A item R G B A item R G B A item R G B A "
                  "Font Preview",
                  0),
              0u);
    std::size_t assigns = 0;
    for (std::size_t at = xml.find("<Assign>"); at != std::string::npos; at = xml.find("<Assign>", at + 1))
        ++assigns;
    EXPECT_EQ(assigns, 2u);
    EXPECT_NE(xml.find("<Layer>sign</Layer>\n"), std::string::npos);
    EXPECT_NE(xml.find("<PosLayer>sign</PosLayer>"), std::string::npos);

    // The first "Assign" cleared, the second kept set: placed.
    const std::string firstCleared = replaceNth(xml, "<Text>", "<Assign>1", "<Assign>0", 0);
    auto placed = text("");
    loadTextEffect(Kind::Xml, firstCleared, &mLevel, placed.get());
    EXPECT_TRUE(placed->isPlaced());
    EXPECT_EQ(placed->getLayer(), mSign);
    EXPECT_EQ(placed->getColorState(), 1);
    // The second cleared: not placed.
    const std::string secondCleared = replaceNth(xml, "<Center", "<Assign>1", "<Assign>0", 0);
    auto unplaced = text("");
    loadTextEffect(Kind::Xml, secondCleared, &mLevel, unplaced.get());
    EXPECT_FALSE(unplaced->isPlaced());
}

TEST_F(TextLevel, PlacingAgainFollowsTheLoadingLevelsPositionLayer) {
    struct Case {
        const char* attributes;
        Vec2f expected; // the preview's left-top or centre in the second level
        bool centre;
    };
    // The second level's "sign" is 60 × 30 at (10, 20).
    const Case cases[] = {
        {"offset=\"2,3\"", Vec2f(10 + 30 + 2, 20 + 15 + 3), true},
        {"pos=\"5,6\" with_layer=\"1\"", Vec2f(15, 26), false},
        {"abs_pos=\"7,8\"", Vec2f(7, 8), false},
    };
    // The saving level's "sign" has its centre at (120, 60), the loading level's at (40, 35). With
    // offset 2,3 the centre must therefore be (42, 38) and not (122, 63). With pos 5,6 the
    // left-top is (10 + 5, 20 + 6) = (15, 26), and abs_pos gives (7, 8) whatever the layer.
    for (const Case& c : cases) {
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(c.attributes) + " " + ser_test::kindName(kind));
            auto saved = text(c.attributes);
            saved->setLayer(mSign, 0);
            saved->placeAtLayer(mSign);
            const std::string data = savePointer(kind, &mLevel, saved.get());

            ispy::Level other;
            auto sign = std::make_unique<ispy::Layer>();
            sign->mName = "sign";
            sign->Graphic.reset(new effects_test::SizedGraphic(60, 30));
            sign->Graphic->setLeftTop(10, 20);
            // This layer shares only its name with mSign, so the later comparison with otherSign
            // shows that the name was looked up in the level given to the load.
            ispy::Layer* otherSign = other.addLayer(std::move(sign));
            const std::unique_ptr<ispy::Effect> loaded = throughPointer(kind, data, &other);
            ISpyLayerTextEffect* t = asText(loaded);
            ASSERT_NE(t, nullptr);
            ASSERT_NE(t->getTextGraphic(), nullptr);
            EXPECT_EQ(t->getLayer(), otherSign);
            const graphic::Graphic* g = t->getTextGraphic();
            if (c.centre) {
                EXPECT_FLOAT_EQ(g->mCenter.x, c.expected.x);
                EXPECT_FLOAT_EQ(g->mCenter.y, c.expected.y);
            } else {
                EXPECT_FLOAT_EQ(leftTop(*t).x, c.expected.x);
                EXPECT_FLOAT_EQ(leftTop(*t).y, c.expected.y);
            }
        }
    }
}

TEST_F(TextLevel, LayersThatDoNotResolveAreNullAndAPlacedTextWithoutOneIsNotPlaced) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // No layers: "" for both; in a level whose layers all have names they stay null.
        auto loose = text("");
        const std::string none = savePointer(kind, &mLevel, loose.get());
        // The element text can be searched for only in the XML kind; the other kinds are checked
        // through what they load.
        if (kind == Kind::Xml) {
            EXPECT_NE(none.find("<Layer></Layer>"), std::string::npos);
        }
        const std::unique_ptr<ispy::Effect> loaded = throughPointer(kind, none, &mLevel);
        ASSERT_NE(asText(loaded), nullptr);
        EXPECT_EQ(asText(loaded)->getLayer(), nullptr);

        // Placed at "sign", loaded where no layer bears that name: not placed.
        auto placed = text("pos=\"1,1\" with_layer=\"1\"");
        placed->setLayer(mSign, 0);
        placed->placeAtLayer(mSign);
        // A level without layers, so the stored name "sign" finds nothing although the text was
        // placed when it was saved.
        ispy::Level elsewhere;
        const std::unique_ptr<ispy::Effect> moved =
            throughPointer(kind, savePointer(kind, &mLevel, placed.get()), &elsewhere);
        ASSERT_NE(asText(moved), nullptr);
        EXPECT_FALSE(asText(moved)->isPlaced());
        EXPECT_EQ(asText(moved)->getLayer(), nullptr);
        EXPECT_EQ(asText(moved)->captionFont(), nullptr) << "an empty font name gives no font";
        // Without a level the layers stay as they were.
        auto kept = text("");
        kept->setLayer(mDoor, 0);
        loadTextEffect(kind, saveTextEffect(kind, &mLevel, loose.get()), nullptr, kept.get());
        EXPECT_EQ(kept->getLayer(), mDoor);
    }
}

TEST_F(TextLevel, ColorsAreAFixedArrayOfFour) {
    // Every component differs, so a swapped colour or channel would show. color_p is index 2, and
    // its third pair 09 is the blue value expected below.
    auto saved = text("color=\"010203ff\" color_o=\"040506ff\" color_p=\"070809ff\" color_d=\"0a0b0cff\"");
    const std::string xml = saveTextEffect(Kind::Xml, &mLevel, saved.get());
    const std::string colors = xml.substr(xml.find("<Colors"), xml.find("</Colors>") - xml.find("<Colors"));
    EXPECT_EQ(colors.find("item_version"), std::string::npos) << colors;
    EXPECT_EQ(xml.find("elems"), std::string::npos);

    // Count 3 with three items: three colours, the fourth kept.
    std::string three = replaceNth(xml, "<Colors", "<count>4</count>", "<count>3</count>", 0);
    // Starts at the Colors element and steps to the next item four times, which leaves the
    // position of the fourth item's opening tag.
    const std::size_t fourth = [&] {
        std::size_t at = three.find("<Colors");
        for (int i = 0; i < 4; ++i)
            at = three.find("<item", at + 1);
        return at;
    }();
    // The 7 is the length of "</item>", so the cut runs from the fourth opening tag through its
    // closing tag.
    three.erase(fourth, three.find("</item>", fourth) + 7 - fourth);
    // The last colour starts as 32 hex, 50 in decimal, while the stored fourth has 0a, 10 in
    // decimal. A red of 50 after the load thus proves that the fourth colour was not touched.
    auto loaded = text("color=\"000000ff\" color_d=\"323c46ff\"");
    loadTextEffect(Kind::Xml, three, &mLevel, loaded.get());
    EXPECT_EQ(loaded->getColor(0).mRed, 1);
    EXPECT_EQ(loaded->getColor(2).mBlue, 9);
    EXPECT_EQ(loaded->getColor(3).mRed, 50);

    // Count 5: the library's array-size error.
    const std::string five = replaceNth(xml, "<Colors", "<count>4</count>", "<count>5</count>", 0);
    // Caught by hand because EXPECT_THROW checks only the type, and the error code matters here.
    // Boost throws array_size_too_short when the stored count is above the array's size, here 5
    // against 4.
    try {
        loadTextEffect(Kind::Xml, five, &mLevel, loaded.get());
        ADD_FAILURE() << "a count above four loaded";
    } catch (const boost::archive::archive_exception& e) {
        EXPECT_EQ(e.code, boost::archive::archive_exception::array_size_too_short);
    }
}

TEST_F(TextLevel, AStoredStateOutsideTheFourColoursIsHeldToThem) {
    auto saved = text("");
    const std::string xml =
        replaceNth(saveTextEffect(Kind::Xml, &mLevel, saved.get()), "<Effect", "<State>0", "<State>7", 0);
    // The saved state 0 was turned into 7 in the text. The load has to give 3, the last index of
    // the four colours, so the state stays usable as an index.
    auto loaded = text("");
    loadTextEffect(Kind::Xml, xml, &mLevel, loaded.get());
    EXPECT_EQ(loaded->getColorState(), 3);
}

TEST_F(TextLevel, CompositeOnEffectsResolveTheirLayerAndLetGoOfWhatTheyHeld) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::CompositeEffectOnLayer onLayer;
        onLayer.mTargetName = "sign";
        onLayer.mPrototype.reset(new graphic::CompositeEffector);
        onLayer.mPrototype->addChild(graphic::EffectorPtr(new graphic::AlphaEffector(0, 1, false, 0, 255)));
        // The running effector is a clone, so prototype and running one are separate objects in
        // the archive, and both have to come back.
        onLayer.mRunning = onLayer.mPrototype->clone();
        const std::string data = savePointer(kind, &mLevel, &onLayer);

        // The level's layer of the target name; none without a level.
        const std::unique_ptr<ispy::Effect> inLevel = throughPointer(kind, data, &mLevel);
        auto* resolved = dynamic_cast<ispy::CompositeEffectOnLayer*>(inLevel.get());
        ASSERT_NE(resolved, nullptr);
        EXPECT_EQ(resolved->mLayer, mSign);
        ASSERT_NE(resolved->mPrototype, nullptr);
        EXPECT_EQ(resolved->mPrototype->mEffectors.size(), 1u);
        ASSERT_NE(resolved->mRunning, nullptr);
        EXPECT_EQ(resolved->mRunning->mTarget, nullptr) << "not started again";
        const std::unique_ptr<ispy::Effect> noLevel = throughPointer(kind, data, nullptr);
        EXPECT_EQ(dynamic_cast<ispy::CompositeEffectOnLayer*>(noLevel.get())->mLayer, nullptr);

        // Loading in place lets go of one reference of the old prototype and running effector.
        ispy::CompositeEffectOnLayer holder;
        const boost::intrusive_ptr<graphic::CompositeEffector> oldPrototype(new graphic::CompositeEffector);
        const graphic::EffectorPtr oldRunning(new graphic::AlphaEffector(0, 1, false, 0, 1));
        holder.mPrototype = oldPrototype;
        holder.mRunning = oldRunning;
        // One reference belongs to the local pointer and one to the holder. After the load only
        // the local one may be left, hence the counts of 1 below.
        ASSERT_EQ(oldPrototype->use_count(), 2);
        loadTextEffect(kind, saveTextEffect(kind, &mLevel, &onLayer), &mLevel, &holder);
        EXPECT_EQ(oldPrototype->use_count(), 1);
        EXPECT_EQ(oldRunning->use_count(), 1);
        // The local pointer keeps the old prototype alive, so its address cannot have been reused
        // and a different address really means a different object.
        EXPECT_NE(holder.mPrototype, oldPrototype);

        // The object kind keeps its target's name and resolves nothing.
        ispy::CompositeEffectOnObject onObject;
        // The name is one that mLevel does have, so the lookup would have something to find if
        // this kind made one.
        onObject.mTargetName = "sign";
        const std::unique_ptr<ispy::Effect> object =
            throughPointer(kind, savePointer(kind, &mLevel, &onObject), &mLevel);
        auto* o = dynamic_cast<ispy::CompositeEffectOnObject*>(object.get());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->mTargetName, "sign");
        EXPECT_EQ(o->mPrototype, nullptr);
        o->start(); // no prototype: nothing to run
    }
}

TEST_F(TextLevel, AGraphicPartMadeOnLoadReadsOneIntegerForItsGraphic) {
    // Only the layer name is set. With neither prototype nor graphic the saved part shows what is
    // written for empty members, and the whole list of element names is compared, not just its
    // start.
    ispy::CompositeEffectOnGraphicBase part;
    part.mTargetLayerName = "door";
    const std::string xml = saveTextEffect(Kind::Xml, &mLevel, &part);
    EXPECT_NE(xml.find("<Graphic>0</Graphic>"), std::string::npos);
    EXPECT_EQ(ser_test::elementNames(xml),
              "boost_serialization Item Effect Object Target ProtoEffector t_ptr Graphic");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::unique_ptr<ispy::Effect> loaded =
            throughPointer(kind, savePointer(kind, &mLevel, &part), &mLevel);
        auto* p = dynamic_cast<ispy::CompositeEffectOnGraphicBase*>(loaded.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mLayer, mDoor);
        EXPECT_EQ(p->mGraphic, nullptr);
        // Starting a part without prototype and graphic must not enter it in the layer's assigned
        // effects, even though the layer itself was resolved.
        p->start();
        EXPECT_TRUE(mDoor->AssignedEffects.empty());
    }
}
