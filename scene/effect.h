#pragma once

// ispy::Effect: the base of the level effects, the small scripted behaviours that level data
// hangs on objects and actions (move, fade, shake, sound, particles ...). An effect is made by
// type key through the effect registry, belongs to the list that loaded it, is started by
// that list's holder and, while it runs, usually sits in its target layer's attached list,
// which updates and draws it until it reports finished. A layer never deletes an effect.
//
// The plain Effect (what every unregistered key gives) does nothing and is finished at once.

#include "game/vectors.h"
#include "game/xml_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kit {
class Graphics;
}

namespace graphic {
class Graphic;
}

namespace ispy {

class Layer;
class Level;
class Object;

class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual void setOwner(Object* owner) { mOwner = owner; }
    // Paints what the effect draws itself, with the layer's (already transformed) context.
    virtual void draw(Kit::Graphics* g) {}
    // Advances the effect by dt seconds.
    virtual void update(float dt) {}
    // Tells the layer to drop the effect from its attached list.
    [[nodiscard]] virtual bool isFinished() { return true; }
    // Begins (or restarts) the effect. Base: plays the sound through the application's
    // sound-effect system (nothing without one) and, with an effect id, registers on the
    // target layer (an earlier entry stays, so an effect started twice is there twice).
    virtual void start();
    // Owner = owner; "target_layer" and "sound" only when present (an absent one leaves the
    // field as it was); "effect_id" always (empty when absent).
    virtual void load(Object* owner, const XmlNode& node);
    // Interrupts the effect, leaving the target where it is.
    virtual void stop() {}
    // Brings the effect to its end state at once.
    virtual void finish() {}
    // How a layer ends an effect registered under an effect id. Base: finish.
    virtual void terminate(bool finish, graphic::Graphic* graphic) { this->finish(); }
    // The run-time class name ("ispy::Effect"), or "Effect" when it cannot be obtained.
    [[nodiscard]] virtual std::string getTypeName() const;
    // The level offset, given before load so the effect can use it while loading.
    virtual void setOffset(float x, float y) {}

    // None without an owner; the owner's current layer when target_layer is empty; else
    // the owner level's layer of that name, expanded from the level's variables when it
    // holds "{".
    [[nodiscard]] Layer* getTargetLayer() const;
    [[nodiscard]] Object* getOwner() const { return mOwner; }
    [[nodiscard]] const std::string& getEffectId() const { return mEffectId; }

    Object* mOwner = nullptr;
    std::string mTargetLayer;
    std::string mSound;
    std::string mEffectId;
};

// Effects owned by the list's holder.
using EffectList = std::vector<std::unique_ptr<Effect>>;

// The effect registered under `type` (without regard to case); an unregistered or empty
// type gives a plain Effect. Then setOffset(x, y), then load(owner, node). Never null.
[[nodiscard]] std::unique_ptr<Effect> createEffect(std::string_view type, const XmlNode& node, Object* owner,
                                                   float x, float y);

// Appends to `list`: first, when the element has "effect", one effect of that type made from
// the element itself; then one per `Effect` child in document order, of the type its "name"
// gives. (x, y) is the level's offset.
void loadEffects(EffectList& list, Object* owner, const XmlNode& node, float x, float y);

// A position spec: kind[,extra][:name].
struct PositionSpec {
    std::string mKind;
    std::string mExtra;
    std::string mName;
};

// The first ":" splits head and name; a "," in the head splits kind and extra.
[[nodiscard]] PositionSpec splitPositionSpec(std::string_view spec);

// Resolves a position spec with its number pair `p` against the base point (the target
// graphic's centre plus offset), the target layer and the level:
//   "abs"            p;
//   "obj:name"       the named object's current graphic's absolute centre + p;
//   "layer:name"     the named layer's graphic's absolute centre + p;
//   anything else    base + p.
// Names holding "{" are expanded from the level's variables. With an extra word the level's
// position hook sees the result. When the object, layer or graphic of "obj" or "layer" is not
// found (or there is no level), `out` is left as it was and the answer is false.
bool resolveTargetPosition(std::string_view spec, const Vec2f& p, const Vec2f& base, Layer* targetLayer,
                           Level* level, Vec2f& out);

} // namespace ispy
