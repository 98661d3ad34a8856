/*
 * Draws a scroll bar from filled rectangles and turns track clicks, thumb drags and held presses
 * into a scroll value. These inputs all end in SetValue, which clamps the value and then tells the
 * listener. ClampValue also works out whether the bar and its buttons are disabled or hidden, so a
 * new maximum or page size goes through it too. Holding is counted in ticks: Update repeats track
 * paging and ButtonDownTick repeats arrow steps. Thumb size and position are computed from the
 * value on demand, so drawing and hit tests agree.
 */
#include "framework/widgets/scrollbar_widget.h"

#include "render/graphics/graphics.h"

#include <algorithm>

namespace Kit {

namespace {

const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);
const Color kLight(255, 255, 255);
const Color kDark(0, 0, 0);
const Color kTrack(232, 232, 232);
const Color kTrackPaging(48, 48, 48);

// Ticks before a held press repeats, and the counter value it falls back to after each
// repeat (paging: every 5 ticks after the first 25; arrows: every tick).
constexpr int kRepeatDelay = 25;
constexpr int kPagingRepeatReset = 20;
constexpr int kArrowRepeatReset = 24;

// The raised edges of a released button or the thumb: light top-left inside the box, a dark
// bottom-right outer edge and a shadow just inside it.
void DrawRaisedEdges(Graphics* g, int x, int y, int width, int height) {
    g->SetColor(kLight);
    g->FillRect(x + 1, y + 1, width - 2, 1);
    g->FillRect(x + 1, y + 1, 1, height - 2);
    g->SetColor(kDark);
    g->FillRect(x, y + height - 1, width, 1);
    g->FillRect(x + width - 1, y, 1, height);
    // Drawn last because the shadow overwrites the far pixel of both light lines where they meet
    // it.
    g->SetColor(kShadow);
    g->FillRect(x + 1, y + height - 2, width - 2, 1);
    g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

} // namespace

void ScrollbuttonWidget::Draw(Graphics* g) {
    g->SetColor(kFace);
    g->FillRect(0, 0, mWidth, mHeight);
    int shift = 0;
    // A held button looks pressed only while the pointer is over it. The one-pixel shift moves the
    // arrow along with the pressed face.
    if (mIsDown && mIsOver && !mDisabled) {
        g->SetColor(kShadow);
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
        shift = 1;
    } else {
        DrawRaisedEdges(g, 0, 0, mWidth, mHeight);
    }
    g->SetColor(mDisabled ? kShadow : kDark);
    // Four strips of lengths 1, 3, 5, 7 make the arrow.
    for (int i = 0; i < 4; ++i) {
        const int length = 2 * i + 1;
        if (!mHorizontal) {
            const int x = shift + mWidth / 2 - i - 1;
            // Id 0 puts the shortest strip first, so the tip is at the top; other ids reverse the
            // order with 3 - i. In a 16 by 16 button the strips fill rows 6 to 9, the longest
            // spanning x 4 to 10.
            const int y = (mHeight - 4) / 2 + shift + (mId == 0 ? i : 3 - i);
            g->FillRect(x, y, length, 1);
        } else {
            const int y = mHeight / 2 + shift - i - 1;
            const int x = (mWidth - 4) / 2 + shift + (mId == 0 ? i : 3 - i);
            g->FillRect(x, y, 1, length);
        }
    }
}

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener)
    : mUpButton(new ScrollbuttonWidget(0, this)), mDownButton(new ScrollbuttonWidget(1, this)), mId(id),
      mScrollListener(listener) {
    // The maximum and page size both start at 0, so there is nothing to scroll until ClampValue
    // finds otherwise.
    SetDisabled(true);
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget() {
    RemoveAllWidgets(true);
}

void ScrollbarWidget::SetHideWhenNoScroll(bool hide) {
    mInvisIfNoScroll = hide;
    if (hide) {
        // Stays hidden until a later ClampValue finds the maximum above the page size.
        SetVisible(false);
        mUpButton->SetVisible(false);
        mDownButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double maxValue) {
    mMaxValue = maxValue;
    // A smaller maximum can pull the value back: with page size 10 and value 70, a maximum of 50
    // gives 40, and ClampValue reports it.
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double pageSize) {
    mPageSize = pageSize;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double value) {
    mValue = value;
    ClampValue();
    // Reported even if the value is unchanged. A value that had to be clamped has already been
    // reported once from ClampValue.
    if (mScrollListener != nullptr) mScrollListener->ScrollMoved(mId, mValue);
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool horizontal) {
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

void ScrollbarWidget::ResizeWithButtons(int x, int y, int width, int height) {
    Resize(x, y, width, height);
    if (mHorizontal) {
        // The buttons are squares as wide as the bar is thick, placed relative to the bar.
        // GetTrackSize relies on both having the same side.
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    } else {
        mUpButton->Resize(0, 0, width, width);
        mDownButton->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::IsAtEnd() {
    // Up to one remaining unit counts as the end: maximum 100, page size 10 and value 89 give
    // true. It is also true when everything fits.
    return mMaxValue - mPageSize - mValue <= 1.0;
}

void ScrollbarWidget::ScrollToEnd() {
    mValue = mMaxValue - mPageSize;
    // Content shorter than a page makes the difference negative, which is brought back to 0 before
    // SetValue reports it.
    ClampValue();
    SetValue(mValue);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int width, int height) {
    g->SetColor(kFace);
    g->FillRect(x, y, width, height);
    DrawRaisedEdges(g, x, y, width, height);
}

int ScrollbarWidget::GetTrackSize() {
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int ScrollbarWidget::GetThumbSize() {
    // With nothing to scroll (the maximum not above the page size) there is no thumb; this
    // also keeps a zero maximum out of the division.
    if (mMaxValue <= mPageSize) return 0;
    // Page size over maximum, scaled to the track and rounded: a track of 168 with page size 10
    // and maximum 50 gives 34. The minimum of 8 keeps the thumb large enough to grab.
    const int size = static_cast<int>(GetTrackSize() * mPageSize / mMaxValue + 0.5);
    return std::max(size, 8);
}

int ScrollbarWidget::GetThumbPosition() {
    if (mMaxValue <= mPageSize) return mUpButton->mWidth;
    // The value's share of the free travel, offset by the first button. With the track of 168,
    // thumb of 34 and button of 16, value 20 of at most 40 gives 67 + 16 = 83.
    return static_cast<int>((GetTrackSize() - GetThumbSize()) * mValue / (mMaxValue - mPageSize) + 0.5) +
           mUpButton->mWidth;
}

void ScrollbarWidget::ClampValue() {
    const double old = mValue;
    // The upper limit goes first: if it is negative, the check against 0 still has the last word.
    if (mValue > mMaxValue - mPageSize) mValue = mMaxValue - mPageSize;
    if (mValue < 0) mValue = 0;
    const bool noScroll = !(mMaxValue > mPageSize);
    SetDisabled(noScroll);
    mUpButton->SetDisabled(noScroll);
    mDownButton->SetDisabled(noScroll);
    if (mInvisIfNoScroll) {
        SetVisible(!noScroll);
        mUpButton->SetVisible(!noScroll);
        mDownButton->SetVisible(!noScroll);
    }
    if (mValue != old && mScrollListener != nullptr) mScrollListener->ScrollMoved(mId, mValue);
}

void ScrollbarWidget::SetThumbPosition(int position) {
    // A track no longer than the thumb gives the thumb nowhere to move.
    const int travel = GetTrackSize() - GetThumbSize();
    if (travel <= 0) return;
    // The inverse of GetThumbPosition: position 83 with button 16 and travel 134 gives 40 * 67 /
    // 134 = 20. SetValue clamps positions beyond either end.
    SetValue((mMaxValue - mPageSize) * (position - mUpButton->mWidth) / travel);
}

int ScrollbarWidget::CompareWithThumb(int x, int y) {
    const int p = mHorizontal ? x : y;
    const int thumb = GetThumbPosition();
    if (p < thumb) return -1;
    if (p >= thumb + GetThumbSize()) return 1;
    return 0;
}

void ScrollbarWidget::Update() {
    Widget::Update();
    if (mUpdateMode == 0) return;
    // Paging goes on only while the last known mouse position is still on the side of the thumb
    // that was pressed. MouseDrag keeps that position current.
    const int wanted = mUpdateMode == 1 ? -1 : 1;
    if (CompareWithThumb(mLastMouseX, mLastMouseY) == wanted) {
        if (++mUpdateAcc >= kRepeatDelay) {
            SetValue(mValue + wanted * mPageSize);
            mUpdateAcc = kPagingRepeatReset;
        }
    } else {
        // The thumb has reached the mouse.
        mUpdateMode = 0;
        MarkDirty();
    }
}

void ScrollbarWidget::Draw(Graphics* g) {
    const int t = GetThumbSize();
    const int p = GetThumbPosition();
    // Only the side being paged turns dark. The two fills and the thumb cover the full length,
    // including the ends where the buttons sit.
    g->SetColor(mUpdateMode == 1 ? kTrackPaging : kTrack);
    if (mHorizontal) {
        g->FillRect(0, 0, p, mHeight);
        if (t > 0) DrawThumb(g, p, 0, t, mHeight);
        g->SetColor(mUpdateMode == 2 ? kTrackPaging : kTrack);
        g->FillRect(p + t, 0, mWidth - p - t, mHeight);
    } else {
        g->FillRect(0, 0, mWidth, p);
        if (t > 0) DrawThumb(g, 0, p, mWidth, t);
        g->SetColor(mUpdateMode == 2 ? kTrackPaging : kTrack);
        g->FillRect(0, p + t, mWidth, mHeight - p - t);
    }
}

void ScrollbarWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseDown(x, y, buttonIndex, clickCount);
    if (mDisabled) return;
    switch (CompareWithThumb(x, y)) {
    case -1:
        SetValue(mValue - mPageSize);
        // The first page has already been turned at the press; the mode lets Update repeat it
        // after the delay.
        mUpdateMode = 1;
        mUpdateAcc = 0;
        break;
    case 0:
        mPressedOnThumb = true;
        // MouseDrag measures from this starting point rather than from the previous event, so
        // rounding errors do not add up.
        mMouseDownThumbPos = GetThumbPosition();
        mMouseDownX = mLastMouseX = x;
        mMouseDownY = mLastMouseY = y;
        return;
    default:
        SetValue(mValue + mPageSize);
        mUpdateMode = 2;
        mUpdateAcc = 0;
        break;
    }
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseDrag(int x, int y) {
    Widget::MouseDrag(x, y);
    // A thumb at 83 grabbed at y 90 and dragged to y 100 goes to 93.
    if (mPressedOnThumb)
        SetThumbPosition(mHorizontal ? mMouseDownThumbPos + x - mMouseDownX
                                     : mMouseDownThumbPos + y - mMouseDownY);
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseUp(x, y, buttonIndex, clickCount);
    mUpdateMode = 0;
    mPressedOnThumb = false;
    MarkDirty();
}

void ScrollbarWidget::ButtonPress(int id) {
    // The press steps one unit at once, and the cleared counter makes a hold wait the full delay
    // before repeating.
    mButtonAcc = 0;
    SetValue(id == 0 ? mValue - 1 : mValue + 1);
}

void ScrollbarWidget::ButtonDownTick(int id) {
    if (++mButtonAcc >= kRepeatDelay) {
        SetValue(id == 0 ? mValue - 1 : mValue + 1);
        mButtonAcc = kArrowRepeatReset;
    }
}

} // namespace Kit
