/*
 * Derives the whole spotlight from one clock, mElapsed. Setting a spot stores the old and new
 * rectangles and zeroes the clock, Update advances it, and Draw works out the rectangle afresh
 * through currentSpot and spotImageRect, so no animated rectangle is stored. The outline runs
 * beside this: Update restarts it for a new spot and clears mParticlesPlaced, and Draw places it
 * once the move is over. The image loaded in load supplies both the shade colour and the factors
 * that fit the picture to the spot.
 */
#include "story/tutorial/tooltip_shadow_widget.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/tooltiped_object.h"
#include "game/app_images.h"
#include "game/geometry_utils.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Image size over the size that must cover the spot; 1 for a real size that is not positive.
float spotFactor(int imageSide, float realSide) {
    // Written as a negated comparison so that NaN also ends here, and the division below never
    // sees zero.
    if (!(realSide > 0.0f)) return 1.0f;
    return static_cast<float>(imageSide) / realSide;
}

} // namespace

// Both rectangles start as the whole screen, so the first setSpot closes in from the edges even
// without setSpotFromScreen.
ToolTipShadowWidget::ToolTipShadowWidget(Kit::Widget* owner) : mOwner(owner) {
    mHasTransparencies = true;
    const Kit::Rect screen(0, 0, boards::screenWidth(), boards::screenHeight());
    mPrevious = screen;
    mTarget = screen;
}

ToolTipShadowWidget::~ToolTipShadowWidget() {
    // The parent must not keep a pointer to a destroyed widget.
    if (mParent != nullptr) mParent->RemoveWidget(this);
}

void ToolTipShadowWidget::load(const XmlNode& spotlight) {
    // With no element the pulse time stays 0, so the spot moves for one second and then rests on
    // its target.
    if (!spotlight.isValid()) {
        mMoveInterval = Kit::TimeInterval(0, 1.0f);
        mParticlePulseScale = 1.0f;
        return;
    }
    mMoveInterval = Kit::TimeInterval(0, spotlight.getFloat("anim_time"));
    mPulseTime = spotlight.getFloat("pulse_time");
    mPulseScale = spotlight.getFloat("pulse_scale");
    mParticlePulseScale = spotlight.getFloat("particle_pulse_scale");
    if (spotlight.hasAttribute("image")) mSpotImage = loadImage(spotlight.getString("image"));
    if (mSpotImage) {
        mShadowColor = readImagePixel(mSpotImage.get(), 0, 0);
        // An image 300 wide with "real_w" 150 gives 2: the picture is drawn twice as wide as the
        // spot, so that its middle 150 pixels cover it.
        mSpotScaleX = spotFactor(mSpotImage->GetWidth(), spotlight.getFloat("real_w"));
        mSpotScaleY = spotFactor(mSpotImage->GetHeight(), spotlight.getFloat("real_h"));
    }
    if (const XmlNode particles = spotlight.child("particles_highlight"); particles.isValid())
        mOutline.load(particles);
    if (const XmlNode click = spotlight.child("click_anywhere"); click.isValid()) {
        if (click.hasAttribute("image")) mClickAnywhere = loadImage(click.getString("image"));
        mClickAnywhereX = click.getInt("x");
        mClickAnywhereY = click.getInt("y");
    }
}

void ToolTipShadowWidget::setSpot(int x, int y, int w, int h) {
    // The move starts from the last target, even if that one had not been reached yet.
    mPrevious = mTarget;
    mTarget = Kit::Rect(x, y, w, h);
    mElapsed = 0;
}

void ToolTipShadowWidget::setSpotFromScreen(int x, int y, int w, int h) {
    setSpot(x, y, w, h);
    // Must follow setSpot, which overwrites mPrevious with the old target.
    mPrevious = Kit::Rect(0, 0, boards::screenWidth(), boards::screenHeight());
}

Kit::Rect ToolTipShadowWidget::currentSpot() const {
    const double t = mMoveInterval.progress(mElapsed);
    // p < 1 exactly while t < 1; tested on t, since cos(π/2) is not exactly 0 in floating point
    // and p would never reach 1.
    if (t < 1.0) {
        // Slow start, fast end: halfway through, p is 1 − cos(45°), about 0.29, so an edge going
        // from 0 to 100 stands at 29.
        const double p = 1.0 - std::cos(t * kPi / 2.0);
        const auto mix = [p](int from, int to) {
            // The subtraction is done in double because the difference of two ints can overflow.
            return static_cast<int>(from + (static_cast<double>(to) - from) * p);
        };
        return Kit::Rect(mix(mPrevious.mX, mTarget.mX), mix(mPrevious.mY, mTarget.mY),
                         mix(mPrevious.mWidth, mTarget.mWidth), mix(mPrevious.mHeight, mTarget.mHeight));
    }
    // Without a positive pulse time the division below has no meaning: no pulse.
    if (!(mPulseTime > 0.0f)) return mTarget;
    // Time since the move ended; k counts half-periods and f is the part of the current one. With
    // pulse time 0.5, scale 1.2 and d = 0.6: k = 1, f = 0.2, rising = 0.8, so s = 1.16. At d = 0 s
    // is 1, so the pulse takes over without a jump.
    const double d = static_cast<double>(mElapsed) - mMoveInterval.mEnd;
    const double k = std::floor(d / mPulseTime);
    const double f = (d - k * mPulseTime) / mPulseTime;
    const double rising = std::fmod(k, 2.0) == 0.0 ? f : 1.0 - f;
    const float s = static_cast<float>((static_cast<double>(mPulseScale) - 1.0) * rising + 1.0);
    return scaleRectAboutCenter(mTarget, s, s);
}

Kit::Rect ToolTipShadowWidget::spotImageRect() const {
    return scaleRectAboutCenter(currentSpot(), mSpotScaleX, mSpotScaleY);
}

void ToolTipShadowWidget::Update() {
    Kit::Widget::Update();
    // Tested before the tick is added, so it holds on the first update after a new spot and no
    // longer on the next.
    if (mElapsed <= 0.0001f) {
        // A new spot: the frame of sparks starts again and is placed once the move ends.
        if (mOutline.particles) mOutline.particles->restart();
        mParticlesPlaced = false;
    }
    mElapsed += Kit::kTickSeconds;
    mOutline.update(Kit::kTickSeconds);
}

void ToolTipShadowWidget::Draw(Kit::Graphics* g) {
    const int sw = boards::screenWidth();
    const int sh = boards::screenHeight();
    const Kit::Rect r = spotImageRect();
    // 64-bit edges: a spot from data may lie anywhere in the int range.
    const long long right = static_cast<long long>(r.mX) + r.mWidth;
    const long long bottom = static_cast<long long>(r.mY) + r.mHeight;
    const auto clampInt = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    };
    g->SetColor(mShadowColor);
    // The side bands span just the spot's height, so no corner is painted twice, which would show
    // with a translucent colour. For a 1024×768 screen and a spot image at (100, 200) sized
    // 300×150, the bands are 200 high, 418 high, 100 wide and 624 wide.
    g->FillRect(0, 0, sw, r.mY);
    g->FillRect(0, clampInt(bottom), sw, clampInt(sh - bottom));
    g->FillRect(0, r.mY, r.mX, r.mHeight);
    g->FillRect(clampInt(right), r.mY, clampInt(sw - right), r.mHeight);
    if (mSpotImage)
        g->DrawImage(mSpotImage.get(), r, Kit::Rect(0, 0, mSpotImage->GetWidth(), mSpotImage->GetHeight()));
    if (mElapsed >= animTime()) {
        if (!mParticlesPlaced) {
            // The frame is sized from the peak of the pulse and does not follow it: scales 1.1 and
            // 1.2 put it at 1.32 times the spot.
            const float scale = mParticlePulseScale * mPulseScale;
            mOutline.place(scaleRectAboutCenter(currentSpot(), scale, scale));
            mParticlesPlaced = true;
        }
        mOutline.draw(g);
    }
    if (mShowClickAnywhere && mClickAnywhere)
        g->DrawImage(mClickAnywhere.get(), mClickAnywhereX, mClickAnywhereY);
}

void ToolTipShadowWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    if (mOwner != nullptr) mOwner->MouseDown(x, y, buttonIndex, clickCount);
}

bool ToolTipShadowWidget::IsPointVisible(int x, int y) {
    // The conversion below needs a common parent; without one the shade claims the point itself.
    if (mOwner == nullptr || mOwner->mParent != mParent) return true;
    // Through the parent's coordinates into the owner's: with the shade at (0, 0) and the owner at
    // (50, 20), point (60, 30) becomes (10, 10).
    return mOwner->IsPointVisible(x + mX - mOwner->mX, y + mY - mOwner->mY);
}
