#pragma once

// graphic::ParticleEffector: starts or stops the particles of a graphic::ParticleGraphic when
// its window starts and when it finishes. Any other target is left alone (the effector still
// runs and finishes normally).

#include "effects/effector.h"

#include <string>

namespace graphic {

class ParticleEffector : public Effector {
public:
    // What the effector does to the target's particles: restart them (live particles removed,
    // emitting again, elapsed 0), stop emitting (live particles run out), or nothing.
    enum Action { kStart = 0, kStop = 1, kNothing = 2 };

    ParticleEffector() = default;
    // The actions as written in data (actionFromText).
    ParticleEffector(float start, float end, bool forever, const std::string& startAction,
                     const std::string& endAction)
        : Effector(start, end, forever), mStart(actionFromText(startAction)),
          mEnd(actionFromText(endAction)) {}

    // "start" gives kStart, "stop" kStop, any other text kNothing.
    [[nodiscard]] static int actionFromText(const std::string& text);

    void onStart() override { applyAction(mStart); }
    void onFinish() override { applyAction(mEnd); }
    [[nodiscard]] EffectorPtr clone() const override { return EffectorPtr(new ParticleEffector(*this)); }

    int mStart = kNothing; // at the window's start
    int mEnd = kNothing;   // when it finishes

private:
    void applyAction(int action);
};

} // namespace graphic
