#pragma once

// GameWordSeek::WordSeekField: the letters of every page of a word seek, where each listed word
// lies, how many words each page has and which are found. generate() builds it all once when the
// board loads: filler letters from the alphabet, word i dealt to page i mod pages, each page's
// words (longest first) laid by the shared SegmentPlacer and written forwards or backwards.
//
// The placer is called with the field's columns as its rows and its rows as its columns, so a
// placed cell (x, y) is letter row x, column y: "horizontalAllowed" (direction bit 0) lays words
// down a column and "verticalAllowed" (bit 1) along a row.
//
// Data limits, so a board file cannot hang or break the generation (each leaves one log line):
// pages below 1 count as 1 and above kMaxPages as kMaxPages; columns or rows outside 1..kMaxSide
// give a field without cells; an empty alphabet is replaced by the letters of the listed words
// (a single space when there are none); words of fewer than 2 letters, a word that another,
// earlier entry matches (or that matches an earlier entry's word), words past kMaxWords and words
// the placer cannot fit are dropped from the board's word list, so every listed word can be found.
//
// Random numbers: the platform's 15-bit rand() for the filler letters and the reading orders
// (and, inside the placer, for every choice).

#include "base/geometry.h"
#include "effects/array2d.h"

#include <memory>
#include <string>
#include <vector>

namespace Kit {
class ImageFont;
}

namespace GameWordSeek {

struct WordEntry {
    std::wstring word;
    std::vector<std::wstring> variations;

    // The text equals the word or one of its variations.
    [[nodiscard]] bool matches(const std::wstring& text) const;
    friend bool operator==(const WordEntry&, const WordEntry&) = default;
};

struct WordPlacement {
    int startColumn = 0;
    int startRow = 0;
    int endColumn = 0;
    int endRow = 0;
    WordEntry entry;
    bool found = false;
};

class WordSeekField {
public:
    static constexpr int kMaxSide = 64;
    static constexpr int kMaxPages = 32;
    static constexpr int kMaxWords = 256;
    static constexpr int kDefaultShuffles = 100;

    // The alphabet and the word list are the board's; generate may replace an empty alphabet and
    // drop words from the list. `file` is the board file the values come from, named in the log
    // lines of what the field refuses.
    WordSeekField(int columns, int rows, int pages, const Kit::Rect& area, const std::string& fontName,
                  std::wstring& randomChars, std::vector<WordEntry>& words, const std::string& file = {});
    virtual ~WordSeekField();
    WordSeekField(const WordSeekField&) = delete;
    WordSeekField& operator=(const WordSeekField&) = delete;

    void generate();

    // The cell column or row under a screen position, held to the field (0 for a field without
    // cells).
    [[nodiscard]] int columnAt(int x) const;
    [[nodiscard]] int rowAt(int y) const;
    // The count reaches the words of pages 0 .. currentPage.
    [[nodiscard]] bool allFoundUpToPage(int foundCount) const;
    // The first unfound placement of the current page in cells, (0, 0, 0, 0) when none.
    [[nodiscard]] Kit::Rect firstUnfoundCells() const;
    // Every unfound placement of the current page whose entry matches the word.
    void markFound(const std::wstring& word);
    [[nodiscard]] int totalWords() const { return static_cast<int>(words.size()); }

    // Cell size in pixels (0 for a field without cells).
    [[nodiscard]] float cellWidth() const;
    [[nodiscard]] float cellHeight() const;
    [[nodiscard]] bool hasCells() const { return columns > 0 && rows > 0; }
    // The one-character string of a cell of a page ("" outside).
    [[nodiscard]] std::wstring letterAt(int page, int column, int row) const;
    [[nodiscard]] Kit::ImageFont* getFont() const { return font.get(); }
    [[nodiscard]] const std::vector<WordEntry>& wordList() const { return words; }
    [[nodiscard]] const std::wstring& alphabet() const { return randomChars; }

    int columns = 0;
    int rows = 0;
    int pages = 1;
    int currentPage = 0;
    Kit::Rect area;
    std::vector<im::Array2d<std::wstring>> grids;
    std::vector<std::vector<std::unique_ptr<WordPlacement>>> pagePlacements;
    int tutorialColumn = 0;
    int tutorialRow = 0;
    int tutorialEndColumn = 0;
    std::vector<int> wordsPerPage;
    std::string fontName;
    std::string sourceFile;
    // Bit 0 "horizontalAllowed", bit 1 "verticalAllowed" (neither: both, as the placer does).
    int directionFlags = 0;
    // Bit 0 direct, bit 1 reversed reading (neither: direct only).
    int orderFlags = 0;
    int shuffleCount = kDefaultShuffles;

private:
    // One line of the data-file log, naming the board file.
    void logProblem(const std::string& what) const;
    void dropUnusableWords();
    void placePage(int page, std::vector<WordEntry>& pageWords, std::vector<WordEntry>& unplaced);

    std::wstring& randomChars;
    std::vector<WordEntry>& words;
    std::unique_ptr<Kit::ImageFont> font;
};

} // namespace GameWordSeek
