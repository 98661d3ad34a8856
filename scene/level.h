#pragma once

// ispy::Level: one scene at run time: its flag set, its objects, its layers in drawing order
// (bottom first), its timers, its offset, and the queue of action lists deferred to the end
// of an update. It owns its objects and layers, including the layers taken out of the
// drawing order. Layer and object names are compared exactly; the first match wins.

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

class Level {
public:
    Level();
    virtual ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // One frame, in this order: retiring layers that are idle leave the z-order for the
    // removed list; visible layers update, bottom first; objects update; when the flag set
    // changed, `Changed` is cleared, every object gets onFlagsChanged and the names in
    // `FlagsToRemove` are then cleared without touching `Changed`; the level time advances
    // and every timer due fires at most once (handlers run after all due timers are noted);
    // finally the deferred lists run. True.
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
    [[nodiscard]] virtual bool containsLayer(const Layer* layer) const;

    // Hit tests in scene coordinates. layerAt: the special hit-test list is walked from its
    // last entry, then the z-order from the top; the first layer hit decides: itself when
    // active, null when not (an inactive layer hides everything below it). With strict set
    // and no special layer hit, null.
    [[nodiscard]] virtual Layer* layerAt(int x, int y);
    // The layer's owner when it has one and that object is active; null otherwise.
    [[nodiscard]] virtual Object* objectOfLayer(Layer* layer) const;
    [[nodiscard]] virtual Object* objectAt(int x, int y);

    // Z-order. insertLayer: order < 0 directly below the first layer with that name, > 0
    // directly above it (taking over its parent transform); on top when order is 0 or no
    // layer has the name. The level owns the layer.
    Layer* insertLayer(std::unique_ptr<Layer> layer, const std::string& name, int order);
    // Takes the layer out and inserts it again as insertLayer does; null or a layer not in the
    // z-order does nothing.
    void moveLayer(Layer* layer, const std::string& name, int order);
    // The first layer with that name taken out of the z-order and handed over; null when absent.
    std::unique_ptr<Layer> detachLayer(const std::string& name);
    // The first layer with that name: with finish and visible, its effects are stopped in their
    // finishing mode and it retires (stays drawn, updated and hittable until idle); otherwise it
    // leaves the z-order for the removed list at once. A layer is in each list at most once.
    void removeLayer(const std::string& name, bool finish);
    [[nodiscard]] const std::vector<Layer*>& getRetiringLayers() const { return mRetiringLayers; }
    [[nodiscard]] const std::vector<std::unique_ptr<Layer>>& getRemovedLayers() const { return mRemovedLayers; }

    // The layers hit-tested before the z-order, in file order, and the strict mark.
    [[nodiscard]] std::vector<Layer*>& getSpecialHitTestList() { return mSpecialHitTestList; }
    void setStrictHitTest(bool strict) { mStrict = strict; }

    // A named timer; `Multi` 0 fires once, anything else repeats.
    struct lvlTimer {
        std::string Id;
        float Interval = 0.0f;
        float MaxInterval = 0.0f;
        int Multi = 0;
        float NextTick = 0.0f;
    };
    // The first timer with that id gets the new values, else one is added; either way it is
    // armed at the level time + interval + (max − interval) × a random fraction in [0, 1).
    void startTimer(const std::string& name, float interval, float maxInterval, int repeat);
    // Removes the first timer with that id.
    void stopTimer(const std::string& name);
    [[nodiscard]] const std::vector<lvlTimer>& getTimers() const { return Timers; }
    [[nodiscard]] float getElapsedTime() const { return ElapsedTime; }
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

    // Where the layer is in the z-order, or the end.
    std::vector<std::unique_ptr<Layer>>::iterator findInZOrder(const Layer* layer);
    // Takes the layer out of the z-order (and so out of the retiring list); null when absent.
    std::unique_ptr<Layer> takeOut(const Layer* layer);
    void armTimer(lvlTimer& timer) const;
    void updateTimers(float dt);

    std::vector<DeferredList> mDeferredLists;
    Flags mFlags;
    std::vector<std::unique_ptr<Object>> mObjects;
    std::vector<std::unique_ptr<Layer>> mLayers;
    std::vector<Layer*> mRetiringLayers;
    std::vector<std::unique_ptr<Layer>> mRemovedLayers;
    std::vector<Layer*> mSpecialHitTestList;
    bool mStrict = false;
    std::vector<lvlTimer> Timers;
    float ElapsedTime = 0.0f;
    Vec2f mOffset;
    std::vector<TaskRecord> mTasks;
    DependencyTable mDependencies;
};

} // namespace ispy
