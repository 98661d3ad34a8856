// The task list over small levels built in code: how tasks are made, which one comes next,
// the flags a find raises, availability, hidden tasks, hints and the developer switch.

#include "hidden_object/ispy_task_shower.h"

#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/spec_layer.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ispy::ISpyTaskShower;
using TaskData = ISpyTaskShower::TaskData;

// Each test fills mLevel with clickers, task records and dependency entries, then builds a list
// over it. loadTasks() turns clickers and records into tasks, so these must be added before it is
// called.
class TaskListTest : public ::testing::Test {
protected:
    // A clicker is an object with hasClicker set and a task name; objects sharing that name become
    // one task. The returned pointer stays owned by the level.
    ispy::Object* addClicker(const std::string& name, const std::string& task) {
        auto object = std::make_unique<ispy::Object>(&mLevel);
        object->setName(name);
        object->taskName = task;
        object->hasClicker = true;
        return mLevel.addObject(std::move(object));
    }
    void addRecord(const std::string& name, bool hidden = false, bool blocker = false) {
        ispy::TaskRecord record;
        record.name = name;
        record.hidden = hidden;
        record.blocker = blocker;
        mLevel.getTasks().push_back(record);
    }
    // Adds to the entries the level already has. A failed parse leaves only this helper, because
    // ASSERT returns from the function it stands in, and the test itself goes on.
    void readDependencies(std::string_view xml) {
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(xml, "meta.xml")) << xml;
        for (XmlNode node = document.child("Meta").child("Dependency"); node.isValid(); node.next())
            mLevel.getDependencies().read(node);
    }
    // Returns null for a task that is not in the list, which is also the answer once a task has
    // been completed. Tests therefore look tasks up again after a find.
    TaskData* task(ISpyTaskShower& list, const std::string& name) {
        const auto found = list.findTask(name, nullptr);
        return found == list.getTasks().end() ? nullptr : *found;
    }
    // Reads mLevel's own flags, even when a scene interface shows another level.
    bool flag(const std::string& name) const { return mLevel.getFlags().hasFlag(name); }

    ispy::Level mLevel;
};

// Three clickers and one record named "coin" make one task with count 4; "key" makes the second,
// so loadTasks() returns 2.
TEST_F(TaskListTest, ClickersAndRecordsOfOneNameFormOneTask) {
    ispy::Object* coins[] = {addClicker("coin1", "coin"), addClicker("coin2", "coin"),
                             addClicker("coin3", "coin")};
    addClicker("key", "key");
    addRecord("coin");
    ISpyTaskShower list(&mLevel);
    EXPECT_EQ(list.loadTasks(), 2);
    ASSERT_EQ(list.getTasks().size(), 2u);
    TaskData* coin = task(list, "coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->count, 4);
    // The record adds to the count but does not change the kind the clickers gave the task.
    EXPECT_EQ(coin->kind, ISpyTaskShower::kClickerTask);
    // Only clickers bring objects, so the task holds three objects for a count of 4.
    EXPECT_EQ(std::vector<ispy::Object*>(coin->objects.begin(), coin->objects.end()),
              std::vector<ispy::Object*>(std::begin(coins), std::end(coins)));
    // Found by object, and by the object's task name once it has left the task's objects.
    EXPECT_TRUE(list.hasTask("", coins[1]));
    // False means the task is not finished yet: the count only goes from 4 to 3.
    EXPECT_FALSE(list.objectFound("", coins[1]));
    EXPECT_EQ(coin->count, 3);
    EXPECT_TRUE(list.isNeeded("", coins[1]));
    EXPECT_EQ(list.getTotal(), 2);
}

// The word [last] makes a task wait until at most one visible task is left. Here three are visible
// at first (a, b and final), then two after a is found and one after b.
TEST_F(TaskListTest, LastBecomesAvailableWithAtMostOneVisibleTaskLeft) {
    addRecord("a");
    addRecord("b");
    addRecord("hidden", true);
    addRecord("final");
    readDependencies(R"(<Meta><Dependency task="final" tasks="[last]"/></Meta>)");
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    EXPECT_FALSE(list.isTaskAvailable(task(list, "final")));
    EXPECT_TRUE(list.objectFound("a", nullptr));
    EXPECT_FALSE(list.isTaskAvailable(task(list, "final")));
    EXPECT_TRUE(list.objectFound("b", nullptr));
    // The hidden task is not counted.
    EXPECT_TRUE(list.isTaskAvailable(task(list, "final")));
}

// The blocker "gate" waits for the flag "open", so the test sees it locked, then available, then
// active, and finally found.
TEST_F(TaskListTest, ABlockerHoldsBackEveryOtherCandidate) {
    addRecord("a");
    addRecord("gate", false, true);
    addRecord("finished");
    readDependencies(
        R"(<Meta><Dependency task="gate" flags="open"/><Dependency task="finished" next="a"/></Meta>)");
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    // The blocker is locked, and still nothing else is offered.
    EXPECT_EQ(list.chooseNextTask(nullptr), nullptr);
    // Only a finished task's next task passes.
    EXPECT_EQ(list.chooseNextTask(task(list, "finished")), task(list, "a"));
    // With its flag up the blocker becomes a candidate itself and is the only one offered.
    mLevel.getFlags().setFlags("open");
    EXPECT_EQ(list.chooseNextTask(nullptr), task(list, "gate"));
    // An active blocker is no longer a candidate, but it goes on holding back the others until it
    // is found.
    list.setTaskActive(task(list, "gate"), true);
    EXPECT_EQ(list.chooseNextTask(nullptr), nullptr);
    EXPECT_TRUE(list.objectFound("gate", nullptr));
    // Either of the remaining tasks may come up here, so the test asks only that there is one.
    EXPECT_NE(list.chooseNextTask(nullptr), nullptr);
}

// "zero" has no entry and so takes the default priority, which ranks below 5. The two tasks at 5
// tie, and the choice between them is random.
TEST_F(TaskListTest, OnlyTheBestPriorityIsChosen) {
    for (const char* name : {"zero", "fiveA", "fiveB", "negative"})
        addRecord(name);
    readDependencies(R"(<Meta><Dependency task="fiveA" priority="5"/><Dependency task="fiveB" priority="5"/>
                        <Dependency task="negative" priority="-1"/></Meta>)");
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    // A fixed seed makes the 40 draws the same on every run.
    platform::SRand(7);
    std::set<std::string> chosen;
    for (int i = 0; i < 40; ++i)
        chosen.insert(list.chooseNextTask(nullptr)->name);
    // Comparing the whole set checks both sides: each of the tied tasks comes up at least once,
    // and no task of lower priority ever does.
    EXPECT_EQ(chosen, (std::set<std::string>{"fiveA", "fiveB"}));
}

// The finished task's next task wins over "urgent", although that one has priority 9.
TEST_F(TaskListTest, AnAvailableNextTaskIsAlwaysActivated) {
    addRecord("first");
    addRecord("next");
    addRecord("urgent");
    addRecord("hiddenNext", true);
    const std::string_view dependencies =
        R"(<Meta><Dependency task="first" next="next"/><Dependency task="urgent" priority="9"/></Meta>)";
    // Several seeds are tried so that a lucky random choice cannot pass for the rule.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        // Completion and unlocking use the entries up.
        readDependencies(dependencies);
        platform::SRand(seed);
        ispy::Level& level = mLevel;
        ISpyTaskShower list(&level);
        list.addTask("first", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
        list.addTask("next", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
        list.addTask("urgent", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
        // addTask() copies the next task's name from the dependency entry, so the entries have to
        // be read before the tasks are added.
        ASSERT_EQ(task(list, "first")->nextTask, "next");
        EXPECT_TRUE(list.objectFound("first", nullptr));
        EXPECT_TRUE(task(list, "next")->active);
        EXPECT_FALSE(task(list, "urgent")->active);
    }
    // A hidden next task is passed over for the candidates.
    readDependencies(dependencies);
    ISpyTaskShower list(&mLevel);
    list.addTask("first", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
    // The only difference from the loop above is the hidden argument, true for "next", which
    // leaves "urgent" as the candidate with the best priority.
    list.addTask("next", nullptr, ISpyTaskShower::kRecordTask, true, false, "");
    list.addTask("urgent", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
    EXPECT_TRUE(list.objectFound("first", nullptr));
    EXPECT_TRUE(task(list, "urgent")->active);
}

// Records, at every activation, whether the finished task's completion flag was already up.
class OrderedTaskList : public ISpyTaskShower {
public:
    using ISpyTaskShower::ISpyTaskShower;
    // Looks at the flag before calling the base, so the entry shows the state in which the
    // activation began. Deactivations and null tasks are not recorded.
    void setTaskActive(TaskData* task, bool active) override {
        if (task != nullptr && active)
            completedBeforeActivation.push_back(getLevel()->getFlags().hasFlag("[x_completed]"));
        ISpyTaskShower::setTaskActive(task, active);
    }
    std::vector<bool> completedBeforeActivation;
};

// The task "x" needs two finds. The first raises only the changed flag; the second completes the
// task, activates "y" and raises the completed flag, in that order.
TEST_F(TaskListTest, FindsRaiseChangedThenActivatedAndCompleted) {
    ispy::Object* first = addClicker("x1", "x");
    ispy::Object* second = addClicker("x2", "x");
    addRecord("y");
    readDependencies(R"(<Meta><Dependency task="x" next="y"/></Meta>)");
    OrderedTaskList list(&mLevel);
    list.loadTasks();
    EXPECT_FALSE(list.objectFound("", first));
    EXPECT_TRUE(flag("[x_changed]"));
    EXPECT_FALSE(flag("[x_completed]"));
    // Cleared by hand so that the check after the second find can tell whether that find raises it
    // again.
    mLevel.getFlags().clearFlags("[x_changed]");
    EXPECT_TRUE(list.objectFound("", second));
    EXPECT_FALSE(flag("[x_changed]"));
    EXPECT_TRUE(flag("[y_activated]"));
    EXPECT_TRUE(flag("[x_completed]"));
    // A single false means exactly one activation took place, and [x_completed] was not up yet
    // when it began.
    EXPECT_EQ(list.completedBeforeActivation, std::vector<bool>{false});
    EXPECT_EQ(task(list, "x"), nullptr);
    // The completed task's own dependency entry is gone; a find of no task changes nothing.
    EXPECT_EQ(mLevel.getDependencies().find("x"), nullptr);
    EXPECT_FALSE(list.objectFound("x", nullptr));
}

// The first true answer is remembered by the task, so clearing the flag afterwards does not lock
// it again.
TEST_F(TaskListTest, AvailabilityOnceTrueStaysTrue) {
    addRecord("door");
    readDependencies(R"(<Meta><Dependency task="door" flags="key_found"/></Meta>)");
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    TaskData* door = task(list, "door");
    EXPECT_FALSE(list.isTaskAvailable(door));
    mLevel.getFlags().setFlags("key_found");
    EXPECT_TRUE(list.isTaskAvailable(door));
    mLevel.getFlags().clearFlags("key_found");
    EXPECT_TRUE(list.isTaskAvailable(door));
}

// Checks a task that only looks hidden, then one that really is. In the first list the clicker
// creates "bonus" as a visible task before the hidden record joins it.
TEST_F(TaskListTest, HiddenTasksFollowTheirAvailability) {
    ispy::Object* bonus = addClicker("bonus", "bonus");
    addRecord("shown");
    addRecord("bonus", true);
    readDependencies(R"(<Meta><Dependency task="bonus" flags="lit"/></Meta>)");
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    EXPECT_EQ(list.countRemaining(), 2); // the hidden record added to the clicker task "bonus"
    list.startTasks(0);
    EXPECT_FALSE(task(list, "bonus")->active);
    // The object of an inactive task is disabled along with it.
    EXPECT_FALSE(bonus->Enabled);
    mLevel.getFlags().setFlags("lit");
    list.refreshHiddenTasks();
    EXPECT_FALSE(task(list, "bonus")->active) << "a task is hidden only by its first record";

    // A second list over the same level, with the task added by hand, so that its first and only
    // entry is the hidden one.
    ISpyTaskShower hidden(&mLevel);
    hidden.addTask("secret", nullptr, ISpyTaskShower::kRecordTask, true, false, "");
    // Read after the task was added and still obeyed, because the flags a task waits for are
    // looked up in the level when availability is asked.
    readDependencies(R"(<Meta><Dependency task="secret" flags="lamp"/></Meta>)");
    hidden.startTasks(0);
    EXPECT_FALSE(task(hidden, "secret")->active);
    // Hidden tasks are left out of the remaining count, even though the list is not empty.
    EXPECT_EQ(hidden.countRemaining(), 0);
    mLevel.getFlags().setFlags("lamp");
    // A flag going up does not activate a hidden task by itself; this call tests the availability
    // again and applies the result.
    hidden.refreshHiddenTasks();
    EXPECT_TRUE(task(hidden, "secret")->active);
    EXPECT_TRUE(task(hidden, "secret")->lastAvailable);
}

// An empty list answers true and fills in a text, while a list with an active object task answers
// false, whichever kind of hint it fills in.
TEST_F(TaskListTest, HintOutcomes) {
    ISpyTaskShower empty(&mLevel);
    ispy::HintRequest request;
    EXPECT_TRUE(empty.getHint(nullptr, request));
    EXPECT_EQ(request.mKind, ispy::HintRequest::kShowText);
    EXPECT_EQ(request.mText, "NO_OBJECT_FOR_HINT");
    EXPECT_EQ(request.mObject, nullptr);

    struct Case {
        bool specialFind;
        int kind;
        std::string text;
        int value;
    };
    // A special find gets the inventory text with value 0; an ordinary object gets a request to
    // show it with value 25000.
    for (const Case& c : {Case{true, ispy::HintRequest::kShowText, "TRY_TO_USE_INVENTORY", 0},
                          Case{false, ispy::HintRequest::kShowObject, "", 25000}}) {
        // A new level for each case keeps the "ring" of one out of the task list of the other.
        ispy::Level level;
        auto made = std::make_unique<ispy::Object>(&level);
        made->setName("ring");
        made->taskName = "ring";
        made->hasClicker = true;
        made->specialFind = c.specialFind;
        // A hint entry that holds but has no text: the object cannot fill the request itself.
        made->hint = std::make_unique<ispy::Object::Hint>();
        made->hint->messages.emplace_back("", "");
        ispy::Object* ring = level.addObject(std::move(made));
        ISpyTaskShower list(&level);
        list.loadTasks();
        list.activateAllTasks();
        ispy::HintRequest out;
        EXPECT_FALSE(list.getHint(nullptr, out));
        EXPECT_EQ(out.mKind, c.kind);
        EXPECT_EQ(out.mText, c.text);
        EXPECT_EQ(out.mValue, c.value);
        // The object is remembered even when the request carries only a text.
        EXPECT_EQ(list.getLastHintObject(), ring);
    }
}

// Shows every task but "offstage".
class PartlyShownTaskList : public ISpyTaskShower {
public:
    using ISpyTaskShower::ISpyTaskShower;
    bool isTaskShown(TaskData* task) override { return task->name != "offstage"; }
};

// Switching on activates every task, hidden or not shown. Switching off deactivates only those
// isTaskShown() refuses, so "secret" stays active although it is hidden.
TEST_F(TaskListTest, ToggleAllTasksActiveBothWays) {
    addRecord("shown");
    addRecord("offstage");
    addRecord("secret", true);
    PartlyShownTaskList list(&mLevel);
    list.loadTasks();
    list.toggleAllTasksActive();
    EXPECT_TRUE(list.areAllTasksActive());
    for (TaskData* t : list.getTasks())
        EXPECT_TRUE(t->active) << t->name;
    // While on, the candidates are the tasks not shown.
    EXPECT_EQ(list.chooseNextTask(nullptr), task(list, "offstage"));
    list.toggleAllTasksActive();
    EXPECT_FALSE(list.areAllTasksActive());
    EXPECT_TRUE(task(list, "shown")->active);
    EXPECT_FALSE(task(list, "offstage")->active);
    EXPECT_TRUE(task(list, "secret")->active);
}

// The tasks come from mLevel, but flags are read from and raised on the level the scene interface
// currently shows.
TEST_F(TaskListTest, FlagsFollowTheLevelTheInterfaceShows) {
    addRecord("door");
    addRecord("chest");
    readDependencies(R"(<Meta><Dependency task="door" flags="open"/></Meta>)");
    ispy::Level shown;
    ispy::RecordingSceneInterface sceneInterface;
    sceneInterface.setCurrentLevel(&shown);
    mLevel.setSceneInterface(&sceneInterface);
    ISpyTaskShower list(&mLevel);
    list.loadTasks();
    mLevel.getFlags().setFlags("open");
    // "open" is up on mLevel only, which is not the level shown, so the door stays locked until
    // the shown level has it too.
    EXPECT_FALSE(list.isTaskAvailable(task(list, "door")));
    shown.getFlags().setFlags("open");
    EXPECT_TRUE(list.isTaskAvailable(task(list, "door")));
    EXPECT_TRUE(list.objectFound("chest", nullptr));
    EXPECT_TRUE(shown.getFlags().hasFlag("[chest_completed]"));
    EXPECT_FALSE(flag("[chest_completed]"));
    // The interface is a local that is destroyed before the fixture's mLevel, so the level must
    // not keep a pointer to it.
    mLevel.setSceneInterface(nullptr);
}

TEST_F(TaskListTest, WithoutALevelNothingIsRaisedAndEverythingIsAvailable) {
    ISpyTaskShower list(nullptr);
    EXPECT_EQ(list.loadTasks(), 0);
    // Adding "a" twice makes one task with count 2, which is why the first find below answers
    // false and the second true.
    list.addTask("a", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
    list.addTask("a", nullptr, ISpyTaskShower::kRecordTask, false, false, "");
    list.addTask("b", nullptr, ISpyTaskShower::kRecordTask, true, false, "");
    EXPECT_TRUE(list.isTaskAvailable(task(list, "a")));
    // The visible "a" is started, and the hidden "b" becomes active as well, since without a level
    // nothing makes it unavailable.
    list.startTasks(1);
    EXPECT_TRUE(task(list, "a")->active);
    EXPECT_TRUE(task(list, "b")->active);
    EXPECT_FALSE(list.objectFound("a", nullptr));
    EXPECT_TRUE(list.objectFound("a", nullptr));
    EXPECT_TRUE(list.objectFound("b", nullptr));
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
