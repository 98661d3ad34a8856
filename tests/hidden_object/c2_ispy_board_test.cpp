// The game's hidden-object board on the headless game application, with a small scene and
// interface written by the test: its level settings, the interface it builds, the HUD buttons,
// the end of the scene (next part, continue, unlocked-stuff button, skip in recharge mode), the
// skip button's recharge, the hint key, message bubbles closed by a click, the penalties'
// life and the wrong-click penalty selection. Time is the board's own: Update is one tick
// (0.01 s) and UpdateF(1) one tick of interface time; the scene interface's clock and the
// calendar follow the test's stepped clock.

#include "hidden_object/c2_ispy_board.h"

#include "boards/app_cursor_service.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/cursor_container.h"
#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_log.h"
#include "game/board_creators.h"
#include "game/creator_registry.h"
#include "game/level_factory.h"
#include "game/level_record.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/interface.h"
#include "hidden_object/penalties.h"
#include "hidden_object/task_shower.h"
#include "hidden_object/tb_interfaces.h"
#include "platform/clock.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using board_test::BoardTest;
using board_test::calls;

// Two objects of one task and a box with nothing to find.
constexpr const char* kLayout = R"(<Layer name="coin1" class="rect" rect="100,100,40,40"/>
<Layer name="coin2" class="rect" rect="200,100,40,40"/>
<Layer name="box" class="rect" rect="300,300,60,60"/>)";
// Both coins name the same task, so "coins" is done after two finds, while the box has no Clicker
// and belongs to no task. The string has no enclosing root, which lets load() append a test's
// extra elements to it. The two action lists leave the flags "started" and "finished" on the level
// as traces that they ran.
constexpr const char* kObjects =
    R"(<Object name="coin1"><Layer name="coin1" active="1"/><Clicker task_name="coins"/></Object>
<Object name="coin2"><Layer name="coin2" active="1"/><Clicker task_name="coins"/></Object>
<Object name="box"><Layer name="box" active="1"/></Object>
<FinishActions><Action name="changeflag" set="finished"/></FinishActions>
<StartActions><Action name="changeflag" set="started"/></StartActions>)";

// The interface: the task panel, the message band, a hint button (id 23), the skip button
// (own recharge 60 s), the continue button, the close-sublocation button and the menu button.
constexpr const char* kInterface = R"(<Tasks x="772" y="236" w="240" h="300">
    <Button x="64" y="2">
        <Images normal="interface/kit/tab_normal" down="interface/kit/tab_down"/>
        <Rect x="64" y="2" w="112" h="32"/>
    </Button>
    <Elements x="20" y="44" w="200" h="212" padding="6" max_elemets="5"/>
    <Font path="fonts/Windsor15.txt"/>
</Tasks>
<SmallHints time="5" hide_time="3.75" font="fonts/Windsor15.txt"/>
<HintButton hint_type="ShowObject" id="23" x="912" y="670" time="30">
    <Normal path="interface/tb_ispy/hint/button.png"/>
</HintButton>
<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
    <Progress background="interface/tb_ispy/skip/bg.png" progress="interface/tb_ispy/skip/progress.png"
              foreground="interface/tb_ispy/skip/fg.png" x="4" y="4" time="60"/>
</SkipButton>
<ContinueButton id="121" x="804" y="674">
    <path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>
</ContinueButton>
<Button id="13" x="964" y="176"><Normal path="interface/tb_ispy/buttons/close.png"/></Button>
<Button id="10" x="964" y="8"><Normal path="interface/tb_ispy/buttons/menu.png"/></Button>
<CellPhone x="16" y="556" w="120" h="200"/>
)";

// The story and board document: a help sequence for the help button.
constexpr const char* kStory = R"(<Help><Sequence name="help_main"/></Help>)";

// A game tutorial that records what the board tells it.
class FakeGameTutorial : public tb::TbTutorialInterface {
public:
    // Writes to the shared call log rather than to a member, so the entry can be read in order
    // with the board's own calls.
    void loadFromXml(const XmlNode& element) override {
        calls().push_back(std::string("tutorial load ") + element.getString("name"));
    }
    // Keeps just whether a panel was given. The panel belongs to the board, so no pointer to it is
    // stored here.
    void setTaskList(tb_ispy::TaskShower* panel) override { hasPanel = panel != nullptr; }
    void setBoard(BaseBoard* b) override { board = b; }
    // The two constant answers keep the fake passive: it claims neither a running tutorial nor a
    // pending hint, so the board plays as usual around it.
    [[nodiscard]] bool isRunning() const override { return false; }
    // Sums the time it is given, so a test can compare the total with the time played: 50 ticks of
    // 0.01 s should give about 0.5.
    void update(float seconds) override { updated += seconds; }
    [[nodiscard]] bool isWaitingForHint() const override { return false; }
    void onHintRequested() override {}
    // Keeps the id alone, in order of arrival. Comparing the whole vector therefore checks which
    // messages were passed on, their order and that none came twice.
    void onMessage(Messaging::Message& message) override { messages.push_back(message.mId); }

    bool hasPanel = false;
    // Not owned. The board owns the tutorial, so this pointer goes the other way and must not be
    // used after the board is gone.
    BaseBoard* board = nullptr;
    float updated = 0;
    std::vector<int> messages;
};

// The board with what the tests look at: the level end and the hint requests are recorded.
class TestISpyBoard : public C2ISpyBoard {
public:
    using C2ISpyBoard::C2ISpyBoard;
    // Does not call the base method, so the level is not really left. The board stays usable
    // afterwards and a second, unwanted call would show in the log.
    void finishLevel() override { calls().push_back("finish level"); }
    void onLevelCompleted() override { calls().push_back("completed"); }
    // Replaces the real hint with a log entry. The float is cut to an integer for the text, so a
    // request with 0.0 and a restart reads "use hint ShowObject 0 restart".
    int useHint(const std::string& kind, float unused, bool restart) override {
        calls().push_back("use hint " + kind + " " + std::to_string(static_cast<int>(unused)) +
                          (restart ? " restart" : ""));
        return 0;
    }
    void onHintButtonUsed(const std::string& name) override { calls().push_back("hint button " + name); }
    // The hook runs before the base method, so it sees the level exactly as it is when the dialog
    // is about to start. The dialog then starts normally.
    void startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) override {
        if (onCharDialog) onCharDialog();
        C2ISpyBoard::startCharDialog(index, handler, mode);
    }
    void setPenaltyKind(int kind) { mCurrentPenaltyKind = kind; }
    // Has to be called between construction and loadLevel(), since the graph is read during
    // loading. That is why the graph test builds its board by hand instead of through load().
    void setGraphEnabled(bool on) { mGraphEnabled = on; }
    void setPetViewOpen(bool open) { mPetViewOpen = open; }
    // Writes the value that onFinishEffectDone() compares with the profile's journal value.
    void setJournalTarget(float value) { mJournalProgress = value; }

    // Runs as a character dialog is about to start.
    std::function<void()> onCharDialog;
};

// Each test gets a sandbox with the same scene, interface and story files and builds its board
// with load(). The fixture owns the board while the widget manager and the application hold plain
// pointers to it, so removeBoard() must detach it before it is destroyed. Tests that need other
// files overwrite them before the board is loaded.
class C2ISpyBoardTest : public BoardTest {
protected:
    // The base set-up comes first because it provides the application and the sandbox that the
    // later steps write to.
    void SetUp() override {
        BoardTest::SetUp();
        ispy::registerSceneKeys();
        // The headless window is not the active one; the interface runs only in an active one.
        mApp->mActive = true;
        // A copy of the whole set of seams. Tests replace single entries with lambdas that capture
        // their own locals, and these must not outlast the test.
        mSavedSeams = c2ISpyBoardSeams();
        writeFile("hall.xml", kLayout);
        writeFile("hall_iface.xml", kInterface);
        writeFile("hall_story.xml", kStory);
        // Two levels on the same scene file. "Part1" has a next part and "Hall" has none, so the
        // name of the current level alone decides how the end of the scene goes.
        writeFile("levels_test.xml", R"(<Level name="Hall" type="C2ISpy" xml_cfg_path="hall.xml"/>
<Level name="Part1" type="C2ISpy" xml_cfg_path="hall.xml" next_part="Part2"/>)");
        mApp->levelFactory = std::make_unique<LevelFactory>(nullptr, "levels_test.xml");
        // The default for tests that do not care about parts. A test that wants "Part1" must
        // change it before calling load().
        mApp->currentLevelName = "Hall";
    }
    // The order matters: the board goes first, while the seams it may call during removal are
    // still the test's, then the saved seams return, and the base takes the application down last.
    void TearDown() override {
        removeBoard();
        deleteQueued();
        c2ISpyBoardSeams() = mSavedSeams;
        BoardTest::TearDown();
    }

    // The board on the hall scene with `meta` added to its objects, current in the application
    // and, with `add`, in its widget manager (which starts the gameplay: there is no dialog).
    TestISpyBoard& load(const std::string& meta = "", bool add = true, const std::string& type = "C2ISpy",
                        const std::string& story = "hall_story.xml") {
        // loadLevel() is given just "hall.xml"; the objects and settings come from the "_meta"
        // file beside it. It is rewritten on each call, so one test can load several different
        // boards.
        writeFile("hall_meta.xml", std::string(kObjects) + meta);
        // The story file is passed twice, as the second and fourth arguments. Building the board
        // does not load the scene; that waits for loadLevel().
        board = std::make_unique<TestISpyBoard>(mApp.get(), story, std::string(), story, "Hall");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel(type, "hall.xml", "hall_iface.xml");
        // The cast gives null when the story has no help sequence, as with the documents that hold
        // just dialogs, hence the check below. The role becomes the first word of the fake's log
        // entries, such as "help 0".
        lastHelp = dynamic_cast<board_test::FakeTutorial*>(board->help());
        if (lastHelp != nullptr) lastHelp->role = "help";
        // Set before the board joins the widget manager, because joining starts the gameplay, and
        // that code should already find the board as the application's current widget.
        mApp->currentWidget = board.get();
        if (add) mApp->GetWidgetManager()->AddWidget(board.get());
        (void)takeCalls();
        // The calls recorded while loading and starting have been dropped, so a test that reads
        // the log sees just the results of its own actions.
        return *board;
    }
    // May be called more than once, and TearDown() calls it after tests that already did. It copes
    // with no board, with a board that was never added and with one the test has taken out of the
    // manager itself.
    void removeBoard() {
        // A board that is in no manager has a null mWidgetManager, so boards loaded with `add`
        // false skip the removal.
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
    }
    // Seconds of play: the board's ticks, the interface's and the skip button's recharge.
    void play(float seconds) {
        // Adding 0.5 rounds to the nearest tick. Without it a product such as 57.99999 would be
        // cut to 57 and lose a tick; 19.5 s gives 1950.5, cut to 1950.
        const int ticks = static_cast<int>(seconds * 100.0f + 0.5f);
        for (int i = 0; i < ticks; ++i) {
            // The clock moves first, so that whatever the board updates in this tick reads the new
            // time. One tick is 10 ms on the clock and 0.01 s of play.
            kit_test::AdvanceClock(10);
            board->Update();
            board->UpdateF(1.0f);
            // This loop does not run the widget manager, so the skip button gets no update through
            // it and its recharge has to be driven by hand. The button is asked for on each tick
            // because a board may have none.
            if (RechargeSkipButton* skip = board->skipButton()) skip->UpdateF(1.0f);
        }
    }
    // Needs a loaded board whose scene interface is a CTbBaseInterface. The result of the cast is
    // used without a check.
    CTbBaseInterface& scene() { return *dynamic_cast<CTbBaseInterface*>(board->getInterface()); }
    // A wrong click after `ms` milliseconds of the scene's clock.
    void wrongClickAfter(std::uint32_t ms) {
        // The clock must move before the update and the update must come before the click:
        // update(0) lets the scene take in the new time, and the click is then measured against
        // it. The point (500, 400) lies outside both coins and the box. The call goes straight to
        // the scene, past the board's mouse handling.
        kit_test::AdvanceClock(ms);
        scene().update(0.0f);
        scene().clickedNothing(500, 400, false);
    }
    // "./globals.xml" of the sandbox with another wrong-click limit.
    void setClickLimit(int limit) {
        // Must run before load(), since the new board takes its limit from this file.
        std::string globals = readFile("globals.xml");
        const std::size_t at = globals.find("<Penalties maxClicks=\"");
        ASSERT_NE(at, std::string::npos);
        // The "/>" itself is not part of the replaced text. `<Penalties maxClicks="3"/>` with
        // limit 2 becomes `<Penalties maxClicks="2"/>`; other attributes of the element, if there
        // were some, would be dropped.
        const std::size_t end = globals.find("/>", at);
        globals.replace(at, end - at, "<Penalties maxClicks=\"" + std::to_string(limit) + "\"");
        writeFile("globals.xml", globals);
    }
    // A file that does not exist gives an empty string rather than a failure. The log test relies
    // on this when nothing was written.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The statistic may be missing from the map until a penalty was given, so a missing entry
    // counts as 0.
    int penaltyCount() {
        const auto& params = board->stats().params;
        const auto found = params.find(BaseBoard::kStatPenaltyCount);
        return found != params.end() ? found->second.value : 0;
    }

    // Owned here, not by the widget manager. Replace it only after removeBoard(), or the manager
    // keeps a pointer to a deleted board.
    std::unique_ptr<TestISpyBoard> board;
    C2ISpyBoardSeams mSavedSeams;
};

// --- construction and level settings ---------------------------------------------------------------------

TEST_F(C2ISpyBoardTest, ConstructionSetsThePenaltiesAndTheBoardRules) {
    // Not added to the widget manager: the values are checked as construction and loading left
    // them, before the start of the gameplay can change them.
    TestISpyBoard& b = load("", false);
    EXPECT_EQ(b.boardLevelName(), "Hall");
    ASSERT_NE(b.blackScreen(), nullptr);
    EXPECT_FLOAT_EQ(b.blackScreen()->mMaxDarkness, 100.0f);
    EXPECT_FLOAT_EQ(b.blackScreen()->mFadeRate, 5.0f);
    EXPECT_FLOAT_EQ(b.blackScreen()->mDrawThreshold, 50.0f);
    EXPECT_FLOAT_EQ(b.blackScreen()->mBlockThreshold, 50.0f);
    EXPECT_FLOAT_EQ(b.blackScreen()->mStep, 20.0f);
    ASSERT_NE(b.slowCursor(), nullptr);
    EXPECT_FLOAT_EQ(b.slowCursor()->mDuration, 8.0f);
    EXPECT_EQ(b.currentPenaltyKind(), 0);
    EXPECT_FLOAT_EQ(b.otherLocationRechargeTime(), 5.0f);
    EXPECT_TRUE(b.mWantsFocus);
    EXPECT_FLOAT_EQ(b.tutorialDelay(), 0.0f);
    EXPECT_EQ(b.gameTutorial(), nullptr);
    // No "ISpyLevelGraph": no graph, and (no sublocations) nothing logged about it.
    EXPECT_EQ(b.locationGraph(), nullptr);
    // The cast converts the board's address to its InGameInterface part, so both sides are
    // pointers of the same type and the comparison is one of identity.
    EXPECT_EQ(b.inGameInterface(), static_cast<InGameInterface*>(&b));
    EXPECT_EQ(b.getBoard(), &b);
}

TEST_F(C2ISpyBoardTest, TheLevelTypeChoosesTheSceneInterface) {
    load("", false, "C2ISpy");
    EXPECT_NE(dynamic_cast<CTbIspyInterface*>(board->getInterface()), nullptr);
    EXPECT_EQ(dynamic_cast<C2InterfaceSpot*>(board->getInterface()), nullptr);
    // load() assigns a new board to the pointer, which would build the second board while the
    // first still exists. Removing the first one keeps the two apart.
    removeBoard();
    load("", false, "C2ISpy_Spot_Garden");
    EXPECT_NE(dynamic_cast<C2InterfaceSpot*>(board->getInterface()), nullptr);
}

TEST_F(C2ISpyBoardTest, LevelSettingsWithoutMetaElementsKeepTheDefaults) {
    TestISpyBoard& b = load("", false);
    EXPECT_FALSE(b.isRechargeMode());
    EXPECT_FLOAT_EQ(b.skipRechargeTime(), 0.0f);
    EXPECT_TRUE(b.objectBlinks());
    EXPECT_EQ(b.actionsBeforeStartDialog(), nullptr);
    EXPECT_TRUE(b.unlockedStuffCondition().empty());
    EXPECT_TRUE(b.alwaysHelpIds().empty());
    EXPECT_TRUE(b.taskHints().getTasks().empty());
    EXPECT_EQ(b.taskPanel()->tasksAddMode, 0);
    // The interface's continue button sets the continue flag; no "Recharge" leaves it.
    EXPECT_TRUE(b.continueFlag);
    // The cursor throw of a penalty.
    EXPECT_FLOAT_EQ(b.cursorThrow().minTurns, 3.5f);
    EXPECT_FLOAT_EQ(b.cursorThrow().maxTurns, 4.0f);
    EXPECT_FLOAT_EQ(b.cursorThrow().duration, 1.8f);
}

TEST_F(C2ISpyBoardTest, LevelSettingsReadTheMetaDocumentAndLinkTheInterface) {
    // Each element in this document changes one default that the previous test checks. The board
    // is left out of the widget manager so that the effects of loading and of being shown can be
    // told apart further down.
    TestISpyBoard& b = load(R"(<Goal id="HARBOUR_GOAL"/>
<Recharge skip="12" continue="0"/>
<ActionsBeforeStartDialog><Action name="changeflag" set="before_dialog"/></ActionsBeforeStartDialog>
<TopSecret showCondition="[secret]"/>
<DisableObjectBlinks/>
<AlwaysHelp id="help_a"/><AlwaysHelp id="help_b"/>
<TaskShowerParams tasksAddMode="1"/>
<TaskHints><Task name="coins"><Hint type="ShowText" text="COINS_HINT"/></Task></TaskHints>)",
                            false);
    // The Goal element holds an id, and the board answers with the text stored under it.
    EXPECT_EQ(b.getGoalText(), "Find the keeper's key");
    EXPECT_TRUE(b.isRechargeMode());
    // At this point the value is merely remembered. The button still has its own 60 s below; the
    // level's time is put on it when the gameplay starts.
    EXPECT_FLOAT_EQ(b.skipRechargeTime(), 12.0f);
    EXPECT_FALSE(b.continueFlag);
    ASSERT_NE(b.actionsBeforeStartDialog(), nullptr);
    EXPECT_EQ(b.actionsBeforeStartDialog()->getClickActions().size(), 1u);
    EXPECT_EQ(b.unlockedStuffCondition(), "[secret]");
    EXPECT_FALSE(b.objectBlinks());
    EXPECT_EQ(b.alwaysHelpIds(), (std::vector<std::string>{"help_a", "help_b"}));
    // An assertion, not an expectation, because at() on the next line would throw if the task were
    // missing.
    ASSERT_EQ(b.taskHints().getTasks().count("coins"), 1u);
    EXPECT_EQ(b.taskHints().getTasks().at("coins").size(), 1u);

    // The HUD's message band went to the scene interface; the panel is the interface's task
    // list and reports picks to the board.
    ispy::Interface* scene = b.getInterface();
    // The board's own pointer is empty after the hand-over, and getShower() answers with the
    // scene's band. Code that wants the band has to go through the getter.
    EXPECT_EQ(b.mShower, nullptr);
    ASSERT_NE(scene->getMessageShower(), nullptr);
    EXPECT_EQ(b.getShower(), scene->getMessageShower());
    ASSERT_NE(b.taskPanel(), nullptr);
    EXPECT_EQ(scene->getTaskList(), b.taskPanel());
    EXPECT_EQ(b.taskPanel()->hintHandler, &b);
    EXPECT_EQ(b.taskPanel()->messageShower, scene->getMessageShower());
    EXPECT_EQ(b.taskPanel()->tasksAddMode, 1);
    EXPECT_EQ(b.taskPanel()->interfaceLink, &b.messageQueue());

    // The close button is remembered and hidden; the skip button waits disabled and frozen.
    ASSERT_NE(b.sublocationCloseButton, nullptr);
    // The remembered pointer has a more general type, so the cast is needed to read the id. It
    // shows that the button with id 13 was picked, not the menu button beside it.
    EXPECT_EQ(dynamic_cast<TbButton*>(b.sublocationCloseButton)->mId, C2ISpyBoard::kButtonCloseSublocation);
    EXPECT_FALSE(b.sublocationCloseButton->mVisible);
    ASSERT_NE(b.skipButton(), nullptr);
    EXPECT_TRUE(b.skipButton()->mDisabled);
    EXPECT_FALSE(b.skipButton()->mActive);
    EXPECT_FLOAT_EQ(b.skipButton()->getRechargeTime(), 60.0f);

    // Loading (the loading thread's part) leaves the profile alone; the board resets the
    // topics when it is shown, on the main thread.
    const std::string helpA = b.fullHelpName("help_a", nullptr);
    // The topic is marked as seen after loading, so the check before AddWidget() shows the mark
    // standing and the one after it can be explained by the showing alone.
    profile().setHelpSeen(helpA, true);
    EXPECT_TRUE(profile().isHelpSeen(helpA));
    mApp->GetWidgetManager()->AddWidget(&b);
    EXPECT_FALSE(profile().isHelpSeen(helpA));
    removeBoard();
}

TEST_F(C2ISpyBoardTest, TheLocationGraphIsLoadedAndItsGapsAreLogged) {
    // An empty `logged` means that no message about the graph may appear; otherwise the text must
    // be found in the log. `loaded` says whether the board has a graph in the end.
    struct Case {
        const char* name;
        const char* meta;
        bool graphEnabled;
        bool loaded;
        const char* logged;
    };
    constexpr const char* kCabinet = R"(<SubLocation name="cabinet"/>)";
    const Case cases[] = {
        {"no sublocations, no graph", "", true, false, ""},
        {"a sublocation, no graph", kCabinet, true, false,
         "ISpyLevelGraph for this level is not created, hints won't work PROPERLY\n"},
        // A puzzle played as a sublocation holds no hint target: no graph is needed for it.
        {"a puzzle sublocation, no graph", R"(<SubLocation name="flask" type="test_puzzle"/>)", true, false,
         ""},
        {"a graph without the sublocation",
         R"(<SubLocation name="cabinet"/><ISpyLevelGraph><Location id="[root]"/></ISpyLevelGraph>)", true,
         true, "Sublocation cabinet is not listed in ISpyGraph\n"},
        {"a graph with it",
         R"(<SubLocation name="cabinet"/><ISpyLevelGraph><Location id="[root]"/><Location id="cabinet"/></ISpyLevelGraph>)",
         true, true, ""},
        {"graph switched off",
         R"(<SubLocation name="cabinet"/><ISpyLevelGraph><Location id="[root]"/></ISpyLevelGraph>)", false,
         false, ""},
    };
    // The level creates a sublocation by its type name, so the type used by the puzzle case needs
    // a registered class before the loop starts.
    getClassRegistry().registerClass<ispy::SubLocationBase>("test_puzzle");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log for each case.
        mApp->appLog.reset();
        // The old log object is destroyed before its file is deleted, and the new one starts a new
        // file. Otherwise a message of an earlier case could satisfy or spoil a later one.
        std::remove("game.log");
        mApp->appLog = std::make_unique<AppLog>("./");
        writeFile("hall_meta.xml", std::string(kObjects) + c.meta);
        board = std::make_unique<TestISpyBoard>(mApp.get(), "hall_story.xml", std::string(), "hall_story.xml",
                                                "Hall");
        // The switch must be set before loadLevel(), which is where the graph is read and its gaps
        // are reported. In the last case this silences even the missing "cabinet".
        board->setGraphEnabled(c.graphEnabled);
        board->loadLevel("C2ISpy", "hall.xml", "hall_iface.xml");
        EXPECT_EQ(board->locationGraph() != nullptr, c.loaded);
        // The log object goes before its file is read, so that nothing it wrote is still held
        // back.
        mApp->appLog.reset();
        const std::string log = readFile("game.log");
        const std::string logged = c.logged;
        if (logged.empty()) {
            // Both names have to be looked for, as neither contains the other: one message says
            // "ISpyGraph" and the other "ISpyLevelGraph".
            EXPECT_EQ(log.find("ISpyGraph"), std::string::npos) << log;
            EXPECT_EQ(log.find("ISpyLevelGraph"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(logged), std::string::npos) << log;
        }
        removeBoard();
    }
}

TEST_F(C2ISpyBoardTest, TheStoryDocumentsTbTutorialIsLoadedAndHearsThePanelMessages) {
    // A plain pointer to the tutorial the factory makes. The board owns the object, so the pointer
    // is valid just until removeBoard().
    FakeGameTutorial* made = nullptr;
    c2ISpyBoardSeams().createTutorial = [&made] {
        auto tutorial = std::make_unique<FakeGameTutorial>();
        // Taken before the move in the return statement, after which `tutorial` is empty.
        made = tutorial.get();
        return std::unique_ptr<tb::TbTutorialInterface>(std::move(tutorial));
    };
    writeFile("hall_story_tutorial.xml", R"(<TbTutorial name="rules"/>)");
    // The board is loaded after the seam is set, since it asks for the tutorial while it reads the
    // story document.
    TestISpyBoard& b = load("", true, "C2ISpy", "hall_story_tutorial.xml");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(b.gameTutorial(), made);
    EXPECT_TRUE(made->hasPanel);
    EXPECT_EQ(made->board, &b);
    // 99 and 103 lie just outside the forwarded range. They check its ends: of the five ids sent,
    // 100, 101 and 102 arrive.
    for (int id : {99, 100, 101, 102, 103})
        b.messageQueue().dispatch(new Messaging::Message(id), true);
    EXPECT_EQ(made->messages, (std::vector<int>{100, 101, 102}));
    play(0.5f);
    EXPECT_NEAR(made->updated, 0.5f, 0.001f);

    // Without the element no tutorial is made.
    removeBoard();
    // Cleared because the first tutorial went with its board. If the factory were called again the
    // pointer would be set, so null afterwards proves that it was not.
    made = nullptr;
    load();
    EXPECT_EQ(made, nullptr);
}

TEST_F(C2ISpyBoardTest, WithThePetOnTheTutorialHearsThePetWhileTheBoardIsOnScreen) {
    FakeGameTutorial* made = nullptr;
    c2ISpyBoardSeams().createTutorial = [&made] {
        auto tutorial = std::make_unique<FakeGameTutorial>();
        made = tutorial.get();
        return std::unique_ptr<tb::TbTutorialInterface>(std::move(tutorial));
    };
    // A local that stands for the pet's queue. The board registers listeners with it, so the board
    // has to be removed before this variable goes out of scope, as happens further down.
    Messaging::MessageQueue pet;
    c2ISpyBoardSeams().petMessageQueue = [&pet] { return &pet; };
    const bool savedOff = petFeatureOff;
    // Switched on before the board is loaded, because the start of the gameplay marks the level
    // with "[no_tamagotchi]" when the feature is off. The old value is put back at the end.
    petFeatureOff = false;
    writeFile("hall_story_tutorial.xml", R"(<TbTutorial name="rules"/>)");
    TestISpyBoard& b = load("", true, "C2ISpy", "hall_story_tutorial.xml");
    EXPECT_FALSE(b.getLevel()->getFlags().hasFlag("[no_tamagotchi]"));
    ASSERT_NE(made, nullptr);
    // 302, 307 and 321 are neighbours of the three ids the tutorial listens to and must not get
    // through.
    for (int id : {302, 303, 307, 308, 320, 321})
        pet.dispatch(new Messaging::Message(id), true);
    EXPECT_EQ(made->messages, (std::vector<int>{303, 308, 320}));
    // Leaving the screen has to end the subscription. The board and the tutorial still exist here,
    // so a leftover listener would raise the count to 4.
    mApp->GetWidgetManager()->RemoveWidget(&b);
    pet.dispatch(new Messaging::Message(303), true);
    EXPECT_EQ(made->messages.size(), 3u);

    // Shut down in the game's order: the pet's seams go first, then the board. The tutorial still
    // leaves the pet data's queue, which outlives every board.
    mApp->GetWidgetManager()->AddWidget(&b);
    // Proves that the board subscribed again when it came back. Without this the final checks
    // would pass even if there had been nothing to remove.
    ASSERT_TRUE(pet.hasListeners(303));
    // From here on the board cannot ask the seam for the queue. To unsubscribe it must use what it
    // kept from the time it subscribed.
    c2ISpyBoardSeams().petMessageQueue = nullptr;
    removeBoard();
    // Each id is checked on its own, since a listener left on one of them would point to a deleted
    // tutorial.
    for (int id : {303, 308, 320})
        EXPECT_FALSE(pet.hasListeners(id)) << id;
    petFeatureOff = savedOff;
}

TEST_F(C2ISpyBoardTest, GameplayStartsTheLevelOnceAndMarksThePetOff) {
    TestISpyBoard& b = load();
    ASSERT_TRUE(b.gameplayStartDone());
    ispy::Level* level = b.getLevel();
    EXPECT_TRUE(level->getFlags().hasFlag("started"));
    // The test application runs without the pet feature.
    EXPECT_EQ(level->getFlags().hasFlag("[no_tamagotchi]"), !mApp->isPetFeatureOn());
    (void)level->getFlags().clearFlags("started");
    // The flag was cleared above, so a second run of the start actions would set it again. It
    // stays clear, which shows that a repeated call does nothing.
    b.startGameplay();
    EXPECT_FALSE(level->getFlags().hasFlag("started"));
    // The task panel's tab was selected when the board joined the screen.
    ASSERT_NE(b.taskPanel()->button(), nullptr);
    EXPECT_EQ(b.tabControl().mCurrent, b.taskPanel()->button());
}

TEST_F(C2ISpyBoardTest, ActionsBeforeTheStartDialogRunFirst) {
    // A story with a dialog, so joining the screen opens the dialog instead of going straight to
    // play.
    writeFile("hall_dialogs.xml", R"(<Characters/><Dialog><Sequence name="Opening"/></Dialog>)");
    TestISpyBoard& b = load(
        R"(<ActionsBeforeStartDialog><Action name="changeflag" set="before_dialog"/></ActionsBeforeStartDialog>)",
        false, "C2ISpy", "hall_dialogs.xml");
    // A list rather than one bool: comparing it with a single true also shows that exactly one
    // dialog was started.
    std::vector<bool> setAsTheDialogStarted;
    b.onCharDialog = [&] {
        setAsTheDialogStarted.push_back(b.getLevel()->getFlags().hasFlag("before_dialog"));
    };
    // The board is added just now because that is what starts the dialog; the hook had to be in
    // place first.
    mApp->GetWidgetManager()->AddWidget(&b);
    ASSERT_NE(lastDialogs, nullptr);
    EXPECT_EQ(lastDialogs->dialogName(lastDialogs->current), "Opening");
    EXPECT_EQ(setAsTheDialogStarted, std::vector<bool>{true});
}

TEST_F(C2ISpyBoardTest, TheFactoryBuildsTheBoardOnTheRecordsFiles) {
    // The factory creates and loads the board itself, without load(), so the test must write the
    // meta file that load() would have written.
    writeFile("hall_meta.xml", kObjects);
    LevelRecord record;
    record.name = "Hall";
    record.type = "C2ISpy";
    record.xml_cfg_path = "hall.xml";
    record.story_path = "hall_story.xml";
    // The record names the scene and the story, and the request adds the interface file. The
    // result comes back as the general board type and has to be cast.
    std::unique_ptr<BoardInterface> made = tb_ispy::createC2ISpyBoard(BoardRequest{record, "hall_iface.xml"});
    auto* built = dynamic_cast<C2ISpyBoard*>(made.get());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->boardLevelName(), "Hall");
    EXPECT_EQ(built->levelName(), "Hall");
    EXPECT_NE(dynamic_cast<CTbIspyInterface*>(built->getInterface()), nullptr);
    ASSERT_NE(built->getLevel(), nullptr);
    // Finding an object shows that the factory has loaded the scene, not merely built the board.
    EXPECT_NE(built->getLevel()->findObject("coin1"), nullptr);
    // The story file is the board's document: its help sequence is there.
    EXPECT_NE(built->help(), nullptr);
    EXPECT_NE(built->taskPanel(), nullptr);
}

TEST_F(C2ISpyBoardTest, TheFactorysBoardTakesTheElementsTaggedIspyWhateverItsLevelIsCalled) {
    writeFile("hall_meta.xml", kObjects);
    // The task panel is tagged for hidden-object boards; the phone for a mini-game level that
    // happens to share this level's name.
    std::string tagged = kInterface;
    // 7 is the length of "<Tasks " with its space, as 11 is that of "<CellPhone " below. The
    // attribute is put in right after the element's name.
    tagged.replace(tagged.find("<Tasks "), 7, "<Tasks tag=\"ispy\" ");
    tagged.replace(tagged.find("<CellPhone "), 11, "<CellPhone tag=\"Hall\" ");
    writeFile("tagged_iface.xml", tagged);
    LevelRecord record;
    record.name = "Hall";
    record.type = "C2ISpy";
    record.xml_cfg_path = "hall.xml";
    record.story_path = "hall_story.xml";
    std::unique_ptr<BoardInterface> made =
        tb_ispy::createC2ISpyBoard(BoardRequest{record, "tagged_iface.xml"});
    auto* built = dynamic_cast<C2ISpyBoard*>(made.get());
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->taskPanel(), nullptr);
    // The phone's tag equals the level's name and it is still left out, so elements are matched by
    // the kind of board and not by the level.
    EXPECT_EQ(built->cellPhone(), nullptr);
}

TEST_F(C2ISpyBoardTest, TheTasksLeftTextCountsTheTasksToDoNotTheLinesOnDisplay) {
    // One line on display, three tasks: the coins and two from Task records.
    std::string narrow = kInterface;
    const std::string five = "max_elemets=\"5\"";
    // The text is held in a string so that its size gives the number of characters to replace.
    narrow.replace(narrow.find(five), five.size(), "max_elemets=\"1\"");
    // Overwrites the interface written by SetUp(), which works because load() has not read it yet.
    writeFile("hall_iface.xml", narrow);
    TestISpyBoard& b = load(R"(<Task name="note"/><Task name="vase"/><TaskShowerParams tasksAddMode="1"/>)");
    tb_ispy::TaskShower* panel = b.taskPanel();
    ASSERT_NE(panel, nullptr);
    // One tick lets the panel put its waiting tasks on display. With room for one line, one of the
    // three is shown.
    panel->UpdateF(1.0f);
    EXPECT_EQ(panel->countTasks(true), 1);
    EXPECT_EQ(b.tasksLeftText(), "3");
    ispy::Level* level = b.getLevel();
    // The first coin leaves the task unfinished, so the call returns false and the number stays at
    // 3. The second coin completes it, the call returns true and 2 remain: "note" and "vase".
    EXPECT_FALSE(panel->objectFound("coins", level->findObject("coin1")));
    EXPECT_EQ(b.tasksLeftText(), "3");
    EXPECT_TRUE(panel->objectFound("coins", level->findObject("coin2")));
    EXPECT_EQ(b.tasksLeftText(), "2");
}

TEST_F(C2ISpyBoardTest, TheGamesInterfaceFileLoadsAndTheBoardPlaysAndDraws) {
    writeFile("hall_meta.xml", kObjects);
    // Built without load(), which would use the test's small interface. This one reads the
    // interface file the game itself uses.
    board = std::make_unique<TestISpyBoard>(mApp.get(), "hall_story.xml", std::string(), "hall_story.xml",
                                            "Hall");
    board->Resize(0, 0, 1024, 768);
    board->loadLevel("C2ISpy", "hall.xml", "interface/tb_ispy/ispy.xml");
    mApp->currentWidget = board.get();
    mApp->GetWidgetManager()->AddWidget(board.get());
    ASSERT_NE(board->taskPanel(), nullptr);
    ASSERT_NE(board->skipButton(), nullptr);
    ASSERT_NE(board->sublocationCloseButton, nullptr);
    // Both tooltip holders read the interface's tooltip file whole, the continue line's place too.
    for (tb::C2ToolTipHolder* holder : {board->tooltipHolder(), board->tooltipHolder2()}) {
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->mContinueOffset, Kit::Point(0, -6));
    }
    play(2.0f);
    // An image in memory, opaque black, stands in for the screen.
    auto screen = interface_test::makeImage(1024, 768, 0xFF000000u);
    Kit::Graphics g(screen.get());
    board->clipEnabled = true;
    // A quarter of the screen, clearly different from the full 1024 x 768, so a clip left behind
    // in the context would show as a width of 512.
    board->clipRect = Kit::Rect(0, 0, 512, 384);
    board->Draw(&g);
    board->drawOnTop(&g);
    board->drawDebugInfo(&g);
    // The clip is the board's own: the context is as it was.
    EXPECT_EQ(g.mClipRect.mWidth, 1024);
}

TEST_F(C2ISpyBoardTest, AFinishedDialogRunsItsDlgFinishedList) {
    writeFile("hall_dialogs.xml",
              R"(<Characters/><Dialog><Sequence name="Quiet"/><Sequence name="Talk"/></Dialog>)");
    TestISpyBoard& b =
        load(R"(<ActionList name="dlgFinished_Talk"><Action name="changeflag" set="talked"/></ActionList>)",
             true, "C2ISpy", "hall_dialogs.xml");
    ASSERT_NE(lastDialogs, nullptr);
    // The first dialog is the start dialog here; it runs from the start.
    ASSERT_EQ(lastDialogs->dialogName(lastDialogs->current), "Quiet");
    // Ends the opening dialog "Quiet", which has no list of its own. The flag stays clear, so the
    // list is chosen by the dialog's name and does not run for just any dialog.
    lastDialogs->finish();
    EXPECT_FALSE(b.getLevel()->getFlags().hasFlag("talked"));
    b.startCharDialogNamed("Talk");
    // While a dialog is up the skip button is held inactive.
    EXPECT_EQ(b.skipButton()->mActive, false);
    lastDialogs->finish();
    EXPECT_TRUE(b.getLevel()->getFlags().hasFlag("talked"));
}

TEST_F(C2ISpyBoardTest, TheEndOfAPhoneCallsDialogEndsTheCall) {
    writeFile("hall_dialogs.xml",
              R"(<Characters/><Dialog><Sequence name="Quiet"/><Sequence name="Call"/></Dialog>)");
    TestISpyBoard& b =
        load(R"(<ActionList name="dlgFinished_Call"><Action name="changeflag" set="called"/></ActionList>)",
             true, "C2ISpy", "hall_dialogs.xml");
    ASSERT_NE(lastDialogs, nullptr);
    // The opening dialog is ended first, so that the call's dialog is the next one to start.
    lastDialogs->finish();
    CellPhone* phone = b.cellPhone();
    ASSERT_NE(phone, nullptr);
    phone->setActive(true);
    // No text and no delay: the call is named just by its dialog and can ring as soon as the phone
    // gets there.
    phone->queueDialogCall("Call", L"", 0.0f);
    // Runs the phone until it reaches the wanted state. The limit of 2000 rounds makes a phone
    // that gets stuck fail the assertion that follows instead of hanging the test.
    auto step = [&](int state) {
        for (int i = 0; i < 2000 && phone->callState() != state; ++i) {
            phone->UpdateF(1.0f);
            phone->Update();
        }
    };
    step(CellPhone::kRinging);
    ASSERT_EQ(phone->callState(), CellPhone::kRinging);
    phone->answerCall();
    step(CellPhone::kConnected);
    ASSERT_EQ(phone->callState(), CellPhone::kConnected);
    ASSERT_EQ(lastDialogs->dialogName(lastDialogs->current), "Call");
    // A connected call holds up the end of the scene, even with its dialog as the only thing
    // running.
    EXPECT_FALSE(b.canFinishScene());
    // The phone is not told anything here: the end of the dialog alone has to return it to idle,
    // besides running the dialog's own list.
    lastDialogs->finish();
    EXPECT_EQ(phone->callState(), CellPhone::kIdle);
    EXPECT_TRUE(b.getLevel()->getFlags().hasFlag("called"));
    EXPECT_TRUE(b.canFinishScene());
}

TEST_F(C2ISpyBoardTest, TheFinishEffectRaisesTheJournalToItsTargetThenFinishes) {
    struct Case {
        float target;
        float before;
        float after;
    };
    // The target can raise the value but not lower it: 0.5 over 0.2 gives 0.5, while 0.5 over 0.7
    // keeps 0.7. Targets of 0 and -1 change nothing.
    const Case cases[] = {{0.5f, 0.2f, 0.5f}, {0.5f, 0.7f, 0.7f}, {0.0f, 0.2f, 0.2f}, {-1.0f, 0.2f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " over " + std::to_string(c.before));
        TestISpyBoard& b = load();
        b.setJournalTarget(c.target);
        profile().journalValue = c.before;
        b.onFinishEffectDone();
        EXPECT_FLOAT_EQ(profile().journalValue, c.after);
        // The level is finished once in each case, also when the journal was left as it was.
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"finish level"}));
        removeBoard();
    }
}

// --- the skip button in recharge mode ---------------------------------------------------------------------

TEST_F(C2ISpyBoardTest, RechargeModeWithSkipKeepsTheButtonDisabledThatLong) {
    TestISpyBoard& b = load(R"(<Recharge skip="20"/>)");
    RechargeSkipButton* skip = b.skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->mVisible);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 20.0f);
    // The two plays bracket the level's 20 s: not ready at 19.5 s, ready at 20.1 s. This is far
    // short of the button's own 60 s, so the level's time has replaced it.
    play(19.5f);
    EXPECT_FALSE(skip->isReady());
    EXPECT_TRUE(skip->mDisabled);
    play(0.6f);
    EXPECT_TRUE(skip->isReady());
    EXPECT_FALSE(skip->mDisabled);
}

TEST_F(C2ISpyBoardTest, RechargeModeWithoutSkipKeepsTheButtonsOwnRecharge) {
    // A skip time of 0 is treated like a missing one. It does not mean a button that is ready at
    // once.
    for (const char* recharge : {R"(<Recharge/>)", R"(<Recharge skip="0"/>)"}) {
        SCOPED_TRACE(recharge);
        TestISpyBoard& b = load(recharge);
        RechargeSkipButton* skip = b.skipButton();
        ASSERT_NE(skip, nullptr);
        EXPECT_FLOAT_EQ(skip->getRechargeTime(), 60.0f);
        // Half-way the button is still charging; at 60.1 s in total it is ready, just past its own
        // 60 s.
        play(30.0f);
        EXPECT_FALSE(skip->isReady());
        play(30.1f);
        EXPECT_TRUE(skip->isReady());
        removeBoard();
    }
}

// --- the end of the scene --------------------------------------------------------------------------------

TEST_F(C2ISpyBoardTest, ANextPartSkipsContinueAndTheUnlockedStuffButtonEverywhere) {
    // The action is a plain function pointer, so the lambdas in the table must not capture
    // anything. They get the board as an argument.
    struct Case {
        const char* name;
        const char* meta;
        void (*act)(TestISpyBoard& board);
    };
    const Case cases[] = {
        {"at completion", "", [](TestISpyBoard& b) { b.checkSceneEnd(); }},
        {"on continue", "", [](TestISpyBoard& b) { b.ButtonDepress(C2ISpyBoard::kButtonContinue); }},
        {"on skip", R"(<Recharge skip="1"/>)",
         [](TestISpyBoard& b) { b.ButtonDepress(C2ISpyBoard::kButtonSkip); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before load(). "Part1" is the level with a next part, which is what turns all three
        // ways of ending into a direct hand-over.
        mApp->currentLevelName = "Part1";
        TestISpyBoard& b = load(c.meta);
        // The button is supplied so that it could be offered. Without it, the missing flag at the
        // end would prove nothing.
        b.unlockedStuffButton =
            std::make_unique<FourStateButton>(7, nullptr, Kit::Color(255, 255, 255), Kit::Color(0, 0, 0));
        c.act(b);
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"finish level"}));
        EXPECT_TRUE(b.hasHandedOver());
        // Handed over once: nothing more, whatever comes next.
        b.checkSceneEnd();
        // Tries the other ways to an end after the first one worked, followed by five ticks for
        // anything that would come late.
        b.ButtonDepress(C2ISpyBoard::kButtonContinue);
        play(0.05f);
        EXPECT_TRUE(takeCalls().empty());
        EXPECT_FALSE(b.hasInterfaceFlags(C2InterfaceElements::kFlagContinue |
                                         C2InterfaceElements::kFlagUnlockedStuff));
        removeBoard();
    }
}

TEST_F(C2ISpyBoardTest, TheLastPartOffersContinueAndCompletesWhenItIsPressed) {
    TestISpyBoard& b = load();
    // "Hall" has no next part. The end is therefore noticed here but not acted on: the board waits
    // for the player.
    b.checkSceneEnd();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(b.hasHandedOver());
    // The flag for the continue button is looked at after two ticks, as the board brings its
    // interface flags up to date while it updates.
    play(0.02f);
    EXPECT_TRUE(b.hasInterfaceFlags(C2InterfaceElements::kFlagContinue));
    ASSERT_TRUE(b.continueButton()->mVisible);
    b.ButtonDepress(C2ISpyBoard::kButtonContinue);
    // Hidden at once, not slid away.
    EXPECT_FALSE(b.continueButton()->mVisible);
    EXPECT_TRUE(b.hasHandedOver());
    const std::vector<std::string> after = takeCalls();
    // Counted instead of comparing the whole log, because the completion may record other calls
    // too.
    EXPECT_EQ(std::count(after.begin(), after.end(), "completed"), 1);
    b.ButtonDepress(C2ISpyBoard::kButtonContinue);
    // Reads the log without emptying it. The second press has added no completion.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "completed"), 0);
}

TEST_F(C2ISpyBoardTest, WithoutContinueTheLastPartCompletesAtOnce) {
    // With continue switched off there is nothing to wait for, so the check itself completes the
    // level.
    TestISpyBoard& b = load(R"(<Recharge continue="0"/>)");
    b.checkSceneEnd();
    const std::vector<std::string> log = takeCalls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "completed"), 1);
    EXPECT_TRUE(b.hasHandedOver());
}

TEST_F(C2ISpyBoardTest, AnUnlockedStuffConditionThatNeverHoldsKeepsTheLevelFromCompleting) {
    // Continue is switched off as well, so the condition is the one thing left that can hold the
    // level back.
    TestISpyBoard& b = load(R"(<Recharge continue="0"/><TopSecret showCondition="[secret]"/>)");
    b.unlockedStuffButton =
        std::make_unique<FourStateButton>(7, nullptr, Kit::Color(255, 255, 255), Kit::Color(0, 0, 0));
    // Checked 50 times with a tick between, since the game repeats this check too. Waiting must
    // not turn into a completion.
    for (int i = 0; i < 50; ++i) {
        b.checkSceneEnd();
        play(0.01f);
    }
    EXPECT_FALSE(b.hasInterfaceFlags(C2InterfaceElements::kFlagUnlockedStuff));
    EXPECT_FALSE(b.hasHandedOver());
    EXPECT_TRUE(takeCalls().empty());
    // Once it holds the button is offered; the player's page, not the board, goes on.
    (void)b.getLevel()->getFlags().setFlags("[secret]");
    // The flag alone does nothing; the next check of the scene's end has to evaluate the condition
    // again.
    b.checkSceneEnd();
    play(0.01f);
    EXPECT_TRUE(b.hasInterfaceFlags(C2InterfaceElements::kFlagUnlockedStuff));
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(C2ISpyBoardTest, SkipOutsideRechargeModeSkipsTheOpenSublocation) {
    auto sublocation = std::make_unique<ispy::SubLocationBase>();
    TestISpyBoard& b = load();
    // Comes after load() because the sublocation needs the board's level.
    sublocation->init("cabinet", nullptr, b.getLevel(), XmlNode());
    // The level takes ownership, and the returned pointer is what the test can still use.
    ispy::SubLocationBase* cabinet = b.getLevel()->addSublocation(std::move(sublocation));
    // Nothing open: nothing happens.
    b.ButtonDepress(C2ISpyBoard::kButtonSkip);
    EXPECT_TRUE(takeCalls().empty());
    ASSERT_TRUE(b.getLevel()->showSublocation("cabinet", true));
    b.ButtonDepress(C2ISpyBoard::kButtonSkip);
    // Without recharge mode the skip goes to the open sublocation and not to the scene, so the
    // board has not handed over. The button is disabled after use.
    EXPECT_TRUE(cabinet->mSkipped);
    EXPECT_TRUE(b.skipButton()->mDisabled);
    EXPECT_FALSE(b.hasHandedOver());
}

TEST_F(C2ISpyBoardTest, TheSceneWaitsForAnIdlePhone) {
    TestISpyBoard& b = load();
    ASSERT_NE(b.cellPhone(), nullptr);
    EXPECT_TRUE(b.canFinishScene());
    b.cellPhone()->setActive(true);
    // An empty call is enough, since only the phone's state is of interest here.
    b.cellPhone()->addCall(std::make_unique<CellPhoneCall>());
    // The limit keeps a phone that does not ring from looping for ever; the assertion below then
    // reports it.
    for (int i = 0; i < 1000 && b.cellPhone()->callState() != CellPhone::kRinging; ++i) {
        b.cellPhone()->UpdateF(1.0f);
        b.cellPhone()->Update();
    }
    ASSERT_EQ(b.cellPhone()->callState(), CellPhone::kRinging);
    EXPECT_FALSE(b.canFinishScene());
    b.cellPhone()->stopCall();
    EXPECT_TRUE(b.canFinishScene());
}

// --- buttons and keys
// ---------------------------------------------------------------------------------------

TEST_F(C2ISpyBoardTest, CloseButtonClosesTheOpenSublocationAndDoesNothingWithNoneOpen) {
    auto sublocation = std::make_unique<ispy::SubLocationBase>();
    TestISpyBoard& b = load();
    sublocation->init("cabinet", nullptr, b.getLevel(), XmlNode());
    b.getLevel()->addSublocation(std::move(sublocation));
    ispy::Interface* scene = b.getInterface();

    b.ButtonDepress(C2ISpyBoard::kButtonCloseSublocation);
    EXPECT_EQ(scene->topSublocation(), nullptr);
    // The same through the level script's "ButtonDepress" (its argument is data).
    for (const char* argument : {"13", "abc", "", "9999999999999"})
        (void)this->scene().runScriptFunction("ButtonDepress", argument);
    EXPECT_EQ(scene->topSublocation(), nullptr);
    EXPECT_TRUE(takeCalls().empty());

    ASSERT_TRUE(b.getLevel()->showSublocation("cabinet", true));
    ASSERT_NE(scene->topSublocation(), nullptr);
    (void)this->scene().runScriptFunction("ButtonDepress", "13");
    EXPECT_EQ(scene->topSublocation(), nullptr);
    ASSERT_TRUE(b.getLevel()->showSublocation("cabinet", true));
    // The close button follows the open sublocation (flag 1).
    play(0.02f);
    EXPECT_TRUE(b.hasInterfaceFlags(C2InterfaceElements::kFlagCloseButton));
    b.ButtonDepress(C2ISpyBoard::kButtonCloseSublocation);
    EXPECT_EQ(scene->topSublocation(), nullptr);
    play(0.02f);
    EXPECT_FALSE(b.hasInterfaceFlags(C2InterfaceElements::kFlagCloseButton));
}

TEST_F(C2ISpyBoardTest, HelpMenuHintAndPageButtons) {
    auto sublocation = std::make_unique<ispy::SubLocationBase>();
    TestISpyBoard& b = load();
    sublocation->init("cabinet", nullptr, b.getLevel(), XmlNode());
    b.getLevel()->addSublocation(std::move(sublocation));
    ASSERT_NE(lastHelp, nullptr);

    b.ButtonDepress(C2ISpyBoard::kButtonHelp);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"help 0"}));
    // The help has to end before the next button is tried, so that each press starts from normal
    // play.
    lastHelp->finish();
    ASSERT_TRUE(b.getLevel()->showSublocation("cabinet", true));
    b.ButtonDepress(C2ISpyBoard::kButtonHelp);
    // With a sublocation open the help is asked for by a name made from it: "cabinet" gives
    // "cabinet_help".
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"help 0 cabinet_help"}));
    lastHelp->finish();

    b.ButtonDepress(C2ISpyBoard::kButtonMenu);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"menu interface/game_menu.xml"}));

    b.ButtonDepress(C2ISpyBoard::kButtonHint);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"hint button ShowObject"}));

    // Without an extra page the page button does nothing; with one the seam opens it.
    b.ButtonDepress(C2ISpyBoard::kButtonPage);
    // The page button has been pressed already, and there was no page to open.
    EXPECT_FALSE(b.isPageOpened());
    std::vector<std::string> opened;
    c2ISpyBoardSeams().openPage = [&opened](BaseApp*, Kit::Widget*, const std::string& level) {
        opened.push_back(level);
    };
    // The creator is set for the whole class and not for this board, so it is taken back right
    // after use. It returns an empty widget, which is enough for a page to exist.
    C2InterfaceElements::setExtraPageCreator(
        [](C2InterfaceElements::ExtraPageKind, const std::string&, const std::string&) {
            return std::make_unique<Kit::Widget>();
        });
    // Asks the creator for the page. It must come before the second press, which opens the page
    // that now exists.
    b.openTopSecret();
    C2InterfaceElements::setExtraPageCreator(nullptr);
    b.ButtonDepress(C2ISpyBoard::kButtonPage);
    EXPECT_TRUE(b.isPageOpened());
    EXPECT_EQ(opened, (std::vector<std::string>{"Hall"}));
}

TEST_F(C2ISpyBoardTest, EachPlayableUpdateGivesTheSceneTheManagersLastMousePosition) {
    TestISpyBoard& b = load();
    mApp->GetWidgetManager()->mLastMouseX = 930;
    mApp->GetWidgetManager()->mLastMouseY = 700;
    b.Update();
    EXPECT_EQ(b.getInterface()->getLastPointerPosition(), (std::pair<int, int>{930, 700}));
    // A paused board does not pass the position on: after the next update the scene still has 930,
    // although the manager says 10.
    b.pause(0);
    mApp->GetWidgetManager()->mLastMouseX = 10;
    b.Update();
    EXPECT_EQ(b.getInterface()->getLastPointerPosition().first, 930);
    b.resume();
}

TEST_F(C2ISpyBoardTest, KeypadPlusAsksForAShowObjectHint) {
    TestISpyBoard& b = load();
    (void)b.handleHotKey(C2ISpyBoard::kKeyHintPlus);
    // The request asks for the "ShowObject" kind with a restart. The key code next to it, tried
    // below, is not taken for a hint.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"use hint ShowObject 0 restart"}));
    (void)b.handleHotKey(C2ISpyBoard::kKeyHintPlus + 1);
    EXPECT_TRUE(takeCalls().empty());
}

// --- input
// ----------------------------------------------------------------------------------------------------

// A click on nothing while an old bubble stands closes it and goes no further; a click on an object
// that takes clicks closes it too, and the scene has that click (the player went on playing).
TEST_F(C2ISpyBoardTest, AClickOnAnOldBubbleInThePlayAreaClosesItAndGoesNoFurther) {
    // `closes` says whether the bubble goes and `reachesScene` whether the click has an effect
    // there. The last case has both, so the two are separate decisions.
    struct Case {
        const char* name;
        std::uint32_t ageMs;
        Kit::Point at;
        bool closes;
        bool reachesScene;
    };
    const Case cases[] = {
        {"fresh bubble", 0, {500, 400}, false, true},
        {"shown a second ago", 1000, {500, 400}, true, false},
        {"older", 5000, {500, 400}, true, false},
        {"older, a click on an object to find", 5000, {120, 120}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestISpyBoard& b = load();
        auto* shower = dynamic_cast<tb::TbMessageShower*>(b.getInterface()->getMessageShower());
        ASSERT_NE(shower, nullptr);
        // The bubble shows after the holder's delay.
        shower->showMessage(b.getLevel()->findObject("box"), "HINT_PHONE_CALLING");
        // The clock and the shower move together until the bubble is really up. Its age is counted
        // from that moment, not from the request.
        while (!shower->hasTips()) {
            kit_test::AdvanceClock(10);
            shower->update(0.01f);
        }
        const std::int64_t shownAt = shower->tips().back().shownAt;
        kit_test::AdvanceClock(c.ageMs);
        // Checks the case's own premise. The time is compared in whole seconds, so an age of 0 ms
        // must give less than 1 and the other ages at least 1.
        ASSERT_EQ(platform::CalendarSeconds() - shownAt >= 1, c.closes);
        const int clicksBefore = b.getInterface()->getWrongClicks();
        // The coin takes clicks, as it does once the panel lists its task.
        b.getLevel()->findObject("coin1")->Enabled = true;
        // The full sequence of move, press and release goes through the board. (120, 120) lies
        // inside the first coin, which covers 100 to 140 both ways; (500, 400) hits nothing.
        b.MouseMove(c.at.mX, c.at.mY);
        b.MouseDown(c.at.mX, c.at.mY, 1);
        b.MouseUp(c.at.mX, c.at.mY, 1);
        EXPECT_EQ(shower->hasTips(), !c.closes);
        // A closing click on nothing reaches no scene, release included: no wrong click was
        // counted; one on the coin finds it (its flight starts).
        const bool reached = b.getInterface()->getWrongClicks() != clicksBefore ||
                             !b.getInterface()->getFoundFlights().empty();
        EXPECT_EQ(reached, c.reachesScene);
        removeBoard();
    }
}

// An object's remark has no time of its own: it goes when the pointer leaves the object, also
// when the pointer leaves the board with it (over the interface), rather than staying until a
// click. On its way out it needs no dismissing: a click in the play area is the scene's.
TEST_F(C2ISpyBoardTest, ARemarkGoesWhenThePointerLeavesTheBoardAndTakesNoClickOnItsWayOut) {
    TestISpyBoard& b = load();
    auto* shower = dynamic_cast<tb::TbMessageShower*>(b.getInterface()->getMessageShower());
    ASSERT_NE(shower, nullptr);
    // (330, 330) is inside the box, which covers 300 to 360. The pointer has to be on the object
    // first, or there would be nothing to leave.
    b.MouseMove(330, 330);
    ASSERT_EQ(b.getInterface()->getHoveredObject(), b.getLevel()->findObject("box"));
    b.getInterface()->showMessage(b.getLevel()->findObject("box"), "HINT_PHONE_CALLING");
    while (!shower->hasTips()) {
        kit_test::AdvanceClock(10);
        shower->update(0.01f);
    }
    // After 2 s the bubble is old enough for a click to close it and be swallowed. The click below
    // therefore reaches the scene only because the remark is already leaving.
    kit_test::AdvanceClock(2000);
    b.MouseLeave();
    const int clicksBefore = b.getInterface()->getWrongClicks();
    b.MouseDown(500, 400, 1);
    b.MouseUp(500, 400, 1);
    EXPECT_EQ(b.getInterface()->getWrongClicks(), clicksBefore + 1) << "the click reached the scene";
    // The shower gets up to half a second to finish hiding the remark. The loop ends earlier once
    // it is gone.
    for (int i = 0; i < 50 && shower->hasTips(); ++i)
        shower->update(0.01f);
    EXPECT_FALSE(shower->hasTips());
    removeBoard();
}

TEST_F(C2ISpyBoardTest, OnlyLeftReleasesReachTheScene) {
    struct Case {
        const char* name;
        int clickCount;
        bool counted;
    };
    const Case cases[] = {
        {"left", 1, true}, {"double left", 2, true}, {"right", -1, false}, {"middle", 3, false}};
    // The sign and size of the click count tell the buttons apart: 1 and 2 are left, -1 is right
    // and 3 is middle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestISpyBoard& b = load();
        kit_test::AdvanceClock(5000);
        b.getInterface()->update(0.0f);
        b.MouseDown(500, 400, c.clickCount);
        b.MouseUp(500, 400, c.clickCount);
        EXPECT_EQ(b.getInterface()->getWrongClicks(), c.counted ? 1 : 0);
        removeBoard();
    }
}

TEST_F(C2ISpyBoardTest, ABlockingBlackScreenSwallowsInputAndDarkensOnEachPress) {
    TestISpyBoard& b = load();
    b.setPenaltyKind(C2ISpyBoard::kPenaltyBlackScreen);
    // 60 is above the blocking threshold of 50. The press adds one step of 20, giving 80; the
    // release adds nothing, or the result would be 100.
    b.blackScreen()->mDarkness = 60.0f;
    const int clicksBefore = b.getInterface()->getWrongClicks();
    b.MouseDown(500, 400, 1);
    b.MouseUp(500, 400, 1);
    EXPECT_FLOAT_EQ(b.blackScreen()->mDarkness, 80.0f);
    EXPECT_EQ(b.getInterface()->getWrongClicks(), clicksBefore);
    // Below the threshold the input passes again.
    b.blackScreen()->mDarkness = 10.0f;
    b.MouseDown(500, 400, 1);
    b.MouseUp(500, 400, 1);
    EXPECT_FLOAT_EQ(b.blackScreen()->mDarkness, 10.0f);
    EXPECT_NE(b.getInterface()->getWrongClicks(), clicksBefore);
}

// --- penalties
// --------------------------------------------------------------------------------------------------

TEST_F(C2ISpyBoardTest, ThreeQuickWrongClicksGiveTheSlowCursorAndAGapRestartsTheRun) {
    TestISpyBoard& b = load();
    wrongClickAfter(100);
    wrongClickAfter(500);
    EXPECT_FALSE(b.slowCursor()->isActive());
    EXPECT_EQ(penaltyCount(), 0);
    // Each gap is under 2 s (500 ms, then 1900 ms), so the run reaches 3 and a penalty is given.
    // The gaps are measured from click to click, not from the start of the run, which is already
    // over 2 s long.
    wrongClickAfter(1900);
    EXPECT_TRUE(b.slowCursor()->isActive());
    EXPECT_EQ(b.currentPenaltyKind(), C2ISpyBoard::kPenaltySlowCursor);
    EXPECT_EQ(penaltyCount(), 1);
    // Stopped by hand so that the next penalty can be recognised by the cursor becoming active
    // again.
    b.slowCursor()->stop();

    // Two quick clicks, a gap of more than 2 s, then two more: the run restarted at 1.
    wrongClickAfter(100);
    // The run goes 1, 2, then back to 1 after the gap of 2100 ms, and 2 again: no penalty. The
    // single click further down makes it 3 and gives the second one.
    wrongClickAfter(100);
    wrongClickAfter(2100);
    wrongClickAfter(100);
    EXPECT_FALSE(b.slowCursor()->isActive());
    EXPECT_EQ(penaltyCount(), 1);
    wrongClickAfter(100);
    EXPECT_TRUE(b.slowCursor()->isActive());
    EXPECT_EQ(penaltyCount(), 2);
}

TEST_F(C2ISpyBoardTest, TheClickLimitDecidesWhenAPenaltyIsDue) {
    struct Case {
        int limit;
        int clicks;
        int penalties;
    };
    // Limit 2: every second quick click; limit 1: never (the run is reset before it reaches 2).
    const Case cases[] = {{2, 2, 1}, {2, 4, 2}, {1, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", clicks " + std::to_string(c.clicks));
        // Written before load(), and the assertion below confirms that the scene really took the
        // limit over.
        setClickLimit(c.limit);
        TestISpyBoard& b = load();
        ASSERT_EQ(scene().clickLimit(), c.limit);
        for (int i = 0; i < c.clicks; ++i) {
            wrongClickAfter(100);
            // The slow cursor is stopped after each click, so that a running penalty has no
            // influence on the clicks that follow. With limit 2, four clicks give penalties at the
            // second and the fourth.
            b.slowCursor()->stop();
        }
        EXPECT_EQ(penaltyCount(), c.penalties);
        removeBoard();
    }
}

TEST_F(C2ISpyBoardTest, EnablePenaltiesSwitchesThemOffAndOn) {
    TestISpyBoard& b = load();
    ASSERT_TRUE(scene().runScriptFunction("EnablePenalties", "0"));
    // Six quick clicks would be enough for two penalties with the usual limit of three, so a count
    // of 0 cannot come from too few clicks.
    for (int i = 0; i < 6; ++i)
        wrongClickAfter(100);
    EXPECT_FALSE(b.slowCursor()->isActive());
    EXPECT_EQ(penaltyCount(), 0);
    ASSERT_TRUE(scene().runScriptFunction("EnablePenalties", "1"));
    for (int i = 0; i < 3; ++i)
        wrongClickAfter(100);
    EXPECT_TRUE(b.slowCursor()->isActive());
    EXPECT_EQ(penaltyCount(), 1);
}

TEST_F(C2ISpyBoardTest, HeldItemSpotlightOrSystemCursorsGiveTheCursorThrow) {
    struct Case {
        const char* name;
        void (*arrange)(TestISpyBoard& board, BaseApp& app);
    };
    const Case cases[] = {
        {"item held",
         [](TestISpyBoard& b, BaseApp&) { b.getInterface()->setHeldItem(b.getLevel()->findObject("box")); }},
        {"spotlight on", [](TestISpyBoard& b, BaseApp&) { b.getInterface()->setSpotActive(true); }},
        {"custom cursors off",
         [](TestISpyBoard&, BaseApp& app) {
             // The test application has no cursor set until one is given.
             if (Cursors::getAppCursorContainer(app) == nullptr)
                 app.cursors = Cursors::createAppCursorService(app);
             Cursors::getAppCursorContainer(app)->mCustomEnabled = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestISpyBoard& b = load();
        // The starting point in each round: with nothing arranged the choice is the slow cursor.
        // The same call after the arrangement shows that it made the difference.
        EXPECT_EQ(b.choosePenalty(), C2ISpyBoard::kPenaltySlowCursor);
        c.arrange(b, *mApp);
        EXPECT_EQ(b.choosePenalty(), C2ISpyBoard::kPenaltyThrow);
        // Goes through real wrong clicks as well, to show that the penalty given is the one
        // choosePenalty() names, and that it is counted like the slow cursor.
        for (int i = 0; i < 3; ++i)
            wrongClickAfter(100);
        EXPECT_EQ(b.currentPenaltyKind(), C2ISpyBoard::kPenaltyThrow);
        EXPECT_FALSE(b.slowCursor()->isActive());
        EXPECT_TRUE(b.cursorThrow().isRunning());
        EXPECT_EQ(penaltyCount(), 1);
        b.getInterface()->setHeldItem(nullptr);
        // The cursor set belongs to the application and outlives the board, so it has to be
        // switched on again for the next round's first check.
        if (Cursors::CursorContainer* set = Cursors::getAppCursorContainer(*mApp)) set->mCustomEnabled = true;
        // Longer than the 1.8 s of a throw, so it has run out before the board is removed.
        play(2.0f);
        removeBoard();
    }
}

TEST_F(C2ISpyBoardTest, TheFirstPauseAndTheLevelTimerPauseEndARunningSlowCursor) {
    TestISpyBoard& b = load();
    b.slowCursor()->start();
    b.blackScreen()->start();
    b.pause(0);
    EXPECT_FALSE(b.slowCursor()->isActive());
    EXPECT_FALSE(b.blackScreen()->isActive());
    // A second pause on top is not a first pause: a penalty started meanwhile runs on.
    b.slowCursor()->start();
    // Pauses nest. Just the step from running to paused ends the penalties, so the cursor started
    // during the pause is untouched by this call.
    b.pause(0);
    EXPECT_TRUE(b.slowCursor()->isActive());
    // One resume for each of the two pauses; with a single one the board would still be paused for
    // the rest of the test.
    b.resume();
    b.resume();

    b.pauseLevelTimer();
    EXPECT_FALSE(b.slowCursor()->isActive());
    b.resumeLevelTimer();

    // A running slow cursor ends after its 3 s, also while the pet view holds the board.
    b.slowCursor()->start();
    b.setPetViewOpen(true);
    // Confirms that the pet view really holds the board, so the cursor below has to run out
    // without playable updates.
    ASSERT_FALSE(b.isPlayable());
    // 2.9 s and then 0.2 s more put the end between 2.9 s and 3.1 s.
    play(2.9f);
    EXPECT_TRUE(b.slowCursor()->isActive());
    play(0.2f);
    EXPECT_FALSE(b.slowCursor()->isActive());
    b.setPetViewOpen(false);
}

TEST_F(C2ISpyBoardTest, PenaltiesGoWhenTheBoardLeavesTheScreenAndLaterCallsSkipThem) {
    TestISpyBoard& b = load();
    b.slowCursor()->start();
    // Leaving the screen deletes both penalties while the board itself lives on, so code that uses
    // them later has to check for null.
    mApp->GetWidgetManager()->RemoveWidget(&b);
    EXPECT_EQ(b.slowCursor(), nullptr);
    EXPECT_EQ(b.blackScreen(), nullptr);
    // Everything that used them finds them gone.
    b.pause(0);
    b.resume();
    b.pauseLevelTimer();
    b.resumeLevelTimer();
    b.UpdateF(1.0f);
    // Three quick wrong clicks would normally start the slow cursor. Here the penalty is due but
    // there is nothing left to start.
    for (int i = 0; i < 3; ++i)
        wrongClickAfter(100);
    b.MouseDown(500, 400, 1);
    EXPECT_EQ(board->slowCursor(), nullptr);
    // The destructor deletes them again: nothing left to delete.
    removeBoard();
}

} // namespace
