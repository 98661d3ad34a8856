#pragma once

// Kit::ScrollbarWidget: a drawn scroll bar (no images) with two arrow buttons
// (Kit::ScrollbuttonWidget), a proportional thumb, paging by clicks on the track and stepping
// by the arrows, both repeating while held. It reports its value to a Kit::ScrollListener.
// Units: the value is the first visible unit, the maximum the total, the page size what is
// visible at once.

#include "framework/widgets/button_listener.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget.h"

namespace Kit {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollMoved(int id, double value) {}
};

// An arrow button drawn from fixed colours; id 0 points up (left), any other id down (right).
class ScrollbuttonWidget : public ButtonWidget {
public:
    ScrollbuttonWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {}

    void Draw(Graphics* g) override;

    bool mHorizontal = false;
};

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbarWidget(int id, ScrollListener* listener);
    // Removes and deletes its buttons.
    ~ScrollbarWidget() override;

    virtual void SetHideWhenNoScroll(bool hide);
    virtual void SetMaxValue(double maxValue);
    virtual void SetPageSize(double pageSize);
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeWithButtons(int x, int y, int width, int height);
    [[nodiscard]] virtual bool IsAtEnd();
    virtual void ScrollToEnd();
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    [[nodiscard]] virtual int GetTrackSize();
    [[nodiscard]] virtual int GetThumbSize();
    [[nodiscard]] virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 after it, 0 on it.
    [[nodiscard]] virtual int CompareWithThumb(int x, int y);

    void Update() override;
    void Draw(Graphics* g) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void MouseDrag(int x, int y) override;

    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void ButtonDownTick(int id) override;

    ScrollbuttonWidget* mUpButton;   // owned child, id 0
    ScrollbuttonWidget* mDownButton; // owned child, id 1
    bool mInvisIfNoScroll = false;
    int mId;
    double mValue = 0;
    double mMaxValue = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mPressedOnThumb = false;
    int mMouseDownThumbPos = 0;
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    int mUpdateMode = 0; // 0 none, 1 paging back, 2 paging forward
    int mUpdateAcc = 0;
    int mButtonAcc = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mScrollListener;
};

} // namespace Kit
