// The hints of the game's hidden-object board on a headless game application started on data/,
// over a small hall level and interface file written by the test: the hint button's hint mode,
// the tutorial's part, the task-hint table's kinds, the hint without a location graph (other
// sublocation, the object's own text, the claw, the "no object" texts with a seeded
// generator), the hint through the graph (gate, hint position, the close button, way-finding
// errors), the requests without a hint button or without tasks, and the claw's record.

#include "hidden_object/c2_ispy_board.h"

#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_message_shower.h"
#include "game/app_log.h"
#include "game/game_profiles.h"
#include "game/statistics.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/game_sublocations.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_entries.h"
#include "platform/crt_random.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/minigame_object.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/spec_layer.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using interface_test::InterfaceAppTest;

namespace {

// The parts of the game's interface file the hints use: the task panel, the message bubble,
// the show-object hint button (id 23, 30 s) and the close-sublocation button (13).
constexpr const char* kHintsInterface = R"(
<Tasks x="772" y="236" w="240" h="300">
    <Button x="64" y="2">
        <Images normal="interface/kit/tab_normal" down="interface/kit/tab_down"/>
        <Rect x="64" y="2" w="112" h="32"/>
    </Button>
    <HintMode particlesPath="ps/task_hint_mode.ps"/>
    <Elements x="20" y="44" w="200" h="212" padding="6" max_elemets="5"/>
    <Font path="fonts/Windsor15.txt"/>
</Tasks>
<SmallHints time="5" hide_time="3.75" showTime="0.3" hideTime="0.3" hangTime="4" font="fonts/Windsor15.txt"/>
<HintButton hint_type="ShowObject" id="23" x="912" y="670" time="30">
    <Normal path="interface/tb_ispy/hint/button.png" cols="1" rows="1"/>
</HintButton>
<Button id="13" x="964" y="176">
    <Normal path="interface/tb_ispy/buttons/close.png" cols="1" rows="1"/>
</Button>
<CellPhone x="16" y="556" w="120" h="200">
    <VisibleArea x="14" y="30" w="92" h="110"/>
</CellPhone>)";

// Two coins (task "coins"), a vase (task "vase"), the cabinet's door and its key, in the hall.
constexpr const char* kHintsLayout = R"(
<Layer name="coin1" class="rect" rect="100,100,40,40"/>
<Layer name="coin2" class="rect" rect="200,100,40,40"/>
<Layer name="vase" class="rect" rect="300,300,60,80"/>
<Layer name="door" class="rect" rect="500,200,80,160"/>
<Layer name="key" class="rect" rect="600,500,30,20"/>)";

constexpr const char* kHintsObjects = R"(
<Object name="coin1"><Layer name="coin1" active="1"/><Clicker task_name="coins"/></Object>
<Object name="coin2"><Layer name="coin2" active="1"/><Clicker task_name="coins"/></Object>
<Object name="door"><Layer name="door" active="1"/>%DOOR%</Object>
<Object name="key"><Layer name="key" active="1"/></Object>
<TaskShowerParams tasksAddMode="1"/>)";

constexpr const char* kVase =
    R"(<Object name="vase"><Layer name="vase" active="1"/><Clicker task_name="vase"/>%VASE%</Object>)";

// An object's own hint text, whatever the flags.
constexpr const char* kOwnHint = R"(<Hint><Message msg="OWN_HINT_TEXT" flags=""/></Hint>)";

std::string replaced(std::string text, const std::string& marker, const std::string& value) {
    if (const auto at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), value);
    return text;
}

// The game tutorial as the hints see it.
class FakeTutorial : public tb::TbTutorialInterface {
public:
    void loadFromXml(const XmlNode&) override {}
    void setTaskList(tb_ispy::TaskShower*) override {}
    void setBoard(BaseBoard*) override {}
    [[nodiscard]] bool isRunning() const override { return running; }
    void update(float) override {}
    [[nodiscard]] bool isWaitingForHint() const override { return waiting; }
    void onHintRequested() override {
        ++hintRequests;
        waiting = false;
    }
    void onMessage(Messaging::Message&) override {}

    bool running = false;
    bool waiting = false;
    int hintRequests = 0;
};

// Opens the board's state to the test.
class HintBoard : public C2ISpyBoard {
public:
    using C2ISpyBoard::C2ISpyBoard;
    using C2ISpyBoard::mGameTutorial;
    using C2ISpyBoard::mGraph;
    using C2ISpyBoard::mObjectBlinks;
};

class BoardHintsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        writeFile("hints_iface.xml", kHintsInterface);
        writeFile("hall.xml", kHintsLayout);
        writeFile("story.xml", "<TbTutorial/>");
        HintBlinkSettings& blink = hintBlinkSettings();
        blink = HintBlinkSettings{};
        blink.blinkPrewait = 0.5f;
        blink.blinkScale = 1.2f;
        blink.blinksCount = 3;
        blink.blinkDurStart = 0.25f;
        blink.blinkDurEnd = 0.4f;
        blink.blinkPause = 0.15f;
        blink.hintFadeOut = 1.0f;
        blink.hintWayToFadeOut = 0.6f;
        platform::SRand(1);
    }
    void TearDown() override {
        mBoard.reset();
        deleteQueued();
        c2ISpyBoardSeams().createTutorial = nullptr;
        hintBlinkSettings() = HintBlinkSettings{};
        platform::SRand(1);
        InterfaceAppTest::TearDown();
    }

    // The hall with the vase's own hint part, the door's, and more meta elements; a story
    // document with "TbTutorial" gives the board the fake tutorial. The task panel is run until
    // its entries are in.
    HintBoard& load(const std::string& extraMeta = {}, const std::string& vaseHint = {},
                    const std::string& doorHint = {}, bool withTutorial = false, bool withVase = true) {
        std::string meta = replaced(kHintsObjects, "%DOOR%", doorHint);
        if (withVase) meta += replaced(kVase, "%VASE%", vaseHint);
        writeFile("hall_meta.xml", meta + extraMeta);
        if (withTutorial) c2ISpyBoardSeams().createTutorial = [] { return std::make_unique<FakeTutorial>(); };
        mBoard = std::make_unique<HintBoard>(mApp.get(), "", "", withTutorial ? "story.xml" : "", "Hall");
        mBoard->loadLevel("C2ISpy", "hall.xml", "hints_iface.xml");
        if (tb_ispy::TaskShower* panel = mBoard->taskPanel())
            for (int i = 0; i < 100; ++i)
                panel->UpdateF(1.0f);
        readyButton();
        (void)mApp->takeSounds();
        return *mBoard;
    }

    // The cabinet: an embedded scene of the hall whose door leads in; the key lies in it.
    tb_ispy::TbEmbeddedISpy* addCabinet() {
        auto cabinet = std::make_unique<tb_ispy::TbEmbeddedISpy>();
        cabinet->mName = "cabinet";
        auto* added = static_cast<tb_ispy::TbEmbeddedISpy*>(level()->addSublocation(std::move(cabinet)));
        ispy::Object* key = object("key");
        key->setLevel(added);
        key->sublocationName = "cabinet";
        return added;
    }
    void loadGraph(const std::string& ways) {
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(R"(<ISpyLevelGraph><Location id="[root]" openWorld="1"/>
            <Location id="cabinet" openWorld="1"/>)" +
                                              ways + "</ISpyLevelGraph>",
                                          "graph.xml"));
        mBoard->mGraph.load(document.child("ISpyLevelGraph"), level());
    }
    // The scene shows the cabinet (or the hall again).
    void showCabinet(tb_ispy::TbEmbeddedISpy* cabinet, bool shown) {
        scene()->setSublocationShown(cabinet, shown);
        scene()->setCurrentLevel(shown ? static_cast<ispy::Level*>(cabinet) : level());
    }

    ispy::Level* level() const { return mBoard->ISpyBaseBoard::getLevel(); }
    ispy::Interface* scene() const { return mBoard->getInterface(); }
    ispy::Object* object(const std::string& name) const { return level()->findObject(name); }
    HintButton* button() const { return mBoard->findButtonByName("ShowObject"); }
    // The hint button's recharge complete, as after waiting.
    void readyButton() const {
        if (HintButton* hint = button()) hint->finishRecharge();
    }
    tb::ShowObjectAnimHint* claw() const { return dynamic_cast<tb::ShowObjectAnimHint*>(scene()->getHint()); }
    std::string bubbleText() const {
        ispy::SmallHintShower* bubble = scene()->getMessageShower();
        return bubble != nullptr ? bubble->getText() : std::string();
    }
    std::string text(const std::string& id) const { return mApp->texts->getText(id); }
    int hintsUsed() { return mBoard->stats().get(BaseBoard::kStatHintsUsed); }
    std::string logText() { return interface_test::takeAppLog(*mApp); }

    std::unique_ptr<HintBoard> mBoard;
};

TEST_F(BoardHintsTest, WithOpenTasksTheButtonFirstStartsHintModeAndThePickGivesTheClaw) {
    HintBoard& board = load();
    tb_ispy::TaskShower* panel = board.taskPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->countTasks(true), 2);

    // The HUD's hint button (id 23).
    board.ButtonDepress(C2ISpyBoard::kButtonHint);
    (void)mApp->takeSounds();
    EXPECT_TRUE(panel->hintMode);
    EXPECT_EQ(board.tabControl().mCurrent, panel->button());
    EXPECT_TRUE(button()->mDisabled);
    EXPECT_FALSE(panel->selectItemTips->tips().empty()); // the player is asked to pick
    EXPECT_EQ(scene()->getHint(), nullptr);              // no claw until a task is picked
    EXPECT_EQ(hintsUsed(), 0);

    // Asked again while the panel waits for the pick: nothing more happens.
    button()->setButtonDisabled(false);
    board.onHintRequested("ShowObject");
    EXPECT_FALSE(button()->mDisabled);
    EXPECT_TRUE(mApp->takeSounds().empty());

    // The pick: a claw over the first coin still to find, its sound, the recharge restarted.
    EXPECT_FALSE(board.onTaskPicked("coins", "ShowObject", true));
    ASSERT_NE(claw(), nullptr);
    EXPECT_EQ(claw()->getTarget(), object("coin1"));
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_showobject"});
    EXPECT_FALSE(button()->isReady());
    EXPECT_FLOAT_EQ(button()->getElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(button()->getEffectiveRechargeTime(), 30.0f);
    EXPECT_EQ(hintsUsed(), 1);
}

// A mini-game sublocation answers whether it took the hint.
class MiniGameRoom : public ispy::SubLocationBase {
public:
    [[nodiscard]] bool accepts(const std::string& name) const override {
        asked.push_back(name);
        return takes;
    }
    mutable std::vector<std::string> asked;
    bool takes = true;
};

TEST_F(BoardHintsTest, OpenMiniGameSublocationTakesTheHint) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "taken" : "refused");
        HintBoard& board = load();
        auto room = std::make_unique<MiniGameRoom>();
        room->mName = "puzzle";
        room->takes = takes;
        auto* added = static_cast<MiniGameRoom*>(level()->addSublocation(std::move(room)));
        scene()->setSublocationShown(added, true);
        board.onHintRequested("ShowObject");
        EXPECT_EQ(added->asked, std::vector<std::string>{"ShowObject"});
        EXPECT_FALSE(board.taskPanel()->hintMode);
        EXPECT_EQ(scene()->getHint(), nullptr);
        // A refused hint costs nothing: the recharge starts again.
        EXPECT_EQ(button()->isReady(), takes);
    }
}

TEST_F(BoardHintsTest, TutorialRunsHintModeWithoutTheBubbleAndHearsTheRequest) {
    HintBoard& board = load({}, {}, {}, true);
    auto* tutorial = dynamic_cast<FakeTutorial*>(board.mGameTutorial.get());
    ASSERT_NE(tutorial, nullptr);
    tutorial->running = true;
    board.onHintRequested("ShowObject");
    EXPECT_TRUE(board.taskPanel()->hintMode);
    EXPECT_TRUE(board.taskPanel()->selectItemTips->tips().empty());

    // A tutorial waiting for a hint is told once; one that does not wait is not.
    tutorial->waiting = true;
    (void)board.requestHint(object("vase"), "ShowObject", true);
    EXPECT_EQ(tutorial->hintRequests, 1);
    (void)board.requestHint(object("vase"), "ShowObject", true);
    EXPECT_EQ(tutorial->hintRequests, 1);
}

// A picked task whose table entry applies: what it shows, the answer and the recharge.
TEST_F(BoardHintsTest, TaskHintEntryKindsDecideBetweenClawAndText) {
    struct Case {
        const char* name;
        const char* hint; // the "vase" task's one entry
        bool claw;
        bool text;
        bool restarted;
        bool textWithoutObject = false; // the entry's object is not in the location shown
    };
    const Case cases[] = {
        {"text only", R"(objTarget="vase" type="ShowText" text="VASE_TEXT" time="2")", false, true, true},
        {"object and text", R"(objTarget="vase" type="ShowObjectAndText" text="VASE_TEXT" time="2")", true,
         true, true},
        {"object", R"(objTarget="vase" type="ShowObject" text="VASE_TEXT")", true, false, true},
        {"any other kind is the object", R"(objTarget="vase" type="Blink" text="VASE_TEXT")", true, false,
         true},
        {"no kind is the object", R"(objTarget="vase")", true, false, true},
        {"text only without a text", R"(objTarget="vase" type="ShowText")", false, false, true},
        {"a target naming nothing", R"(type="ShowObject" objTarget="nothing")", false, false, false},
        // The text alone is the hint: the button disabled by the hint mode recharges.
        {"object and text, the object elsewhere",
         R"(objTarget="nothing" type="ShowObjectAndText" text="VASE_TEXT" time="2")", false, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintBoard& board =
            load(std::string(R"(<TaskHints><Task name="vase"><Hint )") + c.hint + R"(/></Task></TaskHints>)");
        const bool nothingShown = board.onTaskPicked("vase", "ShowObject", true);
        EXPECT_EQ(nothingShown, !c.claw && !c.text);
        EXPECT_EQ(claw() != nullptr, c.claw);
        if (c.claw) {
            EXPECT_EQ(claw()->getTarget(), object("vase"));
        }
        auto* bubble = dynamic_cast<tb::TbMessageShower*>(scene()->getMessageShower());
        ASSERT_NE(bubble, nullptr);
        if (c.text) {
            // A timed bubble at the vase (or about nothing) for the entry's time.
            EXPECT_EQ(bubble->mOwner, c.textWithoutObject ? nullptr : object("vase"));
            EXPECT_FLOAT_EQ(bubble->mMessageCountdown, 2.0f);
        } else {
            EXPECT_LE(bubble->mMessageCountdown, 0.0f);
        }
        EXPECT_EQ(!button()->isReady(), c.restarted);
    }
}

// A hint asked for without a restart (the tutorial rules' automatic hint) is free: the claw
// shows and the charged button stays charged and enabled. Disabled, nothing would ever enable
// it again.
TEST_F(BoardHintsTest, AHintWithoutRestartLeavesTheChargedButtonUsable) {
    HintBoard& board = load();
    ASSERT_TRUE(button()->isReady());
    ASSERT_FALSE(button()->mDisabled);
    EXPECT_FALSE(board.onTaskPicked("coins", "ShowObject", false));
    ASSERT_NE(claw(), nullptr);
    EXPECT_EQ(claw()->getTarget(), object("coin1"));
    EXPECT_TRUE(button()->isReady());
    EXPECT_FALSE(button()->mDisabled);
}

TEST_F(BoardHintsTest, TextEntryWithoutTimeTakesTheBubblesDefault) {
    HintBoard& board = load(
        R"(<TaskHints><Task name="vase"><Hint objTarget="vase" type="ShowText" text="VASE_TEXT"/></Task></TaskHints>)");
    EXPECT_FALSE(board.onTaskPicked("vase", "ShowObject", false));
    auto* bubble = dynamic_cast<tb::TbMessageShower*>(scene()->getMessageShower());
    ASSERT_NE(bubble, nullptr);
    EXPECT_FLOAT_EQ(bubble->mMessageCountdown, bubble->mDefaultHangTime);
    EXPECT_TRUE(button()->isReady()); // no restart asked for
}

// Without a location graph on a level with sublocations.
TEST_F(BoardHintsTest, WithoutGraphOtherSublocationOwnTextClawOrNoObject) {
    HintBoard& board = load({}, kOwnHint);
    tb_ispy::TbEmbeddedISpy* cabinet = addCabinet();

    // The key lies in the cabinet, which is not open.
    (void)board.requestHint(object("key"), "ShowObject", true);
    EXPECT_EQ(bubbleText(), text("HINT_CHECK_OTHER_LOCATIONS"));
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(button()->isReady());
    EXPECT_TRUE(board.showHint(object("key"), "ShowObject", true));

    // The vase has a text of its own: the text, no claw.
    scene()->getMessageShower()->reset();
    EXPECT_FALSE(board.showHint(object("vase"), "ShowObject", true));
    EXPECT_EQ(bubbleText(), mApp->resolveText("OWN_HINT_TEXT"));
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_FALSE(button()->isReady());

    // A coin: the claw, with the hint settings and a turn below 3.14.
    readyButton();
    (void)mApp->takeSounds();
    EXPECT_FALSE(board.showHint(object("coin2"), "ShowObject", true));
    ASSERT_NE(claw(), nullptr);
    const tb::ShowObjectAnimHint::Params& params = claw()->getParams();
    EXPECT_EQ(params.mTarget, object("coin2"));
    EXPECT_EQ(params.mAnimation, "./interface/tb_ispy/anim_claws/clawhint.xml");
    EXPECT_FLOAT_EQ(params.mFadeOutTime, 1.0f);
    EXPECT_GE(params.mRotation, 0.0f);
    EXPECT_LT(params.mRotation, 3.14f);
    EXPECT_TRUE(params.mPulse);
    EXPECT_FLOAT_EQ(params.mPulseStart, 0.5f);
    EXPECT_FLOAT_EQ(params.mPulseScale, 1.2f);
    EXPECT_EQ(params.mPulseCount, 3);
    EXPECT_FLOAT_EQ(params.mGrowTime, 0.25f);
    EXPECT_FLOAT_EQ(params.mShrinkTime, 0.4f);
    EXPECT_FLOAT_EQ(params.mPause, 0.15f);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_showobject"});
    EXPECT_FALSE(button()->isReady());
    EXPECT_EQ(hintsUsed(), 0); // only the graph's hints are counted

    // "DisableObjectBlinks": the claw leaves the object still.
    board.mObjectBlinks = false;
    EXPECT_FALSE(board.showHint(object("coin1"), "ShowObject", false));
    ASSERT_NE(claw(), nullptr);
    EXPECT_FALSE(claw()->getParams().mPulse);

    // With the cabinet open the key is where the player looks.
    showCabinet(cabinet, true);
    EXPECT_FALSE(board.showHint(object("key"), "ShowObject", false));
    ASSERT_NE(claw(), nullptr);
    EXPECT_EQ(claw()->getTarget(), object("key"));
}

// The "no object" texts: 0 or 1 for a request without object, 0 to 2 for a hint kind that
// draws no claw; every one of them comes up.
TEST_F(BoardHintsTest, NoObjectTextsComeFromTheirRangeWithTheSeededGenerator) {
    HintBoard& board = load();
    (void)addCabinet(); // sublocations and no graph: showHint decides
    ispy::SmallHintShower* bubble = scene()->getMessageShower();
    ASSERT_NE(bubble, nullptr);
    auto seen = [&](auto&& request) {
        std::set<std::string> texts;
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            bubble->reset();
            platform::SRand(seed);
            request();
            texts.insert(bubbleText());
        }
        return texts;
    };
    EXPECT_EQ(seen([&] { (void)board.requestHint(nullptr, "ShowObject", true); }),
              (std::set<std::string>{text("HINT_NO_OBJECT_0"), text("HINT_NO_OBJECT_1")}));
    EXPECT_EQ(seen([&] { (void)board.showHint(object("coin1"), "Other", true); }),
              (std::set<std::string>{text("HINT_NO_OBJECT_0"), text("HINT_NO_OBJECT_1"),
                                     text("HINT_NO_OBJECT_2")}));
    EXPECT_EQ(scene()->getHint(), nullptr);

    // The same seed gives the same text.
    bubble->reset();
    platform::SRand(7);
    const int expected = platform::Rand() % 3;
    platform::SRand(7);
    (void)board.showHint(object("coin1"), "Other", true);
    EXPECT_EQ(bubbleText(), text("HINT_NO_OBJECT_" + std::to_string(expected)));
}

TEST_F(BoardHintsTest, RequestWithoutObjectAndWithoutBubbleShowsNothing) {
    HintBoard& board = load();
    scene()->setMessageShower(nullptr);
    board.taskPanel()->setMessageShower(nullptr);
    (void)board.requestHint(nullptr, "ShowObject", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(mApp->takeSounds().empty());
    EXPECT_EQ(hintsUsed(), 0);
}

// Through the location graph, from the hall towards the key in the cabinet.
TEST_F(BoardHintsTest, GraphWayThroughTheGateClawsTheGate) {
    HintBoard& board = load();
    (void)addCabinet();
    loadGraph(
        R"(<Way from="[root]" to="cabinet" gate="door"/><Way from="cabinet" to="[root]" goBackUsingCross="1"/>)");

    (void)board.requestHint(object("key"), "ShowObject", true);
    ASSERT_NE(claw(), nullptr);
    const tb::ShowObjectAnimHint::Params& params = claw()->getParams();
    EXPECT_EQ(params.mTarget, object("door"));
    EXPECT_EQ(params.mAnimation, "./interface/tb_ispy/anim_claws/clawhint.xml");
    EXPECT_FLOAT_EQ(params.mFadeOutTime, 0.6f);
    EXPECT_FALSE(params.mPulse);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_goto"});
    // Another location: the button recharges for 5 s.
    EXPECT_FALSE(button()->isReady());
    EXPECT_FLOAT_EQ(button()->getEffectiveRechargeTime(), 5.0f);
    EXPECT_EQ(hintsUsed(), 1);

    // In the shown location itself: the claw over the object, the plain recharge.
    readyButton();
    (void)board.requestHint(object("coin1"), "ShowObject", true);
    ASSERT_NE(claw(), nullptr);
    EXPECT_EQ(claw()->getTarget(), object("coin1"));
    EXPECT_TRUE(claw()->getParams().mPulse);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_showobject"});
    EXPECT_FLOAT_EQ(button()->getEffectiveRechargeTime(), 30.0f);
    EXPECT_EQ(hintsUsed(), 2);
}

TEST_F(BoardHintsTest, GraphGateWithItsOwnTextGivesTheTextAndNoClaw) {
    HintBoard& board = load({}, {}, kOwnHint);
    (void)addCabinet();
    loadGraph(
        R"(<Way from="[root]" to="cabinet" gate="door"/><Way from="cabinet" to="[root]" goBackUsingCross="1"/>)");
    (void)board.requestHint(object("key"), "ShowObject", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_EQ(bubbleText(), mApp->resolveText("OWN_HINT_TEXT"));
    EXPECT_FLOAT_EQ(button()->getEffectiveRechargeTime(), 5.0f);
    EXPECT_EQ(hintsUsed(), 0);
}

TEST_F(BoardHintsTest, GraphHintPositionGivesTheArrowTurnedByItsDirection) {
    struct Case {
        const char* dir;
        float degrees; // the arrow's turn
    };
    const Case cases[] = {
        {"", -45.0f}, {R"(hintDir="n")", -90.0f}, {R"(hintDir="w")", 0.0f}, {R"(hintDir="s")", 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        HintBoard& board = load();
        (void)addCabinet();
        loadGraph(std::string(R"(<Way from="cabinet" to="[root]" goBackUsingCross="1"/>)") +
                  R"(<Way from="[root]" to="cabinet" gate="door" hintPos="320, 240" )" + c.dir + "/>");
        (void)board.requestHint(object("key"), "ShowObject", true);
        ASSERT_NE(claw(), nullptr);
        const tb::ShowObjectAnimHint::Params& params = claw()->getParams();
        EXPECT_EQ(params.mTarget, nullptr);
        EXPECT_EQ(params.mAnimation, "./interface/tb_ispy/anim_goto_arrow/goto_arrow.xml");
        EXPECT_FLOAT_EQ(params.mPosition.x, 320.0f);
        EXPECT_FLOAT_EQ(params.mPosition.y, 240.0f);
        EXPECT_NEAR(params.mRotation, c.degrees * 3.14159265f / 180.0f, 1e-5);
        EXPECT_FLOAT_EQ(params.mFadeOutTime, 0.6f);
        EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_goto"});
        EXPECT_EQ(hintsUsed(), 1);
    }
}

// From inside the cabinet back to the hall: the claw on the close button only while it shows.
TEST_F(BoardHintsTest, GraphWayBackClawsTheCloseButtonOnlyWhileVisible) {
    HintBoard& board = load();
    tb_ispy::TbEmbeddedISpy* cabinet = addCabinet();
    loadGraph(
        R"(<Way from="[root]" to="cabinet" gate="door"/><Way from="cabinet" to="[root]" goBackUsingCross="1"/>)");
    showCabinet(cabinet, true);
    Kit::Widget* cross = board.sublocationCloseButton;
    ASSERT_NE(cross, nullptr);

    cross->mVisible = false;
    (void)board.requestHint(object("vase"), "ShowObject", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(button()->isReady());
    EXPECT_EQ(hintsUsed(), 0);

    cross->mVisible = true;
    (void)mApp->takeSounds();
    (void)board.requestHint(object("vase"), "ShowObject", true);
    ASSERT_NE(claw(), nullptr);
    const tb::ShowObjectAnimHint::Params& params = claw()->getParams();
    EXPECT_EQ(params.mTarget, nullptr);
    EXPECT_EQ(params.mAnimation, "./interface/tb_ispy/anim_claws/clawhint.xml");
    EXPECT_FLOAT_EQ(params.mPosition.x, cross->mX + cross->mWidth / 2.0f);
    EXPECT_FLOAT_EQ(params.mPosition.y, cross->mY + cross->mHeight / 2.0f);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_goto"});
    EXPECT_FLOAT_EQ(button()->getEffectiveRechargeTime(), 5.0f);
    EXPECT_EQ(hintsUsed(), 1);

    // Another hint kind draws nothing there.
    readyButton();
    scene()->dropHint();
    (void)board.requestHint(object("vase"), "Other", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(button()->isReady());
}

TEST_F(BoardHintsTest, GraphErrorIsLoggedWithoutHintOrRecharge) {
    HintBoard& board = load();
    (void)addCabinet();
    (void)logText();
    loadGraph(""); // both locations, no way between them
    (void)board.requestHint(object("key"), "ShowObject", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(button()->isReady());
    EXPECT_FALSE(button()->mDisabled); // nothing shown, nothing spent
    EXPECT_EQ(hintsUsed(), 0);
    EXPECT_TRUE(mApp->takeSounds().empty());
    EXPECT_EQ(logText(), "ISpyGraph, failed to find a path, error code -6\n");
}

// A mini-game layer that answers with the places it names, or with nothing.
class PlacesGame : public ispy::SpecLayer {
public:
    bool getHint(ispy::HintRequest& request) override {
        request.mPoints = places;
        return !places.empty();
    }
    std::vector<Vec2f> places;
};

// A task whose object is a mini-game's (no picture of its own): the game's answer is shown, a
// claw over each place it names; a game with nothing to show leaves the hint unspent.
TEST_F(BoardHintsTest, MiniGameObjectShowsItsGamesPlacesOrLeavesTheHintUnspent) {
    HintBoard& board = load();
    PlacesGame game;
    ispy::MinigameObject watcher;
    watcher.setLevel(level());
    watcher.mMinigame = &game;

    game.places = {Vec2f(120, 140), Vec2f(320, 160)};
    (void)mApp->takeSounds();
    (void)board.requestHint(&watcher, "ShowObject", true);
    ASSERT_NE(claw(), nullptr);
    const tb::ShowObjectAnimHint::Params& params = claw()->getParams();
    EXPECT_EQ(params.mTarget, nullptr);
    EXPECT_FLOAT_EQ(params.mPosition.x, 120.0f);
    EXPECT_FLOAT_EQ(params.mPosition.y, 140.0f);
    ASSERT_EQ(params.mMorePositions.size(), 1u);
    EXPECT_FLOAT_EQ(params.mMorePositions[0].x, 320.0f);
    EXPECT_FLOAT_EQ(params.mMorePositions[0].y, 160.0f);
    ASSERT_EQ(claw()->getMoreGraphics().size(), 1u);
    EXPECT_FLOAT_EQ(claw()->getMoreGraphics()[0]->mCenter.x, 320.0f);
    EXPECT_EQ(params.mAnimation, "./interface/tb_ispy/anim_claws/clawhint.xml");
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play hint_showobject"});
    EXPECT_FALSE(button()->isReady());
    EXPECT_EQ(hintsUsed(), 1);

    // Both claws fade together and the hint goes once they have.
    for (int i = 0; i < 600 && scene()->getHint() != nullptr; ++i)
        scene()->updateHint(0.05f);
    EXPECT_EQ(scene()->getHint(), nullptr);

    // No move to show: no claw, no sound, and the button is given back as it was.
    readyButton();
    game.places.clear();
    (void)board.requestHint(&watcher, "ShowObject", true);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_TRUE(mApp->takeSounds().empty());
    EXPECT_TRUE(button()->isReady());
    EXPECT_FALSE(button()->mDisabled);
    EXPECT_EQ(hintsUsed(), 1);
}

TEST_F(BoardHintsTest, WithoutAButtonOfTheKindNothingHappens) {
    HintBoard& board = load();
    board.onHintRequested("Magic");
    (void)board.useHint("Magic", 0.0f, true);
    EXPECT_FALSE(board.taskPanel()->hintMode);
    EXPECT_EQ(scene()->getHint(), nullptr);
    EXPECT_EQ(bubbleText(), "");
    EXPECT_TRUE(mApp->takeSounds().empty());
}

// No live task on the panel: the level's own hint function, the ringing phone, the recharge.
TEST_F(BoardHintsTest, WithoutTasksTheLevelOrThePhoneAnswers) {
    struct Case {
        const char* name;
        const char* meta;
        bool ringing;
        bool restart;
        const char* text; // id shown, or empty
        bool ready;       // the button's recharge left alone
    };
    const Case cases[] = {
        {"nothing to say", "", false, true, "", false},
        {"the phone rings", "", true, true, "HINT_PHONE_CALLING", false},
        {"the phone rings, no restart", "", true, false, "HINT_PHONE_CALLING", true},
        {"the level takes it",
         R"(<Object name="hint"><Functions><Function name="hint" action="changeflag" invert="level_hint"/></Functions></Object>)",
         true, true, "", false},
        {"the level takes it, no restart",
         R"(<Object name="hint"><Functions><Function name="hint" action="changeflag" invert="level_hint"/></Functions></Object>)",
         true, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintBoard& board = load(c.meta, {}, {}, false, false);
        // The coins found: no task entry is live any more.
        for (const char* coin : {"coin1", "coin2"})
            (void)board.taskPanel()->objectFound("coins", object(coin));
        for (int i = 0; i < 400 && board.taskPanel()->countTasks(true) > 0; ++i)
            board.taskPanel()->UpdateF(1.0f);
        ASSERT_EQ(board.taskPanel()->countTasks(true), 0);
        if (c.ringing) {
            board.cellPhone()->addCall(std::make_unique<CellPhoneCall>());
            board.cellPhone()->UpdateF(1.0f);
        }
        ASSERT_EQ(board.cellPhone()->callState(), c.ringing ? CellPhone::kRinging : CellPhone::kIdle);

        (void)board.useHint("ShowObject", 0.0f, c.restart);
        EXPECT_FALSE(board.taskPanel()->hintMode);
        EXPECT_EQ(bubbleText(), std::string(c.text).empty() ? std::string() : text(c.text));
        EXPECT_EQ(button()->isReady(), c.ready);
        EXPECT_EQ(level()->getFlags().hasFlag("level_hint"), std::string(c.meta).size() > 0);
    }
}

} // namespace
