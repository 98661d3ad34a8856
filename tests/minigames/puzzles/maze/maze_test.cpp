// The maze model on the headless game application with the recording sound system, on small
// "Maze" elements written by the tests and the tile set of data/images/maze/: rows and walls,
// the tiles and corners, decals and their timers, the data it refuses, the frame; the movement
// (click, search, merged and eased moves, the exit, the dots, the party's looks, footsteps); and
// the minimap.

#include "minigames/puzzles/maze/maze.h"

#include "effects/animated_image_graphic.h"
#include "effects/graphic.h"
#include "effects/particle_system.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameMaze::Maze;

constexpr int kCell = Maze::kCellSize;

class MazeTest : public interface_test::InterfaceAppTest {
protected:
    // A maze of the rows (one "Row" each) with `extra` inside "Maze" and `cells` inside "Cells".
    std::unique_ptr<Maze> make(int width, int height, const std::vector<std::string>& rows,
                               const std::string& extra = "", const std::string& cells = "",
                               const std::string& attributes = "speed=\"440\"") {
        std::string text = "<Maze width=\"" + std::to_string(width) + "\" height=\"" +
                           std::to_string(height) + "\" " + attributes + ">" + extra + "<Cells>";
        for (const std::string& row : rows)
            text += "<Row walls=\"" + row + "\"/>";
        text += cells + "</Cells>";
        if (extra.find("<Heroes") == std::string::npos) text += kHeroes;
        text += "</Maze>";
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText(text, "maze.xml")) << text;
        auto maze = std::make_unique<Maze>();
        maze->setBaseFolder("./images/maze/");
        maze->load(document);
        return maze;
    }
    static std::string gates(int sx, int sy, int ex, int ey) {
        return "<Gates start_x=\"" + std::to_string(sx) + "\" start_y=\"" + std::to_string(sy) +
               "\" exit_x=\"" + std::to_string(ex) + "\" exit_y=\"" + std::to_string(ey) + "\"/>";
    }
    // A press on the centre of a cell, in screen pixels.
    static void clickCell(Maze& maze, int column, int row) {
        maze.mouseDown(kCell * column + kCell / 2 - maze.partyX() + maze.screenWidth() / 2,
                       kCell * row + kCell / 2 - maze.partyY() + maze.screenHeight() / 2);
    }
    // Frames of `step` seconds until the party stands (bounded).
    static void walk(Maze& maze, float step = 0.05f) {
        for (int i = 0; i < 2000 && !maze.moveQueue().empty(); ++i)
            maze.update(step);
    }
    // The z and tile of every entry of a cell's draw list whose image is one of the tile set.
    static std::vector<std::pair<int, std::string>> tiles(Maze& maze, int column, int row) {
        std::vector<std::pair<int, std::string>> out;
        for (const Maze::CellGraphic& entry : maze.cell(column, row).drawList) {
            Kit::Image* image = entry.graphic->getImage().get();
            for (int t = 0; t < Maze::kTileCount; ++t)
                if (image != nullptr && image == maze.tileImage(t))
                    out.emplace_back(entry.z, Maze::kTileNames[static_cast<std::size_t>(t)]);
        }
        return out;
    }
    static bool has(const std::vector<std::pair<int, std::string>>& list, int z, const std::string& name) {
        return std::find(list.begin(), list.end(), std::make_pair(z, name)) != list.end();
    }

    static constexpr const char* kLook =
        R"(path="minigames/maze/hero_a_n.png" cols="2" count="2" fps="6" stopped="1")";
    static inline const std::string kHeroes =
        std::string("<Heroes radius=\"30\" switch_time=\"0.4\"><Hero>") + "<Look " + kLook + "/><Look " +
        kLook + "/><Look " + kLook + "/><Look " + kLook + "/></Hero></Heroes>";
};

// --- rows, walls, tiles ----------------------------------------------------------------------------

TEST_F(MazeTest, RowsReadHexDigitsFillShortRowsAndSpillLongOnes) {
    struct Case {
        int width;
        int height;
        std::vector<std::string> rows;
        std::vector<int> walls;
    };
    const Case cases[] = {
        {3, 1, {"9G-"}, {9, 0, 0}},         // 9 is east and north; other characters are open
        {4, 1, {"5A"}, {5, 10, 0, 0}},      // a short row is filled with open cells
        {2, 2, {"fFa"}, {15, 15, 10, 0}},   // a long row spills into the next; lower case too
        {2, 3, {"12"}, {1, 2, 0, 0, 0, 0}}, // rows that never come are open cells
        {2, 1, {"12", "44"}, {1, 2}},       // rows past the grid are not read
    };
    for (const Case& c : cases) {
        auto maze = make(c.width, c.height, c.rows);
        ASSERT_TRUE(maze->isLoaded());
        std::vector<int> walls;
        for (const Maze::Cell& cell : maze->cells())
            walls.push_back(cell.walls);
        EXPECT_EQ(walls, c.walls) << c.rows.front();
        EXPECT_EQ(maze->cells().back().x, (c.width - 1) * kCell);
        EXPECT_EQ(maze->cells().back().y, (c.height - 1) * kCell);
    }
}

TEST_F(MazeTest, OuterAndInnerCornersFollowTheNeighboursWalls) {
    // (1, 0) is open; its west neighbour has a north wall: an outer corner north-west.
    auto maze = make(2, 1, {"80"});
    const auto open = tiles(*maze, 1, 0);
    EXPECT_TRUE(has(open, 100, "ground_light_corner_nw"));
    EXPECT_TRUE(has(open, 300, "corner_out_nw"));
    EXPECT_EQ(maze->cornerMask(1, 0), Maze::kCornerNW);

    // North and west walls: the inner corner, and no outer corner on that side.
    auto nw = make(2, 1, {"8A"});
    const auto closed = tiles(*nw, 1, 0);
    EXPECT_TRUE(has(closed, 300, "corner_in_nw"));
    EXPECT_FALSE(has(closed, 300, "corner_out_nw"));
    EXPECT_TRUE(has(closed, 100, "ground_light_n"));
    EXPECT_TRUE(has(closed, 100, "ground_light_w"));

    // More rows than columns: the last column has no eastern neighbour to take a corner from,
    // whatever the cell one row down (read as "east" of it) holds.
    auto tall = make(2, 3, {"00", "40", "00"});
    EXPECT_EQ(tall->cornerMask(1, 0) & Maze::kCornerSE, 0);
    EXPECT_EQ(tall->cornerMask(1, 1) & Maze::kCornerSW,
              Maze::kCornerSW); // its western neighbour's south wall
}

TEST_F(MazeTest, WallsGetOneOfThreeVariantsAndDecalsGoByZ) {
    // A north wall, a decal at z 200 and one at z 150.
    auto maze = make(
        1, 1, {"8"}, "<Images><Decal path=\"minigames/maze/rock.png\"/></Images>",
        R"(<Decal x="0" y="0" id="0" z="200"/><Decal x="0" y="0" id="0" z="150" dx="5" scale="2" rotate="90" color="FF000080"/>)");
    const auto& list = maze->cell(0, 0).drawList;
    std::vector<int> z;
    for (const Maze::CellGraphic& entry : list)
        z.push_back(entry.z);
    // ground light (100), decal 150, wall (200), decal 200 after the wall
    EXPECT_EQ(z, (std::vector<int>{100, 150, 200, 200}));
    const std::string wall = tiles(*maze, 0, 0)[1].second;
    EXPECT_EQ(wall.substr(0, wall.size() - 1), "wall_gorizont_n_0");
    EXPECT_EQ(list[3].graphic->getImage().get(), maze->decalImages()[0].get());
    const graphic::Graphic& decal = *list[1].graphic;
    EXPECT_FLOAT_EQ(decal.mOffset.x, 5.0f);
    EXPECT_FLOAT_EQ(decal.mOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(decal.mXScale, 2.0f);
    EXPECT_NEAR(decal.mRotation, 3.1415927f / 2, 1e-5);
    EXPECT_EQ(decal.mColor.mRed, 255);
    EXPECT_EQ(decal.mColor.mAlpha, 128);

    // Over many cells every variant shows up.
    auto many = make(8, 8, {"8888888888888888888888888888888888888888888888888888888888888888"});
    std::vector<std::string> seen;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            seen.push_back(tiles(*many, c, r)[1].second);
    for (const char* variant : {"wall_gorizont_n_01", "wall_gorizont_n_02", "wall_gorizont_n_03"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), variant), seen.end()) << variant;
}

TEST_F(MazeTest, TimedAnimationsPauseBetweenPlaysAndPlayOnlyOutOfSight) {
    auto maze =
        make(1, 1, {"0"},
             R"(<Images><Animation path="minigames/maze/torch.png" cols="4" count="4" fps="8"/></Images>)",
             R"(<Decal x="0" y="0" anim="0" z="250" time="2" time_max="5"/>)");
    ASSERT_EQ(maze->cell(0, 0).drawList.size(), 1u);
    Maze::CellGraphic& entry = maze->cell(0, 0).drawList[0];
    auto* torch = dynamic_cast<graphic::AnimatedImageGraphic*>(entry.graphic.get());
    ASSERT_NE(torch, nullptr);
    EXPECT_FALSE(torch->isLoop());
    EXPECT_GE(entry.timer, 2.0f);
    EXPECT_LE(entry.timer, 5.0f);
    // The first play runs out (half a second of four frames at 8 fps); the pause counts only then.
    for (int i = 0; i < 100 && !torch->isStopped(); ++i)
        maze->updateCell(maze->cell(0, 0), 0.1f, false);
    ASSERT_TRUE(torch->isStopped());
    // The pause runs out near the party: no play, and a new pause.
    for (int i = 0; i < 60 && entry.timer > 0.5f; ++i)
        maze->updateCell(maze->cell(0, 0), 0.1f, false);
    maze->updateCell(maze->cell(0, 0), 0.6f, false);
    EXPECT_TRUE(torch->isStopped());
    EXPECT_GE(entry.timer, 2.0f);
    EXPECT_LE(entry.timer, 5.0f);
    // Far from the party it plays.
    maze->updateCell(maze->cell(0, 0), entry.timer + 0.01f, true);
    EXPECT_FALSE(torch->isStopped());
}

TEST_F(MazeTest, DataOutsideTheLimitsIsRefusedOrLeftOut) {
    // Sides below 1 or above the bound: no maze at all.
    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{Maze::kMaxSide + 1, 2}}) {
        auto maze = make(w, h, {"0000"});
        EXPECT_FALSE(maze->isLoaded()) << w << " x " << h;
        EXPECT_TRUE(maze->cells().empty());
        maze->update(0.1f);
        clickCell(*maze, 1, 0);
        EXPECT_TRUE(maze->moveQueue().empty());
    }
    EXPECT_NE(interface_test::takeAppLog(*mApp).find("refused"), std::string::npos);

    // Decals outside the grid, without id and anim, or past their tables; a start outside the
    // grid goes to the nearest cell; a hero without looks is not made.
    auto maze = make(3, 2, {"000", "000"},
                     gates(7, -2, 9, 9) + "<Images><Decal path=\"minigames/maze/rock.png\"/></Images>" +
                         "<Heroes><Hero/><Hero><Look " + kLook + "/></Hero></Heroes>",
                     R"(<Decal x="3" y="0" id="0"/><Decal x="0" y="0" z="5"/><Decal x="0" y="0" id="1"/>
                        <Decal x="0" y="0" anim="0"/><Decal x="1" y="1" id="0" z="400"/>
                        <Particles x="0" y="2" path="ps/maze_exit.ps"/>)");
    ASSERT_TRUE(maze->isLoaded());
    EXPECT_EQ(maze->cell(0, 0).drawList.size(), 0u);
    EXPECT_EQ(maze->cell(1, 1).drawList.back().z, 400);
    for (const Maze::Cell& cell : maze->cells())
        EXPECT_TRUE(cell.particles.empty());
    EXPECT_EQ(maze->partyX(), 2 * kCell + kCell / 2);
    EXPECT_EQ(maze->partyY(), kCell / 2);
    ASSERT_NE(maze->party(), nullptr);
    EXPECT_EQ(maze->party()->heroes.size(), 1u);
    const std::string log = interface_test::takeAppLog(*mApp);
    for (const char* line : {"outside the maze is left out", "neither", "outside its table", "nearest cell",
                             "exit cell lies outside", "without a \"Look\""})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The exit outside the grid is never reached.
    Maze::Path path;
    EXPECT_FALSE(maze->findPath(path, 2, 0, 2, 0, 9, 9, 0, 0, 0));

    // A party without heroes draws nothing and moves on.
    auto empty = make(1, 1, {"0"}, "<Heroes/>");
    Kit::MemoryImage image;
    image.Create(1024, 768);
    Kit::Graphics g(&image);
    empty->update(0.1f);
    empty->draw(&g, nullptr);
}

TEST_F(MazeTest, TheFrameIsBlackOutsideTheMazeAndShowsTilesAndTheShadow) {
    // Party in (0, 0): the view's left and top edges lie outside.
    auto maze = make(4, 4, {"ACC9", "3AC5", "3689", "6D77"}, gates(0, 0, 3, 3));
    Kit::MemoryImage image;
    image.Create(1024, 768);
    Kit::Graphics g(&image);
    maze->draw(&g, nullptr);
    const int view = 512 - kCell / 2; // where the maze's left edge lands
    EXPECT_EQ(interface_test::pixelAt(image, view - 10, 500) & 0xFFFFFFu, 0u);
    EXPECT_EQ(interface_test::pixelAt(image, 600, 384 - kCell / 2 - 10) & 0xFFFFFFu, 0u);
    // Ground inside the maze; the vignette darkens the corner of the maze far from the party.
    const std::uint32_t middle = interface_test::pixelAt(image, 640, 300);
    EXPECT_NE(middle & 0xFFFFFFu, 0u);
    const std::uint32_t corner = interface_test::pixelAt(image, 1020, 764);
    EXPECT_LT(corner & 0xFFu, middle & 0xFFu);
}

// --- movement --------------------------------------------------------------------------------------

TEST_F(MazeTest, AClickOnTheOwnCellIsAMoveOfNoLengthThatEndsOnTheNextFrame) {
    auto maze = make(3, 1, {"ECD"});
    clickCell(*maze, 0, 0);
    ASSERT_EQ(maze->moveQueue().size(), 1u);
    EXPECT_FLOAT_EQ(maze->moveQueue().front().duration, 0.0f);
    // Even a frame of no time ends it, without a not-a-number in the party's place.
    maze->update(0.0f);
    EXPECT_TRUE(maze->moveQueue().empty());
    EXPECT_EQ(maze->partyX(), kCell / 2);
    clickCell(*maze, 0, 0);
    maze->update(0.01f);
    EXPECT_TRUE(maze->moveQueue().empty());
}

TEST_F(MazeTest, AStraightRunIsOneEasedMove) {
    auto maze = make(5, 1, {"ECCCD"}, "", "", "speed=\"330\"");
    clickCell(*maze, 3, 0);
    ASSERT_EQ(maze->moveQueue().size(), 1u);
    const Maze::Segment& s = maze->moveQueue().front();
    EXPECT_EQ(s.endX - s.startX, 660);
    EXPECT_FLOAT_EQ(s.duration, 2.0f);
    // Slow at the ends, fastest in the middle: the first and last quarter second move less than
    // the quarter second around the middle.
    const int x0 = maze->partyX();
    maze->update(0.25f);
    const int early = maze->partyX() - x0;
    maze->update(0.625f);
    const int beforeMiddle = maze->partyX();
    maze->update(0.25f);
    const int middle = maze->partyX() - beforeMiddle;
    EXPECT_LT(early, middle);
    EXPECT_EQ(early, static_cast<int>(660 * (1 - std::cos(3.1415927f * 0.125f)) / 2));
    walk(*maze);
    EXPECT_EQ(maze->partyX(), 3 * kCell + kCell / 2);
}

TEST_F(MazeTest, ANewPathThatStartsOffTheRowFirstComesBackToTheCellCentre) {
    // The party half-way east along row 0 of cell (0, 0); the new target is down from there.
    auto maze = make(3, 2, {"AC9", "7FF"});
    maze->setParty(200, kCell / 2);
    clickCell(*maze, 0, 1);
    ASSERT_EQ(maze->moveQueue().size(), 2u);
    const Maze::Segment& back = maze->moveQueue().front();
    EXPECT_EQ(back.startX, 200);
    EXPECT_EQ(back.endX, kCell / 2);
    EXPECT_EQ(back.startY, back.endY);
    const Maze::Segment& down = maze->moveQueue().back();
    EXPECT_EQ(down.startX, kCell / 2);
    EXPECT_EQ(down.endY, kCell + kCell / 2);
}

TEST_F(MazeTest, TheClickReachesThreeColumnsAndTwoRowsAroundTheParty) {
    struct Case {
        int width;
        int height;
        std::vector<std::string> rows;
        int column;
        int row;
        bool reached;
    };
    // The target may lie one step beyond the window: the target test comes first.
    const Case cases[] = {
        {6, 1, {"ECCCCD"}, 4, 0, true},
        {6, 1, {"ECCCCD"}, 5, 0, false},
        {1, 5, {"B", "3", "3", "3", "7"}, 0, 3, true},
        {1, 5, {"B", "3", "3", "3", "7"}, 0, 4, false},
    };
    for (const Case& c : cases) {
        auto maze = make(c.width, c.height, c.rows);
        clickCell(*maze, c.column, c.row);
        EXPECT_EQ(!maze->moveQueue().empty(), c.reached) << c.column << ", " << c.row;
        walk(*maze);
        EXPECT_EQ(maze->partyColumn() == c.column && maze->partyRow() == c.row, c.reached);
    }
}

TEST_F(MazeTest, SearchesEndOnAMazeWithALoop) {
    // A ring of four open cells; column 2 is walled off.
    auto maze = make(3, 2, {"A9F", "65F"}, gates(0, 0, 2, 0));
    clickCell(*maze, 2, 0);
    EXPECT_TRUE(maze->moveQueue().empty());
    clickCell(*maze, 1, 1);
    EXPECT_FALSE(maze->moveQueue().empty());
    walk(*maze);
    EXPECT_EQ(maze->partyColumn(), 1);
    EXPECT_EQ(maze->partyRow(), 1);
    // The whole-maze search (the hint's) fails for the walled cell and finds the others.
    Maze::Path path;
    EXPECT_FALSE(maze->findPath(path, 1, 1, 1, 1, 2, 0, 0, 0, 0));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(maze->findPath(path, 1, 1, 1, 1, 0, 0, 0, 0, 0));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back().endX, 0);
    EXPECT_EQ(path.back().endY, 0);

    // A large open field is full of loops: the unbounded search still ends.
    auto field = make(Maze::kMaxSide, Maze::kMaxSide, {}, gates(0, 0, 0, 0));
    Maze::Path far;
    EXPECT_TRUE(field->findPath(far, 0, 0, 0, 0, Maze::kMaxSide - 1, Maze::kMaxSide - 1, 0, 0, 0));
}

TEST_F(MazeTest, TheExitStopsAMoveThatEndsInItButNotOneThatPassesThrough) {
    // A turn in the exit (2, 0) on the way to (2, 1): the party stops in the exit.
    auto turn = make(3, 2, {"EC9", "FF7"}, gates(0, 0, 2, 0));
    clickCell(*turn, 2, 1);
    EXPECT_EQ(turn->moveQueue().size(), 2u);
    walk(*turn);
    EXPECT_EQ(turn->partyColumn(), 2);
    EXPECT_EQ(turn->partyRow(), 0);
    // Straight through the exit (2, 0) to (3, 0): no stop.
    auto straight = make(5, 1, {"ECCCD"}, gates(0, 0, 2, 0));
    clickCell(*straight, 3, 0);
    walk(*straight);
    EXPECT_EQ(straight->partyColumn(), 3);
}

TEST(MazeDots, RunFromASegmentsEndEveryTwentyPixels) {
    // A vertical segment of 100 pixels, its end above its start, with a 16 × 16 marker.
    const auto dots = Maze::dotPositions(300, 200, 300, 300, 16, 16);
    std::vector<int> fromEnd;
    for (const auto& [x, y] : dots) {
        EXPECT_EQ(x, 300 - 8);
        fromEnd.push_back(y + 8 - 200);
    }
    EXPECT_EQ(fromEnd, (std::vector<int>{0, 20, 40, 60, 80}));
    EXPECT_TRUE(Maze::dotPositions(300, 200, 300, 201, 16, 16).empty());
    // Along a row, end left of the start.
    const auto row = Maze::dotPositions(100, 50, 141, 50, 10, 6);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], std::make_pair(95, 47));
    EXPECT_EQ(row[1], std::make_pair(115, 47));
}

TEST_F(MazeTest, TheMarkerPulsesBetweenOneAndTwiceItsSize) {
    auto maze = make(1, 1, {"0"});
    std::vector<float> pulse;
    for (int i = 0; i < 41; ++i) {
        maze->update(0.0f);
        pulse.push_back(maze->markerPulse());
    }
    EXPECT_NEAR(pulse[0], 1.05f, 1e-4);
    EXPECT_NEAR(pulse[1] - pulse[0], 0.05f, 1e-4);
    // Up to twice the size within twenty frames (float steps may land a frame late), then down
    // by the same steps to the size itself, and up again.
    const auto top = std::find(pulse.begin(), pulse.end(), 2.0f);
    ASSERT_NE(top, pulse.end());
    EXPECT_LE(top - pulse.begin(), 20);
    EXPECT_NEAR(*(top + 1), 1.95f, 1e-4);
    EXPECT_GE(*std::min_element(pulse.begin(), pulse.end()), 1.0f);
    for (int i = 0; i < 40; ++i)
        maze->update(0.0f);
    EXPECT_LE(maze->markerPulse(), 2.0f);
    EXPECT_GE(maze->markerPulse(), 1.0f);
}

TEST_F(MazeTest, ATurnCrossFadesTheLooksOverTheSwitchTime) {
    auto maze =
        make(1, 1, {"0"},
             std::string("<Heroes radius=\"40\" angle=\"90\" switch_time=\"0.4\"><Hero>") +
                 "<Look path=\"minigames/maze/hero_a_n.png\"/><Look path=\"minigames/maze/hero_a_s.png\"/>" +
                 "<Look path=\"minigames/maze/hero_a_w.png\"/><Look path=\"minigames/maze/hero_a_e.png\"/>" +
                 "</Hero></Heroes>");
    Maze::HeroGroup& party = *maze->party();
    Maze::Hero& hero = *party.heroes.front();
    // One hero stands at the centre whatever the radius and the angle.
    EXPECT_FLOAT_EQ(hero.x, 512.0f);
    EXPECT_FLOAT_EQ(hero.y, 384.0f);
    party.update(0.1f); // the switch timer of the load runs out
    Maze::Look* north = hero.current;
    party.setDirection(Maze::kDirEast);
    ASSERT_EQ(hero.current, hero.looks[3].get());
    ASSERT_EQ(hero.previous, north);
    party.update(0.1f);
    EXPECT_EQ(hero.current->graphic->mColor.mAlpha, 127);
    EXPECT_EQ(hero.previous->graphic->mColor.mAlpha, 255);
    party.update(0.2f);
    EXPECT_EQ(hero.previous->graphic->mColor.mAlpha, 127);
    party.update(0.2f);
    EXPECT_EQ(hero.previous, nullptr);
    EXPECT_EQ(hero.current->graphic->mColor.mAlpha, 255);
    // Two heroes stand on the circle, the first at the angle.
    auto two = make(1, 1, {"0"},
                    std::string("<Heroes radius=\"40\" angle=\"90\"><Hero><Look ") + kLook +
                        "/></Hero><Hero><Look " + kLook + "/></Hero></Heroes>");
    EXPECT_NEAR(two->party()->heroes[0]->y, 424.0f, 1e-3);
    EXPECT_NEAR(two->party()->heroes[1]->y, 344.0f, 1e-3);
}

TEST_F(MazeTest, FootstepsFadeInWhenTheWalkStartsAndOutWhenItEnds) {
    auto maze = make(3, 1, {"ECD"}, R"(<StepsSound name="steps" path="sounds/maze_steps.ogg"/>)");
    const std::vector<std::string> load = mApp->takeSounds();
    EXPECT_NE(std::find(load.begin(), load.end(), "setVolume steps 0"), load.end());
    EXPECT_NE(std::find(load.begin(), load.end(), "play steps"), load.end());
    clickCell(*maze, 2, 0);
    // Over 0.3 s: the volume (1) in 30 steps of 0.01 s.
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"stop steps", "setVolume steps 1", "play steps",
                                                            "fadeIn steps 0.0333333"}));
    // A click while walking changes nothing; the arrival fades out.
    clickCell(*maze, 2, 0);
    EXPECT_TRUE(mApp->takeSounds().empty());
    walk(*maze);
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"fadeOut steps 0.0333333"}));
    // A click nowhere reachable while walking stops the walk and fades out too.
    clickCell(*maze, 0, 0);
    (void)mApp->takeSounds();
    maze->mouseDown(-5000, 384);
    EXPECT_TRUE(maze->moveQueue().empty());
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"fadeOut steps 0.0333333"}));
}

// --- minimap ---------------------------------------------------------------------------------------

class MinimapTest : public MazeTest {
protected:
    void SetUp() override {
        MazeTest::SetUp();
        interface_test::writePng("mm/frame229.png", 229, 100,
                                 std::vector<std::uint32_t>(229 * 100, 0xFF808080u));
        interface_test::writePng("mm/frame4.png", 4, 4, std::vector<std::uint32_t>(16, 0xFF808080u));
        interface_test::writePng("mm/frame10.png", 10, 10, std::vector<std::uint32_t>(100, 0xFF808080u));
    }
    static int alpha(Kit::MemoryImage& image, int x, int y) {
        return static_cast<int>(interface_test::pixelAt(image, x, y) >> 24);
    }
};

TEST_F(MinimapTest, TheMapIsSizedFromItsFrameAndUncoversCellsWithASoftEdge) {
    auto maze = make(8, 2, {"00000000", "00000000"},
                     gates(0, 0, 7, 1) + R"(<Minimap bkg="mm/frame229.png" pos="10; 20"/>)");
    Kit::MemoryImage* map = maze->minimapImage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(maze->minimapCellSize(), 28);
    EXPECT_EQ(map->mWidth, 226);
    EXPECT_EQ(map->mHeight, 58);
    EXPECT_EQ(maze->minimapOffsetX(), 1);
    EXPECT_EQ(maze->minimapX(), 10);
    EXPECT_EQ(maze->minimapY(), 20);
    EXPECT_EQ(maze->positionMarker(), nullptr);
    EXPECT_EQ(maze->exitMarker(), nullptr);

    // The start cell (0, 0) at the left edge: its square shows, pixels left of the image are
    // skipped, and the rest of the map stays hidden.
    EXPECT_EQ(alpha(*map, 1, 1), 255);
    EXPECT_EQ(alpha(*map, 28, 28), 255);
    EXPECT_EQ(alpha(*map, 0, 10), 230); // one pixel left of the square: distance 1, 255 − 25
    EXPECT_EQ(alpha(*map, 200, 40), 0);
    // A pixel 5 pixels left of a revealed square gains 128.
    maze->revealMinimapCell(4, 0);
    const int x0 = 4 * 28 + 1;
    EXPECT_EQ(alpha(*map, x0 - 5, 10), 128);
    // Two neighbours: their shared border reaches 255 and stays there.
    maze->revealMinimapCell(5, 0);
    EXPECT_EQ(alpha(*map, x0 + 28, 10), 255);
    EXPECT_EQ(alpha(*map, x0 + 27, 10), 255);
    maze->revealMinimapCell(5, 0);
    EXPECT_EQ(alpha(*map, x0 + 28, 10), 255);
    // The drawing of the map without markers.
    Kit::MemoryImage screen;
    screen.Create(1024, 768);
    Kit::Graphics g(&screen);
    maze->drawMinimap(&g);
}

TEST_F(MinimapTest, WalkingUncoversEveryVisitedCellAndTheMarkersFollow) {
    auto maze = make(
        4, 1, {"ECCD"},
        gates(0, 0, 3, 0) +
            R"(<Minimap bkg="mm/frame229.png" pos="0 0" position="ps/maze_position.ps" exit="ps/maze_exit.ps"/>)");
    ASSERT_NE(maze->positionMarker(), nullptr);
    ASSERT_NE(maze->exitMarker(), nullptr);
    clickCell(*maze, 3, 0);
    walk(*maze, 0.02f);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(maze->cell(c, 0).revealed) << c;
    Kit::MemoryImage screen;
    screen.Create(1024, 768);
    Kit::Graphics g(&screen);
    maze->drawMinimap(&g);
    const int mw = maze->minimapImage()->mWidth / 4;
    EXPECT_FLOAT_EQ(maze->positionMarker()->getSystem()->getX(),
                    static_cast<float>(mw * 3 + mw / 2 + maze->minimapOffsetX()));
    EXPECT_GT(maze->exitMarker()->getElapsed(), 0.0f);
}

TEST_F(MinimapTest, AFrameTooSmallGivesNoMapOrAHiddenOne) {
    // No frame, or one of 4 pixels for one column (a cell size below 0): no map.
    for (const char* frame : {"mm/none.png", "mm/frame4.png"}) {
        auto maze = make(1, 3, {"B", "3", "7"},
                         std::string("<Minimap bkg=\"") + frame + "\" position=\"ps/maze_position.ps\"/>");
        EXPECT_EQ(maze->minimapImage(), nullptr) << frame;
        clickCell(*maze, 0, 2);
        walk(*maze);
        EXPECT_EQ(maze->partyRow(), 2);
        Kit::MemoryImage screen;
        screen.Create(64, 64);
        Kit::Graphics g(&screen);
        maze->drawMinimap(&g);
    }
    // 10 pixels for 8 columns: cell size 0, a 2 × 2 map that nothing uncovers.
    auto maze = make(8, 1, {"ECCCCCCD"}, R"(<Minimap bkg="mm/frame10.png"/>)");
    Kit::MemoryImage* map = maze->minimapImage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(maze->minimapCellSize(), 0);
    EXPECT_EQ(map->mWidth, 2);
    EXPECT_EQ(map->mHeight, 2);
    clickCell(*maze, 2, 0);
    walk(*maze);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(map->GetBits()[i] >> 24, 0u);
    EXPECT_FALSE(maze->cell(0, 0).revealed);
}

} // namespace
