// The game's tutorial rules on the game's hidden-object board (a small hall with two tasks and
// the hint button), its story file holding the rules and the sequences they start.

#include "story/tutorial/tb_tutorial.h"

#include "story/tutorial/board_game_state.h"

#include "boards/hint_button.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/statistics.h"
#include "game/tama_msg.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_shower.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/story/tutorial/tutorial_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kTutorialInterface = R"(
<Tasks x="772" y="236" w="240" h="300">
    <Button x="64" y="2"><Images normal="interface/kit/tab_normal" down="interface/kit/tab_down"/>
        <Rect x="64" y="2" w="112" h="32"/></Button>
    <Elements x="20" y="44" w="200" h="212" padding="6" max_elemets="5"/>
    <Font path="fonts/Windsor15.txt"/>
</Tasks>
<HintButton hint_type="ShowObject" id="23" x="912" y="670" time="30">
    <Normal path="interface/tb_ispy/hint/button.png" cols="1" rows="1"/>
</HintButton>)";

constexpr const char* kLayout = R"(<Layer name="coin" class="rect" rect="100,100,40,40"/>
<Layer name="vase" class="rect" rect="300,300,60,80"/>)";
constexpr const char* kObjects =
    R"(<Object name="coin"><Layer name="coin" active="1"/><Clicker task_name="coins"/></Object>
<Object name="vase"><Layer name="vase" active="1"/><Clicker task_name="vase"/></Object>
<TaskShowerParams tasksAddMode="1"/>)";

constexpr const char* kOneFrame = R"(<Frames><spot x="10" y="10" w="30" h="30"/><Frame text="t"/></Frames>)";

// The rules, with the sequences they name; %RULES% is replaced by the test's rules.
std::string storyFile(const std::string& rules) {
    return "<TbTutorial>" + rules +
           "</TbTutorial>\n<Tutorial delay=\"0\">"
           "<Sequence name=\"cond\">" +
           kOneFrame +
           "</Sequence>"
           "<Sequence name=\"foundWood\">" +
           kOneFrame +
           "</Sequence>"
           "<Sequence name=\"animal_needs_help\">" +
           kOneFrame +
           "</Sequence></Tutorial>\n"
           "<Help><Sequence name=\"hint_help\">" +
           kOneFrame + "</Sequence></Help>";
}

class PetFake : public tb::TbTutorialPet {
public:
    bool petHasHappinessLevel(const std::string&, int) const override { return true; }
    bool isPetLaboratory(const BaseBoard*) const override { return true; }
};

class TbTutorialTest : public tutorial_test::TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        ispy::registerSceneKeys();
        writeFile("hall_iface.xml", kTutorialInterface);
        writeFile("hall.xml", kLayout);
        writeFile("hall_meta.xml", kObjects);
        boardSeamCreators().createTutorialSequence = [] {
            return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<TutorialSequence>());
        };
        c2ISpyBoardSeams().createTutorial = [] {
            return std::unique_ptr<tb::TbTutorialInterface>(std::make_unique<tb::TbTutorial>());
        };
        mSavedPetOff = petFeatureOff;
        petFeatureOff = true;
    }
    void TearDown() override {
        mPlayer.reset();
        petFeatureOff = mSavedPetOff;
        c2ISpyBoardSeams().createTutorial = nullptr;
        TutorialTest::TearDown();
    }
    // The hall on the rules, made the current board.
    C2ISpyBoard& hall(const std::string& rules) {
        writeFile("story.xml", storyFile(rules));
        auto board = std::make_unique<C2ISpyBoard>(mApp.get(), "story.xml", "", "story.xml", "Hall");
        board->loadLevel("C2ISpy", "hall.xml", "hall_iface.xml");
        C2ISpyBoard& ref = *board;
        mApp->setCurrentWidget(std::move(board));
        if (tb_ispy::TaskShower* panel = ref.taskPanel())
            for (int i = 0; i < 100; ++i)
                panel->UpdateF(1.0f);
        if (HintButton* hint = ref.findButtonByName("ShowObject")) hint->finishRecharge();
        return ref;
    }
    static tb::TbTutorial& rules(C2ISpyBoard& board) {
        return *dynamic_cast<tb::TbTutorial*>(board.gameTutorial());
    }
    static TutorialSequence& tutorial(C2ISpyBoard& board) {
        return *dynamic_cast<TutorialSequence*>(board.tutorial());
    }
    static TutorialSequence& help(C2ISpyBoard& board) {
        return *dynamic_cast<TutorialSequence*>(board.help());
    }
    ispy::Flags& flags(C2ISpyBoard& board) { return board.getLevel()->getFlags(); }
    // Clicks the running sequence through and lets its opening run out.
    void close(TutorialSequence& p) {
        for (int i = 0; i < 10 && p.currentGroup() < static_cast<int>(p.groups(p.currentSequence()).size());
             ++i) {
            tick();
            clickThrough(p, 20, 20);
        }
        tickUntilIdle(p);
    }
    bool mSavedPetOff = false;
};

TEST_F(TbTutorialTest, ReadsItsRulesAndKeepsThePeriodWhenMissing) {
    C2ISpyBoard& board = hall(R"(<AutoHint triggerFlag="a*b" taskName="vase" hintType="ShowText"/>
        <AutoHint taskName="no trigger"/>
        <HintButtonTut seqToRun="hint_help"/>
        <ConditionalTut condition="x" seqName="cond"/><ConditionalTut condition="y" seqName="none"/>
        <TamaInvitation tutSeqName="animal_needs_help" times="3"/>)");
    tb::TbTutorial& r = rules(board);
    ASSERT_EQ(r.autoHints().size(), 2u);
    EXPECT_EQ(r.autoHints()[0].taskName, "vase");
    EXPECT_EQ(r.autoHints()[1].taskName, "no trigger");
    EXPECT_EQ(r.autoHints()[1].trigger, "");
    EXPECT_EQ(r.conditionalTuts().size(), 2u);
    EXPECT_FLOAT_EQ(r.autoStartPeriod(), tb::TbTutorial::kDefaultAutoStartPeriod);
    EXPECT_FALSE(r.invitationEnabled()); // the pet feature is off
    EXPECT_EQ(tb::conditionFlagNames("a * !b | (c and d) or e<>f"), "a,b,c,d,e,f");
}

TEST_F(TbTutorialTest, TipsDisabledFireNothingAndTheHintButtonActsAsUsual) {
    profile().disableTips = true;
    C2ISpyBoard& board = hall(R"(<HintButtonTut seqToRun="hint_help" autoStartPeriod="1"/>
        <ConditionalTut condition="" seqName="cond"/>)");
    board.ButtonDepress(C2ISpyBoard::kButtonHint);
    EXPECT_EQ(help(board).mParent, nullptr);
    EXPECT_TRUE(board.taskPanel()->hintMode);
    EXPECT_FALSE(rules(board).isWaitingForHint());
    rules(board).update(5.0f);
    EXPECT_EQ(tutorial(board).mParent, nullptr);
}

// The first press shows the help with the hint mode waiting behind it; the help returns every
// period until a hint is used, and never after that.
TEST_F(TbTutorialTest, HintButtonHelpRepeatsUntilAHintIsUsed) {
    C2ISpyBoard& board = hall(R"(<HintButtonTut seqToRun="hint_help" autoStartPeriod="0.5"/>)");
    tb::TbTutorial& r = rules(board);
    board.ButtonDepress(C2ISpyBoard::kButtonHint);
    ASSERT_EQ(help(board).mParent, &board);
    EXPECT_TRUE(r.isRunning());
    EXPECT_TRUE(board.taskPanel()->hintMode);
    EXPECT_TRUE(r.isWaitingForHint());
    close(help(board));

    r.update(0.4f);
    EXPECT_EQ(help(board).mParent, nullptr);
    r.update(0.1f);
    ASSERT_EQ(help(board).mParent, &board); // the period came round
    r.update(1.0f);                         // no time counts while the help shows
    close(help(board));

    // A hint is used (a task picked): never again on this board.
    (void)board.requestHint(board.getLevel()->findObject("vase"), "ShowObject", true);
    EXPECT_EQ(r.hintsUsed(), 1);
    EXPECT_FALSE(r.isWaitingForHint());
    r.update(5.0f);
    EXPECT_EQ(help(board).mParent, nullptr);
    EXPECT_FALSE(r.onHintButton());
    r.update(5.0f);
    EXPECT_EQ(help(board).mParent, nullptr);
}

TEST_F(TbTutorialTest, ConditionalTutorialFiresOnceOnTheFirstUpdate) {
    C2ISpyBoard& board = hall(R"(<ConditionalTut condition="ready" seqName="cond"/>)");
    (void)flags(board).setFlags("ready");
    tb::TbTutorial& r = rules(board);
    r.update(0.01f);
    ASSERT_EQ(tutorial(board).mParent, &board);
    EXPECT_TRUE(r.conditionalTuts().empty());
    close(tutorial(board));
    r.update(0.01f);
    EXPECT_EQ(tutorial(board).mParent, nullptr);
}

// The panel's picks as the rules ask for them (the board would count each shown hint as used,
// which the rules' lowering of the counter makes up for).
struct RecordingPicks : tb_ispy::TaskShowerHintModeHandler {
    bool onTaskPicked(const std::string& task, const std::string& kind, bool) override {
        picks.push_back(task + " " + kind);
        return false;
    }
    std::vector<std::string> picks;
};

TEST_F(TbTutorialTest, AutomaticHintFiresAgainOnlyWhenItsFlagsAreSetAgain) {
    C2ISpyBoard& board =
        hall(R"(<AutoHint triggerFlag="near_vase * !busy" taskName="vase" hintType="ShowObject"/>)");
    tb::TbTutorial& r = rules(board);
    RecordingPicks recorder;
    board.taskPanel()->hintHandler = &recorder;
    const int before = board.stats().get(BaseBoard::kStatHintsUsed);
    r.update(0.01f);
    EXPECT_TRUE(recorder.picks.empty());
    (void)flags(board).setFlags("near_vase");
    r.update(0.01f);
    EXPECT_EQ(recorder.picks, std::vector<std::string>{"vase ShowObject"});
    EXPECT_EQ(board.stats().get(BaseBoard::kStatHintsUsed), before - 1);
    EXPECT_FALSE(flags(board).hasFlag("near_vase"));
    r.update(0.01f);
    EXPECT_EQ(recorder.picks.size(), 1u);
    // Not while the panel waits for the player's pick.
    (void)flags(board).setFlags("near_vase");
    board.taskPanel()->hintMode = true;
    r.update(0.01f);
    EXPECT_EQ(recorder.picks.size(), 1u);
    board.taskPanel()->hintMode = false;
    r.update(0.01f);
    EXPECT_EQ(recorder.picks.size(), 2u);
    EXPECT_EQ(board.stats().get(BaseBoard::kStatHintsUsed), before - 2);
    board.taskPanel()->hintHandler = &board;
}

// An automatic hint without a trigger holds always: it shows each time the panel is free again,
// and there are no flags to clear.
TEST_F(TbTutorialTest, AutomaticHintWithoutTriggerFiresWheneverThePanelIsFree) {
    C2ISpyBoard& board = hall(R"(<AutoHint taskName="vase" hintType="ShowText"/>)");
    tb::TbTutorial& r = rules(board);
    RecordingPicks recorder;
    board.taskPanel()->hintHandler = &recorder;
    const std::string before = flags(board).describe();
    r.update(0.01f);
    EXPECT_EQ(recorder.picks, std::vector<std::string>{"vase ShowText"});
    board.taskPanel()->hintMode = true;
    r.update(0.01f);
    EXPECT_EQ(recorder.picks.size(), 1u);
    board.taskPanel()->hintMode = false;
    r.update(0.01f);
    EXPECT_EQ(recorder.picks.size(), 2u);
    EXPECT_EQ(flags(board).describe(), before);
    board.taskPanel()->hintHandler = &board;
}

// The tutorial model's questions answered by the hall: objects, tasks, and a sequence started on
// them.
TEST_F(TbTutorialTest, TheBoardAnswersTheTutorialModelsQuestions) {
    C2ISpyBoard& board = hall("");
    tutorial::BoardGameState state(board);
    EXPECT_FALSE(state.isObjectFound("vase"));
    EXPECT_TRUE(state.taskListQuery("vase"));
    EXPECT_FALSE(state.taskListQuery("no such task"));
    // The centre of the layer's bounds as the scene reports them (a "rect" layer's picture has
    // no size).
    const Kit::Rect vase = board.getLevel()->findObject("vase")->currentLayer()->getBounds();
    const std::optional<tutorial::PointF> centre = state.objectLayerCentre("vase");
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(*centre,
              tutorial::PointF(static_cast<float>(vase.mX) + static_cast<float>(vase.mWidth) / 2.0f,
                               static_cast<float>(vase.mY) + static_cast<float>(vase.mHeight) / 2.0f));
    EXPECT_FALSE(state.objectLayerCentre("no such object").has_value());
    EXPECT_TRUE(state.taskEntry("vase").has_value());
    EXPECT_FALSE(state.inventoryItemPlace("vase").has_value());

    board.getLevel()->findObject("vase")->Found = true;
    EXPECT_TRUE(state.isObjectFound("vase"));
    tutorial::registerTutorialModelKeys(getClassRegistry());
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Sequence><Frame><Condition message="find_object" param="vase"/></Frame>
        <Frame class="look_at_frame" align="object" object="coin" point_to="0,-30"/></Sequence>)",
                                 "s.xml"));
    tutorial::Sequence sequence;
    sequence.load(doc.child("Sequence"), nullptr);
    ASSERT_TRUE(sequence.start(&state));
    EXPECT_EQ(sequence.current, 1);
    const Kit::Rect coin = board.getLevel()->findObject("coin")->currentLayer()->getBounds();
    EXPECT_EQ(sequence.currentFrame()->point(&state),
              Kit::Point(coin.mX + coin.mWidth / 2, coin.mY + coin.mHeight / 2 - 30));
}

TEST_F(TbTutorialTest, MessagesStartTheirSequences) {
    C2ISpyBoard& board = hall("");
    tb::TbTutorial& r = rules(board);
    std::string other = "stick";
    Messaging::Message wrong(tb::TbTutorial::kMessageFoundWood, 0, &other);
    r.onMessage(wrong);
    EXPECT_EQ(tutorial(board).mParent, nullptr);
    std::string wood = "firewood";
    Messaging::Message found(tb::TbTutorial::kMessageFoundWood, 0, &wood);
    r.onMessage(found);
    ASSERT_EQ(tutorial(board).mParent, &board);
    EXPECT_EQ(tutorial(board).currentSequence(), tutorial(board).findSequenceIndex("foundWood"));
    close(tutorial(board));
    // "appliedWood" is not in this file: nothing starts.
    std::string apply = "apply_wood";
    Messaging::Message applied(tb::TbTutorial::kMessageAppliedWood, 0, &apply);
    r.onMessage(applied);
    EXPECT_EQ(tutorial(board).mParent, nullptr);
}

// A calling pet holds its pose on every update: the invitation shows "times" times on the board,
// never again after that, and never over a busy board (itself showing, or a dialog), which would
// refuse it and start its first tutorial sequence in its place 2 s later.
TEST_F(TbTutorialTest, TheInvitationShowsAtMostItsTimesAndOnlyOnAFreeBoard) {
    petFeatureOff = false;
    struct Case {
        const char* rules;
        int shows;
    };
    const Case cases[] = {
        {R"(<TamaInvitation tutSeqName="animal_needs_help" times="2"/>)", 2},
        {R"(<TamaInvitation tutSeqName="animal_needs_help" times="1"/>)", 1},
        {R"(<TamaInvitation tutSeqName="animal_needs_help"/>)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        C2ISpyBoard& board = hall(c.rules);
        tb::TbTutorial& r = rules(board);
        PetFake pet;
        r.setPet(&pet);
        ASSERT_TRUE(r.invitationEnabled());
        const int invitation = tutorial(board).findSequenceIndex("animal_needs_help");
        const auto call = [&] {
            TamagotchiStuff::TamaMsg invite("", tb::TbTutorial::kMessageInvite, 0);
            r.onMessage(invite);
        };
        int shown = 0;
        for (int round = 0; round < 4; ++round) {
            call();
            if (tutorial(board).mParent == nullptr) continue;
            ++shown;
            EXPECT_EQ(tutorial(board).currentSequence(), invitation);
            // Held on the following updates: the one on screen is neither started again nor
            // counted again.
            tick();
            const int group = tutorial(board).currentGroup();
            for (int i = 0; i < 5; ++i)
                call();
            EXPECT_EQ(tutorial(board).currentGroup(), group);
            EXPECT_EQ(tutorial(board).holder().tips().size(), 1u);
            close(tutorial(board));
            // Nothing else comes in its place once it has gone.
            tick(300);
            EXPECT_EQ(tutorial(board).mParent, nullptr);
        }
        EXPECT_EQ(shown, c.shows);
        EXPECT_EQ(r.invitationCount(), 0);
    }
}

// The invitation's frame lets the scene's clicks through: a player who keeps clicking gets it
// between two clicks. Only a press still held (a drag under way) holds
// it until the release.
TEST_F(TbTutorialTest, TheInvitationComesBetweenThePlayersClicksButNotDuringAHeldPress) {
    petFeatureOff = false;
    C2ISpyBoard& board = hall(R"(<TamaInvitation tutSeqName="animal_needs_help" times="1"/>)");
    tb::TbTutorial& r = rules(board);
    PetFake pet;
    r.setPet(&pet);
    const int invitation = tutorial(board).findSequenceIndex("animal_needs_help");
    Kit::WidgetManager& screen = *mApp->GetWidgetManager();
    const auto play = [&](int updates) {
        for (int i = 0; i < updates; ++i) {
            screen.UpdateFrame();
            screen.UpdateFrameF(1.0f);
        }
    };
    // The count goes down when the invitation starts, and only then.
    const auto invited = [&] {
        TamagotchiStuff::TamaMsg invite("", tb::TbTutorial::kMessageInvite, 0);
        r.onMessage(invite);
        return r.invitationCount() == 0;
    };
    play(1);
    screen.MouseMove(500, 500);
    // A press held for 2 s.
    screen.MouseDown(500, 500, 1);
    play(200);
    ASSERT_NE(screen.GetDownButtons(), 0);
    EXPECT_FALSE(invited()) << "the button is still down";
    screen.MouseUp(500, 500, 1);
    // Clicks six times a second, the pet's call coming between them.
    for (int click = 0; click < 3; ++click) {
        screen.MouseDown(500, 500, 1);
        screen.MouseUp(500, 500, 1);
        play(16);
    }
    ASSERT_TRUE(invited()) << "between two clicks";
    EXPECT_EQ(tutorial(board).currentSequence(), invitation);
}

} // namespace
