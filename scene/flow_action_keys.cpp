#include "scene/flow_action_keys.h"

#include "scene/flow_actions.h"
#include "scene/interface_actions.h"
#include "scene/task_actions.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

// In the order of the game's action table. "message" builds the scene's own message action
// until the application replaces it with the game's (TbApp's constructor, under "Message").
void registerFlowAndInterfaceActions() {
    ActionRegistry& actions = getActionRegistry();
    actions.registerClass<FinishLevelAction>("FinishLevel");
    actions.registerClass<SetGoalAction>("SetGoal");
    actions.registerClass<TbSetTotalTasksCountAction>("SetTotalTasksCount");
    actions.registerClass<SystemStateAction>("systemstate");
    actions.registerClass<CompleteTaskAction>("completetask");
    actions.registerClass<FindAction>("findobject");
    actions.registerClass<CallAction>("call");
    actions.registerClass<SublocationAction>("sublocation");
    actions.registerClass<TimerAction>("timer");
    actions.registerClass<InventoryAction>("inventory");
    actions.registerClass<MessageAction>("message");
    actions.registerClass<ActivateSpot>("activatespot");
    actions.registerClass<TutorialDialogAction>("tutorialdialog");
    actions.registerClass<JournalAction>("journal");
    actions.registerClass<FunctionAction>("function");
}

} // namespace ispy
