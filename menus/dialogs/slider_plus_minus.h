#pragma once

// SliderPlusMinus: the shop's picker of one good. A minus button at its left, a plus button at
// its right and between them a bar 5 pixels wide per unit, which stops growing at 54 pixels
// (more than 10 units look the same). A press asks the listener first; only an accepted change
// moves the picker's value, by the change the listener may have altered. Minus at 0 does
// nothing. The picker is always 122 × 26, whatever size it is given. Main thread only.

#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace Kit {
class ButtonWidget;
}

// Hears the pickers. The base accepts every change.
class PlusMinusListener {
public:
    virtual ~PlusMinusListener() = default;
    // `change` is +1 or -1 and may be altered; false refuses it.
    [[nodiscard]] virtual bool onPlusMinus(int pickerId, int& change) { return true; }
};

class SliderPlusMinus : public Kit::Widget, public Kit::ButtonListener {
public:
    static constexpr int kWidth = 122;
    static constexpr int kHeight = 26;
    static constexpr int kButtonSize = 26;
    static constexpr int kPlusOffset = 96;
    static constexpr int kBarX = 34;
    static constexpr int kBarY = 4;
    static constexpr int kBarHeight = 18;
    static constexpr int kUnitWidth = 5;
    static constexpr int kMaxBarWidth = 54;
    static constexpr int kMinusId = 0;
    static constexpr int kPlusId = 1;

    // `listener` is not owned and may be null (every change is then accepted).
    SliderPlusMinus(int pickerId, PlusMinusListener* listener);
    ~SliderPlusMinus() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using Kit::Widget::Resize;
    // Only the position counts: 122 × 26, minus at (x, y), plus at (x + 96, y).
    void Resize(int x, int y, int width, int height) override;
    void ButtonDepress(int id) override;

    // The drawn width of the bar for a value: min(5 × value, 54), at least 0.
    [[nodiscard]] static int barWidth(int value);

    int pickerValue = 0;
    [[nodiscard]] int pickerId() const { return mPickerId; }
    [[nodiscard]] Kit::ButtonWidget* plusButton() const { return mPlusButton.get(); }
    [[nodiscard]] Kit::ButtonWidget* minusButton() const { return mMinusButton.get(); }

private:
    std::unique_ptr<Kit::ButtonWidget> mPlusButton;
    std::unique_ptr<Kit::ButtonWidget> mMinusButton;
    boost::intrusive_ptr<Kit::Image> mBarImage;
    int mPickerId;
    PlusMinusListener* mListener;
};
