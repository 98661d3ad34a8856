// The word-seek board on small board files written by the tests and data/'s interface file:
// selecting and finding (readings, drags, variations, repeats), the pages and the information
// tab, the skip, the hint spotlight, the reminder, the clue dialog and the end pictures, and a
// board file that does not load; the board's own tutorial on a fixture board file.

#include "minigames/tiles/word_seek/word_seek_board.h"

#include "base/mersenne_twister.h"
#include "effects/effectors.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GameWordSeek::WordPlacement;
using GameWordSeek::WordSeekBoard;

// Every board here pairs this interface file with a board file written for the test, except where
// the board file is missing on purpose.
constexpr const char* kInterface = "interface/iface_xmls/iface_wordseek.xml";

// Input for boardXml(). The defaults describe one page of 8 by 6 cells, which at 40 pixels a cell
// is a field 320 wide and 240 high. Tests change only the members they are about.
struct BoardFile {
    std::vector<std::string> words = {"SUN", "MOON", "STAR"};
    int pages = 1;
    int columns = 8;
    int rows = 6;
    // Attributes copied as they stand into the WordPlacing element, so a test must supply the
    // complete set it wants.
    std::string placing = R"(horizontalAllowed="1" verticalAllowed="1" directCharOrder="1")";
    // Raw elements appended after all the others, for parts only some tests need, such as end
    // pictures.
    std::string extra;
};

// The field's corner at (100, 100) and the 40-pixel cells written here are repeated as constants
// in cellX() and cellY() and in the expected rectangles, so they all have to change together.
std::string boardXml(const BoardFile& file) {
    std::ostringstream out;
    // The filler letters x, y and z occur in none of SUN, MOON and STAR, so filler cells cannot
    // spell one of the default words by accident.
    out << R"(<Background path="minigames/wordseek/background.png"/><RandomChars chars="xyz"/>)";
    for (std::size_t i = 0; i < file.words.size(); ++i)
        out << "<Word word=\"" << file.words[i]
            << "\"><hidden_pic path=\"minigames/wordseek/word_0_hidden.png\" x=\"600\" y=\"" << 100 * i
            << "\"/><found_pic path=\"minigames/wordseek/word_0_found.png\" x=\"600\" y=\"" << 100 * i
            << "\"/></Word>";
    // The width and height follow from the cell counts, so cells stay 40 pixels square whatever
    // size a test asks for: 6 columns give 240 pixels.
    out << "<Field x=\"100\" y=\"100\" w=\"" << file.columns * 40 << "\" h=\"" << file.rows * 40
        << "\" font=\"fonts/Windsor16.txt\" pages=\"" << file.pages << "\" chars_x=\"" << file.columns
        << "\" chars_y=\"" << file.rows << "\"/>";
    out << "<WordPlacing " << file.placing << "/>";
    // The blend times are kept short so that the drawer falls idle within the number of updates
    // the tests allow.
    out << R"(<FieldDrawer blend_time="0.1" char_blend_delay="0.001"/><page_number font="fonts/Windsor16.txt" x="300" y="450"/>
<selection_mask image="minigames/wordseek/selection.png" real_w="48" real_h="48"><selection color="F0C060C0"/></selection_mask>
<TextColors><found_highlight color="FF0000FF"/><found_end color="00FF00FF"/></TextColors><Recharge skip="20"/>)";
    out << file.extra;
    return out.str();
}

// Opens the board to the tests: it exposes the inherited completion flag and lets a test choose
// the board kind.
class ProbeBoard : public WordSeekBoard {
public:
    using WordSeekBoard::WordSeekBoard;
    // Completion is a later stage than being solved: the flag is still false while flashes, fades
    // or an open clue dialog hold the level back.
    [[nodiscard]] bool completing() const { return mCompletionStarted; }
    [[nodiscard]] std::string getBoardKind() const override { return kind; }
    // Initialised only after the base constructor has run, so code in that constructor cannot see
    // it. A test may change it after loading, as the clue test does.
    std::string kind = "minigame";
};

class WordSeekBoardTest : public board_test::BoardTest {
protected:
    // Both random generators get a fixed seed, so word placement and filler come out the same on
    // each run. The base set-up goes first.
    void SetUp() override {
        BoardTest::SetUp();
        platform::SRand(11);
        Kit::SeedRand(11);
        // Makes the board create the real spotlight, so that getGeneralHint() returns an object
        // whose rectangles and offsets the hint test can read.
        boardSeamCreators().createGeneralHint = [](GeneralHintListener* listener, float time) {
            return std::unique_ptr<GeneralHintInterface>(std::make_unique<GeneralHint>(listener, time));
        };
    }

    // Writes the files, then builds, loads and sizes the board to the 1024 by 768 screen. With no
    // story text the path stays empty and no story file is written; otherwise the same path is
    // passed for both story arguments.
    std::unique_ptr<ProbeBoard> make(const BoardFile& file, const std::string& story = std::string()) {
        writeFile("ws_level.xml", boardXml(file));
        std::string storyPath;
        if (!story.empty()) {
            storyPath = "ws_story.xml";
            writeFile(storyPath, story);
        }
        auto board = std::make_unique<ProbeBoard>(mApp.get(), storyPath, storyPath);
        board->loadLevel("ws_level.xml", kInterface, "minigame");
        // Sounds recorded while loading are dropped, so the first played() of a test reports only
        // what the test itself caused.
        board->Resize(0, 0, 1024, 768);
        (void)mApp->takeSounds();
        return board;
    }

    // Takes the recorded sound calls and keeps those that start a sound, without the
    // five-character prefix: "play puzzle_win" becomes "puzzle_win". Since the record is emptied,
    // each call covers only what happened since the previous one.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }

    // The centre of a cell in screen pixels: column 2 gives 100 + 80 + 20 = 200. Aiming at the
    // centre keeps the tests away from rounding at cell borders.
    static int cellX(int column) { return 100 + column * 40 + 20; }
    static int cellY(int row) { return 100 + row * 40 + 20; }

    // Drags from one cell to another (button down, a drag, button up).
    static void drag(WordSeekBoard& board, int fromColumn, int fromRow, int toColumn, int toRow) {
        // The events go straight to the board and not through the widget manager, so the manager
        // does not see a button held down. The reminder test depends on that difference.
        board.MouseDown(cellX(fromColumn), cellY(fromRow), 1);
        board.MouseDrag(cellX(toColumn), cellY(toRow));
        board.MouseUp(cellX(toColumn), cellY(toRow), 1);
    }
    // The start and end cells both belong to the word, so the drag covers exactly its letters.
    // Backwards swaps the two ends.
    static void dragPlacement(WordSeekBoard& board, const WordPlacement& p, bool backwards = false) {
        if (backwards)
            drag(board, p.endColumn, p.endRow, p.startColumn, p.startRow);
        else
            drag(board, p.startColumn, p.startRow, p.endColumn, p.endRow);
    }
    // Searches all pages, not just the current one, and returns null for a word that was not
    // placed. The pointer leads into the field's own data, so it must not be used after the board
    // is gone.
    static const WordPlacement* placementOf(WordSeekBoard& board, const std::wstring& word) {
        for (const auto& page : board.getField()->pagePlacements)
            for (const auto& p : page)
                if (p->entry.word == word) return p.get();
        return nullptr;
    }
    // Tests the condition before each update, so one that already holds costs no update, and once
    // more after the last. The limit of 3000 updates is 30 seconds at 100 updates a second;
    // reaching it returns false instead of looping on.
    template <class Condition>
    static bool updateUntil(BaseBoard& board, Condition condition, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            board.Update();
        }
        return condition();
    }
};

TEST_F(WordSeekBoardTest, OnePageThreeWordsTheLastFindWinsLocksAndCompletesOnceIdle) {
    auto board = make(BoardFile{});
    ASSERT_NE(board->getField(), nullptr);
    ASSERT_NE(board->getInfoTab(), nullptr);
    EXPECT_EQ(board->getInfoTab()->wordsLeftLine()->getText(), "Words to find: 3");
    EXPECT_EQ(board->getInfoTab()->pagesLine()->getText(), "Page 1/1");
    // Finding the words in a fixed order makes the last one the winning find, whatever cells the
    // generator chose.
    const std::vector<std::wstring> order = {L"SUN", L"MOON", L"STAR"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const WordPlacement* p = placementOf(*board, order[i]);
        ASSERT_NE(p, nullptr);
        // The first word dragged from its last cell back: the text is read in field order.
        dragPlacement(*board, *p, i == 0);
        EXPECT_TRUE(p->found);
        EXPECT_EQ(board->getFoundCount(), static_cast<int>(i + 1));
    }
    // No update has run yet, so the winning sound comes straight from the third find, after that
    // find's own sound.
    EXPECT_EQ(played(), (std::vector<std::string>{"combination_right", "combination_right",
                                                  "combination_right", "puzzle_win"}));
    EXPECT_EQ(board->getInfoTab()->wordsLeftLine()->getText(), "All words found!");
    EXPECT_TRUE(board->isLocked());
    EXPECT_FALSE(board->isSolved()) << "the letters flash and the pictures fade";
    // A single update is too short for the flash and the fades, which shows that completion waits
    // for them and does not follow the lock directly.
    board->Update();
    EXPECT_FALSE(board->completing());
    ASSERT_TRUE(updateUntil(*board, [&] { return board->completing(); }));
    // Both the letter drawer and the pictures have to be idle by the time completion starts.
    EXPECT_TRUE(board->getDrawer()->isIdle());
    EXPECT_TRUE(board->getPictures()->isIdle());
    // Locked: a drag selects nothing.
    drag(*board, 0, 0, 2, 0);
    EXPECT_FALSE(board->getSelection()->isRunning());
}

TEST_F(WordSeekBoardTest, ReadingsDragsAndRepeats) {
    // Words laid reversed along rows only, and "RATS" listed beside "STAR".
    BoardFile file;
    file.words = {"STAR", "RATS", "MOON"};
    // With these attributes words run along rows, as the check of startRow against endRow
    // confirms, and their letters are written from right to left.
    file.placing = R"(verticalAllowed="1" reversedCharOrder="1")";
    auto board = make(file);
    // "STAR" and "RATS": whichever cells spell one of them forwards find that word first.
    const WordPlacement* moon = placementOf(*board, L"MOON");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->startRow, moon->endRow);
    // Reversed on the board: the forward reading is "NOOM", found by the backward reading.
    EXPECT_EQ(board->getSelection()->getField().letterAt(0, moon->startColumn, moon->startRow), L"N");
    // The drag reads "NOOM", which is not listed, so the match has to come from the same cells
    // read the other way.
    dragPlacement(*board, *moon);
    EXPECT_EQ(board->getFoundCount(), 1);
    EXPECT_EQ(played(), std::vector<std::string>{"combination_right"});
    // Again: no sound and no change.
    dragPlacement(*board, *moon, true);
    EXPECT_EQ(board->getFoundCount(), 1);
    EXPECT_TRUE(played().empty());
    // The forward reading wins when both readings are listed: the cells of "STAR" laid reversed
    // read "RATS" forwards.
    const WordPlacement* star = placementOf(*board, L"STAR");
    ASSERT_NE(star, nullptr);
    // The cells placed for "STAR" hold R, A, T, S from left to right. Both readings are listed, so
    // the entry recorded for this drag is "RATS", although the placement belongs to "STAR".
    dragPlacement(*board, *star);
    ASSERT_EQ(board->getFoundWords().size(), 2u);
    EXPECT_EQ(board->getFoundWords()[1].word, L"RATS");
}

// "SUN" accepted for "SUNRAY" on a field exactly as wide as the word, so the word fills its row:
// the flash takes the extended copy of a short selection when it stays in the field, else the
// selection itself.
TEST_F(WordSeekBoardTest, AShorterVariationFlashesTheWholeWordOrItsOwnCells) {
    // One drag and the flash expected from it. All four numbers are columns in the word's row, and
    // both ranges include their last column.
    struct Case {
        const char* name;
        const char* order;
        int from;
        int to;
        int firstFlashed;
        int lastFlashed;
    };
    // Six cells starting at column 0 and running right end at column 5, so the first case flashes
    // the whole row. Starting at column 2 and running left they would end at -3, so the second
    // flashes 0 to 2 only. In the third the row holds YARNUS, columns 3 to 5 read "SUN" backwards,
    // and the whole word still fits.
    const Case kCases[] = {
        {"forwards, dragged from its first letter", "directCharOrder", 0, 2, 0, 5},
        {"forwards, dragged back: the copy leaves the field", "directCharOrder", 2, 0, 0, 2},
        {"laid reversed, read backwards", "reversedCharOrder", 3, 5, 0, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BoardFile file;
        file.words = {"SUNRAY"};
        // Six columns for six letters force the word to start at column 0, so the column numbers
        // in the cases hold whichever row the generator picks.
        file.columns = 6;
        file.rows = 3;
        file.placing = std::string("verticalAllowed=\"1\" ") + c.order + "=\"1\"";
        std::string xml = boardXml(file);
        const std::string listed = "word=\"SUNRAY\"";
        // Adds the variations attribute to the generated Word element. The board is then built by
        // hand, because make() would write the unedited text over this file.
        xml.replace(xml.find(listed), listed.size(), listed + " variations=\"SUN\"");
        writeFile("ws_level.xml", xml);
        auto board = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
        board->loadLevel("ws_level.xml", kInterface, "minigame");
        const WordPlacement* word = placementOf(*board, L"SUNRAY");
        ASSERT_NE(word, nullptr);
        const int row = word->startRow;
        drag(*board, c.from, row, c.to, row);
        ASSERT_EQ(board->getFoundCount(), 1);
        // The found list holds the listed word, not the shorter variation that was dragged.
        EXPECT_EQ(board->getFoundWords()[0].word, L"SUNRAY");
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(column);
            // A flashing letter carries effectors. No update runs between the drag and this check,
            // so none can have expired.
            const bool flashed = !board->getDrawer()->letter(0, column, row)->mEffectors.empty();
            EXPECT_EQ(flashed, column >= c.firstFlashed && column <= c.lastFlashed);
        }
    }
}

// Only "A" as filler: page 0's filler spells page 1's "AA". It counts, and marks no placement.
TEST_F(WordSeekBoardTest, ALaterPagesWordSpelledByTheFillerCounts) {
    BoardFile file;
    // Words are dealt to the pages in turn: SUN to page 0, AA to page 1, MOON to page 0 again.
    // This leaves AA without a placement on the page being played.
    file.words = {"SUN", "AA", "MOON"};
    file.pages = 2;
    file.placing = R"(verticalAllowed="1" directCharOrder="1")";
    std::string xml = boardXml(file);
    const std::string filler = "chars=\"xyz\"";
    // With A as the only filler letter, each cell of page 0 outside the two placed words holds an
    // A.
    xml.replace(xml.find(filler), filler.size(), "chars=\"A\"");
    writeFile("ws_level.xml", xml);
    auto board = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
    board->loadLevel("ws_level.xml", kInterface, "minigame");
    ASSERT_EQ(board->getField()->wordsPerPage, (std::vector<int>{2, 1}));
    const WordPlacement& sun = *placementOf(*board, L"SUN");
    const WordPlacement& moon = *placementOf(*board, L"MOON");
    // Looks for a row with neither word in it. Two words lying along rows occupy at most two of
    // the six rows, so the loop stops at row 2 at the latest.
    int row = 0;
    while (row == sun.startRow || row == moon.startRow)
        ++row;
    drag(*board, 0, row, 1, row);
    EXPECT_EQ(board->getFoundCount(), 1);
    ASSERT_EQ(board->getFoundWords().size(), 1u);
    EXPECT_EQ(board->getFoundWords()[0].word, L"AA");
    for (const auto& page : board->getField()->pagePlacements)
        for (const auto& p : page)
            EXPECT_FALSE(p->found) << std::string(p->entry.word.begin(), p->entry.word.end());
    EXPECT_EQ(board->getField()->currentPage, 0);
}

TEST_F(WordSeekBoardTest, DragDirectionAndButtons) {
    auto board = make(BoardFile{});
    GameWordSeek::WordSeekSelection& s = *board->getSelection();
    // |dy| = |dx| moves along the column.
    board->MouseDown(cellX(2), cellY(2), 1);
    // Equal distances of 40 pixels both ways: the tie goes to the vertical, so the end cell is
    // column 2, row 3.
    board->MouseDrag(cellX(2) + 40, cellY(2) + 40);
    EXPECT_EQ(s.endColumn, 2);
    EXPECT_EQ(s.endRow, 3);
    // Now the horizontal distance is larger. The pointer is at x 200 + 81 = 281, which is 181
    // pixels into the field and so in column 4, and the end row goes back to the start row 2.
    board->MouseDrag(cellX(2) + 81, cellY(2) + 40);
    EXPECT_EQ(s.endColumn, 4);
    EXPECT_EQ(s.endRow, 2);
    // A right click while dragging leaves the selection running.
    board->MouseDown(cellX(0), cellY(0), -1);
    // The release of the other button must not end the drag either; the start column checked below
    // shows that the press did not restart it.
    board->MouseUp(cellX(0), cellY(0), -1);
    EXPECT_TRUE(s.isRunning());
    EXPECT_EQ(s.startColumn, 2);
    board->MouseUp(cellX(4), cellY(2), 1);
    EXPECT_FALSE(s.isRunning());
    // Outside the field no selection starts.
    board->MouseDown(99, cellY(0), 1);
    // The press was at x 99, one pixel left of the field's edge at 100.
    EXPECT_FALSE(s.isRunning());
    EXPECT_EQ(s.pixelRect(), Kit::Rect(0, 0, 0, 0));
}

TEST_F(WordSeekBoardTest, TwoPagesTheTabTurnsAtOnceAndTheLettersChangeOnceIdle) {
    BoardFile file;
    file.words = {"SUN", "MOON", "STAR"};
    file.pages = 2;
    auto board = make(file);
    // Three words over two pages are dealt out in turn, so SUN and STAR share page 0 and MOON is
    // alone on page 1.
    EXPECT_EQ(board->getField()->wordsPerPage, (std::vector<int>{2, 1}));
    EXPECT_EQ(board->getInfoTab()->pagesLine()->getText(), "Page 1/2");
    dragPlacement(*board, *placementOf(*board, L"SUN"));
    dragPlacement(*board, *placementOf(*board, L"STAR"));
    EXPECT_EQ(board->getInfoTab()->pagesLine()->getText(), "Page 2/2");
    EXPECT_EQ(board->getInfoTab()->wordsLeftLine()->getText(), "One word left!");
    // The information tab already shows the second page while the field stays on the first: the
    // tab follows the finds, the letters follow the drawer.
    EXPECT_EQ(board->getField()->currentPage, 0);
    // The page change runs through the drawer's states: 1 while the old page is still current, 2
    // once the field has moved to the new page, and 0 when it is over.
    ASSERT_TRUE(updateUntil(*board, [&] { return board->getDrawer()->pageChangeState() == 1; }));
    EXPECT_EQ(board->getField()->currentPage, 0);
    ASSERT_TRUE(updateUntil(*board, [&] { return board->getField()->currentPage == 1; }));
    EXPECT_EQ(board->getDrawer()->pageChangeState(), 2);
    ASSERT_TRUE(updateUntil(*board, [&] { return board->getDrawer()->pageChangeState() == 0; }));
    // Only the find that leaves no word on any page locks the board, so the second page can be
    // played.
    EXPECT_FALSE(board->isLocked());
    dragPlacement(*board, *placementOf(*board, L"MOON"));
    EXPECT_TRUE(board->isLocked());

    // The first of three pages shows "1/3" on the board.
    BoardFile three;
    three.words = {"SUN", "MOON", "STAR"};
    three.pages = 3;
    auto other = make(three);
    auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    other->drawBoard(&g);
    EXPECT_EQ(other->pageNumberText(), "1/3");
}

TEST_F(WordSeekBoardTest, SkipCountsEveryWordTurnsThePagesAndCompletes) {
    BoardFile file;
    file.pages = 2;
    auto board = make(file);
    board->skipPuzzle();
    // All three words count at once, including the one on the page not yet shown, and without a
    // separate sound for each.
    EXPECT_EQ(board->getFoundCount(), 3);
    EXPECT_EQ(played(), std::vector<std::string>{"skip_puzzle"});
    EXPECT_FALSE(board->isLocked()) << "the skip leaves the lock";
    EXPECT_FALSE(board->wasSkipped()) << "the level ends through the solved path";
    ASSERT_TRUE(updateUntil(*board, [&] { return board->completing(); }));
    EXPECT_EQ(board->getField()->currentPage, 1);
    // The skip marks the placements of the page it was pressed on; later pages are counted.
    for (const auto& p : board->getField()->pagePlacements[0])
        EXPECT_TRUE(p->found);
}

TEST_F(WordSeekBoardTest, TheHintLightsTheFirstUnfoundWordUntilAFind) {
    auto board = make(BoardFile{});
    GeneralHint* hint = board->getGeneralHint();
    ASSERT_NE(hint, nullptr);
    board->useHint("WordSeek");
    ASSERT_TRUE(hint->isShown());
    // This rectangle is in cells, while the spotlight works in pixels. A three-letter word at
    // column 2, row 1 gives x 100 + 80 - 3 = 177, y 100 + 40 - 1 = 139, width 3 * 40 + 6 = 126 and
    // height 46.
    const Kit::Rect cells = board->getField()->firstUnfoundCells();
    ASSERT_EQ(hint->rects.size(), 1u);
    EXPECT_EQ(hint->rects[0], Kit::Rect(100 + cells.mX * 40 - 3, 100 + cells.mY * 40 - 1,
                                        cells.mWidth * 40 + 6, cells.mHeight * 40 + 6));
    EXPECT_EQ(hint->spotOffsetX, 1);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), 1);
    // Asking for a hint also disarms the reminder, so its help does not come up afterwards.
    EXPECT_FALSE(board->isReminderArmed());
    // A find hides it.
    const WordPlacement& first = *board->getField()->pagePlacements[0][0];
    dragPlacement(*board, first);
    // The spotlight goes off within the find itself; no update is needed.
    EXPECT_FALSE(hint->isShown());
    // Once solved, no hint.
    board->skipPuzzle();
    ASSERT_TRUE(updateUntil(*board, [&] { return board->isSolved(); }));
    board->useHint("WordSeek");
    EXPECT_FALSE(hint->isShown());
}

TEST_F(WordSeekBoardTest, TheReminderFiresOnceAfterFiveSecondsOfPlayWithFewerThanTwoFinds) {
    const std::string story =
        R"(<Help><Sequence name="wordseek"/></Help><Tutorial><Sequence name="intro"/></Tutorial>)";
    auto board = make(BoardFile{}, story);
    // The role is what the fake writes at the start of its recorded calls, so the help can be told
    // apart from the intro tutorial of the same story file.
    if (auto* help = dynamic_cast<board_test::FakeTutorial*>(board->help())) help->role = "help";
    (void)takeCalls();
    // At 100 updates a second, 499 updates are 4.99 seconds: one short of the limit, so the next
    // update has to fire.
    for (int i = 0; i < 499; ++i)
        board->Update();
    EXPECT_TRUE(board->isReminderArmed());
    EXPECT_TRUE(takeCalls().empty());
    board->Update();
    EXPECT_FALSE(board->isReminderArmed());
    const std::vector<std::string> shown = takeCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("help", 0), 0u) << shown[0];
    for (int i = 0; i < 600; ++i)
        board->Update();
    EXPECT_TRUE(takeCalls().empty()) << "once only";

    // Presses that find nothing do not put it off: the player who keeps failing is the one it is
    // for. Only a button held when the five seconds are up holds it, until the release.
    auto trying = make(BoardFile{}, story);
    if (auto* help = dynamic_cast<board_test::FakeTutorial*>(trying->help())) help->role = "help";
    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    // The board joins the widget tree here because the held button is pressed and released through
    // the manager.
    tree.AddWidget(trying.get());
    (void)takeCalls();
    for (int i = 0; i < 400; ++i) {
        // Four failed drags, at updates 50, 150, 250 and 350. They bypass the manager, and the
        // shortest listed word has three letters.
        if (i % 100 == 50) drag(*trying, 0, 0, 0, 1); // two letters: no word
        trying->Update();
    }
    tree.MouseDown(cellX(0), cellY(0), 1); // a drag under way when the five seconds run out
    // 400 updates have passed already, so these 300 run well beyond the 500 at which the reminder
    // would fire.
    for (int i = 0; i < 300; ++i)
        trying->Update();
    EXPECT_TRUE(trying->isReminderArmed());
    EXPECT_TRUE(takeCalls().empty()) << "the help came up under a held button";
    tree.MouseUp(cellX(0), cellY(1), 1);
    trying->Update();
    EXPECT_FALSE(trying->isReminderArmed());
    EXPECT_EQ(takeCalls().size(), 1u);
    // The tree was given a plain pointer, so the board is taken out before its owner destroys it.
    tree.RemoveWidget(trying.get());

    auto quick = make(BoardFile{}, story);
    dragPlacement(*quick, *placementOf(*quick, L"SUN"));
    dragPlacement(*quick, *placementOf(*quick, L"MOON"));
    for (int i = 0; i < 600; ++i)
        quick->Update();
    // Two finds hold the countdown: after 600 updates, more than the full five seconds, the
    // reminder is still armed and has ticks left.
    EXPECT_TRUE(quick->isReminderArmed());
    EXPECT_GT(quick->reminderTicksLeft(), 0);
}

TEST_F(WordSeekBoardTest, TheClueOpensBesideTheBoardAndItsCloseCompletesTheLevel) {
    const std::string story = R"(<Clue text="TB_WORDSEEK_CLUE" image="interface/clues/sample_clue.png"/>)";
    for (const char* kind : {"minigame", "ispy"}) {
        SCOPED_TRACE(kind);
        auto board = make(BoardFile{}, story);
        // Set after loading, so the panel position checked below depends on the kind in force when
        // the dialog opens.
        board->kind = kind;
        ASSERT_NE(board->clue(), nullptr);
        // The clue dialog is shown through the application's widget manager, so the board has to
        // be in it as well.
        mApp->GetWidgetManager()->AddWidget(board.get());
        board->skipPuzzle();
        (void)played();
        ASSERT_TRUE(updateUntil(*board, [&] { return board->getPhase() == "end"; }));
        EXPECT_EQ(board->clue()->panelPosition(), Kit::Point(std::string(kind) == "ispy" ? 281 : 242, 100));
        EXPECT_EQ(board->pauseCount(), 1);
        EXPECT_EQ(board->clue()->mWidgetManager, mApp->GetWidgetManager());
        EXPECT_EQ(played(), std::vector<std::string>{"clue_found"});
        // The open dialog pauses the board and holds completion back.
        EXPECT_FALSE(board->completing());
        board->clue()->ButtonDepress(0);
        // Only the dialog is updated here, not the board, until it has left the widget manager.
        // The completion found afterwards therefore comes from the dialog's closing and not from a
        // board update.
        for (int i = 0; i < 200 && board->clue()->mWidgetManager != nullptr; ++i)
            board->clue()->Update();
        EXPECT_EQ(board->clue()->mWidgetManager, nullptr);
        EXPECT_EQ(board->pauseCount(), 0);
        EXPECT_TRUE(board->completing());
        mApp->GetWidgetManager()->RemoveWidget(board.get());
    }
}

TEST_F(WordSeekBoardTest, EndPicturesFollowTheFinishAndClicksWalkThem) {
    BoardFile file;
    file.extra =
        R"(<EndPics color="000000FF" anim_time="0.1"><picture path="minigames/wordseek/word_0_found.png" x="0" y="0"/><picture path="minigames/wordseek/word_1_found.png" x="0" y="0"/></EndPics>)";
    auto board = make(file);
    board->skipPuzzle();
    ASSERT_TRUE(updateUntil(*board, [&] { return board->completing(); }));
    board->finishLevel();
    EXPECT_EQ(board->getEndPictures()->currentIndex(), 0);
    // Twenty updates are 0.2 seconds, enough for the 0.1-second animation to end before the next
    // click.
    updates(*board, 20);
    board->MouseDown(500, 300, 1);
    updates(*board, 20);
    EXPECT_EQ(board->getEndPictures()->currentIndex(), 1);
    EXPECT_FALSE(board->getEndPictures()->isFinished());
    // A click on the last picture has no next one to show and finishes the sequence at once,
    // without an update.
    board->MouseDown(500, 300, 1);
    EXPECT_TRUE(board->getEndPictures()->isFinished());
}

TEST_F(WordSeekBoardTest, ABoardFileThatDoesNotLoadEndsByTheOrdinaryPath) {
    auto board = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
    board->loadLevel("missing_level.xml", kInterface, "minigame");
    EXPECT_EQ(board->getField(), nullptr);
    EXPECT_TRUE(board->isReminderArmed());
    // With no field there is nothing to select, light or draw. Each input call, the hint and the
    // drawing have to get through that state.
    board->MouseDown(200, 200, 1);
    board->MouseDrag(260, 200);
    board->MouseUp(260, 200, 1);
    board->MouseMove(200, 200);
    board->useHint("WordSeek");
    auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    board->drawBoard(&g);
    // A board without a field counts as solved, so the next update starts completion and the
    // player is not left on an empty board.
    EXPECT_TRUE(board->isSolved());
    board->Update();
    EXPECT_TRUE(board->completing());
}

// The fixture's tutorial (sequence 0 of two groups, a mirrored "InGameplayFrame", sequence 2)
// on the board that is the application's current board, ticked through the widget manager.
TEST_F(WordSeekBoardTest, TheTutorialPointsAtTheFirstWordAndTheFirstFindStartsItsLastSequence) {
    // copy_file() without options fails when the target exists, so the name has to be free in the
    // working directory.
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/word_seek/tutorial_words.xml",
                               "ws_tutorial.xml");
    auto made = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
    made->loadLevel("ws_tutorial.xml", kInterface, "minigame");
    made->Resize(0, 0, 1024, 768);
    // Ownership passes to the application further down. The object itself does not move, so this
    // reference and the tutorial pointer stay valid.
    ProbeBoard& board = *made;
    TutorialSequence* tutorial = board.getOwnTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->sequenceCount(), 3);
    EXPECT_TRUE(board.isTutorialMirrored());

    // The field is generated, and the frames point at the right end of page 0's first word.
    ASSERT_NE(board.getField(), nullptr);
    ASSERT_FALSE(board.getField()->pagePlacements[0].empty());
    const WordPlacement& word = *board.getField()->pagePlacements[0][0];
    ASSERT_EQ(word.startRow, word.endRow) << "the fixture lays its words along rows";
    // The smaller column is the left end whichever way the word was laid.
    const int left = std::min(word.startColumn, word.endColumn);
    // The same margins as the hint's spotlight: 3 pixels left, 1 up, and 6 added to each
    // dimension.
    const Kit::Rect spot(100 + left * 40 - 3, 100 + word.startRow * 40 - 1,
                         (std::abs(word.endColumn - word.startColumn) + 1) * 40 + 6, 40 + 6);
    // The middle of the spot's right edge. For a three-letter word at column 2, row 1 the spot is
    // (177, 139, 126, 46) and the anchor (303, 162).
    const Kit::Point anchor(spot.mX + spot.mWidth, spot.mY + spot.mHeight / 2);
    const auto firstFrameAt = [&](int sequence, int group) {
        const ToolTipFrameDesc& f =
            *tutorial->groups(sequence)[static_cast<std::size_t>(group)]->frames.front();
        return Kit::Point(f.x, f.y);
    };
    // Only the last group of sequence 0 and the frame of sequence 1 are moved to the generated
    // word.
    EXPECT_EQ(firstFrameAt(1, 0), anchor);
    EXPECT_EQ(firstFrameAt(0, 1), anchor);
    EXPECT_EQ(tutorial->groups(0)[1]->spot, spot);
    EXPECT_EQ(firstFrameAt(0, 0), Kit::Point(590, 150)) << "earlier groups keep their own";
    EXPECT_EQ(tutorial->groups(0)[0]->spot, Kit::Rect(600, 0, 100, 300));

    // Sequence 0 starts with the gameplay; the letters wait for it.
    mApp->setCurrentWidget(std::move(made));
    const auto tick = [&](int n) {
        for (int i = 0; i < n; ++i)
            mApp->GetWidgetManager()->UpdateFrame();
    };
    tick(1);
    ASSERT_TRUE(tutorial->isRunning());
    EXPECT_EQ(tutorial->currentSequence(), 0);
    // Text still being typed is finished first, then the shadow is clicked just inside the word's
    // spot and given 60 ticks to react. The limit of 20 rounds makes a stuck tutorial fail the
    // check that follows instead of hanging.
    const auto clickThrough = [&] {
        for (int i = 0; i < 20 && tutorial->isRunning(); ++i) {
            if (tutorial->holder().isTyping()) tutorial->holder().finishTyping();
            tutorial->shadow()->MouseDown(spot.mX + 1, spot.mY + 1, 0, 1);
            tick(60);
        }
    };
    clickThrough();
    ASSERT_FALSE(tutorial->isRunning());
    // Its end leaves the word's frame beside the word, without spotlight or owner.
    ASSERT_EQ(tutorial->frameCount(), 1);
    EXPECT_EQ(tutorial->holder().tips().back().anchorX, anchor.mX);
    EXPECT_EQ(tutorial->holder().tips().back().arrowSide, "right");
    // Without a parent the shadow is out of the widget tree and no longer covers the board.
    EXPECT_EQ(tutorial->shadow()->mParent, nullptr);
    tick(100);
    EXPECT_EQ(tutorial->frameCount(), 1) << "it stays until the first find";

    // The first find hides it and starts sequence 2; the second find does not start it again.
    dragPlacement(board, word);
    EXPECT_EQ(board.getFoundCount(), 1);
    EXPECT_TRUE(tutorial->isRunning());
    EXPECT_EQ(tutorial->currentSequence(), 2);
    // The hanging tip is gone at once, and the new sequence's own frame appears only after some
    // ticks.
    EXPECT_EQ(tutorial->frameCount(), 0);
    tick(150);
    EXPECT_EQ(tutorial->frameCount(), 1);
    // The 150 ticks are longer than the flash, so a drawer that is still busy shows that its time
    // stood still.
    EXPECT_FALSE(board.getDrawer()->isIdle()) << "the 1 s flash waits for the tutorial";
    clickThrough();
    EXPECT_FALSE(tutorial->isRunning());
    dragPlacement(board, *board.getField()->pagePlacements[0][1]);
    EXPECT_EQ(board.getFoundCount(), 2);
    EXPECT_FALSE(tutorial->isRunning());
}

// A hanging tip set above its word ("vertical") stands below a word of the field's upper half:
// above it, the tip would be held inside the screen's bounds and pushed over the word's row.
TEST_F(WordSeekBoardTest, TheHangingTipStandsOnTheSideOfItsWordTowardsTheFieldsMiddle) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/word_seek/tutorial_words.xml");
    // Stream buffer iterators copy the file with its white space intact. The extra parentheses
    // around the first argument keep the line from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing "/>" is part of the search text, so only a tag that ends in exactly these
    // attributes is replaced.
    const std::string plain = R"(text="TB_WORDSEEK_HELP" mirrored="1"/>)";
    const std::size_t at = text.find(plain);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, plain.size(), R"(text="TB_WORDSEEK_HELP" vertical="1"/>)");
    for (const int row : {0, 5}) {
        SCOPED_TRACE(row);
        {
            // The inner block closes the stream, and so writes the file out, before the board
            // loads it. Truncating replaces the previous round's file.
            std::ofstream out("ws_vertical.xml", std::ios::trunc);
            out << text;
        }
        auto board = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
        board->loadLevel("ws_vertical.xml", kInterface, "minigame");
        ASSERT_NE(board->getField(), nullptr);
        TutorialSequence* tutorial = board->getOwnTutorial();
        ASSERT_NE(tutorial, nullptr);
        // The tip laid out again for a word on that row, as the board lays it out.
        board->getField()->tutorialRow = row;
        // Reads the row just set, so the assignment has to come first. It rewrites the frames
        // already loaded.
        board->pointTutorialAtWord();
        const ToolTipFrameDesc& tip = *tutorial->groups(1)[0]->frames.front();
        const Kit::Rect& area = board->getField()->area;
        EXPECT_TRUE(tip.vertical);
        // Mirrored means hanging below the word. For a field at y 100 and 240 high the middle is
        // 220: a tip at y 150 has to be mirrored, one at y 300 must not be.
        EXPECT_EQ(tip.mirrored, tip.y < area.mY + area.mHeight / 2)
            << "tip at y " << tip.y << " over a field from " << area.mY << " to " << area.mY + area.mHeight;
    }
}

// A profile that turned tips off never sees the board's tutorial.
TEST_F(WordSeekBoardTest, TheTutorialDoesNotStartWhenTipsAreOff) {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/word_seek/tutorial_words.xml",
                               "ws_tutorial.xml");
    // Set before the board exists, so the setting is in force at every point where the tutorial
    // might start.
    mApp->profiles->getActive()->disableTips = true;
    auto made = std::make_unique<ProbeBoard>(mApp.get(), std::string(), std::string());
    made->loadLevel("ws_tutorial.xml", kInterface, "minigame");
    TutorialSequence* tutorial = made->getOwnTutorial();
    // The tutorial is still loaded with the board; only its start is held back.
    ASSERT_NE(tutorial, nullptr);
    mApp->setCurrentWidget(std::move(made));
    // One frame is enough for the check, since the same single tick starts the tutorial when tips
    // are on.
    mApp->GetWidgetManager()->UpdateFrame();
    EXPECT_FALSE(tutorial->isRunning());
    EXPECT_EQ(tutorial->frameCount(), 0);
}

} // namespace
