/*
 * Reports a mouse release inside a rectangle to a listener, from a widget that covers the whole
 * screen and moves to the front when added to a manager.
 */
#include "boards/special_click_widget.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget_manager.h"

SpecialClickWidget::SpecialClickWidget(const Kit::Rect& clickRect, Kit::ButtonListener* listener)
    : mListener(listener), mClickRect(clickRect) {
    const Kit::KitAppBase* app = Kit::gAppBase;
    Resize(0, 0, app != nullptr ? app->mWidth : 1024, app != nullptr ? app->mHeight : 768);
    // Runs after Resize because it copies the widget's own rectangle: 1024 by 768 when there is no
    // application.
    if (mClickRect.mWidth == 0) mClickRect = Kit::Rect(mX, mY, mWidth, mHeight);
}

void SpecialClickWidget::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    if (manager != nullptr) manager->BringToFront(this);
}

void SpecialClickWidget::MouseUp(int x, int y) {
    if (mListener == nullptr) return;
    if (x >= mClickRect.mX && x < mClickRect.mX + mClickRect.mWidth && y >= mClickRect.mY &&
        y < mClickRect.mY + mClickRect.mHeight)
        mListener->ButtonDepress(mId);
}
