// The task list's declaration: stored tasks matched to listed ones by name, unnamed ones
// deactivated and unlisted (kept by the list, not deleted), the list's order kept, the
// hidden tasks refreshed from the restored values, a stored version 0 changing nothing.

#include "tests/serialization/archive_test_support.h"
#include "tests/serialization/state_snapshot.h"

#include "hidden_object/ispy_task_shower.h"
#include "scene/object.h"

#include <boost/archive/archive_exception.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

using TaskData = ispy::ISpyTaskShower::TaskData;

// A task list without a level, whose list the tests fill directly (two records of one name
// included).
struct Shower : ispy::ISpyTaskShower {
    Shower() : ISpyTaskShower(nullptr) {}

    TaskData* add(const std::string& name, int count = 1, bool hidden = false) {
        TaskData* task = createTaskData(name, nullptr, kRecordTask, hidden, false, "");
        task->count = count;
        tasks.push_back(task);
        return task;
    }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const TaskData* t : tasks)
            out.push_back(t->name);
        return out;
    }
    [[nodiscard]] ispy::ISpyTaskShower& base() { return *this; }
};

std::string save(Kind kind, Shower& s) {
    return ser_test::save(kind, s.base());
}
void load(Kind kind, const std::string& data, Shower& s) {
    ser_test::load(kind, data, s.base());
}

bool retired(const Shower& s, const TaskData* task) {
    for (const auto& held : s.getRetiredTasks())
        if (held.get() == task) return true;
    return false;
}

} // namespace

TEST(TaskShowerDeclarations, ARecordHoldsItsFourItemsAndTheNameStandsBesideIt) {
    Shower s;
    TaskData* lamp = s.add("lamp", 2);
    ispy::Object object;
    lamp->objects.push_back(&object);
    EXPECT_EQ(ser_test::itemNames(save(Kind::Xml, s)),
              "Tasks Name Task Active Count Unlocked RefObjects count item_version item Enabled Active Found "
              "ActiveLayer IgnoreTimer ClickActions UseActions RefuseUseActions ApplyActions HoverActions "
              "FlagActions "
              "TimerActions FunctionsActions IdleEffects HoverEffects ClickEffects");
    Shower empty;
    EXPECT_EQ(ser_test::itemNames(save(Kind::Xml, empty)), "Tasks");
}

TEST(TaskShowerDeclarations, AnEmptyArchiveDeactivatesAndUnlistsEveryTaskWithoutDeletingIt) {
    Shower empty;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Shower s;
        ispy::Object object;
        TaskData* lamp = s.add("lamp");
        TaskData* oil = s.add("oil");
        lamp->objects.push_back(&object);
        s.setTaskActive(lamp, true);
        s.setTaskActive(oil, true);
        load(kind, save(kind, empty), s);
        EXPECT_TRUE(s.getTasks().empty());
        // Kept by the list, as the task panel's entries may still point at them.
        ASSERT_TRUE(retired(s, lamp));
        ASSERT_TRUE(retired(s, oil));
        EXPECT_FALSE(lamp->active);
        EXPECT_FALSE(oil->active);
        EXPECT_FALSE(object.Enabled) << "the task's objects follow it";
    }
}

TEST(TaskShowerDeclarations, AStoredVersionZeroLeavesTheListAsItWas) {
    Shower saver;
    saver.add("lamp");
    for (Kind kind : {Kind::Xml, Kind::Text}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        std::string data = save(kind, saver);
        // A version-0 archive: the class's version 0 and nothing of the list after it.
        if (kind == Kind::Xml) {
            const std::size_t at = data.find("version=\"1\"");
            ASSERT_NE(at, std::string::npos);
            data.replace(at, 11, "version=\"0\"");
            const std::size_t from = data.find('>', at) + 1;
            data.erase(from, data.find("</Item>") - from);
        } else {
            // Tokens: the header (three), the class's tracking level, its version, the object id.
            std::istringstream tokens(data);
            std::vector<std::string> words{std::istream_iterator<std::string>(tokens), {}};
            ASSERT_EQ(words.at(4), "1");
            words[4] = "0";
            words.resize(6);
            data.clear();
            for (const std::string& word : words)
                data += word + " ";
        }
        Shower s;
        TaskData* oil = s.add("oil", 1, true);
        oil->active = true;
        oil->lastAvailable = false;
        load(kind, data, s);
        EXPECT_EQ(s.names(), std::vector<std::string>{"oil"});
        EXPECT_TRUE(oil->active);
        EXPECT_FALSE(oil->lastAvailable) << "no refresh either";
    }
}

TEST(TaskShowerDeclarations, StoredTasksAreMatchedByNameAndTheListKeepsItsOrder) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // Stored: oil, a name the loading list lacks, lamp, then oil again (the later wins).
        Shower saver;
        saver.add("oil", 7);
        saver.add("ghost", 9);
        TaskData* savedLamp = saver.add("lamp", 3);
        savedLamp->active = true;
        saver.add("oil", 4);
        const std::string data = save(kind, saver);

        Shower s;
        TaskData* lamp = s.add("lamp");
        TaskData* oil = s.add("oil");
        TaskData* secondLamp = s.add("lamp");
        load(kind, data, s);
        EXPECT_EQ(s.names(), (std::vector<std::string>{"lamp", "oil"}))
            << "the list's order, never the archive's";
        EXPECT_EQ(lamp->count, 3);
        EXPECT_TRUE(lamp->active);
        EXPECT_EQ(oil->count, 4) << "a name stored twice: the later record";
        // Only the first of two listed tasks of one name can match; the other leaves the list.
        EXPECT_TRUE(retired(s, secondLamp));
        // The stored name no task has was read into a record the list keeps out of sight.
        ASSERT_EQ(s.getRetiredTasks().size(), 2u);
        EXPECT_EQ(s.getRetiredTasks()[0]->name, "ghost");
        EXPECT_EQ(s.getRetiredTasks()[0]->count, 9);

        // Every later load drops the second one again; nothing is kept twice.
        s.add("lamp");
        load(kind, data, s);
        EXPECT_EQ(s.names(), (std::vector<std::string>{"lamp", "oil"}));
        EXPECT_EQ(s.getRetiredTasks().size(), 4u);
    }
}

TEST(TaskShowerDeclarations, HiddenTasksAreRefreshedFromTheRestoredValues) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Shower saver;
        TaskData* stored = saver.add("gem", 1, true);
        stored->active = false;
        stored->lastAvailable = false;
        Shower s;
        TaskData* gem = s.add("gem", 1, true);
        gem->lastAvailable = true;
        load(kind, save(kind, saver), s);
        // Without a level every task is available: the restored "not available" differs, so
        // the hidden task is activated, and the availability is kept.
        EXPECT_TRUE(gem->active);
        EXPECT_TRUE(gem->lastAvailable);
    }
}

namespace {

// An object saved before the task list, as a level is in a snapshot.
struct Snapshot {
    ispy::Object* object;
    ispy::ISpyTaskShower* shower;

    template <class Archive> void serialize(Archive& ar, unsigned int) {
        ar& boost::serialization::make_nvp("Object", *object);
        ar& boost::serialization::make_nvp("Shower", *shower);
    }
};

} // namespace

TEST(TaskShowerDeclarations, ObjectReferencesResolveToTheLevelsObjectsOrAreKeptByTheList) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        Shower saver;
        ispy::Object savedObject;
        savedObject.Found = true;
        saver.add("lamp")->objects.push_back(&savedObject);
        Snapshot saving{&savedObject, &saver};

        // With the object saved first, the reference is the loading side's own object.
        Shower s;
        TaskData* lamp = s.add("lamp");
        ispy::Object own;
        Snapshot loading{&own, &s};
        ser_test::load(kind, ser_test::save(kind, saving), loading);
        ASSERT_EQ(lamp->objects.size(), 1u);
        EXPECT_EQ(lamp->objects.front(), &own);
        EXPECT_TRUE(own.Found);
        EXPECT_TRUE(s.getRetiredObjects().empty());

        // Without it, the load makes the object and the list keeps it.
        Shower alone;
        TaskData* single = alone.add("lamp");
        load(kind, save(kind, saver), alone);
        ASSERT_EQ(single->objects.size(), 1u);
        EXPECT_TRUE(single->objects.front()->Found);
        ASSERT_EQ(alone.getRetiredObjects().size(), 1u);
        EXPECT_EQ(alone.getRetiredObjects()[0].get(), single->objects.front());
    }
}

TEST(TaskShowerDeclarations, ATruncatedArchiveFailsWithoutLeavingMadeObjectsBehind) {
    Shower saver;
    ispy::Object savedObject;
    TaskData* lamp = saver.add("lamp");
    lamp->objects = {&savedObject, &savedObject};
    saver.add("oil");
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string data = save(kind, saver);
        for (std::size_t cut = data.size() / 2; cut < data.size(); cut += 3) {
            Shower s;
            TaskData* loading = s.add("lamp");
            s.add("oil");
            try {
                load(kind, data.substr(0, cut), s);
            } catch (const boost::archive::archive_exception&) {
            }
            // Whatever was read: every object a record points at is alive (ASan) and owned
            // (LSan).
            for (const ispy::Object* object : loading->objects)
                EXPECT_FALSE(object->Found);
        }
    }
}

TEST(TaskShowerDeclarations, StoredVersionsAboveTheDeclaredOnesAreRefused) {
    Shower saver;
    saver.add("lamp");
    std::string data = save(Kind::Xml, saver);
    // The list's own version 1 raised to 2, and its record's version 0 raised to 1.
    const std::vector<std::string> versions{"version=\"1\"",
                                            "Task class_id=\"1\" tracking_level=\"1\" version=\"0\""};
    for (const std::string& from : versions) {
        std::string forged = data;
        const std::size_t at = forged.find(from);
        ASSERT_NE(at, std::string::npos) << data;
        std::string to = from;
        to[to.size() - 2] = from[from.size() - 2] == '1' ? '2' : '1';
        forged.replace(at, from.size(), to);
        Shower s;
        TaskData* lamp = s.add("lamp");
        lamp->active = true;
        try {
            load(Kind::Xml, forged, s);
            ADD_FAILURE() << "loaded";
        } catch (const boost::archive::archive_exception& e) {
            EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_class_version);
        }
        EXPECT_TRUE(lamp->active);
    }
}

// The seeds of the state archive harness (fuzz/state_archive): the fixture's play state after
// a little play, in text and binary, each also cut short. Written with
// QUENDAL_UPDATE_REFERENCES=1; otherwise each whole seed must still load into a fresh copy.
TEST(TaskShowerDeclarations, TheHarnessSeedsAreRoundTripArchivesOfTheFixture) {
    const std::string corpus = std::string(TEST_DATA_DIR) + "/../../fuzz/state_archive/corpus/";
    const bool update = std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr;
    for (Kind kind : {Kind::Text, Kind::Binary}) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string prefix(1, kind == Kind::Text ? '\0' : '\1');
        const std::string name = corpus + "crow_tasks_tutorial_" + ser_test::kindName(kind);
        if (update) {
            ser_test::StateYard yard;
            yard.play(1);
            yard.shower.setTaskActive(yard.shower.getTasks().front(), true);
            yard.object("crow").Found = true;
            yard.tutorial.frames[0]->conditions[0]->met = true;
            yard.tutorial.current = 1;
            const ser_test::StateItems items{yard};
            const std::string data = prefix + ser_test::saveIn(kind, &yard.level, items, "State");
            std::ofstream(name, std::ios::binary) << data;
            std::ofstream(name + "_cut", std::ios::binary) << data.substr(0, data.size() / 2);
        }
        std::ifstream in(name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ser_test::StateYard fresh;
        ser_test::StateItems items{fresh};
        ser_test::loadIn(kind, seed.substr(1), &fresh.level, items, "State");
        EXPECT_TRUE(fresh.object("crow").Found);
        EXPECT_TRUE(fresh.shower.getTasks().front()->active);
        EXPECT_EQ(fresh.shower.getTasks().size(), 2u);
        EXPECT_TRUE(fresh.tutorial.frames[0]->conditions[0]->met);
        EXPECT_EQ(fresh.tutorial.current, 1);
    }
}
