#pragma once

// ispy::EffectObject: an invisible object that owns a list of level effects bound to an
// existing layer: the level builds one for every meta `Effect` element with "layer" and starts
// its effects at once. Everything but the destructor is the plain object's.

#include "scene/effect.h"
#include "scene/object.h"

namespace ispy {

class EffectObject : public Object {
public:
    // The object of the level; the layer (none when the level has no such layer) becomes its
    // only layer. The effects come later, from `loadEffects` with this object as owner.
    EffectObject(Level* level, Layer* layer);
    // Deletes the effects, then the object part.
    ~EffectObject() override;

    // Starts every effect of the list, in order.
    void startEffects();

    EffectList mEffects;
};

} // namespace ispy
