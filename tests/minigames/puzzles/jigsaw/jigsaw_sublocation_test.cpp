// The jigsaw sublocation in a scene on the hidden-object tests' host board: the board it loads
// from its "config" file in sublocation mode outside the widget tree, the modal-handler slot it
// takes and gives back, closing once the board is solved (after the ending dialog and any dialog
// of the scene's board), the hint answered as used, the skip's animated solve, drawing over the
// scene, and the statistics record. Pieces are 40 × 40, time is the scene's: one step 0.01 s.

#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"

#include "game/statistics.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"
#include "tests/hidden_object/test_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using GameJigSaw::JigSawIspy;
using GameJigSaw::JigSawSublocation;
using hidden_object_test::TestHostBoard;

class SceneHandler : public ispy::ModalInputHandler {
public:
    void mouseMove(int, int) override {}
    bool mouseDown(int, int, int) override { return true; }
    bool mouseUp(int, int, int) override { return true; }
    void mouseDrag(int, int) override {}
    void update(float) override {}
    void draw(Kit::Graphics*) override {}
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    void updateCursor() override {}
};

class SublocationStatistics : public BaseStatistics {
public:
    void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) override {
        ended.push_back(sublocation + (skipped ? " skipped" : "") +
                        (params != nullptr ? " with counters" : ""));
    }
    std::vector<std::string> ended;
};

// The board's level: two blue pieces side by side, home at (100, 100) and (140, 100), both
// scattered to the corner (0, 0) of a 200 × 200 working area; `extra` goes into "JigSaw".
std::string boardLevel(const std::string& extra) {
    return R"(<Layer name="pa" path="js/piece.png" x="100" y="100"/>
<Layer name="pb" path="js/piece.png" x="140" y="100"/>
<JigSaw><Piece id="1" layer="pa" connect="2"/><Piece id="2" layer="pb" connect="1"/>
<WorkingArea x="0" y="0" w="200" h="200"/>)" +
           extra + "</JigSaw>";
}

constexpr const char* kOnComplete =
    R"(<OnComplete><Action name="changeflag" invert="easel_done"/></OnComplete>)";

class JigSawSublocationTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        interface_test::writePng("js/piece.png", 40, 40, std::vector<std::uint32_t>(1600, 0xFF2040C0u));
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
        // The scene: a green square at the top right, where the puzzle draws nothing, and one
        // under the first piece's home.
        for (const auto& [name, x, y] : {std::tuple{"wall", 1000, 0}, std::tuple{"shelf", 100, 100}}) {
            auto layer = std::make_unique<ispy::Layer>();
            layer->mName = name;
            layer->Graphic.reset(
                new graphic::SharedImageGraphic(interface_test::makeImage(20, 20, 0xFF00FF00u)));
            layer->Graphic->setLeftTop(static_cast<float>(x), static_cast<float>(y));
            mLevel->addLayer(std::move(layer));
        }
    }
    void TearDown() override {
        host = nullptr;
        mApp->setCurrentWidget(nullptr);
        BoardTest::TearDown();
    }
    JigSawSublocation* addEasel(const std::string& boardExtra, const std::string& attributes,
                                const std::string& children, const std::string& name = "easel") {
        writeFile("js/" + name + ".xml", boardLevel(boardExtra));
        writeFile("js/" + name + "_meta.xml", "<Settings/>");
        auto easel = std::make_unique<JigSawSublocation>();
        easel->init(name, nullptr, mLevel.get(),
                    element("<SubLocation name=\"" + name + "\" config=\"js/" + name + ".xml\" " +
                                attributes + ">" + children + "</SubLocation>",
                            "SubLocation"));
        auto* added = easel.get();
        mLevel->addSublocation(std::move(easel));
        return added;
    }
    // The host board takes the scene; its dialog player is the one the test drives from here on.
    TestHostBoard& start() {
        writeFile("js/story.xml", "<Characters/><Dialog><Sequence name=\"easel_end\"/></Dialog>");
        auto board = std::make_unique<TestHostBoard>(mApp.get(), nullptr, "js/story.xml");
        board->Resize(0, 0, 1024, 768);
        board->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        if (lastDialogs != nullptr) lastDialogs->running = false;
        (void)mApp->takeSounds();
        return *host;
    }
    ispy::Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    void step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            ui().update(0.01f);
    }
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }
    // Piece i dragged through the scene's input so that its top-left lands on p.
    void dropAt(JigSawIspy& board, std::size_t i, int x, int y) {
        const Vec2f at = board.piece(i).getPosition();
        ui().mouseMove(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
        ui().mouseDown(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5, 1);
        ui().mouseDrag(x + 5, y + 5);
        ui().mouseUp(x + 5, y + 5, 1);
    }
    // Both pieces apart, then dragged home one after the other.
    void solveByHand(JigSawIspy& board) {
        board.piece(0).moveTo({300, 300});
        board.piece(1).moveTo({500, 500});
        board.clearVisited();
        dropAt(board, 0, 100, 100);
        dropAt(board, 1, 140, 100);
    }

    std::unique_ptr<ispy::Level> mLevel;
    TestHostBoard* host = nullptr;
};

TEST_F(JigSawSublocationTest, ClosesOnTheFirstFrameAfterTheSolveWithNoDialogRunningAndRunsOnCompleteOnce) {
    JigSawSublocation* easel = addEasel("", "modal=\"1\"", kOnComplete);
    JigSawIspy* board = easel->board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isSublocation());
    EXPECT_EQ(board->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    EXPECT_EQ(board->mWidth, 1024);
    EXPECT_EQ(board->mHeight, 768);
    EXPECT_EQ(board->mWidgetManager, mApp->GetWidgetManager()) << "given the manager";
    EXPECT_EQ(board->mParent, nullptr) << "outside the widget tree";
    EXPECT_TRUE(easel->isModal());
    ASSERT_EQ(board->pieces().size(), 2u);
    EXPECT_NE(easel->failObject(), nullptr) << "OnFail is kept";

    start();
    SceneHandler scene;
    ui().setModalHandler(&scene);
    ASSERT_TRUE(level().showSublocation("easel", true));
    EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(easel));

    solveByHand(*board);
    ASSERT_TRUE(board->isComplete());
    EXPECT_FALSE(board->wasSkipped());
    // A dialog of the scene's board holds the puzzle on screen after its solve.
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->running = true;
    step();
    EXPECT_TRUE(board->wasSkipped()) << "solved";
    step(10);
    EXPECT_FALSE(flag("easel_done"));
    EXPECT_TRUE(easel->holdsRedirect());
    lastDialogs->running = false;
    step();
    EXPECT_TRUE(flag("easel_done"));
    EXPECT_TRUE(easel->isCompleted());
    EXPECT_FALSE(easel->holdsRedirect());
    EXPECT_EQ(ui().getModalHandler(), &scene);
    EXPECT_EQ(ui().currentSublocation(), "");

    // Opened again, the solved puzzle closes at its first frame without running the actions again.
    ASSERT_TRUE(level().showSublocation("easel", true));
    step();
    EXPECT_EQ(ui().getModalHandler(), &scene);
    EXPECT_TRUE(flag("easel_done")) << "inverted once only";
}

TEST_F(JigSawSublocationTest, WithAnEndingDialogThePuzzleStaysUntilTheDialogHasFinished) {
    JigSawSublocation* easel =
        addEasel("", "", std::string("<EndingDialog id=\"easel_end\"/>") + kOnComplete);
    start();
    ASSERT_TRUE(level().showSublocation("easel", true));
    solveByHand(*easel->board());
    step();
    EXPECT_TRUE(easel->isEnded()) << "the ending dialog started on the scene's board";
    ASSERT_NE(lastDialogs, nullptr);
    EXPECT_EQ(lastDialogs->dialogName(lastDialogs->current), "easel_end");
    step(20);
    EXPECT_FALSE(flag("easel_done"));
    EXPECT_TRUE(easel->holdsRedirect());
    lastDialogs->finish();
    step();
    EXPECT_TRUE(flag("easel_done"));
    EXPECT_FALSE(easel->holdsRedirect());
}

// The jigsaw waits until the scene's dialog player is neither active nor has lines left: one
// that has shown its last line holds the end while it is still on the board.
TEST_F(JigSawSublocationTest, ADialogPastItsLastLineHoldsTheEndUntilThePlayerLetsGo) {
    JigSawSublocation* easel = addEasel("", "", kOnComplete);
    start();
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->lingering = true;
    ASSERT_TRUE(level().showSublocation("easel", true));
    solveByHand(*easel->board());
    for (int frame = 0; frame < 5; ++frame) {
        step();
        EXPECT_TRUE(easel->holdsRedirect()) << "frame " << frame;
    }
    EXPECT_TRUE(easel->board()->wasSkipped()) << "solved";
    EXPECT_FALSE(flag("easel_done"));
    lastDialogs->lingering = false;
    step();
    EXPECT_TRUE(flag("easel_done"));
    EXPECT_FALSE(easel->holdsRedirect());
}

TEST_F(JigSawSublocationTest, AHintStartsTheConnectHintWhenThereIsOneAndCountsAsUsedOnlyThen) {
    const struct {
        const char* name;
        const char* extra;
        bool joined;
        bool hinted;
    } cases[] = {
        {"hinted", R"(<ConnectHint time="5"/>)", false, true},
        {"plain", "", false, false},                           // no connect hint in the board's level
        {"joined", R"(<ConnectHint time="5"/>)", true, false}, // every link joined
    };
    std::vector<JigSawSublocation*> easels;
    for (const auto& c : cases)
        easels.push_back(addEasel(c.extra, "", "", c.name));
    start();
    for (std::size_t i = 0; i < easels.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(level().showSublocation(cases[i].name, true));
        JigSawIspy& board = *easels[i]->board();
        if (cases[i].joined) {
            board.piece(1).moveTo({300, 300});
            board.clearVisited();
            dropAt(board, 1, 40, 0);
            ASSERT_TRUE(board.allFullyConnected());
        }
        // Taken (false) only when a join is shown; otherwise handed back to the HUD unspent.
        EXPECT_EQ(easels[i]->accepts("Minigame"), !cases[i].hinted);
        EXPECT_EQ(board.connectHint() != nullptr && board.connectHint()->isActive(), cases[i].hinted);
        EXPECT_EQ(board.stats().get(BaseBoard::kStatHintsUsed), cases[i].hinted ? 1 : 0);
        ASSERT_TRUE(level().showSublocation(cases[i].name, false));
    }
}

TEST_F(JigSawSublocationTest, DrawsTheSceneUnderThePuzzle) {
    JigSawSublocation* easel = addEasel("", "", "");
    start();
    ASSERT_TRUE(level().showSublocation("easel", true));
    easel->board()->piece(0).moveTo({100, 100});
    easel->board()->piece(1).moveTo({600, 600});
    boost::intrusive_ptr<Kit::MemoryImage> picture = interface_test::makeImage(1024, 768, 0xFF000000u);
    {
        Kit::Graphics g(picture.get());
        ui().draw(&g);
    }
    const std::uint32_t scene = interface_test::pixelAt(*picture, 1010, 10);
    EXPECT_GT((scene >> 8) & 0xFFu, 0xF0u) << std::hex << scene;
    const std::uint32_t piece = interface_test::pixelAt(*picture, 110, 110);
    // The blue piece over the scene's green square.
    EXPECT_GT(piece & 0xFFu, 0xB0u) << std::hex << piece;
    EXPECT_LT((piece >> 8) & 0xFFu, 0x50u) << std::hex << piece;
}

TEST_F(JigSawSublocationTest, TheSkipSolvesWithItsAnimationThenCompletesAndTheStatisticsHoldItsLine) {
    auto statistics = std::make_unique<SublocationStatistics>();
    SublocationStatistics* stats = statistics.get();
    mApp->statistics = std::move(statistics);
    JigSawSublocation* easel = addEasel("", "", kOnComplete);
    start();
    ASSERT_TRUE(level().showSublocation("easel", true));
    JigSawIspy& board = *easel->board();
    step();
    (void)mApp->takeSounds();
    easel->skip();
    EXPECT_FALSE(easel->isSkippable());
    EXPECT_TRUE(board.isSolving());
    step(150);
    EXPECT_FALSE(flag("easel_done")) << "the pieces are still gliding home";
    for (int i = 0; i < 100 && !easel->isCompleted(); ++i)
        step();
    EXPECT_TRUE(easel->isCompleted());
    EXPECT_TRUE(flag("easel_done"));
    EXPECT_TRUE(board.piece(0).fixed);
    EXPECT_TRUE(board.piece(1).fixed);
    EXPECT_TRUE(stats->ended.empty());
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    host = nullptr;
    EXPECT_EQ(stats->ended, std::vector<std::string>{"easel skipped with counters"});
}

} // namespace
