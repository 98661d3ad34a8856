// The level's lookups and its queue of deferred action lists.

#include "scene/action_list.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/null_layer.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes each run; may queue another list (without an object) when it runs.
class NotingAction : public ispy::Action {
public:
    NotingAction(std::vector<std::string>& runs, std::string tag) : mRuns(runs), mTag(std::move(tag)) {}
    void execute() override {
        mRuns.push_back(mTag);
        if (mQueue != nullptr) mLevel->deferActionList(nullptr, mQueue);
    }
    std::vector<std::string>& mRuns;
    std::string mTag;
    ispy::Level* mLevel = nullptr;
    ispy::ActionList* mQueue = nullptr;
};

ispy::Object* addObject(ispy::Level& level, const std::string& name) {
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName(name);
    return level.addObject(std::move(object));
}

} // namespace

TEST(LevelLookups, ExactNamesAndTheFirstMatchWin) {
    ispy::Level level;
    ispy::Object* first = addObject(level, "door");
    addObject(level, "door");
    addObject(level, "Door");
    EXPECT_EQ(level.findObject("door"), first);
    EXPECT_EQ(level.findObject("DOOR"), nullptr);
    EXPECT_EQ(level.topObject(), nullptr);
    ispy::Object* top = addObject(level, "[top]");
    EXPECT_EQ(level.topObject(), top);

    ispy::Layer* layer = level.addLayer(std::make_unique<ispy::NullLayer>("bg"));
    level.addLayer(std::make_unique<ispy::NullLayer>("bg"));
    EXPECT_EQ(level.findLayer("bg"), layer);
    EXPECT_EQ(level.findLayer("BG"), nullptr);
    EXPECT_EQ(first->getLevel(), &level);
    first->addLayer(layer);
    EXPECT_EQ(layer->getObject(), first);
    EXPECT_EQ(first->currentLayer(), layer);
}

TEST(LevelDeferredLists, RunAtTheNextUpdateAndWhatTheyQueueAtTheOneAfter) {
    ispy::Level level;
    ispy::Object* door = addObject(level, "door");
    ispy::Object* top = addObject(level, "[top]");
    std::vector<std::string> runs;

    ispy::ActionList later;
    // Its condition holds only over the level's flags: queued without an object, it runs for
    // the "[top]" object.
    auto laterAction = std::make_unique<NotingAction>(runs, "later");
    laterAction->mOwner = top;
    laterAction->mCondition = "go";
    level.getFlags().setFlags("go");
    later.add(std::move(laterAction));

    ispy::ActionList first;
    auto firstAction = std::make_unique<NotingAction>(runs, "first");
    firstAction->mLevel = &level;
    firstAction->mQueue = &later;
    firstAction->mOwner = door;
    first.add(std::move(firstAction));

    level.deferActionList(door, &first);
    EXPECT_TRUE(runs.empty());
    level.update(0.01f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first"}));  // "later" was queued while the queue ran
    level.update(0.01f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "later"}));
    level.update(0.01f);
    EXPECT_EQ(runs.size(), 2u);
}
