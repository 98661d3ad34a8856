/*
 * Loads a scene object from its level element and then answers the calls that play makes on it:
 * running action lists, showing messages, giving hints, switching layers and counting down a
 * cool-down. load runs first and fills the records from XML; resolveLinks comes later, once the
 * level can look up other objects by name. ActiveLayer is the state most methods share, since it
 * picks the layer, and with several highlights the highlight, that the others act on. Conditions
 * are not evaluated while loading but tested against the level's flags at the moment of use.
 * Layers are plain pointers found through the level and outlive releaseData, which drops the
 * object's own records, actions and effects.
 */
#include "scene/object.h"

#include "base/geometry.h"
#include "scene/idle_wrappers.h"
#include "scene/layer.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/scene_interface.h"

#include "base/logger.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "render/graphics/image.h"

#include <cstdio>
#include <numbers>

namespace ispy {

namespace {

// The application's product log, when there is an application.
void playSoundEffect(const std::string& sound) {
    // An empty name means that no sound was given, so callers can pass an optional attribute
    // straight through.
    if (sound.empty()) return;
    // A dynamic_cast of a null pointer gives null, so one test below covers both a missing
    // application and one that is not a BaseApp.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(sound);
}

// The texts are stored as written. passesItemFilter interprets the object text and showMessage
// tests the condition on every call, so which message appears follows later flag changes.
Object::Message readMessage(const XmlNode& node) {
    Object::Message message;
    message.condition = node.getString("condition");
    message.object = node.getString("object");
    message.sound = node.getString("sound");
    message.message = node.getString("message");
    return message;
}

// Without a level no condition holds, so anything that depends on one stays off.
bool holds(const Level* level, const std::string& condition) {
    return level != nullptr && level->getFlags().checkCondition(condition);
}

} // namespace

// A virtual call made from a destructor runs the version of the class being destroyed, here
// Object::releaseData. A derived class that overrides releaseData must free its own data itself,
// because its override is not reached from here.
Object::~Object() {
    releaseData();
}

// A single highlight serves every layer, whatever ActiveLayer is. With two or more, the index
// selects one, and the entry found may itself be null, so callers must test the result.
HighlightEffect* Object::currentHighlight() const {
    if (highlightEffects.empty()) return nullptr;
    if (highlightEffects.size() == 1) return highlightEffects.front().get();
    if (ActiveLayer < 0 || static_cast<std::size_t>(ActiveLayer) >= highlightEffects.size()) return nullptr;
    return highlightEffects[static_cast<std::size_t>(ActiveLayer)].get();
}

// Follows the same selection as currentHighlight, so the two lists must be filled in step; load
// does this by appending to both at once.
std::string Object::currentHighlightType() const {
    if (highlightTypes.empty()) return {};
    if (highlightTypes.size() == 1) return highlightTypes.front();
    if (ActiveLayer < 0 || static_cast<std::size_t>(ActiveLayer) >= highlightTypes.size()) return {};
    return highlightTypes[static_cast<std::size_t>(ActiveLayer)];
}

// hasHighlight has already excluded a null highlight, so the order of the two tests protects the
// call to isAuto.
bool Object::hasAutoHighlight() const {
    return hasHighlight() && currentHighlight()->isAuto();
}

// ActiveLayer may be -1 or past the end, for example after nextLayer on an object without layers.
// The negative test must come before the cast, which would turn -1 into a huge index.
Layer* Object::currentLayer() const {
    if (ActiveLayer < 0 || static_cast<std::size_t>(ActiveLayer) >= mLayers.size()) return nullptr;
    return mLayers[static_cast<std::size_t>(ActiveLayer)];
}

// ActiveLayer is left alone. As it starts at 0, the first layer added to a new object becomes the
// current one.
void Object::addLayer(Layer* layer) {
    if (layer == nullptr) return;
    mLayers.push_back(layer);
    layer->setObject(this);
}

bool Object::runClick() {
    return ClickActions.run(this, true);
}
bool Object::runUse() {
    return UseActions.run(this, true);
}
bool Object::runRefuseUsing() {
    return RefuseUseActions.run(this, true);
}

// Four forms are accepted: an empty name takes any item and also an empty hand, "*task" compares
// the item's taskName, ",a,b" is a list of object names, and anything else must equal the object
// name.
bool Object::matches(const std::string& name, const Object* item) {
    if (name.empty()) return true;
    if (item == nullptr) return false;
    if (name[0] == '*') return name.compare(1, std::string::npos, item->taskName) == 0;
    // The leading comma marks a list. ",key,lamp" is cut into "", "key" and "lamp", and each piece
    // is compared whole, so an item called "lam" does not match. The test against name.size() lets
    // the last piece be read although no comma follows it.
    if (name[0] == ',') {
        std::size_t start = 0;
        while (start <= name.size()) {
            std::size_t end = name.find(',', start);
            if (end == std::string::npos) end = name.size();
            if (name.compare(start, end - start, item->mName) == 0) return true;
            start = end + 1;
        }
        return false;
    }
    return name == item->mName;
}

// Matching entries all get their turn; one that runs does not stop the search. The result is true
// as soon as one list reports that it ran.
bool Object::runMatching(std::vector<NamedAction>& entries, Object* item) {
    bool result = false;
    // By index: an action may add entries.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (matches(entries[i].Name, item) && entries[i].Actions.run(this, true)) result = true;
    }
    return result;
}

// With a null item only the entries with an empty name can match, so those act as handlers for an
// empty hand.
bool Object::applyObject(Object* item) {
    return runMatching(ApplyActions, item);
}

// An entry runs when its condition holds and it is not done. If its list reports that it did not
// run, the entry is neither marked done nor queued for flag removal, so it is tried again on the
// next call.
bool Object::onFlagsChanged() {
    if (mLevel == nullptr) return false;
    Flags& flags = mLevel->getFlags();
    bool result = false;
    for (std::size_t i = 0; i < FlagActions.size(); ++i) {
        NamedAction& entry = FlagActions[i];
        if ((entry.State & NamedAction::kDone) != 0) continue;
        if (!flags.checkCondition(entry.Name)) continue;
        if (!entry.Actions.run(this, true)) continue;
        // The flags are only queued here, joined by commas, and not removed at once, so the
        // entries after this one still see them. Two entries "a" and "b" leave "a,b" in
        // FlagsToRemove.
        if ((entry.State & NamedAction::kAutoRemove) != 0) {
            if (!flags.FlagsToRemove.empty()) flags.FlagsToRemove += ",";
            flags.FlagsToRemove += entry.Name;
        }
        // kDone is set only after a successful run and is what the first test of the loop looks
        // at, so a once entry fires a single time until its state is changed.
        if ((entry.State & NamedAction::kOnce) != 0) entry.State |= NamedAction::kDone;
        result = true;
    }
    return result;
}

// Ids are compared exactly, without the wildcard forms of matches, and the entry's State is not
// consulted, so a timer handler can run again each time its id comes up.
bool Object::onTimer(const std::string& id) {
    bool result = false;
    for (std::size_t i = 0; i < TimerActions.size(); ++i) {
        if (TimerActions[i].Name == id && TimerActions[i].Actions.run(this, true)) result = true;
    }
    return result;
}

bool Object::callFunction(const std::string& name) {
    bool result = false;
    for (std::size_t i = 0; i < FunctionsActions.size(); ++i) {
        NamedAction& entry = FunctionsActions[i];
        if (entry.Name != name) continue;
        // A done entry ends the call instead of being skipped. With two entries named "open", the
        // first marked once, the first call can run both, while a second call stops at the first
        // and returns false.
        if ((entry.State & NamedAction::kDone) != 0) return result;
        if (entry.Actions.run(this, true)) {
            if ((entry.State & NamedAction::kOnce) != 0) entry.State |= NamedAction::kDone;
            result = true;
        }
    }
    return result;
}

void Object::playPickupSound() {
    if (drag) playSoundEffect(drag->soundPickup);
}

bool Object::runDrop() {
    if (!drag) return false;
    const bool ran = drag->Actions.run(this, true);
    // Completed is set even when the action list reports that it did not run. Only kMulti keeps
    // the drag open for another go.
    if ((drag->flags & kMulti) == 0) drag->Completed = true;
    return ran;
}

void Object::playDropSound(bool /*dropped*/) {
    if (drag) playSoundEffect(drag->soundDrop);
}

// The effects start whether or not a handler matched the item, since the result of runMatching is
// not used.
void Object::hover(bool entering, Object* item) {
    if (!entering) return;
    runMatching(HoverActions, item);
    for (auto& effect : HoverEffects)
        effect->start();
}

void Object::startIdleEffects() {
    for (auto& effect : IdleEffects)
        effect->start();
}

// Must run after the level's objects and layers exist, because it looks them up by name. A part
// whose object is not found takes whatever findObject returns for a missing name.
void Object::resolveLinks() {
    if (inventory && mLevel != nullptr) {
        for (InventoryPart& part : inventory->parts)
            part.object = mLevel->findObject(part.objectName);
    }
    // Clearing an unknown name means that a highlight name still set after this call belongs to a
    // layer that was found.
    if (drag && !drag->highlight.empty()) {
        Layer* layer = mLevel != nullptr ? mLevel->findLayer(drag->highlight) : nullptr;
        if (layer != nullptr)
            layer->Visible = false;
        else
            drag->highlight.clear();
    }
}

// The cool-down advances only through this call, so an override that does not call tickCoolDown
// leaves it standing still.
void Object::update(float dt) {
    tickCoolDown(dt);
}

// A richer syntax than the one in matches: "[none]" wants an empty hand, "*" compares task names
// and "!" negates. The negated forms also pass for an empty hand, so "!lamp" accepts no item at
// all.
bool Object::passesItemFilter(const std::string& filter, const Object* item) {
    if (filter.empty()) return true;
    if (filter == "[none]") return item == nullptr;
    // "!*" has to be tested before "!". Otherwise "!*key" would be compared with an object name of
    // "*key" and would pass for nearly every item.
    if (filter.rfind("!*", 0) == 0) return item == nullptr || item->taskName != filter.substr(2);
    if (filter[0] == '!') return item == nullptr || item->mName != filter.substr(1);
    if (filter[0] == '*') return item != nullptr && item->taskName == filter.substr(1);
    return item != nullptr && item->mName == filter;
}

bool Object::showMessage(bool click, Object* item) {
    if (mLevel == nullptr || mLevel->getSceneInterface() == nullptr) return false;
    for (const Message& record : click ? clickMessages : hoverMessages) {
        if (!passesItemFilter(record.object, item)) continue;
        // An empty condition means that the message is unconditional, so it is settled here and
        // never handed to the flags. Records are tried in file order, so a general message placed
        // first hides the more specific ones after it.
        if (!record.condition.empty() && !holds(mLevel, record.condition)) continue;
        mLevel->getSceneInterface()->showMessage(this, record.message, record.sound);
        return true;
    }
    return false;
}

namespace {

void addFade(Layer* layer, float start, float end, bool visible) {
    graphic::Graphic* graphic = layer->getGraphic();
    if (graphic == nullptr) return;
    // The fade starts from the graphic's present alpha, not from a fixed end. A layer at alpha 100
    // that is told to disappear goes from 100 to 0, without a jump to 255 first.
    const float from = static_cast<float>(graphic->mColor.mAlpha);
    graphic->addEffector(graphic::EffectorPtr(
        new LayerFadeEffector(layer, start, end, visible, from, visible ? 255.0f : 0.0f)));
}

} // namespace

// Nothing happens when the layer already has the wanted visibility, and in that case the shadow is
// not touched either. The layer's own state decides for both.
void Object::fadeVisibility(float start, float end, bool visible) {
    Layer* layer = currentLayer();
    if (layer == nullptr || layer->Visible == visible) return;
    addFade(layer, start, end, visible);
    if (shadow != nullptr) addFade(shadow, start, end, visible);
}

// The shadow is changed only along with the layer. If the layer is already in the wanted state, a
// shadow that differs from it stays as it is.
void Object::setVisible(bool visible) {
    Layer* layer = currentLayer();
    if (layer == nullptr || layer->Visible == visible) return;
    layer->Visible = visible;
    if (shadow != nullptr) shadow->Visible = visible;
}

void Object::fadeShadow() {
    if (shadow == nullptr || shadow->getGraphic() == nullptr) return;
    shadow->getGraphic()->addEffector(graphic::EffectorPtr(new LayerFadeEffector(shadow, 0.0f, 0.5f, false)));
}

// Only the index moves; showing and hiding the layers is left to the caller. With three layers and
// index 2, the step gives 3, which becomes 0 when wrapping and 2 otherwise. Without layers the
// result is 0 or -1, and currentLayer gives null for both.
void Object::nextLayer(bool wrap) {
    const int count = static_cast<int>(mLayers.size());
    // A restored index may be anything up to the int range: at or past the end it steps to the
    // end instead of overflowing.
    ActiveLayer = ActiveLayer < count ? ActiveLayer + 1 : count;
    if (ActiveLayer >= count) ActiveLayer = wrap ? 0 : count - 1;
}

// Note the inverted result, which switchLayer relies on. The first layer with the name wins, and a
// failed search leaves ActiveLayer unchanged. Visibility is not touched.
bool Object::selectLayer(const std::string& name) {
    for (std::size_t i = 0; i < mLayers.size(); ++i) {
        if (mLayers[i]->getName() == name) {
            ActiveLayer = static_cast<int>(i);
            return false;
        }
    }
    return true;
}

void Object::switchLayer(const std::string& name, bool fade, float time) {
    // The old layer must be fetched before selectLayer moves ActiveLayer. When the name is unknown
    // the method leaves with both the index and the visibility as they were.
    Layer* old = currentLayer();
    if (selectLayer(name)) return;
    Layer* current = currentLayer();
    if (fade) {
        if (old != nullptr && old->getGraphic() != nullptr)
            old->getGraphic()->addEffector(
                graphic::EffectorPtr(new LayerFadeEffector(old, 0.0f, time, false)));
        if (current != nullptr && current->getGraphic() != nullptr)
            current->getGraphic()->addEffector(
                graphic::EffectorPtr(new LayerFadeEffector(current, 0.0f, time, true)));
    } else {
        // Hiding comes before showing, so switching to the layer that is already current leaves it
        // visible.
        if (old != nullptr) old->Visible = false;
        if (current != nullptr) current->Visible = true;
    }
}

// Can be called more than once, as each step also works on records that are already empty. Layers,
// the shadow and the name stay, because the layers belong to the level.
void Object::releaseData() {
    inventory.reset();
    hint.reset();
    drag.reset();
    highlightEffects.clear();
    highlightTypes.clear();
    ClickActions = ActionList();
    UseActions = ActionList();
    RefuseUseActions = ActionList();
    ApplyActions.clear();
    HoverActions.clear();
    FlagActions.clear();
    TimerActions.clear();
    FunctionsActions.clear();
    IdleEffects.clear();
    HoverEffects.clear();
    ClickEffects.clear();
    hoverMessages.clear();
    clickMessages.clear();
}

// The unlocked condition is tested first and overrules the rest: once it holds, even a default
// hint is no longer offered.
bool Object::canHint() const {
    if (!hint) return false;
    if (!hint->unlocked.empty() && holds(mLevel, hint->unlocked)) return false;
    if (hint->isDefault) return true;
    for (const auto& message : hint->messages)
        if (holds(mLevel, message.second)) return true;
    return false;
}

// For a hint not marked as default, this is true exactly when no message condition holds at
// present, so the answer can change with the flags.
bool Object::isDefaultHint() const {
    if (!hint) return false;
    if (hint->isDefault) return true;
    for (const auto& message : hint->messages)
        if (holds(mLevel, message.second)) return false;
    return true;
}

// The first message whose condition holds supplies the text, so the order in the level data is the
// priority. The result is also empty when that message has no text.
std::string Object::hintText() const {
    if (!hint) return {};
    for (const auto& message : hint->messages)
        if (holds(mLevel, message.second)) return message.first;
    return {};
}

// A shorter request cannot cut a running cool-down: with 5 seconds left, asking for 2 keeps 5 and
// asking for 8 gives 8.
void Object::setCoolDown(float t) {
    if (t < 0.0f)
        IgnoreTimer = -1.0f;
    else if (t > IgnoreTimer)
        IgnoreTimer = t;
}

void Object::tickCoolDown(float dt) {
    // The last step usually goes below zero, for example 0.25 - 0.5 = -0.25, and isCoolingDown
    // reads a negative value as no cool-down.
    if (IgnoreTimer > 0.0f) IgnoreTimer -= dt;
}

bool Object::getHint(HintRequest& request) const {
    // Text is given only when there is a hint that is not unlocked and not default, and one of its
    // messages applies. In the other cases, an object without any hint included, the request
    // points at the object itself.
    if (!canHint() || isDefaultHint()) {
        request.mKind = HintRequest::kShowObject;
        // The request holds a non-const pointer, while this method is const, hence the cast. It
        // does not own the object.
        request.mObject = const_cast<Object*>(this);
        request.mValue = 25000;
        return true;
    }
    const std::string text = hintText();
    if (text.empty()) return false;
    request.mKind = HintRequest::kShowText;
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    request.mText = app != nullptr ? app->resolveText(text) : text;
    return true;
}

// The element can itself be an entry when it carries the attribute, and its named children add
// further ones. The element's own entry comes first, so it also runs first.
void Object::loadNamedLists(std::vector<NamedAction>& list, XmlNode node, const char* attribute,
                            const char* childName, const char* childAttribute) {
    auto add = [&](const XmlNode& element, const char* nameAttribute) {
        NamedAction entry;
        entry.Name = element.getString(nameAttribute);
        entry.Actions.load(this, element);
        list.push_back(std::move(entry));
    };
    if (node.hasAttribute(attribute)) add(node, attribute);
    for (XmlNode child = node.child(childName); child.isValid(); child.next())
        add(child, childAttribute);
}

void Object::loadDrag(XmlNode node) {
    drag = std::make_unique<DragData>();
    // Positions in the level data do not include the level's offset, so it is added once, here.
    // The offset is cut to whole numbers before adding: x = 100 with an offset of 12.7 gives 112.
    const int offsetX = mLevel != nullptr ? Kit::truncToInt32(mLevel->getOffset().x) : 0;
    const int offsetY = mLevel != nullptr ? Kit::truncToInt32(mLevel->getOffset().y) : 0;
    drag->dropObject = node.getString("drop_object");
    if (node.hasAttribute("destination")) {
        drag->destination = parseIntPair(node.getString("destination"));
        // The sum is formed in double because adding two large ints could overflow, which is
        // undefined for signed values. truncToInt32 then brings it back to int.
        drag->destination.first = Kit::truncToInt32(static_cast<double>(drag->destination.first) + offsetX);
        drag->destination.second = Kit::truncToInt32(static_cast<double>(drag->destination.second) + offsetY);
    }
    // Only the corner is shifted and the size stays as parsed. Without the attribute the rectangle
    // keeps its default and gets no offset, so it can still be told from one that was set.
    if (node.hasAttribute("drop_area")) {
        drag->dropArea = parseRect(node.getString("drop_area"));
        drag->dropArea.mX = Kit::truncToInt32(static_cast<double>(drag->dropArea.mX) + offsetX);
        drag->dropArea.mY = Kit::truncToInt32(static_cast<double>(drag->dropArea.mY) + offsetY);
    }
    drag->condition = node.getString("condition");
    drag->highlight = node.getString("highlight");
    if (node.getBool("specify_x")) drag->flags |= kSpecifyX;
    if (node.getBool("specify_y")) drag->flags |= kSpecifyY;
    if (node.getBool("multi")) drag->flags |= kMulti;
    if (node.getBool("by_rect")) drag->flags |= kByRect;
    if (node.hasAttribute("target")) {
        drag->flags |= kTarget;
        drag->target = parseIntPair(node.getString("target"));
        drag->target.first = Kit::truncToInt32(static_cast<double>(drag->target.first) + offsetX);
        drag->target.second = Kit::truncToInt32(static_cast<double>(drag->target.second) + offsetY);
    }
    const std::string effect = node.getString("effect");
    // The effect is a two-bit value, not separate flags: special (0x300) contains the bits of both
    // switch (0x100) and fly (0x200). Compare flags & kEffectMask with a constant instead of
    // testing a single bit. An unknown or missing name gives fly.
    if (effect == "switch")
        drag->flags |= kEffectSwitch;
    else if (effect == "special")
        drag->flags |= kEffectSpecial;
    else
        drag->flags |= kEffectFly;
    if (node.hasAttribute("drag_area")) {
        drag->dragArea = parseRect(node.getString("drag_area"));
        drag->dragArea.mX = Kit::truncToInt32(static_cast<double>(drag->dragArea.mX) + offsetX);
        drag->dragArea.mY = Kit::truncToInt32(static_cast<double>(drag->dragArea.mY) + offsetY);
    }
    drag->stayWhereDragged = node.getBool("stay_where_dragged");
    drag->zOrder = node.getString("z_order");
    drag->soundPickup = node.getString("sound_pickup");
    drag->soundDrop = node.getString("sound_drop");
    drag->Actions.load(this, node);
}

void Object::loadEffectsElement(XmlNode node) {
    const float offsetX = mLevel != nullptr ? mLevel->getOffset().x : 0.0f;
    const float offsetY = mLevel != nullptr ? mLevel->getOffset().y : 0.0f;
    XmlNode hoverNode = node.child("Hover");
    if (hoverNode.isValid()) loadEffects(HoverEffects, this, hoverNode, offsetX, offsetY);
    XmlNode idle = node.child("Idle");
    if (!idle.isValid()) return;
    for (XmlNode group = idle.child("Group"); group.isValid(); group.next())
        IdleEffects.push_back(std::make_unique<GroupIdleWrapper>(group, this));
    // An Idle element that holds only groups ends here. An effect can be given as child elements
    // or as an attribute of Idle itself, so both are checked.
    if (!idle.hasChild("Effect") && !idle.hasAttribute("effect")) return;
    EffectList effects;
    loadEffects(effects, this, idle, offsetX, offsetY);
    // Without timing the effects run once, when the object starts its idle effects.
    const bool timed =
        idle.hasAttribute("timeout") || idle.hasAttribute("ttl") || idle.hasAttribute("ttlrand");
    // A delay of -1 stands for an absent attribute, which keeps it distinct from an explicit 0.
    const float delay = idle.hasAttribute("delay") ? idle.getFloat("delay") : -1.0f;
    // The timing belongs to the Idle element, so each effect gets its own wrapper with the same
    // numbers. The effect is moved into the wrapper or the list, which then owns it.
    for (auto& effect : effects) {
        if (timed)
            IdleEffects.push_back(std::make_unique<EffectIdleWrapper>(
                std::move(effect), idle.getFloat("timeout"), idle.getFloat("timeoutrand"),
                idle.getFloat("ttl"), idle.getFloat("ttlrand"), delay));
        else
            IdleEffects.push_back(std::move(effect));
    }
}

void Object::load(Level* level, XmlNode node) {
    // 1-7: identity and plain attributes.
    mLevel = level;
    // Both flags are reset because the attributes below change them only when present; an absent
    // "active" therefore means active.
    Active = true;
    noRemove = false;
    mName = node.getString("name");
    mNoHintScale = node.getBool("no_hint_scale");
    if (node.hasAttribute("active")) Active = node.getBool("active");
    // Flags are set before any layer or action list of this object is read, so later steps of the
    // load already see them.
    if (node.hasAttribute("initial_flags") && mLevel != nullptr)
        mLevel->getFlags().setFlags(node.getString("initial_flags"));
    if (node.getBool("noremove")) noRemove = true;
    if (node.getBool("special_find")) specialFind = true;
    if (node.hasAttribute("shadow") && mLevel != nullptr)
        shadow = mLevel->findLayer(node.getString("shadow"));
    if (node.hasAttribute("tags")) tags = node.getString("tags");
    multitask = node.getBool("multitask");

    // 8: the looks; a layer not marked active is hidden and brought up to date once.
    bool anyLayerChild = false;
    bool anyLayerHighlight = false;
    for (XmlNode child = node.child("Layer"); child.isValid(); child.next()) {
        anyLayerChild = true;
        if (child.hasChild("Highlight")) anyLayerHighlight = true;
        Layer* layer = mLevel != nullptr ? mLevel->findLayer(child.getString("name")) : nullptr;
        // A layer that the level does not have is skipped and takes no index. ActiveLayer
        // therefore counts the layers that were found, not the Layer elements.
        if (layer == nullptr) continue;
        mLayers.push_back(layer);
        // If several layers are marked active, the last one becomes current, and the earlier ones
        // are not hidden here.
        if (child.getBool("active")) {
            ActiveLayer = static_cast<int>(mLayers.size()) - 1;
        } else {
            layer->Visible = false;
            layer->update(0.0f);
        }
        layer->setObject(this);
    }
    // The layer that shares the object's name is used only when there is no Layer element at all,
    // not when the listed layers could not be found.
    if (!anyLayerChild && mLevel != nullptr) {
        if (Layer* own = mLevel->findLayer(mName)) {
            ActiveLayer = 0;
            addLayer(own);
        }
    }

    // 9-21: behaviour records.
    if (node.hasAttribute("visible") && !node.getBool("visible")) setVisible(false);
    // Read before Inventory, because loadInventory uses taskName for its default tooltip and fills
    // taskName only when it is still empty.
    if (XmlNode clicker = node.child("Clicker"); clicker.isValid()) {
        hasClicker = true;
        taskName = clicker.getString("task_name");
        if (taskName.empty()) taskName = mName;
    }
    if (XmlNode hintNode = node.child("Hint"); hintNode.isValid()) {
        hint = std::make_unique<Hint>();
        hint->isDefault = hintNode.getBool("default");
        // A message written on the Hint element itself goes in first, so hintText prefers it to
        // the Message children.
        if (hintNode.hasAttribute("flags"))
            hint->messages.emplace_back(hintNode.getString("msg"), hintNode.getString("flags"));
        for (XmlNode message = hintNode.child("Message"); message.isValid(); message.next())
            hint->messages.emplace_back(message.getString("msg"), message.getString("flags"));
        hint->unlocked = hintNode.getString("unlocked");
        hint->enablementCondition = hintNode.getString("enablementCondition");
    }
    if (XmlNode inventoryNode = node.child("Inventory"); inventoryNode.isValid())
        loadInventory(inventoryNode);
    if (XmlNode child = node.child("Click"); child.isValid()) ClickActions.load(this, child);
    if (XmlNode child = node.child("Use"); child.isValid()) UseActions.load(this, child);
    if (XmlNode child = node.child("RefuseUsing"); child.isValid()) RefuseUseActions.load(this, child);
    if (XmlNode child = node.child("Apply"); child.isValid())
        loadNamedLists(ApplyActions, child, "object", "Object", "name");
    if (XmlNode child = node.child("Hover"); child.isValid())
        loadNamedLists(HoverActions, child, "object", "Object", "name");
    if (XmlNode child = node.child("OnTimer"); child.isValid())
        loadNamedLists(TimerActions, child, "timer_id", "Timer", "timer_id");
    if (XmlNode child = node.child("FlagChanged"); child.isValid()) {
        auto add = [&](const XmlNode& element) {
            NamedAction entry;
            entry.Name = element.getString("state");
            if (element.getBool("auto_remove")) entry.State |= NamedAction::kAutoRemove;
            if (element.getBool("once")) entry.State |= NamedAction::kOnce;
            entry.Actions.load(this, element);
            FlagActions.push_back(std::move(entry));
        };
        // As in loadNamedLists, the element can be an entry of its own, placed before its Flags
        // children. It is built here because these entries also carry the auto_remove and once
        // bits.
        if (child.hasAttribute("state")) add(child);
        for (XmlNode flags = child.child("Flags"); flags.isValid(); flags.next())
            add(flags);
    }
    if (XmlNode child = node.child("Functions"); child.isValid()) {
        for (XmlNode function = child.child("Function"); function.isValid(); function.next()) {
            NamedAction entry;
            entry.Name = function.getString("name");
            if (function.getBool("once")) entry.State |= NamedAction::kOnce;
            entry.Actions.load(this, function);
            FunctionsActions.push_back(std::move(entry));
        }
    }
    if (XmlNode child = node.child("Drag"); child.isValid()) loadDrag(child);
    if (XmlNode child = node.child("Effects"); child.isValid()) loadEffectsElement(child);
    if (XmlNode child = node.child("Messages"); child.isValid()) {
        for (XmlNode message = child.child("Hover"); message.isValid(); message.next())
            hoverMessages.push_back(readMessage(message));
        for (XmlNode message = child.child("Click"); message.isValid(); message.next())
            clickMessages.push_back(readMessage(message));
    }
    type = node.getInt("type");

    // 23: placement of the current look.
    if (Layer* layer = currentLayer(); layer != nullptr && layer->getGraphic() != nullptr) {
        graphic::Graphic* graphic = layer->getGraphic();
        if (node.hasAttribute("rotation"))
            graphic->setRotation(node.getFloat("rotation") * std::numbers::pi_v<float> / 180.0f);
        if (node.hasAttribute("dx") || node.hasAttribute("dy"))
            graphic->setCenter(graphic->mCenter.x + graphic->getOffset().x + node.getFloat("dx"),
                               graphic->mCenter.y + graphic->getOffset().y + node.getFloat("dy"));
        if (node.hasAttribute("scale")) graphic->setScale(node.getFloat("scale"));
        if (node.hasAttribute("alpha")) graphic->setAlpha(node.getInt("alpha"));
    }

    // 24: one highlight for the object, else one entry per look when any look has one.
    auto addHighlight = [this](const XmlNode& element) {
        highlightTypes.push_back(element.getString("type"));
        HighlightEffectPtr effect(new HighlightEffect(this));
        effect->load(this, element);
        highlightEffects.push_back(std::move(effect));
    };
    if (XmlNode element = node.child("Highlight"); element.isValid()) {
        addHighlight(element);
    } else if (anyLayerHighlight) {
        for (XmlNode child = node.child("Layer"); child.isValid(); child.next()) {
            if (XmlNode element = child.child("Highlight"); element.isValid()) {
                addHighlight(element);
            } else {
                highlightTypes.emplace_back();
                highlightEffects.emplace_back();
            }
        }
    }

    // 25-27: how the task list shows the task.
    const std::string viewType = node.getString("taskViewType");
    // Any other value leaves taskViewType at its earlier value. If that is 0, the choice is made
    // further down, once it is known whether a contour image was loaded.
    if (viewType == "text")
        taskViewType = kViewText;
    else if (viewType == "contour")
        taskViewType = kViewContour;
    if (node.hasAttribute("contour")) {
        const std::string path = node.getString("contour");
        contour = loadImage(path);
        // If the contour cannot be loaded, the file of the current layer's image is tried instead.
        // Without such an image the contour stays null.
        if (!contour) {
            Layer* layer = currentLayer();
            graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
            ImagePtr image = graphic != nullptr ? graphic->getImage() : ImagePtr();
            if (image) {
                contour = loadImage(image->mFilePath);
                char line[1024];
                // snprintf cuts the text to the buffer and ends it with a zero, so long paths
                // shorten the log line instead of overrunning it.
                std::snprintf(line, sizeof line, "Failed to load contour %s, replacing with %s\n",
                              path.c_str(), image->mFilePath.c_str());
                Kit::AppLogToFile(line);
            }
        }
    }
    // Needs the contour result from above, the fallback included. An explicit viewType is kept, so
    // a contour view can be set while contour is null, and users of it must allow for that.
    if (taskViewType == 0) taskViewType = contour ? kViewContour : kViewText;

    // 28: item-use switches.
    if (node.hasChild("ApplyByRect")) applyByRect = true;
    if (node.hasChild("HideCursorOnUse")) hideCursorOnUse = true;
    if (node.hasChild("NoUseInventory")) mUsesInventory = false;
}

void Object::loadInventory(XmlNode node) {
    inventory = std::make_unique<InventoryData>();
    InventoryData& data = *inventory;
    for (XmlNode partNode = node.child("Part"); partNode.isValid(); partNode.next()) {
        InventoryPart part;
        part.image = getSharedImageByName(partNode.getString("image"));
        part.objectName = partNode.getString("object");
        part.x = partNode.getInt("x");
        part.y = partNode.getInt("y");
        part.PartFound = partNode.getBool("present");
        data.parts.push_back(std::move(part));
    }
    if (node.hasAttribute("image")) data.image = getSharedImageByName(node.getString("image"));
    if (node.hasAttribute("locked_pic"))
        data.lockedImage = getSharedImageByName(node.getString("locked_pic"));
    if (node.hasAttribute("cursor_pic"))
        data.cursorImage = getSharedImageByName(node.getString("cursor_pic"));
    data.Found = node.getBool("present");
    data.show = node.getBool("show");
    data.noRemove = node.getBool("no_remove");
    data.singleSlot = node.getBool("single_slot");
    data.tooltip = node.getString("tooltip");
    if (data.tooltip.empty()) data.tooltip = taskName + "_tip";
    if (taskName.empty()) taskName = node.hasAttribute("group") ? node.getString("group") : mName;
    // An item that is present as a whole counts all its parts as found, whatever their own
    // "present" says. Otherwise it is active only if it has parts and each is found: two of three
    // gives false, and so does an item without parts.
    if (data.Found) {
        for (InventoryPart& part : data.parts)
            part.PartFound = true;
        data.Active = true;
    } else {
        data.Active = !data.parts.empty();
        for (const InventoryPart& part : data.parts)
            if (!part.PartFound) data.Active = false;
    }
    for (XmlNode task = node.child("Task"); task.isValid(); task.next())
        data.Tasks.push_back(task.getString("name"));
    // Only an item without parts borrows the layer's picture. The image is settled first, because
    // the cursor falls back to it: with an explicit image and no cursor_pic, the cursor shows that
    // image and not the layer's.
    if (data.parts.empty()) {
        Layer* layer = currentLayer();
        graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
        ImagePtr layerImage = graphic != nullptr ? graphic->getImage() : ImagePtr();
        if (!data.image) data.image = layerImage;
        if (!data.cursorImage) data.cursorImage = data.image ? data.image : layerImage;
    }
}

// The result is never null: without the child element the holder simply has an empty click list.
// The list is loaded with the holder as its object, and moving the unique_ptr to the caller does
// not change the holder's address. The caller owns it.
std::unique_ptr<Object> actionHolder(Level* level, const XmlNode& node, const char* child) {
    auto holder = std::make_unique<Object>(level);
    if (const XmlNode list = node.child(child); list.isValid())
        holder->getClickActions().load(holder.get(), list);
    return holder;
}

} // namespace ispy
