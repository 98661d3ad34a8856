#include "scene/level.h"

#include "scene/action_list.h"
#include "scene/layer.h"
#include "scene/object.h"

#include <utility>

namespace ispy {

Level::Level() = default;

Level::~Level() {
    for (const std::unique_ptr<Layer>& layer : mLayers) layer->release();
    mObjects.clear();
    mLayers.clear();
}

bool Level::update(float dt) {
    runDeferredLists();
    return true;
}

Object* Level::findObject(const std::string& name) const {
    for (const std::unique_ptr<Object>& object : mObjects)
        if (object->getName() == name) return object.get();
    return nullptr;
}

Layer* Level::findLayer(const std::string& name) const {
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->mName == name) return layer.get();
    return nullptr;
}

Object* Level::topObject() const { return findObject("[top]"); }

void Level::deferActionList(Object* object, ActionList* list) {
    if (list != nullptr) mDeferredLists.push_back(DeferredList{object, list});
}

void Level::runDeferredLists() {
    if (mDeferredLists.empty()) return;
    const std::vector<DeferredList> queue = std::exchange(mDeferredLists, {});
    for (const DeferredList& entry : queue) entry.mList->run(entry.mObject != nullptr ? entry.mObject : topObject(), false);
}

Layer* Level::addLayer(std::unique_ptr<Layer> layer) {
    if (!layer) return nullptr;
    mLayers.push_back(std::move(layer));
    return mLayers.back().get();
}

Object* Level::addObject(std::unique_ptr<Object> object) {
    if (!object) return nullptr;
    if (object->getLevel() == nullptr) object->setLevel(this);
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}

} // namespace ispy
