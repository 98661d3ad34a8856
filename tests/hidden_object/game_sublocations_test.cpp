// The game's sublocation kinds on a headless game application: the mini-game sublocation base
// on a current board carrying the in-game interface with a skip button (start dialog once, the
// skip recharge kept between openings, "noskip", the end step), and the embedded scene's goal
// and gate switching.

#include "hidden_object/game_sublocations.h"

#include "boards/board_app.h"
#include "boards/recharge_skip_button.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "hidden_object/c2_interface_elements.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A board carrying the interface; it records the character dialogs it is asked to play.
class SublocBoard : public board_test::TestBoard, public C2InterfaceElements {
public:
    using board_test::TestBoard::TestBoard;
    [[nodiscard]] BaseBoard* getBoard() override { return this; }
    [[nodiscard]] ispy::Level* getLevel() override { return nullptr; }
    [[nodiscard]] InGameInterface* inGameInterface() override { return this; }
    void startCharDialogNamed(const std::string& name) override { dialogs.push_back(name); }
    std::vector<std::string> dialogs;
};

class GameSublocationsTest : public board_test::BoardTest {
protected:
    // A current board whose interface has a skip button (60 s recharge) unless `withSkip` is off.
    SublocBoard& currentBoard(bool withSkip = true) {
        writeFile("iface_test.xml",
                  withSkip ? R"(<SkipButton id="24" x="20" y="676"><Progress time="60"/></SkipButton>)"
                           : R"(<Button id="1"/>)");
        writeFile("levels/test_level.xml", "<Level/>");
        writeFile("board_story.xml", "<Characters/>");
        writeFile("board_tutorial.xml", "<Tutorial/>");
        auto board = std::make_unique<SublocBoard>(mApp.get(), "board_story.xml", "board_tutorial.xml");
        SublocBoard& ref = *board;
        const XmlDocument interfaceDocument("iface_test.xml");
        const XmlDocument levelDocument("levels/test_level.xml");
        ref.loadInterface(&ref, interfaceDocument, "", levelDocument, nullptr);
        mApp->setCurrentWidget(std::move(board));
        return ref;
    }
    // A sublocation initialised from `element`.
    template <class Kind>
    void init(Kind& sublocation, const std::string& element, ispy::Object* gate = nullptr) {
        ASSERT_TRUE(mDocument.loadFromText(element, "subloc.xml")) << element;
        sublocation.init("cabinet", gate, &mMain, mDocument.child("SubLocation"));
    }

    XmlDocument mDocument;
    ispy::Level mMain;
};

TEST_F(GameSublocationsTest, BaseSublocReadsItsElement) {
    struct Case {
        const char* element;
        const char* start;
        const char* end;
        float skipTime;
        bool skippable;
    };
    const Case cases[] = {
        {"<SubLocation/>", "", "", 0.0f, true},
        {R"(<SubLocation skip_time="20" noskip="1"><StartingDialog id="hello"/><EndingDialog id="bye"/></SubLocation>)",
         "hello", "bye", 20.0f, false},
        {R"(<SubLocation noskip="0"/>)", "", "", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        tb_ispy::TbBaseSubloc subloc;
        init(subloc, c.element);
        EXPECT_EQ(subloc.startDialogId(), c.start);
        EXPECT_EQ(subloc.endDialogId(), c.end);
        EXPECT_FLOAT_EQ(subloc.skipRechargeTime(), c.skipTime);
        EXPECT_EQ(subloc.isSkippable(), c.skippable);
        EXPECT_TRUE(subloc.accepts("ShowObject"));
    }
}

TEST_F(GameSublocationsTest, StartDialogOnlyAtFirstOpeningAndSkipRechargeKept) {
    SublocBoard& board = currentBoard();
    RechargeSkipButton* skip = board.skipButton();
    ASSERT_NE(skip, nullptr);
    tb_ispy::TbBaseSubloc subloc;
    init(subloc, R"(<SubLocation skip_time="20"><StartingDialog id="hello"/></SubLocation>)");

    subloc.setShown(nullptr, true);
    EXPECT_EQ(board.dialogs, std::vector<std::string>{"hello"});
    EXPECT_TRUE(subloc.isStarted());
    EXPECT_TRUE(skip->mActive);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 20.0f);
    EXPECT_FLOAT_EQ(skip->getElapsed(), 0.0f);
    EXPECT_EQ((board.interfaceFlagWord() >> 16) & 2, 2);

    // 7 s of recharge spent, then closed: the spent part is kept and the button withdrawn.
    skip->setElapsed(7.0f);
    subloc.setShown(nullptr, false);
    EXPECT_FLOAT_EQ(subloc.skipElapsed(), 7.0f);
    EXPECT_FALSE(skip->mActive);
    EXPECT_TRUE(skip->mDisabled);
    EXPECT_EQ((board.interfaceFlagWord() >> 16) & 2, 0);

    // Another level's recharge meanwhile; reopening restores this sublocation's and plays no
    // dialog.
    skip->restart(60.0f, 0.0f);
    subloc.setShown(nullptr, true);
    EXPECT_EQ(board.dialogs.size(), 1U);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 20.0f);
    EXPECT_FLOAT_EQ(skip->getElapsed(), 7.0f);
    EXPECT_TRUE(skip->mActive);
}

TEST_F(GameSublocationsTest, NoskipAndSkippedSublocationsNeverOfferTheButton) {
    SublocBoard& board = currentBoard();
    RechargeSkipButton* skip = board.skipButton();
    tb_ispy::TbBaseSubloc noskip;
    init(noskip, R"(<SubLocation noskip="1" skip_time="20"/>)");
    // The button keeps the board's own recharge and is never requested.
    noskip.setShown(nullptr, true);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 60.0f);
    EXPECT_EQ((board.interfaceFlagWord() >> 16) & 2, 0);
    noskip.setShown(nullptr, false);

    tb_ispy::TbBaseSubloc skipped;
    init(skipped, R"(<SubLocation skip_time="20"/>)");
    skipped.skip();
    EXPECT_TRUE(skipped.mSkipped);
    EXPECT_FALSE(skipped.isSkippable());
    skipped.setShown(nullptr, true);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 60.0f);
    EXPECT_EQ((board.interfaceFlagWord() >> 16) & 2, 0);
}

TEST_F(GameSublocationsTest, WithoutInterfaceOrSkipButtonNothingIsOffered) {
    // No current board: the start step still runs once, without a dialog to play.
    tb_ispy::TbBaseSubloc alone;
    init(alone, R"(<SubLocation skip_time="20"><StartingDialog id="hello"/></SubLocation>)");
    alone.setShown(nullptr, true);
    EXPECT_TRUE(alone.isStarted());
    alone.setShown(nullptr, false);
    EXPECT_FLOAT_EQ(alone.skipElapsed(), 0.0f);

    SublocBoard& board = currentBoard(false);
    tb_ispy::TbBaseSubloc subloc;
    init(subloc, R"(<SubLocation skip_time="20"/>)");
    subloc.setShown(nullptr, true);
    subloc.setShown(nullptr, false);
    EXPECT_EQ(board.interfaceFlagWord(), 0);
    EXPECT_FLOAT_EQ(subloc.skipElapsed(), 0.0f);
}

TEST_F(GameSublocationsTest, EndStepPlaysTheEndDialog) {
    SublocBoard& board = currentBoard();
    tb_ispy::TbBaseSubloc silent;
    init(silent, "<SubLocation/>");
    EXPECT_TRUE(silent.isEndDone());

    tb_ispy::TbBaseSubloc subloc;
    init(subloc, R"(<SubLocation><EndingDialog id="bye"/></SubLocation>)");
    EXPECT_FALSE(subloc.isEndDone());
    subloc.end(&board);
    EXPECT_TRUE(subloc.isEndDone());
    EXPECT_EQ(board.dialogs, std::vector<std::string>{"bye"});
}

class EmbeddedTest : public GameSublocationsTest {
protected:
    // An object of the level with a task name; `clicker` makes it count for its task, as a
    // found-object clicker does (an inventory pick-up has a task name without one).
    ispy::Object* addObject(ispy::Level& level, const std::string& name, const std::string& task,
                            bool clicker = true) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        object->taskName = task;
        object->hasClicker = clicker && !task.empty();
        return level.addObject(std::move(object));
    }
};

TEST_F(EmbeddedTest, GateSwitchesOffOnlyWhenEveryTaskObjectIsFound) {
    ispy::Object* gate = addObject(mMain, "cabinet_door", "");
    tb_ispy::TbEmbeddedISpy cabinet;
    init(cabinet, R"(<SubLocation gateAutoOff="1"/>)", gate);
    EXPECT_TRUE(cabinet.gateAutoOff());
    ispy::Object* key = addObject(cabinet, "key", "key");
    ispy::Object* coin = addObject(cabinet, "coin", "coins");
    addObject(cabinet, "shelf", ""); // no task: never needs finding
    // A pick-up for the inventory, named for its slot but counting for no task: left behind,
    // it keeps nothing open.
    addObject(cabinet, "crowbar", "crowbar", false);
    for (const auto& object : cabinet.getObjects())
        cabinet.mOwnObjects.push_back(object.get());

    key->Found = true;
    EXPECT_FALSE(cabinet.allTaskObjectsFound());
    cabinet.switchGateOffWhenDone();
    EXPECT_TRUE(gate->Active);

    coin->Found = true;
    EXPECT_TRUE(cabinet.allTaskObjectsFound());
    cabinet.switchGateOffWhenDone();
    EXPECT_FALSE(gate->Active);
}

TEST_F(EmbeddedTest, GoalAndGateAutoOffUnlessSaid) {
    tb_ispy::TbEmbeddedISpy plain;
    init(plain, R"(<SubLocation><Goal id="cabinet_goal"/></SubLocation>)");
    EXPECT_FALSE(plain.gateAutoOff());
    EXPECT_EQ(plain.getGoalText(), boards::textFor("cabinet_goal"));
    // An embedded scene without any gate has nothing to switch off.
    plain.switchGateOffWhenDone();
    EXPECT_TRUE(plain.allTaskObjectsFound());
}

} // namespace
