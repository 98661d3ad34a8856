// The developer's rectangle editor over a headless game application: a drag measured and copied,
// the stored rectangle drawn in grey, keys ignored during a drag, and closing with Shift+W.

#include "menus/dialogs/rect_editor.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/window_system.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using interface_test::InterfaceAppTest;

// Puts a RectEditor into a headless application's widget manager, gives it the focus and feeds it
// input by two routes: mouse calls go straight to the editor, keys go through the manager and
// reach it by the focus. Results are read from the editor's rectangles and text lines, the window
// system's clipboard and the pixels it draws. The editor is held as a raw pointer, so a test that
// closes it has to clear that pointer before teardown.
constexpr int kShift = 16;
constexpr int kControl = 17;

class RectEditorTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mEditor = new RectEditor(mApp.get());
        manager().AddWidget(mEditor);
        manager().SetFocus(mEditor);
    }
    void TearDown() override {
        // The null test comes before mWidgetManager is read, because ShiftWClosesIt clears
        // mEditor. An editor that has closed itself has no manager left to be removed from.
        if (mApp && mEditor != nullptr && mEditor->mWidgetManager != nullptr) {
            manager().RemoveWidget(mEditor);
            mApp->SafeDeleteWidget(mEditor);
        }
        if (mApp) deleteQueued();
        InterfaceAppTest::TearDown();
    }
    Kit::WidgetManager& manager() { return *mApp->GetWidgetManager(); }
    // A key pressed with a modifier held, through the manager's routing to the focus.
    void chord(int modifier, int key) {
        manager().KeyDown(modifier);
        manager().KeyDown(key);
        manager().KeyUp(key);
        manager().KeyUp(modifier);
    }
    void drag(int x0, int y0, int x1, int y1) {
        mEditor->MouseDown(x0, y0, 0, 1);
        mEditor->MouseDrag(x1, y1);
        mEditor->MouseUp(x1, y1, 0, 1);
    }

    RectEditor* mEditor = nullptr;
};

TEST_F(RectEditorTest, ADragIsNormalisedAndCtrlCCopiesIt) {
    EXPECT_EQ(mEditor->mWidth, 1024);
    EXPECT_EQ(mEditor->mHeight, 768);
    // Dragged up and to the left: x runs from 300 to 100 and y from 200 to 50, so the corner
    // becomes (100, 50) and the size 200 by 150.
    drag(300, 200, 100, 50);
    EXPECT_EQ(mEditor->rectLine(), "Rect: 100 : 50 (200 : 150)");
    EXPECT_EQ(mEditor->mouseLine(), "Mouse: 100 : 50");
    (void)Kit::GetAppWindowSystem().SetClipboardText("old");
    chord(kControl, 'C');
    EXPECT_EQ(Kit::GetAppWindowSystem().GetClipboardText(), "100, 50, 200, 150");
}

TEST_F(RectEditorTest, CtrlSKeepsTheRectangleInGreyAndStartsANewOne) {
    drag(100, 50, 300, 200);
    chord(kControl, 'S');
    EXPECT_EQ(mEditor->storedRect(), Kit::Rect(100, 50, 200, 150));
    EXPECT_EQ(mEditor->rect(), Kit::Rect(0, 0, 0, 0));
    auto canvas = interface_test::makeImage(1024, 768, 0xFF0000FFu);
    Kit::Graphics g(canvas.get());
    mEditor->Draw(&g);
    // The light outline over its dark shadow, one pixel to the lower right.
    EXPECT_EQ(interface_test::pixelAt(*canvas, 100, 100), 0xFFB4B4B4u);
    EXPECT_EQ(interface_test::pixelAt(*canvas, 101, 100), 0xFF505050u);
    // Inside the outline, between the edges at 100 and 300, the canvas colour remains: the
    // rectangle is not filled.
    EXPECT_EQ(interface_test::pixelAt(*canvas, 150, 100), 0xFF0000FFu);
}

TEST_F(RectEditorTest, KeysDuringADragDoNothing) {
    // A finished rectangle gives the copy and store keys something to act on, so their silence
    // comes from the drag.
    drag(10, 10, 60, 40);
    mEditor->MouseDown(200, 200, 0, 1);
    mEditor->MouseDrag(250, 260);
    (void)Kit::GetAppWindowSystem().SetClipboardText("kept");
    chord(kControl, 'C');
    chord(kControl, 'S');
    chord(kShift, 'W');
    EXPECT_EQ(Kit::GetAppWindowSystem().GetClipboardText(), "kept");
    EXPECT_EQ(mEditor->storedRect(), Kit::Rect(0, 0, 0, 0));
    EXPECT_EQ(mEditor->mWidgetManager, &manager());
    mEditor->MouseUp(250, 260, 0, 1);
    // 250 - 200 by 260 - 200: the drag went on undisturbed by the keys.
    EXPECT_EQ(mEditor->rect(), Kit::Rect(200, 200, 50, 60));
}

TEST_F(RectEditorTest, ShiftWClosesIt) {
    // W alone does not.
    manager().KeyDown('W');
    manager().KeyUp('W');
    EXPECT_EQ(mEditor->mWidgetManager, &manager());
    chord(kShift, 'W');
    EXPECT_EQ(mEditor->mWidgetManager, nullptr);
    // Once the queue has run the pointer must not be used, so it is cleared for TearDown.
    deleteQueued();
    mEditor = nullptr;
}

} // namespace
