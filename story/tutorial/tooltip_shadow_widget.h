#pragma once

// ToolTipShadowWidget: the tutorial's spotlight. The screen darkens in the colour of the spot
// image's top-left pixel except for a spot rectangle; the spot moves from its previous to its
// target rectangle on an eased curve over the move interval, then pulses about its centre,
// framed by outline particles and with a "click anywhere" picture over everything. Its
// mouse-downs go to its owner, the tutorial player.

#include "base/color.h"
#include "base/geometry.h"
#include "base/time_interval.h"
#include "effects/outline_particles.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

class XmlNode;

class ToolTipShadowWidget : public Kit::Widget {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    // owner (not owned) receives the mouse-downs.
    explicit ToolTipShadowWidget(Kit::Widget* owner);
    ~ToolTipShadowWidget() override;

    // The "spotlight" element ("anim_time" and "particle_pulse_scale" are 1.0 when the element
    // is missing) and its "particles_highlight" and "click_anywhere" children. A non-positive
    // "real_w" or "real_h" gives a spot factor of 1 on that side.
    void load(const XmlNode& spotlight);

    // previous := target, target := the rectangle, elapsed := 0.
    void setSpot(int x, int y, int w, int h);
    // setSpot, then previous := the whole screen: the spot closes in from the screen's edges.
    void setSpotFromScreen(int x, int y, int w, int h);
    // The spot at the current elapsed time: while the eased move 1 − cos(tπ/2) runs, previous
    // + (target − previous) × p per component, truncated; afterwards the target scaled about
    // its centre by the pulse s = (pulse_scale − 1) × t + 1, where t rises over even
    // half-periods and falls over odd ones. A pulse time of 0 or less does not pulse (s = 1).
    [[nodiscard]] Kit::Rect currentSpot() const;
    // The spot image's rectangle: the current spot scaled about its centre by the image's
    // size over its real size.
    [[nodiscard]] Kit::Rect spotImageRect() const;

    // Restarts the outline once right after a new spot; elapsed and the particles advance by
    // 0.01 s.
    void Update() override;
    // Four bands in the shadow colour around the spot image's rectangle, the spot image
    // stretched into it, the outline (placed once the move has ended) and the click-anywhere
    // picture last.
    void Draw(Kit::Graphics* g) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    // The owner's answer for the same point of their common parent: the shade lets through what
    // its owner lets through.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;

    [[nodiscard]] float animTime() const { return mMoveInterval.mEnd; }

    Kit::Color mShadowColor{0, 0, 0, 0};
    Kit::Rect mPrevious;
    Kit::Rect mTarget;
    Kit::Widget* mOwner = nullptr;
    float mElapsed = 0;
    float mPulseTime = 0;
    float mPulseScale = 1;
    float mParticlePulseScale = 1;
    Kit::TimeInterval mMoveInterval{0, 1};
    ImagePtr mSpotImage;
    float mSpotScaleX = 1;
    float mSpotScaleY = 1;
    ImagePtr mClickAnywhere;
    int mClickAnywhereX = 0;
    int mClickAnywhereY = 0;
    bool mShowClickAnywhere = true;
    bool mParticlesPlaced = false;
    OutlineParticles mOutline;
};
