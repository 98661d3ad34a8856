/*
 * Fills action lists from XML and runs them in order for an object, with a per-thread depth
 * counter that stops endless recursion. load passes what createAction builds to add, which keeps
 * the running order and the ownership in two vectors. run either queues the whole list on the
 * level or executes the actions that are active and whose condition holds.
 */
#include "scene/action_list.h"

#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include "base/logger.h"

#include <utility>

namespace ispy {

namespace {

// Nesting of ActionList::run on this thread, and whether the current outermost run has
// already logged a run refused for depth.
thread_local int gRunDepth = 0;
thread_local bool gDepthLogged = false;

class RunDepthGuard {
public:
    RunDepthGuard() { ++gRunDepth; }
    ~RunDepthGuard() {
        if (--gRunDepth == 0) gDepthLogged = false;
    }
    RunDepthGuard(const RunDepthGuard&) = delete;
    RunDepthGuard& operator=(const RunDepthGuard&) = delete;
};

} // namespace

void ActionList::load(Object* owner, XmlNode node) {
    if (node.hasAttribute("action")) add(createAction(node.getString("action"), owner, node));
    for (XmlNode child = node.child("Action"); child.isValid(); child.next())
        add(createAction(child.getString("name"), owner, child));
}

void ActionList::add(std::unique_ptr<Action> action) {
    if (!action) return;
    // The raw pointer is taken first, because the move below leaves action null.
    mActions.push_back(action.get());
    mOwned.push_back(std::move(action));
}

void ActionList::addUnowned(Action* action) {
    if (action != nullptr) mActions.push_back(action);
}

bool ActionList::run(Object* object, bool allowDefer) {
    if (mActions.empty()) return false;
    // Tested before the guard counts this run: depths 0 to 31 pass, so 32 nested runs work and the
    // 33rd is refused.
    if (gRunDepth >= kMaxRunDepth) {
        if (!gDepthLogged) {
            gDepthLogged = true;
            Kit::GetGameLogger()->Log("Scene", Kit::Logger::Warning,
                                      "action lists nested deeper than %d: the inner list is not run",
                                      kMaxRunDepth);
        }
        return false;
    }
    const RunDepthGuard depth;

    Level* level = object != nullptr ? object->getLevel() : nullptr;
    if (allowDefer && mActions.front()->mDefer) {
        if (level == nullptr) return false;
        // The level gets this list's address, so the list must stay in place while it is queued.
        level->deferActionList(object, this);
        return true;
    }

    bool executed = false;
    // By index: an action may add to the list it runs in (the holder's business), which
    // would invalidate iterators.
    for (std::size_t i = 0; i < mActions.size(); ++i) {
        // Refers to the action itself and not to the vector's slot, so it stays valid when execute
        // makes mActions grow. Actions appended meanwhile run in this same pass, as the size is
        // read again each time.
        Action& action = *mActions[i];
        if (!action.Active) continue;
        if (!action.mCondition.empty() &&
            (level == nullptr || !level->getFlags().checkCondition(action.mCondition)))
            continue;
        action.execute();
        executed = true;
    }
    return executed;
}

} // namespace ispy
