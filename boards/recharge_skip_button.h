#pragma once

// RechargeSkipButton: the skip button of a board's in-game interface. A push button with a
// recharge timer; while it recharges it draws a progress bar of three images (background, the
// recharged part of the progress image, foreground) and its label; once ready it draws as a
// push button, plays its ready sound and shows a particle burst.

#include "boards/recharging_button.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/button_widget.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class XmlNode;

class RechargeSkipButton : public Kit::ButtonWidget, public BaseRechargingButton {
public:
    // Highlight drawn over the foreground at full progress under the mouse.
    static constexpr Kit::Color kHighlight{255, 255, 255, 200};

    explicit RechargeSkipButton(Kit::ButtonListener* listener);

    // Hidden, disabled, unclipped and active; "id"; the four looks ("Normal", "Hover",
    // "Pressed", "Disabled", each a "path"; missing ones take the normal image; sized to it);
    // "Text" (font copy, colour, text id, offset); ("x", "y"); "Progress" (three images, the
    // offset, the size of the foreground or else the background, "time"); "Activate" (the
    // burst, centred, emptied and stopped); the three sound ids when present.
    void loadFromXml(const XmlNode& node);

    // The recharge, then the burst by the same step.
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    void MouseEnter() override;
    using ButtonWidget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    void setButtonDisabled(bool disabled) override;
    // The base behaviour; disabled again while the share is below 1; the burst emptied and
    // stopped.
    void restart(float time, float elapsed) override;
    // The base behaviour, the ready sound, the burst started again.
    void onRecharged() override;

    // The width of the progress image's recharged part: truncate(elapsed × width / effective
    // time), held to the image; the whole image when the effective time is 0 or less.
    [[nodiscard]] int progressWidth() const;

    int mProgressX = 0;
    int mProgressY = 0;
    boost::intrusive_ptr<Kit::Image> mBackground;
    boost::intrusive_ptr<Kit::Image> mProgress;
    boost::intrusive_ptr<Kit::Image> mForeground;
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> mActivateParticles;
    std::string mPressSound = "buttonclick";
    std::string mHoverSound = "buttonhover";
    std::string mReadySound;
};
