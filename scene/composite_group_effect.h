#pragma once

// ispy::CompositeGroupEffect ("composite_file"): a small scripted scene kept in a file of its
// own. Each top-level `Object` element of the file is one part driven by a composite effector
// (its prototype, built from the first `Effect` of the element's first `Action`): a part on a
// level object, on a level layer, or a new image, particle system or frame animation shown on
// a layer for the duration. Each start gives every part a fresh clone of its prototype.
//
// Parts are resolved when the group gets its owner (setOwner): the holder must set it before
// starting, or the parts find no object or layer and do nothing.

#include "scene/effect.h"

#include "effects/composite_effector.h"
#include "effects/graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace ispy {

// The prototype and the running clone shared by the object and layer parts.
class CompositeEffectOnTargetBase : public Effect {
public:
    CompositeEffectOnTargetBase();
    // The running clone, or none (idle).
    [[nodiscard]] bool isFinished() override;
    // Nothing without a layer or a prototype. The common start; the running clone leaves the
    // layer's graphic; a fresh clone of the prototype (with a new random delay) runs on it.
    void start() override;
    // Nothing without a layer. The running clone leaves the layer's graphic and is released.
    void stop() override;

    // The prototype from the element's first `Action`'s first `Effect`, and the common
    // attributes, without owner.
    void loadPrototype(const XmlNode& objectElement);

    boost::intrusive_ptr<graphic::CompositeEffector> mPrototype;
    graphic::EffectorPtr mRunning;
    std::string mTargetName;

protected:
    [[nodiscard]] virtual Layer* partLayer() const = 0;
};

// Animates a level object (its target layer, through the owner the group gives it).
class CompositeEffectOnObject : public CompositeEffectOnTargetBase {
protected:
    [[nodiscard]] Layer* partLayer() const override { return getTargetLayer(); }
};

// Animates a level layer, resolved by the group.
class CompositeEffectOnLayer : public CompositeEffectOnTargetBase {
public:
    // Its layer comes from the group, never from an owner.
    void setOwner(Object* owner) override {}

    Layer* mLayer = nullptr;

protected:
    [[nodiscard]] Layer* partLayer() const override { return mLayer; }
};

// A graphic of its own, shown on a layer while its clone runs.
class CompositeEffectOnGraphicBase : public Effect {
public:
    CompositeEffectOnGraphicBase();
    ~CompositeEffectOnGraphicBase() override;

    void setOwner(Object* owner) override {}
    void draw(Kit::Graphics* g) override;
    void update(float dt) override;
    // Every effector of the graphic is done.
    [[nodiscard]] bool isFinished() override;
    // Nothing without a layer, a graphic or a prototype. The common start; the graphic's
    // effectors are dropped, a fresh clone of the prototype is added, and the part attaches
    // itself to the layer.
    void start() override;
    // With a layer: the part leaves it and the graphic drops its effectors.
    void stop() override;

    boost::intrusive_ptr<graphic::CompositeEffector> mPrototype;
    std::string mTargetLayerName;
    Layer* mLayer = nullptr;
    graphic::GraphicPtr mGraphic;
};

class CompositeEffectImage : public CompositeEffectOnGraphicBase {
public:
    std::string mPath;
};

class CompositeEffectParticle : public CompositeEffectOnGraphicBase {
public:
    std::string mPath;
};

class CompositeEffectAnimation : public CompositeEffectOnGraphicBase {};

class CompositeGroupEffect : public Effect {
public:
    CompositeGroupEffect();
    ~CompositeGroupEffect() override;

    // owner = object; with an object, in its level: object parts get the object named by
    // their target (none when missing), layer parts their layer, graphic parts the owner's
    // current layer (empty target layer) or the named one. A layer that is missing is
    // reported in the application log ("No layer with name \"%s\", effect won't work.").
    void setOwner(Object* owner) override;
    // Every part is finished (asked in order).
    [[nodiscard]] bool isFinished() override;
    // The common start, then every object part, layer part and graphic part in order.
    void start() override;
    // The common load, then the parts of the file named by "path" (none when it does not
    // load): per top-level `Object`, by its `Target`'s "type" ("object" or no `Target`,
    // "layer", "image", "particle", "animation"; any other type: no part).
    void load(Object* owner, const XmlNode& node) override;
    void stop() override;

    std::vector<std::unique_ptr<CompositeEffectOnObject>> mObjectParts;
    std::vector<std::unique_ptr<CompositeEffectOnLayer>> mLayerParts;
    std::vector<std::unique_ptr<CompositeEffectOnGraphicBase>> mGraphicParts;

private:
    void loadFile(const std::string& path);
    // Every part in the order start and stop visit them.
    [[nodiscard]] std::vector<Effect*> allParts() const;
};

} // namespace ispy
