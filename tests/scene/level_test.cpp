// The level's lookups and its queue of deferred action lists.

#include "scene/action_list.h"
#include "scene/ambient_holder_service.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/null_layer.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "tests/scene/recording_scene_interface.h"

#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes each run; may queue another list (without an object) when it runs.
class NotingAction : public ispy::Action {
public:
    // The action keeps a reference to the caller's vector, so that vector must be alive whenever
    // the action runs.
    NotingAction(std::vector<std::string>& runs, std::string tag) : mRuns(runs), mTag(std::move(tag)) {}
    // The tag is noted before the other list is queued, so the order in the vector is the order of
    // execution. A test that sets mQueue must set mLevel too, since the pointer is used without a
    // check.
    void execute() override {
        mRuns.push_back(mTag);
        if (mQueue != nullptr) mLevel->deferActionList(nullptr, mQueue);
    }
    std::vector<std::string>& mRuns;
    std::string mTag;
    ispy::Level* mLevel = nullptr;
    ispy::ActionList* mQueue = nullptr;
};

// The level owns the object; the returned pointer is for looking at it and stays good while the
// level keeps it. Repeated names are accepted, which the lookup test relies on.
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
    // There is no top object until one bears the exact name "[top]"; the level does not make one
    // by itself.
    EXPECT_EQ(level.topObject(), nullptr);
    ispy::Object* top = addObject(level, "[top]");
    EXPECT_EQ(level.topObject(), top);

    ispy::Layer* layer = level.addLayer(std::make_unique<ispy::NullLayer>("bg"));
    level.addLayer(std::make_unique<ispy::NullLayer>("bg"));
    EXPECT_EQ(level.findLayer("bg"), layer);
    EXPECT_EQ(level.findLayer("BG"), nullptr);
    EXPECT_EQ(first->getLevel(), &level);
    // One call ties both sides: the layer learns its object, and the object, which had no layer
    // before, takes this one as its current layer.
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
    // A list queued without an object runs for "[top]", so the action is given that owner. With
    // the door as owner this test would no longer show which object stands in for the missing one.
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

    // Queuing runs nothing by itself, even though the door exists and the action has no condition;
    // the next update does the work.
    level.deferActionList(door, &first);
    EXPECT_TRUE(runs.empty());
    level.update(0.01f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first"})); // "later" was queued while the queue ran
    level.update(0.01f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "later"}));
    // A third update adds nothing: an entry leaves the queue once it has run, and "later" queues
    // no further list.
    level.update(0.01f);
    EXPECT_EQ(runs.size(), 2u);
}

namespace {

// A layer hit inside a rectangle, idle on demand, noting what the level asks of it.
class BoxLayer : public ispy::NullLayer {
public:
    // The rectangle is half open: left and top belong to it, right and bottom do not. A box made
    // with 0, 0, 100, 100 is hit at 99 but not at 100.
    BoxLayer(const std::string& name, int left, int top, int right, int bottom)
        : ispy::NullLayer(name), mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}
    // Active is left out on purpose of the result: an inactive box still reports a hit, and it is
    // the level that turns this into a blocked point. An invisible box reports no hit, so points
    // pass through it.
    [[nodiscard]] bool hitTest(int x, int y) override {
        return Visible && x >= mLeft && x < mRight && y >= mTop && y < mBottom;
    }
    [[nodiscard]] bool isIdle() override { return mIdle; }
    // The count shows whether the level updated this layer in a given pass, which the retiring
    // test uses to tell skipped passes from real ones.
    bool update(float dt) override {
        ++mUpdates;
        return true;
    }
    // Just the calls that ask for a finish are counted; a plain stop leaves the number as it was.
    void stopEffects(bool finish) override { mStoppedWithFinish += finish ? 1 : 0; }
    int mLeft, mTop, mRight, mBottom;
    bool mIdle = false;
    int mUpdates = 0;
    int mStoppedWithFinish = 0;
};

// The cast is sound because the level hands back the very layer it was given, which was made as a
// BoxLayer one step earlier.
BoxLayer* addBox(ispy::Level& level, const std::string& name, int left, int top, int right, int bottom) {
    return static_cast<BoxLayer*>(level.addLayer(std::make_unique<BoxLayer>(name, left, top, right, bottom)));
}

// Names come from the bottom of the z-order to its top, so the last one is drawn over the others
// and is tried first by a point test.
std::vector<std::string> zOrderNames(const ispy::Level& level) {
    std::vector<std::string> names;
    for (const auto& layer : level.getLayers())
        names.push_back(layer->mName);
    return names;
}

// Notes the level's calls, in order, with the flag set as the handler saw it.
class RecordingObject : public ispy::Object {
public:
    // Tests may declare the vector after the level, so that it is destroyed first. That works
    // because this class writes to it from its handlers and not from a destructor.
    RecordingObject(ispy::Level* level, std::vector<std::string>& calls)
        : ispy::Object(level), mCalls(calls) {}
    void update(float) override { mCalls.push_back(mName + ":update"); }
    // The two changes act at different moments: setFlags takes effect at once, while names
    // appended to FlagsToRemove wait until the level has finished its pass over the objects. The
    // call is noted first, so the record shows it even when nothing is changed.
    bool onFlagsChanged() override {
        mCalls.push_back(mName + ":flags");
        if (!mSetOnChange.empty()) mLevel->getFlags().setFlags(mSetOnChange);
        if (!mRemoveOnChange.empty()) mLevel->getFlags().FlagsToRemove += mRemoveOnChange;
        return false;
    }
    bool onTimer(const std::string& id) override {
        mCalls.push_back(mName + ":timer " + id);
        return false;
    }
    std::vector<std::string>& mCalls;
    std::string mSetOnChange;
    std::string mRemoveOnChange;
};

} // namespace

// The boxes overlap from 50 to 99 on both axes. The points below are picked from that: 10 lies in
// "back" alone, 60 in both, 120 in "front" alone and 500 in neither.
TEST(LevelHitTests, SpecialListStrictMarkAndInactiveLayersBlockingBelow) {
    ispy::Level level;
    BoxLayer* back = addBox(level, "back", 0, 0, 100, 100);
    BoxLayer* front = addBox(level, "front", 50, 50, 150, 150);
    ispy::Layer* top = level.addLayer(std::make_unique<ispy::NullLayer>("[top]"));
    ispy::Object* door = addObject(level, "door");
    door->addLayer(back);

    EXPECT_EQ(level.layerAt(10, 10), back);
    EXPECT_EQ(level.layerAt(60, 60), front);    // the later layer wins
    EXPECT_EQ(level.objectAt(60, 60), nullptr); // no owner
    EXPECT_EQ(level.objectAt(10, 10), door);
    // The object's own Active flag counts as well as the layer's: its layer is untouched here, yet
    // the point no longer yields an object.
    door->Active = false;
    EXPECT_EQ(level.objectAt(10, 10), nullptr);
    door->Active = true;
    EXPECT_EQ(level.layerAt(500, 500), nullptr);
    EXPECT_NE(level.layerAt(500, 500), top); // "[top]" is never hit

    // A direction of 1 puts the layer directly above the named one and -1 directly below it.
    // "back" therefore lands between "front" and "[top]", not at the very end.
    level.moveLayer(back, "front", 1);
    EXPECT_EQ(level.layerAt(60, 60), back);
    EXPECT_EQ(zOrderNames(level), (std::vector<std::string>{"front", "back", "[top]"}));

    // An inactive picture in front blocks the one below.
    back->Active = false;
    // Both boxes contain 60, 60. The search ends at "back", the upper one, and gives nothing
    // instead of going on to "front"; 120, 120 lies outside "back", so "front" is found there.
    EXPECT_EQ(level.layerAt(60, 60), nullptr);
    EXPECT_EQ(level.layerAt(120, 120), front);
    back->Active = true;

    // The special list comes first; an inactive special layer blocks even with strict off.
    BoxLayer* special = addBox(level, "special", 0, 0, 20, 20);
    // Placed under "back", the special layer would lose at 10, 10 by z-order. A hit on it can then
    // come from the special list alone.
    level.moveLayer(special, "back", -1);
    level.getSpecialHitTestList().push_back(special);
    EXPECT_EQ(level.layerAt(10, 10), special);
    special->Active = false;
    EXPECT_EQ(level.layerAt(10, 10), nullptr);
    EXPECT_EQ(level.layerAt(30, 30), back); // strict off: the z-order decides outside it
    level.setStrictHitTest(true);
    // The point 30, 30 lies outside the special box, which ends at 20. The same point gave "back"
    // a moment ago, so the strict mark is what stops the search from falling back to the z-order.
    EXPECT_EQ(level.layerAt(30, 30), nullptr); // strict: nothing outside the special layers
    special->Active = true;
    EXPECT_EQ(level.layerAt(10, 10), special);
}

// The parent's transforms change nothing, because the test compares just its address. It is
// declared before the level so that it outlives the layers pointing to it.
TEST(LevelZOrder, InsertAboveBelowAndOnTopWithParents) {
    struct Parent : ispy::TransformProvider {
        void transformPoint(int&, int&) override {}
        void transformPoint(float&, float&) override {}
        Kit::Graphics* transformGraphics(Kit::Graphics* g) override { return g; }
    } parent;
    ispy::Level level;
    ispy::Layer* a = addBox(level, "a", 0, 0, 1, 1);
    addBox(level, "b", 0, 0, 1, 1);
    // The parent is set before the insertions, since a layer inserted next to "a" takes over the
    // parent "a" has at that time.
    a->setParent(&parent);

    // The order grows from a, b to below_a, a, b and then below_a, a, above_a, b. An unknown
    // neighbour name and a direction of 0 both fall back to the end of the order.
    ispy::Layer* below = level.insertLayer(std::make_unique<ispy::NullLayer>("below_a"), "a", -1);
    ispy::Layer* above = level.insertLayer(std::make_unique<ispy::NullLayer>("above_a"), "a", 1);
    level.insertLayer(std::make_unique<ispy::NullLayer>("unknown"), "nothing", -1);
    level.insertLayer(std::make_unique<ispy::NullLayer>("zero"), "a", 0);
    EXPECT_EQ(zOrderNames(level),
              (std::vector<std::string>{"below_a", "a", "above_a", "b", "unknown", "zero"}));
    EXPECT_EQ(below->getParent(), &parent);
    EXPECT_EQ(above->getParent(), &parent);

    // Detaching passes ownership to the caller, so the pointer "a" stays valid below. That allows
    // moveLayer to be given a live layer that the level no longer holds, and a second detach by
    // the same name finds nothing.
    std::unique_ptr<ispy::Layer> detached = level.detachLayer("a");
    EXPECT_EQ(detached.get(), a);
    EXPECT_FALSE(level.containsLayer(a));
    EXPECT_EQ(level.detachLayer("a"), nullptr);
    level.moveLayer(a, "b", 1); // not in the z-order: nothing
    level.moveLayer(nullptr, "b", 1);
    EXPECT_EQ(zOrderNames(level), (std::vector<std::string>{"below_a", "above_a", "b", "unknown", "zero"}));
}

// The raw pointers are read even after a layer has left the z-order. This is allowed because the
// level keeps such layers alive in its removed list.
TEST(LevelZOrder, RemovedWithFinishStaysUntilIdleAndEachListHoldsALayerOnce) {
    ispy::Level level;
    BoxLayer* fading = addBox(level, "fading", 0, 0, 10, 10);
    BoxLayer* gone = addBox(level, "gone", 0, 0, 10, 10);
    BoxLayer* hidden = addBox(level, "hidden", 0, 0, 10, 10);
    hidden->Visible = false;

    // With finish set, a visible layer that is not idle stays in the z-order and is also listed as
    // retiring. Each request stops its effects again, hence a count of 2, but the second one adds
    // no second entry.
    level.removeLayer("fading", true);
    level.removeLayer("fading", true); // twice: still retiring once
    EXPECT_EQ(fading->mStoppedWithFinish, 2);
    EXPECT_EQ(level.getRetiringLayers().size(), 1u);
    level.removeLayer("hidden", true); // invisible: removed at once
    EXPECT_FALSE(level.containsLayer(hidden));
    // An unknown name changes nothing: the single removed layer is "hidden".
    level.removeLayer("missing", false);
    EXPECT_EQ(level.getRemovedLayers().size(), 1u);

    // While the retiring layer is not idle it is updated like the others, so "fading" and "gone"
    // each reach a count of 1.
    level.update(0.1f);
    EXPECT_TRUE(level.containsLayer(fading));
    EXPECT_EQ(fading->mUpdates, 1);
    // "gone" covers the same box and lies above "fading". Hiding it lets the point through to the
    // retiring layer.
    gone->Visible = false;
    EXPECT_EQ(level.layerAt(5, 5), fading); // still drawn and hittable
    // The idle check comes before the layer's own update: the next pass takes it out of the order
    // and leaves its count at 1.
    fading->mIdle = true;
    level.update(0.1f);
    EXPECT_FALSE(level.containsLayer(fading));
    EXPECT_TRUE(level.getRetiringLayers().empty());
    EXPECT_EQ(level.getRemovedLayers().size(), 2u);
    EXPECT_EQ(fading->mUpdates, 1);

    // Retiring, then removed at once: it leaves the retiring list and is held once.
    gone->Visible = true;
    // The removed list goes from 2 to 3, holding "hidden", "fading" and "gone". An entry left
    // behind in the retiring list would have the same layer dealt with again in a later update.
    level.removeLayer("gone", true);
    level.removeLayer("gone", false);
    EXPECT_TRUE(level.getRetiringLayers().empty());
    EXPECT_EQ(level.getRemovedLayers().size(), 3u);
    EXPECT_EQ(gone->mUpdates, 1); // the first update only; invisible in the second
}

// The setup gives two layers the name "door": one in the removed list next to "gone", and one in
// the z-order between "wall" and "roof". Each lookup can then be traced to the list it came from.
TEST(LevelZOrder, FindLayerAnywhereSearchesTheOrderFirstAndTakesFromTheListThatHeldIt) {
    ispy::Level level;
    ispy::Layer* removed = level.addLayer(std::make_unique<ispy::NullLayer>("door"));
    ispy::Layer* other = level.addLayer(std::make_unique<ispy::NullLayer>("gone"));
    level.removeLayer("door", false);
    level.removeLayer("gone", false);
    ispy::Layer* below = level.addLayer(std::make_unique<ispy::NullLayer>("wall"));
    ispy::Layer* drawn = level.addLayer(std::make_unique<ispy::NullLayer>("door"));
    ispy::Layer* above = level.addLayer(std::make_unique<ispy::NullLayer>("roof"));
    // The redirect would lead findLayer to "roof". It is planted here to show that this search
    // does not follow it.
    level.getRenameTable()["door"] = "roof";

    // Names compare exactly, without the rename table; looking changes nothing.
    EXPECT_EQ(level.findLayerAnywhere("door", false), drawn);
    EXPECT_EQ(level.findLayerAnywhere("Door", false), nullptr);
    EXPECT_EQ(level.findLayerAnywhere("gone", false), other);
    EXPECT_EQ(level.getLayers().size(), 3u);
    EXPECT_EQ(level.getRemovedLayers().size(), 2u);

    std::unique_ptr<ispy::Layer> taken;
    // With the second argument true the layer leaves the level, and ownership arrives through the
    // third one. The neighbours keep their order and the removed list is not touched, although it
    // holds a layer of the same name.
    EXPECT_EQ(level.findLayerAnywhere("door", true, &taken), drawn);
    EXPECT_EQ(taken.get(), drawn);
    ASSERT_EQ(level.getLayers().size(), 2u);
    EXPECT_EQ(level.getLayers()[0].get(), below);
    EXPECT_EQ(level.getLayers()[1].get(), above);
    EXPECT_EQ(level.getRemovedLayers().size(), 2u);

    // Now only the removed one bears the name, and it leaves that list, the order kept.
    std::unique_ptr<ispy::Layer> takenRemoved;
    EXPECT_EQ(level.findLayerAnywhere("door", true, &takenRemoved), removed);
    EXPECT_EQ(takenRemoved.get(), removed);
    ASSERT_EQ(level.getRemovedLayers().size(), 1u);
    EXPECT_EQ(level.getRemovedLayers()[0].get(), other);
    // Both layers named "door" now belong to the test, so neither list can supply the name.
    EXPECT_EQ(level.findLayerAnywhere("door", false), nullptr);
}

// The times are sums of halves and whole numbers, which floating point holds exactly. The check at
// exactly 7.0 depends on this; with steps such as 0.1 it could go either way.
TEST(LevelTimers, FireOncePerUpdateAndReArmFromThatUpdate) {
    ispy::Level level;
    std::vector<std::string> calls;
    auto owned = std::make_unique<RecordingObject>(&level, calls);
    owned->setName("o");
    level.addObject(std::move(owned));

    // This moves the level's time to 0.5 before any timer exists, so that a tick counted from zero
    // would differ from one counted from the start call: 0.5 + 1.0 gives 1.5.
    level.update(0.5f);
    calls.clear();
    level.startTimer("tick", 1.0f, 1.0f, 1);
    // A last argument of 0 makes the timer go after it fires, while "tick", with 1, is armed
    // again. This one is due at 0.5 + 0.2 = 0.7.
    level.startTimer("once", 0.2f, 0.2f, 0);
    ASSERT_EQ(level.getTimers().size(), 2u);
    EXPECT_FLOAT_EQ(level.getTimers()[0].NextTick, 1.5f);

    // Timers come after the objects' updates within the same pass. At 1.0 the tick at 0.7 is past
    // and the one at 1.5 is not.
    level.update(0.5f); // time 1.0: only the one-shot is due
    EXPECT_EQ(calls, (std::vector<std::string>{"o:update", "o:timer once"}));
    EXPECT_EQ(level.getTimers().size(), 1u);
    calls.clear();
    // The ticks missed between 1.5 and 6.0 are not made up. The next one is counted from the
    // current time, 6.0 + 1.0, and not from the old tick, which would give 2.5.
    level.update(5.0f); // time 6.0: fires once, re-armed at 7.0
    EXPECT_EQ(calls, (std::vector<std::string>{"o:update", "o:timer tick"}));
    EXPECT_FLOAT_EQ(level.getTimers()[0].NextTick, 7.0f);
    calls.clear();
    level.update(1.0f); // exactly 7.0 is not past the tick
    EXPECT_EQ(calls, (std::vector<std::string>{"o:update"}));

    // Starting a known id replaces the entry instead of adding one: 7.0 + 2.0 gives 9.0.
    level.startTimer("tick", 2.0f, 2.0f, 0); // the same id takes the new values
    EXPECT_EQ(level.getTimers().size(), 1u);
    EXPECT_FLOAT_EQ(level.getTimers()[0].NextTick, 9.0f);
    level.stopTimer("tick");
    // Stopping an id that is no longer there does nothing.
    level.stopTimer("tick");
    EXPECT_TRUE(level.getTimers().empty());

    // A random span stays within [interval, max interval).
    level.startTimer("span", 1.0f, 3.0f, 1);
    EXPECT_GE(level.getTimers()[0].NextTick, 8.0f);
    EXPECT_LT(level.getTimers()[0].NextTick, 10.0f);
}

TEST(LevelUpdate, FlagChangePassSeesHandlersChangesNextTimeAndRemovesAfterIt) {
    ispy::Level level;
    std::vector<std::string> calls;
    auto first = std::make_unique<RecordingObject>(&level, calls);
    first->setName("a");
    first->mSetOnChange = "opened";
    // Names to remove are collected in one text by appending, so the comma keeps this one apart
    // from whatever is added next.
    first->mRemoveOnChange = "key,";
    RecordingObject* a = first.get();
    level.addObject(std::move(first));
    auto second = std::make_unique<RecordingObject>(&level, calls);
    second->setName("b");
    level.addObject(std::move(second));

    // Flags set while loading: the loader clears `Changed`, so no handler runs.
    level.getFlags().setFlags("loaded");
    level.getFlags().Changed = false;
    level.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "b:update"}));

    calls.clear();
    // Setting a flag raises Changed, and the update then calls both handlers after both object
    // updates. The first handler sets "opened" and asks for "key" to go, but "key" is removed
    // after the second handler has had its turn.
    level.getFlags().setFlags("key");
    level.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "b:update", "a:flags", "b:flags"}));
    EXPECT_FALSE(level.getFlags().hasFlag("key"));
    EXPECT_TRUE(level.getFlags().hasFlag("opened"));
    EXPECT_TRUE(level.getFlags().FlagsToRemove.empty());
    // The mark has to be lowered before the handlers run. Lowering it afterwards would wipe out
    // the change made by a handler, and no object would be told of it.
    EXPECT_TRUE(level.getFlags().Changed); // "opened" was set by a handler: seen next update

    // The handler now sets nothing, so the pass caused by "opened" can come to rest; otherwise
    // each update would bring on another one.
    a->mSetOnChange.clear();
    a->mRemoveOnChange = "opened";
    calls.clear();
    level.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "b:update", "a:flags", "b:flags"}));
    EXPECT_FALSE(level.getFlags().hasFlag("opened"));
    EXPECT_FALSE(level.getFlags().Changed); // clearing the removed names is no change
    calls.clear();
    // With no change pending the handlers are left out, which shows that removing "opened" did not
    // start a further pass.
    level.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "b:update"}));
}

namespace {

// Each list holds one action that writes its tag, so a tag in the record means that its list ran.
// With defer set, the action is queued when the list runs and writes its tag at the next update.
ispy::NamedAction notingList(const std::string& name, std::vector<std::string>& runs, const std::string& tag,
                             bool defer = false) {
    ispy::NamedAction entry;
    entry.Name = name;
    auto action = std::make_unique<NotingAction>(runs, tag);
    action->mDefer = defer;
    entry.Actions.add(std::move(action));
    return entry;
}

// Notes the level's calls on a sublocation.
class RecordingSublocation : public ispy::SubLocationBase {
public:
    explicit RecordingSublocation(std::vector<std::string>& calls) : mCalls(calls) {}
    // The base method is not called, so releasing does nothing but leave a note. The note is
    // written while the level is being destroyed, so the vector must outlive the level.
    void release() override { mCalls.push_back(mName + ":release"); }
    void setShown(ispy::SceneInterface* sceneInterface, bool shown) override {
        mCalls.push_back(mName + (shown ? ":shown" : ":hidden"));
    }
    // The note tells a missing interface from a real one, because a level that has none still
    // makes this call when it starts.
    void attachInterface(ispy::SceneInterface* sceneInterface) override {
        mCalls.push_back(mName + (sceneInterface != nullptr ? ":attached" : ":attached none"));
    }
    std::vector<std::string>& mCalls;
};

} // namespace

// The lists are added in a mixed order on purpose. The expected records follow that order, which
// shows that a run walks the lists once and does not sort them by the kind of match.
TEST(LevelNamedLists, MatchingRulesAndTheNamelessListRunningWithEveryNamedRun) {
    ispy::Level level;
    std::vector<std::string> runs;
    level.addNamedList(notingList("[start]", runs, "start"));
    level.addNamedList(notingList("", runs, "nameless"));
    level.addNamedList(notingList(",open,[finish]", runs, "comma list"));
    level.addNamedList(notingList("*", runs, "star"));
    level.addNamedList(notingList("[Start]", runs, "other case"));
    level.addNamedList(notingList("won", runs, "won"));
    level.addNamedList(notingList("open", runs, "deferred", true));

    // "[start]" matches by name, the nameless list and "*" join any named run here, and "[Start]"
    // stays out because case counts.
    level.start();
    EXPECT_EQ(runs, (std::vector<std::string>{"start", "nameless", "star"}));
    runs.clear();
    // The entry ",open,[finish]" matches as one element of its comma list, in spite of the empty
    // element in front. The list named "open" matches too, but its action waits for the update
    // below.
    level.runNamedList("open");
    EXPECT_EQ(runs, (std::vector<std::string>{"nameless", "comma list", "star"}));
    level.update(0.01f);
    EXPECT_EQ(runs, (std::vector<std::string>{"nameless", "comma list", "star", "deferred"}));
    runs.clear();
    EXPECT_FALSE(level.isFinished());
    // Finishing marks the level and runs the lists for "[finish]", which the comma list names as
    // its last element.
    level.finish();
    EXPECT_TRUE(level.isFinished());
    EXPECT_EQ(runs, (std::vector<std::string>{"nameless", "comma list", "star"}));

    // onComplete runs the list the tags name under "complete"; without the entry, nothing.
    runs.clear();
    // Without tags there is no name to run, so not even the nameless list and "*" take part.
    level.onComplete();
    EXPECT_TRUE(runs.empty());
    level.setTags("complete=won");
    level.onComplete();
    EXPECT_EQ(runs, (std::vector<std::string>{"nameless", "star", "won"})); // list order
}

// The vector stands outside the inner block because the level writes to it as it is destroyed at
// the end of that block.
TEST(LevelSublocations, ShownByNameAttachedAtStartAndReleasedFirst) {
    std::vector<std::string> calls;
    {
        ispy::Level level;
        auto drawer = std::make_unique<RecordingSublocation>(calls);
        // This supplies the name used for the lookups and the owner level; the gate and the XML
        // node are left empty.
        drawer->init("drawer", nullptr, &level, XmlNode());
        level.addSublocation(std::move(drawer));
        EXPECT_EQ(level.findSublocation("drawer")->getOwnerLevel(), &level);
        EXPECT_EQ(level.findSublocation("Drawer"), nullptr);

        // An unknown name gives false and reaches no sublocation. For a known one the result is
        // true both when showing and when hiding, so it tells that the name was found and not what
        // is shown.
        EXPECT_FALSE(level.showSublocation("box", true));
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(level.showSublocation("drawer", true));
        EXPECT_TRUE(level.showSublocation("drawer", false));
        // Starting attaches the level's scene interface to its sublocations. None was set here, so
        // a null pointer is passed on and noted as "none".
        level.start();
        EXPECT_EQ(calls, (std::vector<std::string>{"drawer:shown", "drawer:hidden", "drawer:attached none"}));
        calls.clear();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"drawer:release"}));
}

// The redirect works at lookup time and changes no layer: once the table is cleared, "lid" finds
// the plain layer again. While a section is being copied, this lets its old names lead to the new
// layers.
TEST(LevelLookups, RenameTableRedirectsLayerNamesWhileItHoldsThem) {
    ispy::Level level;
    ispy::Layer* plain = level.addLayer(std::make_unique<ispy::NullLayer>("lid"));
    ispy::Layer* copy = level.addLayer(std::make_unique<ispy::NullLayer>("lid_1"));
    level.getRenameTable()["lid"] = "lid_1";
    // A redirect to a name that no layer bears finds nothing.
    level.getRenameTable()["gone"] = "missing";
    EXPECT_EQ(level.findLayer("lid"), copy);
    EXPECT_EQ(level.findLayer("gone"), nullptr);
    level.getRenameTable().clear();
    EXPECT_EQ(level.findLayer("lid"), plain);
    // Null stands for no item in hand, and the lookup accepts it and finds nothing.
    EXPECT_EQ(level.objectAtItem(nullptr, 0, 0), nullptr);
    EXPECT_EQ(level.activeMinigameObject(), nullptr);
}

namespace {

// A drawing target that notes its filled rectangles.
class FillRecorder : public Kit::Image {
public:
    // Rectangles are stored in the order of drawing and no pixel is touched. The last argument
    // does not matter to the test and is not kept.
    void FillRect(const Kit::Rect& rect, const Kit::Color& color, std::int32_t) override {
        mFills.emplace_back(rect, color);
    }
    std::vector<std::pair<Kit::Rect, Kit::Color>> mFills;
};

} // namespace

TEST(LevelDeveloperDisplay, DrawsOnlyWithASceneInterfaceAndBoxesTheFlagListing) {
    ispy::Level level;
    FillRecorder target;
    target.mWidth = 800;
    target.mHeight = 600;
    Kit::Graphics g(&target);
    const Kit::Color colour(10, 20, 30);
    // No interface is set yet, so nothing may be drawn. The same call is repeated after each step
    // below to show which step makes the difference.
    level.drawDebugInfo(&g, Kit::Point(5, 5), Kit::Point(0, 0), Kit::Point(100, 50), colour);
    EXPECT_TRUE(target.mFills.empty());

    // Drawn only while the scene shows this level.
    ispy::RecordingSceneInterface scene;
    // Setting the interface is not enough: the scene does not yet name this level as its current
    // one.
    level.setSceneInterface(&scene);
    level.drawDebugInfo(&g, Kit::Point(5, 5), Kit::Point(0, 0), Kit::Point(100, 50), colour);
    EXPECT_TRUE(target.mFills.empty());
    scene.setCurrentLevel(&level);
    level.drawDebugInfo(&g, Kit::Point(5, 5), Kit::Point(0, 0), Kit::Point(100, 50), colour);
    ASSERT_EQ(target.mFills.size(), 1u);
    // Without a font the listing measures nothing: the box is the margins alone.
    EXPECT_EQ(target.mFills[0].first, Kit::Rect(100, 50, 40, 40));
    // The box takes its red from the given colour, while its alpha is the level's own choice for
    // the background.
    EXPECT_EQ(target.mFills[0].second.mAlpha, 150);
    EXPECT_EQ(target.mFills[0].second.mRed, 10);
}

namespace {

// An object whose named handlers are switched on by the test.
class HandlingObject : public ispy::Object {
public:
    using ispy::Object::Object;
    // The rectangle test asks this before it lets a layer take the item, so switching it off makes
    // the object unsuitable without changing its state.
    [[nodiscard]] bool hasNamedHandlers() const override { return mHandles; }
    void resolveLinks() override { mCalls->push_back(mName + ":links"); }
    void startIdleEffects() override { mCalls->push_back(mName + ":idle"); }
    bool mHandles = true;
    // A pointer and not a reference, because the inherited constructors take no vector. It must be
    // set before the object is linked, and in the derived class before it is destroyed, as it is
    // used without a check.
    std::vector<std::string>* mCalls = nullptr;
};

class RectBoxLayer : public BoxLayer {
public:
    using BoxLayer::BoxLayer;
    // Two rectangles meet when each begins before the other ends; touching edges do not count.
    // Against a box ending at 50, an item starting at 49 hits and one starting at 50 misses.
    // Active is not looked at here, as in the point test.
    [[nodiscard]] bool hitTestRect(const Kit::Rect& r) override {
        return Visible && r.mX < mRight && r.mX + r.mWidth > mLeft && r.mY < mBottom &&
               r.mY + r.mHeight > mTop;
    }
};

} // namespace

// The layers share one box, with "chest" at the bottom. Each one above it has a single thing
// wrong, so a missing check in the level would return that layer in place of the chest.
TEST(LevelHitTests, RectTestPassesOverLayersThatCannotTakeTheItem) {
    ispy::Level level;
    std::vector<std::string> calls;
    auto makeObject = [&](const std::string& name, ispy::Layer* layer) {
        auto object = std::make_unique<HandlingObject>(&level);
        object->setName(name);
        object->mCalls = &calls;
        object->addLayer(layer);
        return static_cast<HandlingObject*>(level.addObject(std::move(object)));
    };
    auto box = [&](const std::string& name) {
        return static_cast<RectBoxLayer*>(level.addLayer(std::make_unique<RectBoxLayer>(name, 0, 0, 50, 50)));
    };
    RectBoxLayer* chest = box("chest");
    HandlingObject* chestObject = makeObject("chest", chest);
    RectBoxLayer* disabled = box("disabled");
    makeObject("disabled", disabled)->Enabled = false;
    RectBoxLayer* mute = box("mute");
    makeObject("mute", mute)->mHandles = false;
    box("ownerless");
    RectBoxLayer* inactive = box("inactive");
    makeObject("inactive", inactive);
    inactive->Active = false;
    level.addLayer(std::make_unique<ispy::NullLayer>("[top]"));

    // Every layer above the chest fails one test; unlike the point test, none blocks.
    EXPECT_EQ(level.layerAtRect(40, 40, 20, 20), chest);
    EXPECT_EQ(level.layerAt(10, 10), nullptr); // the inactive layer on top blocks points
    EXPECT_EQ(level.layerAtRect(60, 60, 5, 5), nullptr);
    // With its object inactive the last suitable layer drops out as well, and nothing remains
    // below it.
    chestObject->Active = false;
    EXPECT_EQ(level.layerAtRect(40, 40, 20, 20), nullptr);

    // Each object resolves its links and starts its idle effects before the next one begins.
    // Disabled objects and those on inactive layers are included, so being unusable in a hit test
    // does not keep an object from being linked.
    level.linkObjects();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"chest:links", "chest:idle", "disabled:links", "disabled:idle",
                                        "mute:links", "mute:idle", "inactive:links", "inactive:idle"}));
}

namespace {

class TestAmbients : public ispy::AmbientHolderService {
public:
    // The two results give the level one success and one failure: after 0 the sublocation takes
    // the prefixed name, after 3 it does not. Each request is noted either way, so failed loads
    // can be checked too.
    int loadAmbient(const std::string& name) override {
        mLoads.push_back(name);
        return name == "demo_a_shelf" ? 0 : 3;
    }
    // Reporting one set as held lets the test see that the level takes over its name without
    // asking for a load.
    [[nodiscard]] bool hasAmbient(const std::string& name) const override { return name == "demo_a_box"; }
    std::vector<std::string> mLoads;
};

} // namespace

TEST(LevelSublocations, AmbientSetsByOwnNameOrPrefixedName) {
    std::vector<std::string> calls; // outlives the level, whose destruction notes releases
    ispy::Level level;
    for (const char* name : {"own", "box", "shelf", "drawer"}) {
        auto sublocation = std::make_unique<RecordingSublocation>(calls);
        sublocation->init(name, nullptr, &level, XmlNode());
        level.addSublocation(std::move(sublocation));
    }
    // This is the one sublocation with a set of its own, so the prefixed name "demo_a_own" is not
    // tried for it.
    level.findSublocation("own")->setAmbientsId("rain");
    TestAmbients holder;
    // "own" loads "rain" and keeps that name although the load returns 3. "box" is already held
    // and is named without a load, "shelf" loads with 0 and is named, and "drawer" fails and stays
    // empty.
    level.loadSublocationAmbients(holder, "demo_a_");
    EXPECT_EQ(holder.mLoads, (std::vector<std::string>{"rain", "demo_a_shelf", "demo_a_drawer"}));
    EXPECT_EQ(level.findSublocation("own")->getAmbientsId(), "rain");
    EXPECT_EQ(level.findSublocation("box")->getAmbientsId(), "demo_a_box"); // already held
    EXPECT_EQ(level.findSublocation("shelf")->getAmbientsId(), "demo_a_shelf");
    EXPECT_EQ(level.findSublocation("drawer")->getAmbientsId(), ""); // not loaded

    // Without a prefix only the sets the sublocations name are loaded.
    holder.mLoads.clear();
    // The ids given by the first call now count as the sublocations' own. "demo_a_box" is
    // therefore loaded although it is reported as held, and "drawer", which has no id, is passed
    // over.
    level.loadSublocationAmbients(holder, "");
    EXPECT_EQ(holder.mLoads, (std::vector<std::string>{"rain", "demo_a_box", "demo_a_shelf"}));
    EXPECT_EQ(level.findSublocation("drawer")->getAmbientsId(), "");
}

namespace {

// An item with an inventory picture, noting the teardown calls of its kind.
class TeardownObject : public HandlingObject {
public:
    using HandlingObject::HandlingObject;
    // The vector must still exist when the level deletes its objects, and mCalls must have been
    // set by then.
    ~TeardownObject() override { mCalls->push_back(mName + ":deleted"); }
    void releaseData() override { mCalls->push_back(mName + ":releaseData"); }
    [[nodiscard]] Kit::Image* inventoryImage() const override { return mImage; }
    Kit::Image* mImage = nullptr;
};

class TeardownLayer : public RectBoxLayer {
public:
    TeardownLayer(std::vector<std::string>& calls, const std::string& name)
        : RectBoxLayer(name, 0, 0, 50, 50), mCalls(calls) {}
    ~TeardownLayer() override { mCalls.push_back(mName + ":deleted"); }
    // Noted apart from deletion, so that the final record would show a release call made on the
    // layer during teardown.
    void release() override { mCalls.push_back(mName + ":release"); }
    std::vector<std::string>& mCalls;
};

} // namespace

TEST(LevelTeardown, ObjectsReleaseAndGoBeforeLayersAndItemsHitByTheirPicture) {
    std::vector<std::string> calls;
    Kit::Image picture;
    // Odd sizes make the rounding visible: half of 21 is taken as 10 and half of 11 as 5.
    picture.mWidth = 21;
    picture.mHeight = 11;
    {
        ispy::Level level;
        ispy::Layer* layer = level.addLayer(std::make_unique<TeardownLayer>(calls, "shelf"));
        auto shelf = std::make_unique<TeardownObject>(&level);
        shelf->setName("shelf");
        shelf->mCalls = &calls;
        // The layer has to belong to the object, because the item test finds a layer first and
        // then answers with its object.
        shelf->addLayer(layer);
        ispy::Object* shelfObject = level.addObject(std::move(shelf));
        auto key = std::make_unique<TeardownObject>(&level);
        key->setName("key");
        key->mCalls = &calls;
        TeardownObject* item = static_cast<TeardownObject*>(level.addObject(std::move(key)));

        EXPECT_EQ(level.objectAtItem(nullptr, 10, 10), nullptr);
        EXPECT_EQ(level.objectAtItem(item, 10, 10), nullptr); // no picture
        item->mImage = &picture;
        // The picture is centred on the point: 59 - 10 and 54 - 5 both give 49, one short of the
        // box's edge at 50. One step further on each axis, left and top are 50 and the item no
        // longer overlaps.
        EXPECT_EQ(level.objectAtItem(item, 59, 54), shelfObject); // left 49, top 49
        EXPECT_EQ(level.objectAtItem(item, 60, 55), nullptr);     // left 50: outside
        level.removeLayer("shelf", false);                        // removed layers go last
        // Notes made while the layer was being removed are dropped, so the record below covers
        // destruction alone.
        calls.clear();
    }
    // Data is released for both objects before either is deleted, so an object may still reach the
    // other while releasing. The first "shelf:deleted" is the object and the last one is the
    // removed layer, which bears the same name.
    EXPECT_EQ(calls, (std::vector<std::string>{"shelf:releaseData", "key:releaseData", "shelf:deleted",
                                               "key:deleted", "shelf:deleted"}));
}
