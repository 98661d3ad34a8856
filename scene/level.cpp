/*
 * Runs a scene frame by frame and keeps its layers, objects, timers and action lists consistent
 * while script handlers change them. Layers are owned either by the z-order or by the removed
 * list, while the retiring and special hit-test lists hold bare pointers that must be dropped
 * before a layer is deleted. Each update works through layers, objects, flag changes and timers,
 * and ends with the action lists put off until then. Handlers called on the way may add objects or
 * timers, so loops go by index and queues are copied or swapped out before they run. Mouse queries
 * walk the same z-order from the top down, first to a layer and then to its owning object.
 */
#include "scene/level.h"

#include "scene/layer_text_effect.h"

#include "scene/scene_interface.h"

#include "base/geometry.h"
#include "scene/action_list.h"
#include "scene/ambient_holder_service.h"
#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/minigame_object.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include "base/color.h"
#include "game/struct_string.h"
#include "platform/crt_random.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <cstdio>

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace ispy {

Level::Level() : mLevelObject(this) {}

Level::~Level() {
    // Effects a restore of the layers' lists made are deleted first, while the objects they
    // name and the layers they sit on are still there, and no list keeps them afterwards.
    dropRestoredEffects();
    // Sublocations and objects let go before any layer goes, and no layer's effect lists are
    // read once the layers start going.
    mLevelObject.releaseData();
    for (const std::unique_ptr<SubLocationBase>& sublocation : mSublocations)
        sublocation->release();
    for (const std::unique_ptr<Object>& object : mObjects)
        object->releaseData();
    for (const std::unique_ptr<Layer>& layer : mLayers)
        layer->release();
    // Objects and sublocations are deleted while the layers still exist, and the two lists of bare
    // layer pointers are emptied before the layers themselves go.
    mObjects.clear();
    mSublocations.clear();
    mRetiringLayers.clear();
    mSpecialHitTestList.clear();
    mLayers.clear();
    mRemovedLayers.clear();
    // The layers they sat on are gone: nothing is detached, only the texts are deleted.
    TextEffects.clear();
    unloadSounds();
}

void Level::dropRestoredEffects() {
    // Ownership is gathered from all the layers before any list is searched, so an effect listed
    // on a layer other than its owner is found too.
    std::vector<std::unique_ptr<Effect>> restored;
    auto collect = [&restored](Layer& layer) {
        for (auto& effect : layer.mRestoredEffects)
            restored.push_back(std::move(effect));
        layer.mRestoredEffects.clear();
    };
    for (const std::unique_ptr<Layer>& layer : mLayers)
        collect(*layer);
    for (const std::unique_ptr<Layer>& layer : mRemovedLayers)
        collect(*layer);
    if (restored.empty()) return;
    // Compares addresses only; the effects are still alive at this point and are deleted after the
    // last list has been cleared of them.
    auto forget = [&restored](std::vector<Effect*>& list) {
        std::erase_if(list, [&restored](const Effect* effect) {
            return std::any_of(restored.begin(), restored.end(),
                               [effect](const std::unique_ptr<Effect>& r) { return r.get() == effect; });
        });
    };
    auto forgetIn = [&forget](Layer& layer) {
        forget(layer.AssignedEffects);
        forget(layer.NamedEffects);
    };
    for (const std::unique_ptr<Layer>& layer : mLayers)
        forgetIn(*layer);
    for (const std::unique_ptr<Layer>& layer : mRemovedLayers)
        forgetIn(*layer);
    // Deleted one by one from the newest; a destructor that takes its effect off a layer
    // finds it gone already.
    while (!restored.empty())
        restored.pop_back();
}

void Level::start() {
    runNamedList("[start]");
    for (const std::unique_ptr<SubLocationBase>& sublocation : mSublocations)
        sublocation->attachInterface(mInterface);
}

void Level::finish() {
    runNamedList("[finish]");
    mFinished = true;
}

void Level::onComplete() {
    // If the value comes back empty, the empty name still runs the entries whose own name is empty
    // or "*".
    const StructString tags(mTags);
    if (tags.has("complete")) runNamedList(tags.getValue("complete", std::string()));
}

void Level::addNamedList(NamedAction list) {
    mNamedLists.push_back(std::move(list));
}

namespace {

// Only an entry that begins with a comma is a list. For ",a,b" the loop compares "a" (begin 1, end
// 2), then "b" (begin 3, end 4), and stops at begin 5. Items are compared whole and spaces are not
// trimmed. An entry "a,b" without the leading comma is one single name and matches only that exact
// string.
bool namedListMatches(const std::string& entry, const std::string& name) {
    if (entry.empty() || entry == "*" || entry == name) return true;
    if (entry.front() != ',') return false;
    std::size_t begin = 1;
    // Equality is allowed so that a trailing comma yields one last empty item: in ",a," begin
    // reaches 3, the size, and compares an empty piece.
    while (begin <= entry.size()) {
        std::size_t end = entry.find(',', begin);
        if (end == std::string::npos) end = entry.size();
        if (entry.compare(begin, end - begin, name) == 0) return true;
        begin = end + 1;
    }
    return false;
}

} // namespace

// The size is read again on each pass, so a list added by a running list is tried for the same
// name as well. The true lets a list put itself off to the deferred step, where runDeferredLists
// passes false.
void Level::runNamedList(const std::string& name) {
    // By index: a list may add named lists while it runs.
    for (std::size_t i = 0; i < mNamedLists.size(); ++i)
        if (namedListMatches(mNamedLists[i].Name, name)) mNamedLists[i].Actions.run(&mLevelObject, true);
}

SubLocationBase* Level::addSublocation(std::unique_ptr<SubLocationBase> sublocation) {
    if (!sublocation) return nullptr;
    mSublocations.push_back(std::move(sublocation));
    return mSublocations.back().get();
}

SubLocationBase* Level::findSublocation(const std::string& name) const {
    for (const std::unique_ptr<SubLocationBase>& sublocation : mSublocations)
        if (sublocation->getName() == name) return sublocation.get();
    return nullptr;
}

void Level::loadSublocationAmbients(AmbientHolderService& holder, const std::string& prefix) {
    for (const std::unique_ptr<SubLocationBase>& sublocation : mSublocations) {
        const std::string own = sublocation->getAmbientsId();
        if (!own.empty()) {
            // The result is not looked at: the sublocation keeps its own id whether or not the set
            // loads, and the prefix is not tried for it.
            holder.loadAmbient(own);
            continue;
        }
        if (prefix.empty()) continue;
        // Prefix "amb_" and a sublocation named "cave" give "amb_cave".
        const std::string candidate = prefix + sublocation->getName();
        // Asking hasAmbient first spares a second load of a set the holder already has. A result
        // of 0 from loadAmbient counts as success here, and on anything else the sublocation stays
        // without an id.
        if (holder.hasAmbient(candidate) || holder.loadAmbient(candidate) == 0)
            sublocation->setAmbientsId(candidate);
    }
}

bool Level::showSublocation(const std::string& name, bool show) {
    SubLocationBase* sublocation = findSublocation(name);
    if (sublocation == nullptr) return false;
    // This call is made even when no interface is attached and is then handed null; only the one
    // after it is guarded.
    sublocation->setShown(mInterface, show);
    if (mInterface != nullptr) mInterface->setSublocationShown(sublocation, show);
    return true;
}

void Level::draw(Kit::Graphics* g) {
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->Visible) layer->draw(g);
}

void Level::drawBusyLayers(Kit::Graphics* g) {
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->getGraphic() != nullptr && !layer->getGraphic()->effectorsFinished()) layer->draw(g);
}

void Level::drawLayerMasks(Kit::Graphics* g) {
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->Visible) layer->drawMask(g);
}

void Level::drawDebugInfo(Kit::Graphics* g, const Kit::Point& mouse, const Kit::Point& textPosition,
                          const Kit::Point& boxPosition, const Kit::Color& color) {
    // Only for the level the scene shows.
    if (g == nullptr || mInterface == nullptr || mInterface->getCurrentLevel() != this) return;
    Layer* layer = layerAt(mouse.mX, mouse.mY);
    Object* object = objectOfLayer(layer);

    std::vector<std::string> lines;
    // snprintf cuts longer text at 511 characters, so long layer or object names are shortened
    // rather than overrunning the buffer.
    char line[512];
    std::snprintf(line, sizeof line, "%s (%s)", layer != nullptr ? layer->mName.c_str() : "--",
                  object != nullptr ? object->getName().c_str() : "--");
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "x: %d y: %d;", mouse.mX, mouse.mY);
    lines.emplace_back(line);
    // Both parts are cut to whole numbers before they are added: mouse x 100 with offset 12.7
    // shows 112. An offset of 0.5 still brings the line up, though it adds 0.
    if (mOffset.x != 0.0f || mOffset.y != 0.0f) {
        std::snprintf(line, sizeof line, "world x: %d y: %d;",
                      Kit::truncToInt32(static_cast<double>(mouse.mX) + Kit::truncToInt32(mOffset.x)),
                      Kit::truncToInt32(static_cast<double>(mouse.mY) + Kit::truncToInt32(mOffset.y)));
        lines.emplace_back(line);
    }

    const Kit::Color shadow(255 - color.mRed, 255 - color.mGreen, 255 - color.mBlue, 255);
    // Without a font the line height is 0, so y does not advance between lines.
    const int lineHeight = g->GetFont() != nullptr ? g->GetFont()->GetLineSpacing() : 0;
    g->PushState();
    int y = textPosition.mY;
    for (const std::string& text : lines) {
        g->SetColor(shadow);
        g->DrawString(text, textPosition.mX + 1, y + 1);
        g->SetColor(color);
        g->DrawString(text, textPosition.mX, y);
        y += lineHeight;
    }

    constexpr int kWrapWidth = 300;
    constexpr int kMargin = 20;
    const std::string listing = mFlags.describe();
    int textWidth = 0;
    // The box follows the width reported in textWidth, not the wrap width: 180 pixels of text make
    // a box of 180 + 2 * 20 = 220.
    const int textHeight = g->GetWordWrappedHeight(kWrapWidth, listing, -1, &textWidth);
    g->SetColor(Kit::Color(color.mRed, color.mGreen, color.mBlue, 150));
    g->FillRect(boxPosition.mX, boxPosition.mY, textWidth + 2 * kMargin, textHeight + 2 * kMargin);
    g->SetColor(shadow);
    g->WriteWordWrapped(Kit::Rect(boxPosition.mX + kMargin, boxPosition.mY + kMargin, kWrapWidth, textHeight),
                        listing);
    g->PopState();

    // Drawn after PopState, so the mask does not take on the colours set for the text.
    if (layer != nullptr) layer->drawMask(g);
}

Object* Level::objectAtItem(Object* item, int x, int y) {
    // A 51 by 40 picture held at 200, 100 tests the rectangle from 175, 80 with its full size. The
    // layer found has passed layerAtRect's filter, and objectOfLayer then also asks that its owner
    // be active.
    Kit::Image* image = item != nullptr ? item->inventoryImage() : nullptr;
    if (image == nullptr) return nullptr;
    return objectOfLayer(
        layerAtRect(x - image->mWidth / 2, y - image->mHeight / 2, image->mWidth, image->mHeight));
}

bool Level::update(float dt) {
    // Retiring layers that have gone idle leave the z-order; one that left it some other way
    // just leaves the list.
    for (std::size_t i = 0; i < mRetiringLayers.size();) {
        Layer* layer = mRetiringLayers[i];
        auto found = findInZOrder(layer);
        if (found == mLayers.end()) {
            mRetiringLayers.erase(mRetiringLayers.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (layer->isIdle()) {
            // takeOut also erases the layer from mRetiringLayers, so the next entry slides into
            // slot i and i must not advance. The same holds for the erase above.
            mRemovedLayers.push_back(takeOut(layer));
        } else {
            ++i;
        }
    }

    // By index: an update may change the z-order or the objects.
    for (std::size_t i = 0; i < mLayers.size(); ++i) {
        Layer* layer = mLayers[i].get();
        if (layer->Visible) {
            layer->update(dt);
        } else if (auto* group = dynamic_cast<LayerGroup*>(layer)) {
            // Hidden from outside its own update (a fade too short to show, a script): the
            // members still hear of it, or they would stay shown for good.
            group->pushStates();
        }
    }
    for (std::size_t i = 0; i < mObjects.size(); ++i)
        mObjects[i]->update(dt);

    if (mFlags.Changed) {
        // Cleared before the handlers run, so that a flag changed by one of them can be told apart
        // and reaches the next update instead of being lost.
        mFlags.Changed = false;
        for (std::size_t i = 0; i < mObjects.size(); ++i)
            mObjects[i]->onFlagsChanged();
        const bool changed = mFlags.Changed;
        // The names are taken once every handler has run, so names a handler adds are cleared in
        // this same pass.
        const std::string toRemove = std::exchange(mFlags.FlagsToRemove, {});
        if (!toRemove.empty()) mFlags.clearFlags(toRemove);
        // What the handlers set is seen by the next update; the clearing above is not a change.
        mFlags.Changed = changed;
    }

    // Timers come before the deferred step, so a list that a timer handler defers still runs in
    // this update.
    updateTimers(dt);
    runDeferredLists();
    return true;
}

// At level time 10, with interval 2, maximum 5 and a draw of 5000, r is 0.5 and the tick falls at
// 10 + 2 + 1.5 = 13.5. The largest r is 0.9999, so the maximum itself is not reached. A maximum
// below the interval shortens the wait: 0 does not mean "no maximum" but pulls the tick towards
// the present, so a fixed interval needs both values equal.
void Level::armTimer(lvlTimer& timer) const {
    const float r = static_cast<float>(platform::Rand() % 10000) * 0.0001f;
    timer.NextTick = ElapsedTime + timer.Interval + (timer.MaxInterval - timer.Interval) * r;
}

// A long frame does not make up missed ticks: with an interval of 1 and a dt of 5, a repeating
// timer fires once and is armed again from the new level time, not from the moment it was due.
void Level::updateTimers(float dt) {
    ElapsedTime += dt;
    std::vector<std::string> fired;
    for (std::size_t i = 0; i < Timers.size();) {
        lvlTimer& timer = Timers[i];
        // The comparison is strict, so a timer due exactly at the present time waits for a later
        // update.
        if (!(timer.NextTick < ElapsedTime)) {
            ++i;
            continue;
        }
        // The id is copied because the entry may be erased just below, and because handlers may
        // start or stop timers, which moves the vector's contents. An id noted here is still
        // delivered if an earlier handler stops that timer.
        fired.push_back(timer.Id);
        if (timer.Multi == 0) {
            Timers.erase(Timers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            armTimer(timer);
            ++i;
        }
    }
    for (const std::string& id : fired)
        for (std::size_t i = 0; i < mObjects.size(); ++i)
            mObjects[i]->onTimer(id);
}

// Calling this for a timer that is already running replaces its values and counts its wait from
// now, so repeated calls keep pushing the tick back.
void Level::startTimer(const std::string& name, float interval, float maxInterval, int repeat) {
    auto found = std::find_if(Timers.begin(), Timers.end(), [&](const lvlTimer& t) { return t.Id == name; });
    if (found == Timers.end()) {
        Timers.push_back(lvlTimer{name, 0.0f, 0.0f, 0, 0.0f});
        // The iterator is taken afresh because push_back may have moved the whole vector.
        found = Timers.end() - 1;
    }
    found->Interval = interval;
    found->MaxInterval = maxInterval;
    found->Multi = repeat;
    armTimer(*found);
}

void Level::stopTimer(const std::string& name) {
    auto found = std::find_if(Timers.begin(), Timers.end(), [&](const lvlTimer& t) { return t.Id == name; });
    if (found != Timers.end()) Timers.erase(found);
}

void Level::addTextEffect(std::unique_ptr<ISpyLayerTextEffect> effect) {
    if (effect) TextEffects.push_back(std::move(effect));
}

ISpyLayerTextEffect* Level::findTextEffect(const std::string& layerName) const {
    for (const std::unique_ptr<ISpyLayerTextEffect>& effect : TextEffects)
        if (effect->getLayer() != nullptr && effect->getLayer()->getName() == layerName) return effect.get();
    return nullptr;
}

Object* Level::findObject(const std::string& name) const {
    for (const std::unique_ptr<Object>& object : mObjects)
        if (object->getName() == name) return object.get();
    return nullptr;
}

// With "door" mapped to "door_1", the layer "door_1" is returned if there is one, and otherwise
// the search falls back to "door". detachLayer and removeLayer look up through here and so obey
// the table, while insertLayer compares its anchor's name directly and does not.
Layer* Level::findLayer(const std::string& name) const {
    if (!mRenameTable.empty()) {
        const auto renamed = mRenameTable.find(name);
        if (renamed != mRenameTable.end())
            for (const std::unique_ptr<Layer>& layer : mLayers)
                if (layer->mName == renamed->second) return layer.get();
    }
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->mName == name) return layer.get();
    return nullptr;
}

Object* Level::topObject() const {
    return findObject("[top]");
}

bool Level::containsLayer(const Layer* layer) const {
    return std::any_of(mLayers.begin(), mLayers.end(),
                       [&](const std::unique_ptr<Layer>& l) { return l.get() == layer; });
}

Layer* Level::layerAt(int x, int y) {
    for (auto it = mSpecialHitTestList.rbegin(); it != mSpecialHitTestList.rend(); ++it)
        if ((*it)->hitTest(x, y)) return (*it)->Active ? *it : nullptr;
    // Strict mode has an effect only when the special list has entries; with an empty list the
    // z-order is searched as usual.
    if (!mSpecialHitTestList.empty() && mStrict) return nullptr;
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it)
        if ((*it)->hitTest(x, y)) return (*it)->Active ? it->get() : nullptr;
    return nullptr;
}

// Differs from layerAt in two ways: an inactive layer does not hide what lies below it, and
// neither the special list nor the strict mark is consulted.
Layer* Level::layerAtRect(int x, int y, int width, int height) {
    const Kit::Rect rect(x, y, width, height);
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it) {
        Layer* layer = it->get();
        if (!layer->hitTestRect(rect) || !layer->Active) continue;
        const Object* object = layer->getObject();
        if (object != nullptr && object->isClickable(false) && object->hasNamedHandlers()) return layer;
    }
    return nullptr;
}

// Each object starts its idle effects before the objects after it have resolved their links, so
// those effects cannot count on later objects being linked.
void Level::linkObjects() {
    for (std::size_t i = 0; i < mObjects.size(); ++i) {
        mObjects[i]->resolveLinks();
        mObjects[i]->startIdleEffects();
    }
}

Object* Level::objectOfLayer(Layer* layer) const {
    if (layer == nullptr) return nullptr;
    Object* object = layer->getObject();
    return object != nullptr && object->Active ? object : nullptr;
}

Object* Level::objectAt(int x, int y) {
    return objectOfLayer(layerAt(x, y));
}

Object* Level::activeMinigameObject() {
    for (const std::unique_ptr<Object>& object : mObjects) {
        if (!object->Enabled || !object->Active) continue;
        const auto* minigame = dynamic_cast<const MinigameObject*>(object.get());
        if (minigame != nullptr && minigame->isRunningIn(*this)) return object.get();
    }
    return nullptr;
}

std::vector<std::unique_ptr<Layer>>::iterator Level::findInZOrder(const Layer* layer) {
    return std::find_if(mLayers.begin(), mLayers.end(),
                        [&](const std::unique_ptr<Layer>& l) { return l.get() == layer; });
}

// The special hit-test list keeps its pointer to the layer. A caller that may delete the layer has
// to erase it there, as detachLayer does.
std::unique_ptr<Layer> Level::takeOut(const Layer* layer) {
    auto found = findInZOrder(layer);
    if (found == mLayers.end()) return nullptr;
    // Moved out before the erase, which would otherwise delete the layer along with its slot.
    std::unique_ptr<Layer> taken = std::move(*found);
    mLayers.erase(found);
    std::erase(mRetiringLayers, taken.get());
    return taken;
}

// Only the sign of order counts. In the order bg, door, front, a layer inserted at "door" with -1
// gives bg, new, door, front, and with 1 or 5 it gives bg, door, new, front. With 0 the name is
// not even looked up.
Layer* Level::insertLayer(std::unique_ptr<Layer> layer, const std::string& name, int order) {
    if (!layer) return nullptr;
    Layer* inserted = layer.get();
    auto anchor = order == 0
                      ? mLayers.end()
                      : std::find_if(mLayers.begin(), mLayers.end(),
                                     [&](const std::unique_ptr<Layer>& l) { return l->mName == name; });
    if (anchor == mLayers.end()) {
        mLayers.push_back(std::move(layer));
        return inserted;
    }
    // Read before the insert, which makes the anchor iterator invalid. A layer that ends up on top
    // for want of an anchor keeps the parent it came with.
    inserted->setParent((*anchor)->mParent);
    mLayers.insert(order < 0 ? anchor : anchor + 1, std::move(layer));
    return inserted;
}

void Level::moveLayer(Layer* layer, const std::string& name, int order) {
    auto found = findInZOrder(layer);
    if (layer == nullptr || found == mLayers.end()) return;
    // Moving keeps a retiring layer retiring.
    std::unique_ptr<Layer> taken = std::move(*found);
    // The layer is out of the order before its anchor is searched, so giving its own name finds no
    // anchor, unless another layer shares the name, and puts it on top.
    mLayers.erase(found);
    insertLayer(std::move(taken), name, order);
}

std::unique_ptr<Layer> Level::detachLayer(const std::string& name) {
    // An unknown name needs no check of its own: findLayer gives null, takeOut finds no such layer
    // and null is returned.
    std::unique_ptr<Layer> taken = takeOut(findLayer(name));
    // The caller may delete it: nothing here may point to it any more.
    if (taken) std::erase(mSpecialHitTestList, taken.get());
    return taken;
}

Layer* Level::findLayerAnywhere(const std::string& name, bool take, std::unique_ptr<Layer>* taken) {
    assert(!take || taken != nullptr);
    const auto named = [&](const std::unique_ptr<Layer>& layer) { return layer->mName == name; };
    if (const auto found = std::find_if(mLayers.begin(), mLayers.end(), named); found != mLayers.end()) {
        Layer* layer = found->get();
        // Going through takeOut ends the layer's retirement as well; a plain move would leave its
        // pointer in that list.
        if (take && taken != nullptr) *taken = takeOut(layer);
        return layer;
    }
    const auto found = std::find_if(mRemovedLayers.begin(), mRemovedLayers.end(), named);
    if (found == mRemovedLayers.end()) return nullptr;
    // The bare pointer is fetched first, because the move empties the slot and the erase
    // invalidates the iterator.
    Layer* layer = found->get();
    if (take && taken != nullptr) {
        *taken = std::move(*found);
        mRemovedLayers.erase(found);
    }
    return layer;
}

void Level::removeLayer(const std::string& name, bool finish) {
    Layer* layer = findLayer(name);
    if (layer == nullptr) return;
    // A hidden layer leaves at once even with finish set, and takeOut then also ends a retirement
    // begun while it was visible.
    if (finish && layer->Visible) {
        layer->stopEffects(true);
        // A second call for a layer already on its way out stops its effects again but must not
        // enter it twice.
        if (std::find(mRetiringLayers.begin(), mRetiringLayers.end(), layer) == mRetiringLayers.end())
            mRetiringLayers.push_back(layer);
        return;
    }
    // The layer is kept, not deleted, so pointers to it stay good and findLayerAnywhere can still
    // bring it back.
    mRemovedLayers.push_back(takeOut(layer));
}

void Level::deferActionList(Object* object, ActionList* list) {
    // The queue does not own the list, which must stay alive until the deferred step. A null
    // object is accepted and stands for the "[top]" object.
    if (list != nullptr) mDeferredLists.push_back(DeferredList{object, list});
}

void Level::runDeferredLists() {
    if (mDeferredLists.empty()) return;
    // The queue is swapped out before anything runs, so a list that defers others fills a fresh
    // vector and not the one being walked.
    const std::vector<DeferredList> queue = std::exchange(mDeferredLists, {});
    // The "[top]" object is looked up per entry, when its turn comes, so a change made by an
    // earlier list counts. It is null if no object has that name.
    for (const DeferredList& entry : queue)
        entry.mList->run(entry.mObject != nullptr ? entry.mObject : topObject(), false);
}

Layer* Level::addLayer(std::unique_ptr<Layer> layer) {
    if (!layer) return nullptr;
    mLayers.push_back(std::move(layer));
    return mLayers.back().get();
}

Object* Level::addObject(std::unique_ptr<Object> object) {
    if (!object) return nullptr;
    // An object that already names a level keeps it, even though this level owns it from here on.
    if (object->getLevel() == nullptr) object->setLevel(this);
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}

} // namespace ispy
