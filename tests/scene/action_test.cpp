// The action base: common attributes, creation by key, list loading and running, deferral,
// target lookup, the base execution's sound and once, and the nesting bound of list runs.

#include "tests/scene/action_fixture.h"

#include "scene/flag_actions.h"
#include "scene/scene_keys.h"

#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// The dynamic type of what a pointer points at; read through a reference, because typeid of an
// expression that calls a function (a smart pointer's operator*) draws a warning.
template <class Pointer> const std::type_info& dynamicType(const Pointer& pointer) {
    const auto& object = *pointer;
    return typeid(object);
}

using scene_test::makeAction;
using scene_test::parseElement;
using scene_test::ScriptScene;

TEST(Action, CommonAttributesInTheirReadingOrder) {
    struct Case {
        const char* name;
        const char* xml;
        bool defer;
        const char* condition;
        const char* target;
        bool once;
        const char* sound;
        int soundAction;
    };
    const Case kCases[] = {
        {"defaults", "<Action/>", false, "", "", false, "", 1},
        {"all set",
         R"(<Action defer="1" condition="a &amp; b" target="{t}" once="1" sound="s" soundAction="stop"/>)",
         true, "a & b", "{t}", true, "s", 2},
        // Booleans are numbers: words read false.
        {"words are false", R"(<Action defer="true" once="yes"/>)", false, "", "", false, "", 1},
        {"any non-zero number", R"(<Action defer="-2" once="7x"/>)", true, "", "", true, "", 1},
        {"play", R"(<Action soundAction="play"/>)", false, "", "", false, "", 1},
        {"other words play", R"(<Action soundAction="pause"/>)", false, "", "", false, "", 1},
        {"stop is exact", R"(<Action soundAction="Stop"/>)", false, "", "", false, "", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        ispy::Action action;
        action.load(parseElement(document, c.xml));
        EXPECT_EQ(action.mDefer, c.defer);
        EXPECT_EQ(action.mCondition, c.condition);
        EXPECT_EQ(action.mTarget, c.target);
        EXPECT_EQ(action.mOnce, c.once);
        EXPECT_EQ(action.mSound, c.sound);
        EXPECT_EQ(action.mSoundAction, c.soundAction);
        EXPECT_TRUE(action.Active);
    }

    // "soundAction" is read only when present: a missing one keeps what the action held.
    XmlDocument document;
    ispy::Action action;
    action.mSoundAction = ispy::Action::kStopSound;
    action.load(parseElement(document, R"(<Action sound="s"/>)"));
    EXPECT_EQ(action.mSoundAction, ispy::Action::kStopSound);
}

TEST(Action, CreatedByKeyWithoutRegardToCaseAndPlainOtherwise) {
    ispy::registerSceneKeys();
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    for (const char* key : {"changeflag", "CHANGEFLAG", "ChangeFlag"}) {
        SCOPED_TRACE(key);
        XmlDocument document;
        auto action = ispy::createAction(key, owner, parseElement(document, R"(<Action set="a"/>)"));
        ASSERT_NE(dynamic_cast<ispy::ChangeFlagAction*>(action.get()), nullptr);
        EXPECT_EQ(action->mOwner, owner);
        EXPECT_EQ(action->describe(), "ispy::ChangeFlagAction");
    }
    // Missing or empty "name", an unknown key and "sound" all give a plain action, loaded.
    for (const char* xml :
         {R"(<Action once="1"/>)", R"(<Action name="" once="1"/>)",
          R"(<Action name="nosuchaction" once="1"/>)", R"(<Action name="SOUND" once="1"/>)"}) {
        SCOPED_TRACE(xml);
        auto action = makeAction(xml, owner);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(dynamicType(action), typeid(ispy::Action));
        EXPECT_TRUE(action->mOnce);
        EXPECT_EQ(action->describe(), "ispy::Action");
    }
}

TEST(ActionList, LoadPutsTheAttributesActionFirstAndAppends) {
    ispy::registerSceneKeys();
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    XmlDocument document;
    const XmlNode node = parseElement(document, R"(
        <OnClick action="changeflag" set="a" once="1">
            <Action name="variable" var="v" value="1"/>
            <Action sound="s"/>
        </OnClick>)",
                                      "OnClick");
    ispy::ActionList list;
    list.load(owner, node);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(dynamic_cast<ispy::ChangeFlagAction*>(list[0]), nullptr);
    EXPECT_TRUE(list[0]->mOnce);
    EXPECT_NE(dynamic_cast<ispy::VariableAction*>(list[1]), nullptr);
    EXPECT_EQ(dynamicType(list[2]), typeid(ispy::Action));
    EXPECT_EQ(list[2]->mSound, "s");
    for (const auto& action : list)
        EXPECT_EQ(action->mOwner, owner);

    // Not cleared first.
    list.load(owner, node);
    EXPECT_EQ(list.size(), 6u);

    // Without the attribute only the children count.
    ispy::ActionList children;
    children.load(owner, parseElement(document, R"(<List><Action name="variable"/></List>)", "List"));
    EXPECT_EQ(children.size(), 1u);
}

// A list loaded from `xml` (an element "List") for the object.
ispy::ActionList loadList(ispy::Object* owner, std::string_view xml) {
    XmlDocument document;
    ispy::ActionList list;
    list.load(owner, parseElement(document, xml, "List"));
    return list;
}

TEST(ActionList, RunTestsEachConditionJustBeforeItsAction) {
    ispy::registerSceneKeys();
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");

    EXPECT_FALSE(ispy::ActionList().run(owner, true));

    // The second condition sees the flag the first action set; the third's does not hold.
    ispy::ActionList list = loadList(owner, R"(<List>
        <Action name="changeflag" set="a"/>
        <Action name="changeflag" condition="a" set="b"/>
        <Action name="changeflag" condition="!b" set="c"/>
    </List>)");
    EXPECT_TRUE(list.run(owner, true));
    EXPECT_TRUE(scene.flags().hasFlag("a"));
    EXPECT_TRUE(scene.flags().hasFlag("b"));
    EXPECT_FALSE(scene.flags().hasFlag("c"));

    // Nothing executed: false. Inactive actions are skipped.
    ispy::ActionList none = loadList(owner, R"(<List><Action name="changeflag" condition="zz" set="d"/>
                                                  <Action name="changeflag" set="e"/></List>)");
    none[1]->Active = false;
    EXPECT_FALSE(none.run(owner, true));
    EXPECT_FALSE(scene.flags().hasFlag("d"));
    EXPECT_FALSE(scene.flags().hasFlag("e"));

    // A condition cannot hold without a level to test it in; unconditioned actions still run.
    ispy::Object loose;
    ispy::ActionList plain = loadList(&loose, R"(<List><Action condition="" once="1"/>
                                                   <Action condition="a" once="1"/></List>)");
    EXPECT_TRUE(plain.run(&loose, true));
    EXPECT_FALSE(plain[0]->Active);
    EXPECT_TRUE(plain[1]->Active);
}

TEST(ActionList, TheFirstActionAloneDecidesDeferral) {
    ispy::registerSceneKeys();
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");

    // First deferred, second not: nothing runs now, both at the deferred step, and the
    // conditions are tested then.
    ispy::ActionList deferred = loadList(owner, R"(<List>
        <Action name="changeflag" defer="1" condition="go" set="a"/>
        <Action name="changeflag" set="b"/>
    </List>)");
    EXPECT_TRUE(deferred.run(owner, true));
    EXPECT_FALSE(scene.flags().hasFlag("a"));
    EXPECT_FALSE(scene.flags().hasFlag("b"));
    scene.flags().setFlags("go");
    scene.runDeferred();
    EXPECT_TRUE(scene.flags().hasFlag("a"));
    EXPECT_TRUE(scene.flags().hasFlag("b"));

    // Without allow-defer the same list runs at once.
    scene.flags().clearFlags("a,b");
    EXPECT_TRUE(deferred.run(owner, false));
    EXPECT_TRUE(scene.flags().hasFlag("a"));

    // A deferred second action has no effect.
    ispy::ActionList second = loadList(owner, R"(<List>
        <Action name="changeflag" set="c"/>
        <Action name="changeflag" defer="1" set="d"/>
    </List>)");
    EXPECT_TRUE(second.run(owner, true));
    EXPECT_TRUE(scene.flags().hasFlag("c"));
    EXPECT_TRUE(scene.flags().hasFlag("d"));
}

TEST(ActionList, ADeferredListWhoseFirstActionIsSpentIsStillQueued) {
    ispy::registerSceneKeys();
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    ispy::ActionList list = loadList(owner, R"(<List>
        <Action name="changeflag" defer="1" once="1" invert="spent"/>
        <Action name="changeflag" invert="ran"/>
    </List>)");
    list[0]->Active = false;
    // Queued without testing Active; when it runs the spent action is skipped.
    EXPECT_TRUE(list.run(owner, true));
    EXPECT_FALSE(scene.flags().hasFlag("ran"));
    scene.runDeferred();
    EXPECT_FALSE(scene.flags().hasFlag("spent"));
    EXPECT_TRUE(scene.flags().hasFlag("ran"));

    // A deferred list without a level has no queue: nothing runs.
    ispy::Object loose;
    ispy::ActionList orphan = loadList(&loose, R"(<List><Action defer="1" once="1"/></List>)");
    EXPECT_FALSE(orphan.run(&loose, true));
    EXPECT_TRUE(orphan[0]->Active);
    EXPECT_FALSE(orphan.run(nullptr, true));
}

TEST(Action, TargetLookupExpandsAndFindsByExactName) {
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    ispy::Object* door = scene.add("door");
    scene.flags().setVariable("chosen", "door");

    ispy::Action action;
    action.mOwner = owner;
    EXPECT_EQ(action.getTarget(), owner);
    action.mTarget = "{chosen}";
    EXPECT_EQ(action.getTarget(), door);
    action.mTarget = "door";
    EXPECT_EQ(action.getTarget(), door);
    action.mTarget = "Door";
    EXPECT_EQ(action.getTarget(), nullptr);
    action.mTarget = "{nothing}";
    EXPECT_EQ(action.getTarget(), nullptr);
    EXPECT_EQ(action.expandText("x{chosen}"), "xdoor");
    EXPECT_EQ(action.expandText("'quoted'"), "'quoted'"); // no "{": unchanged

    // A named target of an action without owner, or whose owner has no level, is not found.
    ispy::Object loose;
    action.mOwner = &loose;
    action.mTarget = "door";
    EXPECT_EQ(action.getTarget(), nullptr);
    EXPECT_EQ(action.expandText("{chosen}"), "{chosen}");
    action.mOwner = nullptr;
    EXPECT_EQ(action.getTarget(), nullptr);
    action.mTarget.clear();
    EXPECT_EQ(action.getTarget(), nullptr);
}

TEST(Action, BaseExecutionPlaysOrStopsThroughTheApplicationAndRunsOnce) {
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    // Without an application nothing plays and nothing fails.
    makeAction(R"(<Action sound="s"/>)", owner)->execute();

    platform_test::TempFolder folder;
    platform_test::ScopedCurrentFolder inFolder(folder.Path());
    AppWiring wiring;
    BaseApp app("", wiring);
    auto sounds = std::make_unique<scene_test::RecordingSounds>();
    scene_test::RecordingSounds* calls = sounds.get();
    app.sfxSystem = std::move(sounds);

    makeAction(R"(<Action sound="door_open"/>)", owner)->execute();
    makeAction(R"(<Action sound="door_open" soundAction="stop"/>)", owner)->execute();
    makeAction(R"(<Action sound="door_open" soundAction="pause"/>)", owner)->execute();
    makeAction(R"(<Action soundAction="stop"/>)", owner)->execute();
    EXPECT_EQ(calls->mCalls,
              (std::vector<std::string>{"play door_open", "stop door_open", "play door_open"}));

    auto once = makeAction(R"(<Action once="1"/>)", owner);
    once->execute();
    EXPECT_FALSE(once->Active);
    once->reset();
    EXPECT_TRUE(once->Active);
    auto notOnce = makeAction(R"(<Action once="true"/>)", owner);
    notOnce->execute();
    EXPECT_TRUE(notOnce->Active);
}

// Runs the owner's list again from inside the list: a script that calls itself.
class RecursiveAction : public ispy::Action {
public:
    explicit RecursiveAction(ispy::ActionList& list, int& runs) : mList(list), mRuns(runs) {}
    void execute() override {
        ++mRuns;
        mList.run(mOwner, false);
    }
    ispy::ActionList& mList;
    int& mRuns;
};

TEST(ActionList, ASelfCallingScriptStopsAtTheNestingBound) {
    ScriptScene scene;
    ispy::Object* owner = scene.add("owner");
    ispy::ActionList list;
    int runs = 0;
    auto action = std::make_unique<RecursiveAction>(list, runs);
    action->mOwner = owner;
    list.add(std::move(action));

    EXPECT_TRUE(list.run(owner, false));
    EXPECT_EQ(runs, ispy::ActionList::kMaxRunDepth);
    // The bound is per nesting, not per process: a new outermost run goes as deep again.
    runs = 0;
    EXPECT_TRUE(list.run(owner, true));
    EXPECT_EQ(runs, ispy::ActionList::kMaxRunDepth);
}

} // namespace
