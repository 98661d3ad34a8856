// Loading a level from its layout file and "_meta.xml" companion.

#include "base/data_number.h"
#include "base/geometry.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/rect_layer.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"

#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"

#include "tests/base/data_log_capture.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string fixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/scene/level/" + name;
}

std::vector<std::string> layerNames(const ispy::Level& level) {
    std::vector<std::string> names;
    for (const auto& layer : level.getLayers())
        names.push_back(layer->getName());
    return names;
}

std::vector<std::string> objectNames(const ispy::Level& level) {
    std::vector<std::string> names;
    for (const auto& object : level.getObjects())
        names.push_back(object->getName());
    return names;
}

class LevelLoad : public ::testing::Test {
protected:
    void SetUp() override { ispy::registerSceneKeys(); }
};

TEST_F(LevelLoad, ReadsBothFilesInStepOrderAndEndsWithTop) {
    ispy::Level level;
    XmlDocument meta;
    level.load(fixture("forest.xml"), meta, true);

    // Groups follow the layout layers; meta layers without before/after go above everything
    // loaded before them, and "[top]" comes last; a layer "class" naming no layer is skipped.
    // The effect layer (no "name": an empty one) goes before "sky".
    EXPECT_EQ(layerNames(level),
              (std::vector<std::string>{"", "sky", "cloud", "bush", "trees", "g", "fog", "[top]"}));
    // A group sees only the layers loaded before it: "fog" comes later.
    const auto* group = dynamic_cast<const ispy::LayerGroup*>(level.findLayer("g"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getMembers(), (std::vector<ispy::Layer*>{level.findLayer("trees")}));
    EXPECT_EQ(objectNames(level),
              (std::vector<std::string>{"EffectObject0", "key", "door", "gate", "[top]"}));
    ASSERT_EQ(level.topObject(), level.getObjects().back().get());
    ASSERT_EQ(level.topObject()->getLayers().size(), 1u);
    EXPECT_EQ(level.topObject()->getLayers()[0], level.getLayers().back().get());

    // An object "class" naming a layer class gets the default object class.
    const auto& key = *level.findObject("key");
    EXPECT_EQ(typeid(key), typeid(ispy::Object));

    EXPECT_EQ(level.getTags(), "complete=done");
    EXPECT_FLOAT_EQ(level.getOffset().x, 10.0f);
    EXPECT_FLOAT_EQ(level.getOffset().y, 20.0f);
    ASSERT_EQ(level.getTasks().size(), 1u);
    EXPECT_EQ(level.getTasks()[0].object, level.findObject("key"));
    EXPECT_NE(level.getDependencies().find("find_key"), nullptr);
    // An unregistered sublocation type is an embedded scene.
    ASSERT_EQ(level.getSublocations().size(), 1u);
    EXPECT_NE(dynamic_cast<const ispy::EmbeddedISpy*>(level.getSublocations()[0].get()), nullptr);
    EXPECT_FALSE(level.getFlags().Changed);

    // The caller keeps the meta document.
    EXPECT_TRUE(meta.isLoaded());
    EXPECT_TRUE(meta.hasChild("StartActions"));

    // Special hit-test list: names that find no layer are left out.
    ASSERT_EQ(level.getSpecialHitTestList().size(), 1u);
    EXPECT_EQ(level.getSpecialHitTestList()[0], level.findLayer("fog"));

    std::vector<std::string> lists;
    for (const auto& entry : level.getNamedLists())
        lists.push_back(entry.Name);
    EXPECT_EQ(lists, (std::vector<std::string>{"[start]", "twice", "twice"}));
    level.runNamedList("twice");
    EXPECT_TRUE(level.getFlags().hasFlag("first"));
    EXPECT_TRUE(level.getFlags().hasFlag("second"));
    EXPECT_FALSE(level.getFlags().hasFlag("started"));
    level.start();
    EXPECT_TRUE(level.getFlags().hasFlag("started"));
}

TEST_F(LevelLoad, WithoutMetaFileNothingIsReadAndTheLogSaysWhy) {
    ispy::Level level;
    XmlDocument meta;
    data_test::DataLogCapture log;
    level.load(fixture("lonely.xml"), meta, true);
    EXPECT_TRUE(level.getLayers().empty());
    EXPECT_TRUE(level.getObjects().empty());
    EXPECT_EQ(level.topObject(), nullptr);
    EXPECT_FALSE(meta.hasChild("Layer"));
    EXPECT_TRUE(log.OneLineWith({"level companion \"" + fixture("lonely_meta.xml") + "\"", "missing"}))
        << testing::PrintToString(log.Lines());
}

TEST_F(LevelLoad, BrokenLayoutStillLoadsTheMetaDocumentOnly) {
    ispy::Level level;
    XmlDocument meta;
    level.load(fixture("broken.xml"), meta, true);
    EXPECT_TRUE(meta.isLoaded());
    EXPECT_TRUE(meta.hasChild("BoardSettings"));
    EXPECT_TRUE(level.getLayers().empty());
    EXPECT_TRUE(level.getObjects().empty());
    EXPECT_TRUE(level.getTags().empty());
}

} // namespace

namespace {

TEST_F(LevelLoad, InstantiatedSectionsTakeFreeNamesAboveTheirSource) {
    ispy::Level level;
    XmlDocument meta;
    level.load(fixture("section.xml"), meta, true); // no companion: an empty level
    auto x = std::make_unique<ispy::Layer>();
    x->setName("x");
    level.addLayer(std::move(x));
    auto base = std::make_unique<ispy::Object>(&level);
    base->setName("x_obj");
    level.addObject(std::move(base));
    level.addLayer(std::make_unique<ispy::Layer>())->setName("above");

    ispy::Object* first = level.instantiateSection(fixture("section.xml"), "Copy");
    ispy::Object* second = level.instantiateSection(fixture("section.xml"), "Copy");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(layerNames(level), (std::vector<std::string>{"x", "x_2", "x_1", "above"}));
    EXPECT_EQ(objectNames(level), (std::vector<std::string>{"x_obj", "x_obj_1", "x_obj_2"}));
    // Each copy binds to its own copied layer; the table is empty again afterwards.
    ASSERT_EQ(first->getLayers().size(), 1u);
    EXPECT_EQ(first->getLayers()[0], level.findLayer("x_1"));
    ASSERT_EQ(second->getLayers().size(), 1u);
    EXPECT_EQ(second->getLayers()[0], level.findLayer("x_2"));
    EXPECT_TRUE(level.getRenameTable().empty());

    EXPECT_EQ(level.instantiateSection(fixture("section.xml"), "NoSuchSection"), nullptr);
    EXPECT_EQ(level.instantiateSection(fixture("missing.xml"), "Copy"), nullptr);
}

} // namespace

namespace {

TEST_F(LevelLoad, MergingLeavesOneTopLayerAndOneTopObject) {
    ispy::Level level;
    ispy::Level other;
    XmlDocument meta;
    XmlDocument otherMeta;
    level.load(fixture("forest.xml"), meta, true);
    other.load(fixture("forest.xml"), otherMeta, true);
    other.getFlags().setFlags("merged");

    level.mergeLevel(other);

    EXPECT_EQ(layerNames(level),
              (std::vector<std::string>{"", "sky", "cloud", "bush", "trees", "g", "fog", "", "sky", "cloud",
                                        "bush", "trees", "g", "fog", "[top]"}));
    EXPECT_EQ(objectNames(level),
              (std::vector<std::string>{"EffectObject0", "key", "door", "gate", "EffectObject0", "key",
                                        "door", "gate", "[top]"}));
    ispy::Object* top = level.topObject();
    ASSERT_EQ(top, level.getObjects().back().get());
    ASSERT_EQ(top->getLayers().size(), 1u);
    EXPECT_EQ(top->getLayers()[0], level.getLayers().back().get());
    for (const auto& object : level.getObjects())
        EXPECT_EQ(object->getLevel(), &level);
    EXPECT_EQ(level.getTasks().size(), 2u);
    EXPECT_EQ(level.getNamedLists().size(), 6u);
    EXPECT_FALSE(level.getFlags().Changed);

    EXPECT_TRUE(other.getLayers().empty());
    EXPECT_TRUE(other.getObjects().empty());
    EXPECT_TRUE(other.getTasks().empty());
    EXPECT_TRUE(other.getNamedLists().empty());
    EXPECT_TRUE(other.getDependencies().empty());

    // The moved lists act on this level now.
    level.runNamedList("twice");
    EXPECT_TRUE(level.getFlags().hasFlag("first"));
    EXPECT_FALSE(level.getFlags().hasFlag("merged"));
}

TEST_F(LevelLoad, ListsQueuedBeforeAMergeRunAfterItUnlessTheirObjectWent) {
    ispy::Level level;
    XmlDocument meta;
    level.load(fixture("forest.xml"), meta, true);
    XmlDocument lists;
    ASSERT_TRUE(lists.loadFromText(R"(<Late><Action name="changeflag" defer="1" set="late"/></Late>
<Gone><Action name="changeflag" defer="1" set="gone"/></Gone>)",
                                   "lists.xml"));
    ispy::NamedAction finish{"[finish]", 0, {}};
    finish.Actions.load(level.getLevelObject(), lists.child("Late"));
    level.addNamedList(std::move(finish));
    // A "[top]" object of the file's own, which the merge deletes with the other tops.
    auto stray = std::make_unique<ispy::Object>(&level);
    stray->setName("[top]");
    stray->getClickActions().load(stray.get(), lists.child("Gone"));
    ispy::Object* strayTop = level.addObject(std::move(stray));

    // Both lists wait for the next update's deferred step.
    level.finish();
    EXPECT_TRUE(strayTop->runClick());
    // The merge appends the other level's named lists after the queued one and deletes the
    // stray "[top]".
    ispy::Level other;
    XmlDocument otherMeta;
    other.load(fixture("forest.xml"), otherMeta, true);
    level.mergeLevel(other);
    level.update(0.01f);
    EXPECT_TRUE(level.getFlags().hasFlag("late"));
    EXPECT_FALSE(level.getFlags().hasFlag("gone"));
}

} // namespace

namespace {

TEST_F(LevelLoad, SublocationsByTypeAndUnregisteredTypesEmbedded) {
    getClassRegistry().registerCreator("loader_test_sublocation", [] {
        return std::unique_ptr<im::FactoryObject>(new ispy::SubLocationBase());
    });
    ispy::Level level;
    XmlDocument meta;
    level.load(fixture("cellar.xml"), meta, true);
    // "rect" is registered but no sublocation; an unregistered type is an embedded scene.
    ASSERT_EQ(level.getSublocations().size(), 2u);
    const ispy::SubLocationBase& cellar = *level.getSublocations()[0];
    EXPECT_EQ(cellar.getName(), "cellar");
    EXPECT_EQ(cellar.getGate(), level.findObject("hatch"));
    EXPECT_EQ(cellar.getOwnerLevel(), &level);
    EXPECT_EQ(level.getSublocations()[1]->getName(), "loft");
    EXPECT_NE(dynamic_cast<const ispy::EmbeddedISpy*>(level.getSublocations()[1].get()), nullptr);

    // Merged into another level, the sublocations belong to that one.
    ispy::Level merged;
    merged.mergeLevel(level);
    ASSERT_EQ(merged.getSublocations().size(), 2u);
    EXPECT_EQ(merged.getSublocations()[0]->getOwnerLevel(), &merged);
}

} // namespace

namespace {

class SoundLoads : public AbstractSoundSystem {
public:
    bool loadSound(std::string path, std::string id, std::string group) override {
        mCalls.push_back("load " + path + " " + id + " " + group);
        return true;
    }
    void unloadSound(std::string id) override { mCalls.push_back("unload " + id); }
    std::vector<std::string> mCalls;
};

TEST_F(LevelLoad, SoundsAreLoadedListedAndUnloadedWithTheLevel) {
    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    BaseApp app("", wiring);
    auto sounds = std::make_unique<SoundLoads>();
    SoundLoads* calls = sounds.get();
    app.sfxSystem = std::move(sounds);
    {
        ispy::Level level;
        XmlDocument meta;
        level.load(fixture("sounds.xml"), meta, true);
        EXPECT_EQ(level.getSoundIds(), (std::vector<std::string>{"drip", "wind"}));
        EXPECT_EQ(calls->mCalls, (std::vector<std::string>{"load sounds/drip.ogg drip sfx",
                                                           "load sounds/wind.ogg wind ambient"}));
        calls->mCalls.clear();
    }
    EXPECT_EQ(calls->mCalls, (std::vector<std::string>{"unload drip", "unload wind"}));
}

} // namespace

namespace {

// Offsets and positions from level data may hold any number a file writes: read, they are
// held in the data range, and the sums made of them stay far inside the int range; a direct
// conversion of a larger number is held to the int range too.
TEST_F(LevelLoad, HugeOffsetsAreHeldToTheIntRange) {
    struct Case {
        double value;
        int held;
    };
    const Case cases[] = {{2.9, 2},         {-2.9, -2},          {1e25, INT_MAX},
                          {-1e25, INT_MIN}, {HUGE_VAL, INT_MAX}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Kit::truncToInt32(c.value), c.held) << c.value;

    platform_test::TempFolder folder;
    const std::string layout = folder.Write("far.xml", R"(<Offset x="1e25" y="nan"/>
<Layer name="r" class="rect" rect="1 2 3 4"/>)");
    folder.Write(
        "far_meta.xml",
        R"(<Object name="d"><Drag destination="2147483647 5" drop_area="1 -2147483648 3 4"/></Object>)");
    ispy::Level level;
    XmlDocument meta;
    level.load(layout, meta, true);
    auto* rect = dynamic_cast<ispy::RectLayer*>(level.findLayer("r"));
    ASSERT_NE(rect, nullptr);
    const int max = Kit::kMaxDataInt;
    EXPECT_EQ(rect->mRect, Kit::Rect(1 + max, 2, 3, 4));
    ispy::Object* dragged = level.findObject("d");
    ASSERT_NE(dragged, nullptr);
    ASSERT_TRUE(dragged->drag);
    EXPECT_EQ(dragged->drag->destination.first, max + max);
    EXPECT_EQ(dragged->drag->destination.second, 5);
    EXPECT_EQ(dragged->drag->dropArea.mX, 1 + max);
    EXPECT_EQ(dragged->drag->dropArea.mY, -max);
}

} // namespace
