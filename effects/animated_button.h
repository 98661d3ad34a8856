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

class AnimatedButton : public Kit::ButtonWidget {
public:
    AnimatedButton(int id, Kit::ButtonListener* listener);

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
    bool mAlways = false;  // keep looping after the mouse left
    int mCurrentFrame = 0;
    int mFrameCount = 1;
    float mFps = 1.0f;
    float mTime = 0;  // seconds into the current strip
    boost::intrusive_ptr<Kit::Image> mAnimation;  // the strip playing, none when idle
    std::string mPressedSound = "buttonclick";   // "" for none
    std::string mHoverSound = "buttonhover";

private:
    // The strip, when the button animates; else none.
    void startAnimation(const boost::intrusive_ptr<Kit::Image>& strip);
};
