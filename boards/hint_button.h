#pragma once

// HintButton: a hint button of the in-game interface. The game's button with a recharge
// timer and a progress display: a bar (background, line and a text image over it) or a
// sprite-sheet animation whose cell follows the recharged share. The interface keeps hint
// buttons under their hint type.

#include "boards/property_container.h"
#include "boards/recharging_button.h"
#include "boards/tb_button.h"
#include "effects/progress_graphic.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class HintButton : public TbButton, public BaseRechargingButton, public PropertyContainer<std::string, int> {
public:
    static constexpr int kAnimatedProgress = 0;
    static constexpr int kLineProgress = 1;

    HintButton();

    // In this order: the listener; "hint_type"; the game button's reading; "LineProgress"
    // ("Bg", "Line", "Text", each an "img"; the bar the size of "Bg" at (0, 0)) or else
    // "AnimatedProgress" (a sprite sheet); "time" as the base recharge time, then a reset.
    void loadFromXml(const XmlNode& node, Kit::ButtonListener* listener);
    using TbButton::loadFromXml;

    // Only the recharge advances (the button's own strips do not play).
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;

    void setButtonDisabled(bool disabled) override;
    void resetRecharge() override;
    void onProgress() override;
    void onRecharged() override;

    // The progress sheet's cell shown now, or −1 when no animation is current.
    [[nodiscard]] int progressFrame() const { return mProgressAnimation ? mProgressFrame : -1; }

    std::string mHintType;
    int mProgressKind = kLineProgress;
    boost::intrusive_ptr<Kit::Image> mProgressSheet;
    boost::intrusive_ptr<Kit::Image> mBarBackground;
    boost::intrusive_ptr<Kit::Image> mBarLine;
    boost::intrusive_ptr<Kit::Image> mBarText;
    boost::intrusive_ptr<graphic::ProgressGraphic> mBar;
    // Replaced by the interface's "EnableHintButtons"; the button itself never reads it.
    bool mImplemented = true;

    // The current progress animation (the sheet while recharging) and its cell.
    boost::intrusive_ptr<Kit::Image> mProgressAnimation;
    int mProgressFrame = 0;
};
