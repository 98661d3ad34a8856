// The juicer board on small level files written by the tests: loading, input, the matching flow,
// the move search with the idle reshuffle, the hint, the skip and the dialog answers.

#include "base/mersenne_twister.h"
#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/particle_graphic.h"
#include "minigames/tiles/juicer/juicer_board.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using GameMatch3Juicer::Match3;

namespace {

// Grid of 40-pixel cells at (100, 100); five types "1" to "5" and "6".
std::string levelXml(const std::string& extra, int width = 7, int height = 7) {
    std::string xml = R"(<Layer name="background" path="j/bg.png" x="0" y="0"/>
<Layer name="front_deco" path="j/cell.png" x="0" y="0"/>
<Layer name="cup_back" path="j/cell.png" x="600" y="100"/>
<Layer name="cup_front" path="j/cell.png" x="600" y="100"/>
<Layer name="glass1_shadow" path="j/cell.png" x="600" y="400"/>
<Layer name="glass1_back" path="j/cell.png" x="600" y="400"/>
<Layer name="glass1_juice" path="j/cell.png" x="600" y="400"/>
<Layer name="glass1_front" path="j/cell.png" x="600" y="400"/>
)";
    for (const char* t : {"1", "2", "3", "4", "5", "6"})
        xml += std::string("<Element type=\"") + t +
               "\" coeff=\"1\" path=\"j/cell.png\" shadow_path=\"j/cell.png\" width=\"40\" height=\"40\"/>\n";
    xml += "<Grid width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           R"(" x="100" y="100" cel_width="40" cel_height="40"/>
<Swapper anim_time="0.1"/>
<Selection path="j/frame.png" width="40" height="40"/>
<Remover anim_time="0.1"/>
<FallingElements initial_speed="400" max_speed="2000" acceleration="4000" fall_from_y="40"/>
)" + extra;
    return xml;
}

const char* kJuicer =
    R"(<Juicer glassCount="1" juicePourSpeed="50" glassYScaleMin="0.2" quakeEffectDuration="0.3">
  <Glass id="1" capacity="3" acceptedElementTypes="1 2 3 4 5 6"/>
  <JuiceInElement type="1" juice="1"/><JuiceInElement type="2" juice="1"/><JuiceInElement type="3" juice="1"/>
  <JuiceInElement type="4" juice="1"/><JuiceInElement type="5" juice="1"/><JuiceInElement type="6" juice="1"/>
</Juicer>)";

class JuicerBoardTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Kit::SeedRand(3);
        platform::SRand(3);
        interface_test::writePng("j/cell.png", 40, 40, std::vector<std::uint32_t>(40 * 40, 0xFF20A020u));
        interface_test::writePng("j/bg.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF000000u));
        interface_test::writePng("j/frame.png", 40, 40, std::vector<std::uint32_t>(40 * 40, kFrameColour));
    }
    static constexpr std::uint32_t kFrameColour = 0xFFFF0000u;
    std::unique_ptr<Match3> make(const std::string& extra, int width = 7, int height = 7,
                                 const std::string& interfacePath = "") {
        writeFile("j/level.xml", levelXml(extra, width, height));
        writeFile("j/level_meta.xml", "<Settings/>");
        auto board = std::make_unique<Match3>(mApp.get(), "", "");
        board->Resize(0, 0, 800, 600);
        board->loadLevel("j/level.xml", interfacePath, "minigame");
        (void)mApp->takeSounds();
        return board;
    }
    // Replaces every element by the digits' types ('.' leaves the cell empty).
    static void setGrid(Match3& board, const std::vector<std::string>& rows) {
        GameMatch3::Match3Grid& grid = *board.grid;
        for (int x = 0; x < grid.width; ++x)
            for (int y = 0; y < grid.height; ++y) {
                delete grid.getCell(x, y);
                grid.setCell(x, y, nullptr);
            }
        for (int y = 0; y < grid.height && y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < grid.width && x < static_cast<int>(rows[y].size()); ++x) {
                const char letter = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                if (letter == '.') continue;
                GameMatch3::Match3Element* e =
                    board.refillTypes.createElement(std::string(1, letter)).release();
                e->column = x;
                e->row = y;
                const Vec2f c = board.gridDrawer->geometry.cellCenter(x, y);
                e->setPosition(c.x, c.y);
                grid.setCell(x, y, e);
            }
    }
    static int cellX(int column) { return 100 + column * 40 + 20; }
    static int cellY(int row) { return 100 + row * 40 + 20; }
    static bool atRest(const Match3& b) {
        return b.falling->fallingCount() == 0 && b.remover->empty() && !b.swapper->isRunning() &&
               !b.shuffleRemover->active;
    }
    template <class Condition> static bool stepUntil(Match3& board, Condition condition, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            board.updateBoard(0.01f);
        }
        return condition();
    }
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    static int count(const std::vector<std::string>& list, const std::string& id) {
        return static_cast<int>(std::count(list.begin(), list.end(), id));
    }
    static std::vector<std::string> layerNames(const Match3& board) {
        std::vector<std::string> names;
        for (const auto& layer : board.IspyLevelContainer::getLevel()->getLayers())
            names.push_back(layer->getName());
        return names;
    }
};

TEST_F(JuicerBoardTest, LoadFillsTheGridWithPlantedPatternsInsideTheScene) {
    auto board = make(std::string(kJuicer) + R"(<Match3 before="front_deco" clip="100, 100, 280, 200"/>)");
    ASSERT_NE(board->getLevel(), nullptr);
    EXPECT_NE(board->getLevel()->findLayer("glass1_juice"), nullptr);
    ASSERT_NE(board->juicer, nullptr);
    EXPECT_EQ(board->juicer->glasses.size(), 1u);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y)
            EXPECT_NE(board->grid->getCell(x, y), nullptr);
    EXPECT_TRUE(board->grid->collectMatches().empty());
    EXPECT_EQ(board->halfMatches.size(), 3u);
    // Without "start_coeff" the first fill draws from the refill's weights.
    EXPECT_EQ(board->startTypes.weights, board->refillTypes.weights);
    const std::vector<std::string> names = layerNames(*board);
    const auto at = std::find(names.begin(), names.end(), "match3layer");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at + 1), "front_deco");
    EXPECT_EQ(board->clipRect, Kit::Rect(100, 100, 280, 200));
    EXPECT_FALSE(board->boardLayer->hitTest(cellX(0), cellY(0)));

    auto plain =
        make(R"(<Element type="1" coeff="1" start_coeff="0"/><HalfMatches guaranteedOnReshuffle="0"/>)");
    EXPECT_EQ(plain->juicer, nullptr);
    EXPECT_TRUE(plain->halfMatches.empty());
    EXPECT_EQ(plain->boardLayer->getName(), "");
    EXPECT_EQ(plain->clipRect, Kit::Rect(0, 0, 800, 600));
    EXPECT_EQ(plain->startTypes.weights.back(), 0.0f);
    EXPECT_EQ(plain->refillTypes.weights.back(), 1.0f);
}

TEST_F(JuicerBoardTest, ClicksAndDragsSwapAndANoRunSwapGoesBack) {
    auto board = make(kJuicer);
    const std::vector<std::string> rows = {"1213456", "3456123", "5612345", "2345612",
                                           "4561234", "6123456", "1131456"};
    setGrid(*board, rows);
    // Click counts −1 and 3 do nothing; left of the grid selects nothing.
    board->MouseDown(cellX(0), cellY(0), -1);
    board->MouseDown(cellX(0), cellY(0), 3);
    board->MouseDown(99, cellY(0), 1);
    EXPECT_EQ(board->selection->selected, nullptr);
    // A double click selects like a single one; "2" and "1" at the top left make no run.
    board->MouseDown(cellX(0), cellY(0), 2);
    EXPECT_EQ(board->selection->selected, board->grid->getCell(0, 0));
    EXPECT_EQ(played(), std::vector<std::string>{"select"});
    // The board layer draws the selected element as it is, without the selection's frame: the
    // element's own sparkle marks it.
    {
        auto canvas = interface_test::makeImage(400, 400, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        board->boardLayer->draw(&g);
        int framePixels = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                framePixels += interface_test::pixelAt(*canvas, x, y) == kFrameColour;
        EXPECT_EQ(framePixels, 0);
        // The element's own green (its drawing rounds each channel by one at most).
        const std::uint32_t centre = interface_test::pixelAt(*canvas, cellX(0), cellY(0));
        for (const int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((centre >> shift) & 0xFFu),
                        static_cast<int>((0xFF20A020u >> shift) & 0xFFu), 2);
    }
    board->MouseDown(cellX(1), cellY(0), 1);
    EXPECT_TRUE(board->swapInProgress);
    ASSERT_TRUE(stepUntil(*board, [&] { return atRest(*board) && !board->swapInProgress; }));
    std::vector<std::string> now;
    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 7; ++x)
            row += board->grid->getCell(x, y)->type;
        now.push_back(row);
    }
    EXPECT_EQ(now, rows);
    EXPECT_EQ(played(), std::vector<std::string>{"swap"});

    // Dragging from the selected element onto its neighbour starts the swap at once.
    board->MouseDown(cellX(2), cellY(0), 1);
    board->MouseDrag(cellX(3), cellY(0));
    EXPECT_TRUE(board->swapInProgress);
    EXPECT_EQ(board->selection->selected, nullptr);
}

TEST_F(JuicerBoardTest, RunsOfThreeAndFourPlayTheirSounds) {
    auto board = make(kJuicer);
    setGrid(*board, {"1121345", "3456123", "5612345", "2345612", "4561234", "6123456", "1131456"});
    board->MouseDown(cellX(2), cellY(0), 1);
    board->MouseDown(cellX(3), cellY(0), 1);
    ASSERT_TRUE(stepUntil(*board, [&] { return !board->swapper->isRunning(); }));
    std::vector<std::string> sounds = played();
    EXPECT_EQ(count(sounds, "match3") + count(sounds, "match4"), 1);
    EXPECT_EQ(count(sounds, "match3"), 1);

    // "1 1 2 1" with a "1" below the "2": swapped up, four in a row.
    ASSERT_TRUE(stepUntil(*board, [&] { return atRest(*board) && !board->swapInProgress; }));
    setGrid(*board, {"1121345", "3416123", "5612345", "2345612", "4561234", "6123456", "1131456"});
    (void)played();
    board->MouseDown(cellX(2), cellY(0), 1);
    board->MouseDown(cellX(2), cellY(1), 1);
    ASSERT_TRUE(stepUntil(*board, [&] { return !board->swapper->isRunning(); }));
    sounds = played();
    EXPECT_GE(count(sounds, "match4"), 1);
}

TEST_F(JuicerBoardTest, MoveSearchCountsRunsOfExactlyThreeAndTheIdleBoardReshuffles) {
    auto board = make(kJuicer, 4, 1);
    Kit::TPoint<int> a;
    Kit::TPoint<int> b;
    // "1 1 2 1": the swap of the "2" and the last "1" makes three in a row.
    setGrid(*board, {"1121"});
    ASSERT_TRUE(board->findMove(Match3::MoveMode::Best, a, b));
    EXPECT_EQ(a, (Kit::TPoint<int>{2, 0}));
    EXPECT_EQ(b, (Kit::TPoint<int>{3, 0}));
    // The "1" moving into (2, 0) between two pairs counts five: a run longer than three is no
    // move of this search.
    setGrid(*board, {"1121"});
    const Kit::TPoint<int> left[2] = {{1, 0}, {0, 0}};
    const Kit::TPoint<int> right[2] = {{3, 0}, {4, 0}};
    EXPECT_EQ(board->runLength({3, 0}, left, right), 4);
    const Kit::TPoint<int> none[2] = {{-1, -1}, {-2, -2}};
    EXPECT_EQ(board->runLength({2, 0}, none, none), 1);

    // No move at all: an idle check starts the reshuffle and shows its hint text.
    auto stuck = make(kJuicer, 5, 2);
    setGrid(*stuck, {"12345", "34512"});
    EXPECT_FALSE(stuck->findMove(Match3::MoveMode::Random, a, b));
    EXPECT_EQ(stuck->checkMatches(), 0);
    EXPECT_TRUE(stuck->shuffleRemover->active);
    // The new grid drops as one block: every element starts at once, none waits for those
    // below it, so the rows keep their places on the way down.
    ASSERT_TRUE(stepUntil(*stuck, [&] { return !stuck->shuffleRemover->active; }));
    ASSERT_EQ(stuck->falling->fallingCount(), 10);
    std::vector<float> before;
    for (const auto& column : stuck->falling->fallingColumns)
        for (const auto& holder : column) {
            EXPECT_EQ(holder->delay, 0.0f);
            before.push_back(holder->y);
        }
    stuck->updateBoard(0.01f);
    std::size_t i = 0;
    for (const auto& column : stuck->falling->fallingColumns)
        for (const auto& holder : column)
            EXPECT_FLOAT_EQ(holder->y - before[i++], 4.0f); // 400 px/s for 0.01 s
    ASSERT_TRUE(stepUntil(*stuck, [&] { return atRest(*stuck); }));
    EXPECT_TRUE(stuck->grid->collectMatches().empty());
    for (int x = 0; x < 5; ++x)
        EXPECT_NE(stuck->grid->getCell(x, 1), nullptr);

    // Two moves, one moving a "6": the best mode shows the other, the random mode may pick either.
    auto two = make(kJuicer, 8, 1);
    setGrid(*two, {"66361121"});
    std::vector<Kit::TPoint<int>> seen;
    ASSERT_TRUE(two->findMove(Match3::MoveMode::Best, a, b));
    EXPECT_EQ(a, (Kit::TPoint<int>{6, 0}));
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        platform::SRand(seed);
        ASSERT_TRUE(two->findMove(Match3::MoveMode::Random, a, b));
        if (std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(JuicerBoardTest, HintWigglesTheBestMoveAndCountsOnlyWithAMove) {
    auto board = make(kJuicer, 5, 1);
    setGrid(*board, {"12345"});
    const int before = board->stats().get(BaseBoard::kStatHintsUsed);
    board->useHint("");
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), before);
    EXPECT_TRUE(board->hintParticles.empty());
    // Three hint paths told apart by their second point; each starts away from (0, 0), so the
    // copy the hint uses is moved to start there.
    board->hintEffect.duration = 0.5f;
    for (int k = 0; k < 3; ++k) {
        im::NaturalCubicSpline path;
        path.addPoints({{100, 100}, {100 + 10 * (k + 1), 90}, {100, 80}}, true);
        board->hintEffect.splines.push_back(path);
    }
    // "1 1 2 1 3": the best move swaps the "2" and the last "1"; only those two wiggle, image
    // and shadow alike, the first cell's along a path k and the second's along k + 1.
    setGrid(*board, {"11213"});
    board->useHint("");
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), before + 1);
    ASSERT_EQ(board->hintParticles.size(), 2u);
    const auto pathOf = [](graphic::Graphic* picture) -> const im::NaturalCubicSpline* {
        for (const graphic::EffectorPtr& effector : picture->mEffectors)
            if (auto* move = dynamic_cast<graphic::MoveAlongSplineEffector*>(effector.get()))
                return &move->mSpline;
        return nullptr;
    };
    std::vector<int> kinds;
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        GameMatch3::Match3Element* e = board->grid->getCell(x, 0);
        const im::NaturalCubicSpline* path = pathOf(e->graphic.get());
        const im::NaturalCubicSpline* shadow = pathOf(e->shadowGraphic.get());
        if (x != 2 && x != 3) {
            EXPECT_EQ(path, nullptr);
            EXPECT_EQ(shadow, nullptr);
            continue;
        }
        ASSERT_NE(path, nullptr);
        ASSERT_NE(shadow, nullptr);
        const std::vector<Kit::Point>& points = path->getPoints();
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points.front(), (Kit::Point{0, 0}));
        EXPECT_EQ(points.back(), (Kit::Point{0, 0}));
        EXPECT_EQ(shadow->getPoints(), points);
        kinds.push_back(points[1].mX / 10 - 1);
    }
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1], (kinds[0] + 1) % 3);
}

TEST_F(JuicerBoardTest, TheHintEffectsAreTheInterfacesCopyRunAboveTheBoardAndRechargeTheHintWhenDone) {
    writeFile("j/flight.xml",
              R"(<NaturalCubicSpline><Point x="1" y="2"/><Point x="30" y="40"/></NaturalCubicSpline>)");
    writeFile("j/iface.xml", R"(<HintButton hint_type="Minigame" id="23" x="700" y="500" time="15">
  <Normal path="j/cell.png" cols="1" rows="1"/></HintButton>
<HintEffects kolbaSplinePath="j/flight.xml" kolbaToObjParticles="ps/sparkle.ps" manaOffsetPerSecond="4"/>)");
    auto board = make(kJuicer, 7, 7, "j/iface.xml");
    const HintEffects* shown = board->C2InterfaceElements::hintEffects();
    ASSERT_NE(shown, nullptr);
    // A copy with splines of its own.
    EXPECT_EQ(board->hintEffects.mParticlesToObject, "ps/sparkle.ps");
    EXPECT_FLOAT_EQ(board->hintEffects.mManaOffsetPerSecond, 4.0f);
    ASSERT_TRUE(board->hintEffects.mFlaskPath);
    EXPECT_NE(board->hintEffects.mFlaskPath.get(), shown->mFlaskPath.get());
    EXPECT_EQ(board->hintEffects.mFlaskPath->getPoints(), shown->mFlaskPath->getPoints());
    EXPECT_EQ(board->hintEffects.mFlaskPath->getPoints().size(), 2u);
    HintButton* hint = board->findButtonById(23);
    ASSERT_NE(hint, nullptr);

    // Idle effects draw nothing and touch no recharge.
    hint->finishRecharge();
    const auto drawnOnTop = [&] {
        auto canvas = interface_test::makeImage(800, 600, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        board->drawOnTop(&g);
        int lit = 0;
        for (int y = 250; y < 350; ++y)
            for (int x = 350; x < 450; ++x)
                lit += interface_test::pixelAt(*canvas, x, y) != 0xFF000000u;
        return lit;
    };
    board->hintEffects.mGraphic1.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps"))));
    board->hintEffects.mGraphic1->setCenter(400, 300);
    board->hintEffects.mGraphic1->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0, 0.3f, false, 255, 255)));
    for (int i = 0; i < 30; ++i)
        board->updateBoard(0.01f);
    EXPECT_EQ(drawnOnTop(), 0);
    EXPECT_TRUE(hint->isReady());

    // Started, it runs on the layer above the board, fades out and then the hint recharges anew.
    board->hintEffects.mState1 = HintEffects::kRunning;
    for (int i = 0; i < 10; ++i)
        board->updateBoard(0.01f);
    EXPECT_GT(drawnOnTop(), 0);
    EXPECT_TRUE(hint->isReady());
    ASSERT_TRUE(stepUntil(
        *board, [&] { return board->hintEffects.mState1 == HintEffects::kIdle; }, 5000));
    EXPECT_FALSE(hint->isReady());
    EXPECT_FLOAT_EQ(hint->getElapsed(), 0.0f);
    EXPECT_EQ(drawnOnTop(), 0);
}

TEST_F(JuicerBoardTest, SkipPoursEveryGlassAndTheBoardEndsWhenTheyHaveLeft) {
    auto board = make(kJuicer);
    board->skipPuzzle();
    EXPECT_EQ(count(played(), "skip_puzzle"), 1);
    EXPECT_FALSE(board->wasSkipped());
    ASSERT_TRUE(stepUntil(
        *board, [&] { return board->wasSkipped(); }, 1000));
    EXPECT_TRUE(board->juicer->allGlassesGone());

    // Without a machine the base's skip marks the board at once; "no" finishes it as well.
    auto plain = make("");
    plain->skipPuzzle();
    EXPECT_TRUE(plain->wasSkipped());
    auto other = make("");
    other->noPressed();
    EXPECT_TRUE(other->wasSkipped());
}

} // namespace

namespace {

// The sample level of data/ played to its end by a solver that always swaps the best move: the
// fruits fly, the glasses fill and leave one by one, and the board ends as won.
TEST_F(JuicerBoardTest, TheSampleLevelPlaysToItsEnd) {
    auto board = std::make_unique<Match3>(mApp.get(), "minigames/juicer/sample_juicer_story.xml",
                                          "minigames/juicer/sample_juicer_story.xml");
    board->Resize(0, 0, 1024, 768);
    board->loadLevel("minigames/juicer/sample_juicer.xml",
                     "./interface/iface_xmls/iface_minigame_default.xml", "minigame");
    ASSERT_EQ(board->levelLoadFailure(), "");
    // The help player records its start and lets play go on.
    auto* help = dynamic_cast<board_test::FakeTutorial*>(board->help());
    ASSERT_NE(help, nullptr);
    help->role = "help";
    help->startsRunning = false;
    (void)takeCalls();
    ASSERT_NE(board->juicer, nullptr);
    ASSERT_EQ(board->juicer->glasses.size(), 3u);
    EXPECT_EQ(board->halfMatches.size(), 3u);
    EXPECT_TRUE(board->grid->collectMatches().empty());
    EXPECT_EQ(board->boardLayer->getName(), "match3layer");
    EXPECT_FALSE(board->juicer->nearJuicerSpline.getPoints().empty());
    EXPECT_EQ(board->juicer->spiralSplines.size(), 2u);
    EXPECT_EQ(board->hintEffect.splines.size(), 2u);
    for (const auto& glass : board->juicer->glasses) {
        EXPECT_NE(glass.juiceLayer, nullptr);
        EXPECT_NE(glass.frontLayer, nullptr);
    }

    // The scene with the grid inside it: the kitchen's pixels around the grid, the board layer's
    // fruits inside the clip. A run with QUENDAL_JUICER_PNG set keeps the frame for a person.
    auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
    {
        Kit::Graphics g(canvas.get());
        board->drawBoard(&g);
    }
    if (const char* path = std::getenv("QUENDAL_JUICER_PNG")) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                pixels.push_back(interface_test::pixelAt(*canvas, x, y));
        interface_test::writePng(path, 1024, 768, pixels);
    }
    EXPECT_NE(interface_test::pixelAt(*canvas, 10, 10), 0xFF000000u);

    // The board layer draws the grid (with the exchange and the falling elements) through its
    // clip rectangle, and the fading elements without it: with the clip cut to the grid's top
    // half, its lower half stays dark until one of its elements starts to fade.
    {
        const Kit::Rect full = board->clipRect;
        EXPECT_EQ(full, Kit::Rect(120, 160, 392, 392));
        board->clipRect = Kit::Rect(full.mX, full.mY, full.mWidth, full.mHeight / 2);
        const auto lowerHalfLit = [&] {
            auto picture = interface_test::makeImage(1024, 768, 0xFF000000u);
            Kit::Graphics g(picture.get());
            board->boardLayer->draw(&g);
            int lit = 0;
            for (int y = full.mY + full.mHeight / 2; y < full.mY + full.mHeight; y += 2)
                for (int x = full.mX; x < full.mX + full.mWidth; x += 2)
                    lit += interface_test::pixelAt(*picture, x, y) != 0xFF000000u ? 1 : 0;
            return lit;
        };
        EXPECT_EQ(lowerHalfLit(), 0);
        const int bottom = board->grid->height - 1;
        GameMatch3::Match3Element* fading = board->grid->getCell(0, bottom);
        ASSERT_NE(fading, nullptr);
        board->grid->setCell(0, bottom, nullptr);
        board->remover->add(std::unique_ptr<GameMatch3::Match3Element>(fading));
        EXPECT_GT(lowerHalfLit(), 0);
        board->clipRect = full;
    }

    int moves = 0;
    std::vector<std::string> heard;
    while (!board->wasSkipped() && moves < 400) {
        ASSERT_TRUE(stepUntil(
            *board, [&] { return atRest(*board) && !board->swapInProgress; }, 5000));
        Kit::TPoint<int> a;
        Kit::TPoint<int> b;
        if (board->findMove(Match3::MoveMode::Best, a, b)) {
            board->MouseDown(120 + a.mX * 56 + 28, 160 + a.mY * 56 + 28, 1);
            board->MouseDown(120 + b.mX * 56 + 28, 160 + b.mY * 56 + 28, 1);
            ++moves;
        }
        board->updateBoard(0.01f);
        for (std::string& call : mApp->takeSounds())
            heard.push_back(std::move(call));
    }
    EXPECT_TRUE(board->wasSkipped()) << moves << " moves";
    EXPECT_TRUE(board->juicer->allGlassesGone());
    EXPECT_GT(count(heard, "play juice_glass"), 0);
    EXPECT_GT(count(heard, "play mixer_run"), 0);
    EXPECT_EQ(count(heard, "play game_complete"), 1);
    EXPECT_EQ(count(heard, "play glass_complete"), 2);
    // The first full glass asked for its help sequence, once.
    std::vector<std::string> helps;
    for (const std::string& call : takeCalls())
        if (call.rfind("help", 0) == 0) helps.push_back(call);
    EXPECT_EQ(helps.size(), 1u);
}

} // namespace

namespace {

// The swap tutorial with the real tutorial player, on a sequence of one group started on the
// board: the inserted group points at a planted pattern's partner end, then at its odd cell.
class JuicerSwapTutorialTest : public JuicerBoardTest {
protected:
    void SetUp() override {
        JuicerBoardTest::SetUp();
        boardSeamCreators().createTutorialSequence = [] {
            return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<TutorialSequence>());
        };
        writeFile("j/story.xml", R"(<Tutorial><Sequence name="swap"><Frames><spot x="0" y="0" w="10" h="10"/>
<Frame x="400" y="300" w="200" h="60" text="first"/></Frames></Sequence></Tutorial>)");
        writeFile("j/level.xml", levelXml(kJuicer));
        writeFile("j/level_meta.xml", "<Settings/>");
        board = std::make_unique<Match3>(mApp.get(), "j/story.xml", "j/story.xml");
        board->Resize(0, 0, 800, 600);
        board->loadLevel("j/level.xml", "", "minigame");
        player = dynamic_cast<TutorialSequence*>(board->tutorial());
        // Row 3 holds A B A A ("1 2 1 1"), row 5 A A B A ("3 3 4 3").
        setGrid(*board, {"5656565", "6565656", "5656565", "1211565", "5656565", "3343656", "5656565"});
    }
    void TearDown() override {
        board.reset();
        JuicerBoardTest::TearDown();
    }
    static GameMatch3Juicer::HALF_MATCH pattern(int row, int odd, const std::string& a,
                                                const std::string& b) {
        GameMatch3Juicer::HALF_MATCH p;
        p.cells.push_back({b, odd, row});
        for (int x = 0; x < 4; ++x)
            if (x != odd) p.cells.push_back({a, x, row});
        p.firstCell = {0, row};
        p.lastCell = {3, row};
        p.oddCell = {odd, row};
        return p;
    }
    std::size_t groupCount() const { return player->groups(player->currentSequence()).size(); }
    const ToolTipFrames& lastGroup() const { return *player->groups(player->currentSequence()).back(); }

    std::unique_ptr<Match3> board;
    TutorialSequence* player = nullptr;
};

TEST_F(JuicerSwapTutorialTest, FramesPointAtThePartnerThenTheOddCellAndReplaceEachOther) {
    ASSERT_NE(player, nullptr);
    player->startSequence(0, board.get(), nullptr);
    ASSERT_EQ(groupCount(), 1u);

    // A B A A: the partner is the left end.
    board->halfMatches = {pattern(3, 1, "1", "2"), pattern(5, 2, "3", "4")};
    board->executeTutorialEvent("insertMatch3SwapTut");
    ASSERT_EQ(groupCount(), 2u);
    const ToolTipFrames& first = lastGroup();
    EXPECT_EQ(first.spot, Kit::Rect(93, 213, 174, 54));
    ASSERT_EQ(first.frames.size(), 2u);
    EXPECT_EQ(first.frames[0]->x, cellX(0));
    EXPECT_EQ(first.frames[0]->y, cellY(3));
    EXPECT_EQ(first.frames[1]->x, cellX(1));
    EXPECT_EQ(first.frames[1]->event, "hideLastFrame;");
    EXPECT_EQ(first.frames[0]->event, "");
    EXPECT_TRUE(first.frames[0]->mirrored); // above the middle of the screen
    EXPECT_EQ(first.frames[0]->w, 300);
    EXPECT_TRUE(first.frames[0]->absolutePlacing);
    EXPECT_FALSE(first.frames[0]->text.empty());

    // The first pattern broken: A A B A, the partner is the right end; the earlier group goes.
    delete board->grid->getCell(0, 3);
    board->grid->setCell(0, 3, nullptr);
    board->executeTutorialEvent("insertMatch3SwapTut");
    ASSERT_EQ(groupCount(), 2u);
    EXPECT_EQ(lastGroup().frames[0]->x, cellX(3));
    EXPECT_EQ(lastGroup().frames[0]->y, cellY(5));
    EXPECT_EQ(lastGroup().frames[1]->x, cellX(2));
    EXPECT_FALSE(lastGroup().frames[0]->mirrored);

    // Every pattern broken: nothing is inserted.
    delete board->grid->getCell(3, 5);
    board->grid->setCell(3, 5, nullptr);
    EXPECT_FALSE(board->insertSwapTutorial());
    EXPECT_EQ(groupCount(), 2u);
}

} // namespace
