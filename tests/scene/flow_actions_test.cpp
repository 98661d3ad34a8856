// The task, sublocation, inventory and flow actions over a small level with a recording scene
// interface: completetask, findobject, sublocation (open, close, waiting for a close), timer,
// inventory (with the self-naming element), call, function, activatespot and systemstate.

#include "tests/scene/action_fixture.h"
#include "tests/scene/recording_scene_interface.h"

#include "scene/flag_actions.h"
#include "scene/flow_actions.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "scene/task_actions.h"

#include "game/xml_document.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using scene_test::makeAction;
using scene_test::parseElement;
using scene_test::ScriptScene;
using Calls = std::vector<std::string>;

// Counts its runs.
class CountingAction : public ispy::Action {
public:
    // Keeps a reference, so the counter has to be alive whenever the action executes.
    explicit CountingAction(int& runs) : mRuns(runs) {}
    // Does not call the base execution, so Active is left alone and the action can count tick
    // after tick.
    void execute() override { ++mRuns; }
    int& mRuns;
};

// Ties a scripted level and a recording interface to each other, so that a test runs an action and
// then compares the text of the calls that reached the interface. Actions are built from XML,
// which puts attribute reading under test together with execution.
class FlowActions : public ::testing::Test {
protected:
    FlowActions() {
        ispy::registerSceneKeys();
        owner = scene.add("owner");
        // Gives completetask something to report when neither a task nor a target is written.
        owner->taskName = "owner_task";
        // The link goes both ways: the level reports to the interface, and the interface has a
        // current level of its own. A test can point the two at different levels.
        scene.level.setSceneInterface(&ui);
        ui.setCurrentLevel(&scene.level);
    }
    // Builds the action from `xml` (its "name" picks the class) and executes it once; the
    // answer tells whether the base execution ran (the action is a once-action).
    bool run(std::string xml) {
        // Goes in at the first blank, so <Action name="call"/> becomes <Action once="1"
        // name="call"/>. The text must contain a blank: without one, find gives npos and insert
        // throws std::out_of_range.
        xml.insert(xml.find(' '), " once=\"1\"");
        auto action = makeAction(xml, owner);
        action->execute();
        // The base execution switches a once-action off, so an inactive action means that it ran.
        // A test that needs to look at the action again later, such as the waiting sublocation,
        // builds its own with makeAction.
        return !action->Active;
    }
    // Builds a sublocation with no XML content, enough for the level to find it by name and to
    // report it as shown or hidden.
    void addSublocation(const std::string& name) {
        auto sublocation = std::make_unique<ispy::SubLocationBase>();
        sublocation->init(name, nullptr, &scene.level, XmlNode());
        scene.level.addSublocation(std::move(sublocation));
    }
    // Empties the record while returning it, so each comparison sees just the calls made since the
    // previous one.
    Calls takeCalls() { return std::exchange(ui.mCalls, {}); }

    ScriptScene scene;
    ispy::RecordingSceneInterface ui;
    ispy::Object* owner = nullptr;
};

struct CallCase {
    const char* name;
    const char* xml;
    Calls calls;
    // True suits most actions here; the systemstate rows set it to false because that action
    // leaves the base execution out.
    bool baseRan = true;
};

// Takes the fixture's run as a function because it is a protected member. The rows of a table
// share one scene, so what a row changes there is still in place for the next; only the recorded
// calls are cleared.
void runCases(const std::vector<CallCase>& cases, ispy::RecordingSceneInterface& ui,
              const std::function<bool(const std::string&)>& run) {
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.mCalls.clear();
        EXPECT_EQ(run(c.xml), c.baseRan);
        EXPECT_EQ(ui.mCalls, c.calls);
    }
}

TEST_F(FlowActions, CompleteTaskReportsTheGivenTaskOrTheTargetsOwn) {
    scene.add("coin")->taskName = "coins";
    // A written task is reported even when its target is missing, with "(none)" in place of the
    // object. Without a task the name has to come from an object, so a missing target then leaves
    // nothing to report.
    const std::vector<CallCase> cases = {
        {"task, no target", R"(<Action name="completetask" task="t1"/>)", {"taskObjectFound t1 owner"}},
        {"task, missing target",
         R"(<Action name="completetask" task="t1" target="ghost"/>)",
         {"taskObjectFound t1 (none)"}},
        {"no task: the owner's task",
         R"(<Action name="completetask"/>)",
         {"taskObjectFound owner_task owner"}},
        {"no task: the target's task",
         R"(<Action name="completetask" target="coin"/>)",
         {"taskObjectFound coins coin"}},
        {"no task, no target", R"(<Action name="completetask" target="ghost"/>)", {}},
    };
    runCases(cases, ui, [this](const std::string& xml) { return run(xml); });

    // Without an interface the action must skip its report and still finish as a once-action.
    scene.level.setSceneInterface(nullptr);
    EXPECT_TRUE(run(R"(<Action name="completetask" task="t1"/>)")); // only the base execution
    EXPECT_TRUE(ui.mCalls.empty());
}

TEST_F(FlowActions, FindObjectFindsTheTargetOrEveryNameOfTheList) {
    scene.add("key");
    scene.add("coin");
    scene.flags().setVariable("chosen", "coin");
    // Holds blanks around a comma and a name with no object, so the expanded list needs the same
    // trimming and skipping as a written one.
    scene.flags().setVariable("list", "key , ghost,coin");
    // For "key, ring,, coin" the missing ring and the empty entry add no call, and the rest keep
    // the order of the list: key, then coin.
    const std::vector<CallCase> cases = {
        {"the owner", R"(<Action name="findobject"/>)", {"findObject owner"}},
        {"an expanded name", R"(<Action name="findobject" target="{chosen}"/>)", {"findObject coin"}},
        {"a list, missing names skipped",
         R"(<Action name="findobject" target="key, ring,, coin"/>)",
         {"findObject key", "findObject coin"}},
        {"an expanded list",
         R"(<Action name="findobject" target="{list}"/>)",
         {"findObject key", "findObject coin"}},
        {"nothing found", R"(<Action name="findobject" target="ring"/>)", {}},
    };
    runCases(cases, ui, [this](const std::string& xml) { return run(xml); });
}

TEST_F(FlowActions, SublocationOpensClosesAndWaitsForTheOpenOneToClose) {
    addSublocation("attic");
    addSublocation("cellar");

    EXPECT_TRUE(run(R"(<Action name="sublocation" location="cellar"/>)"));
    EXPECT_EQ(takeCalls(), Calls{"setSublocationShown cellar 1"});
    // show="0" without a location closes whatever is open.
    EXPECT_TRUE(run(R"(<Action name="sublocation" show="0"/>)"));
    EXPECT_EQ(takeCalls(), Calls{"setSublocationShown cellar 0"});
    EXPECT_TRUE(run(R"(<Action name="sublocation" show="0"/>)")); // none open: nothing
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_TRUE(run(R"(<Action name="sublocation" location="nowhere"/>)")); // unknown: nothing shown
    EXPECT_EQ(takeCalls(), Calls{});

    // Waiting: queued for the end of each update while "attic" stays open; no base execution.
    scene.level.showSublocation("attic", true);
    // Drops the record of opening attic, so that the next comparison covers the waiting action
    // alone.
    takeCalls();
    auto wait =
        makeAction(R"(<Action name="sublocation" location="cellar" wait_close="1" once="1"/>)", owner);
    // Executing while attic is open just queues the action. It stays active because the base
    // execution is put off until cellar really opens.
    wait->execute();
    EXPECT_TRUE(wait->Active);
    EXPECT_EQ(takeCalls(), Calls{});
    // Run twice to show that the action queues itself again after each unsuccessful try.
    scene.runDeferred();
    scene.runDeferred();
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_TRUE(wait->Active);
    // The close by itself opens nothing: cellar follows in the next deferred run, so attic's call
    // stands alone in the record.
    scene.level.showSublocation("attic", false);
    EXPECT_EQ(takeCalls(), Calls{"setSublocationShown attic 0"});
    // Opened at the end of the first update after the close; then nothing is queued any more.
    scene.runDeferred();
    EXPECT_EQ(takeCalls(), Calls{"setSublocationShown cellar 1"});
    EXPECT_FALSE(wait->Active);
    // One more run proves that the action left the queue; otherwise cellar would be shown again.
    scene.runDeferred();
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(FlowActions, TimerOfTwoSecondsRepeatsEveryTwoSecondsAndStopsByIdOnly) {
    int ticks = 0;
    ispy::NamedAction handler;
    // The name is what ties the timer to its handler: the timer's id has to match it for the
    // actions to run.
    handler.Name = "blink";
    handler.Actions.add(std::make_unique<CountingAction>(ticks));
    owner->TimerActions.push_back(std::move(handler));

    EXPECT_TRUE(run(R"(<Action name="timer" id="blink" time="2" multi="1"/>)"));
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(scene.level.getTimers().size(), 1u);
    // Refers into the level's own list, so it is read before the updates; afterwards front() is
    // asked anew.
    const ispy::Level::lvlTimer& timer = scene.level.getTimers().front();
    EXPECT_EQ(timer.Interval, 2.0f);
    EXPECT_EQ(timer.MaxInterval, 2.0f); // time_max defaults to time: no random spread
    EXPECT_EQ(timer.Multi, 1);
    EXPECT_EQ(timer.NextTick, scene.level.getElapsedTime() + 2.0f);

    // Forty steps of 0.25 make 10 seconds. The timer fires once the time is past NextTick, not on
    // reaching it: armed for 2.0 it fires at 2.25, is re-armed for 4.25 and fires at 4.5. Quarters
    // are exact in binary, so the times can be compared with plain equality.
    for (int step = 0; step < 40; ++step)
        scene.level.update(0.25f);
    // Fired at 2.25, 4.5, 6.75 and 9.0 seconds: each time re-armed two seconds on.
    EXPECT_EQ(ticks, 4);
    // The last firing at 9.0 plus the interval of 2.0, which lies beyond the 10 seconds that were
    // run.
    EXPECT_EQ(scene.level.getTimers().front().NextTick, 11.0f);

    EXPECT_TRUE(run(R"(<Action name="timer" id="other" stop="1"/>)")); // unknown id: nothing
    ASSERT_EQ(scene.level.getTimers().size(), 1u);
    EXPECT_TRUE(run(R"(<Action name="timer" id="blink" stop="1"/>)"));
    EXPECT_TRUE(scene.level.getTimers().empty());
}

TEST_F(FlowActions, InventoryAddsRemovesAndChecks) {
    scene.add("box");
    // A written remove decides alone: 1 removes and 0 adds, whatever add says. Without remove,
    // add="0" removes, and with neither the item is added. A reset comes before all of that and
    // needs no target.
    const std::vector<CallCase> cases = {
        {"bare: adds", R"(<Action name="inventory" target="box"/>)", {"addToInventory box"}},
        {"remove", R"(<Action name="inventory" target="box" remove="1"/>)", {"itemRemoved box"}},
        {"add 0", R"(<Action name="inventory" target="box" add="0"/>)", {"itemRemoved box"}},
        {"remove wins over add",
         R"(<Action name="inventory" target="box" remove="1" add="1"/>)",
         {"itemRemoved box"}},
        {"remove 0 adds",
         R"(<Action name="inventory" target="box" add="0" remove="0"/>)",
         {"addToInventory box"}},
        {"reset first",
         R"(<Action name="inventory" reset="1" target="box"/>)",
         {"dropHeldItem", "addToInventory box"}},
        {"missing target, adding: only the drop",
         R"(<Action name="inventory" reset="1" target="ghost"/>)",
         {"dropHeldItem"}},
    };
    runCases(cases, ui, [this](const std::string& xml) { return run(xml); });

    // A check runs the own list only while the inventory holds the (expanded) item; the game's
    // inventory never reports one, so there the check never succeeds.
    XmlDocument document;
    // Built directly and not through run, because the element has a child action and the same
    // action must execute twice.
    auto check = ispy::createAction(
        "inventory", owner,
        parseElement(
            document,
            R"(<Action target="box" check="{wanted}" once="1"><Action name="changeflag" set="opened"/></Action>)"));
    // Set after the action was built, which shows that "{wanted}" is expanded on execution and not
    // on loading.
    scene.flags().setVariable("wanted", "key");
    check->execute();
    EXPECT_FALSE(scene.flags().checkCondition("opened"));
    EXPECT_TRUE(check->Active); // nothing more: not even the base execution
    // Put straight into the interface's items, so the second run differs from the first in nothing
    // but what the inventory holds.
    ui.mItems.insert("key");
    check->execute();
    EXPECT_TRUE(scene.flags().checkCondition("opened"));
    EXPECT_FALSE(check->Active);
}

TEST_F(FlowActions, InventoryRemovesByNameAnItemWhoseObjectIsGone) {
    // The interface's level still has the gem; the action's level has none.
    ScriptScene elsewhere;
    elsewhere.add("gem");
    // Separates the two lookups: the interface now resolves names in a level that has the gem,
    // while the action still searches its own level in vain.
    ui.setCurrentLevel(&elsewhere.level);
    ui.mItems.insert("gem");
    // Adding needs the object from the action's own level, so a missing one means no call,
    // although the interface could find it.
    EXPECT_TRUE(run(R"(<Action name="inventory" target="gem" remove="0"/>)")); // adding: nothing but the base
    EXPECT_EQ(takeCalls(), Calls{});
    // Removing falls back to the name when the action's level has no such object.
    EXPECT_TRUE(run(R"(<Action name="inventory" target="gem" remove="1"/>)"));
    EXPECT_EQ(takeCalls(), Calls{"itemRemoved gem"});
    // The removal above took the gem out of the held items, so the same action now finds nothing
    // to remove.
    EXPECT_TRUE(run(R"(<Action name="inventory" target="gem" remove="1"/>)")); // no longer held
    EXPECT_EQ(takeCalls(), Calls{});
}

// Uses the application fixture and not FlowActions because the test reads a logged message, which
// needs an application that records its log. It therefore registers the scene keys itself.
class InventoryNesting : public kit_test::HeadlessAppTest {};

TEST_F(InventoryNesting, AnElementNamingItselfLoadsItsChildrenButNoNestedCopy) {
    ispy::registerSceneKeys();
    kit_test::LoggingDisplayApp app;
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    XmlDocument document;
    // The element is both the inventory action and the source of that action's own list. Loading
    // it there again would find the same "action" attribute and build another inventory action,
    // and so on without end.
    const XmlNode click = parseElement(document,
                                       "<Click action=\"inventory\" check=\"key\">\n"
                                       "  <Action name=\"changeflag\" set=\"opened\"/>\n"
                                       "</Click>",
                                       "Click");
    // The click list holds the inventory action and, as for any element, the child's action.
    ispy::ActionList list;
    list.load(owner, click);
    // Asserted before the entries are read by index: the inventory action first, then the one from
    // the child element.
    ASSERT_EQ(list.size(), 2u);
    auto* inventory = dynamic_cast<ispy::InventoryAction*>(list[0]);
    ASSERT_NE(inventory, nullptr);
    // One entry means that the child was loaded and the nested copy was left out.
    ASSERT_EQ(inventory->mActions.size(), 1u);
    EXPECT_NE(dynamic_cast<ispy::ChangeFlagAction*>(inventory->mActions[0]), nullptr);
    EXPECT_EQ(app.mLog,
              Calls{"inventory: <Click> at line 1 names itself in its \"action\" attribute; the nested "
                    "inventory action is not built"});

    // Without a check nothing is loaded into the own list and nothing is logged.
    app.mLog.clear();
    XmlDocument plain;
    ispy::ActionList bare;
    // The upper-case name shows that the class of an action is found regardless of case.
    bare.load(owner, parseElement(plain, R"(<Click action="INVENTORY"><Action name="changeflag"/></Click>)",
                                  "Click"));
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(dynamic_cast<ispy::InventoryAction*>(bare[0])->mActions.empty());
    EXPECT_TRUE(app.mLog.empty());
}

TEST_F(FlowActions, CallAndActivateSpotGoToTheInterface) {
    // The params text reaches the interface as written, without being split. A missing target
    // suppresses the call, but the base execution still runs, as baseRan stays true.
    const std::vector<CallCase> cases = {
        {"call", R"(<Action name="call" function="shake" params="a=1"/>)", {"callFunction shake owner a=1"}},
        {"call, missing target", R"(<Action name="call" function="shake" target="ghost"/>)", {}},
        {"activatespot", R"(<Action name="activatespot" activate="1"/>)", {"setSpotActive 1"}},
        {"activatespot default", R"(<Action name="activatespot"/>)", {"setSpotActive 0"}},
    };
    runCases(cases, ui, [this](const std::string& xml) { return run(xml); });
}

TEST_F(FlowActions, FunctionParametersAreLocalsUnlessGlobalOrExisting) {
    ispy::Object* box = scene.add("box");
    ispy::NamedAction open;
    open.Name = "open";
    XmlDocument document;
    // The function writes its parameters into the variable "seen" while it runs, because local
    // ones can no longer be read after the call.
    open.Actions.load(
        box, parseElement(
                 document,
                 R"(<Function><Action name="variable" var="seen" value="{n}/{score}/{empty}"/></Function>)",
                 "Function"));
    box->FunctionsActions.push_back(std::move(open));

    // Covers the parsing of params: blanks around names and values are dropped, the empty entry
    // between ";;" is skipped, and "empty", having no equals sign, is given an empty value. The
    // variable "seen" thus becomes "3/10/".
    EXPECT_TRUE(run(
        R"(<Action name="function" target="box" function="open" params=" n = 3 ;; [global]score=10; empty "/>)"));
    EXPECT_EQ(scene.flags().getVariable("seen"), "3/10/");
    // A count is used because getVariable answers "" for a missing variable too and could not show
    // that the entry is gone.
    EXPECT_EQ(scene.flags().Variables.count("n"), 0u);
    EXPECT_EQ(scene.flags().Variables.count("empty"), 0u);
    EXPECT_EQ(scene.flags().getVariable("score"), "10");

    // A parameter that existed before keeps its variable, with the new value; "func" and an
    // expanded name work too.
    scene.flags().setVariable("n", "1");
    scene.flags().setVariable("which", "open");
    EXPECT_TRUE(run(R"(<Action name="function" target="box" func="{which}" params="n=4"/>)"));
    EXPECT_EQ(scene.flags().getVariable("seen"), "4/10/");
    // The old value 1 is not put back: a variable that was there before the call keeps what the
    // call gave it.
    EXPECT_EQ(scene.flags().getVariable("n"), "4");

    // Without a target only the base execution.
    EXPECT_TRUE(run(R"(<Action name="function" target="ghost" function="open" params="x=1"/>)"));
    EXPECT_EQ(scene.flags().Variables.count("x"), 0u);
}

TEST_F(FlowActions, FunctionDescribesItsCall) {
    scene.add("box");
    scene.flags().setVariable("which", "open");
    // A plain function name is printed as written. One given by a variable is printed expanded and
    // followed by "()".
    EXPECT_EQ(makeAction(R"(<Action name="function" target="box" function="open"/>)", owner)->describe(),
              "Function : \"box\"->\"open\"");
    EXPECT_EQ(makeAction(R"(<Action name="function" target="box" function="{which}"/>)", owner)->describe(),
              "Function : \"box\"->\"open\"()");
    EXPECT_EQ(makeAction(R"(<Action name="function" target="ghost" function="open"/>)", owner)->describe(),
              "--- Function : NoObject -> \"open\"");
}

TEST_F(FlowActions, SystemStateTogglesTwiceBackAndIgnoresSoundAndOnce) {
    // A known starting state, since "toggle" depends on it: on goes to off, and the second action
    // turns it on again.
    ui.mHoverUpdates = true;
    // False although run adds once="1": this action never reaches the base execution, so it stays
    // active.
    EXPECT_FALSE(run(
        R"(<Action name="systemstate" hoverUpdatesEnabled="toggle" hoverUpdatesTimeout="2.5" sound="s"/>)"));
    EXPECT_FALSE(ui.mHoverUpdates);
    EXPECT_FALSE(run(R"(<Action name="systemstate" hoverUpdatesEnabled="toggle"/>)"));
    EXPECT_TRUE(ui.mHoverUpdates);
    // A missing timeout is still sent, as -1, and the sound attribute leaves no call. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(takeCalls(), (Calls{"setHoverTracking 0", "setHoverTrackingTime 2.5", "setHoverTracking 1",
                                  "setHoverTrackingTime -1"}));
    // Text other than "toggle", "1" and "0" sends no tracking call, while the time is still sent.
    // A written timeout of 0 arrives as 0 and is not mistaken for a missing one.
    const std::vector<CallCase> cases = {
        {"on",
         R"(<Action name="systemstate" hoverUpdatesEnabled="1"/>)",
         {"setHoverTracking 1", "setHoverTrackingTime -1"},
         false},
        {"off",
         R"(<Action name="systemstate" hoverUpdatesEnabled="0"/>)",
         {"setHoverTracking 0", "setHoverTrackingTime -1"},
         false},
        {"other text: unchanged",
         R"(<Action name="systemstate" hoverUpdatesEnabled="true" hoverUpdatesTimeout="0"/>)",
         {"setHoverTrackingTime 0"},
         false},
    };
    runCases(cases, ui, [this](const std::string& xml) { return run(xml); });
}

} // namespace
