#pragma once

// ispy::Object: a thing of a scene the player can find, click, use or drag, made of one or
// more layers of its level, of which one is current (the others are its alternative looks).
// This holds what the layers, effects and action lists use: its name, its level, its layers
// and the current one.
//
// Fields named like `ActiveLayer` keep the names they are saved under.

#include "game/factory_object.h"

#include <string>
#include <vector>

namespace Kit {
class Image;
}

namespace ispy {

class Layer;
class Level;

class Object : public im::FactoryObject {
public:
    Object() = default;
    explicit Object(Level* level) : mLevel(level) {}
    ~Object() override = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // layers[ActiveLayer], or none when the index is out of range.
    [[nodiscard]] virtual Layer* currentLayer() const;

    // What the level calls every update, in its order: the per-frame step, the flag-change
    // handlers (only when the flag set changed) and the timer handlers for a timer that
    // fired. Nothing here; object behaviour fills them in.
    virtual void update(float dt) {}
    virtual void onFlagsChanged() {}
    virtual void onTimer(const std::string& id) {}
    // What the level asks when it links its objects after loading: links resolved, then idle
    // effects started. Nothing here.
    virtual void resolveLinks() {}
    virtual void startIdleEffects() {}
    // Enabled and active (the task test comes with object behaviour).
    [[nodiscard]] virtual bool isClickable(bool withTask) const { return Enabled && Active; }
    // Lets go of what the object holds of its layers and effects; the level calls it on every
    // object before anything is deleted. Nothing here.
    virtual void releaseData() {}
    // The picture shown for the object as an inventory item; none here.
    [[nodiscard]] virtual Kit::Image* inventoryImage() const { return nullptr; }
    // Whether the object has a named (Apply) handler; none here.
    [[nodiscard]] virtual bool hasNamedHandlers() const { return false; }

    [[nodiscard]] const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    [[nodiscard]] Level* getLevel() const { return mLevel; }
    void setLevel(Level* level) { mLevel = level; }
    [[nodiscard]] const std::vector<Layer*>& getLayers() const { return mLayers; }
    // Appends a look (owned by the level) and makes this object its owner.
    void addLayer(Layer* layer);

    std::string mName;
    // Index of the current layer in mLayers.
    int ActiveLayer = 0;
    // An inactive object is never answered by the level's hit tests.
    bool Active = true;
    bool Enabled = true;
    Level* mLevel = nullptr;
    std::vector<Layer*> mLayers;
};

} // namespace ispy
