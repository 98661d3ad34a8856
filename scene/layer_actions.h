#pragma once

// The actions that change what a scene shows and what the player can click: "layerstate"
// (fade a layer in or out, make it transparent to clicks), "objectstate" (an object's active
// flag and visibility), "switchlayer" (an object's next look, or another object in its
// place), "removelayer", "zorder" (the drawing order), "cloneobject" (an object copied from a
// section of another file) and "ignore" (an object ignores clicks for a while).
//
// Fades are ispy::LayerFadeEffector on the layer's graphic, so the layer takes no clicks
// while it fades and ends with the visibility asked for.

#include "scene/action.h"

#include <string>

namespace ispy {

class Layer;

// Tri-state attributes ("active", "visible", "transparent"): "1", "0", "toggle"; a missing
// attribute or any other text leaves the state unchanged. The values are the numbers the
// developer descriptions print.
enum class TriState : int { On = 0, Off = 1, Toggle = 2, Unchanged = 3 };

[[nodiscard]] TriState parseTriState(const char* text);
// On sets, Off clears, Toggle inverts; Unchanged leaves the flag alone.
void applyTriState(TriState state, bool& flag);

// Fades a layer over [start, end] seconds to visible or hidden. With replace the fade takes
// the place of every effector the graphic had, otherwise it joins them. A layer without a
// graphic has nothing to fade: it takes the visibility at once.
void fadeLayer(Layer& layer, float start, float end, bool visible, bool replace);

// Fades and click transparency of a layer of the owner's level; "target" is not used.
class LayerStateAction : public Action {
public:
    void load(XmlNode node) override;
    // The layer of the (expanded) name in the owner's level, when there is one: visible "1"
    // adds a fade in over [delay, delay + fade_time] to its graphic (running effectors stay),
    // "0" a fade out; then "transparent" acts on its Transparent flag. Then the base
    // execution.
    void execute() override;
    // "LayerState: <layer> (<detail>)", the layer being "failed: no layer" when it is not
    // found; the detail is "v=1 (delay, fade_time), " or "v=0 (...), " for a visible "1" or
    // "0", then "tr=<code>" when "transparent" was given.
    [[nodiscard]] std::string describe() const override;

    std::string mLayer;
    TriState mVisible = TriState::Unchanged;
    float mFadeTime = 1.0f;
    float mDelay = 0.0f;
    TriState mTransparent = TriState::Unchanged;
    bool mTransparentGiven = false;

private:
    [[nodiscard]] Layer* findLayer() const;
};

// The target object's Active flag and a fade of its visibility.
class ObjectStateAction : public Action {
public:
    void load(XmlNode node) override;
    // Without a target only the base execution. "active" acts on the object's Active flag;
    // visible "1" or "0" fades the object over [delay, delay + fade_time] (Object::
    // fadeVisibility: nothing when it already is so); "toggle" does nothing to the
    // visibility. Then the base execution.
    void execute() override;

    TriState mActive = TriState::Unchanged;
    TriState mVisible = TriState::Unchanged;
    float mFadeTime = 1.0f;
    float mDelay = 0.0f;
};

// Fades the target from its look to its next look (wrapping), or, with "layer", from itself
// to another object of that name.
class SwitchLayerAction : public Action {
public:
    void load(XmlNode node) override;
    // A target in a level: with "layer" (as written) the target is hidden and the other object
    // shown, the old look being the target's current layer and the new one the other
    // object's; without it the target steps to its next layer. The old look fades out and the
    // new one in over [0, fade_time], each fade replacing the effectors of its graphic; a
    // missing look gets no fade. Then the base execution (also without a target or level).
    void execute() override;

    std::string mLayer;
    float mFadeTime = 0.5f;
};

// Takes a layer of the owner's level out of the drawing order (Level::removeLayer).
class RemoveLayerAction : public Action {
public:
    void load(XmlNode node) override;
    // With a layer name and an owner level: Level::removeLayer (expanded name, finish). Then
    // the base execution.
    void execute() override;

    std::string mLayer;
    bool mFinish = false;
};

// Moves a layer in the drawing order relative to a reference layer.
class ZOrderAction : public Action {
public:
    void load(XmlNode node) override;
    // Nothing without an owner. The base execution first; then the moved layer (the expanded
    // "src_layer" of the owner's level, or the target's current layer when it is empty) goes
    // below (order −1), above (+1) or, for any other order, on top of the layers
    // (Level::moveLayer) relative to the expanded "layer". A missing moved layer changes
    // nothing.
    void execute() override;

    std::string mSrcLayer;
    std::string mLayer;
    // −1 "before", +1 "after" (either case), 0 otherwise.
    int mOrder = 0;
};

// Copies the last object of a section of another file into the owner's level under a free
// name.
class CloneObjectAction : public Action {
public:
    void load(XmlNode node) override;
    // Nothing at all (no base execution) without the target, without "xml" or "section", or
    // when the section gives no object. Otherwise the new object is named after the expanded
    // "object" (or keeps its own name when that is empty), with "_1", "_2" … added while
    // another object of the level bears the name; "var" receives that name; then the base
    // execution.
    void execute() override;

    std::string mXml;
    std::string mSection;
    std::string mObject;
    std::string mVar;
};

// The target ignores clicks for a while. No base execution: "sound" and "once" do nothing.
class IgnoreAction : public Action {
public:
    void load(XmlNode node) override;
    // With reset the target's cool-down is cleared first; then Object::setCoolDown (time): a
    // longer time replaces the time left, a shorter one does not, a negative one clears it.
    void execute() override;

    float mTime = 0.0f;
    bool mReset = false;
};

// Registers the layer and object actions and the effect, animation and cursor actions in
// the order of the game's action table.
void registerLayerAndEffectActions();

} // namespace ispy
