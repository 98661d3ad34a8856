/*
 * Shows a live wish as an icon that fills upward as its time runs. setup picks the icon, update
 * copies the wish's progress into it, and pulse works only after update has seen the time run out.
 */
#include "pet/wish_view.h"

#include "effects/effectors.h"
#include "pet/tg_data.h"
#include "pet/tg_wish.h"
#include "render/graphics/image.h"

#include <algorithm>

namespace TamagotchiStuff {

int wishAlphasBackFront[2] = {0, 0};
float wishPulsingDuration = 0;
float wishPulsingScale = 0;
float wishAppearDur = 0;

WishView::WishView() = default;

WishView::~WishView() {
    // The icon is the one child; the list holds it without a count.
    mChildren.clear();
}

void WishView::setup(TgPetWish* wish) {
    mWish = wish;
    if (wish == nullptr) return;
    const TgWishDesc* desc = TgData::instance().wishDesc(wish->type);
    if (desc == nullptr || !desc->icon) return;
    Kit::Image* image = desc->icon.get();
    mIcon = new graphic::ProgressGraphic();
    // Back and front are the same image; their alphas alone tell the filled part from the rest.
    mIcon->init(image, image, graphic::ProgressGraphic::VERTICAL_UP, image->GetWidth(), image->GetHeight());
    mIcon->mBackAlpha = wishAlphasBackFront[0];
    mIcon->mFrontAlpha = wishAlphasBackFront[1];
    mIcon->setCenter(0, 0);
    mChildren.clear();
    mChildren.push_back(mIcon.get());
}

void WishView::update(float dt) {
    updateEffectors(dt);
    if (mFrozen || mWish == nullptr || !mIcon) return;
    // A duration of 0 counts as full at once; 15 of 60 seconds gives 0.25.
    float p = 1.0f;
    if (mWish->wishDuration > 0) p = std::clamp(mWish->elapsed / mWish->wishDuration, 0.0f, 1.0f);
    mIcon->mValue = p;
    if (p >= 1.0f) mTimeUp = 1;
}

void WishView::pulse() {
    if (mTimeUp != 1) return;
    mPulsed = true;
    // With duration 0.4 and scale 1.2, it grows to 1.2 by 0.2 and is back at 1 by 0.4.
    const float half = wishPulsingDuration / 2;
    addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0, half, false, 1.0f, wishPulsingScale)));
    addEffector(graphic::EffectorPtr(
        new graphic::ScaleEffector(half, wishPulsingDuration, false, wishPulsingScale, 1.0f)));
}

// Also true before a pulse has started; effectors of other kinds are ignored.
bool WishView::isPulseDone() const {
    return std::none_of(mEffectors.begin(), mEffectors.end(), [](const graphic::EffectorPtr& effector) {
        return dynamic_cast<const graphic::ScaleEffector*>(effector.get()) != nullptr;
    });
}

} // namespace TamagotchiStuff
