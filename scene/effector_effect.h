#pragma once

// ispy::EffectorEffect: a level effect that does its work through one effector attached to
// the graphic of its target layer. The graphic advances the effector every frame; the effect
// only arms it, re-arms it on every start (with end points recomputed by prepare) and takes
// it away when stopped. Every load ends with the effector made and inactive, so a loaded
// effect does nothing until it is started.

#include "scene/effect.h"
#include "scene/layer.h"

#include "effects/effector_stepping.h"
#include "effects/graphic.h"

#include <boost/intrusive_ptr.hpp>

namespace quendal::ser {
struct Access;
}

namespace ispy {

template <class E> class EffectorEffect : public Effect {
public:
    using EffectorType = E;
    using EffectorHandle = boost::intrusive_ptr<E>;

    // The effector's update, when there is one.
    void update(float dt) override {
        if (mEffector) mEffector->update(dt);
    }
    // No effector, or the effector has finished.
    [[nodiscard]] bool isFinished() override { return !mEffector || mEffector->isFinished(); }

    // A running effector is not restarted, and without a target layer nothing happens.
    // Otherwise the effector starts again from time 0 (its started mark cleared, so a stopped
    // effector runs its onStart again), prepare recomputes its end points, and it is attached
    // afresh to the target graphic, which runs its first step at once. Only when that step
    // began the window (it starts at 0 and has not ended) does the common start run: a later
    // window plays no start sound and registers under no effect id.
    void start() override {
        if (!mEffector || mEffector->mActive) return;
        graphic::Graphic* target = targetGraphic();
        if (target == nullptr) return;
        mEffector->mElapsed = 0;
        mEffector->mActive = true;
        mEffector->mStarted = false;
        prepare();
        const graphic::EffectorPtr handle(mEffector);
        target->removeEffector(handle);
        target->addEffector(handle);
        if (mEffector->mStarted) Effect::start();
    }

    // Detached from the target graphic (when there is a target layer) and inactive where it
    // stands.
    void stop() override {
        if (!mEffector) return;
        if (graphic::Graphic* target = targetGraphic())
            target->removeEffector(graphic::EffectorPtr(mEffector));
        mEffector->mActive = false;
    }

    // Steps the effector by 0.01 s until it is finished, within the bound of the stepping
    // helper (so an end far away in data cannot hang the game): a running effector applies its
    // end state, an inactive one only advances its clock.
    void finish() override {
        if (mEffector && !mEffector->isFinished()) graphic::stepEffectorToEnd(*mEffector);
    }

    // Without finish the effector is ended where it stands; then finish; then it leaves the
    // given graphic.
    void terminate(bool finish, graphic::Graphic* graphic) override {
        if (!finish && mEffector) {
            mEffector->mElapsed = mEffector->mTimeRange.mEnd;
            mEffector->mActive = false;
        }
        this->finish();
        if (graphic != nullptr && mEffector) graphic->removeEffector(graphic::EffectorPtr(mEffector));
    }

    // Recomputes the effector's end points from the target's present state before each
    // start; nothing here.
    virtual void prepare() {}

    [[nodiscard]] E* getEffector() const { return mEffector.get(); }

protected:
    friend struct quendal::ser::Access;

    // The target layer's graphic, or none.
    [[nodiscard]] graphic::Graphic* targetGraphic() const {
        Layer* layer = getTargetLayer();
        return layer != nullptr ? layer->getGraphic() : nullptr;
    }
    // Holds the new effector, inactive: the last step of every load.
    void setEffector(EffectorHandle effector) {
        mEffector = std::move(effector);
        if (mEffector) mEffector->mActive = false;
    }

    EffectorHandle mEffector;
};

} // namespace ispy
