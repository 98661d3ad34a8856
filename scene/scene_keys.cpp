#include "scene/scene_keys.h"

#include "scene/action.h"
#include "scene/clocked_effect_keys.h"
#include "scene/effector_effects.h"
#include "scene/flag_actions.h"
#include "scene/layer_actions.h"
#include "scene/flow_action_keys.h"
#include "scene/object.h"
#include "scene/rect_layer.h"
#include "scene/video_layer.h"
#include "scene/sublocation_keys.h"
#include "scene/zoom_pet_group_keys.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

template <class T>
std::unique_ptr<Action> newAction() {
    return std::make_unique<T>();
}

// In the order of the game's action table: a later key replaces an earlier one.
void registerSceneActions() {
    ActionRegistry& actions = getActionRegistry();
    actions.registerCreator("changeflag", newAction<ChangeFlagAction>);
    // A plain action: its common sound behaviour is all it does.
    actions.registerCreator("sound", newAction<Action>);
    actions.registerCreator("variable", newAction<VariableAction>);
    actions.registerCreator("randomvar", newAction<RandomVarAction>);
    actions.registerCreator("varlist", newAction<VarListAction>);
}

} // namespace

void registerSceneKeys() {
    getClassRegistry().registerCreator("rect", [] { return std::unique_ptr<im::FactoryObject>(new RectLayer()); });
    // The level's default object class.
    getClassRegistry().registerCreator("ispy_object", [] { return std::unique_ptr<im::FactoryObject>(new Object()); });
    registerSceneActions();
    registerLayerAndEffectActions();
    registerFlowAndInterfaceActions();
    registerZoomPetAndGroupActions();
    registerClockedEffectKeys();
    registerEffectorEffectKeys();
    registerVideoAndButtonKeys();
    registerSublocationAndRopeKeys();
}

} // namespace ispy
