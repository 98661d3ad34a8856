/*
 * Turns mouse events into show and hide requests on a tooltip holder, and reads single pixels from
 * in-memory images. Enter and move both send the request, while leave and press withdraw it. No
 * request goes out until loadTooltip has switched the object on and a holder and a text are set.
 */
#include "boards/tooltiped_object.h"

#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "game/xml_node.h"
#include "render/images/memory_image.h"

void TooltipedObject::requestTooltip() {
    if (!mEnabled || mHolder == nullptr || mText.empty()) return;
    mHolder->requestTipDefaultWidth(mText, getTooltipAnchor(), mArrowSide);
}

void TooltipedObject::hideTooltip() {
    // The text is not checked here, so a tip already showing can still be hidden after mText was
    // emptied.
    if (mEnabled && mHolder != nullptr) mHolder->hideUnpinnedTips();
}

void TooltipedObject::onMouseEnter(Kit::Widget* /*widget*/) {
    requestTooltip();
}

void TooltipedObject::onMouseMove(Kit::Widget* /*widget*/, int /*x*/, int /*y*/) {
    requestTooltip();
}

void TooltipedObject::onMouseLeave(Kit::Widget* /*widget*/) {
    hideTooltip();
}

void TooltipedObject::onMouseDown(Kit::Widget* /*widget*/, int /*x*/, int /*y*/, int /*buttonIndex*/,
                                  int /*clickCount*/) {
    hideTooltip();
}

void TooltipedObject::loadTooltip(const XmlNode& element) {
    mEnabled = true;
    // A missing attribute keeps the earlier value, so loading again replaces only what the element
    // names.
    if (element.hasAttribute("textId")) mText = boards::textFor(element.getString("textId"));
    if (element.hasAttribute("arrowPos")) mArrowSide = element.getString("arrowPos");
}

Kit::Color readImagePixel(Kit::Image* image, int x, int y) {
    auto* memory = dynamic_cast<Kit::MemoryImage*>(image);
    if (memory == nullptr || x < 0 || y < 0 || x >= memory->mWidth || y >= memory->mHeight)
        return Kit::Color(0, 0, 0, 0);
    const std::uint32_t* bits = memory->GetBits();
    if (bits == nullptr) return Kit::Color(0, 0, 0, 0);
    // Rows are stored one after another: in an image 10 wide, (3, 2) is index 23.
    const std::uint32_t argb = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(memory->mWidth) +
                                    static_cast<std::size_t>(x)];
    return Kit::Color(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                      static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

void readImagePixel(Kit::Image* image, int x, int y, Kit::Color& out) {
    out = readImagePixel(image, x, y);
}
