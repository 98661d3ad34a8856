#pragma once

// TamagotchiStuff::WishView: the icon of one live wish in a pet's tooltip, filled from the
// bottom by the wish's elapsed share of its duration. Once full it may pulse (two scale steps
// out to wishPulsingScale and back over wishPulsingDuration).
//
// The wish-view settings are process-wide: the laboratory's view file sets them, and the last
// file read wins.

#include "effects/image_graphics.h"
#include "effects/progress_graphic.h"

#include <boost/intrusive_ptr.hpp>

namespace TamagotchiStuff {

struct TgPetWish;

// Alpha of the icon's back and front image.
extern int wishAlphasBackFront[2];
extern float wishPulsingDuration;
extern float wishPulsingScale;
extern float wishAppearDur;

class WishView : public graphic::MetaGraphic {
public:
    WishView();
    ~WishView() override;

    // The wish type's icon (from the pet data's wish descriptions) as both images of a bar
    // filling upward, centred on the view; nothing but the wish without a description.
    void setup(TgPetWish* wish);
    // The view's own effectors, then (unless frozen) the fill: elapsed / duration in 0..1,
    // and timeUp once it is 1. A duration of 0 or less counts as full: such a wish has
    // expired at once.
    void update(float dt) override;
    // Only once timeUp: the two scale steps of a pulse.
    void pulse();
    // No scale effector left on the view.
    [[nodiscard]] bool isPulseDone() const;

    // Not owned; cleared by the owner when the wish goes.
    TgPetWish* mWish = nullptr;
    boost::intrusive_ptr<graphic::ProgressGraphic> mIcon;
    bool mFrozen = false;
    int mTimeUp = 0;
    bool mPulsed = false;
};

} // namespace TamagotchiStuff
