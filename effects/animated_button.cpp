/*
 * Plays strips of cels on a button in response to the mouse. loadFromXml fills the images, cel
 * grids and timing; MouseEnter and MouseDown then choose a strip, UpdateF turns elapsed time into
 * a cel index, and Draw shows that cel or falls back to the stock look. The strip and the hover
 * flag are the shared state: UpdateF does nothing when neither is set.
 */
#include "effects/animated_button.h"

#include "base/logic_tick.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace {

// Stays silent when the running application is not a BaseApp or has no sound system, so buttons
// work without either.
void playInterfaceSound(const std::string& id) {
    if (id.empty()) return;
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(id);
}

} // namespace

AnimatedButton::AnimatedButton(int id, Kit::ButtonListener* listener) : ButtonWidget(id, listener) {}

void AnimatedButton::loadSpriteSheet(const XmlNode& node, boost::intrusive_ptr<Kit::Image>& slot,
                                     int& maxColumns, int& maxRows) {
    slot = getSharedImageByName(node.getString("path"));
    if (!slot) return;
    // The inner max keeps the upper limit at 1 or more even for an image reporting size 0. On a
    // sheet 256 wide, 0 columns become 1 and 500 become 256.
    auto cels = [](int value, int side) { return std::max(1, std::min(value, std::max(side, 1))); };
    // The grid is stored on the image object itself, so other holders of the same object see the
    // new counts.
    slot->mNumCols = cels(node.getInt("cols"), slot->GetWidth());
    slot->mNumRows = cels(node.getInt("rows"), slot->GetHeight());
    maxColumns = std::max(maxColumns, slot->mNumCols);
    maxRows = std::max(maxRows, slot->mNumRows);
}

void AnimatedButton::loadFromXml(const XmlNode& node) {
    if (node.hasAttribute("id")) mId = node.getInt("id");
    mFps = node.getFloat("fps");
    mFrameCount = node.getInt("frames");
    mAlways = node.getBool("always");
    int maxColumns = 1;
    int maxRows = 1;
    if (XmlNode child = node.child("Normal"); child.isValid())
        loadSpriteSheet(child, mButtonImage, maxColumns, maxRows);
    if (XmlNode child = node.child("Hover"); child.isValid())
        loadSpriteSheet(child, mOverImage, maxColumns, maxRows);
    if (XmlNode child = node.child("Pressed"); child.isValid())
        loadSpriteSheet(child, mDownImage, maxColumns, maxRows);
    if (XmlNode child = node.child("Disabled"); child.isValid())
        loadSpriteSheet(child, mDisabledImage, maxColumns, maxRows);
    if (mButtonImage) {
        Resize(0, 0, mButtonImage->GetCelWidth(), mButtonImage->GetCelHeight());
        // Runs after the sheets are loaded, so a child whose path gave no image falls back just
        // like a missing child.
        if (!mDownImage) mDownImage = mButtonImage;
        if (!mOverImage) mOverImage = mButtonImage;
        if (!mDisabledImage) mDisabledImage = mButtonImage;
    }
    // A 1 × 1 normal sheet with a hover sheet of 8 columns and 2 rows gives 16 frames. A negative
    // count is kept, and animates() then stays false.
    if (mFrameCount == 0) mFrameCount = maxRows * maxColumns;
    // Must follow the Resize above, which passes 0, 0 as the position.
    Move(node.getInt("x"), node.getInt("y"));
    if (node.hasAttribute("sound_pressed")) mPressedSound = node.getString("sound_pressed");
    if (node.hasAttribute("sound_hover")) mHoverSound = node.getString("sound_hover");
}

void AnimatedButton::startAnimation(const boost::intrusive_ptr<Kit::Image>& strip) {
    mAnimation = animates() ? strip : nullptr;
}

void AnimatedButton::UpdateF(float fraction) {
    if (!mAnimation && !mHovered) return;
    if (!animates()) {
        // The cel count or rate changed to one that cannot play: back to the normal look.
        mAnimation.reset();
        mTime = 0;
        mCurrentFrame = 0;
        return;
    }
    mTime += fraction * Kit::kTickSeconds;
    // Compared before it becomes an int: a rate from an interface file may be huge or infinite.
    const float cel = mTime * mFps;
    if (cel < static_cast<float>(mFrameCount)) {
        mCurrentFrame = static_cast<int>(cel);
        return;
    }
    mCurrentFrame = 0;
    // The strip is not looked at here, so a pressed strip also repeats while the mouse stays over
    // the button.
    if (mAlways || mHovered) {
        // Taking off one strip length instead of zeroing keeps the remainder, so loops do not
        // drift: 8 frames at 10 per second last 0.8 s, and a time of 0.83 wraps to 0.03.
        mTime -= static_cast<float>(mFrameCount) / mFps;
    } else {
        mAnimation.reset();
        mTime = 0;
    }
}

void AnimatedButton::Draw(Kit::Graphics* g) {
    if (mAnimation) {
        g->DrawImageCel(mAnimation.get(), mCurrentFrame);
        return;
    }
    ButtonWidget::Draw(g);
}

void AnimatedButton::SetDisabled(bool disabled) {
    mAnimation.reset();
    mHovered = false;
    ButtonWidget::SetDisabled(disabled);
}

void AnimatedButton::MouseEnter() {
    mHovered = true;
    startAnimation(mOverImage);
    playInterfaceSound(mHoverSound);
    ButtonWidget::MouseEnter();
}

void AnimatedButton::MouseLeave() {
    // The strip is left in place, so UpdateF can finish it.
    mHovered = false;
    ButtonWidget::MouseLeave();
}

void AnimatedButton::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    startAnimation(mDownImage);
    playInterfaceSound(mPressedSound);
    ButtonWidget::MouseDown(x, y, buttonIndex, clickCount);
}
