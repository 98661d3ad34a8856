/*
 * Binds two class keys and one action key to their types, so the registries can build them by
 * name.
 */
#include "scene/layer_button.h"
#include "scene/video_layer.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

void registerVideoAndButtonKeys() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<VideoLayer>("video_layer");
    classes.registerClass<LayerButton>("layer_button");
    getActionRegistry().registerClass<VideoControlAction>("videocontrol");
}

} // namespace ispy
