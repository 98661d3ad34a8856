// The dialog widget: its buttons by mode, their layout beside it in the manager, the results
// they report, the preferred height, dragging with its clamps, and the shared colour table.

#include "framework/widgets/dialog.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/dialog_listener.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include "tests/framework/fixed_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Kit::Dialog;

using kit_test::FixedFont;

class LogDialogListener : public Kit::DialogListener {
public:
    void DialogButtonPress(int dialog, int button) override {
        log.push_back("press " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void DialogButtonDepress(int dialog, int button) override {
        log.push_back("depress " + std::to_string(dialog) + " " + std::to_string(button));
    }
    Names log;
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest() { manager.SetScaledArea(0, 0, 1024, 768, 0, 0, 1024, 768); }
    ~DialogTest() override { manager.RemoveAllWidgets(); }

    // Kept until the manager has let go of it.
    Dialog* Make(int mode, const std::string& header = "Header", const std::string& lines = "",
                 const std::string& footer = "Footer", Kit::Image* buttonImage = nullptr) {
        auto dialog = std::make_unique<Dialog>(nullptr, buttonImage, 5, true, header, lines, footer, mode);
        dialog->mDialogListener = &listener;
        dialog->SetHeaderFont(&font);
        dialog->SetLinesFont(&font);
        owned.push_back(std::move(dialog));
        return owned.back().get();
    }

    LogDialogListener listener;
    FixedFont font;
    std::vector<std::unique_ptr<Dialog>> owned;
    Kit::WidgetManager manager{nullptr};
};

TEST_F(DialogTest, ButtonModes) {
    struct Case {
        int mode;
        const char* yes;
        const char* no;
    } const cases[] = {
        {1, "YES", "NO"},      {2, "OK", "CANCEL"},   {3, "Footer", nullptr},
        {0, nullptr, nullptr}, {7, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto dialog = Make(c.mode);
        ASSERT_EQ(dialog->mYesButton != nullptr, c.yes != nullptr);
        ASSERT_EQ(dialog->mNoButton != nullptr, c.no != nullptr);
        if (c.yes != nullptr) {
            EXPECT_EQ(dialog->mYesButton->mLabel, c.yes);
            EXPECT_EQ(dialog->mYesButton->mId, 1000);
        }
        if (c.no != nullptr) {
            EXPECT_EQ(dialog->mNoButton->mLabel, c.no);
            EXPECT_EQ(dialog->mNoButton->mId, 1001);
        }
        EXPECT_EQ(dialog->mResult, Dialog::kNoResult);
    }
}

TEST_F(DialogTest, ButtonsSitInFrontOfTheDialogInTheManager) {
    auto dialog = Make(2);
    dialog->Resize(100, 200, 300, 150);
    // Two buttons share the inner width: (300 - 48 - 8) / 2 = 122, 24 high above the bottom inset.
    EXPECT_EQ(dialog->mYesButton->GetRect(), Kit::Rect(124, 302, 122, 24));
    EXPECT_EQ(dialog->mNoButton->GetRect(), Kit::Rect(254, 302, 122, 24));
    manager.AddWidget(dialog);
    ASSERT_EQ(manager.mWidgets.size(), 3u);
    EXPECT_EQ(manager.mWidgets.front(), dialog);
    manager.BringToFront(dialog);
    EXPECT_EQ(manager.mWidgets.front(), dialog); // the buttons follow it to the front
    manager.RemoveWidget(dialog);
    EXPECT_TRUE(manager.mWidgets.empty());

    auto single = Make(3);
    single->Resize(0, 0, 300, 150);
    EXPECT_EQ(single->mYesButton->GetRect(), Kit::Rect(24, 102, 252, 24));
}

TEST_F(DialogTest, ReleasingCancelSetsTheResultAndReports) {
    auto dialog = Make(2);
    dialog->Resize(100, 200, 300, 150);
    manager.AddWidget(dialog);
    manager.AddBaseModal(dialog);
    // The buttons lie in front of the modal dialog, so they take the mouse.
    manager.MouseMove(260, 310);
    manager.MouseDown(260, 310, 1);
    EXPECT_EQ(dialog->mResult, Dialog::kNoResult);
    manager.MouseUp(260, 310, 1);
    EXPECT_EQ(dialog->mResult, 1001);
    EXPECT_EQ(listener.log, (Names{"press 5 1001", "depress 5 1001"}));
    manager.RemoveBaseModal(dialog);
}

TEST_F(DialogTest, PreferredHeight) {
    // Insets 24 + 24; the header adds its height less its padding (14 - 2).
    EXPECT_EQ(Make(0, "Header", "", "")->GetPreferredHeight(300), 48 + 12);
    // A footer: 8 after what is above, then a line (15).
    EXPECT_EQ(Make(0, "Header", "", "Footer")->GetPreferredHeight(300), 48 + 12 + 8 + 15);
    // A button: 8, its height (24), 8; mode 3 draws no footer line.
    EXPECT_EQ(Make(3, "Header", "", "Footer")->GetPreferredHeight(300), 48 + 12 + 8 + 24 + 8);
    // A button image sets the button height.
    Kit::MemoryImage buttonImage;
    buttonImage.Create(30, 40);
    EXPECT_EQ(Make(2, "", "", "", &buttonImage)->GetPreferredHeight(300), 48 + 40 + 8);
}

TEST_F(DialogTest, DraggingIsClampedToEightPixelsPastTheEdges) {
    auto dialog = Make(0, "Header", "", "");
    dialog->Resize(100, 100, 200, 100);
    manager.AddWidget(dialog);
    manager.MouseMove(150, 120);
    manager.MouseDown(150, 120, 1);
    EXPECT_TRUE(dialog->mDragging);
    manager.MouseMove(-200, 120); // far to the left
    EXPECT_EQ(dialog->mX, -8);
    // The grab point slid with the clamp (to x - new x = -192) and is kept inside the panel.
    EXPECT_EQ(dialog->mDragMouseX, 8);
    manager.MouseMove(2000, 2000);
    EXPECT_EQ(dialog->mX, 1024 - 200 + 8);
    EXPECT_EQ(dialog->mY, 768 - 100 + 8);
    EXPECT_EQ(dialog->mDragMouseX, 200 - 9);
    EXPECT_EQ(dialog->mDragMouseY, 100 - 9);
    manager.MouseUp(2000, 2000, 1);
    EXPECT_FALSE(dialog->mDragging);

    // A right single click starts a drag too; a double click does not.
    dialog->MouseDown(10, 10, -1);
    EXPECT_TRUE(dialog->mDragging);
    dialog->MouseUp(10, 10, -1);
    dialog->MouseDown(10, 10, 2);
    EXPECT_FALSE(dialog->mDragging);
}

TEST_F(DialogTest, ButtonLabelsTurnBlackForEveryDialogAfterOneWithoutButtonImage) {
    Make(2); // without a button image
    Kit::MemoryImage buttonImage;
    buttonImage.Create(30, 24);
    auto later = Make(2, "", "", "", &buttonImage);
    EXPECT_EQ(later->GetColor(Dialog::COLOR_BUTTON_TEXT), Kit::Color::Black);
    EXPECT_EQ(later->mYesButton->GetColor(Kit::ButtonWidget::COLOR_LABEL), Kit::Color::Black);
    EXPECT_EQ(later->mNoButton->GetColor(Kit::ButtonWidget::COLOR_LABEL_HILITE), Kit::Color::Black);
    // Setting colour 3 or 4 reaches both buttons.
    later->SetColor(Dialog::COLOR_BUTTON_TEXT, Kit::Color(1, 2, 3));
    EXPECT_EQ(later->mNoButton->GetColor(Kit::ButtonWidget::COLOR_LABEL), Kit::Color(1, 2, 3));
}

// The dialog button's nine-patch looks: with cells only the label moves when pressed, without
// them the whole button does.
TEST(DialogButtonLooks, CellsAndTheWholeImage) {
    constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080;
    Kit::MemoryImage strip;
    strip.Create(16, 4);
    const std::uint32_t colors[] = {kRed, kGreen, kBlue, kGrey};
    for (int i = 0; i < 64; ++i)
        strip.GetBits()[i] = colors[(i % 16) / 4];
    strip.BitsChanged();
    // The dominant channel of a pixel, so blits that round a step away still match.
    auto channel = [](std::uint32_t pixel) -> std::uint32_t {
        if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 50) return kRed;
        if (((pixel >> 8) & 0xFF) > 200 && ((pixel >> 16) & 0xFF) < 50) return kGreen;
        if ((pixel & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 50) return kBlue;
        if (((pixel >> 16) & 0xFF) > 100) return kGrey;
        return 0;
    };
    struct Case {
        const char* name;
        bool cells, isDown, isOver, disabled;
        std::uint32_t at00, at11;
    } const cases[] = {
        {"cells: normal", true, false, false, false, kRed, kRed},
        {"cells: hovered", true, false, true, false, kGreen, kGreen},
        {"cells: pressed, the look stays in place", true, true, true, false, kBlue, kBlue},
        {"cells: disabled", true, false, false, true, kGrey, kGrey},
        {"whole image: pressed, the look moves", false, true, true, false, 0, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::MemoryImage whole;
        whole.Create(4, 4);
        std::fill(whole.GetBits(), whole.GetBits() + 16, kRed);
        whole.BitsChanged();
        Kit::DialogButton button(1000, c.cells ? &strip : &whole, nullptr);
        button.Resize(0, 0, 8, 8);
        if (c.cells) {
            button.mNormalRect = Kit::Rect(0, 0, 4, 4);
            button.mOverRect = Kit::Rect(4, 0, 4, 4);
            button.mDownRect = Kit::Rect(8, 0, 4, 4);
            button.mDisabledRect = Kit::Rect(12, 0, 4, 4);
        }
        button.mIsDown = c.isDown;
        button.mIsOver = c.isOver;
        button.mDisabled = c.disabled;
        Kit::MemoryImage canvas;
        canvas.Create(8, 8);
        Kit::Graphics g(&canvas);
        button.Draw(&g);
        EXPECT_EQ(channel(canvas.GetBits()[0]), c.at00);
        EXPECT_EQ(channel(canvas.GetBits()[9]), c.at11);
        EXPECT_EQ(g.mTransX, 0); // the press shift is undone
    }
}

} // namespace
