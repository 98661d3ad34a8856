#include "effects/animated_button.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "render/graphics/graphics.h"

namespace {

void playInterfaceSound(const std::string& id) {
    if (id.empty()) return;
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(id);
}

} // namespace

AnimatedButton::AnimatedButton(int id, Kit::ButtonListener* listener) : ButtonWidget(id, listener) {}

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
    mTime += fraction * 0.01f;
    const int cel = static_cast<int>(mTime * mFps);
    if (cel < mFrameCount) {
        mCurrentFrame = cel;
        return;
    }
    mCurrentFrame = 0;
    if (mAlways || mHovered) {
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
    mHovered = false;
    ButtonWidget::MouseLeave();
}

void AnimatedButton::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    startAnimation(mDownImage);
    playInterfaceSound(mPressedSound);
    ButtonWidget::MouseDown(x, y, buttonIndex, clickCount);
}
