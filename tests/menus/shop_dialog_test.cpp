// The shop on a headless game application over a copy of data/: buying and selling against a
// test board that supplies the five values, relaxed mode, the pickers' bar, the first-time help,
// and continue handing the values back.

#include "menus/dialogs/shop_dialog.h"

#include "boards/board_seam_creators.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// A board with shop values of its own.
class ValueBoard : public ShopBoardInterface {
public:
    // at() throws for an index outside 0 to 4, so a request for a sixth value fails the test.
    int getPickerValue(int index) override { return values.at(static_cast<std::size_t>(index)); }
    // Appended in call order and never merged, so a value handed back twice would show up as an
    // extra pair.
    void setPickerValue(int index, int value) override { handedBack.emplace_back(index, value); }
    void resume() override { ++resumes; }

    // Index 0 is the budget, 1 to 4 are the counts of the goods.
    std::array<int, 5> values{};
    std::vector<std::pair<int, int>> handedBack;
    int resumes = 0;
};

// Records the help sequences started.
class FakeHelp : public TutorialSequenceInterface {
public:
    // Both vectors belong to the fixture, so the recorded starts can still be read when this
    // object is gone. They must outlive it.
    FakeHelp(std::vector<int>* starts, std::vector<Kit::WidgetContainer*>* parents)
        : mStarts(starts), mParents(parents) {}
    void loadSequence(const XmlNode&) override { ++mCount; }
    [[nodiscard]] bool isRunning() const override { return false; }
    void startSequence(int index, Kit::WidgetContainer* parent, ToolTipSequenceHandler*) override {
        mStarts->push_back(index);
        mParents->push_back(parent);
    }
    [[nodiscard]] int sequenceCount() const override { return mCount; }
    [[nodiscard]] std::string sequenceName(int) const override { return {}; }
    [[nodiscard]] bool usesSubtype(int) const override { return false; }
    [[nodiscard]] bool isAlways(int) const override { return false; }
    void setCurrentName(const std::string&) override {}
    [[nodiscard]] std::string currentName() const override { return {}; }
    [[nodiscard]] int findSequenceIndex(const std::string&) const override { return -1; }

private:
    std::vector<int>* mStarts;
    std::vector<Kit::WidgetContainer*>* mParents;
    int mCount = 0;
};

// Opens shops over mBoard and swaps the creator of help sequences for one that builds a FakeHelp,
// so the tests see which help was started and in which container. The board and the recording
// vectors are members, so they stay alive across several shops in one test.
class ShopTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
        // Kept for TearDown. The replacement captures this fixture, so leaving it installed would
        // give later tests a creator with a dangling pointer.
        mSaved = boardSeamCreators().createTutorialSequence;
        boardSeamCreators().createTutorialSequence = [this] {
            return std::unique_ptr<TutorialSequenceInterface>(
                std::make_unique<FakeHelp>(&mHelpStarts, &mHelpParents));
        };
        // The tests use the active profile without a null check of their own.
        ASSERT_NE(profile(), nullptr);
    }
    void TearDown() override {
        if (mApp) menu_test::dropOpenBoxes(*mApp);
        boardSeamCreators().createTutorialSequence = mSaved;
        InterfaceAppTest::TearDown();
    }
    GameProfile* profile() { return mApp->profiles->getActive(); }
    // The returned shop is in the manager and still sliding in. Tests that need it settled call
    // slideIn first; the pickers already answer without that.
    ShopDialog* open(const std::string& path = "interface/shop.xml") {
        auto* shop = new ShopDialog(mApp.get(), &mBoard, path);
        shop->setPanelPosition(190, 24);
        shop->Resize(0, 0, 1024, 768);
        mApp->GetWidgetManager()->AddWidget(shop);
        return shop;
    }
    static void slideIn(ShopDialog& shop) {
        // The limit of 200 keeps a shop that never settles from hanging the test.
        for (int i = 0; i < 200 && shop.isAppearing(); ++i)
            shop.Update();
    }
    // Calls the picker's button handler directly, without the mouse. In relaxed mode picker(4) is
    // null, so good 4 must not be pressed there.
    static void press(ShopDialog& shop, int good, int id) { shop.picker(good)->ButtonDepress(id); }

    ValueBoard mBoard;
    std::vector<int> mHelpStarts;
    std::vector<Kit::WidgetContainer*> mHelpParents;
    std::function<std::unique_ptr<TutorialSequenceInterface>()> mSaved;
};

constexpr int kPlus = SliderPlusMinus::kPlusId;
constexpr int kMinus = SliderPlusMinus::kMinusId;

TEST_F(ShopTest, BuyingSpendsTheUnitPriceUntilTheBudgetRunsShort) {
    mBoard.values = {10, 0, 0, 0, 0};
    ShopDialog* shop = open();
    struct Step {
        int budget;
        int count;
    };
    // Good 3 costs 3: two leave 4, a third 1, a fourth is refused.
    for (const Step& step : {Step{7, 1}, Step{4, 2}, Step{1, 3}, Step{1, 3}}) {
        press(*shop, 3, kPlus);
        EXPECT_EQ(shop->value(0), step.budget);
        EXPECT_EQ(shop->value(3), step.count);
        // The picker keeps a number of its own, which has to follow the shop's count, also after a
        // refusal.
        EXPECT_EQ(shop->picker(3)->pickerValue, step.count);
    }
    EXPECT_EQ(ShopDialog::unitPrice(1), 6);
    EXPECT_EQ(ShopDialog::unitPrice(2), 2);
    EXPECT_EQ(ShopDialog::unitPrice(4), 12);
    // There is no good 7: a number outside the goods is priced at 1.
    EXPECT_EQ(ShopDialog::unitPrice(7), 1);
}

TEST_F(ShopTest, SellingReturnsTheFullPriceAndNothingGoesBelowZero) {
    mBoard.values = {0, 2, 0, 0, 1};
    ShopDialog* shop = open();
    // Budget 0 refuses any purchase.
    press(*shop, 2, kPlus);
    EXPECT_EQ(shop->value(0), 0);
    EXPECT_EQ(shop->value(2), 0);
    press(*shop, 1, kMinus);
    press(*shop, 1, kMinus);
    // Two sales of good 1 at 6 each, starting from a budget of 0.
    EXPECT_EQ(shop->value(0), 12);
    EXPECT_EQ(shop->value(1), 0);
    // The picker stands at 0: minus does nothing.
    press(*shop, 1, kMinus);
    EXPECT_EQ(shop->value(0), 12);
    EXPECT_EQ(shop->picker(1)->pickerValue, 0);
    // Asked directly, a sale below zero is refused too.
    int change = -1;
    EXPECT_FALSE(shop->onPlusMinus(3, change));
    EXPECT_EQ(shop->value(3), 0);
    press(*shop, 4, kMinus);
    // 12 from good 1 plus 12 for the one piece of good 4.
    EXPECT_EQ(shop->value(0), 24);
    EXPECT_EQ(shop->value(4), 0);
}

TEST_F(ShopTest, RelaxedModeHasNoFourthGoodAndShowsItsPicture) {
    // No panel, so only the numbers and the picture are drawn on the black canvas; the fifth
    // number stands clear of the picture.
    std::ofstream("shop_plain.xml")
        << R"(<Text4 x="500" y="10" w="100" h="30"/><RelaxedMode path="interface/shop_relaxed"/>)";
    mBoard.values = {30, 0, 0, 0, 5};
    for (const bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed);
        // Set before the shop is opened, and each pass opens a new one.
        profile()->relaxed = relaxed;
        ShopDialog* shop = open("shop_plain.xml");
        slideIn(*shop);
        EXPECT_EQ(shop->picker(4) == nullptr, relaxed);
        int change = 1;
        // The budget of 30 covers the price of 12, so a refusal here comes from the mode and not
        // from a lack of money.
        EXPECT_EQ(shop->onPlusMinus(4, change), !relaxed);
        auto canvas = interface_test::makeImage(1024, 768, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        shop->Draw(&g);
        // The fifth number's box starts at (190 + 500, 24 + 10) = (690, 34) and is 100 by 30. Any
        // pixel in that area that is not black counts as the number.
        bool numberDrawn = false;
        for (int y = 24; y < 64 && !numberDrawn; ++y)
            for (int x = 190 + 500; x < 190 + 600; ++x)
                if (interface_test::pixelAt(*canvas, x, y) != 0xFF000000u) numberDrawn = true;
        EXPECT_EQ(numberDrawn, !relaxed);
        // This is canvas point (363, 354), black unless the relaxed picture covers it.
        const std::uint32_t underPicture = interface_test::pixelAt(*canvas, 190 + 53 + 120, 24 + 308 + 22);
        EXPECT_EQ(underPicture != 0xFF000000u, relaxed);
        // Removes this pass's shop so that the next one opens alone.
        menu_test::dropOpenBoxes(*mApp);
    }
}

TEST_F(ShopTest, ThePickersBarGrowsFivePixelsAUnitUpToFiftyFour) {
    struct Case {
        int value;
        int width;
    };
    // Ten units give 50 pixels, eleven would give 55 and are cut to 54, and a negative value gives
    // an empty bar.
    for (const Case& c : {Case{0, 0}, Case{1, 5}, Case{10, 50}, Case{11, 54}, Case{1000, 54}, Case{-3, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SliderPlusMinus::barWidth(c.value), c.width);
    }
    // Whatever size it is given, the picker is 122 × 26 with its buttons at both ends.
    SliderPlusMinus picker(1, nullptr);
    picker.Resize(100, 50, 10, 10);
    EXPECT_EQ(picker.mWidth, 122);
    EXPECT_EQ(picker.mHeight, 26);
    EXPECT_EQ(picker.minusButton()->mX, 100);
    // 96 pixels from the left edge, which leaves the last 26 of the 122 for the plus button.
    EXPECT_EQ(picker.plusButton()->mX, 196);
}

TEST_F(ShopTest, TheHelpOpensByItselfOnlyOnAProfilesFirstShop) {
    ShopDialog* first = open();
    EXPECT_TRUE(first->showHelpOnOpen());
    EXPECT_TRUE(mHelpStarts.empty());
    slideIn(*first);
    // The help waits for the slide-in to end; one more update makes sure it has had its chance to
    // start.
    first->Update();
    EXPECT_EQ(mHelpStarts, std::vector<int>{0});
    // The help plays in the widget manager, above the shop, not inside it.
    EXPECT_EQ(mHelpParents, std::vector<Kit::WidgetContainer*>{mApp->GetWidgetManager()});
    first->Update();
    EXPECT_EQ(mHelpStarts.size(), 1u);
    menu_test::dropOpenBoxes(*mApp);

    ShopDialog* second = open();
    // This is a new dialog, so what it knows of the first visit was kept outside the shop.
    EXPECT_FALSE(second->showHelpOnOpen());
    slideIn(*second);
    second->Update();
    EXPECT_EQ(mHelpStarts.size(), 1u);
    // The help button starts it on request.
    second->ButtonDepress(ShopDialog::kHelp);
    EXPECT_EQ(mHelpStarts.size(), 2u);
    EXPECT_EQ(mHelpParents.back(), mApp->GetWidgetManager());
}

TEST_F(ShopTest, ContinueHandsTheValuesBackAndResumesTheBoardOnce) {
    mBoard.values = {20, 1, 2, 3, 4};
    ShopDialog* shop = open();
    // Ignored during the slide-in.
    shop->ButtonDepress(ShopDialog::kContinue);
    EXPECT_EQ(mBoard.resumes, 0);
    slideIn(*shop);
    press(*shop, 2, kPlus);
    shop->ButtonDepress(ShopDialog::kContinue);
    shop->ButtonDepress(ShopDialog::kContinue);
    EXPECT_EQ(mBoard.resumes, 1);
    // The budget comes first: 20 less one piece of good 2 at price 2 is 18, and good 2 goes from 2
    // to 3. Five pairs in all show that the second press handed nothing back.
    EXPECT_EQ(mBoard.handedBack, (std::vector<std::pair<int, int>>{{0, 18}, {1, 1}, {2, 3}, {3, 3}, {4, 4}}));
    // The shop leaves the manager over further updates, not in the button call itself.
    for (int i = 0; i < 200 && shop->mWidgetManager != nullptr; ++i)
        shop->Update();
    EXPECT_EQ(shop->mWidgetManager, nullptr);
    deleteQueued();
}

TEST_F(ShopTest, PanelAndPickersStandAtTheOpenersPosition) {
    ShopDialog* shop = open();
    slideIn(*shop);
    EXPECT_EQ(shop->panelOrigin(), Kit::Point(190, 24));
    // Measured from the panel's top. The gaps are 61, 60 and 81, so the rows are listed rather
    // than computed; good 1 stands at y = 24 + 123 = 147.
    const int rows[4] = {123, 184, 244, 325};
    for (int good = 1; good <= 4; ++good) {
        SCOPED_TRACE(good);
        EXPECT_EQ(shop->picker(good)->mX, 190 + 324);
        EXPECT_EQ(shop->picker(good)->mY, 24 + rows[good - 1]);
    }
    ASSERT_NE(shop->continueButton(), nullptr);
    EXPECT_EQ(shop->continueButton()->mX, 190 + 370);
    EXPECT_EQ(shop->continueButton()->mLabel, "Continue");
    EXPECT_EQ(shop->helpButton()->mLabel, "Help");
}

} // namespace
