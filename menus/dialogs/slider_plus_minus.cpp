/*
 * Two buttons turn presses into changes of +1 or -1, the listener judges them, and the bar shows
 * the resulting count. The owner may write pickerValue directly, so the count here is only a
 * display copy of what the listener keeps. The buttons are added to the manager beside the picker,
 * not inside it, so they are placed in the picker's own outer coordinates and must be added and
 * removed along with it.
 */
#include "menus/dialogs/slider_plus_minus.h"

#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace {

std::unique_ptr<Kit::ButtonWidget> makeButton(int id, Kit::ButtonListener* listener, const char* normal,
                                              const char* hover) {
    auto button = std::make_unique<Kit::ButtonWidget>(id, listener);
    button->mButtonImage = loadImage(normal);
    button->mOverImage = loadImage(hover);
    button->mDownImage = button->mOverImage;
    return button;
}

} // namespace

SliderPlusMinus::SliderPlusMinus(int pickerId, PlusMinusListener* listener)
    : mPlusButton(makeButton(kPlusId, this, "interface/btn_plus", "interface/btn_plus_hover")),
      mMinusButton(makeButton(kMinusId, this, "interface/btn_minus", "interface/btn_minus_hover")),
      mBarImage(loadImage("interface/shop_value")), mPickerId(pickerId), mListener(listener) {
    mHasTransparencies = true;
    // Resize uses both buttons without a null test, so they must already be built, as the
    // initializers ensure.
    Resize(0, 0, kWidth, kHeight);
}

SliderPlusMinus::~SliderPlusMinus() {
    Kit::RemoveFromParent(mPlusButton.get());
    Kit::RemoveFromParent(mMinusButton.get());
}

void SliderPlusMinus::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    if (manager == nullptr) return;
    manager->AddWidget(mMinusButton.get());
    manager->AddWidget(mPlusButton.get());
}

void SliderPlusMinus::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::RemoveFromParent(mMinusButton.get());
    Kit::RemoveFromParent(mPlusButton.get());
    Kit::Widget::RemovedFromManager(manager);
}

void SliderPlusMinus::Update() {
    Kit::Widget::Update();
    // pickerValue can be written from outside without notice, so a redraw is asked for at each
    // update.
    MarkDirty();
}

int SliderPlusMinus::barWidth(int value) {
    // Capping the value before multiplying keeps a huge count from overflowing. A value of 3 gives
    // 15, 11 gives 55 and is cut to 54, and -2 gives 0.
    return std::clamp(kUnitWidth * std::min(value, kMaxBarWidth), 0, kMaxBarWidth);
}

void SliderPlusMinus::Draw(Kit::Graphics* g) {
    const int width = barWidth(pickerValue);
    if (mBarImage && width > 0)
        g->DrawImage(mBarImage.get(), kBarX, kBarY, Kit::Rect(0, 0, width, kBarHeight));
}

void SliderPlusMinus::Resize(int x, int y, int, int) {
    Kit::Widget::Resize(x, y, kWidth, kHeight);
    mMinusButton->Resize(x, y, kButtonSize, kButtonSize);
    mPlusButton->Resize(x + kPlusOffset, y, kButtonSize, kButtonSize);
}

void SliderPlusMinus::ButtonDepress(int id) {
    if (id == kMinusId && pickerValue == 0) return;
    int change = id == kPlusId ? 1 : -1;
    if (mListener == nullptr || mListener->onPlusMinus(mPickerId, change)) pickerValue += change;
}
