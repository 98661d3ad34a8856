// The widget manager: press, drag and release routing, hover, keyboard focus and Tab moves,
// Ctrl+Tab, window focus, the modal stack.

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "tests/framework/widget_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using kit_test::LogWidget;

class ManagerTest : public kit_test::WidgetManagerTest {
protected:
    void SetUp() override {
        a = Named("a", 0, 0, 100, 100);
        b = Named("b", 200, 0, 100, 100);
    }
    LogWidget* a = nullptr;
    LogWidget* b = nullptr;
};

TEST_F(ManagerTest, SecondButtonGoesToTheWidgetThatGotTheFirst) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, -1);
    manager.MouseMove(210, 10); // a drag: a is left, b is not entered
    EXPECT_EQ(TakeLog(), (Names{"a enter", "a move 10 10", "a down 10 10 1 1", "a drag 210 10", "a leave"}));
    // The second press's position step enters b, but the press goes to a, with the
    // coordinates relative to b.
    manager.MouseDown(210, 10, 1);
    EXPECT_EQ(TakeLog(), (Names{"b enter", "b move 10 10", "a down 10 10 0 1"}));
    manager.MouseUp(210, 10, -1);
    EXPECT_FALSE(a->mIsDown);
    EXPECT_EQ(manager.mLastDownWidget, a);
    EXPECT_EQ(manager.GetDownButtons(), Kit::WidgetManager::kLeftButton);
    manager.MouseUp(210, 10, 1);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    // Each release calls the plain release, then the decoded one.
    EXPECT_EQ(TakeLog(), (Names{"a up2 210 10", "a up 210 10 1 1", "a up2 210 10", "a up 210 10 0 1"}));
}

TEST_F(ManagerTest, PressOnEmptySpaceHoldsNothingUntilItsRelease) {
    a->mWantsFocus = true;
    manager.SetFocus(a);
    manager.MouseMove(500, 500);
    manager.MouseDown(500, 500, 1);
    EXPECT_EQ(manager.mFocusWidget, a);
    TakeLog();
    manager.MouseMove(10, 10); // a drag without a pressed widget: nothing is entered
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(manager.mOverWidget, nullptr);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(TakeLog(), (Names{"a enter", "a move 10 10"}));
}

// A widget that stands over another only for a moment hears of a fresh press before the manager
// looks for the widget under it, and may step aside: the press then reaches what lies under it;
// once that widget has had the press, the watcher hears which one it was. A second button while
// one is held goes to the pressed widget without a word to the watchers.
TEST_F(ManagerTest, APressWatcherThatStepsAsideLetsThePressReachTheWidgetUnderIt) {
    struct Cover : Kit::PressWatcher {
        void PressComing(int x, int y, int clickCount) override {
            heard.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(clickCount));
            if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
        }
        void PressTaken(const Kit::Widget* target) override {
            heard.push_back(target == under ? "taken by a" : "taken by another");
        }
        Kit::Widget* widget = nullptr;
        const Kit::Widget* under = nullptr;
        Names heard;
    };
    Cover cover;
    cover.widget = Named("cover", 0, 0, 100, 100); // over a
    cover.under = a;
    manager.WatchPresses(&cover);
    manager.WatchPresses(&cover); // once only
    TakeLog();
    manager.MouseDown(10, 20, 1);
    manager.MouseDown(10, 20, -1);
    EXPECT_EQ(cover.heard, (Names{"10 20 1", "taken by a"}));
    const Names log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "a down 10 20 1 1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "a down 10 20 0 1"), log.end());
    manager.MouseUp(10, 20, 1);
    manager.MouseUp(10, 20, -1);
    manager.StopWatchingPresses(&cover);
    manager.MouseDown(10, 20, 1);
    EXPECT_EQ(cover.heard.size(), 2u);
    manager.MouseUp(10, 20, 1);
}

TEST_F(ManagerTest, DraggingOutAndBackInLeavesAndReentersThePressedWidget) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    TakeLog();
    manager.MouseMove(250, 50);
    EXPECT_FALSE(a->mIsOver);
    EXPECT_FALSE(b->mIsOver);
    manager.MouseMove(20, 20);
    EXPECT_TRUE(a->mIsOver);
    EXPECT_EQ(TakeLog(), (Names{"a drag 250 50", "a leave", "a drag 20 20", "a enter"}));
}

TEST_F(ManagerTest, ReleaseIsRelativeToTheParentPlaceAndDragToTheWidget) {
    auto* top = Named("top", 200, 100, 400, 300);
    auto* box = Named("box", 100, 50, 200, 200, top);
    auto* leaf = Named("leaf", 0, 0, 50, 50, box);
    manager.MouseMove(305, 155);
    manager.MouseDown(305, 155, 1);
    TakeLog();
    manager.MouseMove(310, 160);
    manager.MouseUp(310, 160, 1);
    const Names log = TakeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "leaf drag 10 10");
    EXPECT_EQ(log[1], "leaf up2 310 160"); // relative to its own place in box: (310 - 0, 160 - 0)
    // The same for the container at (100, 50) inside the top widget at (200, 100).
    leaf->SetVisible(false);
    EXPECT_EQ(TakeLog(), (Names{"leaf leave", "box enter", "box move 10 10"}));
    manager.MouseDown(310, 160, 1);
    manager.MouseMove(310, 160);
    manager.MouseUp(310, 160, 1);
    EXPECT_EQ(TakeLog(),
              (Names{"box down 10 10 0 1", "box drag 10 10", "box up2 210 110", "box up 210 110 0 1"}));
    (void)top;
}

TEST_F(ManagerTest, TabAndShiftTabMoveTheFocusAlongTheTabNeighbours) {
    auto* c = Named("c", 400, 0, 10, 10);
    a->mTabNext = b;
    b->mTabNext = c;
    b->mTabPrev = a;
    manager.SetFocus(a);
    manager.KeyDown(9);
    EXPECT_EQ(manager.mFocusWidget, b);
    manager.KeyUp(9);
    manager.KeyDown(9);
    EXPECT_EQ(manager.mFocusWidget, c);
    manager.KeyUp(9);
    manager.SetFocus(b);
    manager.KeyDown(16);
    manager.KeyDown(9);
    EXPECT_EQ(manager.mFocusWidget, a);
    EXPECT_TRUE(a->mHasFocus);
    EXPECT_FALSE(b->mHasFocus);
}

TEST_F(ManagerTest, CtrlTabGoesToTheDefaultTabWidgetAndItsReleaseIsSwallowed) {
    manager.SetFocus(a);
    manager.mDefaultTab = b;
    TakeLog();
    manager.KeyDown(17);
    manager.KeyDown(9);
    manager.KeyChar(9);
    manager.KeyUp(9);
    manager.KeyUp(17);
    EXPECT_EQ(TakeLog(), (Names{"a keydown 17", "a keydown 9", "b char 9", "a keyup 17"}));
    // Without a default tab widget the character goes nowhere.
    manager.mDefaultTab = nullptr;
    manager.KeyDown(17);
    manager.KeyChar(9);
    EXPECT_EQ(TakeLog(), (Names{"a keydown 17"}));
    // Other characters reach the focus widget.
    manager.KeyChar('x');
    EXPECT_EQ(TakeLog(), (Names{"a char 120"}));
}

TEST_F(ManagerTest, LosingTheWindowFocusReleasesHeldKeysAndKeepsTheFocusWidget) {
    manager.SetFocus(a);
    manager.KeyDown(16);
    manager.KeyDown('A');
    TakeLog();
    manager.LostFocus();
    EXPECT_EQ(TakeLog(), (Names{"a keyup 16", "a keyup 65", "a lostfocus"}));
    EXPECT_FALSE(manager.IsKeyDown(16));
    EXPECT_EQ(manager.mFocusWidget, a);
    manager.LostFocus(); // already lost: nothing
    manager.GotFocus();
    EXPECT_EQ(TakeLog(), (Names{"a gotfocus"}));
}

TEST_F(ManagerTest, FocusOnAWidgetOutsideTheTreeLeavesNoFocus) {
    manager.SetFocus(a);
    Kit::WidgetManager other(nullptr);
    auto* foreign = Named("foreign", 0, 0, 10, 10, &other);
    auto* loose = Named("loose", 0, 0, 10, 10, nullptr, 0, false);
    for (Kit::Widget* target : {static_cast<Kit::Widget*>(foreign), static_cast<Kit::Widget*>(loose)}) {
        manager.SetFocus(a);
        TakeLog();
        manager.SetFocus(target);
        EXPECT_EQ(manager.mFocusWidget, nullptr);
        EXPECT_EQ(TakeLog(), Names{"a lostfocus"});
    }
    other.RemoveWidget(foreign);
}

TEST_F(ManagerTest, ModalWidgetTakesThePressFromTheWidgetBehindAtOnce) {
    manager.MouseMove(20, 30);
    manager.MouseDown(20, 30, 1);
    a->mWantsFocus = true;
    manager.SetFocus(a);
    auto* dialog = Named("dialog", 300, 300, 100, 100);
    TakeLog();
    manager.AddBaseModal(dialog);
    EXPECT_EQ(TakeLog(), (Names{"a leave", "a up2 20 30", "a up 20 30 0 1", "a lostfocus"}));
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(manager.GetDownButtons(), 0);
    // Behind the modal widget nothing takes the mouse.
    EXPECT_EQ(manager.GetWidgetAt(20, 30, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(310, 310, nullptr, nullptr), dialog);
    // Removing it gives the focus back.
    manager.RemoveBaseModal(dialog);
    EXPECT_EQ(manager.mFocusWidget, a);
    EXPECT_EQ(manager.GetWidgetAt(20, 30, nullptr, nullptr), a);
}

TEST_F(ManagerTest, NestedModalsUndoneInTheWrongOrderWaitForTheInnerOne) {
    auto* first = Named("first", 300, 300, 100, 100);
    auto* second = Named("second", 500, 300, 100, 100);
    manager.AddBaseModal(first);
    manager.AddBaseModal(second);
    manager.RemoveBaseModal(first);
    EXPECT_EQ(manager.mBaseModalWidget, second);
    EXPECT_EQ(manager.mPreModalInfoList.size(), 2u);
    manager.RemoveBaseModal(second);
    EXPECT_EQ(manager.mBaseModalWidget, first);
    manager.RemoveBaseModal(first);
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    EXPECT_TRUE(manager.mPreModalInfoList.empty());
}

TEST_F(ManagerTest, ModalWidgetLeavingTheTreeStopsBeingModalButKeepsItsEntry) {
    auto* first = Named("first", 300, 300, 100, 100);
    auto* second = Named("second", 500, 300, 100, 100);
    manager.AddBaseModal(first);
    manager.RemoveWidget(first);
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    manager.AddBaseModal(second);
    // The entry that restores "no modal widget" lets the first one's entry go too.
    manager.RemoveBaseModal(second);
    EXPECT_TRUE(manager.mPreModalInfoList.empty());
    EXPECT_EQ(manager.GetWidgetAt(10, 10, nullptr, nullptr), a);
}

TEST_F(ManagerTest, WheelGoesToTheFocusWidget) {
    manager.MouseWheel(2);
    EXPECT_TRUE(TakeLog().empty());
    manager.SetFocus(b);
    TakeLog();
    manager.MouseWheel(-1);
    EXPECT_EQ(TakeLog(), Names{"b wheel -1"});
}

TEST_F(ManagerTest, WidgetAppearingUnderAStillMouseIsEntered) {
    manager.MouseMove(150, 50);
    EXPECT_EQ(manager.mOverWidget, nullptr);
    auto* c = Named("c", 120, 20, 50, 50);
    EXPECT_EQ(manager.mOverWidget, c);
    c->SetVisible(false);
    EXPECT_EQ(manager.mOverWidget, nullptr);
    manager.MouseExit();
    c->SetVisible(true);
    EXPECT_EQ(manager.mOverWidget, nullptr); // the mouse left the window
}

TEST_F(ManagerTest, ScaledAreaSizesTheManagerAndMapsWindowPixels) {
    manager.SetScaledArea(100, 50, 1600, 1200, 0, 0, 800, 600);
    EXPECT_EQ(manager.mWidth, 800);
    int x = 900, y = 650;
    manager.WindowToLogical(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    x = 99; // left of the area: truncated toward zero
    manager.WindowToLogical(x, y);
    EXPECT_EQ(x, 0);
    manager.SetScaledArea(0, 0, 0, 0, 16, 8, 800, 600);
    EXPECT_EQ(manager.mWidth, 832);
    EXPECT_EQ(manager.mHeight, 616);
    x = 5;
    manager.WindowToLogical(x, y); // an empty window area maps nothing
    EXPECT_EQ(x, 5);

    // A position far off the window (a cursor an input script put there) maps without
    // overflowing on the way.
    manager.SetScaledArea(100, 50, 1600, 1200, 0, 0, 800, 600);
    x = 5;
    y = std::numeric_limits<int>::max();
    manager.WindowToLogical(x, y);
    EXPECT_EQ(x, -47);
    EXPECT_EQ(y, 1073741798);
    x = std::numeric_limits<int>::min();
    manager.WindowToLogical(x, y);
    EXPECT_EQ(x, -1073741874);
}

} // namespace
