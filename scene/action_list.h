#pragma once

// Ordered lists of actions attached to the events of objects and levels, and the named-list
// record that carries one.

#include "scene/action.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ispy {

class Object;

class ActionList {
public:
    // Lists run lists (functions, inventory checks, zooms, sublocations), so a script that
    // calls itself would recurse without end: a run nested deeper than this does nothing.
    static constexpr int kMaxRunDepth = 32;

    ActionList() = default;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;
    ActionList(ActionList&&) = default;
    ActionList& operator=(ActionList&&) = default;

    // Appends, without clearing: first the action named by the element's "action" attribute,
    // loaded from the element itself; then one action per `Action` child in document order,
    // of the type its "name" gives, loaded from the child. The owner is set on each.
    void load(Object* owner, XmlNode node);
    // The list owns the action from now on.
    void add(std::unique_ptr<Action> action);
    // The list runs the action without owning it: it belongs to someone else and must outlive
    // the list (an action whose own list holds itself).
    void addUnowned(Action* action);
    // Moves the other list's actions (and the ownership of those it owned) to the end of this
    // one, leaving the other empty.
    void append(ActionList&& other) {
        mActions.insert(mActions.end(), other.mActions.begin(), other.mActions.end());
        for (std::unique_ptr<Action>& action : other.mOwned)
            mOwned.push_back(std::move(action));
        other.mActions.clear();
        other.mOwned.clear();
    }

    // Runs the list for the object:
    // - an empty list gives false;
    // - when allowDefer is set and the first action's defer is set, the list is queued on the
    //   object's level (Level::deferActionList) and the answer is true; nothing is tested
    //   first. Without an object or level there is no queue: nothing runs, false;
    // - otherwise every action in order: skipped when not Active, skipped when its condition
    //   is not empty and does not hold over the object level's flag set (a condition cannot
    //   hold without a level), else executed. Each condition is tested just before its
    //   action, so it sees what the actions before it changed.
    // True when the list was queued or at least one action executed. A run nested deeper
    // than kMaxRunDepth does nothing, answers false and is logged once per outermost run.
    bool run(Object* object, bool allowDefer);

    [[nodiscard]] bool empty() const { return mActions.empty(); }
    [[nodiscard]] std::size_t size() const { return mActions.size(); }
    [[nodiscard]] Action* operator[](std::size_t index) const { return mActions[index]; }
    [[nodiscard]] auto begin() const { return mActions.begin(); }
    [[nodiscard]] auto end() const { return mActions.end(); }

private:
    // Every action in list order; those the list owns are also in mOwned.
    std::vector<Action*> mActions;
    std::vector<std::unique_ptr<Action>> mOwned;
};

// A list under a name: an event name, an object name, a function name, a condition, a timer
// id or a list name, depending on who holds it. State bits are kept by the holder.
struct NamedAction {
    enum StateBits : int { kAutoRemove = 1, kOnce = 2, kDone = 4 };

    std::string Name;
    int State = 0;
    ActionList Actions;
};

} // namespace ispy
