// Image fonts over a small synthetic descriptor (solid glyph blocks, so every placement can be
// checked), and the sample fonts drawn into reviewed reference pictures.
#include "render/fonts/image_font.h"

#include "render/fonts/font_data.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "tests/render/fonts/font_test_support.h"
#include "tests/render/reference_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::ImageFont;
using Kit::Rect;

// Records the blits the font makes through the context.
class BlitRecorder : public Kit::Image {
public:
    // The width leaves room for the longest line drawn here, 2048 glyphs 4 pixels apart, or 8192
    // pixels.
    BlitRecorder() {
        mWidth = 20000;
        mHeight = 400;
    }
    // Writes one call as "x,y srcX,srcY,WxH colour mMode" with the colour as hexadecimal ARGB, for
    // example "10,14 0,0,4x8 ffffffff m0". The source image is not recorded, so a scaled glyph
    // shows only by its rectangle.
    void Blt(Kit::Image*, std::int32_t x, std::int32_t y, const Rect& src, const Color& color,
             std::int32_t mode) override {
        std::ostringstream s;
        s << x << "," << y << " " << src.mX << "," << src.mY << "," << src.mWidth << "x" << src.mHeight << " "
          << std::hex << color.ToInt() << std::dec << " m" << mode;
        mCalls.push_back(s.str());
    }
    // Keeps just the destination corner and the source rectangle. The destination size, clip,
    // colour and mode are left out, so tests on scaled contexts do not check them.
    void StretchBlt(Kit::Image*, const Rect& dest, const Rect& src, const Rect&, const Color&, std::int32_t,
                    bool) override {
        std::ostringstream s;
        s << "stretch " << dest.mX << "," << dest.mY << " " << src.mX << "," << src.mY << "," << src.mWidth
          << "x" << src.mHeight;
        mCalls.push_back(s.str());
    }
    std::vector<std::string> mCalls;
};

// Glyphs A and V are 4 × 8 white blocks, B is 2 × 8; ascent 6, padding 1, height 8, line
// spacing offset 2; "AV" kerns by -2 and every pair gets spacing 1.
const char* const kDescriptor = "SetDefaultPointSize 10;\n"
                                "CreateLayer Main;\n"
                                "LayerSetImage Main 'glyphs.png';\n"
                                "LayerSetPointSize Main 10;\n"
                                "LayerSetAscent Main 6;\n"
                                "LayerSetAscentPadding Main 1;\n"
                                "LayerSetLineSpacingOffset Main 2;\n"
                                "LayerSetImageMap Main ('A' 'V' 'B') ((0 0 4 8) (4 0 4 8) (8 0 2 8));\n"
                                "LayerSetCharWidths Main ('A' 'V' 'B') (5 5 3);\n"
                                "LayerSetKerningPairs Main ('AV') (-2);\n"
                                "LayerSetSpacing Main 1;\n";

// The host is a member while the fonts are locals of each test, so it outlives the fonts that use
// its shared images.
class ImageFontTest : public testing::Test {
protected:
    ImageFontTest() {
        // The first ten columns are white and cover the glyphs A, V and B side by side; the
        // remaining six are transparent.
        fonttest::WriteImage("fonts/glyphs.png", 16, 8,
                             [](int x, int y) { return x < 10 ? 0xFFFFFFFFu : 0u; });
    }
    // Appends the extra commands to the base descriptor, so they can copy Main or override what it
    // set. Any descriptor error fails the test here, through the popup list.
    std::unique_ptr<ImageFont> Load(const std::string& extra) {
        fonttest::WriteText("fonts/test.txt", std::string(kDescriptor) + extra);
        auto font = std::make_unique<ImageFont>(&mHost, "fonts/test.txt");
        EXPECT_EQ(mHost.mPopups, std::vector<std::string>{});
        return font;
    }
    fonttest::TestFontHost mHost;
};

TEST_F(ImageFontTest, MetricsWidthsAndKerning) {
    auto font = Load("");
    EXPECT_EQ(font->GetPointSize(), 10);
    EXPECT_EQ(font->GetAscent(), 6);
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GetHeight(), 8); // the default height from the image map
    // Height 8 less ascent 6.
    EXPECT_EQ(font->GetDescent(), 2);
    // Height 8 plus the line spacing offset 2.
    EXPECT_EQ(font->GetLineSpacing(), 10);
    EXPECT_EQ(font->CharWidth(L'A'), 5);
    EXPECT_EQ(font->CharWidthKern(L'V', L'A'), 5 - 2 + 1);
    // A counts 5, and V after it 5 - 2 + 1 = 4. Spacing and kerning belong to pairs, so the first
    // character has neither.
    EXPECT_EQ(font->StringWidth(L"AV"), 9);
    EXPECT_EQ(font->StringWidth(std::string("AVB")), 9 + 1 + 3);

    // Drawing advances the pen as far as measuring says: kerning after A, not before V.
    BlitRecorder dest;
    Graphics g(&dest);
    int width = 0;
    std::list<Rect> areas;
    // The y passed in is the baseline: glyphs start at 20 - 6 = 14. V starts at 10 + 5 - 2 + 1 =
    // 14.
    font->DrawStringEx(&g, 10, 20, L"AV", Color(255, 255, 255), Rect(), &areas, &width);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(dest.mCalls,
              (std::vector<std::string>{"10,14 0,0,4x8 ffffffff m0", "14,14 4,0,4x8 ffffffff m0"}));
    EXPECT_EQ(areas, (std::list<Rect>{Rect(10, 14, 4, 8), Rect(14, 14, 4, 8)}));
}

// A glyph mapped with a negative width or height keeps the font whole and draws nothing, at
// the layer's size, scaled, and through a scaled context.
TEST_F(ImageFontTest, AGlyphOfNegativeSizeDrawsNothingAndKeepsTheRest) {
    auto font = Load("LayerSetImageMap Main ('N' 'M') ((4 0 -2 8) (0 2 4 -3));\n"
                     "LayerSetCharWidths Main ('N' 'M') (3 2);\n");
    const Kit::FontLayer& layer = font->mFontData->mFontLayerList.front();
    EXPECT_EQ(layer.mCharData.Get(L'N').mImageRect, Rect(4, 0, -2, 8));
    EXPECT_EQ(layer.mCharData.Get(L'M').mImageRect, Rect(0, 2, 4, -3));
    // The negative height of M does not disturb the default height, which stays that of the whole
    // glyphs.
    EXPECT_EQ(font->GetHeight(), 8);
    // Advances come from the width table and not from the rectangles, so N and M still take their
    // 3 and 2 pixels.
    EXPECT_EQ(font->StringWidth(L"ANMB"), 5 + 1 + 3 + 1 + 2 + 1 + 3);

    struct Case {
        const char* name;
        int pointSize;
        float contextScale;
        std::vector<std::string> calls;
    };
    // B shows that the undrawn glyphs still move the pen. At layer size it lands at 5+1+3+1+2+1 =
    // 13. At 20 points all advances and spacings double to give 26, and its source lies in the
    // scaled image, below A. With a scaled context the position (13, 14) becomes (26, 28) while
    // the source stays in the original image.
    const Case cases[] = {
        {"layer size", 10, 1.0f, {"0,14 0,0,4x8 ffffffff m0", "13,14 8,0,2x8 ffffffff m0"}},
        {"scaled layer", 20, 1.0f, {"0,8 0,0,8x16 ffffffff m0", "26,8 0,16,4x16 ffffffff m0"}},
        {"scaled context", 10, 2.0f, {"stretch 0,28 0,0,4x8", "stretch 26,28 8,0,2x8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One font serves all cases, so each has to set the size; the third returns to 10 after
        // the 20 of the second.
        font->SetPointSize(c.pointSize);
        BlitRecorder dest;
        Graphics g(&dest);
        g.mScaleX = g.mScaleY = c.contextScale;
        font->DrawString(&g, 0, 20, std::wstring(L"ANMB"), Color(255, 255, 255), Rect());
        EXPECT_EQ(dest.mCalls, c.calls);
    }
}

TEST_F(ImageFontTest, LayersOrdersColoursAndDrawModes) {
    // Both copies start with Main's image, widths, kerning and spacing, and the commands after
    // each change only that copy. The base orders lie far outside the range of slots to show that
    // they are clamped, not dropped.
    auto font = Load("CreateLayerFrom Wide Main;\n"
                     "LayerSetCharWidths Wide ('A') (7);\n"
                     "LayerSetBaseOrder Wide 200;\n" // past the last slot: drawn last
                     "CreateLayerFrom Low Main;\n"
                     "LayerSetBaseOrder Low -500;\n" // before the first: drawn first
                     "LayerSetOffset Low (1 1);\n"
                     "LayerSetColorMult Low (0 0 0 0.5);\n"
                     "LayerSetColorAdd Low (0.04 0 0 0);\n"
                     "LayerSetDrawMode Wide 1;\n");
    EXPECT_EQ(font->CharWidth(L'A'), 7);           // the widest layer
    // V is 5 wide in all three layers, with -2 for the pair and 1 for spacing in each. Wide's 7
    // for A has no part in it.
    EXPECT_EQ(font->CharWidthKern(L'V', L'A'), 4); // each layer's own kerning counts

    BlitRecorder dest;
    Graphics g(&dest);
    // Layers without a draw mode of their own use the context's; only Wide sets one.
    g.SetDrawMode(0);
    font->DrawString(&g, 0, 10, std::wstring(L"A"), Color(200, 100, 50), Rect());
    // Low is moved by its offset from (0, 4) to (1, 5). Its multiplier clears the colour and
    // halves alpha 255 to 127, then the added 0.04 gives red 10, from 10.2 cut.
    EXPECT_EQ(dest.mCalls, (std::vector<std::string>{"1,5 0,0,4x8 7f0a0000 m0",    // Low: (10, 0, 0, 127)
                                                     "0,4 0,0,4x8 ffc86432 m0",    // Main
                                                     "0,4 0,0,4x8 ffc86432 m1"})); // Wide
    // The font changes the draw mode for Wide and has to put the context's state back when it is
    // done.
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.GetColorizeImages(), false);
}

TEST_F(ImageFontTest, TagsSelectLayers) {
    auto font = Load("CreateLayerFrom Bold Main;\n"
                     "LayerSetCharWidths Bold ('A') (9);\n"
                     "LayerRequireTags Bold ('bold');\n"
                     "LayerExcludeTags Main ('BOLD');\n");
    // Without tags Bold lacks its required one, so only Main counts. Adding the tag swaps the two,
    // as Main excludes it, and A goes from 5 to 9.
    EXPECT_EQ(font->CharWidth(L'A'), 5);
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    EXPECT_FALSE(font->HasTag("bold")); // tags are compared exactly, and stored upper-case
    EXPECT_EQ(font->CharWidth(L'A'), 9);
    EXPECT_TRUE(font->AddTag("bold")); // so the same tag goes in twice
    EXPECT_EQ(font->mTagVector, (std::vector<std::string>{"BOLD", "BOLD"}));
    // The upper-case form does match the stored text, so this one is refused as already present.
    EXPECT_FALSE(font->AddTag("BOLD"));
    // Removal finds the tag in lower case too, and takes out one entry at a time: two calls
    // succeed, the third finds nothing.
    EXPECT_TRUE(font->RemoveTag("bold"));
    EXPECT_EQ(font->mTagVector.size(), 1u);
    EXPECT_TRUE(font->RemoveTag("bold"));
    EXPECT_FALSE(font->RemoveTag("bold"));
    // With the last entry gone the layers are chosen again and Main is back.
    EXPECT_EQ(font->CharWidth(L'A'), 5);
}

TEST_F(ImageFontTest, ScaledPointSize) {
    auto font = Load("");
    font->SetPointSize(20);
    EXPECT_EQ(font->GetHeight(), 8); // until a width or drawing call rebuilds the layers
    // All of 10 + (10 - 4 + 2): width, kerning and spacing are doubled along with the size.
    EXPECT_EQ(font->StringWidth(L"AV"), 10 + 10 - 2);
    EXPECT_EQ(font->GetHeight(), 16);
    EXPECT_EQ(font->GetAscent(), 12);

    Kit::MemoryImage canvas;
    canvas.Create(40, 24);
    Graphics g(&canvas);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, 40, 24);
    g.SetColor(Color(255, 0, 0));
    // Baseline 14 less the scaled ascent 12 puts the top of the glyphs at y 2.
    font->DrawString(&g, 2, 14, std::wstring(L"AB"), g.GetColor(), Rect());
    // A scaled to 8 × 16 at (2, 2); B to 4 × 16 after A's advance of 10 + spacing 2. (The
    // scaled glyphs are drawn into a transparent image, which leaves white a little below 255.)
    const std::uint32_t* px = canvas.GetBits();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inA = x >= 2 && x < 10 && y >= 2 && y < 18;
            const bool inB = x >= 14 && x < 18 && y >= 2 && y < 18;
            const std::uint32_t p = px[y * 40 + x];
            // Inside a glyph only red may show, and nearly full; everywhere else, including the
            // gap from x 10 to 13, the opaque black background must be untouched.
            if (inA || inB)
                ASSERT_TRUE((p & 0xFFFFFF) >= 0xF00000 && (p & 0xFFFF) == 0)
                    << x << "," << y << " " << std::hex << p;
            else
                ASSERT_EQ(p, 0xFF000000u) << x << "," << y;
        }

    // A copy keeps its own scaled image.
    ImageFont copy(*font);
    // The copy has its layer list ready before any width or drawing call is made on it.
    ASSERT_EQ(copy.mActiveLayerList.size(), 1u);
    EXPECT_TRUE(copy.mActiveLayerList.front().mOwnsImage);
    // Both layers own their scaled image, so the two must not hold the same pointer.
    EXPECT_NE(copy.mActiveLayerList.front().mScaledImage, font->mActiveLayerList.front().mScaledImage);
    EXPECT_EQ(copy.StringWidth(L"AV"), 18);

    font->SetScale(0.5);
    // The scale brings 20 points back to 10, the layer's own size, so A has its plain width again.
    EXPECT_EQ(font->StringWidth(L"A"), 5); // 20 points at half scale
}

TEST_F(ImageFontTest, LayerThatNeedsScalingWithoutImageIsLeftOut) {
    auto font = Load("CreateLayer Bare;\n"
                     "LayerSetPointSize Bare 5;\n"
                     "LayerSetCharWidths Bare ('A') (50);\n");
    // Bare is made for 5 points and the font is at 10, so it would have to be scaled, and it has
    // no image to scale. Its width of 50 must then not count either.
    EXPECT_EQ(font->mActiveLayerList.size(), 1u);
    EXPECT_EQ(font->CharWidth(L'A'), 5);
}

TEST_F(ImageFontTest, HugeScaleLeavesTheLayerOut) {
    auto font = Load("");
    // A factor of 100000 would make A alone 400000 by 800000 pixels. The layer is dropped instead,
    // so text has width 0.
    font->SetPointSize(1000000);
    EXPECT_EQ(font->StringWidth(L"A"), 0);
    font->SetPointSize(10);
    // Going back to a normal size rebuilds the layers, so the failure does not stick.
    EXPECT_EQ(font->StringWidth(L"A"), 5);
}

TEST_F(ImageFontTest, UnknownCharactersAndTheCommandPool) {
    auto font = Load("CreateLayerFrom Second Main;\n");
    // Counted before drawing, to show that looking up the unmapped z does not create an entry in
    // data that other fonts may share.
    const std::size_t entries = font->mFontData->mFontLayerList.front().mCharData.Values().size();
    BlitRecorder dest;
    Graphics g(&dest);
    int width = 0;
    font->DrawStringEx(&g, 0, 0, L"AzA", Color(), Rect(), nullptr, &width);
    EXPECT_EQ(width, font->StringWidth(L"AzA"));
    EXPECT_EQ(width, 5 + 1 + 0 + 1 + 5); // z: no advance of its own, but spacing on both sides
    EXPECT_EQ(font->mFontData->mFontLayerList.front().mCharData.Values().size(), entries); // nothing added

    // Two layers, 2100 characters: 4096 glyph-layer pairs fit, the rest is neither drawn nor
    // counted.
    dest.mCalls.clear();
    font->DrawStringEx(&g, 0, 0, std::wstring(2100, L'B'), Color(), Rect(), nullptr, &width);
    // The limit counts glyphs per layer: 2100 characters in two layers would make 4200, and 4096
    // are used up after 2048 characters.
    EXPECT_EQ(dest.mCalls.size(), 4096u);
    // Each B advances 3 plus the spacing 1 towards its successor. The last one counted has a
    // successor too, so no pixel is taken off at the end.
    EXPECT_EQ(width, 2048 * 4);
}

TEST_F(ImageFontTest, FaultyOrMissingDescriptor) {
    fonttest::WriteText("fonts/faulty.txt", "CreateLayer Main; Bogus;");
    for (const char* path : {"fonts/faulty.txt", "fonts/missing.txt"}) {
        ImageFont font(&mHost, path);
        EXPECT_EQ(font.GetHeight(), 0);
        EXPECT_EQ(font.GetAscent(), 0);
        EXPECT_EQ(font.StringWidth(L"AV"), 0);
        BlitRecorder dest;
        Graphics g(&dest);
        // Starts at a value other than 0 to show that the width is written even when nothing is
        // drawn.
        int width = 7;
        font.DrawStringEx(&g, 0, 0, L"AV", Color(), Rect(), nullptr, &width);
        EXPECT_EQ(width, 0);
        EXPECT_TRUE(dest.mCalls.empty());
    }
    EXPECT_EQ(mHost.mPopups.size(), 1u); // "Unknown Command"; a missing file is silent
    // A font made without a descriptor has no layers or definitions, and its calls must cope with
    // that.
    ImageFont empty;
    EXPECT_EQ(empty.StringWidth(L"A"), 0);
    EXPECT_EQ(empty.GetDefine(L"x"), L"");
}

TEST_F(ImageFontTest, DefinesAndDuplicates) {
    auto font = Load("Define Colours ((1 0 0 1) 'blue');\n");
    // Lists are joined with commas, and the string loses its quotes here, unlike in
    // DescParser::FormatElement. The name is found regardless of case.
    EXPECT_EQ(font->GetDefine(L"colours"), L"((1, 0, 0, 1), blue)");
    // Duplicate hands over a new object that the caller has to delete.
    std::unique_ptr<Kit::Font> copy(font->Duplicate());
    EXPECT_EQ(copy->StringWidth(L"AV"), 9);
    // The copy shares the parsed descriptor with the original and holds a reference of its own.
    EXPECT_EQ(font->mFontData->mRefCount.load(), 2);
}

// ---------------------------------------------------------------------------------------------
// The sample fonts

void CopySampleFonts() {
    std::filesystem::create_directories("fonts");
    // Each sample test copies the fonts again, so existing files have to be overwritten. Entries
    // are copied as plain files; a subdirectory here would make copy_file throw.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PROJECT_DATA_DIR) + "/fonts"))
        std::filesystem::copy_file(entry.path(), "fonts/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

void CompareWithReference(Kit::MemoryImage& image, const std::string& name) {
    render_test::CompareWithReference(image, "fonts/" + name);
}

TEST(SampleFonts, LoadWithoutErrors) {
    CopySampleFonts();
    fonttest::TestFontHost host;
    // One host serves all the fonts, so the popup check after the loop covers all three.
    for (const char* path : {"fonts/Windsor8.txt", "fonts/Windsor15.txt", "fonts/Windsor16.txt"}) {
        ImageFont font(&host, path);
        EXPECT_TRUE(font.mFontData->mInitialized) << path;
        EXPECT_GT(font.GetHeight(), 0) << path;
        EXPECT_GT(font.StringWidth(L"Hello"), 0) << path;
        EXPECT_FALSE(font.mFontData->mFontLayerList.front().mKerningOffsets.empty()) << path;
    }
    EXPECT_EQ(host.mPopups, std::vector<std::string>{});
    ImageFont big(&host, "fonts/Windsor16.txt");
    // The pair must come out narrower than its two characters alone, which shows that the kerning
    // of the sample is applied.
    EXPECT_LT(big.StringWidth(L"AV"), big.CharWidth(L'A') + big.CharWidth(L'V')); // kerned

    Kit::SysFont sys(&host, "Arial Unicode MS");
    EXPECT_EQ(sys.GetDefaultPointSize(), 8);
    std::unique_ptr<Kit::Font> copy(sys.Duplicate());
    // Applied to a reference to a polymorphic class, typeid gives the type of the actual object.
    // Duplicating a SysFont yields a plain ImageFont.
    const Kit::Font& duplicate = *copy;
    EXPECT_EQ(typeid(duplicate), typeid(ImageFont));
}

TEST(SampleFonts, WrappedAndJustifiedText) {
    CopySampleFonts();
    fonttest::TestFontHost host;
    ImageFont font(&host, "fonts/Windsor16.txt");
    ImageFont small(&host, "fonts/Windsor8.txt");
    // Switches on the layers that require this tag, so the shadow appears in the lower text.
    small.AddTag("shadow");

    Kit::MemoryImage canvas;
    canvas.Create(420, 290);
    Graphics g(&canvas);
    g.SetColor(Color(40, 60, 90));
    g.FillRect(0, 0, 420, 290);
    g.SetFont(&font);
    const std::wstring text =
        L"The quick brown fox jumps over the ^FFD040^lazy dog^oldclr^, then rests. AVATAR Wavy";
    const Rect boxes[] = {Rect(10, 10, 125, 206), Rect(148, 10, 125, 206), Rect(286, 10, 125, 206)};
    // The justification runs through -1 for left, 0 for centred and 1 for right, and j + 1 picks
    // the matching box.
    for (int j = -1; j <= 1; ++j) {
        const Rect& box = boxes[j + 1];
        g.SetColor(Color(70, 90, 120));
        g.FillRect(box);
        // Filling the box used the context's colour, so the text colour is set again for each box;
        // it is also the one ^oldclr^ returns to.
        g.SetColor(Color(240, 240, 240));
        g.WriteWordWrapped(box, text, -1, j);
    }
    g.SetFont(&small);
    g.SetColor(Color(255, 255, 255));
    g.FillRect(10, 226, 400, 1);
    g.WriteWordWrapped(Rect(10, 234, 400, 50),
                       L"Windsor 8 with its shadow layer: a line that wraps inside the "
                       L"rectangle,\nand a line feed.");
    CompareWithReference(canvas, "fonts_wrapped_justified");
}

TEST(SampleFonts, ScaledSize) {
    CopySampleFonts();
    fonttest::TestFontHost host;
    ImageFont font(&host, "fonts/Windsor16.txt");
    font.SetPointSize(28);

    Kit::MemoryImage canvas;
    canvas.Create(360, 90);
    Graphics g(&canvas);
    g.SetColor(Color(20, 20, 20));
    g.FillRect(0, 0, 360, 90);
    g.SetFont(&font);
    g.SetColor(Color(250, 220, 120));
    g.WriteString(L"Scaled 28: AVA Wo", 8, 40);
    // The same font changes size between two strings, so the second must be drawn from layers
    // rebuilt for 12 points and not from the images made for 28.
    font.SetPointSize(12);
    g.SetColor(Color(160, 220, 255));
    g.WriteString(L"and 12 points, kerned: AVA Wo", 8, 75);
    CompareWithReference(canvas, "fonts_scaled");
}

} // namespace
