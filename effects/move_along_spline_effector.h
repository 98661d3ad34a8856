#pragma once

// graphic::MoveAlongSplineEffector: moves its target along a copy of a spline, by arc length.
// Timed (mArcSpeed 0): the window rule with the modifier, s = lerp(mArcStart, mArcEnd, q), the
// spline's exact point at s going to the centre (mMode 1) or the offset (mMode 2), nowhere
// for another mode. Speed-driven (mArcSpeed not 0): mArcCur advances by dt × mArcSpeed and
// the centre takes the whole-pixel point there, whatever the window, modifier and mode; at
// mArcEnd the effector finishes (onFinish, never onStart).

#include "effects/effector.h"
#include "effects/natural_cubic_spline.h"

namespace graphic {

class MoveAlongSplineEffector : public EffectorWithTimeModifier {
public:
    // Below this the effector is timed.
    static constexpr float kMinSpeed = 0.00001f;

    MoveAlongSplineEffector() = default;
    // Timed form. An arc start below 0 becomes 0, an arc end below 0 the spline's length.
    MoveAlongSplineEffector(float start, float end, bool forever, modifiers::ModifierPtr modifier,
                            const im::NaturalCubicSpline& spline, float arcStart, float arcEnd);
    // Speed form (arc length per second), window (0, 0, not forever); arcs as above.
    MoveAlongSplineEffector(const im::NaturalCubicSpline& spline, float arcStart, float arcEnd, float speed,
                            modifiers::ModifierPtr modifier = {});

    // mElapsed += dt, then one step with dt.
    void update(float dt) override;
    // One step with dt 0.
    void process() override;
    // Timed form: the point at lerp(mArcStart, mArcEnd, q).
    void apply() override;
    [[nodiscard]] EffectorPtr clone() const override {
        return EffectorPtr(new MoveAlongSplineEffector(*this));
    }

    im::NaturalCubicSpline mSpline;
    float mArcStart = 0;
    float mArcEnd = 0;
    float mArcCur = 0;
    float mArcSpeed = 0;
    int mMode = 1; // 1 moves the centre, 2 the offset

private:
    void step(float dt);
    void placeAtWholePixel(float arc);
};

} // namespace graphic
