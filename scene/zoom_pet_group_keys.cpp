#include "scene/zoom_pet_group_keys.h"

#include "scene/group_action.h"
#include "scene/pet_actions.h"
#include "scene/zoom_action.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

template <class T>
std::unique_ptr<Action> newAction() {
    return std::make_unique<T>();
}

} // namespace

void registerZoomPetAndGroupActions() {
    ActionRegistry& actions = getActionRegistry();
    actions.registerCreator("TamaHideMsg", newAction<TamaHideMsgAction>);
    actions.registerCreator("TamaShowMsg", newAction<TamaShowMsgAction>);
    actions.registerCreator("TamaPetAction", newAction<TamaPetBaseAction>);
    actions.registerCreator("TamaStartShortMoodChange", newAction<TamaStartShortMoodChangeAction>);
    actions.registerCreator("TamaShowPetState", newAction<TamaShowPetState>);
    actions.registerCreator("zoom", newAction<ZoomAction>);
    actions.registerCreator("changegroup", newAction<GroupAction>);
}

} // namespace ispy
