/*
 * Ties effects to one layer and deletes them first on destruction, while their owner object is
 * still whole.
 */
#include "scene/effect_object.h"

namespace ispy {

EffectObject::EffectObject(Level* level, Layer* layer) : Object(level) {
    if (layer != nullptr) addLayer(layer);
    ActiveLayer = 0;
}

EffectObject::~EffectObject() {
    mEffects.clear();
}

void EffectObject::startEffects() {
    for (const std::unique_ptr<Effect>& effect : mEffects)
        effect->start();
}

} // namespace ispy
