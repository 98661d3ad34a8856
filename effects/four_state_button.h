#pragma once

// FourStateButton: the menus' push button with four looks (normal, hover, pressed, disabled)
// and a label in two colours, enabled and disabled. Entering shows the hover cursor (13) and
// plays "buttonhover", pressing shows the pressed cursor (14) and plays "buttonclick",
// leaving restores the pointer (0). Optional particles run with the button and are drawn
// over it, unclipped.

#include "base/color.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/button_widget.h"

class FourStateButton : public Kit::ButtonWidget {
public:
    // The label starts in the text colour.
    FourStateButton(int id, Kit::ButtonListener* listener, const Kit::Color& textColor,
                    const Kit::Color& disabledTextColor);
    // Leaves its parent, then deletes its particles.
    ~FourStateButton() override;

    // The normal update, then the particles by one tick (0.01 s).
    void Update() override;
    // When the disabled state changed since the last draw, the four label colours (normal,
    // hover, pressed, disabled) all become the disabled or the text colour; then the normal
    // look; then the particles, with the clip cleared.
    void Draw(Kit::Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    using ButtonWidget::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;

    Kit::Color mTextColor;
    Kit::Color mDisabledTextColor;
    bool mDrawnDisabled = false;    // the disabled state seen at the last draw
    ParticlesWrapperPtr mParticles; // owned, optional
};
