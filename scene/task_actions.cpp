/*
 * Turns level actions into calls on the scene interface. load copies an action's attributes into
 * fields; execute reads them, finds the interface through the owner's level or, for some actions,
 * the target's, and makes the call before the base execution. Without an interface the call is
 * skipped, and the base execution still runs except in the system state action. The inventory
 * action alone also builds and runs a list of its own.
 */
#include "scene/task_actions.h"

#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"

#include "framework/app/kit_app_base.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace ispy {

// Null when the action has no owner level or that level has no interface, so callers test the
// result before using it.
SceneInterface* ownerInterface(const Action& action) {
    Level* level = action.getOwnerLevel();
    return level != nullptr ? level->getSceneInterface() : nullptr;
}

// --- completetask ------------------------------------------------------------------------

void CompleteTaskAction::load(XmlNode node) {
    Action::load(node);
    mTask = node.getString("task");
}

void CompleteTaskAction::execute() {
    if (SceneInterface* scene = ownerInterface(*this)) {
        Object* target = getTarget();
        // A named task is reported even with a null target; without a name there must be a target
        // to supply one.
        if (!mTask.empty())
            scene->taskObjectFound(mTask, target);
        else if (target != nullptr)
            scene->taskObjectFound(target->taskName, target);
    }
    Action::execute();
}

// --- findobject --------------------------------------------------------------------------

void FindAction::execute() {
    if (Object* target = getTarget()) {
        // The target's own level is asked here, which need not be the level that owns this action.
        Level* level = target->getLevel();
        if (SceneInterface* scene = level != nullptr ? level->getSceneInterface() : nullptr)
            scene->findObject(target);
    } else if (Level* level = getOwnerLevel()) {
        SceneInterface* scene = level->getSceneInterface();
        std::vector<std::string> names;
        SplitString(names, expandText(mTarget), ",");
        // Each name is looked up when its turn comes, after the earlier finds have run; names that
        // match no object are skipped.
        for (const std::string& name : names)
            if (Object* object = level->findObject(name); object != nullptr && scene != nullptr)
                scene->findObject(object);
    }
    Action::execute();
}

// --- inventory ---------------------------------------------------------------------------

void InventoryAction::load(XmlNode node) {
    Action::load(node);
    if (node.hasAttribute("add")) mAdd = node.getBool("add") ? 1 : 0;
    // With add 1 and remove 1, mAdd goes to 1 and then to 0; remove 0 alone gives 1.
    if (node.hasAttribute("remove")) mAdd = node.getBool("remove") ? 0 : 1;
    mReset = node.getBool("reset") ? 1 : 0;
    mCheck = node.getString("check");
    // The nested actions are created for the owner and run only after a check, so without either
    // of them the list stays empty.
    if (mCheck.empty() || mOwner == nullptr) return;
    // ActionList::load, except that the element's own "action" attribute may name this very
    // action: loading it would load its own list from the same element again, without end.
    if (node.hasAttribute("action")) {
        const char* type = node.getString("action");
        if (compareNoCase(type, "inventory") == 0) {
            // Level data: reported in the product log, as level loading reports its files.
            const TiXmlElement* element = node.element();
            if (Kit::gAppBase != nullptr)
                Kit::gAppBase->LogToFile("inventory: <" + std::string(element->Value()) + "> at line " +
                                         std::to_string(element->Row()) +
                                         " names itself in its \"action\" attribute; the nested inventory "
                                         "action is not built");
        } else {
            mActions.add(createAction(type, mOwner, node));
        }
    }
    // A child may name the inventory action without looping, since it loads from its own element
    // and the nesting ends with the document.
    for (XmlNode child = node.child("Action"); child.isValid(); child.next())
        mActions.add(createAction(child.getString("name"), mOwner, child));
}

void InventoryAction::execute() {
    SceneInterface* scene = ownerInterface(*this);
    if (scene == nullptr) {
        Action::execute();
        return;
    }
    // Done before the check, so the held item goes back even when the check then fails.
    if (mReset == 1) scene->dropHeldItem();
    if (Object* target = getTarget()) {
        if (!mCheck.empty()) {
            // A failed check leaves before the base execution too, so neither the sound nor the
            // once handling takes place.
            if (!scene->hasItem(expandText(mCheck))) return;
            mActions.run(target, true);
        } else if (mAdd == 1) {
            scene->addToInventory(target);
        } else {
            scene->itemRemoved(target);
        }
        Action::execute();
        return;
    }
    if (mTarget.empty()) return;
    // The item's scene object may be gone: the inventory still knows the item by name.
    if (mAdd == 0)
        if (Object* item = scene->findItem(expandText(mTarget))) scene->itemRemoved(item);
    Action::execute();
}

// --- call --------------------------------------------------------------------------------

void CallAction::load(XmlNode node) {
    Action::load(node);
    mFunction = node.getString("function");
    mParams = node.getString("params");
}

void CallAction::execute() {
    // The interface is reached through the target, so without one no function is called, even if
    // the owner's level has an interface.
    if (Object* target = getTarget()) {
        Level* level = target->getLevel();
        if (SceneInterface* scene = level != nullptr ? level->getSceneInterface() : nullptr)
            scene->callFunction(mFunction, target, mParams);
    }
    Action::execute();
}

// --- activatespot ------------------------------------------------------------------------

void ActivateSpot::load(XmlNode node) {
    Action::load(node);
    mActivate = node.getBool("activate");
}

void ActivateSpot::execute() {
    if (SceneInterface* scene = ownerInterface(*this)) scene->setSpotActive(mActivate);
    Action::execute();
}

// --- systemstate -------------------------------------------------------------------------

void SystemStateAction::load(XmlNode node) {
    Action::load(node);
    const char* hover = node.getString("hoverUpdatesEnabled");
    // The comparisons are exact and case-sensitive, so "Toggle" or "true" leaves hover tracking
    // unchanged.
    if (std::strcmp(hover, "1") == 0)
        mHoverUpdatesEnabled = kOn;
    else if (std::strcmp(hover, "0") == 0)
        mHoverUpdatesEnabled = kOff;
    else if (std::strcmp(hover, "toggle") == 0)
        mHoverUpdatesEnabled = kToggle;
    else
        mHoverUpdatesEnabled = kUnchanged;
    mHoverUpdatesTimeout =
        node.hasAttribute("hoverUpdatesTimeout") ? node.getFloat("hoverUpdatesTimeout") : -1.0f;
}

void SystemStateAction::execute() {
    SceneInterface* scene = ownerInterface(*this);
    if (scene == nullptr) return;
    switch (mHoverUpdatesEnabled) {
    case kOn:
        scene->setHoverTracking(true);
        break;
    case kOff:
        scene->setHoverTracking(false);
        break;
    case kToggle:
        scene->setHoverTracking(!scene->isHoverTracking());
        break;
    default:
        break;
    }
    scene->setHoverTrackingTime(mHoverUpdatesTimeout);
}

} // namespace ispy
