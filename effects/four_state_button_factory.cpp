/*
 * Builds four-state buttons either from a descriptor, which is read from XML once and can serve
 * several buttons, or straight from an XML node. Both ways meet in createFourStateButton, which
 * fills in images, font and label, and then take the button's size from its normal image. Fonts
 * and texts come from the running BaseApp; without one, a button gets no font from here and shows
 * the text id as its label.
 */
#include "effects/four_state_button_factory.h"

#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"

namespace {

BaseApp* app() {
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

// The caller owns the copy. Null when there is no BaseApp, which createFourStateButton takes as
// "leave the font alone".
std::unique_ptr<Kit::ImageFont> fontCopy(const std::string& name) {
    BaseApp* game = app();
    return game != nullptr ? game->createFontCopy(name) : nullptr;
}

std::string lookUpText(const std::string& id) {
    BaseApp* game = app();
    return game != nullptr && game->texts ? game->texts->getText(id) : id;
}

// Placed at (x, y) with the normal image's size; 0 × 0 without one.
void placeByNormalImage(FourStateButton* button, int x, int y) {
    // Reads the image from the button, so the images must be assigned before this is called. A 120
    // × 40 image placed at (10, 20) gives the bounds (10, 20, 120, 40).
    const Kit::Image* normal = button->mButtonImage.get();
    button->Resize(x, y, normal != nullptr ? normal->GetWidth() : 0,
                   normal != nullptr ? normal->GetHeight() : 0);
}

} // namespace

// Defaulted here, where ImageFont is a complete type: a unique_ptr to it can only be destroyed
// where the full class is known.
FourStateButtonDesc::FourStateButtonDesc() = default;
FourStateButtonDesc::~FourStateButtonDesc() = default;

FourStateButton* createFourStateButton(int id, const boost::intrusive_ptr<Kit::Image>& normal,
                                       const boost::intrusive_ptr<Kit::Image>& pressed,
                                       const boost::intrusive_ptr<Kit::Image>& hover,
                                       const boost::intrusive_ptr<Kit::Image>& disabled, Kit::Font* font,
                                       const std::string& text, int textOffsetX, int textOffsetY,
                                       const Kit::Color& color, const Kit::Color& disabledColor,
                                       Kit::ButtonListener* listener) {
    auto* button = new FourStateButton(id, listener, color, disabledColor);
    button->mButtonImage = normal;
    button->mDownImage = pressed;
    button->mOverImage = hover;
    button->mDisabledImage = disabled;
    // The font still belongs to the caller, and createFourStateButtonFromXml destroys its own on
    // return, so this relies on SetFont keeping a copy rather than the pointer.
    if (font != nullptr) button->SetFont(font);
    button->mLabel = text;
    button->mTextOffsetX = textOffsetX;
    button->mTextOffsetY = textOffsetY;
    return button;
}

FourStateButton* createFourStateButtonFromDesc(const FourStateButtonDesc& desc, int id,
                                               Kit::ButtonListener* listener) {
    // The descriptor keeps its font and images; the button gets a plain font pointer and further
    // handles to the same images.
    FourStateButton* button = createFourStateButton(
        id, desc.normalImage, desc.pressedImage, desc.hoverImage, desc.disabledImage, desc.font.get(),
        desc.text, desc.textOffsetX, desc.textOffsetY, desc.color, desc.disabledColor, listener);
    placeByNormalImage(button, desc.x, desc.y);
    return button;
}

void readFourStateButtonDesc(const XmlNode& node, FourStateButtonDesc& desc) {
    // The images are looked up by shared name here, whereas createFourStateButtonFromXml loads
    // them by path.
    desc.normalImage = getSharedImageByName(node.getString("normal_image"));
    desc.pressedImage = getSharedImageByName(node.getString("pressed_image"));
    desc.hoverImage = getSharedImageByName(node.getString("hover_image"));
    desc.disabledImage = getSharedImageByName(node.getString("disabled_image"));
    desc.font = fontCopy(node.getString("font"));
    const std::string textId = node.getString("text");
    // An empty id means no label and skips the lookup.
    desc.text = textId.empty() ? std::string() : lookUpText(textId);
    desc.color = ParseColor(node.getString("color"));
    desc.disabledColor = ParseColor(node.getString("disabled_color"));
    const IntPair offset = readIntPairAttribute(node, "offset");
    desc.textOffsetX = offset.first;
    desc.textOffsetY = offset.second;
    const IntPair position = readIntPairAttribute(node, "xy");
    desc.x = position.first;
    desc.y = position.second;
}

FourStateButton* createFourStateButtonFromXml(const XmlNode& node, Kit::ButtonListener* listener) {
    const XmlNode paths = node.child("path");
    const std::string normalPath = paths.getString("normal");
    const boost::intrusive_ptr<Kit::Image> normal = loadImage(normalPath);
    const boost::intrusive_ptr<Kit::Image> hover = loadImage(paths.getString("hover"));
    const boost::intrusive_ptr<Kit::Image> pressed = loadImage(paths.getString("pressed"));
    // Without a "disabled" attribute the disabled look is loaded from the normal path. The test is
    // for presence, so an attribute that is there but empty is still used as the path.
    const boost::intrusive_ptr<Kit::Image> disabled =
        paths.hasAttribute("disabled") ? loadImage(paths.getString("disabled")) : loadImage(normalPath);

    BaseApp* game = app();
    const ButtonParams* defaults = game != nullptr ? game->buttonParams.get() : nullptr;
    // The node's own colour wins, then the application's button defaults, then opaque black. The
    // font below follows the same order, but ends with none at all.
    Kit::Color color(0, 0, 0, 255);
    if (node.hasAttribute("color"))
        color = ParseColor(node.getString("color"));
    else if (defaults != nullptr)
        color = defaults->mColor;
    std::unique_ptr<Kit::ImageFont> font;
    if (node.hasAttribute("font"))
        font = fontCopy(node.getString("font"));
    else if (defaults != nullptr && defaults->mFont != nullptr)
        font = std::make_unique<Kit::ImageFont>(*defaults->mFont);
    const IntPair offset = readIntPairAttribute(node, "textOffset");
    const std::string text = node.hasAttribute("text") ? lookUpText(node.getString("text")) : std::string();

    // The one colour serves as both the enabled and the disabled text colour, so disabling such a
    // button changes its image but not its label colour.
    FourStateButton* button =
        createFourStateButton(node.getInt("id"), normal, pressed, hover, disabled, font.get(), text,
                              offset.first, offset.second, color, color, listener);
    placeByNormalImage(button, node.getInt("x"), node.getInt("y"));
    return button;
}
