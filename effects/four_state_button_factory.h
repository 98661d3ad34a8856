#pragma once

// How four-state buttons are made from interface files: the FourStateButtonDesc record that
// menus, dialogs, the tutorial and the cut-scene board read once and instantiate later, and
// the creation functions. Each function returns a new button owned by the caller.
//
// A button takes its size from its normal image; without a usable normal image it is
// zero-sized (it draws nothing and takes no clicks).

#include "base/color.h"
#include "effects/four_state_button.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class XmlNode;
namespace Kit {
class ButtonListener;
class Font;
class ImageFont;
} // namespace Kit

struct FourStateButtonDesc {
    FourStateButtonDesc();
    ~FourStateButtonDesc();
    FourStateButtonDesc(const FourStateButtonDesc&) = delete;
    FourStateButtonDesc& operator=(const FourStateButtonDesc&) = delete;

    boost::intrusive_ptr<Kit::Image> normalImage;
    boost::intrusive_ptr<Kit::Image> pressedImage;
    boost::intrusive_ptr<Kit::Image> hoverImage;
    boost::intrusive_ptr<Kit::Image> disabledImage;
    std::unique_ptr<Kit::ImageFont> font; // an owned copy
    std::string text;
    Kit::Color color{0, 0, 0, 255};
    Kit::Color disabledColor{0, 0, 0, 255};
    int textOffsetX = 0;
    int textOffsetY = 0;
    int x = 0;
    int y = 0;
};

// Images into the normal, down, over and disabled slots (counted); the button keeps its own
// copy of the font; label and text offset set.
[[nodiscard]] FourStateButton* createFourStateButton(
    int id, const boost::intrusive_ptr<Kit::Image>& normal, const boost::intrusive_ptr<Kit::Image>& pressed,
    const boost::intrusive_ptr<Kit::Image>& hover, const boost::intrusive_ptr<Kit::Image>& disabled,
    Kit::Font* font, const std::string& text, int textOffsetX, int textOffsetY, const Kit::Color& color,
    const Kit::Color& disabledColor, Kit::ButtonListener* listener);
// From the description, placed at its position with the normal image's size.
[[nodiscard]] FourStateButton* createFourStateButtonFromDesc(const FourStateButtonDesc& desc, int id,
                                                             Kit::ButtonListener* listener);
// "normal_image", "pressed_image", "hover_image", "disabled_image" (the application's shared
// images by name), "font" (a copy of that application font, the default font for an unknown
// name), "text" (looked up only when not empty), "color", "disabled_color" (eight hex digits;
// opaque black when missing or shorter), "offset", "xy" (two integers; 0, 0 when missing).
void readFourStateButtonDesc(const XmlNode& node, FourStateButtonDesc& desc);
// The self-contained element: child "path" ("normal", "hover", "pressed", "disabled" which
// defaults to "normal"), "color" and "font" (else the application's button defaults),
// "textOffset", "text", "id", then placed at ("x", "y") with the normal image's size.
[[nodiscard]] FourStateButton* createFourStateButtonFromXml(const XmlNode& node,
                                                            Kit::ButtonListener* listener);
