#pragma once

// Kit::ButtonWidget: the stock push button. Four looks (normal, hover, pressed, disabled) from
// four images or four cells of the button image, an optional hover cross-fade, a text label,
// and a bevelled look drawn from six colours when it has no image. It reports to a
// Kit::ButtonListener by its id.

#include "base/geometry.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace Kit {

class ButtonListener;
class Font;

class ButtonWidget : public Widget {
public:
    // Colour roles.
    enum {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
    };
    // Label justification.
    enum { BUTTON_LABEL_CENTER = 0, BUTTON_LABEL_RIGHT = 1, BUTTON_LABEL_LEFT = -1 };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;

    // The cell of the button image when the cell has a width, else the whole passed image.
    virtual void DrawButtonImage(Graphics* g, const boost::intrusive_ptr<Image>& image, const Rect& cell,
                                 int x, int y);
    // Keeps a duplicate of the font.
    virtual void SetFont(Font* font);
    // Down, hovered and enabled.
    [[nodiscard]] virtual bool IsButtonDown();
    virtual void ReleaseImages();
    virtual void OnPressedHook() {}
    virtual void OnReleasedHook() {}

    // Whether a look has an image: its own image, or a cell of the button image.
    [[nodiscard]] bool HaveButtonImage(const boost::intrusive_ptr<Image>& image, const Rect& cell) const {
        return image != nullptr || cell.mWidth != 0;
    }

    int mId;
    std::string mLabel; // UTF-8
    int mLabelJustify = BUTTON_LABEL_CENTER;
    Font* mFont = nullptr; // owned
    boost::intrusive_ptr<Image> mButtonImage;
    boost::intrusive_ptr<Image> mOverImage;
    boost::intrusive_ptr<Image> mDownImage;
    boost::intrusive_ptr<Image> mDisabledImage;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;
    bool mInverted = false;
    bool mBtnNoDraw = false;
    bool mFrameNoDraw = false;
    ButtonListener* mButtonListener;
    double mOverAlpha = 0;
    double mOverAlphaSpeed = 0;       // fade-out per update tick
    double mOverAlphaFadeInSpeed = 0; // fade-in per update tick

protected:
    // The stock widgets' font, made on first use.
    void EnsureFont();
    // Draws the label at (x, y) (the baseline) in the colour, with the button's font.
    void DrawLabel(Graphics* g, int x, int y, const Color& color);
    // The label's position by the justification and the text offsets; (offsets) without a font.
    [[nodiscard]] Point LabelPosition();
    [[nodiscard]] int LabelWidth();

private:
    void DrawImageLooks(Graphics* g, bool pressed, const Point& label);
    void DrawBevel(Graphics* g, bool pressed, const Point& label);
};

} // namespace Kit
