#pragma once

// Kit::HyperlinkWidget: a centred, underlined text link. It uses the button's label, font,
// listener and hover tracking, but none of its images or colours.

#include "framework/widgets/button_widget.h"

namespace Kit {

class HyperlinkWidget : public ButtonWidget {
public:
    HyperlinkWidget(int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    using ButtonWidget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    Color mColor{255, 255, 255, 255};
    Color mOverColor{255, 255, 255, 255};
    int mUnderlineSize = 1;
    int mUnderlineOffset = 3;
};

} // namespace Kit
