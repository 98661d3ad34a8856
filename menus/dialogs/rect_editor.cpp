/*
 * Turns mouse input into a measured rectangle and paints it together with one stored earlier. The
 * mouse handlers keep the pointer position and two drag corners; normalise() derives mRect from
 * the corners, and the drawing, the text line and the clipboard all read mRect. The start corner
 * is fixed at the press while the end corner follows the drag. Handlers that change what is shown
 * call MarkDirty() afterwards.
 */
#include "menus/dialogs/rect_editor.h"

#include "boards/board_app.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "platform/window_system.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;

// The offset lets one rectangle be drawn twice: first one pixel right and down as a shadow, then
// in place.
void outline(Kit::Graphics* g, const Kit::Rect& rect, int dx, int dy) {
    g->DrawRect(rect.mX + dx, rect.mY + dy, rect.mWidth, rect.mHeight);
}

} // namespace

// The running application may be null too, so Draw() tests mApp again before it asks for a font.
RectEditor::RectEditor(BaseApp* app) : mApp(app != nullptr ? app : boards::gameApp()) {
    mHasTransparencies = true;
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

void RectEditor::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    if (manager == nullptr) return;
    mMouseX = manager->mLastMouseX;
    mMouseY = manager->mLastMouseY;
}

// The corners may come in any order: a drag from (300, 200) to (120, 260) gives x 120, y 200,
// width 180, height 60.
void RectEditor::normalise() {
    mRect = Kit::Rect(std::min(mDragEndX, mDragStartX), std::min(mDragEndY, mDragStartY),
                      std::abs(mDragEndX - mDragStartX), std::abs(mDragEndY - mDragStartY));
}

// Outside a manager no key counts as held, so no shortcut fires.
bool RectEditor::held(int key) const {
    return mWidgetManager != nullptr && mWidgetManager->IsKeyDown(key);
}

std::string RectEditor::mouseLine() const {
    char line[64];
    std::snprintf(line, sizeof line, "Mouse: %d : %d", mMouseX, mMouseY);
    return line;
}

std::string RectEditor::rectLine() const {
    char line[96];
    std::snprintf(line, sizeof line, "Rect: %d : %d (%d : %d)", mRect.mX, mRect.mY, mRect.mWidth,
                  mRect.mHeight);
    return line;
}

void RectEditor::MouseMove(int x, int y) {
    Kit::Widget::MouseMove(x, y);
    mMouseX = x;
    mMouseY = y;
    MarkDirty();
}

// Both corners start at the press point, so a click without a drag replaces the old rectangle with
// an empty one. Any button starts a drag, as buttonIndex is not looked at.
void RectEditor::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Kit::Widget::MouseDown(x, y, buttonIndex, clickCount);
    mMouseX = mDragStartX = mDragEndX = x;
    mMouseY = mDragStartY = mDragEndY = y;
    mDragging = true;
    normalise();
    MarkDirty();
}

void RectEditor::MouseDrag(int x, int y) {
    Kit::Widget::MouseDrag(x, y);
    mMouseX = mDragEndX = x;
    mMouseY = mDragEndY = y;
    normalise();
    MarkDirty();
}

// The release point goes only to the mouse line; the rectangle stays as the last drag step left
// it.
void RectEditor::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Kit::Widget::MouseUp(x, y, buttonIndex, clickCount);
    mDragging = false;
    mMouseX = x;
    mMouseY = y;
    MarkDirty();
}

void RectEditor::KeyDown(int key) {
    // Deletion is deferred, so mClosed keeps a second Shift+W from removing and queueing the
    // widget twice.
    if (mDragging || mClosed) return;
    if (key == 'W' && held(kKeyShift)) {
        mClosed = true;
        if (mParent != nullptr) mParent->RemoveWidget(this);
        boards::deleteWidgetLater(this);
    } else if (key == 'C' && held(kKeyControl)) {
        char text[64];
        std::snprintf(text, sizeof text, "%d, %d, %d, %d", mRect.mX, mRect.mY, mRect.mWidth, mRect.mHeight);
        platform::WindowSystem& windows = Kit::GetAppWindowSystem();
        (void)windows.EmptyClipboard();
        (void)windows.SetClipboardText(text);
    } else if (key == 'S' && held(kKeyControl)) {
        mStoredRect = mRect;
        // With all four corner values at zero, normalise() yields an empty rectangle at the
        // origin.
        mDragStartX = mDragEndX = mDragStartY = mDragEndY = 0;
        normalise();
        MarkDirty();
    }
}

void RectEditor::Draw(Kit::Graphics* g) {
    g->SetColor(Kit::Color(80, 80, 80, 255));
    outline(g, mStoredRect, 1, 1);
    g->SetColor(Kit::Color(180, 180, 180, 255));
    outline(g, mStoredRect, 0, 0);

    // Without a font the text is left out, but the rectangles are still drawn.
    Kit::ImageFont* font = mApp != nullptr ? mApp->fonts[1].get() : nullptr;
    if (font != nullptr) g->SetFont(font);
    const std::string mouse = mouseLine();
    const std::string rect = rectLine();

    g->SetColor(Kit::Color(0, 0, 0, 255));
    outline(g, mRect, 1, 1);
    if (font != nullptr) {
        g->DrawString(kHelpLine, 201, 21);
        g->DrawString(mouse, 201, 41);
        g->DrawString(rect, 201, 61);
    }
    g->SetColor(Kit::Color(255, 255, 255, 255));
    outline(g, mRect, 0, 0);
    if (font != nullptr) {
        g->DrawString(kHelpLine, 201, 20);
        g->DrawString(mouse, 200, 40);
        g->DrawString(rect, 200, 60);
    }
}
