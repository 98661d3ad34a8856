#pragma once

// TbButton: the game's button of the in-game interface. A sprite-animated button with a hover
// tooltip, a property bag, an optional click mask that lets clicks on transparent pixels fall
// through to what lies behind, a z-order and a start-disabled switch, all read from one
// element.

#include "boards/property_container.h"
#include "boards/tooltiped_object.h"
#include "effects/animated_button.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class TbButton : public AnimatedButton, public TooltipedObject, public PropertyContainer<int, std::string> {
public:
    // The widget that has this key keeps the scene from updating its cursor while the mouse
    // is over it.
    static constexpr int kKeepSceneCursor = 100;

    TbButton(int id, Kit::ButtonListener* listener);

    // The animated button's reading, then "Tooltip", "zOrder", "clickMask" (only fully opaque
    // mask pixels take the click), "disabled" ("1" true, anything else false); property 100
    // set to "".
    void loadFromXml(const XmlNode& node) override;
    // The mask consulted by the point test (null clears it) and the least alpha that takes a
    // click.
    virtual void setClickMask(const boost::intrusive_ptr<Kit::Image>& image, int threshold);

    // No mask, a mask of several cels, or a point right of or below the mask: true. Otherwise
    // the mask's alpha at the point reaches the threshold.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using AnimatedButton::MouseDown;
    using AnimatedButton::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;

    // The absolute position plus (5, height / 2).
    [[nodiscard]] Kit::Point getTooltipAnchor() override;

    boost::intrusive_ptr<Kit::Image> mClickMaskImage;
    boost::intrusive_ptr<Kit::Image> mHitMask;
    int mHitThreshold = 128;
};
