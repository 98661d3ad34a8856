// The interface, story and level-end actions: the scene's and the game's "message", help,
// dialogs and tutorial events, the journal, FinishLevel and SetTotalTasksCount, on a game
// application object in a private folder with recording boards and scene interfaces.

#include "tests/scene/action_fixture.h"
#include "tests/scene/recording_help_board.h"
#include "tests/scene/recording_scene_interface.h"

#include "scene/game_interface_hooks.h"
#include "scene/interface_actions.h"
#include "scene/scene_keys.h"

#include "game/app_wiring.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "game/tutorial_events.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using scene_test::makeAction;
using scene_test::ScriptScene;
using Calls = std::vector<std::string>;

// The game's scene interface as these actions see it: the small-hint shower and the task
// counter, recorded.
class GameSceneInterface : public ispy::RecordingSceneInterface, public SmallHintHost, public TaskTotalHost {
public:
    // Packs a whole request into one line, so a test compares every field with a single string.
    // The formatted part must fit 256 bytes, because snprintf cuts off what is longer; the text is
    // appended afterwards and can have any length.
    void showSmallHint(const SmallHintRequest& r) override {
        char line[256];
        std::snprintf(line, sizeof line,
                      "smallHint flags=%d kind=%s target=%s time=%g pos=%d,%d maxWidth=%d text=", r.flags,
                      r.kind.c_str(), nameOf(r.target).c_str(), static_cast<double>(r.time), r.x, r.y,
                      r.maxWidth);
        record(line + r.text);
    }
    void hideSmallHint() override { record("hideSmallHint"); }
    void setTotalTasksCount(int total) override { record("setTotalTasksCount " + std::to_string(total)); }
};

// The game's application object, its product log kept in memory.
class ScriptApp : public TbApp {
public:
    explicit ScriptApp(AppWiring& wiring) : TbApp("", wiring) {}
    // Keeping the lines in memory lets the journal cases compare the exact log of each run.
    void LogToFile(const std::string& text) override { mLog.push_back(text); }
    Calls mLog;
};

// Each test gets its own application, scene and recorders. Actions reach the recorders by two
// routes: through the level's scene interface (ui) and through the application (sounds, boards,
// log).
class InterfaceActions : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ispy::registerSceneKeys();
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before Texts is constructed from it below.
        std::ofstream("texts.xml") << R"(<text id="hello" value="Hello there"/>)";
        // The wiring has no message action yet, so building this application leaves the scene's
        // own "message" key in place.
        app = std::make_unique<ScriptApp>(wiring);
        app->texts = std::make_unique<Texts>("texts.xml");
        auto recordingSounds = std::make_unique<scene_test::RecordingSounds>();
        // The plain pointer is taken before the move because the application owns the recorder
        // from then on. It is valid only until TearDown resets the application.
        sounds = recordingSounds.get();
        app->sfxSystem = std::move(recordingSounds);
        owner = scene.add("owner");
        scene.level.setSceneInterface(&ui);
        ui.setCurrentLevel(&scene.level);
    }
    void TearDown() override {
        // Tests point these two at boards on their own stack, which are gone by now. Both are
        // cleared before the application is destroyed, so its teardown cannot follow them.
        app->keptBoard = nullptr;
        app->currentWidget = nullptr;
        app.reset();
        HeadlessAppTest::TearDown();
    }
    // Builds the action from `xml` as a once-action and executes it; true when the base
    // execution ran.
    bool run(std::string xml) {
        // The attribute goes in at the first space, so <Action name="x"/> becomes <Action once="1"
        // name="x"/>. The xml must contain a space: without one find gives npos and insert throws.
        xml.insert(xml.find(' '), " once=\"1\"");
        auto action = makeAction(xml, owner);
        action->execute();
        // A once-action goes inactive when its base execution runs, so Active still being set
        // means the action skipped the base.
        return !action->Active;
    }
    // Hands over the recorded calls and leaves the list empty, so the next check sees only what
    // came after this one.
    Calls takeCalls() { return std::exchange(ui.mCalls, {}); }
    // Replaces the whole profile list, so pointers from an earlier call must not be used again.
    // Both journal values start equal, and the cases expect them to stay equal.
    GameProfile* addActiveProfile(float journal) {
        app->profiles = std::make_unique<GameProfiles>();
        GameProfile* profile = app->profiles->addProfile("Ann");
        app->profiles->setActive(profile);
        profile->journalValue = journal;
        profile->journalShowValue = journal;
        return profile;
    }

    AppWiring wiring;
    std::unique_ptr<ScriptApp> app;
    scene_test::RecordingSounds* sounds = nullptr;
    ScriptScene scene;
    GameSceneInterface ui;
    ispy::Object* owner = nullptr;
};

TEST_F(InterfaceActions, MessageIsTheScenesUntilTheGameReplacesIt) {
    scene.add("door");
    EXPECT_TRUE(run(R"(<Action name="message" message=":lvl:door_text"/>)"));
    EXPECT_TRUE(run(R"(<Action name="message" message="m" target="door"/>)"));
    // A target that names no object does not cancel the message: it is still shown, recorded with
    // (none) just as if no target had been given.
    EXPECT_TRUE(run(R"(<Action name="message" message="m" target="ghost"/>)"));
    EXPECT_EQ(takeCalls(),
              (Calls{"showMessage (none) :lvl:door_text", "showMessage door m", "showMessage (none) m"}));

    // The game's constructor replaces the key: both spellings build the game's message then.
    wiring.messageAction = [] { return std::unique_ptr<ispy::Action>(new TbMessageAction); };
    // A second application is needed because the key is replaced during construction, and the
    // fixture's own was built before messageAction was set.
    ScriptApp game(wiring);
    for (const char* key : {"message", "Message", "MESSAGE"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(dynamic_cast<TbMessageAction*>(ispy::createAction(key, owner, XmlNode()).get()), nullptr);
    }
    // Registering again puts the scene's creator back under "message", so the replacement does not
    // outlast this test.
    ispy::registerSceneKeys();
    EXPECT_EQ(dynamic_cast<TbMessageAction*>(ispy::createAction("message", owner, XmlNode()).get()), nullptr);
}

struct MessageCase {
    const char* name;
    const char* xml;
    Calls calls;
};

// In these cases flags is 4 when there is a target object, 0 when the named target is not found,
// and 15 when a tooltip also brings time, position and size. Only the first number of bblSize is
// used: "30;40" gives maxWidth 30.
TEST_F(InterfaceActions, TbMessageFillsTheSmallHintRequest) {
    scene.add("{door}"); // found only by a lookup that expands nothing
    scene.add("door");
    // With this variable an expanding lookup would turn "{door}" into "owner". The expected
    // target={door} therefore proves that the name is used exactly as written.
    scene.flags().setVariable("door", "owner");
    const std::vector<MessageCase> cases = {
        {"plain: the owner, the text",
         R"(<Action message="hello"/>)",
         {"smallHint flags=4 kind= target=owner time=0 pos=0,0 maxWidth=0 text=Hello there"}},
        {"tooltip with time, position and size",
         R"(<Action message="hello" msgType="tooltip" time="2.5" bblPos="10,20" bblSize="30;40"/>)",
         {"smallHint flags=15 kind=tooltip target=owner time=2.5 pos=10,20 maxWidth=30 text=Hello there"}},
        {"bubble counts as empty; no bubble read",
         R"(<Action message="hello" msgType="bubble" bblPos="10,20" bblSize="1,2"/>)",
         {"smallHint flags=4 kind= target=owner time=0 pos=0,0 maxWidth=0 text=Hello there"}},
        {"smallhint ignores the position",
         R"(<Action message="hello" msgType="smallhint" bblPos="10,20"/>)",
         {"smallHint flags=4 kind=smallhint target=owner time=0 pos=0,0 maxWidth=0 text=Hello there"}},
        {"target as written",
         R"(<Action message="hello" target="{door}"/>)",
         {"smallHint flags=4 kind= target={door} time=0 pos=0,0 maxWidth=0 text=Hello there"}},
        {"missing target: no object",
         R"(<Action message="nope" target="ghost"/>)",
         {"smallHint flags=0 kind= target=(none) time=0 pos=0,0 maxWidth=0 text=Undefined text: nope"}},
        {"hide shows nothing", R"(<Action message="hello" hide="1"/>)", {"hideSmallHint"}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly rather than through the key, which still creates the scene's message
        // here. That is why the owner and the once mark are set by hand.
        TbMessageAction action;
        action.mOwner = owner;
        XmlDocument document;
        action.load(scene_test::parseElement(document, c.xml));
        action.mOnce = true;
        action.execute();
        EXPECT_FALSE(action.Active);
        EXPECT_EQ(takeCalls(), c.calls);
    }
}

TEST_F(InterfaceActions, TbMessageWithoutTheGamesInterfaceOrOwnerOnlyRunsTheBase) {
    ispy::RecordingSceneInterface plain; // a mini-game's interface: no small-hint shower
    scene.level.setSceneInterface(&plain);
    TbMessageAction action;
    action.mOwner = owner;
    action.mMessage = "hello";
    action.mOnce = true;
    action.execute();
    EXPECT_FALSE(action.Active);
    // The action must notice that this interface cannot show small hints and leave it alone; it
    // does not fall back to the scene's showMessage.
    EXPECT_TRUE(plain.mCalls.empty());

    // No owner is set. The sound belongs to the base execution, so hearing "bell" shows that the
    // base ran although there was nobody to show a hint for.
    TbMessageAction ownerless;
    ownerless.mOnce = true;
    ownerless.mSound = "bell";
    ownerless.execute();
    EXPECT_FALSE(ownerless.Active);
    EXPECT_EQ(sounds->mCalls, Calls{"play bell"});
}

TEST_F(InterfaceActions, TutorialDialogStartsHelpOrDialogOrPostsAnEvent) {
    scene_test::RecordingHelpBoard board;
    app->currentWidget = &board;
    scene.flags().setVariable("who", "Ann");
    // The queue is reached through a global function, so events left by earlier tests are dropped
    // before anything is counted.
    getTutorialEventQueue().clear();

    // The "force:" prefix is cut from the name and becomes the 1 passed to showHelp; without it
    // the value is 0. A tutorial also takes precedence over a dialog: "d" is never started.
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" tutorial="force:intro" dialog="d"/>)"));
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" tutorial="intro"/>)"));
    // A dialog in turn takes precedence over custom_msg, so no event is posted and the queue is
    // still empty below.
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" dialog="captain" custom_msg="3"/>)"));
    EXPECT_EQ(board.mCalls, (Calls{"showHelp intro 1", "showHelp intro 0", "startCharDialogNamed captain"}));
    EXPECT_EQ(getTutorialEventQueue().count(), 0u);

    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" custom_msg="7"/>)"));
    // Variables in msg_param are expanded before posting, so {who} arrives as Ann. Without
    // msg_param, as in the event before, the payload stays null.
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" custom_msg="8" msg_param="hi {who}"/>)"));
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" msg_param="unread"/>)")); // nothing to do
    // This refers to the queue's own list, so its elements must not be read after the update below
    // has emptied it.
    const std::vector<TutorialEvent>& events = getTutorialEventQueue().pending();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 7);
    EXPECT_EQ(events[0].payload, nullptr);
    EXPECT_EQ(events[1].id, 8);
    ASSERT_NE(events[1].payload, nullptr);
    EXPECT_EQ(events[1].payload->text(), "hi Ann");

    // The application's update delivers and then drops them.
    app->UpdateFrames();
    EXPECT_EQ(getTutorialEventQueue().count(), 0u);

    // Without a board help and dialogs do nothing.
    app->currentWidget = nullptr;
    EXPECT_TRUE(run(R"(<Action name="tutorialdialog" tutorial="intro"/>)"));
    // Still the three calls from the start of the test, although the action itself ran.
    EXPECT_EQ(board.mCalls.size(), 3u);
}

struct JournalCase {
    const char* name;
    float before;
    const char* xml;
    float after;
    Calls log;
    bool shown; // the journal-shown mark afterwards (set before each case)
};

// A level applies if it is above the current value or within 0.01 of it: 3 replaces 3.005 but not
// 3.5. A sub_level is added to the whole chapter and only raises the value: 3.2 with 0.5 becomes
// 3.5, while 3.7 stays. When both are given the level goes first, so 1.0 becomes 2 and then 2.25.
TEST_F(InterfaceActions, JournalAdvancesTheProfileAndOpensOrClearsTheMark) {
    GameProfile* profile = addActiveProfile(0.0f);
    const std::vector<JournalCase> cases = {
        {"level rises", 2.0f, R"(<Action name="journal" level="3"/>)", 3.0f, {}, false},
        {"level 3 at 3.5: no change, mark cleared",
         3.5f,
         R"(<Action name="journal" level="3"/>)",
         3.5f,
         {},
         false},
        {"level within 0.01 still sets", 3.005f, R"(<Action name="journal" level="3"/>)", 3.0f, {}, false},
        {"sub_level inside the chapter",
         3.2f,
         R"(<Action name="journal" sub_level="0.5"/>)",
         3.5f,
         {},
         false},
        {"sub_level below: no change", 3.7f, R"(<Action name="journal" sub_level="0.5"/>)", 3.7f, {}, false},
        {"level then sub_level",
         1.0f,
         R"(<Action name="journal" level="2" sub_level="0.25"/>)",
         2.25f,
         {},
         false},
        {"show opens",
         1.0f,
         R"(<Action name="journal" level="2" show="1"/>)",
         2.0f,
         {"QD: shournal shown"},
         true},
        {"nothing at all", 1.0f, R"(<Action name="journal" sound="s"/>)", 1.0f, {}, true},
        {"zero values apply nothing",
         1.0f,
         R"(<Action name="journal" level="0" sub_level="-2"/>)",
         1.0f,
         {},
         true},
    };
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.name);
        profile->journalValue = profile->journalShowValue = c.before;
        // The mark starts set, so a false afterwards means the action cleared it, while a true
        // without a log line means it was left untouched.
        app->journalShown = true;
        app->mLog.clear();
        sounds->mCalls.clear();
        EXPECT_FALSE(run(c.xml)); // never the base execution
        EXPECT_FLOAT_EQ(profile->journalValue, c.after);
        EXPECT_FLOAT_EQ(profile->journalShowValue, c.after);
        EXPECT_EQ(app->mLog, c.log);
        EXPECT_EQ(app->isJournalShown(), c.shown);
        // The opening sound is expected exactly when the log line is. The case with sound="s"
        // expects silence, because that sound would come from the base execution, which is
        // skipped.
        EXPECT_EQ(sounds->mCalls, c.log.empty() ? Calls{} : Calls{"play open_journal"});
    }
}

TEST_F(InterfaceActions, FinishLevelAsksOnlyAKeptBoardThatCanFinish) {
    scene_test::RecordingFinishableBoard finishable;
    scene_test::RecordingHelpBoard other;
    EXPECT_TRUE(run(R"(<Action name="FinishLevel"/>)")); // no kept board
    app->keptBoard = &other;
    EXPECT_TRUE(run(R"(<Action name="FinishLevel"/>)"));
    // This board has no way to finish a level, so it must not be called at all; the action still
    // completes its base execution.
    EXPECT_TRUE(other.mCalls.empty());
    app->keptBoard = &finishable;
    EXPECT_TRUE(run(R"(<Action name="FinishLevel"/>)"));
    EXPECT_EQ(finishable.mCalls, Calls{"tryFinishLevel"});
}

TEST_F(InterfaceActions, SetTotalTasksCountAndSetGoal) {
    EXPECT_TRUE(run(R"(<Action name="SetTotalTasksCount" taskCount="12" sound="s"/>)"));
    EXPECT_TRUE(run(R"(<Action name="SetTotalTasksCount" sound="s"/>)")); // only the sound
    EXPECT_TRUE(run(R"(<Action name="SetGoal" goal="x" count="3" sound="s"/>)"));
    // Three runs leave one call: a missing taskCount does not reset the total to 0, and SetGoal
    // tells the interface nothing.
    EXPECT_EQ(takeCalls(), Calls{"setTotalTasksCount 12"});
    EXPECT_EQ(sounds->mCalls, (Calls{"play s", "play s", "play s"}));

    // An interface without a task counter is passed over quietly, and the base execution still
    // runs.
    ispy::RecordingSceneInterface plain;
    scene.level.setSceneInterface(&plain);
    EXPECT_TRUE(run(R"(<Action name="SetTotalTasksCount" taskCount="12"/>)"));
    EXPECT_TRUE(plain.mCalls.empty());
}

} // namespace
