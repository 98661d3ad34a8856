#pragma once

// SpecialClickWidget: an invisible widget over the whole logical screen that reports a mouse
// release inside one rectangle to a listener as button 100 (the zoom action's "Click" area).

#include "base/geometry.h"
#include "framework/widgets/widget.h"

namespace Kit {
class ButtonListener;
}

class SpecialClickWidget : public Kit::Widget {
public:
    static constexpr int kButtonId = 100;

    // The listener is not owned. A rectangle of width 0 stands for the widget's own rectangle
    // (the logical screen).
    SpecialClickWidget(const Kit::Rect& clickRect, Kit::ButtonListener* listener);

    void AddedToManager(Kit::WidgetManager* manager) override;
    using Kit::Widget::MouseUp;
    // Any button; the rectangle's right and bottom edges lie outside it.
    void MouseUp(int x, int y) override;

    Kit::ButtonListener* mListener;
    int mId = kButtonId;
    Kit::Rect mClickRect;
};
