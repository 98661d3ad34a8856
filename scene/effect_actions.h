#pragma once

// The actions that start and stop level effects, drive a layer's frame animation and hide or
// show the mouse cursor: "starteffect", "stopeffects", "animation" and "cursorchange".

#include "scene/action.h"
#include "scene/effect.h"
#include "scene/layer_actions.h"

#include <cstdint>
#include <string>

namespace ispy {

class Layer;

// Holds its own effects and starts them on its target.
class StartEffectAction : public Action {
public:
    // The common attributes; then the effects of the element ("effect" and `Effect`
    // children), owned by the target as found now (none when it is not there yet) and placed
    // with the owner level's offset.
    void load(XmlNode node) override;
    // With the target found again now: each effect in order gets it as owner and starts. Then
    // the base execution (also without a target).
    void execute() override;
    // Every effect stops; then the base reset.
    void reset() override;

    EffectList Effects;
};

// Stops the effects of a layer.
class StopEffectsAction : public Action {
public:
    void load(XmlNode node) override;
    // The layer is the owner level's layer of the expanded "target_layer", or, without it,
    // the target's current layer (no target: only the base execution). With "effects" the
    // layer's effects registered under those ids are terminated (Layer::stopEffectsById),
    // otherwise all of them stop (Layer::stopEffects): finish runs the graphic's effectors to
    // their end, else the graphic keeps the state reached. Then the base execution.
    void execute() override;
    // "StopEffects: <object> (<layer>)" for the target's layer, "StopEffects: layer <layer>"
    // for "target_layer", and "StopEffects: failed (no object or layer" (so written) when
    // there is no layer.
    [[nodiscard]] std::string describe() const override;

    bool mFinish = false;
    std::string mTargetLayer;
    std::string mEffects;

private:
    // The layer and, when it comes from the target, the target.
    [[nodiscard]] Layer* findLayer(Object*& object) const;
};

// Plays, stops and reconfigures the frame animation of a layer's graphic. Only the attributes
// present on the element take part.
class AnimationAction : public Action {
public:
    // Bits of mGiven and mValues.
    enum Attribute : std::uint32_t {
        kPlay = 1,
        kLoop = 2,
        kRev = 4,
        kPingPong = 8,
        kFrame = 16,
        kRange = 32,
        kSequence = 64,
        kFps = 128,
    };
    // Any of these stops the animation, reconfigures it and rewinds it.
    static constexpr std::uint32_t kReconfigure = kRange | kSequence | kRev | kPingPong | kFrame;

    void load(XmlNode node) override;
    // The layer: the owner level's layer of the expanded "layer", else the target's current
    // layer. Its graphic must be an animation, else only the base execution runs.
    // With any of "range", "sequence", "rev", "pp" or "frame": the animation stops; "range"
    // (else "sequence") becomes its play sequence; "loop", "rev" and "pp" set their flags;
    // "fps" its rate; it rewinds to its start (its end in reverse), and then "frame" is set,
    // so the frame named survives the rewind. Otherwise only "loop" and "fps" apply.
    // Then "play" plays on from where it stands or stops; without "play" an animation that
    // was stopped for the reconfiguration plays again. Then the base execution.
    void execute() override;

    std::uint32_t mGiven = 0;
    std::uint32_t mValues = 0;
    std::string mLayer;
    int mFrame = 0;
    float mFps = 0.0f;
    int mRangeFirst = 0;
    int mRangeLast = 0;
    std::string mSequence;

private:
    [[nodiscard]] bool given(Attribute attribute) const { return (mGiven & attribute) != 0; }
    [[nodiscard]] bool value(Attribute attribute) const { return (mValues & attribute) != 0; }
};

// Hides and shows the mouse cursor through the application's cursor set ("cursorId" and
// "cursorName" are read by nothing and not kept).
class CursorChangeAction : public Action {
public:
    void load(XmlNode node) override;
    // The base execution first. show "1" releases the cursor set's lock (the cursor current
    // when it was taken comes back); "0" takes it when it is free (cursor 11, no cursor, is
    // shown; a second hide changes nothing); "toggle" does whichever applies. After any of
    // these the application's current widget gets a mouse move to the last mouse position,
    // so it picks its cursor again. Nothing without the game's application or its cursor set.
    void execute() override;

    TriState mShow = TriState::Unchanged;
};

} // namespace ispy
