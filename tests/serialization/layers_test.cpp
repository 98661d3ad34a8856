// The layer declarations: the items of each layer kind, the two effect lists (highlights left
// out, rebuilt on load and owned by the layer when the load made them), scrollers and
// shakers in place, and save-load-save identity over the fixture level after some play.

#include "tests/serialization/scene_archive_fixture.h"

#include "effects/composite_effector.h"
#include "effects/effectors.h"
#include "platform/crt_random.h"
#include "scene/composite_group_effect.h"
#include "scene/effect_layer.h"
#include "scene/highlight_effect.h"
#include "scene/layer_fade_effector.h"
#include "scene/layer_group.h"
#include "scene/null_layer.h"
#include "scene/rope_layer.h"
#include "scene/self_clocked_effects.h"
#include "scene/spec_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;
using ser_test::Yard;

namespace {

// The layer is saved in place: its own state is written, with no pointer record, so a load has to
// be handed a layer that already exists. A null level saves it outside a level.
std::string saveLayer(Kind kind, ispy::Level* level, ispy::Layer* layer) {
    return ser_test::saveIn(kind, level, quendal::ser::inPlace(layer));
}

void loadLayer(Kind kind, const std::string& data, ispy::Level* level, ispy::Layer* layer) {
    // The wrapper gets a name because loadIn fills its last argument through a reference;
    // elsewhere in these tests that argument is a null pointer which the load sets.
    auto item = quendal::ser::inPlace(layer);
    ser_test::loadIn(kind, data, level, item);
}

// The names are compared as one string, so their order counts as much as their presence. "X Y"
// comes four times, once for each of the vectors, and "count item_version" closes each of the
// three lists: Effectors, AssignedEffects and NamedEffects.
constexpr const char* kPlainLayerItems =
    "Graphic Center X Y LeftTop X Y Offset X Y Anchor X Y Color R G B A XScale YScale Rotation Effectors "
    "count "
    "item_version Visible Active Transparent Draw Additive GroupFlags AssignedEffects count item_version "
    "NamedEffects count item_version";

// The "count" of the first element of that name in an xml archive.
std::string countIn(const std::string& xml, const std::string& tag) {
    // The closing bracket is left out of the search because a list's tag may carry class
    // attributes after its name.
    const std::size_t list = xml.find("<" + tag);
    // When the list is absent, this search starts at npos and finds nothing either, so both
    // failures end in "missing" and not in the count of some other list.
    const std::size_t count = xml.find("<count>", list);
    if (list == std::string::npos || count == std::string::npos) return "missing";
    // Seven is the length of "<count>", so the value runs from there to the next '<':
    // "<count>0</count>" gives "0".
    const std::size_t from = count + 7;
    return xml.substr(from, xml.find('<', from) - from);
}

} // namespace

// A plain layer's items stand at the top, while a derived declaration puts the same items under
// one leading "Layer" entry. That prefix is what tells the cases below apart.
TEST(LayerDeclarations, KindsWithoutItemsOfTheirOwnWriteOnlyTheirLayerPart) {
    ispy::Layer plain;
    EXPECT_EQ(ser_test::itemNames(saveLayer(Kind::Xml, nullptr, &plain)), kPlainLayerItems);
    ispy::SpecLayer spec("journal");
    ispy::NullLayer null("[top]");
    ispy::LayerGroup group;
    for (ispy::Layer* layer : std::vector<ispy::Layer*>{&spec, &null}) {
        EXPECT_EQ(ser_test::itemNames(saveLayer(Kind::Xml, nullptr, layer)),
                  std::string("Layer ") + kPlainLayerItems);
    }
    // The 15 characters end with the first letter after "Graphic ". For a group it is a G, where
    // the plain part would have the C of "Center"; the names after it are not compared.
    EXPECT_EQ(ser_test::itemNames(saveLayer(Kind::Xml, nullptr, &group)).substr(0, 15), "Layer Graphic G");
    // A class without a declaration of its own goes through the plain layer's.
    ispy::RopeLayer rope;
    // A search by rfind from position 0 can match at the start alone, so this means "begins with
    // Graphic": there is no leading "Layer" as there is for a spec or null layer.
    EXPECT_EQ(ser_test::itemNames(saveLayer(Kind::Xml, nullptr, &rope)).rfind("Graphic ", 0), 0u);
}

TEST(LayerDeclarations, ConstructedLayersStartAsTheirClassesDo) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::NullLayer saved;
        // A fresh null layer has Draw false, so a true value after the load can have come from the
        // archive and not from the constructor.
        saved.Draw = true;
        ispy::Layer* loaded = nullptr;
        // Saved through a pointer to the base class, so the load has to pick NullLayer from the
        // class record; the cast below checks that it did.
        ispy::Layer* pointer = &saved;
        ser_test::loadIn(kind, ser_test::saveIn(kind, nullptr, pointer), nullptr, loaded);
        // Called between the load and the moment a smart pointer takes the object. The unique_ptr
        // then follows before the first ASSERT, because a failing ASSERT returns from the test and
        // would leak the raw pointer.
        quendal::ser::adoptPendingAt(loaded);
        const std::unique_ptr<ispy::Layer> held(loaded);
        ASSERT_NE(dynamic_cast<ispy::NullLayer*>(loaded), nullptr);
        EXPECT_TRUE(loaded->Draw) << "the archive's Draw over the class's false";
        EXPECT_EQ(loaded->getName(), "");

        ispy::NullLayer fresh;
        EXPECT_FALSE(fresh.Draw);

        // An effect layer made on load has no scrollers or shakers and reads only its layer part.
        ispy::EffectLayer effects;
        effects.mScrollers = std::make_unique<ispy::EffectLayer::Scrollers>();
        effects.mScrollers->push_back(std::make_unique<ispy::EffectLayer::Scroller>());
        ispy::EffectLayer bare;
        ispy::Layer* bareSaved = &bare;
        ispy::Layer* bareLoaded = nullptr;
        ser_test::loadIn(kind, ser_test::saveIn(kind, nullptr, bareSaved), nullptr, bareLoaded);
        quendal::ser::adoptPendingAt(bareLoaded);
        const std::unique_ptr<ispy::Layer> bareHeld(bareLoaded);
        auto* effectLayer = dynamic_cast<ispy::EffectLayer*>(bareLoaded);
        ASSERT_NE(effectLayer, nullptr);
        // The lists are null, not merely empty: a layer created by the load has had nobody to
        // build them.
        EXPECT_EQ(effectLayer->mScrollers, nullptr);
        EXPECT_EQ(effectLayer->mShakers, nullptr);
    }
}

TEST(LayerDeclarations, ScrollersAndShakersAreRestoredInPlaceAndInOrder) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Yard first;
        // The seed comes before the play so that what the play draws from the C random generator
        // is the same on each run.
        platform::SRand(5);
        first.play(2);
        auto* breeze = dynamic_cast<ispy::EffectLayer*>(&first.layer("breeze"));
        // This layer has scrollers and no shakers, so its archive shows that a missing list leaves
        // its item out altogether.
        auto* mist = dynamic_cast<ispy::EffectLayer*>(&first.layer("mist"));
        ASSERT_NE(breeze, nullptr);
        ASSERT_NE(mist, nullptr);
        if (kind == Kind::Xml) {
            const std::string names = ser_test::itemNames(saveLayer(kind, &first.level, mist));
            EXPECT_EQ(names.rfind("Layer ", 0), 0u);
            EXPECT_NE(names.find(" Scrollers ScrollerState Pos X Y"), std::string::npos);
            EXPECT_EQ(names.find("Shakers"), std::string::npos);
        }
        // This copy has not been played, and its breeze layer brings scrollers and shakers of its
        // own. The load writes into those, entry by entry.
        Yard second;
        auto* loaded = dynamic_cast<ispy::EffectLayer*>(&second.layer("breeze"));
        loadLayer(kind, saveLayer(kind, &first.level, breeze), &second.level, loaded);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ((*loaded->mScrollers)[i]->mPosX, (*breeze->mScrollers)[i]->mPosX);
            EXPECT_FLOAT_EQ((*loaded->mScrollers)[i]->mPosY, (*breeze->mScrollers)[i]->mPosY);
            EXPECT_FLOAT_EQ((*loaded->mShakers)[i]->mPhase, (*breeze->mShakers)[i]->mPhase);
            EXPECT_FLOAT_EQ((*loaded->mShakers)[i]->mJitter, (*breeze->mShakers)[i]->mJitter);
        }
        // The two scrollers stand at different positions, so a load that swapped the entries could
        // not pass the comparisons above.
        EXPECT_NE((*breeze->mScrollers)[0]->mPosX, (*breeze->mScrollers)[1]->mPosX);
    }
}

// The scroller and shaker lists are classes of their own in the archive: their class record
// and version come first, and a stored version above 0 stops the load before any scroller or
// shaker of that list is read.
TEST(LayerDeclarations, TheScrollerAndShakerListsCarryTheirClassRecordAndVersion) {
    Yard first;
    platform::SRand(5);
    first.play(2);
    auto* breeze = dynamic_cast<ispy::EffectLayer*>(&first.layer("breeze"));
    ASSERT_NE(breeze, nullptr);
    const std::string xml = saveLayer(Kind::Xml, &first.level, breeze);
    for (const std::string list : {"Scrollers", "Shakers"}) {
        SCOPED_TRACE(list);
        // Searching for the name together with " class_id=" finds the tag that holds the class
        // record, which is the one whose version is changed below.
        const std::size_t at = xml.find("<" + list + " class_id=");
        ASSERT_NE(at, std::string::npos) << xml;
        const std::size_t version = xml.find("version=\"0\"", at);
        // The version has to lie inside this same tag, before its '>'. If it were not found, npos
        // would be the larger value and this would stop the test as well.
        ASSERT_LT(version, xml.find('>', at));
        std::string forged = xml;
        // Eleven is the length of version="0" with its quotes. The replacement is as long, so
        // nothing else in the archive moves.
        forged.replace(version, 11, "version=\"1\"");
        Yard second;
        auto* loaded = dynamic_cast<ispy::EffectLayer*>(&second.layer("breeze"));
        ASSERT_NE(loaded, nullptr);
        // Both values are taken before the load, so that a load which stops early can be shown to
        // have left them alone.
        const float position = (*loaded->mScrollers)[0]->mPosX;
        const float phase = (*loaded->mShakers)[0]->mPhase;
        try {
            loadLayer(Kind::Xml, forged, &second.level, loaded);
            ADD_FAILURE() << "loaded";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_class_version);
        }
        EXPECT_FLOAT_EQ((*loaded->mShakers)[0]->mPhase, phase);
        // The phase has to survive in both rounds, but the position is compared for the changed
        // Scrollers list alone: with the Shakers list changed, the scrollers may have been loaded
        // before the load stops.
        if (list == "Scrollers") {
            EXPECT_FLOAT_EQ((*loaded->mScrollers)[0]->mPosX, position);
        }
    }
}

TEST(LayerDeclarations, HighlightsAreFinishedAndLeftOutOfTheSavedListsOnly) {
    Yard yard;
    ispy::Layer& sky = yard.layer("sky");
    // The fixture's own effects go first, so that the counts below speak of this test's effects
    // alone.
    sky.AssignedEffects.clear();
    ispy::HighlightEffect first(&yard.object("crow"));
    ispy::HighlightEffect second(&yard.object("crow"));
    ispy::VisibilityEffect before;
    ispy::AnimateEffect after;
    // Different times, 1 and 2, make the two effects recognisable after the load.
    before.mElapsed = 1;
    after.mElapsed = 2;
    sky.AssignedEffects = {&first};
    sky.NamedEffects = {&second};
    const std::string onlyHighlights = saveLayer(Kind::Xml, &yard.level, &sky);
    EXPECT_EQ(countIn(onlyHighlights, "AssignedEffects"), "0") << onlyHighlights;
    EXPECT_EQ(countIn(onlyHighlights, "NamedEffects"), "0");
    // The save filters what it writes and not the layer itself: both lists still hold their
    // highlight, although the archive counts 0 for each.
    EXPECT_EQ(sky.AssignedEffects, std::vector<ispy::Effect*>{&first});
    EXPECT_EQ(sky.NamedEffects, std::vector<ispy::Effect*>{&second});
    EXPECT_TRUE(first.isFinished());

    // With the highlight in the middle, leaving it out must close the gap and keep the order:
    // three entries here become two in the archive, before and then after.
    sky.AssignedEffects = {&before, &first, &after};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Yard other;
        ispy::Layer& loaded = other.layer("sky");
        ispy::VisibilityEffect stale;
        // The same effect is listed twice, and it lives on the stack. The load may therefore drop
        // these pointers but must not delete what they point to.
        loaded.NamedEffects = {&stale, &stale};
        loadLayer(kind, saveLayer(kind, &yard.level, &sky), &other.level, &loaded);
        ASSERT_EQ(loaded.AssignedEffects.size(), 2u);
        auto* v = dynamic_cast<ispy::VisibilityEffect*>(loaded.AssignedEffects[0]);
        auto* a = dynamic_cast<ispy::AnimateEffect*>(loaded.AssignedEffects[1]);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(v->mElapsed, 1);
        EXPECT_FLOAT_EQ(a->mElapsed, 2);
        EXPECT_TRUE(loaded.NamedEffects.empty()) << "exactly the archive's effects";
        // The lists hold plain pointers; this list is the owner of the two effects that the load
        // has made.
        EXPECT_EQ(loaded.mRestoredEffects.size(), 2u);

        // A later load keeps what the lists still hold and deletes the rest (LSan checks).
        sky.AssignedEffects = {&before};
        loadLayer(kind, saveLayer(kind, &yard.level, &sky), &other.level, &loaded);
        EXPECT_EQ(loaded.mRestoredEffects.size(), 1u);
        // The one remaining owned effect is also the one in the list, so the list does not point
        // at something the second load has deleted.
        EXPECT_EQ(loaded.mRestoredEffects[0].get(), loaded.AssignedEffects[0]);
        // The three entries are put back for the next archive kind, which expects two effects from
        // its first load again.
        sky.AssignedEffects = {&before, &first, &after};
    }
    // The effects are locals declared after the yard and are destroyed before it, so the layer
    // must let go of them here.
    sky.AssignedEffects.clear();
    sky.NamedEffects.clear();
}

// Effects in a layer's lists are saved through pointers to their base class, and Boost throws for
// a derived class it has no registration for. The failure must be the same in each archive kind.
TEST(LayerDeclarations, AnEffectWithoutDeclarationFailsTheSave) {
    ispy::Layer layer;
    ispy::CompositeGroupEffect file;
    layer.NamedEffects = {&file};
    for (Kind kind : kKinds) {
        try {
            (void)saveLayer(kind, nullptr, &layer);
            ADD_FAILURE() << "saved";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::unregistered_class);
        }
    }
    // The effect was declared after the layer and goes first, so its pointer is taken out of the
    // list before that.
    layer.NamedEffects.clear();
}

// After five seconds of play (a fixed seed), every fixture layer is saved from one copy,
// loaded into a fresh one and saved again: the same bytes. Their lists hold effector effects,
// visibility, animate, particle, cursor change, a scroll effect with its helpers, composite
// parts on an object and a layer, a text, and two fades on one layer's graphic.
TEST(LayerDeclarations, SaveLoadSaveIsIdenticalAfterPlay) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Both effects are declared before the yard, so they outlive its layers, which keep plain
        // pointers to effects.
        auto onObject = std::make_unique<ispy::CompositeEffectOnObject>();
        auto onLayer = std::make_unique<ispy::CompositeEffectOnLayer>();
        Yard first;
        ispy::Layer& hill = first.layer("hill");
        ispy::Layer& sky = first.layer("sky");
        ispy::Layer& pond = first.layer("pond");
        // Each call builds a new chain, so the two composite effects do not share one. The range
        // up to 30 reaches well past the five seconds of play.
        auto prototype = [] {
            boost::intrusive_ptr<graphic::CompositeEffector> chain(new graphic::CompositeEffector);
            chain->addChild(graphic::EffectorPtr(new graphic::AlphaEffector(0, 30, false, 255, 10)));
            return chain;
        };
        onObject->mOwner = &first.object("crow");
        onObject->mTargetName = "crow";
        onObject->mEffectId = "part";
        onObject->mPrototype = prototype();
        onObject->start();
        onLayer->mTargetName = "sky";
        onLayer->mLayer = &sky;
        onLayer->mPrototype = prototype();
        onLayer->start();
        sky.NamedEffects.push_back(onLayer.get());
        // The ranges, 0 to 20 and 1 to 30, both contain the moment of the save, so two running
        // fades hold this layer at once, one of them set to leave it visible and one not.
        pond.Graphic->addEffector(graphic::EffectorPtr(new ispy::LayerFadeEffector(&pond, 0, 20, true)));
        pond.Graphic->addEffector(graphic::EffectorPtr(new ispy::LayerFadeEffector(&pond, 1, 30, false)));
        platform::SRand(17);
        first.play(5);
        // These guards keep the comparison from passing on layers whose effects had simply run
        // out.
        ASSERT_FALSE(hill.NamedEffects.empty());
        ASSERT_FALSE(first.layer("grove").AssignedEffects.empty());

        const std::string saved = ser_test::saveLayers(kind, first);
        for (const char* key :
             {"ispy_MoveEffect", "ispy_RotateEffect", "ispy_AlphaEffect", "ispy_VisibilityEffect",
              "ispy_AnimateEffect", "ispy_ParticleEffect", "ispy_CursorChangeEffect", "ispy_ScrollEffect",
              "ispy_GroupScrollHelper", "ispy_CompositeEffectOnObject", "ispy_CompositeEffectOnLayer",
              "ISpyLayerTextEffect", "ispy_LayerFadeEffector"}) {
            // The names are looked for in the xml and text archives; for the binary kind the byte
            // comparison below has to do.
            if (kind != Kind::Binary) {
                EXPECT_NE(saved.find(key), std::string::npos) << key;
            }
        }

        Yard second;
        ser_test::loadLayers(kind, saved, second);
        EXPECT_EQ(ser_test::saveLayers(kind, second), saved);
        // The fades are still running in the second copy, so the layer must still be held inactive
        // after the load.
        EXPECT_FALSE(second.layer("pond").Active);
        // Some play after the load makes the restored effects use their owners, layers and
        // helpers, which comparing bytes alone would not do.
        second.play(0.5f);
    }
}

// The seeds of the layer archive harness (fuzz/layer_archive): the "hill" and "breeze" layers
// after play, in text and binary, each also cut short. Written with QUENDAL_UPDATE_REFERENCES=1;
// otherwise each seed must still load into a fresh copy.
TEST(LayerDeclarations, TheHarnessSeedsAreRoundTripArchivesOfTheFixture) {
    const std::string corpus = std::string(TEST_DATA_DIR) + "/../../fuzz/layer_archive/corpus/";
    // It is the presence of the variable that counts, so an empty value also rewrites the seeds.
    const bool update = std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr;
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // A seed is one byte for the archive kind followed by the archive: 0 for text, 1 for
        // binary. Building the string from a count and a character keeps the zero byte, which a
        // plain literal would lose.
        const std::string prefix(1, kind == Kind::Text ? '\0' : '\1');
        const std::string name = corpus + "hill_breeze_" + ser_test::kindName(kind);
        if (update) {
            Yard yard;
            platform::SRand(3);
            yard.play(2);
            // The list is loaded in place and by position, so hill and breeze must come in the
            // same order here and in the load below.
            std::vector<ispy::Layer*> layers{&yard.layer("hill"), &yard.layer("breeze")};
            const std::string data =
                prefix + ser_test::saveIn(kind, &yard.level, quendal::ser::inPlaceList(layers, "LayerState"),
                                          "Layers");
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete before it is opened for reading below.
            std::ofstream(name, std::ios::binary) << data;
            // Half of the whole data, kind byte included: 1001 bytes would leave the first 500.
            // The cut seed is written but not loaded by this test.
            std::ofstream(name + "_cut", std::ios::binary) << data.substr(0, data.size() / 2);
        }
        std::ifstream in(name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Yard fresh;
        std::vector<ispy::Layer*> layers{&fresh.layer("hill"), &fresh.layer("breeze")};
        auto list = quendal::ser::inPlaceList(layers, "LayerState");
        // The kind byte is not part of the archive and is skipped. The item name "Layers" has to
        // match the one used for saving.
        ser_test::loadIn(kind, seed.substr(1), &fresh.level, list, "Layers");
        EXPECT_FALSE(fresh.layer("hill").NamedEffects.empty());
    }
}
