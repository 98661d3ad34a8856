/*
 * Binds seven action classes to the names under which the action registry knows them.
 */
#include "scene/zoom_pet_group_keys.h"

#include "scene/group_action.h"
#include "scene/pet_actions.h"
#include "scene/zoom_action.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

void registerZoomPetAndGroupActions() {
    // Held by reference so the entries land in the registry itself. Keys need not match class
    // names: `TamaPetBaseAction` is registered as "TamaPetAction".
    ActionRegistry& actions = getActionRegistry();
    actions.registerClass<TamaHideMsgAction>("TamaHideMsg");
    actions.registerClass<TamaShowMsgAction>("TamaShowMsg");
    actions.registerClass<TamaPetBaseAction>("TamaPetAction");
    actions.registerClass<TamaStartShortMoodChangeAction>("TamaStartShortMoodChange");
    actions.registerClass<TamaShowPetState>("TamaShowPetState");
    actions.registerClass<ZoomAction>("zoom");
    actions.registerClass<GroupAction>("changegroup");
}

} // namespace ispy
