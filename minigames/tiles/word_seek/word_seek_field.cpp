/*
 * Builds the letter grids of a word search and answers questions about them, such as which cell
 * lies under a point or which word is still unfound. The constructor only checks the sizes;
 * generate() trims the word list, fills the grids with random letters, deals the words to the
 * pages and writes them over the filler. The word list and the alphabet are references to the
 * caller's objects, so changes made here show there and both must outlive the field. The queries
 * about found words depend on currentPage, which this class does not change itself.
 */
#include "minigames/tiles/word_seek/word_seek_field.h"

#include "base/data_number.h"
#include "base/string_utils.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "minigames/tiles/common/segment_placer.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"

#include <algorithm>
#include <cmath>

namespace GameWordSeek {

namespace {

// Held to [0, count − 1] in floating point (a cell of size 0 gives infinities or NaN).
int cellIndex(float offset, float cellSize, int count) {
    if (count <= 0) return 0;
    const float index = offset / cellSize;
    if (std::isnan(index)) return 0;
    // Clamping comes before the cast because converting an out-of-range float to int is undefined.
    // Offset 130 in cells of 50 gives 2.6 and so 2; offset -20 gives -0.4 and is held to 0.
    return static_cast<int>(std::clamp(index, 0.0f, static_cast<float>(count - 1)));
}

} // namespace

bool WordEntry::matches(const std::wstring& text) const {
    return text == word || std::find(variations.begin(), variations.end(), text) != variations.end();
}

WordSeekField::WordSeekField(int fieldColumns, int fieldRows, int pageCount, const Kit::Rect& fieldArea,
                             const std::string& font, std::wstring& alphabet,
                             std::vector<WordEntry>& wordList, const std::string& file)
    : columns(fieldColumns), rows(fieldRows), pages(pageCount), area(fieldArea), fontName(font),
      sourceFile(file), randomChars(alphabet), words(wordList) {
    // One bad side clears both: 10 by 70 becomes 0 by 0. The message names the columns when both
    // are out of range.
    if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide) {
        logProblem("field side of " + std::to_string(columns < 1 || columns > kMaxSide ? columns : rows) +
                   " cells outside 1..64: the field has no cells");
        columns = 0;
        rows = 0;
    }
    if (pages < 1 || pages > kMaxPages) {
        logProblem("page count " + std::to_string(pages) + " outside 1..32, held to it");
        pages = std::clamp(pages, 1, kMaxPages);
    }
    pagePlacements.resize(static_cast<std::size_t>(pages));
}

WordSeekField::~WordSeekField() = default;

void WordSeekField::logProblem(const std::string& what) const {
    Kit::LogDataProblem("word seek file \"" + sourceFile + "\": " + what);
}

float WordSeekField::cellWidth() const {
    return columns > 0 ? static_cast<float>(area.mWidth) / static_cast<float>(columns) : 0.0f;
}
float WordSeekField::cellHeight() const {
    return rows > 0 ? static_cast<float>(area.mHeight) / static_cast<float>(rows) : 0.0f;
}

// The list is cut to its first 256 entries before the other tests, so short or clashing words use
// up that limit too. Of two clashing words the earlier one stays.
void WordSeekField::dropUnusableWords() {
    if (static_cast<int>(words.size()) > kMaxWords) {
        logProblem("more than " + std::to_string(kMaxWords) + " words: the rest dropped");
        words.resize(kMaxWords);
    }
    std::vector<WordEntry> kept;
    for (const WordEntry& entry : words) {
        if (entry.word.size() < 2) {
            logProblem("word of fewer than 2 letters dropped: \"" + Kit::WideToUtf8(entry.word) + "\"");
            continue;
        }
        // Checked both ways, since the variation may stand on either side: COLOUR is dropped after
        // an entry COLOR that has it as a variation, and the reverse. Two entries that share only
        // a variation both stay.
        const bool clash = std::any_of(kept.begin(), kept.end(), [&](const WordEntry& earlier) {
            return earlier.matches(entry.word) || entry.matches(earlier.word);
        });
        if (clash) {
            logProblem("word that an earlier entry matches dropped: \"" + Kit::WideToUtf8(entry.word) + "\"");
            continue;
        }
        kept.push_back(entry);
    }
    words = std::move(kept);
}

void WordSeekField::generate() {
    dropUnusableWords();
    // Runs after the trimming, so only kept words supply letters. Repeats are kept and come up
    // more often: BEE and TEA give BEETEA, half of it E. The result must not be empty, as its size
    // is the divisor for the filler letters below.
    if (randomChars.empty()) {
        for (const WordEntry& entry : words)
            randomChars += entry.word;
        if (randomChars.empty()) randomChars = L" ";
        logProblem("empty filler alphabet: the words' " + std::to_string(randomChars.size()) +
                   " letters used");
    }
    grids.assign(static_cast<std::size_t>(pages), im::Array2d<std::wstring>());
    wordsPerPage.clear();
    for (im::Array2d<std::wstring>& grid : grids) {
        grid.resize(rows, columns);
        wordsPerPage.push_back(0);
        for (std::vector<std::wstring>& row : grid.data)
            for (std::wstring& cell : row)
                cell.assign(1, randomChars[static_cast<std::size_t>(platform::Rand()) % randomChars.size()]);
    }
    // Five words on two pages put words 0, 2 and 4 on page 0 and words 1 and 3 on page 1. With
    // fewer words than pages the last pages get none.
    std::vector<std::vector<WordEntry>> dealt(static_cast<std::size_t>(pages));
    for (std::size_t i = 0; i < words.size(); ++i)
        dealt[i % static_cast<std::size_t>(pages)].push_back(words[i]);
    for (std::vector<WordEntry>& pageWords : dealt)
        std::stable_sort(pageWords.begin(), pageWords.end(), [](const WordEntry& a, const WordEntry& b) {
            return a.word.size() > b.word.size();
        });
    std::vector<WordEntry> unplaced;
    for (int p = 0; p < pages; ++p)
        placePage(p, dealt[static_cast<std::size_t>(p)], unplaced);
    for (const WordEntry& entry : unplaced) {
        logProblem("word that does not fit the field dropped: \"" + Kit::WideToUtf8(entry.word) + "\"");
        // The search cannot miss: the entry is a copy of one in the list, and no two kept entries
        // have the same word, so exactly that one goes.
        words.erase(std::find(words.begin(), words.end(), entry));
    }
    // Page 0's first placement is its longest word that fitted. With no placement there, the
    // tutorial values are left as they were.
    if (!pagePlacements.empty() && !pagePlacements[0].empty()) {
        const WordPlacement& first = *pagePlacements[0][0];
        tutorialColumn = first.startColumn;
        tutorialRow = first.startRow;
        tutorialEndColumn = first.endColumn;
    }
    if (BaseApp* app = boards::gameApp(); app != nullptr) font = app->createFontCopy(fontName);
}

void WordSeekField::placePage(int page, std::vector<WordEntry>& pageWords, std::vector<WordEntry>& unplaced) {
    std::vector<int> lengths;
    for (const WordEntry& entry : pageWords)
        lengths.push_back(static_cast<int>(entry.word.size()));
    SegmentPlacer placer;
    const std::vector<std::size_t> failed =
        placer.placeSegments(columns, rows, shuffleCount, directionFlags, lengths);
    // Flags 0 or 1 leave only order 1 and flag 2 only order 2; with 3 each word draws one of the
    // two.
    std::vector<int> orders;
    if (orderFlags & 1) orders.push_back(1);
    if (orderFlags & 2) orders.push_back(2);
    if (orders.empty()) orders.push_back(1);
    im::Array2d<std::wstring>& grid = grids[static_cast<std::size_t>(page)];
    for (std::size_t m = 0; m < pageWords.size(); ++m) {
        const WordEntry& entry = pageWords[m];
        // The loop below indexes the word by cell, so a segment whose cell count differs from the
        // word's length counts as a failure. generate() later takes these words off the list.
        if (std::find(failed.begin(), failed.end(), m) != failed.end() || m >= placer.placements.size() ||
            placer.placements[m].cells.size() != entry.word.size()) {
            unplaced.push_back(entry);
            continue;
        }
        const int order = orders[static_cast<std::size_t>(platform::Rand()) % orders.size()];
        const Segment& segment = placer.placements[m];
        const std::size_t n = segment.cells.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Kit::TPoint<int>& cell = segment.cells[k];
            // For CAT in order 2 the cells get T, A, C: k = 0 reads letter 3 - 1 - 0 = 2.
            const wchar_t letter = order == 1 ? entry.word[k] : entry.word[n - 1 - k];
            grid.data[static_cast<std::size_t>(cell.mX)][static_cast<std::size_t>(cell.mY)].assign(1, letter);
        }
        // Start and end are those of the segment, not of the word: a word written backwards has
        // its last letter in the start cell.
        auto placement = std::make_unique<WordPlacement>();
        placement->startColumn = segment.cells.front().mY;
        placement->startRow = segment.cells.front().mX;
        placement->endColumn = segment.cells.back().mY;
        placement->endRow = segment.cells.back().mX;
        placement->entry = entry;
        pagePlacements[static_cast<std::size_t>(page)].push_back(std::move(placement));
        wordsPerPage[static_cast<std::size_t>(page)] += 1;
    }
}

// With the area at 100 and columns 50 wide, x = 349 gives 249 / 50 = 4.98 and so column 4.
int WordSeekField::columnAt(int x) const {
    return cellIndex(static_cast<float>(static_cast<double>(x) - area.mX), cellWidth(), columns);
}

int WordSeekField::rowAt(int y) const {
    return cellIndex(static_cast<float>(static_cast<double>(y) - area.mY), cellHeight(), rows);
}

// foundCount must be the total since the first page, not a count for one page. With 4 and 3 words
// and currentPage 1, 6 is not enough and 7 is.
bool WordSeekField::allFoundUpToPage(int foundCount) const {
    int sum = 0;
    for (int p = 0; p <= currentPage && p < static_cast<int>(wordsPerPage.size()); ++p)
        sum += wordsPerPage[static_cast<std::size_t>(p)];
    return foundCount >= sum;
}

Kit::Rect WordSeekField::firstUnfoundCells() const {
    if (currentPage < 0 || currentPage >= static_cast<int>(pagePlacements.size()))
        return Kit::Rect(0, 0, 0, 0);
    // Placements are tried longest word first. Both ends belong to the word, hence the + 1:
    // columns 2 to 6 on row 3 give (2, 3, 5, 1).
    for (const auto& placement : pagePlacements[static_cast<std::size_t>(currentPage)])
        if (!placement->found)
            return Kit::Rect(placement->startColumn, placement->startRow,
                             placement->endColumn - placement->startColumn + 1,
                             placement->endRow - placement->startRow + 1);
    return Kit::Rect(0, 0, 0, 0);
}

// One text can mark several placements, as two entries may share a variation. Matching words on
// other pages stay unfound.
void WordSeekField::markFound(const std::wstring& word) {
    if (currentPage < 0 || currentPage >= static_cast<int>(pagePlacements.size())) return;
    for (auto& placement : pagePlacements[static_cast<std::size_t>(currentPage)])
        if (!placement->found && placement->entry.matches(word)) placement->found = true;
}

std::wstring WordSeekField::letterAt(int page, int column, int row) const {
    if (page < 0 || page >= static_cast<int>(grids.size())) return {};
    const im::Array2d<std::wstring>& grid = grids[static_cast<std::size_t>(page)];
    if (row < 0 || row >= static_cast<int>(grid.data.size())) return {};
    const std::vector<std::wstring>& line = grid.data[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(line.size())) return {};
    return line[static_cast<std::size_t>(column)];
}

} // namespace GameWordSeek
