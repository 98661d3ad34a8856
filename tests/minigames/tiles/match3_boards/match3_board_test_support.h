/*
 * Turns a handful of options into a level file and a running board, then lets a test fix the
 * board's contents and watch it. A Level goes through levelXml into a file whose path makeLevel
 * hands to the board's constructor; setGrid can then overwrite the elements, and updateUntil
 * drives the board tick by tick. SetUp has to run first, since the level text names the pictures
 * it writes. playedSounds and soundsNaming drain the same record in the application, so a call to
 * one leaves nothing earlier for the other.
 */
#pragma once

// Small fixtures of the match-3 board tests: the board base's test application with its
// recording dialog and tutorial players (tests/boards/board_test_support.h), element pictures of
// known sizes in the sandbox, level files written from a few options, both random generators
// seeded, and the grid set from text (one letter per element type, rows top down).

#include "base/mersenne_twister.h"
#include "minigames/tiles/match3_boards/match3_board.h"
#include "platform/crt_random.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace match3_board_test {

// What a fixture level holds. Grid of 40-pixel cells at (100, 100).
struct Level {
    int width = 6;
    int height = 6;
    // The piece count and maxAtATime reach the level text only while keyPieces is true.
    int pieces = 1;
    int maxAtATime = 1;
    bool keyPieces = true;
    // SetUp writes just end0.png and end1.png, so a test that asks for more end pictures has to
    // write the rest itself.
    int endPictures = 2;
    // "ElementEndPlaces" text, empty for none.
    std::string endPlaces;
    bool help = true;
    // The clock's allowance in seconds.
    float time = 180.0f;
    // Extra top-level elements.
    std::string extra;
};

// Streams the elements one after another with no root around them. endPlaces and extra are
// appended unescaped, so they must be well-formed XML already.
inline std::string levelXml(const Level& level) {
    std::ostringstream out;
    out << R"(<Element type="a" coeff="1" path="m3/a.png" empty_path="m3/a_empty.png" width="40" height="40"/>
<Element type="b" coeff="1" path="m3/b.png" empty_path="m3/b_empty.png" width="40" height="40"/>
<Element type="c" coeff="1" path="m3/c.png" empty_path="m3/c_empty.png" width="40" height="40"/>
<Element type="d" coeff="1" path="m3/d.png" empty_path="m3/d_empty.png" width="40" height="40"/>
)";
    out << "<Grid width=\"" << level.width << "\" height=\"" << level.height
        << "\" x=\"100\" y=\"100\" cel_width=\"40\" cel_height=\"40\"/>\n";
    out << R"(<Swapper anim_time="0.1"/>
<Selection path="m3/sel.png" width="40" height="40"/>
<Remover anim_time="0.1"/>
<FallingElements initial_speed="400" max_speed="2000" acceleration="4000" fall_from_y="40"/>
)";
    out << "<leveltime time=\"" << level.time << "\"/>\n";
    if (level.keyPieces) {
        out << "<KeyPieces max_at_a_time=\"" << level.maxAtATime
            << "\" appear_scale=\"2.0\" scale=\"1.0\">\n";
        // End positions lie one pixel apart and so stay distinct: three pieces end at x 700, 701
        // and 702.
        for (int i = 0; i < level.pieces; ++i)
            out << "  <piece path=\"m3/piece.png\"><endpos x=\"" << 700 + i << "\" y=\"100\"/></piece>\n";
        out << "</KeyPieces>\n";
    }
    out << R"(<EndPics color="000000FF" anim_time="0.5">)";
    for (int i = 0; i < level.endPictures; ++i)
        out << "<picture path=\"m3/end" << i << ".png\" x=\"0\" y=\"0\"/>";
    out << "</EndPics>\n";
    if (level.help)
        out << R"(<Help><Sequence name="FirstPart"/><Sequence name="Shuffle"/><Sequence name="TimeUp"/></Help>
)";
    out << level.endPlaces << level.extra;
    return out.str();
}

class Match3BoardTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Both generators restart from 1 for each test, so what is drawn from them repeats from
        // run to run.
        Kit::SeedRand(1);
        platform::SRand(1);
        const char* names[] = {"a", "b", "c", "d"};
        const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
        for (int i = 0; i < 4; ++i) {
            writePicture(std::string("m3/") + names[i] + ".png", colours[i]);
            // The mask halves the alpha and keeps the colour: 0xFFFF0000 becomes 0x80FF0000.
            writePicture(std::string("m3/") + names[i] + "_empty.png", colours[i] & 0x80FFFFFFu);
        }
        writePicture("m3/sel.png", 0xFFFFFFFFu);
        writePicture("m3/piece.png", 0xFF808080u);
        writePicture("m3/end0.png", 0xFF102030u);
        writePicture("m3/end1.png", 0xFF302010u);
    }
    // One flat colour over the whole picture lets a test recognise it on the screen by a single
    // pixel.
    static void writePicture(const std::string& path, std::uint32_t argb) {
        interface_test::writePng(path, 40, 40, std::vector<std::uint32_t>(40 * 40, argb));
    }

    template <class Board = GameMatch3::Match3Board>
    std::unique_ptr<Board> makeLevel(const Level& level, const std::string& path = "m3_level.xml") {
        // The file is written before the constructor receives its path. A second call with the
        // same path overwrites the first level.
        writeFile(path, levelXml(level));
        auto board = std::make_unique<Board>(mApp.get(), path, "interface/minigames.xml");
        board->Resize(0, 0, 800, 600);
        // Ends up null when the board has no help player or one of another type. The role is the
        // same word helpCalls filters by.
        lastHelp = dynamic_cast<board_test::FakeTutorial*>(board->help());
        if (lastHelp != nullptr) lastHelp->role = "help";
        return board;
    }

    // Replaces every grid element by the letters' types ('.' leaves the cell empty).
    static void setGrid(GameMatch3::Match3Board& board, const std::vector<std::string>& rows) {
        GameMatch3::Match3Grid& grid = *board.getGrid();
        // The grid holds raw pointers, so the old elements are deleted here and their cells nulled
        // before new ones go in. Cells that the rows do not reach therefore stay empty.
        for (int x = 0; x < grid.width; ++x)
            for (int y = 0; y < grid.height; ++y) {
                delete grid.getCell(x, y);
                grid.setCell(x, y, nullptr);
            }
        // Both bounds are checked, so rows may be fewer or shorter than the grid, and surplus
        // letters are ignored.
        for (int y = 0; y < grid.height && y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < grid.width && x < static_cast<int>(rows[y].size()); ++x) {
                const char letter = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                if (letter == '.') continue;
                // Ownership passes from the smart pointer to the grid; a later setGrid deletes the
                // element through the cell.
                GameMatch3::Match3Element* e =
                    board.getTypes().createElement(std::string(1, letter)).release();
                // An element carries its own position as well, which has to agree with the cell it
                // is put in.
                e->column = x;
                e->row = y;
                grid.setCell(x, y, e);
            }
    }
    static std::vector<std::string> letters(const GameMatch3::Match3Board& board) {
        // The result has the form setGrid takes, with '.' for an empty cell, so the two can be
        // compared directly. Only the first character of a type is kept.
        const GameMatch3::Match3Grid& grid = *board.getGrid();
        std::vector<std::string> rows(static_cast<std::size_t>(grid.height),
                                      std::string(static_cast<std::size_t>(grid.width), '.'));
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x)
                if (const GameMatch3::Match3Element* e = grid.getCell(x, y))
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = e->type[0];
        return rows;
    }
    // The centre of a cell in screen pixels (cells of 40 at (100, 100)).
    static int cellX(int column) { return 100 + column * 40 + 20; }
    static int cellY(int row) { return 100 + row * 40 + 20; }

    // Sound calls since the last take naming the id.
    std::vector<std::string> soundsNaming(const std::string& id) {
        // Calls that do not contain the id are taken too and dropped, so they cannot be asked for
        // afterwards.
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.find(id) != std::string::npos) out.push_back(call);
        return out;
    }
    // Plays "play <id>" calls only, in order.
    std::vector<std::string> playedSounds() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    // Updates until the condition holds, at most `limit` ticks; whether it held.
    template <class Condition>
    static bool updateUntil(BaseBoard& board, Condition condition, int limit = 2000) {
        // The condition is tested before each update, so one that already holds costs no tick, and
        // once more after the last. A limit of 0 only tests it.
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            board.Update();
        }
        return condition();
    }
    // Covers falling, removal, swapping and shuffling. End pictures and flying copies are not
    // looked at, so a board at rest may still be showing those.
    static bool atRest(const GameMatch3::Match3Board& board) {
        return board.getFalling()->fallingCount() == 0 && board.getRemover()->empty() &&
               !board.getSwapper()->isRunning() && !board.getShuffle()->active;
    }
    std::vector<std::string> helpCalls() {
        std::vector<std::string> out;
        for (const std::string& call : takeCalls())
            if (call.rfind("help", 0) == 0) out.push_back(call);
        return out;
    }
};

} // namespace match3_board_test
