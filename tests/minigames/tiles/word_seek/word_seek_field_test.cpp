// The letter field: dealing words to pages, the placer's directions and the reading orders, the
// geometry queries, finding, the filler, and the limits that keep a board file from breaking the
// generation.

#include "minigames/tiles/word_seek/word_seek_field.h"

#include "platform/crt_random.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using GameWordSeek::WordEntry;
using GameWordSeek::WordPlacement;
using GameWordSeek::WordSeekField;

std::vector<WordEntry> entries(const std::vector<std::wstring>& texts) {
    std::vector<WordEntry> list;
    for (const std::wstring& text : texts)
        list.push_back(WordEntry{text, {}});
    return list;
}

// The letters a placement covers, from its start cell to its end cell.
std::wstring spelled(const WordSeekField& field, int page, const WordPlacement& p) {
    std::wstring text;
    for (int row = p.startRow; row <= p.endRow; ++row)
        for (int column = p.startColumn; column <= p.endColumn; ++column)
            text += field.letterAt(page, column, row);
    return text;
}

std::wstring reversed(const std::wstring& text) {
    return std::wstring(text.rbegin(), text.rend());
}

class WordSeekFieldTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        platform::SRand(7);
    }
    std::unique_ptr<WordSeekField> make(int columns, int rows, int pages, int directions = 3,
                                        int orders = 1) {
        auto field = std::make_unique<WordSeekField>(
            columns, rows, pages, Kit::Rect(100, 50, columns * 40, rows * 30), "default", alphabet, words);
        field->directionFlags = directions;
        field->orderFlags = orders;
        return field;
    }

    std::wstring alphabet = L"abc";
    std::vector<WordEntry> words;
};

TEST_F(WordSeekFieldTest, WordsAreDealtRoundThePagesLongestFirst) {
    words = entries({L"ALPHA", L"BETA", L"GAMMAS", L"DELTA", L"EPSILONS"});
    auto field = make(10, 8, 2);
    field->generate();
    ASSERT_EQ(field->wordsPerPage, (std::vector<int>{3, 2}));
    std::vector<std::wstring> page0;
    for (const auto& p : field->pagePlacements[0])
        page0.push_back(p->entry.word);
    EXPECT_EQ(page0, (std::vector<std::wstring>{L"EPSILONS", L"GAMMAS", L"ALPHA"}));
    std::vector<std::wstring> page1;
    for (const auto& p : field->pagePlacements[1])
        page1.push_back(p->entry.word);
    EXPECT_EQ(page1, (std::vector<std::wstring>{L"DELTA", L"BETA"}));
    for (int page = 0; page < 2; ++page)
        for (const auto& p : field->pagePlacements[static_cast<std::size_t>(page)])
            EXPECT_EQ(spelled(*field, page, *p), p->entry.word);
    EXPECT_EQ(field->totalWords(), 5);
    EXPECT_FALSE(field->allFoundUpToPage(2));
    EXPECT_TRUE(field->allFoundUpToPage(3));

    // A page that gets no word counts as done at once.
    words = entries({L"ONE", L"TWO"});
    auto sparse = make(6, 6, 3);
    sparse->generate();
    EXPECT_EQ(sparse->wordsPerPage, (std::vector<int>{1, 1, 0}));
    sparse->currentPage = 2;
    EXPECT_TRUE(sparse->allFoundUpToPage(2));
}

TEST_F(WordSeekFieldTest, DirectionsAndReadingOrders) {
    struct Case {
        const char* name;
        int directions;
        int orders;
        bool downAColumn;
        bool reversedOrder;
    };
    // "horizontalAllowed" (bit 0) lays words down a column, "verticalAllowed" (bit 1) along a row.
    const Case cases[] = {
        {"horizontalAllowed only", 1, 1, true, false},
        {"verticalAllowed only", 2, 1, false, false},
        {"reversedCharOrder only", 3, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        words = entries({L"KITE", L"LAMP", L"MOON", L"NEST"});
        auto field = make(8, 8, 1, c.directions, c.orders);
        field->generate();
        ASSERT_EQ(field->pagePlacements[0].size(), 4u);
        for (const auto& p : field->pagePlacements[0]) {
            const int length = static_cast<int>(p->entry.word.size());
            if (c.directions != 3) {
                if (c.downAColumn) {
                    EXPECT_EQ(p->startColumn, p->endColumn);
                    EXPECT_EQ(p->endRow - p->startRow + 1, length);
                } else {
                    EXPECT_EQ(p->startRow, p->endRow);
                    EXPECT_EQ(p->endColumn - p->startColumn + 1, length);
                }
            }
            EXPECT_EQ(spelled(*field, 0, *p), c.reversedOrder ? reversed(p->entry.word) : p->entry.word);
        }
    }
}

TEST_F(WordSeekFieldTest, GeometryFindingAndFiller) {
    words = entries({L"ROSE", L"IRIS"});
    words[0].variations.push_back(L"ROSA");
    auto field = make(10, 8, 1);
    field->generate();
    // Cells of 40 × 30 at (100, 50).
    EXPECT_EQ(field->columnAt(-500), 0);
    EXPECT_EQ(field->columnAt(99), 0);
    EXPECT_EQ(field->columnAt(141), 1);
    EXPECT_EQ(field->columnAt(5000), 9);
    EXPECT_EQ(field->rowAt(79), 0);
    EXPECT_EQ(field->rowAt(80), 1);
    EXPECT_EQ(field->rowAt(5000), 7);

    const WordPlacement& rose = *field->pagePlacements[0][0];
    EXPECT_EQ(field->firstUnfoundCells(),
              Kit::Rect(rose.startColumn, rose.startRow, rose.endColumn - rose.startColumn + 1,
                        rose.endRow - rose.startRow + 1));
    // A variation marks its word's placement; the next unfound word is then the first.
    field->markFound(L"ROSA");
    EXPECT_TRUE(rose.found);
    const WordPlacement& iris = *field->pagePlacements[0][1];
    EXPECT_EQ(field->firstUnfoundCells().mX, iris.startColumn);
    field->markFound(L"IRIS");
    EXPECT_EQ(field->firstUnfoundCells(), Kit::Rect(0, 0, 0, 0));

    // Outside the words every cell holds a filler letter.
    std::set<std::pair<int, int>> wordCells;
    for (const auto& p : field->pagePlacements[0])
        for (int row = p->startRow; row <= p->endRow; ++row)
            for (int column = p->startColumn; column <= p->endColumn; ++column)
                wordCells.insert({column, row});
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 10; ++column) {
            if (wordCells.count({column, row}) != 0) continue;
            const std::wstring letter = field->letterAt(0, column, row);
            ASSERT_EQ(letter.size(), 1u);
            EXPECT_NE(alphabet.find(letter), std::wstring::npos);
        }
}

TEST_F(WordSeekFieldTest, BoardFileLimitsKeepTheGenerationSafeAndEveryWordFindable) {
    // No pages, no alphabet: one page, the words' own letters as filler.
    alphabet.clear();
    words = entries({L"AB", L"CD"});
    auto noPages = make(4, 4, 0);
    noPages->generate();
    EXPECT_EQ(noPages->pages, 1);
    EXPECT_EQ(noPages->wordsPerPage, (std::vector<int>{2}));
    EXPECT_EQ(alphabet, L"ABCD");

    // No words and no alphabet: a single space.
    alphabet.clear();
    words.clear();
    make(3, 3, 1)->generate();
    EXPECT_EQ(alphabet, L" ");

    // A field without cells: every word is dropped, queries stay in range.
    alphabet = L"xyz";
    words = entries({L"SUN", L"SKY"});
    auto empty = make(0, 5, 1);
    empty->generate();
    EXPECT_FALSE(empty->hasCells());
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(empty->columnAt(500), 0);
    EXPECT_EQ(empty->rowAt(-5), 0);
    EXPECT_EQ(empty->firstUnfoundCells(), Kit::Rect(0, 0, 0, 0));

    // Short words, a word an earlier entry matches, and a word that cannot fit are dropped; the
    // rest keep their order.
    words = entries({L"A", L"TREE", L"TOOLONGWORD", L"TREE", L"OAK", L"PINE"});
    words[4].variations.push_back(L"PINE");
    auto field = make(5, 5, 1);
    field->generate();
    std::vector<std::wstring> kept;
    for (const WordEntry& entry : words)
        kept.push_back(entry.word);
    EXPECT_EQ(kept, (std::vector<std::wstring>{L"TREE", L"OAK"}));
    EXPECT_EQ(field->wordsPerPage, (std::vector<int>{2}));
    EXPECT_EQ(field->totalWords(), 2);

    // The sizes are bounded before anything is allocated.
    words.clear();
    auto huge = make(100000, 100000, 100000);
    EXPECT_FALSE(huge->hasCells());
    EXPECT_EQ(huge->pages, WordSeekField::kMaxPages);
}

} // namespace

// What the field refuses from its board file (a side outside 1..64, a page count outside
// 1..32, a word that does not fit) leaves one line each that names the file.
TEST_F(WordSeekFieldTest, RefusalsNameTheBoardFile) {
    const std::string file = "minigames/wordseek/broken.xml";
    {
        data_test::DataLogCapture log;
        WordSeekField field(-10, 5, 1, Kit::Rect(0, 0, 100, 100), "default", alphabet, words, file);
        EXPECT_EQ(field.columns, 0);
        EXPECT_TRUE(log.OneLineWith({"field side of -10 cells outside 1..64", file}))
            << testing::PrintToString(log.Lines());
    }
    {
        data_test::DataLogCapture log;
        WordSeekField field(5, 5, 40, Kit::Rect(0, 0, 100, 100), "default", alphabet, words, file);
        EXPECT_EQ(field.pages, WordSeekField::kMaxPages);
        EXPECT_TRUE(log.OneLineWith({"page count 40", file})) << testing::PrintToString(log.Lines());
    }
    {
        words = entries({L"TOOLONGWORD", L"FIT"});
        WordSeekField field(4, 4, 1, Kit::Rect(0, 0, 160, 120), "default", alphabet, words, file);
        data_test::DataLogCapture log;
        field.generate();
        // (The font's own line aside: the test has no font "default".)
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0], "word seek file \"" + file +
                                      "\": word that does not fit the field dropped: \"TOOLONGWORD\"");
        EXPECT_EQ(words.size(), 1u);
    }
}
