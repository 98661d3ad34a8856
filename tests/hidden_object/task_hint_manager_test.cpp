// The task hint table over small levels built in code: which entry decides, the object it
// points at in the shown location, and the task's own objects when no entry applies.

#include "hidden_object/task_hint_manager.h"

#include "game/xml_document.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

using tb_ispy::TaskHintManager;
using TaskData = ispy::ISpyTaskShower::TaskData;

class TaskHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSceneInterface.setCurrentLevel(&mLevel);
        mLevel.setSceneInterface(&mSceneInterface);
    }
    void TearDown() override { mLevel.setSceneInterface(nullptr); }

    ispy::Object* addObject(ispy::Level& level, const std::string& name, const std::string& task,
                            bool counts = true) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        object->taskName = task;
        object->hasClicker = counts;
        return level.addObject(std::move(object));
    }
    void loadHints(std::string_view xml) {
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(xml, "meta.xml")) << xml;
        mHints.load(document);
    }
    struct Answer {
        ispy::Object* object = nullptr;
        const TaskHintManager::HintEntry* entry = nullptr;
    };
    Answer lookup(const ispy::ISpyTaskShower& panel, const std::string& task) {
        Answer answer;
        // Stale values, so an output left unset shows.
        answer.object = &mStale;
        answer.entry = &mStaleEntry;
        mHints.lookup(panel, task, answer.object, answer.entry);
        return answer;
    }

    ispy::Level mLevel;
    ispy::RecordingSceneInterface mSceneInterface;
    TaskHintManager mHints;
    ispy::Object mStale;
    TaskHintManager::HintEntry mStaleEntry;
};

TEST_F(TaskHintTest, LoadReadsEveryTaskAndHintWithDefaults) {
    loadHints(R"(<TaskHints>
        <Task name="vase">
            <Hint condition="[a]" type="ShowText" objTarget="shelf" text="VASE_HINT" time="2.5"/>
            <Hint/>
        </Task>
        <Task name="empty"/>
    </TaskHints>)");
    const auto& tasks = mHints.getTasks();
    ASSERT_EQ(tasks.size(), 2U);
    EXPECT_TRUE(tasks.at("empty").empty());
    const auto& vase = tasks.at("vase");
    ASSERT_EQ(vase.size(), 2U);
    EXPECT_EQ(vase[0].condition, "[a]");
    EXPECT_EQ(vase[0].type, "ShowText");
    EXPECT_EQ(vase[0].objTarget, "shelf");
    EXPECT_EQ(vase[0].text, "VASE_HINT");
    EXPECT_FLOAT_EQ(vase[0].time, 2.5f);
    EXPECT_EQ(vase[1].condition, "");
    EXPECT_EQ(vase[1].objTarget, "");
    EXPECT_EQ(vase[1].text, "");
    EXPECT_FLOAT_EQ(vase[1].time, 0.0f);

    // A second load starts from an empty table.
    loadHints(R"(<TaskHints><Task name="coin"/></TaskHints>)");
    EXPECT_EQ(mHints.getTasks().size(), 1U);
    EXPECT_EQ(mHints.getTasks().count("vase"), 0U);
}

TEST_F(TaskHintTest, LookupTakesTheFirstHoldingEntryInTheShownLocation) {
    ispy::Object* shelf = addObject(mLevel, "shelf", "");
    ispy::Object* table = addObject(mLevel, "table", "");
    addObject(mLevel, "vase", "vase");
    ispy::Level cabinet;
    ispy::Object* drawer = addObject(cabinet, "drawer", "");
    loadHints(R"(<TaskHints><Task name="vase">
        <Hint condition="[never]" objTarget="table" text="FIRST"/>
        <Hint condition="[door_open]" objTarget="shelf" text="SECOND"/>
        <Hint condition="[door_open] | [lamp]" objTarget="table" text="THIRD"/>
        <Hint condition="[in_cabinet]" objTarget="drawer" text="FOURTH"/>
        <Hint condition="[ghost]" objTarget="nothing_here" text="FIFTH"/>
        <Hint objTarget="vase" text="LAST"/>
    </Task></TaskHints>)");
    ispy::ISpyTaskShower panel(&mLevel);
    panel.loadTasks();

    struct Case {
        const char* flags;
        bool inCabinet;
        ispy::Object* object;
        const char* text;
    };
    ispy::Object* vase = mLevel.findObject("vase");
    const Case cases[] = {
        {"", false, vase, "LAST"},
        // Both the second and the third hold: the first in the file wins.
        {"[door_open]", false, shelf, "SECOND"},
        {"[lamp]", false, table, "THIRD"},
        // Flags and objects come from the location shown now.
        {"[in_cabinet]", true, drawer, "FOURTH"},
        // An object the close-up shown lacks is the scene's, to which the hint shows the way.
        {"[door_open]", true, shelf, "SECOND"},
        // A target that names no object still ends the search.
        {"[ghost]", false, nullptr, "FIFTH"},
        {"[ghost]", true, nullptr, "FIFTH"},
        // The scene shown: a close-up's object is not looked for.
        {"[in_cabinet]", false, nullptr, "FOURTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.inCabinet ? " in the cabinet" : ""));
        ispy::Level& shown = c.inCabinet ? cabinet : mLevel;
        shown.getFlags().setFlags(c.flags);
        mSceneInterface.setCurrentLevel(&shown);
        const Answer answer = lookup(panel, "vase");
        EXPECT_EQ(answer.object, c.object);
        ASSERT_NE(answer.entry, nullptr);
        EXPECT_EQ(answer.entry->text, c.text);
        shown.getFlags().clearFlags(c.flags);
    }
    mSceneInterface.setCurrentLevel(&mLevel);
}

TEST_F(TaskHintTest, WithoutAnApplyingEntryTheTaskObjectIsChosen) {
    ispy::Level cabinet;
    ispy::Object* first = addObject(mLevel, "coin_1", "coins");
    ispy::Object* second = addObject(mLevel, "coin_2", "coins");
    ispy::Object* inCabinet = addObject(cabinet, "coin_3", "coins");
    ispy::Object* notCounting = addObject(mLevel, "coin_box", "coins", false);
    TaskData task("coins");
    task.objects = {notCounting, first, second, inCabinet};

    // The shown location's object first, then the first still to find, then one that does
    // not count for the task, then none.
    EXPECT_EQ(TaskHintManager::chooseTaskObject(&task, &mLevel), first);
    EXPECT_EQ(TaskHintManager::chooseTaskObject(&task, &cabinet), inCabinet);
    first->Found = true;
    EXPECT_EQ(TaskHintManager::chooseTaskObject(&task, &mLevel), second);
    inCabinet->Found = true;
    second->Found = true;
    EXPECT_EQ(TaskHintManager::chooseTaskObject(&task, &mLevel), notCounting);
    task.objects = {first, second, inCabinet};
    EXPECT_EQ(TaskHintManager::chooseTaskObject(&task, &mLevel), nullptr);
    EXPECT_EQ(TaskHintManager::chooseTaskObject(nullptr, &mLevel), nullptr);
}

TEST_F(TaskHintTest, LookupFallsBackToThePanelsTask) {
    ispy::Object* key = addObject(mLevel, "key", "key");
    loadHints(
        R"(<TaskHints><Task name="key"><Hint condition="[never]" objTarget="door"/></Task></TaskHints>)");
    ispy::ISpyTaskShower panel(&mLevel);
    panel.loadTasks();

    Answer answer = lookup(panel, "key");
    EXPECT_EQ(answer.object, key);
    EXPECT_EQ(answer.entry, nullptr);

    // All objects found: no object, so the board's hint ends without a claw.
    key->Found = true;
    answer = lookup(panel, "key");
    EXPECT_EQ(answer.object, nullptr);
    EXPECT_EQ(answer.entry, nullptr);

    // A task the panel no longer lists (completed, its entry still fading) gives none as well.
    answer = lookup(panel, "gone");
    EXPECT_EQ(answer.object, nullptr);
    EXPECT_EQ(answer.entry, nullptr);
}

} // namespace
