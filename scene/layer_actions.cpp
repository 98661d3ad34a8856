/*
 * Changes layers and objects when scene actions run: it shows, hides, switches, removes, reorders
 * and clones them. Loading stores the attributes, and names are looked up when the action
 * executes, so a target that does not exist at that moment is skipped. Layer visibility goes
 * through fadeLayer, which puts a timed effector on the layer's graphic, whereas tri-state flags
 * change at once. Whether and when the base execution runs differs between the actions, so check
 * it before changing an early return. The last function registers the classes under their action
 * names.
 */
#include "scene/layer_actions.h"

#include "scene/effect_actions.h"
#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/object.h"

#include "base/string_utils.h"
#include "game/creator_registry.h"
#include "game/text_parsing.h"

#include <cstring>
#include <memory>

namespace ispy {

namespace {

// A float attribute, or the fallback when it is missing.
float floatOr(const XmlNode& node, const char* attribute, float fallback) {
    // The fallback replaces a missing attribute, not a zero: a "fade_time" of 0 that is written
    // out stays 0.
    return node.hasAttribute(attribute) ? node.getFloat(attribute) : fallback;
}

bool isOtherObjectNamed(const Level& level, const Object* self, const std::string& name) {
    // Leaves out the object itself, so a clone already in the level does not clash with its own
    // name.
    for (const auto& object : level.getObjects())
        if (object.get() != self && object->getName() == name) return true;
    return false;
}

} // namespace

TriState parseTriState(const char* text) {
    // The match is exact and case-sensitive. Other text, such as "true" or an empty string, gives
    // Unchanged, so the flag keeps its value.
    if (std::strcmp(text, "1") == 0) return TriState::On;
    if (std::strcmp(text, "0") == 0) return TriState::Off;
    if (std::strcmp(text, "toggle") == 0) return TriState::Toggle;
    return TriState::Unchanged;
}

void applyTriState(TriState state, bool& flag) {
    switch (state) {
    case TriState::On:
        flag = true;
        break;
    case TriState::Off:
        flag = false;
        break;
    case TriState::Toggle:
        flag = !flag;
        break;
    case TriState::Unchanged:
        break;
    }
}

void fadeLayer(Layer& layer, float start, float end, bool visible, bool replace) {
    // The layer's own graphic, not getGraphic: a group answers that with its first member's
    // graphic, which would fade that member alone and end the fade outside the group's update,
    // where the hidden group never passes its state on to the members. The group's own graphic
    // holds every member's.
    graphic::Graphic* picture = layer.Graphic.get();
    // Without a graphic there is nothing to carry the effector, so the flag is switched at once
    // and the times are ignored.
    if (picture == nullptr) {
        layer.Visible = visible;
        return;
    }
    graphic::EffectorPtr fade(new LayerFadeEffector(&layer, start, end, visible));
    // The switchlayer action asks for replacement; layerstate adds its fade beside the effectors
    // already there.
    if (replace)
        picture->setEffector(fade);
    else
        picture->addEffector(fade);
}

// --- layerstate ----------------------------------------------------------------------------------

void LayerStateAction::load(XmlNode node) {
    Action::load(node);
    mLayer = node.getString("layer");
    mVisible = parseTriState(node.getString("visible"));
    mFadeTime = floatOr(node, "fade_time", 1.0f);
    mDelay = floatOr(node, "delay", 0.0f);
    // Kept for describe alone; execute needs no such test, since Unchanged leaves the flag as it
    // is.
    mTransparentGiven = node.hasAttribute("transparent");
    mTransparent = parseTriState(node.getString("transparent"));
}

Layer* LayerStateAction::findLayer() const {
    Level* level = getOwnerLevel();
    if (level == nullptr || mLayer.empty()) return nullptr;
    // The name is expanded at each call and not at load, so the same action may find another layer
    // the next time it runs.
    return level->findLayer(expandText(mLayer));
}

void LayerStateAction::execute() {
    if (Layer* layer = findLayer()) {
        // Just "1" and "0" start a fade here; "toggle" starts none. A delay of 0.5 with a fade
        // time of 1.0 fades from 0.5 to 1.5. Transparent changes immediately, without waiting for
        // the delay.
        if (mVisible == TriState::On || mVisible == TriState::Off)
            fadeLayer(*layer, mDelay, mDelay + mFadeTime, mVisible == TriState::On, false);
        applyTriState(mTransparent, layer->Transparent);
    }
    // Runs even when no layer was found.
    Action::execute();
}

std::string LayerStateAction::describe() const {
    std::string detail;
    // Prints the delay and the length of the fade, not its start and end: delay 0.5 and fade time
    // 1.0 give "v=1 (0.5, 1.0), ".
    if (mVisible == TriState::On || mVisible == TriState::Off)
        detail = Kit::FormatString(mVisible == TriState::On ? "v=1 (%0.1f, %0.1f), " : "v=0 (%0.1f, %0.1f), ",
                                   static_cast<double>(mDelay), static_cast<double>(mFadeTime));
    if (mTransparentGiven) detail += Kit::FormatString("tr=%d", static_cast<int>(mTransparent));
    // Looked up afresh, so the text tells whether the layer can be found now, not whether the last
    // execution found it.
    const Layer* layer = findLayer();
    return Kit::FormatString("LayerState: %s (%s)",
                             layer != nullptr ? layer->getName().c_str() : "failed: no layer",
                             detail.c_str());
}

// --- objectstate ---------------------------------------------------------------------------------

void ObjectStateAction::load(XmlNode node) {
    Action::load(node);
    mActive = parseTriState(node.getString("active"));
    mVisible = parseTriState(node.getString("visible"));
    mFadeTime = floatOr(node, "fade_time", 1.0f);
    mDelay = floatOr(node, "delay", 0.0f);
}

void ObjectStateAction::execute() {
    if (Object* target = getTarget()) {
        // Active switches at once, even when the visibility fade is still waiting for its delay.
        applyTriState(mActive, target->Active);
        if (mVisible == TriState::On || mVisible == TriState::Off)
            target->fadeVisibility(mDelay, mDelay + mFadeTime, mVisible == TriState::On);
    }
    Action::execute();
}

// --- switchlayer ---------------------------------------------------------------------------------

void SwitchLayerAction::load(XmlNode node) {
    Action::load(node);
    mLayer = node.getString("layer");
    mFadeTime = floatOr(node, "fade_time", 0.5f);
}

void SwitchLayerAction::execute() {
    Object* target = getTarget();
    if (target != nullptr && target->getLevel() != nullptr) {
        // Must be read before the switch: after nextLayer, currentLayer answers with the new
        // layer.
        Layer* oldLayer = target->currentLayer();
        Layer* newLayer = nullptr;
        if (!mLayer.empty()) {
            // Here "layer" holds the name of an object, used as written without expansion. When no
            // such object exists, the target is still hidden and its layer fades out, with nothing
            // fading in.
            Object* other = target->getLevel()->findObject(mLayer);
            newLayer = other != nullptr ? other->currentLayer() : nullptr;
            // Hiding comes before showing, so a target that names itself ends up visible.
            target->setVisible(false);
            if (other != nullptr) other->setVisible(true);
        } else {
            target->nextLayer(true);
            newLayer = target->currentLayer();
        }
        // The fade-out is set before the fade-in. Should both layers be the same one, the fade-in
        // is the later replacement.
        if (oldLayer != nullptr) fadeLayer(*oldLayer, 0.0f, mFadeTime, false, true);
        if (newLayer != nullptr) fadeLayer(*newLayer, 0.0f, mFadeTime, true, true);
    }
    Action::execute();
}

// --- removelayer ---------------------------------------------------------------------------------

void RemoveLayerAction::load(XmlNode node) {
    Action::load(node);
    mLayer = node.getString("layer");
    mFinish = node.getBool("finish");
}

void RemoveLayerAction::execute() {
    Level* level = getOwnerLevel();
    // An empty name or a missing level removes nothing, but the base execution below still runs.
    if (!mLayer.empty() && level != nullptr) level->removeLayer(expandText(mLayer), mFinish);
    Action::execute();
}

// --- zorder --------------------------------------------------------------------------------------

void ZOrderAction::load(XmlNode node) {
    Action::load(node);
    mSrcLayer = node.getString("src_layer");
    mLayer = node.getString("layer");
    const char* order = node.getString("order");
    // "before" gives -1 and "after" gives 1, in upper or lower case; a missing or different word
    // gives 0, which is passed on to moveLayer like the others.
    mOrder = compareNoCase(order, "before") == 0 ? -1 : compareNoCase(order, "after") == 0 ? 1 : 0;
}

void ZOrderAction::execute() {
    // Without an owner even the base execution is left out.
    if (mOwner == nullptr) return;
    Action::execute();
    // Asked for after the base execution, so the move works on the state which that leaves behind.
    Level* level = getOwnerLevel();
    if (level == nullptr) return;
    Layer* moved = nullptr;
    // A given "src_layer" takes precedence: when it finds no layer, nothing is moved and the
    // target is not tried instead.
    if (!mSrcLayer.empty()) {
        moved = level->findLayer(expandText(mSrcLayer));
    } else if (Object* target = getTarget()) {
        moved = target->currentLayer();
    }
    if (moved != nullptr) level->moveLayer(moved, expandText(mLayer), mOrder);
}

// --- cloneobject ---------------------------------------------------------------------------------

void CloneObjectAction::load(XmlNode node) {
    Action::load(node);
    mXml = node.getString("xml");
    mSection = node.getString("section");
    mObject = node.getString("object");
    mVar = node.getString("var");
}

void CloneObjectAction::execute() {
    // The target is required although the clone is not made from it. Each early return in this
    // method also skips the base execution.
    if (getTarget() == nullptr || mXml.empty() || mSection.empty()) return;
    Level* level = getOwnerLevel();
    if (level == nullptr) return;
    Object* clone = level->instantiateSection(mXml, mSection);
    if (clone == nullptr) return;
    const std::string base = mObject.empty() ? clone->getName() : expandText(mObject);
    std::string name = base;
    // Each candidate is tested against the other objects only, so the search ends at the
    // latest after as many candidates as the level has objects.
    for (int suffix = 1; isOtherObjectNamed(*level, clone, name); ++suffix)
        name = Kit::FormatString("%s_%d", base.c_str(), suffix);
    // Stores the final, unique name, so the variable leads to this clone and not to an older
    // object with the base name. It must come after the search.
    if (!mVar.empty()) level->getFlags().setVariable(mVar, name, false);
    clone->setName(name);
    // Comes last, so whatever it sets off finds the variable set and the clone renamed.
    Action::execute();
}

// --- ignore --------------------------------------------------------------------------------------

void IgnoreAction::load(XmlNode node) {
    Action::load(node);
    mTime = node.getFloat("time");
    mReset = node.getBool("reset");
}

void IgnoreAction::execute() {
    // The base execution is not run by this action, with or without a target.
    Object* target = getTarget();
    if (target == nullptr) return;
    // With "reset", -1 is set first and the time after it; in the opposite order the last value
    // passed would be -1.
    if (mReset) target->setCoolDown(-1.0f);
    target->setCoolDown(mTime);
}

// --- registration --------------------------------------------------------------------------------

void registerLayerAndEffectActions() {
    // A new action class needs a line here to be creatable by name from this registry. The start,
    // stop, animation and cursor actions registered here are not defined in this source but come
    // in through their header.
    ActionRegistry& actions = getActionRegistry();
    actions.registerClass<LayerStateAction>("layerstate");
    actions.registerClass<ObjectStateAction>("objectstate");
    actions.registerClass<SwitchLayerAction>("switchlayer");
    actions.registerClass<StartEffectAction>("starteffect");
    actions.registerClass<StopEffectsAction>("stopeffects");
    actions.registerClass<AnimationAction>("animation");
    actions.registerClass<RemoveLayerAction>("removelayer");
    actions.registerClass<ZOrderAction>("zorder");
    actions.registerClass<IgnoreAction>("ignore");
    actions.registerClass<CloneObjectAction>("cloneobject");
    actions.registerClass<CursorChangeAction>("cursorchange");
}

} // namespace ispy
