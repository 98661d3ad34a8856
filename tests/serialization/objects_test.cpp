// The object, action and flag declarations: the object's items with its conditional records,
// in-place action, effect and named-action lists read entry by entry into what the loading
// object holds, actions without a declaration of their own through the action base, and the
// flag set and variables replaced wholly.

#include "tests/serialization/archive_test_support.h"

#include "scene/effect_actions.h"
#include "scene/flags.h"
#include "scene/interface_actions.h"
#include "scene/object.h"
#include "scene/self_clocked_effects.h"
#include "serialization/in_place.h"

#include <boost/archive/archive_exception.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

// Takes its argument by value and strips it in place, so the XML checks can look for a run of tags
// without depending on the line breaks and tabs the archive puts between them.
std::string withoutSpace(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    return text;
}

// An archive with nothing in it: the header alone.
std::string bareArchive(Kind kind) {
    std::ostringstream out;
    {
        // Each archive lives only inside its own case, so it is destroyed before the string is
        // read from the stream. That order matters because the destructors still write: the XML
        // archive its closing tag, the text archive a final newline. Reading earlier would give a
        // shorter string than a finished archive has.
        switch (kind) {
        case Kind::Xml: {
            boost::archive::xml_oarchive ar(out);
            break;
        }
        case Kind::Text: {
            boost::archive::text_oarchive ar(out);
            break;
        }
        case Kind::Binary: {
            boost::archive::binary_oarchive ar(out);
            break;
        }
        }
    }
    return out.str();
}

// The item names, in archive order, of an object with no inventory, no drag record and empty
// lists. An empty list still contributes its own name in XML, which is why all the list names
// appear here with nothing between them.
constexpr const char* kBareObjectItems =
    "Enabled Active Found ActiveLayer IgnoreTimer ClickActions UseActions RefuseUseActions ApplyActions "
    "HoverActions FlagActions TimerActions FunctionsActions IdleEffects HoverEffects ClickEffects";

std::unique_ptr<ispy::MessageAction> message(bool active) {
    auto action = std::make_unique<ispy::MessageAction>();
    action->Active = active;
    return action;
}

// An object with every kind of entry, built the same way for the saving and the loading side
// (as two copies of one level file would build it).
struct Stocked {
    // Saving and loading sides must both come from this constructor, because the in-place lists
    // store no count and the loader's own entries decide how much is read. The middle click action
    // carries a nested effect, so the message after it only reads correctly if the effect consumed
    // exactly its own data.
    Stocked() {
        object.inventory = std::make_unique<ispy::Object::InventoryData>();
        object.inventory->parts.resize(3);
        object.drag = std::make_unique<ispy::Object::DragData>();
        object.drag->Actions.add(message(true));
        object.ClickActions.add(message(true));
        auto start = std::make_unique<ispy::StartEffectAction>();
        start->Effects.push_back(std::make_unique<ispy::VisibilityEffect>());
        // Taken before the move below, which empties the local pointer. This is a non-owning
        // shortcut to the entry the object then holds, and it is valid only while that entry
        // lives.
        starter = start.get();
        object.ClickActions.add(std::move(start));
        object.ClickActions.add(message(true));
        for (const char* name : {"key", "coin"}) {
            ispy::NamedAction entry;
            entry.Name = name;
            entry.Actions.add(message(true));
            object.ApplyActions.push_back(std::move(entry));
        }
        // An entry with no name and no actions, which covers a named action whose inner list is
        // empty.
        object.TimerActions.emplace_back();
        object.IdleEffects.push_back(std::make_unique<ispy::VisibilityEffect>());
        // A null entry in an effect list must keep its place and still be null after the load.
        object.HoverEffects.push_back(nullptr);
    }

    // Changes every saved item away from the defaults.
    void play() {
        object.Enabled = false;
        object.Active = false;
        object.Found = true;
        object.ActiveLayer = 2;
        object.IgnoreTimer = 1.5f;
        object.inventory->Tasks = {"lamp", "oil"};
        object.inventory->Found = true;
        object.inventory->Active = true;
        // Parts 0 and 2 are marked and part 1 is left alone, so a reader that slipped by one part
        // or gave them all the same value would be noticed.
        object.inventory->parts[0].PartFound = true;
        object.inventory->parts[2].PartFound = true;
        object.drag->Completed = true;
        object.drag->Actions[0]->Active = false;
        object.ClickActions[0]->Active = false;
        object.ClickActions[2]->Active = false;
        starter->Active = false;
        dynamic_cast<ispy::VisibilityEffect&>(*starter->Effects[0]).mElapsed = 0.25f;
        object.ApplyActions[0].Name = "brass key";
        // Two flag bits are set at once, so the round trip has to keep the whole mask rather than
        // a single state.
        object.ApplyActions[1].State = ispy::NamedAction::kOnce | ispy::NamedAction::kDone;
        object.ApplyActions[1].Actions[0]->Active = false;
        object.TimerActions[0].State = ispy::NamedAction::kAutoRemove;
        dynamic_cast<ispy::VisibilityEffect&>(*object.IdleEffects[0]).mElapsed = 3.0f;
    }

    ispy::Object object;
    ispy::StartEffectAction* starter = nullptr;
};

// The effect must not be null, since it is dereferenced first. If it is of another type, the cast
// to a reference throws std::bad_cast and the test fails, instead of a wrong field being read.
float elapsedOf(const std::unique_ptr<ispy::Effect>& effect) {
    return dynamic_cast<ispy::VisibilityEffect&>(*effect).mElapsed;
}

} // namespace

// Both objects start out identical and only the saved one is played, so each changed value found
// in the loaded object must have come through the archive. Unplayed values, such as part 1 and the
// name "coin", show that neighbouring data did not spill over.
TEST(ObjectDeclarations, EveryItemComesBackIntoTheEntriesTheLoadingObjectHolds) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Stocked saved;
        saved.play();
        Stocked loaded;
        // Remembered before the load so that the address can be compared afterwards. An equal
        // address shows that the entry was filled in place and not replaced by a new action, which
        // would leave pointers such as starter dangling.
        ispy::Action* firstClick = loaded.object.ClickActions[0];
        ser_test::load(kind, ser_test::save(kind, saved.object), loaded.object);
        const ispy::Object& o = loaded.object;
        EXPECT_FALSE(o.Enabled);
        EXPECT_FALSE(o.Active);
        EXPECT_TRUE(o.Found);
        EXPECT_EQ(o.ActiveLayer, 2);
        EXPECT_FLOAT_EQ(o.IgnoreTimer, 1.5f);
        EXPECT_EQ(o.inventory->Tasks, (std::vector<std::string>{"lamp", "oil"}));
        EXPECT_TRUE(o.inventory->Found);
        EXPECT_TRUE(o.inventory->Active);
        EXPECT_TRUE(o.inventory->parts[0].PartFound);
        EXPECT_FALSE(o.inventory->parts[1].PartFound);
        EXPECT_TRUE(o.inventory->parts[2].PartFound);
        EXPECT_TRUE(o.drag->Completed);
        EXPECT_FALSE(o.drag->Actions[0]->Active);
        // The same entries, read in place.
        ASSERT_EQ(o.ClickActions.size(), 3u);
        EXPECT_EQ(o.ClickActions[0], firstClick);
        EXPECT_FALSE(o.ClickActions[0]->Active);
        EXPECT_FALSE(o.ClickActions[1]->Active);
        EXPECT_FALSE(o.ClickActions[2]->Active);
        EXPECT_FLOAT_EQ(elapsedOf(loaded.starter->Effects[0]), 0.25f);
        EXPECT_EQ(o.ApplyActions[0].Name, "brass key") << "the stored name replaces the entry's";
        EXPECT_EQ(o.ApplyActions[1].Name, "coin");
        EXPECT_EQ(o.ApplyActions[1].State, ispy::NamedAction::kOnce | ispy::NamedAction::kDone);
        EXPECT_FALSE(o.ApplyActions[1].Actions[0]->Active);
        EXPECT_EQ(o.TimerActions[0].State, ispy::NamedAction::kAutoRemove);
        EXPECT_FLOAT_EQ(elapsedOf(o.IdleEffects[0]), 3.0f);
        EXPECT_EQ(o.HoverEffects[0], nullptr);

        // Only XML stores item names. The spaces at both ends of the expected text make it match
        // whole names. Each of the two ApplyActions entries gives Name, State, Actions and one
        // Action with its Active flag, while the timer entry has no action, so its Actions is
        // followed directly by FunctionsActions.
        if (kind == Kind::Xml) {
            const std::string names = ser_test::itemNames(ser_test::save(kind, saved.object));
            EXPECT_NE(
                names.find(
                    " ApplyActions NamedActions Name State Actions Action Active NamedActions Name State "
                    "Actions Action Active HoverActions FlagActions TimerActions NamedActions Name State "
                    "Actions FunctionsActions IdleEffects Effect "),
                std::string::npos)
                << names;
        }
        // Saving the loaded object writes what the first one wrote.
        EXPECT_EQ(ser_test::save(kind, loaded.object), ser_test::save(kind, saved.object));
    }
}

TEST(ObjectDeclarations, RecordsAreWrittenOnlyWhenHeldAndReadOnlyWhenTheLoadingObjectHoldsThem) {
    ispy::Object bare;
    EXPECT_EQ(ser_test::itemNames(ser_test::save(Kind::Xml, bare)), kBareObjectItems)
        << "without records, ClickActions follows IgnoreTimer directly";
    ispy::Object withBoth;
    withBoth.inventory = std::make_unique<ispy::Object::InventoryData>();
    withBoth.inventory->parts.resize(3);
    withBoth.drag = std::make_unique<ispy::Object::DragData>();
    // Tasks is stored as a counted vector, hence its count and item_version. The parts have no
    // count: three PartFound items simply follow one another, so the loading object must already
    // have the right number of parts. Both records sit between IgnoreTimer and ClickActions.
    EXPECT_EQ(
        ser_test::itemNames(ser_test::save(Kind::Xml, withBoth)),
        "Enabled Active Found ActiveLayer IgnoreTimer InventoryState Tasks count item_version Found Active "
        "PartFound PartFound PartFound DragState Completed Actions ClickActions UseActions RefuseUseActions "
        "ApplyActions HoverActions FlagActions TimerActions FunctionsActions IdleEffects HoverEffects "
        "ClickEffects");

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The decision follows the loading object: a record the archive lacks is read from
        // what follows (and the load breaks), a record the loading object lacks is not read.
        ispy::Object saver;
        saver.inventory = std::make_unique<ispy::Object::InventoryData>();
        saver.inventory->Found = true;
        saver.ClickActions.add(message(false));
        ispy::Object without;
        without.ClickActions.add(message(true));
        if (kind == Kind::Xml) {
            // XML compares tag names while reading, so the loader, expecting ClickActions where
            // the archive has InventoryState, fails with an archive exception.
            EXPECT_THROW(ser_test::load(kind, ser_test::save(kind, saver), without),
                         boost::archive::archive_exception);
        } else {
            // Text and binary read the record's first items as the action entry: no error, and
            // the entry is not what was saved.
            try {
                // Without names in the data the mismatch may pass unnoticed, so both a quiet load
                // and an archive exception are accepted here. Only an exception of another type
                // would fail the test.
                ser_test::load(kind, ser_test::save(kind, saver), without);
            } catch (const boost::archive::archive_exception&) {
            }
        }
        ispy::Object holder;
        holder.inventory = std::make_unique<ispy::Object::InventoryData>();
        holder.ClickActions.add(message(true));
        saver.inventory.reset();
        // The check accepts any exception type, since the three formats can notice the missing
        // record in different ways. The holder may be left partly read by this, and it is used
        // again below.
        EXPECT_ANY_THROW(ser_test::load(kind, ser_test::save(kind, saver), holder))
            << "a record the archive lacks reads past the end";

        // Matching shapes read back exactly.
        saver.inventory = std::make_unique<ispy::Object::InventoryData>();
        saver.inventory->Found = true;
        // This is the same holder that went through the failed load. A complete load with a
        // matching shape overwrites its items, so what the failure left behind does not show. Both
        // inventories have zero parts, which keeps the shapes equal.
        ser_test::load(kind, ser_test::save(kind, saver), holder);
        EXPECT_TRUE(holder.inventory->Found);
        EXPECT_FALSE(holder.ClickActions[0]->Active);
    }
}

TEST(ObjectDeclarations, InPlaceListsWriteNoCountAndANullEntryIsOneZero) {
    std::vector<ispy::Action*> empty;
    ispy::MessageAction spare;
    std::vector<ispy::Action*> oneNull{nullptr};
    std::vector<ispy::Action*> nullThenAction{nullptr, &spare};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // The empty archive is the baseline: whatever a saved list has beyond it was written by
        // the list itself.
        const std::string bare = bareArchive(kind);
        const std::string emptySaved =
            ser_test::save(kind, quendal::ser::inPlaceEach<ispy::Action>(empty, "Action"));
        const std::string nullSaved =
            ser_test::save(kind, quendal::ser::inPlaceEach<ispy::Action>(oneNull, "Action"));
        switch (kind) {
        case Kind::Xml:
            EXPECT_NE(withoutSpace(emptySaved).find("<Item></Item>"), std::string::npos) << emptySaved;
            EXPECT_NE(withoutSpace(nullSaved).find("<Item><Action>0</Action></Item>"), std::string::npos)
                << nullSaved;
            break;
        case Kind::Text:
            EXPECT_EQ(emptySaved, bare) << "nothing at all";
            // The bare text ends with the newline written on closing, and list data goes in front
            // of that newline. So the comparison drops the last character: if the bare text has N
            // characters, the first N - 1 must agree and the rest must be a space, a zero and the
            // newline.
            EXPECT_EQ(nullSaved.substr(0, bare.size() - 1), bare.substr(0, bare.size() - 1));
            EXPECT_EQ(nullSaved.substr(bare.size() - 1), " 0\n") << nullSaved;
            break;
        case Kind::Binary:
            EXPECT_EQ(emptySaved, bare) << "nothing at all";
            // In binary the zero takes four bytes. The string is built with an explicit length
            // because a literal would end at the first zero byte.
            EXPECT_EQ(nullSaved, bare + std::string(4, '\0'));
            break;
        }
        // A null entry of the loading list consumes exactly that: the entry after it still
        // reads its own value.
        ispy::MessageAction off;
        off.Active = false;
        std::vector<ispy::Action*> savedList{nullptr, &off};
        // The action is shared by all passes, and the previous load left it inactive. Without this
        // reset the expectation below would hold from the second format on even if nothing were
        // read.
        spare.Active = true;
        // The wrapper refers to the entries and does not own them: loading through it changes
        // spare, the action that the second pointer of the list names.
        auto into = quendal::ser::inPlaceEach<ispy::Action>(nullThenAction, "Action");
        ser_test::load(
            kind, ser_test::save(kind, quendal::ser::inPlaceEach<ispy::Action>(savedList, "Action")), into);
        EXPECT_FALSE(spare.Active);
    }
}

TEST(ObjectDeclarations, ActionsWithoutADeclarationSaveOnlyTheirEnabledFlag) {
    ispy::Object object;
    object.ClickActions.add(message(false));
    auto start = std::make_unique<ispy::StartEffectAction>();
    start->Effects.push_back(std::make_unique<ispy::VisibilityEffect>());
    object.ClickActions.add(std::move(start));
    const std::string names = ser_test::itemNames(ser_test::save(Kind::Xml, object));
    // The message contributes only "Action Active". The second entry gives "Action" for itself,
    // then "Action Active" for its base part, then its Effects with one effect inside. UseActions
    // at the end shows that nothing else follows in the list.
    EXPECT_NE(
        names.find("ClickActions Action Active Action Action Active Effects Effect Effect Object Elapsed "
                   "UseActions"),
        std::string::npos)
        << names;
}

TEST(ObjectDeclarations, AListReadsAsManyEntriesAsTheLoadingListHolds) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Three saved, three loaded; the IgnoreTimer before and the list after stay in step.
        ispy::Object saver;
        // The condition saves true, false, true, while the loader starts with false in all three
        // entries, so entries 0 and 2 must really be read. The single RefuseUseActions entry goes
        // from true to false and would be wrong if the list before it had consumed too much or too
        // little.
        for (int i = 0; i < 3; ++i)
            saver.UseActions.add(message(i != 1));
        saver.RefuseUseActions.add(message(false));
        ispy::Object loader;
        for (int i = 0; i < 3; ++i)
            loader.UseActions.add(message(false));
        loader.RefuseUseActions.add(message(true));
        ser_test::load(kind, ser_test::save(kind, saver), loader);
        EXPECT_TRUE(loader.UseActions[0]->Active);
        EXPECT_FALSE(loader.UseActions[1]->Active);
        EXPECT_TRUE(loader.UseActions[2]->Active);
        EXPECT_FALSE(loader.RefuseUseActions[0]->Active);
    }
}

TEST(ObjectDeclarations, ARestoredLayerIndexPastTheLayersMeansNoCurrentLayer) {
    ispy::Layer only;
    for (Kind kind : kKinds) {
        // With one layer, only index 0 is valid. The value 99 is plainly too large, 0x7FFFFFFF is
        // the largest int, where adding one would overflow, and the other two become negative as
        // an int: -2147483643 and -2.
        for (const std::uint32_t stored : {99u, 0x7FFFFFFFu, 0x80000005u, 0xFFFFFFFEu}) {
            SCOPED_TRACE(std::string(ser_test::kindName(kind)) + " " + std::to_string(stored));
            ispy::Object saver;
            saver.ActiveLayer = static_cast<int>(stored);
            ispy::Object loader;
            // The layer is passed by raw pointer and lives on the stack outside both loops, so it
            // outlasts each loader that refers to it.
            loader.addLayer(&only);
            ser_test::load(kind, ser_test::save(kind, saver), loader);
            EXPECT_EQ(static_cast<std::uint32_t>(loader.ActiveLayer), stored);
            EXPECT_EQ(loader.currentLayer(), nullptr);
            EXPECT_EQ(loader.currentHighlight(), nullptr);
            EXPECT_EQ(loader.currentHighlightType(), "");
            // Stepping on from past the end stops at the last layer, without overflowing.
            loader.nextLayer(false);
            // Only indexes that are not negative are required to end on the last layer. For the
            // negative ones the test calls nextLayer but leaves the resulting layer open.
            if (stored <= 0x7FFFFFFFu) {
                EXPECT_EQ(loader.currentLayer(), &only);
            }
        }
    }
}

TEST(ObjectDeclarations, APointerLoadedObjectStartsWithoutCoolDown) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Object saved;
        saved.IgnoreTimer = 4.0f;
        saved.Found = true;
        // Saving through a pointer makes the archive create the object on load, so its construct
        // function runs first. Loading into an existing object, as the other tests do, would skip
        // that step.
        ispy::Object* pointer = &saved;
        const std::string data = ser_test::save(kind, pointer);

        // The construct function alone: no level, enabled, active, not found, layer 0, no
        // records, cool-down -1 until "IgnoreTimer" is read.
        alignas(ispy::Object) unsigned char memory[sizeof(ispy::Object)];
        // The buffer is raw, suitably aligned storage with no object in it yet. The construct
        // function builds one at this address, so nothing may be read through the pointer before
        // that call.
        auto* raw = reinterpret_cast<ispy::Object*>(memory);
        // The construct function takes an archive, and a text input archive needs a valid header
        // when it is opened. Saving a plain 0 provides such a stream.
        std::istringstream in(ser_test::save(Kind::Text, 0));
        boost::archive::text_iarchive ar(in);
        boost::serialization::load_construct_data(ar, raw, 0);
        quendal::ser::adoptPendingAt(raw);
        EXPECT_FLOAT_EQ(raw->IgnoreTimer, -1.0f);
        EXPECT_EQ(raw->getLevel(), nullptr);
        EXPECT_TRUE(raw->Enabled);
        EXPECT_TRUE(raw->Active);
        EXPECT_FALSE(raw->Found);
        EXPECT_EQ(raw->ActiveLayer, 0);
        EXPECT_EQ(raw->inventory, nullptr);
        // The object lives in a local byte array, so its destructor has to be called by hand, and
        // deleting it would be wrong because the memory was never allocated.
        raw->~Object();

        // Through a pointer the stored state follows.
        ispy::Object* loaded = nullptr;
        ser_test::load(kind, data, loaded);
        quendal::ser::adoptPendingAt(loaded);
        // Loading through a pointer leaves the caller with an object to free. The owner is set up
        // before the assertion, so an early return from the test still destroys it, and a null
        // pointer does no harm.
        const std::unique_ptr<ispy::Object> held(loaded);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FLOAT_EQ(loaded->IgnoreTimer, 4.0f);
        EXPECT_TRUE(loaded->Found);
    }
}

TEST(FlagDeclarations, FlagsAndVariablesAreWrittenInTheirOrdersAndReplacedWholly) {
    ispy::Flags saved;
    saved.setFlags("zebra,Apple,mango");
    saved.setVariable("Zed", "1");
    saved.setVariable("alpha", "two", true);
    saved.FlagsToRemove = "mango,zebra";
    const std::string xml = ser_test::save(Kind::Xml, saved);
    // Both containers are counted, unlike the in-place lists of an object. Three flags give three
    // items, and each of the two variables gives a name as first and a Value with its Global mark
    // as second.
    EXPECT_EQ(ser_test::itemNames(xml), "Changed Flags count item_version item item item FlagsToRemove "
                                        "Variables count item_version item first "
                                        "second Value Global item first second Value Global");
    // The angle brackets tie the search to a complete element. The removal list is stored as
    // ">mango,zebra<", so neither ">mango<" nor ">zebra<" can match inside it.
    const auto apple = xml.find(">Apple<");
    const auto mango = xml.find(">mango<");
    const auto zebra = xml.find(">zebra<");
    EXPECT_LT(apple, mango);
    EXPECT_LT(mango, zebra);
    // Plain byte order would put "Zed" first, since capital letters come before small ones.
    // Finding "alpha" first therefore shows that case is ignored.
    EXPECT_LT(xml.find(">alpha<"), xml.find(">Zed<")) << "names compared without case";

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ispy::Flags loaded;
        // The loader starts with one flag that is also saved and with a flag and a variable that
        // are not. A load that merged instead of replacing would keep "stale" and "old".
        loaded.setFlags("stale,Apple");
        loaded.setVariable("old", "x");
        loaded.Changed = false;
        ser_test::load(kind, ser_test::save(kind, saved), loaded);
        EXPECT_EQ(loaded.describe(), saved.describe());
        EXPECT_FALSE(loaded.hasFlag("stale"));
        EXPECT_EQ(loaded.Variables.count("old"), 0u);
        EXPECT_EQ(loaded.getVariable("ZED"), "1");
        EXPECT_TRUE(loaded.Variables.at("alpha").Global);
        EXPECT_EQ(loaded.FlagsToRemove, "mango,zebra");
        EXPECT_EQ(loaded.Changed, saved.Changed);
    }
}

TEST(ObjectDeclarations, BrokenArchivesFailWithTheLibrarysErrors) {
    ispy::Object saved;
    saved.Enabled = false;
    saved.ClickActions.add(message(false));

    // A stored version 1 is refused before the first item.
    std::string forged = ser_test::save(Kind::Xml, saved);
    // The search includes the closing quote, so version numbers in the archive's header that
    // merely contain a zero do not match. The replacement has the same 11 characters, so only the
    // digit changes.
    const std::size_t at = forged.find("version=\"0\"");
    ASSERT_NE(at, std::string::npos);
    forged.replace(at, 11, "version=\"1\"");
    ispy::Object loaded;
    loaded.ClickActions.add(message(true));
    try {
        ser_test::load(Kind::Xml, forged, loaded);
        ADD_FAILURE() << "loaded";
    } catch (const boost::archive::archive_exception& e) {
        EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_class_version);
    }
    // The archive stores Enabled as false, so the default still being true shows that the version
    // check came before anything was assigned.
    EXPECT_TRUE(loaded.Enabled);

    // Cut short: the stream's error, the items read before it keep their new values.
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string data = ser_test::save(kind, saved);
        ispy::Object cut;
        cut.ClickActions.add(message(true));
        try {
            // The last character of the text form is only the closing newline, so removing one
            // would lose no data. Removing two cuts into the last stored value.
            ser_test::load(kind, data.substr(0, data.size() - 2), cut);
            ADD_FAILURE() << "loaded";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::input_stream_error);
        }
        // Enabled is the first item and was read before the data ran out. A failed load does not
        // restore earlier values, so an object can be left partly updated and should not be taken
        // as unchanged after an exception.
        EXPECT_FALSE(cut.Enabled);
    }
}
