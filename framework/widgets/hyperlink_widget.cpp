/*
 * Each mouse handler runs the button's own code first and then sets the application cursor, so the
 * link's choice is the last one made, and marks the widget dirty through MarkDirtyFull.
 */
#include "framework/widgets/hyperlink_widget.h"

namespace Kit {

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {
    mDoFinger = true;
}

void HyperlinkWidget::MouseEnter() {
    ButtonWidget::MouseEnter();
    SetAppCursor(CURSOR_HAND);
    MarkDirtyFull();
}

void HyperlinkWidget::MouseLeave() {
    ButtonWidget::MouseLeave();
    SetAppCursor(CURSOR_POINTER);
    MarkDirtyFull();
}

void HyperlinkWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    ButtonWidget::MouseDown(x, y, buttonIndex, clickCount);
    SetAppCursor(CURSOR_PRESSED);
    MarkDirtyFull();
}

} // namespace Kit
