#include "scene/flow_action_keys.h"

#include "scene/flow_actions.h"
#include "scene/interface_actions.h"
#include "scene/task_actions.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

template <class T>
std::unique_ptr<Action> newAction() {
    return std::make_unique<T>();
}

} // namespace

// In the order of the game's action table. "message" builds the scene's own message action
// until the application replaces it with the game's (TbApp's constructor, under "Message").
void registerFlowAndInterfaceActions() {
    ActionRegistry& actions = getActionRegistry();
    actions.registerCreator("FinishLevel", newAction<FinishLevelAction>);
    actions.registerCreator("SetGoal", newAction<SetGoalAction>);
    actions.registerCreator("SetTotalTasksCount", newAction<TbSetTotalTasksCountAction>);
    actions.registerCreator("systemstate", newAction<SystemStateAction>);
    actions.registerCreator("completetask", newAction<CompleteTaskAction>);
    actions.registerCreator("findobject", newAction<FindAction>);
    actions.registerCreator("call", newAction<CallAction>);
    actions.registerCreator("sublocation", newAction<SublocationAction>);
    actions.registerCreator("timer", newAction<TimerAction>);
    actions.registerCreator("inventory", newAction<InventoryAction>);
    actions.registerCreator("message", newAction<MessageAction>);
    actions.registerCreator("activatespot", newAction<ActivateSpot>);
    actions.registerCreator("tutorialdialog", newAction<TutorialDialogAction>);
    actions.registerCreator("journal", newAction<JournalAction>);
    actions.registerCreator("function", newAction<FunctionAction>);
}

} // namespace ispy
