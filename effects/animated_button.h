#pragma once

// AnimatedButton: a stock button whose hover and pressed looks are strips of cels that play
// when the mouse enters or presses it. The strips are the button's hover image (mOverImage)
// and pressed image (mDownImage), their cel grids set by whoever fills them. Entering plays
// the hover strip, looping while the mouse stays (or always); after the mouse leaves, or
// after a press, the strip runs to its end and the button draws normally again. Hover and
// press sounds play through the application's sound-effect system.

#include "framework/widgets/button_widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class XmlNode;

class AnimatedButton : public Kit::ButtonWidget {
public:
    AnimatedButton(int id, Kit::ButtonListener* listener);

    // Configures the button from an interface element, in this order: "id" (only when
    // present), "fps" and "frames" (0 when missing), "always"; the sprite sheets "Normal",
    // "Hover", "Pressed", "Disabled" (each "path", "cols", "rows"); the size of one cel of the
    // normal sheet; a missing hover, pressed or disabled sheet is the normal one; frames 0
    // becomes rows × columns (the largest of the sheets); "x", "y"; "sound_pressed" and
    // "sound_hover" only when present.
    virtual void loadFromXml(const XmlNode& node);
    // The child's "path" as the application's shared image into the slot (the old reference
    // released). With an image, "cols" and "rows" (below 1 read as 1, above the image's width
    // or height read as that, so a cel is never empty) become its cel grid and raise the
    // maxima.
    void loadSpriteSheet(const XmlNode& node, boost::intrusive_ptr<Kit::Image>& slot, int& maxColumns,
                         int& maxRows);

    // The frame's fraction of a logic tick (0.01 s each) advances the strip.
    void UpdateF(float fraction) override;
    // The current strip's current cel at the widget's origin; without one, the normal look.
    void Draw(Kit::Graphics* g) override;
    // Drops the strip and the hover state.
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    using ButtonWidget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    // A strip plays only with at least one cel and a frame rate above 0 (both come from
    // interface files); otherwise the button always draws its normal look.
    [[nodiscard]] bool animates() const { return mFrameCount >= 1 && mFps > 0; }

    bool mHovered = false;
    bool mAlways = false; // keep looping after the mouse left
    int mCurrentFrame = 0;
    int mFrameCount = 1;
    float mFps = 1.0f;
    float mTime = 0;                             // seconds into the current strip
    boost::intrusive_ptr<Kit::Image> mAnimation; // the strip playing, none when idle
    std::string mPressedSound = "buttonclick";   // "" for none
    std::string mHoverSound = "buttonhover";

protected:
    // The strip, when the button animates; else none.
    void startAnimation(const boost::intrusive_ptr<Kit::Image>& strip);
};
