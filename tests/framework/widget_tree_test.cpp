// The widget tree: z-order insertion, update passes that survive changes to the tree, dirty
// marking with overlaps, hit testing, colours and the small helpers.

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "tests/framework/widget_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using kit_test::WidgetManagerTest;

using WidgetTreeTest = WidgetManagerTest;

TEST_F(WidgetTreeTest, ChildrenStaySortedByZOrder) {
    auto* a = Named("a", 0, 0, 10, 10);
    auto* b = Named("b", 0, 0, 10, 10);
    // Equal z-orders: drawn in the order added, the later in front.
    EXPECT_EQ(Order(manager), (Names{"a", "b"}));
    manager.BringToBack(b);
    EXPECT_EQ(Order(manager), (Names{"b", "a"}));
    manager.BringToFront(b);
    EXPECT_EQ(Order(manager), (Names{"a", "b"}));

    // A higher z-order added first stays in front of later additions with lower z-orders.
    Named("high", 0, 0, 10, 10, nullptr, 5);
    Named("c", 0, 0, 10, 10);
    EXPECT_EQ(Order(manager), (Names{"a", "b", "c", "high"}));
    manager.BringToFront(a);
    EXPECT_EQ(Order(manager), (Names{"b", "c", "a", "high"}));
    // BringToBack of a higher z-order keeps it in front of the lower ones.
    auto* high = manager.mWidgets.back();
    manager.BringToBack(high);
    EXPECT_EQ(Order(manager), (Names{"b", "c", "a", "high"}));
}

TEST_F(WidgetTreeTest, PutInFrontAndBehindWithEqualAndDifferentZOrders) {
    auto* a = Named("a", 0, 0, 10, 10);
    auto* b = Named("b", 0, 0, 10, 10);
    auto* c = Named("c", 0, 0, 10, 10);
    auto* d = Named("d", 0, 0, 10, 10);
    manager.PutInFront(d, a);
    EXPECT_EQ(Order(manager), (Names{"a", "d", "b", "c"}));
    manager.PutBehind(a, c);
    EXPECT_EQ(Order(manager), (Names{"d", "b", "a", "c"}));
    // With a reference that is not a child, both behave like BringToFront.
    Kit::Widget stranger;
    manager.PutBehind(d, &stranger);
    EXPECT_EQ(Order(manager), (Names{"b", "a", "c", "d"}));
    // The z-order wins over the reference.
    b->mZOrder = 3;
    manager.PutBehind(b, a);
    EXPECT_EQ(Order(manager), (Names{"a", "c", "d", "b"}));
    // Moving a widget that is not a child changes nothing.
    manager.BringToFront(&stranger);
    EXPECT_EQ(Order(manager), (Names{"a", "c", "d", "b"}));
}

TEST_F(WidgetTreeTest, UpdatePassSurvivesChildrenRemovingThemselvesAndSiblings) {
    auto* a = Named("a", 0, 0, 10, 10);
    auto* b = Named("b", 0, 0, 10, 10);
    auto* c = Named("c", 0, 0, 10, 10);
    auto* d = Named("d", 0, 0, 10, 10);
    a->onUpdate = [&] { manager.RemoveWidget(a); };
    c->onUpdate = [&] { manager.RemoveWidget(d); };
    manager.UpdateFrame();
    EXPECT_EQ(TakeLog(), (Names{"a update", "b update", "c update"}));
    EXPECT_EQ(Order(manager), (Names{"b", "c"}));
    (void)b;
}

TEST_F(WidgetTreeTest, ChildMovedToTheFrontUpdatesOnceButMayGetTwoFractionalUpdates) {
    auto* a = Named("a", 0, 0, 10, 10);
    Named("b", 0, 0, 10, 10);
    a->onUpdate = [&] { manager.BringToFront(a); };
    manager.UpdateFrame();
    EXPECT_EQ(TakeLog(), (Names{"a update", "b update"}));

    // In the fractional pass a child moved ahead of the walk is visited again.
    struct FrontMover : kit_test::LogWidget {
        using LogWidget::LogWidget;
        void UpdateF(float f) override {
            LogWidget::UpdateF(f);
            if (!moved) {
                moved = true;
                mWidgetManager->BringToFront(this);
            }
        }
        bool moved = false;
    } mover("m", &log);
    mover.Resize(0, 0, 5, 5);
    manager.BringToBack(&mover); // not a child yet: nothing
    manager.AddWidget(&mover);
    manager.BringToBack(&mover);
    TakeLog();
    manager.UpdateFrameF(1.0f);
    EXPECT_EQ(TakeLog(), (Names{"m updatef", "b updatef", "a updatef", "m updatef"}));
    manager.RemoveWidget(&mover);
}

TEST_F(WidgetTreeTest, PausedAndDetachedContainersAreNotUpdated) {
    auto* parent = Named("parent", 0, 0, 100, 100);
    Named("child", 0, 0, 10, 10, parent);
    parent->SetUpdatesPaused(true);
    manager.UpdateFrame();
    EXPECT_TRUE(TakeLog().empty());
    parent->SetUpdatesPaused(false);
    manager.mWidgetFlagsMod = {0, Kit::WIDGETFLAGS_UPDATE}; // nobody updates, the walk still runs
    parent->mWidgetFlagsMod = {Kit::WIDGETFLAGS_UPDATE, 0}; // ...but this subtree does
    manager.UpdateFrame();
    EXPECT_EQ(TakeLog(), (Names{"parent update", "child update"}));
}

TEST_F(WidgetTreeTest, StoppedUpdatesEndThePassUnderWayAndEveryPassAfterIt) {
    // The application's shutdown stops the updates from inside an update (a widget that ends the
    // run): the widgets the pass has not reached, children of the one under way included, are
    // not updated, and no later pass, whole or fractional, reaches any widget.
    auto* a = Named("a", 0, 0, 10, 10);
    auto* aChild = Named("a-child", 0, 0, 5, 5, a);
    auto* b = Named("b", 0, 0, 10, 10);
    Named("b-child", 0, 0, 5, 5, b);
    a->onUpdate = [&] { manager.StopUpdates(); };
    manager.UpdateFrame();
    EXPECT_EQ(TakeLog(), (Names{"a update"}));
    manager.UpdateFrame();
    manager.UpdateFrameF(1.0f);
    EXPECT_TRUE(TakeLog().empty());
    (void)aChild;
}

TEST_F(WidgetTreeTest, HidingRepaintsBehindAndShowingOnlyInFront) {
    auto* back = Named("back", 0, 0, 400, 400); // opaque, covers the middle one
    auto* middle = Named("middle", 100, 100, 100, 100);
    auto* front = Named("front", 150, 150, 100, 100);
    Named("far", 500, 500, 50, 50);
    ClearDirty();
    middle->SetVisible(false);
    EXPECT_EQ(Dirty(), (Names{"back", "middle", "front"}));
    ClearDirty();
    middle->SetVisible(true);
    EXPECT_EQ(Dirty(), (Names{"middle", "front"}));
    // With alpha, showing repaints what lies behind as well.
    ClearDirty();
    middle->SetVisible(false);
    ClearDirty();
    middle->mHasAlpha = true;
    middle->SetVisible(true);
    EXPECT_EQ(Dirty(), (Names{"back", "middle", "front"}));
    (void)back;
    (void)front;
}

TEST_F(WidgetTreeTest, AlphaRepaintStopsAtTheFirstOpaqueWidgetCoveringIt) {
    Named("deepest", 0, 0, 800, 600);
    Named("cover", 50, 50, 300, 300); // opaque, covers the target
    Named("partial", 90, 90, 30, 30); // overlaps only part of it
    auto* glass = Named("glass", 80, 80, 40, 40);
    glass->mHasTransparencies = true;
    auto* target = Named("target", 100, 100, 50, 50);
    target->mHasAlpha = true;
    Named("over", 140, 140, 20, 20);
    Named("elsewhere", 600, 10, 20, 20);
    ClearDirty();
    target->MarkDirty();
    EXPECT_EQ(Dirty(), (Names{"cover", "partial", "glass", "target", "over"}));
    EXPECT_TRUE(manager.mDirty);
}

TEST_F(WidgetTreeTest, ResizeToTheSameRectangleDoesNothing) {
    auto* a = Named("a", 10, 10, 20, 20);
    ClearDirty();
    a->Resize(10, 10, 20, 20);
    EXPECT_TRUE(Dirty().empty());
    EXPECT_FALSE(manager.mDirty);
    a->Move(11, 10);
    EXPECT_EQ(Dirty(), Names{"a"});
}

TEST_F(WidgetTreeTest, UpdateFrameAnswersTrueFromTheFirstTopLevelMarkDirtyOn) {
    auto* a = Named("a", 10, 10, 20, 20);
    manager.mDirty = false;
    a->mDirty = false;
    EXPECT_FALSE(manager.UpdateFrame());
    a->MarkDirty();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(manager.UpdateFrame());
}

TEST_F(WidgetTreeTest, HitTestingSkipsWhatCannotTakeTheMouse) {
    auto* back = Named("back", 0, 0, 800, 600);
    auto* hidden = Named("hidden", 0, 0, 200, 200);
    Named("hiddenChild", 0, 0, 50, 50, hidden);
    hidden->SetVisible(false);
    auto* noMouse = Named("noMouse", 0, 0, 200, 200);
    noMouse->mWidgetFlagsMod = {0, Kit::WIDGETFLAGS_ALLOW_MOUSE};
    auto* glass = Named("glass", 0, 0, 200, 200);
    glass->transparent = true;
    auto* frame = Named("frame", 300, 300, 200, 200);
    frame->mMouseVisible = false;
    Named("inner", 10, 20, 30, 30, frame);
    auto* inset = Named("inset", 600, 0, 100, 100);
    inset->mMouseInsets = Kit::Insets(10, 10, 10, 10);

    struct Case {
        int x, y;
        const char* widget;
        int wx, wy;
    } const cases[] = {
        {10, 10, "back", 10, 10},     // hidden, flagless and transparent widgets let it through
        {315, 325, "inner", 5, 5},    // children of a mouse-invisible widget are hit
        {305, 305, "back", 305, 305}, // the mouse-invisible widget itself is not
        {605, 5, "back", 605, 5},     // inside the inset margin
        {615, 15, "inset", 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int wx = -1, wy = -1;
        EXPECT_EQ(NameOf(manager.GetWidgetAt(c.x, c.y, &wx, &wy)), c.widget);
        EXPECT_EQ(wx, c.wx);
        EXPECT_EQ(wy, c.wy);
    }
    // A disabled widget found under the mouse hides what lies behind it.
    inset->SetDisabled(true);
    EXPECT_EQ(manager.GetWidgetAt(615, 15, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.GetAnyWidgetAt(615, 15, nullptr, nullptr), inset);
    (void)back;
}

TEST_F(WidgetTreeTest, RemovingAWidgetTakesItsSubtreeOutOfTheManager) {
    auto* parent = Named("parent", 100, 50, 200, 200);
    auto* child = Named("child", 10, 10, 50, 50, parent);
    EXPECT_EQ(child->mWidgetManager, &manager);
    manager.MouseMove(115, 65);
    child->mWantsFocus = true;
    manager.MouseDown(115, 65, 1);
    EXPECT_EQ(manager.mOverWidget, child);
    EXPECT_EQ(manager.mFocusWidget, child);
    TakeLog();
    manager.RemoveWidget(parent);
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_EQ(child->mWidgetManager, nullptr);
    EXPECT_EQ(parent->mParent, nullptr);
    EXPECT_EQ(child->mParent, parent); // still attached to its own parent
    // The releases are relative to the child's place in its parent: (115 - 10, 65 - 10).
    EXPECT_EQ(TakeLog(),
              (Names{"child leave", "child up2 105 55", "child up 105 55 0 1", "child lostfocus"}));
    // Adding the detached parent again hands the manager down to the child.
    manager.AddWidget(parent);
    EXPECT_EQ(child->mWidgetManager, &manager);
    EXPECT_TRUE(manager.IsBelow(parent, child));
    EXPECT_FALSE(manager.IsBelow(child, parent));
}

TEST_F(WidgetTreeTest, ColoursGrowWithOpaqueBlackAndFallBack) {
    Kit::Widget w;
    static constexpr int kSix[][3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
    w.SetColors(kSix, 6);
    EXPECT_EQ(w.GetColor(7, Kit::Color(9, 9, 9)), Kit::Color(9, 9, 9));
    EXPECT_EQ(w.GetColor(7), Kit::Color::Black);
    w.SetColor(7, Kit::Color(7, 7, 7, 7));
    ASSERT_EQ(w.mColors.size(), 8u);
    EXPECT_EQ(w.GetColor(6), Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(7), Kit::Color(7, 7, 7, 7));
}

TEST(WidgetHelpers, NumberOfDigits) {
    Kit::Widget w;
    const std::pair<int, int> cases[] = {{0, 1},  {-42, 1}, {9, 1},          {10, 2},
                                         {99, 2}, {100, 3}, {2147483647, 10}};
    for (const auto& [n, digits] : cases)
        EXPECT_EQ(w.GetNumDigits(n), digits) << n;
}

TEST(WidgetHelpers, SignedClickCountsDecodeToButtonIndexAndCount) {
    kit_test::EventLog log;
    kit_test::LogWidget w("w", &log);
    w.MouseDown(1, 2, -2);
    w.MouseDown(1, 2, 3);
    w.MouseDown(1, 2, 2);
    w.MouseUp(1, 2, 3);
    EXPECT_EQ(log,
              (Names{"w down 1 2 1 2", "w down 1 2 2 1", "w down 1 2 0 2", "w up2 1 2", "w up 1 2 2 1"}));
}

} // namespace
