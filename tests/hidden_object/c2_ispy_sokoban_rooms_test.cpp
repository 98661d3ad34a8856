// The Sokoban-rooms board on a headless game application started on data/, over a small level
// with one plain sublocation and an interface file written by the test: the inventory tab
// hidden and the objectives selected, no location graph and no graph warning, the hint
// progress cleared at the start, the skip button solving one traffic-jam room per level (a
// fake room) and then, in recharge mode, trying to finish, and the scene-end check once the
// skipped room's puzzle is solved.

#include "hidden_object/c2_ispy_sokoban_rooms.h"

#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "game/app_log.h"
#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_record.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using interface_test::InterfaceAppTest;

namespace {

constexpr const char* kSokobanInterface = R"(
<Tasks x="772" y="236" w="240" h="300">
    <Button x="64" y="2">
        <Images normal="interface/kit/tab_normal" down="interface/kit/tab_down"/>
        <Rect x="64" y="2" w="112" h="32"/>
    </Button>
    <Elements x="20" y="44" w="200" h="212" padding="6" max_elemets="5"/>
    <Font path="fonts/Windsor15.txt"/>
</Tasks>
<SmallHints time="5" hangTime="4" font="fonts/Windsor15.txt"/>
<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
    <Progress background="interface/tb_ispy/skip/bg.png" progress="interface/tb_ispy/skip/progress.png"
              foreground="interface/tb_ispy/skip/fg.png" x="4" y="4" time="60"/>
</SkipButton>
<Objectives x="772" y="236" w="240" h="180">
    <Button x="0" y="2">
        <Images normal="interface/kit/tab_normal" down="interface/kit/tab_down"/>
        <Rect x="0" y="2" w="112" h="32"/>
    </Button>
    <Text x="16" y="48" w="208" h="116" font="fonts/Windsor15.txt"/>
</Objectives>
<Inventory x="772" y="236">
    <Button x="0" y="2">
        <Images normal="interface/tb_ispy/inventory/tab_normal" down="interface/tb_ispy/inventory/tab_down"/>
        <Rect x="0" y="2" w="64" h="32"/>
    </Button>
</Inventory>)";

constexpr const char* kSokobanLayout = R"(<Layer name="box" class="rect" rect="100,100,50,50"/>)";

// One task, a plain room behind the box and a graph element the board must not read.
constexpr const char* kSokobanMeta = R"(
<Object name="box"><Layer name="box" active="1"/><Clicker task_name="box"/></Object>
<SubLocation name="room" type="plain_room" gate="box"/>
<ISpyLevelGraph><Location id="[root]"/><Location id="room"/></ISpyLevelGraph>)";

// A traffic-jam room as the board sees it.
class FakeRoom : public ispy::SubLocationBase, public tb_ispy::TrafficJamRoom {
public:
    [[nodiscard]] int puzzleState() const override { return state; }
    void skipPuzzleAtOnce() override {
        ++skips;
        state = kPuzzleSolved;
    }
    [[nodiscard]] bool isRoomCompleted() const override { return completed; }
    int state = 0;
    bool completed = false;
    int skips = 0;
};

// Counts the scene-end checks instead of running them.
class RoomsBoard : public C2ISpySokobanRooms {
public:
    using C2ISpySokobanRooms::C2ISpySokobanRooms;
    void checkSceneEnd() override { ++sceneEndChecks; }
    int sceneEndChecks = 0;
};

class SokobanRoomsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        writeFile("rooms_iface.xml", kSokobanInterface);
        writeFile("rooms.xml", kSokobanLayout);
    }
    void TearDown() override {
        mBoard.reset();
        deleteQueued();
        InterfaceAppTest::TearDown();
    }

    RoomsBoard& load(bool rechargeMode) {
        writeFile("rooms_meta.xml",
                  std::string(kSokobanMeta) + (rechargeMode ? R"(<Recharge skip="20"/>)" : ""));
        mBoard = std::make_unique<RoomsBoard>(mApp.get(), "", "", "", "Rooms");
        mBoard->loadLevel("SokobanRooms", "rooms.xml", "rooms_iface.xml");
        return *mBoard;
    }
    // A fake traffic-jam room added to the level and opened on the scene.
    FakeRoom* openRoom() {
        auto room = std::make_unique<FakeRoom>();
        room->mName = "jam";
        auto* added =
            static_cast<FakeRoom*>(mBoard->ISpyBaseBoard::getLevel()->addSublocation(std::move(room)));
        mBoard->getInterface()->setSublocationShown(added, true);
        return added;
    }
    std::string logText() { return interface_test::takeAppLog(*mApp); }

    std::unique_ptr<RoomsBoard> mBoard;
};

TEST_F(SokobanRoomsTest, LoadHidesTheInventoryAndNeverReadsAGraph) {
    (void)logText();
    RoomsBoard& board = load(false);
    EXPECT_FALSE(board.isGraphEnabled());
    EXPECT_FALSE(board.graph().isLoaded());
    EXPECT_EQ(board.locationGraph(), nullptr);
    ASSERT_FALSE(board.ISpyBaseBoard::getLevel()->getSublocations().empty());
    // No graph warning, although the level has a sublocation and a graph element.
    EXPECT_EQ(logText().find("ISpyGraph"), std::string::npos);

    EXPECT_TRUE(board.isTabHidden("inv"));
    ASSERT_NE(board.inventory(), nullptr);
    EXPECT_FALSE(board.inventory()->button()->mVisible);
    ASSERT_NE(board.objectives(), nullptr);
    EXPECT_EQ(board.tabControl().mCurrent, board.objectives()->button());
}

TEST_F(SokobanRoomsTest, StartClearsTheStoredHintProgress) {
    GameProfiles& profiles = *mApp->profiles;
    if (profiles.getActive() == nullptr) profiles.setActive(profiles.addProfile("tester"));
    profiles.getActive()->hintProgress = 0.75f;
    RoomsBoard& board = load(false);
    board.startGameplay();
    EXPECT_FLOAT_EQ(profiles.getActive()->hintProgress, 0.0f);
}

// The skip button solves one room per level; a second press tries to finish in recharge mode
// and does nothing otherwise.
TEST_F(SokobanRoomsTest, SkipSolvesOneRoomThenTriesToFinishInRechargeMode) {
    for (const bool rechargeMode : {true, false}) {
        SCOPED_TRACE(rechargeMode ? "recharge mode" : "no recharge");
        RoomsBoard& board = load(rechargeMode);
        FakeRoom* room = openRoom();
        board.enableSkipButton(true, 0.0f, 0.0f);
        ASSERT_TRUE(board.skipButton()->mActive);

        board.ButtonDepress(C2ISpyBoard::kButtonSkip);
        EXPECT_EQ(room->skips, 1);
        EXPECT_TRUE(board.isRoomSkipped());
        EXPECT_TRUE(board.skipButton()->mDisabled);
        EXPECT_FALSE(board.skipButton()->mActive);
        EXPECT_EQ(board.sceneEndChecks, 0);

        // Another room, a second press: no second skip.
        board.getInterface()->setSublocationShown(room, false);
        FakeRoom* next = openRoom();
        board.ButtonDepress(C2ISpyBoard::kButtonSkip);
        EXPECT_EQ(next->skips, 0);
        EXPECT_EQ(board.sceneEndChecks, rechargeMode ? 1 : 0);
    }
}

TEST_F(SokobanRoomsTest, AnyOtherRoomIsNotSkipped) {
    RoomsBoard& board = load(true);
    ispy::SubLocationBase* plain = board.ISpyBaseBoard::getLevel()->getSublocations().front().get();
    EXPECT_EQ(tb_ispy::trafficJamRoomOf(plain), nullptr);
    EXPECT_EQ(tb_ispy::trafficJamRoomOf(nullptr), nullptr);
    board.getInterface()->setSublocationShown(plain, true);
    board.skipRoom();
    EXPECT_FALSE(board.isRoomSkipped());
    EXPECT_EQ(board.sceneEndChecks, 1);
    // Nothing open: the same.
    board.getInterface()->setSublocationShown(plain, false);
    board.skipRoom();
    EXPECT_FALSE(board.isRoomSkipped());
    EXPECT_EQ(board.sceneEndChecks, 2);
}

TEST_F(SokobanRoomsTest, UpdateChecksTheEndOnceTheSkippedRoomIsSolved) {
    RoomsBoard& board = load(false);
    FakeRoom* room = openRoom();
    board.UpdateF(1.0f);
    EXPECT_EQ(board.sceneEndChecks, 0); // nothing skipped yet

    board.skipRoom();
    room->state = 1; // the puzzle plays its solution
    board.UpdateF(1.0f);
    EXPECT_EQ(board.sceneEndChecks, 0);
    room->state = FakeRoom::kPuzzleSolved;
    board.UpdateF(1.0f);
    EXPECT_EQ(board.sceneEndChecks, 1);
    board.getInterface()->setSublocationShown(room, false);
    board.UpdateF(1.0f);
    EXPECT_EQ(board.sceneEndChecks, 1);
}

// A room takes the skip button while it is open and withdraws it as it closes, as every
// mini-game close-up does; in recharge mode the corridor gets it back with the recharge it had
// there. Without recharge mode nothing is given back.
TEST_F(SokobanRoomsTest, ARoomGivesTheCorridorItsSkipBackInRechargeMode) {
    for (const bool rechargeMode : {true, false}) {
        SCOPED_TRACE(rechargeMode ? "recharge mode" : "no recharge");
        RoomsBoard& board = load(rechargeMode);
        board.startGameplay();
        RechargeSkipButton* skip = board.skipButton();
        ASSERT_NE(skip, nullptr);
        if (rechargeMode) {
            ASSERT_NE(board.interfaceFlagWord() & (C2InterfaceElements::kFlagSkip << 16), 0);
            skip->setElapsed(7.0f);
        }
        board.UpdateF(1.0f);
        // The room opens: the button is the room's (3 s of recharge); it closes: withdrawn.
        FakeRoom* room = openRoom();
        board.enableSkipButton(true, 3.0f, 0.0f);
        board.UpdateF(1.0f);
        board.getInterface()->setSublocationShown(room, false);
        board.enableSkipButton(false, -1.0f, -1.0f);
        board.UpdateF(1.0f);
        if (rechargeMode) {
            EXPECT_TRUE(skip->mActive);
            EXPECT_FLOAT_EQ(skip->getRechargeTime(), 20.0f);
            EXPECT_NEAR(skip->getElapsed(), 7.0f, 0.02f);
            EXPECT_NE(board.interfaceFlagWord() & (C2InterfaceElements::kFlagSkip << 16), 0);
        } else {
            EXPECT_FALSE(skip->mActive);
            EXPECT_EQ(board.interfaceFlagWord() & (C2InterfaceElements::kFlagSkip << 16), 0);
        }
    }
}

TEST_F(SokobanRoomsTest, FactoryRowBuildsTheBoardOnTheRecord) {
    writeFile("rooms_meta.xml", kSokobanMeta);
    LevelRecord record;
    record.name = "Rooms";
    record.type = "SokobanRooms";
    record.xml_cfg_path = "rooms.xml";
    std::unique_ptr<BoardInterface> built =
        tb_ispy::createSokobanRoomsBoard(BoardRequest{record, "rooms_iface.xml"});
    auto* board = dynamic_cast<C2ISpySokobanRooms*>(built.get());
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->ISpyBaseBoard::getLevel(), nullptr);
    EXPECT_NE(board->ISpyBaseBoard::getLevel()->findObject("box"), nullptr);
    EXPECT_EQ(board->levelName(), "Rooms");
    EXPECT_TRUE(board->isTabHidden("inv"));
    built.reset();
    deleteQueued();
}

} // namespace
