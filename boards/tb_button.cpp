/*
 * Reads the button's settings on top of the animated button's own and splits mouse events between
 * two bases. Enter, leave, move and press go to the tooltip part first, then to the button
 * classes; a release skips the tooltip part. The mask set while loading decides later point tests.
 */
#include "boards/tb_button.h"

#include "game/app_images.h"
#include "game/xml_node.h"

TbButton::TbButton(int id, Kit::ButtonListener* listener) : AnimatedButton(id, listener) {}

void TbButton::loadFromXml(const XmlNode& node) {
    AnimatedButton::loadFromXml(node);
    if (XmlNode tooltip = node.child("Tooltip"); tooltip.isValid()) loadTooltip(tooltip);
    if (node.hasAttribute("zOrder")) mZOrder = node.getInt("zOrder");
    if (node.hasAttribute("clickMask")) {
        mClickMaskImage = loadImage(node.getString("clickMask"));
        // With 255 a mask pixel of alpha 254 already lets the click through.
        setClickMask(mClickMaskImage, 255);
    }
    // Without the attribute the current state stays; "0" or "true" enables the button.
    if (node.hasAttribute("disabled")) SetDisabled(std::string(node.getString("disabled")) == "1");
    setProperty(kKeepSceneCursor, "");
}

void TbButton::setClickMask(const boost::intrusive_ptr<Kit::Image>& image, int threshold) {
    mHitMask = image;
    mHitThreshold = threshold;
}

bool TbButton::IsPointVisible(int x, int y) {
    if (!mHitMask) return true;
    if (mHitMask->mNumRows != 1 || mHitMask->mNumCols != 1) return true;
    if (x >= mHitMask->GetWidth() || y >= mHitMask->GetHeight()) return true;
    return readImagePixel(mHitMask.get(), x, y).mAlpha >= mHitThreshold;
}

void TbButton::MouseEnter() {
    onMouseEnter(this);
    AnimatedButton::MouseEnter();
}

// Calls ButtonWidget directly, bypassing any AnimatedButton handling, so the hover flag and the
// animation are reset here.
void TbButton::MouseLeave() {
    onMouseLeave(this);
    mHovered = false;
    ButtonWidget::MouseLeave();
    startAnimation(mButtonImage);
}

void TbButton::MouseMove(int x, int y) {
    onMouseMove(this, x, y);
    AnimatedButton::MouseMove(x, y);
}

void TbButton::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    onMouseDown(this, x, y, buttonIndex, clickCount);
    AnimatedButton::MouseDown(x, y, buttonIndex, clickCount);
}

void TbButton::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    startAnimation(mButtonImage);
    AnimatedButton::MouseUp(x, y, buttonIndex, clickCount);
}

// At (100, 40) with height 31 the anchor is (105, 55), as the half is rounded down.
Kit::Point TbButton::getTooltipAnchor() {
    const Kit::Point position = GetAbsPos();
    return Kit::Point(position.mX + 5, position.mY + mHeight / 2);
}
