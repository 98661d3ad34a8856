/*
 * Shows a thumb image on a track and keeps a value that is the thumb's fraction of its free
 * travel. A press on the thumb starts a drag, and MouseDrag turns pointer positions into values,
 * reporting those that differ. A press elsewhere sets the value at once and reports a click
 * without starting a drag. Releasing the button ends a drag and reports the value again.
 */
#include "framework/widgets/slider.h"

#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <algorithm>

namespace Kit {

Slider::Slider(Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mThumbImage(thumbImage) {}

int Slider::ThumbWidth() const {
    return mThumbImage != nullptr ? mThumbImage->GetWidth() : 0;
}

int Slider::ThumbHeight() const {
    return mThumbImage != nullptr ? mThumbImage->GetHeight() : 0;
}

int Slider::GetThumbX() {
    // Width 200, thumb 20 and value 0.5 give 90. Across the axis the thumb is centred.
    if (mHorizontal) return static_cast<int>((mWidth - ThumbWidth()) * mVal);
    return (mWidth - ThumbWidth()) / 2;
}

int Slider::GetThumbY() {
    if (mHorizontal) return (mHeight - ThumbHeight()) / 2;
    return static_cast<int>((mHeight - ThumbHeight()) * mVal);
}

bool Slider::OnThumb(int x, int y) {
    const int p = mHorizontal ? x : y;
    const int thumb = ThumbPos();
    // The far edge is excluded, so a thumb of size 0 is never hit and each press counts as a track
    // click.
    return thumb <= p && p < thumb + ThumbLength();
}

void Slider::SetValue(double value) {
    // The listener is not told here; callers that need a report make it themselves.
    mVal = std::clamp(value, 0.0, 1.0);
    MarkDirtyFull();
}

void Slider::Draw(Graphics* g) {
    if (mTrackImage != nullptr) {
        const int trackWidth = mTrackImage->GetWidth();
        const int trackHeight = mTrackImage->GetHeight();
        if (mHorizontal) {
            const int c = trackWidth / 3;
            const int y = (mHeight - trackHeight) / 2;
            g->DrawImage(mTrackImage, 0, y, Rect(0, 0, c, trackHeight));
            // The clip is set on a copy, so the last cell can still be drawn through g.
            Graphics middle(*g);
            middle.ClipRect(c, y, mWidth - 2 * c, trackHeight);
            // Width 100 with cells of 30 gives 2 copies, at 30 and 60; the clip cuts the second at
            // 70, where the end cell starts. A cell size of 0 must not reach the division.
            const int copies = c > 0 ? (mWidth - c - 1) / c : 0;
            for (int i = 0; i < copies; ++i)
                middle.DrawImage(mTrackImage, c * (i + 1), y, Rect(c, 0, c, trackHeight));
            g->DrawImage(mTrackImage, mWidth - c, y, Rect(2 * c, 0, c, trackHeight));
        } else {
            const int c = trackHeight / 3;
            g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, trackWidth, c));
            Graphics middle(*g);
            middle.ClipRect(0, c, trackWidth, mHeight - 2 * c);
            const int copies = c > 0 ? (mHeight - c - 1) / c : 0;
            for (int i = 0; i < copies; ++i)
                middle.DrawImage(mTrackImage, 0, c * (i + 1), Rect(0, c, trackWidth, c));
            g->DrawImage(mTrackImage, 0, mHeight - c, Rect(0, 2 * c, trackWidth, c));
        }
    }
    if (mThumbImage != nullptr) g->DrawImage(mThumbImage, GetThumbX(), GetThumbY());
}

void Slider::MouseDown(int x, int y, int signedClickCount) {
    Widget::MouseDown(x, y, signedClickCount);
    if (OnThumb(x, y)) {
        SetAppCursor(CURSOR_DRAGGING);
        mDragging = true;
        // Keeps where inside the thumb it was grabbed, so the thumb doesn't jump when the drag
        // starts.
        if (mHorizontal)
            mRelX = x - GetThumbX();
        else
            mRelY = y - GetThumbY();
        return;
    }
    SetAppCursor(CURSOR_PRESSED);
    const int length = Length();
    // Measured over the whole length, not the thumb's travel: x 50 of 200 gives 0.25.
    if (length > 0) SetValue(static_cast<double>(mHorizontal ? x : y) / length);
    if (mListener != nullptr) mListener->SliderClicked(mId, mVal, false);
}

void Slider::MouseDrag(int x, int y) {
    Widget::MouseDrag(x, y);
    if (!mDragging) return;
    // A thumb as long as the track (or longer) has nowhere to go: such a drag is ignored.
    const int travel = Length() - ThumbLength();
    if (travel <= 0) return;
    const int p = mHorizontal ? x - mRelX : y - mRelY;
    // With travel 180 and a grab 5 pixels in, x 95 gives 90 / 180 = 0.5. Pointers past the ends
    // are clamped.
    const double value = std::clamp(static_cast<double>(p) / travel, 0.0, 1.0);
    if (value != mVal) {
        mVal = value;
        if (mListener != nullptr) mListener->SliderMoved(mId, mVal);
        MarkDirtyFull();
    }
}

void Slider::MouseUp(int x, int y) {
    Widget::MouseUp(x, y);
    mDragging = false;
    // Sent on release even if nothing was dragged, so it also follows a SliderClicked.
    if (mListener != nullptr) mListener->SliderMoved(mId, mVal);
    MouseMove(x, y);
}

void Slider::MouseMove(int x, int y) {
    Widget::MouseMove(x, y);
    SetAppCursor(OnThumb(x, y) ? CURSOR_HAND_POINTING : CURSOR_HAND);
}

void Slider::MouseLeave() {
    Widget::MouseLeave();
    // A drag may leave the widget and keeps its cursor until the release.
    if (!mDragging) SetAppCursor(CURSOR_POINTER);
}

} // namespace Kit
