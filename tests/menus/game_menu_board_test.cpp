// The pause menu on a headless game application: the one open menu, the focus it takes and gives
// back, the levels-map button of developer mode, leaving the level through the confirmation box,
// and the restart key's immediate close with that box still open.

#include "menus/dialogs/game_menu_board.h"

#include "boards/game_menu_seam.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/board_interface.h"
#include "menus/dialogs/confirm_dialog.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// The current board: counts its focus changes.
class FocusBoard : public WidgetBoard {
public:
    void setLevelDescription(const LevelRecord&) override {}
    void GotFocus() override {
        WidgetBoard::GotFocus();
        ++got;
    }
    void LostFocus() override {
        WidgetBoard::LostFocus();
        ++lost;
    }
    int got = 0;
    int lost = 0;
};

class GameMenuTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
        mManager = mApp->GetWidgetManager();
        // The shown board, the application's (leaving the level replaces and deletes it).
        auto board = std::make_unique<FocusBoard>();
        mBoard = board.get();
        mApp->setCurrentWidget(std::move(board));
        ASSERT_EQ(mManager->mFocusWidget, mBoard);
    }
    void TearDown() override {
        closeOpenGameMenu();
        menu_test::dropOpenBoxes(*mApp);
        developerMode = false;
        InterfaceAppTest::TearDown();
    }
    GameMenuBoard* open() {
        auto* menu = new GameMenuBoard(mApp.get(), "interface/game_menu.xml");
        menu->Resize(0, 0, 1024, 768);
        mManager->AddWidget(menu);
        return menu;
    }
    static void settle(CommonMenuWidget& widget) {
        for (int i = 0; i < 200 && widget.isAppearing() && !widget.isDisappearing(); ++i)
            widget.Update();
    }
    // The confirmation box in the manager, or null.
    ConfirmDialog* confirmBox() {
        for (Kit::Widget* widget : mManager->mWidgets)
            if (auto* box = dynamic_cast<ConfirmDialog*>(widget)) return box;
        return nullptr;
    }
    // Updates the widget until it has left the manager.
    static void untilGone(CommonMenuWidget& widget) {
        for (int i = 0; i < 200 && widget.mWidgetManager != nullptr; ++i)
            widget.Update();
    }

    Kit::WidgetManager* mManager = nullptr;
    FocusBoard* mBoard = nullptr;
};

TEST_F(GameMenuTest, JoiningTakesTheFocusAndShowsTheButtonsOfTheMode) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        developerMode = developer;
        mManager->SetFocus(mBoard);
        GameMenuBoard* menu = open();
        EXPECT_EQ(openGameMenu(), menu);
        EXPECT_EQ(mManager->mFocusWidget, menu);
        EXPECT_EQ(menu->previousFocus, mBoard);
        const char* labels[4] = {"Resume game", "Options", "Levels map", "Main menu"};
        for (int id = 0; id < 4; ++id) {
            ASSERT_NE(menu->button(id), nullptr);
            EXPECT_EQ(menu->button(id)->mLabel, labels[id]);
            EXPECT_EQ(menu->button(id)->mWidgetManager, mManager);
        }
        EXPECT_EQ(menu->button(GameMenuBoard::kLevelsMap)->mVisible, developer);
        ASSERT_NE(menu->particles(), nullptr);
        EXPECT_EQ(menu->particles()->getElapsed(), 0.0f);
        closeOpenGameMenu();
        EXPECT_EQ(openGameMenu(), nullptr);
        EXPECT_EQ(menu->button(0)->mWidgetManager, nullptr);
        EXPECT_FALSE(menu->isDisappearing()); // at once: no slide-out
        deleteQueued();
    }
}

TEST_F(GameMenuTest, ResumeGivesTheFocusBackAndTheMenuGoes) {
    GameMenuBoard* menu = open();
    EXPECT_EQ(mBoard->lost, 1);
    menu->ButtonDepress(GameMenuBoard::kResume); // sliding in
    EXPECT_FALSE(menu->isDisappearing());
    settle(*menu);
    menu->ButtonDepress(GameMenuBoard::kResume);
    EXPECT_EQ(mManager->mFocusWidget, mBoard);
    EXPECT_EQ(mBoard->got, 2);
    EXPECT_TRUE(menu->isDisappearing());
    untilGone(*menu);
    EXPECT_EQ(openGameMenu(), nullptr);
    EXPECT_EQ(mManager->mFocusWidget, mBoard);
    deleteQueued();
}

TEST_F(GameMenuTest, LeavingAsksFirstAndNoKeepsTheMenuWorking) {
    GameMenuBoard* menu = open();
    settle(*menu);
    menu->ButtonDepress(GameMenuBoard::kMainMenu);
    ConfirmDialog* box = confirmBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->cancelButton(), nullptr);
    EXPECT_EQ(box->mWidth, menu->mWidth);
    EXPECT_EQ(menu->pendingAction(), GameMenuBoard::kMainMenu);
    settle(*box);
    box->ButtonDepress(1);
    EXPECT_FALSE(menu->isDisappearing());
    EXPECT_EQ(openGameMenu(), menu);
    untilGone(*box);
    deleteQueued();

    // Still working: the next question, answered yes, goes to the main menu without giving the
    // focus back to the old board.
    mApp->mLevelRequests.clear();
    menu->ButtonDepress(GameMenuBoard::kMainMenu);
    box = confirmBox();
    ASSERT_NE(box, nullptr);
    settle(*box);
    const int focusBefore = mBoard->got;
    box->ButtonDepress(0);
    EXPECT_EQ(mApp->mLevelRequests, std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(menu->previousFocus, nullptr);
    EXPECT_TRUE(menu->isDisappearing());
    untilGone(*menu);
    if (mApp->getCurrentWidget() == mBoard) {
        EXPECT_EQ(mBoard->got, focusBefore); // the level stays shown here, without the focus
    }
}

// "Leave this scene now?" from a file that lost its cancel button: Escape answers no, the level
// is not left, and a line names the file.
TEST_F(GameMenuTest, EscapeOnTheQuestionWithoutItsNoButtonStaysInTheLevel) {
    std::string file;
    {
        std::ifstream in("interface/confirm_progress.xml", std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t from = file.find("<cancel_button");
    const std::size_t to = file.find("</cancel_button>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    file.erase(from, to + std::strlen("</cancel_button>") - from);
    std::ofstream("interface/confirm_progress.xml", std::ios::binary | std::ios::trunc) << file;
    (void)interface_test::takeAppLog(*mApp);

    GameMenuBoard* menu = open();
    settle(*menu);
    mApp->mLevelRequests.clear();
    menu->ButtonDepress(GameMenuBoard::kMainMenu);
    ConfirmDialog* box = confirmBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->cancelButton(), nullptr);
    EXPECT_NE(interface_test::takeAppLog(*mApp).find(
                  "Dialog file interface/confirm_progress.xml has no cancel_button: Escape answers no"),
              std::string::npos);
    settle(*box);
    box->KeyDown(27);
    EXPECT_TRUE(mApp->mLevelRequests.empty());
    EXPECT_EQ(openGameMenu(), menu);
    EXPECT_FALSE(menu->isDisappearing());
    untilGone(*box);
    deleteQueued();
}

TEST_F(GameMenuTest, ClosedAtOnceWithItsQuestionOpenTheAnswerReachesNobody) {
    GameMenuBoard* menu = open();
    settle(*menu);
    menu->ButtonDepress(GameMenuBoard::kMainMenu);
    ConfirmDialog* box = confirmBox();
    ASSERT_NE(box, nullptr);
    closeOpenGameMenu(); // the board's restart key
    deleteQueued();      // the menu is gone
    mApp->mLevelRequests.clear();
    settle(*box);
    box->ButtonDepress(0); // ASan: no call on the deleted menu
    EXPECT_TRUE(mApp->mLevelRequests.empty());
    EXPECT_TRUE(box->isDisappearing());
}

// A damaged confirmation file (empty, not XML, or without its yes button) is refused: one log
// line names the file, no box greys the menu, and every button of the menu still works.
TEST_F(GameMenuTest, ADamagedConfirmationIsRefusedAndTheMenuStaysUsable) {
    struct Case {
        const char* name;
        const char* content;
        const char* problem;
    };
    for (const Case& c :
         {Case{"empty", "", "it does not load"},
          Case{"garbage", "\x01\x02 not a dialog <<", "it does not load"},
          Case{"no yes button", "<Background path=\"images/none.png\"/>", "it has no ok_button"}}) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out("interface/confirm_progress.xml", std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        (void)interface_test::takeAppLog(*mApp);
        mManager->SetFocus(mBoard);
        GameMenuBoard* menu = open();
        settle(*menu);
        mApp->mLevelRequests.clear();
        menu->ButtonDepress(GameMenuBoard::kMainMenu);
        EXPECT_EQ(confirmBox(), nullptr);
        EXPECT_TRUE(mApp->mLevelRequests.empty());
        EXPECT_NE(interface_test::takeAppLog(*mApp).find(
                      std::string("Confirm window interface/confirm_progress.xml refused: ") + c.problem),
                  std::string::npos);
        // The menu answers at once: its resume closes it and gives the board the focus back.
        EXPECT_EQ(mManager->mFocusWidget, menu);
        menu->ButtonDepress(GameMenuBoard::kResume);
        EXPECT_TRUE(menu->isDisappearing());
        untilGone(*menu);
        EXPECT_EQ(openGameMenu(), nullptr);
        EXPECT_EQ(mManager->mFocusWidget, mBoard);
        deleteQueued();
    }
}

} // namespace
