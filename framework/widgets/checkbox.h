#pragma once

// Kit::Checkbox: a toggle drawn from two images, from two cells of one image, or as a plain
// box with a cross. Any mouse button toggles it; it reports to a Kit::CheckboxListener.

#include "base/color.h"
#include "base/geometry.h"
#include "framework/widgets/widget.h"

namespace Kit {

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxToggled(int id, bool checked) {}
};

class Checkbox : public Widget {
public:
    // The unchecked image is also the sheet the cells are cut from; the owner keeps the images.
    Checkbox(Image* uncheckedImage, int id, CheckboxListener* listener);

    virtual void SetChecked(bool checked, bool tellListener = true);
    [[nodiscard]] virtual bool IsChecked() { return mChecked; }

    void Draw(Graphics* g) override;
    void ShowFinger(bool on) override;
    void MouseEnter() override;
    void MouseLeave() override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;

    CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage;
    Image* mCheckedImage = nullptr;
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor{255, 255, 255, 255};
    Color mBkgColor{80, 80, 80};
    Color mCheckColor{255, 255, 0};
};

} // namespace Kit
