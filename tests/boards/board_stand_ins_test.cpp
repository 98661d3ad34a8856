// The stand-ins of the board's seams on a headless game application: the general hint draws
// nothing.

#include "boards/board_stand_ins.h"

#include "framework/widgets/widget_manager.h"
#include "game/board_interface.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

class StandInsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        registerBoardStandIns(mCreators);
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        deleteQueued();
        InterfaceAppTest::TearDown();
    }
    bool inManager(Kit::Widget* widget) { return widget->mWidgetManager == mManager; }

    BoardSeamCreators mCreators;
    Kit::WidgetManager* mManager = nullptr;
};

TEST_F(StandInsTest, EverySlotWithAStandInIsFilled) {
    EXPECT_FALSE(mCreators.createDialogSequence) << "the story library brings the dialog player";
    EXPECT_FALSE(mCreators.createTutorialSequence) << "the story library brings the tutorial player";
    EXPECT_TRUE(mCreators.createGeneralHint);
    EXPECT_FALSE(mCreators.createShopDialog) << "the menus library brings the shop";
    EXPECT_FALSE(mCreators.createRectEditor) << "the menus library brings the rectangle editor";
    auto hint = mCreators.createGeneralHint(nullptr, 3.0f);
    hint->update(0.01f);
    EXPECT_EQ(hint->graphicAlpha(), 0.0f);
}

} // namespace
