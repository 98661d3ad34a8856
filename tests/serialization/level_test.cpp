// The level declaration over small levels built in code: its items, the layer order a load
// rebuilds (the archive's order, removed layers coming back, the rest removed, transient layers
// left out), the timers, the sublocations by version, the embedded level and the game's embedded
// scene, the construct-on-load level, and the failures: a newer version, truncated and
// mistagged archives, names the level cannot resolve, each leaving every layer in one of the
// level's lists and no archive level behind.

#include "tests/serialization/archive_test_support.h"
#include "tests/serialization/scene_archive_fixture.h"

#include "hidden_object/game_sublocations.h"
#include "hidden_object/ispy_task_shower.h"
#include "platform/crt_random.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/self_clocked_effects.h"
#include "scene/sublocation_base.h"
#include "serialization/archive_levels.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_archive_exception.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using boost::archive::archive_exception;
using ser_test::Kind;
using ser_test::kKinds;

namespace {

// Gives the layer its name before the level takes ownership, so every later lookup by name can
// find it. The returned pointer is borrowed and stays usable only while the level lives.
ispy::Layer* addLayer(ispy::Level& level, const std::string& name) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    return level.addLayer(std::move(layer));
}

// The object is built with a pointer to its level, so it must be added to that same level, which
// then owns it.
ispy::Object* addObject(ispy::Level& level, const std::string& name) {
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName(name);
    return level.addObject(std::move(object));
}

// The type defaults to the plain sublocation; tests pass an embedded level type to get a
// sublocation that is a level itself. The type must be default constructible, and the typed
// pointer is read before the move because the unique_ptr is empty afterwards.
template <class T = ispy::SubLocationBase> T* addSublocation(ispy::Level& level, const std::string& name) {
    auto sublocation = std::make_unique<T>();
    sublocation->mName = name;
    T* added = sublocation.get();
    level.addSublocation(std::move(sublocation));
    return added;
}

// A level of the given layers, bottom first; "-" starts the removed ones.
void addLayers(ispy::Level& level, const std::vector<std::string>& names) {
    // Flips once at "-" and never back, so every later name is removed. With {"a", "-", "b"} the
    // level draws a and holds b in its removed list.
    bool removed = false;
    for (const std::string& name : names) {
        if (name == "-") {
            removed = true;
            continue;
        }
        addLayer(level, name);
        // A layer has to be added before it can be removed. With false it leaves the drawing order
        // at once; the tests pass true where they want a layer that is still drawn but retiring.
        if (removed) level.removeLayer(name, false);
    }
}

// Joins the names in list order with single spaces, so one string comparison checks both the
// members and their order. An empty list gives an empty string.
std::string namesOf(const std::vector<std::unique_ptr<ispy::Layer>>& list) {
    std::string names;
    for (const auto& layer : list)
        names += (names.empty() ? "" : " ") + layer->getName();
    return names;
}

// Keeps the addresses, not the names, so a comparison also notices a layer that was replaced by
// another of the same name.
std::vector<const ispy::Layer*> pointersOf(const std::vector<std::unique_ptr<ispy::Layer>>& list) {
    std::vector<const ispy::Layer*> pointers;
    for (const auto& layer : list)
        pointers.push_back(layer.get());
    return pointers;
}

// The element names after the first element of that name (itself included).
std::string namesFrom(const std::string& xml, const std::string& first) {
    // This is a plain, case-sensitive text search over the joined names: "Location" is not found
    // inside "Sublocations", whose l is small. A name that does not occur gives an empty string,
    // which then fails the caller's comparison.
    const std::string names = ser_test::elementNames(xml);
    const std::size_t at = names.find(first);
    return at == std::string::npos ? "" : names.substr(at);
}

// Every successful save also has to leave the stack of archive levels empty, so the tests save
// through here and need not check it themselves.
std::string saveLevel(Kind kind, const ispy::Level& level) {
    std::string data = ser_test::save(kind, level);
    EXPECT_TRUE(quendal::ser::archiveLevels().empty());
    return data;
}

// The counterpart for loads that must succeed. Loads that are expected to throw go through
// failedLoad, since the check here would be skipped by the exception.
void loadLevel(Kind kind, const std::string& data, ispy::Level& level) {
    ser_test::load(kind, data, level);
    EXPECT_TRUE(quendal::ser::archiveLevels().empty());
}

// The root item's stored class version changed in an xml archive.
std::string withRootVersion(std::string xml, const char* version) {
    // The search for the version starts at the root item, so a version attribute in the archive's
    // header is left alone. If either text is missing the archive comes back unchanged, and the
    // caller's own expectations then fail.
    const std::size_t item = xml.find("<Item ");
    const std::size_t at = xml.find("version=\"1\"", item);
    if (item == std::string::npos || at == std::string::npos) return xml;
    return xml.replace(at, std::string("version=\"1\"").size(), std::string("version=\"") + version + "\"");
}

} // namespace

TEST(LevelArchive, AnEmptyLevelWritesZeroCountsAndNoEffect) {
    ispy::Level empty;
    const std::string xml = saveLevel(Kind::Xml, empty);
    // The timers are written as a library collection, hence the count and item_version after them,
    // while objects, layers and sublocations each have a count item of the level's own.
    EXPECT_EQ(namesFrom(xml, "ElapsedTime"),
              "ElapsedTime Timers count item_version ObjectCount TextEffects LayerCount Sublocations");
    EXPECT_NE(xml.find("<ObjectCount>0</ObjectCount>"), std::string::npos);
    EXPECT_NE(xml.find("<LayerCount>0</LayerCount>"), std::string::npos);
    EXPECT_NE(xml.find("<Sublocations>0</Sublocations>"), std::string::npos);
    // The opening bracket matters: the TextEffects element is present but does not contain
    // "<Effect", so only a real effect item would match.
    EXPECT_EQ(xml.find("<Effect"), std::string::npos);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level loaded;
        loadLevel(kind, saveLevel(kind, empty), loaded);
        EXPECT_TRUE(loaded.getLayers().empty());
        EXPECT_TRUE(loaded.getTimers().empty());
    }
}

// The saving level draws a (t transient) b c and has r removed; the loading one draws c x a t
// (c and x retiring) and has b y removed.
TEST(LevelArchive, TheLoadRebuildsTheLayerOrder) {
    // Only a, b and c may reach the archive: t is transient and r is removed. The hidden b and the
    // inactive c carry states that differ from a new layer's, so the load can be seen to restore
    // them.
    ispy::Level saved;
    addLayers(saved, {"a", "t", "b", "c", "-", "r"});
    saved.findLayer("t")->mTransient = true;
    saved.findLayer("b")->Visible = false;
    saved.findLayer("c")->Active = false;

    const std::string xml = saveLevel(Kind::Xml, saved);
    EXPECT_NE(xml.find("<LayerCount>3</LayerCount>"), std::string::npos);
    EXPECT_EQ(xml.find("<Name>t</Name>"), std::string::npos);
    EXPECT_EQ(xml.find("<Name>r</Name>"), std::string::npos);

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level level;
        // Each starting place is covered: a is drawn already, c is drawn but in the wrong place
        // and retiring, b has to come back from the removed list, and x, t and y are not in the
        // archive at all.
        addLayers(level, {"c", "x", "a", "t", "-", "b", "y"});
        level.findLayer("t")->mTransient = true;
        // Removing with true leaves both layers in the drawing order and puts them on the retiring
        // list, which the size check below confirms before the load.
        level.removeLayer("c", true);
        level.removeLayer("x", true);
        ASSERT_EQ(level.getRetiringLayers().size(), 2u);
        ispy::Layer* x = level.findLayer("x");
        ispy::Layer* a = level.findLayer("a");
        // The list holds bare pointers. One of them is to x, which the load moves out of the
        // drawing order.
        level.getSpecialHitTestList() = {x, a};

        loadLevel(kind, saveLevel(kind, saved), level);
        EXPECT_EQ(namesOf(level.getLayers()), "a b c");
        // The removed list starts as b y. Taking b leaves y, and the drawn layers the archive does
        // not name follow in their old drawing order, x and then t, which gives y x t.
        EXPECT_EQ(namesOf(level.getRemovedLayers()), "y x t");
        EXPECT_FALSE(level.findLayer("b")->Visible);
        EXPECT_FALSE(level.findLayer("c")->Active);
        // A layer out of the drawing order retires no longer; c came back drawn as saved.
        EXPECT_TRUE(level.getRetiringLayers().empty());
        // The load leaves this list as it was, even for x, which is now a removed layer. The
        // pointer still holds because the level goes on owning x.
        EXPECT_EQ(level.getSpecialHitTestList(), (std::vector<ispy::Layer*>{x, a}));
    }
}

TEST(LevelArchive, ExactlyTheArchivesTimersRunAfterwards) {
    ispy::Level saved;
    // The last argument is 5 on purpose: any nonzero value means a repeating timer, and the
    // archive brings it back as 1.
    saved.startTimer("tick", 1.0f, 2.0f, 5);
    saved.startTimer("once", 3.0f, 3.0f, 0);
    // The quarter second is shorter than both timers' intervals and gives the level an elapsed
    // time other than zero to restore.
    saved.update(0.25f);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level level;
        // This timer is in no archive, so a load that merged the lists instead of replacing them
        // would leave three timers.
        level.startTimer("old", 1.0f, 1.0f, 1);
        loadLevel(kind, saveLevel(kind, saved), level);
        EXPECT_FLOAT_EQ(level.getElapsedTime(), 0.25f);
        ASSERT_EQ(level.getTimers().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const ispy::Level::lvlTimer& got = level.getTimers()[i];
            const ispy::Level::lvlTimer& want = saved.getTimers()[i];
            EXPECT_EQ(got.Id, want.Id);
            // The floats are compared exactly, without a tolerance, because each archive kind has
            // to give back the very same value. The next tick is taken from the saving level and
            // not from a constant.
            EXPECT_EQ(got.Interval, want.Interval);
            EXPECT_EQ(got.MaxInterval, want.MaxInterval);
            EXPECT_EQ(got.NextTick, want.NextTick);
        }
        // "Multi" is a bool in the archive.
        EXPECT_EQ(level.getTimers()[0].Multi, 1);
        EXPECT_EQ(level.getTimers()[1].Multi, 0);
    }
}

TEST(LevelArchive, TwoObjectsOfOneNameReadBothItemsIntoTheFirst) {
    ispy::Level saved;
    // The two items differ in both fields: the first is disabled and not found, the second enabled
    // and found. Whichever item is read last into an object can therefore be told from its state.
    addObject(saved, "twin")->Enabled = false;
    addObject(saved, "twin")->Found = true;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level level;
        ispy::Object* first = addObject(level, "twin");
        ispy::Object* second = addObject(level, "twin");
        loadLevel(kind, saveLevel(kind, saved), level);
        // The second item (enabled, found) came last into the first object.
        EXPECT_TRUE(first->Enabled);
        EXPECT_TRUE(first->Found);
        // The second object was never reached, since the name leads to the first one each time. It
        // keeps the state of a new object.
        EXPECT_TRUE(second->Enabled);
        EXPECT_FALSE(second->Found);
    }
}

TEST(LevelArchive, SublocationsComeBackFromVersionOneOnly) {
    ispy::Level saved;
    ispy::SubLocationBase* door = addSublocation(saved, "door");
    door->mSkipped = true;
    door->mSkipElapsed = 2.5f;
    addSublocation(saved, "desk")->mSkipElapsed = 1.0f;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level level;
        // Added in the opposite order to the saving level, so the values land correctly only if
        // sublocations are matched by name and not by position.
        ispy::SubLocationBase* desk = addSublocation(level, "desk");
        ispy::SubLocationBase* doorToo = addSublocation(level, "door");
        loadLevel(kind, saveLevel(kind, saved), level);
        EXPECT_TRUE(doorToo->mSkipped);
        EXPECT_FLOAT_EQ(doorToo->mSkipElapsed, 2.5f);
        EXPECT_FALSE(desk->mSkipped);
        EXPECT_FLOAT_EQ(desk->mSkipElapsed, 1.0f);
    }

    // A version-0 archive has no sublocation block and leaves every sublocation as it was.
    std::string xml = withRootVersion(saveLevel(Kind::Xml, saved), "0");
    // Changing the version alone would leave a block that version 0 does not have. The cut runs
    // from the block's start to the last closing Item tag, which belongs to the root, and keeps
    // that tag so the xml stays well formed.
    const std::size_t block = xml.find("<Sublocations>");
    const std::size_t end = xml.rfind("</Item>");
    ASSERT_NE(block, std::string::npos);
    xml.erase(block, end - block);
    ispy::Level level;
    addLayer(level, "kept");
    ispy::SubLocationBase* doorToo = addSublocation(level, "door");
    // 7.0 is neither the saved 2.5 nor a reset to zero, so either kind of change would show.
    doorToo->mSkipElapsed = 7.0f;
    loadLevel(Kind::Xml, xml, level);
    EXPECT_FALSE(doorToo->mSkipped);
    EXPECT_FLOAT_EQ(doorToo->mSkipElapsed, 7.0f);
}

TEST(LevelArchive, AConstructedLevelTakesFlagsTimeAndTimersOfAnEmptyLevel) {
    ispy::Level saved;
    saved.getFlags().setFlags("door_open,lamp_on");
    saved.startTimer("tick", 1.0f, 1.0f, 1);
    saved.update(0.5f);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Saving through a pointer instead of the object makes the load construct a level of its
        // own. The pointer below starts as null, so the assertion shows that the load filled it.
        ispy::Level* const pointer = &saved;
        const std::string data = ser_test::save(kind, pointer);
        ispy::Level* raw = nullptr;
        ser_test::load(kind, data, raw);
        ASSERT_NE(raw, nullptr);
        // The new level is adopted first and only then given to the unique_ptr, which deletes it
        // at the end of each round.
        quendal::ser::adoptPendingAt(raw);
        const std::unique_ptr<ispy::Level> loaded(raw);
        EXPECT_TRUE(quendal::ser::archiveLevels().empty());
        EXPECT_EQ(loaded->getFlags().describe(), saved.getFlags().describe());
        EXPECT_FLOAT_EQ(loaded->getElapsedTime(), 0.5f);
        ASSERT_EQ(loaded->getTimers().size(), 1u);
        EXPECT_EQ(loaded->getTimers()[0].NextTick, saved.getTimers()[0].NextTick);
        // The saved level has no objects, layers or sublocations. A level constructed by the load
        // starts with none either, so there are no names it would have to resolve.
        EXPECT_TRUE(loaded->getObjects().empty());
        EXPECT_TRUE(loaded->getLayers().empty());
        EXPECT_TRUE(loaded->getSublocations().empty());
    }
}

namespace {

// A level with one plain embedded level "closeup", which has its own layer, object, timer and
// nested sublocation.
struct WithEmbedded {
    // The saving and the loading side are both built here, so every name in the archive finds its
    // partner. The tests then change only the saving side.
    WithEmbedded() {
        addLayer(level, "room");
        embedded = addSublocation<ispy::EmbeddedISpy>(level, "closeup");
        inner = addLayer(*embedded, "drawer");
        innerObject = addObject(*embedded, "key");
        // The fixture enters the object in the embedded level's own list itself, beside adding it
        // as to any level.
        embedded->mOwnObjects.push_back(innerObject);
        nested = addSublocation(*embedded, "lid");
    }

    // Owns everything the pointers below refer to: the embedded level directly, and the inner
    // layer, object and sublocation through the embedded level.
    ispy::Level level;
    ispy::EmbeddedISpy* embedded = nullptr;
    ispy::Layer* inner = nullptr;
    ispy::Object* innerObject = nullptr;
    ispy::SubLocationBase* nested = nullptr;
};

} // namespace

TEST(LevelArchive, AnEmbeddedLevelSavesItsSublocationPartThenItsWholeLevel) {
    WithEmbedded saved;
    saved.embedded->mSkipped = true;
    saved.embedded->mSkipElapsed = 4.0f;
    saved.inner->Visible = false;
    saved.innerObject->Found = true;
    saved.nested->mSkipElapsed = 3.0f;
    saved.embedded->startTimer("inner_tick", 2.0f, 2.0f, 0);
    // Runs the embedded level's update after the timer was started, without letting any time pass.
    saved.embedded->update(0.0f);

    const std::string xml = saveLevel(Kind::Xml, saved.level);
    const std::string location = namesFrom(xml, "Location");
    // A reverse search limited to position 0 asks whether the text starts this way. It fixes the
    // order: the skip state in its own SublocationBase element first, then the level's items.
    EXPECT_EQ(location.rfind("Location SublocationBase Skipped SkipElapsed Level FlagsVariables", 0), 0u)
        << location;
    // The spaces on both sides make this match the whole name Level. From there on the names
    // belong to the embedded level, so the items looked for below cannot be the outer level's,
    // which come earlier. The nested plain sublocation writes its skip state directly, with no
    // SublocationBase element around it.
    const std::string inner = location.substr(location.find(" Level "));
    for (const char* item : {"ElapsedTime", "Timers", "ObjectCount", "ObjectState", "TextEffects",
                             "LayerCount", "LayerState", "Sublocations", "Location Skipped SkipElapsed"})
        EXPECT_NE(inner.find(item), std::string::npos) << item;

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        WithEmbedded loaded;
        loadLevel(kind, saveLevel(kind, saved.level), loaded.level);
        EXPECT_TRUE(loaded.embedded->mSkipped);
        EXPECT_FLOAT_EQ(loaded.embedded->mSkipElapsed, 4.0f);
        EXPECT_FALSE(loaded.inner->Visible);
        EXPECT_TRUE(loaded.innerObject->Found);
        EXPECT_FLOAT_EQ(loaded.nested->mSkipElapsed, 3.0f);
        ASSERT_EQ(loaded.embedded->getTimers().size(), 1u);
        EXPECT_EQ(loaded.embedded->getTimers()[0].Id, "inner_tick");
        // The outer level had no timer. One here would mean that the embedded level's timers were
        // read into the wrong level.
        EXPECT_TRUE(loaded.level.getTimers().empty());
    }
}

TEST(LevelArchive, TheGamesEmbeddedSceneSavesOnlyItsSkipState) {
    ispy::Level saved;
    auto* scene = addSublocation<tb_ispy::TbEmbeddedISpy>(saved, "cabinet");
    scene->mSkipped = true;
    scene->mSkipElapsed = 1.5f;
    // Hidden on the saving side only. The shelf on the loading side must still be visible at the
    // end, which shows that the inner layer's state did not travel.
    addLayer(*scene, "shelf")->Visible = false;
    const std::string xml = saveLevel(Kind::Xml, saved);
    // An exact comparison, not a search: the location is the last block, so nothing of an inner
    // level may follow the skip state.
    EXPECT_EQ(namesFrom(xml, "Location"), "Location Skipped SkipElapsed");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Level level;
        auto* loaded = addSublocation<tb_ispy::TbEmbeddedISpy>(level, "cabinet");
        ispy::Layer* shelf = addLayer(*loaded, "shelf");
        loadLevel(kind, saveLevel(kind, saved), level);
        EXPECT_TRUE(loaded->mSkipped);
        EXPECT_FLOAT_EQ(loaded->mSkipElapsed, 1.5f);
        EXPECT_TRUE(shelf->Visible);
    }
}

// --- failures --------------------------------------------------------------------------------

namespace {

// Runs the load and gives the archive error it ended with; checks that no archive level is left
// and that the layer lists are exactly as before.
template <class Exception = archive_exception>
std::string failedLoad(Kind kind, const std::string& data, ispy::Level& level, int expectedCode) {
    // All three lists are copied before the load, the first two as addresses because the level
    // owns those layers through unique_ptr and they cannot be copied.
    const auto layers = pointersOf(level.getLayers());
    const auto removed = pointersOf(level.getRemovedLayers());
    const std::vector<ispy::Layer*> retiring = level.getRetiringLayers();
    std::string what;
    try {
        ser_test::load(kind, data, level);
        ADD_FAILURE() << "the load succeeded";
    } catch (const Exception& e) {
        // The code is compared as an int because the library's xml exception has a code
        // enumeration of its own beside that of its base class. An exception of another type is
        // not caught here and fails the test.
        EXPECT_EQ(static_cast<int>(e.code), expectedCode) << e.what();
        what = e.what();
    }
    EXPECT_TRUE(quendal::ser::archiveLevels().empty());
    // A load moves layers between the lists as it reads, so one that stops halfway has to restore
    // the same layers in the same order. Comparing addresses also rules out copies.
    EXPECT_EQ(pointersOf(level.getLayers()), layers);
    EXPECT_EQ(pointersOf(level.getRemovedLayers()), removed);
    EXPECT_EQ(level.getRetiringLayers(), retiring);
    return what;
}

// Five layers with nothing else, so that most of an archive is layer states.
struct Layered {
    // Fills all three lists that failedLoad compares: l1 to l4 are drawn, l5 is removed, and l2 is
    // retiring while still drawn.
    Layered() {
        addLayers(level, {"l1", "l2", "l3", "l4", "-", "l5"});
        level.removeLayer("l2", true);
    }
    ispy::Level level;
};

} // namespace

TEST(LevelArchiveFailures, ANewerVersionStopsBeforeTheBodyReadsAnything) {
    ispy::Level saved;
    saved.startTimer("tick", 1.0f, 1.0f, 1);
    saved.update(0.5f);
    ispy::Level level;
    addLayer(level, "kept");
    failedLoad(Kind::Xml, withRootVersion(saveLevel(Kind::Xml, saved), "2"), level,
               archive_exception::unsupported_class_version);
    // The saved time is 0.5 and there is a saved timer, so a zero time and an empty timer list
    // show that not even the first items of the body were read.
    EXPECT_EQ(level.getElapsedTime(), 0.0f);
    EXPECT_TRUE(level.getTimers().empty());
}

TEST(LevelArchiveFailures, ABrokenArchiveMidwayThroughTheLayersPutsTheListsBack) {
    Layered saved;
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string data = saveLevel(kind, saved.level);
        Layered level;
        // With mostly layer states in the archive, a cut at two thirds falls among them: of 900
        // bytes the first 600 remain. Some layers have been taken by then and must be put back.
        failedLoad(kind, data.substr(0, data.size() * 2 / 3), level.level,
                   archive_exception::input_stream_error);
    }
    std::string xml = saveLevel(Kind::Xml, saved.level);
    // Searching again from one character past the first match gives the second layer state, so the
    // first one is read in full before the load fails.
    const std::size_t second = xml.find("<LayerState", xml.find("<LayerState") + 1);
    ASSERT_NE(second, std::string::npos);
    // The opening and the closing tag are both renamed, so the xml still parses and only the name
    // is wrong. The closing tag is searched for from this element on, which leaves the first
    // layer's tag alone.
    xml.replace(second, std::string("<LayerState").size(), "<LayerStale");
    xml.replace(xml.find("</LayerState>", second), std::string("</LayerState>").size(), "</LayerStale>");
    Layered level;
    failedLoad<boost::archive::xml_archive_exception>(
        Kind::Xml, xml, level.level, boost::archive::xml_archive_exception::xml_archive_tag_mismatch);
}

TEST(LevelArchiveFailures, ANameTheLevelCannotResolveStopsTheLoad) {
    struct Case {
        // Also the word that the error message has to contain, next to the name that was not
        // found.
        const char* item;
        // A plain function pointer is enough, as the lambdas capture nothing. They also drop the
        // different return types of the helpers.
        void (*add)(ispy::Level&, const std::string&);
    };
    const Case cases[] = {
        {"object", [](ispy::Level& l, const std::string& n) { addObject(l, n); }},
        {"layer", [](ispy::Level& l, const std::string& n) { addLayer(l, n); }},
        {"sublocation", [](ispy::Level& l, const std::string& n) { addSublocation(l, n); }},
    };
    for (const Case& c : cases) {
        ispy::Level saved;
        // Both levels have this layer, so the stranger added next is the only name that cannot be
        // resolved.
        addLayer(saved, "shared");
        c.add(saved, "stranger");
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(c.item) + " " + ser_test::kindName(kind));
            // The named layer is taken before a stranger layer stops the load; a stranger
            // sublocation comes after the new order, which equals the old one here.
            ispy::Level level;
            addLayers(level, {"shared", "-", "old"});
            const std::string what =
                failedLoad(kind, saveLevel(kind, saved), level, archive_exception::other_exception);
            EXPECT_NE(what.find(c.item), std::string::npos) << what;
            EXPECT_NE(what.find("\"stranger\""), std::string::npos) << what;
        }
    }
}

// A known limit of the item order: an outer layer's list meets an effect owned by an object of
// an embedded level before that object's own list does, so the in-place save finds it saved
// through a pointer already.
TEST(LevelArchiveFailures, AnOuterLayerSharingAnEmbeddedObjectsEffectIsAPointerConflict) {
    WithEmbedded saved;
    auto effect = std::make_unique<ispy::VisibilityEffect>();
    // Taken before the move. The inner object then owns the effect, and the room layer in the
    // outer level only points to it.
    ispy::Effect* shared = effect.get();
    saved.innerObject->IdleEffects.push_back(std::move(effect));
    ispy::Layer* room = saved.level.findLayer("room");
    room->AssignedEffects.push_back(shared);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        try {
            static_cast<void>(ser_test::save(kind, saved.level));
            ADD_FAILURE() << "the save succeeded";
        } catch (const archive_exception& e) {
            EXPECT_EQ(e.code, archive_exception::pointer_conflict) << e.what();
        }
        EXPECT_TRUE(quendal::ser::archiveLevels().empty());
    }
    // Drops the borrowed pointer before the fixture is destroyed, so the layer does not keep the
    // address of an effect whose owner is going away.
    room->AssignedEffects.clear();
}

// --- the seeds of the level archive harness ----------------------------------------------------

namespace {

// The fixture level and then its task list in one archive, as a scene snapshot saves them.
template <class Archive> std::string saveSnapshot(ispy::Level& level, ispy::ISpyTaskShower& tasks) {
    // The archive lives in an inner scope because it may still write to the stream when it is
    // destroyed. Reading the text before that could give an incomplete snapshot. The const
    // references are there because the library rejects saving a tracked object that is not const.
    std::ostringstream out;
    {
        Archive ar(out);
        const ispy::Level& savedLevel = level;
        const ispy::ISpyTaskShower& savedTasks = tasks;
        ar << boost::serialization::make_nvp("Level", savedLevel);
        ar << boost::serialization::make_nvp("TaskShower", savedTasks);
    }
    return out.str();
}

// Reads in the order saveSnapshot wrote, which the archives depend on: they are read from front to
// back, and the text and binary kinds do not use the item names to find their place.
template <class Archive>
void loadSnapshot(const std::string& data, ispy::Level& level, ispy::ISpyTaskShower& tasks) {
    std::istringstream in(data);
    Archive ar(in);
    ar >> boost::serialization::make_nvp("Level", level);
    ar >> boost::serialization::make_nvp("TaskShower", tasks);
}

} // namespace

// fuzz/level_archive's seeds: the played fixture level with its task list, in text and binary,
// each also cut short. Written with QUENDAL_UPDATE_REFERENCES=1; otherwise each whole seed must
// load into a fresh copy and give the played time back.
TEST(LevelArchive, TheHarnessSeedsAreSnapshotsOfTheFixture) {
    const std::string corpus = std::string(TEST_DATA_DIR) + "/../../fuzz/level_archive/corpus/";
    // Only the presence of the variable counts, so setting it to 0 also rewrites the seeds.
    const bool update = std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr;
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string name = corpus + "yard_" + ser_test::kindName(kind);
        // After writing, the test goes on to the check below, so new seeds are loaded back in the
        // same run.
        if (update) {
            ser_test::Yard yard;
            ispy::ISpyTaskShower tasks(&yard.level);
            static_cast<void>(tasks.loadTasks());
            // Seeded before the timer is started and the level is played, so that random values
            // drawn from here on repeat and rewriting the seeds gives the same snapshot.
            platform::SRand(3);
            yard.level.getFlags().setFlags("gate_open");
            yard.level.startTimer("caw", 1.0f, 2.0f, 1);
            yard.play(2);
            // One byte goes in front of the archive to tell the kinds apart: 0 for text, 1 for
            // binary. It is not part of the archive, so the check below skips it with substr(1).
            const std::string data =
                std::string(1, kind == Kind::Text ? '\0' : '\1') +
                (kind == Kind::Text ? saveSnapshot<boost::archive::text_oarchive>(yard.level, tasks)
                                    : saveSnapshot<boost::archive::binary_oarchive>(yard.level, tasks));
            std::ofstream(name, std::ios::binary) << data;
            // Half of the whole seed, with the leading byte still in place, so the cut seed names
            // its kind too. The check below loads only the whole seeds.
            std::ofstream(name + "_cut", std::ios::binary) << data.substr(0, data.size() / 2);
        }
        std::ifstream in(name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        // Reads raw bytes up to the end of the file, white space and zero bytes included. The
        // extra parentheses keep the line from being parsed as a function declaration.
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ser_test::Yard fresh;
        // The fresh copy loads its tasks from the level before the archive is read, just as the
        // saving side did.
        ispy::ISpyTaskShower tasks(&fresh.level);
        static_cast<void>(tasks.loadTasks());
        if (kind == Kind::Text)
            loadSnapshot<boost::archive::text_iarchive>(seed.substr(1), fresh.level, tasks);
        else
            loadSnapshot<boost::archive::binary_iarchive>(seed.substr(1), fresh.level, tasks);
        // The yard was played for 2 before it was saved, and a fresh one has not been played, so
        // this value can only come from the seed.
        EXPECT_FLOAT_EQ(fresh.level.getElapsedTime(), 2.0f);
        EXPECT_TRUE(fresh.level.getFlags().checkCondition("gate_open"));
        EXPECT_TRUE(quendal::ser::archiveLevels().empty());
    }
}
