#pragma once

// ispy::Object: a thing of a scene the player can find, click, use, pick up, drag or hover,
// made of one or more layers of its level, of which one is current (the others are its
// alternative looks). It carries what the level data says about it: its task, hint,
// inventory picture, drag rules, action lists for clicks, uses, item uses, hovers, flag
// changes, timers and named functions, its idle and hover effects and its messages.
//
// The level drives the flag, timer, link and update operations; the scene interface drives
// the click, use, hover, message, drag and hint operations; actions call the layer and
// function operations.
//
// Fields named like `ActiveLayer` keep the names they are saved under.

#include "scene/action_list.h"
#include "scene/effect.h"
#include "scene/highlight_effect.h"
#include "scene/spec_layer.h"

#include "base/geometry.h"
#include "game/factory_object.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit {
class Image;
}

namespace ispy {

class Layer;
class Level;

class Object : public im::FactoryObject {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    // Drag flag bits; the drop effect lives in bits 8 and 9.
    static constexpr int kSpecifyX = 0x1;
    static constexpr int kSpecifyY = 0x2;
    static constexpr int kMulti = 0x4;
    static constexpr int kByRect = 0x8;
    static constexpr int kTarget = 0x10;
    static constexpr int kEffectMask = 0x300;
    static constexpr int kEffectSwitch = 0x100;
    static constexpr int kEffectFly = 0x200;
    static constexpr int kEffectSpecial = 0x300;

    // taskViewType values after loading.
    static constexpr int kViewText = 1;
    static constexpr int kViewContour = 2;

    struct InventoryPart {
        ImagePtr image;
        int x = 0;
        int y = 0;
        std::string objectName;
        Object* object = nullptr; // resolved at link time
        bool PartFound = false;
    };

    struct InventoryData {
        ImagePtr image;
        ImagePtr lockedImage;
        ImagePtr cursorImage;
        std::vector<InventoryPart> parts;
        std::vector<std::string> Tasks;
        bool noRemove = false;
        bool Found = false;
        bool show = false;
        bool Active = false;
        bool singleSlot = false;
        std::string label;
        std::string tooltip;
    };

    struct DragData {
        Kit::Rect dropArea;
        Kit::Rect dragArea;
        IntPair destination;
        IntPair target;
        std::string dropObject;
        std::string highlight;
        std::string condition;
        std::string zOrder;
        std::string soundPickup;
        std::string soundDrop;
        ActionList Actions;
        int flags = 0;
        bool stayWhereDragged = false;
        bool Completed = false;
    };

    struct Message {
        std::string condition;
        std::string object; // the item filter
        std::string message;
        std::string sound;
    };

    struct Hint {
        std::vector<std::pair<std::string, std::string>> messages; // (msg, flags condition)
        std::string unlocked;
        bool isDefault = false;
        std::string enablementCondition;
    };

    Object() = default;
    explicit Object(Level* level) : mLevel(level) {}
    // releaseData, then the rest.
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual bool runClick();
    virtual bool runUse();
    virtual bool runRefuseUsing();
    // Runs every ApplyActions entry matching the held item (see matches).
    virtual bool applyObject(Object* item);
    // Flag handlers, after a level pass in which flags changed.
    virtual bool onFlagsChanged();
    // Every TimerActions entry of that id runs; true when one ran.
    virtual bool onTimer(const std::string& id);
    // Function entries of that name in order; a done one stops the search.
    virtual bool callFunction(const std::string& name);
    virtual void playPickupSound();
    // The drag actions; then Completed unless the drag is multi. False without drag data.
    virtual bool runDrop();
    // The argument (true after a successful drop) changes nothing.
    virtual void playDropSound(bool dropped);
    [[nodiscard]] virtual bool hasInventoryData() const { return inventory != nullptr; }
    virtual void load(Level* level, XmlNode node);
    virtual void loadInventory(XmlNode node);
    // Entering: the matching HoverActions, then every hover effect starts. Nothing on leaving.
    virtual void hover(bool entering, Object* item);
    virtual void startIdleEffects();
    // Inventory parts find their objects; a drag highlight layer is hidden (or forgotten
    // when the level lacks it).
    virtual void resolveLinks();
    virtual void update(float dt);
    // The first hover (or click) message passing its item filter and condition is shown
    // through the level's scene interface.
    virtual bool showMessage(bool click, Object* item);
    virtual void fadeVisibility(float start, float end, bool visible);
    virtual void setVisible(bool visible);
    virtual void fadeShadow();
    [[nodiscard]] virtual bool isNoRemove() const { return noRemove; }
    virtual void nextLayer(bool wrap);
    // False when a layer of that name was selected, true when none has it.
    virtual bool selectLayer(const std::string& name);
    virtual void switchLayer(const std::string& name, bool fade, float time);
    // layers[ActiveLayer], or none when the index is out of range.
    [[nodiscard]] virtual Layer* currentLayer() const;
    [[nodiscard]] virtual bool isClickable(bool ignoreActive) const {
        return Enabled && (ignoreActive || Active);
    }
    [[nodiscard]] virtual int getType() const { return type; }
    [[nodiscard]] virtual bool isApplyByRect() const { return applyByRect; }
    [[nodiscard]] virtual bool hidesCursorOnUse() const { return hideCursorOnUse; }
    [[nodiscard]] virtual bool usesInventory() const { return mUsesInventory; }
    // Deletes the records, actions and effects and empties every list.
    virtual void releaseData();
    [[nodiscard]] virtual bool noHintScale() const { return mNoHintScale; }
    [[nodiscard]] virtual bool canHint() const;
    [[nodiscard]] virtual bool isDefaultHint() const;
    [[nodiscard]] virtual std::string hintText() const;
    [[nodiscard]] virtual bool isCoolingDown() const { return IgnoreTimer >= 0.0f; }
    // Negative clears; otherwise only a longer cool-down replaces the current one. A
    // cool-down of exactly 0 is never counted down: it holds until cleared.
    virtual void setCoolDown(float t);
    virtual void tickCoolDown(float dt);
    virtual bool getHint(HintRequest& request) const;

    // Whether a handler name accepts the held item (none when null).
    [[nodiscard]] static bool matches(const std::string& name, const Object* item);
    // Whether a message's item filter accepts the held item (none when null).
    [[nodiscard]] static bool passesItemFilter(const std::string& filter, const Object* item);

    // The picture shown for the object as an inventory item; none without inventory data.
    [[nodiscard]] virtual Kit::Image* inventoryImage() const {
        return inventory ? inventory->image.get() : nullptr;
    }
    // Whether the object has a named (Apply) handler.
    [[nodiscard]] virtual bool hasNamedHandlers() const { return !ApplyActions.empty(); }

    [[nodiscard]] const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    [[nodiscard]] Level* getLevel() const { return mLevel; }
    void setLevel(Level* level) { mLevel = level; }
    // The click actions, for a level that takes another level's over.
    [[nodiscard]] ActionList& getClickActions() { return ClickActions; }
    [[nodiscard]] const std::vector<Layer*>& getLayers() const { return mLayers; }
    // Appends a look (owned by the level) and makes this object its owner.
    void addLayer(Layer* layer);

    // One highlight for the object, or one per layer (entries may be none); index-aligned
    // with highlightTypes.
    [[nodiscard]] bool hasHighlight() const { return Enabled && currentHighlight() != nullptr; }
    // hasHighlight and the current highlight's "auto" flag.
    [[nodiscard]] bool hasAutoHighlight() const;
    // None without highlights; the only one when there is one; else the one at ActiveLayer.
    [[nodiscard]] HighlightEffect* currentHighlight() const;
    // The type chosen the same way; empty without highlights.
    [[nodiscard]] std::string currentHighlightType() const;

    std::unique_ptr<DragData> drag;
    std::vector<HighlightEffectPtr> highlightEffects;
    std::vector<std::string> highlightTypes;
    std::string mName;
    std::string taskName;
    ImagePtr contour;
    int taskViewType = 0;
    int type = 0;
    bool Enabled = true;
    bool Active = true;
    bool hasClicker = false;
    bool noRemove = false;
    bool specialFind = false;
    bool Found = false;
    bool multitask = false;
    std::string tags;
    bool applyByRect = false;
    bool hideCursorOnUse = false;
    bool mUsesInventory = true;
    // Index of the current layer in mLayers.
    int ActiveLayer = 0;
    Level* mLevel = nullptr;
    std::unique_ptr<InventoryData> inventory;
    std::vector<Layer*> mLayers;
    Layer* shadow = nullptr;
    bool mNoHintScale = false;
    ActionList ClickActions;
    ActionList UseActions;
    ActionList RefuseUseActions;
    std::vector<NamedAction> ApplyActions;
    std::vector<NamedAction> HoverActions;
    std::vector<NamedAction> FlagActions;
    std::vector<NamedAction> TimerActions;
    std::vector<NamedAction> FunctionsActions;
    EffectList IdleEffects;
    EffectList HoverEffects;
    EffectList ClickEffects;
    std::vector<Message> hoverMessages;
    std::vector<Message> clickMessages;
    std::unique_ptr<Hint> hint;
    // Cool-down in seconds; negative = none.
    float IgnoreTimer = -1.0f;
    // The sublocation that shares this object with the level holding it, or empty.
    std::string sublocationName;

private:
    bool runMatching(std::vector<NamedAction>& entries, Object* item);
    void loadNamedLists(std::vector<NamedAction>& list, XmlNode node, const char* attribute,
                        const char* childName, const char* childAttribute);
    void loadDrag(XmlNode node);
    void loadEffectsElement(XmlNode node);
};

// The base of the object classes a "class" attribute selects.
class SpecialObject : public Object {
public:
    SpecialObject() = default;
    explicit SpecialObject(Level* level) : Object(level) {}
};

// An object of `level` that holds the action list of the element's `child` as its click actions,
// when the element has that child: how a sublocation keeps its "OnComplete" and "OnFail" lists,
// which run by clicking the holder.
[[nodiscard]] std::unique_ptr<Object> actionHolder(Level* level, const XmlNode& node, const char* child);

} // namespace ispy
