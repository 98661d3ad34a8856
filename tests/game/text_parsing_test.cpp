/*
 * Checks the small text helpers: splitting, pairs, rectangles and lists of numbers, trimming,
 * comparing without case, fixed formatting and atoi. The number readers split a text into pieces
 * and convert each one, so the tests look at missing pieces, pieces that are no number and values
 * beyond the data range. Range checks also count log lines, which makes the order of calls and
 * Clear matter.
 */
#include "game/text_parsing.h"

#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(TextParsing, SplitStringDropsEmptyAndBlankPieces) {
    // The old entry shows that the output is cleared before it is filled.
    std::vector<std::string> pieces{"stale"};
    SplitString(pieces, "a,, b ; ;\tc\t", " ,;");
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
    SplitString(pieces, "", ",");
    EXPECT_TRUE(pieces.empty());
    SplitString(pieces, " x y ", ",");
    EXPECT_EQ(pieces, (std::vector<std::string>{"x y"}));
}

TEST(TextParsing, NumberPairsAndRectangles) {
    struct Case {
        const char* text;
        IntPair pair;
    };
    // Too few pieces give the whole default, so "10" is {0, 0} and not {10, 0}. A third piece is
    // ignored, and a piece that is no number reads as 0.
    const Case cases[] = {
        {"10,20", {10, 20}},    {"10;20", {10, 20}}, {"  10   20 ", {10, 20}}, {"10", {0, 0}},
        {"10,20,30", {10, 20}}, {"", {0, 0}},        {"a,7", {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIntPair(c.text), c.pair);
    }
    EXPECT_EQ(parseFloatPair("1.5; -2.25"), (FloatPair{1.5f, -2.25f}));
    EXPECT_EQ(parseFloatPair("1.5"), (FloatPair{}));
    EXPECT_EQ(parseRect("1 2 3 4 5"), Kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(parseRect("1,2,3"), Kit::Rect());

    std::vector<int> list{9};
    EXPECT_TRUE(parseIntList("1, 2;3 x", list));
    // Unlike SplitString, this appends: the 9 stays in front, and "x" adds a 0.
    EXPECT_EQ(list, (std::vector<int>{9, 1, 2, 3, 0}));
}

// The check behind the pair readers' line: a text is taken as meant only when atoi reads both
// pieces as they are written.
TEST(TextParsing, StartsWithTwoNumbersOnlyWhenAtoiReadsThemAsWritten) {
    struct Case {
        const char* text;
        bool numbers;
    };
    // Only the written form is judged, not the size: "99999999999,1" passes although its first
    // number is out of range.
    const Case cases[] = {
        {"350,250", true},    {" -5 ; +7 ", true}, {"2.75,3", true},   {"99999999999,1", true},
        {"350", false},       {"nan,inf", false},  {"2abc,3", false},  {"snd,'a.ogg'", false},
        {"inf,250", false},   {"250,-inf", false}, {"1e3,250", false}, {"250,1E2", false},
        {"1e400,250", false}, {"0x10,1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(startsWithTwoNumbers(c.text), c.numbers);
    }
}

// Numbers in lists are held in the data range like attributes, one log line per clamp.
TEST(TextParsing, NumberListsHoldExtremesInTheDataRange) {
    const int max = Kit::kMaxDataInt;
    const float maxF = static_cast<float>(Kit::kMaxDataReal);
    data_test::DataLogCapture log;
    EXPECT_EQ(parseIntPair("2147483647,-2147483648"), (IntPair{max, -max}));
    // atoi stops at the "e" and reads 1 and -1, both in range. Nothing is logged, so the two lines
    // counted next come from the call before.
    EXPECT_EQ(parseIntPair("1e20 -1e20"), (IntPair{1, -1}));
    EXPECT_EQ(log.Lines().size(), 2u);
    log.Clear();
    EXPECT_EQ(parseFloatPair("1e20 -1e20"), (FloatPair{maxF, -maxF}));
    EXPECT_EQ(parseFloatPair("inf nan"), (FloatPair{maxF, 0.0f}));
    // One line for each of the four values; "nan" cannot be clamped and becomes 0.
    EXPECT_EQ(log.Lines().size(), 4u);
    log.Clear();
    EXPECT_EQ(parseRect("99999999999999999999 0 2147483647 1"), Kit::Rect(max, 0, max, 1));
    std::vector<int> list;
    EXPECT_TRUE(parseIntList("-99999999999 5", list));
    EXPECT_EQ(list, (std::vector<int>{-max, 5}));
    // Two from the rectangle, whose first and third values are too large, and one from the list.
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(TextParsing, TrimsOnlyBlanksAndTabs) {
    std::string text = " \t a b\r\n\t ";
    trimString(text);
    // Trimming from the right stops at the line break, which is neither blank nor tab.
    EXPECT_EQ(text, "a b\r\n");
    text = "  x  ";
    trimLeft(text);
    EXPECT_EQ(text, "x  ");
    trimRight(text);
    EXPECT_EQ(text, "x");
}

TEST(TextParsing, CompareNoCaseFoldsAsciiOnly) {
    EXPECT_EQ(compareNoCase("Level", "LEVEL"), 0);
    EXPECT_LT(compareNoCase("apple", "Banana"), 0);
    EXPECT_GT(compareNoCase("b", "A"), 0);
    // "_" lies between the upper and lower case letters; folding to lower case puts it first.
    EXPECT_LT(compareNoCase("_", "a"), 0);
}

TEST(TextParsing, FixedFormat) {
    EXPECT_EQ(formatFixed6(0.25), "0.250000");
    EXPECT_EQ(formatFixed6(-1.0 / 3), "-0.333333");
}

TEST(TextParsing, AtoiSaturates) {
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // have type int.
    EXPECT_EQ(cAtoi("-99999999999999999999"), -2147483647 - 1);
    EXPECT_EQ(cAtoi("+42"), 42);
    EXPECT_EQ(cAtoi("\n\t-8z"), -8);
    // A blank between sign and digits ends the number before it has begun.
    EXPECT_EQ(cAtoi("- 8"), 0);
}

} // namespace
