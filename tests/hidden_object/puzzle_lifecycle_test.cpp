// The lifecycle of a puzzle sublocation on the scene-interaction test host, with a puzzle whose
// end and result the test decides: the modal slot taken and given back, the end held back by the
// ending dialog and by the scene board's dialog as each Ending says (the dialog player's active
// and finished states set apart), the result's actions once or at every end, and the skip.

#include "hidden_object/tb_puzzle_subloc.h"

#include "game/xml_document.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"
#include "tests/hidden_object/test_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Ending = tb_ispy::TbPuzzleSubloc::Ending;
using Repeat = ispy::PuzzleLifecycle::Repeat;
using hidden_object_test::TestHostBoard;

// A dialog player whose active and finished states the test sets one by one.
class SplitDialogs : public board_test::FakeDialogs {
public:
    [[nodiscard]] bool isActive() const override { return active; }
    [[nodiscard]] bool isFinished() const override { return finished; }
    bool active = false;
    bool finished = true;
};

class FakePuzzle : public tb_ispy::TbPuzzleSubloc {
public:
    FakePuzzle(Ending ending, Repeat repeat) : TbPuzzleSubloc(ending, repeat) {}
    void init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) override {
        TbPuzzleSubloc::init(name, gate, level, node);
        loadEndActions(level, node);
    }
    bool ended = false;
    bool won = true;
    int steps = 0;
    int skips = 0;

protected:
    void stepPuzzle(float) override { ++steps; }
    [[nodiscard]] bool puzzleEnded() const override { return ended; }
    [[nodiscard]] bool puzzleWon() const override { return won; }
    void skipPuzzle() override { ++skips; }
};

class PuzzleLifecycleTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        boardSeamCreators().createDialogSequence = [this] {
            auto dialogs = std::make_unique<SplitDialogs>();
            sceneDialogs = dialogs.get();
            return std::unique_ptr<DialogSequenceInterface>(std::move(dialogs));
        };
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
    }
    void TearDown() override {
        host = nullptr;
        mApp->setCurrentWidget(nullptr);
        BoardTest::TearDown();
    }
    // A puzzle whose "OnComplete" and "OnFail" invert the flags NAME_won and NAME_lost.
    FakePuzzle* add(const std::string& name, Ending ending, Repeat repeat, const std::string& children = "") {
        auto puzzle = std::make_unique<FakePuzzle>(ending, repeat);
        puzzle->init(name, nullptr, mLevel.get(),
                     element("<SubLocation name=\"" + name + "\">" + children +
                                 "<OnComplete><Action name=\"changeflag\" invert=\"" + name +
                                 "_won\"/></OnComplete><OnFail><Action name=\"changeflag\" invert=\"" + name +
                                 "_lost\"/></OnFail></SubLocation>",
                             "SubLocation"));
        FakePuzzle* added = puzzle.get();
        mLevel->addSublocation(std::move(puzzle));
        return added;
    }
    // The scene's board, with a dialog player that knows the dialog "bye", takes the level; the
    // scene's own modal slot is empty.
    void start() {
        writeFile("puzzle_story.xml", "<Characters/><Dialog><Sequence name=\"bye\"/></Dialog>");
        auto board = std::make_unique<TestHostBoard>(mApp.get(), nullptr, "puzzle_story.xml");
        board->Resize(0, 0, 1024, 768);
        board->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
    }
    ispy::Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    void show(const std::string& name) { ASSERT_TRUE(level().showSublocation(name, true)); }
    void step() { ui().update(0.01f); }
    // Shown and stepped once.
    void showAndStep(const std::string& name) {
        show(name);
        step();
    }
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }

    std::unique_ptr<ispy::Level> mLevel;
    TestHostBoard* host = nullptr;
    SplitDialogs* sceneDialogs = nullptr;
};

// Each rule of the scene board's dialog player, as its four states and its absence decide it.
TEST_F(PuzzleLifecycleTest, TheScenesDialogHoldsTheEndByEachEndingsRule) {
    SplitDialogs dialogs;
    struct Case {
        bool active;
        bool finished;
        bool atOnce;
        bool whileRunning;
        bool untilLetGo;
    };
    const Case cases[] = {
        {false, true, false, false, false}, // no dialog, or one that is over
        {true, false, false, true, true},   // lines being shown
        {true, true, false, false, true},   // the last line done, the player still on the board
        {false, false, false, false, true}, // lines left, the player not on the board
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "active " << c.active << " finished " << c.finished);
        dialogs.active = c.active;
        dialogs.finished = c.finished;
        EXPECT_EQ(tb_ispy::TbPuzzleSubloc::dialogHoldsEnd(Ending::kAtOnce, &dialogs), c.atOnce);
        EXPECT_EQ(tb_ispy::TbPuzzleSubloc::dialogHoldsEnd(Ending::kAfterRunningDialog, &dialogs),
                  c.whileRunning);
        EXPECT_EQ(tb_ispy::TbPuzzleSubloc::dialogHoldsEnd(Ending::kAfterDialogLetGo, &dialogs), c.untilLetGo);
    }
    for (const Ending ending : {Ending::kAtOnce, Ending::kAfterRunningDialog, Ending::kAfterDialogLetGo})
        EXPECT_FALSE(tb_ispy::TbPuzzleSubloc::dialogHoldsEnd(ending, nullptr))
            << "a board without a dialog player";
}

// Through the frame step: the ending dialog first, then the scene's dialog, then the close. The
// dialog is left active after its last line, the frame before the player lets the board go.
TEST_F(PuzzleLifecycleTest, TheEndingDialogPlaysFirstThenTheEndWaitsAsItsEndingSays) {
    const struct {
        const char* name;
        Ending ending;
        bool heldAfterTheLastLine;
    } cases[] = {
        {"at_once", Ending::kAtOnce, false},
        {"while_running", Ending::kAfterRunningDialog, false},
        {"until_let_go", Ending::kAfterDialogLetGo, true},
    };
    std::vector<FakePuzzle*> puzzles;
    for (const auto& c : cases)
        puzzles.push_back(add(c.name, c.ending, Repeat::kOnce, "<EndingDialog id=\"bye\"/>"));
    start();
    ASSERT_NE(sceneDialogs, nullptr);
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        FakePuzzle& puzzle = *puzzles[i];
        const std::string won = std::string(cases[i].name) + "_won";
        sceneDialogs->current = -1;
        show(cases[i].name);
        EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(&puzzle));
        step();
        EXPECT_EQ(puzzle.steps, 1);
        EXPECT_TRUE(puzzle.holdsRedirect()) << "not ended yet";

        puzzle.ended = true;
        if (cases[i].ending == Ending::kAtOnce) {
            step();
            EXPECT_FALSE(puzzle.isEnded()) << "no ending dialog";
            EXPECT_EQ(sceneDialogs->current, -1);
            EXPECT_TRUE(flag(won));
            EXPECT_EQ(ui().getModalHandler(), nullptr);
            continue;
        }
        step();
        EXPECT_TRUE(puzzle.isEnded());
        EXPECT_EQ(sceneDialogs->dialogName(sceneDialogs->current), "bye");
        EXPECT_TRUE(puzzle.holdsRedirect()) << "nothing more in the frame that starts the dialog";
        sceneDialogs->active = true;
        sceneDialogs->finished = false;
        step();
        EXPECT_TRUE(puzzle.holdsRedirect()) << "the dialog runs";
        sceneDialogs->finished = true;
        step();
        EXPECT_EQ(puzzle.holdsRedirect(), cases[i].heldAfterTheLastLine);
        EXPECT_EQ(flag(won), !cases[i].heldAfterTheLastLine);
        sceneDialogs->active = false;
        step();
        EXPECT_FALSE(puzzle.holdsRedirect());
        EXPECT_TRUE(flag(won));
        EXPECT_TRUE(puzzle.isCompleted());
        EXPECT_EQ(ui().getModalHandler(), nullptr);
        EXPECT_EQ(ui().currentSublocation(), "");
    }
}

TEST_F(PuzzleLifecycleTest, TheActionsRunAtTheFirstEndOnlyOrAtEveryEndWithTheResultsList) {
    FakePuzzle* once = add("once", Ending::kAtOnce, Repeat::kOnce);
    FakePuzzle* every = add("every", Ending::kAtOnce, Repeat::kEveryEnd);
    start();

    // Ended and shown again: closed again at its first frame, "OnComplete" not run again.
    once->ended = true;
    showAndStep("once");
    EXPECT_TRUE(flag("once_won"));
    showAndStep("once");
    EXPECT_FALSE(once->holdsRedirect());
    EXPECT_TRUE(flag("once_won")) << "inverted once only";

    // A loss runs "OnFail", and so does the next one; then a win runs "OnComplete".
    every->ended = true;
    every->won = false;
    showAndStep("every");
    EXPECT_TRUE(flag("every_lost"));
    showAndStep("every");
    EXPECT_FALSE(flag("every_lost")) << "inverted twice";
    every->won = true;
    showAndStep("every");
    EXPECT_TRUE(flag("every_won"));
    EXPECT_FALSE(every->holdsRedirect());
}

TEST_F(PuzzleLifecycleTest, TheSkipIsThePuzzlesThenTheSublocationIsSkippedAndNoLongerSkippable) {
    FakePuzzle* puzzle = add("skipped", Ending::kAtOnce, Repeat::kOnce);
    start();
    show("skipped");
    puzzle->skip();
    EXPECT_EQ(puzzle->skips, 1);
    EXPECT_TRUE(puzzle->mSkipped);
    EXPECT_FALSE(puzzle->isSkippable());
}

} // namespace
