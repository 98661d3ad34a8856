/*
 * Shows the level's goal as wrapped text and cross-fades from one goal to the next. loadFromXml
 * reads the layout and builds the first text; setGoalText does nothing until a current text
 * exists. setGoalText then moves the current text to the fading list and puts a new one in its
 * place. UpdateF advances both sides and drops finished fades, and Draw paints the texts between
 * the tab's two layers.
 */
#include "boards/objectives.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/decor.h"
#include "effects/effectors.h"
#include "effects/text_graphics.h"
#include "game/base_app.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"

#include <algorithm>

Objectives::Objectives() = default;

// makeText hands the texts a raw pointer to the font that mFont owns, so the texts are released
// first.
Objectives::~Objectives() {
    mCurrentText.reset();
    mFadingTexts.clear();
    mFont.reset();
}

graphic::GraphicPtr Objectives::makeText(const std::string& text) const {
    auto* shown = new graphic::ScaledMultilineImageText(mFont.get());
    graphic::GraphicPtr held(shown);
    shown->mWidth = mTextRect.mWidth;
    shown->mRect.mWidth = mTextRect.mWidth;
    shown->setColor(mColor);
    shown->mLineSpacing = mLineSpacing;
    shown->setText(text);
    // The middle of the rectangle: x 100 with width 300 gives 250, y 50 with height 80 gives 90.
    shown->setCenter(static_cast<float>(mTextRect.mX) + static_cast<float>(mTextRect.mWidth) * 0.5f,
                     static_cast<float>(mTextRect.mY) + static_cast<float>(mTextRect.mHeight) * 0.5f);
    return held;
}

void Objectives::loadFromXml(const XmlDocument& document) {
    const XmlNode node = document.child("Objectives");
    Tab::loadFromXml(node);
    if (XmlNode text = node.child("Text"); text.isValid()) {
        mTextRect = readRect(text, "x", "y", "w", "h");
        if (BaseApp* app = boards::gameApp(); app != nullptr)
            mFont = app->createFontCopy(text.getString("font"));
        mColor = readColor(text, "color");
        // The text's surface is as tall as its lines times the spacing: a spacing beyond a
        // screen's height is refused (the font's own spacing is used) before it can ask for
        // gigabytes. Without the attribute the spacing is 0.
        mLineSpacing = text.hasAttribute("lineSpacing")
                           ? text.getIntWithin("lineSpacing", -kMaxLineSpacing, kMaxLineSpacing, -1)
                           : 0;
        // makeText reads the rectangle, font, colour and spacing, so it has to come after they are
        // set.
        mCurrentText = makeText(kPlaceholder);
    }
    if (XmlNode fade = node.child("CrossFadeEffect"); fade.isValid())
        mCrossFadeDuration = fade.getFloat("duration");
}

void Objectives::setGoalText(const std::string& text) {
    if (!mCurrentText) return;
    // A repeated goal leaves a running fade alone instead of starting it over.
    if (mCurrentText->getText() == text) return;
    mCurrentText->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0, mCrossFadeDuration, false, 255, 0)));
    // The list takes its reference before mCurrentText is replaced. Quick changes can leave
    // several old texts fading here at once.
    mFadingTexts.push_back(mCurrentText);
    mCurrentText = makeText(text);
    mCurrentText->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0, mCrossFadeDuration, false, 0, 255)));
}

void Objectives::UpdateF(float fraction) {
    const float seconds = fraction * Kit::kTickSeconds;
    for (const graphic::GraphicPtr& text : mFadingTexts)
        text->updateEffectors(seconds);
    // Runs after the update, so a fade that has just ended is gone before the next Draw.
    std::erase_if(mFadingTexts, [](const graphic::GraphicPtr& text) { return text->effectorsFinished(); });
    if (mCurrentText) mCurrentText->updateEffectors(seconds);
    MarkDirty();
}

void Objectives::Draw(Kit::Graphics* g) {
    InterfaceGraphics tinted(*g);
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    drawLayer(&tinted, "back");
    for (const graphic::GraphicPtr& text : mFadingTexts)
        text->draw(&tinted);
    if (mCurrentText) mCurrentText->draw(&tinted);
    drawLayer(&tinted, "front");
}
