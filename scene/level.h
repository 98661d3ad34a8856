#pragma once

// ispy::Level: one scene at run time: its flag set, its objects, its layers in drawing order
// (bottom first), its timers, its offset, and the queue of action lists deferred to the end
// of an update. It owns its objects and layers, including the layers taken out of the
// drawing order. Layer and object names are compared exactly; the first match wins.

#include "scene/action_list.h"
#include "scene/flags.h"
#include "scene/object.h"
#include "scene/tasks.h"

#include "base/geometry.h"
#include "game/vectors.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ISpyLayerTextEffect;
class XmlDocument;
class XmlNode;

namespace Kit {
class Graphics;
struct Color;
} // namespace Kit

namespace quendal::ser {
struct Access;
}

namespace ispy {

class AmbientHolderService;
class Layer;
class Object;
class SceneInterface;
class SubLocationBase;

class Level {
public:
    Level();
    // The virtual operations keep the order derived levels rely on. The unnamed hooks do
    // nothing here; derived levels give them meaning.
    virtual ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Mode bit of a level kind that accepts only the objects of its current object group: the
    // task panel then offers only tasks whose first object is in that group.
    static constexpr int kModeObjectGroups = 0x10;
    // The level kind's mode bits; none in a plain level.
    [[nodiscard]] virtual int getModeBits() const { return 0; }
    // Point conversions between level and screen coordinates, in place; unchanged here.
    virtual void levelToScreen(Vec2f& point) {}
    virtual void screenToLevel(Vec2f& point) {}
    // Draws every visible layer, bottom first.
    virtual void draw(Kit::Graphics* g);
    // Draws every layer, visible or not, whose graphic still has effectors running.
    virtual void drawBusyLayers(Kit::Graphics* g);
    // One frame, in this order: retiring layers that are idle leave the z-order for the
    // removed list; visible layers update, bottom first (a hidden group only passes a changed
    // visible or active state on to its members); objects update; when the flag set
    // changed, `Changed` is cleared, every object gets onFlagsChanged and the names in
    // `FlagsToRemove` are then cleared without touching `Changed`; the level time advances
    // and every timer due fires at most once (handlers run after all due timers are noted);
    // finally the deferred lists run. True.
    virtual bool update(float dt);
    // The first object with that name, or null.
    [[nodiscard]] virtual Object* findObject(const std::string& name) const;
    // The layer's owner when it has one and that object is active; null otherwise.
    [[nodiscard]] virtual Object* objectOfLayer(Layer* layer) const;
    [[nodiscard]] virtual Object* objectAt(int x, int y);
    // The object under a held item's inventory picture centred on (x, y) (halves truncated),
    // by the rectangle test; null for no item or an item without that picture.
    [[nodiscard]] virtual Object* objectAtItem(Object* item, int x, int y);
    // While the rename table holds the name, the first layer bearing the mapped name; otherwise
    // (or when none bears it) the first layer of the z-order with that name; null when absent.
    [[nodiscard]] virtual Layer* findLayer(const std::string& name) const;
    // Hit tests in scene coordinates. layerAt: the special hit-test list is walked from its
    // last entry, then the z-order from the top; the first layer hit decides: itself when
    // active, null when not (an inactive layer hides everything below it). With strict set
    // and no special layer hit, null.
    [[nodiscard]] virtual Layer* layerAt(int x, int y);
    // The first layer from the top whose rectangle test succeeds, that is active and whose
    // owner is clickable and has a named handler; the others are passed over.
    [[nodiscard]] virtual Layer* layerAtRect(int x, int y, int width, int height);
    [[nodiscard]] virtual bool containsLayer(const Layer* layer) const;
    [[nodiscard]] virtual bool derivedTest() { return false; }
    // Whether the object belongs to the level's current object group (meaningful with
    // kModeObjectGroups); a plain level has one group that holds everything.
    [[nodiscard]] virtual bool isInCurrentObjectGroup(const Object* object) const { return true; }
    [[nodiscard]] virtual bool allLayersIdle() { return true; }
    // Every object in order resolves its links, then starts its idle effects.
    virtual void linkObjects();
    // A sublocation that names its own ambient set has it loaded; otherwise, with a prefix, the
    // set named prefix + the sublocation's name becomes its own when the holder has it or
    // loads it.
    virtual void loadSublocationAmbients(AmbientHolderService& holder, const std::string& prefix);
    // False when no sublocation bears the name; otherwise the sublocation is shown or hidden on
    // the scene interface (its own set-shown operation, then the interface's
    // setSublocationShown), and true.
    virtual bool showSublocation(const std::string& name, bool show);
    // Runs the named list given by the "complete" entry of the tags, when there is one.
    virtual void onComplete();
    virtual void derivedPairHook(int first, int second) {}
    virtual void derivedOtherPairHook(int first, int second) {}
    // The position hook of the position specs: sees a resolved position, the target layer,
    // the layer the spec named (or none) and the spec's extra word. Leaves it unchanged here.
    virtual void adjustTargetPosition(Vec2f& position, Layer* targetLayer, Layer* namedLayer,
                                      const std::string& extra) {}
    // The first object that is enabled and active, is a mini-game object and whose mini-game
    // layer is in the z-order and running; null when none.
    [[nodiscard]] virtual Object* activeMinigameObject();
    // Developer display, drawn only while a scene interface is attached: the layer and object
    // under the mouse ("--" for none), the mouse position (and the world position when the
    // offset is not zero), each line shadowed one pixel right and down in the inverse colour;
    // the flag listing word-wrapped at 300 pixels on a box of the colour at alpha 150, 20
    // pixels of margin round the text; then the mask of the layer under the mouse.
    virtual void drawDebugInfo(Kit::Graphics* g, const Kit::Point& mouse, const Kit::Point& textPosition,
                               const Kit::Point& boxPosition, const Kit::Color& color);
    // The mask of every visible layer.
    virtual void drawLayerMasks(Kit::Graphics* g);

    // Restores saved state from a document; nothing to restore in a plain level.
    virtual void loadState(const XmlDocument& document) {}

    // Loading. Layers and objects of derived levels come from these two: createLayer gives
    // null for a "class" that names no layer; createObject falls back to the default object
    // class when "class" gives no special object. afterLoad runs once both files are read,
    // before the special hit-test list.
    [[nodiscard]] virtual std::unique_ptr<Layer> createLayer(const XmlNode& node);
    [[nodiscard]] virtual std::unique_ptr<Object> createObject(const XmlNode& node);
    virtual void afterLoad(const XmlDocument& layout, const XmlDocument& meta) {}

    // Reads the layout file and its "_meta.xml" companion (loaded into `meta`, which the
    // caller keeps for its own settings). Without the companion nothing is read; with a layout
    // file that does not parse, only the companion is loaded. Either way the timing line is
    // logged and, with linkObjects, the objects resolve their links. True when both files were
    // read; a board refuses a level for which it is false.
    bool load(const std::string& layoutPath, XmlDocument& meta, bool linkObjects);
    void loadProperties(const XmlNode& node);
    // Copies the layers and objects of one top-level element of another file into the level;
    // a taken name gets "_1", "_2" … The last object created, or null.
    Object* instantiateSection(const std::string& path, const std::string& section);
    // Moves every content of the other level into this one, which ends with one "[top]" layer
    // and one "[top]" object again.
    void mergeLevel(Level& other);

    // Runs "[start]", then hands the scene interface to every sublocation in order.
    void start();
    // Runs "[finish]" and marks the level finished.
    void finish();
    [[nodiscard]] bool isFinished() const { return mFinished; }

    // Named lists, held by the level object. runNamedList runs, in list order, every entry
    // whose name equals the given one, is empty, is "*", or begins with "," and has the name
    // among its comma-separated items; a list whose first action defers is queued.
    void addNamedList(NamedAction list);
    void runNamedList(const std::string& name);
    [[nodiscard]] const std::deque<NamedAction>& getNamedLists() const { return mNamedLists; }
    [[nodiscard]] Object* getLevelObject() { return &mLevelObject; }

    // Sublocations, owned, in load order.
    SubLocationBase* addSublocation(std::unique_ptr<SubLocationBase> sublocation);
    [[nodiscard]] SubLocationBase* findSublocation(const std::string& name) const;
    [[nodiscard]] const std::vector<std::unique_ptr<SubLocationBase>>& getSublocations() const {
        return mSublocations;
    }

    [[nodiscard]] SceneInterface* getSceneInterface() const { return mInterface; }
    void setSceneInterface(SceneInterface* sceneInterface) { mInterface = sceneInterface; }
    [[nodiscard]] std::map<std::string, std::string>& getRenameTable() { return mRenameTable; }
    [[nodiscard]] const std::string& getTags() const { return mTags; }
    void setTags(const std::string& tags) { mTags = tags; }
    [[nodiscard]] const std::string& getDefaultObjectClass() const { return mDefaultObjectClass; }
    void setDefaultObjectClass(const std::string& key) { mDefaultObjectClass = key; }
    [[nodiscard]] std::vector<std::string>& getSoundIds() { return mSoundIds; }

    // The layer texts (`LayerText`), owned, in load order. findTextEffect: the first whose
    // layer bears that name, or null.
    void addTextEffect(std::unique_ptr<ISpyLayerTextEffect> effect);
    [[nodiscard]] ISpyLayerTextEffect* findTextEffect(const std::string& layerName) const;
    [[nodiscard]] const std::vector<std::unique_ptr<ISpyLayerTextEffect>>& getTextEffects() const {
        return TextEffects;
    }

    // The object named "[top]", or null.
    [[nodiscard]] Object* topObject() const;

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
    // The first layer named exactly `name` (no rename table) in the z-order, else among the
    // removed layers; null when neither holds one. With take set the layer leaves the list that
    // held it (the others keep their order; a retiring layer stops retiring) and its ownership
    // goes to `taken`, which must then be given; it stays in the special hit-test list, for the
    // caller that puts it back into an order. Without take nothing changes.
    Layer* findLayerAnywhere(const std::string& name, bool take, std::unique_ptr<Layer>* taken = nullptr);
    [[nodiscard]] const std::vector<Layer*>& getRetiringLayers() const { return mRetiringLayers; }
    [[nodiscard]] const std::vector<std::unique_ptr<Layer>>& getRemovedLayers() const {
        return mRemovedLayers;
    }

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
    // Puts a saved timer list back (a scene snapshot), as it was.
    void setTimers(std::vector<lvlTimer> timers) { Timers = std::move(timers); }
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
    // Empties the object list, handing every object over (a level that holds objects it does
    // not own lets those go).
    std::vector<std::unique_ptr<Object>> takeObjects() { return std::exchange(mObjects, {}); }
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
    // A scene snapshot reads the time, the timers and every layer list in place.
    friend struct quendal::ser::Access;

    // Deletes the effects the layers own from a restore of their lists, after taking them
    // out of every layer's lists.
    void dropRestoredEffects();

    struct DeferredList {
        Object* mObject = nullptr;
        ActionList* mList = nullptr; // held by its object
    };

    // Where the layer is in the z-order, or the end.
    std::vector<std::unique_ptr<Layer>>::iterator findInZOrder(const Layer* layer);
    // Takes the layer out of the z-order (and so out of the retiring list); null when absent.
    std::unique_ptr<Layer> takeOut(const Layer* layer);
    void armTimer(lvlTimer& timer) const;
    // Appends the "[top]" layer and the "[top]" object that ends the objects.
    void addTopLayerAndObject();
    void loadSounds(const XmlNode& sounds);
    void unloadSounds();
    // Steps of load that read the two documents; only when the layout file parsed.
    void loadDocuments(const XmlDocument& layout, const XmlDocument& meta);
    // The meta file's `Effect` elements: effect objects (with "layer") and effect layers.
    void loadEffectElements(const XmlDocument& meta);
    void updateTimers(float dt);

    std::vector<DeferredList> mDeferredLists;
    std::map<std::string, std::string> mRenameTable;
    Flags mFlags;
    Object mLevelObject;
    // A deque: lists added later (a merge, a list adding lists while it runs) leave the ones
    // held in place, which a running or deferred list points to.
    std::deque<NamedAction> mNamedLists;
    std::vector<std::unique_ptr<Object>> mObjects;
    std::vector<std::unique_ptr<Layer>> mLayers;
    std::vector<Layer*> mRetiringLayers;
    std::vector<std::unique_ptr<Layer>> mRemovedLayers;
    std::vector<Layer*> mSpecialHitTestList;
    bool mStrict = false;
    std::vector<lvlTimer> Timers;
    float ElapsedTime = 0.0f;
    std::vector<std::unique_ptr<SubLocationBase>> mSublocations;
    std::vector<std::unique_ptr<ISpyLayerTextEffect>> TextEffects;
    std::vector<TaskRecord> mTasks;
    SceneInterface* mInterface = nullptr;
    Vec2f mOffset;
    DependencyTable mDependencies;
    std::vector<std::string> mSoundIds;
    std::string mDefaultObjectClass = "ispy_object";
    std::string mTags;
    // Set by finish; nothing reads it yet.
    bool mFinished = false;
};

} // namespace ispy
