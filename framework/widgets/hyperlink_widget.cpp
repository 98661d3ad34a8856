#include "framework/widgets/hyperlink_widget.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"

namespace Kit {

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorHand = 13;
constexpr int kCursorPressed = 14;

void SetAppCursor(WidgetManager* manager, int cursor) {
    if (manager != nullptr && manager->mApp != nullptr)
        manager->mApp->SetCursor(cursor);
}

} // namespace

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {
    mDoFinger = true;
}

void HyperlinkWidget::MouseEnter() {
    ButtonWidget::MouseEnter();
    SetAppCursor(mWidgetManager, kCursorHand);
    MarkDirtyFull();
}

void HyperlinkWidget::MouseLeave() {
    ButtonWidget::MouseLeave();
    SetAppCursor(mWidgetManager, kCursorPointer);
    MarkDirtyFull();
}

void HyperlinkWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    ButtonWidget::MouseDown(x, y, buttonIndex, clickCount);
    SetAppCursor(mWidgetManager, kCursorPressed);
    MarkDirtyFull();
}

} // namespace Kit
