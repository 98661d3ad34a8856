// The hidden-object board base on a headless game application started on data/: loading (one
// level and interface, a second load replacing the first, the level description on a loaded
// board, the interface file's mask, the ambient prefix), the scene end with and without a task
// list (waiting while unplayable, "[finish]" once, next part against last part, one hand-over),
// "FinishLevel", the developer hot keys and the saved level state.

#include "hidden_object/ispy_base_board.h"

#include "boards/board_seam_creators.h"
#include "game/level_factory.h"
#include "game/level_record.h"
#include "game/xml_document.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_task_shower.h"
#include "media/ambient_sounds.h"
#include "platform/message_box.h"
#include "scene/layer.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "tests/boards/board_test_support.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using interface_test::InterfaceAppTest;

namespace {

// A scene of one box to find; "[finish]" inverts a flag, so a second run would clear it.
constexpr const char* kBaseBoardLayout = R"(<Layer name="box" class="rect" rect="100,100,50,50"/>)";
constexpr const char* kBaseBoardMeta =
    R"(<Object name="box"><Layer name="box" active="1"/><Clicker task_name="find_box"/></Object>
<FinishActions><Action name="changeflag" invert="finish_ran"/></FinishActions>)";

class ISpyBaseBoardTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        writeFile("box.xml", kBaseBoardLayout);
        writeFile("box_meta.xml", kBaseBoardMeta);
        // "Part1" goes on to "Part2"; "Last" is the end of its episode.
        writeFile("parts.xml",
                  R"(<Level name="Part1" type="ISpy_New_Test" xml_cfg_path="box.xml" next_part="Part2"/>
<Level name="Part2" type="ISpy_New_Test" xml_cfg_path="box.xml"/>
<Level name="Last" type="ISpy_New_Test" xml_cfg_path="box.xml"/>)");
        mApp->levelFactory = std::make_unique<LevelFactory>(mApp.get(), "parts.xml");
        platform::GetHeadlessMessageBoxSink().Reset();
    }
    void TearDown() override {
        if (mBoard && mBoard->getInterface()) mBoard->getInterface()->setTaskList(nullptr);
        mTasks.reset();
        mBoard.reset();
        deleteQueued();
        InterfaceAppTest::TearDown();
    }

    // The board on the box scene as the current level `levelName`, with the plain board's
    // interface file; with a task list given to its interface as the game's board gives one.
    ISpyBaseBoard& makeBoard(const std::string& levelName, bool withTasks) {
        mApp->currentLevelName = levelName;
        mBoard = std::make_unique<ISpyBaseBoard>(mApp.get(), "");
        mBoard->loadLevel("", "box.xml", "interface/ispy_new.xml");
        if (withTasks) {
            mTasks = std::make_unique<ispy::ISpyTaskShower>(mBoard->getLevel());
            (void)mTasks->loadTasks();
            mTasks->activateAllTasks();
            mBoard->getInterface()->setTaskList(mTasks.get());
        }
        return *mBoard;
    }
    // A layer that fades for half a second.
    void addFadingLayer() {
        auto layer = std::make_unique<ispy::Layer>();
        layer->Graphic->addEffector(
            graphic::EffectorPtr(new ispy::LayerFadeEffector(layer.get(), 0.0f, 0.5f, false)));
        mBoard->getLevel()->addLayer(std::move(layer));
    }
    void findTheBox() { ASSERT_TRUE(mTasks->objectFound("find_box", mBoard->getLevel()->findObject("box"))); }
    void updates(int count) {
        for (int i = 0; i < count; ++i)
            mBoard->Update();
    }
    [[nodiscard]] bool finishRan() const { return mBoard->getLevel()->getFlags().hasFlag("finish_ran"); }

    std::unique_ptr<ISpyBaseBoard> mBoard;
    std::unique_ptr<ispy::ISpyTaskShower> mTasks;
};

TEST_F(ISpyBaseBoardTest, LoadsOneLevelAndInterfaceAndALoadedBoardKeepsThemWhenDescribed) {
    ISpyBaseBoard& board = makeBoard("Last", false);
    ispy::Level* level = board.getLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(board.getInterface(), nullptr);
    EXPECT_EQ(level->getSceneInterface(), board.getInterface());
    EXPECT_EQ(board.getInterface()->getSublocationHandler(), board.getSublocationHandler());
    EXPECT_EQ(board.getBoardKind(), "ispy");
    // The interface file's mask: its bottom band is outside the play area.
    EXPECT_TRUE(board.getInterface()->hasMask());
    EXPECT_TRUE(board.getInterface()->isInPlayArea(500, 100));
    EXPECT_TRUE(board.getInterface()->isInPlayArea(685, 734)); // the workshop's hammer, lowest
    EXPECT_FALSE(board.getInterface()->isInPlayArea(500, 740));
    EXPECT_NE(board.getInterface()->getAutoHighlights(), nullptr);

    // The level description on a loaded board only names the level.
    LevelRecord record;
    record.name = "Last";
    record.type = "ISpy_New_Test";
    record.xml_cfg_path = "box.xml";
    board.setLevelDescription(record);
    EXPECT_EQ(board.levelName(), "Last");
    EXPECT_EQ(board.getLevel(), level);
    EXPECT_TRUE(board.getInterface()->hasMask());

    // A second load replaces level and interface (the sanitizer sees the old ones go).
    board.loadLevel("", "box.xml", "");
    EXPECT_NE(board.getLevel(), nullptr);
    EXPECT_FALSE(board.getInterface()->hasMask());
    EXPECT_EQ(board.getLevel()->getSceneInterface(), board.getInterface());

    // A board without a level loads the record's level there, with the interface's defaults.
    ISpyBaseBoard fresh(mApp.get(), "");
    fresh.setLevelDescription(record);
    ASSERT_NE(fresh.getLevel(), nullptr);
    EXPECT_NE(fresh.getLevel()->findObject("box"), nullptr);
    EXPECT_FALSE(fresh.getInterface()->hasMask());
}

// A sublocation without its own ambient set takes the one named after the level file: the
// workshop's window close-up, its own id taken out of this copy of the companion file.
TEST_F(ISpyBaseBoardTest, ASublocationWithoutItsOwnAmbientSetTakesTheLevelFilesPrefix) {
    std::string meta = readFile("levels/demo_b_meta.xml");
    const std::string own = R"( ambientsId="demo_b_window")";
    const std::size_t at = meta.find(own);
    ASSERT_NE(at, std::string::npos);
    writeFile("levels/demo_b_meta.xml", meta.erase(at, own.size()));
    // The folders of data/globals.xml, as the game's start-up gives them.
    Ambients::setAmbientFolders("environmentals/", "ambients/");
    ISpyBaseBoard board(mApp.get(), "");
    Ambients::setAmbientFolders("", "");
    board.loadLevel("", "levels/demo_b.xml", "interface/ispy_new.xml");
    ispy::Level* level = board.getLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->findSublocation("window"), nullptr);
    EXPECT_EQ(level->findSublocation("window")->getAmbientsId(), "demo_b_window");
    EXPECT_EQ(level->findSublocation("toolbox")->getAmbientsId(), "demo_b_toolbox");
    // The cabinet's close-up has no set of either name.
    EXPECT_EQ(level->findSublocation("cabinet")->getAmbientsId(), "");
}

TEST_F(ISpyBaseBoardTest, TheSceneEndsOnceTheTaskListIsEmptyAndWaitsWhileUnplayable) {
    ISpyBaseBoard& board = makeBoard("Last", true);
    updates(5);
    EXPECT_FALSE(board.isFinished());
    findTheBox();
    // A pause (as a dialog) makes the board unplayable: nothing ends meanwhile.
    board.pause(0);
    updates(5);
    EXPECT_FALSE(board.isFinished());
    EXPECT_FALSE(finishRan());
    board.resume();
    updates(1);
    EXPECT_TRUE(board.isFinished());
    EXPECT_TRUE(finishRan());
    // The last part of its episode leaves through the level-completed step.
    updates(1);
    EXPECT_TRUE(board.hasHandedOver());
    EXPECT_TRUE(board.isCompletionStarted());
    updates(20);
    // "[finish]" ran once (a second run would have cleared its flag); the flag stays set.
    EXPECT_TRUE(finishRan());
    EXPECT_TRUE(board.isFinished());
    EXPECT_TRUE(mApp->mLevelRequests.empty());
}

TEST_F(ISpyBaseBoardTest, ANextPartLeavesThroughTheFinishLevelStepOnce) {
    ISpyBaseBoard& board = makeBoard("Part1", true);
    findTheBox();
    updates(1);
    ASSERT_TRUE(board.isFinished());
    // Waits while a layer still moves.
    addFadingLayer();
    updates(3);
    EXPECT_FALSE(board.hasHandedOver());
    board.getLevel()->update(0.6f);
    updates(1);
    EXPECT_TRUE(board.hasHandedOver());
    // No end dialog: the level-finished step runs, without the level-completed step.
    EXPECT_FALSE(board.isCompletionStarted());
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Part2"});
    EXPECT_EQ(board.statsParams().get(BaseBoard::kStatResult), 1);
    // Neither later updates nor "FinishLevel" hand over again.
    updates(20);
    board.tryFinishLevel();
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Part2"});
    EXPECT_TRUE(finishRan());
}

// With an end dialog in the board file, a next part leaves through it: the dialog starts at the
// hand-over, and neither the level-completed step nor the level change happens before it ends.
TEST_F(ISpyBaseBoardTest, ANextPartLeavesThroughItsEndDialog) {
    // A recording dialog player, for this test only.
    struct Restore {
        BoardSeamCreators saved = boardSeamCreators();
        ~Restore() { boardSeamCreators() = saved; }
    } restore;
    board_test::FakeDialogs* fake = nullptr;
    boardSeamCreators().createDialogSequence = [&fake] {
        auto dialogs = std::make_unique<board_test::FakeDialogs>();
        fake = dialogs.get();
        return std::unique_ptr<DialogSequenceInterface>(std::move(dialogs));
    };
    writeFile("part1_board.xml",
              R"(<Characters/><Dialog><Sequence name="Part1_END"><Frames/></Sequence></Dialog>)");
    mApp->currentLevelName = "Part1";
    mBoard = std::make_unique<ISpyBaseBoard>(mApp.get(), "part1_board.xml");
    mBoard->loadLevel("", "box.xml", "interface/ispy_new.xml");
    ASSERT_NE(mBoard->dialogs(), nullptr);
    mBoard->tryFinishLevel();
    EXPECT_TRUE(mBoard->hasHandedOver());
    EXPECT_EQ(mBoard->dialogs()->currentDialog(), 0);
    EXPECT_FALSE(mBoard->isCompletionStarted());
    EXPECT_TRUE(mApp->mLevelRequests.empty());
    // The dialog ends: then the level changes.
    ASSERT_NE(fake, nullptr);
    fake->finish();
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Part2"});
    EXPECT_FALSE(mBoard->isCompletionStarted());
    mBoard.reset();
}

TEST_F(ISpyBaseBoardTest, WithoutATaskListTheSceneEndsOnlyThroughFinishLevel) {
    ISpyBaseBoard& board = makeBoard("Part1", false);
    updates(50);
    EXPECT_FALSE(board.isFinished());
    // Not while a layer fades.
    addFadingLayer();
    board.tryFinishLevel();
    EXPECT_FALSE(board.isFinished());
    board.getLevel()->update(0.6f);
    board.tryFinishLevel();
    EXPECT_TRUE(board.isFinished());
    EXPECT_TRUE(board.hasHandedOver());
    EXPECT_TRUE(finishRan());
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Part2"});
    board.tryFinishLevel();
    updates(5);
    EXPECT_TRUE(finishRan());
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Part2"});
}

// The level-completed step ignores a call during a zoom: the hand-over waits for its end.
TEST_F(ISpyBaseBoardTest, TheHandOverWaitsForARunningZoom) {
    ISpyBaseBoard& board = makeBoard("Last", false);
    board.Resize(0, 0, 1024, 768);
    board.startZoom(Kit::Rect(100, 100, 200, 150), Kit::Rect(0, 0, 800, 600), 0.2f, 0.1f, nullptr);
    ASSERT_NE(board.zoom(), nullptr);
    board.tryFinishLevel();
    EXPECT_FALSE(board.isFinished());
    EXPECT_FALSE(board.hasHandedOver());
    updates(100);
    ASSERT_EQ(board.zoom(), nullptr);
    board.tryFinishLevel();
    EXPECT_TRUE(board.hasHandedOver());
    EXPECT_TRUE(board.isCompletionStarted());
}

TEST_F(ISpyBaseBoardTest, FinishLevelWantsTheTaskListEmpty) {
    ISpyBaseBoard& board = makeBoard("Last", true);
    board.tryFinishLevel();
    EXPECT_FALSE(board.isFinished());
    EXPECT_FALSE(finishRan());
    findTheBox();
    board.tryFinishLevel();
    EXPECT_TRUE(board.isFinished());
    EXPECT_TRUE(board.hasHandedOver());
    EXPECT_TRUE(board.isCompletionStarted());
}

TEST_F(ISpyBaseBoardTest, HotKeysShowAllTasksAndHintOrBeep) {
    {
        SCOPED_TRACE("with a task list");
        ISpyBaseBoard& board = makeBoard("Last", true);
        const bool allActive = mTasks->areAllTasksActive();
        EXPECT_TRUE(board.handleHotKey(ISpyBaseBoard::kKeyShowAllTasks));
        EXPECT_NE(mTasks->areAllTasksActive(), allActive);
        EXPECT_TRUE(board.handleHotKey(ISpyBaseBoard::kKeyShowAllTasks));
        EXPECT_EQ(mTasks->areAllTasksActive(), allActive);
        // H: a magic-wand hint on the box; the key goes on to the board base, which does not
        // use it.
        EXPECT_FALSE(board.handleHotKey(ISpyBaseBoard::kKeyHint));
        auto* hint = dynamic_cast<ispy::MagicWandHint*>(board.getInterface()->getHint());
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getTarget(), board.getLevel()->findObject("box"));
        EXPECT_TRUE(platform::GetHeadlessMessageBoxSink().Beeps().empty());
        // Nothing left to hint: the system beep.
        board.getInterface()->setHint(nullptr);
        findTheBox();
        EXPECT_FALSE(board.handleHotKey(ISpyBaseBoard::kKeyHint));
        EXPECT_EQ(board.getInterface()->getHint(), nullptr);
        EXPECT_EQ(platform::GetHeadlessMessageBoxSink().Beeps(),
                  std::vector<std::uint32_t>{platform::kSimpleBeep});
        board.getInterface()->setTaskList(nullptr);
        mTasks.reset();
    }
    {
        SCOPED_TRACE("without a task list");
        platform::GetHeadlessMessageBoxSink().Reset();
        ISpyBaseBoard& board = makeBoard("Last", false);
        EXPECT_TRUE(board.handleHotKey(ISpyBaseBoard::kKeyShowAllTasks));
        EXPECT_FALSE(board.handleHotKey(ISpyBaseBoard::kKeyHint));
        EXPECT_EQ(board.getInterface()->getHint(), nullptr);
        EXPECT_TRUE(platform::GetHeadlessMessageBoxSink().Beeps().empty());
        EXPECT_FALSE(board.handleHotKey('Q'));
    }
}

TEST_F(ISpyBaseBoardTest, TheSavedLevelStateIsAnXmlFileWithNoElements) {
    ISpyBaseBoard& board = makeBoard("Last", false);
    board.saveState("state.xml");
    XmlDocument saved;
    ASSERT_TRUE(saved.load("state.xml"));
    EXPECT_EQ(saved.root().FirstChildElement().ToElement(), nullptr);
    const std::string flags = board.getLevel()->getFlags().describe();
    board.loadState("state.xml");
    board.loadState("missing.xml");
    EXPECT_EQ(board.getLevel()->getFlags().describe(), flags);
}

} // namespace
