#pragma once

// Kit::DialogButton: a dialog's button. It draws itself from a nine-patch image (the whole
// image, or cells of it with a hover cross-fade); without an image it is a plain bevelled
// button.

#include "framework/widgets/button_widget.h"

namespace Kit {

class DialogButton : public ButtonWidget {
public:
    DialogButton(int id, Image* componentImage, ButtonListener* listener);

    void Draw(Graphics* g) override;

    Image* mComponentImage; // not owned
    int mTranslateX = 1;    // how far the pressed look moves
    int mTranslateY = 1;
    int mLabelOffsetX = 0;
    int mLabelOffsetY = 0;

private:
    // The label centred in the button at the offsets, in colour 1 while hovered.
    void DrawCenteredLabel(Graphics* g);
};

} // namespace Kit
