// The scene jigsaw's engine over a piece kind that is only a box: "x", "y" of its "Piece" give
// where it stands at load (its home), "w", "h" its size (10 × 10 by default). The default
// notifications play through the recording sound system of a game application that is made
// but not started.

#include "minigames/puzzles/jigsaw/jigsaw_logic.h"

#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
#include "platform/crt_random.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using jigsaw::WorkingCircle;
using jigsaw::WorkingRect;

// A piece with no picture and no shadow. Its own corner is stored before the base handles the rest
// of the move.
class BoxPiece : public jigsaw::Piece {
public:
    void moveTo(Vec2f p) override {
        at = p;
        Piece::moveTo(p);
    }
    [[nodiscard]] Vec2f getPosition() override { return at; }
    [[nodiscard]] Vec2f getSize() override { return size; }
    // The right and bottom edges are outside: a 10 × 10 box at (100, 100) is hit from 100 to 109.
    // A fixed piece is not hit at all, which keeps it from being hovered or picked by a later
    // move.
    [[nodiscard]] bool hitTest(int x, int y) override {
        return !fixed && x >= at.x && x < at.x + size.x && y >= at.y && y < at.y + size.y;
    }
    Vec2f at;
    Vec2f size{10.0f, 10.0f};
};

class BoxLogic : public jigsaw::Logic {
public:
    // The base reads the id, the fixed flag and the links, but makes its own piece kind, so these
    // are copied into a BoxPiece. The corner must be set here, as load() takes the home from where
    // the new piece stands. "h" is read only together with "w", so an element that gives one has
    // to give both.
    std::unique_ptr<jigsaw::Piece> createPiece(const XmlNode& element) override {
        std::unique_ptr<jigsaw::Piece> base = Logic::createPiece(element);
        auto piece = std::make_unique<BoxPiece>();
        piece->id = base->id;
        piece->fixed = base->fixed;
        piece->links = base->links;
        piece->at = Vec2f(element.getFloat("x"), element.getFloat("y"));
        if (element.hasAttribute("w")) piece->size = Vec2f(element.getFloat("w"), element.getFloat("h"));
        return piece;
    }
    void onPieceHover(jigsaw::Piece* piece, bool entered) override {
        // Recorded before the base plays the hover sound, so the list holds leaving and entering
        // in the order the engine reports them.
        hovers.emplace_back(piece->id, entered);
        Logic::onPieceHover(piece, entered);
    }
    // The static cast is allowed because createPiece() above makes nothing but BoxPieces. The
    // index follows file order and is checked by vector::at.
    BoxPiece& at(std::size_t i) const { return static_cast<BoxPiece&>(*mPieces.at(i)); }

    std::vector<std::pair<int, bool>> hovers;
};

class LogicTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // Makes the class names that the elements use, such as "area_circle", known before a load
        // looks them up. The application has to exist by then as well, since the default
        // notifications play their sounds through it.
        jigsaw::registerJigSawLayer();
        mApp = std::make_unique<interface_test::TestApp>(mWiring);
        mApp->createSfxSystem();
    }
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }
    // Loads the engine straight from an element, with no level or layer around it. Nothing is
    // scattered: loose pieces stand at their homes until a test moves them. Sounds made while
    // loading are thrown away.
    std::unique_ptr<BoxLogic> load(const std::string& attributes, const std::string& children) {
        XmlDocument doc;
        EXPECT_TRUE(doc.loadFromText("<Layer " + attributes + ">" + children + "</Layer>", "test.xml"));
        auto logic = std::make_unique<BoxLogic>();
        logic->load(doc.child("Layer"));
        (void)mApp->takeSounds();
        return logic;
    }
    // The sounds played since the last call.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    // The move is part of the press: mouseDown takes what the last mouseMove found.
    static void press(BoxLogic& logic, int x, int y) {
        logic.mouseMove(x, y);
        (void)logic.mouseDown(x, y, 1);
    }
    // Takes the piece at its top-left + (5, 5) and releases it with its top-left at p.
    static void dropAt(BoxLogic& logic, std::size_t i, Vec2f p) {
        const Vec2f at = logic.at(i).at;
        press(logic, static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
        logic.mouseDrag(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5);
        logic.mouseUp(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5);
    }

    AppWiring mWiring;
    std::unique_ptr<interface_test::TestApp> mApp;
};

// Far larger than the distances the tests use, so the area changes no drag point in them.
constexpr const char* kWideArea = R"(<WorkingArea x="0" y="0" w="1000" h="1000"/>)";
// Neighbours side by side: 1 at (100, 100), 2 at (110, 100).
constexpr const char* kTwoPlacedPieces =
    R"(<Piece id="1" x="100" y="100" connect="2"/><Piece id="2" x="110" y="100" connect="1"/>)";

TEST_F(LogicTest, APressTakesOnlyThePieceTheLastMoveFound) {
    auto logic = load("", std::string(kTwoPlacedPieces) + kWideArea);
    logic->at(0).moveTo(Vec2f(300, 300));
    logic->clearVisited();

    EXPECT_FALSE(logic->mouseDown(305, 305, 1)); // no move over it first
    EXPECT_EQ(logic->dragged(), nullptr);
    EXPECT_TRUE(played().empty());

    // Finding the piece and then leaving it clears the find, so a press at the piece's own spot
    // takes nothing.
    logic->mouseMove(305, 305);
    logic->mouseMove(500, 500); // moved off again: the press finds nothing
    EXPECT_FALSE(logic->mouseDown(305, 305, 1));
    EXPECT_EQ(logic->dragged(), nullptr);

    logic->mouseMove(305, 305);
    (void)played();
    EXPECT_TRUE(logic->mouseDown(400, 400, 1)); // the press point itself is not tested
    EXPECT_EQ(logic->dragged(), &logic->at(0));
    // The press point minus the piece's corner: (400 − 300, 400 − 300). It is kept even though the
    // press was far outside the 10 × 10 box.
    EXPECT_EQ(logic->grabOffset(), Vec2f(100, 100));
    EXPECT_EQ(logic->at(0).group, 1); // raised above piece 2
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_take"}));
}

TEST_F(LogicTest, MovesReportLeavingBeforeEnteringAndNothingWithinAPiece) {
    auto logic = load("", std::string(kTwoPlacedPieces) + kWideArea);
    // Moved away from piece 1, so that the path from one to the other crosses empty space between
    // them.
    logic->at(1).moveTo(Vec2f(200, 100));
    logic->clearVisited();
    using Hovers = std::vector<std::pair<int, bool>>;

    logic->mouseMove(105, 105);
    EXPECT_EQ(logic->hovers, (Hovers{{1, true}}));
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_hover"}));
    // Still inside the box from (100, 100) to (109, 109), so no second entry is reported.
    logic->mouseMove(108, 102);
    EXPECT_EQ(logic->hovers, (Hovers{{1, true}}));
    logic->mouseMove(205, 105);
    EXPECT_EQ(logic->hovers, (Hovers{{1, true}, {1, false}, {2, true}}));
    EXPECT_EQ(played(), (std::vector<std::string>{"paper_hover"})); // leaving plays nothing
    logic->mouseMove(500, 500);
    EXPECT_EQ(logic->hovers, (Hovers{{1, true}, {1, false}, {2, true}, {2, false}}));
    EXPECT_EQ(logic->hovered(), nullptr);
}

TEST_F(LogicTest, TheRectangleClampsTheDragAndKeepsThePieceInside) {
    // A 120 × 40 piece taken 5 right and below its corner in (100, 50, 400, 300).
    struct Case {
        const char* name;
        int x, y;
        Vec2f expected; // the piece's top-left after the drag
    };
    // The drag point is clamped first and the piece pushed inside afterwards. For "left and below"
    // the point (50, 400) becomes (100, 349), which puts the piece at (95, 344); its bottom edge
    // at 384 is 34 past 350, giving y = 310, and its left edge is moved up to 100.
    const Case cases[] = {
        // Clamped to (499, 50); the piece, at (494, 45), sticks out 114 right and 5 up.
        {"far right and above", 700, 10, {380, 50}},
        // Its left edge would come to 450: 70 past the right side, pushed back by 70.
        {"right edge past", 455, 105, {380, 100}},
        {"left and below", 50, 400, {100, 310}},
        {"inside", 300, 200, {295, 195}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logic = load(
            "",
            R"(<Piece id="1" x="200" y="100" w="120" h="40"/><WorkingArea x="100" y="50" w="400" h="300"/>)");
        press(*logic, 205, 105);
        logic->mouseDrag(c.x, c.y);
        EXPECT_EQ(logic->at(0).at, c.expected);
    }

    auto logic = load(
        "", R"(<Piece id="1" x="200" y="100" w="120" h="40"/><WorkingArea x="100" y="50" w="400" h="300"/>)");
    auto& rect = dynamic_cast<WorkingRect&>(*logic->workingArea());
    int x = 700;
    int y = 10;
    rect.clamp(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(499, 50));
    x = 455;
    y = 105;
    // keepInside() corrects the drag point, not the piece. At (450, 100) a 120-wide piece reaches
    // 570, 70 past the right side at 500, so x goes from 455 to 385; taking off the grab offset of
    // 5 gives the 380 of the second case.
    rect.keepInside(logic->at(0), Vec2f(450, 100), x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(385, 105));
    // The first row and column belong to the area, the far ones do not: the last point inside is
    // (100 + 400 − 1, 50 + 300 − 1).
    EXPECT_TRUE(rect.contains(100, 50));
    EXPECT_TRUE(rect.contains(499, 349));
    EXPECT_FALSE(rect.contains(500, 349));
    EXPECT_FALSE(rect.contains(499, 350));
}

TEST_F(LogicTest, TheCirclePullsOnlyFarPointsOntoItsEdge) {
    struct Case {
        const char* name;
        const char* area;
        int x, y;
        int outX, outY;
    };
    // In the diagonal case the point is (300, 300) from the centre, 424.26 away. Scaled to the
    // radius of 200 this is 141.42 on each axis, so (653.42, 525.42) is cut to (653, 525). The
    // cases on the centre have distance 0, where scaling by the distance would divide by zero.
    const Case cases[] = {
        {"300 right of the centre", R"(center="512,384" radius="200")", 812, 384, 712, 384},
        {"inside", R"(center="512 384" radius="200")", 600, 400, 600, 400},
        {"on the edge", R"(center="512;384" radius="200")", 512, 584, 512, 584},
        {"diagonal, truncated", R"(center="512,384" radius="200")", 812, 684, 653, 525},
        {"negative radius counts as 0", R"(center="512,384" radius="-50")", 600, 384, 512, 384},
        {"negative radius, on the centre", R"(center="512,384" radius="-50")", 512, 384, 512, 384},
        {"no radius, on the centre", R"(center="512,384")", 512, 384, 512, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logic = load("", std::string(R"(<Piece id="1" x="0" y="0"/><WorkingArea class="area_circle" )") +
                                  c.area + "/>");
        auto& circle = dynamic_cast<WorkingCircle&>(*logic->workingArea());
        int x = c.x;
        int y = c.y;
        circle.clamp(x, y);
        // A circle's clamp leaves the point as it is; the pulling is done by keepInside(). There
        // the piece's wished place of (-1000, -1000) has no influence, only the drag point counts.
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y));
        circle.keepInside(logic->at(0), Vec2f(-1000, -1000), x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.outX, c.outY));
    }

    auto logic = load(
        "", R"(<Piece id="1" x="0" y="0"/><WorkingArea class="Area_Circle" center="512,384" radius="200"/>)");
    auto& circle = dynamic_cast<WorkingCircle&>(*logic->workingArea());
    // 711 is 199 from the centre and inside, 712 is 200 and outside, so contains() leaves out the
    // edge itself, while keepInside() lets a point on the edge stay.
    EXPECT_TRUE(circle.contains(711, 384));
    EXPECT_TRUE(circle.contains(512 + 141, 384 + 141)); // 199.4, truncated to 199
    EXPECT_FALSE(circle.contains(712, 384));
    // "center" with one number: both 0.
    logic =
        load("", R"(<Piece id="1" x="0" y="0"/><WorkingArea class="area_circle" center="512" radius="5"/>)");
    EXPECT_EQ(dynamic_cast<WorkingCircle&>(*logic->workingArea()).mCenterX, 0);
}

// Whatever the class says, the engine ends up with an area: a name that is unregistered or makes
// another kind of object gives the rectangle. A "rect" that is present is used alone, so three
// numbers give four zeros and do not fall back to "x" to "h".
TEST_F(LogicTest, TheAreaComesFromItsClassAndTheRectangleAlwaysReadsAllFour) {
    struct Case {
        const char* name;
        const char* area;
        bool circle;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"no element", "", false, 0, 0, 0, 0},
        {"no class", R"(<WorkingArea x="1" y="2" w="3" h="4"/>)", false, 1, 2, 3, 4},
        {"rect wins over x, y, w, h", R"(<WorkingArea class="area_rect" rect="5 6,7;8" x="1" w="3"/>)", false,
         5, 6, 7, 8},
        {"rect with three numbers", R"(<WorkingArea rect="5 6 7" x="1" y="2" w="3" h="4"/>)", false, 0, 0, 0,
         0},
        {"unregistered class", R"(<WorkingArea class="area_hexagon" x="1" y="2" w="3" h="4"/>)", false, 1, 2,
         3, 4},
        // Registered classes of other kinds: a layer, an effect of the jigsaw layer.
        {"a layer's class", R"(<WorkingArea class="jigsaw" x="1" y="2" w="3" h="4"/>)", false, 1, 2, 3, 4},
        {"an effect's class", R"(<WorkingArea class="jigsaw_fx_particle" x="1" y="2" w="3" h="4"/>)", false,
         1, 2, 3, 4},
        {"circle", R"(<WorkingArea class="area_circle" center="1 2" radius="3"/>)", true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logic = load("", c.area);
        ASSERT_NE(logic->workingArea(), nullptr);
        if (c.circle) {
            EXPECT_NE(dynamic_cast<WorkingCircle*>(logic->workingArea()), nullptr);
            continue;
        }
        auto* rect = dynamic_cast<WorkingRect*>(logic->workingArea());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ((std::vector<int>{rect->mX, rect->mY, rect->mWidth, rect->mHeight}),
                  (std::vector<int>{c.x, c.y, c.w, c.h}));
    }
    // A new rectangle covers the logical screen until it is loaded.
    WorkingRect fresh;
    EXPECT_EQ(std::make_pair(fresh.mWidth, fresh.mHeight), std::make_pair(1024, 768));
}

// The drag point is held inside the rectangle, so only its part on the 1024 × 768 screen takes
// and moves pieces: a part narrower or lower than the largest loose piece (fixed ones are never
// dragged) is refused with one line, and the logical screen stands in.
TEST_F(LogicTest, ARectangleThatCannotHoldTheLargestLoosePieceOnTheScreenIsRefused) {
    // Shown parts against the largest loose piece: 1024 − 950 = 74 is below 120, and 1024 − 1000 =
    // 24 is below 30 although the height of 28 would do for 20. A part equal to the piece, 1024 −
    // 904 = 120, is accepted. In the last case the 500-wide piece is fixed, so 74 is compared with
    // 20.
    const struct {
        const char* name;
        const char* pieces;
        const char* rect;
        std::vector<int> expected;
    } cases[] = {
        {"74 of 120 shown",
         R"(<Piece id="1" w="120" h="40"/><Piece id="2"/>)",
         "950 50 400 300",
         {0, 0, 1024, 768}},
        {"24 x 28 shown", R"(<Piece id="1" w="30" h="20"/>)", "1000 740 870 576", {0, 0, 1024, 768}},
        {"the piece's width shown",
         R"(<Piece id="1" w="120" h="40"/>)",
         "904 50 400 300",
         {904, 50, 400, 300}},
        {"a fixed piece is not held",
         R"(<Piece id="1" w="500" h="40" fixed="1"/><Piece id="2" w="20" h="20"/>)",
         "950 50 400 300",
         {950, 50, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the load, as the line is written while the area is read.
        data_test::DataLogCapture log;
        auto logic = load("", std::string(c.pieces) + R"(<WorkingArea rect=")" + c.rect + R"("/>)");
        auto* rect = dynamic_cast<WorkingRect*>(logic->workingArea());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ((std::vector<int>{rect->mX, rect->mY, rect->mWidth, rect->mHeight}), c.expected);
        std::size_t lines = 0;
        for (const std::string& line : log.Lines())
            lines += line.find("less than its largest piece") != std::string::npos ? 1 : 0;
        // An expected width of 1024 marks the refused cases: one line there, none for a rectangle
        // that is kept.
        EXPECT_EQ(lines, c.expected[2] == 1024 ? 1u : 0u) << testing::PrintToString(log.Lines());
    }
}

TEST_F(LogicTest, WithoutAWorkingAreaEveryDragPointIsClampedToMinusOne) {
    auto logic = load("", R"(<Piece id="1" x="100" y="100"/>)");
    // With width and height 0 the last column and row are 0 + 0 − 1 = -1. The start point (0, 0)
    // shows that the upper limit wins over the lower one.
    for (const auto& [x0, y0] : {std::pair{300, 300}, std::pair{-50, 20}, std::pair{0, 0}}) {
        int x = x0;
        int y = y0;
        logic->workingArea()->clamp(x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
    }
}

TEST_F(LogicTest, OnlyTheSoundsGivenReplaceTheDefaults) {
    struct Case {
        const char* name;
        const char* sounds;
        std::vector<std::string> expected; // pick, drop, fix, connect, hover
    };
    // An attribute that is present wins even when empty, which is how a sound is switched off. Fix
    // and connect share the same default, so tests that must tell them apart name at least one.
    const Case cases[] = {
        {"none", "", {"paper_take", "paper_release", "paper_fix", "paper_fix", "paper_hover"}},
        {"only hover",
         R"(<Sounds hover="tick"/>)",
         {"paper_take", "paper_release", "paper_fix", "paper_fix", "tick"}},
        {"all five",
         R"(<Sounds pick="a" drop="b" fix="c" connect="d" hover="e"/>)",
         {"a", "b", "c", "d", "e"}},
        {"present but empty",
         R"(<Sounds drop=""/>)",
         {"paper_take", "", "paper_fix", "paper_fix", "paper_hover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logic = load("", c.sounds);
        EXPECT_EQ((std::vector<std::string>{logic->pickSound(), logic->dropSound(), logic->fixSound(),
                                            logic->connectSound(), logic->hoverSound()}),
                  c.expected);
    }
}

TEST_F(LogicTest, ADropPlaysTheDropSoundOnlyWhenItChangedNothing) {
    // A different name for each event makes the played list readable as a trace, and the empty
    // hover sound keeps mouse moves out of it.
    const std::string sounds = R"(<Sounds pick="take" drop="drop" fix="fix" connect="join" hover=""/>)";
    constexpr const char* kUnlinked = R"(<Piece id="1" x="100" y="100"/><Piece id="2" x="110" y="100"/>)";
    struct Case {
        const char* name;
        const char* pieces;
        Vec2f pieceOne; // where piece 1 stands (home is (100, 100))
        Vec2f target;   // where piece 2's top-left is released
        std::vector<std::string> expected;
    };
    // "join" comes with each release, as the connect pass plays it even when nothing joins. Piece
    // 2 belongs 10 right of piece 1: with piece 1 at (290, 300) it fits at (300, 300), but not at
    // (400, 400). At (111, 101) it is one pixel off both its neighbour and its home, which is
    // within the threshold of 3.
    const Case cases[] = {
        {"nothing joins", kTwoPlacedPieces, {290, 300}, {400, 400}, {"take", "join", "drop"}},
        {"joins its neighbour", kTwoPlacedPieces, {290, 300}, {300, 300}, {"take", "join"}},
        // Joined to piece 1, which stands at home, and both snap, one notification each.
        {"joins and snaps home", kTwoPlacedPieces, {100, 100}, {111, 101}, {"take", "join", "fix", "fix"}},
        {"snaps home alone", kUnlinked, {300, 300}, {111, 101}, {"take", "join", "fix"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logic = load("", c.pieces + sounds + kWideArea);
        logic->at(0).moveTo(c.pieceOne);
        // Starts far from piece 1 and from its home, so the release alone decides what happens.
        logic->at(1).moveTo(Vec2f(600, 600));
        logic->clearVisited();
        dropAt(*logic, 1, c.target);
        EXPECT_EQ(played(), c.expected);
        EXPECT_EQ(logic->dragged(), nullptr);
    }
}

TEST_F(LogicTest, APieceThatSnappedHomeIsNotTakenByAPressWithoutAMove) {
    auto logic = load("", std::string(R"(<Piece id="1" x="100" y="100"/><Piece id="2" x="300" y="300"/>)") +
                              kWideArea);
    logic->at(0).moveTo(Vec2f(500, 500));
    logic->clearVisited();
    dropAt(*logic, 0, Vec2f(101, 101));
    ASSERT_TRUE(logic->at(0).fixed);
    EXPECT_EQ(logic->hovered(), &logic->at(0)); // the last move found it
    // The find of the last move is still there, so the press has to check the fixed flag itself.
    // The drag and release that follow have no piece to act on and must leave it at home.
    EXPECT_FALSE(logic->mouseDown(106, 106, 1));
    logic->mouseDrag(400, 400);
    logic->mouseUp(400, 400);
    EXPECT_EQ(logic->at(0).at, Vec2f(100, 100));
}

TEST_F(LogicTest, LinksToPiecesThePuzzleLacksAreDroppedAtLoad) {
    // Commas, spaces and semicolons all separate ids, and the empty entries between them are
    // skipped. Of 2, 7 and 9 just 2 exists, with the offset 110 − 100 = 10.
    auto logic = load(
        "no_fix_place=\"1\"",
        R"(<Piece id="1" x="100" y="100" connect="2, 7 ;;9"/><Piece id="2" x="110" y="100" connect="1"/>)" +
            std::string(kWideArea));
    ASSERT_EQ(logic->at(0).links.size(), 1u);
    EXPECT_EQ(logic->at(0).links[0].id, 2);
    EXPECT_EQ(logic->at(0).links[0].offsetX, 10.0f);
    // Without fixing, the unknown ids no longer keep the puzzle from completing.
    logic->at(1).moveTo(Vec2f(500, 500));
    logic->clearVisited();
    dropAt(*logic, 1, Vec2f(110, 100));
    // With no_fix_place no piece snaps home, so completion rests on the links being joined. A link
    // to 7 or 9 that had been kept could never be joined.
    EXPECT_TRUE(logic->isComplete());
}

TEST_F(LogicTest, LoadReadsThresholdFixingAndHomes) {
    struct Case {
        const char* attributes;
        float threshold;
        bool fixToPlace;
    };
    // A threshold of 1.5 comes out as 3, the same as when none is given, while 10 is taken as it
    // is.
    const Case cases[] = {{"", 3.0f, true},
                          {R"(threshold="1.5")", 3.0f, true},
                          {R"(threshold="10" no_fix_place="1")", 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto logic = load(c.attributes, kTwoPlacedPieces);
        EXPECT_EQ(logic->threshold(), c.threshold);
        EXPECT_EQ(logic->fixToPlace(), c.fixToPlace);
        EXPECT_EQ(logic->at(1).home, Vec2f(110, 100));
        // Groups are numbered in file order at load, each piece in one of its own.
        EXPECT_EQ((std::vector<int>{logic->at(0).group, logic->at(1).group}), (std::vector<int>{0, 1}));
    }
}

TEST_F(LogicTest, RandomPlacesDrawYFirstAndStayWithinReach) {
    auto logic =
        load("", R"(<Piece id="1" x="0" y="0" w="20" h="40"/><WorkingArea x="100" y="50" w="400" h="300"/>)");
    // Seeding twice with the same number lets the test draw the two values itself and then have
    // randomPlace() draw the same ones. Swapping the order of x and y there would change the
    // places that a given seed produces.
    platform::SRand(7);
    const int first = platform::Rand() % 10000;
    const int second = platform::Rand() % 10000;
    platform::SRand(7);
    const Vec2f place = logic->workingArea()->randomPlace(logic->at(0));
    // The span is the area less the piece: 300 − 40 = 260 high and 400 − 20 = 380 wide. The drawn
    // value of 0 to 9999 times 0.0001 is a share below 1, so the piece stays inside.
    EXPECT_FLOAT_EQ(place.y, 50.0f + static_cast<float>(first) * 260.0f * 0.0001f);
    EXPECT_FLOAT_EQ(place.x, 100.0f + static_cast<float>(second) * 380.0f * 0.0001f);

    logic = load(
        "",
        R"(<Piece id="1" x="0" y="0" w="60" h="80"/><WorkingArea class="area_circle" center="512,384" radius="150"/>)");
    // Half the diagonal of a 60 × 80 piece is hypot(30, 40) = 50. Repeated draws test the limit at
    // many places, with 0.01 allowed for rounding.
    for (int i = 0; i < 50; ++i) {
        const Vec2f p = logic->workingArea()->randomPlace(logic->at(0));
        // reach = 150 − half the piece's diagonal (50).
        EXPECT_LE(std::hypot(p.x - 512.0f, p.y - 384.0f), 100.01f);
    }
}

} // namespace
