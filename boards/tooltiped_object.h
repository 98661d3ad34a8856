#pragma once

// TooltipedObject: the part of an interface widget that shows a hover tooltip through the
// game's tooltip holder. The widget forwards its mouse enter, leave, move and down events.
// readImagePixel: the pixel test of the interface's click masks.

#include "base/color.h"
#include "base/geometry.h"

#include <string>

class XmlNode;
namespace Kit {
class Image;
class Widget;
} // namespace Kit
namespace tb {
class C2ToolTipHolder;
}

class TooltipedObject {
public:
    TooltipedObject() = default;
    TooltipedObject(const TooltipedObject&) = delete;
    TooltipedObject& operator=(const TooltipedObject&) = delete;

    // Enter and move ask the holder for the tooltip at the anchor (when configured, with a
    // holder and a text); leave and down ask it to hide. The widget and the point are unused.
    virtual void onMouseEnter(Kit::Widget* widget);
    virtual void onMouseLeave(Kit::Widget* widget);
    virtual void onMouseMove(Kit::Widget* widget, int x, int y);
    virtual void onMouseDown(Kit::Widget* widget, int x, int y, int buttonIndex, int clickCount);
    virtual ~TooltipedObject() = default;
    virtual void setTooltipHolder(tb::C2ToolTipHolder* holder) { mHolder = holder; }
    // Where the arrow points; (0, 0) here.
    [[nodiscard]] virtual Kit::Point getTooltipAnchor() { return Kit::Point(0, 0); }

    // "textId" through the text table, "arrowPos" replaces the side; the tooltip is on.
    void loadTooltip(const XmlNode& element);

    tb::C2ToolTipHolder* mHolder = nullptr; // not owned
    std::string mText;
    bool mEnabled = false;
    std::string mArrowSide = "left";

protected:
    void requestTooltip();
    void hideTooltip();
};

// The ARGB pixel at (x, y) of a memory image split into its channels; transparent black
// (0, 0, 0, 0) for no image, an image without pixels, or a point outside it.
Kit::Color readImagePixel(Kit::Image* image, int x, int y);
void readImagePixel(Kit::Image* image, int x, int y, Kit::Color& out);
