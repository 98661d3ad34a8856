// The font commands of the descriptor language: what each sets, and the exact messages of
// every failure as the application's error box shows them.
#include "render/fonts/font_data.h"

#include "base/string_utils.h"
#include "tests/render/fonts/font_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kit::Color;
using Kit::FontData;
using Kit::FontLayer;

// The prefix each popup text must carry. Messages strips it, so the expected texts below hold only
// what follows it.
const std::string kHeader = "Font Descriptor Error in fonts/test.txt\r\n";

class FontDataTest : public testing::Test {
protected:
    // Commands are run straight through ParseCommandText without Load, so the host, the source
    // path and the error header are set by hand. The path matters because image names are resolved
    // beside it.
    FontDataTest() {
        // The size sets the bounds for the rectangle checks: with a width of 32, the rectangle (30
        // 0 3 1) would end at 33 and is refused.
        fonttest::WriteImage("fonts/glyphs.png", 32, 16, [](int x, int y) { return 0xFFFFFFFFu; });
        mData.mApp = &mHost;
        mData.mSourceFile = "fonts/test.txt";
        mData.mFontErrorHeader = kHeader;
        Run("CreateLayer Main");
        Run("LayerSetImage Main 'glyphs.png'");
        mHost.mPopups.clear();
    }
    // Widens byte by byte, which is right for ASCII only. Commands with other characters have to
    // be decoded first, as CommandErrors does.
    bool Run(const std::string& command) {
        return mData.ParseCommandText(std::wstring(command.begin(), command.end()));
    }
    // The messages shown, without the header.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        // A text without the header is kept whole behind a "?", so it cannot match an expected
        // message.
        for (const std::string& m : mHost.mPopups)
            out.push_back(m.substr(0, kHeader.size()) == kHeader ? m.substr(kHeader.size()) : "?" + m);
        // Clearing makes each call return only what was shown since the call before.
        mHost.mPopups.clear();
        return out;
    }
    // Layers are keyed by their upper-case name, so "Main" is found under "MAIN"; at() throws if
    // the layer was not created.
    FontLayer& Main() { return *mData.mFontLayerMap.at(L"MAIN"); }

    fonttest::TestFontHost mHost;
    FontData mData;
};

// Each command must return false and show exactly the listed messages in that order. Some faults
// give two: an unknown layer name is reported first, then the parameter it made invalid.
TEST_F(FontDataTest, CommandErrors) {
    using V = std::vector<std::string>;
    struct Case {
        const char* command;
        V messages;
    };
    // Compared character for character with the popup text, so it has to stay spelled as the
    // application spells it.
    const std::string invalid = "Invalid Paramater Type";
    const Case cases[] = {
        {"Bogus 1", {"Unknown Command"}},
        {"CreateLayer", {"Invalid Number of Parameters"}},
        {"LayerSetAscent Main 1 2", {"Invalid Number of Parameters"}},
        {"LayerSetAscent Nowhere 3", {"Undefined Layer", invalid}},
        {"LayerSetAscent Main Big", {invalid}}, // scalars are not looked up, even when defined
        {"LayerSetAscent (Main) 3", {invalid}},
        {"LayerSetColorMult Main (1 1 1)", {invalid}},
        {"LayerSetColorMult Main Tint", {invalid}},
        {"LayerSetDrawMode Main 2", {invalid}},
        {"LayerSetOffset Main (1 2 3)", {invalid}},
        {"LayerSetCharWidths Main (abc) (5)", {"Unable to Dereference \"abc\"", invalid}},
        {"LayerSetCharWidths Main ('a' 'b') (5)", {"List Size Mismatch"}},
        {"LayerSetCharWidths Main ('ab' 'c') (5 6)", {invalid}},
        {"LayerSetImageMap Main ('a' 'b') Row", {"List Size Mismatch"}},
        {"LayerSetImageMap Main ('a') ((30 0 3 1))", {"Image rectangle out of bounds"}},
        {"LayerSetImageMap Main ('a') ((-1 0 1 1))", {"Image rectangle out of bounds"}},
        {"LayerSetImageMap Main ('a') ((0 0 1))", {invalid}},
        {"LayerSetImage Main 'missing.png'", {"Failed to Load Image"}},
        {"LayerSetKerningPairs Main ('AVX') (1)", {invalid}},
        {"Define 12 (1)", {invalid}},
        {"Define Copy (Nowhere)", {"Unable to Dereference \"Nowhere\""}},
        {"SetCharMap ('a' 'bc') ('x' 'y')", {invalid}},
        {"SetCharMap ('a') ('x' 'y')", {"List Size Mismatch"}},
        {"CreateHorzSpanRectList R2 (0 0 16) (1)", {invalid}},
        // Characters past U+FFFF have no place in the character tables.
        {"LayerSetCharWidths Main ('\xF0\x9F\x98\x80') (5)", {invalid}},
    };
    // These names exist so that the cases using them fail for the intended reason: Big and Tint
    // are defined yet refused where a number or colour is needed, and Row holds three rectangles
    // against the two characters mapped to it.
    Run("Define Big 40");
    Run("Define Tint 0xFF00FF");
    Run("CreateHorzSpanRectList Row (0 0 0 16) (5 7 6)");
    Messages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string utf8 = c.command;
        // Decodes the text as UTF-8 instead of using Run, because the last case holds a character
        // of four bytes.
        EXPECT_FALSE(mData.ParseCommandText(Kit::Utf8ToWide(utf8)));
        EXPECT_EQ(Messages(), c.messages);
    }
    // The refused commands must leave the layer as it was created: ascent 0 and draw mode -1.
    EXPECT_EQ(Main().mAscent, 0);
    EXPECT_EQ(Main().mDrawMode, -1);
}

TEST_F(FontDataTest, LayerImageAndLayerWithoutImage) {
    ASSERT_TRUE(Run("CreateLayer Bare"));
    // Rectangles are checked against the layer's image, so mapping characters before an image is
    // set fails.
    EXPECT_FALSE(Run("LayerSetImageMap Bare ('a') ((0 0 1 1))"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Layer image not set"});
    // Names ignore case; the file is found beside the descriptor.
    ASSERT_TRUE(Run("layersetimage BARE 'glyphs.png'"));
    EXPECT_EQ(mHost.mRequested.back(), "fonts/glyphs.png");
    EXPECT_NE(mData.mFontLayerMap.at(L"BARE")->mImage.GetImage(), nullptr);
}

TEST_F(FontDataTest, ColoursRangesAndDefines) {
    ASSERT_TRUE(Run("LayerSetColorMult Main (1 0.5 0 1)"));
    // Fractions are scaled by 255 and cut, not rounded: 0.5 gives 127.5, stored as 127.
    EXPECT_EQ(Main().mColorMult, Color(255, 127, 0, 255));
    ASSERT_TRUE(Run("LayerSetColorAdd Main 0x00FF00"));
    // A hexadecimal colour of six digits gets full alpha.
    EXPECT_EQ(Main().mColorAdd, Color(0, 255, 0, 255));
    ASSERT_TRUE(Run("LayerPointRange Main 10 -1"));
    EXPECT_EQ(Main().mMinPointSize, 10);
    ASSERT_TRUE(Run("LayerRequireTags Main ('bold' 'Tag')"));
    ASSERT_TRUE(Run("Define Tags ('x' 'y')"));
    ASSERT_TRUE(Run("LayerExcludeTags Main Tags"));
    // A defined name may stand in for a list, and tags are stored in upper case whatever the
    // descriptor wrote.
    EXPECT_EQ(Main().mExcludedTags, (std::vector<std::string>{"X", "Y"}));

    // Each rectangle starts where the one before ends: widths 5, 7 and 6 from x 0 give x 0, 5 and
    // 12. The width 0 in the base rectangle is replaced.
    ASSERT_TRUE(Run("CreateHorzSpanRectList Row (0 0 0 16) (5 7 6)"));
    EXPECT_EQ(Kit::DescParser::FormatElement(*mData.LookupDefine(L"row")),
              L"((0, 0, 5, 16), (5, 0, 7, 16), (12, 0, 6, 16))");
    // A failed definition leaves the name undefined.
    EXPECT_FALSE(Run("Define Row (Nowhere)"));
    // Row had a value from the command above; the failed redefinition removes that as well.
    EXPECT_EQ(mData.LookupDefine(L"Row"), nullptr);
    ASSERT_TRUE(Run("Define A 'quoted'"));
    ASSERT_TRUE(Run("Define B A"));
    // B holds the value A had, not the name A.
    EXPECT_EQ(Kit::DescParser::FormatElement(*mData.LookupDefine(L"B")), L"'quoted'");
}

TEST_F(FontDataTest, CharacterData) {
    // From x 2 the widths give rectangles at x 2, 7 and 14, so 'b' gets (7, 1, 7, 10).
    ASSERT_TRUE(Run("CreateHorzSpanRectList Row (2 1 0 10) (5 7 6)"));
    ASSERT_TRUE(Run("LayerSetImageMap Main ('a' 'b' 'c') Row"));
    ASSERT_TRUE(Run("LayerSetCharOffsets Main ('b') ((1 3))"));
    ASSERT_TRUE(Run("LayerSetImageMap Main ('a') ((0 0 1 1))")); // recomputes the default height
    ASSERT_TRUE(Run("LayerSetCharWidths Main ('a' 'b') (6 8)"));
    ASSERT_TRUE(Run("LayerSetCharOrders Main ('c') (-3)"));
    // The doubled backslash leaves \' in the descriptor, an escaped quote inside a quoted string,
    // so the second pair is b followed by a quote.
    ASSERT_TRUE(Run("LayerSetKerningPairs Main ('ab' 'b\\'') (-2 1)"));
    const FontLayer& layer = Main();
    EXPECT_EQ(layer.mCharData.Get(L'a').mImageRect, Kit::Rect(0, 0, 1, 1));
    EXPECT_EQ(layer.mCharData.Get(L'b').mImageRect, Kit::Rect(7, 1, 7, 10));
    EXPECT_EQ(layer.mCharData.Get(L'b').mOffsetY, 3);
    EXPECT_EQ(layer.mCharData.Get(L'b').mWidth, 8);
    EXPECT_EQ(layer.mCharData.Get(L'c').mOrder, -3);
    // The tallest reach is that of 'b': its vertical offset 3 plus its height 10.
    EXPECT_EQ(layer.mDefaultHeight, 13);
    EXPECT_EQ(layer.Kerning(L'a', L'b'), -2);
    EXPECT_EQ(layer.Kerning(L'b', L'\''), 1);
    // Pairs are ordered: "ab" has an entry, "ba" falls back to 0.
    EXPECT_EQ(layer.Kerning(L'b', L'a'), 0);
    EXPECT_EQ(layer.mCharData.Values().size(), 4u); // value 0 and a, b, c
}

TEST_F(FontDataTest, DuplicateLayerNamesAndCopies) {
    ASSERT_TRUE(Run("LayerSetAscent Main 7"));
    ASSERT_TRUE(Run("CreateLayerFrom Shadow Main"));
    EXPECT_EQ(mData.mFontLayerMap.at(L"SHADOW")->mAscent, 7);
    // The copied layer shares the image instead of loading another.
    EXPECT_EQ(mData.mFontLayerMap.at(L"SHADOW")->mImage.GetImage(), Main().mImage.GetImage());
    // A second layer of an existing name is reported, kept in the list, and has no name.
    EXPECT_TRUE(Run("CreateLayer main"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Layer Already Exists"});
    // Main, Shadow and the nameless second layer.
    EXPECT_EQ(mData.mFontLayerList.size(), 3u);
    // The name still leads to the first layer, so later commands for Main do not reach the
    // duplicate.
    EXPECT_EQ(&Main(), &mData.mFontLayerList.front());
}

TEST(FontDataTables, StopGrowingWhenFull) {
    // Value 0 is the shared answer for characters without an entry, so the 65535 characters from 0
    // to 0xFFFE use up all the others.
    Kit::PagedCharTable<int> table;
    for (wchar_t c = 0; c < 0xFFFF; ++c)
        ASSERT_NE(table.GetOrCreate(c), nullptr) << static_cast<int>(c);
    EXPECT_EQ(table.GetOrCreate(0xFFFF), nullptr);  // 65535 values besides value 0
    EXPECT_EQ(table.GetOrCreate(0x10000), nullptr); // past the page array
    EXPECT_EQ(table.GetOrCreate(-1), nullptr);
    *table.GetOrCreate(L'x') = 5;
    // A full table still finds and changes the entries it has, and characters without one read as
    // value 0.
    EXPECT_EQ(table.Get(L'x'), 5);
    EXPECT_EQ(table.Get(0xFFFF), 0);
    EXPECT_EQ(table.Get(0x10FFFF), 0);
}

TEST(FontDataFile, ErrorNamesTheLineAndCommand) {
    fonttest::TestFontHost host;
    fonttest::WriteText("fonts/bad.txt", "# sample\nCreateLayer Main;\nLayerSetAscent Main\n  (1);\nNever;");
    FontData data;
    // Load returns true although a command failed; only mInitialized tells whether the descriptor
    // is usable.
    EXPECT_TRUE(data.Load(&host, "fonts/bad.txt"));
    EXPECT_FALSE(data.mInitialized);
    // One popup shows that reading stops at the first error, as "Never" would have raised a
    // second.
    ASSERT_EQ(host.mPopups.size(), 1u);
    // The command text is as collected: from the line break after the previous ";".
    EXPECT_EQ(host.mPopups[0],
              "Font Descriptor Error in fonts/bad.txt\r\nInvalid Paramater Type on Line 3:\r\n\r\n"
              "\nLayerSetAscent Main\n(1)");
    EXPECT_EQ(data.mFontLayerList.size(), 1u); // what ran before the error stays

    // Without an application nothing is shown; a missing file fails silently.
    FontData quiet;
    quiet.Load(nullptr, "fonts/bad.txt");
    FontData missing;
    missing.Load(&host, "fonts/none.txt");
    EXPECT_FALSE(missing.mInitialized);
    // Still the one popup from the first load: neither the load without a host nor the missing
    // file added any.
    EXPECT_EQ(host.mPopups.size(), 1u);

    fonttest::WriteText("fonts/good.txt", "SetDefaultPointSize 9;");
    FontData good;
    EXPECT_TRUE(good.Load(&host, "fonts/good.txt"));
    EXPECT_TRUE(good.mInitialized);
    EXPECT_FALSE(good.Load(&host, "fonts/good.txt")); // loads once
    EXPECT_EQ(good.mDefaultPointSize, 9);
}

} // namespace
