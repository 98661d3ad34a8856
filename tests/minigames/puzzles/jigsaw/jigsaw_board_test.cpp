// The jigsaw board on the headless game application with the board base's recording players,
// on small level files written by the tests: two or more 40 × 40 pieces with shadows, a hint
// layer, the layer the pieces are drawn after. Time is the board's own: UpdateF(1) is one tick
// of 0.01 s.

#include "minigames/puzzles/jigsaw/jigsaw_board.h"

#include "base/color_blend.h"
#include "effects/effectors.h"
#include "framework/widgets/widget_manager.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameJigSaw::ISpyPiece;
using GameJigSaw::JigSawIspy;

constexpr const char* kInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
<ContinueButton id="121" x="804" y="674">
    <path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>
</ContinueButton>
)";

// Scene layers: "bg", "board", pieces "pa" (100, 100) and "pb" (140, 100) with shadows "sa",
// "sb" 4 pixels down and right, "pc" (100, 140) and "pd" (140, 140) without, and "card".
std::string scene() {
    return R"(<Layer name="bg" path="jt/bg.png" x="0" y="0"/>
<Layer name="board" path="jt/bg.png" x="90" y="90"/>
<Layer name="sa" path="jt/shadow.png" x="104" y="104"/>
<Layer name="pa" path="jt/piece.png" x="100" y="100"/>
<Layer name="sb" path="jt/shadow.png" x="144" y="104"/>
<Layer name="pb" path="jt/piece.png" x="140" y="100"/>
<Layer name="pc" path="jt/piece.png" x="100" y="140"/>
<Layer name="pd" path="jt/piece.png" x="140" y="140"/>
<Layer name="card" path="jt/bg.png" x="600" y="500"/>
)";
}

// A and B, neighbours side by side.
constexpr const char* kTwoPieces = R"(<Piece id="1" layer="pa" shadow="sa" connect="2"/>
<Piece id="2" layer="pb" shadow="sb" connect="1"/>)";

std::string level(const std::string& attributes, const std::string& children, const std::string& extra = "") {
    return scene() + "<JigSaw " + attributes + ">" + children + "</JigSaw>" + extra;
}

class TestJigSaw : public JigSawIspy {
public:
    using JigSawIspy::JigSawIspy;
    void onLoadingStartEffectsDone() override {}
};

class JigSawBoardTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        interface_test::writePng("jt/piece.png", 40, 40, std::vector<std::uint32_t>(1600, 0xFF2040C0u));
        interface_test::writePng("jt/shadow.png", 40, 40, std::vector<std::uint32_t>(1600, 0x80000000u));
        interface_test::writePng("jt/bg.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF000000u));
    }
    void TearDown() override {
        drop();
        BoardTest::TearDown();
    }
    void drop() {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
    }
    TestJigSaw& load(const std::string& levelXml) {
        writeFile("jt/level.xml", levelXml);
        writeFile("jt/level_meta.xml", "<Settings/>");
        writeFile("jt/iface.xml", kInterface);
        drop();
        board = std::make_unique<TestJigSaw>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("jt/level.xml", "jt/iface.xml", "minigame");
        mApp->currentWidget = board.get();
        mApp->GetWidgetManager()->AddWidget(board.get());
        (void)mApp->takeSounds();
        return *board;
    }
    void play(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1.0f);
        }
    }
    int count(const std::string& sound) {
        const std::vector<std::string> plays = mApp->takeSounds();
        return static_cast<int>(std::count(plays.begin(), plays.end(), "play " + sound));
    }
    // Drags piece i so that its top-left lands on p.
    void dropAt(std::size_t i, Vec2f p) {
        const Vec2f at = board->piece(i).getPosition();
        board->MouseDown(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5, 1);
        board->MouseDrag(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5);
        board->MouseUp(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5, 1);
    }
    // A working area of at most 200 on both axes leaves every piece on its corner.
    static std::string corner(int x, int y) {
        return R"(<WorkingArea x=")" + std::to_string(x) + R"(" y=")" + std::to_string(y) +
               R"(" w="200" h="200"/>)";
    }
    static int layerIndex(ispy::Level& scene, const ispy::Layer* layer) {
        const auto& layers = scene.getLayers();
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].get() == layer) return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<TestJigSaw> board;
};

TEST_F(JigSawBoardTest, PiecesLeaveTheSceneAndAreDrawnAfterTheNamedLayer) {
    const struct {
        const char* after;
        bool onTop; // else right above "board"
    } cases[] = {{"board", false}, {"", true}, {"nothing", true}};
    for (const auto& c : cases) {
        TestJigSaw& b = load(level(std::string("after=\"") + c.after + "\"", kTwoPieces));
        ASSERT_EQ(b.pieces().size(), 2u);
        ispy::Level& scene = *b.getLevel();
        EXPECT_EQ(scene.findLayer("pa"), nullptr);
        EXPECT_EQ(scene.findLayer("sb"), nullptr);
        const int index = layerIndex(scene, b.jigsawLayer());
        if (c.onTop)
            EXPECT_EQ(index, static_cast<int>(scene.getLayers().size()) - 1) << c.after;
        else
            EXPECT_EQ(index, layerIndex(scene, scene.findLayer("board")) + 1);
        EXPECT_FLOAT_EQ(b.piece(0).shadowOffset.x, 4);
        EXPECT_NE(b.piece(0).outline, nullptr);
        EXPECT_EQ(b.piece(0).outline->GetWidth(), 42);
    }
}

// A piece whose layer is missing would read a null layer everywhere: it is not made, and links
// naming it are dropped, each with a line naming the level file; a hint naming no layer gives no
// hint layer.
TEST_F(JigSawBoardTest, MissingLayersGiveNoPieceAndNoHintLayer) {
    data_test::DataLogCapture log;
    TestJigSaw& b =
        load(level("", R"(<Piece id="1" layer="pa" connect="2,3"/><Piece id="2" layer="gone" connect="1"/>
<Piece id="3" layer="pc" connect="1"/><Hint layer="gone" x="1" y="2"/>)" +
                           corner(0, 0)));
    ASSERT_EQ(b.pieces().size(), 2u);
    ASSERT_EQ(b.pieces()[0]->links.size(), 1u);
    EXPECT_EQ(b.pieces()[0]->links[0].id, 3);
    std::vector<std::string> refusals;
    for (const std::string& line : log.Lines())
        if (line.find("jigsaw file") != std::string::npos) refusals.push_back(line);
    ASSERT_EQ(refusals.size(), 2u) << testing::PrintToString(log.Lines());
    EXPECT_NE(refusals[0].find("the layer \"gone\""), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[1].find("a link names piece 2"), std::string::npos) << refusals[1];
    for (const std::string& line : refusals)
        EXPECT_NE(line.find("\"jt/level.xml\""), std::string::npos) << line;
    EXPECT_EQ(b.hintLayer(), nullptr);
    EXPECT_EQ(b.piece(0).shadow, nullptr);
}

TEST_F(JigSawBoardTest, ScatteringLeavesAxesOf200OrLessOnTheCorner) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<WorkingArea x="10" y="20" w="600" h="200"/>)"));
    for (std::size_t i = 0; i < 2; ++i) {
        const Vec2f at = b.piece(i).getPosition();
        EXPECT_FLOAT_EQ(at.y, 20);
        EXPECT_GE(at.x, 10);
        EXPECT_LT(at.x, 410);
        // The shadow follows at its offset.
        EXPECT_FLOAT_EQ(GameJigSaw::absoluteLeftTop(*b.piece(i).shadowGraphic()).x, at.x + 4);
    }
    TestJigSaw& c = load(level("", std::string(kTwoPieces) + corner(10, 20)));
    EXPECT_FLOAT_EQ(c.piece(1).getPosition().x, 10);
    EXPECT_FLOAT_EQ(c.piece(1).getPosition().y, 20);
}

// A piece scattered within the snapping distance of its home would be fixed there at the next drop
// of any other piece, and could never be taken again while its neighbours are loose: the scatter
// never lays one there. Over many seeds each piece stays takable after the other was dropped.
TEST_F(JigSawBoardTest, TheScatterNeverLaysAPieceOnItsHome) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        platform::SRand(seed);
        TestJigSaw& b =
            load(level(R"(threshold="30")",
                       std::string(kTwoPieces) + R"(<WorkingArea x="90" y="90" w="600" h="200"/>)"));
        for (std::size_t i = 0; i < 2; ++i) {
            const Vec2f at = b.piece(i).getPosition();
            EXPECT_FALSE(std::fabs(at.x - b.piece(i).home.x) < 30 && std::fabs(at.y - b.piece(i).home.y) < 30)
                << "piece " << i << " at " << at.x << ", " << at.y;
        }
        // The other piece dropped far from both: the first is still loose and follows a drag.
        dropAt(1, Vec2f(600, 500));
        ASSERT_FALSE(b.piece(1).fixed);
        EXPECT_FALSE(b.piece(0).fixed);
        const Vec2f before = b.piece(0).getPosition();
        dropAt(0, Vec2f(before.x + 10, before.y + 100));
        EXPECT_EQ(b.piece(0).getPosition(), Vec2f(before.x + 10, before.y + 100));
    }
}

// A piece dropped with its middle on a neighbour it belongs beside is laid beside it and joins it;
// a piece that is no neighbour lies where it was dropped.
TEST_F(JigSawBoardTest, APieceDroppedOnANeighboursMiddleJoinsIt) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<Piece id="3" layer="pc"/>)" + corner(0, 300)));
    dropAt(2, Vec2f(150, 450));
    dropAt(1, Vec2f(80, 380));
    (void)mApp->takeSounds();
    dropAt(0, Vec2f(85, 385)); // its middle at (105, 405), on B's
    EXPECT_EQ(b.piece(0).links[0].partner, &b.piece(1));
    EXPECT_EQ(b.piece(0).getPosition(), Vec2f(40, 380));
    EXPECT_EQ(b.piece(1).getPosition(), Vec2f(80, 380));
    EXPECT_EQ(count("paper_fix"), 1) << "the join is heard";
    dropAt(2, Vec2f(82, 382));
    EXPECT_EQ(b.piece(2).getPosition(), Vec2f(82, 382));
    EXPECT_EQ(b.piece(1).getPosition(), Vec2f(80, 380));
}

// A refused working area (every value damaged here) gives the logical screen: the pieces are
// scattered over it rather than piled at one corner, and they can be dragged.
TEST_F(JigSawBoardTest, ADamagedWorkingAreaScattersOverTheScreenAndPiecesMove) {
    data_test::DataLogCapture log;
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<WorkingArea x="nan" y="1e20" w="-930" h="0"/>)"));
    EXPECT_EQ(b.workingRect(), Kit::Rect(0, 0, 1024, 768));
    std::size_t areaLines = 0;
    for (const std::string& line : log.Lines())
        if (line.find("<WorkingArea> in \"jt/level.xml\"") != std::string::npos) ++areaLines;
    EXPECT_EQ(areaLines, 4u) << testing::PrintToString(log.Lines());
    for (std::size_t i = 0; i < 2; ++i) {
        const Vec2f at = b.piece(i).getPosition();
        EXPECT_GE(at.x, 0);
        EXPECT_LT(at.x, 824);
        EXPECT_GE(at.y, 0);
        EXPECT_LT(at.y, 568);
    }
    EXPECT_NE(b.piece(0).getPosition(), b.piece(1).getPosition());
    // The press takes the piece on top there, which is dragged.
    const Vec2f before[2] = {b.piece(0).getPosition(), b.piece(1).getPosition()};
    dropAt(0, Vec2f(before[0].x + 40, before[0].y + 30));
    EXPECT_TRUE(b.piece(0).getPosition() != before[0] || b.piece(1).getPosition() != before[1]);
}

// An area inside the data bound but wholly off the screen, or whose part on the screen cannot
// hold a piece (the pointer that drags is held inside the area), would leave every piece out of
// the mouse's reach or never to be brought home: it is refused for the screen, with one line.
// One whose part on the screen holds the largest loose piece (40 × 40 here) is kept.
TEST_F(JigSawBoardTest, AWorkingAreaThatCannotHoldItsPiecesOnTheScreenIsRefused) {
    const struct {
        const char* area;
        Kit::Rect expected;
        std::size_t lines;
    } cases[] = {
        {R"(x="16777216" y="16777216" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="1024" y="20" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="-600" y="20" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="10" y="-16777216" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="-599" y="767" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="1000" y="740" w="870" h="576")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="985" y="20" w="600" h="200")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="10" y="20" w="600" h="39")", Kit::Rect(0, 0, 1024, 768), 1},
        {R"(x="-560" y="728" w="600" h="200")", Kit::Rect(-560, 728, 600, 200), 0},
        {R"(x="984" y="20" w="600" h="200")", Kit::Rect(984, 20, 600, 200), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        data_test::DataLogCapture log;
        TestJigSaw& b = load(level("", std::string(kTwoPieces) + "<WorkingArea " + c.area + "/>"));
        EXPECT_EQ(b.workingRect(), c.expected);
        std::size_t lines = 0;
        for (const std::string& line : log.Lines())
            if ((line.find("lies wholly off the 1024 x 768 screen") != std::string::npos ||
                 line.find("on the 1024 x 768 screen, less than its largest piece (40 x 40)") !=
                     std::string::npos) &&
                line.find("jt/level.xml") != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(log.Lines());
    }
}

TEST_F(JigSawBoardTest, TheHintLayerMovesOnlyWhileVisibleAndAlwaysToItsTarget) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<Hint layer="card" x="300" y="50"/>)" + corner(0, 0)));
    ispy::Layer* card = b.hintLayer();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->Visible);
    EXPECT_FLOAT_EQ(b.hintLayerTarget().x, 304);
    b.MouseDown(603, 503, 1);
    b.MouseUp(603, 503, 1);
    play(120);
    EXPECT_FLOAT_EQ(card->getGraphic()->getAbsoluteCenter().x, 604);
    card->Visible = true;
    for (int click = 0; click < 2; ++click) {
        const Vec2f c = card->getGraphic()->getAbsoluteCenter();
        b.MouseDown(static_cast<int>(c.x), static_cast<int>(c.y), 1);
        b.MouseUp(static_cast<int>(c.x), static_cast<int>(c.y), 1);
        play(120);
        EXPECT_FLOAT_EQ(card->getGraphic()->getAbsoluteCenter().x, 304);
        EXPECT_FLOAT_EQ(card->getGraphic()->getAbsoluteCenter().y, 54);
    }
}

TEST_F(JigSawBoardTest, OnlyTheLeftButtonPressesAndReleases) {
    TestJigSaw& b = load(level("", std::string(kTwoPieces) + corner(0, 0)));
    for (const int clicks : {-1, 3, 0}) {
        b.MouseDown(5, 5, clicks);
        EXPECT_EQ(b.dragged(), nullptr) << clicks;
    }
    b.MouseDown(5, 5, 1);
    EXPECT_NE(b.dragged(), nullptr);
    EXPECT_EQ(mApp->mCursors.back(), JigSawIspy::kCursorDragging);
    b.MouseUp(5, 5, -1);
    EXPECT_NE(b.dragged(), nullptr);
    b.MouseUp(5, 5, 1);
    EXPECT_EQ(b.dragged(), nullptr);
    EXPECT_EQ(mApp->mCursors.back(), JigSawIspy::kCursorOverPiece);
}

TEST_F(JigSawBoardTest, IdlePulsesOnlyLoosePiecesAfterTenSecondsAndAPressStopsIt) {
    // A and B loose; C fixed; D without links (fully connected).
    const std::string pieces =
        std::string(kTwoPieces) +
        R"(<Piece id="3" layer="pc" fixed="1"/><Piece id="4" layer="pd"/><WorkingArea x="300" y="300" w="400" h="300"/>)";
    TestJigSaw& b = load(level("", pieces));
    play(999);
    EXPECT_EQ(b.pulsedPiece(), nullptr);
    play(2);
    ISpyPiece* pulsed = b.pulsedPiece();
    ASSERT_NE(pulsed, nullptr);
    EXPECT_TRUE(pulsed == &b.piece(0) || pulsed == &b.piece(1));
    EXPECT_EQ(count("piece_hinted"), 1);
    play(20);
    EXPECT_GT(pulsed->graphic()->mXScale, 1.05f);
    EXPECT_GT(pulsed->shadowGraphic()->mXScale, 1.05f);
    const Vec2f c = pulsed->graphic()->getAbsoluteCenter();
    b.MouseDown(static_cast<int>(c.x), static_cast<int>(c.y), 1);
    EXPECT_EQ(b.pulsedPiece(), nullptr);
    EXPECT_FLOAT_EQ(pulsed->graphic()->mXScale, 1.0f);
    EXPECT_FLOAT_EQ(pulsed->shadowGraphic()->mXScale, 1.0f);
    EXPECT_FLOAT_EQ(b.idleTimer(), -1.0f);
    b.MouseUp(static_cast<int>(c.x), static_cast<int>(c.y), 1);
    EXPECT_GE(b.idleTimer(), 1.0f);
    EXPECT_LT(b.idleTimer(), 2.0f);

    // Joined, A and B are no longer loose pieces without a connection: no pulse ever.
    const Vec2f a = b.piece(0).getPosition();
    dropAt(1, {a.x + 40, a.y});
    ASSERT_TRUE(b.piece(0).hasConnection());
    (void)mApp->takeSounds();
    play(1200);
    EXPECT_EQ(b.pulsedPiece(), nullptr);
    EXPECT_EQ(count("piece_hinted"), 0);
}

TEST_F(JigSawBoardTest, ConnectHintPulsesForItsTimeAndEndsEvenWithoutOne) {
    const struct {
        const char* time;
        int pulses;
        int endTick; // the tick in which update reports the end
    } cases[] = {{R"(time="5")", 2, 500}, {R"(time="1.5")", 0, 150}, {"", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        TestJigSaw& b =
            load(level("", std::string(kTwoPieces) + "<ConnectHint " + c.time + "/>" + corner(0, 0)));
        ASSERT_NE(b.connectHint(), nullptr);
        ASSERT_TRUE(b.tryHint(""));
        EXPECT_EQ(count("hint_minigame"), 1);
        EXPECT_EQ(b.stats().get(BaseBoard::kStatHintsUsed), 1);
        GameJigSaw::ConnectHint& hint = *b.connectHint();
        EXPECT_TRUE(hint.isActive());
        // Picture and shadow of piece A: four effectors a pulse each.
        EXPECT_EQ(b.piece(0).graphic()->mEffectors.size(), static_cast<std::size_t>(4 * c.pulses));
        EXPECT_EQ(b.piece(0).shadowGraphic()->mEffectors.size(), static_cast<std::size_t>(4 * c.pulses));
        // B was raised last: the second group ends on top.
        EXPECT_GT(b.pieces()[1]->group, b.pieces()[0]->group);
        if (c.pulses == 2) {
            play(125);
            EXPECT_NEAR(b.piece(0).graphic()->mXScale, 1.2f, 0.01f);
            play(125);
            EXPECT_NEAR(b.piece(0).graphic()->mXScale, 1.0f, 0.01f);
            play(125);
            EXPECT_NEAR(b.piece(0).graphic()->mXScale, 1.2f, 0.01f);
            play(c.endTick - 376);
        } else {
            play(c.endTick - 1);
        }
        // Ticks of 0.01 s add up to the time within float rounding: the end comes in the
        // tick that reaches it or the next.
        EXPECT_TRUE(hint.isActive());
        play(c.endTick == 1 ? 1 : 2);
        EXPECT_FALSE(hint.isActive());
        EXPECT_FLOAT_EQ(hint.timer(), -1.0f);
    }
}

TEST_F(JigSawBoardTest, APressOnAHintedPieceWindsTheHintDownAndStillPicksIt) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) +
                           R"(<ConnectHint time="5"/><WorkingArea x="300" y="300" w="201" h="201"/>)"));
    // Apart: A at (300, 300); B moved aside.
    b.piece(1).moveTo({500, 400});
    b.clearVisited();
    ASSERT_TRUE(b.tryHint("Minigame"));
    GameJigSaw::ConnectHint& hint = *b.connectHint();
    EXPECT_EQ(hint.hintName(), "Minigame");
    play(60);
    // A press elsewhere leaves it running.
    b.MouseDown(900, 50, 1);
    b.MouseUp(900, 50, 1);
    EXPECT_GT(hint.timer(), 4.0f);
    // A lone piece swells without being pushed.
    EXPECT_GT(b.piece(0).graphic()->mXScale, 1.05f);
    EXPECT_FLOAT_EQ(b.piece(0).graphic()->getOffset().x, 0.0f);
    const Vec2f c = b.piece(1).graphic()->getAbsoluteCenter();
    b.MouseDown(static_cast<int>(c.x), static_cast<int>(c.y), 1);
    EXPECT_EQ(b.dragged(), &b.piece(1));
    EXPECT_FLOAT_EQ(hint.timer(), 0.1f);
    b.MouseUp(static_cast<int>(c.x), static_cast<int>(c.y), 1);
    play(9);
    EXPECT_TRUE(hint.isActive());
    play(2);
    EXPECT_FALSE(hint.isActive());
    for (std::size_t i = 0; i < 2; ++i)
        for (graphic::Graphic* g : b.piece(i).graphics()) {
            EXPECT_FLOAT_EQ(g->mXScale, 1.0f);
            EXPECT_FLOAT_EQ(g->getOffset().x, 0.0f);
            EXPECT_FLOAT_EQ(g->getOffset().y, 0.0f);
        }

    // stop ends the pulses but not the timer; start while active starts over.
    ASSERT_TRUE(b.tryHint("Minigame"));
    play(100);
    hint.stop();
    EXPECT_TRUE(b.piece(0).graphic()->mEffectors.empty());
    EXPECT_TRUE(hint.isActive());
    ASSERT_TRUE(b.tryHint("Minigame"));
    EXPECT_FLOAT_EQ(hint.timer(), 5.0f);
    EXPECT_FALSE(b.piece(0).graphic()->mEffectors.empty());
}

TEST_F(JigSawBoardTest, WithEveryLinkJoinedTheHintDoesNothing) {
    EXPECT_FALSE(
        load(level("", std::string(kTwoPieces) + corner(0, 0))).tryHint("Minigame")); // no connect hint
    TestJigSaw& joined =
        load(level("", std::string(kTwoPieces) + R"(<ConnectHint time="5"/>)" + corner(0, 0)));
    joined.piece(1).moveTo({300, 300});
    joined.clearVisited();
    dropAt(1, {40, 0});
    ASSERT_TRUE(joined.allFullyConnected());
    (void)mApp->takeSounds();
    EXPECT_FALSE(joined.tryHint("Minigame"));
    EXPECT_FALSE(joined.connectHint()->isActive());
    EXPECT_EQ(count("hint_minigame"), 0);
    EXPECT_EQ(joined.stats().get(BaseBoard::kStatHintsUsed), 0);
}

TEST_F(JigSawBoardTest, TheSkipGlidesHomeWithoutFixOrSeamEffectsAndASecondSkipChangesNothing) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<FixParticles path="ps/sparkle.ps" stop="0.2"/>)" +
                           R"(<WorkingArea x="300" y="300" w="400" h="300"/>)"));
    play(1);
    b.skipPuzzle();
    EXPECT_EQ(count("skip_puzzle"), 1);
    EXPECT_TRUE(b.isSolving());
    EXPECT_FALSE(b.inputEnabled());
    play(100);
    b.skipPuzzle();
    play(99);
    EXPECT_TRUE(b.isSolving());
    play(2);
    EXPECT_FALSE(b.isSolving());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(b.piece(i).fixed);
        EXPECT_NEAR(b.piece(i).getPosition().x, 100.0f + 40.0f * static_cast<float>(i), 0.01f);
        EXPECT_NEAR(b.piece(i).getPosition().y, 100.0f, 0.01f);
        EXPECT_EQ(b.piece(i).shadowGraphic()->drawColor().mAlpha, 0);
    }
    EXPECT_TRUE(b.allFullyConnected());
    EXPECT_EQ(b.fixEffectCount(), 0u);
    EXPECT_EQ(b.seamEffectCount(), 0u);
    const std::vector<std::string> plays = mApp->takeSounds();
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play piece_fixed"), 0);
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play paper_fix"), 0);
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play puzzle_win"), 1);
    EXPECT_TRUE(b.wasSkipped());
}

TEST_F(JigSawBoardTest, JoinsShowSeamsAndFixesShowParticles) {
    TestJigSaw& b =
        load(level("", std::string(kTwoPieces) + R"(<FixParticles path="ps/sparkle.ps" stop="0.2"/>)" +
                           R"(<WorkingArea x="0" y="0" w="1024" h="768"/>)"));
    b.piece(0).moveTo({400, 400});
    b.piece(1).moveTo({600, 400});
    b.clearVisited();
    dropAt(1, {441, 401});
    EXPECT_EQ(count("paper_fix"), 1);
    EXPECT_EQ(b.seamEffectCount(), 1u);
    dropAt(0, {101, 99});
    EXPECT_EQ(count("piece_fixed"), 2);
    EXPECT_EQ(b.fixEffectCount(), 2u);
    EXPECT_TRUE(b.isComplete());
    // Without a finale the level ends once the fix particles have died.
    EXPECT_FALSE(b.canFinishAfterSkip());
    play(600);
    EXPECT_EQ(b.fixEffectCount(), 0u);
    EXPECT_TRUE(b.wasSkipped());
    EXPECT_EQ(count("puzzle_win"), 1);
}

TEST_F(JigSawBoardTest, WithoutFixingTheAssembledPictureGlidesToItsTarget) {
    const struct {
        const char* extra;
        int x;
        int y;
    } cases[] = {{"", 347, 300}, {R"(<AssembledImage center="500; 200" duration="5"/>)", 500, 200}};
    for (const auto& c : cases) {
        TestJigSaw& b = load(level(R"(no_fix_place="1")", std::string(kTwoPieces) + corner(0, 0), c.extra));
        EXPECT_TRUE(b.glideEnabled());
        b.piece(1).moveTo({300, 300});
        b.clearVisited();
        dropAt(1, {40, 0});
        ASSERT_TRUE(b.isComplete());
        play(1);
        EXPECT_TRUE(b.glideStarted());
        play(190);
        EXPECT_FALSE(b.wasSkipped());
        play(15);
        const Kit::Rect bounds = b.assembledBounds();
        EXPECT_NEAR(bounds.mX + bounds.mWidth / 2, c.x, 1);
        EXPECT_NEAR(bounds.mY + bounds.mHeight / 2, c.y, 1);
        EXPECT_TRUE(b.wasSkipped());
    }
}

TEST_F(JigSawBoardTest, FinaleTrailWithoutItsSplineRunsOverAnEmptyOne) {
    TestJigSaw& b = load(level(
        "", std::string(kTwoPieces) + corner(0, 0),
        R"(<HereWord><Particles path="ps/sparkle.ps"/><Spline id="other" path="nothing.xml"/></HereWord>)"));
    EXPECT_EQ(b.trailParticles(), "ps/sparkle.ps");
    EXPECT_TRUE(b.trailSpline().getPoints().empty());
    EXPECT_TRUE(b.isFinished()); // nothing complete yet, no finale
    b.skipPuzzle();
    play(201);
    ASSERT_TRUE(b.isComplete());
    ASSERT_NE(b.finaleGraphic(), nullptr);
    EXPECT_FALSE(b.wasSkipped());
    play(205);
    EXPECT_TRUE(b.finaleGraphic()->effectorsFinished());
}

// The text is stamped where a piece is opaque enough and on the screen image: a piece half
// transparent and half past the right edge of the screen keeps everything else.
TEST_F(JigSawBoardTest, PieceTextStampsOnlyOpaquePiecePixelsOnTheScreen) {
    std::vector<std::uint32_t> pixels(1600, 0xFF2040C0u);
    for (int i = 0; i < 1600; i += 2)
        pixels[static_cast<std::size_t>(i)] = 0x0A2040C0u; // alpha 10: left alone
    interface_test::writePng("jt/half.png", 40, 40, pixels);
    const std::string pieces = R"(<Piece id="1" layer="pa"/><Piece id="2" layer="edge"/>)" + corner(0, 0);
    const std::string edge = R"(<Layer name="edge" path="jt/half.png" x="1000" y="100"/>)";
    const auto stamped = [&](const std::string& text) {
        TestJigSaw& b = load(edge + level("", pieces, text));
        auto* image = dynamic_cast<Kit::MemoryImage*>(b.piece(1).layer->getImage().get());
        EXPECT_NE(image, nullptr);
        return image != nullptr ? std::vector<std::uint32_t>(image->GetBits(), image->GetBits() + 1600)
                                : std::vector<std::uint32_t>();
    };
    const std::vector<std::uint32_t> plain = stamped("");
    ASSERT_EQ(plain.size(), 1600u);
    // A font the game does not have, and widths out of range, stamp nothing and allocate nothing
    // unbounded.
    for (const char* bad : {R"(font="no_such_font.txt" w="600")", R"(font="fonts/Windsor16.txt" w="-40")"}) {
        const std::string t =
            std::string(R"(<PieceText value="WWWW" color="FF0000FF" x="960" y="70" )") + bad + "/>";
        EXPECT_EQ(stamped(t), plain) << bad;
    }
    (void)stamped(
        R"(<PieceText value="W" w="2000000000" color="FF0000FF" font="fonts/Windsor16.txt" x="2000" y="70"/>)");

    // Level and turned: the text is stamped the way the board draws it, and only where the piece
    // is opaque (above alpha 10) and on the screen.
    for (const int degrees : {0, -20}) {
        SCOPED_TRACE(degrees);
        const std::string text =
            R"(<PieceText value="WWWWWWWW WWWWWWWW WWWWWWWW" w="600" color="FF0000FF" font="fonts/Windsor16.txt" angle=")" +
            std::to_string(degrees) + R"(" x="960" y="70"/>)";
        const std::vector<std::uint32_t> after = stamped(text);

        // The same text drawn as the board draws it, for the expected pixels.
        boost::intrusive_ptr<Kit::MemoryImage> textImage(new Kit::MemoryImage());
        textImage->Create(600, 1000);
        textImage->Clear();
        std::unique_ptr<Kit::ImageFont> font = mApp->createFontCopy("fonts/Windsor16.txt");
        {
            Kit::Graphics g(textImage.get());
            g.SetColor(Kit::Color(255, 0, 0, 255));
            g.SetFont(font.get());
            g.WriteWordWrapped(Kit::Rect(20, 20, 600, 1000), std::string("WWWWWWWW WWWWWWWW WWWWWWWW"), -1,
                               0);
        }
        boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
        screen->Create(1024, 768);
        screen->Clear();
        {
            Kit::Graphics g(screen.get());
            const double angle = static_cast<double>(static_cast<float>(degrees)) * 3.14159265 / 180.0;
            g.DrawImageRotatedF(textImage.get(), 960.0f, 70.0f, angle, 20.0f, 20.0f, nullptr);
        }
        int changed = 0;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                const std::uint32_t before = plain[static_cast<std::size_t>(j * 40 + i)];
                const std::uint32_t now = after[static_cast<std::size_t>(j * 40 + i)];
                if ((before >> 24) <= 10 || 1000 + i >= 1024) {
                    EXPECT_EQ(now, before) << i << "," << j;
                    continue;
                }
                EXPECT_EQ(now, Kit::blendArgbOver(before, screen->GetBits()[(100 + j) * 1024 + 1000 + i]))
                    << i << "," << j;
                changed += now != before ? 1 : 0;
            }
        EXPECT_GT(changed, 0);
    }
}

} // namespace
