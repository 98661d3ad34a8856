#pragma once

// graphic::Effector: changes one graphic over a window of effector time (fade, move, scale,
// tint ...). Attached to a graphic, advanced by the graphic's update and dropped by it when
// finished. Every effector shares the window rule of process().

#include "base/basic_counted.h"
#include "effects/time_modifiers.h"
#include "game/text_parsing.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class XmlNode;

namespace graphic {

class Graphic;
class Effector;
using EffectorPtr = boost::intrusive_ptr<Effector>;

class Effector : public boost::basic_counted {
public:
    // The time window in seconds of effector time. With mForever the window tests are
    // skipped: the effector applies on every step and never finishes by itself.
    struct Range {
        float mStart = 0;
        float mEnd = 0;
        bool mForever = false;
    };

    Effector() = default;
    explicit Effector(const Range& range) : mTimeRange(range) {}
    Effector(float start, float end, bool forever) : mTimeRange{start, end, forever} {}
    ~Effector() override = default;

    virtual void setTarget(Graphic* target) { mTarget = target; }
    // mElapsed += dt, then process.
    virtual void update(float dt);
    // The window rule: inside the window onStart (once) then apply; at or after the end the
    // end value is applied once more, the effector becomes inactive and onFinish runs. A window
    // passed within one step therefore never calls onStart.
    virtual void process();
    // Writes the effector's value into the target; nothing in the base.
    virtual void apply() {}
    virtual void onStart() {}
    virtual void onFinish() {}
    [[nodiscard]] virtual bool isFinished() const { return !mActive && mTimeRange.mEnd <= mElapsed; }
    [[nodiscard]] virtual bool hasReachedStart() const { return mTimeRange.mStart <= mElapsed; }
    // A copy of every field (target, window, time, state), held once by the returned handle.
    [[nodiscard]] virtual EffectorPtr clone() const { return EffectorPtr(new Effector(*this)); }

    // p = (elapsed − start) / (end − start), 1 for an empty or reversed window; not clamped.
    [[nodiscard]] float linearProgress() const;

    // "start" and "end" (0 when missing); never forever.
    [[nodiscard]] static Range rangeFromXml(const XmlNode& node);

    Graphic* mTarget = nullptr; // not counted
    Range mTimeRange;
    float mElapsed = 0;
    bool mActive = true;
    bool mStarted = false;
};

// An effector whose progress goes through an easing curve (empty: linear).
class EffectorWithTimeModifier : public Effector {
public:
    EffectorWithTimeModifier() = default;
    EffectorWithTimeModifier(float start, float end, bool forever, modifiers::ModifierPtr modifier)
        : Effector(start, end, forever), mModifier(std::move(modifier)) {}
    EffectorWithTimeModifier(const Range& range, modifiers::ModifierPtr modifier)
        : Effector(range), mModifier(std::move(modifier)) {}

    // The modifier handle is shared with the copy, not cloned.
    [[nodiscard]] EffectorPtr clone() const override {
        return EffectorPtr(new EffectorWithTimeModifier(*this));
    }
    // linearProgress, then the modifier's curve when one is set.
    [[nodiscard]] virtual float progress() const;

    modifiers::ModifierPtr mModifier;
};

// name + "_x" and name + "_y" when either is present (a missing one reads 0), else the
// attribute name itself for both: scale="2" gives (2, 2), src_x="10" alone (10, 0).
[[nodiscard]] FloatPair readScalePair(const XmlNode& node, const std::string& name);

} // namespace graphic
