#pragma once

// Kit::Slider: a horizontal or vertical track with a draggable thumb holding a value from 0 to
// 1. A click on the track jumps there; it reports to a Kit::SliderListener.

#include "framework/widgets/widget.h"

namespace Kit {

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void SliderMoved(int id, double value) {}
    virtual void SliderClicked(int id, double value, bool flag) {}
};

class Slider : public Widget {
public:
    // The owner keeps the images; a slider without a thumb image has a thumb of size 0.
    Slider(Image* thumbImage, int id, SliderListener* listener);

    // Clamped to 0 .. 1.
    virtual void SetValue(double value);
    [[nodiscard]] virtual bool IsTranslucent() { return true; }

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseUp(int x, int y) override;
    void MouseDrag(int x, int y) override;

    // The thumb's top-left corner.
    [[nodiscard]] int GetThumbX();
    [[nodiscard]] int GetThumbY();

    SliderListener* mListener;
    double mVal = 0;
    int mId;
    Image* mTrackImage = nullptr; // three cells side by side (stacked when vertical)
    Image* mThumbImage;
    bool mDragging = false;
    int mRelX = 0;
    int mRelY = 0;
    bool mHorizontal = true;

private:
    [[nodiscard]] int ThumbWidth() const;
    [[nodiscard]] int ThumbHeight() const;
    // Along the axis: the length, the thumb's length and position, a point's position.
    [[nodiscard]] int Length() const { return mHorizontal ? mWidth : mHeight; }
    [[nodiscard]] int ThumbLength() const { return mHorizontal ? ThumbWidth() : ThumbHeight(); }
    [[nodiscard]] int ThumbPos() { return mHorizontal ? GetThumbX() : GetThumbY(); }
    [[nodiscard]] bool OnThumb(int x, int y);
};

} // namespace Kit
