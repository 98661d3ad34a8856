/*
 * Shows one pet's happiness bar and lets its ideas rise as text bubbles, one wrapped line per
 * bubble. init builds the bar and loads the spline and must come before the rest; showIdea then
 * fills the queue, and each update moves lines from the queue into bubbles, ages the bubbles and
 * drops the finished ones. Bar and ideas are independent: hiding the bar does not stop the
 * bubbles. When the last bubble ends with nothing waiting, the pet data is told that the idea is
 * over.
 */
#include "pet/pet_state_layer.h"

#include "boards/board_app.h"
#include "boards/small_hint_shower.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/text_graphics.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <cstdio>
#include <utility>

namespace TamagotchiStuff {

namespace {

// Without an application or its text table the id itself is shown as the text.
std::string ideaText(const std::string& id) {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->texts) return id;
    return app->texts->getText(id);
}

Kit::Font* ideaWrapFont() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->getFont("tama_pet_idea") : nullptr;
}

} // namespace

PetStateLayer::PetStateLayer() = default;
PetStateLayer::~PetStateLayer() = default;

void PetStateLayer::init(const PetStateParams& params) {
    mParams = params;
    mPet = params.pet;
    mRecord = params.record;
    setPosition(static_cast<float>(params.status.mX), static_cast<float>(params.status.mY));
    mStatusRect = params.status;

    mBar = new graphic::ProgressGraphic();
    int width = params.happiness.mWidth;
    int height = params.happiness.mHeight;
    if (params.backImage != nullptr) {
        // Set in the layer's own copy; the caller's params stay as they were.
        mParams.images = true;
        width = params.backImage->GetWidth();
        height = params.backImage->GetHeight();
    }
    mBar->init(params.backImage, params.frontImage, graphic::ProgressGraphic::HORIZONTAL, width, height);
    mBar->mBackColor = params.backColor;
    mBar->mFrontColor = params.frontColor;
    mBar->setLeftTop(static_cast<float>(params.happiness.mX), static_cast<float>(params.happiness.mY));
    mBar->setAlpha(0);
    mShown = false;
    if (TgData::instance().mLevelMode == PetMode::kPetScreen && mPet != nullptr && mPet->mFreed) {
        mBar->setAlpha(255);
        mShown = true;
    }

    // Without a pet the name is empty and the path becomes "./splines/tama/idea_.xml".
    const std::string name = mPet != nullptr ? mPet->mName : std::string();
    mIdeaSpline = im::NaturalCubicSpline("./splines/tama/idea_" + name + ".xml");
}

bool PetStateLayer::update(float dt) {
    if (mPet == nullptr) return Layer::update(dt);
    if (mBar) {
        // The floats are compared exactly, so the fade waits until the shown value has become
        // equal to the target. The flag is cleared first, which makes the fade start once and not
        // on every frame. mShown stays set: the bar is still drawn, at an alpha that falls to 0.
        if (mAutoHide && mPet->mShownHappiness == mPet->mTargetHappiness) {
            mAutoHide = false;
            fade(false, mAutoHideTime);
        }
        mBar->mValue = mPet->mShownHappiness;
        mBar->update(dt);
    }
    updateIdeas(dt);
    return Layer::update(dt);
}

void PetStateLayer::draw(Kit::Graphics* g) {
    if (mShown && mBar) mBar->draw(g);
    for (const graphic::GraphicPtr& bubble : mIdeaBubbles) {
        const Kit::Rect box = bubble->getScreenRect();
        // The band's own alpha is scaled by the bubble's: at bubble alpha 128 it is 170 * 128 /
        // 255 = 85.
        const int alpha = kIdeaBandColor.mAlpha * bubble->drawColor().mAlpha / 255;
        if (alpha > 0 && box.mWidth > 0 && box.mHeight > 0) {
            // The state is restored before the bubble is drawn, so the band colour does not carry
            // over to the text.
            g->PushState();
            g->SetColor(Kit::Color(kIdeaBandColor.mRed, kIdeaBandColor.mGreen, kIdeaBandColor.mBlue, alpha));
            g->FillRect(box.mX - kIdeaBandPadX, box.mY - kIdeaBandPadY, box.mWidth + 2 * kIdeaBandPadX,
                        box.mHeight + 2 * kIdeaBandPadY);
            g->PopState();
        }
        bubble->draw(g);
    }
}

void PetStateLayer::fade(bool show, float time) {
    if (!mBar) return;
    // Starting from the bar's present alpha avoids a jump when a fade is reversed halfway.
    // setEffector also discards a blink still running.
    mBar->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
        0, time, false, static_cast<float>(mBar->mColor.mAlpha), show ? 255.0f : 0.0f)));
}

void PetStateLayer::blink(float start, float duration) {
    if (!mBar) return;
    // blink(0, 1) shrinks from 0 to 0.5 s and grows back from 0.5 to 1 s. The steps are added, so
    // a fade in progress continues beside them.
    const float middle = start + duration / 2;
    mBar->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(start, middle, false, 1.0f, 0.8f)));
    mBar->addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(middle, start + duration, false, 0.8f, 1.0f)));
}

Vec2f PetStateLayer::heartsTarget() const {
    if (!mBar) return getPosition();
    // centre − 0.4 × scaled width: a tenth of the bar in from its left end.
    return Vec2f(mBar->mCenter.x + mBar->mOffset.x -
                     0.4f * static_cast<float>(mBar->getWidth()) * mBar->mXScale,
                 mBar->mCenter.y + mBar->mOffset.y);
}

void PetStateLayer::showIdea() {
    if (mPet == nullptr || mPet->idea() == nullptr) return;
    const TgIdea idea = *mPet->idea();
    // Only the waiting queue is compared. Once the last line of an idea has left the queue, the
    // same idea can be queued again while its bubbles are still rising.
    if (!mIdeaQueue.empty() && mIdeaQueue.back().textId == idea.textId) return;
    mIdeaQueue.clear();
    // A full timer makes the next update start the first line at once; the half value set below
    // delays it by 1 s at the default interval of 2 s.
    mIdeaTimer = mIdeaInterval;
    if (!mIdeaBubbles.empty() && idea.font != nullptr) {
        // A bubble that has only just left the spline's start: the next one waits half the
        // interval, so the two do not overlap.
        const Vec2f at = mIdeaBubbles.back()->getAbsoluteCenter();
        const int point = mIdeaSpline.findPoint(static_cast<int>(at.x), static_cast<int>(at.y));
        if (point >= 0 && mIdeaSpline.lengthOfSegments(point) < static_cast<float>(idea.font->GetHeight()))
            mIdeaTimer = mIdeaInterval * 0.5f;
    }
    IdeaRecord record;
    record.textId = idea.textId;
    record.color = idea.color;
    record.font = idea.font;
    // Lines are measured in the wrap font but drawn in the idea's own font, so the drawn width can
    // differ from kIdeaWrapWidth.
    record.lines = wrapTextLines(mWrapFont != nullptr ? mWrapFont : ideaWrapFont(), ideaText(idea.textId),
                                 kIdeaWrapWidth);
    mIdeaQueue.push_back(std::move(record));
}

void PetStateLayer::clearIdeas() {
    mIdeaQueue.clear();
    mIdeaBubbles.clear();
}

void PetStateLayer::updateIdeas(float dt) {
    if (!mIdeaQueue.empty()) {
        // The timer runs only while a line waits, and restarts from 0 without carrying over the
        // excess, so bubbles start at least one interval apart.
        mIdeaTimer += dt;
        if (mIdeaTimer >= mIdeaInterval) {
            mIdeaTimer = 0;
            startBubble();
        }
    }
    // Leaving here when no bubble exists is what keeps the message below to a single sending as
    // the last bubble ends, instead of one per frame.
    if (mIdeaBubbles.empty()) return;
    for (std::size_t i = 0; i < mIdeaBubbles.size();) {
        // This copy shares ownership, so the bubble outlives its removal from the vector. The
        // index stays put after an erase because the next bubble has moved into its place.
        graphic::GraphicPtr bubble = mIdeaBubbles[i];
        bubble->update(dt);
        if (bubble->effectorsFinished())
            mIdeaBubbles.erase(mIdeaBubbles.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (mIdeaQueue.empty() && mIdeaBubbles.empty() && mPet != nullptr) {
        TamaMsg done(mPet->mName, kMsgClearIdea, 0);
        TgData::instance().onMessage(done);
    }
}

// Takes one line off the front idea per call. An idea of three lines starts bubbles at about 0, 2
// and 4 s, and the last one ends near 11 s. An idea with no lines still starts one empty bubble,
// so the finishing message follows in that case too.
void PetStateLayer::startBubble() {
    if (mIdeaQueue.empty()) return;
    IdeaRecord& record = mIdeaQueue.front();
    graphic::GraphicPtr bubble(new graphic::ScaledImageText(record.font));
    bubble->setColor(record.color);
    if (!record.lines.empty()) {
        bubble->setText(record.lines.front());
        record.lines.erase(record.lines.begin());
    }
    const Vec2f from = getPosition();
    bubble->setCenter(from.x, from.y);
    bubble->setAlpha(0);
    // Erasing the record leaves the reference dangling, so nothing below may read it.
    if (record.lines.empty()) mIdeaQueue.erase(mIdeaQueue.begin());

    // A spline of fewer than two points has no path: the bubble rises where the layer stands.
    if (mIdeaSpline.getPoints().size() >= 2)
        bubble->addEffector(graphic::EffectorPtr(
            new graphic::MoveAlongSplineEffector(0, kBubbleLife, false, {}, mIdeaSpline, 0, -1)));
    // The effectors below end no later than kBubbleLife, which is how updateIdeas sees the bubble
    // as finished and removes it.
    bubble->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0, kBubbleLife, false, 1.0f, 0.7f)));
    bubble->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, kBubbleFadeIn, false, 0, 255)));
    bubble->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(kBubbleFadeOutStart, kBubbleLife, false, 255, 0)));
    mIdeaBubbles.push_back(std::move(bubble));
}

} // namespace TamagotchiStuff
