#pragma once

// graphic::MegaScaleEffector: the pulse of the dialog's magic window. A scale effector that
// never ends and swings between its two scales: its position t runs up to the half period,
// is reflected there and runs back down to 0, where it turns again; the scale is
// lerp(min, max, t / half period) on every update.

#include "effects/effectors.h"
#include "effects/graphic.h"

namespace graphic {

class MegaScaleEffector : public ScaleEffector {
public:
    // Scales and the half period in seconds.
    MegaScaleEffector(float minScale, float maxScale, float halfPeriod)
        : ScaleEffector(0, 0, true, minScale, maxScale), mHalfPeriod(halfPeriod) {}

    void update(float dt) override {
        mElapsed += dt;
        mT += mRising ? dt : -dt;
        if (mT > mHalfPeriod) {
            mT = mHalfPeriod - (mT - mHalfPeriod);
            mRising = false;
        }
        if (mT < 0) {
            mT = -mT;
            mRising = true;
        }
        apply();
    }
    void apply() override {
        // Without a half period (a magic window without "time") the scale rests at the min scale.
        const float p = mHalfPeriod > 0 ? mT / mHalfPeriod : 0.0f;
        if (mTarget != nullptr) mTarget->setScale(lerp(mScale.mStart, mScale.mEnd, p));
    }
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new MegaScaleEffector(*this)); }

    float mHalfPeriod;
    float mT = 0;
    bool mRising = true;
};

} // namespace graphic
