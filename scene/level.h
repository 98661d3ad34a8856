#pragma once

// ispy::Level: one scene at run time: its flag set, its objects, its layers in drawing order
// (bottom first), its offset, and the queue of action lists deferred to the end of an update.
// It owns its objects and layers. Layer and object names are compared exactly; the first
// match wins.

#include "scene/flags.h"
#include "scene/tasks.h"

#include "game/vectors.h"

#include <memory>
#include <string>
#include <vector>

namespace ispy {

class ActionList;
class Layer;
class Object;
class SceneInterface;

class Level {
public:
    Level();
    virtual ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Runs the deferred lists (the last step of every update). True.
    virtual bool update(float dt);
    // The first object with that name, or null.
    [[nodiscard]] virtual Object* findObject(const std::string& name) const;
    // The first layer of the z-order with that name, or null.
    [[nodiscard]] virtual Layer* findLayer(const std::string& name) const;
    // The position hook of the position specs: sees a resolved position, the target layer,
    // the layer the spec named (or none) and the spec's extra word. Leaves it unchanged here.
    virtual void adjustTargetPosition(Vec2f& position, Layer* targetLayer, Layer* namedLayer, const std::string& extra) {}

    // The object named "[top]", or null.
    [[nodiscard]] Object* topObject() const;
    // Queues the list to run, for the object, at the end of the next update's deferred step.
    void deferActionList(Object* object, ActionList* list);
    // The deferred step: the whole queue is taken and each entry runs in queue order, for its
    // object (the "[top]" object when it has none), without deferring again. Lists queued
    // meanwhile wait for the next update.
    void runDeferredLists();

    // Appends a layer on top of the z-order / an object to the objects; the level owns them.
    Layer* addLayer(std::unique_ptr<Layer> layer);
    Object* addObject(std::unique_ptr<Object> object);
    [[nodiscard]] const std::vector<std::unique_ptr<Layer>>& getLayers() const { return mLayers; }
    [[nodiscard]] const std::vector<std::unique_ptr<Object>>& getObjects() const { return mObjects; }

    // The task records in load order and the dependency table (the scene's task list reads
    // both and removes entries as they are satisfied).
    [[nodiscard]] std::vector<TaskRecord>& getTasks() { return mTasks; }
    [[nodiscard]] const std::vector<TaskRecord>& getTasks() const { return mTasks; }
    [[nodiscard]] DependencyTable& getDependencies() { return mDependencies; }
    [[nodiscard]] const DependencyTable& getDependencies() const { return mDependencies; }

    // The screen showing the scene (not owned), or null.
    [[nodiscard]] SceneInterface* getSceneInterface() const { return mSceneInterface; }
    void setSceneInterface(SceneInterface* sceneInterface) { mSceneInterface = sceneInterface; }

    [[nodiscard]] Flags& getFlags() { return mFlags; }
    [[nodiscard]] const Flags& getFlags() const { return mFlags; }
    // Added to positions when layers and effects load.
    [[nodiscard]] const Vec2f& getOffset() const { return mOffset; }
    void setOffset(const Vec2f& offset) { mOffset = offset; }

private:
    struct DeferredList {
        Object* mObject = nullptr;
        ActionList* mList = nullptr;  // held by its object
    };

    std::vector<DeferredList> mDeferredLists;
    Flags mFlags;
    std::vector<std::unique_ptr<Object>> mObjects;
    std::vector<std::unique_ptr<Layer>> mLayers;
    Vec2f mOffset;
    std::vector<TaskRecord> mTasks;
    DependencyTable mDependencies;
    SceneInterface* mSceneInterface = nullptr;
};

} // namespace ispy
