// The two wire-puzzle sublocations in a scene on the scene-interaction test host: what a
// reopening shows, the result's actions (once), the skips, the hint of "Level5Sirene", the
// input that reaches the puzzle, and the statistics line.

#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"

#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "game/statistics.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"
#include "tests/hidden_object/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using hidden_object_test::TestHostBoard;

// Two 40-pixel cells at (100, 100). A click on cell 0 alone sends the red current through the
// "WN" of cell 1 to the failing lamp above it; cell 1 turned first, then cell 0, lead the white
// current to the winning lamp on the right.
constexpr const char* kConfig =
    "<Layout cx=\"100\" cy=\"100\" sx=\"2\" sy=\"1\" cw=\"40\" ch=\"40\" sound=\"turn\"/>"
    "<Cell red=\"NS\" white=\"NS\"/><Cell red=\"WN\" white=\"NS\"/>"
    "<Lamps fail_time=\"1\" complete_time=\"1\" fail_sound=\"lost\" complete_sound=\"won\">"
    "<Lamp cx=\"2\" cy=\"0\" x=\"190\" y=\"100\" win=\"1\"/><Lamp cx=\"1\" cy=\"-1\" x=\"150\" "
    "y=\"60\"/></Lamps>";
// Both parts are one click per cell away from the start: cell 0 goes from "NS" to "WE" in both
// colours, cell 1 from "WN" to "NE" in red and from "NS" to "WE" in white.
constexpr const char* kSolution = "<Solution redWires=\"WE;NE;\" whiteWires=\"WE;WE;\"/>";
// Cell centres: 100 + 20 = 120 for cell 0, and 100 + 40 + 20 = 160 for cell 1.
constexpr int kCell0X = 120;
constexpr int kCell1X = 160;
constexpr int kCellY = 120;

// Keeps one string per reported ending, such as "game skipped". Non-null values add a suffix, so
// an exact comparison also proves that none were passed.
class SublocationStatistics : public BaseStatistics {
public:
    void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) override {
        ended.push_back(sublocation + (skipped ? " skipped" : "") +
                        (params != nullptr ? " with values" : ""));
    }
    std::vector<std::string> ended;
};

// Tests call add() for their sublocations, then start() to hand the level to a board, and from
// there work through show(), click() and stepFor(). The app owns the running board; `host` only
// observes it.
class WirePuzzleSublocationTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::filesystem::create_directories("wp");
        // The two files differ only in the "Solution" element, so a difference in hint behaviour
        // between them comes from that element alone.
        writeFile("wp/plain.xml", std::string("<?xml version=\"1.0\"?>") + kConfig);
        writeFile("wp/solved.xml", std::string("<?xml version=\"1.0\"?>") + kConfig + kSolution);
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
    }
    // The board goes before the base fixture is torn down, and `host` is cleared first so that it
    // never points at a deleted board.
    void TearDown() override {
        host = nullptr;
        mApp->setCurrentWidget(nullptr);
        BoardTest::TearDown();
    }

    // A sublocation of `kind` ("plain" or "game") named `name` on the configuration file.
    template <class Sublocation>
    Sublocation* add(const std::string& name, const std::string& config, const std::string& attributes = "") {
        auto sublocation = std::make_unique<Sublocation>();
        // The flags carry the sublocation's name, so two kinds in one scene can't satisfy each
        // other's checks. The actions invert their flag instead of setting it: a second run would
        // clear it again, so a flag found set also speaks for a single run.
        sublocation->init(name, nullptr, mLevel.get(),
                          element("<SubLocation name=\"" + name + "\" config=\"" + config + "\" " +
                                      attributes + "><OnComplete><Action name=\"changeflag\" invert=\"" +
                                      name +
                                      "_won\"/></OnComplete><OnFail><Action name=\"changeflag\" invert=\"" +
                                      name + "_lost\"/></OnFail></SubLocation>",
                                  "SubLocation"));
        // Taken before the move, because the level owns the sublocation afterwards. The pointer is
        // good for as long as that level lives.
        auto* added = sublocation.get();
        mLevel->addSublocation(std::move(sublocation));
        return added;
    }
    // Call once, after the last add(): the level moves into the board here and `mLevel` is left
    // empty, so a later add() would dereference null.
    TestHostBoard& start() {
        auto board = std::make_unique<TestHostBoard>(mApp.get(), nullptr);
        board->Resize(0, 0, 1024, 768);
        board->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        return *host;
    }
    ispy::Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    // A failing ASSERT leaves only this helper, not the calling test, which then carries on with
    // its next line.
    void show(const std::string& name, bool shown = true) {
        ASSERT_TRUE(level().showSublocation(name, shown));
    }
    // Moves the test clock and the frame by the same span. UpdateF counts in units of 10 ms, so 20
    // ms is passed as 2.0.
    void step(int ms) {
        kit_test::AdvanceClock(static_cast<std::uint32_t>(ms));
        host->UpdateF(static_cast<float>(ms) / 10.0f);
    }
    // Runs whole 20 ms frames, so a span that is no multiple of 20 is rounded up: 50 gives three
    // frames, 60 ms.
    void stepFor(int totalMs) {
        for (int t = 0; t < totalMs; t += 20)
            step(20);
    }
    // The flags the scene's actions set, once the scene has its input back.
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }
    // Masks off the state bits, such as the conducting one, so that cells compare by wire shape
    // whether or not current flows.
    static std::vector<int> types(const WirePuzzle::Cell& cell) {
        std::vector<int> result;
        for (const int wire : cell.wires)
            result.push_back(wire & kWireTypeMask);
        return result;
    }
    // Goes through the scene interface rather than straight to the puzzle, so the sublocation has
    // to be the modal handler for the press to arrive.
    void click(int x) { ui().mouseDown(x, kCellY, 1); }

    std::unique_ptr<ispy::Level> mLevel;
    TestHostBoard* host = nullptr;
};

TEST_F(WirePuzzleSublocationTest, AReopenedPuzzleKeepsItsCellsOnlyInThePlainSublocation) {
    auto* plain = add<WirePuzzleSublocation>("plain", "wp/plain.xml");
    auto* game = add<GameWirePuzzle::WirePuzzleSublocation>("game", "wp/plain.xml");
    EXPECT_TRUE(plain->mSkipAllowed);
    start();
    for (const char* name : {"plain", "game"}) {
        SCOPED_TRACE(name);
        // The cast gives both branches of the conditional a common type; the two sublocation
        // classes are otherwise distinct pointer types.
        wirepuzzle_detail::WirePuzzleHolder* input =
            std::string(name) == "plain" ? static_cast<wirepuzzle_detail::WirePuzzleHolder*>(plain) : game;
        show(name);
        EXPECT_EQ(ui().getModalHandler(), dynamic_cast<ispy::ModalInputHandler*>(input));
        // Releases and drags reach nothing; a press turns the cell.
        EXPECT_TRUE(ui().mouseUp(kCell1X, kCellY, 1));
        ui().mouseDrag(kCell1X, kCellY);
        EXPECT_EQ(input->puzzle()->whiteCells()[1].turning, 0);
        click(kCell1X);
        // 400 ms outlasts the quarter-second turn from "WN" to "NE". Cell 0 still stands at "NS"
        // and lets nothing in from the west, so no lamp lights and the puzzle is hidden while
        // undecided.
        stepFor(400);
        EXPECT_EQ(types(input->puzzle()->redCells()[1]), std::vector<int>{WireNE});
        show(name, false);
        EXPECT_EQ(ui().getModalHandler(), nullptr);
        show(name);
        // The plain kind still shows the turned "NE"; the game kind is back at the "WN" of the
        // file.
        const std::vector<int> expected =
            std::string(name) == "plain" ? std::vector<int>{WireNE} : std::vector<int>{WireWN};
        EXPECT_EQ(types(input->puzzle()->redCells()[1]), expected);
        show(name, false);
    }
}

TEST_F(WirePuzzleSublocationTest, ALossRunsOnFailOnceAndTheNextOpeningStartsOver) {
    auto* plain = add<WirePuzzleSublocation>("plain", "wp/plain.xml");
    auto* game = add<GameWirePuzzle::WirePuzzleSublocation>("game", "wp/plain.xml");
    start();
    for (const char* name : {"plain", "game"}) {
        SCOPED_TRACE(name);
        wirepuzzle_detail::WirePuzzleHolder* input =
            std::string(name) == "plain" ? static_cast<wirepuzzle_detail::WirePuzzleHolder*>(plain) : game;
        show(name);
        (void)mApp->takeSounds();
        click(kCell0X);
        // The turn takes up to 0.25 s and the lamp check follows half a second later, so 800 ms
        // reaches the check but leaves most of the 1 s fail_time to run.
        stepFor(800);
        ASSERT_TRUE(input->puzzle()->lamps()[1].lit);
        EXPECT_FALSE(input->puzzle()->takesInput());
        // The failing lamp decided: the siren runs for fail_time, then the sublocation closes.
        ASSERT_TRUE(ui().topSublocation() != nullptr);
        stepFor(1200);
        EXPECT_TRUE(input->puzzle()->isFinished());
        EXPECT_FALSE(input->puzzle()->isWon());
        EXPECT_EQ(ui().topSublocation(), nullptr);
        EXPECT_EQ(ui().getModalHandler(), nullptr);
        // The actions run only once the scene has its input back after the closing, hence the
        // extra frames before the flags are read.
        stepFor(200);
        EXPECT_TRUE(flag(std::string(name) + "_lost"));
        EXPECT_FALSE(flag(std::string(name) + "_won"));
        show(name);
        EXPECT_FALSE(input->puzzle()->isFinished());
        // After a loss the plain kind starts over as well, though it keeps the cells of an
        // undecided puzzle. Without the reset cell 0 would still be "WE".
        EXPECT_EQ(types(input->puzzle()->redCells()[0]), std::vector<int>{WireNS});
        EXPECT_FALSE(input->puzzle()->lamps()[1].lit);
        show(name, false);
    }
}

TEST_F(WirePuzzleSublocationTest, AWonPuzzleRunsOnCompleteAndIsNotResetWhenShownAgain) {
    auto* plain = add<WirePuzzleSublocation>("plain", "wp/plain.xml");
    auto* game = add<GameWirePuzzle::WirePuzzleSublocation>("game", "wp/plain.xml");
    start();
    for (const char* name : {"plain", "game"}) {
        SCOPED_TRACE(name);
        wirepuzzle_detail::WirePuzzleHolder* input =
            std::string(name) == "plain" ? static_cast<wirepuzzle_detail::WirePuzzleHolder*>(plain) : game;
        show(name);
        // With cell 1 at "NE" its west side is closed to red, so turning cell 0 afterwards can't
        // feed the failing lamp. White then runs "WE" to "WE" into the winning one.
        click(kCell1X);
        stepFor(300);
        click(kCell0X);
        // Covers the turn, the half-second check delay and the 1 s complete_time, about 1.75 s
        // together.
        stepFor(2200);
        EXPECT_TRUE(input->puzzle()->isWon());
        EXPECT_EQ(ui().topSublocation(), nullptr);
        stepFor(200);
        EXPECT_TRUE(flag(std::string(name) + "_won"));
        EXPECT_FALSE(flag(std::string(name) + "_lost"));
        show(name);
        EXPECT_TRUE(input->puzzle()->isWon());
        EXPECT_EQ(types(input->puzzle()->whiteCells()[0]), std::vector<int>{WireWE});
        show(name, false);
    }
}

TEST_F(WirePuzzleSublocationTest, SkipsEndThePlainPuzzleAtOnceAndSolveTheGameOne) {
    auto* plain = add<WirePuzzleSublocation>("plain", "wp/solved.xml", "skip_time=\"7\"");
    auto* game = add<GameWirePuzzle::WirePuzzleSublocation>("game", "wp/solved.xml", "skip_time=\"9\"");
    EXPECT_FLOAT_EQ(plain->mSkipTime, 7.0f);
    EXPECT_FLOAT_EQ(game->skipRechargeTime(), 9.0f);
    start();

    show("plain");
    plain->skip();
    // A single frame is enough here: the plain skip finishes the puzzle without turning cells or
    // waiting for a lamp.
    step(20);
    EXPECT_EQ(ui().topSublocation(), nullptr);
    stepFor(100);
    EXPECT_TRUE(flag("plain_won"));

    show("game");
    game->skip();
    EXPECT_TRUE(game->mSkipped);
    // The cells turn into place, and only the lamps end it.
    step(20);
    EXPECT_EQ(game->puzzle()->redCells()[0].turning, 1);
    EXPECT_EQ(game->puzzle()->redCells()[1].turning, 1);
    // After 620 ms the puzzle can't have finished, since complete_time alone is 1 s. The 1400 ms
    // that follow bring the total to about 2 s, past the 1.75 s a solved layout needs.
    stepFor(600);
    EXPECT_EQ(ui().topSublocation(), game);
    stepFor(1400);
    EXPECT_EQ(ui().topSublocation(), nullptr);
    EXPECT_TRUE(game->puzzle()->lamps()[0].lit);
    // Both cells turn together and carry no current meanwhile. Once they stand, red stops at the
    // closed west side of cell 1, so solving never touches the failing lamp.
    EXPECT_FALSE(game->puzzle()->lamps()[1].lit);
    stepFor(100);
    EXPECT_TRUE(flag("game_won"));
}

// Both kinds take the scene's hint as the blinking solution, and only with a solution: a hint
// without one is refused and costs nothing.
TEST_F(WirePuzzleSublocationTest, BothKindsTakeAHintOnlyWithASolution) {
    auto* without = add<GameWirePuzzle::WirePuzzleSublocation>("without", "wp/plain.xml");
    auto* plainWithout = add<WirePuzzleSublocation>("plain_without", "wp/plain.xml");
    auto* with = add<GameWirePuzzle::WirePuzzleSublocation>("with", "wp/solved.xml");
    auto* plain = add<WirePuzzleSublocation>("plain", "wp/solved.xml");
    start();
    // The return value reads the other way round from the name: true means the hint was not used,
    // false that the puzzle took it.
    EXPECT_TRUE(without->accepts("hint"));
    EXPECT_EQ(without->puzzle()->runningHint(), nullptr);
    EXPECT_TRUE(plainWithout->accepts("hint"));
    EXPECT_EQ(plainWithout->puzzle()->runningHint(), nullptr);
    show("plain");
    EXPECT_FALSE(plain->accepts("hint"));
    EXPECT_NE(plain->puzzle()->runningHint(), nullptr);
    show("plain", false);
    show("with");
    EXPECT_FALSE(with->accepts("hint"));
    WirePuzzleShowSolutionHint* hint = with->puzzle()->runningHint();
    ASSERT_NE(hint, nullptr);
    step(500);
    // A second hint while the first still blinks is also answered with false, but the running one
    // goes on: same object, elapsed time not restarted.
    EXPECT_FALSE(with->accepts("hint"));
    EXPECT_EQ(with->puzzle()->runningHint(), hint);
    EXPECT_GT(hint->elapsed(), 0.0f);
}

TEST_F(WirePuzzleSublocationTest, OnlyTheGameSublocationWritesAStatisticsLine) {
    auto statistics = std::make_unique<SublocationStatistics>();
    // The app takes ownership in the next line; this pointer stays usable because the app keeps
    // the recorder until after the final check.
    SublocationStatistics* recorded = statistics.get();
    mApp->statistics = std::move(statistics);
    add<WirePuzzleSublocation>("plain", "wp/plain.xml");
    auto* game = add<GameWirePuzzle::WirePuzzleSublocation>("game", "wp/plain.xml");
    start();
    show("game");
    game->skip();
    // Removing the widget only queues its deletion, so deleteQueued() has to run before the lines
    // are compared. That way a line written as late as the destruction of either sublocation is
    // counted too.
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    host = nullptr;
    EXPECT_EQ(recorded->ended, (std::vector<std::string>{"game skipped"}));
}

} // namespace
