#include "effects/effector_stepping.h"
#include "base/logic_tick.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace graphic {

namespace {

[[nodiscard]] bool isDone(const Effector& effector) {
    return effector.mTimeRange.mForever || effector.isFinished();
}

// The step that takes the effector's time to the end of its window: elapsed + step must not
// round below the end (a few ulps more at most); 0 when the end is behind it or not a number.
[[nodiscard]] float stepToEnd(const Effector& effector) {
    const float end = effector.mTimeRange.mEnd;
    const float elapsed = effector.mElapsed;
    if (!(end > elapsed)) return 0;
    float step = end - elapsed;
    for (int i = 0; i < 8 && elapsed + step < end; ++i)
        step = std::nextafter(step, INFINITY);
    return step;
}

} // namespace

void stepEffectorsToEnd(Graphic& graphic, int maxSteps) {
    for (int i = 0; i < maxSteps && !graphic.effectorsFinished(); ++i)
        graphic.updateEffectors(Kit::kTickSeconds);
    if (graphic.effectorsFinished()) return;

    // Held by handles of their own: an effector's step may change the graphic's list.
    std::vector<EffectorPtr> late;
    for (const EffectorPtr& effector : graphic.mEffectors)
        if (!isDone(*effector)) late.push_back(effector);
    for (const EffectorPtr& effector : late) {
        if (std::find(graphic.mEffectors.begin(), graphic.mEffectors.end(), effector) ==
            graphic.mEffectors.end())
            continue;
        effector->update(stepToEnd(*effector));
        // Finished, it leaves the list as an update pass would drop it; unfinished, it is
        // dropped all the same.
        graphic.removeEffector(effector);
    }
}

bool jumpEffectorToEnd(Effector& effector) {
    if (!effector.isFinished()) effector.update(stepToEnd(effector));
    return effector.isFinished();
}

bool stepEffectorToEnd(Effector& effector, int maxSteps) {
    for (int i = 0; i < maxSteps && !effector.isFinished(); ++i)
        effector.update(Kit::kTickSeconds);
    if (!effector.isFinished()) effector.update(stepToEnd(effector));
    return effector.isFinished();
}

} // namespace graphic
