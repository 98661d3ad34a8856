/*
 * Joins a push button to a recharge timer and draws the state that applies. loadFromXml sets up
 * the images, label, bar and burst. UpdateF then feeds frame time to updateRecharge, which on
 * completion enables the button through setButtonDisabled and calls onRecharged for the sound and
 * burst. mReady picks the look in Draw: the push button when set, otherwise the progress bar with
 * its label.
 */
#include "boards/recharge_skip_button.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "game/app_images.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>

// ButtonWidget is the first base, so it is already built when its pointer goes to the timer. The
// button id is 0 until loadFromXml finds an "id".
RechargeSkipButton::RechargeSkipButton(Kit::ButtonListener* listener)
    : ButtonWidget(0, listener), BaseRechargingButton(this) {}

void RechargeSkipButton::loadFromXml(const XmlNode& node) {
    SetVisible(false);
    SetDisabled(true);
    mClip = false;
    mActive = true;

    if (node.hasAttribute("id")) mId = node.getInt("id");

    mButtonImage = loadImage(node.child("Normal").getString("path"));
    mOverImage = loadImage(node.child("Hover").getString("path"));
    mDownImage = loadImage(node.child("Pressed").getString("path"));
    mDisabledImage = loadImage(node.child("Disabled").getString("path"));
    for (boost::intrusive_ptr<Kit::Image>* look : {&mOverImage, &mDownImage, &mDisabledImage})
        if (!*look) *look = mButtonImage;
    Resize(0, 0, mButtonImage ? mButtonImage->GetWidth() : 0, mButtonImage ? mButtonImage->GetHeight() : 0);

    if (XmlNode text = node.child("Text"); text.isValid()) {
        if (Kit::ImageFont* font = boards::appFont(text.getString("font")); font != nullptr) SetFont(font);
        const Kit::Color color = readColor(text, "color");
        SetColor(COLOR_LABEL, color);
        SetColor(COLOR_LABEL_HILITE, color);
        mLabel = boards::textFor(text.getString("text"));
        const IntPair offset = readIntPairAttribute(text, "offset");
        mTextOffsetX = offset.first;
        mTextOffsetY = offset.second;
    }

    Move(node.getInt("x"), node.getInt("y"));

    if (XmlNode progress = node.child("Progress"); progress.isValid()) {
        mBackground = loadImage(progress.getString("background"));
        mForeground = loadImage(progress.getString("foreground"));
        mProgress = loadImage(progress.getString("progress"));
        mProgressX = progress.getInt("x");
        mProgressY = progress.getInt("y");
        // The frame's size replaces that of the normal image; passing mX and mY keeps the position
        // set by Move above.
        if (Kit::Image* frame = mForeground ? mForeground.get() : mBackground.get(); frame != nullptr)
            Resize(mX, mY, frame->GetWidth(), frame->GetHeight());
        mRechargeTime = progress.getFloat("time");
    }

    if (XmlNode activate = node.child("Activate"); activate.isValid()) {
        mActivateParticles = ParticlesAutoStopWrapper::constructFromXml(activate);
        // Uses the final size, so this step has to follow the "Progress" resize. The halves are
        // whole numbers: a width of 101 gives 50.
        mActivateParticles->setPosition(static_cast<float>(mWidth / 2), static_cast<float>(mHeight / 2));
        mActivateParticles->killParticles();
        mActivateParticles->stop();
    }

    if (node.hasAttribute("sound_pressed")) mPressSound = node.getString("sound_pressed");
    if (node.hasAttribute("sound_hover")) mHoverSound = node.getString("sound_hover");
    if (node.hasAttribute("sound_ready")) mReadySound = node.getString("sound_ready");
}

void RechargeSkipButton::UpdateF(float fraction) {
    const float dt = fraction * Kit::kTickSeconds;
    updateRecharge(dt);
    if (mActivateParticles) mActivateParticles->update(dt);
}

// The timer's hook for enabling and disabling: its pure virtual call ends in the widget's own
// SetDisabled.
void RechargeSkipButton::setButtonDisabled(bool disabled) {
    ButtonWidget::SetDisabled(disabled);
}

void RechargeSkipButton::restart(float time, float elapsed) {
    // With a time of 0 the base call leaves the elapsed time alone, so the check below judges the
    // progress already made.
    BaseRechargingButton::restart(time, elapsed);
    // A recharge that starts again is not ready: a button left marked ready would stay disabled
    // for good, as a ready button's recharge no longer runs.
    if (progressFraction() < 1) {
        SetDisabled(true);
        mReady = false;
    }
    if (mActivateParticles) {
        mActivateParticles->killParticles();
        mActivateParticles->stop();
    }
}

// Reached from updateRecharge when the time runs out. finishRecharge and setElapsed set the ready
// state without this call, so they give no sound or burst.
void RechargeSkipButton::onRecharged() {
    BaseRechargingButton::onRecharged();
    boards::playSound(mReadySound);
    if (mActivateParticles) mActivateParticles->restart();
}

void RechargeSkipButton::MouseEnter() {
    boards::playSound(mHoverSound);
    ButtonWidget::MouseEnter();
}

void RechargeSkipButton::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    boards::playSound(mPressSound);
    ButtonWidget::MouseDown(x, y, buttonIndex, clickCount);
}

int RechargeSkipButton::progressWidth() const {
    if (!mProgress) return 0;
    const int width = mProgress->GetWidth();
    const float total = getEffectiveRechargeTime();
    // Written as a negated test so that a NaN total also returns here and is not divided by.
    if (!(total > 0)) return width;
    // For example, 3 s of 8 s on an image 100 pixels wide is 37.5, truncated to 37.
    const float part = std::trunc(mElapsed * static_cast<float>(width) / total);
    // NaN is caught before the cast, since converting it to int is undefined. The clamp keeps an
    // elapsed time past the total within the image.
    return std::isnan(part) ? 0 : static_cast<int>(std::clamp(part, 0.0f, static_cast<float>(width)));
}

void RechargeSkipButton::Draw(Kit::Graphics* g) {
    if (mReady) {
        ButtonWidget::Draw(g);
    } else {
        if (mBackground) g->DrawImage(mBackground.get(), 0, 0);
        // progressWidth returns the whole width for a time of 0, so without this test a button
        // with no recharge time would show a full bar.
        if (mProgress && mRechargeTime > 0)
            g->DrawImage(mProgress.get(), mProgressX, mProgressY,
                         Kit::Rect(0, 0, progressWidth(), mProgress->GetHeight()));
        if (mForeground) {
            g->DrawImage(mForeground.get(), 0, 0);
            // An effective time of 0 counts as full progress, so this branch can run although
            // mReady is false.
            if (progressFraction() >= 1 && mIsOver) {
                // The flag belongs to the caller's graphics object, so its old value is put back
                // after the highlight.
                const bool colorize = g->GetColorizeImages();
                g->SetColorizeImages(true);
                g->SetColor(kHighlight);
                g->DrawImage(mForeground.get(), 0, 0);
                g->SetColorizeImages(colorize);
            }
        }
        if (!mLabel.empty()) {
            const Kit::Point at = LabelPosition();
            DrawLabel(g, at.mX, at.mY, GetColor(COLOR_LABEL));
        }
    }
    // Drawn last in both states, so the burst lies over the button.
    if (mActivateParticles) mActivateParticles->draw(g);
}
