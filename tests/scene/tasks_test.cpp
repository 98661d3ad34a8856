// Task records, the dependency table and the unlock rule, seen through a small task list
// that asks the table the way the scene's task list does.

#include "scene/level.h"
#include "scene/object.h"
#include "scene/tasks.h"

#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Callers own the document and keep it alive while they walk the returned node. The load is
// checked with EXPECT rather than ASSERT because gtest's ASSERT macros return without a value,
// which a function returning a node can't do.
XmlNode parse(XmlDocument& document, std::string_view xml) {
    EXPECT_TRUE(document.loadFromText(xml, "meta.xml")) << xml;
    return document.child("Meta");
}

// Entries gather in the level's own table, so a second call on the same level adds to or refills
// what the first one read. The document ends with this function, while the tests look at the
// entries afterwards.
void readDependencies(ispy::Level& level, std::string_view xml) {
    XmlDocument document;
    for (XmlNode node = parse(document, xml).child("Dependency"); node.isValid(); node.next()) {
        level.getDependencies().read(node);
    }
}

// The listed task names; completing a task unlists it and drops its own entry.
class TestTaskList {
public:
    explicit TestTaskList(ispy::Level& level) : mLevel(level) {}

    void add(const std::string& name) { mListed.push_back(name); }
    // Erasing takes out every copy of the name. The table is asked to remove the name even if it
    // has no entry, as with the plain prerequisites "a" to "d" below.
    void complete(const std::string& name) {
        std::erase(mListed, name);
        mLevel.getDependencies().remove(name);
    }
    [[nodiscard]] bool listed(const std::string& name) const {
        return std::find(mListed.begin(), mListed.end(), name) != mListed.end();
    }
    // This is not a plain query: a true answer also takes the task's entry out of the table, so
    // the method can't be const. The callback reports a prerequisite as still pending while it is
    // listed.
    bool unlocked(const std::string& name) {
        return mLevel.getDependencies().unlockTask(name, mLevel.getFlags(),
                                                   [this](const std::string& task) { return listed(task); });
    }

private:
    // Held by reference, so the level must outlive the list; each test declares the level first.
    ispy::Level& mLevel;
    std::vector<std::string> mListed;
};

} // namespace

TEST(TaskRecords, ReadObjectKindMarksAndHint) {
    platform_test::TempFolder folder;
    const Texts texts(folder.Write("texts.xml", R"(<text id="HINT_KEY" value="Under the mat"/>)"));
    ispy::Level level;
    auto key = std::make_unique<ispy::Object>(&level);
    key->setName("key");
    // The move leaves key empty, so the returned pointer is what the record's object is compared
    // with later.
    ispy::Object* keyObject = level.addObject(std::move(key));

    XmlDocument document;
    const XmlNode meta = parse(document, R"(<Meta>
        <Task name="find_key" object="key" hidden="1" blocker="1" story="1" hint="HINT_KEY"/>
        <Task name="lost" object="nowhere" hint="NO_SUCH_ID"/>
        <Task name="plain" blocker="true"/>
    </Meta>)");
    XmlNode node = meta.child("Task");
    // The object name is looked up in the level during the read, so "key" has to be added before
    // this point.
    const ispy::TaskRecord first = ispy::readTaskRecord(node, level, texts);
    node.next();
    const ispy::TaskRecord second = ispy::readTaskRecord(node, level, texts);
    node.next();
    const ispy::TaskRecord third = ispy::readTaskRecord(node, level, texts);

    EXPECT_EQ(first.name, "find_key");
    EXPECT_EQ(first.object, keyObject);
    EXPECT_TRUE(first.hidden && first.blocker && first.story);
    EXPECT_EQ(first.hint, "Under the mat");

    // An unknown object stays null; an unknown hint id gives the tables' missing-text result.
    EXPECT_EQ(second.object, nullptr);
    EXPECT_EQ(second.hint, "Undefined text: NO_SUCH_ID");

    // Booleans are numbers ("true" is false); no hint attribute, no hint.
    EXPECT_FALSE(third.blocker || third.hidden || third.story);
    EXPECT_EQ(third.object, nullptr);
    EXPECT_EQ(third.hint, "");
}

TEST(DependencyTable, TasksSplitAtEveryDelimiterAndALaterElementRefillsTheEntry) {
    ispy::Level level;
    readDependencies(level, R"(<Meta>
        <Dependency task="t" flags="door_open" tasks="a b|c;d" next="n" priority="3"/>
        <Dependency task="u" tasks=" x. ,y,, "/>
    </Meta>)");
    // The value "a b|c;d" covers the space, bar and semicolon; "u" covers the dot and comma.
    const ispy::DependencyEntry* t = level.getDependencies().find("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tasks, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(t->flags, "door_open");
    EXPECT_EQ(t->next, "n");
    EXPECT_EQ(t->priority, 3);
    // Leading, trailing and doubled delimiters give no empty names: " x. ,y,, " yields just x and
    // y.
    EXPECT_EQ(level.getDependencies().find("u")->tasks, (std::vector<std::string>{"x", "y"}));

    // The last element wins whole: its empty values replace the earlier ones.
    readDependencies(level, R"(<Meta><Dependency task="t" tasks="e"/></Meta>)");
    // Looked up afresh, so the test doesn't rely on the earlier pointer surviving the second read.
    t = level.getDependencies().find("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tasks, (std::vector<std::string>{"e"}));
    EXPECT_EQ(t->flags, "");
    EXPECT_EQ(t->next, "");
    EXPECT_EQ(t->priority, 0);
    // Still two entries: "t" was refilled in place of being added again, and "u" was left alone.
    EXPECT_EQ(level.getDependencies().entries().size(), 2u);
    EXPECT_EQ(level.getDependencies().find("v"), nullptr);
}

TEST(DependencyTable, AnEmptyEntryUnlocksAtTheFirstTestAndDisappears) {
    ispy::Level level;
    readDependencies(level, R"(<Meta><Dependency task="t"/></Meta>)");
    TestTaskList list(level);
    list.add("t");
    // Shows the entry exists beforehand, so its absence afterwards is the work of the unlock test.
    ASSERT_NE(level.getDependencies().find("t"), nullptr);
    EXPECT_TRUE(list.unlocked("t"));
    EXPECT_EQ(level.getDependencies().find("t"), nullptr);
    EXPECT_TRUE(level.getDependencies().empty());
    // A task without an entry is unlocked.
    EXPECT_TRUE(list.unlocked("t"));
    EXPECT_TRUE(list.unlocked("never_listed"));
}

TEST(DependencyTable, ListedPrerequisitesLockUntilAllAreGone) {
    ispy::Level level;
    readDependencies(level, R"(<Meta><Dependency task="t" tasks="a b|c;d"/></Meta>)");
    TestTaskList list(level);
    for (const char* name : {"a", "b", "c", "d", "t"})
        list.add(name);
    // The question comes before each completion, so the pending sets are a b c d, then b c d, then
    // c d. One listed name is enough to lock.
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_FALSE(list.unlocked("t")) << "before " << name;
        list.complete(name);
    }
    // Only d remains; a locked test keeps the entry.
    EXPECT_FALSE(list.unlocked("t"));
    EXPECT_NE(level.getDependencies().find("t"), nullptr);
    list.complete("d");
    EXPECT_TRUE(list.unlocked("t"));
    EXPECT_EQ(level.getDependencies().find("t"), nullptr);
}

TEST(DependencyTable, ACompletedOrNeverAddedPrerequisiteDoesNotLock) {
    ispy::Level level;
    readDependencies(
        level, R"(<Meta><Dependency task="t" tasks="done"/><Dependency task="u" tasks="absent"/></Meta>)");
    TestTaskList list(level);
    list.add("done");
    list.add("t");
    list.add("u");
    // From here "done" and "absent" look the same to the table: neither is listed, so neither
    // holds its task back.
    list.complete("done");
    EXPECT_TRUE(list.unlocked("t"));
    EXPECT_TRUE(list.unlocked("u"));
}

TEST(DependencyTable, AFalseConditionHoldsTheTaskLockedUntilTheFlagsChange) {
    ispy::Level level;
    // The ampersand is escaped for XML; the condition read is lamp_on & !door_locked.
    readDependencies(level,
                     R"(<Meta><Dependency task="t" flags="lamp_on &amp; !door_locked" tasks="a"/></Meta>)");
    TestTaskList list(level);
    list.add("a");
    list.add("t");
    // With door_locked set and lamp_on unset, both halves of the condition fail at the first test.
    level.getFlags().setFlags("door_locked");
    list.complete("a");
    // Every prerequisite is done, but the condition is false.
    EXPECT_FALSE(list.unlocked("t"));
    // Now lamp_on holds but !door_locked still fails, so one true half is not enough.
    level.getFlags().setFlags("lamp_on");
    EXPECT_FALSE(list.unlocked("t"));
    EXPECT_NE(level.getDependencies().find("t"), nullptr);
    // Clearing door_locked makes both halves true, and the next test unlocks the task and drops
    // its entry.
    level.getFlags().clearFlags("door_locked");
    EXPECT_TRUE(list.unlocked("t"));
    EXPECT_EQ(level.getDependencies().find("t"), nullptr);
    // Unlocked for good: the entry is gone, so a later change of flags does not lock again.
    level.getFlags().setFlags("door_locked");
    EXPECT_TRUE(list.unlocked("t"));
}
