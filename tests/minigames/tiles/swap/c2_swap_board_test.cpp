// The swap puzzle on small fixture scenes: a row of 40 × 40 tiles, each with its finished
// piece, a "Finisher" that raises "finished", the default mini-game interface of data/. The
// platform's generator is seeded; tests that need a known layout arrange the tiles themselves.

#include "minigames/tiles/swap/c2_swap_board.h"

#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/recharge_skip_button.h"
#include "effects/effectors.h"
#include "effects/particle_graphic.h"
#include "effects/particle_system.h"
#include "platform/crt_random.h"
#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kInterface = "./interface/iface_xmls/iface_minigame_default.xml";

// Lets a test put every tile on a known place: order[i] is the index of the cell whose home
// tile i stands on.
class ArrangedSwapBoard : public C2SwapBoard {
public:
    using C2SwapBoard::C2SwapBoard;
    void arrange(const std::vector<int>& order) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SwapCell& c = cells[i];
            c.current = cells[static_cast<std::size_t>(order[i])].home;
            graphic::Graphic* g = c.tileLayer->getGraphic();
            g->setCenter(c.current.x - g->mOffset.x, c.current.y - g->mOffset.y);
        }
    }
};

struct Scene {
    int tiles = 3;
    // Extra attributes of "Swap", e.g. swapDuration="0.25".
    std::string swapAttributes;
    // Every tile laid out on the same place (no layout can leave them all away from home).
    bool oneHome = false;
    // Tiles laid out touching, in rows of this many (a picture cut into tiles); 0: one row with
    // gaps.
    int columns = 0;
    bool finisher = true;
    // "FinalEffect" with this many corners; -1 for none.
    int finalPoints = -1;
    // Extra "Cell"s, e.g. one naming a missing layer.
    std::string extraCells;
    std::string interfacePath = kInterface;

    // Chained settings for the tables below.
    Scene& withTiles(int n) {
        tiles = n;
        return *this;
    }
    Scene& withSwap(std::string attributes) {
        swapAttributes = std::move(attributes);
        return *this;
    }
    Scene& onOneHome() {
        oneHome = true;
        return *this;
    }
    Scene& cutInRowsOf(int n) {
        columns = n;
        return *this;
    }
    Scene& withFinisher(bool on) {
        finisher = on;
        return *this;
    }
    Scene& withCorners(int n) {
        finalPoints = n;
        return *this;
    }
    Scene& withCells(std::string cells) {
        extraCells = std::move(cells);
        return *this;
    }
    Scene& withInterface(std::string path) {
        interfacePath = std::move(path);
        return *this;
    }
};

class SwapBoardTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        platform::SRand(7);
        // "changeflag" of the "Finisher".
        ispy::registerSceneKeys();
    }

    static int tileX(int i) { return 100 + 60 * i; }

    std::unique_ptr<ArrangedSwapBoard> makeBoard(const Scene& scene) {
        std::ostringstream layout;
        layout << "<Layer name=\"spot\" class=\"rect\" rect=\"0,0,1,1\"/>\n";
        for (int i = 0; i < scene.tiles; ++i) {
            const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(0x203040 * (i + 1));
            interface_test::writePng("swap/tile" + std::to_string(i) + ".png", 40, 40,
                                     std::vector<std::uint32_t>(40 * 40, colour));
            interface_test::writePng("swap/placed" + std::to_string(i) + ".png", 40, 40,
                                     std::vector<std::uint32_t>(40 * 40, colour | 0x808080u));
        }
        for (const char* kind : {"placed", "tile"})
            for (int i = 0; i < scene.tiles; ++i) {
                int x = scene.oneHome ? 100 : tileX(i);
                int y = 100;
                if (scene.columns > 0) {
                    x = 100 + 40 * (i % scene.columns);
                    y = 100 + 40 * (i / scene.columns);
                }
                layout << "<Layer name=\"" << kind << i << "\" path=\"swap/" << kind << i << ".png\" x=\""
                       << x << "\" y=\"" << y << "\"/>\n";
            }
        layout << "<Swap select=\"ps/sparkle.ps\" " << scene.swapAttributes << ">\n";
        for (int i = 0; i < scene.tiles; ++i)
            layout << "  <Cell layer=\"tile" << i << "\" inplace=\"placed" << i << "\"/>\n";
        layout << scene.extraCells << "</Swap>\n";
        if (scene.finalPoints >= 0) {
            layout << "<FinalEffect particlesPath=\"ps/sparkle.ps\" duration=\"0.5\">\n";
            const int corners[4][2] = {{100, 100}, {300, 100}, {300, 140}, {100, 140}};
            for (int i = 0; i < scene.finalPoints; ++i)
                layout << "  <Point x=\"" << corners[i][0] << "\" y=\"" << corners[i][1] << "\"/>\n";
            layout << "</FinalEffect>\n";
        }
        writeFile("swap_level.xml", layout.str());
        writeFile(
            "swap_level_meta.xml",
            scene.finisher
                ? R"(<Object name="Finisher"><Layer name="spot"/><Click><Action name="changeflag" set="finished"/></Click></Object>)"
                : R"(<Object name="Other"><Layer name="spot"/></Object>)");
        auto board = std::make_unique<ArrangedSwapBoard>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("swap_level.xml", scene.interfacePath, "minigame");
        (void)mApp->takeSounds();
        return board;
    }

    // Plays "play <id>" calls only, in order.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    static void click(C2SwapBoard& board, const SwapCell& cell) {
        board.MouseDown(static_cast<int>(cell.current.x), static_cast<int>(cell.current.y), 1);
    }
    static const SwapCell& cell(const C2SwapBoard& board, int i) {
        return board.getCells()[static_cast<std::size_t>(i)];
    }
    // Frames of 10 ms, the board's own step as the base drives it, then the base's.
    static void frames(C2SwapBoard& board, int count) {
        for (int i = 0; i < count; ++i) {
            board.updateBoard(0.01f);
            board.Update();
        }
    }
    static bool finisherRan(C2SwapBoard& board) {
        return board.getLevel()->getFlags().checkCondition("finished");
    }
};

TEST_F(SwapBoardTest, LoadingShufflesEveryTileAwayFromHomeAndHidesTheFinishedPieces) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        platform::SRand(seed);
        auto board = makeBoard(Scene().withTiles(6));
        ASSERT_EQ(board->getCells().size(), 6u);
        for (const SwapCell& c : board->getCells()) {
            EXPECT_GE(std::hypot(c.current.x - c.home.x, c.current.y - c.home.y), 10.0f);
            EXPECT_EQ(c.cellState, SwapCell::kLoose);
            EXPECT_FALSE(c.placedLayer->Visible);
            EXPECT_TRUE(c.tileLayer->Visible);
            const Vec2f at = c.tileLayer->getGraphic()->getAbsoluteCenter();
            EXPECT_FLOAT_EQ(at.x, c.current.x);
            EXPECT_FLOAT_EQ(at.y, c.current.y);
        }
        EXPECT_EQ(board->getSwapState(), 0);
        EXPECT_FLOAT_EQ(board->getSwapDuration(), 1.0f);
        ASSERT_NE(board->getHintEffects(), nullptr);
        EXPECT_EQ(board->getHintEffects()->mState1, HintEffects::kIdle);
        EXPECT_FALSE(board->getFinalEffect().present);
    }
}

// A picture cut into tiles never starts looking whole: no two tiles that meet in the picture
// (side by side or one above the other) meet so again, which a shuffle that only moves columns
// or rows around would leave (the middle of the picture at its edge, read as a finished
// picture). A single row of three has no such layout: its tiles still all start away from home.
TEST_F(SwapBoardTest, TheShuffleLeavesNoSeamOfThePictureWhole) {
    const struct {
        const char* name;
        int tiles;
        int columns;
        bool seamless;
    } kCases[] = {
        {"three by two", 6, 3, true}, {"four by three", 12, 4, true}, {"one row of three", 3, 3, false}};
    for (const auto& c : kCases)
        for (std::uint32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            platform::SRand(seed);
            auto board = makeBoard(Scene().withTiles(c.tiles).cutInRowsOf(c.columns));
            const std::vector<SwapCell>& cells = board->getCells();
            ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.tiles));
            int seams = 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                EXPECT_GE(
                    std::hypot(cells[i].current.x - cells[i].home.x, cells[i].current.y - cells[i].home.y),
                    10.0f);
                const int col = static_cast<int>(i) % c.columns;
                const int row = static_cast<int>(i) / c.columns;
                // The tile to the right of this one in the picture, and the one below it.
                for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    if (col + dc >= c.columns || (row + dr) * c.columns + col + dc >= c.tiles) continue;
                    const SwapCell& next = cells[static_cast<std::size_t>((row + dr) * c.columns + col + dc)];
                    if (std::fabs(next.current.x - cells[i].current.x - 40.0f * static_cast<float>(dc)) <
                            1.0f &&
                        std::fabs(next.current.y - cells[i].current.y - 40.0f * static_cast<float>(dr)) <
                            1.0f)
                        ++seams;
                }
            }
            if (c.seamless) {
                EXPECT_EQ(seams, 0);
            }
        }
}

TEST_F(SwapBoardTest, TheHintEffectsAreTheInterfacesCopyDrawnWhileTheyRunAndRechargeTheHintWhenDone) {
    writeFile("swap_flight.xml",
              R"(<NaturalCubicSpline><Point x="1" y="2"/><Point x="30" y="40"/></NaturalCubicSpline>)");
    writeFile("swap_iface.xml", R"(<HintButton hint_type="Minigame" id="23" x="900" y="700" time="15">
  <Normal path="swap/tile0.png" cols="1" rows="1"/></HintButton>
<HintEffects circleSplinePath="swap_flight.xml" kolbaToObjParticles="ps/sparkle.ps" manaOffsetPerSecond="4"/>)");
    auto board = makeBoard(Scene().withInterface("swap_iface.xml"));
    const HintEffects* shown = board->C2InterfaceElements::hintEffects();
    HintEffects* effects = board->getHintEffects();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->mParticlesToObject, "ps/sparkle.ps");
    EXPECT_FLOAT_EQ(effects->mManaOffsetPerSecond, 4.0f);
    ASSERT_TRUE(effects->mCirclePath);
    EXPECT_NE(effects->mCirclePath.get(), shown->mCirclePath.get());
    EXPECT_EQ(effects->mCirclePath->getPoints().size(), 2u);
    HintButton* hint = board->findButtonById(23);
    ASSERT_NE(hint, nullptr);
    hint->finishRecharge();

    // Away from every tile: what lights up there is the effect.
    const auto drawn = [&] {
        auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        board->drawBoard(&g);
        int lit = 0;
        for (int y = 350; y < 450; ++y)
            for (int x = 550; x < 650; ++x)
                lit += interface_test::pixelAt(*canvas, x, y) != 0xFF000000u;
        return lit;
    };
    effects->mGraphic2.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps"))));
    effects->mGraphic2->setCenter(600, 400);
    effects->mGraphic2->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0, 0.3f, false, 255, 255)));
    const int background = drawn();
    for (int i = 0; i < 30; ++i)
        board->updateBoard(0.01f);
    EXPECT_EQ(drawn(), background);
    EXPECT_TRUE(hint->isReady());

    effects->mState2 = HintEffects::kRunning;
    for (int i = 0; i < 10; ++i)
        board->updateBoard(0.01f);
    EXPECT_GT(drawn(), background);
    EXPECT_TRUE(hint->isReady());
    for (int i = 0; i < 5000 && effects->anyActive(); ++i)
        board->updateBoard(0.01f);
    EXPECT_FALSE(effects->anyActive());
    EXPECT_FALSE(hint->isReady());
    EXPECT_FLOAT_EQ(hint->getElapsed(), 0.0f);
    EXPECT_EQ(drawn(), background);
}

TEST_F(SwapBoardTest, ClicksSelectAndDeselectLooseTilesOnly) {
    auto board = makeBoard(Scene());
    // Empty scene: nothing.
    board->MouseDown(700, 500, 1);
    EXPECT_EQ(board->getSelectedCell(), nullptr);
    // A loose tile is selected with a sparkle where it stands, silently.
    click(*board, cell(*board, 0));
    EXPECT_EQ(board->getSelectedCell(), &cell(*board, 0));
    ASSERT_EQ(board->getSparkles().size(), 1u);
    ParticlesWrapper* sparkle = board->getSparkles().front().get();
    EXPECT_EQ(cell(*board, 0).selectSparkle, sparkle);
    EXPECT_FALSE(sparkle->isStopped());
    // Again: deselected, the sparkle stops emitting but stays until its particles are gone.
    click(*board, cell(*board, 0));
    EXPECT_EQ(board->getSelectedCell(), nullptr);
    EXPECT_EQ(cell(*board, 0).selectSparkle, nullptr);
    ASSERT_EQ(board->getSparkles().size(), 1u);
    EXPECT_TRUE(sparkle->isStopped());
    EXPECT_TRUE(played().empty());
    frames(*board, 300);
    EXPECT_TRUE(board->getSparkles().empty());

    // A swap in motion: the moving tiles cannot be hit, neither can a placed tile.
    board->arrange({1, 0, 2});
    ASSERT_TRUE(board->checkPlacement() == false);
    EXPECT_EQ(cell(*board, 2).cellState, SwapCell::kPlaced);
    (void)played();
    const Vec2f moving = cell(*board, 0).current;
    click(*board, cell(*board, 0));
    click(*board, cell(*board, 1));
    EXPECT_EQ(board->getMovingTiles().size(), 2u);
    board->MouseDown(static_cast<int>(moving.x), static_cast<int>(moving.y), 1);
    EXPECT_EQ(board->getSelectedCell(), nullptr);
    frames(*board, 200);
    EXPECT_EQ(board->getSwapState(), 2);
}

TEST_F(SwapBoardTest, ASwapThatPlacesTheLastTwoTilesWinsAndTheFinisherEndsThePuzzle) {
    auto board = makeBoard(Scene());
    board->arrange({1, 0, 2});
    EXPECT_FALSE(board->checkPlacement());
    EXPECT_EQ(played(), std::vector<std::string>{"movepuzzle_movetileright"});
    click(*board, cell(*board, 0));
    click(*board, cell(*board, 1));
    EXPECT_EQ(played(), std::vector<std::string>{"movepuzzle_movetile"});
    // Both tiles are hidden from the scene and drawn by the board while they move for 1.0 s.
    EXPECT_FALSE(cell(*board, 0).tileLayer->Visible);
    EXPECT_FALSE(cell(*board, 1).tileLayer->Visible);
    frames(*board, 99);
    EXPECT_EQ(board->getMovingTiles().size(), 2u);
    frames(*board, 2);
    EXPECT_TRUE(board->getMovingTiles().empty());
    EXPECT_EQ(played(), (std::vector<std::string>{"movepuzzle_movetileright", "movepuzzle_movetileright",
                                                  "puzzle_win"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(*board, i).cellState, SwapCell::kPlaced) << i;
    // Without "FinalEffect" the closing state advances on the next frame: "Finisher" runs, and
    // the flag it raises sets the finished mark.
    EXPECT_EQ(board->getSwapState(), 1);
    EXPECT_FALSE(finisherRan(*board));
    frames(*board, 1);
    EXPECT_EQ(board->getSwapState(), 2);
    EXPECT_TRUE(finisherRan(*board));
    frames(*board, 1);
    EXPECT_TRUE(board->wasSkipped());
    // The finished pieces have faded in, the tiles out.
    frames(*board, 60);
    for (const SwapCell& c : board->getCells()) {
        EXPECT_TRUE(c.placedLayer->Visible);
        EXPECT_FALSE(c.tileLayer->Visible);
    }
}

TEST_F(SwapBoardTest, TheMoveTakesSwapDuration) {
    struct Case {
        const char* attributes;
        int frames; // of 10 ms
    };
    for (const Case& c : {Case{"", 100}, Case{"swapDuration=\"0.25\"", 25}}) {
        SCOPED_TRACE(c.attributes);
        auto board = makeBoard(Scene().withTiles(3).withSwap(c.attributes));
        board->arrange({1, 2, 0});
        click(*board, cell(*board, 0));
        click(*board, cell(*board, 1));
        frames(*board, c.frames - 2);
        EXPECT_EQ(board->getMovingTiles().size(), 2u);
        frames(*board, 3);
        EXPECT_TRUE(board->getMovingTiles().empty());
    }
}

TEST_F(SwapBoardTest, TheSkipGlidesEveryLooseTileHomeAndFinishesTheOrdinaryWay) {
    auto board = makeBoard(Scene().withTiles(4));
    board->arrange({1, 0, 3, 2});
    click(*board, cell(*board, 0));
    board->skipPuzzle();
    EXPECT_TRUE(board->isSkipped());
    EXPECT_EQ(board->getSelectedCell(), nullptr);
    // Not the base's finished mark: the level must not end before the tiles land.
    EXPECT_FALSE(board->wasSkipped());
    EXPECT_EQ(played(), std::vector<std::string>{"skip_puzzle"});
    EXPECT_EQ(board->getMovingTiles().size(), 4u);
    // Clicks are refused now.
    board->MouseDown(static_cast<int>(cell(*board, 2).home.x), 120, 1);
    EXPECT_EQ(board->getSelectedCell(), nullptr);
    ASSERT_NE(board->skipButton(), nullptr);
    EXPECT_TRUE(board->skipButton()->mDisabled);
    frames(*board, 99);
    EXPECT_EQ(board->getMovingTiles().size(), 4u);
    frames(*board, 2);
    EXPECT_EQ(played(), (std::vector<std::string>{"movepuzzle_movetileright", "movepuzzle_movetileright",
                                                  "movepuzzle_movetileright", "movepuzzle_movetileright",
                                                  "puzzle_win"}));
    frames(*board, 2);
    EXPECT_TRUE(finisherRan(*board));
    EXPECT_TRUE(board->wasSkipped());
}

TEST_F(SwapBoardTest, TheHintPrefersAPairThatPlacesBoth) {
    auto board = makeBoard(Scene().withTiles(5));
    // Tiles 0, 1 and 2 stand in a ring, 3 and 4 on each other's homes.
    board->arrange({1, 2, 0, 4, 3});
    (void)played();
    for (int attempt = 0; attempt < 5; ++attempt) {
        board->useHint("");
        ASSERT_EQ(board->getSparkles().size(), static_cast<std::size_t>(2 * (attempt + 1)));
        auto it = board->getSparkles().rbegin();
        std::vector<float> xs;
        for (int k = 0; k < 2; ++k, ++it) {
            ASSERT_NE((*it)->getSystem(), nullptr);
            xs.push_back((*it)->getSystem()->getX());
        }
        std::sort(xs.begin(), xs.end());
        EXPECT_FLOAT_EQ(xs[0], cell(*board, 4).current.x);
        EXPECT_FLOAT_EQ(xs[1], cell(*board, 3).current.x);
    }
}

TEST_F(SwapBoardTest, WithoutAPairTheHintPlacesOneRandomTile) {
    auto board = makeBoard(Scene().withTiles(3));
    board->arrange({1, 2, 0});
    board->useHint("");
    ASSERT_EQ(board->getSparkles().size(), 2u);
    // The two hinted tiles: one stands on the other's home.
    std::vector<const SwapCell*> hinted;
    for (const auto& sparkle : board->getSparkles())
        for (const SwapCell& c : board->getCells())
            if (sparkle->getSystem() != nullptr &&
                std::fabs(c.current.x - sparkle->getSystem()->getX()) < 0.5f)
                hinted.push_back(&c);
    ASSERT_EQ(hinted.size(), 2u);
    const bool onHome = std::fabs(hinted[1]->current.x - hinted[0]->home.x) < 0.5f ||
                        std::fabs(hinted[0]->current.x - hinted[1]->home.x) < 0.5f;
    EXPECT_TRUE(onHome);
    EXPECT_EQ(played(), std::vector<std::string>{"hint_minigame"});
    // Only while playing.
    board->handleHotKey(C2SwapBoard::kKeyFinish);
    board->useHint("");
    EXPECT_EQ(board->getSparkles().size(), 2u);
}

TEST_F(SwapBoardTest, TheClosingRunRunsAlongTheEdgesFromP0AndP2) {
    auto board = makeBoard(Scene().withTiles(2).withCorners(4));
    ASSERT_TRUE(board->getFinalEffect().present);
    // Two tiles always start on each other's homes.
    click(*board, cell(*board, 0));
    click(*board, cell(*board, 1));
    frames(*board, 101);
    ASSERT_EQ(board->getSwapState(), 1);
    const auto& runners = board->getFinalEffect().runners;
    ASSERT_EQ(runners.size(), 4u);
    const std::pair<Vec2f, Vec2f> expected[] = {{{100, 100}, {300, 100}},
                                                {{100, 100}, {100, 140}},
                                                {{300, 140}, {300, 100}},
                                                {{300, 140}, {100, 140}}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(runners[i]->mEffectors.size(), 1u);
        const auto* move = dynamic_cast<const graphic::MoveEffector*>(runners[i]->mEffectors[0].get());
        ASSERT_NE(move, nullptr);
        EXPECT_FLOAT_EQ(move->mStart.x, expected[i].first.x);
        EXPECT_FLOAT_EQ(move->mStart.y, expected[i].first.y);
        EXPECT_FLOAT_EQ(move->mEnd.x, expected[i].second.x);
        EXPECT_FLOAT_EQ(move->mEnd.y, expected[i].second.y);
    }
    EXPECT_FALSE(finisherRan(*board));
    // The run ends once the runners have arrived and their sparks have died out.
    for (int i = 0; i < 1000 && board->getSwapState() == 1; ++i)
        frames(*board, 1);
    EXPECT_EQ(board->getSwapState(), 2);
    EXPECT_TRUE(finisherRan(*board));
}

TEST_F(SwapBoardTest, TheDebugKeyFinishesAtOnce) {
    for (const bool finisher : {true, false}) {
        SCOPED_TRACE(finisher);
        auto board = makeBoard(Scene().withTiles(3).withFinisher(finisher).withCorners(4));
        EXPECT_FALSE(board->handleHotKey('G'));
        EXPECT_TRUE(board->handleHotKey(C2SwapBoard::kKeyFinish));
        for (const SwapCell& c : board->getCells()) {
            EXPECT_TRUE(c.placedLayer->Visible);
            EXPECT_FALSE(c.tileLayer->Visible);
        }
        // Straight to the finishing state, without the closing run.
        EXPECT_EQ(board->getSwapState(), 2);
        EXPECT_TRUE(board->getFinalEffect().runners.empty());
        EXPECT_EQ(finisherRan(*board), finisher);
        frames(*board, 5);
        // Without "Finisher" nothing raises "finished": the board stays in state 2.
        EXPECT_EQ(board->wasSkipped(), finisher);
        EXPECT_EQ(board->getSwapState(), 2);
    }
}

TEST_F(SwapBoardTest, LayoutsThatCannotBeShuffledStillFinish) {
    struct Case {
        const char* name;
        Scene scene;
        std::size_t cells;
    };
    const Case cases[] = {
        {"no cell", Scene().withTiles(0), 0},
        {"one cell", Scene().withTiles(1), 1},
        {"every cell on one home", Scene().withTiles(3).onOneHome(), 3},
        {"a cell naming a missing layer",
         Scene().withTiles(1).withCells(R"(<Cell layer="nothing" inplace="placed0"/>)"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = makeBoard(c.scene);
        EXPECT_EQ(board->getCells().size(), c.cells);
        // Every tile is home from the start: the first playable frame wins.
        frames(*board, 1);
        EXPECT_EQ(played(), std::vector<std::string>{"puzzle_win"});
        frames(*board, 2);
        EXPECT_TRUE(board->wasSkipped());
        // The skip has nothing to move.
        board->skipPuzzle();
        EXPECT_TRUE(board->getMovingTiles().empty());
        board->useHint("");
        EXPECT_TRUE(board->getSparkles().empty());
    }
}

TEST_F(SwapBoardTest, AClosingRunWithFewerThanFourCornersIsLeftOut) {
    auto board = makeBoard(Scene().withTiles(2).withCorners(3));
    EXPECT_FALSE(board->getFinalEffect().present);
}

} // namespace
