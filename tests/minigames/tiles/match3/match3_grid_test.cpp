// The grid, its run finder, the weighted type table, the picture registry and the grid's
// geometry.

#include "minigames/tiles/match3/key_pieces.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GameMatch3::Match3Element;
using GameMatch3::Match3Grid;

namespace {

// Checks match finding, cell access, weighted type choice, picture lookup and cell geometry on
// small boards written as rows of letters. A test builds its board with gridFrom, where the first
// string is the top row, a letter is an element type and a dot is an empty cell. It then runs one
// operation and compares the result with cells or numbers worked out by hand; letters turns the
// grid back into the same notation to show what changed. The fixture adds nothing to the shared
// one, whose type table and picture drawer the tests use.
class Match3GridTest : public match3_test::Match3Test {};

// Records the cell of every element it hears and empties that cell, as a board does.
class EmptyingHandler : public GameMatch3::Match3MatchHandler {
public:
    explicit EmptyingHandler(Match3Grid& grid) : mGrid(grid) {}
    // The cell is cleared before the element gets its new owner, so the grid no longer points at
    // something the handler will delete. setCell with null only forgets the pointer and does not
    // delete the element.
    void onMatch(int column, int row, Match3Element* element) override {
        heard.push_back(std::to_string(column) + "," + std::to_string(row) + element->type);
        mGrid.setCell(column, row, nullptr);
        taken.emplace_back(element);
    }
    std::vector<std::string> heard;
    // Owns the matched elements until the handler goes, so pointers the finder still holds stay
    // valid while it reports the rest.
    std::vector<std::unique_ptr<Match3Element>> taken;

private:
    // Not owned: the grid must outlive the handler.
    Match3Grid& mGrid;
};

} // namespace

TEST_F(Match3GridTest, RunsAreCountedOnceInTheOrderFirstReached) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> heard; // "column,row type" in handler order
    };
    // The expected order fits a scan that goes down column 0 before column 1 and takes a whole run
    // at the first cell that belongs to one. In the L, (0,0) starts the column run, so (0,1) and
    // (0,2) follow; the bottom row then adds only (1,2) and (2,2), because its corner (0,2) is
    // already listed.
    const Case cases[] = {
        {"three in a row", {"aaab", "bcbc"}, {"0,0a", "1,0a", "2,0a"}},
        {"five in a row, not three and three", {"aaaaa", "bcbcb"}, {"0,0a", "1,0a", "2,0a", "3,0a", "4,0a"}},
        {"an L of five", {"abc", "abc", "aaa"}, {"0,0a", "0,1a", "0,2a", "1,2a", "2,2a"}},
        {"two runs of three",
         {"ccbcb", "aaabc", "bcbca", "cbbba"},
         {"0,1a", "1,1a", "2,1a", "1,3b", "2,3b", "3,3b"}},
        {"a gap breaks the run", {"aa.a", "bcbc"}, {}},
        {"a column of three", {"ab", "ac", "ab"}, {"0,0a", "0,1a", "0,2a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match3Grid& grid = gridFrom(c.rows);
        EmptyingHandler handler(grid);
        // The result counts elements, not runs: the L gives 5 although it is made of two runs of
        // three.
        EXPECT_EQ(grid.findMatches(&handler), static_cast<int>(c.heard.size()));
        EXPECT_EQ(handler.heard, c.heard);
    }
}

TEST_F(Match3GridTest, AHandlerThatEmptiesCellsStillHearsEveryListedElement) {
    // Row 0 and row 1 are runs, and column 3 crosses both: the corner cells are listed once.
    Match3Grid& grid = gridFrom({"aaab", "cccb", "aacb"});
    EmptyingHandler handler(grid);
    // The first call empties (0,0), so a finder that read the grid again between calls would lose
    // the rest of that run. All nine are still heard, three each of a, c and b, so the list must
    // be complete before the first call.
    EXPECT_EQ(grid.findMatches(&handler), 9);
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"0,0a", "1,0a", "2,0a", "0,1c", "1,1c", "2,1c", "3,0b",
                                                       "3,1b", "3,2b"}));
    EXPECT_EQ(letters(grid), (std::vector<std::string>{"....", "....", "aac."}));
    // A null handler is allowed and leaves just the count, here 0 because "aac." holds no run.
    EXPECT_EQ(grid.findMatches(nullptr), 0);
}

TEST_F(Match3GridTest, AnExchangeIsTriedWithoutChangingTheGrid) {
    Match3Grid& grid = gridFrom({"aaba", "bcbc"});
    // Compared after the matching, the fruitless and the outside exchange, since each of them has
    // to leave the grid as it was.
    const std::vector<std::string> before = letters(grid);
    EXPECT_EQ(grid.matchesAfterExchange(2, 0, 3, 0).size(), 3u); // "aaab": three a's
    EXPECT_EQ(letters(grid), before);
    EXPECT_TRUE(grid.matchesAfterExchange(0, 0, 0, 1).empty()); // "baba" / "acbc": none
    // Column 4 is one past the right edge of this board of four columns; the answer is an empty
    // list rather than a read outside the cells.
    EXPECT_TRUE(grid.matchesAfterExchange(3, 0, 4, 0).empty()); // a cell outside
    EXPECT_EQ(letters(grid), before);
}

TEST_F(Match3GridTest, CellsOutsideTheGridAndOfAnEmptyGridAreNull) {
    Match3Grid& grid = gridFrom({"abc", "cab"});
    EXPECT_EQ(grid.getCell(-1, 0), nullptr);
    EXPECT_EQ(grid.getCell(grid.width, 0), nullptr);
    EXPECT_EQ(grid.getCell(0, -1), nullptr);
    EXPECT_EQ(grid.getCell(0, grid.height), nullptr);
    // The last valid cell of a 3 by 2 board, so the bounds tests above cannot pass by refusing too
    // much.
    ASSERT_NE(grid.getCell(2, 1), nullptr);
    EXPECT_EQ(grid.countInColumn(0), 2);

    // setCell leaves the element's own cell alone: whoever moves it updates both.
    Match3Element* moved = grid.getCell(0, 0);
    grid.setCell(0, 0, nullptr);
    grid.setCell(0, 0, moved);
    EXPECT_EQ(moved->column, 0);

    // A new grid starts with null in every cell; elements come only from later calls.
    const Match3Grid empty(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(empty.getCell(x, y), nullptr);
    EXPECT_EQ(Match3Grid(0, 0).getCell(0, 0), nullptr);
}

TEST_F(Match3GridTest, WeightedChoiceGivesBoundariesToTheLaterType) {
    Match3ElementTypes two;
    two.add("x", 1);
    two.add("y", 1);
    // With weights 1 and 1 the running sums are 1 and 2. A value below 1 picks index 0, and
    // exactly 1.0 already belongs to index 1.
    EXPECT_EQ(two.chooseIndex(0.0f), 0u);
    EXPECT_EQ(two.chooseIndex(0.999f), 0u);
    EXPECT_EQ(two.chooseIndex(1.0f), 1u);
    // The value may equal the whole sum; it then falls to the last type instead of running past
    // the table.
    EXPECT_EQ(two.chooseIndex(2.0f), 1u);

    Match3ElementTypes gap;
    gap.add("x", 1);
    gap.add("zero", 0);
    gap.add("y", 1);
    // The sums here are 1, 1 and 2, so the middle type has no width. The sweep covers 0 to 2 with
    // both ends, including the boundary near 1.0 where index 1 could slip in.
    for (int i = 0; i <= 200; ++i)
        EXPECT_NE(gap.chooseIndex(static_cast<float>(i) * 0.01f), 1u) << i;
    // A weight of 0 is chosen only when no later type can be.
    Match3ElementTypes lastZero;
    lastZero.add("x", 1);
    lastZero.add("zero", 0);
    EXPECT_EQ(lastZero.chooseIndex(1.0f), 1u);

    // A fixed seed makes the 200 draws the same on every run.
    Kit::SeedRand(7);
    for (int i = 0; i < 200; ++i) {
        const std::unique_ptr<Match3Element> element = gap.createRandomElement();
        ASSERT_TRUE(element);
        EXPECT_NE(element->type, "zero");
        // A new element is in no cell yet, which column -1 marks; whoever places it has to set the
        // position.
        EXPECT_EQ(element->column, -1);
    }
}

TEST_F(Match3GridTest, AnEmptyTableCreatesNothingAndAnAbsentTypeIndexesZero) {
    const Match3ElementTypes none;
    EXPECT_FALSE(none.createRandomElement());

    const std::unique_ptr<Match3Element> stranger = mTypes.createElement("zz");
    const std::unique_ptr<Match3Element> third = mTypes.createElement("c");
    // The 0 for an unknown type is also the index of the first type, so a caller cannot tell the
    // two apart from the result.
    EXPECT_EQ(mTypes.indexOf(*stranger), 0u);
    EXPECT_EQ(mTypes.indexOf(*third), 2u);
    // A type without pictures draws nothing and measures 0.
    EXPECT_FALSE(stranger->graphic->hasImage());
}

TEST_F(Match3GridTest, AdjacencyIsSideBySideOnly) {
    Match3Grid& grid = gridFrom({"abc", "cab", "bca"});
    struct Case {
        int ax, ay, bx, by;
        bool adjacent;
    };
    // Around the centre (1,1) the four side neighbours count. The cell itself, a diagonal and
    // cells two steps away in the same row or column do not.
    const Case cases[] = {
        {1, 1, 1, 0, true},  {1, 1, 2, 1, true},  {1, 1, 1, 2, true},  {1, 1, 0, 1, true},
        {1, 1, 1, 1, false}, {1, 1, 2, 2, false}, {0, 0, 2, 0, false}, {0, 0, 0, 2, false},
    };
    // areAdjacent gets elements and no coordinates, so it depends on the column and row stored in
    // them being up to date.
    for (const Case& c : cases)
        EXPECT_EQ(GameMatch3::areAdjacent(grid.getCell(c.ax, c.ay), grid.getCell(c.bx, c.by)), c.adjacent)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    EXPECT_FALSE(GameMatch3::areAdjacent(grid.getCell(0, 0), nullptr));
}

TEST_F(Match3GridTest, TheDrawerReadsEveryRecordAndALaterEntryReplaces) {
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(R"(
        <Element type="a" path="m3/a.png" empty_path="m3/a_empty.png" shadow_path="m3/a_shadow.png" width="40" height="40"/>
        <Element type="a" path="m3/b.png" empty_path="m3/b_empty.png" width="30" height="20"/>
        <Element type="c" path="m3/c.png" empty_path="m3/missing.png" width="41" height="41"/>)",
                                      "d.xml"));
    // The second "a" entry replaces the first as a whole and is not merged with it: size 30 by 20,
    // the picture b.png, and no shadow even though the first entry had one.
    const GameMatch3::Match3Drawer drawer(document);
    ASSERT_NE(drawer.normalRecord("a"), nullptr);
    // The record's width comes from the XML and the image's mWidth from the picture file, so 30
    // and 40 can differ for one record.
    EXPECT_EQ(drawer.normalRecord("a")->width, 30);
    EXPECT_EQ(drawer.normalRecord("a")->image->mWidth, 40); // b.png
    EXPECT_EQ(drawer.shadowRecord("a"), nullptr);           // the later entry has no shadow
    EXPECT_EQ(drawer.shadowRecord("c"), nullptr);
    ASSERT_NE(drawer.emptyRecord("c"), nullptr);
    EXPECT_FALSE(drawer.emptyRecord("c")->image); // a picture that does not load is null
    EXPECT_EQ(drawer.normalRecord("b"), nullptr);
}

TEST_F(Match3GridTest, APieceShowsTheEmptyPictureUntilItLeaves) {
    // Declared before the element so that it is destroyed after it: the element keeps a plain
    // pointer and does not own the piece.
    GameMatch3::KeyPiece piece("m3/b.png", 1.0f, 0.5f, 0, 0, nullptr);
    const std::unique_ptr<Match3Element> element = mTypes.createElement("a");
    ASSERT_TRUE(element->shadowGraphic);
    match3_test::Canvas canvas;
    Kit::Graphics& g = canvas.g;
    element->setPosition(50, 50);
    element->drawImages(&g);
    EXPECT_EQ(element->graphic->mImage, mDrawer->normalRecord("a")->image);
    element->setKeyPiece(&piece);
    // Attaching the piece moves it to the element's centre at once, without waiting for the next
    // setPosition.
    EXPECT_EQ(piece.graphic->mCenter, Vec2f(50, 50));
    element->draw(&g);
    // The picture is looked at after a draw, because drawing is what chooses between the normal
    // and the empty one. The shadow stays the same in both states.
    EXPECT_EQ(element->graphic->mImage, mDrawer->emptyRecord("a")->image);
    EXPECT_EQ(element->shadowGraphic->mImage, mDrawer->shadowRecord("a")->image);
    element->setKeyPiece(nullptr);
    element->draw(&g);
    EXPECT_EQ(element->graphic->mImage, mDrawer->normalRecord("a")->image);
}

TEST_F(Match3GridTest, SetPositionMovesPictureShadowPieceAndParticles) {
    mTypes.shadowOffsetX = 3;
    mTypes.shadowOffsetY = 4;
    GameMatch3::KeyPiece piece("m3/b.png", 1.0f, 0.5f, 0, 0, nullptr);
    const std::unique_ptr<Match3Element> element = mTypes.createElement("a");
    element->setKeyPiece(&piece);
    element->setParticles(ParticlesWrapperPtr(new ParticlesWrapper("ps/fountain.ps")));
    element->setPosition(100.5f, 60);
    EXPECT_EQ(element->graphic->mCenter, Vec2f(100.5f, 60));
    // The shadow follows with its offset: 100.5 + 3 = 103.5 and 60 + 4 = 64. The half pixel is
    // kept.
    EXPECT_EQ(element->shadowGraphic->mCenter, Vec2f(103.5f, 64));
    EXPECT_EQ(piece.graphic->mCenter, Vec2f(100.5f, 60));
    EXPECT_EQ(element->centerX, 100.5f);
}

TEST_F(Match3GridTest, GeometryCentresPicturesInTheirCells) {
    const GameMatch3::Match3GridDrawer drawer(100, 80, 50, 50, mDrawer.get());
    Match3Grid& grid = gridFrom({"..a.", "..b.", "..c."});
    const Kit::Rect forty = drawer.elementRect(grid.getCell(2, 1));
    // Cell (2,1) starts at 100 + 2 * 50 = 200 and 80 + 50 = 130; a 40 pixel picture in a 50 pixel
    // cell adds 25 - 20 = 5 on both axes.
    EXPECT_EQ(forty, Kit::Rect(205, 135, 40, 40));
    EXPECT_EQ(drawer.geometry.cellCenter(2, 1), Vec2f(225, 155));
    // 41 pixels: 25 − 20 = 5 pixels into the cell; the centre at 25.5.
    const Kit::Rect odd = drawer.elementRect(grid.getCell(2, 2));
    EXPECT_EQ(odd, Kit::Rect(205, 185, 41, 41));
    Match3Element& c = *grid.getCell(2, 2);
    match3_test::Canvas canvas(400, 400);
    Kit::Graphics& g = canvas.g;
    GameMatch3::drawElementAt(&g, c, odd);
    // 205 + 41 / 2.0 = 225.5, half a pixel right of the cell's own centre at 225, because an odd
    // size cannot be centred on whole pixels.
    EXPECT_EQ(c.centerX, 225.5f);
    EXPECT_EQ(drawer.elementRect(nullptr), Kit::Rect());
    // Integer halves truncate toward zero, also left of the origin.
    EXPECT_EQ(drawer.cellRect(41, 41, -1, 0), Kit::Rect(55, 85, 41, 41));
}

TEST_F(Match3GridTest, CellSizesBelowOneCountAsOneAndGridSidesAreBounded) {
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(
        R"(<Grid width="65" height="8" x="10" y="20"/><Big width="64" height="1"/>)", "g.xml"));
    const GameMatch3::Match3GridDrawer drawer(document.child("Grid"), nullptr);
    // The Grid node has no cell size, and a size of 0 would make any division by it fail; 1 is the
    // smallest value kept.
    EXPECT_EQ(drawer.geometry.cellWidth, 1);
    EXPECT_EQ(drawer.geometry.cellHeight, 1);
    EXPECT_EQ(drawer.geometry.left, 10);
    // Starting at -1 shows that readGridSize writes both values even when it refuses the size.
    int width = -1, height = -1;
    GameMatch3::readGridSize(document.child("Grid"), width, height);
    // 65 is over the limit of 64, and one bad side turns both to 0, although the height of 8 alone
    // would be fine. The Big node shows that 64 itself is still accepted.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    GameMatch3::readGridSize(document.child("Big"), width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 1);
}
