#include "scene/layer_button.h"
#include "scene/video_layer.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

void registerVideoAndButtonKeys() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerCreator("video_layer", [] { return std::unique_ptr<im::FactoryObject>(new VideoLayer()); });
    classes.registerCreator("layer_button", [] { return std::unique_ptr<im::FactoryObject>(new LayerButton()); });
    getActionRegistry().registerCreator("videocontrol", [] { return std::unique_ptr<Action>(new VideoControlAction()); });
}

} // namespace ispy
