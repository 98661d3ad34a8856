#pragma once

// Actions that move the hidden-object game on through the level's scene interface: complete a
// task ("completetask"), find objects ("findobject"), add, remove and test inventory items
// ("inventory"), call an operation of the interface ("call"), switch the click spot
// ("activatespot") and the hover updates ("systemstate"). Without a scene interface on the
// owner's level they do nothing but their base execution (the sound, once).

#include "scene/action.h"
#include "scene/action_list.h"

#include <string>

namespace ispy {

class SceneInterface;

// The owner level's scene interface, or null.
[[nodiscard]] SceneInterface* ownerInterface(const Action& action);

// Reports one found object of a task: "task" when given, with the target (which may be
// null); otherwise the target's own task name, when there is a target.
class CompleteTaskAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mTask;
};

// The target, or else every object named in the (expanded) comma-separated target text, is
// found as if the player had clicked it.
class FindAction : public Action {
public:
    void execute() override;
};

// Adds or removes the target as an inventory item, or runs its own list while the inventory
// holds the item named by "check".
class InventoryAction : public Action {
public:
    // The common attributes; "add", then "remove" (its negation; read second, so it wins),
    // "reset", "check". With a check and an owner, the list run on success is loaded from the
    // same element ("action" attribute and `Action` children). An element that names this
    // action in its own "action" attribute would load itself again without end: that nested
    // copy is not built, and one log line names the element.
    void load(XmlNode node) override;
    // 1. reset: the held item goes back into the inventory. 2. With a target: a check runs
    // the own list for the target (deferral allowed) and then the base execution only when
    // the inventory holds the (expanded) item; without a check, add 1 adds the target and
    // anything else removes it, then the base execution. 3. Without a target: nothing when
    // the target text is empty; otherwise, with add 0, the inventory's item of the expanded
    // name is removed, then the base execution.
    void execute() override;

    // 1 adds, 0 removes; a bare inventory action adds.
    int mAdd = 1;
    int mReset = 0;
    std::string mCheck;
    ActionList mActions;
};

// Runs the scene interface's operation registered under "function" with the target and
// "params".
class CallAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mFunction;
    std::string mParams;
};

// The interface's click spot on or off ("activate").
class ActivateSpot : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    bool mActivate = false;
};

// The interface's hover updates: "1" on, "0" off, "toggle" the other state, anything else
// unchanged; then the timeout ("hoverUpdatesTimeout", −1 when absent) is always passed on.
// No base execution: "sound" and "once" do nothing here.
class SystemStateAction : public Action {
public:
    enum HoverSwitch : int { kUnchanged = -1, kOff = 0, kOn = 1, kToggle = 2 };

    void load(XmlNode node) override;
    void execute() override;

    int mHoverUpdatesEnabled = kUnchanged;
    float mHoverUpdatesTimeout = -1.0f;
};

} // namespace ispy
