#include "scene/object.h"

#include "scene/layer.h"

namespace ispy {

Layer* Object::currentLayer() const {
    if (ActiveLayer < 0 || static_cast<std::size_t>(ActiveLayer) >= mLayers.size()) return nullptr;
    return mLayers[static_cast<std::size_t>(ActiveLayer)];
}

void Object::addLayer(Layer* layer) {
    if (layer == nullptr) return;
    mLayers.push_back(layer);
    layer->setObject(this);
}

} // namespace ispy
