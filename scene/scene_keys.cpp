#include "scene/scene_keys.h"

#include "scene/action.h"
#include "scene/clocked_effect_keys.h"
#include "scene/effector_effects.h"
#include "scene/flag_actions.h"
#include "scene/flow_action_keys.h"
#include "scene/layer_actions.h"
#include "scene/object.h"
#include "scene/rect_layer.h"
#include "scene/sublocation_keys.h"
#include "scene/video_layer.h"
#include "scene/zoom_pet_group_keys.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

// In the order of the game's action table: a later key replaces an earlier one.
void registerSceneActions() {
    ActionRegistry& actions = getActionRegistry();
    actions.registerClass<ChangeFlagAction>("changeflag");
    // A plain action: its common sound behaviour is all it does.
    actions.registerClass<Action>("sound");
    actions.registerClass<VariableAction>("variable");
    actions.registerClass<RandomVarAction>("randomvar");
    actions.registerClass<VarListAction>("varlist");
}

} // namespace

void registerSceneKeys() {
    getClassRegistry().registerClass<RectLayer>("rect");
    // The level's default object class.
    getClassRegistry().registerClass<Object>("ispy_object");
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
