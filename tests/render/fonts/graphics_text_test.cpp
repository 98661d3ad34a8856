// The drawing context's text layout over a font whose glyphs are 10 pixels wide (with one
// kerning pair) and that records what it is asked to draw: colour tags, justification, word
// wrapping, character limits and heights.
#include "render/graphics/graphics.h"

#include "render/fonts/font.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::Rect;

struct Drawn {
    int x, y;
    std::wstring text;
    std::uint32_t color;
    bool operator==(const Drawn&) const = default;
};

void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "(" << d.x << "," << d.y << ",\"" << std::string(d.text.begin(), d.text.end()) << "\",0x"
        << std::hex << d.color << std::dec << ")";
}

// Ascent 8 (padding 1), height 12, line spacing 14; "AV" kerns by -2. Empty strings are not
// recorded.
class RecordingFont : public Kit::Font {
public:
    RecordingFont() {
        mAscent = 8;
        mAscentPadding = 1;
        mHeight = 12;
        mLineSpacingOffset = 2;
    }
    std::int32_t StringWidth(const std::wstring& text) override {
        std::int32_t w = 0;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            w += CharWidthKern(c, previous);
            previous = c;
        }
        return w;
    }
    std::int32_t CharWidthKern(wchar_t c, wchar_t previous) override {
        return 10 + (previous == L'A' && c == L'V' ? -2 : 0);
    }
    void DrawString(Graphics*, int x, int y, const std::wstring& text, const Color& color,
                    const Rect&) override {
        if (!text.empty()) mDrawn.push_back({x, y, text, color.ToInt()});
    }
    Font* Duplicate() override { return new RecordingFont(*this); }
    std::vector<Drawn> mDrawn;
};

class GraphicsText : public testing::Test {
protected:
    GraphicsText() : mImage(), mG(&mImage) {
        mImage.Create(400, 400);
        mG.SetClipRect(0, 0, 400, 400);
        mG.SetFont(&mFont);
        mG.SetColor(Color(10, 20, 30, 128));
    }
    Kit::MemoryImage mImage;
    Graphics mG;
    RecordingFont mFont;
};

TEST_F(GraphicsText, ColourTagsSwitchColourAndKeepAlpha) {
    EXPECT_EQ(mG.WriteString(L"AB^FF0000^CD", 5, 50), 40);
    EXPECT_EQ(mFont.mDrawn, (std::vector<Drawn>{{5, 50, L"AB", 0x800A141E}, {25, 50, L"CD", 0x80FF0000}}));
    EXPECT_EQ(mG.GetColor(), Color(255, 0, 0, 128)); // not restored

    mFont.mDrawn.clear();
    mG.SetColor(Color(1, 2, 3, 255));
    EXPECT_EQ(mG.WriteString(L"a^00ff00^b^oldclr^c^ozzzzz^d", 0, 0, -1, -1, true, 0, -1, 0x00445566), 40);
    EXPECT_EQ(mFont.mDrawn, (std::vector<Drawn>{{0, 0, L"a", 0xFF010203},
                                                {10, 0, L"b", 0xFF00FF00},
                                                {20, 0, L"c", 0xFF445566},
                                                {30, 0, L"d", 0xFF000000}}));
}

TEST_F(GraphicsText, CaretsAndCutTags) {
    struct Case {
        const wchar_t* text;
        bool tags;
        int width;
        const wchar_t* drawn;
    };
    const Case cases[] = {
        {L"100^^%", true, 50, L"100^%"},
        {L"ab^12", true, 20, L"ab"},
        {L"ab^GG00zz^c", true, 30, L"c"}, // non-hex digits count as 0: a tag still
        {L"^FF0000^", false, 80, L"^FF0000^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        mFont.mDrawn.clear();
        mG.mWriteColoredString = c.tags;
        EXPECT_EQ(mG.WriteString(c.text, 0, 0), c.width);
        ASSERT_FALSE(mFont.mDrawn.empty());
        EXPECT_EQ(mFont.mDrawn.back().text, c.drawn);
    }
    // Only measuring: nothing drawn, colour unchanged.
    mFont.mDrawn.clear();
    mG.mWriteColoredString = true;
    mG.SetColor(Color(10, 20, 30, 128));
    EXPECT_EQ(mG.WriteString(L"ab^FF0000^c", 0, 0, -1, 0, false), 30);
    EXPECT_TRUE(mFont.mDrawn.empty());
    EXPECT_EQ(mG.GetColor(), Color(10, 20, 30, 128));
}

TEST_F(GraphicsText, JustificationOffsetAndLength) {
    struct Case {
        int width, justification, offset, length, x;
        const wchar_t* drawn;
    };
    const Case cases[] = {
        {45, 0, 0, -1, 12, L"AB"},                            // (45 - 20) / 2
        {45, 1, 0, -1, 25, L"AB"}, {10, 0, 0, -1, -5, L"AB"}, // wider than the box: moves left, (10 - 20) / 2
        {10, 7, 0, -1, 0, L"AB"},  {100, -1, 1, 5, 0, L"B"},  // offset + length past the end: to the end
        {100, -1, 5, 1, 0, L""},                              // offset past the end: nothing
    };
    for (const Case& c : cases) {
        mFont.mDrawn.clear();
        mG.WriteString(L"AB", 0, 0, c.width, c.justification, true, c.offset, c.length);
        if (*c.drawn == 0) {
            EXPECT_TRUE(mFont.mDrawn.empty());
            continue;
        }
        ASSERT_EQ(mFont.mDrawn.size(), 1u);
        EXPECT_EQ(mFont.mDrawn[0].x, c.x);
        EXPECT_EQ(mFont.mDrawn[0].text, c.drawn);
    }
}

TEST_F(GraphicsText, WordWrapBreaksAtBlanksAndInsideLongWords) {
    int widest = 0;
    // Baselines at 10 + 8 - 1 = 17, then every 14 pixels.
    // Height: the first baseline 7, three more lines, the descent 4.
    EXPECT_EQ(mG.WriteWordWrapped(Rect(3, 10, 75, 100), L"one two  three ABCDEFGHIJK", -1, -1, &widest),
              7 + 3 * 14 + 4);
    EXPECT_EQ(mFont.mDrawn, (std::vector<Drawn>{{3, 17, L"one two", 0x800A141E},
                                                {3, 31, L"three", 0x800A141E},
                                                {3, 45, L"ABCDEFG", 0x800A141E},
                                                {3, 59, L"HIJK", 0x800A141E}}));
    EXPECT_EQ(widest, 70);

    // A blank inside the line: the line ends at the latest blank, which it keeps.
    mFont.mDrawn.clear();
    mG.WriteWordWrapped(Rect(0, 0, 55, 100), L"two  three");
    EXPECT_EQ(mFont.mDrawn[0].text, L"two ");
}

TEST_F(GraphicsText, LineFeedsAndLastWidth) {
    int last = 20; // the first line continues after 20 pixels
    const int height = mG.WriteWordWrapped(Rect(0, 0, 100, 100), L"ab\n\ncd\n", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(mFont.mDrawn, (std::vector<Drawn>{{20, 7, L"ab", 0x800A141E}, {0, 35, L"cd", 0x800A141E}}));
    EXPECT_EQ(height, 7 + 4 * 14 + 4 - 14); // ab, the empty line, cd and the one after the last line feed
    EXPECT_EQ(last, 0);

    mFont.mDrawn.clear();
    last = 0;
    mG.WriteWordWrapped(Rect(0, 0, 100, 100), L"ab cd", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(last, 50);
}

TEST_F(GraphicsText, CharacterLimitAndClip) {
    mG.WriteWordWrapped(Rect(0, 0, 60, 100), L"Hello world again", -1, -1, nullptr, 5);
    EXPECT_EQ(mFont.mDrawn, (std::vector<Drawn>{{0, 7, L"Hello", 0x800A141E}}));

    // Lines broken at blanks are drawn only when their baseline is in the clip (widened by a line).
    mFont.mDrawn.clear();
    mG.SetClipRect(0, 30, 400, 10);
    mG.WriteWordWrapped(Rect(0, 0, 35, 400), L"aa bb cc dd ee");
    std::vector<int> baselines;
    for (const Drawn& d : mFont.mDrawn)
        baselines.push_back(d.y);
    EXPECT_EQ(baselines, (std::vector<int>{35, 49, 63})); // the last line is always drawn
}

TEST_F(GraphicsText, HeightsAndMissingFont) {
    EXPECT_EQ(mG.GetWordWrappedHeight(100, std::wstring()), 8 - 1 + 4 - 14);
    int widest = 0;
    EXPECT_EQ(mG.GetWordWrappedHeight(25, std::string("AVAV"), 20, &widest), 7 + 20 + 4);
    EXPECT_EQ(widest, 18); // "AV" kerned

    mG.SetFont(nullptr);
    EXPECT_EQ(mG.WriteString(L"abc", 0, 0), 0);
    EXPECT_EQ(mG.WriteWordWrapped(Rect(0, 0, 10, 10), L"abc"), 0);
    EXPECT_EQ(mG.GetWordWrappedHeight(10, L"abc"), 0);
    mG.DrawString(L"abc", 0, 0);
}

} // namespace
