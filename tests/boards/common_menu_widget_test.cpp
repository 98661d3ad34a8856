// The menu widget base on a headless game application: the slide along a random axis, its
// reversal, the end of the slide-out, the backdrop, and what it reads from layout files.

#include "boards/common_menu_widget.h"

#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using interface_test::InterfaceAppTest;

// Counts its onDisappeared calls.
class CountingMenu : public CommonMenuWidget {
public:
    using CommonMenuWidget::CommonMenuWidget;
    // Only counts and leaves the menu alone, so a test can go on updating it after the slide-out
    // and see the call repeat.
    void onDisappeared() override { ++mDisappearedCalls; }
    // Sets the content size directly, without a layout file. slidPosition() centres this size on
    // the screen.
    void setContent(int width, int height) {
        mContentWidth = width;
        mContentHeight = height;
    }
    int mDisappearedCalls = 0;
};

class CommonMenuWidgetTest : public InterfaceAppTest {
protected:
    // The base SetUp() has to run first, because the next statement already uses mApp. An
    // animation time of 0.5 makes a full slide 50 updates, as each update moves the progress by
    // 0.01.
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
    }
    // A widget whose slide direction comes from the first random value after `seed`.
    std::unique_ptr<CountingMenu> menuFromSeed(std::uint32_t seed) {
        // The generator's state is global, so the seeding stands directly before the construction:
        // any other draw in between would change the direction the menu gets.
        platform::SRand(seed);
        return std::make_unique<CountingMenu>(mApp.get());
    }
};

TEST_F(CommonMenuWidgetTest, RandomValuesPickTheFourSlideDirections) {
    // Indexed by the random value modulo 4, so the order of the entries matters: value 0 must give
    // (0, 1) and value 3 must give (-1, 0).
    const Kit::Point expected[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    std::set<int> seen;
    // Tries seeds until the four remainders have each turned up. The bound of 200 ends the loop if
    // one never does, and the size check after the loop then fails.
    for (std::uint32_t seed = 1; seen.size() < 4 && seed < 200; ++seed) {
        // Draws the value once to predict the direction. menuFromSeed() then seeds again with the
        // same number, so the menu draws that same value.
        platform::SRand(seed);
        const int value = platform::Rand() % 4;
        const auto menu = menuFromSeed(seed);
        EXPECT_EQ(menu->slideDirection(), expected[value]) << "random value " << value;
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(CommonMenuWidgetTest, SlideInTakesFiftyUpdatesAndFallsWithTheSquare) {
    // Find a seed that slides along x from the right (1, 0).
    std::unique_ptr<CountingMenu> menu;
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        menu = menuFromSeed(seed);
        if (menu->slideDirection() == Kit::Point(1, 0)) break;
    }
    // If no seed gave this direction, the loop leaves the last menu tried, and the numbers below
    // would not apply to it.
    ASSERT_EQ(menu->slideDirection(), Kit::Point(1, 0));
    menu->Resize(0, 0, 1024, 768);
    EXPECT_TRUE(menu->isAppearing());
    EXPECT_EQ(menu->slideOffset(), Kit::Point(1024, 0));

    for (int i = 0; i < 25; ++i)
        menu->Update();
    // Half the time is left after 25 updates: 1024 * 0.5 * 0.5 = 256. A linear slide would be at
    // 512 here.
    EXPECT_NEAR(menu->slideOffset().mX, 256, 1); // (0.25 / 0.5)² of the screen
    EXPECT_EQ(menu->slideOffset().mY, 0);
    // The content is centred: a child at (10, 20) of a 200 × 100 content.
    menu->setContent(200, 100);
    const Kit::Point at = menu->slidPosition(10, 20);
    // The slide offset is added to the centred position: 256 + 10 + 512 - 100 = 678. The y axis
    // has no slide, so it gives 20 + 384 - 50 = 354.
    EXPECT_EQ(at.mX, menu->slideOffset().mX + 10 + 512 - 100);
    EXPECT_EQ(at.mY, 20 + 384 - 50);

    for (int i = 25; i < 49; ++i)
        menu->Update();
    EXPECT_TRUE(menu->isAppearing()) << "after 49 updates";
    menu->Update();
    EXPECT_FALSE(menu->isAppearing()) << "after 50 updates";
    EXPECT_EQ(menu->slideOffset(), Kit::Point(0, 0));
    // The backdrop reaches its full alpha when the slide-in ends; the tolerance of 1 leaves room
    // for rounding.
    EXPECT_NEAR(menu->backdrop()->mColor.mAlpha, CommonMenuWidget::kBackdropColor.mAlpha, 1);
}

TEST_F(CommonMenuWidgetTest, DisappearReversesFromTheCurrentProgressAndFinishesEveryUpdate) {
    auto menu = menuFromSeed(1);
    for (int i = 0; i < 10; ++i)
        menu->Update();
    // The progress counts down while the menu appears: 0.5 - 10 * 0.01 = 0.4, and 0 means fully in
    // place.
    EXPECT_NEAR(menu->appearProgress(), 0.4f, 1e-4f);
    menu->startDisappear();
    menu->Update();
    EXPECT_NEAR(menu->appearProgress(), 0.41f, 1e-4f); // back out from 0.4, not from 0
    // Nine more reach the window-animation time: finished, and again on every later update.
    for (int i = 0; i < 8; ++i)
        menu->Update();
    // Nine updates since the reversal give 0.49, one step short of the end.
    EXPECT_EQ(menu->mDisappearedCalls, 0);
    EXPECT_FALSE(menu->hasDisappeared());
    menu->Update();
    EXPECT_EQ(menu->mDisappearedCalls, 1);
    EXPECT_TRUE(menu->hasDisappeared());
    menu->Update();
    menu->Update();
    // One call at the end plus one for each of the two later updates, so an onDisappeared()
    // override must cope with being called repeatedly.
    EXPECT_EQ(menu->mDisappearedCalls, 3);
    // The progress stops at the animation time instead of growing to 0.52.
    EXPECT_FLOAT_EQ(menu->appearProgress(), 0.5f);
    EXPECT_LT(menu->backdrop()->mColor.mAlpha, 160); // clearing over the whole animation time
}

TEST_F(CommonMenuWidgetTest, AnAnimationTimeBelowAHundredthIsHalfASecond) {
    // 0.005 is positive but still replaced, so the limit is not simply zero.
    for (const float time : {0.0f, -1.0f, 0.005f}) {
        mApp->windowAnimationTime = time;
        CountingMenu menu(mApp.get());
        EXPECT_FLOAT_EQ(menu.windowAnimationTime(), 0.5f) << time;
        // The axis and sign are random here, so the absolute values are summed. The menu starts
        // off its place even though Resize() was not called.
        EXPECT_EQ(std::abs(menu.slideOffset().mX) + std::abs(menu.slideOffset().mY) > 0, true);
    }
}

TEST_F(CommonMenuWidgetTest, FocusLostWhileSlidingOutFinishesWhenItComesBack) {
    auto menu = menuFromSeed(1);
    menu->LostFocus();
    menu->GotFocus();
    EXPECT_EQ(menu->mDisappearedCalls, 0); // not disappearing: nothing to finish

    // No Update() follows, so the single call counted below comes from GotFocus() itself, long
    // before the slide-out could have run its time.
    menu->startDisappear();
    menu->LostFocus();
    EXPECT_EQ(menu->mDisappearedCalls, 0);
    menu->GotFocus();
    EXPECT_EQ(menu->mDisappearedCalls, 1);
}

TEST_F(CommonMenuWidgetTest, ShowSoundOnJoiningTheManagerHideSoundOnSlideOut) {
    auto* menu = new CountingMenu(mApp.get());
    // The sounds must be read before the menu joins the manager, since joining is what plays the
    // show sound.
    menu->readSounds(element(R"(<Sounds show="popup" hide="buttonclick"/>)", "Sounds"));
    mApp->GetWidgetManager()->AddWidget(menu);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play popup"});
    menu->startDisappear();
    // The hide sound plays as soon as the slide-out starts, without an update. The earlier show
    // sound is not listed again, because takeSounds() empties the list.
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play buttonclick"});
    // The test owns the menu, and it leaves the manager before the delete so that no dangling
    // pointer stays behind there.
    mApp->GetWidgetManager()->RemoveWidget(menu);
    delete menu;
}

TEST_F(CommonMenuWidgetTest, LabelsEachOwnAFontCopyAndTakeTheDefaults) {
    CountingMenu menu(mApp.get());
    menu.loadLabels(element(R"(<Texts font="fonts/Windsor15.txt" color="10203040" align="1">
            <Label text=":lvl:First" font="fonts/Windsor16.txt" x="1" y="2" w="30" h="40"/>
            <Label text=":lvl:Second" color="AABBCCDD" align="-1"/>
            <Label text=":lvl:Third" color="123"/>
        </Texts>)",
                            "Texts"));
    const auto& labels = menu.labels();
    ASSERT_EQ(labels.size(), 3u);
    // The ":lvl:" prefix does not appear in the label's text.
    EXPECT_EQ(labels[0].text, "First");
    EXPECT_EQ(labels[0].rect, Kit::Rect(1, 2, 30, 40));
    EXPECT_EQ(labels[0].color, Kit::Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(labels[0].align, 1);
    EXPECT_EQ(labels[1].color, Kit::Color(0xAA, 0xBB, 0xCC, 0xDD));
    EXPECT_EQ(labels[1].align, -1);
    // Position and size have no default in the parent element: missing attributes become 0.
    EXPECT_EQ(labels[1].rect, Kit::Rect(0, 0, 0, 0));
    EXPECT_EQ(labels[2].color, Kit::Color(0x10, 0x20, 0x30, 0x40)); // too short: the default
    // Every label has a copy of its own, never the application's font.
    std::set<const Kit::Font*> fonts;
    for (const auto& label : labels) {
        ASSERT_NE(label.font, nullptr);
        fonts.insert(label.font.get());
        EXPECT_NE(label.font.get(), static_cast<Kit::Font*>(mApp->getFont("fonts/Windsor15.txt")));
        EXPECT_NE(label.font.get(), static_cast<Kit::Font*>(mApp->getFont("fonts/Windsor16.txt")));
    }
    // The second and third labels both use the parent's font, so three distinct pointers show that
    // even labels with the same font do not share a copy.
    EXPECT_EQ(fonts.size(), 3u);
    // The copies cannot be matched to their source by pointer, so the heights tell which font each
    // came from: the label's own first, otherwise the parent's.
    EXPECT_EQ(labels[0].font->GetHeight(), mApp->getFont("fonts/Windsor16.txt")->GetHeight());
    EXPECT_EQ(labels[1].font->GetHeight(), mApp->getFont("fonts/Windsor15.txt")->GetHeight());
}

TEST_F(CommonMenuWidgetTest, ButtonFromXmlDefaultsItsDisabledImageToTheNormalOne) {
    CountingMenu menu(mApp.get());
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<ok_button x="40" y="60" color="11223344" offset="3, 4">
            <path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>
        </ok_button>
        <other_button x="1" y="2">
            <path normal="interface/btn_normal" disabled="interface/btn_pressed"/>
        </other_button>)",
                                 "buttons.xml"));
    Kit::Point position;
    // The caller owns the returned button. It is declared after the menu and so destroyed before
    // it, which keeps its listener pointer valid for its whole life.
    std::unique_ptr<FourStateButton> ok(
        menu.createButtonFromXml("BUTTON_YES", doc, 7, "ok_button", position));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(position, Kit::Point(40, 60));
    EXPECT_EQ(ok->mId, 7);
    ASSERT_NE(ok->mButtonImage, nullptr);
    EXPECT_EQ(ok->mDisabledImage, ok->mButtonImage);
    EXPECT_NE(ok->mOverImage, nullptr);
    EXPECT_EQ(ok->mTextColor, Kit::Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(ok->mTextOffsetX, 3);
    EXPECT_EQ(ok->mTextOffsetY, 4);
    EXPECT_EQ(ok->mLabel, mApp->texts->getText("BUTTON_YES"));
    EXPECT_EQ(ok->mButtonListener, &menu);

    std::unique_ptr<FourStateButton> other(menu.createButtonFromXml("X", doc, 1, "other_button", position));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->mDisabledImage, other->mButtonImage);
    EXPECT_NE(other->mDisabledImage, nullptr);

    // An element that is not in the document gives null, so callers have to check the result.
    EXPECT_EQ(menu.createButtonFromXml("X", doc, 2, "missing_button", position), nullptr);

    // Placed at its slid position with the normal image's size.
    menu.Resize(0, 0, 1024, 768);
    menu.placeScaled(ok.get(), 40, 60);
    // Compared with slidPosition() rather than fixed numbers, because the slide direction is
    // random here and the menu has not finished sliding in.
    const Kit::Point at = menu.slidPosition(40, 60);
    EXPECT_EQ(ok->GetRect(),
              Kit::Rect(at.mX, at.mY, ok->mButtonImage->GetWidth(), ok->mButtonImage->GetHeight()));
}

TEST_F(CommonMenuWidgetTest, DecorImagesSkipTheMissingOnes) {
    CountingMenu menu(mApp.get());
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Decal path="interface/dialog" x="5" y="6"/>
        <Decal path="interface/no_such_image" x="7" y="8"/>
        <Decal path="interface/btn_normal" x="9" y="10"/>)",
                                 "decals.xml"));
    menu.loadDecorImages(doc.child("Decal"));
    ASSERT_EQ(menu.decor().size(), 2u);
    EXPECT_EQ(menu.decor()[0].x, 5);
    // The list closes up over the skipped image: index 1 holds the third element of the file, so
    // indices do not match the file's order.
    EXPECT_EQ(menu.decor()[1].y, 10);
}

} // namespace
