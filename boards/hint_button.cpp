/*
 * Runs a hint button that recharges over time and shows how far it has got, as a filling bar or as
 * a cell of a sprite sheet. UpdateF feeds the recharge timer, onProgress turns the recharged share
 * into a bar value or a cell, and onRecharged ends the animation. Draw then picks the picture from
 * the progress kind and the ready flag.
 */
#include "boards/hint_button.h"

#include "base/logic_tick.h"
#include "game/app_images.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>

HintButton::HintButton() : TbButton(0, nullptr), BaseRechargingButton(this) {}

void HintButton::loadFromXml(const XmlNode& node, Kit::ButtonListener* listener) {
    mButtonListener = listener;
    mHintType = node.getString("hint_type");
    TbButton::loadFromXml(node);
    if (XmlNode line = node.child("LineProgress"); line.isValid()) {
        mProgressKind = kLineProgress;
        mBarBackground = loadImage(line.child("Bg").getString("img"));
        mBarLine = loadImage(line.child("Line").getString("img"));
        mBarText = loadImage(line.child("Text").getString("img"));
        mBar.reset(new graphic::ProgressGraphic());
        mBar->init(mBarBackground.get(), mBarLine.get(), graphic::ProgressGraphic::HORIZONTAL,
                   mBarBackground ? mBarBackground->GetWidth() : 0,
                   mBarBackground ? mBarBackground->GetHeight() : 0);
        mBar->setLeftTop(0, 0);
    } else if (XmlNode animated = node.child("AnimatedProgress"); animated.isValid()) {
        mProgressKind = kAnimatedProgress;
        int columns = 1;
        int rows = 1;
        loadSpriteSheet(animated, mProgressSheet, columns, rows);
    }
    // The time comes after the progress graphics because the reset looks at the time, the progress
    // kind, the bar and the sheet.
    mRechargeTime = node.getFloat("time");
    resetRecharge();
}

void HintButton::UpdateF(float fraction) {
    // The fraction counts logic ticks, so it is turned into seconds for the recharge timer.
    updateRecharge(fraction * Kit::kTickSeconds);
}

void HintButton::setButtonDisabled(bool disabled) {
    Kit::Widget::SetDisabled(disabled);
}

void HintButton::resetRecharge() {
    BaseRechargingButton::resetRecharge();
    if (mRechargeTime > 0) {
        if (mProgressKind == kLineProgress) {
            if (mBar) mBar->mValue = 0;
        } else {
            // The sheet itself stays in mProgressSheet. onRecharged drops only this second
            // reference, so each reset can start the animation again.
            mProgressAnimation = mProgressSheet;
            mProgressFrame = 0;
        }
    } else if (mProgressKind == kAnimatedProgress) {
        mProgressAnimation.reset();
    }
}

void HintButton::onProgress() {
    const float share = progressFraction();
    if (mProgressKind == kAnimatedProgress) {
        if (!mProgressAnimation) return;
        const int cells = mProgressAnimation->mNumCols * mProgressAnimation->mNumRows;
        // A sheet without cells shows none; the share may pass 1 (elapsed set beyond the
        // time) or be negative, so the cell is held to the sheet.
        if (cells < 1) {
            mProgressFrame = -1;
            return;
        }
        // With 12 cells a share of 0.5 gives trunc(5.5), cell 5. The last cell, 11, appears only
        // once the share reaches 1.
        const float cell = std::trunc(share * static_cast<float>(cells - 1));
        // The clamp comes before the cast because converting an out-of-range float to int is
        // undefined. Clamping does not remove NaN, so that is tested separately and shows cell 0.
        mProgressFrame =
            std::isnan(cell) ? 0 : static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(cells - 1)));
    } else if (mBar) {
        mBar->mValue = share;
    }
}

void HintButton::onRecharged() {
    BaseRechargingButton::onRecharged();
    mProgressAnimation.reset();
}

void HintButton::Draw(Kit::Graphics* g) {
    const bool wasDown = mIsDown;
    const bool wasOver = mIsOver;
    if (mProgressKind == kAnimatedProgress) {
        // A ready button is drawn as if the mouse were over it. The flag is changed for this
        // drawing only and put back at the end, so input handling does not see it.
        if (mReady) mIsOver = true;
        Kit::ButtonWidget::Draw(g);
        if (mProgressAnimation && mProgressFrame >= 0)
            g->DrawImageCel(mProgressAnimation.get(), mProgressFrame);
    } else if (!mReady) {
        if (mBar) mBar->draw(g);
        if (mBarText) g->DrawImage(mBarText.get(), 0, 0);
    } else {
        Kit::ButtonWidget::Draw(g);
    }
    mIsDown = wasDown;
    mIsOver = wasOver;
}
