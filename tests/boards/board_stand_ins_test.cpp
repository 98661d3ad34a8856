// The stand-ins of the board's seams on a headless game application: how each one answers the
// board (shop values, the rectangle editor) and that each closes itself and goes through the
// safe delete.

#include "boards/board_stand_ins.h"

#include "framework/widgets/widget_manager.h"
#include "game/board_interface.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// Answers picker i with 100 + i, so a pair in mSet shows by its value which picker it was read
// from, and the vector keeps the order of the calls.
class ShopBoard : public ShopBoardInterface {
public:
    int getPickerValue(int index) override { return 100 + index; }
    void setPickerValue(int index, int value) override { mSet.emplace_back(index, value); }
    void resume() override { ++mResumes; }
    std::vector<std::pair<int, int>> mSet;
    int mResumes = 0;
};

class StandInsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        registerBoardStandIns(mCreators);
        mManager = mApp->GetWidgetManager();
    }
    // The queue is emptied first, while mApp is still there for the widgets that go.
    void TearDown() override {
        deleteQueued();
        InterfaceAppTest::TearDown();
    }
    // Reads the widget itself, so call it before deleteQueued() frees a closed one.
    bool inManager(Kit::Widget* widget) { return widget->mWidgetManager == mManager; }

    BoardSeamCreators mCreators;
    Kit::WidgetManager* mManager = nullptr;
};

TEST_F(StandInsTest, EverySlotWithAStandInIsFilled) {
    EXPECT_FALSE(mCreators.createDialogSequence) << "the story library brings the dialog player";
    EXPECT_FALSE(mCreators.createTutorialSequence) << "the story library brings the tutorial player";
    EXPECT_FALSE(mCreators.createGeneralHint) << "the word-seek library brings the hint spotlight";
    EXPECT_TRUE(mCreators.createShopDialog);
    EXPECT_TRUE(mCreators.createRectEditor);
}

TEST_F(StandInsTest, ShopHandsTheBoardsValuesBackAndResumesIt) {
    ShopBoard board;
    ShopDialogBase* shop = mCreators.createShopDialog(mApp.get(), &board, "interface/shop.xml");
    shop->setPanelPosition(223, 24);
    EXPECT_EQ(shop->panelX(), 223);
    shop->Resize(0, 0, 1024, 768);
    mManager->AddWidget(shop);
    // Being added to the manager hands nothing over; the values go back on the click.
    EXPECT_TRUE(board.mSet.empty());
    shop->MouseDown(10, 10, 0, 1);
    // The pointer is still good here because closing only queues the delete. This second click
    // must add neither five more pairs nor a second resume.
    shop->MouseDown(10, 10, 0, 1);  // closed already
    // Pickers 0 to 4 in order, each with the value ShopBoard gave for it: index 3 reads 103 and
    // returns as {3, 103}.
    const std::vector<std::pair<int, int>> expected = {{0, 100}, {1, 101}, {2, 102}, {3, 103}, {4, 104}};
    EXPECT_EQ(board.mSet, expected);
    EXPECT_EQ(board.mResumes, 1);
    EXPECT_FALSE(inManager(shop));
}

TEST_F(StandInsTest, RectEditorCoversTheScreenAndGoesAtTheFirstKeyOrClick) {
    // A fresh editor for each input, since the first event already closes it.
    for (const bool byKey : {true, false}) {
        Kit::Widget* editor = mCreators.createRectEditor(mApp.get());
        EXPECT_EQ(editor->GetRect(), Kit::Rect(0, 0, 1024, 768));
        mManager->AddWidget(editor);
        if (byKey)
            editor->KeyDown('W');
        else
            editor->MouseDown(1, 1, 0, 1);
        EXPECT_FALSE(inManager(editor));
        // After this the editor pointer must not be used, so the manager check comes before it.
        deleteQueued();
    }
}

} // namespace
