// Decor layers, the interface tint, the animated button's loading, the game's button with its
// click mask, and the four-state buttons made from interface elements; on a headless game
// application started on data/, with images written into the test's sandbox.

#include "boards/decor.h"
#include "boards/four_state_button_container.h"
#include "boards/tb_button.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/image_font.h"
#include "tests/boards/interface_test_support.h"
#include "tests/effects/recording_destination.h"
#include "tests/framework/widget_test_support.h"

#include <gtest/gtest.h>

using interface_test::InterfaceAppTest;
using interface_test::makeImage;
using interface_test::pixelAt;
using interface_test::writePng;

namespace {

class ButtonsDecorTest : public InterfaceAppTest {
protected:
    static void writeSolid(const std::string& path, int width, int height, std::uint32_t argb) {
        // The colour is 0xAARRGGBB. Widening the width first makes the pixel count a std::size_t
        // product, which cannot overflow an int.
        writePng(path, width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
    }
};

} // namespace

TEST_F(ButtonsDecorTest, AnimatedButtonWithOnlyANormalSheet) {
    writeSolid("sheet.png", 32, 16, 0xFF336699u);
    AnimatedButton button(1, nullptr);
    // One sheet of 32 × 16 with 4 columns and 2 rows: a cel is 32 ÷ 4 = 8 by 16 ÷ 2 = 8, which
    // becomes the button's size, and 4 × 2 = 8 gives its frame count.
    button.loadFromXml(element(
        R"(<Button id="7" x="3" y="4"><Normal path="sheet.png" cols="4" rows="2"/></Button>)", "Button"));
    ASSERT_TRUE(button.mButtonImage);
    // The states without a sheet hold the same image object, not a copy, so the comparison is by
    // pointer.
    EXPECT_EQ(button.mOverImage, button.mButtonImage);
    EXPECT_EQ(button.mDownImage, button.mButtonImage);
    EXPECT_EQ(button.mDisabledImage, button.mButtonImage);
    EXPECT_EQ(Kit::Rect(button.mX, button.mY, button.mWidth, button.mHeight), Kit::Rect(3, 4, 8, 8));
    EXPECT_EQ(button.mFrameCount, 8);
    // The element's id replaces the 1 given to the constructor.
    EXPECT_EQ(button.mId, 7);
    EXPECT_EQ(button.mFps, 0);
    EXPECT_FALSE(button.mAlways);
    EXPECT_EQ(button.mPressedSound, "buttonclick");
    EXPECT_EQ(button.mHoverSound, "buttonhover");
}

TEST_F(ButtonsDecorTest, AnimatedButtonSheetGridsAndSounds) {
    writeSolid("a.png", 32, 16, 0xFF000000u);
    writeSolid("b.png", 6, 4, 0xFF000000u);
    writeSolid("c.png", 40, 10, 0xFF000000u);
    AnimatedButton button(1, nullptr);
    // Each state tries another reading: "a.png" has 0 columns, "b.png" asks for 100 columns on 6
    // pixels and for -3 rows, "c.png" is an ordinary strip of 5, and "missing.png" was never
    // written.
    button.loadFromXml(element(R"(<Button fps="12" frames="3" always="1" sound_pressed="" sound_hover="hum">
        <Normal path="a.png" cols="0"/><Hover path="b.png" cols="100" rows="-3"/><Pressed path="c.png" cols="5"/>
        <Disabled path="missing.png"/></Button>)",
                               "Button"));
    // "cols" 0 or missing reads 1; more cels than pixels reads one cel a pixel.
    EXPECT_EQ(button.mButtonImage->mNumCols, 1);
    EXPECT_EQ(button.mButtonImage->mNumRows, 1);
    EXPECT_EQ(button.mOverImage->mNumCols, 6);
    EXPECT_EQ(button.mOverImage->mNumRows, 1);
    EXPECT_EQ(button.mDownImage->mNumCols, 5);
    // An image that cannot be loaded ends like one that is not named: the normal sheet stands in.
    EXPECT_EQ(button.mDisabledImage, button.mButtonImage);
    // A given "frames" wins over the grids, the largest of which has 6 cels here.
    EXPECT_EQ(button.mFrameCount, 3);
    EXPECT_FLOAT_EQ(button.mFps, 12);
    EXPECT_TRUE(button.mAlways);
    // An attribute that is present but empty replaces the default "buttonclick"; leaving it out
    // keeps the default.
    EXPECT_EQ(button.mPressedSound, "");
    EXPECT_EQ(button.mHoverSound, "hum");
    EXPECT_EQ(button.mId, 1); // kept without "id"

    // Frames 0 takes the largest grid: 6 columns × 1 row here.
    AnimatedButton second(2, nullptr);
    second.loadFromXml(
        element(R"(<Button><Normal path="a.png"/><Hover path="b.png" cols="6"/></Button>)", "Button"));
    EXPECT_EQ(second.mFrameCount, 6);
}

TEST_F(ButtonsDecorTest, InterfaceGraphicsTintsEveryColourByTheInterfaceColour) {
    auto canvas = makeImage(4, 4, 0xFF000000u);
    struct Case {
        const char* name;
        int tint[4];
        Kit::Color in;
        Kit::Color out;
    };
    // The expected values are in × tint ÷ 256, rounded down: 255 × 128 ÷ 256 = 127.5 gives 127,
    // and 255 × 255 ÷ 256 gives 254, which is why a white tint still darkens. In the last case 200
    // × 255 ÷ 256 gives 199 and 50 × 128 ÷ 256 gives 25. Alpha is treated like the other channels.
    const Case cases[] = {
        {"half grey", {128, 128, 128, 255}, Kit::Color(255, 255, 255, 255), Kit::Color(127, 127, 127, 254)},
        {"white is one step darker",
         {255, 255, 255, 255},
         Kit::Color(255, 255, 255, 255),
         Kit::Color(254, 254, 254, 254)},
        {"per channel", {255, 0, 128, 128}, Kit::Color(200, 100, 50, 200), Kit::Color(199, 0, 25, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tint lives in the application, not in the graphics object, so each case overwrites
        // the one before.
        std::copy(std::begin(c.tint), std::end(c.tint), mApp->interfaceColor);
        InterfaceGraphics g(canvas.get());
        // Turned off first, so that the check at the end cannot pass merely because the flag was
        // left on.
        g.SetColorizeImages(false);
        g.SetColor(c.in);
        EXPECT_EQ(g.mColor, c.out);
        // GetColor() gives the untinted colour back, so code that saves and restores a colour does
        // not tint it twice: 255 would become 127 and then 63.
        EXPECT_EQ(g.GetColor(), c.in);
        EXPECT_TRUE(g.mColorizeImages);
    }
    // Drawn: a white fill through a half-grey tint.
    std::copy(std::begin(cases[0].tint), std::end(cases[0].tint), mApp->interfaceColor);
    InterfaceGraphics g(canvas.get());
    g.SetColor(Kit::Color(255, 255, 255, 255));
    g.FillRect(0, 0, 4, 4);
    const std::uint32_t pixel = pixelAt(*canvas, 1, 1);
    // Shifting by 16 picks red out of 0xAARRGGBB. The tinted fill has alpha 254, so over the black
    // canvas it comes to about 127 × 254 ÷ 255 = 126.5, hence the tolerance of 1.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 127, 1);
}

// Out of line: inlined into the test body, GCC 12 misreads the count's atomic load as a write into
// an empty region when optimising.
[[gnu::noinline]] static long useCount(const Kit::Image& image) {
    return image.use_count();
}

TEST_F(ButtonsDecorTest, DecorLayersDrawInReadingOrderAndReleaseTheirImages) {
    writeSolid("one.png", 4, 4, 0xFFFF0000u);
    writeSolid("two.png", 4, 4, 0xFF00FF00u);
    Decor::DecorContainer decor;
    // Entries are grouped by "layer" and kept in document order. The Other element names a layer
    // and an image too, but its tag is not "Decor", so "back" gets two entries and not three.
    decor.loadDecor(element(R"(<Page><Decor layer="back" path="two.png" x="5" y="6"/>
        <Decor layer="back" path="one.png" x="1" y="2"/><Decor layer="top" path="one.png"/><Other layer="back"
        path="one.png"/></Page>)",
                            "Page"),
                    "Decor");
    ASSERT_EQ(decor.findLayer("back")->size(), 2u);
    ASSERT_EQ(decor.findLayer("top")->size(), 1u);
    Kit::Image* two = decor.findLayer("back")->at(0).image.get();
    Kit::Image* one = decor.findLayer("back")->at(1).image.get();
    // The shared image is used twice (two entries), and the registry keeps its own entry.
    EXPECT_EQ(one, decor.findLayer("top")->at(0).image.get());

    // Records each image call instead of drawing it, so order and position can be read back.
    effects_test::RecordingDestination dest;
    Kit::Graphics g(&dest);
    decor.drawLayer(&g, "back");
    ASSERT_EQ(dest.mCalls.size(), 2u);
    // "two.png" comes first because its element does; within a layer the later entry is drawn on
    // top.
    EXPECT_EQ(dest.mCalls[0].source, two);
    EXPECT_EQ(dest.mCalls[0].x, 5);
    EXPECT_EQ(dest.mCalls[1].source, one);
    EXPECT_EQ(dest.mCalls[1].y, 2);
    dest.mCalls.clear();
    decor.drawLayer(&g, "nothing");
    EXPECT_TRUE(dest.mCalls.empty());
    // A name without decor still gives a layer and not null, so the result can be dereferenced.
    EXPECT_NE(decor.findLayer("nothing"), nullptr);

    // Keeps the image alive past clearDecor(), so that its count can still be read. It is made
    // before the first count and therefore weighs the same in both.
    const boost::intrusive_ptr<Kit::Image> held(one);
    const long before = useCount(*held);
    decor.clearDecor();
    EXPECT_TRUE(decor.mLayers.empty());
    // One reference goes with the "back" entry and one with the "top" entry.
    EXPECT_EQ(useCount(*held), before - 2);
}

TEST_F(ButtonsDecorTest, GameButtonReadsItsElementAndTestsItsClickMask) {
    writeSolid("btn.png", 20, 20, 0xFF808080u);
    // The mask is 10 × 10 and stored row by row, so pixel (x, y) is at y × 10 + x. It covers only
    // the top left quarter of the 20 × 20 button.
    std::vector<std::uint32_t> mask(100, 0xFFFFFFFFu);
    mask[2 * 10 + 2] = 0x00FFFFFFu; // a transparent hole
    mask[3 * 10 + 3] = 0xFEFFFFFFu; // almost opaque
    writePng("mask.png", 10, 10, mask);

    TbButton button(1, nullptr);
    button.loadFromXml(element(R"(<Button x="100" y="100" zOrder="7" clickMask="mask.png">
        <Normal path="btn.png"/><Tooltip textId="T"/></Button>)",
                               "Button"));
    EXPECT_EQ(button.mZOrder, 7);
    EXPECT_TRUE(button.hasProperty(TbButton::kKeepSceneCursor));
    EXPECT_EQ(button.getProperty(TbButton::kKeepSceneCursor), "");
    EXPECT_TRUE(button.mEnabled);
    // With this threshold only a fully opaque pixel takes the click, so alpha 254 at (3, 3) is
    // refused just as the hole is.
    EXPECT_EQ(button.mHitThreshold, 255);
    ASSERT_TRUE(button.mHitMask);

    struct Case {
        const char* name;
        int x, y;
        bool takes;
    };
    // Points in the button's own coordinates. (15, 5) and (5, 15) lie past the mask's 10 pixels
    // and still take the click: the mask can only cut holes where it has pixels.
    const Case cases[] = {
        {"opaque", 5, 5, true},          {"hole", 2, 2, false},
        {"alpha 254", 3, 3, false},      {"right of the mask", 15, 5, true},
        {"below the mask", 5, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(button.IsPointVisible(c.x, c.y), c.takes);
    }

    // Through the widget manager the hole lets the click reach the widget below.
    kit_test::EventLog log;
    kit_test::LogWidget below("below", &log);
    // Starts at (90, 90) and the button at (100, 100), so the screen point (102, 102) is the hole
    // (2, 2) for the button and (12, 12) for this widget. That is the position expected in the
    // log.
    below.Resize(90, 90, 50, 50);
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    manager->AddWidget(&below);
    manager->AddWidget(&button);
    manager->MouseMove(102, 102);
    manager->MouseDown(102, 102, 1);
    manager->MouseUp(102, 102, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "below down 12 12 0 1"), log.end());
    // Emptied so that the second search cannot find entries of the first click.
    log.clear();
    // (105, 105) is the opaque mask pixel (5, 5), so the button keeps the click and the widget
    // below logs nothing for it.
    manager->MouseMove(105, 105);
    manager->MouseDown(105, 105, 1);
    manager->MouseUp(105, 105, 1);
    EXPECT_EQ(std::find(log.begin(), log.end(), "below down 15 15 0 1"), log.end());
    // Both widgets live on the stack; left in the manager, they would be dangling pointers there
    // once the test returns.
    manager->RemoveWidget(&button);
    manager->RemoveWidget(&below);

    // A mask of several cels turns the test off; null clears the mask.
    auto sheet = makeImage(10, 10, 0x00000000u);
    // Every pixel is transparent, so with the test still on (2, 2) would be refused; the second
    // column alone makes it pass.
    sheet->mNumCols = 2;
    button.setClickMask(sheet, 255);
    EXPECT_TRUE(button.IsPointVisible(2, 2));
    button.setClickMask(nullptr, 10);
    EXPECT_TRUE(button.IsPointVisible(2, 2));
}

TEST_F(ButtonsDecorTest, GameButtonDisabledSwitchAndMissingMask) {
    writeSolid("btn.png", 20, 20, 0xFF808080u);
    struct Case {
        const char* attribute;
        bool disabled;
    };
    // Of these values only "1" disables the button; "yes" does not count as true, and a missing
    // attribute leaves it enabled.
    for (const Case& c : {Case{R"(disabled="0")", false}, Case{R"(disabled="1")", true},
                          Case{R"(disabled="yes")", false}, Case{"", false}}) {
        SCOPED_TRACE(c.attribute);
        TbButton button(1, nullptr);
        button.loadFromXml(element(std::string("<Button clickMask=\"nomask.png\" ") + c.attribute +
                                       "><Normal path=\"btn.png\"/></Button>",
                                   "Button"));
        EXPECT_EQ(button.mDisabled, c.disabled);
        // "nomask.png" is never written. The button then has no mask, and its points take clicks
        // as if none had been named.
        EXPECT_FALSE(button.mHitMask);
        EXPECT_TRUE(button.IsPointVisible(1, 1));
    }
}

TEST_F(ButtonsDecorTest, FourStateButtonFromAnElement) {
    writeSolid("n.png", 12, 6, 0xFFFF0000u);
    writeSolid("h.png", 12, 6, 0xFF00FF00u);
    writeSolid("p.png", 12, 6, 0xFF0000FFu);
    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<FourStateButton> button(createFourStateButtonFromXml(
        element(
            R"(<Btn id="3" x="10" y="20" color="11223344"><path normal="n.png" hover="h.png" pressed="p.png"/></Btn>)",
            "Btn"),
        nullptr));
    EXPECT_EQ(button->mId, 3);
    EXPECT_EQ(Kit::Rect(button->mX, button->mY, button->mWidth, button->mHeight), Kit::Rect(10, 20, 12, 6));
    // Colours in the XML are read as RRGGBBAA, so 44 is the alpha, whereas the pixel values given
    // to writeSolid() have alpha first.
    EXPECT_EQ(button->mTextColor, Kit::Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(button->mDisabledTextColor, button->mTextColor);
    // Without "disabled" the disabled look is the normal image.
    button->SetDisabled(true);
    auto canvas = makeImage(12, 6, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    button->Draw(&g);
    // The three images have different pure colours, so the middle pixel tells which one was drawn.
    const std::uint32_t pixel = pixelAt(*canvas, 6, 3);
    EXPECT_GE((pixel >> 16) & 0xFF, 250u) << std::hex << pixel; // the normal image's red
    EXPECT_EQ(pixel & 0xFFFF, 0u) << std::hex << pixel;

    // Defaults of the application's button look; no normal image gives a zero-sized button.
    std::unique_ptr<FourStateButton> bare(
        createFourStateButtonFromXml(element(R"(<Btn x="5" y="6"/>)", "Btn"), nullptr));
    // The position is still read from the element; only the size depends on the image.
    EXPECT_EQ(Kit::Rect(bare->mX, bare->mY, bare->mWidth, bare->mHeight), Kit::Rect(5, 6, 0, 0));
    EXPECT_EQ(bare->mTextColor, mApp->buttonParams->mColor);
    EXPECT_NE(bare->mFont, nullptr);
    EXPECT_EQ(bare->mLabel, "");
}

TEST_F(ButtonsDecorTest, FourStateButtonDescriptionDefaultsAndValues) {
    FourStateButtonDesc empty;
    readFourStateButtonDesc(element("<Desc/>", "Desc"), empty);
    // Without a colour attribute both colours are opaque black.
    EXPECT_EQ(empty.color, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(empty.disabledColor, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(Kit::Point(empty.textOffsetX, empty.textOffsetY), Kit::Point(0, 0));
    EXPECT_EQ(Kit::Point(empty.x, empty.y), Kit::Point(0, 0));
    EXPECT_EQ(empty.text, "");
    EXPECT_FALSE(empty.normalImage);
    EXPECT_NE(empty.font, nullptr); // the default font for an empty name

    writeSolid("n.png", 12, 6, 0xFFFF0000u);
    FourStateButtonDesc desc;
    readFourStateButtonDesc(
        element(R"(<Desc normal_image="n.png" text="TUTORIAL_CLICK_TO_CONTINUE" color="FF000080"
        disabled_color="123" offset="3;4" xy="50, 60"/>)",
                "Desc"),
        desc);
    // The attribute holds the id of a text, and the description gets the text looked up for it.
    EXPECT_EQ(desc.text, mApp->texts->getText("TUTORIAL_CLICK_TO_CONTINUE"));
    EXPECT_EQ(desc.color, Kit::Color(255, 0, 0, 128));
    // "123" is not a full eight-digit colour and gives the same opaque black as a missing
    // attribute.
    EXPECT_EQ(desc.disabledColor, Kit::Color(0, 0, 0, 255));
    // The offset is written with a semicolon and the position with a comma and a space; both forms
    // are read.
    EXPECT_EQ(Kit::Point(desc.textOffsetX, desc.textOffsetY), Kit::Point(3, 4));
    std::unique_ptr<FourStateButton> button(createFourStateButtonFromDesc(desc, 9, nullptr));
    // The position comes from "xy" and the size from the normal image.
    EXPECT_EQ(Kit::Rect(button->mX, button->mY, button->mWidth, button->mHeight), Kit::Rect(50, 60, 12, 6));
    EXPECT_EQ(button->mLabel, desc.text);
    EXPECT_EQ(button->mTextOffsetX, 3);
}

TEST_F(ButtonsDecorTest, FourStateButtonContainerAddsOnceAndFindsTheFirst) {
    writeSolid("n.png", 12, 6, 0xFFFF0000u);
    XmlDocument document;
    // Three of the four elements carry the tag asked for. Two of those have no image and are still
    // kept, and two share id 4, so that the lookup has a duplicate to decide on.
    ASSERT_TRUE(document.loadFromText(R"(<MenuButton id="4" x="1"><path normal="n.png"/></MenuButton>
        <Other id="4"/><MenuButton id="4" x="2"/><MenuButton id="5"/>)",
                                      "menu.xml"));
    FourStateButtonContainer container;
    container.loadButtons(document, "MenuButton", nullptr);
    ASSERT_EQ(container.mButtons.size(), 3u);
    EXPECT_EQ(container.findButton(4), container.mButtons[0]);
    // Of the two buttons with id 4 the one read first is found, the one at x = 1.
    EXPECT_EQ(container.findButton(4)->mX, 1);
    EXPECT_EQ(container.findButton(6), nullptr);

    Kit::Widget parent;
    // The parent is accepted in either place and the other may be null. The second call finds the
    // buttons already added, so the parent holds 3 and not 6.
    container.addButtonsTo(nullptr, &parent);
    container.addButtonsTo(&parent, nullptr);
    EXPECT_EQ(parent.mWidgets.size(), 3u);
    // With no parent at all the call must pass without touching a null pointer.
    container.addButtonsTo(nullptr, nullptr);
    // Given in the other place than when the buttons were added, and they are still found and
    // taken out.
    container.removeButtonsFrom(&parent, nullptr);
    EXPECT_TRUE(parent.mWidgets.empty());
    // Added again so that the clearing below has something to take out.
    container.addButtonsTo(&parent, nullptr);
    // Clearing also takes the buttons out of the parent, which would otherwise keep pointers to
    // buttons the container has let go.
    container.clearButtons();
    EXPECT_TRUE(parent.mWidgets.empty());
    EXPECT_TRUE(container.mButtons.empty());
}
